// The settings dialogs in English and in the program's Chinese translation,
// at the program's 14 px font: every tab button lies whole in its column and
// holds its text, every label shows whole and its editor stays in the page.

#include "app/print/Config.h"
#include "app/print/ConfigDialog.h"
#include "app/print/SettingRowWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void initTranslation()
{
    Q_INIT_RESOURCE(tarvo_translation);
}

namespace {

// The dialogs of one language: the translation (none for English) stays
// installed while the settings get their texts and the dialogs are made.
class SettingsDialogFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        initTranslation();
        font = QApplication::font();
        QFont programFont = font;
        programFont.setPixelSize(14);  // the program's style sheet sets 14 px
        QApplication::setFont(programFont);
        if (std::string(GetParam()) == "chinese") {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translation/tarvo_chs.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        Config::instance();
        Config::initSettings();
    }
    void TearDown() override
    {
        delete Config::instance();
        QCoreApplication::removeTranslator(&translator);
        QApplication::setFont(font);
    }

    QTranslator translator;
    QFont font;
};

// Where w lies in the dialog.
QRect inDialog(const QWidget* w, const QWidget* dialog)
{
    return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

}  // namespace

TEST_P(SettingsDialogFit, TabsAndRowsShowWhole)
{
    for (const char* level : {"basic", "advanced", "expert", "support", "machine"}) {
        ConfigDialog dialog(QString::fromLatin1(level));
        dialog.show();
        QCoreApplication::processEvents();
        const QRect area = dialog.rect();
        for (QPushButton* tab : dialog.tabButtons) {
            const std::string what = std::string(level) + " tab " + tab->toolTip().toStdString();
            EXPECT_TRUE(area.contains(inDialog(tab, &dialog))) << what;
            const QFontMetrics metrics = tab->fontMetrics();
            const QStringList lines = tab->text().split(QLatin1Char('\n'));
            EXPECT_LE(lines.size() * metrics.height(), tab->height()) << what;
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), tab->width() - 4) << what;
        }
        for (int p = 0; p < dialog.pages.size(); ++p) {
            dialog.showPage(p);
            QCoreApplication::processEvents();
            const QRect page = inDialog(dialog.pages[p], &dialog);
            for (SettingRowWidget* row : dialog.rows) {
                if (!row->isVisible())
                    continue;
                auto* label = row->findChild<QLabel*>();
                ASSERT_TRUE(label);
                const std::string what = std::string(level) + " " + label->text().toStdString();
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << what;
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what;
                EXPECT_TRUE(area.contains(inDialog(row, &dialog))) << what;
                if (row->editor) {
                    const QRect editor = inDialog(row->editor, &dialog);
                    EXPECT_TRUE(page.contains(editor)) << what;
                    EXPECT_TRUE(inDialog(row, &dialog).contains(editor)) << what;
                    EXPECT_FALSE(editor.intersects(inDialog(label, &dialog))) << what;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsDialogFit, ::testing::Values("english", "chinese"));

#include "app/print/ConfigDialog.h"

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/SettingRowWidget.h"
#include "common/messages/MessageSink.h"

#include <QCloseEvent>
#include <QColor>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr int rowPageHeight = 35;

// text in lines no wider than width: broken between words, and inside a
// word only where it is not Latin script (a Chinese category has no
// blanks and may break between any two characters).
QStringList wrappedLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        for (const QChar c : word) {
            if (!line.isEmpty() && c.unicode() >= 0x2E80
                && metrics.horizontalAdvance(line + c) > width) {
                lines << line;
                line.clear();
            }
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// A category too wide for its button takes more lines where the button is
// high enough; a word still too wide is set in a smaller font (through the
// button's own style sheet, which outranks the program's).
void fitTabText(QPushButton* tab)
{
    tab->ensurePolished();
    const int room = tab->minimumWidth() - 8;
    const QString text = tab->text();
    QFont font = tab->font();
    const int size = QFontInfo(font).pixelSize();
    for (int px = size;; --px) {
        font.setPixelSize(px);
        const QFontMetrics metrics(font);
        QStringList lines = wrappedLines(text, metrics, room);
        if (lines.size() * metrics.lineSpacing() > tab->height() - 6)
            lines = QStringList {text};
        const bool fits = std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
            return metrics.horizontalAdvance(line) <= room;
        });
        if (fits || px <= 9) {
            if (px != size)
                tab->setStyleSheet(QStringLiteral("font-size: %1px;").arg(px));
            tab->setText(lines.join(QLatin1Char('\n')));
            return;
        }
    }
}

// A setting's value before OK stored the editors' values. Each typed
// setter acts only on a setting of its own type, so restoring calls them
// all.
struct KeptValue {
    Setting* setting;
    bool flag;
    int number;
    float real;
    int index;
    QColor colour;

    void restore() const
    {
        setting->setBool(flag);
        setting->setInt(number);
        setting->setFloat(real);
        setting->setIndex(index);
        setting->setColor(colour);
    }
};

QList<KeptValue> keptValues(const QList<SettingRowWidget*>& rows)
{
    QList<KeptValue> kept;
    for (const SettingRowWidget* row : rows) {
        const Setting* s = row->setting;
        if (!s)
            continue;
        kept.append(
            {row->setting, s->getBool(), s->getInt(), s->getFloat(), s->getIndex(), s->getColor()});
    }
    return kept;
}

}  // namespace

ConfigDialog::ConfigDialog(const QString& level, QWidget* parent)
    : QSettingDialog(parent), level(level)
{
    setObjectName(QStringLiteral("CONFIG"));
    gcodeDir = Config::gcodeDir();
    QDir().mkpath(gcodeDir);
    connect(defaultButton, &QPushButton::clicked, this, &ConfigDialog::OnDefualButtonClick);
    connect(okButton, &QPushButton::clicked, this, &ConfigDialog::OnOkButtonClick);
    connect(cancelButton, &QPushButton::clicked, this, &ConfigDialog::OnCancelButtonClick);

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto* pageRow = new QHBoxLayout;
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->setSpacing(0);
    connect(this, &ConfigDialog::optionButtonClicked, this, &ConfigDialog::onOptionButtonClick);

    QString category;
    QWidget* page = nullptr;
    QGridLayout* grid = nullptr;
    int row = 0;
    int mostRows = 0;
    auto closePage = [&]() {
        if (!page)
            return;
        page->setFixedHeight(row * rowPageHeight);
        pageRow->addWidget(page);
        pages.append(page);
    };
    for (Setting* s : Config::getSettings(level, QString())) {
        if (s->key.contains(QLatin1String("dual")) || s->key.contains(QLatin1String("wipe"))
            || s->key.contains(QLatin1String("extrude")))
            continue;
        if (!page || s->category != category) {
            closePage();
            page = new QWidget(this);
            grid = new QGridLayout(page);
            grid->setSpacing(0);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setAlignment(Qt::AlignTop);
            row = 0;
            category = s->category;
            if (level != QLatin1String("machine")) {
                auto* tab = new QPushButton(category, this);
                tab->setObjectName(QStringLiteral("DIALOG_TAB"));
                tab->setCheckable(true);
                tab->setToolTip(category);  // long names do not fit the column
                tab->setFixedWidth(level == QLatin1String("expert") ? 110 : 80);
                connect(tab, &QPushButton::clicked, this, &ConfigDialog::optionButtonClicked);
                side->addWidget(tab);
                tabButtons.append(tab);
            }
        }
        auto* rowWidget = new SettingRowWidget(s, page);
        grid->addWidget(rowWidget, row++, 0);
        rows.append(rowWidget);
        mostRows = std::max(mostRows, row);
    }
    closePage();

    for (int i = 0; i < tabButtons.size(); ++i)
        connect(tabButtons[i], &QPushButton::clicked, this, [this, i] { showPage(i); });
    if (!pages.isEmpty())
        showPage(0);

    auto* content = new QHBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->addLayout(pageRow, 1);
    content->setAlignment(Qt::AlignTop);
    addContentLayout(content);
    if (!tabButtons.isEmpty())
        addSideLayout(side);
    else
        delete side;

    const int width = level == QLatin1String("machine") ? 270
                      : level == QLatin1String("expert") ? 500
                                                         : 400;
    setFixedSize(width, mostRows * 40 + 100);
    // The tab buttons share the column below the title bar exactly: the
    // first ones take the pixels left over, so the last one is not cut.
    const int column = mostRows * 40 + 60;
    for (int i = 0; i < tabButtons.size(); ++i) {
        QPushButton* tab = tabButtons[i];
        tab->setFixedHeight(column / tabButtons.size() + (i < column % tabButtons.size() ? 1 : 0));
        fitTabText(tab);
    }
    setTitle(windowTitle());
}

void ConfigDialog::showPage(int i)
{
    for (int j = 0; j < pages.size(); ++j) {
        pages[j]->setVisible(j == i);
        if (j < tabButtons.size())
            tabButtons[j]->setChecked(j == i);
    }
}

void ConfigDialog::onOptionButtonClick() {}

bool ConfigDialog::OnOkButtonClick()
{
    // The values take effect only once they are in the settings file: a
    // save that fails puts the earlier values back, says why and leaves the
    // dialog open with the editors as the user left them.
    const QList<KeptValue> kept = keptValues(rows);
    for (SettingRowWidget* row : qAsConst(rows))
        row->store();
    Config::instance();
    const QString path = gcodeDir + Config::settingsFileName();
    QString error;
    if (!Config::saveToFile(path, &error)) {
        for (const KeptValue& value : kept)
            value.restore();
        ZEL::MessageSink::show(windowTitle(),
                               tr("The settings could not be saved to %1:\n%2")
                                   .arg(QDir::toNativeSeparators(path), error),
                               300, 200);
        return false;
    }
    hide();
    emit okButtonClicked();
    return true;
}

void ConfigDialog::OnCancelButtonClick()
{
    for (SettingRowWidget* row : qAsConst(rows))
        row->load();
    hide();
}

void ConfigDialog::OnDefualButtonClick()
{
    for (SettingRowWidget* row : qAsConst(rows))
        row->loadDefault();
}

void ConfigDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        setTitle(windowTitle());
    QSettingDialog::changeEvent(event);
}

void ConfigDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    QSettingDialog::mousePressEvent(event);
}

void ConfigDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        QPoint to = event->globalPos() - dragOffset;
        const QScreen* screen = QGuiApplication::screenAt(event->globalPos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const int bottom = screen ? screen->availableGeometry().height() : INT_MAX;
        if (event->globalPos().y() > bottom)
            to.setY(bottom - dragOffset.y());
        move(to);
    }
    QSettingDialog::mouseMoveEvent(event);
}

void ConfigDialog::closeEvent(QCloseEvent* event)
{
    // The title bar's close hides the dialog and keeps the editors' text.
    hide();
    event->ignore();
}

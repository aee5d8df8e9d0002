#include "app/print/ConfigDialog.h"

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/SettingRowWidget.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

ConfigDialog::ConfigDialog(const QString& level, QWidget* parent) : QDialog(parent), level(level)
{
    setObjectName(QStringLiteral("CONFIG"));
    gcodeDir = Config::gcodeDir();
    QDir().mkpath(gcodeDir);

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
    auto closePage = [&]() {
        if (!page)
            return;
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
            grid->setSpacing(2);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setAlignment(Qt::AlignTop);
            row = 0;
            category = s->category;
            if (level != QLatin1String("machine")) {
                auto* tab = new QPushButton(category, this);
                tab->setObjectName(QStringLiteral("DIALOG_TAB"));
                tab->setCheckable(true);
                tab->setMinimumWidth(level == QLatin1String("expert") ? 110 : 90);
                connect(tab, &QPushButton::clicked, this, &ConfigDialog::optionButtonClicked);
                side->addWidget(tab);
                tabButtons.append(tab);
            }
        }
        auto* rowWidget = new SettingRowWidget(s, page);
        grid->addWidget(rowWidget, row++, 0);
        rows.append(rowWidget);
    }
    closePage();
    side->addStretch(1);

    for (int i = 0; i < tabButtons.size(); ++i)
        connect(tabButtons[i], &QPushButton::clicked, this, [this, i] { showPage(i); });
    if (!pages.isEmpty())
        showPage(0);

    auto* okButton = new QPushButton(tr("OK"), this);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    auto* defaultButton = new QPushButton(tr("Default"), this);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &ConfigDialog::OnOkButtonClick);
    connect(cancelButton, &QPushButton::clicked, this, &ConfigDialog::OnCancelButtonClick);
    connect(defaultButton, &QPushButton::clicked, this, &ConfigDialog::OnDefualButtonClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* content = new QHBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    if (!tabButtons.isEmpty())
        content->addLayout(side);
    else
        delete side;
    content->addLayout(pageRow, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(content, 1);
    outer->addLayout(buttons);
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
    QStringList problems;
    for (const SettingRowWidget* row : qAsConst(rows)) {
        const QString problem = row->rangeProblem();
        if (!problem.isEmpty())
            problems << problem;
    }
    if (!problems.isEmpty()) {
        QMessageBox::warning(this, windowTitle(),
                             tr("These values cannot be used:\n%1").arg(problems.join('\n')));
        return false;
    }
    for (SettingRowWidget* row : qAsConst(rows))
        row->store();
    hide();
    emit okButtonClicked();
    Config::instance();
    Config::saveToFile(gcodeDir + Config::settingsFileName());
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

void ConfigDialog::closeEvent(QCloseEvent* event)
{
    // The title bar's close hides the dialog and keeps the editors' text.
    hide();
    event->ignore();
}

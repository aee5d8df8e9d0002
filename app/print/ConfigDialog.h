#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class SettingRowWidget;

// The editor of one level of slicer settings ("machine", "basic",
// "advanced", "expert", "support"): one page per category with a tab button
// each (none for "machine"), one row per setting. Edits stay in the editors
// until OK, which refuses values outside a setting's range (and says
// which), stores every row and saves the settings file; Cancel puts the
// current values back; Default puts the defaults into the editors.
class ConfigDialog : public QDialog {
    Q_OBJECT

public:
    explicit ConfigDialog(const QString& level, QWidget* parent = nullptr);

    // Hides every page but page i and checks only its tab button.
    void showPage(int i);

    QString gcodeDir;
    QList<QWidget*> pages;
    QList<QPushButton*> tabButtons;
    QList<SettingRowWidget*> rows;

signals:
    void okButtonClicked();
    void optionButtonClicked();

public slots:
    void onOptionButtonClick();
    // Stores and saves; false (nothing stored, dialog stays) when a value is
    // out of range.
    bool OnOkButtonClick();
    void OnCancelButtonClick();
    void OnDefualButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString level;
};

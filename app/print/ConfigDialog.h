#pragma once

#include "app/print/QSettingDialog.h"

#include <QList>
#include <QPoint>
#include <QString>

class QPushButton;
class SettingRowWidget;

// The editor of one level of slicer settings ("machine", "basic",
// "advanced", "expert", "support"): one page per category with a tab button
// each (none for "machine"), one row per setting. Edits stay in the editors
// until OK, which stores every row as typed (a range bounds only what the
// editor's validator takes; a text that is not a number leaves its setting
// as it was) and saves the settings file. A save that fails
// is reported with its reason and stores nothing: the dialog stays open
// with the editors as they were. Cancel puts the current values back;
// Default puts the defaults into the editors.
//
// The dialog is frameless with a fixed size: 270 wide for "machine", 500
// for "expert", 400 otherwise, and 40 per row of its longest page plus 100
// high; the tab buttons share the column beside the pages. Its title bar
// shows the window title; dragging anywhere on it moves the dialog, never
// below the bottom of the desktop's available area.
class ConfigDialog : public QSettingDialog {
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
    // Stores and saves, then hides the dialog and emits okButtonClicked;
    // false (nothing stored, dialog stays) when the settings file cannot be
    // written.
    bool OnOkButtonClick();
    void OnCancelButtonClick();
    void OnDefualButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString level;
    // Cursor minus the frame's top-left corner at the last left press.
    QPoint dragOffset;
};

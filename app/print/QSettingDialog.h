#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

// Frameless base of the settings dialogs: a title bar, a side column and a
// content row the derived dialog fills, and the buttons "Default", "Ok" and
// "Cancel", which the derived dialog connects. It is always a top-level
// window, also with a parent (the parent only owns it). Its pictures and
// colours come from the application's resources and style sheet, which the
// program registers at start-up.
class QSettingDialog : public QDialog {
    Q_OBJECT

public:
    explicit QSettingDialog(QWidget* parent = nullptr);

    void addContentLayout(QLayout* layout);
    void addSideLayout(QLayout* layout);
    // Shown as plain text.
    void setTitle(const QString& text);

    QPushButton* defaultButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* titleLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* mainLayout = nullptr;
    QVBoxLayout* rightColumn = nullptr;
    QHBoxLayout* contentRow = nullptr;
    QVBoxLayout* sideColumn = nullptr;
};

#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The program's frameless message box: a title bar with icon, title and close
// button, a centred message, and a button row the caller may fill.
//
// Use:
//   auto* box = new QMessageDialog(0, 0, tr("Hint"), tr("..."), 300, 150, ":/toolbar/fix");
//   auto* yes = new QPushButton(tr("Yes"), box);
//   yes->setObjectName("OK");                 // "OK", "CANCEL" or "DEFAULT" colour it
//   connect(yes, &QPushButton::clicked, ...); // the caller's action; close the box
//   box->buttons.append(yes);
//   box->layoutButtons();
//   box->exec();                              // frees the box
//
// The box deletes itself when it is closed (Qt::WA_DeleteOnClose), so a box
// made with new needs no further care. A box on the stack must clear that
// attribute before it is shown.
//
// The title and the message are shown as plain text; call
// setMessageFormat(Qt::RichText) only for the program's own formatted texts.
class QMessageDialog : public QDialog {
    Q_OBJECT

public:
    // buttons: 0 none, 1 "OK", 2 "OK" and "CANCEL"; each standard button just
    // closes the box. logoIcon: non-zero the program's logo, 0 the alert
    // icon. width, height and iconPath are accepted for the callers' sake;
    // the box is always 300 x 200 and its icon follows logoIcon.
    QMessageDialog(int buttons, int logoIcon, const QString& title, const QString& text,
                   int width = 300, int height = 200, const QString& iconPath = QString());

    // Places every button of the list, in list order, in the button row.
    // Call once, after appending the caller's buttons and setting the message,
    // and before exec(). No button is the box's default: the title bar's
    // icon button takes the focus first, so Enter answers nothing and a
    // choice takes a click (or Tab to a button); Esc closes the box. A
    // button keeps its styled width (80) unless its text needs more: then it
    // grows to the text's width plus buttonTextPadding, and the box widens
    // beyond 300 if the row no longer fits. A message with more lines than
    // the box has room for makes it taller, so that no line is cut off.
    void layoutButtons();

    // Room beside a button's text, both sides together, so that the text
    // clears the button's rounded ends.
    static constexpr int buttonTextPadding = 24;

    // MessageSink::wrappableAtSlashes: text that wraps at its slashes.
    static QString wrappableAtSlashes(const QString& text);

    // Centres the box on window (a top-level widget) now and again whenever
    // the window moves or changes size while the box lives: a window just
    // shown may be placed by the window manager only after the box is up.
    void centreOn(QWidget* window);

    void setMessageFormat(Qt::TextFormat format);
    QLabel* messageLabel() const { return message; }

    // Standard buttons (made by the constructor) and the caller's own.
    QList<QPushButton*> buttons;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitMessageHeight();
    void moveToCentreOfWindow();

    QVBoxLayout* mainLayout = nullptr;
    QHBoxLayout* buttonRow = nullptr;
    QWidget* buttonBar = nullptr;
    QLabel* message = nullptr;
    QPointer<QWidget> centreWindow;
};

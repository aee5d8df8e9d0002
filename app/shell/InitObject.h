#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ZEL {
class LoginDlg;
class MainWindow;
class ModelScene;
}  // namespace ZEL

// Stands between the login and the first sight of the program: when the
// login dialog reports a finished login it builds the main window around the
// model scene that main made, shows it, lets the login dialog close and
// opens the model named on the command line.
class InitObject : public QObject {
    Q_OBJECT

public:
    // arguments: the command line as Qt decodes it (the program first); the
    // first argument after the program, when there is one, names a model to
    // open. A relative path is taken relative to startDirectory, the folder
    // the program was started in.
    InitObject(ZEL::LoginDlg* loginDialog, const QStringList& arguments, ZEL::ModelScene* scene,
               const QString& startDirectory = QString());
    ~InitObject() override;

    ZEL::MainWindow* mainWindow() const { return createdMainWindow; }

    // How the command-line path is shown before it is opened: an
    // information box that returns when the user closes it. Tests put a
    // recorder in its place; an empty function restores the box.
    using InfoBox = std::function<void(QWidget* parent, const QString& text)>;
    void setInfoBox(InfoBox box);

    // Where the main window's top-left corner goes on a screen whose free
    // area is area: the window centred on it, but its top-left corner (where
    // the title bar starts) never off the area, also when the window is the
    // larger. Left to the window manager, the window may land beside the
    // login dialog, partly off the screen.
    static QPoint placeOnScreen(const QSize& window, const QRect& area);

signals:
    void signalFinishInit();

public slots:
    void slotBeginInitMainwindow();

private:
    ZEL::MainWindow* createdMainWindow = nullptr;
    ZEL::LoginDlg* loginWindow = nullptr;
    ZEL::ModelScene* modelScene = nullptr;
    QStringList commandLine;
    QString startFolder;
    InfoBox infoBox;
};

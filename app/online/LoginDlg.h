#pragma once

#include "app/online/HttpApi.h"
#include "app/online/PrivateFileStore.h"
#include "app/online/RememberedUsers.h"

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;

namespace ZEL {

class PasswordStore;
class UserInfoApi;

// The program's first window: logs the user in, remembers users, and then
// holds the logged-in user's name, password and id for the rest of the run
// (reached through instance()).
class LoginDlg : public QDialog {
    Q_OBJECT
public:
    // store keeps recorded passwords; by default the system keyring.
    explicit LoginDlg(QWidget* parent = nullptr, std::shared_ptr<PasswordStore> store = {});
    ~LoginDlg() override;

    static LoginDlg* instance();

    QString userName() const { return loggedInName; }
    QString password() const { return loggedInPassword; }
    // User id of the last login (0 when it failed).
    int userId = 0;

    UserInfoApi* accountClient() const { return accountApi; }
    QString usersFile() const { return users.filePath(); }

    // Runs after a successful login and before signalFinishLogin(): the
    // application shell has the plug-in manager load the plug-ins here.
    void setPluginLoader(std::function<void()> loader) { pluginLoader = std::move(loader); }

signals:
    void signalFinishLogin();

public slots:
    void slotLogin();
    void slotChangeUsername(int id);
    void slotRegister();
    void slotDisableWidgets(bool t);
    void slotDisableWidgets();
    // Ends a login in progress as a whole: the request it waits for, and
    // no further address is asked; nothing otherwise.
    void slotStopLogin();
    // Escape stops a login in progress instead of closing the window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slotBusyTick();
    void slotNextSlide();
    void slotSlideToggled(int id, bool checked);

public:
    // What the sign-in says when no server answered it: why (failure, and
    // the error status for Failure::Status) and what to do.
    static QString unansweredText(HttpApi::Failure failure, int status);

private:
    void buildSlideShow(QHBoxLayout* mainLayout);
    void buildForm(QHBoxLayout* mainLayout);
    void readUsers();
    void rememberUser(const QString& name, const QString& password);
    // Hands the passwords a file of an earlier version keeps (of every user
    // but except) to the keyring when it has none of its own for them;
    // returns the users whose password the keyring did not take.
    QStringList keepLegacyPasswords(const QString& except);
    // Rewrites a remembered-users file that still holds passwords without
    // them, once they are in the keyring where there is one.
    void clearLegacyPasswords();
    bool keyringAvailable();

    RememberedUsers users;
    std::shared_ptr<PasswordStore> passwordStore;
    // Where device credentials are kept when the keyring does not keep them.
    PrivateFileStore credentialFile;
    QString loggedInName;
    QString loggedInPassword;
    UserInfoApi* accountApi = nullptr;
    std::function<void()> pluginLoader;

    QMovie* slideMovies[3] = {nullptr, nullptr, nullptr};
    QPixmap slidePicture;
    QPixmap background;
    int slideIndex = 0;
    int slideInterval = 4000;
    QTimer slideTimer;
    QLabel* slideLabel = nullptr;
    QButtonGroup* slideButtons = nullptr;

    QComboBox* nameBox = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* recordPasswordBox = nullptr;
    QPushButton* loginButton = nullptr;
    QPushButton* stopButton = nullptr;
    QWidget* stopRow = nullptr;  // holds stopButton
    bool loggingIn = false;
    // Inside closeEvent, whose reject() hides the dialog.
    bool closing = false;
    int busyCount = 0;
    QTimer busyTimer;

    bool dragging = false;
    int pressX = 0;
    int pressY = 0;
};

}  // namespace ZEL

#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;

namespace ZEL {
class UserInfoApi;
}

// The logged-in user's account: the picture cut to a disc whose rim fades
// to white, the nickname, the model space used and the coins. Created once
// by the main window; slotShowAndUpdate() shows and refreshes it. Texts
// from the service are shown as plain text. Closing the dialog ("CLOSE",
// "ok" or Escape) while its refresh waits for the service stops the wait;
// what was shown before stays.
class AccountInfoDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModelCapacity = 20;

    AccountInfoDialog(QWidget* parent, ZEL::UserInfoApi* account);
    ~AccountInfoDialog() override;

    // The one dialog of the run (the title bar reads the nickname here).
    static AccountInfoDialog* instance();

    QString nickname() const;
    QString spaceText() const;
    QString coinText() const;
    QString avatarFile() const { return avatarPath; }

    // picture scaled to 64 x 64 and cut to the disc of radius 32 around
    // (32, 32): a pixel at squared distance d < 1024 becomes its colour
    // faded towards white by (d / 1024)^2; the others are transparent.
    static QImage circleAvatar(const QImage& picture);

public slots:
    void slotUpdateLabels();
    void slotShowAndUpdate();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void refresh();
    // Ends a request of the account client the refresh waits for.
    void stopWaiting();

    QString avatarPath;
    QString nicknameText;
    int modelCount = 0;
    int modelCapacity = kModelCapacity;
    int points = 0;
    QLabel* avatarLabel = nullptr;
    QLabel* nicknameLabel = nullptr;
    QLabel* spaceLabel = nullptr;
    QLabel* coinLabel = nullptr;
    int pressOffsetX = 0;
    int pressOffsetY = 0;
    ZEL::UserInfoApi* account = nullptr;
};

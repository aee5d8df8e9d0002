#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class AttachPictureWidget;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace ZEL {
class UserInfoApi;
}

// The feedback center: the logged-in user reports a problem ("feedback"
// tab) or makes a suggestion ("suggestion" tab) with a title, a text and a
// contact, and sends it through the account client. Up to four pictures can
// be attached; they are shown but not sent. After sending, the dialog stays
// open with what was typed: a feedback the service took (status 1) shows
// nothing, a refusal (status -3) shows the service's own message, and any
// other outcome (a network failure too) says that it was not sent.
//
// While a feedback waits for the service, "cancel" and Escape stop the wait
// (stopSending()) and keep everything typed, without a message; closing
// the dialog stops it too.
class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 4;

    // Sends one feedback: title, text, type, contact, the service's message
    // (out); returns the service's status.
    using Sender = std::function<int(const QString&, const QString&, const QString&,
                                     const QString&, QString&)>;
    // Asks the user for picture files.
    using FileChooser = std::function<QStringList(QWidget*)>;

    FeedbackDialog(QWidget* parent, ZEL::UserInfoApi* api, Qt::WindowFlags flags = {});
    ~FeedbackDialog() override;

    // By default the account client's addFeedback and a file dialog.
    void setSender(Sender sender) { send = std::move(sender); }
    void setFileChooser(FileChooser chooser) { choose = std::move(chooser); }

    // "contact_type:<kind>  contact_value:<text>"
    QString contactText() const;
    int pictureCount() const { return pictures.size(); }
    // Takes a thumbnail out and renumbers the later ones.
    void removePicture(AttachPictureWidget* widget);
    bool problemTabShown() const { return tabMode == 1; }

    bool isSending() const { return sending; }

signals:
    // Asks the account client to end the feedback request it waits for
    // (connected to its HTTP client's stop()).
    void stopSending();

public slots:
    void slotAddPictures();
    void slotCommit();
    // While a feedback is being sent: stops it, keeping what was typed.
    void slotCancel();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showTab(int id);

    QVBoxLayout* mainLayout = nullptr;
    QPushButton* feedbackTab = nullptr;
    QButtonGroup* tabs = nullptr;
    QList<std::shared_ptr<QPixmap>> pictures;
    QHBoxLayout* picturesRow = nullptr;
    int thumbnailSize = 100;
    QWidget* rowEnd = nullptr;
    ZEL::UserInfoApi* api = nullptr;
    QLineEdit* suggestionTitle = nullptr;
    QTextEdit* suggestionText = nullptr;
    QComboBox* contactKind = nullptr;
    QLineEdit* contact = nullptr;
    QLineEdit* problemTitle = nullptr;
    QTextEdit* problemText = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    int tabMode = 1;
    QPoint dragOffset;
    bool sending = false;
    bool stopAsked = false;
    // Inside closeEvent, whose reject() hides the dialog.
    bool closing = false;

    Sender send;
    FileChooser choose;
    QList<AttachPictureWidget*> thumbnails;
};

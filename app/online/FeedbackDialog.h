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
// be attached; they are shown but not sent, and the message after sending
// says so. The outcome is always told: sent (status 1; the form is emptied,
// pictures too, and the dialog hides), the service's own message (status
// -3), or not sent (anything else, a network failure too); the last two
// keep the dialog open with what was typed.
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

public slots:
    void slotAddPictures();
    void slotCommit();
    void slotCancel();

protected:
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

    Sender send;
    FileChooser choose;
    QList<AttachPictureWidget*> thumbnails;
};

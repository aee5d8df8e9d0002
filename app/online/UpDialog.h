#pragma once

#include "app/online/HttpApi.h"

#include <QByteArray>
#include <QDialog>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace ZEL::Design::MyDesign {

// Uploads one local design to the user's model centre: its picture, then its
// project file (each as a raw body that carries the user's page token, see
// fileRequest; the token is asked for, with the user's name and password,
// before the first file is sent), then the design form with the name and
// the design's extra fields. The outcome is shown in a message and the
// dialog closes itself.
//
// Every request goes through the dialog's HttpApi, only to https or to this
// machine: a file that takes long to send goes on as long as it moves, and
// a request silent for the silence limit is given up. A failed file, a
// refused token request, a network error or a refused design form (an
// error status) all end in "Upload Error"; only a form the service accepted
// is reported as "Success!". The error says why and what to do (see
// failureText). Closing the dialog (its close button or Escape) stops the
// request it waits for; the upload then ends without a message.
class UpDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpDialog(QWidget* parent = nullptr);
    ~UpDialog() override;

    // The designs folder + "/" + the design name (files: .png and .tvm).
    void setBasePath(const QString& path) { basePath = path; }
    void setDesignName(const QString& name) { designName = name; }
    // The design's extra fields, "&key=value" parts (values without "&" or
    // "="), possibly empty; each value is sent percent-encoded.
    void setFields(const QString& fields) { extraFields = fields; }

    // The account and the web server used; by default the logged-in user of
    // the login dialog and the web server of its account client.
    void setAccount(const QString& userName, const QString& password, int userId);
    void setWebBase(const QString& base) { webBase = base; }

    // The name's Base64 form with "+" written "_" and "/" written "a".
    static QString encodedFileName(const QString& name);
    // The request of one raw file upload (kind 0 the picture, 1 the project
    // file) of a user's design, its body the file's size bytes: the user's
    // page token goes along as "Authorization: Bearer <token>", which the
    // service checks against the user id.
    static QNetworkRequest fileRequest(const QString& webBase, int userId, const QString& fileKey,
                                       int kind, const QString& token, qint64 size);
    QString statusText() const;

    // Why an upload failed, as failureText reads it.
    struct FailureReport {
        enum class Step {
            Request,         // a request failed: see failure
            FileUnreadable,  // a design file could not be read; nothing was sent
            TokenRefused,    // the service answered the token request without a token
            FileDeclined,    // the service answered a file with 0 or less
        };
        Step step = Step::Request;
        HttpApi::Failure failure = HttpApi::Failure::None;
        // With Failure::Status: the reply's status and its reason field.
        int status = 0;
        QByteArray reason;
    };
    // What the user is told of a failed upload: the reason and what to do.
    // Empty for a request the user stopped (the dialog then ends quietly).
    static QString failureText(const FailureReport& report);
    // The network error a failed request amounts to, as upLoadError takes it.
    static QNetworkReply::NetworkError networkError(HttpApi::Failure failure, int status);
    // The client every request of the upload goes through (its silence
    // limit can be set).
    HttpApi* httpClient() const { return http; }

signals:
    void signal_is_success(bool success);
    // A request of the upload failed, with the network error it amounts
    // to (see networkError); connected to upLoadError.
    void signal_request_failed(QNetworkReply::NetworkError errorCode);

public slots:
    bool slotHttpUpload();
    // Runs for every failed request of the upload (through
    // signal_request_failed): writes the error code to the debug log.
    void upLoadError(QNetworkReply::NetworkError errorCode);
    void OnUploadProgress(qint64 bytesSent, qint64 bytesTotal);

    // Escape closes the dialog, and so stops the upload, as its close
    // button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The user's page token from the service; empty when it was refused.
    QString requestToken();
    // The reply integer of one file upload; 0 for any failure.
    int sendFile(const QString& path, int kind);
    // Whether the service accepted the design form.
    bool sendForm();
    // Posts body and waits for the whole reply; false when the request
    // failed or was refused (see failureText).
    bool postAndWait(const QNetworkRequest& request, const QByteArray& body, QByteArray& out);
    // As above with a raw file of size bytes, read as it is sent; its way
    // out shows on the progress bar.
    bool postAndWait(const QNetworkRequest& request, QIODevice* file, qint64 size, QByteArray& out);
    // Notes why the request just made failed, if it did (see report), and
    // tells signal_request_failed; returns ok.
    bool reportOn(bool ok);
    // Shows the outcome in the upload's message box (200 x 150, the
    // ":/toolbar/fix" icon, whatever the outcome) and closes the dialog.
    void finish(const QString& title, const QString& text);
    // Ends a failed upload: the warning of failureText, or for a request
    // the user stopped, only the close.
    void fail();
    void resolveAccount();

    QProgressBar* progressBar = nullptr;
    QVBoxLayout* layout = nullptr;
    HttpApi* http = nullptr;
    bool showingProgress = false;
    // Inside closeEvent, whose reject() is no second close.
    bool closing = false;
    QLabel* statusLabel = nullptr;
    QString basePath;
    QString designName;
    int userId = 0;
    QString fileName;
    QString extraFields;
    QString token;
    // Why the last step failed.
    FailureReport report;

    QString userName;
    QString password;
    bool accountSet = false;
    QString webBase;
};

}  // namespace ZEL::Design::MyDesign

#pragma once

#include "app/online/HttpApi.h"

#include <QDialog>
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
// is reported as "Success!". The error says why when it is known: the
// service had no room (507), the user's own waiting uploads filled their
// share of it, the design's picture or file was gone before the form came
// (nothing was published then), or the connection went silent; else "File
// failed!".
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
    // The client every request of the upload goes through (its silence
    // limit can be set).
    HttpApi* httpClient() const { return http; }

signals:
    void signal_is_success(bool success);

public slots:
    bool slotHttpUpload();
    void OnUploadProgress(qint64 bytesSent, qint64 bytesTotal);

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
    // failed or was refused (see failureText). A raw file's way out shows
    // on the progress bar.
    bool postAndWait(const QNetworkRequest& request, const QByteArray& body, bool rawFile,
                     QByteArray& out);
    // What the user is told of the last failed request (see above).
    QString failureText() const;
    // Shows the outcome (a success as information, anything else as a
    // warning) and closes the dialog.
    void finish(const QString& title, const QString& text, bool success = false);
    void resolveAccount();

    QProgressBar* progressBar = nullptr;
    QVBoxLayout* layout = nullptr;
    HttpApi* http = nullptr;
    bool showingProgress = false;
    QLabel* statusLabel = nullptr;
    QString basePath;
    QString designName;
    int userId = 0;
    QString fileName;
    QString extraFields;
    QString token;
    // The status and reason field of the last request the service refused;
    // 0 and empty when it did not answer or accepted.
    int refusalStatus = 0;
    QByteArray refusalReason;
    // Why the last request failed.
    HttpApi::Failure lastFailure = HttpApi::Failure::None;

    QString userName;
    QString password;
    bool accountSet = false;
    QString webBase;
};

}  // namespace ZEL::Design::MyDesign

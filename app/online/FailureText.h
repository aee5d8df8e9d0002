#pragma once

#include "app/online/HttpApi.h"

#include <QCoreApplication>
#include <QString>

namespace ZEL {

// The one wording of a request to the web service that failed (see
// HttpApi::Failure), for each window that tells it: why, in the program's
// words, then what the user can do. Each failure has words of its own, so
// that a refused certificate or an answer that could not be read is never
// told as a broken connection, and each kind of work says what was given
// up (the sign-in, the upload, the download).
class FailureText {
    Q_DECLARE_TR_FUNCTIONS(FailureText)

public:
    enum class Work { SignIn, Upload, Download };

    // What to tell of work that failed with failure; status is the error
    // status the service answered with, for Failure::Status, and folder the
    // one a download found no room in, for Failure::NoRoom (see
    // HttpApi::downloadFolder()). Empty for Failure::None and
    // Failure::Stopped: nothing failed, or the user stopped it and needs no
    // telling.
    static QString text(Work work, HttpApi::Failure failure, int status = 0,
                        const QString& folder = QString());

private:
    static QString signIn(HttpApi::Failure failure, int status);
    static QString upload(HttpApi::Failure failure, int status);
    static QString download(HttpApi::Failure failure, int status, const QString& folder);
};

}  // namespace ZEL

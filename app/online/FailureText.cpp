/*
 * Turns a failed request into a translated message for the user, chosen by the kind of work, the
 * kind of failure and, for HTTP status failures, the status code. text dispatches to one function
 * per kind of work. Each function maps every failure kind to a sentence saying what happened and
 * what to do next. The Status kind breaks out of the switch into checks on the code itself.
 */
#include "app/online/FailureText.h"

#include <QDir>

namespace ZEL {

QString FailureText::text(Work work, HttpApi::Failure failure, int status,
                          const QString& folder)
{
    // Empty text for these two kinds, whatever the work.
    if (failure == HttpApi::Failure::None || failure == HttpApi::Failure::Stopped)
        return QString();
    switch (work) {
    case Work::SignIn:
        return signIn(failure, status);
    case Work::Upload:
        return upload(failure, status);
    case Work::Download:
        return download(failure, status, folder);
    }
    // Reached only for a work value outside the three listed.
    return QString();
}

QString FailureText::signIn(HttpApi::Failure failure, int status)
{
    using Failure = HttpApi::Failure;
    switch (failure) {
    case Failure::Refused:
        return tr("The sign-in was not sent: the service's address is not a secure (https) "
                  "one. Check the service's address.");
    case Failure::Stalled:
        return tr("The connection to the service stalled. Please try again.");
    case Failure::Overdue:
        return tr("The service took longer than two minutes to answer. Please try again later.");
    // Six failures about reading or using the answer share one text, because a sign-in's answer is
    // only read, never stored.
    case Failure::Encoded:
    case Failure::TooLarge:
    case Failure::Unusable:
    case Failure::NoRoom:
    case Failure::Unreadable:
    case Failure::Malformed:
        return tr("The service's answer could not be read. Please try again later.");
    case Failure::Insecure:
        return tr("The service's certificate was refused, so the sign-in was not sent: the "
                  "connection may not lead to the service itself. Check the service's address "
                  "and your network, then try again.");
    case Failure::Status:
        // One text for every status code. For example, 503 shows as "(error 503)".
        return tr("The service could not sign you in just now (error %1). Please try again "
                  "later.")
            .arg(status);
    case Failure::None:
    case Failure::Stopped:
    case Failure::Network:
        break;
    }
    // Network failures share this text with None and Stopped, which only a direct call can pass
    // here.
    return tr("The service could not be reached, or the connection broke off. Check your "
              "network connection, then try again.");
}

QString FailureText::upload(HttpApi::Failure failure, int status)
{
    using Failure = HttpApi::Failure;
    switch (failure) {
    case Failure::None:
    case Failure::Stopped:
        return QString();
    // For an upload, Unreadable means the local picture or project file, not the service's answer.
    case Failure::Unreadable:
        return tr("The design's picture or project file could not be read from the disk, so "
                  "nothing was sent. Save the design again, then upload it.");
    case Failure::Refused:
        return tr("The upload was not sent: the service's address is not a secure (https) one, "
                  "or another request of the upload was still waiting. Check the service's "
                  "address, then try again.");
    case Failure::Stalled:
        return tr("The connection to the service stalled, so the upload was given up. Please "
                  "try again.");
    case Failure::Overdue:
        return tr("The service took longer than two minutes to answer, so the upload was "
                  "given up. Please try again later.");
    case Failure::Encoded:
        return tr("The service answered in a compressed form this program does not take, so "
                  "the upload was given up. Please try again later.");
    case Failure::TooLarge:
        return tr("The service's answer was far larger than an answer can be, so the upload "
                  "was given up. Please try again later.");
    case Failure::Network:
        return tr("The connection to the service failed or broke off. Check your network "
                  "connection, then try again.");
    case Failure::Unusable:
    case Failure::NoRoom:  // an upload stores nothing
        return tr("The service's answer could not be used, so the upload was given up. Please "
                  "try again later.");
    case Failure::Malformed:
        return tr("The service's answer could not be read, so the upload was given up. Please "
                  "try again later.");
    case Failure::Insecure:
        return tr("The service's certificate was refused, so the upload was not sent: the "
                  "connection may not lead to the service itself. Check the service's address "
                  "and your network, then try again.");
    case Failure::Status:
        break;
    }
    // Account refusals ask the user to sign in again.
    if (status == 401 || status == 403)
        return tr("The service refused the upload for this account (error %1). Please sign in "
                  "again, then upload the design.")
            .arg(status);
    if (status == 408)
        return tr("The upload reached the service too slowly, so the service gave it up (error "
                  "%1). Please try again on a faster or steadier connection.")
            .arg(status);
    // 413 points at the design's size.
    if (status == 413)
        return tr("The service refused the design as too large (error %1). Make the design "
                  "smaller, then try again.")
            .arg(status);
    // Any server error, e.g. 502, gets the try-later text.
    if (status >= 500)
        return tr("The service failed to take the upload (error %1). Please try again later.")
            .arg(status);
    // Any other code, such as 400 or 409, gets the general refusal.
    return tr("The service refused the upload (error %1). Please try again later.").arg(status);
}

// folder is used only by the NoRoom text.
QString FailureText::download(HttpApi::Failure failure, int status, const QString& folder)
{
    using Failure = HttpApi::Failure;
    switch (failure) {
    case Failure::None:
    case Failure::Stopped:
        return QString();
    case Failure::Refused:
        return tr("The download was not started: the file's address is not a secure (https) "
                  "one. Check the service's address, then try again.");
    case Failure::Stalled:
        return tr("The connection to the service stalled, so the download was given up. "
                  "Please update the model again; the download goes on from where it stopped.");
    case Failure::Overdue:
        return tr("The service took longer than two minutes to answer, so the download was "
                  "given up. Please try again later.");
    case Failure::Encoded:
        return tr("The service sent the file in a compressed form this program does not take, "
                  "so the download was given up. Please try again later.");
    case Failure::TooLarge:
        return tr("The service sent far more than a model's file can hold, so the download "
                  "was given up and nothing of it kept. Please try again later.");
    case Failure::Network:
        return tr("The connection to the service failed or broke off. Check your network "
                  "connection, then update the model again; the download goes on from where "
                  "it stopped.");
    case Failure::Unusable:
    // Both kinds share one text that names the disk and a missing file in the answer alike.
    case Failure::Unreadable:
        return tr("The file could not be stored on this computer, or the service's answer did "
                  "not carry it. Check that the disk has room, then update the model again.");
    case Failure::NoRoom:
        return tr("There is no room on the disk for the model in %1, so the download was given "
                  "up and nothing of it kept. Free some space there, then update the model again.")
            .arg(QDir::toNativeSeparators(folder));
    case Failure::Malformed:
        return tr("The service's answer could not be read, so the download was given up. "
                  "Please try again later.");
    case Failure::Insecure:
        return tr("The service's certificate was refused, so nothing was downloaded: the "
                  "connection may not lead to the service itself. Check the service's address "
                  "and your network, then try again.");
    case Failure::Status:
        break;
    }
    // As in an upload, 401 and 403 ask the user to sign in again.
    if (status == 401 || status == 403)
        return tr("The service refused the download for this account (error %1). Please sign "
                  "in again, then update the model.")
            .arg(status);
    // A file that is gone (404 or 410) asks the user to refresh the list, not to retry as is.
    if (status == 404 || status == 410)
        return tr("The model's file is no longer on the service (error %1). Update the list, "
                  "then try again.")
            .arg(status);
    // Any 5xx code is the service's own failure.
    if (status >= 500)
        return tr("The service failed to send the file (error %1). Please try again later.")
            .arg(status);
    // Any other code, such as 400 or 429, gets the general refusal.
    return tr("The service refused the download (error %1). Please try again later.")
        .arg(status);
}

}  // namespace ZEL

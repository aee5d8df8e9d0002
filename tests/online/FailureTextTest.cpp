// What the sign-in, the upload and the model library tell of a request to
// the web service that failed: each failure in words of its own, in
// English and in the program's Chinese.

#include "app/online/FailureText.h"
#include "support/TranslationResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using ZEL::FailureText;
using Failure = ZEL::HttpApi::Failure;
using Work = FailureText::Work;

const Work kWorks[] = {Work::SignIn, Work::Upload, Work::Download};

// Every failure that has something to tell.
const Failure kFailures[] = {
    Failure::Refused,   Failure::Stalled,   Failure::Encoded,    Failure::TooLarge,
    Failure::Status,    Failure::Network,   Failure::Malformed,  Failure::Insecure,
    Failure::Unreadable, Failure::Unusable, Failure::Overdue,   Failure::NoRoom,
};

const char* workName(Work work)
{
    switch (work) {
    case Work::SignIn:
        return "sign-in";
    case Work::Upload:
        return "upload";
    case Work::Download:
        return "download";
    }
    return "?";
}

}  // namespace

// Nothing failed, or the user stopped the work: nothing to tell. Any other
// failure is told, and never in the words of a broken connection unless
// the connection broke: a refused certificate and an answer that could not
// be read are no network trouble, and the user would look in the wrong
// place.
TEST(FailureText, EachFailureIsToldInWordsOfItsOwn)
{
    for (const Work work : kWorks) {
        SCOPED_TRACE(workName(work));
        EXPECT_TRUE(FailureText::text(work, Failure::None).isEmpty());
        EXPECT_TRUE(FailureText::text(work, Failure::Stopped).isEmpty());
        const QString network = FailureText::text(work, Failure::Network);
        for (const Failure failure : kFailures) {
            SCOPED_TRACE(int(failure));
            const QString text = FailureText::text(work, failure, 500);
            EXPECT_FALSE(text.isEmpty());
            if (failure != Failure::Network)
                EXPECT_NE(text, network) << text.toStdString();
        }
        EXPECT_NE(FailureText::text(work, Failure::Insecure),
                  FailureText::text(work, Failure::Malformed));
        EXPECT_NE(FailureText::text(work, Failure::Insecure),
                  FailureText::text(work, Failure::Stalled));
    }
}

// An error status is named by its number, and a download's says what the
// status means for the model: gone from the service, refused to this
// account, or the service's own failure.
TEST(FailureText, ADownloadsErrorStatusIsNamed)
{
    const struct {
        int status;
        const char* says;
    } cases[] = {
        {404, "no longer on the service"},
        {410, "no longer on the service"},
        {403, "for this account"},
        {401, "for this account"},
        {500, "failed to send"},
        {503, "failed to send"},
        {400, "refused the download"},
    };
    for (const auto& c : cases) {
        const QString text = FailureText::text(Work::Download, Failure::Status, c.status);
        EXPECT_TRUE(text.contains(QStringLiteral("(error %1)").arg(c.status))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
    }
}

// A download the disk had no room for says so and names the folder to free
// space in, as the system writes it; the sign-in and the upload store
// nothing, so for them it is no disk trouble.
TEST(FailureText, ADownloadWithoutRoomNamesItsFolder)
{
    const QString folder = QStringLiteral("/home/someone/Models/demo/MyUploads");
    const QString text = FailureText::text(Work::Download, Failure::NoRoom, 0, folder);
    EXPECT_TRUE(text.contains(QLatin1String("no room on the disk"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder))) << text.toStdString();
    EXPECT_NE(text, FailureText::text(Work::Download, Failure::Unusable, 0, folder));
    for (const Work work : {Work::SignIn, Work::Upload}) {
        SCOPED_TRACE(workName(work));
        const QString other = FailureText::text(work, Failure::NoRoom, 0, folder);
        EXPECT_FALSE(other.isEmpty());
        EXPECT_FALSE(other.contains(QLatin1String("disk"))) << other.toStdString();
    }
}

// The texts are translated where the program shows them: each differs from
// its English and keeps the status number and the folder.
TEST(FailureText, EveryTextIsTranslated)
{
    initTranslationResource();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translation/tarvo_chs.qm")));
    const QString folder = QStringLiteral("/home/someone/Models");
    QList<QString> english;
    for (const Work work : kWorks) {
        for (const Failure failure : kFailures)
            english.append(FailureText::text(work, failure, 503, folder));
    }
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    int i = 0;
    for (const Work work : kWorks) {
        SCOPED_TRACE(workName(work));
        for (const Failure failure : kFailures) {
            const QString chinese = FailureText::text(work, failure, 503, folder);
            EXPECT_FALSE(chinese.isEmpty()) << int(failure);
            EXPECT_NE(chinese, english.at(i)) << english.at(i).toStdString();
            if (failure == Failure::Status)
                EXPECT_TRUE(chinese.contains(QLatin1String("503"))) << chinese.toStdString();
            if (work == Work::Download && failure == Failure::NoRoom) {
                EXPECT_TRUE(chinese.contains(QDir::toNativeSeparators(folder)))
                    << chinese.toStdString();
            }
            ++i;
        }
    }
    QCoreApplication::removeTranslator(&translator);
}

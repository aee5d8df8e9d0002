/*
 * Checks two things in SaveDialog. confirmedName adds the chosen filter's suffix to a typed name
 * and asks before replacing a file only when that suffix is what named an existing file.
 * startFolder falls back to the documents folder for a name with no absolute folder of its own.
 * ScriptedAsker puts an answering function into MessageSink for as long as it lives and records
 * each question's text, so a case can check both the answer's effect and how many questions were
 * asked.
 */
#include "common/savedialog/SaveDialog.h"

#include "common/messages/MessageSink.h"
#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ZEL;

namespace {

// Answers every question with answer and notes its text.
class ScriptedAsker {
public:
    explicit ScriptedAsker(bool answer)
    {
        // The function captures this, so it is valid only while the object lives; the destructor
        // clears it, and copying is deleted so that no second object clears or outlives the
        // installed pointer.
        MessageSink::setAsker([this, answer](const QString&, const QString& text) {
            asked << text;
            return answer;
        });
    }
    ~ScriptedAsker() { MessageSink::setAsker({}); }
    ScriptedAsker(const ScriptedAsker&) = delete;
    ScriptedAsker& operator=(const ScriptedAsker&) = delete;

    QStringList asked;
};

}  // namespace

TEST(SaveDialogTest, AddedSuffixNeverReplacesAFileUnasked)
{
    const QString dir = TestPaths::freshDir();
    ASSERT_TRUE(FullDiskWrite::plant(dir + "/export_all.stl", "solid earlier\n"));
    const QString stl = QStringLiteral("STL Files (*.stl)");

    struct Case {
        const char* typed;
        bool answer;
        const char* expected;  // below dir; "" for an empty answer
        bool asks;
    };
    const Case cases[] = {
        // No file of the new name: no question.
        {"/fresh", false, "/fresh.stl", false},
        // The suffix makes it an existing file's name: asked first.
        {"/export_all", true, "/export_all.stl", true},
        {"/export_all", false, "", true},
        // Typed whole: the dialog itself asked about replacing it.
        {"/export_all.stl", false, "/export_all.stl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.answer ? " yes" : " no"));
        // A fresh asker per case, so asked holds only this case's questions; it is destroyed at
        // the end of the iteration, clearing the sink before the next case installs its own.
        ScriptedAsker asker(c.answer);
        // An empty expected text stands for the null QString that confirmedName gives back when
        // the user says no.
        const QString expected = *c.expected ? dir + QLatin1String(c.expected) : QString();
        EXPECT_EQ(SaveDialog::confirmedName(dir + QLatin1String(c.typed), stl), expected);
        // ASSERT ends the test on a wrong count, so first() below never runs on an empty list.
        ASSERT_EQ(asker.asked.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(asker.asked.first(),
                      QStringLiteral("%1 already exists.\nDo you want to replace it?")
                          .arg(dir + "/export_all.stl"));
        }
    }
    // A null name, as a cancelled dialog gives, must come back null without any question, even
    // with an asker that would say no.
    ScriptedAsker asker(false);
    EXPECT_EQ(SaveDialog::confirmedName(QString(), stl), QString());  // cancelled dialog
    EXPECT_TRUE(asker.asked.isEmpty());
}

TEST(SaveDialogTest, ADialogWithoutAFolderOfItsOwnStartsInTheDocuments)
{
    const QString documents = SaveDialog::defaultFolder();
    ASSERT_FALSE(documents.isEmpty());
    // "", "../" and "." have no folder of their own and start in the documents folder; the
    // relative "models/vase.stl" keeps only its file name there, giving documents + "/vase.stl";
    // absolute paths, folder or file, pass through unchanged.
    const struct {
        const char* dir;
        QString start;
    } cases[] = {
        {"", documents},
        {"../", documents},
        {".", documents},
        {"models/vase.stl", documents + QStringLiteral("/vase.stl")},
        {"/srv/designs", QStringLiteral("/srv/designs")},
        {"/srv/designs/cup.stl", QStringLiteral("/srv/designs/cup.stl")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveDialog::startFolder(QString::fromUtf8(c.dir)), c.start) << c.dir;
}

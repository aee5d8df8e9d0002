// The design naming dialog: which names it takes, what it reads from a
// design record, and where custom tags go.

#include "OnlineTestSupport.h"
#include "support/TestPaths.h"

#include "app/online/NameDialog.h"

#include <QFile>
#include <QGridLayout>
#include <QPushButton>

#include <gtest/gtest.h>

using ZEL::Design::MyDesign::NameDialog;

namespace {

// Creates or truncates the file at path and writes contents into it; the default writes an empty
// file, which is enough for the dialogs below to treat that name as taken.
void touch(const QString& path, const QByteArray& contents = {})
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(contents);
}

QList<QPushButton*> tagButtons(NameDialog& d)
{
    // Only buttons named "tagButton" whose parent is the dialog itself are returned, and the tests
    // index this list in order: position 3 matches flag 3, and positions from 10 on are custom
    // tags.
    return d.findChildren<QPushButton*>(QStringLiteral("tagButton"), Qt::FindDirectChildrenOnly);
}

// Searches every grid layout under the dialog and returns the row and column of w, ignoring its
// spans; {-1, -1} means no grid holds w.
QPair<int, int> cellOf(NameDialog& d, QWidget* w)
{
    for (QGridLayout* grid : d.findChildren<QGridLayout*>()) {
        const int at = grid->indexOf(w);
        if (at >= 0) {
            int row = 0, column = 0, rs = 0, cs = 0;
            grid->getItemPosition(at, &row, &column, &rs, &cs);
            return {row, column};
        }
    }
    return {-1, -1};
}

}  // namespace

TEST(NameDialog, JudgesNames)
{
    const QString folder = TestPaths::freshDir(QStringLiteral("names"));
    touch(folder + "/Vase.tvm");
    touch(folder + "/other.tvm");
    // The third argument chooses creating (true) or renaming (false); the rename dialog opens on
    // folder/other, so "other" counts as its own name and is accepted there.
    NameDialog create(nullptr, folder, true);
    NameDialog rename(nullptr, folder + "/other", false);

    // Each case gives the expected verdict for the create and rename dialogs: "vase" passes beside
    // Vase.tvm, so only the exact case "Vase" is taken, while separators, ".", ".." and a tab fail
    // for both.
    const struct {
        const char* name;
        bool newOk;
        bool renameOk;
    } cases[] = {
        {"vase", true, true},   {"Vase", false, false}, {"other", false, true},
        {"a/b", false, false},  {"a\\b", false, false}, {".", false, false},
        {"..", false, false},   {"x\ty", false, false}, {"my.vase", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(create.slot_judge_name(QString::fromLatin1(c.name)), c.newOk) << c.name;
        EXPECT_EQ(rename.slot_judge_name(QString::fromLatin1(c.name)), c.renameOk) << c.name;
    }
}

TEST(NameDialog, AcceptsOnlyAFreeNonEmptyName)
{
    const QString folder = TestPaths::freshDir(QStringLiteral("accept"));
    touch(folder + "/Vase.tvm");
    MessageRecorder messages;

    NameDialog d(nullptr, folder, true);
    // All spaces counts as empty and is refused silently; " Vase " is trimmed, hits the existing
    // file and shows one message.
    d.setNameText(QStringLiteral("   "));
    d.slot_input_name();
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());

    d.setNameText(QStringLiteral(" Vase "));
    d.slot_input_name();
    EXPECT_EQ(d.result(), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("exist model with same name!"));

    d.setNameText(QStringLiteral(" vase "));
    // Checking the fourth tag button sets index 3 among the ten flags, and with no image checked
    // the picture index stays 0.
    tagButtons(d).at(3)->setChecked(true);
    d.slot_input_name();
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.acceptedName(), QStringLiteral("vase"));
    EXPECT_EQ(d.pictureIndex(), 0);  // no picture chosen
    const QList<int> flags{0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(d.tagFlags(), flags);

    NameDialog picked(nullptr, folder, true);
    // Checking the third "image" button gives picture index 2.
    picked.findChildren<QPushButton*>(QStringLiteral("image")).at(2)->setChecked(true);
    picked.setNameText(QStringLiteral("cup"));
    picked.slot_input_name();
    EXPECT_EQ(picked.pictureIndex(), 2);
}

TEST(NameDialog, RenamingFormLoadsTheRecord)
{
    const QString folder = TestPaths::freshDir(QStringLiteral("record"));
    // The record for folder/vase is read from folder/vase.json; its 13 tag entries are matched to
    // buttons in order.
    touch(folder + "/vase.json",
          R"({"description":"tall & thin","addtag":["x","y"],)"
          R"("tag":[1,true,1.0,0,0,0,0,0,0,0,0,1,1]})");
    NameDialog d(nullptr, folder + "/vase", false);
    EXPECT_EQ(d.brief(), QStringLiteral("tall & thin"));
    EXPECT_EQ(d.customTags(), (QStringList{"x", "y"}));
    const auto buttons = tagButtons(d);
    // The ten built-in tags plus the custom tags x and y make 12 buttons.
    ASSERT_EQ(buttons.size(), 12);
    QList<int> checked;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked())
            checked << i;
    }
    // 1 and 1.0 check, true does not; the entry past the last button is ignored.
    EXPECT_EQ(checked, (QList<int>{0, 2, 11}));

    // With no record file, the brief is empty and only the ten built-in tag buttons exist.
    NameDialog broken(nullptr, folder + "/missing", false);
    EXPECT_TRUE(broken.brief().isEmpty());
    EXPECT_EQ(tagButtons(broken).size(), 10);
}

TEST(NameDialog, CustomTagsFillTheGridAndMoveMoreDown)
{
    NameDialog d(nullptr, TestPaths::freshDir(QStringLiteral("tags")), true);
    auto* more = d.findChild<QPushButton*>(QStringLiteral("ADD_MORE"));
    ASSERT_TRUE(more);
    EXPECT_EQ(cellOf(d, more), qMakePair(2, 5));
    // Custom tags a to d take row 2, columns 1 to 4, so ADD_MORE keeps column 5.
    for (const char* tag : {"a", "b", "c", "d"})
        emit d.signal_add_tag(QString::fromLatin1(tag));
    EXPECT_EQ(cellOf(d, tagButtons(d).at(10)), qMakePair(2, 1));
    EXPECT_EQ(cellOf(d, more), qMakePair(2, 5));
    // The fifth custom tag takes column 5 of row 2, which pushes ADD_MORE down to row 3, column 5.
    emit d.signal_add_tag(QString());  // an empty tag is a tag too
    EXPECT_EQ(cellOf(d, tagButtons(d).at(14)), qMakePair(2, 5));
    EXPECT_EQ(cellOf(d, more), qMakePair(3, 5));
    EXPECT_EQ(d.customTags(), (QStringList{"a", "b", "c", "d", ""}));
}

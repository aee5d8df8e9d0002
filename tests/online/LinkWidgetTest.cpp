// The local designs list: its layout, saving, renaming and deleting designs.

#include "OnlineTestSupport.h"
#include "support/TestPaths.h"
#include "support/WrittenFile.h"

#include "app/online/ButtonMenu.h"
#include "app/online/DesignFiles.h"
#include "app/online/DesignScene.h"
#include "app/online/LinkButton.h"
#include "app/online/LinkWidget.h"
#include "app/online/NameDialog.h"
#include "common/UiGlobals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using ZEL::Design::LinkButton;
using ZEL::Design::LinkWidget;
namespace DesignFiles = ZEL::Design::DesignFiles;

namespace {

// Fills an 8x8 picture with one colour and saves it as PNG. On failure, ASSERT_TRUE returns only
// from this helper, so the calling test keeps running and the failure is still recorded.
void writePicture(const QString& path)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
}

// A design with all three files; saved "secondsAgo" before now.
void makeDesign(const QString& folder, const QString& name, int secondsAgo = 0)
{
    // Each design is three sibling files sharing this base path: a .png picture, a .tvm project
    // and a .json record.
    const QString base = folder + QLatin1Char('/') + name;
    writePicture(base + ".png");
    writeTestFile(base + ".tvm", "project " + name.toUtf8());
    writeTestFile(base + ".json", "record " + name.toUtf8());
    // Only the picture's modification time is backdated, by secondsAgo. The ordering tests depend
    // on this: a design made with 300 is older than one made with 100. QFileDevice::setFileTime
    // needs the file open, hence the ReadWrite open.
    QFile picture(base + ".png");
    ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
    ASSERT_TRUE(picture.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                    QFileDevice::FileModificationTime));
}

// Every file under folder (its subfolders' too), by path within it, with
// its contents.
QMap<QString, QByteArray> filesUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden also lists dot files and Subdirectories reaches into tempDir, so stray
    // temporary files show up when two snapshots are compared. Only files are listed, so an empty
    // leftover folder goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to folder, so snapshots of the same folder taken at different times
        // compare entry by entry.
        files[QDir(folder).relativeFilePath(path)] = readTestFile(path, "<missing>");
    }
    return files;
}

QPair<int, int> cellOf(LinkWidget& list, QWidget* w)
{
    // The group's layout is taken to be a QGridLayout. A widget that is not in the grid yields
    // (-1, -1), so a missing button fails the comparison instead of crashing.
    auto* grid = static_cast<QGridLayout*>(list.group()->layout());
    const int at = grid->indexOf(w);
    if (at < 0)
        return {-1, -1};
    int row = 0, column = 0, rs = 0, cs = 0;
    // Row and column spans are read but ignored; only the top-left cell is returned.
    grid->getItemPosition(at, &row, &column, &rs, &cs);
    return {row, column};
}

LinkButton* buttonNamed(LinkWidget& list, const QString& name)
{
    // Returns the first button whose text matches, or null when there is none; callers ASSERT_NE
    // on the result before using it.
    for (LinkButton* b : list.designButtons()) {
        if (b->text() == name)
            return b;
    }
    return nullptr;
}

// Writes the three pictures and a project file as the scene would.
class FakeScene : public ZEL::Design::DesignScene {
public:
    // Returned as the visible model count; one model by default.
    int models = 1;
    // The pictures fail (a full disk) once this many of them are written;
    // 3 fails after writing them all, -1 never.
    int picturesBeforeFailure = -1;
    // The project file cannot be written.
    bool failProject = false;
    int visibleModelCount() const override { return models; }
    bool saveThumbnails(const QString& dir) override
    {
        // Worked cases: picturesBeforeFailure 2 writes tempPic0 and tempPic1, then reports
        // failure; 3 writes all three and still reports failure; -1 writes three and succeeds.
        const bool fails = picturesBeforeFailure >= 0;
        const int count = fails ? picturesBeforeFailure : 3;
        for (int i = 0; i < count; ++i)
            writePicture(dir + QStringLiteral("/tempPic%1.png").arg(i));
        return !fails;
    }
    bool saveProject(const QString& path) override
    {
        // The failure is reported before anything is written, so no partial project file exists
        // after it.
        if (failProject)
            return false;
        writeTestFile(path, "saved scene");
        return true;
    }
};

int scaled(int v)
{
    // Converts by truncation, so expected sizes follow the same rounding: 240 at a factor of 1.5
    // gives 360.
    return int(v * uiScaleFactor());
}

// Runs list.slot_modify_name for the design of button id and answers the
// naming dialog with newName; returns the brief the dialog offered.
QString renameThroughMenu(LinkWidget& list, int id, const QString& newName)
{
    // Stays as the sentinel when no NameDialog ever becomes the active modal widget, so the
    // caller's comparison fails instead of passing by chance.
    QString offered = QStringLiteral("<no dialog>");
    // The naming dialog blocks in its own modal loop. A zero-interval timer keeps firing inside
    // that loop and waits until the NameDialog is the active modal widget.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog =
            qobject_cast<ZEL::Design::MyDesign::NameDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before answering, so a later timeout cannot type into the dialog a second time.
        poll.stop();
        // Read before the new name is typed, so it captures the brief the dialog was pre-filled
        // with.
        offered = dialog->brief();
        dialog->setNameText(newName);
        dialog->slot_input_name();
    });
    poll.start(0);
    // Uses the id as an index into designButtons; the callers only rename id 0 in a single-design
    // list, where the two agree.
    LinkButton* b = list.designButtons().at(id);
    list.slot_modify_name(b->basePath(), id);
    return offered;
}

// An absent or non-JSON record gives an empty document, so the result is an empty string rather
// than an error.
QString recordedBrief(const QString& base)
{
    return QJsonDocument::fromJson(readTestFile(base + ".json", "<missing>"))
        .object()
        .value("description")
        .toString();
}

}  // namespace

TEST(LinkWidget, NewestDesignFirstTwoARowAfterSaveButton)
{
    const QString folder = TestPaths::freshDir("designs");
    // Ages of 300, 200 and 100 seconds make t3 the newest and t1 the oldest.
    makeDesign(folder, "t1", 300);
    makeDesign(folder, "t2", 200);
    makeDesign(folder, "t3", 100);
    LinkWidget list(nullptr, nullptr, folder);

    ASSERT_EQ(list.designButtons().size(), 3);
    EXPECT_EQ(list.saveButton()->text(), QStringLiteral("Save and Upload"));
    EXPECT_EQ(cellOf(list, list.saveButton()), qMakePair(0, 0));
    const struct {
        const char* name;
        int row, column;
    } cells[] = {{"t3", 0, 1}, {"t2", 1, 0}, {"t1", 1, 1}};
    for (const auto& c : cells) {
        LinkButton* b = buttonNamed(list, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(cellOf(list, b), qMakePair(c.row, c.column)) << c.name;
    }
    // Ids follow the saving order.
    EXPECT_EQ(buttonNamed(list, "t1")->id(), 0);
    // Ids count by age from oldest, so t1 is 0 and t3 is 2, whatever their cells in the grid.
    EXPECT_EQ(buttonNamed(list, "t3")->id(), 2);
}

TEST(LinkWidget, GroupHeightGrowsEveryTwoDesigns)
{
    const struct {
        int designs;
        int height;
    } cases[] = {{0, 240}, {3, 240}, {4, 360}, {5, 360}, {6, 480}, {7, 480}};
    for (const auto& c : cases) {
        const QString folder = TestPaths::freshDir("heights");
        for (int i = 0; i < c.designs; ++i)
            makeDesign(folder, QStringLiteral("d%1").arg(i), 100 - i);
        LinkWidget list(nullptr, nullptr, folder);
        EXPECT_EQ(list.group()->height(), scaled(c.height)) << c.designs << " designs";
        // The width stays fixed at 260 scaled, whatever the number of designs.
        EXPECT_EQ(list.group()->width(), scaled(260));
    }
}

// A side-bar section makes the list in one widget, moves it into its own
// and places it 30 px in from the left, without a layout: the list takes
// the rest of the section's width and both columns of buttons show whole,
// also beside a vertical scroll bar.
TEST(LinkWidget, FitsTheWidthItsSectionLeavesIt)
{
    const QString folder = TestPaths::freshDir("fit");
    for (int i = 0; i < 7; ++i)
        makeDesign(folder, QStringLiteral("d%1").arg(i), 100 - i);
    QWidget toolBox;
    auto* section = new QWidget(&toolBox);
    // Built with toolBox as its parent and then reparented, so the fitting must follow the list's
    // current parent.
    auto* list = new LinkWidget(nullptr, &toolBox, folder);
    list->setParent(section);
    list->move(30, 40);
    // As high as it makes itself, not a strip.
    EXPECT_EQ(list->height(), list->sizeHint().height());
    EXPECT_GE(list->height(), scaled(240));
    // 7 designs need more than 200 scaled, so the list is forced shorter than its content and the
    // vertical scroll bar must appear.
    list->resize(list->width(), scaled(200));
    section->resize(scaled(280), scaled(400));
    toolBox.resize(scaled(400), scaled(400));
    toolBox.show();
    // Two widths check that the list follows a later resize of the section, not only the first
    // one.
    for (int sectionWidth : {scaled(280), scaled(320)}) {
        section->resize(sectionWidth, section->height());
        // Lets queued resize and layout events run before anything is measured.
        QCoreApplication::processEvents();
        // geometry().right() is inclusive, so adding 1 gives the right edge. The list must reach
        // exactly the section's edge from x = 30.
        EXPECT_EQ(list->geometry().right() + 1, sectionWidth);
        EXPECT_TRUE(list->verticalScrollBar()->isVisible());
        const int visible = list->viewport()->width();
        // The viewport is narrowed by the scroll bar, and the group must still fit inside it.
        EXPECT_LE(list->group()->width(), visible) << sectionWidth;
        QList<QAbstractButton*> columns {list->saveButton()};
        for (LinkButton* b : list->designButtons())
            columns << b;
        for (QAbstractButton* w : columns)
            EXPECT_LE(w->mapTo(list->viewport(), QPoint(w->width(), 0)).x(), visible)
                << sectionWidth << " " << w->text().toStdString();
    }
}

// Placed by hand in a section, the list takes the section's width again
// when it is moved, and when it is shown after being sized while hidden.
TEST(LinkWidget, FitsAgainWhenMovedOrShown)
{
    const QString folder = TestPaths::freshDir("refit");
    for (int i = 0; i < 3; ++i)
        makeDesign(folder, QStringLiteral("d%1").arg(i), 100 - i);
    QWidget section;
    section.resize(scaled(300), scaled(400));
    auto* list = new LinkWidget(nullptr, &section, folder);
    list->move(30, 0);
    section.show();
    QCoreApplication::processEvents();
    // At x = 30 in a section 300 wide, the list's width must be scaled(300) - 30.
    EXPECT_EQ(list->geometry().right() + 1, scaled(300));

    // Moving further right must shrink the list so that it still ends at the section's edge.
    list->move(60, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->geometry().right() + 1, scaled(300)) << "after a move";

    list->hide();
    // A width set while hidden must be replaced by the fitted width once the list is shown.
    list->resize(100, list->height());
    list->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->geometry().right() + 1, scaled(300)) << "after showing";
}

TEST(LinkWidget, MissingFolderIsCreatedAndHoldsOnlyTheSaveButton)
{
    // Several missing levels: the constructor must create the whole path, not just the last
    // folder.
    const QString folder = TestPaths::freshDir("absent") + "/a/b/MyLocals";
    LinkWidget list(nullptr, nullptr, folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(list.designButtons().isEmpty());
    EXPECT_EQ(list.objectName(), QStringLiteral("warehouseWidget"));
}

TEST(LinkWidget, NamesShownUpToTheFirstDot)
{
    const struct {
        const char* base;
        const char* shown;
    } cases[] = {{"/d/my.vase", "my"}, {"/d/vase", "vase"}, {"/d.x/a.b.c", "a"}};
    for (const auto& c : cases)
        EXPECT_EQ(LinkWidget::shownName(c.base), QString(c.shown)) << c.base;

    const QString folder = TestPaths::freshDir("dotted");
    makeDesign(folder, "my.vase");
    LinkWidget list(nullptr, nullptr, folder);
    ASSERT_EQ(list.designButtons().size(), 1);
    // The button text keeps the full name "my.vase"; only shownName shortens it.
    EXPECT_EQ(list.designButtons().at(0)->text(), QStringLiteral("my.vase"));
    EXPECT_EQ(LinkWidget::shownName(list.designButtons().at(0)->basePath()), QStringLiteral("my"));
}

TEST(LinkWidget, SaveWritesDesignAndPutsItFirst)
{
    const QString folder = TestPaths::freshDir("save");
    makeDesign(folder, "old", 100);
    FakeScene scene;
    LinkWidget list(&scene, nullptr, folder);
    // Puts temporary pictures where the save expects them, as the scene would before the form
    // appears.
    QDir().mkpath(folder + "/tempDir");
    scene.saveThumbnails(folder + "/tempDir");

    // The second argument picks the temporary picture, here tempPic2. It is followed by the brief,
    // the added tags and the tag flags.
    ASSERT_TRUE(list.saveDesign("vase", 2, "a&b=c", {"mine"}, {1, 0, 1}));
    const QString base = folder + "/vase";
    // The chosen picture is moved rather than copied.
    EXPECT_FALSE(QFile::exists(folder + "/tempDir/tempPic2.png"));  // moved
    EXPECT_TRUE(QFile::exists(base + ".png"));
    EXPECT_EQ(readTestFile(base + ".tvm", "<missing>"), QByteArray("saved scene"));
    const QJsonObject record
        = QJsonDocument::fromJson(readTestFile(base + ".json", "<missing>")).object();
    EXPECT_EQ(record.value("description").toString(), QStringLiteral("a&b=c"));
    EXPECT_EQ(record.value("addtag").toArray(), QJsonArray({"mine"}));
    EXPECT_EQ(record.value("tag").toArray(), QJsonArray({1, 0, 1}));
    // The date must be a plausible epoch time in seconds, not zero or unset.
    EXPECT_GT(record.value("date").toDouble(), 1.0e9);

    LinkButton* vase = buttonNamed(list, "vase");
    ASSERT_NE(vase, nullptr);
    // The upload fields prefix cate_id=0 and rewrite the brief: & becomes " AND " and = becomes "
    // EQUALS ", so "a&b=c" reads "a AND b EQUALS c".
    EXPECT_EQ(vase->fields(), QStringLiteral("&cate_id=0&description=a AND b EQUALS c"));
    // The new design takes the newest slot beside the save button and pushes "old" down to (1,0).
    EXPECT_EQ(cellOf(list, vase), qMakePair(0, 1));
    EXPECT_EQ(cellOf(list, buttonNamed(list, "old")), qMakePair(1, 0));

    // Saving under the same name again reuses the button.
    ASSERT_TRUE(list.saveDesign("vase", 0, "", {}, {}));
    EXPECT_EQ(list.designButtons().size(), 2);
}

// A save that fails at any step leaves the folder as it was, the user's
// other design included, and adds no button: the chosen picture is back
// among the temporary ones, so confirming again once the step can succeed
// saves the design whole under the same name.
TEST(LinkWidget, FailedSaveLeavesNothingOfItsOwnAndCanBeTriedAgain)
{
    // One scene is shared by all cases; each case's mend clears the failure its fail step set.
    FakeScene scene;
    QString folder;
    const struct {
        const char* what;
        std::function<void()> fail;
        std::function<void()> mend;
    } cases[] = {
        {"the project cannot be written", [&] { scene.failProject = true; },
         [&] { scene.failProject = false; }},
        {"the chosen picture is not there",
         [&] { QFile::remove(folder + "/tempDir/tempPic1.png"); },
         [&] { writePicture(folder + "/tempDir/tempPic1.png"); }},
        {"the record cannot be written (a folder in its place)",
         [&] { QDir().mkpath(folder + "/vase.json/inner"); },
         [&] { QDir(folder + "/vase.json").removeRecursively(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambdas capture folder by reference, so each one acts on the fresh folder assigned
        // here.
        folder = TestPaths::freshDir("unsaved");
        makeDesign(folder, "old", 100);
        LinkWidget list(&scene, nullptr, folder);
        QDir().mkpath(folder + "/tempDir");
        scene.saveThumbnails(folder + "/tempDir");
        c.fail();
        // The snapshot is taken after fail(), so the case's own damage, such as a removed picture
        // or a folder in place of the record, is part of the expected state.
        const QMap<QString, QByteArray> before = filesUnder(folder);

        EXPECT_FALSE(list.saveDesign("vase", 1, "brief", {}, {}));
        // Equal maps mean no file was added, removed or changed, and that covers the temporary
        // pictures, which must be back in tempDir.
        EXPECT_EQ(filesUnder(folder), before);
        EXPECT_EQ(list.designButtons().size(), 1);

        c.mend();
        // Same list, same name: nothing left behind by the failed try may block a full save now.
        ASSERT_TRUE(list.saveDesign("vase", 1, "brief", {}, {}));
        for (const char* suffix : {".png", ".tvm", ".json"})
            EXPECT_TRUE(QFileInfo(folder + "/vase" + suffix).isFile()) << suffix;
        EXPECT_EQ(recordedBrief(folder + "/vase"), QStringLiteral("brief"));
        EXPECT_NE(buttonNamed(list, "vase"), nullptr);
    }
}

// Pictures that cannot all be rendered are removed as soon as the save
// gives up, however many were written, and the user's designs stay as
// they were; the form is not shown and the user is told.
TEST(LinkWidget, PicturesOfAFailedRenderAreRemovedAtOnce)
{
    // From 0 to 3 written pictures; at 3 every picture exists, yet the render still reports
    // failure.
    for (int written = 0; written <= 3; ++written) {
        SCOPED_TRACE(testing::Message() << written << " pictures written before the failure");
        const QString folder = TestPaths::freshDir("unrendered");
        makeDesign(folder, "old", 100);
        // The snapshot is taken before the scene renders anything, so every tempPic it writes must
        // be gone afterwards.
        const QMap<QString, QByteArray> before = filesUnder(folder);
        FakeScene scene;
        scene.picturesBeforeFailure = written;
        LinkWidget list(&scene, nullptr, folder);
        MessageRecorder messages;
        bool formShown = false;
        // Records and closes any modal dialog, so a form shown by mistake fails the test instead
        // of blocking it.
        QTimer refuse;
        QObject::connect(&refuse, &QTimer::timeout, [&] {
            if (auto* dialog = QApplication::activeModalWidget()) {
                formShown = true;
                dialog->close();
            }
        });
        refuse.start(0);

        // The timer keeps firing inside any modal loop this call opens.
        list.slot_show_save_dialog();
        refuse.stop();
        EXPECT_EQ(filesUnder(folder), before);
        EXPECT_FALSE(formShown);
        // Exactly one message tells the user the save failed.
        EXPECT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(list.designButtons().size(), 1);
    }
}

TEST(LinkWidget, RenameMovesAllThreeFiles)
{
    const QString folder = TestPaths::freshDir("rename");
    makeDesign(folder, "a");
    LinkWidget list(nullptr, nullptr, folder);
    // Arguments are the id, the new name, the brief, the tags and the tag flags.
    ASSERT_TRUE(list.renameDesign(0, "b", "new brief", {}, {0}));
    for (const char* suffix : {".png", ".tvm", ".json"}) {
        EXPECT_FALSE(QFile::exists(folder + "/a" + suffix)) << suffix;
        EXPECT_TRUE(QFile::exists(folder + "/b" + suffix)) << suffix;
    }
    EXPECT_EQ(list.designButtons().at(0)->text(), QStringLiteral("b"));
    // basePath is updated as well, so later menu actions point at the renamed files.
    EXPECT_EQ(list.designButtons().at(0)->basePath(), folder + "/b");
    const QJsonObject record
        = QJsonDocument::fromJson(readTestFile(folder + "/b.json", "<missing>")).object();
    EXPECT_EQ(record.value("description").toString(), QStringLiteral("new brief"));
}

TEST(LinkWidget, RenameOntoAnotherDesignChangesNoFile)
{
    const QString folder = TestPaths::freshDir("clash");
    makeDesign(folder, "a", 20);
    makeDesign(folder, "b", 10);
    // Any one file of the target name blocks the rename.
    writeTestFile(folder + "/c.json", "record c");
    LinkWidget list(nullptr, nullptr, folder);
    const QMap<QString, QByteArray> before = filesUnder(folder);

    LinkButton* a = buttonNamed(list, "a");
    // Both a whole design and a lone record block the rename; each time the button must keep its
    // name, and its fields must stay empty as loaded from disk.
    for (const char* target : {"b", "c"}) {
        EXPECT_FALSE(list.renameDesign(a->id(), target, "changed", {}, {})) << target;
        EXPECT_EQ(a->text(), QStringLiteral("a"));
        EXPECT_TRUE(a->fields().isEmpty());
    }
    // None of a's files moved, not even partly.
    EXPECT_EQ(filesUnder(folder), before);
}

TEST(LinkWidget, DeleteAsksFirstAndRenumbers)
{
    const QString folder = TestPaths::freshDir("delete");
    makeDesign(folder, "t1", 30);
    makeDesign(folder, "t2", 20);
    makeDesign(folder, "t3", 10);
    LinkWidget list(nullptr, nullptr, folder);
    bool answer = false;
    int asked = 0;
    // Replaces the delete question: counts each call and returns whatever answer holds at that
    // moment.
    list.setConfirm([&](const QString&, const QString&) {
        ++asked;
        return answer;
    });

    // A refused question removes nothing.
    list.slot_cancel_model(folder + "/t1", 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list.designButtons().size(), 3);
    EXPECT_TRUE(QFile::exists(folder + "/t1.tvm"));

    answer = true;
    // Once confirmed, all three files go, and the remaining buttons are renumbered from 0 by age
    // and laid out again, with t3 now next to the save button.
    list.slot_cancel_model(folder + "/t1", 0);
    EXPECT_EQ(list.designButtons().size(), 2);
    for (const char* suffix : {".png", ".tvm", ".json"})
        EXPECT_FALSE(QFile::exists(folder + "/t1" + suffix)) << suffix;
    EXPECT_EQ(buttonNamed(list, "t2")->id(), 0);
    EXPECT_EQ(buttonNamed(list, "t3")->id(), 1);
    EXPECT_EQ(cellOf(list, buttonNamed(list, "t3")), qMakePair(0, 1));
    EXPECT_EQ(cellOf(list, buttonNamed(list, "t2")), qMakePair(1, 0));

    // A wrong id or a design without picture is left alone, unasked.
    asked = 0;
    // An id past the end and a base path with no picture both return before anything is asked.
    list.slot_cancel_model(folder + "/t2", 5);
    list.slot_cancel_model(folder + "/none", 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(list.designButtons().size(), 2);
}

TEST(LinkWidget, DesignWhoseProjectCannotBeRemovedStaysAndUserIsTold)
{
    const QString folder = TestPaths::freshDir("stuck");
    makeDesign(folder, "keep");
    // A folder in the project file's place cannot be removed as a file.
    QFile::remove(folder + "/keep.tvm");
    // A non-empty folder in the project's place cannot be removed as a file.
    QDir().mkpath(folder + "/keep.tvm/inner");
    LinkWidget list(nullptr, nullptr, folder);
    list.setConfirm([](const QString&, const QString&) { return true; });
    MessageRecorder messages;

    // Deletion stops when the project cannot be removed: the picture, the record and the button
    // stay, and one message names the design.
    list.slot_cancel_model(folder + "/keep", 0);
    EXPECT_EQ(list.designButtons().size(), 1);
    EXPECT_TRUE(QFile::exists(folder + "/keep.png"));
    EXPECT_TRUE(QFile::exists(folder + "/keep.json"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.at(0).text.contains("keep"));
}

TEST(LinkWidget, MenuEntriesEmitTheirOperation)
{
    const QString folder = TestPaths::freshDir("menu");
    LinkWidget list(nullptr, nullptr, folder);
    ZEL::Design::ButtonMenu* menu = list.menu();
    // Sets the path and id that every entry passes when it emits.
    menu->setTarget(folder + "/x", 4);
    QStringList seen;
    QObject::connect(menu, &ZEL::Design::ButtonMenu::signal_modify_name,
                     [&](QString f, int id) { seen << "modify " + f.section('/', -1) + QString::number(id); });
    QObject::connect(menu, &ZEL::Design::ButtonMenu::signal_cancel_model,
                     [&](QString f, int id) { seen << "cancel " + f.section('/', -1) + QString::number(id); });
    QObject::connect(menu, &ZEL::Design::ButtonMenu::signal_upload_to_cloud,
                     [&](QString f, int id) { seen << "upload " + f.section('/', -1) + QString::number(id); });
    QObject::connect(menu, &ZEL::Design::ButtonMenu::signal_enter_personal_center,
                     [&] { seen << "centre"; });
    // Disconnect the list's own slots: they would act on the design.
    QObject::disconnect(menu, nullptr, &list, nullptr);
    QStringList texts;
    // Triggers each entry in menu order, recording its text, which must match the expected list
    // exactly.
    for (QAction* a : menu->actions()) {
        texts << a->text();
        a->trigger();
    }
    EXPECT_EQ(texts, QStringList({"modify name", "cancel", "upload to cload",
                                  "enter personal center"}));
    EXPECT_EQ(seen, QStringList({"modify x4", "cancel x4", "upload x4", "centre"}));
}

TEST(DesignFiles, FieldStringAndItsDescription)
{
    const struct {
        const char* fields;
        bool has;
        const char* description;
    } cases[] = {{"&cate_id=0&description=a AND b", true, "a AND b"},
                 {"&cate_id=0&description=", true, ""},
                 {"&cate_id=0", false, ""},
                 {"", false, ""}};
    for (const auto& c : cases) {
        QString d;
        // d starts empty on every pass, so the absent cases check that it is left empty.
        EXPECT_EQ(DesignFiles::descriptionOf(c.fields, d), c.has) << c.fields;
        EXPECT_EQ(d, QString(c.description)) << c.fields;
    }
    // With the same rewrite as on saving, "x=1&y" reads "x EQUALS 1 AND y".
    EXPECT_EQ(DesignFiles::fieldString("x=1&y"),
              QStringLiteral("&cate_id=0&description=x EQUALS 1 AND y"));
}

TEST(LinkWidget, PersonalCentreStaysOnTheWebServer)
{
    const QString base = "http://127.0.0.1:8080";
    const struct {
        const char* token;
        const char* page;
    } cases[] = {
        {"abc", "http://127.0.0.1:8080/index.php?s=/Home/Ucenter/models/token/abc"},
        {"a/b?c#d&e", "http://127.0.0.1:8080/index.php?s=/Home/Ucenter/models/token/a%2Fb%3Fc%23d%26e"},
        {"@other.host/x", "http://127.0.0.1:8080/index.php?s=/Home/Ucenter/models/token/%40other.host%2Fx"},
    };
    for (const auto& c : cases) {
        const QUrl page = LinkWidget::personalCentreUrl(base, c.token);
        // FullyEncoded compares the escaped form exactly as it would be sent.
        EXPECT_EQ(page.toString(QUrl::FullyEncoded), QString(c.page)) << c.token;
        EXPECT_EQ(page.host(), QStringLiteral("127.0.0.1")) << c.token;
    }
}

TEST(LinkWidget, PicturesAreDecodedSmallOnceInView)
{
    const QString folder = TestPaths::freshDir("lazy");
    for (int i = 0; i < 7; ++i)
        makeDesign(folder, QStringLiteral("d%1").arg(i), 100 - i);
    LinkWidget list(nullptr, nullptr, folder);
    // 300 by 150 shows only the first rows of the grid.
    list.resize(300, 150);
    // Painting the widget is what makes visible buttons load their pictures.
    list.grab();
    // Newest first: d6 shares the first row with the save button, d0 is last.
    LinkButton* first = buttonNamed(list, "d6");
    LinkButton* last = buttonNamed(list, "d0");
    ASSERT_TRUE(first && last);
    // d6 is in view, so its picture is decoded; d0 is below the fold, so it has no icon yet.
    EXPECT_FALSE(first->icon().isNull());
    EXPECT_TRUE(last->icon().isNull());
    // The decoded picture is no wider than the button's icon size.
    EXPECT_LE(first->icon().availableSizes().value(0).width(), first->iconSize().width());

    // Scrolling d0 into view and painting again must load its picture.
    list.ensureWidgetVisible(last);
    list.grab();
    EXPECT_FALSE(last->icon().isNull());
}

TEST(DesignFiles, FailedRenamePutsBackWhatItMoved)
{
    const QString folder = TestPaths::freshDir("rollback");
    // No picture: the record and the project move, then the picture fails.
    writeTestFile(folder + "/a.json", "record a");
    writeTestFile(folder + "/a.tvm", "project a");
    EXPECT_FALSE(DesignFiles::rename(folder + "/a", folder + "/b"));
    EXPECT_EQ(readTestFile(folder + "/a.json", "<missing>"), QByteArray("record a"));
    EXPECT_EQ(readTestFile(folder + "/a.tvm", "<missing>"), QByteArray("project a"));
    // entryList sorts by name; it must show a's two files back in place and no b file left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"a.json", "a.tvm"}));
}

TEST(LinkWidget, RenamingKeepsTheBriefAsTyped)
{
    const QString brief = QStringLiteral("test brief & a=b");
    // Each & becomes " AND " next to spaces already in the brief, hence the doubled spaces.
    const QString encoded = QStringLiteral("&cate_id=0&description=test brief  AND  a EQUALS b");
    const QString folder = TestPaths::freshDir("brief");
    FakeScene scene;
    {
        LinkWidget list(&scene, nullptr, folder);
        QDir().mkpath(folder + "/tempDir");
        scene.saveThumbnails(folder + "/tempDir");
        ASSERT_TRUE(list.saveDesign("vase", 0, brief, {}, {}));
        // Renamed twice from the menu: the brief offered and stored is the
        // one typed; only the upload fields carry the rewritten form.
        for (const char* name : {"pot", "jar"}) {
            // Renamed vase to pot and then to jar; each time the dialog offers the brief as typed,
            // not its encoded form.
            EXPECT_EQ(renameThroughMenu(list, 0, name), brief) << name;
            EXPECT_EQ(recordedBrief(folder + "/" + name), brief) << name;
            EXPECT_EQ(list.designButtons().at(0)->fields(), encoded) << name;
        }
    }
    // A list built from the folder offers the record's brief.
    LinkWidget again(&scene, nullptr, folder);
    ASSERT_EQ(again.designButtons().size(), 1);
    EXPECT_EQ(renameThroughMenu(again, 0, "urn"), brief);
    EXPECT_EQ(recordedBrief(folder + "/urn"), brief);
    EXPECT_EQ(again.designButtons().at(0)->fields(), encoded);
}

TEST(LinkWidget, DeleteQuestionGoesThroughTheMessageSink)
{
    const QString folder = TestPaths::freshDir("ask");
    makeDesign(folder, "t1");
    LinkWidget list(nullptr, nullptr, folder);
    QStringList asked;
    bool answer = false;
    // Used when no setConfirm is given; reset to nullptr afterwards so other tests do not inherit
    // it.
    ZEL::MessageSink::setAsker([&](const QString& title, const QString& text) {
        asked << title + ": " + text;
        return answer;
    });
    list.slot_cancel_model(folder + "/t1", 0);
    EXPECT_TRUE(QFile::exists(folder + "/t1.tvm"));
    answer = true;
    list.slot_cancel_model(folder + "/t1", 0);
    ZEL::MessageSink::setAsker(nullptr);
    EXPECT_FALSE(QFile::exists(folder + "/t1.tvm"));
    EXPECT_EQ(asked.size(), 2);
    // The question names the design it asks about.
    EXPECT_TRUE(asked.value(0).contains("t1")) << asked.value(0).toStdString();
}

// A save or rename that fails says so and leaves the form open with the
// name and brief as typed; confirming again once it can succeed closes it.
TEST(LinkWidget, FailedSaveOrRenameKeepsTheFormOpenWithWhatWasTyped)
{
    const QString folder = TestPaths::freshDir("kept");
    makeDesign(folder, "a");
    // No project or picture is named "c", yet its record alone makes the name taken.
    writeTestFile(folder + "/c.json", "record c");  // "c" is taken, though no project has it
    FakeScene scene;
    LinkWidget list(&scene, nullptr, folder);
    MessageRecorder messages;

    const struct {
        const char* what;
        std::function<void()> open;
        QString failingName;
        std::function<void()> mend;  // what makes the second try work
        QString goodName;
        QString message;
    } cases[] = {
        {"new design whose project cannot be written",
         [&] {
             scene.failProject = true;
             list.slot_show_save_dialog();
         },
         "vase", [&] { scene.failProject = false; }, "vase", "The design could not be saved."},
        {"rename onto a name another design's file has",
         [&] { list.slot_modify_name(folder + "/a", buttonNamed(list, "a")->id()); }, "c", [] {},
         "d", "The design could not be renamed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        int step = 0;
        bool openAfterFailure = false;
        QString keptName, keptBrief;
        QTimer poll;
        // Each case is answered twice inside the one modal loop that open() starts.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<ZEL::Design::MyDesign::NameDialog*>(
                QApplication::activeModalWidget());
            if (!dialog)
                return;
            // First answer: type the failing name and a brief, then confirm. The dialog must stay
            // open with both kept; then mend and type the good name.
            if (step == 0) {
                dialog->setNameText(c.failingName);
                dialog->setBrief("typed brief");
                dialog->slot_input_name();
                openAfterFailure = dialog->isVisible();
                // Read after the failure; it must still be the failing name.
                keptName = dialog->acceptedName();
                keptBrief = dialog->brief();
                EXPECT_FALSE(QFile::exists(folder + '/' + c.failingName + ".tvm"));
                EXPECT_FALSE(QFile::exists(folder + '/' + c.failingName + ".png"));
                c.mend();
                dialog->setNameText(c.goodName);
            } else {
                poll.stop();
                dialog->slot_input_name();
            }
            ++step;
        });
        poll.start(0);
        c.open();
        poll.stop();
        // Exactly two answers mean the first confirm did not close the dialog.
        EXPECT_EQ(step, 2);
        EXPECT_TRUE(openAfterFailure);
        EXPECT_EQ(keptName, c.failingName);
        EXPECT_EQ(keptBrief, QStringLiteral("typed brief"));
        // Only the failed try gave a message.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.lastText(), c.message);
        EXPECT_TRUE(QFile::exists(folder + '/' + c.goodName + ".tvm"));
        EXPECT_TRUE(QFile::exists(folder + '/' + c.goodName + ".png"));
        EXPECT_EQ(recordedBrief(folder + '/' + c.goodName), QStringLiteral("typed brief"));
    }

    // Without its pictures no design is offered for saving at all.
    messages.shown.clear();
    // No picture is written and the render reports failure.
    scene.picturesBeforeFailure = 0;
    const int before = list.designButtons().size();
    bool formShown = false;
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&] {
        if (auto* dialog
            = qobject_cast<ZEL::Design::MyDesign::NameDialog*>(QApplication::activeModalWidget())) {
            formShown = true;
            // Rejects any form that shows anyway, so the test ends instead of blocking.
            dialog->reject();
        }
    });
    refuse.start(0);
    list.slot_show_save_dialog();
    refuse.stop();
    EXPECT_FALSE(formShown);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith("The pictures of the design could not be written"))
        << messages.lastText().toStdString();
    EXPECT_EQ(list.designButtons().size(), before);
}

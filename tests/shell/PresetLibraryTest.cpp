/*
 * Checks the preset library from three sides. The first is the fixed table that
 * PresetsWidget::groups returns: group titles, folders, entry counts, files, names and colours.
 * The second is the data shipped under sourceLibrary: pictures, shape files, mesh quality and
 * total size, and the copy the build puts in the program folder. The third is the PresetsWidget
 * and PresetsButton widgets built from a working directory: the grid layout, further robots found
 * from pictures, and the choice between the project file and the STL file. Helpers create files
 * and pictures in fresh folders and collect one section's buttons from its group box grid.
 */
#include "PresetTestSupport.h"
#include "ShellTestSupport.h"

#include "app/model/Model3D.h"
#include "app/model/Parsers.h"
#include "app/shell/PresetsButton.h"
#include "app/shell/PresetsWidget.h"
#include "app/shell/TinkerToolBoxItem.h"
#include "app/view/ModelScene.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>

#include <memory>

using namespace ZEL;
using namespace preset_test;

namespace {

QColor p(int index)
{
    return PresetsWidget::paletteColor(index);
}

// The Geometric presets the model data builds in code.
const QStringList kBuiltIn = {"0", "1", "5", "7", "10", "12"};

// The titles come in the toolbox's item order.
QStringList titlesOf(const TinkerToolBox& box)
{
    QStringList titles;
    for (TinkerToolBoxItem* item : box.items())
        titles << item->title();
    return titles;
}

void touch(const QString& path)
{
    // Missing parent folders are created first. Opening the file write-only creates it empty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT failing in this void helper returns only from the helper; the calling test carries
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

void writePicture(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The image is an 8 by 8 blue square; QImage::save picks the format from the path's extension.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

QList<PresetsButton*> buttonsOfGroup(const PresetsWidget& widget, int section)
{
    QList<PresetsButton*> result;
    // A section whose widget is not a QGroupBox yields an empty list.
    auto* box = qobject_cast<QGroupBox*>(widget.items().at(section)->getWidget());
    if (!box)
        return result;
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    // A missing grid ends the loop at once. Layout items that are not PresetsButtons are skipped,
    // and the rest are kept in layout order.
    for (int i = 0; grid && i < grid->count(); ++i)
        if (auto* b = qobject_cast<PresetsButton*>(grid->itemAt(i)->widget()))
            result << b;
    return result;
}

}  // namespace

TEST(PresetLibraryTest, GroupsListTheFixedPresetsInOrder)
{
    const QList<PresetsWidget::Group> groups = PresetsWidget::groups();
    // There are five groups in a fixed order, each with its folder and number of entries.
    ASSERT_EQ(groups.size(), 5);
    const struct {
        const char* title;
        const char* folder;
        int count;
    } expected[] = {{"Geometric", "Geometric/", 14}, {"Numbers", "Numbers/", 10},
                    {"Letters", "Letters/", 26},     {"Symbols", "Symbols/", 10},
                    {"Robots", "Robots/", 3}};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(groups[g].title, QString(expected[g].title));
        EXPECT_EQ(groups[g].folder, QString(expected[g].folder));
        EXPECT_EQ(groups[g].entries.size(), expected[g].count) << expected[g].title;
    }

    // Spot checks across the table: group, index, file, name, colour.
    const struct {
        // The colours show the pattern: entry i of Geometric, Numbers and Letters gets p(i % 14 +
        // 1). For example, letter 14 gets p(1) and letter 25 gets p(12). The colour follows the
        // entry index, not the file name, so Geometric 8 (file "9") gets p(9). Symbols 4 breaks
        // the pattern with p(9), and the robots have their own colours.
        int group, index;
        const char* file;
        const char* name;
        QColor colour;
    } cases[] = {
        {0, 0, "0", "Box", p(1)},
        {0, 7, "7", "Cone", p(8)},
        {0, 8, "9", "Hexagonal Prism", p(9)},  // 8 is not used
        {0, 9, "10", "Parabloid", p(10)},
        {0, 12, "14", "Tube thin", p(13)},  // 13 is not used
        {0, 13, "15", "Tube", p(14)},
        {1, 0, "0", "0", p(1)},
        {1, 9, "9", "9", p(10)},
        {2, 0, "0", "A", p(1)},
        {2, 13, "13", "N", p(14)},
        {2, 14, "14", "O", p(1)},  // the palette starts over
        {2, 25, "25", "Z", p(12)},
        {3, 3, "3", "division", p(4)},
        {3, 4, "4", "equal", p(9)},
        {3, 5, "5", "Dice", p(5)},
        {3, 9, "9", "PenHead", p(8)},
        {4, 0, "0", "Round Cube", QColor(225, 25, 25)},
        {4, 1, "1", "Round Cylinder", QColor(255, 125, 0)},
        {4, 2, "2", "Round Role", QColor(250, 255, 250)},
    };
    for (const auto& c : cases) {
        const PresetsWidget::Entry& e = groups[c.group].entries.at(c.index);
        EXPECT_EQ(e.file, QString(c.file)) << c.name;
        EXPECT_EQ(e.name, QString(c.name)) << c.name;
        EXPECT_EQ(e.color, c.colour) << c.name;
        // Every entry's colour is fully opaque.
        EXPECT_EQ(e.color.alpha(), 255) << c.name;
    }

    EXPECT_EQ(p(1), QColor(191, 18, 18));
    EXPECT_EQ(p(14), QColor(191, 191, 95));
    // The palette is valid only for indices 1 to 14; 0 and 15 give an invalid colour.
    EXPECT_FALSE(p(0).isValid());
    EXPECT_FALSE(p(15).isValid());
    EXPECT_EQ(PresetsWidget::libraryFolder(), QStringLiteral("data/Models/"));
}

TEST(PresetLibraryTest, ShippedLibraryHasEveryPresetsFiles)
{
    // These tests read the library in the source tree, not the build's copy.
    const QDir root(sourceLibrary());
    ASSERT_TRUE(root.exists()) << root.path().toStdString();
    for (const PresetsWidget::Group& group : PresetsWidget::groups()) {
        for (const PresetsWidget::Entry& entry : group.entries) {
            const QString base = root.filePath(group.folder + entry.file);
            // Every entry needs a picture no wider than 200 pixels, named as the entry's file with
            // .png.
            const QImage picture(base + QStringLiteral(".png"));
            EXPECT_FALSE(picture.isNull()) << base.toStdString();
            EXPECT_LE(picture.width(), 200) << base.toStdString();
            // The six Geometric shapes built in code need no shape file; every other entry needs a
            // .stl or a .tvm file.
            const bool builtIn =
                group.folder == QLatin1String("Geometric/") && kBuiltIn.contains(entry.file);
            if (!builtIn) {
                EXPECT_TRUE(QFileInfo::exists(base + ".stl") || QFileInfo::exists(base + ".tvm"))
                    << base.toStdString();
            }
        }
    }
    // Further robots beside the fixed ones, each picture with its shape.
    const QStringList robots =
        QDir(root.filePath("Robots")).entryList({"*.png"}, QDir::Files, QDir::Name);
    // There are more than three pictures in Robots, so at least one robot beyond the fixed three
    // is shipped, and each needs an STL file with the same name.
    EXPECT_GT(robots.size(), 3);
    for (const QString& picture : robots)
        EXPECT_TRUE(QFileInfo::exists(root.filePath("Robots/" + QFileInfo(picture).completeBaseName() +
                                                     ".stl")))
            << picture.toStdString();
}

TEST(PresetLibraryTest, MeshChecksCatchOpenAndPinchedShells)
{
    // An outward tetrahedron at `o`.
    auto tetra = [](float x) {
        // The corners are offset by x along the x axis: a at the offset, b one step further in x,
        // c one step up in y, d one step up in z. The faces are wound so that the signed volume
        // comes out positive.
        const std::array<float, 3> a{x, 0, 0}, b{x + 1, 0, 0}, c{x, 1, 0}, d{x, 0, 1};
        return std::vector<Tri>{{a, c, b}, {a, b, d}, {a, d, c}, {b, c, d}};
    };
    std::vector<Tri> one = tetra(0);
    EXPECT_TRUE(isClosedSurface(one));
    EXPECT_EQ(pinchedCorners(one), 0);
    EXPECT_GT(signedVolume6(one), 0.0);

    // Two tetrahedra touching in one corner: closed, but pinched there.
    std::vector<Tri> two = tetra(0);
    // tetra(1) starts at (1, 0, 0), which is corner b of tetra(0). The two shells share only that
    // point, which gives exactly one pinched corner.
    const std::vector<Tri> other = tetra(1);
    two.insert(two.end(), other.begin(), other.end());
    EXPECT_TRUE(isClosedSurface(two));
    EXPECT_EQ(pinchedCorners(two), 1);

    std::vector<Tri> open = tetra(0);
    // Removing a face leaves three edges with no partner, so the surface is open.
    open.pop_back();
    EXPECT_FALSE(isClosedSurface(open));
    std::vector<Tri> flipped = tetra(0);
    // Swapping two corners reverses the first face's winding, so its edges no longer pair with the
    // neighbours in opposite directions.
    std::swap(flipped[0][1], flipped[0][2]);
    EXPECT_FALSE(isClosedSurface(flipped));
}

TEST(PresetLibraryTest, ShippedMeshesAreSmallClosedBinaryStl)
{
    const QString root = sourceLibrary();
    qint64 total = 0;
    int meshes = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The size total counts every file, pictures included, before the non-STL files are
        // skipped.
        total += it.fileInfo().size();
        // STL files under a Cube folder are left out of the mesh checks.
        if (!path.endsWith(QLatin1String(".stl")) || path.contains(QLatin1String("/Cube/")))
            continue;
        ++meshes;
        std::vector<Tri> tris;
        ASSERT_TRUE(readBinaryStl(path, tris)) << path.toStdString();
        EXPECT_GE(tris.size(), 4u) << path.toStdString();
        // A mesh must have between 4 triangles (the fewest for a closed shell) and 5000.
        EXPECT_LE(tris.size(), 5000u) << path.toStdString();
        EXPECT_TRUE(isClosedSurface(tris)) << path.toStdString();
        EXPECT_EQ(pinchedCorners(tris), 0) << path.toStdString();
        EXPECT_GT(signedVolume6(tris), 0.0) << path.toStdString();
    }
    // 14 − 6 + 10 + 26 + 10 + 3 = 57 meshes: the Geometric entries not built in code plus every
    // entry of the other four groups.
    EXPECT_GE(meshes, 14 - 6 + 10 + 26 + 10 + 3);
    // 3 × 1024 × 1024 = 3,145,728 bytes is the limit for the whole library.
    EXPECT_LT(total, 3 * 1024 * 1024);
}

TEST(PresetLibraryTest, ShippedMeshesReadAsModelsAndBuildCopiesTheLibrary)
{
    ModelScene scene;
    ASSERT_TRUE(scene.parsers);
    const QString root = sourceLibrary();
    const QString copy = programDir() + QStringLiteral("/data/Models");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // The build's application folder holds the same files.
        const QFileInfo copied(copy + QLatin1Char('/') + relative);
        EXPECT_TRUE(copied.isFile()) << relative.toStdString();
        EXPECT_EQ(copied.size(), it.fileInfo().size()) << relative.toStdString();

        if (!path.endsWith(QLatin1String(".stl")) || relative.startsWith(QLatin1String("Cube/")))
            continue;
        std::vector<Tri> tris;
        ASSERT_TRUE(readBinaryStl(path, tris));
        // The test owns the returned model, which is deleted at the end of each pass. Its face
        // count must equal the triangle count from the independent reader.
        std::unique_ptr<Model3D> model(scene.parsers->readFirst(path));
        ASSERT_NE(model, nullptr) << relative.toStdString();
        EXPECT_EQ(model->faceCount(), int(tris.size())) << relative.toStdString();
        ++checked;
    }
    // Checking more than 50 STL files shows that the walk really found the library.
    EXPECT_GT(checked, 50);
}

TEST(PresetsWidgetTest, BuildsTheFiveSectionsFromTheProgramsLibrary)
{
    // The widget reads the library the build copied into the program folder.
    WorkingDirectory cwd(programDir());
    PresetsWidget widget(nullptr);
    EXPECT_EQ(widget.objectName(), QStringLiteral("PresetWidget"));
    EXPECT_EQ(widget.font().pixelSize(), 12);
    EXPECT_EQ(titlesOf(widget),
              (QStringList{"Geometric", "Numbers", "Letters", "Symbols", "Robots"}));

    const QList<PresetsWidget::Group> groups = PresetsWidget::groups();
    int total = 0;
    for (int g = 0; g < groups.size(); ++g) {
        const QList<PresetsButton*> buttons = buttonsOfGroup(widget, g);
        auto* box = qobject_cast<QGroupBox*>(widget.items().at(g)->getWidget());
        ASSERT_NE(box, nullptr);
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->contentsMargins(), QMargins(10, 10, 10, 10));
        // A section may hold more buttons than the fixed entries: the further robots come after
        // them.
        ASSERT_GE(buttons.size(), groups[g].entries.size());
        for (int i = 0; i < buttons.size(); ++i) {
            PresetsButton* b = buttons[i];
            EXPECT_EQ(b->parentWidget(), box);
            int row = -1, column = -1, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(b), &row, &column, &rs, &cs);
            // Buttons go two per row, so button 5 sits at row 2, column 1.
            EXPECT_EQ(row, i / 2);
            EXPECT_EQ(column, i % 2);
            EXPECT_FALSE(b->icon().isNull()) << b->path().toStdString();
            // Only the fixed entries are compared with the table: path is the library folder, then
            // the group folder, then the file.
            if (i < groups[g].entries.size()) {
                const PresetsWidget::Entry& e = groups[g].entries[i];
                EXPECT_EQ(b->path(), "data/Models/" + groups[g].folder + e.file);
                EXPECT_EQ(b->name(), e.name);
                EXPECT_EQ(b->text(), e.name);
                EXPECT_EQ(b->colour(), e.color);
            }
        }
        total += buttons.size();
    }
    // widget.buttons() lists every button of every section.
    EXPECT_EQ(widget.buttons().size(), total);

    // The shipped robots beyond the fixed three, in natural order.
    const QList<PresetsButton*> robots = buttonsOfGroup(widget, 4);
    QStringList further;
    // Robots after the fixed three get orange and an absolute path built from the program folder
    // and their name, and their shape file exists.
    for (int i = 3; i < robots.size(); ++i) {
        further << robots[i]->name();
        EXPECT_EQ(robots[i]->colour(), QColor(255, 125, 0));
        EXPECT_TRUE(QFileInfo(robots[i]->path()).isAbsolute());
        EXPECT_EQ(robots[i]->path(),
                  QDir(programDir()).absoluteFilePath("data/Models/Robots/" + robots[i]->name()));
        EXPECT_TRUE(QFileInfo::exists(robots[i]->shapeFile()));
    }
    EXPECT_EQ(further, (QStringList{"Beacon", "Rover", "Walker"}));
}

TEST(PresetsWidgetTest, FurtherRobotsComeFromPicturesAfterTheFixedOnes)
{
    const struct {
        const char* name;
        QStringList pictures;  // below data/Models/Robots/
        QStringList expected;
    } cases[] = {
        {"no folder", {}, {}},
        {"only the fixed pictures", {"0.png", "1.png", "2.png"}, {}},
        {"a fourth picture", {"0.png", "1.png", "2.png", "Tin Man.png"}, {"Tin Man"}},
        {"subfolders after the folder's own, natural order",
         {"2.png", "1.png", "0.png", "more/b.png", "10.png", "9.png", "more/A.png"},
         {"9", "10", "A", "b"}},
        {"other files are not robots", {"0.png", "1.png", "2.png", "3.stl", "x.tvm"}, {}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder; the Robots folder is created only when the case has
        // pictures.
        const QString dir = TestPaths::freshDir();
        if (!c.pictures.isEmpty())
            QDir(dir).mkpath("data/Models/Robots");
        for (const QString& picture : c.pictures) {
            // Pictures are real images; any other file is written empty.
            if (picture.endsWith(".png"))
                writePicture(dir + "/data/Models/Robots/" + picture);
            else
                touch(dir + "/data/Models/Robots/" + picture);
        }
        WorkingDirectory cwd(dir);
        PresetsWidget widget(nullptr);
        const QList<PresetsButton*> robots = buttonsOfGroup(widget, 4);
        // The three fixed robots exist in every case, even with no folder, and Round Cube comes
        // first.
        ASSERT_GE(robots.size(), 3) << c.name;
        EXPECT_EQ(robots[0]->name(), QStringLiteral("Round Cube")) << c.name;
        QStringList further;
        for (int i = 3; i < robots.size(); ++i)
            further << robots[i]->name();
        // The fixed pictures 0 to 2 and files that are not pictures add nothing. The folder's own
        // pictures come first in natural order (9 before 10), followed by those in subfolders.
        EXPECT_EQ(further, c.expected) << c.name;
    }

    // A further robot opens the project file, or else the STL file, of the
    // picture's base name in the picture's folder.
    const QString dir = TestPaths::freshDir();
    for (const char* picture : {"0.png", "1.png", "2.png", "deep/Bolt.png", "deep/Nut.png"})
        writePicture(dir + "/data/Models/Robots/" + picture);
    touch(dir + "/data/Models/Robots/deep/Bolt.tvm");
    touch(dir + "/data/Models/Robots/deep/Bolt.stl");
    WorkingDirectory cwd(dir);
    PresetsWidget widget(nullptr);
    const QList<PresetsButton*> robots = buttonsOfGroup(widget, 4);
    ASSERT_EQ(robots.size(), 5);
    // Bolt has both files and gets the .tvm one; Nut has neither and gets the .stl path anyway.
    EXPECT_EQ(robots[3]->shapeFile(), dir + "/data/Models/Robots/deep/Bolt.tvm");
    EXPECT_EQ(robots[4]->shapeFile(), dir + "/data/Models/Robots/deep/Nut.stl");
}

TEST(PresetsButtonTest, LooksAndShapeFile)
{
    const QString dir = TestPaths::freshDir();
    WorkingDirectory cwd(dir);
    // The picture is named after the button's path plus .png in the working directory, which is
    // how the icon below is found.
    writePicture(dir + "/shape.png");
    QWidget unusedParent;
    PresetsButton button(QStringLiteral("Shape"), QStringLiteral("shape"), QColor(1, 2, 3),
                         &unusedParent);
    EXPECT_EQ(button.parentWidget(), nullptr);  // its group's layout adopts it
    EXPECT_EQ(button.text(), QStringLiteral("Shape"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Shape"));
    EXPECT_FALSE(button.icon().isNull());
    // The icon is 100 by 100 inside a button fixed at 100 by 120, which leaves room for the text
    // under the icon.
    EXPECT_EQ(button.iconSize(), QSize(100, 100));
    EXPECT_EQ(button.minimumSize(), QSize(100, 120));
    EXPECT_EQ(button.maximumSize(), QSize(100, 120));
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(button.font().pixelSize(), 12);
    EXPECT_FALSE(button.isDragging());

    // The project file wins over the STL file of the same name.
    EXPECT_EQ(button.shapeFile(), QStringLiteral("shape.stl"));
    touch(dir + "/shape.stl");
    EXPECT_EQ(button.shapeFile(), QStringLiteral("shape.stl"));
    touch(dir + "/shape.tvm");
    EXPECT_EQ(button.shapeFile(), QStringLiteral("shape.tvm"));
    // A folder of that name is no project file.
    QFile::remove(dir + "/shape.tvm");
    // A folder named shape.tvm does not count, so the answer goes back to the .stl path.
    QDir(dir).mkpath("shape.tvm");
    EXPECT_EQ(button.shapeFile(), QStringLiteral("shape.stl"));

    // Names from file names stay plain text: no mnemonic, no markup.
    PresetsButton amp(QStringLiteral("R&D"), QStringLiteral("x"), QColor(), nullptr);
    // The ampersand is doubled in the text so it shows as a literal "&" and makes no shortcut; the
    // tooltip keeps the name as given.
    EXPECT_EQ(amp.text(), QStringLiteral("R&&D"));
    EXPECT_EQ(amp.toolTip(), QStringLiteral("R&D"));
    PresetsButton markup(QStringLiteral("<i>Tilt"), QStringLiteral("x"), QColor(), nullptr);
    EXPECT_EQ(markup.text(), QStringLiteral("<i>Tilt"));
    // The tooltip escapes angle brackets, so the name is shown as text instead of being read as
    // markup.
    EXPECT_FALSE(markup.toolTip().contains(QStringLiteral("<i>")));
    EXPECT_TRUE(markup.toolTip().contains(QStringLiteral("&lt;i&gt;Tilt")));

    // Without a picture the button has no icon.
    PresetsButton bare(QStringLiteral("Bare"), QStringLiteral("missing"), QColor(), nullptr);
    // With no missing.png in the working directory, the button has no icon.
    EXPECT_TRUE(bare.icon().isNull());
}

/*
 * Tests the relief design dialog. It covers the defaults, and the size limits a picture sets
 * through its height-to-width ratio. It checks which pictures and files are refused and with which
 * warnings, values clamped while typing, and minimums checked at Finish. It also checks the model
 * that gets built and the nine-string parameter list used to store and restore a design. The
 * fixture sets interface scale 1 and collects every warning as text, so messages are compared
 * exactly; tests that need untouched limits build a fresh dialog per case.
 */
#include "ReliefFixtures.h"

#include "plugins/emboss/dialog/CanvasWidget.h"
#include "plugins/emboss/dialog/ImageModelDesignWidget.h"
#include "plugins/emboss/dialog/ReliefParameters.h"
#include "plugins/emboss/dialog/ReliefUi.h"
#include "plugins/emboss/relief/BiPlaneModel.h"
#include "plugins/emboss/relief/CylinderModel.h"
#include "support/NonRegularFiles.h"
#include "support/QtWarningRecorder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace ZEL;
using namespace ZEL::Plugins;

namespace {

// The dialog at interface scale 1 with its warnings collected.
class ReliefDialog : public testing::Test {
protected:
    // Fixes the interface scale before the dialog is built, and routes warnings into the list,
    // requiring the title "Warning".
    void SetUp() override
    {
        setUiScale(1.0);
        setWarningSink([this](QWidget*, const QString& title, const QString& text) {
            EXPECT_EQ(title, QStringLiteral("Warning"));
            warnings << text;
        });
        dialog = std::make_unique<ImageModelDesignWidget>();
    }
    // Destroys the dialog first, then removes the sink and resets the scale so later tests start
    // clean.
    void TearDown() override
    {
        dialog.reset();
        setWarningSink(nullptr);
        setUiScale(0.0);
    }

    // Saves a w x h picture whose red channel follows x, and returns its path.
    QString pictureOf(int w, int h)
    {
        return ReliefFixtures::savePicture(
            ReliefFixtures::picture(w, h, [](int x, int) { return QColor(x % 256, 90, 30); }));
    }

    std::unique_ptr<ImageModelDesignWidget> dialog;
    QStringList warnings;
};

}  // namespace

TEST_F(ReliefDialog, StartsWithTheDefaults)
{
    // Fields show millimetres while the values are in tenths: "30" is 300, "0.4" is 4 and "2" is
    // 20.
    EXPECT_EQ(dialog->widthEdit()->text(), "30");
    EXPECT_EQ(dialog->heightEdit()->text(), "30");
    EXPECT_EQ(dialog->depthEdit()->text(), "0.4");
    EXPECT_EQ(dialog->baseEdit()->text(), "2");
    EXPECT_EQ(dialog->widthValue(), 300);
    EXPECT_EQ(dialog->depthValue(), 4);
    EXPECT_EQ(dialog->baseValue(), 20);
    // List order: picture path, base model, relief face, width, height, base, depth, dark height,
    // smooth degree.
    EXPECT_EQ(reliefParameters(*dialog),
              QStringList({"", "1", "1", "300", "300", "20", "4", "0", "0"}));
}

// Styling and showing the dialog says nothing on the terminal.
TEST(ReliefDialogLook, OpensWithoutQtWarnings)
{
    QtWarningRecorder recorder;
    {
        ImageModelDesignWidget dialog;
        dialog.show();
        // Lets showing and styling finish so any warning they raise is recorded.
        QApplication::processEvents();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.text();
}

TEST_F(ReliefDialog, PictureSetsTheLimitsAndTiesTheHeight)
{
    // A 100 x 300 picture ties height to three times the width. Minimum width 20 forces height
    // minimum 60, and height maximum 2000 caps width at 666; width 30 then gives height 90.
    ASSERT_TRUE(dialog->loadImageFile(pictureOf(100, 300)));
    EXPECT_EQ(dialog->widthMinimum(), 20);
    EXPECT_EQ(dialog->widthMaximum(), 666);
    EXPECT_EQ(dialog->heightMinimum(), 60);
    EXPECT_EQ(dialog->heightMaximum(), 2000);
    EXPECT_EQ(dialog->widthEdit()->text(), "30");
    EXPECT_EQ(dialog->heightEdit()->text(), "90");
    // The tooltips keep the starting limits.
    EXPECT_EQ(dialog->widthEdit()->toolTip(), "2~200");
    EXPECT_EQ(dialog->heightEdit()->toolTip(), "2~200");
    EXPECT_EQ(dialog->depthEdit()->toolTip(), "0.1~10");
    EXPECT_EQ(dialog->baseEdit()->toolTip(), "1~100");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(ReliefDialog, RefusesPicturesTheLimitsCannotHold)
{
    struct Case {
        int w, h;
        bool accepted;
    } cases[] = {
        {2000, 20, true},   // ratio 0.01: 2 mm high at 200 mm wide
        {3000, 20, false},  // would need less than 2 mm of height
        {20, 2000, true},
        {20, 3000, false},
        {1200, 5, false},   // 600 x 2 pixels once reduced: too thin to build
        {2, 2, false},
        {3, 3, true},
    };
    // At 3000 x 20, the widest setting of 2000 would give a height of 2000 * 20 / 3000 = 13.3,
    // under the minimum of 20, so it is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // A new dialog per case, so an accepted picture cannot narrow the limits of the next.
        ImageModelDesignWidget fresh;
        warnings.clear();
        const QString path = pictureOf(c.w, c.h);
        EXPECT_EQ(fresh.loadImageFile(path), c.accepted);
        EXPECT_EQ(fresh.imagePath(), c.accepted ? path : QString());
        EXPECT_EQ(fresh.canvas()->imagePath(), c.accepted ? path : QString());
        EXPECT_EQ(warnings, c.accepted ? QStringList() : QStringList{"Too Narrow Picture!"});
        if (!c.accepted) {
            // A refused picture leaves the starting maximum of 2000.
            EXPECT_EQ(fresh.widthMaximum(), 2000);  // limits unchanged
        }
    }
    // No file chosen: nothing to say.
    warnings.clear();
    // An empty path returns false without a warning.
    EXPECT_FALSE(dialog->loadImageFile(QString()));
    EXPECT_TRUE(warnings.isEmpty());
}

// A file that gives no picture is ignored without a word, and the picture
// shown before stays.
TEST_F(ReliefDialog, FilesWithoutAPictureAreIgnoredSilently)
{
    const QString folder = TestPaths::freshDir();
    // Writes the bytes and checks that every one was written.
    auto put = [&folder](const QString& name, const QByteArray& bytes) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };
    QByteArray cut;
    {
        const QString whole = pictureOf(40, 40);
        QFile f(whole);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Only the first 60 bytes of a valid PNG.
        cut = f.readAll().left(60);  // a PNG header and then nothing
    }
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing file", folder + "/gone.png"},
        {"empty file", put("empty.png", QByteArray())},
        {"noise", put("noise.png", QByteArray(3000, '\x9c'))},
        {"cut short", put("cut.png", cut)},
        {"text named .jpg", put("notes.jpg", "not a picture at all\n")},
    };
    // A good picture first, so each failed load can be seen to leave it in place.
    const QString shown = pictureOf(100, 300);
    ASSERT_TRUE(dialog->loadImageFile(shown));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        EXPECT_FALSE(dialog->loadImageFile(c.path));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(dialog->imagePath(), shown);
        EXPECT_EQ(dialog->canvas()->imagePath(), shown);
        // The limits stay those of the 100 x 300 picture.
        EXPECT_EQ(dialog->heightMaximum(), 2000);  // the limits of the picture shown
        EXPECT_EQ(dialog->widthMaximum(), 666);
    }
}

// Whether chosen in the file dialog or stored in a relief design, a
// picture goes through the same checks: a pipe or device behind the name is
// ignored at once (no hang) like any file without a picture, a picture
// stating more pixels
// than the budget is refused with a warning that says its size, before it
// is decoded.
TEST_F(ReliefDialog, RefusesFilesThatWouldHangOrExhaustTheProgram)
{
    // A small PNG whose header states 30000 x 30000; it is refused before decoding.
    const QString huge = ReliefFixtures::pngStating(30000, 30000);
    const QString tooLarge
        = QStringLiteral("The picture is too large: 30000 x 30000 pixels, more than 64 million.");
    EXPECT_FALSE(dialog->loadImageFile(huge));
    EXPECT_EQ(warnings, QStringList {tooLarge});
    EXPECT_EQ(dialog->imagePath(), QString());
    // The refusal keeps the starting limits.
    EXPECT_EQ(dialog->widthMaximum(), 2000);

    // Each non-regular file goes in slot 0 of a default list. restoreParameters still returns
    // true, but no picture is taken and no warning is given.
    QStringList stored = reliefParameters(*dialog);
    for (const auto& name : nonRegularFiles(TestPaths::freshDir(), QStringLiteral("png"))) {
        SCOPED_TRACE(name.first.toStdString());
        warnings.clear();
        ImageModelDesignWidget fresh;
        EXPECT_FALSE(fresh.loadImageFile(name.second));
        stored[0] = name.second;
        EXPECT_TRUE(restoreParameters(fresh, stored));
        EXPECT_EQ(fresh.imagePath(), QString());
        EXPECT_EQ(fresh.canvas()->imagePath(), QString());
        // Ignored without a word, whether chosen or stored.
        EXPECT_TRUE(warnings.isEmpty());
    }

    // Within the pixel budget but longer than the decoder takes: its size
    // is named, with the longest side taken.
    warnings.clear();
    // This picture is 60 million pixels, under the 64 million budget, but one side exceeds
    // 1000000, so the side message is given instead.
    EXPECT_FALSE(dialog->loadImageFile(ReliefFixtures::pngStating(1, 60000000)));
    EXPECT_EQ(warnings, QStringList {QStringLiteral(
                            "The picture is too large: 1 x 60000000 pixels; its width and its "
                            "height may be at most 1000000 pixels each.")});

    warnings.clear();
    ImageModelDesignWidget restored;
    // Restoring a stored oversized picture warns exactly as choosing it does.
    stored[0] = huge;
    EXPECT_TRUE(restoreParameters(restored, stored));
    EXPECT_EQ(restored.imagePath(), QString());
    EXPECT_EQ(warnings, QStringList {tooLarge});
}

TEST_F(ReliefDialog, ValuesAboveTheMaximumAreReplacedWhileTyping)
{
    // 250 is over the maximum of 200 and is replaced. With ratio 1 the height follows to 200,
    // which is value 2000.
    dialog->widthEdit()->setText("250");
    EXPECT_EQ(dialog->widthEdit()->text(), "200");
    EXPECT_EQ(dialog->heightEdit()->text(), "200");
    EXPECT_EQ(dialog->heightValue(), 2000);
    // Base caps at 100 and depth at 10.
    dialog->baseEdit()->setText("150");
    EXPECT_EQ(dialog->baseEdit()->text(), "100");
    EXPECT_EQ(dialog->baseValue(), 1000);
    dialog->depthEdit()->setText("12");
    EXPECT_EQ(dialog->depthEdit()->text(), "10");
    // Height ties the width back through the ratio (1 here).
    dialog->heightEdit()->setText("45.5");
    EXPECT_EQ(dialog->widthEdit()->text(), "45.5");
    EXPECT_EQ(dialog->widthValue(), 455);
}

TEST_F(ReliefDialog, FinishRefusesValuesBelowTheMinimum)
{
    // (A height below its minimum always comes with a width below its
    // own: the tie keeps their ratio.)
    dialog->loadImageFile(pictureOf(8, 8));
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* warning;
    } cases[] = {
        {dialog->widthEdit(), "1.5", "Too small width!"},
        {dialog->depthEdit(), "0", "Too small depth!"},
        {dialog->depthEdit(), "0.05", "Too small depth!"},
        {dialog->baseEdit(), "0", "Too small base!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case uses a new dialog with the same picture. The edit is found by object name
        // because c.edit belongs to the fixture's dialog.
        ImageModelDesignWidget fresh;
        fresh.loadImageFile(dialog->imagePath());
        QLineEdit* edit = fresh.findChild<QLineEdit*>(c.edit->objectName());
        edit->setText(c.text);
        warnings.clear();
        // Finish gives the warning, builds nothing and leaves the result at 0.
        fresh.finishButton()->click();
        EXPECT_EQ(warnings, QStringList{c.warning});
        EXPECT_FALSE(fresh.builtMesh());
        EXPECT_EQ(fresh.result(), 0);
    }
}

TEST_F(ReliefDialog, FinishBuildsTheChosenModel)
{
    // A 6 x 4 picture at width 300 gives height 300 * 4 / 6 = 200.
    const QString path = pictureOf(6, 4);
    dialog->loadImageFile(path);
    dialog->baseModelBox()->setCurrentIndex(1);
    dialog->reliefFaceBox()->setCurrentIndex(1);
    dialog->darkHeightBox()->setCurrentIndex(1);
    dialog->finishButton()->click();
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_TRUE(dialog->builtMesh());
    EXPECT_EQ(dialog->builtMesh()->n_vertices(), 6u * 4u + 362u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CylinderModel>(dialog->currentModel()));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Combo index 1 for base model and relief face is stored as "0", while dark height index 1 is
    // stored as "1".
    EXPECT_EQ(reliefParameters(*dialog),
              QStringList({path, "0", "0", "300", "200", "20", "4", "1", "0"}));
}

TEST_F(ReliefDialog, FinishWithoutAPictureBuildsNothing)
{
    // Without a picture Finish neither warns nor builds.
    dialog->finishButton()->click();
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(dialog->builtMesh());
}

TEST_F(ReliefDialog, SmoothDegreeSmoothsThePictureBeforeTheBuild)
{
    // The reference model loads the same file and smooths it by the same degree. Both images are
    // converted to ARGB32 so only pixels are compared.
    const QImage speckled = ReliefFixtures::speckled(7, 5);
    const QString path = ReliefFixtures::savePicture(speckled);
    for (int degree : {0, 1, 2}) {
        SCOPED_TRACE(degree);
        ImageModelDesignWidget fresh;
        fresh.loadImageFile(path);
        fresh.smoothDegreeBox()->setCurrentIndex(degree);
        fresh.finishButton()->click();
        BiPlaneModel reference;
        reference.setImage(std::make_shared<QImage>(QImage(path)));
        reference.smoothImage(degree);
        EXPECT_EQ(fresh.currentModel()->image()->convertToFormat(QImage::Format_ARGB32),
                  reference.image()->convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(ReliefDialog, ParametersRoundTrip)
{
    const QString path = pictureOf(10, 20);
    // "150" and "300" restore as 15 and 30 mm. The two leading "0"s select combo index 1, as the
    // checks below show.
    const QStringList stored = {path, "0", "0", "150", "300", "35", "7", "1", "2"};
    ASSERT_TRUE(restoreParameters(*dialog, stored));
    EXPECT_EQ(dialog->baseModelBox()->currentIndex(), 1);
    EXPECT_EQ(dialog->reliefFaceBox()->currentIndex(), 1);
    EXPECT_EQ(dialog->darkHeightBox()->currentIndex(), 1);
    EXPECT_EQ(dialog->smoothDegreeBox()->currentIndex(), 2);
    EXPECT_EQ(dialog->widthEdit()->text(), "15");
    EXPECT_EQ(dialog->heightEdit()->text(), "30");
    EXPECT_EQ(reliefParameters(*dialog), stored);

    ModelPluginInfo info;
    info.parameters = QStringList{"old"};
    // Writing replaces the old list and sets pluginId to 8.
    writeParameters(*dialog, info);
    EXPECT_EQ(info.pluginId, 8);
    EXPECT_EQ(info.parameters, stored);
}

TEST_F(ReliefDialog, RestoringReadsSizesAsNumbers)
{
    // A depth of 0.35 mm is stored as "3.5" and comes back as 0.35.
    ASSERT_TRUE(restoreParameters(*dialog, {"", "1", "1", "300", "300", "20", "3.5", "0", "x"}));
    EXPECT_EQ(dialog->depthEdit()->text(), "0.35");
    EXPECT_EQ(dialog->depthValue(), 3);
    EXPECT_EQ(dialog->smoothDegreeBox()->currentIndex(), 0);  // "x" leaves it
    // A list of eight strings is refused, and the base model is not applied from it.
    EXPECT_FALSE(restoreParameters(*dialog, {"", "0", "0", "100", "100", "20", "4", "1"}));
    EXPECT_EQ(dialog->baseModelBox()->currentIndex(), 0);
}

TEST_F(ReliefDialog, PreviewFillsItsSideWithTheLargerPictureSide)
{
    // No rectangle before a picture is loaded.
    EXPECT_TRUE(dialog->canvas()->pictureRect().isEmpty());
    dialog->loadImageFile(pictureOf(40, 20));
    // The wider side fills 300 pixels: 40 x 20 becomes 300 x 150.
    EXPECT_EQ(dialog->canvas()->pictureRect(), QRect(0, 0, 300, 150));
    EXPECT_EQ(dialog->canvas()->width(), 300);
}

// The value fields are 85 pixels wide; the picture file dialog, a child of
// the relief dialog, keeps its own widths (it showed its folder as "/...e").
TEST_F(ReliefDialog, FieldWidthsStayWithinTheDialogsOwnBoxes)
{
    // A value field and the base model combo, after styling, must stay narrower than 100 pixels.
    for (QWidget* field : {static_cast<QWidget*>(dialog->widthEdit()),
                           static_cast<QWidget*>(dialog->findChild<QComboBox*>("baseModel"))}) {
        ASSERT_NE(field, nullptr);
        field->ensurePolished();
        EXPECT_LT(field->maximumWidth(), 100) << field->objectName().toStdString();
    }

    QFileDialog files(dialog.get());
    // The non-native dialog builds Qt child widgets that can be inspected.
    files.setOption(QFileDialog::DontUseNativeDialog);
    int checked = 0;
    for (QWidget* w : files.findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
            continue;
        w->ensurePolished();
        // Child edits and combos of the file dialog keep the unbounded maximum width.
        EXPECT_EQ(w->maximumWidth(), QWIDGETSIZE_MAX) << w->objectName().toStdString();
        ++checked;
    }
    // Guards against an empty loop passing without checking anything.
    EXPECT_GT(checked, 0);
}

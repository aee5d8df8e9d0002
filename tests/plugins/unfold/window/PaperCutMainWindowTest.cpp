/*
 * Drives PaperCutMainWindow through its named actions, as a user would. ScriptedWindow replaces
 * the file dialogs and the problem box with fields the test sets and reads, and the UnfoldWindow
 * fixture runs each test in a fresh current directory. The tests cover the toolbar, loading basic
 * shapes and files, Expand laying nets on the sheet, failed reads that change nothing, selection
 * between sheet and scene, saving pictures, printing to one page, the preview, whole-or-nothing
 * PDF writes made under a file-size limit through FullDiskWrite, and which translations are
 * installed while a window lives.
 */
#include "PaperTestFiles.h"

#include "plugins/unfold/scene/PaperModelScene.h"
#include "plugins/unfold/sheet/PaperViewWidget.h"
#include "plugins/unfold/sheet/TrianglePart.h"
#include "plugins/unfold/window/PaperCutMainWindow.h"
#include "plugins/unfold/window/SheetPrint.h"
#include "support/FullDiskWrite.h"
#include "support/QtWarningRecorder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImageReader>
#include <QLibraryInfo>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

using namespace ZEL;

namespace {

// The window with its dialogs answered from the test, and the basic shapes
// of the application folder the build wrote (the test program runs from
// another folder).
class ScriptedWindow : public PaperCutMainWindow {
public:
    // TARVO_APP_DIR is a compile-time string literal, so the preprocessor joins it with the folder
    // suffix.
    ScriptedWindow() { setShapeFolder(QStringLiteral(TARVO_APP_DIR "/data/Models/Geometric")); }

    // askMeshFile returns this text; an empty answer acts as a cancelled dialog.
    QString meshAnswer;
    QString pictureAnswer;
    // askPictureFile copies this into the caller's selected filter, which decides the suffix when
    // the chosen name has none.
    QString filterAnswer;
    // Each text the window would show the user is kept here instead, so tests can count and read
    // them.
    QStringList problems;

protected:
    QString askMeshFile() override { return meshAnswer; }
    // selectedFilter is written without a null check, so the window must always pass a valid
    // pointer.
    QString askPictureFile(QString* selectedFilter) override
    {
        *selectedFilter = filterAnswer;
        return pictureAnswer;
    }
    void showProblem(const QString& text) override { problems << text; }
};

// Runs from a fresh working directory: the window finds its files from the
// application folder, wherever it was started from.
class UnfoldWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // TearDown goes back to this folder, so later tests do not inherit the fresh one.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(TestPaths::freshDir()));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // A failed ASSERT here returns only from this helper, not from the test, so the caller goes on
    // after a missing action.
    static void trigger(QWidget& window, const char* name)
    {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
    }

    QString previous;
};

// Keeps the order of the actions, so toolbar and menu contents compare as ordered lists.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList list;
    for (const QAction* action : actions)
        list << action->text();
    return list;
}

}  // namespace

// Styling and showing the window says nothing on the terminal.
TEST_F(UnfoldWindow, OpensWithoutQtWarnings)
{
    // The window is destroyed inside the inner block, so warnings raised while it is torn down are
    // recorded too.
    QtWarningRecorder recorder;
    {
        PaperCutMainWindow window;
        window.show();
        QApplication::processEvents();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.text();
}

TEST_F(UnfoldWindow, HoldsTheToolsTheViewAndTheSheet)
{
    PaperCutMainWindow window;
    EXPECT_EQ(window.windowTitle(), "PaperCut");
    // Equal minimum and maximum sizes fix the window at 1080 by 700.
    EXPECT_EQ(window.minimumSize(), QSize(1080, 700));
    EXPECT_EQ(window.maximumSize(), QSize(1080, 700));
    auto* bar = window.findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(texts(bar->actions()), QStringList({"File", "Expand", "Print", "Save", "Clear"}));
    ASSERT_TRUE(bar->actions()[0]->menu());
    EXPECT_EQ(texts(bar->actions()[0]->menu()->actions()),
              QStringList({"Open", "cube", "cylinder", "parimid", "halfcylinder", "hexbeam",
                           "probala", "circletube"}));
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(bar->iconSize(), QSize(40, 40));
    // 420 by 594 is twice the 210 by 297 of an A4 sheet, and the scene rectangle matches the view.
    EXPECT_EQ(window.sheetView()->size(), QSize(420, 594));
    EXPECT_EQ(window.sheetView()->scene()->sceneRect(), QRectF(0, 0, 420, 594));
}

TEST_F(UnfoldWindow, BasicShapesLoadFromTheShapeLibraryAtAHundred)
{
    // The built-in shapes written by the build and those shipped as files.
    const struct {
        const char* action;
        int faces;
    } shapes[] = {{"shape0", 12}, {"shape1", 256},  {"shape2", -1}, {"shape3", -1},
                  {"shape4", -1}, {"shape5", 2432}, {"shape6", -1}};
    ScriptedWindow window;
    for (const auto& shape : shapes) {
        trigger(window, shape.action);
        const OMesh& mesh = window.modelScene().mesh();
        if (shape.faces >= 0) {
            EXPECT_EQ(static_cast<int>(mesh.n_faces()), shape.faces) << shape.action;
        }
        ASSERT_GT(mesh.n_faces(), 0u) << shape.action;
        EXPECT_NEAR(PaperTestFiles::boxOf(mesh).extent, 100.0, 1e-9) << shape.action;
    }
    EXPECT_TRUE(window.problems.isEmpty()) << window.problems.join('\n').toStdString();
}

TEST_F(UnfoldWindow, BasicShapesComeFromTheApplicationFolderAndAMissingOneIsTold)
{
    // Comparing as std::string lets gtest print both paths on a failure. The default folder ends
    // with a slash.
    EXPECT_EQ(PaperCutMainWindow().shapeFolder().toStdString(),
              (QCoreApplication::applicationDirPath() + "/data/Models/Geometric/").toStdString());
    ScriptedWindow window;
    // The fresh folder is empty, so shape0 finds no file; the message shows that this action reads
    // 0.stl.
    window.setShapeFolder(TestPaths::freshDir());
    trigger(window, "shape0");
    EXPECT_EQ(window.modelScene().mesh().n_faces(), 0u);
    ASSERT_EQ(window.problems.size(), 1);
    EXPECT_TRUE(window.problems[0].startsWith("Could not open 0.stl.\n"))
        << window.problems[0].toStdString();
}

TEST_F(UnfoldWindow, ExpandLaysTheNetsOutAndACancelledOpenKeepsThem)
{
    ScriptedWindow window;
    // Called before anything is loaded, Expand must leave the sheet empty.
    window.slot_expand_mesh();  // nothing loaded: nothing happens
    EXPECT_TRUE(window.sheetView()->parts().isEmpty());

    trigger(window, "shape0");
    trigger(window, "expand");
    ASSERT_EQ(window.sheetView()->parts().size(), 1);
    // One entry per face of the 12-triangle cube.
    const std::vector<int> faceNets = window.modelScene().faceNets();
    ASSERT_EQ(faceNets.size(), 12u);

    // An empty answer is the cancel case, which must keep the model, its nets and the sheet.
    window.meshAnswer.clear();  // the user cancels the open dialog
    trigger(window, "open");
    EXPECT_EQ(window.sheetView()->parts().size(), 1);
    EXPECT_EQ(window.modelScene().mesh().n_faces(), 12u);
    EXPECT_EQ(window.modelScene().faceNets(), faceNets);
    EXPECT_TRUE(window.problems.isEmpty());

    // A basic shape replaces the model; the old parts stay until Expand.
    trigger(window, "shape1");
    EXPECT_EQ(window.sheetView()->parts().size(), 1);
    EXPECT_TRUE(window.modelScene().faceNets().empty());
    trigger(window, "expand");
    EXPECT_FALSE(window.sheetView()->parts().isEmpty());

    // Clear empties both the sheet and the model.
    trigger(window, "clear");
    EXPECT_TRUE(window.sheetView()->parts().isEmpty());
    EXPECT_EQ(window.modelScene().mesh().n_faces(), 0u);
}

// Whatever the window shows stays when a file cannot be read: the model,
// its fold marks and the sheet. The user is told why.
TEST_F(UnfoldWindow, AFileThatCannotBeReadIsReportedAndChangesNothing)
{
    // The cases are a cut-off STL, a text file that is not a mesh, an empty file and a path that
    // does not exist; each must produce a message naming the file.
    const struct {
        QString path;
        const char* told;
    } cases[] = {
        {PaperTestFiles::write("broken.stl", "solid x\nfacet normal\n"),
         "Could not open broken.stl."},
        {PaperTestFiles::write("notes.obj", "these are my notes, not a mesh\n"),
         "Could not open notes.obj."},
        {PaperTestFiles::write("empty.stl", ""), "Could not open empty.stl."},
        {QDir(TestPaths::freshDir()).filePath("gone.stl"), "Could not open gone.stl."},
    };
    for (const auto& c : cases) {
        // Each case uses a new window, so the problem counts below start at zero.
        ScriptedWindow window;
        trigger(window, "shape0");
        trigger(window, "expand");
        const std::vector<int> faceNets = window.modelScene().faceNets();
        const std::vector<int> edgeClasses = window.modelScene().edgeClasses();
        ASSERT_EQ(faceNets.size(), 12u);
        const QList<TrianglePart*> parts = window.sheetView()->parts();
        ASSERT_EQ(parts.size(), 1);

        window.meshAnswer = c.path;
        trigger(window, "open");
        EXPECT_EQ(window.modelScene().mesh().n_faces(), 12u) << c.told;
        EXPECT_EQ(window.modelScene().faceNets(), faceNets) << c.told;
        EXPECT_EQ(window.modelScene().edgeClasses(), edgeClasses) << c.told;
        // The same part objects stay, not copies, and they are still in the sheet's scene.
        ASSERT_EQ(window.sheetView()->parts(), parts) << c.told;
        EXPECT_EQ(parts[0]->scene(), window.sheetView()->scene()) << c.told;
        ASSERT_EQ(window.problems.size(), 1) << c.told;
        EXPECT_TRUE(window.problems[0].startsWith(c.told)) << window.problems[0].toStdString();

        // A basic shape that cannot be read leaves the model too.
        window.setShapeFolder(TestPaths::freshDir());
        trigger(window, "shape1");
        EXPECT_EQ(window.modelScene().mesh().n_faces(), 12u) << c.told;
        EXPECT_EQ(window.modelScene().faceNets(), faceNets) << c.told;
        EXPECT_EQ(window.problems.size(), 2) << c.told;

        // A readable file then replaces the model and clears the sheet.
        window.meshAnswer = PaperTestFiles::write("box.stl", PaperTestFiles::boxStl(1, 3));
        // A readable 12-face box replaces the model, drops the face nets and empties the sheet,
        // and adds no problem.
        trigger(window, "open");
        EXPECT_EQ(window.modelScene().mesh().n_faces(), 12u);
        EXPECT_TRUE(window.modelScene().faceNets().empty());
        EXPECT_TRUE(window.sheetView()->parts().isEmpty());
        EXPECT_EQ(window.problems.size(), 2);
    }
}

TEST_F(UnfoldWindow, TheSheetsSelectionReachesTheScene)
{
    ScriptedWindow window;
    trigger(window, "shape0");
    trigger(window, "expand");
    // 7 is a stale value; the selection signal with -1 must overwrite it.
    window.modelScene().selectedPart = 7;
    emit window.sheetView()->ithPartSelected(-1);
    EXPECT_EQ(window.modelScene().selectedPart, -1);
    window.sheetView()->parts()[0]->setSelected(true);
    // The sheet reports its selection on its next tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.modelScene().selectedPart == 0; }, 5000));
}

TEST_F(UnfoldWindow, SavesTheSheetAsAPictureOrReportsWhyNot)
{
    ScriptedWindow window;
    trigger(window, "shape0");
    trigger(window, "expand");
    const QDir folder(TestPaths::freshDir());

    window.pictureAnswer = folder.filePath("net.gif");
    trigger(window, "save");
    QFile gif(window.pictureAnswer);
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    // The first six bytes are the GIF89a signature.
    EXPECT_EQ(gif.read(6), "GIF89a");
    EXPECT_EQ(QImageReader(window.pictureAnswer).size(), QSize(420, 594));
    // Saving net.gif also writes net.png of the same size beside it.
    EXPECT_EQ(QImageReader(folder.filePath("net.png")).size(), QSize(420, 594));

    // No suffix: the chosen filter's.
    window.pictureAnswer = folder.filePath("plain");
    window.filterAnswer = "svg Files (*.svg)";
    trigger(window, "save");
    QFile svg(folder.filePath("plain.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("This SVG file is generated by Qt."));

    window.pictureAnswer = folder.filePath("net.jpg");
    trigger(window, "save");
    EXPECT_EQ(QImageReader(window.pictureAnswer).size(), QSize(420, 594));
    EXPECT_TRUE(window.problems.isEmpty());

    // Cancelled: nothing written.
    const QStringList before = folder.entryList(QDir::Files);
    window.pictureAnswer.clear();
    trigger(window, "save");
    EXPECT_EQ(folder.entryList(QDir::Files), before);
    EXPECT_TRUE(window.problems.isEmpty());

    // The missing folders are not created, so the save fails and gives a single problem.
    window.pictureAnswer = folder.filePath("missing/folder/net.png");
    trigger(window, "save");
    ASSERT_EQ(window.problems.size(), 1);
    EXPECT_TRUE(window.problems[0].startsWith("Could not save"))
        << window.problems[0].toStdString();
}

TEST_F(UnfoldWindow, PrintsTheSheetOntoThePage)
{
    ScriptedWindow window;
    trigger(window, "shape0");
    trigger(window, "expand");
    const QString pdf = QDir(TestPaths::freshDir()).filePath("sheet.pdf");
    // plotPic writes straight to the PDF file; the test checks only the header and a size over
    // 1000 bytes.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    window.plotPic(&printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), "%PDF");
    EXPECT_GT(file.size(), 1000);
}

namespace {

// Counts page objects in the raw PDF text; "/Type /Pages" does not match because a newline must
// follow "Page". It returns -1 when the file cannot be opened.
int pdfPages(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count("/Type /Page\n");
}

std::unique_ptr<QPrinter> pdfPrinter(QPageSize::PageSizeId paper,
                                      QPageLayout::Orientation orientation, const QString& pdf)
{
    // The caller owns the printer and passes get() to calls that take a raw pointer.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setPageSize(QPageSize(paper));
    p->setPageOrientation(orientation);
    p->setOutputFileName(pdf);
    return p;
}

// The size of the PDF file the window prints with no part on the sheet.
qint64 blankPdfSize(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation)
{
    const QString pdf = QDir(TestPaths::freshDir()).filePath("blank.pdf");
    // A temporary window with nothing loaded gives the size of an empty page, the baseline for the
    // checks below.
    ScriptedWindow().plotPic(pdfPrinter(paper, orientation, pdf).get());
    return QFileInfo(pdf).size();
}

}  // namespace

// The page shows what the sheet's view shows, scaled to the page: one page,
// however many nets there are and however large, and the zoom of the view
// changes what is printed.
TEST_F(UnfoldWindow, PrintsWhatTheSheetShowsOnOnePage)
{
    ScriptedWindow window;
    window.meshAnswer = PaperTestFiles::write("cube.stl", PaperTestFiles::boxStl(0, 20));
    trigger(window, "open");
    trigger(window, "expand");
    ASSERT_EQ(window.sheetView()->parts().size(), 1);
    // The net is taller than the sheet, and five copies of the same net pointer are then loaded;
    // even so, the print must stay on one page.
    ASSERT_GT(window.sheetView()->parts()[0]->sceneBoundingRect().height(),
              PaperCutMainWindow::kSheetHeight);
    window.sheetView()->loadParts(std::vector<NetRecord*>(5, window.modelScene().nets()[0]));

    const QString folder = TestPaths::freshDir();
    auto printed = [&](const QString& name) {
        const QString pdf = QDir(folder).filePath(name);
        window.plotPic(pdfPrinter(QPageSize::A4, QPageLayout::Portrait, pdf).get());
        EXPECT_EQ(pdfPages(pdf), 1) << name.toStdString();
        QFile file(pdf);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray asShown = printed("shown.pdf");
    // At least 200 bytes over the blank size shows that the parts were drawn.
    EXPECT_GT(asShown.size(), blankPdfSize(QPageSize::A4, QPageLayout::Portrait) + 200);
    // Halving the view's scale changes what is printed, so the file size differs.
    window.sheetView()->scale(0.5, 0.5);
    const QByteArray zoomedOut = printed("zoomed.pdf");
    EXPECT_NE(zoomedOut.size(), asShown.size());
    EXPECT_TRUE(window.problems.isEmpty()) << window.problems.join('\n').toStdString();
}

// The sheet is drawn once into the whole page of the printer.
TEST_F(UnfoldWindow, TheSheetFillsThePage)
{
    for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString pdf = QDir(TestPaths::freshDir()).filePath("page.pdf");
        const auto printer = pdfPrinter(QPageSize::A4, orientation, pdf);
        QList<QRect> targets;
        // The painter callback records each target it is given; exactly one target, covering the
        // whole printer page, is expected for both orientations.
        EXPECT_TRUE(printSheet(*printer, [&targets](QPainter&, const QRect& target) {
            targets << target;
        }));
        EXPECT_EQ(targets, QList<QRect> {QRect(0, 0, printer->width(), printer->height())});
        EXPECT_EQ(pdfPages(pdf), 1);
    }
}

// The preview opens at once, without a word before it.
TEST_F(UnfoldWindow, PreviewOpensWithoutAWord)
{
    ScriptedWindow window;
    trigger(window, "shape0");
    trigger(window, "expand");
    QStringList shown;
    // The timer checks every 20 ms for a modal dialog other than the window, records its class and
    // closes it, which lets previewAndPrint return.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&shown, &window] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &window) {
            shown << modal->metaObject()->className();
            modal->close();
        }
    });
    watch.start();
    window.previewAndPrint();
    EXPECT_EQ(shown, QStringList {"QPrintPreviewDialog"});
    EXPECT_TRUE(window.problems.isEmpty()) << window.problems.join('\n').toStdString();
}

// A print to a PDF file is written whole or not at all: a folder that is
// missing or a disk that fills up is reported, naming the file, and an
// earlier file of that name stays as it was.
TEST_F(UnfoldWindow, APrintToAFileIsWholeOrReported)
{
    ScriptedWindow window;
    trigger(window, "shape0");
    trigger(window, "expand");
    // The missing folder must give one problem naming the path, and no file.
    const QString missing = QDir(TestPaths::freshDir()).filePath("missing/folder/sheet.pdf");
    window.plotPic(pdfPrinter(QPageSize::A4, QPageLayout::Portrait, missing).get());
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_EQ(window.problems.size(), 1);
    EXPECT_TRUE(window.problems[0].startsWith(QStringLiteral("Could not print to %1.\n").arg(missing)))
        << window.problems[0].toStdString();

    const QString folder = TestPaths::freshDir();
    const QString pdf = QDir(folder).filePath("sheet.pdf");
    const auto printer = pdfPrinter(QPageSize::A4, QPageLayout::Portrait, pdf);
    // Clears the problems before each print, so the result and message belong to this print alone.
    const auto print = [&](QString* message) {
        window.problems.clear();
        window.plotPic(printer.get());
        *message = window.problems.join(QLatin1Char('\n'));
        return window.problems.isEmpty();
    };
    // Without a size limit the print must succeed; its size sets the limits tried below.
    const FullDiskWrite::Result whole = FullDiskWrite::run(RLIM_INFINITY, print);
    ASSERT_EQ(whole.outcome, FullDiskWrite::ReportedSuccess) << whole.message.toStdString();
    const qint64 size = QFileInfo(pdf).size();
    EXPECT_EQ(FullDiskWrite::bytesOf(pdf).left(5), "%PDF-");
    EXPECT_EQ(pdfPages(pdf), 1);

    // 30 copies of a 17-byte line give a 510-byte earlier file that each failed print must leave
    // unchanged.
    const QByteArray earlier = QByteArray("an earlier print\n").repeated(30);
    ASSERT_TRUE(FullDiskWrite::plant(pdf, earlier));
    // Limits of 0, half and one byte short of the full size must each fail. Each must leave the
    // earlier file intact and only sheet.pdf in the folder.
    for (const rlim_t room : {rlim_t(0), rlim_t(size / 2), rlim_t(size - 1)}) {
        SCOPED_TRACE(::testing::Message() << "room for " << room << " of " << size << " bytes");
        const FullDiskWrite::Result r = FullDiskWrite::run(room, print);
        EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Could not print to %1.\n").arg(pdf)))
            << r.message.toStdString();
        EXPECT_TRUE(FullDiskWrite::holds(pdf, earlier));
        EXPECT_EQ(FullDiskWrite::namesIn(folder), QStringList {"sheet.pdf"});
    }
}

// The preview of a printer set to a PDF file draws the pages and writes no
// file: only printing writes it.
TEST_F(UnfoldWindow, ThePreviewOfAPrintToAFileWritesNoFile)
{
    ScriptedWindow window;
    window.meshAnswer = PaperTestFiles::write("cube.stl", PaperTestFiles::boxStl(0, 20));
    trigger(window, "open");
    trigger(window, "expand");
    window.sheetView()->loadParts(std::vector<NetRecord*>(5, window.modelScene().nets()[0]));
    const QString pdf = QDir(TestPaths::freshDir()).filePath("sheet.pdf");
    const auto printer = pdfPrinter(QPageSize::A4, QPageLayout::Landscape, pdf);
    // The preview asks the window to paint through plotPic; drawing the preview must not create
    // the PDF.
    QPrintPreviewWidget preview(printer.get());
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &window,
                     &PaperCutMainWindow::plotPic);
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(window.problems.isEmpty()) << window.problems.join('\n').toStdString();

    // Printing from the preview writes the file with as many pages as the preview showed.
    preview.print();
    EXPECT_EQ(pdfPages(pdf), preview.pageCount());
    EXPECT_TRUE(window.problems.isEmpty()) << window.problems.join('\n').toStdString();
}

// The window's texts come in Chinese when the host installed the plug-in's
// translation; the print preview and the other dialogs Qt draws then come
// in Chinese too, for as long as the window is open, and a host that runs
// in English, or installed Qt's translation itself, is left as it was.
TEST_F(UnfoldWindow, QtsOwnDialogsSpeakTheLanguageOfTheWindow)
{
    // The test needs Qt's own Chinese catalogue and skips without it.
    const QString qtFolder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(qtFolder + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "Qt's Chinese translation (qttranslations5-l10n) is not installed";
    const auto previewTitle
        = [] { return QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"); };
    {
        PaperCutMainWindow window;
        // With no plugin translation installed, opening a window must not install Qt's Chinese
        // catalogue.
        EXPECT_EQ(previewTitle(), "Print Preview");
    }

    QTranslator plugin;
    ASSERT_TRUE(plugin.load(QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/PaperCut/PaperCut.qm")));
    QApplication::installTranslator(&plugin);
    {
        PaperCutMainWindow window;
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("纸模"));
        // The preview as the user sees it: closed as soon as it shows.
        QStringList shown;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&shown, &window] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != &window) {
                shown << modal->windowTitle();
                modal->close();
            }
        });
        watch.start();
        window.previewAndPrint();
        // The preview title comes out in Chinese while the window lives, which shows that the
        // window installed Qt's catalogue.
        EXPECT_EQ(shown, QStringList {QString::fromUtf8("打印预览")});
    }
    // Once the window is destroyed, the catalogue it installed is gone again.
    EXPECT_EQ(previewTitle(), "Print Preview");  // gone with the window

    QTranslator qt;
    // A catalogue the host installed itself must survive a window opening and closing.
    ASSERT_TRUE(qt.load(QStringLiteral("qtbase_zh_CN"), qtFolder));
    QApplication::installTranslator(&qt);
    {
        PaperCutMainWindow window;
        EXPECT_EQ(previewTitle(), QString::fromUtf8("打印预览"));
    }
    EXPECT_EQ(previewTitle(), QString::fromUtf8("打印预览"));  // the host's stays
    // Removing both translators returns later tests in this process to English.
    QApplication::removeTranslator(&qt);
    QApplication::removeTranslator(&plugin);
}

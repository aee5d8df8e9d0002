/*
 * Tests the lettering dialog that turns typed text, a font and layout choices into a mesh. Widgets
 * are found by object name and driven directly. design() reads the controls back as a TextDesign,
 * and applyDesign sets them from one. slotOkButtonPressed builds the result that copyResultTo
 * hands out afterwards. Message and Qt log handlers are swapped in to check what the dialog says,
 * and the font box tests run from folders with and without the app's data fonts.
 */
#include "plugins/lettering/text/InputTextDialog.h"
#include "plugins/lettering/text/LetteringLog.h"
#include "plugins/lettering/text/LetteringMessage.h"
#include "plugins/lettering/text/VYKFontComboBox.h"

#include "LetteringTestSupport.h"
#include "support/EscapeDuringExec.h"
#include "support/QtWarningRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using ZEL::Trelsim::InputTextDialog;
using ZEL::Trelsim::TextDesign;

namespace {

template <typename T>
T* child(InputTextDialog& d, const char* name)
{
    // A missing child fails the test through EXPECT_NE, which does not stop it, and null is
    // returned.
    T* w = d.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Collects the messages the dialog would show.
struct MessageCatcher {
    QStringList messages;
    MessageCatcher()
    {
        // Routes lettering messages into the list while this object lives; the destructor clears
        // the handler so later tests see none.
        ZEL::Trelsim::setLetteringMessageHandler([this](const QString& m) { messages << m; });
    }
    ~MessageCatcher() { ZEL::Trelsim::setLetteringMessageHandler(nullptr); }
};

}  // namespace

TEST(InputTextDialog, StartsInNormalWithTheCircleControlsOff)
{
    InputTextDialog d;
    // Default size and design; the radius box and side boxes stay disabled while the normal layout
    // is chosen.
    EXPECT_EQ(d.size(), QSize(466, 400));
    const TextDesign design = d.design();
    EXPECT_EQ(design.pixelSize, 25);
    EXPECT_EQ(design.thickness, 30);
    EXPECT_EQ(design.radius, 60);
    EXPECT_EQ(design.arc, 100);
    EXPECT_EQ(design.textType, TextDesign::Normal);
    EXPECT_EQ(design.innerOuter, 1);
    EXPECT_TRUE(child<QRadioButton>(d, "normalRadio")->isChecked());
    EXPECT_FALSE(child<QSpinBox>(d, "radiusBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "outerBox")->isEnabled());
    EXPECT_EQ(child<QTextEdit>(d, "textField")->toPlainText(), QStringLiteral("TEXT"));
}

TEST(InputTextDialog, SideBoxesFollowTheLastChoice)
{
    InputTextDialog d;
    auto* outer = child<QCheckBox>(d, "outerBox");
    auto* inner = child<QCheckBox>(d, "innerBox");
    // Choosing straight enables the side boxes with outer checked, matching the default innerOuter
    // of 1.
    child<QRadioButton>(d, "straightRadio")->click();
    EXPECT_TRUE(outer->isChecked());
    EXPECT_FALSE(inner->isChecked());
    EXPECT_TRUE(child<QSlider>(d, "radiusSlider")->isEnabled());

    // The inner and outer boxes act as a pair: checking inner unchecks outer and sets innerOuter
    // to 0.
    inner->click();
    EXPECT_TRUE(inner->isChecked());
    EXPECT_FALSE(outer->isChecked());
    EXPECT_EQ(d.design().innerOuter, 0);

    // Switching layout keeps the last side choice.
    child<QRadioButton>(d, "layRadio")->click();
    EXPECT_TRUE(inner->isChecked());
    EXPECT_FALSE(child<QRadioButton>(d, "straightRadio")->isChecked());

    // The pen layout clears and disables both boxes, but innerOuter keeps its last value, 0.
    child<QRadioButton>(d, "penRadio")->click();
    EXPECT_FALSE(inner->isChecked());
    EXPECT_FALSE(outer->isChecked());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_EQ(d.design().innerOuter, 0);
    EXPECT_EQ(d.design().textType, TextDesign::PenBody);
}

TEST(InputTextDialog, ControlsStayInStepWithoutLoops)
{
    InputTextDialog d;
    auto* supportButton = child<QToolButton>(d, "supportButton");
    // The support button toggles, and the fifth design parameter reads "0" once it is off again.
    supportButton->click();
    EXPECT_TRUE(d.support());
    supportButton->click();
    EXPECT_FALSE(d.support());
    EXPECT_EQ(d.design().toParameters().at(4), QStringLiteral("0"));

    // Slider and spin box follow each other in both directions without their signals calling back
    // and forth endlessly.
    child<QSlider>(d, "radiusSlider")->setValue(120);
    EXPECT_EQ(child<QSpinBox>(d, "radiusBox")->value(), 120);
    child<QSpinBox>(d, "arcBox")->setValue(250);
    EXPECT_EQ(child<QSlider>(d, "arcSlider")->value(), 250);
    EXPECT_EQ(d.design().radius, 120);
    EXPECT_EQ(d.design().arc, 250);
}

TEST(InputTextDialog, StoredDesignComesBackThroughTheSetters)
{
    InputTextDialog d;
    TextDesign stored;
    stored.text = QStringLiteral("AB");
    // The family is taken from the dialog so it names a font the box actually lists.
    stored.family = d.design().family;
    stored.italic = true;
    stored.bold = true;
    stored.support = true;
    stored.pixelSize = 40;
    stored.radius = 150;
    stored.thickness = 12;
    stored.arc = 270;
    stored.textType = TextDesign::LayCircle;
    stored.innerOuter = 0;
    // The text field is filled directly as well before the full parameter lists are compared.
    d.applyDesign(stored);
    d.findChild<QTextEdit*>(QStringLiteral("textField"))->setPlainText(QStringLiteral("AB"));
    EXPECT_EQ(d.design().toParameters(), stored.toParameters());
    // An inner design shows neither side box checked.
    EXPECT_FALSE(child<QCheckBox>(d, "innerBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "outerBox")->isChecked());
}

TEST(InputTextDialog, OkMakesTheResultOrSaysWhyNot)
{
    MessageCatcher catcher;
    {
        InputTextDialog d;
        // Blank text still accepts the dialog but leaves no mesh.
        child<QTextEdit>(d, "textField")->setPlainText(QStringLiteral("   "));
        d.slotOkButtonPressed();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        ZEL::OMesh mesh;
        EXPECT_FALSE(d.copyResultTo(mesh));
    }
    {
        InputTextDialog d;
        // Surrounding spaces are trimmed from the text.
        child<QTextEdit>(d, "textField")->setPlainText(QStringLiteral(" I "));
        d.slotOkButtonPressed();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.text(), QStringLiteral("I"));
        ZEL::OMesh mesh;
        EXPECT_TRUE(d.copyResultTo(mesh));
        EXPECT_GT(mesh.n_faces(), 0u);
    }
    {
        InputTextDialog d;
        d.show();
        // 600 characters are refused: the dialog stays open, the text is kept and no result
        // exists; this is the only case that sends a message, hence the count of 1 at the end.
        const QString longText(600, QLatin1Char('W'));
        child<QTextEdit>(d, "textField")->setPlainText(longText);
        d.slotOkButtonPressed();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(child<QTextEdit>(d, "textField")->toPlainText(), longText);
        ZEL::OMesh mesh;
        EXPECT_FALSE(d.copyResultTo(mesh));
    }
    EXPECT_EQ(catcher.messages.size(), 1);
}

TEST(InputTextDialog, EscapeInTheTextFieldEndsExecWithoutAResult)
{
    InputTextDialog d;
    auto* field = child<QTextEdit>(d, "textField");
    // Escape with focus held in the text field must end exec as rejected and leave no result.
    const EscapeOutcome outcome = escapeDuringExec(d, field);
    EXPECT_TRUE(outcome.focusHeld);
    EXPECT_TRUE(outcome.closedByEscape);
    EXPECT_EQ(outcome.execResult, int(QDialog::Rejected));
    ZEL::OMesh mesh;
    EXPECT_FALSE(d.copyResultTo(mesh));
}

// Styling and showing the dialog says nothing on the terminal.
TEST(InputTextDialog, OpensWithoutQtWarnings)
{
    // The recorder collects Qt warnings issued while it lives, including those from styling at
    // show time.
    QtWarningRecorder recorder;
    {
        InputTextDialog d;
        d.show();
        QApplication::processEvents();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.text();
}

TEST(InputTextDialog, DebugLinesStayOffInNormalUse)
{
    // Logging rules from the environment could enable the category, so the test is skipped then.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "logging rules set from outside";
    EXPECT_FALSE(letteringLog().isDebugEnabled());
    // Static because the handler must convert to a plain function pointer, so its lambda cannot
    // capture.
    static QStringList debugLines;
    debugLines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg)
                debugLines << text;
        });
    {
        // Applying a design and scanning the data fonts from inside the app folder are the calls
        // checked for debug output.
        LetteringTest::InAppFolder appFolder;
        InputTextDialog d;
        TextDesign stored = d.design();
        stored.italic = true;
        d.applyDesign(stored);
        ZEL::Trelsim::VYKFontComboBox::collectFonts();
    }
    // The previous handler is put back before asserting, so a failure cannot leave this one
    // installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(debugLines.isEmpty()) << debugLines.join('|').toStdString();
}

TEST(VYKFontComboBox, ListsTheDataFolderFontsOnceEach)
{
    LetteringTest::InAppFolder appFolder;
    // Collecting twice gives the same list, so no font is added again on the second call.
    const QStringList first = ZEL::Trelsim::VYKFontComboBox::collectFonts();
    const QStringList again = ZEL::Trelsim::VYKFontComboBox::collectFonts();
    EXPECT_EQ(first, again);
    int dataFonts = 0;
    // Each data font that loads gives a non-empty family list; six must load.
    for (const QString& name : ZEL::Trelsim::VYKFontComboBox::dataFontNames())
        dataFonts += !ZEL::Trelsim::VYKFontComboBox::loadDataFont(name).isEmpty();
    // The six stand-in fonts are copied by the build.
    EXPECT_EQ(dataFonts, 6);
    EXPECT_GE(first.size(), 6);

    ZEL::Trelsim::VYKFontComboBox box;
    // The box lists exactly the collected fonts and starts on the first.
    EXPECT_EQ(box.count(), first.size());
    EXPECT_EQ(box.currentFont().family(), box.itemText(0));
}

TEST(VYKFontComboBox, WithoutDataFontsOnlyTheInstalledPreferredFamiliesAreListed)
{
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    // An empty folder has no data fonts, leaving only the preferred families installed on this
    // system, in their preferred order.
    QDir::setCurrent(empty.path());
    const QStringList fonts = ZEL::Trelsim::VYKFontComboBox::collectFonts();
    QStringList installed;
    const QStringList families = QFontDatabase().families();
    for (const QString& f : ZEL::Trelsim::VYKFontComboBox::preferredFamilies())
        if (families.contains(f, Qt::CaseSensitive))
            installed << f;
    EXPECT_EQ(fonts, installed);
    // With no fonts at all the box is empty, yet OK still builds a mesh.
    if (fonts.isEmpty()) {
        // An empty box: the text is drawn in the default font all the same.
        InputTextDialog d;
        EXPECT_EQ(d.findChild<ZEL::Trelsim::VYKFontComboBox*>()->count(), 0);
        child<QTextEdit>(d, "textField")->setPlainText(QStringLiteral("I"));
        d.slotOkButtonPressed();
        ZEL::OMesh mesh;
        EXPECT_TRUE(d.copyResultTo(mesh));
        EXPECT_GT(mesh.n_faces(), 0u);
    }
    // The working folder is restored for later tests.
    QDir::setCurrent(previous);
}

// The slicer's refusal of a setting's value, told in the settings dialogs'
// terms and the program's language.

#include "app/print/SlicerRefusal.h"
#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "tests/support/SettingsReset.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void initTranslation()
{
    // Registers the translation resource compiled into the test, so the translator can load the
    // .qm file from its ":/translation" path.
    Q_INIT_RESOURCE(tarvo_translation);
}

namespace {

// resetSettings gives each test the default setting values. wording reads current values, such as
// bottom_thickness and platform_adhesion, to choose which label to name. TearDown deletes the
// store again.
class SlicerRefusalWording : public ::testing::Test {
protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { delete Config::instance(); }
};

}  // namespace

TEST_F(SlicerRefusalWording, NamesTheSettingWithItsLabelAndUnit)
{
    // Each case pairs the slicer's exact text with the sentence the user should see.
    struct Case {
        const char* slicer;
        const char* user;
    };
    // Micrometre values are divided by 1000 for the millimetre label: 50000 becomes 50 mm and the
    // range 10 to 10000 becomes 0.01 to 10. For posx the slicer holds half the bed, so 1000001 is
    // doubled to 2000.002 mm. Unit-less counts like "layers" and "lines" are dropped. Texts that
    // name no setting the tab sends come back unchanged, without the added full stop.
    const Case cases[] = {
        // Micrometres shown as the millimetres of the label.
        {"setting \"layerThickness\" is 50000, outside what a printer can do (10 to 10000 "
         "micrometres)",
         "Layer height (mm) is 50 mm, outside what a printer can do (0.01 to 10 mm)."},
        {"setting \"layerThickness\" is 9.9999999, outside what a printer can do (10 to 10000 "
         "micrometres)",
         "Layer height (mm) is 0.0099999999 mm, outside what a printer can do (0.01 to 10 mm)."},
        {"setting \"printSpeed\" is 1000.000001, outside what a printer can do (1 to 1000 mm/s)",
         "Print speed (mm/s) is 1000.000001 mm/s, outside what a printer can do (1 to 1000 "
         "mm/s)."},
        // A value that hands the setting to another one.
        {"setting \"infillSpeed\" is 2000, outside what a printer can do (0 for the print speed, "
         "or 1 to 1000 mm/s)",
         "Infill speed (mm/s) is 2000 mm/s, outside what a printer can do (0 for the print speed, "
         "or 1 to 1000 mm/s)."},
        {"setting \"raftBaseThickness\" is 1, outside what a printer can do (0 for no raft, or 10 "
         "to 10000 micrometres)",
         "Base thickness (mm) is 0.001 mm, outside what a printer can do (0 for no raft, or 0.01 "
         "to 10 mm)."},
        {"setting \"filamentFlow\" is 0, outside what a printer can do (above 0 to 1000 %)",
         "Flow (%) is 0 %, outside what a printer can do (above 0 to 1000 %)."},
        // A bound that is the bed's size.
        {"setting \"skirtDistance\" is 500000, outside what a printer can do (0 to 160000 "
         "micrometres, the size of the bed)",
         "Start distance (mm) is 500 mm, outside what a printer can do (0 to 160 mm, the size of "
         "the bed)."},
        // The slicer takes half the bed; the dialog shows the whole.
        {"setting \"posx\" is 1000001, outside what a printer can do (1 to 1000000 micrometres)",
         "Maximum width (mm) is 2000.002 mm, outside what a printer can do (0.002 to 2000 mm)."},
        // A label without a unit.
        {"setting \"raftSurfaceLayers\" is 301, outside what a printer can do (0 to 300 layers)",
         "Surface layers is 301, outside what a printer can do (0 to 300)."},
        // Worked out from two settings.
        {"setting \"insetCount\" is 2002, outside what a printer can do (0 to 300 lines)",
         "The number of wall lines, worked out from Shell thickness (mm) and Nozzle size (mm), is "
         "2002, outside what a printer can do (0 to 300)."},
        {"setting \"extrusionWidth\" is 20000, outside what a printer can do (50 to 10000 "
         "micrometres)",
         "The line width, worked out from Shell thickness (mm) and Nozzle size (mm), is 20 mm, "
         "outside what a printer can do (0.05 to 10 mm)."},
        // Not a refusal of a setting the tab sends: the slicer's own words.
        {"setting \"extruderOffset[1].X\" is 5, outside what a printer can do (0 to 1 micrometres)",
         "setting \"extruderOffset[1].X\" is 5, outside what a printer can do (0 to 1 "
         "micrometres)"},
        {"cannot map setting \"colour\"", "cannot map setting \"colour\""},
        {"input file /tmp/Slicing.stl holds no triangle",
         "input file /tmp/Slicing.stl holds no triangle"},
    };
    // wording is called with a QString built from UTF-8, the same way the expected text is built,
    // so the comparison is of whole strings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slicer);
        EXPECT_EQ(SlicerRefusal::wording(QString::fromUtf8(c.slicer)), QString::fromUtf8(c.user));
    }
}

// The slicer's refusals of the model and its reports of a run it could not
// finish, as it writes them, in the user's words, with the label of any
// setting to change.
TEST_F(SlicerRefusalWording, TellsRefusalsOfTheModelAndOfTheRun)
{
    struct Case {
        const char* slicer;
        const char* user;
    };
    // Refusals of the model gain a capital letter and a full stop. A quoted key such as
    // "layerThickness" becomes its label. A message that ends in a system's error text, like
    // "Permission denied" or "[ERROR] no extruder", gets no full stop. The file paths hold %1 and
    // %2, the markers QString::arg fills, and must come out verbatim. For the machine height from
    // the environment, 3000000 micrometres becomes 3000 mm, -5000 becomes -5 mm, and the range 1
    // to 2000000 becomes 0.001 to 2000 mm.
    const Case cases[] = {
        // A 450 mm model at 0.01 mm layers on a 500 mm printer.
        {"the model is 450 mm high: at layers of 0.01 mm that makes 45000 layers, more than the "
         "40000 of the tallest printer (2000 mm) at 0.05 mm; set a larger \"layerThickness\"",
         "The model is 450 mm high: at layers of 0.01 mm that makes 45000 layers, more than the "
         "40000 of the tallest printer (2000 mm) at 0.05 mm. Set a larger Layer height (mm)."},
        {"the model is 170.5 x 20 mm, larger than the printer's bed (160 x 160 mm)",
         "The model is 170.5 x 20 mm, larger than the printer's bed (160 x 160 mm)."},
        {"the model is 151 mm high, higher than the printer can build (150 mm)",
         "The model is 151 mm high, higher than the printer can build (150 mm)."},
        {"the model is flat (0 mm high): it gives no layer to print",
         "The model is flat (0 mm high): it gives no layer to print."},
        {"cutting off 25 mm at the bottom leaves nothing of the 20 mm high model: no layer to "
         "print",
         "Cut off object bottom (mm) cuts 25 mm off the bottom, which leaves nothing of the 20 mm "
         "high model: no layer to print."},
        {"the model is 0.1 mm high, less than half the first layer (0.3 mm): no layer to print",
         "The model is 0.1 mm high, less than half the first layer (0.3 mm): no layer to print."},
        {"the slicer engine made no layer of the 20 mm high model",
         "The slicer made no layer of the 20 mm high model."},
        {"slicer engine stopped: still running after its time bound of 600 s "
         "(TARVO_SLICER_TIME_LIMIT_S sets it)",
         "The slicer was stopped: it was still running after its time limit of 600 s "
         "(TARVO_SLICER_TIME_LIMIT_S sets it)."},
        {"slicer engine stopped: its G-code passed its bound of 512 MiB (TARVO_SLICER_OUTPUT_MB "
         "sets it)",
         "The slicer was stopped: its G-code passed its limit of 512 MiB (TARVO_SLICER_OUTPUT_MB "
         "sets it)."},
        {"slicer engine stopped: out of memory (over its bound of 4096 MiB; TARVO_SLICER_MEMORY_MB "
         "sets it)",
         "The slicer was stopped: it ran out of memory (over its limit of 4096 MiB; "
         "TARVO_SLICER_MEMORY_MB sets it)."},
        {"slicer engine not found: /opt/engine/bin/slice",
         "The slicer engine /opt/engine/bin/slice was not found."},
        {"printer definition missing: /usr/share/defs/printer.def.json",
         "The printer definition /usr/share/defs/printer.def.json is missing."},
        {"cannot start the slicer engine: Permission denied",
         "The slicer engine could not be started: Permission denied"},
        {"slicer engine was stopped by signal 11", "The slicer engine was stopped by signal 11."},
        {"slicing failed (engine exit 3)", "The slicer engine failed (exit code 3)."},
        {"slicing failed (engine exit 3): [ERROR] no extruder",
         "The slicer engine failed (exit code 3): [ERROR] no extruder"},
        {"slicer engine wrote no G-code", "The slicer engine wrote no G-code."},
        // A folder's name with a marker of its own keeps it.
        {"cannot write beside /home/u/100%1 sure/Slicing.gcode: No space left on device",
         "The G-code could not be written beside /home/u/100%1 sure/Slicing.gcode: No space left "
         "on device"},
        {"cannot write /home/u/a: b %2/Slicing.gcode: Is a directory",
         "The G-code could not be written to /home/u/a: b %2/Slicing.gcode: Is a directory"},
        // The printer's height, which reaches the slicer in its environment.
        {"TARVO_SLICER_MACHINE_HEIGHT is \"3000000\", not a whole number from 1 to 2000000 "
         "(micrometres)",
         "Maximum height (mm) is 3000 mm, outside what a printer can do (0.001 to 2000 mm)."},
        {"TARVO_SLICER_MACHINE_HEIGHT is \"-5000\", not a whole number from 1 to 2000000 "
         "(micrometres)",
         "Maximum height (mm) is -5 mm, outside what a printer can do (0.001 to 2000 mm)."},
        // What only a fault of the print tab's own makes: the slicer's words.
        {"TARVO_SLICER_MEMORY_MB is \"x\", not a whole number from 1 to 1048576 (MiB)",
         "TARVO_SLICER_MEMORY_MB is \"x\", not a whole number from 1 to 1048576 (MiB)"},
        {"only STL files can be sliced: /tmp/a.obj", "only STL files can be sliced: /tmp/a.obj"},
        {"unknown option -x", "unknown option -x"},
    };
    // A mismatch prints the slicer's text through SCOPED_TRACE, so a failing case is easy to find
    // in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slicer);
        EXPECT_EQ(SlicerRefusal::wording(QString::fromUtf8(c.slicer)), QString::fromUtf8(c.user));
    }
}

// The initial layer's thickness comes from the layer height when it has
// none of its own, and the skirt's lines are the brim's with a brim.
TEST_F(SlicerRefusalWording, NamesTheSettingTheValueCameFrom)
{
    // With the default, non-zero bottom_thickness, the value is reported under the initial layer's
    // own label, converted from 20000 micrometres to 20 mm.
    const QString initial = "setting \"initialLayerThickness\" is 20000, outside what a printer "
                            "can do (10 to 10000 micrometres)";
    EXPECT_TRUE(
        SlicerRefusal::wording(initial).startsWith("Initial layer thickness (mm) is 20 mm"));
    // A bottom_thickness of 0 makes the same refusal name Layer height instead.
    Config::getSetting("bottom_thickness")->setFloat(0);
    EXPECT_TRUE(SlicerRefusal::wording(initial).startsWith("Layer height (mm) is 20 mm"));

    const QString lines = "setting \"skirtLineCount\" is 400, outside what a printer can do (0 to "
                          "300 lines)";
    EXPECT_TRUE(SlicerRefusal::wording(lines).startsWith("Line count is 400"));
    // With the brim chosen, the same skirt line count is reported under the brim's label.
    Config::getSetting("platform_adhesion")->setIndex(1);  // Brim
    EXPECT_TRUE(SlicerRefusal::wording(lines).startsWith("Brim line amount is 400"));
}

// In the program's language, with the label and unit as the Chinese
// settings dialog shows them.
TEST(SlicerRefusalChinese, TellsTheUserInChinese)
{
    // Must run before the load below, or the ":/translation" path does not exist.
    initTranslation();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translation/tarvo_chs.qm")));
    // Installing the translator makes wording's translated strings come out in Chinese. It is
    // removed at the end so other tests in the same process see English.
    QCoreApplication::installTranslator(&translator);
    // This test has no fixture, so it creates and fills the store itself and deletes it before
    // removing the translator.
    Config::instance();
    Config::initSettings();
    EXPECT_EQ(SlicerRefusal::wording("setting \"layerThickness\" is 50000, outside what a printer "
                                     "can do (10 to 10000 micrometres)"),
              QString::fromUtf8("层高 (mm)为 50 mm，超出了打印机能做到的范围（0.01 至 10 mm）。"));
    // The unit "seconds" is shown as the Chinese dialog's unit, both in the label and after each
    // value.
    EXPECT_EQ(
        SlicerRefusal::wording("setting \"minimalLayerTime\" is 4000, outside what a "
                               "printer can do (0 to 3600 seconds)"),
        QString::fromUtf8("最短层时间 (秒)为 4000 秒，超出了打印机能做到的范围（0 至 3600 秒）。"));
    EXPECT_EQ(SlicerRefusal::wording("setting \"inset0Speed\" is 2000, outside what a printer can "
                                     "do (0 for the print speed, or 1 to 1000 mm/s)"),
              QString::fromUtf8("外壁速度 (mm/s)为 2000 mm/s，超出了打印机能做到的范围（0 "
                                "表示沿用打印速度，或 1 至 1000 mm/s）。"));
    // The worked-out wall line count names both source settings by their Chinese labels.
    EXPECT_EQ(SlicerRefusal::wording("setting \"insetCount\" is 2002, outside what a printer can "
                                     "do (0 to 300 lines)"),
              QString::fromUtf8("由外壳厚度 (mm)和喷嘴直径 (mm)得出的壁线数为 2002，"
                                "超出了打印机能做到的范围（0 至 300）。"));
    EXPECT_EQ(
        SlicerRefusal::wording(
            "the model is 450 mm high: at layers of 0.01 mm that makes 45000 layers, more than the "
            "40000 of the tallest printer (2000 mm) at 0.05 mm; set a larger \"layerThickness\""),
        QString::fromUtf8("模型高 450 mm：层高 0.01 mm 时共 45000 层，超过了最高的打印机"
                          "（2000 mm）以 0.05 mm 层高打印的 40000 层。请把层高 (mm)设得更大。"));
    // A machine height of 0 micrometres is reported as 0 mm under the Maximum height label, in
    // Chinese.
    EXPECT_EQ(SlicerRefusal::wording("TARVO_SLICER_MACHINE_HEIGHT is \"0\", not a whole number "
                                     "from 1 to 2000000 (micrometres)"),
              QString::fromUtf8("最大高度 (mm)为 0 mm，超出了打印机能做到的范围（0.001 至 2000 "
                                "mm）。"));
    delete Config::instance();
    QCoreApplication::removeTranslator(&translator);
}

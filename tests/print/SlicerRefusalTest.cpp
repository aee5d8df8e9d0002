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
    Q_INIT_RESOURCE(tarvo_translation);
}

namespace {

class SlicerRefusalWording : public ::testing::Test {
protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { delete Config::instance(); }
};

}  // namespace

TEST_F(SlicerRefusalWording, NamesTheSettingWithItsLabelAndUnit)
{
    struct Case {
        const char* slicer;
        const char* user;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slicer);
        EXPECT_EQ(SlicerRefusal::wording(QString::fromUtf8(c.slicer)), QString::fromUtf8(c.user));
    }
}

// The initial layer's thickness comes from the layer height when it has
// none of its own, and the skirt's lines are the brim's with a brim.
TEST_F(SlicerRefusalWording, NamesTheSettingTheValueCameFrom)
{
    const QString initial = "setting \"initialLayerThickness\" is 20000, outside what a printer "
                            "can do (10 to 10000 micrometres)";
    EXPECT_TRUE(
        SlicerRefusal::wording(initial).startsWith("Initial layer thickness (mm) is 20 mm"));
    Config::getSetting("bottom_thickness")->setFloat(0);
    EXPECT_TRUE(SlicerRefusal::wording(initial).startsWith("Layer height (mm) is 20 mm"));

    const QString lines = "setting \"skirtLineCount\" is 400, outside what a printer can do (0 to "
                          "300 lines)";
    EXPECT_TRUE(SlicerRefusal::wording(lines).startsWith("Line count is 400"));
    Config::getSetting("platform_adhesion")->setIndex(1);  // Brim
    EXPECT_TRUE(SlicerRefusal::wording(lines).startsWith("Brim line amount is 400"));
}

// In the program's language, with the label and unit as the Chinese
// settings dialog shows them.
TEST(SlicerRefusalChinese, TellsTheUserInChinese)
{
    initTranslation();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translation/tarvo_chs.qm")));
    QCoreApplication::installTranslator(&translator);
    Config::instance();
    Config::initSettings();
    EXPECT_EQ(SlicerRefusal::wording("setting \"layerThickness\" is 50000, outside what a printer "
                                     "can do (10 to 10000 micrometres)"),
              QString::fromUtf8("层高 (mm)为 50 mm，超出了打印机能做到的范围（0.01 至 10 mm）。"));
    EXPECT_EQ(
        SlicerRefusal::wording("setting \"minimalLayerTime\" is 4000, outside what a "
                               "printer can do (0 to 3600 seconds)"),
        QString::fromUtf8("最短层时间 (秒)为 4000 秒，超出了打印机能做到的范围（0 至 3600 秒）。"));
    EXPECT_EQ(SlicerRefusal::wording("setting \"inset0Speed\" is 2000, outside what a printer can "
                                     "do (0 for the print speed, or 1 to 1000 mm/s)"),
              QString::fromUtf8("外壁速度 (mm/s)为 2000 mm/s，超出了打印机能做到的范围（0 "
                                "表示沿用打印速度，或 1 至 1000 mm/s）。"));
    EXPECT_EQ(SlicerRefusal::wording("setting \"insetCount\" is 2002, outside what a printer can "
                                     "do (0 to 300 lines)"),
              QString::fromUtf8("由外壳厚度 (mm)和喷嘴直径 (mm)得出的壁线数为 2002，"
                                "超出了打印机能做到的范围（0 至 300）。"));
    delete Config::instance();
    QCoreApplication::removeTranslator(&translator);
}

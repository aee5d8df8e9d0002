// What the adapter says when it refuses: every value and bound exactly as
// it is, and models that need more layers than any printer builds.

#include "tools/slicer/ExactNumber.h"
#include "tools/slicer/ModelFit.h"
#include "tools/slicer/SettingMapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace ZEL::Slicer;

TEST(SlicerExactNumber, WritesTheShortestTextThatReadsBackExactly)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1000001, "1000001"},
        {1e6, "1000000"},
        {2e6, "2000000"},
        {205001, "205001"},
        {205.001, "205.001"},
        {0.99, "0.99"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1, "-1"},
        {0, "0"},
        {-0.0, "0"},
        {123456789012, "123456789012"},
        {0.000001, "0.000001"},
        {2000.0040283203125, "2000.0040283203125"},
        // Too large or small for plain digits in 24 characters, or past
        // 2^53, where plain digits would spell out the binary value.
        {1e-300, "1e-300"},
        {1e23, "1e+23"},
        {9007199254740992.0, "9.007199254740992e+15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exactNumber(c.value), c.text);
    }
    // Any finite number reads back as itself.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> exponent(-320, 320);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    for (int i = 0; i < 10000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        if (!std::isfinite(v))
            continue;
        const std::string text = exactNumber(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
}

// Each refusal names the setting, its value and its bounds without rounding
// any of them: a bed of 1000001 micrometres is not "1e+06", and a value just
// past its bound does not read as the bound itself.
TEST(SlicerRefusal, SettingRefusalsShowTheValueAndItsBoundExactly)
{
    struct Case {
        SettingList settings;
        const char* message;
    };
    const Case cases[] = {
        {{{"posx", "1000001"}},
         "setting \"posx\" is 1000001, outside what a printer can do (1 to 1000000 micrometres)"},
        {{{"posy", "1e7"}},
         "setting \"posy\" is 10000000, outside what a printer can do (1 to 1000000 micrometres)"},
        {{{"machineHeight", "2000000.5"}},
         "setting \"machineHeight\" is 2000000.5, outside what a printer can do (1 to 2000000 "
         "micrometres)"},
        {{{"layerThickness", "9.9999999"}},
         "setting \"layerThickness\" is 9.9999999, outside what a printer can do (10 to 10000 "
         "micrometres)"},
        {{{"printSpeed", "1e-300"}},
         "setting \"printSpeed\" is 1e-300, outside what a printer can do (1 to 1000 mm/s)"},
        {{{"printSpeed", "1000.000001"}},
         "setting \"printSpeed\" is 1000.000001, outside what a printer can do (1 to 1000 mm/s)"},
        {{{"insetCount", "1e23"}},
         "setting \"insetCount\" is 1e+23, outside what a printer can do (0 to 300 lines)"},
        {{{"filamentFlow", "0"}},
         "setting \"filamentFlow\" is 0, outside what a printer can do (above 0 to 1000 %)"},
        {{{"infillSpeed", "0.999999"}},
         "setting \"infillSpeed\" is 0.999999, outside what a printer can do (0 for the print "
         "speed, or 1 to 1000 mm/s)"},
        {{{"sparseInfillLineDistance", "-1.5"}},
         "setting \"sparseInfillLineDistance\" is -1.5, outside what a printer can do (-1 to 0 "
         "for no infill, or 50 to 205000 micrometres, the size of the bed)"},
        // A bound by the bed follows a bed of any size exactly.
        {{{"posx", "102500.5"}, {"skirtDistance", "205001.25"}},
         "setting \"skirtDistance\" is 205001.25, outside what a printer can do (0 to 205001 "
         "micrometres, the size of the bed)"},
        {{{"skirtMinLength", "10000001"}},
         "setting \"skirtMinLength\" is 10000001, outside what a printer can do (0 to 10000000 "
         "micrometres)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.back().first + "=" + c.settings.back().second);
        EngineSettings out;
        std::string error;
        EXPECT_FALSE(mapSettings(c.settings, out, error));
        EXPECT_EQ(error, c.message);
    }
}

namespace {

// A model of the given extent (mm) standing on the bed.
StlSurvey model(double width, double depth, double height)
{
    StlSurvey mesh;
    mesh.triangles = 12;
    mesh.width = width;
    mesh.depth = depth;
    mesh.maxZ = height;
    return mesh;
}

}  // namespace

// A model is refused when it does not fit the printer, or needs more layers
// than the tallest printer builds at 0.05 mm (40000): every model up to 2 m
// high at 0.05 mm layers or more is taken, thinner layers on lower models
// too; a tall model at layers of micrometres is not.
TEST(SlicerModelFit, ModelsBeyondThePrinterOrItsLayersAreRefused)
{
    struct Case {
        const char* what;
        SettingList settings;
        StlSurvey mesh;
        const char* message;  // empty: fits
    };
    const char* layerAdvice = " of the tallest printer (2000 mm) at 0.05 mm; set a larger "
                              "\"layerThickness\"";
    const std::string tower = std::string("the model is 1900 mm high: at layers of 0.01 mm that "
                                          "makes 189971 layers, more than the 40000")
                              + layerAdvice;
    const std::string thinner = std::string("the model is 2000 mm high: at layers of 0.049 mm "
                                            "that makes 40812 layers, more than the 40000")
                                + layerAdvice;
    const Case cases[] = {
        {"a cube on the default bed", {}, model(20, 20, 20), ""},
        {"the finest print of the print tab",
         {{"layerThickness", "10"}, {"initialLayerThickness", "10"}},
         model(4, 4, 1),
         ""},
        // Rounded to six digits, model and bed would both read 2000 mm.
        {"a hair wider than a bed of 1999.999 mm",
         {{"posx", "999999.5"}, {"posy", "999999.5"}},
         model(2000.0003, 10, 10),
         "the model is 2000.0003 x 10 mm, larger than the printer's bed (1999.999 x 1999.999 "
         "mm)"},
        {"float dust over a bed of 1999.999 mm",
         {{"posx", "999999.5"}, {"posy", "999999.5"}},
         model(1999.9995, 1999.9995, 10),
         ""},
        {"higher than a printer of 150.0005 mm",
         {{"machineHeight", "150000.5"}},
         model(20, 20, 150.002),
         "the model is 150.002 mm high, higher than the printer can build (150.0005 mm)"},
        // The layers: 2 m at 0.05 mm is the most there are.
        {"2 m at 0.05 mm",
         {{"layerThickness", "50"}, {"initialLayerThickness", "50"}},
         model(20, 20, 2000),
         ""},
        {"2 m at 0.05 mm on a 0.3 mm first layer",
         {{"layerThickness", "50"}},
         model(20, 20, 2000),
         ""},
        {"2 m at 0.049 mm", {{"layerThickness", "49"}}, model(20, 20, 2000), thinner.c_str()},
        // Exactly 40000 layers, though the division gives 39999.00000000001
        // after the first.
        {"2039.999 mm at 0.051 mm",
         {{"layerThickness", "51"}, {"initialLayerThickness", "50"}},
         model(20, 20, 2039.999),
         ""},
        {"0.4 m at 0.01 mm",
         {{"layerThickness", "10"}, {"initialLayerThickness", "10"}},
         model(20, 20, 400),
         ""},
        {"1.9 m at 0.01 mm", {{"layerThickness", "10"}}, model(20, 20, 1900), tower.c_str()},
        // What is cut off the bottom is not printed.
        {"2.1 m with 0.1 m cut off at 0.05 mm",
         {{"layerThickness", "50"}, {"initialLayerThickness", "50"}, {"objectSink", "100000"}},
         model(20, 20, 2100),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineSettings settings;
        std::string error;
        ASSERT_TRUE(mapSettings(c.settings, settings, error)) << error;
        EXPECT_EQ(whyModelDoesNotFit(c.mesh, settings), c.message);
    }
}

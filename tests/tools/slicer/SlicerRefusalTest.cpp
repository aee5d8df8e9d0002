// What the adapter says when it refuses: every value and bound exactly as
// it is.

#include "tools/slicer/ExactNumber.h"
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

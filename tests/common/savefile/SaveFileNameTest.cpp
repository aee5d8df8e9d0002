#include "common/savefile/SaveFileName.h"

#include <gtest/gtest.h>

using namespace ZEL;

TEST(SaveFileNameTest, ChosenFilterGivesItsSuffixToANameWithoutOne)
{
    struct Case {
        const char* name;
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/export_all", "STL Files (*.stl)", "/tmp/export_all.stl"},
        {"/tmp/export_all", "TVM Files (*.tvm)", "/tmp/export_all.tvm"},
        {"/tmp/mytest", "GCode Files (*.gcode)", "/tmp/mytest.gcode"},
        {"/tmp/sheet", "svg Files (*.svg)", "/tmp/sheet.svg"},
        {"/tmp/vase", "(*.stl)", "/tmp/vase.stl"},
        // The first pattern of a filter with several.
        {"/tmp/pic", "Pictures (*.png *.jpg)", "/tmp/pic.png"},
        // A folder with a dot does not count as the name's suffix.
        {"/home/a.b/export", "OBJ Files (*.obj)", "/home/a.b/export.obj"},
        // A trailing dot takes the suffix without a second one.
        {"/tmp/export.", "STL Files (*.stl)", "/tmp/export.stl"},
        // A name with a suffix is kept, whatever the filter.
        {"/tmp/export.stl", "STL Files (*.stl)", "/tmp/export.stl"},
        {"/tmp/export.obj", "STL Files (*.stl)", "/tmp/export.obj"},
        {"/tmp/model.STL", "STL Files (*.stl)", "/tmp/model.STL"},
        // No suffix to give.
        {"/tmp/export", "All files (*)", "/tmp/export"},
        {"/tmp/export", "", "/tmp/export"},
        {"", "STL Files (*.stl)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " | " + c.filter);
        EXPECT_EQ(withFilterSuffix(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected));
    }
}

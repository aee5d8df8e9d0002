// A print setting the adapter refuses, from the print tab's own command line
// to the words the tab shows: the setting's label and the unit of its
// dialog, whatever name and unit the adapter took the value under.

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/SlicerRefusal.h"
#include "tools/slicer/SettingMapper.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZEL::Slicer;

namespace {

// What the adapter refuses in the tab's current arguments; empty when it
// takes them.
QString refusal()
{
    SettingList legacy;
    for (const QString& argument : Config::slicerArguments()) {
        const QString pair = argument.mid(3);  // "-s name=value"
        const int at = pair.indexOf('=');
        legacy.emplace_back(pair.left(at).toStdString(), pair.mid(at + 1).toStdString());
    }
    EngineSettings out;
    std::string error;
    return mapSettings(legacy, out, error) ? QString() : QString::fromStdString(error);
}

}  // namespace

TEST(SlicerRefusalFromTheTab, EachRefusedSettingIsNamedAsItsDialogShowsIt)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* told;
    };
    auto number
        = [](const char* key, float v) { return [=] { Config::getSetting(key)->setFloat(v); }; };
    const Case cases[] = {
        {"a 50 mm layer", number("layer_height", 50),
         "Layer height (mm) is 50 mm, outside what a printer can do (0.01 to 10 mm)."},
        {"a fast print", number("print_speed", 2000),
         "Print speed (mm/s) is 2000 mm/s, outside what a printer can do (1 to 1000 mm/s)."},
        {"a fast inner shell", number("insetx_speed", 1500),
         "Inner shell speed (mm/s) is 1500 mm/s, outside what a printer can do (0 for the print "
         "speed, or 1 to 1000 mm/s)."},
        {"a long retraction", number("retraction_amount", 200),
         "Distance (mm) is 200 mm, outside what a printer can do (0 to 100 mm)."},
        {"a skirt off the bed", number("skirt_gap", 500),
         "Start distance (mm) is 500 mm, outside what a printer can do (0 to 160 mm, the size of "
         "the bed)."},
        {"a 5 m bed", number("machine_width", 5000),
         "Maximum width (mm) is 5000 mm, outside what a printer can do (0.002 to 2000 mm)."},
        {"walls of a fine nozzle",
         [] {
             Config::getSetting("wall_thickness")->setFloat(200);
             Config::getSetting("nozzle_size")->setFloat(0.1f);
         },
         "The number of wall lines, worked out from Shell thickness (mm) and Nozzle size (mm), is "
         "2002, outside what a printer can do (0 to 300)."},
        {"a raft a micrometre thick",
         [] {
             Config::getSetting("platform_adhesion")->setIndex(2);  // Raft
             Config::getSetting("raft_base_thickness")->setFloat(0.001f);
         },
         "Base thickness (mm) is 0.001 mm, outside what a printer can do (0 for no raft, or 0.01 "
         "to 10 mm)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config::instance();
        Config::initSettings();
        c.set();
        const QString refused = refusal();
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_EQ(SlicerRefusal::wording(refused), QString::fromUtf8(c.told))
            << refused.toStdString();
        delete Config::instance();
    }
}

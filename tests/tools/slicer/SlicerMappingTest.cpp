// The adapter's pure parts: reading the legacy command line, mapping the
// legacy settings to the engine's, and turning engine output into the
// legacy progress lines.

#include "tools/slicer/LegacyCommandLine.h"
#include "tools/slicer/ProgressTranslator.h"
#include "tools/slicer/SettingMapper.h"

#include <gtest/gtest.h>

#include <map>

using namespace ZEL::Slicer;

namespace {

// Flattens a setting list into a key-to-value map. A duplicate key keeps its later value, so the
// tests read what would end up in effect.
std::map<std::string, std::string> asMap(const SettingList& list)
{
    std::map<std::string, std::string> m;
    for (const auto& [k, v] : list)
        m[k] = v;  // the last one wins, as in the engine
    return m;
}

// Maps the legacy settings and returns only the global group. A failed mapping fails the test
// through EXPECT but still returns whatever reached out.global.
std::map<std::string, std::string> mapped(const SettingList& legacy)
{
    EngineSettings out;
    std::string error;
    EXPECT_TRUE(mapSettings(legacy, out, error)) << error;
    return asMap(out.global);
}

}  // namespace

// Covers the three ways -s can carry a pair: as the next argument, after a space in the same
// argument, and joined to the flag. The output path keeps its spaces and quotes, and the last bare
// argument becomes the single input.
TEST(SlicerCommandLine, ReadsTheLegacyForms)
{
    LegacyCommandLine line;
    std::string error;
    ASSERT_TRUE(line.parse({"-v", "-p", "-s", "layerThickness=200", "-s insetCount=3",
                            "-sstartCode=;", "-o", "/tmp/a b/\"x\".gcode", "/tmp/a b/in.stl"},
                           error))
        << error;
    EXPECT_TRUE(line.verbose);
    EXPECT_TRUE(line.progress);
    ASSERT_EQ(line.settings.size(), 3u);
    EXPECT_EQ(line.settings[0], std::make_pair(std::string("layerThickness"), std::string("200")));
    EXPECT_EQ(line.settings[1], std::make_pair(std::string("insetCount"), std::string("3")));
    EXPECT_EQ(line.settings[2], std::make_pair(std::string("startCode"), std::string(";")));
    EXPECT_EQ(line.output, "/tmp/a b/\"x\".gcode");
    ASSERT_EQ(line.inputs.size(), 1u);
    EXPECT_EQ(line.inputs[0], "/tmp/a b/in.stl");
}

// The last two entries are otherwise complete lines, so their refusal comes only from the pair
// without "=" and the unknown flag.
TEST(SlicerCommandLine, RefusesIncompleteLines)
{
    const std::vector<std::vector<std::string>> bad = {
        {"in.stl"},                         // no output
        {"-o", "out.gcode"},                // no input
        {"-o"},                             // -o without a file
        {"-s"},                             // -s without a pair
        {"-s", "novalue", "-o", "o", "i"},  // pair without "="
        {"-x", "-o", "o", "i"},             // unknown option
    };
    for (const auto& args : bad) {
        LegacyCommandLine line;
        std::string error;
        EXPECT_FALSE(line.parse(args, error));
        EXPECT_FALSE(error.empty());
        // Each error must be non-empty and hold no newline.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Legacy length values are divided by 1000 on the way to the engine; for example, layerThickness
// 200 becomes layer_height 0.2. Counts such as insetCount pass through unchanged.
TEST(SlicerSettingMap, MapsUnitsAndGroups)
{
    struct Case {
        SettingList legacy;
        std::string key;
        std::string expected;
    };
    // Worked values in the cases below: sparseInfillLineDistance 2000 with extrusionWidth 400
    // gives 400 / 2000 = 20 percent density, and -1 gives 0. posx 80000 is doubled and divided by
    // 1000 to give a 160 mm width. A nonzero skirtDistance selects skirt; a zero distance selects
    // brim with lines, or none without them. Raft thicknesses select raft. A start or end code of
    // a lone ";" becomes empty.
    const Case cases[] = {
        {{{"layerThickness", "200"}}, "layer_height", "0.2"},
        {{{"layerThickness", "300"}}, "infill_sparse_thickness", "0.3"},
        {{{"initialLayerThickness", "300"}}, "layer_height_0", "0.3"},
        {{{"insetCount", "3"}}, "wall_line_count", "3"},
        {{{"extrusionWidth", "500"}}, "wall_line_width_0", "0.5"},
        {{{"downSkinCount", "10000"}}, "bottom_layers", "10000"},
        {{{"supportAngle", "-1"}}, "support_enable", "false"},
        {{{"supportAngle", "45"}}, "support_angle", "45"},
        {{{"supportAngle", "45"}, {"supportEverywhere", "1"}}, "support_type", "everywhere"},
        {{{"supportAngle", "45"}, {"supportType", "1"}}, "support_pattern", "lines"},
        {{{"sparseInfillLineDistance", "-1"}}, "infill_sparse_density", "0"},
        {{{"sparseInfillLineDistance", "2000"}, {"extrusionWidth", "400"}},
         "infill_sparse_density", "20"},
        {{{"posx", "80000"}, {"posy", "90000"}}, "machine_width", "160"},
        {{{"posx", "80000"}, {"posy", "90000"}}, "machine_depth", "180"},
        {{{"skirtDistance", "3000"}, {"skirtLineCount", "1"}}, "adhesion_type", "skirt"},
        {{{"skirtDistance", "3000"}, {"skirtLineCount", "1"}}, "skirt_gap", "3"},
        {{{"skirtMinLength", "1.5e+06"}, {"skirtDistance", "3000"}}, "skirt_brim_minimal_length",
         "1500"},
        {{{"skirtDistance", "0"}, {"skirtLineCount", "20"}}, "adhesion_type", "brim"},
        {{{"skirtDistance", "0"}, {"skirtLineCount", "0"}}, "adhesion_type", "none"},
        {{{"raftBaseThickness", "300"}, {"raftInterfaceThickness", "200"}}, "adhesion_type",
         "raft"},
        {{{"raftBaseThickness", "300"}, {"raftInterfaceThickness", "200"}},
         "raft_base_thickness", "0.3"},
        {{{"retractionAmount", "0"}}, "retraction_enable", "false"},
        {{{"retractionAmount", "8000"}}, "retraction_amount", "8"},
        {{{"enableCombing", "0"}}, "retraction_combing", "off"},
        {{{"fixHorrible", "5"}}, "meshfix_extensive_stitching", "true"},
        {{{"spiralizeMode", "1"}}, "magic_spiralize", "true"},
        {{{"startCode", ";"}}, "machine_start_gcode", ""},
        {{{"startCode", "G28\nG1 Z5 ; a=b"}}, "machine_start_gcode", "G28\nG1 Z5 ; a=b"},
        {{{"endCode", "M84"}}, "machine_end_gcode", "M84"},
        // The model is placed as the legacy slicer placed it, wherever the
        // file has it.
        {{{"posx", "80000"}}, "center_object", "true"},
        // The largest values the print tab sends are taken.
        {{{"downSkinCount", "10000"}}, "top_bottom_thickness", "1000"},
        {{{"layerThickness", "10"}}, "layer_height", "0.01"},
        {{{"endCode", ";"}}, "machine_end_gcode", ""},
    };
    // The trace names the key and the first legacy setting, since several cases share a key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " from " + c.legacy.front().first);
        const auto m = mapped(c.legacy);
        // ASSERT ends the case before m.at could throw on a missing key.
        ASSERT_TRUE(m.count(c.key));
        EXPECT_EQ(m.at(c.key), c.expected);
    }
}

// filamentDiameter goes to the extruder group, not the global one. Its value is also kept as a
// number in millimetres: 1750 / 1000 = 1.75.
TEST(SlicerSettingMap, FilamentDiameterFollowsTheExtruder)
{
    EngineSettings out;
    std::string error;
    ASSERT_TRUE(mapSettings({{"filamentDiameter", "1750"}}, out, error));
    EXPECT_EQ(asMap(out.extruder).at("material_diameter"), "1.75");
    EXPECT_EQ(asMap(out.global).count("material_diameter"), 0u);
    EXPECT_DOUBLE_EQ(out.filamentDiameter, 1.75);
}

// The cases are an unknown name, a non-number, an empty value, a value overflowing a double, and a
// number with trailing text. Each must be refused with an error that names the setting.
TEST(SlicerSettingMap, RefusesWhatItCannotMap)
{
    const SettingList bad[] = {
        {{"noSuchSetting", "1"}},
        {{"layerThickness", "abc"}},
        {{"layerThickness", ""}},
        {{"layerThickness", "1e400"}},
        {{"layerThickness", "200x"}},
    };
    for (const auto& legacy : bad) {
        EngineSettings out;
        std::string error;
        EXPECT_FALSE(mapSettings(legacy, out, error)) << legacy.front().first;
        EXPECT_NE(error.find(legacy.front().first), std::string::npos) << error;
    }
}

// Each bound takes its edge and refuses what lies just beyond; "none" and
// "as the print speed" values of the print tab stay accepted. Speeds too
// slow to move, layers and line spacings far below any nozzle and a bed far
// beyond any printer are refused: the engine would write F0 moves or run
// without end on them.
TEST(SlicerSettingMap, BoundsTakeTheirEdgeAndRefuseBeyond)
{
    struct Case {
        const char* name;
        const char* accepted;
        const char* refused;
    };
    // Values as small as 1e-300 are refused the same way as 0, so the lower bounds are more than a
    // sign check. infillSpeed and inset0Speed accept 0 but refuse anything between 0 and 1. The
    // line distances accept -1 and refuse -2 and -1.5.
    const Case cases[] = {
        {"printSpeed", "1000", "1000.5"},
        {"printSpeed", "1", "0.99"},
        {"printSpeed", "1", "1e-300"},
        {"printSpeed", "1", "0"},
        {"moveSpeed", "1", "1e-300"},
        {"initialLayerSpeed", "1", "0.5"},
        {"retractionSpeed", "1", "1e-300"},
        {"infillSpeed", "0", "-0.01"},
        {"infillSpeed", "1", "0.5"},
        {"inset0Speed", "0", "1e-300"},
        {"minimalFeedrate", "0", "-1"},
        {"minimalFeedrate", "1", "0.5"},
        {"raftBaseSpeed", "1", "1e-300"},
        {"filamentFlow", "1000", "1001"},
        {"filamentFlow", "1", "0"},
        {"extrusionWidth", "10000", "10001"},
        {"extrusionWidth", "50", "49"},
        {"layerThickness", "10", "9.5"},
        {"layerThickness", "10", "1"},
        {"initialLayerThickness", "10", "1"},
        {"sparseInfillLineDistance", "50", "1"},
        {"sparseInfillLineDistance", "0", "49"},
        {"supportLineDistance", "50", "1"},
        {"raftLineSpacing", "50", "1"},
        {"raftSurfaceLineSpacing", "0", "1"},
        {"raftBaseThickness", "10", "1"},
        {"raftInterfaceLinewidth", "0", "1"},
        {"insetCount", "300", "301"},
        {"skirtLineCount", "300", "301"},
        {"downSkinCount", "10000", "1e6"},
        {"sparseInfillLineDistance", "-1", "-2"},
        {"supportLineDistance", "-1", "-1.5"},
        {"supportAngle", "-1", "91"},
        {"fanSpeedMax", "100", "101"},
        // The default bed is 205 mm on its larger side.
        {"skirtDistance", "205000", "205001"},
        {"raftMargin", "0", "1e9"},
        {"machineHeight", "250000", "0"},
        // The largest printer is 2 m on every side.
        {"posx", "1e6", "1e7"},
        {"posy", "1e6", "1000001"},
        {"machineHeight", "2e6", "2.1e6"},
    };
    // One EngineSettings is reused: the accepted value must map, then the refused one must fail,
    // with the setting's name in quotes in the error.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.accepted + " / " + c.refused);
        EngineSettings out;
        std::string error;
        EXPECT_TRUE(mapSettings({{c.name, c.accepted}}, out, error)) << error;
        EXPECT_FALSE(mapSettings({{c.name, c.refused}}, out, error));
        EXPECT_NE(error.find(std::string("\"") + c.name + "\""), std::string::npos) << error;
    }
    // A bound by the bed follows the bed given, before or after.
    EngineSettings out;
    std::string error;
    // posx 200000 gives a 400 mm side, so skirtDistance 300000 fits even though the bed is given
    // after it. With the default 205 mm bed, the same value would be beyond the bound.
    EXPECT_TRUE(mapSettings({{"skirtDistance", "300000"}, {"posx", "200000"}}, out, error))
        << error;
    // posx and posy of 50000 make a 100 x 100 mm bed, so 100001 lies just beyond it.
    EXPECT_FALSE(mapSettings({{"posx", "50000"}, {"posy", "50000"}, {"skirtDistance", "100001"}},
                             out, error));
    // A refusal names what the value may be, its "off" value included.
    EXPECT_FALSE(mapSettings({{"infillSpeed", "0.5"}}, out, error));
    // The refusal of 0.5 must spell out both the 0 value and the range.
    EXPECT_NE(error.find("0 for the print speed, or 1 to 1000 mm/s"), std::string::npos) << error;
}

TEST(SlicerProgress, EngineLinesBecomeLegacyLinesInOrder)
{
    // The argument 1.75 is the filament diameter in millimetres, used to turn volume into length.
    ProgressTranslator t(1.75);
    std::vector<std::string> out;
    const char* engine[] = {
        "Starting slice...",
        "Progress:slice:1:1 \t0.018531%",
        "Progress:inset+skin:10:100 \t0.02%",  // before the layer count: no N yet
        "Progress:inset+skin:1:1 \t0.27%",
        "Layer count: 4",
        "Progress:export:1:4 \t0.45%",
        "Progress:export:1:4 \t0.45%",
        "Progress:export:4:4 \t0.99%",
        "Print time (s): 3725",
        "Print time (hr|min|s): 1h 2m 5s",
        "Filament (mm^3): 2969.8",
        ";Filament used: 1.2m",
    };
    // Each engine line may give zero or more legacy lines; finish() adds whatever remains after
    // the last input.
    for (const char* line : engine)
        for (const std::string& l : t.feed(line))
            out.push_back(l);
    for (const std::string& l : t.finish())
        out.push_back(l);
    // The inset+skin line before the layer count gives nothing. After it, 1:1 becomes inset 4:4
    // and skin 4:4. The repeated export line comes out once, and the hr|min|s and ";Filament used"
    // lines give nothing. 2969.8 mm³ over the area π × 0.875² ≈ 2.405 mm² is about 1234.8 mm,
    // reported as 1235.
    const std::vector<std::string> expected = {
        "Layer count: 4",        "Progress:inset:4:4",    "Progress:skin:4:4",
        "Progress:export:1:4",   "Progress:export:4:4",   "Print time: 3725",
        "Filament: 1235",
    };
    EXPECT_EQ(out, expected);
}

TEST(SlicerProgress, InsetAndSkinShareTheEngineStage)
{
    ProgressTranslator t(1.75);
    // The layer count has to come first: it is the N that inset and skin progress are scaled to.
    t.feed("Layer count: 10");
    std::vector<std::string> out;
    // The combined 0 to 100 range is split in halves: 0, 25 and 50 map to inset 0, 5 and 10 of 10,
    // and 75 and 100 map to skin 5 and 10. At 50 only inset 10:10 is emitted, with no skin 0.
    for (int i : {0, 25, 50, 75, 100})
        for (const std::string& l : t.feed("Progress:inset+skin:" + std::to_string(i) + ":100"))
            out.push_back(l);
    const std::vector<std::string> expected = {
        "Progress:inset:0:10", "Progress:inset:5:10",  "Progress:inset:10:10",
        "Progress:skin:5:10",  "Progress:skin:10:10",
    };
    EXPECT_EQ(out, expected);
    // Without -p only the summary lines go out.
    ProgressTranslator quiet(1.75, false);
    // The second constructor argument switches progress off; the layer count still comes back as
    // exactly one line.
    EXPECT_EQ(quiet.feed("Layer count: 10").size(), 1u);
    EXPECT_TRUE(quiet.feed("Progress:export:3:10").empty());
}

// The settings table as the slicer, the dialogs and the model view expect it:
// every key in registration order with its type, level, category, default,
// editor range and label.

#include "app/print/Config.h"
#include "app/print/Setting.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include <iterator>

namespace {

// Expected bounds of rows with no editor range, -2^31 and 2^31. They are compared with EXPECT_EQ,
// so the stored floats must equal these exactly.
constexpr float kNoMin = -2147483648.0f;
constexpr float kNoMax = 2147483648.0f;

// One row of expectations per registered setting; every field except options, defaultIndex and
// color is checked for each row.
struct ExpectedSetting {
    const char* key;
    // Compared with Setting::type, so it holds one of Setting::Bool, Int, Float, StringList or
    // Color.
    int type;
    // Level names are matched exactly as written, including "basic0" and "machine0", which
    // getSettings treats as levels of their own.
    const char* level;
    const char* category;
    float defaultNumber;  // bool 0/1, int and float the default, list the index
    // Editor range. Rows without one use kNoMin or kNoMax, e.g. fill_density runs 0 to 100, while
    // layer_height has only a minimum of 0.0001.
    float minimum;
    float maximum;
    // Compared character for character with the registered label.
    const char* label;
    // Choices of a StringList row in order; empty for all other types.
    QStringList options;
    // Index of the default choice, so options.at(defaultIndex) is the expected getString result;
    // for list rows it equals defaultNumber.
    int defaultIndex;
    // Default color of Color rows; an invalid QColor on the others, where nothing reads it.
    QColor color;
};

// Rows follow the registration order, because the test pairs allSettings().at(i) with kTable[i].
// Moving a registration without moving its row fails at that index. For example, platform_adhesion
// defaults to index 0 "None", and support to index 1 "Touching buildplate".
const ExpectedSetting kTable[] = {
    {"layer_height", Setting::Float, "basic", "Quality", 0.2f, 0.0001f, kNoMax, "Layer height (mm)", {}, 0, QColor()},
    {"wall_thickness", Setting::Float, "basic", "Quality", 0.8f, 0.0f, kNoMax, "Shell thickness (mm)", {}, 0, QColor()},
    {"retraction_enable", Setting::Bool, "basic", "Quality", 1.0f, kNoMin, kNoMax, "Enable retraction", {}, 0, QColor()},
    {"solid_layer_thickness", Setting::Float, "basic", "Fill", 0.6f, 0.0f, kNoMax, "Bottom/Top thickness (mm)", {}, 0, QColor()},
    {"fill_density", Setting::Int, "basic", "Fill", 20.0f, 0.0f, 100.0f, "Fill Density (%)", {}, 0, QColor()},
    {"filament_physical_density", Setting::Float, "advanced", "Machine", 1240.0f, 500.0f, 3000.0f, "Density (kg/m3)", {}, 0, QColor()},
    {"nozzle_size", Setting::Float, "advanced", "Machine", 0.4f, 0.1f, 10.0f, "Nozzle size (mm)", {}, 0, QColor()},
    {"print_speed", Setting::Float, "basic", "Speed and Temperature", 40.0f, 1.0f, kNoMax, "Print speed (mm/s)", {}, 0, QColor()},
    {"print_temperature", Setting::Int, "basic", "Speed and Temperature", 210.0f, 0.0f, 340.0f, "Printing temperature (C)", {}, 0, QColor()},
    {"print_bed_temperature", Setting::Int, "basic", "Speed and Temperature", 40.0f, 0.0f, 340.0f, "Bed temperature (C)", {}, 0, QColor()},
    {"wipe_tower", Setting::Bool, "basic", "Dual extrusion", 0.0f, kNoMin, kNoMax, "Wipe&prime tower", {}, 0, QColor()},
    {"wipe_tower_volume", Setting::Float, "expert", "Dual extrusion", 15.0f, kNoMin, kNoMax, "Wipe&prime tower volume per layer (mm3)", {}, 0, QColor()},
    {"ooze_shield", Setting::Bool, "basic0", "Dual extrusion", 0.0f, kNoMin, kNoMax, "Ooze shield", {}, 0, QColor()},
    {"filament_diameter", Setting::Float, "basic", "Filament", 1.75f, 1.0f, kNoMax, "Diameter (mm)", {}, 0, QColor()},
    {"filament_flow", Setting::Float, "basic", "Filament", 100.0f, 5.0f, 300.0f, "Flow (%)", {}, 0, QColor()},
    {"retraction_speed", Setting::Float, "advanced", "Retraction", 80.0f, 0.1f, kNoMax, "Speed (mm/s)", {}, 0, QColor()},
    {"retraction_amount", Setting::Float, "advanced", "Retraction", 8.0f, 0.0f, kNoMax, "Distance (mm)", {}, 0, QColor()},
    {"retraction_dual_amount", Setting::Float, "advanced", "Retraction", 16.5f, 0.0f, kNoMax, "Dual extrusion switch amount (mm)", {}, 0, QColor()},
    {"retraction_min_travel", Setting::Float, "expert", "Retraction", 1.5f, 0.0f, kNoMax, "Minimum travel (mm)", {}, 0, QColor()},
    {"retraction_combing", Setting::Bool, "expert", "Retraction", 1.0f, kNoMin, kNoMax, "Enable combing", {}, 0, QColor()},
    {"retraction_minimal_extrusion", Setting::Float, "expert", "Retraction", 0.01f, 0.0f, kNoMax, "Minimal extrusion before retracting (mm)", {}, 0, QColor()},
    {"retraction_hop", Setting::Float, "expert", "Retraction", 0.0f, 0.0f, kNoMax, "Z hop when retracting (mm)", {}, 0, QColor()},
    {"bottom_thickness", Setting::Float, "advanced", "Quality", 0.3f, 0.0f, kNoMax, "Initial layer thickness (mm)", {}, 0, QColor()},
    {"object_sink", Setting::Float, "advanced", "Quality", 0.0f, 0.0f, kNoMax, "Cut off object bottom (mm)", {}, 0, QColor()},
    {"overlap_dual", Setting::Float, "advanced", "Quality", 0.15f, kNoMin, kNoMax, "Dual extrusion overlap (mm)", {}, 0, QColor()},
    {"travel_speed", Setting::Float, "advanced", "Speed", 60.0f, 0.1f, kNoMax, "Travel speed (mm/s)", {}, 0, QColor()},
    {"bottom_layer_speed", Setting::Float, "advanced", "Speed", 20.0f, 0.1f, kNoMax, "Bottom layer speed (mm/s)", {}, 0, QColor()},
    {"infill_speed", Setting::Float, "advanced", "Speed", 0.0f, 0.0f, kNoMax, "Infill speed (mm/s)", {}, 0, QColor()},
    {"inset0_speed", Setting::Float, "advanced", "Speed", 0.0f, 0.0f, kNoMax, "Outer shell speed (mm/s)", {}, 0, QColor()},
    {"insetx_speed", Setting::Float, "advanced", "Speed", 0.0f, 0.0f, kNoMax, "Inner shell speed (mm/s)", {}, 0, QColor()},
    {"cool_min_layer_time", Setting::Float, "advanced", "Cool", 2.0f, 0.0f, kNoMax, "Minimal layer time (sec)", {}, 0, QColor()},
    {"fan_enabled", Setting::Bool, "advanced", "Cool", 1.0f, kNoMin, kNoMax, "Enable cooling fan", {}, 0, QColor()},
    {"skirt_line_count", Setting::Int, "expert", "Skirt", 1.0f, 0.0f, kNoMax, "Line count", {}, 0, QColor()},
    {"skirt_gap", Setting::Float, "expert", "Skirt", 3.0f, 0.0f, kNoMax, "Start distance (mm)", {}, 0, QColor()},
    {"skirt_minimal_length", Setting::Float, "expert", "Skirt", 150.0f, 0.0f, kNoMax, "Minimal length (mm)", {}, 0, QColor()},
    {"fan_full_height", Setting::Float, "expert", "Cool", 0.5f, 0.0f, kNoMax, "Fan full on at height (mm)", {}, 0, QColor()},
    {"fan_speed", Setting::Int, "expert", "Cool", 100.0f, 0.0f, 100.0f, "Fan speed min (%)", {}, 0, QColor()},
    {"fan_speed_max", Setting::Int, "expert", "Cool", 100.0f, 0.0f, 100.0f, "Fan speed max (%)", {}, 0, QColor()},
    {"cool_min_feedrate", Setting::Float, "expert", "Cool", 10.0f, 0.0f, kNoMax, "Minimum speed (mm/s)", {}, 0, QColor()},
    {"cool_head_lift", Setting::Bool, "expert", "Cool", 0.0f, kNoMin, kNoMax, "Cool head lift", {}, 0, QColor()},
    {"solid_top", Setting::Bool, "expert", "Infill", 1.0f, kNoMin, kNoMax, "Solid infill top", {}, 0, QColor()},
    {"solid_bottom", Setting::Bool, "expert", "Infill", 1.0f, kNoMin, kNoMax, "Solid infill bottom", {}, 0, QColor()},
    {"fill_overlap", Setting::Int, "expert", "Infill", 15.0f, 0.0f, 100.0f, "Infill overlap (%)", {}, 0, QColor()},
    {"support_xy_distance", Setting::Float, "expert", "Support", 0.7f, 0.0f, 10.0f, "Distance X/Y (mm)", {}, 0, QColor()},
    {"support_z_distance", Setting::Float, "expert", "Support", 0.15f, 0.0f, 10.0f, "Distance Z (mm)", {}, 0, QColor()},
    {"spiralize", Setting::Bool, "expert", "Spiralize", 0.0f, kNoMin, kNoMax, "Spiralize the outer contour", {}, 0, QColor()},
    {"brim_line_count", Setting::Int, "expert", "Brim", 20.0f, 1.0f, 100.0f, "Brim line amount", {}, 0, QColor()},
    {"raft_line_spacing", Setting::Float, "expert", "Raft", 1.0f, 0.0f, kNoMax, "Line spacing (mm)", {}, 0, QColor()},
    {"raft_base_thickness", Setting::Float, "expert", "Raft", 0.3f, 0.0f, kNoMax, "Base thickness (mm)", {}, 0, QColor()},
    {"raft_base_linewidth", Setting::Float, "expert", "Raft", 0.7f, 0.0f, kNoMax, "Base line width (mm)", {}, 0, QColor()},
    {"raft_interface_thickness", Setting::Float, "expert", "Raft", 0.2f, 0.0f, kNoMax, "Interface thickness (mm)", {}, 0, QColor()},
    {"raft_interface_linewidth", Setting::Float, "expert", "Raft", 0.2f, 0.0f, kNoMax, "Interface line width (mm)", {}, 0, QColor()},
    {"raft_airgap_all", Setting::Float, "expert", "Raft", 0.0f, 0.0f, kNoMax, "Airgap (mm)", {}, 0, QColor()},
    {"raft_airgap", Setting::Float, "expert", "Raft", 0.22f, 0.0f, kNoMax, "First Layer Airgap (mm)", {}, 0, QColor()},
    {"raft_surface_layers", Setting::Int, "expert", "Raft", 2.0f, 0.0f, kNoMax, "Surface layers", {}, 0, QColor()},
    {"raft_surface_thickness", Setting::Float, "expert", "Raft", 0.27f, 0.0f, kNoMax, "Surface layer thickness (mm)", {}, 0, QColor()},
    {"raft_surface_linewidth", Setting::Float, "expert", "Raft", 0.4f, 0.0f, kNoMax, "Surface layer line width (mm)", {}, 0, QColor()},
    {"fix_horrible_union_all_type_a", Setting::Bool, "expert", "Fix horrible", 1.0f, kNoMin, kNoMax, "Combine everything (Type-A)", {}, 0, QColor()},
    {"fix_horrible_union_all_type_b", Setting::Bool, "expert", "Fix horrible", 0.0f, kNoMin, kNoMax, "Combine everything (Type-B)", {}, 0, QColor()},
    {"fix_horrible_use_open_bits", Setting::Bool, "expert", "Fix horrible", 0.0f, kNoMin, kNoMax, "Keep open faces", {}, 0, QColor()},
    {"fix_horrible_extensive_stitching", Setting::Bool, "expert", "Fix horrible", 0.0f, kNoMin, kNoMax, "Extensive stitching", {}, 0, QColor()},
    {"machine_width", Setting::Float, "machine", "machine", 160.0f, kNoMin, kNoMax, "Maximum width (mm)", {}, 0, QColor()},
    {"machine_depth", Setting::Float, "machine", "machine", 160.0f, kNoMin, kNoMax, "Maximum depth (mm)", {}, 0, QColor()},
    {"machine_height", Setting::Float, "machine", "machine", 150.0f, kNoMin, kNoMax, "Maximum height (mm)", {}, 0, QColor()},
    {"extruder_amount", Setting::Int, "machine", "machine", 1.0f, 1.0f, 4.0f, "Extruder count", {}, 0, QColor()},
    {"extruder_offset_x1", Setting::Float, "machine", "machine", 0.0f, kNoMin, kNoMax, "Offset_1 X", {}, 0, QColor()},
    {"extruder_offset_y1", Setting::Float, "machine", "machine", 21.6f, kNoMin, kNoMax, "Offset_1 Y", {}, 0, QColor()},
    {"extruder_offset_x2", Setting::Float, "machine", "machine", 0.0f, kNoMin, kNoMax, "Offset_2 X", {}, 0, QColor()},
    {"extruder_offset_y2", Setting::Float, "machine", "machine", 0.0f, kNoMin, kNoMax, "Offset_2 Y", {}, 0, QColor()},
    {"extruder_offset_x3", Setting::Float, "machine", "machine", 0.0f, kNoMin, kNoMax, "Offset_3 X", {}, 0, QColor()},
    {"extruder_offset_y3", Setting::Float, "machine", "machine", 0.0f, kNoMin, kNoMax, "Offset_3 Y", {}, 0, QColor()},
    {"steps_per_e", Setting::Float, "machine0", "machine", 0.0f, kNoMin, kNoMax, "E-Steps per 1mm filament", {}, 0, QColor()},
    {"has_heated_bed", Setting::Bool, "machine", "machine", 1.0f, kNoMin, kNoMax, "Heated bed", {}, 0, QColor()},
    {"opt_len_naive", Setting::Float, "support", "Marlo Support Algorithm", 7.5f, kNoMin, kNoMax, "Simplification Length(mm)", {}, 0, QColor()},
    {"opt_len", Setting::Float, "support", "Marlo Support Algorithm", 15.0f, kNoMin, kNoMax, "Optimization Length(mm)", {}, 0, QColor()},
    {"opt_height", Setting::Float, "support", "Marlo Support Algorithm", 7.5f, kNoMin, kNoMax, "Optimization Height(mm)", {}, 0, QColor()},
    {"opt_damage_coeff", Setting::Float, "support", "Marlo Support Algorithm", 15.0f, kNoMin, kNoMax, "Damage Coefficent", {}, 0, QColor()},
    {"opt_step_1", Setting::Bool, "support", "Marlo Support Algorithm", 1.0f, kNoMin, kNoMax, "Umbels Optimization", {}, 0, QColor()},
    {"opt_step_2", Setting::Bool, "support", "Marlo Support Algorithm", 1.0f, kNoMin, kNoMax, "Nearest Base Optimization", {}, 0, QColor()},
    {"opt_generate_base", Setting::Bool, "support", "Support Structure", 1.0f, kNoMin, kNoMax, "Generate Base", {}, 0, QColor()},
    {"opt_pole_division", Setting::Int, "support", "Support Structure", 8.0f, kNoMin, kNoMax, "Pole Division", {}, 0, QColor()},
    {"opt_pole_radius", Setting::Float, "support", "Support Structure", 0.75f, kNoMin, kNoMax, "Pole Base Radius", {}, 0, QColor()},
    {"platform_adhesion", Setting::StringList, "basic", "Support", 0.0f, kNoMin, kNoMax, "Platform adhesion", {"None", "Brim", "Raft"}, 0, QColor()},
    {"support", Setting::StringList, "basic", "Support", 1.0f, kNoMin, kNoMax, "Support type", {"None", "Touching buildplate", "Everywhere"}, 1, QColor()},
    {"support_type", Setting::StringList, "basic", "Support", 1.0f, kNoMin, kNoMax, "Structure type", {"Grid", "Lines"}, 1, QColor()},
    {"support_angle", Setting::Float, "basic", "Support", 45.0f, 0.0f, 90.0f, "Overhang angle for support (deg)", {}, 0, QColor()},
    {"support_fill_rate", Setting::Int, "basic", "Support", 15.0f, 0.0f, 100.0f, "Fill amount (%)", {}, 0, QColor()},
    {"raft_margin", Setting::Float, "basic", "Raft", 5.0f, 0.0f, kNoMax, "Extra margin (mm)", {}, 0, QColor()},
    {"background_top", Setting::Color, "Colors", "Color", 0.0f, kNoMin, kNoMax, "Backgroud Top", {}, 0, QColor(0, 185, 185, 255)},
    {"background_bottom", Setting::Color, "Colors", "Color", 0.0f, kNoMin, kNoMax, "Backgroud Bottom", {}, 0, QColor(51, 51, 51, 255)},
    {"print_bed", Setting::Color, "Colors", "Color", 0.0f, kNoMin, kNoMax, "Printing Bed", {}, 0, QColor(5, 171, 231, 255)},
};

// Same setup as the G-code suite, so every test reads freshly registered defaults.
class ConfigTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
    }
    // The delete resets values between tests, since a second initSettings keeps whatever was set,
    // as SecondInitChangesNoValueAndNoOrder shows.
    void TearDown() override { delete Config::instance(); }
};

}  // namespace

// Walks every registered setting beside its table row and checks identity, metadata, range and
// default, then reads the default back through the getter matching its type.
TEST_F(ConfigTable, RegistersEverySettingInTableOrderWithItsDefaults)
{
    const QList<Setting*> all = Config::allSettings();
    // Both the table length and the literal 91 are asserted, so adding a setting needs a new row
    // and an updated count.
    ASSERT_EQ(all.size(), int(std::size(kTable)));
    ASSERT_EQ(all.size(), 91);

    for (int i = 0; i < all.size(); ++i) {
        const ExpectedSetting& e = kTable[i];
        const Setting* s = all.at(i);
        SCOPED_TRACE(e.key);
        // A key mismatch stops with ASSERT, because every later field would otherwise be compared
        // against the wrong row and fail misleadingly.
        ASSERT_EQ(s->key, QLatin1String(e.key));
        // The lookup by key must return the very object held in allSettings.
        EXPECT_EQ(Config::getSetting(QLatin1String(e.key)), s);
        EXPECT_EQ(s->type, e.type);
        EXPECT_EQ(s->level, QLatin1String(e.level));
        EXPECT_EQ(s->category, QLatin1String(e.category));
        EXPECT_EQ(s->label, QLatin1String(e.label));
        // Every registered setting has a non-empty tooltip and no children.
        EXPECT_FALSE(s->tooltip.isEmpty());
        EXPECT_TRUE(s->children.isEmpty());
        // Exact float comparison, so each row's literal must round to the same float as the
        // registered value.
        EXPECT_EQ(s->minimum, e.minimum);
        EXPECT_EQ(s->maximum, e.maximum);
        EXPECT_EQ(s->defaultNumber(), e.defaultNumber);

        // The current value starts at the default and reads back through the
        // getter of its type.
        switch (e.type) {
        // Bool defaults read back as a bool, true when the table number is above 0.5, and as the
        // int 0 or 1 through getValue.
        case Setting::Bool:
            EXPECT_EQ(Config::getBool(s->key), e.defaultNumber > 0.5f);
            EXPECT_EQ(Config::getValue(s->key), int(e.defaultNumber));
            break;
        // Int defaults read back through getInt and through getNumber, e.g. fill_density as 20 and
        // 20.0.
        case Setting::Int:
            EXPECT_EQ(Config::getInt(s->key), int(e.defaultNumber));
            EXPECT_EQ(Config::getNumber(s->key), e.defaultNumber);
            break;
        // Float defaults are read both from the Setting directly and through getNumber by key.
        case Setting::Float:
            EXPECT_EQ(s->getFloat(), e.defaultNumber);
            EXPECT_EQ(Config::getNumber(s->key), e.defaultNumber);
            break;
        // A list reports its options in order. getValue gives the default index and getString the
        // option at it, e.g. support gives 1 and "Touching buildplate".
        case Setting::StringList:
            EXPECT_EQ(s->options(), e.options);
            EXPECT_EQ(Config::getValue(s->key), e.defaultIndex);
            EXPECT_EQ(Config::getString(s->key), e.options.at(e.defaultIndex));
            break;
        // Each of the three color defaults is fully opaque.
        case Setting::Color:
            EXPECT_EQ(Config::getColor(s->key), e.color);
            EXPECT_EQ(Config::getColor(s->key).alpha(), 255);
            break;
        // A row whose type is none of the five above fails instead of passing unchecked.
        default:
            ADD_FAILURE() << "unexpected type " << e.type;
        }
    }
}

// Spot checks through the by-key getters that the rest of the program calls.
TEST_F(ConfigTable, QuotedExamples)
{
    EXPECT_FLOAT_EQ(Config::getNumber("layer_height"), 0.2f);
    EXPECT_EQ(Config::getString("support"), QStringLiteral("Touching buildplate"));
    EXPECT_EQ(Config::getValue("platform_adhesion"), 0);
    // QColor(5, 171, 231) has alpha 255, so it equals the registered default.
    EXPECT_EQ(Config::getColor("print_bed"), QColor(5, 171, 231));
    EXPECT_EQ(Config::getNumber("machine_width"), 160.0f);
    EXPECT_EQ(Config::getNumber("machine_depth"), 160.0f);
    EXPECT_EQ(Config::getNumber("machine_height"), 150.0f);
    EXPECT_EQ(Config::getValue("layer_height"), 0);  // 0.2 truncated

    // Tooltips are compared exactly, embedded newlines included.
    EXPECT_EQ(Config::getSetting("print_temperature")->tooltip,
              QStringLiteral("Temperature used for printing. Set at 0 to pre-heat yourself.\n"
                             "For PLA a value of 210C is usually used.\n"
                             "For ABS a value of 230C or higher is required."));
    EXPECT_EQ(Config::getSetting("machine_height")->tooltip,
              QStringLiteral("Size of the machine in mm"));
    EXPECT_EQ(Config::getSetting("has_heated_bed")->tooltip,
              QStringLiteral("If you have an heated bed, this enabled heated bed settings "
                             "(requires restart)"));
    EXPECT_EQ(Config::getSetting("print_bed")->tooltip,
              QStringLiteral("The color of the printting bed."));
}

TEST_F(ConfigTable, SettingsOfALevelAndCategoryInTableOrder)
{
    // Reduces a result to its keys in order, so whole selections can be compared with their order.
    auto keys = [](const QList<Setting*>& settings) {
        QStringList k;
        for (const Setting* s : settings)
            k << s->key;
        return k;
    };
    // An empty category returns the whole level. Twelve rows have category "machine", but
    // steps_per_e has level "machine0", so the level match is exact and this returns 11 keys.
    EXPECT_EQ(keys(Config::getSettings("machine", "")),
              QStringList({"machine_width", "machine_depth", "machine_height", "extruder_amount",
                           "extruder_offset_x1", "extruder_offset_y1", "extruder_offset_x2",
                           "extruder_offset_y2", "extruder_offset_x3", "extruder_offset_y3",
                           "has_heated_bed"}));
    EXPECT_EQ(keys(Config::getSettings("support", "")),
              QStringList({"opt_len_naive", "opt_len", "opt_height", "opt_damage_coeff",
                           "opt_step_1", "opt_step_2", "opt_generate_base", "opt_pole_division",
                           "opt_pole_radius"}));
    // Level and category together narrow the nine support-level rows to the three in "Support
    // Structure".
    EXPECT_EQ(keys(Config::getSettings("support", "Support Structure")),
              QStringList({"opt_generate_base", "opt_pole_division", "opt_pole_radius"}));
    // Level and category are separate fields. This selects the "Support" category within the
    // "basic" level, which is unrelated to the lowercase "support" level above.
    EXPECT_EQ(keys(Config::getSettings("basic", "Support")),
              QStringList({"platform_adhesion", "support", "support_type", "support_angle",
                           "support_fill_rate"}));
    EXPECT_EQ(keys(Config::getSettings("Colors", "")),
              QStringList({"background_top", "background_bottom", "print_bed"}));
    // An unknown level yields an empty list.
    EXPECT_TRUE(Config::getSettings("nonexistent", "").isEmpty());
}

// Changes one setting of each of three types, then calls initSettings again while the same
// instance is alive.
TEST_F(ConfigTable, SecondInitChangesNoValueAndNoOrder)
{
    const QList<Setting*> before = Config::allSettings();
    Config::getSetting("layer_height")->setFloat(0.35f);
    Config::getSetting("support")->setIndex(2);
    Config::getSetting("print_bed")->setColor(QColor(1, 2, 3));

    // The second call must neither re-register nor reset. The list keeps the same Setting pointers
    // in the same order, all three changed values survive, and layer_height keeps its 0.0001
    // minimum.
    Config::initSettings();

    EXPECT_EQ(Config::allSettings(), before);
    EXPECT_FLOAT_EQ(Config::getNumber("layer_height"), 0.35f);
    EXPECT_EQ(Config::getValue("support"), 2);
    EXPECT_EQ(Config::getColor("print_bed"), QColor(1, 2, 3));
    EXPECT_EQ(Config::getSetting("layer_height")->minimum, 0.0001f);
}

#include "tools/slicer/SettingMapper.h"

#include "tools/slicer/ExactNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace ZEL::Slicer {

std::string engineNumber(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    // The C locale is never changed in this program, so the point is ".".
    return buffer;
}

namespace {

// What a printer can do, in the legacy units: a value outside is refused
// before the engine runs, which would otherwise write it into the G-code
// (a feed rate of F0 or F-3000), crash on it, or run for hours on a skirt a
// kilometre out, layers a micrometre thin or lines a micrometre apart. The
// bounds are wide enough for every value the print tab's settings can
// produce for a real printer; settings not listed take any finite number.
constexpr double kBed = -1;  // as highest: the larger side of the bed
constexpr double kMinSpeed = 1;  // mm/s: slower, a move stands still in the G-code
constexpr double kMaxSpeed = 1000;  // mm/s
constexpr double kMinLayer = 10;  // micrometres, a tenth of the finest nozzle
constexpr double kMinLine = 50;  // micrometres, half the finest nozzle: widths and spacings
constexpr double kMaxLayer = 10000;  // micrometres, for heights and widths
constexpr double kMaxLines = 300;  // walls, skirt or brim lines, raft layers
constexpr double kMaxLayers = 100000;  // skin layers (10000 means "all solid")

enum class From {
    AtLeast,  // lowest itself is allowed
    Above,    // the value must be above lowest
};
struct Limit {
    const char* name;
    From from;
    double lowest;
    double highest;  // or kBed
    const char* unit;
    // Values from offFrom to 0 switch the setting off or hand it to another
    // one (a speed of 0 is the print speed, a line distance of -1 no lines);
    // nullptr when there is no such value.
    const char* off = nullptr;
    double offFrom = 0;
};
constexpr Limit limits[] = {
    // Layers and lines.
    {"layerThickness", From::AtLeast, kMinLayer, kMaxLayer, "micrometres"},
    {"initialLayerThickness", From::AtLeast, kMinLayer, kMaxLayer, "micrometres"},
    {"extrusionWidth", From::AtLeast, kMinLine, kMaxLayer, "micrometres"},
    {"filamentDiameter", From::AtLeast, 1, kMaxLayer, "micrometres"},
    {"filamentFlow", From::Above, 0, 1000, "%"},
    {"infillOverlap", From::AtLeast, -100, 100, "%"},
    // Counts.
    {"insetCount", From::AtLeast, 0, kMaxLines, "lines"},
    {"downSkinCount", From::AtLeast, 0, kMaxLayers, "layers"},
    {"upSkinCount", From::AtLeast, 0, kMaxLayers, "layers"},
    {"initialSpeedupLayers", From::AtLeast, 0, kMaxLayers, "layers"},
    {"skirtLineCount", From::AtLeast, 0, kMaxLines, "lines"},
    {"raftSurfaceLayers", From::AtLeast, 0, kMaxLines, "layers"},
    // Speeds.
    {"printSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s"},
    {"infillSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s", "the print speed"},
    {"inset0Speed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s", "the print speed"},
    {"insetXSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s", "the print speed"},
    {"moveSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s"},
    {"initialLayerSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s"},
    {"retractionSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s"},
    {"minimalFeedrate", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s", "no lower limit"},
    {"raftBaseSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s"},
    {"raftSurfaceSpeed", From::AtLeast, kMinSpeed, kMaxSpeed, "mm/s"},
    {"fanSpeedMin", From::AtLeast, 0, 100, "%"},
    {"fanSpeedMax", From::AtLeast, 0, 100, "%"},
    {"raftFanSpeed", From::AtLeast, 0, 100, "%"},
    {"minimalLayerTime", From::AtLeast, 0, 3600, "seconds"},
    // Distances on the bed.
    {"sparseInfillLineDistance", From::AtLeast, kMinLine, kBed, "micrometres", "no infill", -1},
    {"supportLineDistance", From::AtLeast, kMinLine, kBed, "micrometres", "no support lines", -1},
    {"supportXYDistance", From::AtLeast, 0, kBed, "micrometres"},
    {"supportZDistance", From::AtLeast, 0, kBed, "micrometres"},
    {"skirtDistance", From::AtLeast, 0, kBed, "micrometres"},
    {"skirtMinLength", From::AtLeast, 0, 1e7, "micrometres"},
    {"retractionMinimalDistance", From::AtLeast, 0, kBed, "micrometres"},
    {"raftMargin", From::AtLeast, 0, kBed, "micrometres"},
    {"raftLineSpacing", From::AtLeast, kMinLine, kBed, "micrometres", "no raft"},
    {"raftInterfaceLineSpacing", From::AtLeast, kMinLine, kBed, "micrometres", "no raft"},
    {"raftSurfaceLineSpacing", From::AtLeast, kMinLine, kBed, "micrometres", "no raft"},
    // Raft layers and lines (0 without a raft).
    {"raftBaseThickness", From::AtLeast, kMinLayer, kMaxLayer, "micrometres", "no raft"},
    {"raftInterfaceThickness", From::AtLeast, kMinLayer, kMaxLayer, "micrometres", "no raft"},
    {"raftSurfaceThickness", From::AtLeast, kMinLayer, kMaxLayer, "micrometres", "no raft"},
    {"raftBaseLinewidth", From::AtLeast, kMinLine, kMaxLayer, "micrometres", "no raft"},
    {"raftInterfaceLinewidth", From::AtLeast, kMinLine, kMaxLayer, "micrometres", "no raft"},
    {"raftSurfaceLinewidth", From::AtLeast, kMinLine, kMaxLayer, "micrometres", "no raft"},
    {"raftAirGapLayer0", From::AtLeast, 0, kMaxLayer, "micrometres"},
    {"raftAirGap", From::AtLeast, 0, kMaxLayer, "micrometres"},
    // Filament moves and the head.
    {"retractionAmount", From::AtLeast, 0, 100000, "micrometres"},
    {"retractionAmountExtruderSwitch", From::AtLeast, 0, 100000, "micrometres"},
    {"minimalExtrusionBeforeRetraction", From::AtLeast, 0, 100000, "micrometres"},
    {"retractionZHop", From::AtLeast, 0, 50000, "micrometres"},
    {"multiVolumeOverlap", From::AtLeast, -kMaxLayer, kMaxLayer, "micrometres"},
    {"objectSink", From::AtLeast, 0, 1e7, "micrometres"},
    {"supportAngle", From::AtLeast, -1, 90, "degrees"},
    // The printer: posx and posy are half the bed.
    {"posx", From::AtLeast, 1, kLargestPrinter / 2, "micrometres"},
    {"posy", From::AtLeast, 1, kLargestPrinter / 2, "micrometres"},
    {"machineHeight", From::AtLeast, 1, kLargestPrinter, "micrometres"},
};

// Whether v is within the limit of setting name, with bed the larger side
// of the bed (micrometres); error says why not.
bool checkLimit(const std::string& name, double v, double bed, std::string& error)
{
    for (const Limit& limit : limits) {
        if (name != limit.name)
            continue;
        const double highest = limit.highest == kBed ? bed : limit.highest;
        const bool low = limit.from == From::Above ? v > limit.lowest : v >= limit.lowest;
        if (low && v <= highest)
            return true;
        if (limit.off && v >= limit.offFrom && v <= 0)
            return true;
        std::string off;
        if (limit.off)
            off = (limit.offFrom < 0 ? exactNumber(limit.offFrom) + " to 0" : std::string("0"))
                  + " for " + limit.off + ", or ";
        error = "setting \"" + name + "\" is " + exactNumber(v)
                + ", outside what a printer can do (" + off
                + (limit.from == From::Above ? "above " : "") + exactNumber(limit.lowest) + " to "
                + exactNumber(highest) + " " + limit.unit
                + (limit.highest == kBed ? ", the size of the bed" : "") + ")";
        return false;
    }
    return true;
}

// The legacy values of one run, by name, with the defaults of a plain run
// of the legacy slicer for what the caller leaves out.
class Values {
public:
    Values()
    {
        const std::pair<const char*, double> defaults[] = {
            {"layerThickness", 100}, {"initialLayerThickness", 300},
            {"filamentDiameter", 2890}, {"filamentFlow", 100}, {"extrusionWidth", 400},
            {"insetCount", 2}, {"downSkinCount", 6}, {"upSkinCount", 6},
            {"infillOverlap", 15}, {"initialSpeedupLayers", 4}, {"initialLayerSpeed", 20},
            {"printSpeed", 50}, {"infillSpeed", 50}, {"inset0Speed", 50}, {"insetXSpeed", 50},
            {"moveSpeed", 150}, {"fanSpeedMin", 100}, {"fanSpeedMax", 100},
            {"supportAngle", -1}, {"supportEverywhere", 0}, {"supportLineDistance", 2666},
            {"supportXYDistance", 700}, {"supportZDistance", 150}, {"supportExtruder", -1},
            {"supportType", 0}, {"retractionAmount", 4500}, {"retractionSpeed", 45},
            {"retractionMinimalDistance", 1500}, {"retractionAmountExtruderSwitch", 14500},
            {"retractionZHop", 0}, {"minimalExtrusionBeforeRetraction", 100},
            {"enableCombing", 1}, {"multiVolumeOverlap", 0}, {"objectSink", 0},
            {"minimalLayerTime", 5}, {"minimalFeedrate", 10}, {"coolHeadLift", 0},
            {"fixHorrible", 0}, {"fanFullOnLayerNr", 2}, {"sparseInfillLineDistance", 2000},
            {"skirtDistance", 6000}, {"skirtLineCount", 1}, {"skirtMinLength", 0},
            {"raftMargin", 5000}, {"raftLineSpacing", 1000}, {"raftBaseThickness", 0},
            {"raftBaseLinewidth", 0}, {"raftInterfaceThickness", 0},
            {"raftInterfaceLinewidth", 0}, {"raftInterfaceLineSpacing", 0},
            {"raftAirGapLayer0", 0}, {"raftAirGap", 0}, {"raftBaseSpeed", 0},
            {"raftFanSpeed", 0}, {"raftSurfaceThickness", 0}, {"raftSurfaceLinewidth", 0},
            {"raftSurfaceLineSpacing", 0}, {"raftSurfaceLayers", 0}, {"raftSurfaceSpeed", 0},
            {"spiralizeMode", 0}, {"enableOozeShield", 0}, {"posx", 102500}, {"posy", 102500},
            {"extruderOffset[1].X", 0}, {"extruderOffset[1].Y", 0},
            {"extruderOffset[2].X", 0}, {"extruderOffset[2].Y", 0},
            {"extruderOffset[3].X", 0}, {"extruderOffset[3].Y", 0},
            {"machineHeight", 0},  // 0: not given, the model's height is not checked
        };
        for (const auto& d : defaults)
            numbers[d.first] = d.second;
    }

    bool set(const std::string& name, const std::string& text, std::string& error)
    {
        if (name == "startCode" || name == "endCode") {
            // ";" is the legacy way of saying "nothing": the program puts its
            // own start and end code around the result.
            texts[name] = text == ";" ? std::string() : text;
            return true;
        }
        auto it = numbers.find(name);
        if (it == numbers.end()) {
            error = "cannot map setting \"" + name + "\"";
            return false;
        }
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(v)) {
            error = "setting \"" + name + "\" has no numeric value: \"" + text + "\"";
            return false;
        }
        it->second = v;
        given.push_back(name);
        return true;
    }

    // Checks every value the caller gave against its limit, once all are
    // known (the bed's size bounds some of them).
    bool withinLimits(std::string& error) const
    {
        const double bed = 2.0 * std::max(numbers.at("posx"), numbers.at("posy"));
        for (const std::string& name : given) {
            if (!checkLimit(name, numbers.at(name), bed, error))
                return false;
        }
        return true;
    }

    double operator[](const char* name) const { return numbers.at(name); }
    double mm(const char* name) const { return numbers.at(name) / 1000.0; }
    std::string text(const char* name) const
    {
        auto it = texts.find(name);
        return it == texts.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::vector<std::string> given;  // names of the values set, in order
};

class Writer {
public:
    explicit Writer(SettingList& list) : list(list) {}
    void number(const char* name, double v) { list.emplace_back(name, engineNumber(v)); }
    void flag(const char* name, bool v) { list.emplace_back(name, v ? "true" : "false"); }
    void text(const char* name, const std::string& v) { list.emplace_back(name, v); }

private:
    SettingList& list;
};

}  // namespace

bool mapSettings(const SettingList& legacy, EngineSettings& out, std::string& error)
{
    Values v;
    for (const auto& [name, value] : legacy) {
        if (!v.set(name, value, error))
            return false;
    }
    if (!v.withinLimits(error))
        return false;

    out = EngineSettings();
    out.bedWidth = 2.0 * v.mm("posx");
    out.bedDepth = 2.0 * v.mm("posy");
    out.machineHeight = v.mm("machineHeight");
    Writer g(out.global);
    Writer e(out.extruder);

    // The bed: the legacy slicer centres the model at (posx, posy) with its
    // lowest point on the bed, wherever the file places it; the engine does
    // the same with "center_object", centring on its bed, so the bed is
    // twice that big.
    g.number("machine_width", 2.0 * v.mm("posx"));
    g.number("machine_depth", 2.0 * v.mm("posy"));
    g.flag("machine_center_is_zero", false);
    g.flag("center_object", true);
    g.text("machine_gcode_flavor", "RepRap (Marlin/Sprinter)");
    g.text("machine_start_gcode", v.text("startCode"));
    g.text("machine_end_gcode", v.text("endCode"));
    // Heating is part of the program's own start code.
    g.flag("material_print_temp_prepend", false);
    g.flag("material_bed_temp_prepend", false);
    g.flag("material_print_temp_wait", false);
    g.flag("material_bed_temp_wait", false);

    // Layers.
    const double layer = v.mm("layerThickness");
    out.layer = layer;
    g.number("layer_height", layer);
    out.initialLayer = v.mm("initialLayerThickness");
    g.number("layer_height_0", out.initialLayer);
    g.number("infill_sparse_thickness", layer);
    g.number("support_infill_sparse_thickness", layer);

    // Line widths.
    const double line = v.mm("extrusionWidth");
    for (const char* name : {"line_width", "wall_line_width", "wall_line_width_0",
                             "wall_line_width_x", "skin_line_width", "roofing_line_width",
                             "infill_line_width", "skirt_brim_line_width", "support_line_width",
                             "support_interface_line_width", "support_roof_line_width",
                             "support_bottom_line_width", "prime_tower_line_width"})
        g.number(name, line);

    // Walls, top and bottom.
    const int walls = int(v["insetCount"]);
    g.number("wall_line_count", walls);
    g.number("wall_thickness", walls * line);
    const int bottom = int(v["downSkinCount"]);
    const int top = int(v["upSkinCount"]);
    g.number("bottom_layers", bottom);
    g.number("top_layers", top);
    g.number("initial_bottom_layers", bottom);
    g.number("bottom_thickness", bottom * layer);
    g.number("top_thickness", top * layer);
    g.number("top_bottom_thickness", std::max(top, bottom) * layer);

    // Infill: the legacy slicer fills with lines at the given distance.
    const double infillDistance = v.mm("sparseInfillLineDistance");
    g.text("infill_pattern", "lines");
    if (infillDistance > 0) {
        g.number("infill_line_distance", infillDistance);
        g.number("infill_sparse_density", std::min(100.0, line / infillDistance * 100.0));
    } else {
        g.number("infill_line_distance", 0);
        g.number("infill_sparse_density", 0);
    }
    g.number("infill_overlap", v["infillOverlap"]);
    g.number("infill_overlap_mm", line * v["infillOverlap"] / 100.0);

    // Flow.
    for (const char* name : {"material_flow", "wall_0_material_flow", "wall_x_material_flow",
                             "skin_material_flow", "roofing_material_flow",
                             "infill_material_flow", "skirt_brim_material_flow",
                             "support_material_flow", "material_flow_layer_0"})
        g.number(name, v["filamentFlow"]);

    // Speeds.
    const double print = v["printSpeed"];
    g.number("speed_print", print);
    for (const char* name : {"speed_topbottom", "speed_roofing", "speed_support",
                             "speed_support_infill", "speed_support_interface",
                             "speed_support_roof", "speed_support_bottom", "speed_prime_tower"})
        g.number(name, print);
    g.number("speed_infill", v["infillSpeed"] > 0 ? v["infillSpeed"] : print);
    g.number("speed_wall", v["inset0Speed"] > 0 ? v["inset0Speed"] : print);
    g.number("speed_wall_0", v["inset0Speed"] > 0 ? v["inset0Speed"] : print);
    g.number("speed_wall_x", v["insetXSpeed"] > 0 ? v["insetXSpeed"] : print);
    g.number("speed_travel", v["moveSpeed"]);
    g.number("speed_layer_0", v["initialLayerSpeed"]);
    g.number("speed_print_layer_0", v["initialLayerSpeed"]);
    g.number("skirt_brim_speed", v["initialLayerSpeed"]);
    g.number("speed_slowdown_layers", std::max(0.0, v["initialSpeedupLayers"]));

    // Cooling.
    g.flag("cool_fan_enabled", v["fanSpeedMax"] > 0 || v["fanSpeedMin"] > 0);
    g.number("cool_fan_speed", v["fanSpeedMin"]);
    g.number("cool_fan_speed_min", v["fanSpeedMin"]);
    g.number("cool_fan_speed_max", v["fanSpeedMax"]);
    g.number("cool_fan_full_layer", std::max(1.0, v["fanFullOnLayerNr"] + 1));
    g.number("cool_min_layer_time", v["minimalLayerTime"]);
    g.number("cool_min_speed", v["minimalFeedrate"]);
    g.flag("cool_lift_head", v["coolHeadLift"] != 0);

    // Support.
    const bool support = v["supportAngle"] >= 0;
    g.flag("support_enable", support);
    if (support) {
        g.number("support_angle", std::min(90.0, v["supportAngle"]));
        g.text("support_type", v["supportEverywhere"] != 0 ? "everywhere" : "buildplate");
        g.text("support_pattern", v["supportType"] == 1 ? "lines" : "grid");
        const double distance = std::max(0.0, v.mm("supportLineDistance"));
        g.number("support_line_distance", distance);
        g.number("support_initial_layer_line_distance", distance);
        g.number("support_infill_rate", distance > 0 ? std::min(100.0, line / distance * 100) : 0);
        g.number("support_xy_distance", v.mm("supportXYDistance"));
        g.number("support_z_distance", v.mm("supportZDistance"));
        g.number("support_top_distance", v.mm("supportZDistance"));
        g.number("support_bottom_distance", v.mm("supportZDistance"));
    }

    // Retraction.
    g.flag("retraction_enable", v["retractionAmount"] > 0);
    g.number("retraction_amount", v.mm("retractionAmount"));
    g.number("retraction_speed", v["retractionSpeed"]);
    g.number("retraction_retract_speed", v["retractionSpeed"]);
    g.number("retraction_prime_speed", v["retractionSpeed"]);
    g.number("retraction_min_travel", v.mm("retractionMinimalDistance"));
    g.number("switch_extruder_retraction_amount", v.mm("retractionAmountExtruderSwitch"));
    g.flag("retraction_hop_enabled", v["retractionZHop"] > 0);
    g.number("retraction_hop", v.mm("retractionZHop"));
    g.number("retraction_extrusion_window", v.mm("minimalExtrusionBeforeRetraction"));
    g.text("retraction_combing", v["enableCombing"] != 0 ? "all" : "off");

    // Meshes.
    g.number("multiple_mesh_overlap", v.mm("multiVolumeOverlap"));
    out.objectSink = std::max(0.0, v.mm("objectSink"));
    g.number("mesh_position_z", -out.objectSink);
    const int fix = int(v["fixHorrible"]);
    g.flag("meshfix_union_all", fix & 1);
    g.flag("meshfix_union_all_remove_holes", fix & 2);
    g.flag("meshfix_extensive_stitching", fix & 4);
    g.flag("meshfix_keep_open_polygons", fix & 16);

    // Platform adhesion: a raft when the legacy raft layers have a
    // thickness, else a brim when the skirt touches the model, else a skirt.
    if (v["raftBaseThickness"] > 0 && v["raftInterfaceThickness"] > 0) {
        g.text("adhesion_type", "raft");
        g.number("raft_margin", v.mm("raftMargin"));
        g.number("raft_base_line_spacing", v.mm("raftLineSpacing"));
        g.number("raft_base_thickness", v.mm("raftBaseThickness"));
        g.number("raft_base_line_width", v.mm("raftBaseLinewidth"));
        g.number("raft_interface_thickness", v.mm("raftInterfaceThickness"));
        g.number("raft_interface_line_width", v.mm("raftInterfaceLinewidth"));
        g.number("raft_interface_line_spacing", v.mm("raftInterfaceLineSpacing"));
        g.number("raft_airgap", v.mm("raftAirGapLayer0"));
        g.number("layer_0_z_overlap", std::max(0.0, v.mm("raftAirGapLayer0") - v.mm("raftAirGap")));
        g.number("raft_base_speed", v["raftBaseSpeed"]);
        g.number("raft_interface_speed", v["raftSurfaceSpeed"]);
        g.number("raft_surface_speed", v["raftSurfaceSpeed"]);
        g.number("raft_speed", v["raftSurfaceSpeed"]);
        for (const char* name : {"raft_base_fan_speed", "raft_interface_fan_speed",
                                 "raft_surface_fan_speed", "raft_fan_speed"})
            g.number(name, v["raftFanSpeed"]);
        g.number("raft_surface_thickness", v.mm("raftSurfaceThickness"));
        g.number("raft_surface_line_width", v.mm("raftSurfaceLinewidth"));
        g.number("raft_surface_line_spacing", v.mm("raftSurfaceLineSpacing"));
        g.number("raft_surface_layers", std::max(0.0, v["raftSurfaceLayers"]));
    } else if (v["skirtDistance"] <= 0 && v["skirtLineCount"] > 0) {
        g.text("adhesion_type", "brim");
        g.number("brim_line_count", v["skirtLineCount"]);
        g.number("brim_width", v["skirtLineCount"] * line);
        g.number("skirt_brim_minimal_length", v.mm("skirtMinLength"));
    } else if (v["skirtLineCount"] > 0) {
        g.text("adhesion_type", "skirt");
        g.number("skirt_gap", v.mm("skirtDistance"));
        g.number("skirt_line_count", v["skirtLineCount"]);
        g.number("skirt_brim_minimal_length", v.mm("skirtMinLength"));
    } else {
        g.text("adhesion_type", "none");
    }

    g.flag("magic_spiralize", v["spiralizeMode"] != 0);
    g.flag("ooze_shield_enabled", v["enableOozeShield"] != 0);

    // The extruder: its own definition file sets these, so they follow "-e0".
    out.filamentDiameter = v.mm("filamentDiameter");
    e.number("material_diameter", out.filamentDiameter);
    e.number("machine_nozzle_offset_x", 0);
    e.number("machine_nozzle_offset_y", 0);
    return true;
}

}  // namespace ZEL::Slicer

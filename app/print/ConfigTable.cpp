// The settings table: every slicer, machine, support and colour setting with
// its key, type, level, category, default, editor range, label and tooltip.
// The order of registration is the order of the settings file and of the
// rows of every settings dialog.

#include "app/print/Config.h"

#include "app/print/Setting.h"
#include "app/print/SettingBool.h"
#include "app/print/SettingColor.h"
#include "app/print/SettingFloat.h"
#include "app/print/SettingInt.h"
#include "app/print/SettingStringList.h"

namespace {

// Editor bounds of one row; `ranged` false leaves the setting unbounded.
struct Range {
    // Only when true does enter() apply the bounds.
    bool ranged;
    float minimum;
    float maximum;
};

// The bounds are never used, because ranged is false.
Range none()
{
    return {false, -2147483648.0f, 2147483648.0f};
}

// The upper bound is 2147483648.0f, the float nearest to 2^31.
Range from(float minimum)
{
    return {true, minimum, 2147483648.0f};
}

Range between(float minimum, float maximum)
{
    return {true, minimum, maximum};
}

// Registers setting and gives it its range and texts. A key that is already
// registered keeps its setting untouched and the new one is dropped.
void enter(Setting* setting, const Range& range, const QString& label, const QString& tooltip)
{
    // On a refused registration the new object is deleted here, so it neither leaks nor gets a
    // range or texts.
    if (!Config::registerSetting(setting)) {
        delete setting;
        return;
    }
    // Applied after registration, so a duplicate key's existing setting is never changed.
    if (range.ranged)
        setting->setRange(range.minimum, range.maximum);
    setting->setTexts(label, tooltip);
}

}  // namespace

// Each level string selects the settings of one ConfigDialog. Within a level, the dialog starts a
// new page and tab whenever the category differs from the previous row's, so the rows of one
// category must stay consecutive within their level. Keys containing "dual", "wipe" or "extrude"
// get no row in that dialog.
void Config::initSettings()
{
    const QString basic = QStringLiteral("basic");
    const QString basic0 = QStringLiteral("basic0");
    const QString advanced = QStringLiteral("advanced");
    const QString expert = QStringLiteral("expert");
    const QString machine = QStringLiteral("machine");
    const QString machine0 = QStringLiteral("machine0");
    const QString support = QStringLiteral("support");

    // The editor keeps the height above 0. slicerArguments sends the default as layerThickness
    // 200, and solidLayerCount divides by it.
    enter(new SettingFloat(QStringLiteral("layer_height"), 0.2f, basic,
            tr("Quality")),
          from(0.0001f), tr("Layer height (mm)"),
          tr("Height of each printed layer. Thinner layers give smoother surfaces and take "
             "longer to print; thicker layers print faster with visible steps. Keep it well "
             "below the nozzle size."));
    // lineWidth and lineCount derive the walls from this and nozzle_size: 0.8 with a 0.4 nozzle
    // gives two lines of 0.4.
    enter(new SettingFloat(QStringLiteral("wall_thickness"), 0.8f, basic,
            tr("Quality")),
          from(0.0f), tr("Shell thickness (mm)"),
          tr("Horizontal thickness of the outer walls. Together with the nozzle size it "
             "decides how many wall lines are printed and how wide each of them is."));
    // When off, retractionAmount is sent as 0, while the other retraction values are still sent.
    enter(new SettingBool(QStringLiteral("retraction_enable"), true, basic,
            tr("Quality")),
          none(), tr("Enable retraction"),
          tr("Pull the filament back before the nozzle travels across an area that is not "
             "printed, so that it does not leave strings. The retraction distances are set "
             "in the advanced settings."));
    // solidLayerCount divides this by the layer height, and the result is sent as a skin count
    // only for a side whose solid_top or solid_bottom is on.
    enter(new SettingFloat(QStringLiteral("solid_layer_thickness"), 0.6f, basic,
            tr("Fill")),
          from(0.0f), tr("Bottom/Top thickness (mm)"),
          tr("Thickness of the solid skin at the bottom and the top of the print. The "
             "number of solid layers follows from this value and the layer height, so a "
             "multiple of the layer height works best."));
    // 0 and 100 are special cases in slicerArguments: no infill, and solid with 10000 skin layers.
    // Values between them set the sparse line spacing.
    enter(new SettingInt(QStringLiteral("fill_density"), 20, basic,
            tr("Fill")),
          between(0.0f, 100.0f), tr("Fill Density (%)"),
          tr("How much of the inside of the print is filled. 0% leaves it hollow, 100% "
             "makes it solid; around 20% is enough for most parts.\nThe outer walls are not "
             "affected."));
    // Neither slicerArguments nor the G-code blocks read this value.
    enter(new SettingFloat(QStringLiteral("filament_physical_density"), 1240.0f, advanced,
            tr("Machine")),
          between(500.0f, 3000.0f), tr("Density (kg/m3)"),
          tr("Mass of one cubic metre of the filament material, about 1240 for PLA and 1040 "
             "for ABS. It is only used to estimate the weight of filament a print needs."));
    // The default gives extrusionWidth 400 when the wall is a multiple of it.
    enter(new SettingFloat(QStringLiteral("nozzle_size"), 0.4f, advanced,
            tr("Machine")),
          between(0.1f, 10.0f), tr("Nozzle size (mm)"),
          tr("Diameter of the nozzle opening. The width of the printed lines and the number "
             "of wall lines are derived from it, so it should match the nozzle that is "
             "mounted."));
    // The editor keeps this at 1 or more; the infill and shell speeds fall back to it when they
    // are 0.
    enter(new SettingFloat(QStringLiteral("print_speed"), 40.0f, basic,
            tr("Speed and Temperature")),
          from(1.0f), tr("Print speed (mm/s)"),
          tr("Speed of the nozzle while it extrudes. Lower speeds give cleaner results; how "
             "fast a printer can go depends on the machine and the material."));
    // 0 leaves the M109 line out of startGCode.
    enter(new SettingInt(QStringLiteral("print_temperature"), 210, basic,
            tr("Speed and Temperature")),
          between(0.0f, 340.0f), tr("Printing temperature (C)"),
          tr("Temperature used for printing. Set at 0 to pre-heat yourself.\nFor PLA a "
             "value of 210C is usually used.\nFor ABS a value of 230C or higher is required."));
    // Written as M190 only when has_heated_bed is on and the value is above 0.
    enter(new SettingInt(QStringLiteral("print_bed_temperature"), 40, basic,
            tr("Speed and Temperature")),
          between(0.0f, 340.0f), tr("Bed temperature (C)"),
          tr("Temperature used for the heated printer bed. Set at 0 to pre-heat yourself."));
    // The key contains "wipe", so ConfigDialog gives it no row, and slicerArguments does not read
    // it.
    enter(new SettingBool(QStringLiteral("wipe_tower"), false, basic,
            tr("Dual extrusion")),
          none(), tr("Wipe&prime tower"),
          tr("Print a small tower beside the model on which a nozzle is cleaned and primed "
             "each time the printer changes nozzles, so the second material starts flowing "
             "cleanly."));
    // The key contains "wipe", so ConfigDialog gives it no row.
    enter(new SettingFloat(QStringLiteral("wipe_tower_volume"), 15.0f, expert,
            tr("Dual extrusion")),
          none(), tr("Wipe&prime tower volume per layer (mm3)"),
          tr("Volume of material extruded into the wipe and prime tower on every layer. It "
             "is a volume so that priming stays the same whatever the layer height; thinner "
             "layers make the tower larger."));
    // Registered under basic0 rather than basic; when on, slicerArguments adds enableOozeShield=1.
    enter(new SettingBool(QStringLiteral("ooze_shield"), false, basic0,
            tr("Dual extrusion")),
          none(), tr("Ooze shield"),
          tr("Print a thin wall a few millimetres around the model that catches material "
             "oozing from the nozzle that is not in use."));
    // Sent rounded up in micrometres: 1.75 gives 1750.
    enter(new SettingFloat(QStringLiteral("filament_diameter"), 1.75f, basic,
            tr("Filament")),
          from(1.0f), tr("Diameter (mm)"),
          tr("Measured diameter of the filament. A larger value makes the printer extrude "
             "less, a smaller value more, so measure it as precisely as you can."));
    // Sent as filamentFlow, truncated to a whole percentage.
    enter(new SettingFloat(QStringLiteral("filament_flow"), 100.0f, basic,
            tr("Filament")),
          between(5.0f, 300.0f), tr("Flow (%)"),
          tr("Correction of the extruded amount: every extrusion is multiplied by this "
             "percentage."));
    // Sent in mm/s, truncated, not in micrometres.
    enter(new SettingFloat(QStringLiteral("retraction_speed"), 80.0f, advanced,
            tr("Retraction")),
          from(0.1f), tr("Speed (mm/s)"),
          tr("Speed at which the filament is pulled back. Faster retraction reduces oozing, "
             "but too fast may let the feeder grind the filament."));
    // 8 mm is sent as 8000 while retraction_enable is on.
    enter(new SettingFloat(QStringLiteral("retraction_amount"), 8.0f, advanced,
            tr("Retraction")),
          from(0.0f), tr("Distance (mm)"),
          tr("Length of filament pulled back on each retraction. 0 turns retraction off."));
    // The key contains "dual", so ConfigDialog gives it no row, yet slicerArguments still sends
    // 16500 as retractionAmountExtruderSwitch.
    enter(new SettingFloat(QStringLiteral("retraction_dual_amount"), 16.5f, advanced,
            tr("Retraction")),
          from(0.0f), tr("Dual extrusion switch amount (mm)"),
          tr("Length of filament pulled back from a nozzle when the printer switches to the "
             "other nozzle. 0 turns this retraction off."));
    // 1.5 mm is sent as retractionMinimalDistance 1500.
    enter(new SettingFloat(QStringLiteral("retraction_min_travel"), 1.5f, expert,
            tr("Retraction")),
          from(0.0f), tr("Minimum travel (mm)"),
          tr("Shortest travel move that causes a retraction. Shorter moves travel without "
             "retracting, which avoids many retractions in a small area."));
    // Sent as enableCombing 1 or 0.
    enter(new SettingBool(QStringLiteral("retraction_combing"), true, expert,
            tr("Retraction")),
          none(), tr("Enable combing"),
          tr("Keep travel moves inside the printed area where possible, so that the nozzle "
             "does not cross holes and needs fewer retractions. Without combing every "
             "travel goes straight and retracts."));
    // 0.01 mm is sent as minimalExtrusionBeforeRetraction 10.
    enter(new SettingFloat(QStringLiteral("retraction_minimal_extrusion"), 0.01f, expert,
            tr("Retraction")),
          from(0.0f), tr("Minimal extrusion before retracting (mm)"),
          tr("Amount of filament that has to be extruded between two retractions. A "
             "retraction asked for earlier is skipped, so the same piece of filament is not "
             "worn down by repeated retractions."));
    // Sent as retractionZHop in micrometres, 0 by default.
    enter(new SettingFloat(QStringLiteral("retraction_hop"), 0.0f, expert,
            tr("Retraction")),
          from(0.0f), tr("Z hop when retracting (mm)"),
          tr("Raise the nozzle by this height after each retraction while it travels, so "
             "that it does not touch the printed part. 0 keeps the nozzle at layer height."));
    // 0.3 mm gives initialLayerThickness 300; 0 makes slicerArguments use layer_height instead.
    enter(new SettingFloat(QStringLiteral("bottom_thickness"), 0.3f, advanced,
            tr("Quality")),
          from(0.0f), tr("Initial layer thickness (mm)"),
          tr("Height of the first layer. A thicker first layer sticks better to the bed. 0 "
             "makes it as thick as the other layers."));
    // Unbounded above by the editor; slicerArguments raises a negative micrometre value to 0.
    enter(new SettingFloat(QStringLiteral("object_sink"), 0.0f, advanced,
            tr("Quality")),
          from(0.0f), tr("Cut off object bottom (mm)"),
          tr("Lower the model into the bed by this height; the part below the bed is not "
             "printed. This gives a model without a flat bottom a larger first layer."));
    // The key contains "dual", so ConfigDialog gives it no row; it is still sent as
    // multiVolumeOverlap 150.
    enter(new SettingFloat(QStringLiteral("overlap_dual"), 0.15f, advanced,
            tr("Quality")),
          none(), tr("Dual extrusion overlap (mm)"),
          tr("Width by which the parts of a two-material print overlap, so that the "
             "materials bond to each other."));
    // Sent as moveSpeed, truncated.
    enter(new SettingFloat(QStringLiteral("travel_speed"), 60.0f, advanced,
            tr("Speed")),
          from(0.1f), tr("Travel speed (mm/s)"),
          tr("Speed of moves that do not extrude. Faster travel saves time; too fast may "
             "make a printer lose steps."));
    // Sent as initialLayerSpeed, and rounded up also as raftBaseSpeed and raftSurfaceSpeed.
    enter(new SettingFloat(QStringLiteral("bottom_layer_speed"), 20.0f, advanced,
            tr("Speed")),
          from(0.1f), tr("Bottom layer speed (mm/s)"),
          tr("Speed used for the first layer. Printing it slowly helps it stick to the bed."));
    // 0 makes speedOr send print_speed instead.
    enter(new SettingFloat(QStringLiteral("infill_speed"), 0.0f, advanced,
            tr("Speed")),
          from(0.0f), tr("Infill speed (mm/s)"),
          tr("Speed used for the infill. 0 uses the print speed. A faster infill shortens "
             "the print, at some cost in strength and quality."));
    // 0 makes speedOr send print_speed as inset0Speed.
    enter(new SettingFloat(QStringLiteral("inset0_speed"), 0.0f, advanced,
            tr("Speed")),
          from(0.0f), tr("Outer shell speed (mm/s)"),
          tr("Speed used for the outermost wall. 0 uses the print speed. A slower outer "
             "wall gives a cleaner surface; keep it close to the inner wall speed."));
    // 0 makes speedOr send print_speed as insetXSpeed.
    enter(new SettingFloat(QStringLiteral("insetx_speed"), 0.0f, advanced,
            tr("Speed")),
          from(0.0f), tr("Inner shell speed (mm/s)"),
          tr("Speed used for the inner walls. 0 uses the print speed. A value between the "
             "outer wall speed and the infill speed works well."));
    // Sent as minimalLayerTime, truncated to whole seconds.
    enter(new SettingFloat(QStringLiteral("cool_min_layer_time"), 2.0f, advanced,
            tr("Cool")),
          from(0.0f), tr("Minimal layer time (sec)"),
          tr("Shortest time spent on one layer. Small layers are printed more slowly so "
             "that each layer can cool before the next one is put on top."));
    // When off, both fanSpeedMin and fanSpeedMax are sent as 0, whatever the fan speeds are set
    // to.
    enter(new SettingBool(QStringLiteral("fan_enabled"), true, advanced,
            tr("Cool")),
          none(), tr("Enable cooling fan"),
          tr("Run the part cooling fan while printing. Cooling matters most for fast prints "
             "and small details."));
    // An int setting read through number() and rounded up; used only when platform_adhesion is
    // neither Brim nor Raft.
    enter(new SettingInt(QStringLiteral("skirt_line_count"), 1, expert,
            tr("Skirt")),
          from(0.0f), tr("Line count"),
          tr("Number of skirt lines drawn around the model on the first layer. The skirt "
             "primes the nozzle and shows whether the model fits on the bed. 0 prints no "
             "skirt."));
    // 3 mm gives skirtDistance 3000 when a skirt is printed.
    enter(new SettingFloat(QStringLiteral("skirt_gap"), 3.0f, expert,
            tr("Skirt")),
          from(0.0f), tr("Start distance (mm)"),
          tr("Distance between the model and the innermost skirt line. Further skirt lines "
             "are placed outside it."));
    // 150 mm gives skirtMinLength 150000.
    enter(new SettingFloat(QStringLiteral("skirt_minimal_length"), 150.0f, expert,
            tr("Skirt")),
          from(0.0f), tr("Minimal length (mm)"),
          tr("Least length of filament laid down as skirt; more skirt lines are added until "
             "it is reached. Ignored when the line count is 0."));
    // With the default heights this gives fanFullOnLayerNr 1.
    enter(new SettingFloat(QStringLiteral("fan_full_height"), 0.5f, expert,
            tr("Cool")),
          from(0.0f), tr("Fan full on at height (mm)"),
          tr("Height at which the fan reaches its full speed. Below it the fan speed rises "
             "gradually from off at the first layer."));
    // Read with getInt and sent as fanSpeedMin while the fan is enabled.
    enter(new SettingInt(QStringLiteral("fan_speed"), 100, expert,
            tr("Cool")),
          between(0.0f, 100.0f), tr("Fan speed min (%)"),
          tr("Fan speed used for layers that are printed at their normal speed."));
    // Sent as fanSpeedMax while the fan is enabled.
    enter(new SettingInt(QStringLiteral("fan_speed_max"), 100, expert,
            tr("Cool")),
          between(0.0f, 100.0f), tr("Fan speed max (%)"),
          tr("Fan speed used for layers that are slowed down to meet the minimal layer "
             "time. Between the two cases the fan speed is interpolated."));
    // Sent as minimalFeedrate, truncated.
    enter(new SettingFloat(QStringLiteral("cool_min_feedrate"), 10.0f, expert,
            tr("Cool")),
          from(0.0f), tr("Minimum speed (mm/s)"),
          tr("Slowest speed that the minimal layer time may slow printing down to, so that "
             "the nozzle does not stand still and ooze."));
    // Sent as coolHeadLift 1 or 0.
    enter(new SettingBool(QStringLiteral("cool_head_lift"), false, expert,
            tr("Cool")),
          none(), tr("Cool head lift"),
          tr("When a layer is still too quick at the minimum speed, lift the nozzle away "
             "from the print and wait for the rest of the minimal layer time."));
    // When off, upSkinCount is 0, except at 100% fill, where 10000 is appended later.
    enter(new SettingBool(QStringLiteral("solid_top"), true, expert,
            tr("Infill")),
          none(), tr("Solid infill top"),
          tr("Close the top of the model with solid layers. Turn it off to leave the top "
             "open at the fill density, for example for cups and vases."));
    // When off, downSkinCount is 0, except at 100% fill, where 10000 is appended later.
    enter(new SettingBool(QStringLiteral("solid_bottom"), true, expert,
            tr("Infill")),
          none(), tr("Solid infill bottom"),
          tr("Close the bottom of the model with solid layers. Turn it off to print the "
             "bottom at the fill density."));
    // Sent as infillOverlap, truncated, as a percentage.
    enter(new SettingInt(QStringLiteral("fill_overlap"), 15, expert,
            tr("Infill")),
          between(0.0f, 100.0f), tr("Infill overlap (%)"),
          tr("How far the infill reaches into the walls, as a percentage of the line width, "
             "so that infill and walls hold together."));
    // 0.7 mm gives supportXYDistance 700.
    enter(new SettingFloat(QStringLiteral("support_xy_distance"), 0.7f, expert,
            tr("Support")),
          between(0.0f, 10.0f), tr("Distance X/Y (mm)"),
          tr("Horizontal gap between the support and the model, so that the support does "
             "not fuse with the model's sides."));
    // 0.15 mm rounds to 150 as a float product, so it is sent as 150.
    enter(new SettingFloat(QStringLiteral("support_z_distance"), 0.15f, expert,
            tr("Support")),
          between(0.0f, 10.0f), tr("Distance Z (mm)"),
          tr("Vertical gap between the support and the model above or below it. A larger "
             "gap makes the support easier to remove but leaves a rougher surface."));
    // When on, lineWidth returns the whole wall thickness, lineCount returns 1 for any wall of
    // 0.01 or more, and spiralizeMode=1 is sent.
    enter(new SettingBool(QStringLiteral("spiralize"), false, expert,
            tr("Spiralize")),
          none(), tr("Spiralize the outer contour"),
          tr("Print the outer wall as one continuous spiral that rises steadily, without a "
             "seam. The model becomes a single-walled shell on a solid bottom."));
    // Used only for the Brim adhesion, where it is sent as skirtLineCount.
    enter(new SettingInt(QStringLiteral("brim_line_count"), 20, expert,
            tr("Brim")),
          between(1.0f, 100.0f), tr("Brim line amount"),
          tr("Number of lines of the brim around the first layer. A wider brim holds the "
             "model down better but uses more of the bed."));
    // The raft values below are sent in micrometres, rounded up, and only when platform_adhesion
    // is Raft; 1 mm gives 1000.
    enter(new SettingFloat(QStringLiteral("raft_line_spacing"), 1.0f, expert,
            tr("Raft")),
          from(0.0f), tr("Line spacing (mm)"),
          tr("Distance between the centres of neighbouring lines of the raft."));
    // 0.3 mm gives raftBaseThickness 300.
    enter(new SettingFloat(QStringLiteral("raft_base_thickness"), 0.3f, expert,
            tr("Raft")),
          from(0.0f), tr("Base thickness (mm)"),
          tr("Height of the raft's base layer."));
    // 0.7 mm gives raftBaseLinewidth 700.
    enter(new SettingFloat(QStringLiteral("raft_base_linewidth"), 0.7f, expert,
            tr("Raft")),
          from(0.0f), tr("Base line width (mm)"),
          tr("Width of the lines of the raft's base layer."));
    // 0.2 mm gives raftInterfaceThickness 200.
    enter(new SettingFloat(QStringLiteral("raft_interface_thickness"), 0.2f, expert,
            tr("Raft")),
          from(0.0f), tr("Interface thickness (mm)"),
          tr("Height of the raft's interface layer, between the base and the surface layers."));
    // Also sets the interface line spacing at twice this width: 0.2 mm gives 400.
    enter(new SettingFloat(QStringLiteral("raft_interface_linewidth"), 0.2f, expert,
            tr("Raft")),
          from(0.0f), tr("Interface line width (mm)"),
          tr("Width of the lines of the raft's interface layer."));
    // Sent as raftAirGap and also added into raftAirGapLayer0.
    enter(new SettingFloat(QStringLiteral("raft_airgap_all"), 0.0f, expert,
            tr("Raft")),
          from(0.0f), tr("Airgap (mm)"),
          tr("Gap left between the top of the raft and the whole model."));
    // Added to raft_airgap_all for raftAirGapLayer0: 0 + 0.22 gives 220.
    enter(new SettingFloat(QStringLiteral("raft_airgap"), 0.22f, expert,
            tr("Raft")),
          from(0.0f), tr("First Layer Airgap (mm)"),
          tr("Additional gap between the raft and the first layer of the model, on top of "
             "the airgap. A small gap makes the raft much easier to remove."));
    // Read with getInt and sent unchanged as raftSurfaceLayers.
    enter(new SettingInt(QStringLiteral("raft_surface_layers"), 2, expert,
            tr("Raft")),
          from(0.0f), tr("Surface layers"),
          tr("Number of solid layers on top of the raft on which the model is printed."));
    // 0.27 mm gives raftSurfaceThickness 270.
    enter(new SettingFloat(QStringLiteral("raft_surface_thickness"), 0.27f, expert,
            tr("Raft")),
          from(0.0f), tr("Surface layer thickness (mm)"),
          tr("Height of each surface layer of the raft."));
    // Sent both as the surface line width and as its line spacing.
    enter(new SettingFloat(QStringLiteral("raft_surface_linewidth"), 0.4f, expert,
            tr("Raft")),
          from(0.0f), tr("Surface layer line width (mm)"),
          tr("Width of the lines of the raft's surface layers."));
    // Adds 1 to fixHorrible; it is the only repair option on by default.
    enter(new SettingBool(QStringLiteral("fix_horrible_union_all_type_a"), true, expert,
            tr("Fix horrible")),
          none(), tr("Combine everything (Type-A)"),
          tr("Merge all overlapping parts of each layer into one outline. Cavities inside "
             "the model may disappear. This variant follows the face orientation and keeps "
             "some inner holes."));
    // Adds 2 to fixHorrible.
    enter(new SettingBool(QStringLiteral("fix_horrible_union_all_type_b"), false, expert,
            tr("Fix horrible")),
          none(), tr("Combine everything (Type-B)"),
          tr("Merge all overlapping parts of each layer into one outline and drop every "
             "inner hole, keeping only the outer shape of each layer."));
    // Adds 16 to fixHorrible.
    enter(new SettingBool(QStringLiteral("fix_horrible_use_open_bits"), false, expert,
            tr("Fix horrible")),
          none(), tr("Keep open faces"),
          tr("Keep parts of the model that do not form closed outlines instead of "
             "discarding them. Rarely wanted, but it can rescue a badly broken model."));
    // Adds 4 to fixHorrible.
    enter(new SettingBool(QStringLiteral("fix_horrible_extensive_stitching"), false, expert,
            tr("Fix horrible")),
          none(), tr("Extensive stitching"),
          tr("Try harder to close holes in the model by joining nearby open outlines. This "
             "can take much longer to slice."));
    // Half of it in micrometres becomes posx: 160 gives 80000.
    enter(new SettingFloat(QStringLiteral("machine_width"), 160.0f, machine,
            tr("machine")),
          none(), tr("Maximum width (mm)"),
          tr("Size of the machine in mm"));
    // Half of it in micrometres becomes posy.
    enter(new SettingFloat(QStringLiteral("machine_depth"), 160.0f, machine,
            tr("machine")),
          none(), tr("Maximum depth (mm)"),
          tr("Size of the machine in mm"));
    // startGCode lowers the platform by 15 mm, or by this height truncated when it is below 15.
    enter(new SettingFloat(QStringLiteral("machine_height"), 150.0f, machine,
            tr("machine")),
          none(), tr("Maximum height (mm)"),
          tr("Size of the machine in mm"));
    // The key contains "extrude", so ConfigDialog gives it no row; slicerArguments does not read
    // it.
    enter(new SettingInt(QStringLiteral("extruder_amount"), 1, machine,
            tr("machine")),
          between(1.0f, 4.0f), tr("Extruder count"),
          tr("Number of extruders the printer has."));
    // The offset keys contain "extrude", so ConfigDialog shows none of them; each is sent
    // truncated in micrometres as extruderOffset[1] to [3].
    enter(new SettingFloat(QStringLiteral("extruder_offset_x1"), 0.0f, machine,
            tr("machine")),
          none(), tr("Offset_1 X"),
          tr("X position of the second nozzle relative to the first."));
    // 21.6 mm is sent as extruderOffset[1].Y=21600.
    enter(new SettingFloat(QStringLiteral("extruder_offset_y1"), 21.6f, machine,
            tr("machine")),
          none(), tr("Offset_1 Y"),
          tr("Y position of the second nozzle relative to the first."));
    enter(new SettingFloat(QStringLiteral("extruder_offset_x2"), 0.0f, machine,
            tr("machine")),
          none(), tr("Offset_2 X"),
          tr("X position of the third nozzle relative to the first."));
    enter(new SettingFloat(QStringLiteral("extruder_offset_y2"), 0.0f, machine,
            tr("machine")),
          none(), tr("Offset_2 Y"),
          tr("Y position of the third nozzle relative to the first."));
    enter(new SettingFloat(QStringLiteral("extruder_offset_x3"), 0.0f, machine,
            tr("machine")),
          none(), tr("Offset_3 X"),
          tr("X position of the fourth nozzle relative to the first."));
    enter(new SettingFloat(QStringLiteral("extruder_offset_y3"), 0.0f, machine,
            tr("machine")),
          none(), tr("Offset_3 Y"),
          tr("Y position of the fourth nozzle relative to the first."));
    // Registered under machine0; startGCode writes M92 only for a value above 0.00001.
    enter(new SettingFloat(QStringLiteral("steps_per_e"), 0.0f, machine0,
            tr("machine")),
          none(), tr("E-Steps per 1mm filament"),
          tr("Amount of steps per mm filament extrusion. If set to 0 then this value is "
             "ignored and the value in your firmware is used."));
    // startGCode writes M190 only when this is on.
    enter(new SettingBool(QStringLiteral("has_heated_bed"), true, machine,
            tr("machine")),
          none(), tr("Heated bed"),
          tr("If you have an heated bed, this enabled heated bed settings (requires restart)"));
    // The support-level entries are not read by slicerArguments or the G-code blocks, and none has
    // an editor range.
    enter(new SettingFloat(QStringLiteral("opt_len_naive"), 7.5f, support,
            tr("Marlo Support Algorithm")),
          none(), tr("Simplification Length(mm)"),
          tr("Simplify the overhang vertices to make sure that the distance between every "
             "pair is less than this length."));
    enter(new SettingFloat(QStringLiteral("opt_len"), 15.0f, support,
            tr("Marlo Support Algorithm")),
          none(), tr("Optimization Length(mm)"),
          tr("The max horizontal length from the overhang vertices to their base support "
             "pole."));
    enter(new SettingFloat(QStringLiteral("opt_height"), 7.5f, support,
            tr("Marlo Support Algorithm")),
          none(), tr("Optimization Height(mm)"),
          tr("The height from the overhang vertices to their base support pole."));
    enter(new SettingFloat(QStringLiteral("opt_damage_coeff"), 15.0f, support,
            tr("Marlo Support Algorithm")),
          none(), tr("Damage Coefficent"),
          tr("The coefficent of damage for the support pole base on the model."));
    enter(new SettingBool(QStringLiteral("opt_step_1"), true, support,
            tr("Marlo Support Algorithm")),
          none(), tr("Umbels Optimization"),
          tr("The umbels optimization."));
    enter(new SettingBool(QStringLiteral("opt_step_2"), true, support,
            tr("Marlo Support Algorithm")),
          none(), tr("Nearest Base Optimization"),
          tr("The base of support pole may be on the model."));
    enter(new SettingBool(QStringLiteral("opt_generate_base"), true, support,
            tr("Support Structure")),
          none(), tr("Generate Base"),
          tr("Generate rectangle base."));
    // An int setting; as with the rest of this level, nothing bounds it in the editor.
    enter(new SettingInt(QStringLiteral("opt_pole_division"), 8, support,
            tr("Support Structure")),
          none(), tr("Pole Division"),
          tr("More level of Division, more like a circle."));
    enter(new SettingFloat(QStringLiteral("opt_pole_radius"), 0.75f, support,
            tr("Support Structure")),
          none(), tr("Pole Base Radius"),
          tr("The base radius of support poles."));
    // Choices are indices into this list, default 0 (None); appendAdhesion compares the chosen
    // label with these same translated texts.
    enter(new SettingStringList(QStringLiteral("platform_adhesion"), 0,
                                {tr("None"), tr("Brim"), tr("Raft")},
                                basic, tr("Support")),
          none(), tr("Platform adhesion"),
          tr("Helps the first layer stay flat on the bed.\nBrim adds a flat single-layer "
             "border around the model that is easy to cut off.\nRaft prints a thick grid "
             "under the model with a thin interface on top.\nWith a brim or a raft no skirt "
             "is printed."));
    // Index 0 sends supportAngle -1, and index 2 sends supportEverywhere 1; the default 1 supports
    // only from the bed.
    enter(new SettingStringList(QStringLiteral("support"), 1,
                                {tr("None"), tr("Touching buildplate"), tr("Everywhere")},
                                basic, tr("Support")),
          none(), tr("Support type"),
          tr("Where support structures are built.\nNone builds no support.\nTouching "
             "buildplate supports only overhangs that have the bed below them.\nEverywhere "
             "also builds support on top of the model itself."));
    // Index 1, the default, adds "-s supportType=1"; index 0 adds nothing.
    enter(new SettingStringList(QStringLiteral("support_type"), 1,
                                {tr("Grid"), tr("Lines")},
                                basic, tr("Support")),
          none(), tr("Structure type"),
          tr("Shape of the support structure.\nGrid is strong and tends to come off in one "
             "piece.\nLines are single walls that break off one by one: more work to "
             "remove, but gentler on delicate models."));
    // Sent as supportAngle, truncated, unless support is None.
    enter(new SettingFloat(QStringLiteral("support_angle"), 45.0f, basic,
            tr("Support")),
          between(0.0f, 90.0f), tr("Overhang angle for support (deg)"),
          tr("The minimal angle that overhangs need to have to get support. With 0 degree "
             "being horizontal and 90 degree being vertical."));
    // An int read through number(): 15 gives a support line distance of 2666 at a 0.4 mm line
    // width, and 0 sends -1.
    enter(new SettingInt(QStringLiteral("support_fill_rate"), 15, basic,
            tr("Support")),
          between(0.0f, 100.0f), tr("Fill amount (%)"),
          tr("Amount of infill structure in the support material, less material gives "
             "weaker support which is easier to remove. 15% seems to be a good average."));
    // Registered under the basic level although it is a raft value; 5 mm gives raftMargin 5000
    // when the adhesion is Raft.
    enter(new SettingFloat(QStringLiteral("raft_margin"), 5.0f, basic,
            tr("Raft")),
          from(0.0f), tr("Extra margin (mm)"),
          tr("How far the raft extends beyond the model on every side. A wider raft holds "
             "better but uses more material and bed area."));

    // Called last, so the colour settings follow every slicer setting in the registration order.
    initColorSettings();
}

void Config::initColorSettings()
{
    // The level of the colour settings; their category is Color.
    const QString colors = QStringLiteral("Colors");

    // The defaults are given as RGBA with full opacity.
    enter(new SettingColor(QStringLiteral("background_top"), QColor(0, 185, 185, 255), colors,
                           tr("Color")),
          none(), tr("Backgroud Top"), tr("The color on the top of background."));
    enter(new SettingColor(QStringLiteral("background_bottom"), QColor(51, 51, 51, 255), colors,
                           tr("Color")),
          none(), tr("Backgroud Bottom"), tr("The color on the bottom of background."));
    enter(new SettingColor(QStringLiteral("print_bed"), QColor(5, 171, 231, 255), colors,
                           tr("Color")),
          none(), tr("Printing Bed"), tr("The color of the printting bed."));
}

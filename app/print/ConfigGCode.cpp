// What the slicer's command line and the saved G-code files take from the
// settings: the engine arguments, the derived line width and counts, and
// the start and end G-code.

#include "app/print/Config.h"

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Converts to int toward zero, saturating at the int range; NaN gives 0.
// Every count sent to the engine goes through here, so an absurd setting
// (a layer height near zero, a huge length) never overflows.
int toIntTrunc(double v)
{
    // Comparisons with NaN are all false, so NaN must be caught first or it would reach int(v),
    // whose result is undefined for NaN.
    if (std::isnan(v))
        return 0;
    // Any value from 2^31 - 1 upward saturates, e.g. 3e9 gives INT_MAX; values just below it still
    // convert exactly by truncation.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    // Truncation toward zero: 2.9 gives 2 and -2.9 gives -2.
    return int(v);
}

// Rounds up before saturating, e.g. 299.2 gives 300, while 300.0 stays 300. That is why micro()
// must produce an exact 300 for 0.3 mm: a product of 300.00001 would round up to 301.
int toIntUp(double v)
{
    return toIntTrunc(std::ceil(v));
}

// The setting as a float, read through Config by its key.
float number(const char* key)
{
    return Config::getNumber(QLatin1String(key));
}

// The setting as an int; used here for flags (non-zero is on) and for choice indices such as
// support == 2.
int value(const char* key)
{
    return Config::getValue(QLatin1String(key));
}

// The value in micrometres: the product is rounded to a float before
// anything else is done with it, so 0.3 mm gives exactly 300.
float micro(const char* key)
{
    // volatile makes the compiler store the product as a float. Without it, wider intermediate
    // precision or a fused operation could keep 300.0000119 for 0.3 mm, and a later ceil would
    // then give 301.
    volatile float product = number(key) * 1000.0f;
    return product;
}

// A real written as printf's %g writes it (six significant digits, no
// trailing zeros, exponent form from 1e6 on), whatever the process locale.
QString real(double v)
{
    // Examples: 300.0 gives "300", 1.75 gives "1.75", and 1234567.0 gives "1.23457e+06".
    return QString::asprintf("%g", v);
}

// One engine argument, e.g. arg("layerThickness", 200) gives "-s layerThickness=200".
QString arg(const char* name, int v)
{
    return QStringLiteral("-s %1=%2").arg(QLatin1String(name)).arg(v);
}

// Most callers pass an already rounded-up double, so real() prints it without decimals, e.g.
// 3000.0 gives "-s skirtDistance=3000".
QString argReal(const char* name, double v)
{
    return QStringLiteral("-s %1=%2").arg(QLatin1String(name), real(v));
}

// A speed that falls back to the print speed when it is not above 0.
int speedOr(const char* key)
{
    const int v = toIntTrunc(number(key));
    // A speed that truncates to 0 or below falls back, e.g. infill_speed 0 or 0.5 with print_speed
    // 40 gives 40.
    return v > 0 ? v : toIntTrunc(number("print_speed"));
}

void appendAdhesion(QStringList& args)
{
    // The choice is matched by its translated label, the same tr() texts ConfigTable gives the
    // platform_adhesion list, so both must change together.
    const QString adhesion = Config::getString(QStringLiteral("platform_adhesion"));
    if (adhesion == Config::tr("Brim")) {
        // A brim is sent as skirt lines with no gap to the model, e.g. 20 brim lines give "-s
        // skirtLineCount=20".
        args << arg("skirtDistance", 0)
             << argReal("skirtLineCount", std::ceil(number("brim_line_count")));
    } else if (adhesion == Config::tr("Raft")) {
        // The first layer's gap is the sum of both gaps, e.g. 0 + 220 gives raftAirGapLayer0=220.
        const float airGapSum = micro("raft_airgap_all") + micro("raft_airgap");
        // The skirt is turned off and the raft values go in micrometres. The interface line
        // spacing is twice the interface line width (0.2 mm gives 400), the surface line spacing
        // equals the surface line width, and the raft fan is always 0.
        args << arg("skirtDistance", 0) << arg("skirtLineCount", 0)
             << argReal("raftMargin", std::ceil(micro("raft_margin")))
             << argReal("raftLineSpacing", std::ceil(micro("raft_line_spacing")))
             << argReal("raftBaseThickness", std::ceil(micro("raft_base_thickness")))
             << argReal("raftBaseLinewidth", std::ceil(micro("raft_base_linewidth")))
             << argReal("raftInterfaceThickness", std::ceil(micro("raft_interface_thickness")))
             << argReal("raftInterfaceLinewidth", std::ceil(micro("raft_interface_linewidth")))
             << argReal("raftInterfaceLineSpacing",
                        std::ceil(double(micro("raft_interface_linewidth")) * 2.0))
             << argReal("raftAirGapLayer0", std::ceil(airGapSum))
             << argReal("raftAirGap", std::ceil(micro("raft_airgap_all")))
             << argReal("raftBaseSpeed", std::ceil(number("bottom_layer_speed")))
             << arg("raftFanSpeed", 0)
             << argReal("raftSurfaceThickness", std::ceil(micro("raft_surface_thickness")))
             << argReal("raftSurfaceLinewidth", std::ceil(micro("raft_surface_linewidth")))
             << argReal("raftSurfaceLineSpacing", std::ceil(micro("raft_surface_linewidth")))
             << arg("raftSurfaceLayers", Config::getInt(QStringLiteral("raft_surface_layers")))
             << argReal("raftSurfaceSpeed", std::ceil(number("bottom_layer_speed")));
    } else {
        // Any other label, "None" included, prints a skirt from the skirt settings, e.g. skirt_gap
        // 3 mm gives skirtDistance=3000.
        args << argReal("skirtDistance", std::ceil(micro("skirt_gap")))
             << argReal("skirtLineCount", std::ceil(number("skirt_line_count")))
             << argReal("skirtMinLength", std::ceil(micro("skirt_minimal_length")));
    }
}

// One line of a fixed G-code block: the command, `spaces` blanks and the
// comment.
QString commented(const char* command, int spaces, const char* comment)
{
    // The blanks pad each command so that the comments line up in the generated block.
    return QLatin1String(command) + QString(spaces, QLatin1Char(' ')) + QLatin1String(comment)
           + QLatin1Char('\n');
}

}  // namespace

// Worked case: wall 0.7 and nozzle 0.4 give n = trunc(0.7 / 0.3999) = 1 and w = 0.7. That is above
// 0.6, so two lines of 0.35 are returned. Wall 0.8 gives n = 2 and w = 0.4.
float Config::lineWidth()
{
    const float wall = number("wall_thickness");
    const float nozzle = number("nozzle_size");
    // Spiralize is tested before the small-wall case, so a wall of 0 with spiralize on gives a
    // width of 0.
    if (value("spiralize") != 0)
        return wall;
    if (wall < 0.01f)
        return nozzle;
    if (nozzle > wall)
        return wall;
    // Taking 0.0001 off the nozzle keeps an exact multiple from dropping a line through float
    // error: 0.8 / 0.3999 is 2.0005, which truncates to 2.
    const double n = std::trunc(double(wall) / (double(nozzle) - 0.0001));
    // No whole line fits (also for a nozzle at or below 0.0001 mm, where
    // the quotient turns negative or infinite): one line of nozzle width.
    if (!(n >= 1.0) || !std::isfinite(n))
        return nozzle;
    const float w = float(wall / n);
    if (w > 1.5f * nozzle)
        return float(wall / (n + 1.0));
    return w;
}

// Mirrors lineWidth so that count times width covers the wall: wall 0.7 and nozzle 0.4 give c = 1,
// and since 0.7 > 0.6 the result is 2. The order of checks differs from lineWidth: a wall below
// 0.01 gives 0 lines even with spiralize on.
int Config::lineCount()
{
    const float wall = number("wall_thickness");
    const float nozzle = number("nozzle_size");
    if (wall < 0.01f)
        return 0;
    if (nozzle > wall)
        return 1;
    if (value("spiralize") != 0)
        return 1;
    // The floor of 1 keeps the division below away from 0. toIntTrunc turns an infinite quotient
    // into INT_MAX and a negative one into a value that the max lifts to 1.
    const int c = std::max(1, toIntTrunc(double(wall) / (double(nozzle) - 0.0001)));
    if (double(wall) / c > 1.5 * double(nozzle))
        return c == INT_MAX ? c : c + 1;
    return c;
}

int Config::solidLayerCount()
{
    const float height = number("layer_height");
    // A layer height this small would make the divisor zero or negative, so one solid layer is
    // used.
    if (height < 0.0000001f)
        return 1;
    // The quotient is rounded up, and the reduced divisor makes it slightly larger than the plain
    // ratio.
    return toIntUp(double(number("solid_layer_thickness")) / (double(height) - 0.0001));
}

QStringList Config::slicerArguments()
{
    const float lineW = lineWidth();
    // Same float rounding as micro(): a 0.4 mm width gives exactly 400.
    volatile float lineMicro = lineW * 1000.0f;
    const int extrusionWidth = toIntUp(lineMicro);

    // 0.2 mm gives 200. A negative height becomes 1000; a height of 0 stays 0, which the fan layer
    // below guards against.
    int layerThickness = toIntUp(micro("layer_height"));
    if (layerThickness < 0)
        layerThickness = 1000;
    // A first layer of 0 or less falls back to the layer height, e.g. the defaults give 300.
    const int initialLayerThickness = number("bottom_thickness") > 0
                                          ? toIntUp(micro("bottom_thickness"))
                                          : toIntUp(micro("layer_height"));
    const int solidLayers = solidLayerCount();
    const bool fan = value("fan_enabled") != 0;

    QStringList args;
    // The counts that depend on switches are decided here. A skin count is 0 when its solid_bottom
    // or solid_top is off, supportAngle is -1 for support choice 0, supportEverywhere is 1 only
    // for choice 2, and both fan speeds are 0 with the fan off.
    args << arg("layerThickness", layerThickness)
         << arg("initialLayerThickness", initialLayerThickness)
         << argReal("filamentDiameter", std::ceil(micro("filament_diameter")))
         << arg("filamentFlow", toIntTrunc(number("filament_flow")))
         << arg("extrusionWidth", extrusionWidth)
         << arg("insetCount", lineCount())
         << arg("downSkinCount", value("solid_bottom") != 0 ? solidLayers : 0)
         << arg("upSkinCount", value("solid_top") != 0 ? solidLayers : 0)
         << arg("infillOverlap", toIntTrunc(number("fill_overlap")))
         << arg("initialSpeedupLayers", 4)
         << arg("initialLayerSpeed", toIntTrunc(number("bottom_layer_speed")))
         << arg("printSpeed", toIntTrunc(number("print_speed")))
         << arg("infillSpeed", speedOr("infill_speed"))
         << arg("inset0Speed", speedOr("inset0_speed"))
         << arg("insetXSpeed", speedOr("insetx_speed"))
         << arg("moveSpeed", toIntTrunc(number("travel_speed")))
         << arg("fanSpeedMin", fan ? getInt(QStringLiteral("fan_speed")) : 0)
         << arg("fanSpeedMax", fan ? getInt(QStringLiteral("fan_speed_max")) : 0)
         << arg("supportAngle", value("support") == 0 ? -1 : toIntTrunc(number("support_angle")))
         << arg("supportEverywhere", value("support") == 2 ? 1 : 0);

    const float fillRate = number("support_fill_rate");
    if (fillRate > 0) {
        // The line distance scales inversely with the fill rate, e.g. 0.4 * 100 * 1000 / 15 =
        // 2666.67, which truncates to 2666. A rate of 0 or below sends -1 instead.
        volatile float spacing = lineW * 100.0f * 1000.0f / fillRate;
        args << arg("supportLineDistance", toIntTrunc(spacing));
    } else {
        args << arg("supportLineDistance", -1);
    }

    // Lengths go in micrometres and speeds and times as truncated whole numbers. A retraction of 8
    // mm gives 8000, or 0 when retraction is off, and a negative object sink is raised to 0.
    args << argReal("supportXYDistance", std::ceil(micro("support_xy_distance")))
         << argReal("supportZDistance", std::ceil(micro("support_z_distance")))
         << QStringLiteral("-s supportExtruder=-1")
         << arg("retractionAmount",
                value("retraction_enable") != 0 ? toIntTrunc(micro("retraction_amount")) : 0)
         << arg("retractionSpeed", toIntTrunc(number("retraction_speed")))
         << arg("retractionMinimalDistance", toIntTrunc(micro("retraction_min_travel")))
         << arg("retractionAmountExtruderSwitch", toIntTrunc(micro("retraction_dual_amount")))
         << arg("retractionZHop", toIntTrunc(micro("retraction_hop")))
         << arg("minimalExtrusionBeforeRetraction",
                toIntTrunc(micro("retraction_minimal_extrusion")))
         << arg("enableCombing", value("retraction_combing") != 0 ? 1 : 0)
         << arg("multiVolumeOverlap", toIntTrunc(micro("overlap_dual")))
         << arg("objectSink", std::max(0, toIntTrunc(micro("object_sink"))))
         << arg("minimalLayerTime", toIntTrunc(number("cool_min_layer_time")))
         << arg("minimalFeedrate", toIntTrunc(number("cool_min_feedrate")))
         << arg("coolHeadLift", value("cool_head_lift") != 0 ? 1 : 0)
         << arg("extruderOffset[1].X", toIntTrunc(micro("extruder_offset_x1")))
         << arg("extruderOffset[1].Y", toIntTrunc(micro("extruder_offset_y1")))
         << arg("extruderOffset[2].X", toIntTrunc(micro("extruder_offset_x2")))
         << arg("extruderOffset[2].Y", toIntTrunc(micro("extruder_offset_y2")))
         << arg("extruderOffset[3].X", toIntTrunc(micro("extruder_offset_x3")))
         << arg("extruderOffset[3].Y", toIntTrunc(micro("extruder_offset_y3")));

    // The repair options are bit flags: A = 1, B = 2, stitching = 4, open bits = 16. The defaults
    // (only A on) give 1, and all four on give 23.
    int fixHorrible = 0;
    if (value("fix_horrible_union_all_type_a") != 0)
        fixHorrible += 1;
    if (value("fix_horrible_union_all_type_b") != 0)
        fixHorrible += 2;
    if (value("fix_horrible_use_open_bits") != 0)
        fixHorrible += 16;
    if (value("fix_horrible_extensive_stitching") != 0)
        fixHorrible += 4;
    args << arg("fixHorrible", fixHorrible);

    // The layer on which the fan reaches full speed. A layer height of zero
    // or less has no layer number to give: the fan is then full from the
    // start (0).
    int fanFullOnLayerNr = 0;
    if (layerThickness > 0) {
        // long long keeps full - initialLayerThickness - 1 from overflowing when either value is
        // saturated.
        const long long full = toIntUp(micro("fan_full_height"));
        // A rounded-up layer number: 500, 300 and 200 give (500 - 300 - 1) / 200 + 1 = 1. A height
        // of 0 gives -301 / 200 + 1 = 0, because the division truncates toward zero.
        const long long layer = (full - initialLayerThickness - 1) / layerThickness + 1;
        fanFullOnLayerNr = int(std::max(0LL, std::min<long long>(layer, INT_MAX)));
    }
    args << arg("fanFullOnLayerNr", fanFullOnLayerNr);

    // Choice 1 is "Lines" in the table; "Grid" sends no argument.
    if (value("support_type") == 1)
        args << QStringLiteral("-s supportType=1");

    const int density = getInt(QStringLiteral("fill_density"));
    // A density of 0 sends -1, i.e. no sparse infill.
    if (density == 0) {
        args << arg("sparseInfillLineDistance", -1);
    } else if (density == 100) {
        // A density of 100 spaces the infill one line width apart, and these skin counts are
        // appended after the ones sent earlier in the list.
        args << arg("sparseInfillLineDistance", extrusionWidth)
             << QStringLiteral("-s downSkinCount=10000") << QStringLiteral("-s upSkinCount=10000");
    } else {
        volatile float lineHundred = lineW * 100.0f;
        // Spacing is inversely proportional to density, e.g. 40 * 1000 / 20 = 2000.
        args << arg("sparseInfillLineDistance", toIntUp(double(lineHundred) * 1000.0 / density));
    }

    appendAdhesion(args);
    // The engine gets only a bare comment as its start and end code.
    args << QStringLiteral("-s startCode=;") << QStringLiteral("-s endCode=;");
    if (value("spiralize") != 0)
        args << arg("spiralizeMode", 1);
    if (value("ooze_shield") != 0)
        args << arg("enableOozeShield", 1);

    // Half the bed in micrometres, e.g. 160 mm gives 80000; volatile rounds the product to a float
    // as micro() does.
    volatile float posx = number("machine_width") * 0.5f * 1000.0f;
    volatile float posy = number("machine_depth") * 0.5f * 1000.0f;
    args << argReal("posx", posx) << argReal("posy", posy);
    return args;
}

QString Config::startGCode()
{
    QString code;
    // The default steps_per_e of 0 leaves the firmware's value in place, since no M92 is written.
    if (number("steps_per_e") > 0.00001f)
        code += QStringLiteral("M92 E%1\n").arg(real(number("steps_per_e")));
    const int bed = getInt(QStringLiteral("print_bed_temperature"));
    // M190 is written only for a heated bed and a temperature above 0, e.g. the default gives
    // "M190 S40".
    if (getBool(QStringLiteral("has_heated_bed")) && bed > 0)
        code += QStringLiteral("M190 S%1\n").arg(bed);
    const int nozzle = getInt(QStringLiteral("print_temperature"));
    // A nozzle temperature of 0 writes no M109.
    if (nozzle > 0)
        code += QStringLiteral("M109 S%1\n").arg(nozzle);
    code += QStringLiteral(";Sliced by TARVO: %1\n")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    // E.g. "Layer height: 0.2 Walls: 0.8 Fill: 20", with the float 0.2 printed by %g as 0.2.
    code += QStringLiteral(";Basic settings: Layer height: %1 Walls: %2 Fill: %3\n")
                .arg(real(number("layer_height")), real(number("wall_thickness")))
                .arg(getInt(QStringLiteral("fill_density")));

    const float height = number("machine_height");
    double lower = 15.0;
    // The platform drops 15 mm unless the machine is lower than that: 10.7 gives 10, and NaN fails
    // the test and gives 0 through toIntTrunc.
    if (!(height >= 15.0f))
        lower = std::max(0, toIntTrunc(height));
    const QString down = real(lower);
    const QString feed = QStringLiteral("9000");

    code += commented("G21", 8, ";metric values");
    code += commented("G90", 8, ";absolute positioning");
    code += commented("M82", 8, ";set extruder to absolute mode");
    code += commented("M107", 7, ";start with the fan off");
    code += commented("G28 X0 Y0", 2, ";move X/Y to min endstops");
    code += commented("G28 Z0", 5, ";move Z to min endstops");
    // With the defaults this writes "G1 Z15 F9000 ;move the platform down 15mm".
    code += QStringLiteral("G1 Z%1 F%2 ;move the platform down %1mm\n").arg(down, feed);
    code += commented("G92 E0", 18, ";zero the extruded length");
    code += QStringLiteral("G92 E-8\n");
    code += QStringLiteral("G1 F%1\n").arg(feed);
    code += QStringLiteral(";Put printing message on LCD screen\n");
    // M117 puts this text on the printer's display.
    code += QStringLiteral("M117 Marlo Printing...\n");
    return code;
}

QString Config::endGCode()
{
    // A fixed block that reads no settings.
    QString code = QStringLiteral(";End GCode\n");
    code += commented("M104 S0", 21, ";extruder heater off");
    code += commented("M140 S0", 21, ";heated bed heater off (if you have it)");
    // The moves that follow are relative, so E-1 and Z+0.5 are offsets from the current position;
    // G90 at the end restores absolute positioning.
    code += commented("G91", 36, ";relative positioning");
    code += commented("G1 E-1 F300", 28,
                      ";retract the filament a bit before lifting the nozzle, to release some of "
                      "the pressure");
    code += commented("G1 Z+0.5 E-5 X-20 Y-20 F9000", 1,
                      ";move Z up a bit and retract filament even more");
    code += commented("G28 X0 Y0", 30, ";move X/Y to min endstops, so the head is out of the way");
    code += commented("M84", 25, ";steppers off");
    code += commented("G90", 25, ";absolute positioning");
    return code;
}

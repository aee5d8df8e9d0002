#include "app/print/SlicerRefusal.h"

#include "app/print/Config.h"
#include "app/print/Setting.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Where a value of the slicer's command line comes from (see
// Config::slicerArguments, which writes them): one setting whose value it
// is in other units, or, with a quantity, a value worked out from one or
// two settings.
struct Source {
    const char* name;  // the slicer's name of the value
    const char* key;  // the setting, or the first it is worked out from
    const char* second;  // the second one it is worked out from, or null
    double per;  // the slicer's units per unit shown
    const char* quantity;  // what a worked-out value is, or null
};

// The slicer's micrometres per millimetre shown.
constexpr double kMicrometresPerMm = 1000;

constexpr Source sources[] = {
    {"layerThickness", "layer_height", nullptr, kMicrometresPerMm, nullptr},
    // The initial layer's own thickness, or the layer height without one
    // (see keyOf).
    {"initialLayerThickness", "bottom_thickness", nullptr, kMicrometresPerMm, nullptr},
    {"filamentDiameter", "filament_diameter", nullptr, kMicrometresPerMm, nullptr},
    {"filamentFlow", "filament_flow", nullptr, 1, nullptr},
    {"extrusionWidth", "wall_thickness", "nozzle_size", kMicrometresPerMm,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The line width")},
    {"insetCount", "wall_thickness", "nozzle_size", 1,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The number of wall lines")},
    {"downSkinCount", "solid_layer_thickness", "layer_height", 1,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The number of solid layers")},
    {"upSkinCount", "solid_layer_thickness", "layer_height", 1,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The number of solid layers")},
    {"infillOverlap", "fill_overlap", nullptr, 1, nullptr},
    {"initialLayerSpeed", "bottom_layer_speed", nullptr, 1, nullptr},
    {"printSpeed", "print_speed", nullptr, 1, nullptr},
    {"infillSpeed", "infill_speed", nullptr, 1, nullptr},
    {"inset0Speed", "inset0_speed", nullptr, 1, nullptr},
    {"insetXSpeed", "insetx_speed", nullptr, 1, nullptr},
    {"moveSpeed", "travel_speed", nullptr, 1, nullptr},
    {"fanSpeedMin", "fan_speed", nullptr, 1, nullptr},
    {"fanSpeedMax", "fan_speed_max", nullptr, 1, nullptr},
    {"supportAngle", "support_angle", nullptr, 1, nullptr},
    {"supportLineDistance", "support_fill_rate", nullptr, kMicrometresPerMm,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The support line spacing")},
    {"supportXYDistance", "support_xy_distance", nullptr, kMicrometresPerMm, nullptr},
    {"supportZDistance", "support_z_distance", nullptr, kMicrometresPerMm, nullptr},
    {"retractionAmount", "retraction_amount", nullptr, kMicrometresPerMm, nullptr},
    {"retractionSpeed", "retraction_speed", nullptr, 1, nullptr},
    {"retractionMinimalDistance", "retraction_min_travel", nullptr, kMicrometresPerMm, nullptr},
    {"retractionAmountExtruderSwitch", "retraction_dual_amount", nullptr, kMicrometresPerMm, nullptr},
    {"retractionZHop", "retraction_hop", nullptr, kMicrometresPerMm, nullptr},
    {"minimalExtrusionBeforeRetraction", "retraction_minimal_extrusion", nullptr, kMicrometresPerMm, nullptr},
    {"multiVolumeOverlap", "overlap_dual", nullptr, kMicrometresPerMm, nullptr},
    {"objectSink", "object_sink", nullptr, kMicrometresPerMm, nullptr},
    {"minimalLayerTime", "cool_min_layer_time", nullptr, 1, nullptr},
    {"minimalFeedrate", "cool_min_feedrate", nullptr, 1, nullptr},
    {"sparseInfillLineDistance", "fill_density", nullptr, kMicrometresPerMm,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The infill line spacing")},
    {"skirtDistance", "skirt_gap", nullptr, kMicrometresPerMm, nullptr},
    // The skirt's lines, or the brim's with a brim (see keyOf).
    {"skirtLineCount", "skirt_line_count", nullptr, 1, nullptr},
    {"skirtMinLength", "skirt_minimal_length", nullptr, kMicrometresPerMm, nullptr},
    {"raftMargin", "raft_margin", nullptr, kMicrometresPerMm, nullptr},
    {"raftLineSpacing", "raft_line_spacing", nullptr, kMicrometresPerMm, nullptr},
    {"raftBaseThickness", "raft_base_thickness", nullptr, kMicrometresPerMm, nullptr},
    {"raftBaseLinewidth", "raft_base_linewidth", nullptr, kMicrometresPerMm, nullptr},
    {"raftInterfaceThickness", "raft_interface_thickness", nullptr, kMicrometresPerMm, nullptr},
    {"raftInterfaceLinewidth", "raft_interface_linewidth", nullptr, kMicrometresPerMm, nullptr},
    // Twice the interface's line width.
    {"raftInterfaceLineSpacing", "raft_interface_linewidth", nullptr, 2 * kMicrometresPerMm, nullptr},
    {"raftAirGapLayer0", "raft_airgap_all", "raft_airgap", kMicrometresPerMm,
     QT_TRANSLATE_NOOP("SlicerRefusal", "The air gap under the first layer")},
    {"raftAirGap", "raft_airgap_all", nullptr, kMicrometresPerMm, nullptr},
    {"raftBaseSpeed", "bottom_layer_speed", nullptr, 1, nullptr},
    {"raftSurfaceThickness", "raft_surface_thickness", nullptr, kMicrometresPerMm, nullptr},
    {"raftSurfaceLinewidth", "raft_surface_linewidth", nullptr, kMicrometresPerMm, nullptr},
    {"raftSurfaceLineSpacing", "raft_surface_linewidth", nullptr, kMicrometresPerMm, nullptr},
    {"raftSurfaceLayers", "raft_surface_layers", nullptr, 1, nullptr},
    {"raftSurfaceSpeed", "bottom_layer_speed", nullptr, 1, nullptr},
    // Half the bed's width and depth.
    {"posx", "machine_width", nullptr, kMicrometresPerMm / 2, nullptr},
    {"posy", "machine_depth", nullptr, kMicrometresPerMm / 2, nullptr},
    {"machineHeight", "machine_height", nullptr, kMicrometresPerMm, nullptr},
};

// What the slicer says a value switched off by 0 means.
const char* const offMeanings[] = {
    QT_TRANSLATE_NOOP("SlicerRefusal", "the print speed"),
    QT_TRANSLATE_NOOP("SlicerRefusal", "no lower limit"),
    QT_TRANSLATE_NOOP("SlicerRefusal", "no raft"),
};

// A refusal of the model or of the run as a whole: the slicer's line, and
// the user's words for it, whose %1, %2, ... are the line's captures in
// order, then the label of the setting to change (when one is named).
struct Plain {
    const char* pattern;
    const char* text;
    const char* key;
};

constexpr Plain plains[] = {
    {"^the model is (\\S+) x (\\S+) mm, larger than the printer's bed \\((\\S+) x (\\S+) mm\\)$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The model is %1 x %2 mm, larger than the printer's bed (%3 x %4 mm)."),
     nullptr},
    {"^the model is (\\S+) mm high, higher than the printer can build \\((\\S+) mm\\)$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The model is %1 mm high, higher than the printer can build (%2 mm)."),
     nullptr},
    {"^the model is (\\S+) mm high: at layers of (\\S+) mm that makes (\\S+) layers, more than "
     "the (\\S+) of the tallest printer \\((\\S+) mm\\) at (\\S+) mm; set a larger "
     "\"layerThickness\"$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The model is %1 mm high: at layers of %2 mm that makes %3 layers, more "
                       "than the %4 of the tallest printer (%5 mm) at %6 mm. Set a larger %7."),
     "layer_height"},
    {"^the model is flat \\(0 mm high\\): it gives no layer to print$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The model is flat (0 mm high): it gives no layer to print."),
     nullptr},
    {"^cutting off (\\S+) mm at the bottom leaves nothing of the (\\S+) mm high model: no layer "
     "to print$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "%3 cuts %1 mm off the bottom, which leaves nothing of the %2 mm high "
                       "model: no layer to print."),
     "object_sink"},
    {"^the model is (\\S+) mm high, less than half the first layer \\((\\S+) mm\\): no layer "
     "to print$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The model is %1 mm high, less than half the first layer (%2 mm): no layer "
                       "to print."),
     nullptr},
    {"^the slicer engine made no layer of the (\\S+) mm high model$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer made no layer of the %1 mm high model."),
     nullptr},
    {"^slicer engine stopped: still running after its time bound of (\\S+) s \\((\\S+) sets "
     "it\\)$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The slicer was stopped: it was still running after its time limit of %1 "
                       "s (%2 sets it)."),
     nullptr},
    {"^slicer engine stopped: its G-code passed its bound of (\\S+) MiB \\((\\S+) sets it\\)$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The slicer was stopped: its G-code passed its limit of %1 MiB (%2 sets "
                       "it)."),
     nullptr},
    {"^slicer engine stopped: out of memory \\(over its bound of (\\S+) MiB; (\\S+) sets it\\)$",
     QT_TRANSLATE_NOOP("SlicerRefusal",
                       "The slicer was stopped: it ran out of memory (over its limit of %1 MiB; "
                       "%2 sets it)."),
     nullptr},
    {"^slicer engine not found: (.+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer engine %1 was not found."), nullptr},
    {"^printer definition missing: (.+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The printer definition %1 is missing."), nullptr},
    {"^cannot start the slicer engine: (.+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer engine could not be started: %1"), nullptr},
    {"^slicer engine was stopped by signal (\\d+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer engine was stopped by signal %1."), nullptr},
    {"^slicing failed \\(engine exit (\\d+)\\)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer engine failed (exit code %1)."), nullptr},
    {"^slicing failed \\(engine exit (\\d+)\\): (.+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer engine failed (exit code %1): %2"), nullptr},
    {"^slicer engine wrote no G-code$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The slicer engine wrote no G-code."), nullptr},
    {"^cannot write beside (.+): ([^:]+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The G-code could not be written beside %1: %2"), nullptr},
    {"^cannot write (.+): ([^:]+)$",
     QT_TRANSLATE_NOOP("SlicerRefusal", "The G-code could not be written to %1: %2"), nullptr},
};

const Source* sourceOf(const QString& name)
{
    for (const Source& s : sources)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// The setting a value comes from, where that depends on other settings.
QString keyOf(const Source& source)
{
    const QString name = QLatin1String(source.name);
    if (name == QLatin1String("initialLayerThickness")
        && !(Config::getNumber(QStringLiteral("bottom_thickness")) > 0))
        return QStringLiteral("layer_height");
    if (name == QLatin1String("skirtLineCount")
        && Config::getString(QStringLiteral("platform_adhesion")) == Config::tr("Brim"))
        return QStringLiteral("brim_line_count");
    return QLatin1String(source.key);
}

QString labelOf(const QString& key)
{
    const Setting* setting = Config::getSetting(key);
    return setting ? setting->label : key;
}

// The unit a label shows in its closing brackets ("mm" of "Layer height
// (mm)"), or nothing.
QString unitOf(const QString& label)
{
    static const QRegularExpression unit(
        QStringLiteral("[(\uFF08]([^()\uFF08\uFF09]+)[)\uFF09]\\s*$"));
    const QRegularExpressionMatch m = unit.match(label);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString shown(double v, const QString& unit)
{
    const QString number = QString::number(v, 'g', 12);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

// text with each of %1 to %9 replaced by that value, in one pass: a value
// (a folder's name) that holds a "%2" of its own stays as it is.
QString filledIn(const QString& text, const QStringList& values)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const int n = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
        if (text.at(i) == QLatin1Char('%') && n >= 1 && n <= values.size()) {
            out += values.at(n - 1);
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The user's words for a refusal of plains; empty when it is none of them.
QString plainWording(const QString& slicerText)
{
    for (const Plain& plain : plains) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(plain.pattern)).match(slicerText);
        if (!m.hasMatch())
            continue;
        QStringList values = m.capturedTexts().mid(1);
        if (plain.key)
            values << labelOf(QLatin1String(plain.key));
        return filledIn(SlicerRefusal::tr(plain.text), values);
    }
    return QString();
}

// The printer's height reaches the slicer in micrometres through its
// environment (see SideBarGCodeWidget::startSlicer); a height the slicer
// cannot take is a refusal of the "machineHeight" value, in the form of
// any other setting's.
QString asSettingRefusal(const QString& slicerText)
{
    static const QRegularExpression height(QStringLiteral(
        "^TARVO_SLICER_MACHINE_HEIGHT is \"([^\"]*)\", not a whole number from (\\S+) to (\\S+) "
        "\\(micrometres\\)$"));
    const QRegularExpressionMatch m = height.match(slicerText);
    if (!m.hasMatch())
        return slicerText;
    return QStringLiteral("setting \"machineHeight\" is %1, outside what a printer can do (%2 to %3 "
                          "micrometres)")
        .arg(m.captured(1), m.captured(2), m.captured(3));
}

}  // namespace

QString SlicerRefusal::wording(const QString& text)
{
    const QString slicerText = text.trimmed();
    const QString plain = plainWording(slicerText);
    if (!plain.isEmpty())
        return plain;
    // As the slicer writes it: the name, the value, an optional value that
    // switches the setting off, the bounds and their unit, and whether the
    // upper bound is the bed's size.
    static const QRegularExpression refusal(
        QStringLiteral("^setting \"([^\"]+)\" is (\\S+), outside what a printer can do \\("
                       "(?:(\\S+(?: to \\S+)?) for (.+), or )?(above )?(\\S+) to (\\S+) \\S+"
                       "(, the size of the bed)?\\)$"));
    const QRegularExpressionMatch m = refusal.match(asSettingRefusal(slicerText));
    const Source* source = m.hasMatch() ? sourceOf(m.captured(1)) : nullptr;
    bool ok[3] = {false, false, false};
    const double value = m.captured(2).toDouble(&ok[0]);
    const double lowest = m.captured(6).toDouble(&ok[1]);
    const double highest = m.captured(7).toDouble(&ok[2]);
    if (!source || !ok[0] || !ok[1] || !ok[2])
        return text;

    QString what;
    QString unit;
    if (source->quantity) {
        QString from = labelOf(QLatin1String(source->key));
        if (source->second)
            from = tr("%1 and %2").arg(from, labelOf(QLatin1String(source->second)));
        what = tr("%1, worked out from %2,").arg(tr(source->quantity), from);
        unit = source->per == kMicrometresPerMm ? QStringLiteral("mm") : QString();
    } else {
        what = labelOf(keyOf(*source));
        unit = unitOf(what);
    }
    const double per = source->per;
    const QString low = QString::number(lowest / per, 'g', 12);
    const QString high = shown(highest / per, unit);
    QString range;
    if (!m.captured(5).isEmpty())
        range = tr("above %1 to %2").arg(low, high);
    else if (!m.captured(8).isEmpty())
        range = tr("%1 to %2, the size of the bed").arg(low, high);
    else
        range = tr("%1 to %2").arg(low, high);
    // A value that switches the setting off, said in the user's terms.
    if (!source->quantity && m.captured(3) == QLatin1String("0")) {
        for (const char* meaning : offMeanings)
            if (m.captured(4) == QLatin1String(meaning))
                range = tr("0 for %1, or %2").arg(tr(meaning), range);
    }
    return tr("%1 is %2, outside what a printer can do (%3).")
        .arg(what, shown(value / per, unit), range);
}

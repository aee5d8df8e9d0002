// The slicer's argument list, the derived line width and counts, and the
// start and end G-code, all computed from the settings.

#include "app/print/Config.h"
#include "app/print/Setting.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

class SlicerArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // instance() runs first and its result is discarded, so the singleton exists before
        // initSettings() registers the settings; TearDown deletes that same object.
        Config::instance();
        Config::initSettings();
    }
    // Deleting the instance is what gives every test its defaults back. The table suite shows that
    // a second initSettings() keeps changed values, so without this delete a setting changed in
    // one test would carry over into the next.
    void TearDown() override { delete Config::instance(); }

    // Shorthands that look a registered key up with getSetting and write through the setter of its
    // type, e.g. setIndex for a list such as "platform_adhesion".
    static void setFloat(const char* key, float v) { Config::getSetting(key)->setFloat(v); }
    static void setInt(const char* key, int v) { Config::getSetting(key)->setInt(v); }
    static void setBool(const char* key, bool v) { Config::getSetting(key)->setBool(v); }
    static void setIndex(const char* key, int v) { Config::getSetting(key)->setIndex(v); }

    // The value of the first "-s name=value" element, or a null string.
    static QString valueOf(const QStringList& args, const QString& name)
    {
        // The "=" in the prefix stops a name from matching a longer name that starts with it.
        const QString prefix = "-s " + name + "=";
        for (const QString& a : args) {
            if (a.startsWith(prefix))
                return a.mid(prefix.size());
        }
        // A null QString, not an empty one, lets tests use isNull to tell an absent element from
        // one whose value is empty.
        return QString();
    }

    // Turns bare "name=value" pairs into "-s name=value" elements and keeps their order.
    static QStringList withPrefix(const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names)
            out << "-s " + n;
        return out;
    }

    // The 45 elements that open the list with default settings, in emitted order. The group after
    // them changes with adhesion and fill density.
    static QStringList defaultHead()
    {
        return withPrefix(
            {"layerThickness=200", "initialLayerThickness=300", "filamentDiameter=1750",
             "filamentFlow=100", "extrusionWidth=400", "insetCount=2", "downSkinCount=4",
             "upSkinCount=4", "infillOverlap=15", "initialSpeedupLayers=4",
             "initialLayerSpeed=20", "printSpeed=40", "infillSpeed=40", "inset0Speed=40",
             "insetXSpeed=40", "moveSpeed=60", "fanSpeedMin=100", "fanSpeedMax=100",
             "supportAngle=45", "supportEverywhere=0", "supportLineDistance=2666",
             "supportXYDistance=700", "supportZDistance=150", "supportExtruder=-1",
             "retractionAmount=8000", "retractionSpeed=80", "retractionMinimalDistance=1500",
             "retractionAmountExtruderSwitch=16500", "retractionZHop=0",
             "minimalExtrusionBeforeRetraction=10", "enableCombing=1",
             "multiVolumeOverlap=150", "objectSink=0", "minimalLayerTime=2",
             "minimalFeedrate=10", "coolHeadLift=0", "extruderOffset[1].X=0",
             "extruderOffset[1].Y=21600", "extruderOffset[2].X=0", "extruderOffset[2].Y=0",
             "extruderOffset[3].X=0", "extruderOffset[3].Y=0", "fixHorrible=1",
             "fanFullOnLayerNr=1", "supportType=1"});
    }
    // The four closing elements. Spiralize and ooze shield insert their elements between endCode
    // and posx.
    static QStringList defaultTail()
    {
        return withPrefix({"startCode=;", "endCode=;", "posx=80000", "posy=80000"});
    }
};

TEST_F(SlicerArguments, DefaultsGiveTheFiftyThreeElements)
{
    // 45 head elements, the four-element default skirt group and the four tail elements give 53.
    const QStringList expected = defaultHead()
                                 + withPrefix({"sparseInfillLineDistance=2000",
                                               "skirtDistance=3000", "skirtLineCount=1",
                                               "skirtMinLength=150000"})
                                 + defaultTail();
    ASSERT_EQ(expected.size(), 53);
    const QStringList actual = Config::slicerArguments();
    // The size is checked first, with the whole list printed on failure, so the element loop never
    // indexes past either list.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join('\n').toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual.at(i), expected.at(i)) << "element " << i;
}

TEST_F(SlicerArguments, RaftReplacesTheSkirtGroup)
{
    // Index 2 selects the raft. skirtDistance and skirtLineCount become 0, skirtMinLength is
    // dropped, and 17 raft elements follow, so 45 + 19 + 4 = 68.
    Config::getSetting("platform_adhesion")->setIndex(2);
    const QStringList expected =
        defaultHead()
        + withPrefix({"sparseInfillLineDistance=2000", "skirtDistance=0", "skirtLineCount=0",
                      "raftMargin=5000", "raftLineSpacing=1000", "raftBaseThickness=300",
                      "raftBaseLinewidth=700", "raftInterfaceThickness=200",
                      "raftInterfaceLinewidth=200", "raftInterfaceLineSpacing=400",
                      "raftAirGapLayer0=220", "raftAirGap=0", "raftBaseSpeed=20",
                      "raftFanSpeed=0", "raftSurfaceThickness=270", "raftSurfaceLinewidth=400",
                      "raftSurfaceLineSpacing=400", "raftSurfaceLayers=2", "raftSurfaceSpeed=20"})
        + defaultTail();
    ASSERT_EQ(expected.size(), 68);
    EXPECT_EQ(Config::slicerArguments(), expected);
}

TEST_F(SlicerArguments, BrimAndFillDensityVariants)
{
    // Index 1 selects the brim. The skirt distance is 0, the line count is 20, which is
    // brim_line_count's default, and skirtMinLength is left out.
    setIndex("platform_adhesion", 1);
    QStringList args = Config::slicerArguments();
    EXPECT_EQ(valueOf(args, "skirtDistance"), "0");
    EXPECT_EQ(valueOf(args, "skirtLineCount"), "20");
    EXPECT_TRUE(valueOf(args, "skirtMinLength").isNull());

    setInt("fill_density", 100);
    args = Config::slicerArguments();
    // At 100 percent the infill line distance becomes 400, the extrusionWidth value, and two skin
    // counts of 10000 follow it directly. With 45 head, 1 infill, 2 skirt, 2 extra skin and 4 tail
    // elements the list has 54.
    const int at = args.indexOf("-s sparseInfillLineDistance=400");
    ASSERT_GE(at, 0);
    EXPECT_EQ(args.mid(at + 1, 2),
              QStringList({"-s downSkinCount=10000", "-s upSkinCount=10000"}));
    EXPECT_EQ(valueOf(args, "downSkinCount"), "4");  // rows 7 and 8 stay
    EXPECT_EQ(args.size(), 54);  // brim: two skirt elements instead of three

    setInt("fill_density", 0);
    // A fill density of 0 writes the infill line distance as -1.
    EXPECT_EQ(valueOf(Config::slicerArguments(), "sparseInfillLineDistance"), "-1");
}

TEST_F(SlicerArguments, MicrometreArithmeticAndRealFormat)
{
    // Each case sets one setting, reads one slicer element and expects its exact string. This pins
    // both the mm-to-micrometre scaling and the number format.
    struct Case {
        const char* key;
        float value;
        const char* name;
        const char* expected;
    };
    // For example, 0.3 mm gives 300, 1500 mm gives "1.5e+06" in exponent form, a negative
    // object_sink gives 0, a zero bottom_thickness gives 200, and a zero support fill gives -1.
    const Case cases[] = {
        {"layer_height", 0.3f, "layerThickness", "300"},
        {"layer_height", 0.1f, "layerThickness", "100"},
        {"layer_height", -0.5f, "layerThickness", "1000"},
        {"skirt_minimal_length", 1500.0f, "skirtMinLength", "1.5e+06"},
        {"object_sink", -2.0f, "objectSink", "0"},
        {"object_sink", 1.25f, "objectSink", "1250"},
        {"bottom_thickness", 0.0f, "initialLayerThickness", "200"},
        {"support_fill_rate", 0.0f, "supportLineDistance", "-1"},
        {"infill_speed", 55.0f, "infillSpeed", "55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Setting* s = Config::getSetting(c.key);
        // The setting's own type picks the getter. Int settings such as support_fill_rate carry
        // their old value as a float until the restore below.
        const float old = s->type == Setting::Int ? float(s->getInt()) : s->getFloat();
        if (s->type == Setting::Int)
            s->setInt(int(c.value));
        else
            s->setFloat(c.value);
        EXPECT_EQ(valueOf(Config::slicerArguments(), c.name), c.expected);
        // All cases run in one fixture, so each restores its setting. Otherwise, for example, the
        // -0.5 layer_height would still be set when the later cases read the list.
        if (s->type == Setting::Int)
            s->setInt(int(old));
        else
            s->setFloat(old);
    }
}

TEST_F(SlicerArguments, SupportAndOptionalElements)
{
    // Support index 0 writes supportAngle as -1 and leaves supportEverywhere at 0.
    setIndex("support", 0);
    QStringList args = Config::slicerArguments();
    EXPECT_EQ(valueOf(args, "supportAngle"), "-1");
    EXPECT_EQ(valueOf(args, "supportEverywhere"), "0");

    setIndex("support", 2);
    // Support index 2 sets supportEverywhere to 1, and support_type index 0 leaves out the
    // supportType element entirely.
    setIndex("support_type", 0);  // grid
    args = Config::slicerArguments();
    EXPECT_EQ(valueOf(args, "supportAngle"), "45");
    EXPECT_EQ(valueOf(args, "supportEverywhere"), "1");
    EXPECT_TRUE(valueOf(args, "supportType").isNull());

    // With both enabled, spiralizeMode and enableOozeShield follow endCode in that order.
    // Spiralize also makes insetCount 1 and lineWidth the whole default wall thickness, 0.8.
    setBool("spiralize", true);
    setBool("ooze_shield", true);
    args = Config::slicerArguments();
    const int end = args.indexOf("-s endCode=;");
    ASSERT_GE(end, 0);
    EXPECT_EQ(args.at(end + 1), "-s spiralizeMode=1");
    EXPECT_EQ(args.at(end + 2), "-s enableOozeShield=1");
    EXPECT_EQ(valueOf(args, "insetCount"), "1");
    EXPECT_FLOAT_EQ(Config::lineWidth(), 0.8f);
}

TEST_F(SlicerArguments, DerivedLineWidthAndCounts)
{
    // Each row gives wall thickness, nozzle size and spiralize, then the expected lineWidth() and
    // lineCount().
    struct Case {
        float wall, nozzle;
        bool spiralize;
        float width;
        int count;
    };
    // Worked rows: 1.0 / 0.4 = 2.5 expects two lines of 0.5, and 1.2 / 0.35 ≈ 3.4 expects three
    // lines of 0.4. A 0.005 wall expects zero lines of nozzle width, or its own width when
    // spiralize is on.
    const Case cases[] = {
        {0.8f, 0.4f, false, 0.4f, 2},
        {0.005f, 0.4f, false, 0.4f, 0},
        {0.3f, 0.4f, false, 0.3f, 1},
        {0.005f, 0.4f, true, 0.005f, 0},
        {1.0f, 0.4f, false, 0.5f, 2},
        {1.2f, 0.35f, false, 0.4f, 3},
        // A nozzle of 0.0001 makes the quotient explode: still a sane width
        // and a count within range.
        {0.8f, 0.0001f, false, 0.0001f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wall << " / " << c.nozzle);
        setFloat("wall_thickness", c.wall);
        setFloat("nozzle_size", c.nozzle);
        setBool("spiralize", c.spiralize);
        // Compared with a tolerance because widths such as 0.3 have no exact float value.
        EXPECT_NEAR(Config::lineWidth(), c.width, 1e-6);
        EXPECT_EQ(Config::lineCount(), c.count);
    }
}

TEST_F(SlicerArguments, ZeroOrTinyLayerHeightNeverDividesByZero)
{
    // Defaults give 4 solid layers. Layer heights of 0 and just below 0 must still yield the full
    // 53 elements with fanFullOnLayerNr at 0 instead of the default 1.
    EXPECT_EQ(Config::solidLayerCount(), 4);
    for (float h : {0.0f, -0.0005f}) {
        SCOPED_TRACE(h);
        setFloat("layer_height", h);
        const QStringList args = Config::slicerArguments();
        EXPECT_EQ(args.size(), 53);
        EXPECT_EQ(valueOf(args, "fanFullOnLayerNr"), "0");
    }
    setFloat("layer_height", 0.0f);
    // A zero layer height gives one solid layer.
    EXPECT_EQ(Config::solidLayerCount(), 1);
}

TEST_F(SlicerArguments, StartCodeWithDefaults)
{
    const QString code = Config::startGCode();
    ASSERT_TRUE(code.endsWith('\n'));
    // The block ends with a newline and empty parts are skipped, so the 16 counted lines are the
    // non-empty ones.
    const QStringList lines = code.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 16);
    // The heated bed is on by default, so M190 with bed temperature 40 comes before M109 with
    // print temperature 210.
    EXPECT_EQ(lines.at(0), "M190 S40");
    EXPECT_EQ(lines.at(1), "M109 S210");
    // The timestamp changes per run, so only its shape is matched.
    EXPECT_TRUE(QRegularExpression("^;Sliced by TARVO: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                    .match(lines.at(2))
                    .hasMatch())
        << lines.at(2).toStdString();
    // The basic settings line reports the default layer height 0.2, wall thickness 0.8 and fill
    // density 20.
    EXPECT_EQ(lines.at(3), ";Basic settings: Layer height: 0.2 Walls: 0.8 Fill: 20");
    EXPECT_EQ(lines.at(4), "G21        ;metric values");
    EXPECT_EQ(lines.at(7), "M107       ;start with the fan off");
    EXPECT_EQ(lines.at(10), "G1 Z15 F9000 ;move the platform down 15mm");
    EXPECT_EQ(lines.at(11), "G92 E0                  ;zero the extruded length");
    EXPECT_EQ(lines.at(13), "G1 F9000");
    EXPECT_EQ(lines.at(15), "M117 Marlo Printing...");
}

TEST_F(SlicerArguments, StartCodeFollowsTheMachine)
{
    // The platform move stays within 0 to 15 mm. A 10 mm machine moves 10, a negative height moves
    // 0, and 150 still moves 15.
    setFloat("machine_height", 10.0f);
    EXPECT_TRUE(Config::startGCode().contains("\nG1 Z10 F9000 ;move the platform down 10mm\n"));
    setFloat("machine_height", -3.0f);
    EXPECT_TRUE(Config::startGCode().contains("\nG1 Z0 F9000 ;move the platform down 0mm\n"));
    setFloat("machine_height", 150.0f);
    EXPECT_TRUE(Config::startGCode().contains("\nG1 Z15 F9000 ;"));

    // A print temperature of 0 and no heated bed drop M109 and M190. A nonzero steps_per_e puts
    // "M92 E93.5" first, while the default 0 adds no such line.
    setInt("print_temperature", 0);
    setBool("has_heated_bed", false);
    setFloat("steps_per_e", 93.5f);
    const QString code = Config::startGCode();
    EXPECT_TRUE(code.startsWith("M92 E93.5\n;Sliced by TARVO: "));
    EXPECT_FALSE(code.contains("M109"));
    EXPECT_FALSE(code.contains("M190"));
}

TEST_F(SlicerArguments, EndCodeIsTheFixedBlock)
{
    // With default settings the end block is pinned by its length of 580, its nine newlines and
    // its exact first and last lines.
    const QString code = Config::endGCode();
    EXPECT_EQ(code.size(), 580);
    EXPECT_TRUE(code.startsWith(";End GCode\nM104 S0                     ;extruder heater off\n"));
    EXPECT_TRUE(code.endsWith("G90                         ;absolute positioning\n"));
    EXPECT_EQ(code.count('\n'), 9);
}

}  // namespace

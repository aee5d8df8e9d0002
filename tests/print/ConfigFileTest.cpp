// The settings file "MarloConfig.txt": its text, the round trip, the lines
// that are skipped, and replacing the file whole or not at all. Also the
// support parameter file and the reasons it gives when it cannot be written.

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "tests/support/FullDiskWrite.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/resource.h>

namespace {

// Every test starts from a newly initialised settings singleton and a fresh folder; TearDown
// deletes the singleton, so changes made by one test never reach the next.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The singleton is created before initSettings runs, so each test starts from defaults
        // such as layer_height=0.2.
        Config::instance();
        Config::initSettings();
        dir = TestPaths::freshDir("config");
        path = dir + "/MarloConfig.txt";
    }
    void TearDown() override { delete Config::instance(); }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        // A file that cannot be read comes back as an empty array, which tests compare like any
        // other contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& file, const QByteArray& data)
    {
        QFile f(file);
        // An ASSERT here returns only from this helper, so load checks loadFromFile separately.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(data), data.size());
    }
    // Loads a file of the given lines into the current settings.
    void load(const QByteArray& text)
    {
        writeAll(path, text);
        ASSERT_TRUE(Config::loadFromFile(path));
    }

    QString dir;
    QString path;
};

}  // namespace

TEST_F(ConfigFile, DefaultsAreWrittenAsKeyValueLinesInTableOrder)
{
    // Each setting becomes one key=value line ended by '\n' alone, in the order of allSettings.
    ASSERT_TRUE(Config::saveToFile(path));
    const QByteArray text = readAll(path);
    EXPECT_FALSE(text.contains('\r'));
    ASSERT_TRUE(text.endsWith('\n'));
    // Dropping the final newline before splitting avoids an empty last element, so the line count
    // equals the setting count.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    const QList<Setting*> all = Config::allSettings();
    ASSERT_EQ(lines.size(), all.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(all.at(i)->key.toLatin1() + '=')) << lines.at(i).data();

    EXPECT_EQ(lines.mid(0, 5),
              QList<QByteArray>({"layer_height=0.2", "wall_thickness=0.8", "retraction_enable=1",
                                 "solid_layer_thickness=0.6", "fill_density=20"}));
    // With 91 settings, mid(88) takes the last three, the colour settings.
    EXPECT_EQ(lines.mid(88),
              QList<QByteArray>({"background_top=0 185 185", "background_bottom=51 51 51",
                                 "print_bed=5 171 231"}));
    for (const char* line : {"filament_physical_density=1240", "extruder_offset_y1=21.6",
                             "retraction_minimal_extrusion=0.01", "ooze_shield=0",
                             "steps_per_e=0", "platform_adhesion=0", "support=1",
                             "support_type=1", "opt_pole_radius=0.75", "machine_width=160"})
        EXPECT_TRUE(lines.contains(line)) << line;
}

TEST_F(ConfigFile, RoundTripKeepsEveryValue)
{
    // Move every setting away from its default.
    int n = 0;
    for (Setting* s : Config::allSettings()) {
        ++n;
        switch (s->type) {
        case Setting::Bool: s->setBool(!s->getBool()); break;
        // n makes each change differ per setting; for the third setting an Int v becomes 3v -
        // 3000.
        case Setting::Int: s->setInt(s->getInt() * 3 - 1000 * n); break;
        // A Float v of the third setting becomes v * 1.37 + about 0.37.
        case Setting::Float: s->setFloat(s->getFloat() * 1.37f + 0.1234567f * n); break;
        // A string list moves to its last option index.
        case Setting::StringList: s->setIndex(s->options().size() - 1); break;
        case Setting::Color: s->setColor(QColor(n, 255 - n, 2 * n)); break;
        }
    }
    struct Saved {
        bool b;
        int i;
        float f;
        QColor c;
    };
    QList<Saved> saved;
    for (const Setting* s : Config::allSettings())
        saved.append({s->getBool(), s->type == Setting::Int ? s->getInt() : s->getIndex(),
                      s->getFloat(), s->getColor()});
    ASSERT_TRUE(Config::saveToFile(path));
    for (Setting* s : Config::allSettings())
        s->resetToDefault();
    ASSERT_TRUE(Config::loadFromFile(path));

    const QList<Setting*> all = Config::allSettings();
    for (int i = 0; i < all.size(); ++i) {
        const Setting* s = all.at(i);
        const Saved& v = saved.at(i);
        SCOPED_TRACE(s->key.toStdString());
        switch (s->type) {
        case Setting::Bool: EXPECT_EQ(s->getBool(), v.b); break;
        case Setting::Int: EXPECT_EQ(s->getInt(), v.i); break;
        case Setting::Float:
            // Six significant digits.
            EXPECT_NEAR(s->getFloat(), v.f, std::abs(v.f) * 1e-5f);
            // The value must also print the same at six significant digits.
            EXPECT_EQ(QString::number(s->getFloat(), 'g', 6), QString::number(v.f, 'g', 6));
            break;
        case Setting::StringList: EXPECT_EQ(s->getIndex(), v.i); break;
        case Setting::Color: EXPECT_EQ(s->getColor(), v.c); break;
        }
    }
}

TEST_F(ConfigFile, BadLinesAreSkippedOneByOne)
{
    // A bad line is skipped on its own and reading goes on with the next one; the expectations
    // below show which lines took effect.
    load("print_temperature=999\n"        // out of range: kept as read
         "support=3\n"                    // no such option
         "support_type=-1\n"
         "layer_height=thin\n"            // not a number
         "fill_density=20=30\n"           // two "="
         "fill_density 40\n"              // no "="
         "\n"
         "background_top=10 20\n"         // too few components
         "background_bottom=10 20 30 40\n"  // extra components ignored
         "print_bed=300 0 0\n"            // not a colour component
         "print_bed=a b c\n"
         "Layer_Height=0.5\n"             // keys are case-sensitive
         " wall_thickness=1.2\n"          // and not trimmed
         "no_such_key=1\n"
         "=5\n"
         "nozzle_size=\n"
         "machine_width=nan\n"
         "machine_depth=inf\n"
         "machine_height=1e99\n"          // beyond float range
         "layer_height=0\n"               // below its minimum: kept
         "print_speed=55.5\n"
         "fan_enabled=7\n"                // any non-zero number is on
         "solid_top=0\n"
         "retraction_enable=yes\n"
         "raft_surface_layers=2.5\n"      // an int must be a whole number
         "platform_adhesion=2\n"
         "background_top=1 2 3\n");

    EXPECT_EQ(Config::getInt("print_temperature"), 999);
    // support=3 is no option and support_type=-1 is negative, so both keep their default of 1.
    EXPECT_EQ(Config::getValue("support"), 1);
    EXPECT_EQ(Config::getValue("support_type"), 1);
    // "thin" is rejected, but the later layer_height=0 is read even though it is below the
    // minimum.
    EXPECT_EQ(Config::getNumber("layer_height"), 0.0f);
    // Both fill_density lines are malformed, so the default 20 stays.
    EXPECT_EQ(Config::getInt("fill_density"), 20);
    // Of four components only the first three are used.
    EXPECT_EQ(Config::getColor("background_bottom"), QColor(10, 20, 30));
    // Both print_bed lines are rejected (300 is over 255, letters are no numbers), so the default
    // stays.
    EXPECT_EQ(Config::getColor("print_bed"), QColor(5, 171, 231));
    // The leading space makes " wall_thickness" an unknown key, so its default 0.8 stays.
    EXPECT_FLOAT_EQ(Config::getNumber("wall_thickness"), 0.8f);
    EXPECT_FLOAT_EQ(Config::getNumber("nozzle_size"), 0.4f);
    // nan, inf and 1e99 are all rejected, so the machine sizes keep their defaults of 160, 160 and
    // 150.
    EXPECT_EQ(Config::getNumber("machine_width"), 160.0f);
    EXPECT_EQ(Config::getNumber("machine_depth"), 160.0f);
    EXPECT_EQ(Config::getNumber("machine_height"), 150.0f);
    EXPECT_FLOAT_EQ(Config::getNumber("print_speed"), 55.5f);
    EXPECT_TRUE(Config::getBool("fan_enabled"));
    EXPECT_FALSE(Config::getBool("solid_top"));
    EXPECT_TRUE(Config::getBool("retraction_enable"));
    // 2.5 is refused for an int, so the value stays at 2.
    EXPECT_EQ(Config::getInt("raft_surface_layers"), 2);
    // The value 2 is stored as an option index, and index 2 reads back as "Raft".
    EXPECT_EQ(Config::getString("platform_adhesion"), QStringLiteral("Raft"));
    // The last valid line of a key wins.
    EXPECT_EQ(Config::getColor("background_top"), QColor(1, 2, 3));
    // A change in the setting count also moves the last three lines checked by lines.mid(88) in
    // the first test.
    EXPECT_EQ(Config::allSettings().size(), 91);
}

TEST_F(ConfigFile, ValuesOutsideTheEditorRangeAreKeptAsRead)
{
    // Editor ranges are not applied on load, so out-of-range values such as 150 % fill or a -20
    // depth are stored as given.
    load("machine_width=0\nmachine_depth=-20\nmachine_height=0.5\nfill_density=150\n"
         "support_angle=-5\nbrim_line_count=0\n");
    EXPECT_EQ(Config::getNumber("machine_width"), 0.0f);
    EXPECT_EQ(Config::getNumber("machine_depth"), -20.0f);
    EXPECT_EQ(Config::getNumber("machine_height"), 0.5f);
    EXPECT_EQ(Config::getInt("fill_density"), 150);
    EXPECT_EQ(Config::getNumber("support_angle"), -5.0f);
    EXPECT_EQ(Config::getInt("brim_line_count"), 0);
}

TEST_F(ConfigFile, LastValidLineWinsAndWindowsLineEndsAreRead)
{
    // The "\r" of Windows line ends is dropped before parsing; "oops" is rejected so 0.3 stays,
    // and a last line with no line end still counts.
    load("layer_height=0.3\r\nlayer_height=oops\r\nfill_density=35\r\nfill_density=40");
    EXPECT_FLOAT_EQ(Config::getNumber("layer_height"), 0.3f);
    EXPECT_EQ(Config::getInt("fill_density"), 40);  // last line without a line end
}

TEST_F(ConfigFile, MissingFileKeepsTheDefaults)
{
    // loadFromFile fails for a missing file and for a folder, and the settings keep their
    // defaults.
    EXPECT_FALSE(Config::loadFromFile(dir + "/absent.txt"));
    EXPECT_FALSE(Config::loadFromFile(dir));  // a folder
    // Returns at once for a pipe without a writer and a device too.
    for (const auto& other : nonRegularFiles(TestPaths::freshDir(), QStringLiteral("txt")))
        EXPECT_FALSE(Config::loadFromFile(other.second)) << other.first.toStdString();
    EXPECT_FLOAT_EQ(Config::getNumber("layer_height"), 0.2f);
    EXPECT_EQ(Config::getColor("print_bed"), QColor(5, 171, 231));
}

TEST_F(ConfigFile, UnwritableTargetFailsWithoutCreatingAnything)
{
    // Saving into a folder that does not exist fails and does not create the folder.
    EXPECT_FALSE(Config::saveToFile(dir + "/missing/MarloConfig.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/missing"));
}

TEST_F(ConfigFile, FailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(Config::saveToFile(path));
    const QByteArray old = readAll(path);
    // The file must be well over 100 bytes so the 100-byte limit below cuts the write part way.
    ASSERT_GT(old.size(), 1000);

    Config::getSetting("layer_height")->setFloat(0.1f);
    // Make the write fail part way: the process may write no file beyond
    // 100 bytes (the same error a full disk gives).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it turns
    // the write into an EFBIG failure instead.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = Config::saveToFile(path);
    // The limit and the handler are restored right after the save and before any check, so a
    // failed check cannot leave the process limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(path).toStdString(), old.toStdString());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"MarloConfig.txt"}));

    // Once writing works again the new value is saved.
    ASSERT_TRUE(Config::saveToFile(path));
    // layer_height is the first line, so the new 0.1 appears at the start of the file.
    EXPECT_TRUE(readAll(path).startsWith("layer_height=0.1\n"));
}

TEST_F(ConfigFile, SupportParameterFile)
{
    // saveSupportConfig without a path writes support/configs.txt relative to the current folder,
    // so the test moves into its own folder and moves back after reading.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));

    // Without a support folder the call writes nothing and creates no folder.
    Config::saveSupportConfig();  // no "support" folder: nothing happens
    EXPECT_FALSE(QFileInfo::exists("support/configs.txt"));

    QDir().mkpath("support");
    Config::getSetting("opt_step_2")->setBool(false);
    Config::getSetting("opt_len")->setFloat(12.25f);
    Config::saveSupportConfig();
    const QByteArray text = readAll("support/configs.txt");
    QDir::setCurrent(previous);

    // Four numbers with six decimals and then three 0/1 flags; opt_len's 12.25 appears as the
    // third line.
    EXPECT_EQ(text, QByteArray("45.000000\n7.500000\n12.250000\n7.500000\n1\n0\n1\n"));
}

// Support parameters that cannot be written leave the earlier file and say
// why: the reason names what stood in the way, not only that it failed.
TEST_F(ConfigFile, SupportParameterFailureSaysWhy)
{
    const QByteArray earlier("an earlier run's parameters\n");
    // A first save to a fresh path gives the full output, whose size sets up the one-byte-short
    // case.
    const QByteArray whole = [this] {
        const QString probe = dir + "/whole.txt";
        EXPECT_TRUE(Config::saveSupportConfig(probe));
        return readAll(probe);
    }();
    ASSERT_GT(whole.size(), 1);
    // The expected reason is the system's own EFBIG message in the local encoding, so it matches
    // whatever text the locale gives.
    const QString fileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const struct {
        const char* what;
        // Makes the blocked place below base; returns the path to write.
        std::function<QString(const QString& base)> block;
        rlim_t room;  // the size no file may grow past meanwhile
        QString reason;
    } cases[] = {
        {"folder in the file's place",
         [](const QString& base) {
             // A folder stands where the file should be written.
             EXPECT_TRUE(QDir().mkpath(base + "/configs.txt"));
             return base + "/configs.txt";
         },
         RLIM_INFINITY, "directory"},
        {"file in the folder's place",
         [](const QString& base) {
             // A plain file stands where the support folder belongs, so creating the file below it
             // fails with ENOTDIR.
             EXPECT_TRUE(FullDiskWrite::plant(base + "/support", "a file"));
             return base + "/support/configs.txt";
         },
         RLIM_INFINITY, QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        {"no room",
         [&](const QString& base) {
             EXPECT_TRUE(FullDiskWrite::plant(base + "/configs.txt", earlier));
             return base + "/configs.txt";
         },
         0, fileTooLarge},
        {"room for all but the last byte",
         [&](const QString& base) {
             EXPECT_TRUE(FullDiskWrite::plant(base + "/configs.txt", earlier));
             return base + "/configs.txt";
         },
         rlim_t(whole.size() - 1), fileTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works in its own fresh folder, so one blockage cannot affect the next.
        const QString target = c.block(TestPaths::freshDir("support"));
        const QByteArray before = readAll(target);
        QString error;
        bool saved = true;
        {
            // The limit lives only inside this block, so it is lifted before the checks;
            // RLIM_INFINITY means no limit is set at all.
            std::optional<ScopedFileSizeLimit> limit;
            if (c.room != RLIM_INFINITY)
                ASSERT_TRUE(limit.emplace(c.room).isApplied());
            saved = Config::saveSupportConfig(target, &error);
        }
        EXPECT_FALSE(saved);
        // The reason is matched as a substring, ignoring case, since the message may carry the
        // path or other text around it.
        EXPECT_TRUE(error.contains(c.reason, Qt::CaseInsensitive)) << error.toStdString();
        // A failed save must leave the target exactly as it was, byte for byte.
        EXPECT_EQ(readAll(target), before);
    }
}

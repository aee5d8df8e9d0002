// The registry, the typed getters with their fallbacks and the setting types.

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/SettingBool.h"
#include "app/print/SettingColor.h"
#include "app/print/SettingFloat.h"
#include "app/print/SettingInt.h"
#include "app/print/SettingStringList.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <memory>

namespace {

// Deleting the store in TearDown is what lets the next test's instance() start from an empty
// registry. The count checks further down, such as the single entry after registering "k", depend
// on that.
class ConfigStore : public ::testing::Test {
protected:
    // Builds the store before the test body runs, so even a test that never calls instance()
    // itself has one for TearDown to delete.
    void SetUp() override { Config::instance(); }
    void TearDown() override { delete Config::instance(); }
};

}  // namespace

TEST_F(ConfigStore, InstanceIsOneParentlessObjectAndNamesTheSlicingFiles)
{
    Config* config = Config::instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Config::instance(), config);
    // With no QObject parent, nothing deletes the store on its own; the fixture's TearDown is its
    // only owner.
    EXPECT_EQ(config->parent(), nullptr);
    EXPECT_EQ(Config::slicingName(), QStringLiteral("Slicing"));
    // Creating the store does not fill it.
    EXPECT_TRUE(Config::allSettings().isEmpty());
}

// For a key the registry does not hold, each getter gives its own fallback: -9999999 for getNumber
// and getInt, false, 0 from getValue, an empty string and an invalid QColor.
TEST_F(ConfigStore, EveryGetterFallsBackForAnUnknownKey)
{
    // Before the table is registered every key is unknown.
    EXPECT_EQ(Config::getNumber("machine_width"), -9999999.0f);

    // Registering the built-in table must not change the fallbacks for keys outside it.
    Config::initSettings();
    // These are an unknown key, the empty key, a case variant and a key with a trailing space.
    // Together they show lookup neither trims nor folds case.
    for (const char* key : {"no_such_key", "", "Layer_Height", "layer_height "}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Config::getSetting(key), nullptr);
        EXPECT_EQ(Config::getNumber(key), -9999999.0f);
        EXPECT_EQ(Config::getInt(key), -9999999);
        EXPECT_FALSE(Config::getBool(key));
        EXPECT_EQ(Config::getValue(key), 0);
        EXPECT_TRUE(Config::getString(key).isEmpty());
        EXPECT_FALSE(Config::getColor(key).isValid());
    }
}

TEST_F(ConfigStore, GettersOfAnotherTypeFallBack)
{
    // getNumber and getInt check the stored type, not just whether the key exists. A key of the
    // wrong kind falls back exactly like an unknown one.
    Config::initSettings();
    // getNumber reads float and int settings only.
    EXPECT_EQ(Config::getNumber("retraction_enable"), -9999999.0f);
    EXPECT_EQ(Config::getNumber("support"), -9999999.0f);
    EXPECT_EQ(Config::getNumber("print_bed"), -9999999.0f);
    // print_temperature is read as a number here and gives 210 here and through getValue, so its
    // int value 210 comes back as 210.0.
    EXPECT_EQ(Config::getNumber("print_temperature"), 210.0f);
    // getInt reads int settings only.
    EXPECT_EQ(Config::getInt("layer_height"), -9999999);
    EXPECT_EQ(Config::getInt("support"), -9999999);
    EXPECT_EQ(Config::getInt("retraction_enable"), -9999999);
    // getBool, getString and getColor read their own type only.
    EXPECT_FALSE(Config::getBool("print_temperature"));
    EXPECT_FALSE(Config::getBool("machine_width"));
    EXPECT_TRUE(Config::getString("layer_height").isEmpty());
    EXPECT_FALSE(Config::getColor("layer_height").isValid());
    // getValue turns every type into an int.
    EXPECT_EQ(Config::getValue("retraction_enable"), 1);
    EXPECT_EQ(Config::getValue("wipe_tower"), 0);
    EXPECT_EQ(Config::getValue("print_temperature"), 210);
    EXPECT_EQ(Config::getValue("retraction_dual_amount"), 16);
    EXPECT_EQ(Config::getValue("support"), 1);
    EXPECT_EQ(Config::getValue("print_bed"), 0);
    // -2.7 becomes -2, not -3, so the conversion truncates toward zero rather than flooring or
    // rounding.
    Config::getSetting("extruder_offset_x1")->setFloat(-2.7f);
    EXPECT_EQ(Config::getValue("extruder_offset_x1"), -2);  // toward zero
    // 1e20 is far beyond int range. getValue saturates at 2147483647 instead of doing an
    // out-of-range float-to-int cast.
    Config::getSetting("extruder_offset_x1")->setFloat(1e20f);
    EXPECT_EQ(Config::getValue("extruder_offset_x1"), 2147483647);  // no overflow
}

TEST_F(ConfigStore, RegisteringATakenKeyKeepsTheFirstSetting)
{
    // The first setting is handed over as a raw new and left to the store to free. The refused
    // second stays the test's own, hence the unique_ptr.
    auto* first = new SettingFloat("k", 1.0f, "basic", "Cat");
    EXPECT_TRUE(Config::registerSetting(first));
    std::unique_ptr<Setting> second(new SettingInt("k", 5, "expert", "Other"));
    EXPECT_FALSE(Config::registerSetting(second.get()));
    // A null pointer is refused and adds no entry.
    EXPECT_FALSE(Config::registerSetting(nullptr));

    // Neither refused call added anything, so the registry still holds one setting.
    EXPECT_EQ(Config::allSettings().size(), 1);
    EXPECT_EQ(Config::getSetting("k"), first);
    EXPECT_EQ(Config::getNumber("k"), 1.0f);
    // Keys compare exactly.
    EXPECT_EQ(Config::getSetting("K"), nullptr);
}

// The type code picks the class: 0 Bool, 1 Int, 2 Float. The float value is converted per type:
// 0.6 gives true, 0.5 gives false, and -2.7 gives -2.
TEST_F(ConfigStore, AddSettingByTypeCode)
{
    Setting* b = Config::addSetting("b", 0.6f, 0, "basic", "C");
    Setting* b2 = Config::addSetting("b2", 0.5f, 0, "basic", "C");
    Setting* i = Config::addSetting("i", -2.7f, 1, "basic", "C");
    Setting* f = Config::addSetting("f", 2.5f, 2, "basic", "D");
    ASSERT_TRUE(b && b2 && i && f);
    EXPECT_EQ(b->type, Setting::Bool);
    EXPECT_TRUE(Config::getBool("b"));
    EXPECT_FALSE(Config::getBool("b2"));  // only above 0.5 is true
    EXPECT_EQ(i->type, Setting::Int);
    EXPECT_EQ(Config::getInt("i"), -2);
    EXPECT_EQ(f->type, Setting::Float);
    EXPECT_EQ(Config::getNumber("f"), 2.5f);
    EXPECT_EQ(f->category, QStringLiteral("D"));

    // Codes outside 0 to 2, here 3 and -1, create nothing and return null.
    EXPECT_EQ(Config::addSetting("x", 1.0f, 3, "basic", "C"), nullptr);
    EXPECT_EQ(Config::addSetting("x", 1.0f, -1, "basic", "C"), nullptr);
    // A taken key creates nothing and keeps the registered setting.
    EXPECT_EQ(Config::addSetting("f", 9.0f, 2, "basic", "C"), nullptr);
    EXPECT_EQ(Config::getNumber("f"), 2.5f);

    // The index picks the current option, so index 1 of {"a", "b"} reads back as "b".
    Setting* l = Config::addStringListSetting("l", 1, {"a", "b"}, "basic", "C");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Config::getString("l"), QStringLiteral("b"));
    EXPECT_EQ(Config::addStringListSetting("l", 0, {"z"}, "basic", "C"), nullptr);
    EXPECT_EQ(Config::getString("l"), QStringLiteral("b"));

    // allSettings keeps registration order and holds none of the refused additions.
    EXPECT_EQ(Config::allSettings(), QList<Setting*>({b, b2, i, f, l}));
}

// A setting ignores the setters of other types. Getters of other types return zero, an empty
// string, an empty option list or an invalid colour, whatever the setting's own value.
TEST(SettingTypes, OnlyTheOwnTypesAccessorsDoAnything)
{
    SettingFloat f("f", 1.5f, "basic", "C");
    f.setBool(true);
    f.setInt(7);
    f.setIndex(1);
    f.setColor(Qt::red);
    EXPECT_EQ(f.getFloat(), 1.5f);
    EXPECT_FALSE(f.getBool());
    EXPECT_EQ(f.getInt(), 0);
    EXPECT_EQ(f.getIndex(), 0);
    EXPECT_TRUE(f.currentText().isEmpty());
    EXPECT_TRUE(f.options().isEmpty());
    EXPECT_FALSE(f.getColor().isValid());

    // A bool setting ignores setFloat, and its getFloat returns 0 even while the value is true.
    SettingBool b("b", true, "basic", "C");
    b.setFloat(0.0f);
    EXPECT_TRUE(b.getBool());
    EXPECT_EQ(b.getFloat(), 0.0f);

    // A colour has no numeric default, so defaultNumber gives 0.
    SettingColor c("c", QColor(1, 2, 3), "basic", "C");
    EXPECT_EQ(c.defaultNumber(), 0.0f);
    EXPECT_EQ(c.type, Setting::Color);
}

TEST(SettingTypes, DefaultsAndReset)
{
    SettingBool b("b", true, "basic", "C");
    SettingInt i("i", 4, "basic", "C");
    SettingFloat f("f", 0.25f, "basic", "C");
    SettingStringList l("l", 1, {"x", "y", "z"}, "basic", "C");
    SettingColor c("c", QColor(9, 8, 7), "basic", "C");
    // defaultNumber gives each default as a float: true is 1, 4 is 4, 0.25 stays 0.25, and the
    // list's default index 1 is 1.
    EXPECT_EQ(b.defaultNumber(), 1.0f);
    EXPECT_EQ(i.defaultNumber(), 4.0f);
    EXPECT_EQ(f.defaultNumber(), 0.25f);
    EXPECT_EQ(l.defaultNumber(), 1.0f);

    b.setBool(false);
    i.setInt(-3);
    f.setFloat(9.0f);
    l.setIndex(2);
    c.setColor(QColor(0, 0, 0));
    // For a string list, getInt returns the selected index, here 2, which names "z".
    EXPECT_EQ(l.getInt(), 2);
    EXPECT_EQ(l.currentText(), QStringLiteral("z"));
    // Reset goes through the base pointer. Each type restores its own default, including the
    // colour, which has no numeric one.
    for (Setting* s : std::initializer_list<Setting*>{&b, &i, &f, &l, &c})
        s->resetToDefault();
    EXPECT_TRUE(b.getBool());
    EXPECT_EQ(i.getInt(), 4);
    EXPECT_EQ(f.getFloat(), 0.25f);
    EXPECT_EQ(l.getIndex(), 1);
    EXPECT_EQ(c.getColor(), QColor(9, 8, 7));
}

TEST(SettingTypes, StringListTakesOnlyIndicesOfItsOptions)
{
    SettingStringList l("l", 0, {"a", "b", "c"}, "basic", "C");
    // -1, 3 (equal to the option count) and 100 all fall outside 0 to 2, so setIndex leaves the
    // index at 0.
    for (int bad : {-1, 3, 100}) {
        l.setIndex(bad);
        EXPECT_EQ(l.getIndex(), 0) << bad;
    }
    l.setIndex(2);
    EXPECT_EQ(l.currentText(), QStringLiteral("c"));

    // With no options, currentText is empty. setIndex(0) is out of range but leaves the index at
    // its starting 0.
    SettingStringList empty("e", 0, {}, "basic", "C");
    EXPECT_TRUE(empty.currentText().isEmpty());
    empty.setIndex(0);
    EXPECT_EQ(empty.getIndex(), 0);
}

TEST(SettingTypes, RangeAndTextsChainAndChildrenAreOwned)
{
    SettingInt i("i", 0, "basic", "C");
    // The default int range is ±2^31 as floats; 2147483647 has no exact float and rounds up to
    // 2147483648.
    EXPECT_EQ(i.minimum, -2147483648.0f);
    EXPECT_EQ(i.maximum, 2147483648.0f);
    EXPECT_TRUE(i.label.isEmpty());
    // setRange and setTexts both return the setting itself, so calls chain and the result compares
    // equal to &i.
    EXPECT_EQ(i.setRange(0.0f, 100.0f)->setTexts("Label", "Tip"), &i);
    EXPECT_EQ(i.minimum, 0.0f);
    EXPECT_EQ(i.maximum, 100.0f);
    EXPECT_EQ(i.label, QStringLiteral("Label"));
    EXPECT_EQ(i.tooltip, QStringLiteral("Tip"));
    // The range feeds the editor only; values are not clamped.
    i.setInt(250);
    EXPECT_EQ(i.getInt(), 250);

    // Children are deleted with their parent (checked under the sanitizers).
    auto* parent = new SettingBool("p", false, "basic", "C");
    // The parent owns what is appended to children. No assertion follows; only a leak or
    // double-free report under the sanitizers would fail the test.
    parent->children.append(new SettingInt("c", 1, "basic", "C"));
    delete parent;
}

TEST_F(ConfigStore, SettingsFileLiesInTheUsersGcodeFolder)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder is the user's Documents location plus "/TARVO/Gcode/" with a trailing slash, so
    // the settings file name is appended directly.
    EXPECT_EQ(Config::gcodeDir(), docs + "/TARVO/Gcode/");
    EXPECT_EQ(Config::settingsFilePath(), docs + "/TARVO/Gcode/MarloConfig.txt");
}

/*
 * Implements a test plug-in that records each interface call by name in a dynamic "calls"
 * property, so tests can read which calls were made and in what order. The key, category and id
 * come from TEST_PLUGIN_* definitions. The "createMode" property picks createModel's result:
 * "null" gives no mesh, "empty" a mesh without vertices, anything else one triangle with the info
 * filled in.
 */
#include "TestPlugin.h"

#include <QCoreApplication>
#include <QVariant>

TestPlugin::TestPlugin()
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral(TEST_PLUGIN_KEY);
    descriptor.category = TEST_PLUGIN_CATEGORY;
    descriptor.id = TEST_PLUGIN_ID;
}

void TestPlugin::record(const QString& call)
{
    // Appends to the list; while the property is still unset it reads as an empty list.
    setProperty("calls", property("calls").toStringList() << call);
}

void TestPlugin::retranslate()
{
    record(QStringLiteral("retranslate"));
    // displayName is set only here, by translating the key in the TestPlugin context.
    descriptor.displayName = QCoreApplication::translate("TestPlugin", TEST_PLUGIN_KEY);
}

int TestPlugin::pluginFlag()
{
    record(QStringLiteral("pluginFlag"));
    return 0;
}

ZEL::PluginDescriptor TestPlugin::pluginInfo()
{
    record(QStringLiteral("pluginInfo"));
    return descriptor;
}

std::shared_ptr<ZEL::OMesh> TestPlugin::createModel(std::shared_ptr<ZEL::ModelPluginInfo>& info)
{
    record(QStringLiteral("createModel"));
    // Stores the translation in effect during creation, for tests to read back.
    setProperty("textDuringCreate", QCoreApplication::translate("TestPlugin", TEST_PLUGIN_KEY));
    const QString mode = property("createMode").toString();
    if (mode == QLatin1String("null"))
        return nullptr;
    auto mesh = std::make_shared<ZEL::OMesh>();
    if (mode == QLatin1String("empty"))
        return mesh;
    const auto a = mesh->add_vertex(ZEL::Vec3(0, 0, 0));
    const auto b = mesh->add_vertex(ZEL::Vec3(1, 0, 0));
    const auto c = mesh->add_vertex(ZEL::Vec3(0, 1, 0));
    mesh->add_face(a, b, c);
    // The info is filled only in the triangle case; the null and empty cases leave it untouched.
    info->pluginId = descriptor.id;
    info->parameters = QStringList{QStringLiteral("size 1")};
    return mesh;
}

void TestPlugin::editModel(std::shared_ptr<ZEL::OMesh>&, std::shared_ptr<ZEL::ModelPluginInfo>&)
{
    record(QStringLiteral("editModel"));
}

QColor TestPlugin::modelColor()
{
    record(QStringLiteral("modelColor"));
    return QColor(10, 20, 30);
}

double TestPlugin::modelSize()
{
    record(QStringLiteral("modelSize"));
    return 42.0;
}

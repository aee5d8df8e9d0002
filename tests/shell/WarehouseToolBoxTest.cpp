// The warehouse tab's local designs section and how it opens a design.

#include "ShellTestSupport.h"
#include "support/TestPaths.h"

#include "app/online/DesignScene.h"
#include "app/online/LinkButton.h"
#include "app/online/LinkWidget.h"
#include "app/online/WarehouseRoot.h"
#include "app/shell/TinkerToolBox.h"
#include "app/shell/TinkerToolBoxItem.h"
#include "app/shell/WarehouseToolBox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Scene stub that reports no visible models and fails every save, so the toolbox can be built
// without a real scene.
class NoModels : public ZEL::Design::DesignScene {
public:
    int visibleModelCount() const override { return 0; }
    bool saveThumbnails(const QString&) override { return false; }
    bool saveProject(const QString&) override { return false; }
};

}  // namespace

TEST(WarehouseToolBox, LocalSavesSectionOpensADesignOnLeftPress)
{
    // The trailing slash is needed because paths below are built by plain concatenation with root.
    const QString root = TestPaths::freshDir("warehouse") + QLatin1Char('/');
    ZEL::setWarehouseRoot(root);
    const QString folder = root + "admin/MyLocals";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The picture and the empty project file share the base name vase, which the list shows as one
    // design button.
    ASSERT_TRUE(picture.save(folder + "/vase.png"));
    QFile project(folder + "/vase.tvm");
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.close();

    NoModels scene;
    ZEL::WarehouseToolBox box(nullptr, &scene);
    ASSERT_FALSE(box.sections()->items().isEmpty());
    TinkerToolBoxItem* first = box.sections()->items().first();
    EXPECT_EQ(first->title(), QStringLiteral("Local Saves"));
    auto* list = qobject_cast<ZEL::Design::LinkWidget*>(first->getWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("Mydes"));
    ASSERT_EQ(list->designButtons().size(), 1);

    QSignalSpy opened(&box, &ZEL::WarehouseToolBox::openModel);
    // Watches the menu signal so the test can show that a left press opens the design without
    // showing the menu.
    QSignalSpy menu(list->designButtons().first(), &ZEL::Design::LinkButton::signal_show_menu);
    QTest::mousePress(list->designButtons().first(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), folder + "/vase.tvm");
    EXPECT_EQ(menu.size(), 0);

    // Without its project file a design opens nothing.
    QFile::remove(folder + "/vase.tvm");
    QTest::mousePress(list->designButtons().first(), Qt::LeftButton);
    // The count stays at one: with its project file gone, a left press emits nothing.
    EXPECT_EQ(opened.size(), 1);

    QTest::mousePress(list->designButtons().first(), Qt::RightButton);
    ASSERT_EQ(menu.size(), 1);
    // The menu signal's second argument is the design's path without the extension.
    EXPECT_EQ(menu.at(0).at(1).toString(), folder + "/vase");
    // Resets the root so later tests do not use this directory.
    ZEL::setWarehouseRoot(QString());
}

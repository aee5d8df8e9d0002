// Where a model read from a mesh file lands: where the file places it when
// the caller asks to keep that (the print tab's support mesh, which must
// stand under the model it supports), else centred and stood on the plate.

#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "tests/support/StlBoxes.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZEL;

TEST(ModelSceneLoadPlace, KeepsTheFilesPlaceOnlyWhenAsked)
{
    ModelScene scene;
    const QString path = TestPaths::freshDir(QStringLiteral("place")) + "/floating.stl";
    ASSERT_TRUE(TestStl::writeBox(path.toStdString(), -71, 15, 5, -51, 35, 15));
    struct Case {
        bool keep;
        Vec3 min, max;
    };
    const Case cases[] = {{true, Vec3(-71, 15, 5), Vec3(-51, 35, 15)},
                          {false, Vec3(-10, -10, 0), Vec3(10, 10, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        std::unique_ptr<Model3D> model(scene.loadModelFile(path, -1, c.keep));
        ASSERT_NE(model, nullptr);
        const AABB box = model->boundingBox();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.min.raw(k), c.min.raw(k), 1e-4);
            EXPECT_NEAR(box.max.raw(k), c.max.raw(k), 1e-4);
        }
    }
}

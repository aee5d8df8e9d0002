// The first model of a file read as a single model: the models the registry
// drops must not stay in the group nodes the read made, and a mesh read to
// keep its place keeps it.

#include "TvmTestSupport.h"

#include "app/model/Parsers.h"

#include "support/StlBoxes.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TvmTest;

TEST(ParsersReadFirst, DroppedModelsLeaveTheirGroupNodes)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("readfirst"));
    // All three models in one group, or only the two that are dropped.
    const struct {
        const char* file;
        bool firstGrouped;
    } cases[] = {{"/all.tvm", true}, {"/others.TVM", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir + QLatin1String(c.file);
        {
            Doc source;
            QList<Model3D*> models{source.add(cubeMesh(), Vec3(0, 0, 0), 1),
                                   source.add(cubeMesh(), Vec3(20, 0, 0), 2),
                                   source.add(tetraMesh(5), Vec3(0, 30, 0), 3)};
            ModelGroupTree* node = source.node(4);
            node->addModels(c.firstGrouped ? models : models.mid(1));
            ParserTvm writer(&source.scene);
            ASSERT_TRUE(writer.write(path, models));
        }

        Doc doc;
        Parsers parsers(&doc.scene);
        auto* projects = qobject_cast<ParserTvm*>(parsers.parserList().value(1));
        ASSERT_NE(projects, nullptr);
        projects->groups = &doc.nodes;

        Model3D* first = parsers.readFirst(path);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(doc.modelChildren(), 1);
        ASSERT_EQ(doc.nodes.size(), 1);
        if (c.firstGrouped) {
            EXPECT_EQ(doc.nodes[0]->models(), QList<Model3D*>{first});
            EXPECT_EQ(first->getGroup(), doc.nodes[0]);
        } else {
            EXPECT_TRUE(doc.nodes[0]->models().isEmpty());
            EXPECT_EQ(first->getGroup(), nullptr);
        }
    }
}

// A mesh file read to keep its place (the print tab's support mesh) is not
// centred on the plate; a plain read centres it and stands it on the plate.
TEST(ParsersReadFirst, KeepsTheFilesPlaceWhenAsked)
{
    const QString path = TestPaths::freshDir(QStringLiteral("readfirst")) + "/floating.stl";
    ASSERT_TRUE(TestStl::writeBox(path.toStdString(), -71, 15, 5, -51, 35, 15));
    Doc doc;
    Parsers parsers(&doc.scene);
    struct Case {
        bool keep;
        Vec3 min, max;
    };
    const Case cases[] = {{true, Vec3(-71, 15, 5), Vec3(-51, 35, 15)},
                          {false, Vec3(-10, -10, 0), Vec3(10, 10, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        std::unique_ptr<Model3D> model(parsers.readFirst(path, c.keep));
        ASSERT_NE(model, nullptr);
        const AABB box = model->boundingBox();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.min.raw(k), c.min.raw(k), 1e-4);
            EXPECT_NEAR(box.max.raw(k), c.max.raw(k), 1e-4);
        }
    }
}

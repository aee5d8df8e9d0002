/*
 * Checks that an import record lists each distinct model once and that its undo and redo only
 * switch visibility. Selection, pick exclusion and ownership by the scene stay as they were. A
 * record with no models succeeds on both calls and changes nothing.
 */
#include "app/model/Model3D.h"
#include "app/editing/ModelImportInfo.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace ZEL;

TEST(ModelImportInfo, UndoHidesAndRedoShowsTheSameModels)
{
    QObject scene;
    auto* a = new Model3D(&scene);
    auto* b = new Model3D(&scene);
    a->setId(4);
    b->setId(7);
    b->setSelected(true);

    ModelImportInfo record(nullptr);
    EXPECT_EQ(record.type(), OperationInfo::TypeImport);
    EXPECT_STREQ(record.description(), "ModelFileImportInfo: ");
    record.addModel(a);
    record.addModel(b);
    // Adding a a second time is ignored, so the list keeps two entries and ids() is the set of the
    // two ids, {4, 7}.
    record.addModel(a);
    EXPECT_EQ(record.modelList().size(), 2);
    EXPECT_EQ(record.ids(), (QSet<int>{4, 7}));

    // Undo, redo and undo again, as the user steps through the history:
    // nothing is deleted, only visibility changes; the other flags stay.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(record.undo());
        EXPECT_FALSE(a->isVisible());
        EXPECT_FALSE(b->isVisible());
        EXPECT_TRUE(record.redo());
        EXPECT_TRUE(a->isVisible());
        EXPECT_TRUE(b->isVisible());
    }
    // The loop toggles visibility only: a stays unselected and b stays selected after two rounds.
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(a->isPickExcluded());
    // Both models are still children of the scene, so undo hides them but never deletes them.
    EXPECT_EQ(scene.findChildren<Model3D*>().size(), 2);
}

TEST(ModelImportInfo, EmptyRecordSucceedsWithoutEffect)
{
    ModelImportInfo record(nullptr);
    EXPECT_TRUE(record.redo());
    EXPECT_TRUE(record.undo());
    EXPECT_TRUE(record.modelList().isEmpty());
}

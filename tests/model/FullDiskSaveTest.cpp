// A project save or a mesh export on a full disk: the writer reports the
// failure, the earlier file stays byte for byte and no temporary file is
// left beside it. The disk is made full for real by a child process whose
// files may not grow past a limit.

#include "TvmTestSupport.h"

#include "app/model/Parsers.h"

#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace TvmTest;

TEST(FullDiskSave, ProjectAndMeshExportsAreWholeOrNotWritten)
{
    // Every format the program saves: the project and the mesh exports.
    const char* const fileNames[] = {"scene.tvm", "scene.stl", "scene.obj", "scene.off",
                                     "scene.ply"};
    Doc doc;
    const QList<Model3D*> models{doc.add(cubeMesh(), Vec3(0, 0, 0), 1),
                                 doc.add(tetraMesh(5), Vec3(20, 0, 0), 2)};
    for (const char* fileName : fileNames) {
        SCOPED_TRACE(fileName);
        const QString path = TestPaths::freshDir() + QLatin1Char('/') + QLatin1String(fileName);
        FullDiskWrite::expectWholeOrNothing(path, [&](QString*) {
            Parsers parsers(&doc.scene);
            return parsers.write(path, models);
        });
    }
}

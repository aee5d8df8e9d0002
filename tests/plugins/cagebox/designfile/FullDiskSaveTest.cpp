// The cage plug-in's files on a full disk: the design and the exported mesh
// text are written whole or not at all, and the plug-in's message names the
// file and the reason. The disk is made full for real by a child process
// whose files may not grow past a limit.

#include "plugins/cagebox/designfile/DesignFile.h"
#include "plugins/cagebox/designfile/ObjText.h"

#include "common/OMesh.h"
#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

using namespace ZEL;
using namespace ZEL::CageModeling;

TEST(CageFullDiskSave, DesignAndMeshTextAreWholeOrNotWritten)
{
    DesignContent design;
    design.initType = 0;
    design.initSize = 12.0;
    for (int i = 0; i < 12; ++i) {
        CageOperationRecord r;
        design.records.append(r);
    }
    design.hasHistory = true;

    OMesh mesh;
    std::vector<OMesh::VertexHandle> v;
    for (int i = 0; i < 40; ++i)
        v.push_back(mesh.add_vertex(Vec3(i, 0.5 * i, 1.0 / (i + 1))));
    for (int i = 0; i + 2 < 40; i += 2)
        mesh.add_face(v[i], v[i + 1], v[i + 2]);

    struct Case {
        const char* what;
        const char* fileName;
        const char* messageStart;  // the plug-in's message, before the reason
        std::function<bool(const QString& path, QString& error)> save;
    };
    const Case cases[] = {
        {"cage design", "box.txt", "The design file %1 could not be written: ",
         [&](const QString& path, QString& error) { return DesignFile::save(path, design, error); }},
        {"mesh text", "box.obj", "The mesh file %1 could not be written: ",
         [&](const QString& path, QString& error) { return ObjText::save(path, mesh, error); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = TestPaths::freshDir() + QLatin1Char('/') + QLatin1String(c.fileName);
        const QString message = FullDiskWrite::expectWholeOrNothing(
            path, [&](QString* error) { return c.save(path, *error); });
        const QString start = QString::fromLatin1(c.messageStart).arg(QDir::toNativeSeparators(path));
        EXPECT_TRUE(message.startsWith(start)) << message.toStdString();
        EXPECT_GT(message.size(), start.size()) << "the reason is given";
    }
}

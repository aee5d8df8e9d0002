// Project file write and read of a 1M-triangle model, against OpenMesh
// writing and reading the same mesh as a binary OM file.
//
// The project read does more than the OM read: it also builds the model
// (re-centring, normals, bounding box). OmReadNormals adds the normal update
// to the OM read for a like-for-like figure.
//
// Fresh processes (see support/FreshRuns.h):
//   project_file_bench --make BASE             writes BASE.tvm and BASE.om
//   project_file_bench --fresh RUNS BASE FACES

// The colour conversions must precede the mesh library's IO headers.
#include "common/meshfile/OMeshColorCast.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/model/ParserTvm.h"
#include "support/FreshRuns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QObject scene;
    ZEL::Model3D* model = nullptr;
    QString projectPath;
    std::string omPath;

    // The two files at base.tvm and base.om, in a temporary folder when
    // base is empty.
    explicit Fixture(const QString& base = QString())
    {
        omlog().disable();  // the OM writer reports every file it writes
        omout().disable();
        model = new ZEL::Model3D(&scene);
        model->mesh = ZEL::MeshGenerate::torus(1000, 500, 0.0);  // 1,000,000 faces
        model->mesh->update_normals();
        model->translation = ZEL::Vec3(12.5, -3.0, 2.0);
        const QString stem = base.isEmpty() ? dir.filePath(QStringLiteral("bench")) : base;
        projectPath = stem + QStringLiteral(".tvm");
        omPath = (stem + QStringLiteral(".om")).toStdString();
        ZEL::ParserTvm(nullptr).write(projectPath, {model});
        OpenMesh::IO::write_mesh(*model->mesh, omPath, OpenMesh::IO::Options::Binary);
    }
};

bool readProject(const std::string& base)
{
    ZEL::ParserTvm parser(nullptr);
    QList<ZEL::Model3D*> out;
    QList<ZEL::ModelGroupTree*> nodes;
    const bool ok = parser.read(QString::fromStdString(base) + QStringLiteral(".tvm"), out, nodes)
                    && out.size() == 1;
    qDeleteAll(out);
    qDeleteAll(nodes);
    return ok;
}

bool readOm(const std::string& base)
{
    auto mesh = std::make_unique<ZEL::OMesh>();
    return OpenMesh::IO::read_mesh(*mesh, base + ".om") && mesh->n_faces() == 1000000u;
}

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void setCounters(benchmark::State& state, const QString& path)
{
    state.counters["faces"] = double(fixture().model->faceCount());
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

void ProjectWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    ZEL::ParserTvm parser(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.write(f.projectPath, {f.model}));
    setCounters(state, f.projectPath);
}

void ProjectRead(benchmark::State& state)
{
    Fixture& f = fixture();
    ZEL::ParserTvm parser(nullptr);
    for (auto _ : state) {
        QList<ZEL::Model3D*> out;
        QList<ZEL::ModelGroupTree*> nodes;
        if (!parser.read(f.projectPath, out, nodes) || out.size() != 1)
            state.SkipWithError("project read failed");
        state.PauseTiming();
        qDeleteAll(out);
        qDeleteAll(nodes);
        state.ResumeTiming();
    }
    setCounters(state, f.projectPath);
}

void OmWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            OpenMesh::IO::write_mesh(*f.model->mesh, f.omPath, OpenMesh::IO::Options::Binary));
    setCounters(state, QString::fromStdString(f.omPath));
}

void omRead(benchmark::State& state, bool normals)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto mesh = std::make_unique<ZEL::OMesh>();
        if (!OpenMesh::IO::read_mesh(*mesh, f.omPath) || mesh->n_faces() != 1000000u)
            state.SkipWithError("OM read failed");
        if (normals)
            mesh->update_normals();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    setCounters(state, QString::fromStdString(f.omPath));
}

void OmRead(benchmark::State& state)
{
    omRead(state, false);
}

void OmReadNormals(benchmark::State& state)
{
    omRead(state, true);
}

}  // namespace

BENCHMARK(ProjectWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(OmWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectRead)->Unit(benchmark::kMillisecond);
BENCHMARK(OmRead)->Unit(benchmark::kMillisecond);
BENCHMARK(OmReadNormals)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        const Fixture made(QString::fromLocal8Bit(argv[2]));
        return QFileInfo::exists(made.projectPath) ? 0 : 1;
    }
    const std::vector<FreshRuns::Case> cases = {
        {"project (ours)", readProject},
        {"OM read (reference)", readOm},
    };
    return FreshRuns::runMain(argc, argv, cases);
}

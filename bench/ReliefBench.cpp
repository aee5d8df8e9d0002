// The relief plug-in's heavy steps on the largest picture it keeps
// (600 x 600 pixels, 720k triangles), each beside a reference measured in
// the same run:
// - building a plaque (topology, heights, copy into the result) against the
//   mesh library reading the same plaque from a binary STL file;
// - heavy smoothing (three passes) on scan lines against the same passes
//   through QImage::pixel / setPixel;
// - handing the edited mesh to the host's object in memory against the
//   route through a binary STL file (write, then read_mesh).
// Files are made in a temporary folder and never kept.

#include "common/meshfile/OMeshColorCast.h"
#include "plugins/emboss/relief/BiPlaneModel.h"
#include "plugins/emboss/relief/MeshHandOver.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

constexpr int kSide = 600;

QImage speckledPicture()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.setPixel(x, y, qRgb((x + y) % 256, level(random), (x * 3) % 256));
    return image;
}

std::shared_ptr<ZEL::OMesh> builtPlaque(const QImage& picture)
{
    ZEL::BiPlaneModel model(1.0);
    model.setImage(std::make_shared<QImage>(picture));
    model.setWidth(300);
    model.setHeight(300);
    model.setBase(20);
    model.setDepth(4);
    model.build();
    model.computeHeights();
    return model.mesh();
}

const QImage& picture()
{
    static const QImage image = speckledPicture();
    return image;
}

const ZEL::OMesh& plaque()
{
    static const std::shared_ptr<ZEL::OMesh> mesh = builtPlaque(picture());
    return *mesh;
}

std::string stlFile(QTemporaryDir& dir)
{
    const std::string path = dir.filePath(QStringLiteral("plaque.stl")).toStdString();
    OpenMesh::IO::write_mesh(plaque(), path, OpenMesh::IO::Options::Binary);
    return path;
}

void BM_PlaqueCreate(benchmark::State& state)
{
    for (auto _ : state) {
        const auto mesh = builtPlaque(picture());
        ZEL::OMesh result;
        result = *mesh;
        benchmark::DoNotOptimize(result.n_faces());
    }
    state.counters["faces"] = static_cast<double>(plaque().n_faces());
}

void BM_PlaqueReadFromStl_Reference(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = stlFile(dir);
    for (auto _ : state) {
        ZEL::OMesh mesh;
        OpenMesh::IO::read_mesh(mesh, path);
        benchmark::DoNotOptimize(mesh.n_faces());
    }
}

void BM_HeavySmoothScanLines(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ZEL::BiPlaneModel model(1.0);
        model.setImage(std::make_shared<QImage>(picture()));
        state.ResumeTiming();
        model.smoothImage(2);
        benchmark::DoNotOptimize(model.image()->constBits());
    }
}

void BM_HeavySmoothPixelAccess_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QImage image = picture();
        state.ResumeTiming();
        const int w = image.width(), h = image.height();
        for (int pass = 0; pass < 3; ++pass)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    int r = 0, g = 0, b = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (!dx && !dy)
                                continue;
                            const int nx = x + dx < 0 || x + dx >= w ? x : x + dx;
                            const int ny = y + dy < 0 || y + dy >= h ? y : y + dy;
                            const QRgb p = image.pixel(nx, ny);
                            r += qRed(p);
                            g += qGreen(p);
                            b += qBlue(p);
                        }
                    image.setPixel(x, y, qRgba(int(r * 0.125), int(g * 0.125), int(b * 0.125), 255));
                }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_HandOverInMemory(benchmark::State& state)
{
    ZEL::OMesh target;
    for (auto _ : state) {
        ZEL::moveAsStlInto(plaque(), target);
        benchmark::DoNotOptimize(target.n_faces());
    }
}

void BM_HandOverThroughStlFile_Reference(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("text.stl")).toStdString();
    ZEL::OMesh target;
    for (auto _ : state) {
        OpenMesh::IO::write_mesh(plaque(), path, OpenMesh::IO::Options::Binary);
        target.clear();
        OpenMesh::IO::read_mesh(target, path);
        benchmark::DoNotOptimize(target.n_faces());
    }
}

}  // namespace

BENCHMARK(BM_PlaqueCreate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlaqueReadFromStl_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeavySmoothScanLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HeavySmoothPixelAccess_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandOverInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandOverThroughStlFile_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    omlog().disable();  // the STL writer logs every file
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

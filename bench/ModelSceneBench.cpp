// Frame time of the model scene at 1000 x 700 with a 100k and a 1M triangle
// model, against a bare draw of the same buffers (background clear, camera,
// one solid pass: no shadow pass, plate, feature edges or outline), both
// timed in the same run so their ratio is comparable. A third figure is the
// full frame with the plate shader sampling its shadow rings everywhere,
// which shows what the shadow summary saves (clearest with the small model).
//
// Needs an X display (xvfb-run). Counters: full_ms, bare_ms, ratio
// (full / bare), full_unsummarised_ms.

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/Config.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"
#include "common/view/GlewSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <qopengl.h>  // only GL 1.1 calls here: no loader needed

#include <chrono>
#include <iostream>
#include <memory>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

struct GLTarget {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;

    GLTarget()
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        ok = surface.isValid() && context.create() && context.makeCurrent(&surface) &&
             ZEL::ensureGlew();
        if (ok) {
            fbo = std::make_unique<QOpenGLFramebufferObject>(
                kWidth, kHeight, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D,
                GL_RGBA8);
            ok = fbo->isValid();
        }
    }
};

GLTarget* target = nullptr;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A sphere of about `triangles` faces (a^2 for a segments around), radius
// 40, standing on the bed.
void BM_SceneFrame(benchmark::State& state)
{
    if (!target || !target->ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    const int segments = static_cast<int>(state.range(0));
    ZEL::ModelScene scene;
    ZEL::Model3D* model = scene.createModel(ZEL::MeshGenerate::sphere(segments, 40.0));
    model->translation = ZEL::Vec3(0, 0, 40);
    model->setSelected(true);
    model->computeBoundingBox();
    scene.renderMode = 1;

    target->fbo->bind();
    scene.initializeGL();
    scene.resizeGL(kWidth, kHeight);
    scene.paintGL();  // builds the buffers and the shaders
    glFinish();

    auto fullFrame = [&](bool summary) {
        scene.useShadowCover = summary;
        target->fbo->bind();
        scene.paintGL();
        glFinish();
    };
    auto bareFrame = [&] {
        target->fbo->bind();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        scene.camera->apply();
        glDisable(GL_COLOR_MATERIAL);
        ZEL::ModelMaterial::solid(model->getColor(), model->isSelected()).apply();
        ZEL::ModelDrawer::draw(*model, scene.renderType);
        scene.camera->popMatrix();
        glFinish();
    };

    double full = 0, bare = 0, unsummarised = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        fullFrame(true);
        const double f = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        bareFrame();
        const double b = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        fullFrame(false);
        const double u = seconds(t0);
        full += f;
        bare += b;
        unsummarised += u;
        state.SetIterationTime(f);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(model->faceCount());
    state.counters["full_ms"] = 1000.0 * full / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = full / bare;
    state.counters["full_unsummarised_ms"] = 1000.0 * unsummarised / n;
}

// 320 segments: 320 x 320 = 102400 triangles; 1000: one million. 8 (48
// triangles) shows the frame when the plate, not the models, dominates.
BENCHMARK(BM_SceneFrame)->Arg(8)->Arg(320)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Config::initSettings();
    target = new GLTarget;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The context is left to the process exit: it must not outlive the
    // application object in an orderly teardown.
    return 0;
}

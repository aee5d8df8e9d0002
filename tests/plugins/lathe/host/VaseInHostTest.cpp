/*
 * Runs the lathe plug-in inside the host's plug-in manager, driving its modal dialog from timers
 * because exec blocks the test. The first pass draws a curve on the canvas, ends it with the right
 * button and presses OK. The button's callback then receives the new mesh with its info, colour
 * and size. The second pass calls editModel with that info and checks the dialog refills the same
 * mesh object. Plug-ins load with the app folder as the working folder, which is restored at the
 * end.
 */
#include "app/shell/PluginButton.h"
#include "app/shell/PluginManager.h"
#include "common/plugin/ModelingPluginInterface.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ZEL;

namespace {

QWidget* findVaseDialog()
{
    // Returns the first visible top-level widget of the vase dialog class, or null while none is
    // shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QLatin1String(w->metaObject()->className()) == "ZEL::Plugins::VaseWidget")
            return w;
    return nullptr;
}

QWidget* findCanvas(QWidget* dialog)
{
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (QLatin1String(w->metaObject()->className()) == "ZEL::Curvalio::CanvasWidget")
            return w;
    return nullptr;
}

void mouse(QWidget* canvas, QEvent::Type type, QPoint p)
{
    // Presses and releases use the left button and moves none; only a press reports the left
    // button as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(p), button, buttons, Qt::NoModifier);
    // sendEvent delivers the event straight to the canvas and returns once it is handled.
    QApplication::sendEvent(canvas, &event);
}

// Once the plug-in's modal dialog shows, runs act on it (polling briefly).
void whenDialogShows(std::function<void(QWidget*)> act, int triesLeft = 200)
{
    // Every 10 ms the timer looks for the dialog and re-arms itself up to 200 times, about two
    // seconds; after that it stops without running act.
    QTimer::singleShot(10, [act, triesLeft] {
        if (QWidget* dialog = findVaseDialog())
            act(dialog);
        else if (triesLeft > 0)
            whenDialogShows(act, triesLeft - 1);
    });
}

// One record per call of the button's add callback.
struct Added {
    std::shared_ptr<OMesh> mesh;
    std::shared_ptr<ModelPluginInfo> info;
    QColor color;
    double size = 0;
};

double largestExtent(const OMesh& mesh)
{
    // The bounds start at vertex 0, so the mesh must hold at least one vertex.
    Vec3 lo = mesh.point(OMesh::VertexHandle(0)), hi = lo;
    for (auto v : mesh.vertices()) {
        lo.minimize(mesh.point(v));
        hi.maximize(mesh.point(v));
    }
    const Vec3 e = hi - lo;
    return std::max({e.x(), e.y(), e.z()});
}

}  // namespace

TEST(VaseInHost, ButtonMakesAModelAndSpaceReeditsIt)
{
    const QString saved = QDir::currentPath();
    // The working folder is switched to the app folder for loading and restored at the end of the
    // test.
    QDir::setCurrent(QStringLiteral(TARVO_APP_DIR));
    PluginManager manager;
    manager.loadPlugins(QStringLiteral(TARVO_APP_DIR "/plugins"), {QStringLiteral("7_lathe_plugin")});
    // Id 7 is the plug-in loaded from the one library named above.
    auto* plugin = qobject_cast<ModelingPluginInterface*>(manager.findById(7));
    ASSERT_TRUE(plugin);

    QList<Added> added;
    // The callback only records each model the plug-in adds.
    PluginButton button(plugin, [&](std::shared_ptr<OMesh> mesh, std::shared_ptr<ModelPluginInfo> info,
                                    QColor color, double size) { added.append({mesh, info, color, size}); },
                        nullptr);

    // Draw a vase profile in rotate mode with the free-draw curve, then OK.
    QString title;
    whenDialogShows([&](QWidget* dialog) {
        title = dialog->windowTitle();
        // The dialog is sized and laid out before any event so the click positions land on the
        // canvas as intended.
        dialog->resize(1105, 800);
        dialog->layout()->activate();
        // The slots are called by name through the meta-object system.
        QMetaObject::invokeMethod(dialog, "slotRotate");
        QMetaObject::invokeMethod(dialog, "slotOpenLineConstraint");
        QWidget* canvas = findCanvas(dialog);
        ASSERT_TRUE(canvas);
        const QPoint points[] = {{430, 60}, {330, 220}, {400, 450}, {380, 620}};
        // Each point gets a press, a release and then a move to the same spot.
        for (const QPoint& p : points) {
            mouse(canvas, QEvent::MouseButtonPress, p);
            mouse(canvas, QEvent::MouseButtonRelease, p);
            mouse(canvas, QEvent::MouseMove, p);
        }
        // A right press and release at the last point end the curve.
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(380, 620), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &right);
        QMouseEvent rightUp(QEvent::MouseButtonRelease, QPointF(380, 620), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &rightUp);
        QDir().mkpath(QStringLiteral(TARVO_SCREENSHOT_DIR));
        dialog->grab().save(QStringLiteral(TARVO_SCREENSHOT_DIR "/vase_in_host.png"));
        QMetaObject::invokeMethod(dialog, "slotOk");
    });
    // click opens the modal dialog and returns only after the timer callback has pressed OK.
    button.click();
    EXPECT_EQ(title, QStringLiteral("TARVO"));
    ASSERT_EQ(added.size(), 1);
    ASSERT_GT(added[0].mesh->n_faces(), 0u);
    // The colour is fixed, and the size handed over is a quarter of the mesh's largest extent.
    EXPECT_EQ(added[0].color, QColor(36, 163, 0));
    EXPECT_NEAR(added[0].size, largestExtent(*added[0].mesh) * 0.25, 1e-9);
    EXPECT_EQ(added[0].info->pluginId, 7);
    // Four clicks give five control points: the first click also starts the
    // rubber-band point, which the right button leaves on the last click.
    ASSERT_EQ(added[0].info->parameters.size(), 2 + 6 + 3 * 5);
    EXPECT_EQ(added[0].info->parameters.first(), QStringLiteral("1"));
    EXPECT_EQ(added[0].info->parameters.last(), QStringLiteral("1"));

    // Re-edit (what Space does on the selected model): the dialog opens on the
    // stored figures and OK rebuilds the same mesh in place.
    std::shared_ptr<OMesh> mesh = added[0].mesh;
    OMesh* sameObject = mesh.get();
    const size_t facesBefore = mesh->n_faces();
    bool shown = false;
    whenDialogShows([&](QWidget* dialog) {
        shown = true;
        // The same canvas as at creation, so the same outline comes back.
        dialog->resize(1105, 800);
        dialog->layout()->activate();
        QMetaObject::invokeMethod(dialog, "slotOk");
    });
    // editModel opens the dialog modally and returns after the timer has pressed OK; the mesh
    // passed in is refilled rather than replaced.
    plugin->editModel(mesh, added[0].info);
    EXPECT_TRUE(shown);
    EXPECT_EQ(mesh.get(), sameObject);
    EXPECT_EQ(mesh->n_faces(), facesBefore);
    // modelSize matches the rebuilt mesh's largest extent.
    EXPECT_NEAR(largestExtent(*mesh), plugin->modelSize(), 1e-6);
    QDir::setCurrent(saved);
}

/*
 * Draws the bed and a tool path with fixed-function OpenGL and client-side arrays. setPath builds
 * one vertex pair per segment, with positions and colours, once per path. updateIndices picks the
 * shown segments again only when the shown layer range differs from the range it last indexed.
 * drawPath then draws those indices as lines. paintGL records a digest of everything a frame
 * depends on, and needsRepaint compares the current digest against it.
 */
#include <GL/glew.h>

#include "app/print/GCodeScene.h"

#include "app/print/Config.h"
#include "app/print/GCodePath.h"
#include "common/view/Camera.h"
#include "common/view/StateDigest.h"

#include <algorithm>
#include <cmath>

// The zero bed size means no settings are read here; setPath replaces this empty path.
GCodeScene::GCodeScene() : path(std::make_unique<ZEL::GCodePath>(0.0, 0.0))
{
    interval = 100;
    camera->eye = ZEL::Vec3(100, 100, 100);
    camera->homeEye = camera->eye;
    camera->center = ZEL::Vec3(0, 0, 0);
    camera->up = ZEL::Vec3(0, 0, 1);
}

GCodeScene::~GCodeScene() = default;

void GCodeScene::setPath(ZEL::GCodePath* newPath)
{
    path.reset(newPath);
    lowShown = lowestLayer = path ? path->minLayer : 0;
    highShown = highestLayer = path ? path->maxLayer : 0;
    loaded = true;
    positions.clear();
    colours.clear();
    // Marks the indices as stale, so the next updateIndices rebuilds them unless the shown range
    // is exactly 1..0. The indices vector itself is not cleared here.
    indexedLow = 1;
    indexedHigh = 0;
    if (!path || path->size() < 2)
        return;
    // A path of n points gives n - 1 segments at 6 floats and 8 bytes each; for example, 3 points
    // give 12 floats and 16 bytes.
    const int segments = path->size() - 1;
    positions.resize(size_t(segments) * 6);
    colours.resize(size_t(segments) * 8);
    for (int i = 0; i < segments; ++i) {
        const ZEL::GCodePoint3D& a = path->at(i);
        const ZEL::GCodePoint3D& b = path->at(i + 1);
        float* p = &positions[size_t(i) * 6];
        for (int k = 0; k < 3; ++k) {
            // Vertex 2i is the end point and vertex 2i+1 is the start point, which matches the
            // index pairs that updateIndices emits.
            p[k] = float(b.position.raw(k));
            p[3 + k] = float(a.position.raw(k));
        }
        // The end point decides the colour, and both vertices get it, so each line has one flat
        // colour.
        const ZEL::Vec<4, double> colour = b.colour();
        unsigned char* c = &colours[size_t(i) * 8];
        for (int k = 0; k < 4; ++k)
            c[k] = c[4 + k] = (unsigned char)std::lround(std::clamp(colour.raw(k), 0.0, 1.0) * 255);
    }
}

void GCodeScene::clearPath()
{
    path.reset();
    positions.clear();
    colours.clear();
    indices.clear();
    indexedLow = 1;
    indexedHigh = 0;
}

bool GCodeScene::segmentShown(const ZEL::GCodePoint3D& a, const ZEL::GCodePoint3D& b, int low,
                              int high)
{
    // Both ends must lie in the shown range, so a segment that crosses a layer boundary is hidden
    // when either layer is outside it.
    if (a.layer < low || a.layer > high || b.layer < low || b.layer > high)
        return false;
    // This also hides untyped extrusions below the top shown layer, since they carry type Travel.
    if (b.type == ZEL::GCodePoint3D::Travel && b.layer != high)
        return false;
    // Fill shows on layers high-5 to high; for example, with high = 10 it shows on layers 5 to 10.
    if (b.type == ZEL::GCodePoint3D::Fill && b.layer < high - 5)
        return false;
    return true;
}

void GCodeScene::updateIndices()
{
    // The cache is keyed only on the range; setPath forces a rebuild through the stale marker.
    if (indexedLow == lowShown && indexedHigh == highShown)
        return;
    indices.clear();
    if (path) {
        // Every segment, up to the one ending at the last point.
        for (int i = 0; i + 1 < path->size(); ++i) {
            if (segmentShown(path->at(i), path->at(i + 1), lowShown, highShown)) {
                indices.push_back(unsigned(2 * i));
                indices.push_back(unsigned(2 * i + 1));
            }
        }
    }
    indexedLow = lowShown;
    indexedHigh = highShown;
}

int GCodeScene::shownSegmentCount()
{
    updateIndices();
    return int(indices.size() / 2);
}

void GCodeScene::paintGL()
{
    ZEL::Scene::paintGL();
    // Taken after painting, so needsRepaint compares the next state against what is actually on
    // screen.
    paintedDigest = stateDigest();
    paintedOnce = true;
}

bool GCodeScene::needsRepaint()
{
    // The first frame is always painted, whatever the digest.
    return !paintedOnce || stateDigest() != paintedDigest;
}

std::uint64_t GCodeScene::stateDigest() const
{
    ZEL::StateDigest d;
    camera->addTo(d);
    d.add(width).add(height).add(path.get()).add(path ? path->size() : 0);
    d.add(lowShown).add(highShown).add(loaded);
    // The bed settings are part of the digest because drawPrintBed reads them on every frame.
    d.add(Config::getNumber(QStringLiteral("machine_width")));
    d.add(Config::getNumber(QStringLiteral("machine_depth")));
    d.add(Config::getColor(QStringLiteral("print_bed")).rgba());
    return d.value();
}

void GCodeScene::draw()
{
    drawPrintBed();
    if (path)
        drawPath();
}

void GCodeScene::drawPrintBed()
{
    const float w = Config::getNumber(QStringLiteral("machine_width"));
    const float d = Config::getNumber(QStringLiteral("machine_depth"));
    const QColor bed = Config::getColor(QStringLiteral("print_bed"));
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    // The floor has alpha 64, the two walls at y = ±d/2 have alpha 96, and the two at x = ±w/2
    // have alpha 128. All walls are 10 units high.
    glColor4ub(GLubyte(bed.red()), GLubyte(bed.green()), GLubyte(bed.blue()), 64);
    glVertex3f(-w / 2, -d / 2, 0);
    glVertex3f(-w / 2, d / 2, 0);
    glVertex3f(w / 2, d / 2, 0);
    glVertex3f(w / 2, -d / 2, 0);
    glColor4ub(GLubyte(bed.red()), GLubyte(bed.green()), GLubyte(bed.blue()), 96);
    for (float y : {-d / 2, d / 2}) {
        glVertex3f(-w / 2, y, 0);
        glVertex3f(w / 2, y, 0);
        glVertex3f(w / 2, y, 10);
        glVertex3f(-w / 2, y, 10);
    }
    glColor4ub(GLubyte(bed.red()), GLubyte(bed.green()), GLubyte(bed.blue()), 128);
    for (float x : {-w / 2, w / 2}) {
        glVertex3f(x, -d / 2, 0);
        glVertex3f(x, d / 2, 0);
        glVertex3f(x, d / 2, 10);
        glVertex3f(x, -d / 2, 10);
    }
    glEnd();
    glDisable(GL_BLEND);
}

void GCodeScene::drawPath()
{
    updateIndices();
    // Skips all the GL state changes when no segment is shown.
    if (indices.empty())
        return;
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glLineWidth(3.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // A stride of 0 means tightly packed data: 3 floats and 4 bytes per vertex, matching setPath's
    // layout.
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    glDrawElements(GL_LINES, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Puts back the line width and the blend and smoothing state, so drawing that follows is not
    // affected.
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
}

#include <GL/glew.h>

#include "app/view/ModelDrawer.h"

#include "app/model/GLGarbage.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/ModelBufferData.h"
#include "app/view/GLShader.h"

#include "support/GLRequired.h"
#include "support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZEL;

namespace {

constexpr int kSize = 64;  // pixels; the view spans [-2, 2] in x and y

// Cube [-1, 1]^3 of 12 outward triangles.
std::shared_ptr<OMesh> plusMinusOneCube()
{
    auto m = std::make_shared<OMesh>();
    OMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = m->add_vertex(Vec3((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m->add_face(v[q[0]], v[q[1]], v[q[2]]);
        m->add_face(v[q[0]], v[q[2]], v[q[3]]);
    }
    m->update_normals();
    return m;
}

// Octahedron of radius 1.5: more triangles than the cube, a larger outline.
std::shared_ptr<OMesh> octahedronMesh()
{
    auto m = std::make_shared<OMesh>();
    const double r = 1.5;
    const auto px = m->add_vertex(Vec3(r, 0, 0));
    const auto nx = m->add_vertex(Vec3(-r, 0, 0));
    const auto py = m->add_vertex(Vec3(0, r, 0));
    const auto ny = m->add_vertex(Vec3(0, -r, 0));
    const auto pz = m->add_vertex(Vec3(0, 0, r));
    const auto nz = m->add_vertex(Vec3(0, 0, -r));
    m->add_face(px, py, pz);
    m->add_face(py, nx, pz);
    m->add_face(nx, ny, pz);
    m->add_face(ny, px, pz);
    m->add_face(py, px, nz);
    m->add_face(nx, py, nz);
    m->add_face(ny, nx, nz);
    m->add_face(px, ny, nz);
    m->update_normals();
    return m;
}

bool rgbNear(QRgb c, int r, int g, int b, int tol = 3)
{
    return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol
           && std::abs(qBlue(c) - b) <= tol;
}

GLint bufferBytes(unsigned int name)
{
    GLint bytes = -1;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bytes;
}

// The floats a buffer holds.
std::vector<float> bufferFloats(unsigned int name)
{
    std::vector<float> out(static_cast<std::size_t>(std::max(0, bufferBytes(name))) / 4);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * 4), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

// World x/y (in [-2, 2]) to a pixel of the grabbed image (top row first).
QRgb pixelAt(const QImage& image, double x, double y)
{
    const int px = static_cast<int>((x + 2.0) / 4.0 * kSize);
    const int py = kSize - 1 - static_cast<int>((y + 2.0) / 4.0 * kSize);
    return image.pixel(px, py);
}

class ModelDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sharedGL().valid())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context");
        sharedGL().makeCurrent();
        sharedGL().bindTarget(QSize(kSize, kSize));
        glUseProgram(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        clear();
        model.mesh = plusMinusOneCube();
    }

    void TearDown() override
    {
        if (sharedGL().valid())
            ModelDrawer::deleteBuffers(model);
    }

    static void clear()
    {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(0.9f, 0.6f, 0.2f, 1.0f);  // the model colour
    }

    static QImage grab() { return sharedGL().grabTarget(); }

    static bool isModelColour(QRgb c) { return rgbNear(c, 230, 153, 51); }
    static bool isBackground(QRgb c) { return rgbNear(c, 255, 255, 255); }

    Model3D model;
};

}  // namespace

// The first draw builds the buffers with the layout of the mesh and fills
// the model's outline with the current colour, in every draw mode; the
// crease-aware and smooth normals wait for the first draw in their mode.
TEST_F(ModelDrawerTest, BuildsBuffersAndDrawsTheModel)
{
    ModelDrawer::draw(model, ModelDrawer::Flat);
    EXPECT_FALSE(model.needsRebuild);
    const unsigned int names[] = {model.positionBuffer, model.flatNormalBuffer,
                                  model.edgeBuffer};
    for (const unsigned int n : names) {
        EXPECT_NE(n, 0u);
        EXPECT_TRUE(glIsBuffer(n));
    }
    EXPECT_EQ(model.creaseNormalBuffer, 0u);
    EXPECT_EQ(model.smoothNormalBuffer, 0u);
    // The cube's texture coordinates are all zero: no buffer for them.
    EXPECT_EQ(model.texCoordBuffer, 0u);
    EXPECT_EQ(bufferBytes(model.positionBuffer), 36 * 3 * 4);
    EXPECT_EQ(bufferBytes(model.flatNormalBuffer), 36 * 3 * 4);
    EXPECT_GE(model.edgeCount, 12);
    EXPECT_EQ(bufferBytes(model.edgeBuffer), model.edgeCount * 6 * 4);

    ModelDrawer::draw(model, ModelDrawer::Crease);
    EXPECT_NE(model.creaseNormalBuffer, 0u);
    EXPECT_EQ(bufferBytes(model.creaseNormalBuffer), 36 * 3 * 4);
    EXPECT_EQ(model.smoothNormalBuffer, 0u);
    ModelDrawer::draw(model, ModelDrawer::Shaded);
    EXPECT_NE(model.smoothNormalBuffer, 0u);
    EXPECT_EQ(bufferBytes(model.smoothNormalBuffer), 36 * 3 * 4);

    for (const int mode : {ModelDrawer::Crease, ModelDrawer::Flat, ModelDrawer::Shaded}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        clear();
        ModelDrawer::draw(model, mode);
        const QImage image = grab();
        EXPECT_TRUE(isModelColour(pixelAt(image, 0, 0))) << std::hex << pixelAt(image, 0, 0);
        EXPECT_TRUE(isModelColour(pixelAt(image, 0.9, -0.9)));
        EXPECT_TRUE(isBackground(pixelAt(image, 1.5, 0)));
        EXPECT_TRUE(isBackground(pixelAt(image, -1.8, 1.8)));
    }
    // The shaded mode gave the model a shader (without a program, so the
    // fixed-function pipeline drew it) and left no program bound.
    ASSERT_TRUE(model.shader);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// translation, then scale, then rotation; the matrix in force is kept.
TEST_F(ModelDrawerTest, DrawsUnderTheModelTransform)
{
    model.translation = Vec3(1.5, -1.0, 0.0);
    model.scale = Vec3(0.25, 0.5, 1.0);
    ModelDrawer::draw(model, ModelDrawer::Crease);
    const QImage image = grab();
    EXPECT_TRUE(isBackground(pixelAt(image, 0, 0)));
    EXPECT_TRUE(isModelColour(pixelAt(image, 1.5, -1.0)));
    EXPECT_TRUE(isModelColour(pixelAt(image, 1.7, -0.6)));
    EXPECT_TRUE(isBackground(pixelAt(image, 1.9, -1.0)));
    EXPECT_TRUE(isBackground(pixelAt(image, 1.5, -0.3)));

    EXPECT_FLOAT_EQ(model.modelView.at(0, 3), 1.5f);
    EXPECT_FLOAT_EQ(model.modelView.at(1, 3), -1.0f);
    EXPECT_FLOAT_EQ(model.modelView.at(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(model.modelView.at(1, 1), 0.5f);

    // A quarter turn about z is applied before the scale: x -> y, y -> -x.
    model.rotation.setIdentity();
    model.rotation.at(0, 0) = 0;
    model.rotation.at(1, 1) = 0;
    model.rotation.at(0, 1) = -1;
    model.rotation.at(1, 0) = 1;
    ModelDrawer::draw(model, ModelDrawer::Crease);
    EXPECT_FLOAT_EQ(model.modelView.at(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(model.modelView.at(0, 1), -0.25f);
    EXPECT_FLOAT_EQ(model.modelView.at(1, 0), 0.5f);

    // The caller's matrix is left as it was.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(MatrixF(), [&] {
        MatrixF r;
        for (int i = 0; i < 16; ++i)
            r[i] = m[i];
        return r;
    }());
}

// An unknown mode draws nothing but still reads the matrix back; an
// invisible model does neither.
TEST_F(ModelDrawerTest, UnknownModeAndInvisibleModel)
{
    model.translation = Vec3(0.5, 0, 0);
    ModelDrawer::draw(model, 3);
    EXPECT_TRUE(isBackground(pixelAt(grab(), 0.5, 0)));
    EXPECT_FLOAT_EQ(model.modelView.at(0, 3), 0.5f);

    model.visible = false;
    model.translation = Vec3(-0.5, 0, 0);
    ModelDrawer::draw(model, ModelDrawer::Flat);
    ModelDrawer::drawEdges(model);
    EXPECT_TRUE(isBackground(pixelAt(grab(), 0, 0)));
    EXPECT_FLOAT_EQ(model.modelView.at(0, 3), 0.5f);
}

// The cube's feature edges outline it; its side diagonals (through the
// centre of the view) are not drawn.
TEST_F(ModelDrawerTest, DrawsFeatureEdgesWithoutDiagonals)
{
    glColor4f(0, 0, 0, 1);
    ModelDrawer::drawEdges(model);
    const QImage image = grab();
    int dark = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 4 * 20);  // four sides of about 32 pixels
    EXPECT_TRUE(isBackground(pixelAt(image, 0, 0)));
    EXPECT_TRUE(isBackground(pixelAt(image, 0.5, 0.5)));
    EXPECT_TRUE(isBackground(pixelAt(image, -0.5, 0.5)));

    clear();
    model.showEdges = false;
    glColor4f(0, 0, 0, 1);
    ModelDrawer::drawEdges(model);
    EXPECT_TRUE(isBackground(pixelAt(grab(), 1.0, 0)));
    EXPECT_TRUE(isBackground(pixelAt(grab(), -1.0, 0)));
}

// What the buffers hold is exactly the buffer data of the mesh, float for
// float, for meshes with creases, smooth fans, a boundary and corners that
// no fan reaches.
TEST_F(ModelDrawerTest, BuffersHoldTheBufferDataOfTheMesh)
{
    auto open = plusMinusOneCube();
    open->delete_face(OMesh::FaceHandle(0), false);
    open->garbage_collection();
    auto textured = BasicShapes::sphere(12, 1.0);
    for (const auto v : textured->vertices())
        textured->set_texcoord2D(v, Vec2(v.idx() * 0.01, 1.0 - v.idx() * 0.02));
    auto twoTriangles = std::make_shared<OMesh>();
    {
        const auto a = twoTriangles->add_vertex(Vec3(0, 0, 0));
        const auto b = twoTriangles->add_vertex(Vec3(1, 0, 0));
        const auto c = twoTriangles->add_vertex(Vec3(0, 1, 0));
        const auto d = twoTriangles->add_vertex(Vec3(1, 1, 0.5));
        twoTriangles->add_face(a, b, c);
        twoTriangles->add_face(c, b, d);
        twoTriangles->update_normals();
    }
    const struct {
        const char* name;
        std::shared_ptr<OMesh> mesh;
    } cases[] = {
        {"cube", plusMinusOneCube()},
        {"octahedron", octahedronMesh()},
        {"cylinder", BasicShapes::cylinder(24, 3, 1.0)},
        {"sphere", BasicShapes::sphere(16, 1.0)},
        {"open cube", open},
        {"two triangles", twoTriangles},
        {"textured sphere", textured},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.mesh->update_normals();
        model.mesh = c.mesh;
        model.requestRebuild();
        ModelDrawer::buildBuffers(model);
        ModelDrawer::drawBuffers(model, ModelDrawer::Crease);
        ModelDrawer::drawBuffers(model, ModelDrawer::Shaded);
        const ModelBufferData expected = ModelBufferData::build(*c.mesh);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(model.texCoordBuffer != 0, std::string(c.name) == "textured sphere");
        EXPECT_EQ(bufferFloats(model.positionBuffer), expected.positions);
        EXPECT_EQ(bufferFloats(model.flatNormalBuffer), expected.flatNormals);
        EXPECT_EQ(bufferFloats(model.creaseNormalBuffer), expected.creaseNormals);
        EXPECT_EQ(bufferFloats(model.smoothNormalBuffer), expected.smoothNormals);
        // Texture coordinates that are all zero have no buffer.
        if (std::all_of(expected.texCoords.begin(), expected.texCoords.end(),
                        [](float t) { return t == 0.0f; }))
            EXPECT_EQ(model.texCoordBuffer, 0u);
        else
            EXPECT_EQ(bufferFloats(model.texCoordBuffer), expected.texCoords);
        EXPECT_EQ(bufferFloats(model.edgeBuffer), expected.edges);
        EXPECT_EQ(model.edgeCount, expected.edgeCount);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(model.bufferBounds.min.raw(i), expected.bounds.min.raw(i));
            EXPECT_EQ(model.bufferBounds.max.raw(i), expected.bounds.max.raw(i));
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A rebuild request makes the next draw rebuild from the current mesh; a
// mesh changed without one keeps the old picture.
TEST_F(ModelDrawerTest, RebuildOnlyWhenRequested)
{
    ModelDrawer::draw(model, ModelDrawer::Flat);
    model.mesh = octahedronMesh();  // larger outline, 8 faces

    clear();
    ModelDrawer::draw(model, ModelDrawer::Flat);
    EXPECT_EQ(bufferBytes(model.positionBuffer), 36 * 3 * 4);
    QImage image = grab();
    EXPECT_TRUE(isModelColour(pixelAt(image, 0.9, 0.9)));  // cube corner, outside the octahedron

    model.requestRebuild();
    clear();
    ModelDrawer::draw(model, ModelDrawer::Flat);
    EXPECT_FALSE(model.needsRebuild);
    EXPECT_EQ(bufferBytes(model.positionBuffer), 24 * 3 * 4);
    image = grab();
    EXPECT_TRUE(isBackground(pixelAt(image, 0.9, 0.9)));
    EXPECT_TRUE(isModelColour(pixelAt(image, 1.3, 0)));  // octahedron tip, outside the cube
}

// A normal set first asked for after the mesh changed without a rebuild
// request is not made from the new mesh, whose corners would not match the
// old positions: the old picture is drawn, with the flat normals.
TEST_F(ModelDrawerTest, NormalSetAfterUnrequestedChangeKeepsOldPicture)
{
    ModelDrawer::draw(model, ModelDrawer::Flat);
    model.mesh = octahedronMesh();
    for (const int mode : {ModelDrawer::Crease, ModelDrawer::Shaded}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        clear();
        ModelDrawer::draw(model, mode);
        const QImage image = grab();
        EXPECT_TRUE(isModelColour(pixelAt(image, 0.9, 0.9)));  // cube corner
        EXPECT_TRUE(isBackground(pixelAt(image, 1.3, 0)));      // no octahedron tip
    }
    EXPECT_EQ(model.creaseNormalBuffer, 0u);
    EXPECT_EQ(model.smoothNormalBuffer, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a texture-coordinate buffer (all coordinates zero) every corner
// still gets (0, 0), whatever coordinate was current before: a texture in
// force shows its first texel, as with a buffer of zeros.
TEST_F(ModelDrawerTest, NoTexCoordBufferGivesEveryCornerZero)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Texel (0, 0) red, the others blue.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 0, 255, 255,
                                    0,   0, 255, 255, 0, 0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glTexCoord2f(0.9f, 0.9f);  // a blue texel, were it kept

    ModelDrawer::draw(model, ModelDrawer::Flat);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(model.texCoordBuffer, 0u);
    const QImage image = grab();
    EXPECT_TRUE(rgbNear(pixelAt(image, 0, 0), 255, 0, 0)) << std::hex << pixelAt(image, 0, 0);
    EXPECT_TRUE(isBackground(pixelAt(image, 1.5, 0)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A mesh that lost its faces is drawn as nothing, its old buffers gone.
TEST_F(ModelDrawerTest, MeshWithoutFacesHasNoBuffers)
{
    ModelDrawer::draw(model, ModelDrawer::Flat);
    const unsigned int oldEdges = model.edgeBuffer;
    model.mesh = std::make_shared<OMesh>();
    model.requestRebuild();

    clear();
    glColor4f(0, 0, 0, 1);
    ModelDrawer::drawEdges(model);
    ModelDrawer::draw(model, ModelDrawer::Flat);
    EXPECT_FALSE(model.needsRebuild);
    EXPECT_EQ(model.positionBuffer, 0u);
    EXPECT_EQ(model.edgeBuffer, 0u);
    EXPECT_EQ(model.edgeCount, 0);
    EXPECT_FALSE(glIsBuffer(oldEdges));
    const QImage image = grab();
    EXPECT_TRUE(isBackground(pixelAt(image, 0, 0)));
    EXPECT_TRUE(isBackground(pixelAt(image, 1.0, 0)));
}

// Buffers of a destroyed model are deleted at the next drain, with the
// context current.
TEST_F(ModelDrawerTest, DestroyedModelsBuffersAreDeletedLater)
{
    ModelDrawer::deleteQueuedBuffers();
    std::vector<unsigned int> names;
    {
        Model3D doomed;
        doomed.mesh = plusMinusOneCube();
        for (const auto v : doomed.mesh->vertices())
            doomed.mesh->set_texcoord2D(v, Vec2(0.5, 0.25));
        ModelDrawer::buildBuffers(doomed);
        // The crease-aware and smooth normals come with their first draw.
        ModelDrawer::drawBuffers(doomed, ModelDrawer::Crease);
        ModelDrawer::drawBuffers(doomed, ModelDrawer::Shaded);
        names = {doomed.positionBuffer,     doomed.flatNormalBuffer, doomed.creaseNormalBuffer,
                 doomed.smoothNormalBuffer, doomed.texCoordBuffer,   doomed.edgeBuffer};
    }
    EXPECT_EQ(GLGarbage::pendingBuffers(), 6);
    for (const unsigned int n : names)
        EXPECT_TRUE(glIsBuffer(n));
    ModelDrawer::deleteQueuedBuffers();
    EXPECT_EQ(GLGarbage::pendingBuffers(), 0);
    for (const unsigned int n : names)
        EXPECT_FALSE(glIsBuffer(n));
}

#include <GL/glew.h>

#include "app/view/ModelDrawer.h"

#include "app/model/GLGarbage.h"
#include "app/model/Model3D.h"
#include "app/model/ModelBufferData.h"
#include "app/view/GLShader.h"
#include "common/view/GlewSupport.h"

#include <cstddef>
#include <future>
#include <vector>

namespace ZEL {

namespace {

unsigned long long builds = 0;

bool hasFaces(const Model3D& model)
{
    return model.mesh && model.mesh->n_faces() > 0;
}

// translation, then scale, then rotation: world = t + s * (R v).
void applyTransform(const Model3D& model)
{
    glTranslated(model.translation.raw(0), model.translation.raw(1), model.translation.raw(2));
    glScaled(model.scale.raw(0), model.scale.raw(1), model.scale.raw(2));
    glMultMatrixd(model.rotation.data());
}

GLuint upload(const std::vector<float>& data)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                 data.empty() ? nullptr : data.data(), GL_STATIC_DRAW);
    return name;
}

// A buffer of the given size, bound to GL_ARRAY_BUFFER and mapped for
// writing; the name is set even when mapping failed (null returned).
float* makeMapped(std::size_t floats, GLuint& name)
{
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), nullptr,
                 GL_STATIC_DRAW);
    return static_cast<float*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
}

// Unmaps a buffer of makeMapped (a buffer whose mapping failed is left as
// it is); false when its contents were lost meanwhile.
bool unmap(GLuint name, bool mapped)
{
    if (!mapped)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
}

// The per-corner arrays of the buffer data, as the model's buffers hold
// them.
enum CornerArray { Positions, FlatNormals, CreaseNormals, SmoothNormals, TexCoords, kArrays };

std::size_t floatsPerFace(int array)
{
    return array == TexCoords ? 6 : 9;
}

float*& arrayIn(ModelBufferData::CornerArrays& out, int array)
{
    switch (array) {
    case Positions:
        return out.positions;
    case FlatNormals:
        return out.flatNormals;
    case CreaseNormals:
        return out.creaseNormals;
    case SmoothNormals:
        return out.smoothNormals;
    default:
        return out.texCoords;
    }
}

const std::vector<float>& arrayIn(const ModelBufferData& data, int array)
{
    switch (array) {
    case Positions:
        return data.positions;
    case FlatNormals:
        return data.flatNormals;
    case CreaseNormals:
        return data.creaseNormals;
    case SmoothNormals:
        return data.smoothNormals;
    default:
        return data.texCoords;
    }
}

// Makes one buffer (names[a]) for every wanted per-corner array of the
// mesh's buffer data and, when the positions are among them (the full
// build), gives back the rest of the data (edges, bounds); a lazy normal
// buffer gets none of it, and without crease normals no edge walk runs
// for it.
// The arrays are written straight into the buffers' own storage: for a
// large mesh a copy of them in between would cost as much again as writing
// them. Only where the buffers cannot be mapped do they go through memory
// of our own.
ModelBufferData makeCornerBuffers(const OMesh& mesh, const bool (&wanted)[kArrays],
                                  GLuint (&names)[kArrays])
{
    const std::size_t faces = mesh.n_faces();
    // Without crease normals the feature-edge walk needs nothing of the
    // buffers: it runs on threads of its own while the buffers are made
    // and filled here (for a large mesh the driver takes about as long to
    // make the buffers as the walk takes).
    const bool crease = wanted[CreaseNormals];
    std::future<ModelBufferData> edges;
    if (wanted[Positions] && !crease)
        edges = std::async(std::launch::async,
                           [&mesh] { return ModelBufferData::buildEdges(mesh); });
    ModelBufferData::CornerArrays out;
    bool mapped = true;
    for (int a = 0; a < kArrays; ++a)
        if (wanted[a]) {
            arrayIn(out, a) = makeMapped(floatsPerFace(a) * faces, names[a]);
            mapped = mapped && arrayIn(out, a) != nullptr;
        }
    ModelBufferData data;
    if (mapped && crease)
        data = ModelBufferData::buildInto(mesh, out);
    else if (mapped)
        ModelBufferData::fillCorners(mesh, out);
    bool written = mapped;
    for (int a = 0; a < kArrays; ++a)
        if (wanted[a])
            written = unmap(names[a], arrayIn(out, a) != nullptr) && written;
    if (edges.valid())
        data = edges.get();
    if (!written) {
        data = ModelBufferData::build(mesh);
        for (int a = 0; a < kArrays; ++a)
            if (wanted[a]) {
                glDeleteBuffers(1, &names[a]);
                names[a] = upload(arrayIn(data, a));
            }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

// True when some vertex of the mesh has a texture coordinate other than
// (0, 0).
bool hasTexCoords(const OMesh& mesh)
{
    if (!mesh.has_vertex_texcoords2D())
        return false;
    for (const OMesh::VertexHandle v : mesh.vertices()) {
        const Vec2& t = mesh.texcoord2D(v);
        if (t.raw(0) != 0.0 || t.raw(1) != 0.0)
            return true;
    }
    return false;
}

// The buffer of the crease-aware or smooth normals, made at its first use
// when the mesh still has the faces that the position buffer holds; else
// (a mesh changed without a rebuild request) the flat normals, which match
// the old picture.
unsigned int lazyNormals(Model3D& model, CornerArray array, unsigned int& name,
                         GLsizei corners)
{
    if (name == 0 && model.mesh
        && 3 * model.mesh->n_faces() == static_cast<std::size_t>(corners)) {
        bool wanted[kArrays] = {};
        wanted[array] = true;
        GLuint names[kArrays] = {};
        makeCornerBuffers(*model.mesh, wanted, names);
        name = names[array];
    }
    return name != 0 ? name : model.flatNormalBuffer;
}

void deleteBuffer(unsigned int& name)
{
    if (name != 0) {
        const GLuint n = name;
        glDeleteBuffers(1, &n);
        name = 0;
    }
}

// Which way the triangles face that cannot be seen in this draw
// (GL_BACK or GL_FRONT in the terms of glCullFace), or 0 when every
// triangle may show (see ModelDrawer::Faces). The model-view matrix in
// force includes the model's transform.
GLenum hiddenFacing(const Model3D& model)
{
    if (!model.bufferShellsOutward || model.bufferBounds.empty)
        return 0;
    GLint polygonModes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    if (polygonModes[0] != GL_FILL || polygonModes[1] != GL_FILL)
        return 0;
    MatrixF projection;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    const MatrixF toClip = projection * model.modelView;
    // Every corner of the box strictly beyond the near plane: -w < z.
    const AABB& box = model.bufferBounds;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec4 clip = toClip.transform(Vec4((corner & 1 ? box.max : box.min).raw(0),
                                                (corner & 2 ? box.max : box.min).raw(1),
                                                (corner & 4 ? box.max : box.min).raw(2), 1.0));
        if (!(clip.raw(3) > 0.0) || !(clip.raw(2) + clip.raw(3) > 1e-6 * clip.raw(3)))
            return 0;
    }
    // Outward triangles run counter-clockwise seen from outside; a mirroring
    // transform, or clockwise front faces, turns that round.
    const MatrixF& m = model.modelView;
    const double det = dot(m.rotateVector(Vec3(1, 0, 0)),
                           cross(m.rotateVector(Vec3(0, 1, 0)), m.rotateVector(Vec3(0, 0, 1))));
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    return (det > 0.0) == (frontFace == GL_CCW) ? GL_BACK : GL_FRONT;
}

// Culls the given facing (none for 0) while it lives, then puts face
// culling back as it found it.
class HiddenFaces {
public:
    explicit HiddenFaces(GLenum facing) : facing(facing)
    {
        if (facing == 0)
            return;
        wasOn = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
        glGetIntegerv(GL_CULL_FACE_MODE, &oldMode);
        glEnable(GL_CULL_FACE);
        glCullFace(facing);
    }
    ~HiddenFaces()
    {
        if (facing == 0)
            return;
        glCullFace(static_cast<GLenum>(oldMode));
        if (!wasOn)
            glDisable(GL_CULL_FACE);
    }
    HiddenFaces(const HiddenFaces&) = delete;
    HiddenFaces& operator=(const HiddenFaces&) = delete;

private:
    GLenum facing;
    bool wasOn = false;
    GLint oldMode = GL_BACK;
};

}  // namespace

void ModelDrawer::draw(Model3D& model, int mode, Faces faces)
{
    if (!model.visible)
        return;
    glPushMatrix();
    applyTransform(model);
    glGetFloatv(GL_MODELVIEW_MATRIX, model.modelView.data());
    if (model.needsRebuild && faces == Faces::SeenOnly)
        buildBuffers(model);  // what the buffers hold decides
    const HiddenFaces hidden(faces == Faces::SeenOnly ? hiddenFacing(model) : 0);
    switch (mode) {
    case Crease:
    case Flat:
        drawBuffers(model, mode);
        break;
    case Shaded:
        // A model starts without a program: bind() is then a no-op and
        // the fixed-function pipeline draws it.
        if (!model.shader)
            model.shader = std::make_shared<GLShader>();
        model.shader->bind();
        drawBuffers(model, Shaded);
        model.shader->release();
        break;
    default:
        break;
    }
    glPopMatrix();
}

void ModelDrawer::drawEdges(Model3D& model)
{
    if (!model.visible || !model.showEdges)
        return;
    glPushMatrix();
    applyTransform(model);
    drawLines(model);
    glPopMatrix();
}

void ModelDrawer::buildBuffers(Model3D& model)
{
    if (!ensureGlew())
        return;  // no buffer entry points: try again at the next draw
    // Old buffers go in any case, so that a mesh that lost its faces does
    // not keep showing the old picture.
    deleteBuffers(model);
    ++builds;
    model.edgeCount = 0;
    model.needsRebuild = false;
    if (!hasFaces(model))
        return;

    // The crease-aware and smooth normals wait for the first draw in their
    // mode (see lazyNormals): most models are only ever drawn flat.
    // Texture coordinates that are all zero (no reader sets any) need no
    // buffer: the draw gives every corner (0, 0) without one.
    bool wanted[kArrays] = {};
    wanted[Positions] = wanted[FlatNormals] = true;
    wanted[TexCoords] = hasTexCoords(*model.mesh);
    GLuint names[kArrays] = {};
    const ModelBufferData data = makeCornerBuffers(*model.mesh, wanted, names);
    model.positionBuffer = names[Positions];
    model.flatNormalBuffer = names[FlatNormals];
    model.texCoordBuffer = names[TexCoords];
    model.edgeCount = data.edgeCount;
    model.bufferBounds = data.bounds;
    model.bufferShellsOutward = data.outwardShells;
    model.edgeBuffer = upload(data.edges);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

unsigned long long ModelDrawer::buildCount()
{
    return builds;
}

void ModelDrawer::deleteBuffers(Model3D& model)
{
    deleteBuffer(model.positionBuffer);
    deleteBuffer(model.flatNormalBuffer);
    deleteBuffer(model.texCoordBuffer);
    deleteBuffer(model.edgeBuffer);
    deleteBuffer(model.creaseNormalBuffer);
    deleteBuffer(model.smoothNormalBuffer);
    model.bufferBounds = AABB();
    model.bufferShellsOutward = false;
}

void ModelDrawer::drawBuffers(Model3D& model, int mode)
{
    if (model.needsRebuild)
        buildBuffers(model);
    if (!hasFaces(model) || model.positionBuffer == 0)
        return;

    // Draw as many corners as the buffers hold: a mesh changed without a
    // rebuild request keeps its old picture instead of reading past the end.
    glBindBuffer(GL_ARRAY_BUFFER, model.positionBuffer);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLsizei corners = static_cast<GLsizei>(bytes / (3 * sizeof(float)));
    if (corners <= 0)
        return;

    unsigned int normals = 0;
    if (mode == Crease)
        normals = lazyNormals(model, CreaseNormals, model.creaseNormalBuffer, corners);
    else if (mode == Flat)
        normals = model.flatNormalBuffer;
    else if (mode == Shaded)
        normals = lazyNormals(model, SmoothNormals, model.smoothNormalBuffer, corners);
    glBindBuffer(GL_ARRAY_BUFFER, model.positionBuffer);

    glShadeModel(GL_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    if (normals != 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, normals);
        glNormalPointer(GL_FLOAT, 12, nullptr);
    }
    if (model.texCoordBuffer != 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, model.texCoordBuffer);
        glTexCoordPointer(2, GL_FLOAT, 8, nullptr);
    } else {
        // What an array of zeros would give every corner.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoord4f(0.0f, 0.0f, 0.0f, 1.0f);
    }

    glDrawArrays(GL_TRIANGLES, 0, corners);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void ModelDrawer::drawLines(Model3D& model)
{
    if (model.needsRebuild)
        buildBuffers(model);
    if (model.edgeBuffer == 0 || model.edgeCount <= 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, model.edgeBuffer);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    glDrawArrays(GL_LINES, 0, 2 * model.edgeCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void ModelDrawer::deleteQueuedBuffers()
{
    if (GLGarbage::pendingBuffers() == 0 || !ensureGlew())
        return;
    const std::vector<unsigned int> names = GLGarbage::takeBuffers();
    std::vector<GLuint> ids(names.begin(), names.end());
    glDeleteBuffers(static_cast<GLsizei>(ids.size()), ids.data());
}

}  // namespace ZEL

#include <GL/glew.h>

#include "app/view/ModelDrawer.h"

#include "app/model/GLGarbage.h"
#include "app/model/Model3D.h"
#include "app/model/ModelBufferData.h"
#include "app/view/GLShader.h"
#include "common/view/GlewSupport.h"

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

void deleteBuffer(unsigned int& name)
{
    if (name != 0) {
        const GLuint n = name;
        glDeleteBuffers(1, &n);
        name = 0;
    }
}

}  // namespace

void ModelDrawer::draw(Model3D& model, int mode)
{
    if (!model.visible)
        return;
    glPushMatrix();
    applyTransform(model);
    glGetFloatv(GL_MODELVIEW_MATRIX, model.modelView.data());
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

    const ModelBufferData data = ModelBufferData::build(*model.mesh);
    model.edgeCount = data.edgeCount;
    model.bufferBounds = data.bounds;
    model.positionBuffer = upload(data.positions);
    model.flatNormalBuffer = upload(data.flatNormals);
    model.texCoordBuffer = upload(data.texCoords);
    model.edgeBuffer = upload(data.edges);
    model.creaseNormalBuffer = upload(data.creaseNormals);
    model.smoothNormalBuffer = upload(data.smoothNormals);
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
}

void ModelDrawer::drawBuffers(Model3D& model, int mode)
{
    if (model.needsRebuild)
        buildBuffers(model);
    if (!hasFaces(model) || model.positionBuffer == 0 || model.texCoordBuffer == 0)
        return;

    // Draw as many corners as the buffers hold: a mesh changed without a
    // rebuild request keeps its old picture instead of reading past the end.
    glBindBuffer(GL_ARRAY_BUFFER, model.positionBuffer);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    const GLsizei corners = static_cast<GLsizei>(bytes / (3 * sizeof(float)));
    if (corners <= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return;
    }

    unsigned int normals = 0;
    if (mode == Crease)
        normals = model.creaseNormalBuffer;
    else if (mode == Flat)
        normals = model.flatNormalBuffer;
    else if (mode == Shaded)
        normals = model.smoothNormalBuffer;

    glShadeModel(GL_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    if (normals != 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, normals);
        glNormalPointer(GL_FLOAT, 12, nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, model.texCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 8, nullptr);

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

/*
 * Compiles and links a vertex and fragment pair into a program, replacing the held program only
 * when linking succeeds, and keeps a name-keyed uniform table that bind() walks in map order.
 * load() reads both files and hands their text to loadSources(); compileShader() returns 0 on
 * failure, which makes loadSources skip the link. release() must follow bind() so that 2D
 * texturing is put back.
 */
#include <GL/glew.h>

#include "app/view/GLShader.h"

#include "common/view/GlewSupport.h"

#include <QFile>

#include <iostream>
#include <vector>

namespace ZEL {

namespace {

// Detaches only when a program is given: with candidate 0 (link skipped) the shader was never
// attached; shader 0 is a no-op.
void deleteShaderObject(GLuint program, GLuint shader)
{
    if (shader == 0)
        return;
    if (program != 0)
        glDetachShader(program, shader);
    glDeleteShader(shader);
}

}  // namespace

void GLShader::Uniform::upload(int& unit) const
{
    // A uniform set while no program existed is skipped here as well as in bind.
    if (program == 0)
        return;
    switch (type) {
    case Float:
        glUniform1f(location, static_cast<float>(value.raw(0)));
        break;
    case Vec2:
        glUniform2f(location, static_cast<float>(value.raw(0)), static_cast<float>(value.raw(1)));
        break;
    case Vec3:
        glUniform3f(location, static_cast<float>(value.raw(0)), static_cast<float>(value.raw(1)),
                    static_cast<float>(value.raw(2)));
        break;
    case Vec4:
        glUniform4f(location, static_cast<float>(value.raw(0)), static_cast<float>(value.raw(1)),
                    static_cast<float>(value.raw(2)), static_cast<float>(value.raw(3)));
        break;
    case Int:
        glUniform1i(location, intValue);
        break;
    // Each sampler takes the next unit in name order: two samplers "a" and "b" get units 0 and 1,
    // and unit ends at 2.
    case Sampler2D:
    case SamplerCube:
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(type == Sampler2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP,
                      static_cast<GLuint>(intValue));
        glUniform1i(location, unit);
        ++unit;
        break;
    default:
        // Unknown types are kept in the table but never sent.
        break;
    }
}

// ensureGlew runs once per object here, so glewReady is fixed for the object's life.
GLShader::GLShader()
    : glewReady(ensureGlew())
{
}

GLShader::~GLShader()
{
    releaseProgram();
}

unsigned int GLShader::load(const char* vertexPath, const char* fragmentPath)
{
    if (!glewReady)
        return 0;
    return loadSources(readFile(vertexPath), readFile(fragmentPath));
}

unsigned int GLShader::loadSources(const std::string& vertexSource,
                                   const std::string& fragmentSource)
{
    if (!glewReady)
        return 0;

    // Both stages are compiled even when the first fails, so both logs get printed.
    const GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, "vertex shader");
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, "fragment shader");

    GLint linked = GL_FALSE;
    GLuint candidate = 0;
    // Linking is tried only when both stages compiled; otherwise linked stays GL_FALSE and the
    // failure path runs with candidate 0.
    if (vs != 0 && fs != 0) {
        candidate = glCreateProgram();
        glAttachShader(candidate, vs);
        glAttachShader(candidate, fs);
        glLinkProgram(candidate);
        glGetProgramiv(candidate, GL_LINK_STATUS, &linked);
    }

    if (linked != GL_TRUE) {
        std::string log;
        if (candidate != 0) {
            GLint length = 0;
            glGetProgramiv(candidate, GL_INFO_LOG_LENGTH, &length);
            if (length > 0) {
                // One extra zero byte keeps the text terminated however much the driver writes.
                std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
                glGetProgramInfoLog(candidate, length, nullptr, buffer.data());
                log = buffer.data();
            }
        }
        std::cout << "Shader Loader : LINK ERROR" << std::endl;
        std::cout << log << std::endl;
        // The failed objects are of no further use; the program that was
        // loaded before (if any) stays in place with its own shaders.
        deleteShaderObject(candidate, vs);
        deleteShaderObject(candidate, fs);
        if (candidate != 0)
            glDeleteProgram(candidate);
        return 0;
    }

    // A successful reload replaces the former program: free it, and drop the
    // uniforms that were set on it.
    releaseProgram();
    program = candidate;
    vertexShader = vs;
    fragmentShader = fs;
    return program;
}

std::string GLShader::readFile(const char* path)
{
    // A null path becomes an empty name, which QFile cannot open, so the result is empty.
    QFile file(QString::fromUtf8(path ? path : ""));
    std::string content;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        content.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    } else {
        std::cout << "open file " << (path ? path : "") << "fail" << std::endl;
    }
    file.close();
    return content;
}

unsigned int GLShader::compileShader(unsigned int type, const std::string& source,
                                     const char* label)
{
    const GLuint shader = glCreateShader(type);
    if (shader == 0)
        return 0;
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;

    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::string log;
    if (logLength > 0) {
        std::vector<char> buffer(static_cast<size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(shader, logLength, nullptr, buffer.data());
        log = buffer.data();
    }
    std::cout << "ERROR compiling shader: " << label << std::endl << log << std::endl;
    glDeleteShader(shader);
    return 0;
}

void GLShader::setUniform(const std::string& name, int type, int intValue, ZEL::Vec4 value)
{
    // operator[] creates the entry on first use; resetting it to a fresh Uniform drops a stale
    // location.
    Uniform& u = uniforms[name];
    u = Uniform();
    u.name = name;
    u.type = type;
    u.intValue = intValue;
    u.value = value;
    // The program is captured now: a uniform set before the first load keeps 0 and stays unsent
    // even after load succeeds, because releaseProgram returns early with no program and keeps the
    // table.
    u.program = program;
}

void GLShader::bind()
{
    if (program == 0)
        return;
    glUseProgram(program);
    // Only the first bind after a release records the prior state, so repeated binds do not take
    // their own glEnable for the original setting.
    if (!texturingTurnedOn) {
        texturingWasOn = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
        texturingTurnedOn = true;
    }
    glEnable(GL_TEXTURE_2D);

    int unit = 0;
    for (auto& entry : uniforms) {
        Uniform& u = entry.second;
        if (u.program == 0)
            continue;
        // Queried from the uniform's own program at each bind; a name the program lacks gives -1,
        // which glUniform calls ignore.
        u.location = glGetUniformLocation(u.program, u.name.c_str());
        u.upload(unit);
    }

    // The matrices are sent from the public members at every bind, so they must be set before
    // bind.
    glUniformMatrix4fv(glGetUniformLocation(program, "modelViewMatrix"), 1, GL_FALSE,
                       modelViewMatrix.data());
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionMatrix"), 1, GL_FALSE,
                       projectionMatrix.data());
    glUniformMatrix4fv(glGetUniformLocation(program, "shadowMatrix"), 1, GL_FALSE,
                       shadowMatrix.data());
}

void GLShader::release()
{
    // Without GLEW the entry point may be missing, so glUseProgram is skipped.
    if (glewReady)
        glUseProgram(0);
    if (texturingTurnedOn) {
        if (!texturingWasOn)
            glDisable(GL_TEXTURE_2D);
        texturingTurnedOn = false;
    }
}

void GLShader::releaseProgram()
{
    if (program == 0)
        return;
    deleteShaderObject(program, vertexShader);
    deleteShaderObject(program, fragmentShader);
    glDeleteProgram(program);
    vertexShader = 0;
    fragmentShader = 0;
    // Every uniform records the id of the program being deleted, so the table is dropped with it.
    uniforms.clear();
    program = 0;
}

}  // namespace ZEL

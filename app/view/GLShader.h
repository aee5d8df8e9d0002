#pragma once

#include "common/Matrix.h"
#include "common/Vec.h"

#include <map>
#include <string>

namespace ZEL {

// One GLSL program made of a vertex and a fragment shader, with a table of
// named uniforms that bind() uploads together with three fixed matrices.
//
// Sources are read through QFile, so Qt resource paths (":/shader/...")
// work. Every GL operation needs the view's context current; constructing a
// shader loads the GL entry points (once per process) and therefore needs a
// current context too, or glewReady stays false and load() refuses.
class GLShader {
public:
    enum UniformType {
        Float = 0,
        Vec2 = 1,
        Vec3 = 2,
        Vec4 = 3,
        Int = 4,
        Sampler2D = 5,
        SamplerCube = 6,
    };

    struct Uniform {
        std::string name;
        int type = Float;
        // Value of an Int uniform, or the GL texture id of a sampler.
        int intValue = 0;
        // Components of a Float/Vec2/Vec3/Vec4 uniform; the ones beyond the
        // uniform's size are ignored.
        ZEL::Vec4 value;
        // Looked up again at every bind.
        int location = -1;
        // The shader's program when the uniform was set; 0 means it was set
        // before a program existed and is never uploaded.
        unsigned int program = 0;

        // Uploads the value at `location`; a sampler takes texture unit
        // `unit` and advances it.
        void upload(int& unit) const;
    };

    GLShader();
    virtual ~GLShader();

    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    // Reads, compiles and links the two files. Returns the program id, or 0
    // when GLEW is not ready or compiling/linking failed (the previous
    // program, if any, is kept then).
    unsigned int load(const char* vertexPath, const char* fragmentPath);
    // The same from the two sources themselves.
    unsigned int loadSources(const std::string& vertexSource, const std::string& fragmentSource);

    // Creates or resets the uniform `name`. It is uploaded at every bind
    // from then on, provided a program existed when it was set.
    void setUniform(const std::string& name, int type, int intValue, ZEL::Vec4 value);

    // Makes the program current, turns 2D texturing on for its samplers and
    // uploads the uniforms and the three matrices; does nothing without a
    // program.
    void bind();
    // glUseProgram(0), and 2D texturing back as bind found it (left on, the
    // fixed-function drawing after the program would be textured with
    // whatever texture happens to be bound).
    void release();
    // Deletes the shader objects and the program and forgets the uniforms.
    // Harmless when nothing is loaded.
    void releaseProgram();

    // The whole content of a file or resource; empty (with a message) when
    // it cannot be opened.
    static std::string readFile(const char* path);
    // Compiles one stage; returns the shader id or 0 (with the compiler log
    // on standard output).
    static unsigned int compileShader(unsigned int type, const std::string& source,
                                      const char* label);

    MatrixF modelViewMatrix;
    MatrixF projectionMatrix;
    MatrixF shadowMatrix;
    unsigned int program = 0;
    unsigned int vertexShader = 0;
    unsigned int fragmentShader = 0;
    bool glewReady = false;
    std::map<std::string, Uniform> uniforms;

private:
    // What release puts back: bind turned 2D texturing on, and whether it
    // had been on before.
    bool texturingTurnedOn = false;
    bool texturingWasOn = false;
};

}  // namespace ZEL

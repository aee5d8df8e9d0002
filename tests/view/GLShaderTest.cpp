/*
 * Tests GLShader in the shared offscreen GL context. Each test starts from shader files written
 * into a directory of its own. `load` compiles and links them, returning the program or 0 and
 * reporting failures on stdout. `bind` makes the program current, uploads `shadowMatrix` and the
 * stored uniforms and turns on 2D texturing. `release` undoes that, and `releaseProgram` deletes
 * the program and forgets the uniforms.
 */
#include <GL/glew.h>

#include "app/view/GLShader.h"

#include "support/GLRequired.h"
#include "support/OffscreenGL.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

using ZEL::GLShader;

namespace {

// All three matrices feed `gl_Position`, so the linker keeps them active and
// `glGetUniformLocation` finds `shadowMatrix` when the test reads it back.
const char* kVertex =
    "#version 120\n"
    "uniform mat4 modelViewMatrix;\n"
    "uniform mat4 projectionMatrix;\n"
    "uniform mat4 shadowMatrix;\n"
    "void main() {\n"
    "  gl_Position = projectionMatrix * modelViewMatrix * shadowMatrix * gl_Vertex;\n"
    "}\n";

// `zeta` is declared before `alpha`, so the sampler test can tell unit order by name from
// declaration order; every uniform is used so none is dropped at link.
const char* kFragment =
    "#version 120\n"
    "uniform vec2 offset;\n"
    "uniform float gain;\n"
    "uniform sampler2D zeta;\n"
    "uniform sampler2D alpha;\n"
    "void main() {\n"
    "  gl_FragColor = vec4(offset, gain, 1.0) + texture2D(zeta, vec2(0.5))\n"
    "      + texture2D(alpha, vec2(0.5));\n"
    "}\n";

class GLShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sharedGL().valid())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context");
        sharedGL().makeCurrent();
        // Both files are rewritten for every test, and later tests add broken ones beside them.
        dir = TestPaths::freshDir(QStringLiteral("shader"));
        vertexPath = write("test.vert", kVertex);
        fragmentPath = write("test.frag", kFragment);
        // Tests compare `GL_CURRENT_PROGRAM` with 0 or with a program they bound, so none may be
        // left current from an earlier test.
        glUseProgram(0);
    }

    std::string write(const char* name, const char* text)
    {
        // The `QFile` closes when `write` returns, so the text is flushed before `load` reads the
        // path.
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path.toStdString();
    }

    static GLint currentProgram()
    {
        GLint p = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &p);
        return p;
    }

    static GLint intUniform(GLuint program, const char* name)
    {
        // Starts at -1 so a name the program lacks (location -1, nothing written) reads as -1
        // rather than a unit.
        GLint v = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &v);
        return v;
    }

    QString dir;
    std::string vertexPath;
    std::string fragmentPath;
};

}  // namespace

TEST_F(GLShaderTest, LoadsLinksAndUploadsMatrices)
{
    GLShader shader;
    ASSERT_TRUE(shader.glewReady);
    const unsigned int program = shader.load(vertexPath.c_str(), fragmentPath.c_str());
    ASSERT_NE(program, 0u);
    EXPECT_EQ(shader.program, program);
    EXPECT_NE(shader.vertexShader, 0u);
    EXPECT_NE(shader.fragmentShader, 0u);

    // Row 0, column 3; uploaded column-major this lands at index 3*4+0 = 12, which the readback
    // checks.
    shader.shadowMatrix.at(0, 3) = 7.0f;  // a translation in x
    // Off first, so the check after `bind` shows `bind` itself enabled it.
    glDisable(GL_TEXTURE_2D);
    shader.bind();
    EXPECT_EQ(currentProgram(), static_cast<GLint>(program));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    float m[16] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "shadowMatrix"), m);
    EXPECT_FLOAT_EQ(m[12], 7.0f);  // column-major, not transposed
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    shader.release();
    EXPECT_EQ(currentProgram(), 0);
    // Texturing is back off, as bind found it, so that fixed-function
    // drawing afterwards is not textured.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Texturing that was on before bind stays on.
    glEnable(GL_TEXTURE_2D);
    // Second round with texturing already on before `bind`.
    shader.bind();
    shader.release();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLShaderTest, FailedLoadsReturnZeroAndBindChangesNothing)
{
    const std::string broken = write("broken.frag", "#version 120\nvoid main() { nonsense; }\n");
    const std::string missing = (dir + QStringLiteral("/absent.vert")).toStdString();
    struct Case {
        const char* what;
        std::string vertex;
        std::string fragment;
        const char* message;
    } cases[] = {
        {"compile error", vertexPath, broken, "ERROR compiling shader: fragment shader"},
        {"missing file", missing, fragmentPath, "fail\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLShader other;
        // A working program is current first, so the test shows a failed `load` or a `bind` of
        // nothing leaves it current.
        ASSERT_NE(other.load(vertexPath.c_str(), fragmentPath.c_str()), 0u);
        other.bind();  // some program current before

        GLShader shader;
        // `load` reports on stdout, so the text is captured and searched.
        testing::internal::CaptureStdout();
        EXPECT_EQ(shader.load(c.vertex.c_str(), c.fragment.c_str()), 0u);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("Shader Loader : LINK ERROR"), std::string::npos) << out;
        // Only the missing-file case's message starts with 'f'; its output has the path followed
        // directly by "fail".
        if (c.message[0] == 'f') {
            EXPECT_NE(out.find("open file " + missing + "fail"), std::string::npos) << out;
        }
        EXPECT_EQ(shader.program, 0u);

        // With `program` 0, neither `setUniform` nor `bind` may touch GL state.
        shader.setUniform("gain", GLShader::Float, 0, ZEL::Vec4(1, 0, 0, 0));
        shader.bind();
        EXPECT_EQ(currentProgram(), static_cast<GLint>(other.program));
        other.release();
    }
}

TEST_F(GLShaderTest, FailedReloadKeepsTheWorkingProgram)
{
    GLShader shader;
    const unsigned int program = shader.load(vertexPath.c_str(), fragmentPath.c_str());
    ASSERT_NE(program, 0u);
    const std::string broken = write("broken.vert", "#version 120\nvoid main() { x; }\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(shader.load(broken.c_str(), fragmentPath.c_str()), 0u);
    // The output is captured only to keep it out of the test log.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shader.program, program);
    // The shaders of the old program survive the failed compile of a new one.
    EXPECT_TRUE(glIsShader(shader.vertexShader));
    EXPECT_TRUE(glIsShader(shader.fragmentShader));
    shader.bind();
    EXPECT_EQ(currentProgram(), static_cast<GLint>(program));
    shader.release();
    shader.releaseProgram();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLShaderTest, SamplersTakeUnitsInNameOrder)
{
    GLShader shader;
    ASSERT_NE(shader.load(vertexPath.c_str(), fragmentPath.c_str()), 0u);
    GLuint textures[2];
    glGenTextures(2, textures);
    // Set in reverse name order on purpose.
    shader.setUniform("zeta", GLShader::Sampler2D, static_cast<int>(textures[0]), ZEL::Vec4());
    shader.setUniform("alpha", GLShader::Sampler2D, static_cast<int>(textures[1]), ZEL::Vec4());
    shader.bind();
    // Units go by name: `alpha` gets 0 and `zeta` 1, although `zeta` was set first.
    EXPECT_EQ(intUniform(shader.program, "alpha"), 0);
    EXPECT_EQ(intUniform(shader.program, "zeta"), 1);
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(textures[1]));
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(textures[0]));
    // Unit 0 is made active again so later drawing in the shared context does not use unit 1.
    glActiveTexture(GL_TEXTURE0);
    shader.release();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(2, textures);
}

TEST_F(GLShaderTest, UniformsSetBeforeLoadStaySilentUntilSetAgain)
{
    GLShader shader;
    shader.setUniform("gain", GLShader::Float, 0, ZEL::Vec4(0.75, 0, 0, 0));
    // Set with no program loaded, the uniform is stored against program 0 and is not sent after
    // `load`.
    EXPECT_EQ(shader.uniforms.at("gain").program, 0u);
    ASSERT_NE(shader.load(vertexPath.c_str(), fragmentPath.c_str()), 0u);
    float v = -1;
    shader.bind();
    glGetUniformfv(shader.program, glGetUniformLocation(shader.program, "gain"), &v);
    // GLSL initialises a uniform to 0, so 0 shows the stored 0.75 was not uploaded.
    EXPECT_FLOAT_EQ(v, 0.0f);  // the default, not 0.75

    shader.setUniform("gain", GLShader::Float, 0, ZEL::Vec4(0.75, 0, 0, 0));
    // A Vec2 takes the first two components, narrowed to float.
    shader.setUniform("offset", GLShader::Vec2, 0, ZEL::Vec4(1.5, 2.5, 9, 9));
    // Types outside 0..6 are kept but never sent.
    shader.setUniform("unknown", 17, 3, ZEL::Vec4(1, 1, 1, 1));
    shader.bind();
    glGetUniformfv(shader.program, glGetUniformLocation(shader.program, "gain"), &v);
    EXPECT_FLOAT_EQ(v, 0.75f);
    float pair[2] = {};
    glGetUniformfv(shader.program, glGetUniformLocation(shader.program, "offset"), pair);
    EXPECT_FLOAT_EQ(pair[0], 1.5f);
    EXPECT_FLOAT_EQ(pair[1], 2.5f);
    // `gain`, `offset` and `unknown`: the second `gain` replaced the first entry rather than
    // adding one.
    EXPECT_EQ(shader.uniforms.size(), 3u);
    shader.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLShaderTest, ReleasingTwiceIsHarmless)
{
    GLShader shader;
    ASSERT_NE(shader.load(vertexPath.c_str(), fragmentPath.c_str()), 0u);
    const unsigned int vs = shader.vertexShader;
    shader.setUniform("gain", GLShader::Float, 0, ZEL::Vec4(1, 0, 0, 0));
    // Deletes the program and its shaders and empties `uniforms`.
    shader.releaseProgram();
    EXPECT_EQ(shader.program, 0u);
    EXPECT_TRUE(shader.uniforms.empty());
    EXPECT_FALSE(glIsShader(vs));
    // A second `releaseProgram` and a `bind` with no program must raise no GL error and leave no
    // program current.
    shader.releaseProgram();
    shader.bind();
    EXPECT_EQ(currentProgram(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

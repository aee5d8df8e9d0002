// The scripts that run in steps: "build" stops once built, "run" builds
// nothing, and an argument that names no step stops the script before it
// runs anything.

#include "ScriptRun.h"

#include <gtest/gtest.h>

namespace {

// The stand-in cmake's calls that build rather than configure.
int buildCalls(const ScriptRun& r)
{
    int builds = 0;
    for (const QString& call : r.cmakeCalls)
        builds += call.startsWith("--build ") ? 1 : 0;
    return builds;
}

}  // namespace

TEST(ScriptStep, EachStepDoesItsPartOnly)
{
    const struct {
        const char* script;
        const char* step;
        int builds;  // cmake --build calls
        bool ends;   // exit code 0: stopped after its step (the stand-ins run no test)
    } cases[] = {
        {"sanitize.sh", "build", 1, true},
        {"sanitize.sh", "run", 0, false},  // nothing built to run
        {"test.sh", "build", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.step);
        const ScriptRun r = runScript(c.script, {c.step});
        EXPECT_EQ(buildCalls(r), c.builds) << r.cmakeCalls.join('\n').toStdString();
        EXPECT_EQ(r.exitCode == 0, c.ends) << r.err.toStdString();
        if (c.builds == 0)
            EXPECT_TRUE(r.cmakeCalls.isEmpty()) << r.cmakeCalls.join('\n').toStdString();
    }
}

TEST(ScriptStep, AnArgumentThatNamesNoStepStopsTheScriptBeforeItRunsAnything)
{
    const struct {
        const char* script;
        const char* steps;
    } scripts[] = {{"sanitize.sh", "build run"}, {"test.sh", "build"}};
    for (const auto& s : scripts) {
        for (const char* argument : {"all", "Build", "build ", "--build", "run build", "-e"}) {
            SCOPED_TRACE(std::string(s.script) + " '" + argument + "'");
            const ScriptRun r = runScript(s.script, {argument});
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, QString("%1: the step is '%2', not one of: %3\n").arg(s.script, argument, s.steps));
            EXPECT_TRUE(r.cmakeCalls.isEmpty()) << r.cmakeCalls.join('\n').toStdString();
        }
    }
}

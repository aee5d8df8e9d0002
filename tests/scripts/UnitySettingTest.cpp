// Whether the builds compile in batches: ON unless TARVO_UNITY_BUILD says
// OFF; any other value stops the script before it runs anything.

#include "ScriptRun.h"

#include <gtest/gtest.h>

TEST(ScriptUnitySetting, OnUnlessSetOffAndNothingElseIsTaken)
{
    const struct {
        const char* value;
        const char* option;  // nullptr: refused
    } cases[] = {
        {"", "-DTARVO_UNITY_BUILD=ON"},
        {"ON", "-DTARVO_UNITY_BUILD=ON"},
        {"OFF", "-DTARVO_UNITY_BUILD=OFF"},
        {"on", nullptr},
        {"1", nullptr},
        {"OFF -DCMAKE_CXX_FLAGS=-O0", nullptr},
    };
    for (const char* script : {"build.sh", "sanitize.sh"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(script) + " '" + c.value + "'");
            const ScriptRun r = runScript(script, "TARVO_UNITY_BUILD", c.value);
            if (!c.option) {
                EXPECT_EQ(r.exitCode, 2);
                EXPECT_EQ(r.err, QString("%1: TARVO_UNITY_BUILD is '%2', not ON or OFF\n")
                                     .arg(script, c.value));
                // Refused values never reach cmake: the script stops before configuring.
                EXPECT_TRUE(r.cmakeCalls.isEmpty()) << r.cmakeCalls.join('\n').toStdString();
                continue;
            }
            ASSERT_FALSE(r.cmakeCalls.isEmpty()) << r.err.toStdString();
            // The first call is the configure. Splitting it on spaces means the option must appear
            // as a whole argument.
            EXPECT_TRUE(r.cmakeCalls.first().split(' ').contains(c.option))
                << r.cmakeCalls.first().toStdString();
        }
    }
}

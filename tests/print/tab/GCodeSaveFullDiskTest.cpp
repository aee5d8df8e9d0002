// Saving G-code on a full disk: the panel's save reports the failure with
// the reason, and an earlier file of that name stays byte for byte. The disk
// is made full for real by a child process whose files may not grow past a
// limit; the child only writes, it never touches the panel's widgets.

#include "PrintTabFixture.h"

#include "app/print/GCodePanel.h"
#include "app/print/GCodeParserThread.h"
#include "tests/support/FullDiskWrite.h"
#include "tests/support/TestPaths.h"

#include <QCoreApplication>

TEST(GCodeSaveFullDisk, SaveIsWholeOrNotWritten)
{
    REQUIRE_DISPLAY();
    Config::instance();
    Config::initSettings();
    const QString dir = TestPaths::freshDir("gcode");
    QByteArray text = ";LAYER_COUNT:3\n";
    for (int layer = 0; layer < 3; ++layer)
        text += ";LAYER:" + QByteArray::number(layer)
                + "\n;TYPE:WALL-OUTER\nG1 X1 Y1 Z" + QByteArray::number(layer) + "\nG1 X20 Y1\n"
                  "G1 X20 Y20\nG1 X1 Y20\n";
    ASSERT_TRUE(FullDiskWrite::plant(dir + "/print.gcode", text));
    {
        GCodePanel panel;
        ASSERT_TRUE(panel.loadGCodeFile(dir + "/print.gcode", false));
        ASSERT_TRUE(panel.parserThread->wait(10000));
        QCoreApplication::processEvents();

        const QString path = TestPaths::freshDir("gcode") + "/saved.gcode";
        const QString reason = FullDiskWrite::expectWholeOrNothing(
            path, [&](QString* error) { return panel.saveTo(path, error); });
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(FullDiskWrite::holds(path, text));
    }
    delete Config::instance();
}

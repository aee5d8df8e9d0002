#pragma once

#include "app/print/Config.h"
#include "app/print/PrintModelSource.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/StlBoxes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

// The models of a test: boxes reported to the tab, STL files written on
// request (a 20 mm cube, or a floating plate), imports recorded.
class FakeModels : public PrintModelSource {
public:
    QVector<ZEL::AABB> visibleModelBoxes() const override { return boxes; }
    int selectedModelCount() const override { return selected; }
    bool writeModels(const QString& path, bool selectedOnly) override
    {
        if (beforeWrite)
            beforeWrite();
        writes << path;
        lastWriteSelected = selectedOnly;
        if (failWrites)
            return false;
        return floating ? TestStl::writeBox(path.toStdString(), -10, -10, 20, 10, 10, 22)
                        : TestStl::writeCube20(path.toStdString());
    }
    void importModel(const QString& path, const QColor& colour) override
    {
        imported << path;
        importedColour = colour;
    }

    static ZEL::AABB box(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        ZEL::AABB b;
        b.extendPoint(ZEL::Vec3(x0, y0, z0));
        b.extendPoint(ZEL::Vec3(x1, y1, z1));
        return b;
    }

    QVector<ZEL::AABB> boxes{box(-10, -10, 0, 10, 10, 20)};
    int selected = 0;
    bool floating = false;
    bool failWrites = false;
    bool lastWriteSelected = false;
    // Called as a write begins, when set.
    std::function<void()> beforeWrite;
    QStringList writes;
    QStringList imported;
    QColor importedColour;
};

// Skips a test that shows GL windows when there is no display.
#define REQUIRE_DISPLAY()                                                   \
    do {                                                                    \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                         \
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";      \
    } while (0)

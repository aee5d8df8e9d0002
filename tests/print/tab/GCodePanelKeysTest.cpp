#include "PrintTabFixture.h"

#include "app/print/GCodeEditor.h"
#include "app/print/GCodePanel.h"
#include "app/print/GCodeViewWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// Neither the 3D preview nor the text view takes the keyboard focus, so no
// key is held back from the panel: Escape, pressed wherever the focus is,
// closes the panel without a result, also after a click into each view.
TEST(GCodePanelKeys, EscapeClosesThePanelWhicheverViewWasClicked)
{
    REQUIRE_DISPLAY();
    const struct {
        const char* name;
        bool clickPreview;
        bool clickText;
    } cases[] = {{"as opened", false, false}, {"after a click into the preview", true, false},
                 {"after a click into the text", false, true}};
    for (const auto& c : cases) {
        GCodePanel panel;
        QSignalSpy finished(&panel, &QDialog::finished);
        panel.show();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel)) << c.name;
        if (c.clickPreview)
            QTest::mouseClick(panel.viewWidget, Qt::LeftButton, {}, QPoint(20, 20));
        if (c.clickText)
            QTest::mouseClick(panel.editor, Qt::LeftButton, {}, QPoint(20, 20));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, static_cast<QWidget*>(panel.viewWidget)) << c.name;
        EXPECT_NE(focus, static_cast<QWidget*>(panel.editor)) << c.name;
        QTest::keyClick(focus ? focus : static_cast<QWidget*>(&panel), Qt::Key_Escape);
        EXPECT_FALSE(panel.isVisible()) << c.name;
        ASSERT_EQ(finished.count(), 1) << c.name;
        EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected)) << c.name;
    }
}

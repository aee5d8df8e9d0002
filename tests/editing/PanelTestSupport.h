#pragma once

// Helpers for the editing-panel tests: a shown, active main-window stand-in
// for the panels, typing into spin boxes as a user does, and box checks.

#include "app/model/Model3D.h"
#include "common/AABB.h"
#include "common/Vec.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>

namespace panel_test {

// Gives box the keyboard focus and types text over its contents, one key
// at a time; the box reports every value it passes through, as it does for
// a user.
inline ::testing::AssertionResult typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    if (!box->hasFocus())
        return ::testing::AssertionFailure() << "the box did not take the keyboard focus";
    box->selectAll();
    for (const QChar c : text) {
        int key = 0;
        if (c.isDigit())
            key = Qt::Key_0 + c.digitValue();
        else if (c == QLatin1Char('.'))
            key = Qt::Key_Period;
        else if (c == QLatin1Char('-'))
            key = Qt::Key_Minus;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
    return ::testing::AssertionSuccess();
}

inline void pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

inline ::testing::AssertionResult near(const ZEL::Vec3& a, const ZEL::Vec3& b, double tol = 1e-6)
{
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(a.raw(i) - b.raw(i)) <= tol)) {
            return ::testing::AssertionFailure()
                   << "(" << a.raw(0) << ", " << a.raw(1) << ", " << a.raw(2) << ") vs ("
                   << b.raw(0) << ", " << b.raw(1) << ", " << b.raw(2) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameBox(const ZEL::AABB& a, const ZEL::AABB& b,
                                          double tol = 1e-6)
{
    auto lo = near(a.min, b.min, tol);
    if (!lo)
        return lo << " (minimum)";
    auto hi = near(a.max, b.max, tol);
    if (!hi)
        return hi << " (maximum)";
    return ::testing::AssertionSuccess();
}

// The whole placement of a model: translation, rotation, scale.
struct Placement {
    explicit Placement(const ZEL::Model3D* m)
        : translation(m->translation), rotation(m->rotation), scale(m->scale)
    {
    }
    ZEL::Vec3 translation;
    ZEL::Matrix rotation;
    ZEL::Vec3 scale;
};

inline ::testing::AssertionResult samePlacement(const ZEL::Model3D* m, const Placement& p,
                                               double tol = 1e-6)
{
    auto t = near(m->translation, p.translation, tol);
    if (!t)
        return t << " (translation)";
    auto s = near(m->scale, p.scale, tol);
    if (!s)
        return s << " (scale)";
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(m->rotation.data()[i] - p.rotation.data()[i]) <= tol))
            return ::testing::AssertionFailure() << "rotation element " << i << ": "
                                                 << m->rotation.data()[i] << " vs "
                                                 << p.rotation.data()[i];
    }
    return ::testing::AssertionSuccess();
}

// A top-level widget standing in for the main window: shown and active, so
// that the panels' boxes can take the keyboard focus.
class HostWindow : public QWidget {
public:
    HostWindow()
    {
        resize(900, 700);
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
    }
};

}  // namespace panel_test

#pragma once

#include <QString>
#include <QStringList>

namespace ZEL::Trelsim {

// One lettering design as the plug-in stores it: the eleven strings of the
// model's parameter list, in this order.
struct TextDesign {
    enum Type { Normal = 0, StraightCircle = 1, LayCircle = 2, PenBody = 3 };

    QString text;        // trimmed, lines separated by "\n"
    QString family;      // font family
    bool italic = false;
    bool bold = false;
    bool support = false;
    int pixelSize = 25;  // 15 to 60
    int radius = 60;     // 10 to 200
    int thickness = 30;  // 2 to 100
    int arc = 100;       // degrees, 20 to 360
    int textType = Normal;
    int innerOuter = 1;  // 0 inner, 1 outer

    static constexpr int parameterCount = 11;

    // The eleven strings; flags as "1" and "0", numbers in decimal.
    QStringList toParameters() const;

    // Reads a stored list. False, leaving design as it was, for fewer than
    // eleven entries. Numbers are clamped to the ranges of the dialog's
    // controls (a layout type outside 0 to 3 becomes 0, a side other than 0
    // becomes 1).
    static bool fromParameters(const QStringList& list, TextDesign& design);
};

}  // namespace ZEL::Trelsim

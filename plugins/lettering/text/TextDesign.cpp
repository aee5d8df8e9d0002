/*
 * Converts a design to and from its eleven parameter strings. Writing keeps fixed positions, and
 * reading clamps each number, so a damaged list still yields usable values.
 */
#include "plugins/lettering/text/TextDesign.h"

#include <algorithm>

namespace ZEL::Trelsim {

QStringList TextDesign::toParameters() const
{
    // Flags are written as "1" or "0", the only values the reader compares against 0.
    auto flag = [](bool b) { return QString::number(b ? 1 : 0, 10); };
    return {text,
            family,
            flag(italic),
            flag(bold),
            flag(support),
            QString::number(pixelSize, 10),
            QString::number(radius, 10),
            QString::number(thickness, 10),
            QString::number(arc, 10),
            QString::number(textType, 10),
            QString::number(innerOuter, 10)};
}

bool TextDesign::fromParameters(const QStringList& list, TextDesign& design)
{
    // Entries beyond the eleventh are ignored.
    if (list.size() < parameterCount)
        return false;
    // toInt yields 0 for text that is not a decimal number, so an unreadable size becomes 0 and
    // then the minimum of 15.
    auto number = [&list](int i) { return list.at(i).toInt(nullptr, 10); };
    TextDesign d;
    d.text = list.at(0);
    d.family = list.at(1);
    d.italic = number(2) != 0;
    d.bold = number(3) != 0;
    d.support = number(4) != 0;
    d.pixelSize = std::clamp(number(5), 15, 60);
    d.radius = std::clamp(number(6), 10, 200);
    d.thickness = std::clamp(number(7), 2, 100);
    d.arc = std::clamp(number(8), 20, 360);
    const int type = number(9);
    d.textType = type >= Normal && type <= PenBody ? type : Normal;
    // Any number other than 0, including an unreadable entry's 0 from toInt only when it is
    // literally 0, reads as outer; so "abc" becomes 0 and thus inner.
    d.innerOuter = number(10) == 0 ? 0 : 1;
    design = d;
    return true;
}

}  // namespace ZEL::Trelsim

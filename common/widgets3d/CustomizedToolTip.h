#pragma once

#include <QLabel>
#include <QString>

namespace ZEL {

// The hover tooltip of an in-view button: a label showing the tooltip
// picture (":/scene/tooltip", a pale box with a pointer on its left side)
// cut to the picture's outline, with the text centred in it.
class CustomizedToolTip : public QLabel {
    Q_OBJECT

public:
    // The picture scaled to fit width x height (keeping its aspect ratio)
    // gives the tooltip its fixed size and outline; the text follows a
    // leading space.
    CustomizedToolTip(QWidget* parent, int width, int height, const QString& text);
    ~CustomizedToolTip() override;

    QLabel* label;  // the text, a child of the tooltip
};

}  // namespace ZEL

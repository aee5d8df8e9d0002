#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

class QShowEvent;

namespace ZEL {

// The hover tooltip of an in-view button: a label showing the tooltip
// picture (":/scene/tooltip", a pale box with a pointer on its left side)
// cut to the picture's outline, with the text centred in it. The box is
// widened for a text that would not fit, so the whole text always shows.
class CustomizedToolTip : public QLabel {
    Q_OBJECT

public:
    // The picture scaled to fit width x height (keeping its aspect ratio)
    // gives the tooltip its smallest size and its outline; the text follows
    // a leading space.
    CustomizedToolTip(QWidget* parent, int width, int height, const QString& text);
    ~CustomizedToolTip() override;

    // Shows text (as given) in the label and refits the box to it.
    void setTipText(const QString& text);
    // Sizes the box to the label's text in the label's current font: the
    // smallest size, or wider with the picture's middle stretched (the
    // pointer and the rounded ends keep their shape).
    void fitToText();

    QLabel* label;  // the text, a child of the tooltip

protected:
    // Refits once the style has given the label its final font.
    void showEvent(QShowEvent* event) override;

private:
    QImage picture;  // the picture at the smallest size
};

}  // namespace ZEL

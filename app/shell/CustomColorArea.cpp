/*
 * Builds a row of six grey swatches, forwards any swatch's click as colorItemSelcSignal, and lets
 * addColor recolour the swatches in turn.
 */
#include "app/shell/CustomColorArea.h"

#include "app/shell/BasicColorItem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSlots = 6;
}

CustomColorArea::CustomColorArea(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int slot = 0; slot < kSlots; ++slot) {
        auto* item = new BasicColorItem(QColor(QStringLiteral("#cccccc")), this);
        connect(item, &BasicColorItem::itemClickedSignal, this,
                &CustomColorArea::colorItemSelcSignal);
        row->addWidget(item);
        colorItems.insert(slot, item);
    }
    outer->addLayout(row);
}

void CustomColorArea::addColor(const QColor& color)
{
    // addedCount stays within 0..5, so value() always finds a swatch; e.g. after six adds it is
    // back to 0 and the seventh colour lands in slot 0.
    colorItems.value(addedCount)->setColor(color);
    // Only the slot matters, so the count stays within one round.
    addedCount = (addedCount + 1) % kSlots;
}

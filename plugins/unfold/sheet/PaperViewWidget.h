#pragma once

#include "plugins/unfold/unfolder/NetRecord.h"

#include <QGraphicsView>
#include <QList>

#include <vector>

namespace ZEL {

class TrianglePart;

// The sheet: one movable part per net of the last unfolding. ',' and '.'
// turn the selected part by +10 and -10 degrees, the wheel zooms by 1.1;
// every 100 ms the index of the selected part (-1 for none) goes out
// through ithPartSelected, so the 3D view can follow.
class PaperViewWidget : public QGraphicsView {
    Q_OBJECT

public:
    explicit PaperViewWidget(QWidget* parent = nullptr);

    // Replaces the parts by one per net, each turned to its smallest
    // bounding box, stood upright, enlarged by 1.2 and centred on the view.
    void loadParts(const std::vector<NetRecord*>& records);
    void clearParts();
    // Position of the first selected part; -1 when none is selected.
    int selectedIndex() const;
    const QList<TrianglePart*>& parts() const { return partList; }

    static constexpr int kSelectionInterval = 100;  // ms

signals:
    void ithPartSelected(int index);

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QList<TrianglePart*> partList;
};

}  // namespace ZEL

#pragma once

#include "common/Vec.h"

#include <QAction>

namespace ZEL {

// The tool-bar action that marks the selected models as holes, which the
// boolean-minus operation then subtracts from the other selected models.
//
// Each trigger sends one signalColorChanged((0, 0, 0, 0), hole); the main
// window connects it to ZEL::OperationManager::slotColorChanged, which makes
// one undoable record of the change.
class ColorAction : public QAction {
    Q_OBJECT

public:
    // The main window passes true: the action makes holes.
    explicit ColorAction(bool hole = true, QObject* parent = nullptr);

    bool makesHole() const { return holeMode; }

signals:
    void signalColorChanged(ZEL::Vec4 color, bool makeHole);

public slots:
    void slotClicked();

private:
    bool holeMode = true;
};

}  // namespace ZEL

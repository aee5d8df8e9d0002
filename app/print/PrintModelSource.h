#pragma once

#include "common/AABB.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <functional>

// What the print tab needs of the models on the bed. The main window
// implements it over its model scene and operation manager.
class PrintModelSource {
public:
    virtual ~PrintModelSource() = default;

    // Bounding boxes of the visible models, in scene coordinates (mm, the
    // bed's centre at the origin, z up).
    virtual QVector<ZEL::AABB> visibleModelBoxes() const = 0;
    // Number of selected visible models.
    virtual int selectedModelCount() const = 0;
    // Writes the visible (or only the selected) models as one STL file;
    // false when nothing was written. GUI thread.
    virtual bool writeModels(const QString& path, bool selectedOnly) = 0;

    // Writes the models taken by takeModels as one STL file (false when
    // nothing was written); may run on any thread, once.
    using ModelWriter = std::function<bool(const QString& path)>;
    // Takes the visible (or only the selected) models as they are now, on
    // the GUI thread, for a writer that runs elsewhere, so a large scene is
    // written without holding up the window. Null when the source cannot
    // hand its models over; the tab then calls writeModels.
    virtual ModelWriter takeModels(bool selectedOnly)
    {
        (void)selectedOnly;
        return nullptr;
    }
    // Imports a mesh file as a new model in colour, as one undoable step.
    virtual void importModel(const QString& path, const QColor& colour) = 0;
    // A key released while the tab has the focus, for the 3D view.
    virtual void keyReleased(int key, int modifiers) { (void)key, (void)modifiers; }
};

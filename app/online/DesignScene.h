#pragma once

#include <QString>

namespace ZEL::Design {

// What the local designs list needs of the model scene; the shell provides
// it over its scene and operation manager.
class DesignScene {
public:
    virtual ~DesignScene() = default;

    // Number of visible models (selected or not).
    virtual int visibleModelCount() const = 0;
    // Renders the scene's three pictures "tempPic0.png" .. "tempPic2.png"
    // into dir; true when written.
    virtual bool saveThumbnails(const QString& dir) = 0;
    // Writes every visible model into a project file; true when written.
    virtual bool saveProject(const QString& path) = 0;
};

}  // namespace ZEL::Design

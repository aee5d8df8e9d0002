#pragma once

#include "common/OMesh.h"
#include "common/meshfile/ReadProblem.h"
#include "plugins/unfold/unfolder/NetRecord.h"
#include "plugins/unfold/view/Scene.h"

#include <QString>

#include <memory>
#include <vector>

namespace ZEL {

class Scissor;

// The 3D scene of the unfold window: the model, scaled to a largest extent
// of 100 about the origin, and the nets of its last unfolding. Draws the
// faces (those of the selected net orange) and marks folds dashed black and
// cuts red. Loading and unfolding need no OpenGL context; drawing does.
class PaperModelScene : public Scene {
public:
    PaperModelScene();
    ~PaperModelScene() override;

    // Replaces the mesh by the one read from path (see loadPaperMesh) and
    // drops the face nets and edge classes of the last unfolding; its nets
    // stay, as the sheet may still show them. A file that cannot be read
    // changes nothing. Returns why the file could not be read, or None.
    ReadProblem::Kind loadMesh(const QString& path);
    // The model is released and replaced by a new empty mesh; the last
    // unfolding's nets stay (nothing is drawn of an empty mesh).
    void clearMesh();
    // Unfolds the mesh with a new unfolder, which replaces the last one and
    // its records. Does nothing for a mesh without faces.
    void unfold();
    // The nets of the last unfolding; they live until the next unfold() or
    // the scene's end.
    std::vector<NetRecord*> nets() const { return records; }

    const OMesh& mesh() const { return *model; }
    // Net index of each mesh face (-1: in no net) and FoldClass of each
    // mesh edge, from the last unfolding; empty after a load.
    const std::vector<int>& faceNets() const { return faceNet; }
    const std::vector<int>& edgeClasses() const { return edgeClass; }

    void paint() override;
    void draw() override;

    // The net the sheet has selected, -1 for none; its faces show orange.
    int selectedPart = -1;

private:
    void drawFaces();
    void drawEdges();

    std::unique_ptr<OMesh> model;
    std::vector<int> faceNet;
    std::vector<int> edgeClass;
    std::unique_ptr<Scissor> scissor;
    std::vector<NetRecord*> records;
};

}  // namespace ZEL

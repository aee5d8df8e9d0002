#pragma once

#include "common/AABB.h"
#include "common/Matrix.h"
#include "common/Vec.h"
#include "common/view/Scene.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class QGLFramebufferObject;
class QGLShaderProgram;

namespace ZEL {

class GLShader;
class LitModelProgram;
class MainWindow;
class SilhouetteRing;
class StaticLayer;
class Model3D;
class OMesh;
class OperationManager;
class SceneEditor;
class Parsers;
class SceneCubeWidget;
class SceneGLWidgets;

// The document scene of the main window. It owns the models (Model3D
// children of this object, at any depth), gives every new model a pick id,
// hands out the lists of models the rest of the program works on, offers the
// view commands as slots, routes the view's input and renders the document:
// a top-down shadow pass, the models with their feature edges, the axes, the
// print-bed plate with its soft shadows, hole models and selection outlines.
//
// Exactly one exists; it is made before the main window and outlives the
// render widget. Everything runs on the GUI thread; every operation that
// draws needs the view's OpenGL context current.
class ModelScene : public QObject, public Scene {
    Q_OBJECT

public:
    ModelScene();
    ~ModelScene() override;

    // Hands the render widget to the in-view buttons; the main window calls
    // it once.
    void setRenderWidget(QWidget* widget);

    // --- model factory; each gives the new model a pick id ---

    // A model of mesh, re-centred and not scaled; always takes the next id.
    Model3D* createModel(const std::shared_ptr<OMesh>& mesh);
    // A model of mesh fitted to size (its own size when size <= 0); id as
    // given when 0 or more, else the next id.
    Model3D* createModelSized(std::shared_ptr<OMesh> mesh, double size, int id);
    // The first model of a file, or null (no id used then). Its id: id when
    // 0 or more, else the id it was stored with when positive, else the next
    // id. With recentre the model stays where the file places it; without,
    // it is centred and stood on the plate.
    Model3D* loadModelFile(const QString& path, int id, bool recentre);
    // A copy of source; id as for createModelSized.
    Model3D* cloneModel(Model3D* source, int id);
    // A mirrored copy of source in plane "YZ", "ZX" or "XY" at distance; id
    // as for createModelSized.
    Model3D* createMirroredModel(Model3D* source, const QString& plane, int id, double distance);

    // --- model lists (all Model3D descendants, in Qt's child order) ---

    // Visible models that are not pick-excluded; with selectedOnly only the
    // selected ones among them.
    QList<Model3D*> getModels(bool selectedOnly) const;
    // Visible models that are not selected (pick-excluded ones included).
    QList<Model3D*> getUnselectedModels() const;
    void selectAll();
    void deselectAll();

    // --- focus ---

    // Frames the selection, or all models when none is selected; false
    // (and no change) when no model is visible and pickable. The caller
    // saves the camera into the snapshot fields first (slotDofocus).
    bool focusOnModels();
    // The camera at point t of the way from the framed view (0) back to the
    // saved view (1).
    void focusStep(double t);

    // --- rendering ---

    void paintGL() override;
    // The background and the print bed (with what of the axes lies below
    // it) as one kept picture (StaticLayer, SceneLayers.cpp), drawn again
    // only when the view, the bed, the display settings or, for the shaded
    // plate, the models' shadows change; the frame starts from it and
    // draw() lays down only the plate's depth where it drew the plate, for
    // the passes after it. Draws them in place instead when the plate may
    // cover part of a model (eye at or below the bed, a model reaching
    // below it, the mirror preview) and for the one-frame gradient.
    void paintBackground() override;
    void draw() override;
    // True when something the frame is drawn from has changed since the
    // last paint (SceneChanges.cpp): the models' flags, colours, transforms
    // and meshes, the camera, the view size and the display settings.
    bool needsRepaint() override;
    // After a press that neither the in-view buttons, the orientation cube
    // nor the editing controller took (ignoresPresses), only what
    // needsRepaint() watches may have changed (the drawing mode, the
    // camera's trackball): the answer is needsRepaint(). Every other input
    // may have changed an overlay (a hovered button or handle, the rubber
    // band), which needsRepaint() does not see: yes.
    bool repaintAfterInput() override;
    // Fingerprint of those values (common/view/StateDigest.h).
    std::uint64_t stateDigest() const;
    // Fingerprint of what the shadow picture is drawn from: every model's
    // shape, place and visibility, the buffer rebuilds, the bed size and
    // the render type.
    std::uint64_t shadowDigest() const;
    // Forgets the kept background picture and shadow picture: the next
    // frame draws both afresh.
    void dropStaticLayers();

    // Selection outline: a ring around every listed model, drawn only where
    // no model covered the frame. Found on the screen from the model
    // passes' stencil marks (SilhouetteRing) where the framebuffer allows;
    // otherwise every listed model is drawn once more as a shell pushed
    // outwards across the line of sight.
    void renderSelectionOutline();
    // The translucent square on the mirror plane.
    void drawSymmPlane();
    // The selected models at every position of the copy array.
    void renderCopyPreview();

    // --- picking and thumbnails (ScenePicking.cpp, SceneThumbnails.cpp) ---

    // Id that the pick pass gives the background (white).
    static constexpr int kNoPickId = 0xFFFFFF;
    // The colour of pick id n: (n / 65536, (n / 256) % 256, n % 256).
    static void pickColor(int id, unsigned char rgb[3]);
    // The id a pick colour stands for; white is kNoPickId.
    static int pickIdFromColor(unsigned char r, unsigned char g, unsigned char b);

    // Colour-id pass: every visible pickable model in its pick colour on
    // white, into pickFbo (made or remade at the view size). GL.
    void renderPickBuffer();
    // The id in pickFbo at window point (x, y), y from the bottom; the point
    // is clamped to the buffer (the flipped y of the top row is the view
    // height). kNoPickId when there is no pick buffer yet. GL.
    int pickIdAt(int x, int y);
    // The visible pickable model whose id is under (x, y) after the last
    // pick pass, or null. GL.
    Model3D* pickModelAt(int x, int y);
    // The visible pickable models with at least one vertex inside the
    // window rectangle spanned by the two corners (borders included), in
    // the scene's order; projected with the camera of the last frame.
    QList<Model3D*> modelsInRect(int x0, int y0, int x1, int y1) const;

    // Writes "tempPic0.png", "tempPic1.png" and "tempPic2.png" into dir:
    // the visible models alone on a transparent background, framed from the
    // current direction and turned by -45 and +45 degrees about Z, each
    // picture of the view's size; without visible models three empty
    // pictures. Makes the view's context current and draws into a
    // framebuffer of its own; camera and display flags are restored, the
    // models are left deselected. True when all three pictures were
    // written. GL.
    bool saveThumbnails(const QString& dir);
    // Frames all visible models as the focus does, around the origin.
    void frameModelsForThumbnail();
    // The models with their materials on a transparent background. GL.
    void renderThumbnailPass();
    // Saves the pixels of the camera's viewport in the bound framebuffer as
    // a PNG picture of the viewport's size; true when written. GL.
    bool saveViewImage(const QString& path);

    // --- input ---

    void mouseMove(int x, int y) override;
    void mousePress(int x, int y, int button, int modifiers) override;
    void mouseRelease(int x, int y, int button, int modifiers) override;
    void keyRelease(int* key, int modifiers) override;
    // Where the pointer stands over the view (setRenderWidget) now, in the
    // window coordinates the input operations take (y from the bottom), as
    // the view would hand it to mouseMove. False, and x and y untouched,
    // without a view, while it is hidden, or with the pointer elsewhere.
    // For changes that follow the pointer but come without a move of it.
    bool pointerInView(int& x, int& y) const;

    // --- fields ---

    MainWindow* mainWindow = nullptr;  // not owned; set by the start-up code
    // The view showing the scene (setRenderWidget); its context is made
    // current for drawing outside its paint (thumbnails).
    QPointer<QWidget> renderWidget;
    std::shared_ptr<Parsers> parsers;
    // Editing controller; made by the start-up code right after the scene
    // (the editing code sits on top of the view).
    std::shared_ptr<OperationManager> operationManager;
    // The operation manager as the scene sees it: input goes to it and it
    // draws the editing overlays. It registers itself here when it is made
    // (the editing code sits on top of the view) and unregisters when it
    // goes; null while there is none.
    SceneEditor* editor = nullptr;
    // The in-view buttons and the orientation cube, made with the scene.
    std::shared_ptr<SceneGLWidgets> glWidgets;
    std::shared_ptr<SceneCubeWidget> cubeWidget;
    QGLShaderProgram* workPlaneShader = nullptr;
    std::shared_ptr<QGLFramebufferObject> shadowFbo;
    std::shared_ptr<QGLFramebufferObject> pickFbo;
    int idCounter = 0;
    // 0: fast drawing (no outline, plain plate), otherwise full drawing.
    int renderMode = 1;
    std::shared_ptr<GLShader> selectionShader;
    bool showCoordinator = false;
    bool showFeatureEdge = true;
    Vec3 snapshotEye;
    Vec3 snapshotCenter;
    Vec3 snapshotPan;
    Vec3 focusCenter;
    Vec3 snapshotUp;
    Matrix snapshotRotation;
    double focusDistance = 200.0;
    bool showWorkPlane = true;
    int plateWidth = 300;
    int plateDepth = 300;
    bool showSymmPlane = false;
    double symmDistance = 0.0;
    int symmPlane = 0;
    Vec3 symmCenter;
    Vec3 symmPoint;
    bool renderCopyPresee = false;
    Vec3i copyCounts;
    Vec3 copyOffsets;
    QList<QColor> savedColors;
    // How the model passes draw the models: PointRender shows each mesh's
    // corners as dots; any other value is the ModelDrawer mode of the
    // faces (FaceRender: flat normals).
    enum RenderType { PointRender = 0, FaceRender = 1 };
    int renderType = FaceRender;
    // The plate shader samples its shadow rings only near models, found
    // through a small summary of the shadow picture; off, it samples them
    // for every fragment. The picture is the same either way; off is for
    // comparison.
    bool useShadowCover = true;
    // Background and bed come from the kept picture where it fits (see
    // paintBackground); off, they are drawn in place every frame. The
    // picture is the same either way; off is for comparison.
    bool useStaticLayer = true;
    // The selection outline is found on the screen where the framebuffer
    // allows (see renderSelectionOutline); off, it is always drawn as
    // shells. The rings look alike either way; off is for comparison.
    bool outlineOnScreen = true;

signals:
    void signalUpateFloatWidgetModels();

public slots:
    void slotMinus();
    void slotHome();
    void slotLeft();
    void slotRight();
    void slotUp();
    void slotDown();
    void slotPlus();
    void slotShowWorkPlane(bool t);
    void slotShowCoordinator(bool t);
    void slotSetOrthView(bool t);
    void slotShowFeatureEdge(bool t);
    void slotSetRenderMode(int t);
    void slotInitChangeColor();
    void slotChangeObjectColor(QColor colorGet);
    void slotChangeEidtColorback();
    bool slotDofocus();
    void slotShowSymmPlane(bool t);
    void slotShowSymmPlane();
    void renderSymmPreview();
    void slotGetSymmCenter(Vec3 center, Vec3 axis, double distance);
    void slotRenderCopyPresee(bool t);
    void slotRenderCopyPresee();
    void slotGetCopyParam(int array_x, int array_y, int array_z, double offset_x,
                          double offset_y, double offset_z);
    void slotSwitchRendertype(int t);

private:
    // Offers a mouse event to the in-view buttons and then to the cube
    // (presses and releases to the cube for the left button only); true
    // when one of them handled it.
    bool overlaysTakeMove(int x, int y);
    bool overlaysTakePress(int x, int y, int button);
    bool overlaysTakeRelease(int x, int y, int button);

    // Every Model3D descendant, in Qt's child order.
    QList<Model3D*> allModels() const;
    // The id rule: id when 0 or more, else the next id of the counter.
    int takeId(int id);
    // Box of the selected visible pickable models.
    AABB selectionBounds() const;
    // Largest |x| and |y| of the box corners in normalised device
    // coordinates of the camera's current frame.
    double screenExtent(const Vec3 corners[8]) const;
    // Recomputes the camera's captured matrices for its current fields.
    void refreshCamera();

    // One model of the solid, hole and preview passes as renderType asks;
    // the colours and materials are the caller's. Faces are drawn without
    // the triangles that cannot be seen (ModelDrawer::Faces::SeenOnly). In
    // point rendering the faces still go into the stencil buffer (and
    // nowhere else), so that the outline pass finds the model's silhouette
    // as it does for faces.
    void drawModelBody(Model3D& model);
    // The program that lights the solid and hole passes, made at the first
    // call (context current).
    LitModelProgram& litModelProgram();
    // The outline as shells: every listed model drawn once more, pushed
    // outwards across the line of sight, where the stencil is 0.
    void drawOutlineShells(const QList<Model3D*>& models);

    // How the plate pass draws: in colour, or only the depth of its filled
    // parts (its colour then comes from the kept picture; the grid lines
    // lie under the plate's own depth but for a fringe).
    enum class PlatePass { Colour, DepthOnly };

    // Frame passes.
    // Redraws the shadow picture when the shaded plate shows and
    // shadowDigest() moved since it was drawn.
    void renderShadowMap();
    void drawShadowMap();
    void renderShadowCover();
    void drawFeatureEdges(const QList<Model3D*>& models);
    // Which part of the axes a pass draws: all of it, or, with the bed kept
    // as a picture, the parts below the bed (drawn into the picture, under
    // the translucent bed) and the rest (drawn with the models).
    enum class AxesPart { All, BelowPlate, AbovePlate };
    void drawAxes(AxesPart part = AxesPart::All);
    void renderBuildPlate(Vec3 normal, Vec3 center, bool shaded, Vec4 color, PlatePass pass);
    // The print bed as the frame shows it (shaded unless drawing fast).
    void drawPlate(PlatePass pass);

    // --- the kept background picture (SceneLayers.cpp) ---

    // Whether this frame may take background and bed from the picture.
    bool staticLayerFits() const;
    // Whether the eye of the coming frame looks at the bed from above.
    bool eyeAbovePlate() const;
    // Fingerprint of what the picture is drawn from.
    std::uint64_t layerDigest() const;
    // Background, axes below the bed and bed into the bound framebuffer, as
    // in a frame; depth and stencil are left cleared.
    void drawStaticLayer();
    void initWorkPlaneShader();
    void drawBitmapText(const char* text);

    // Summary of the shadow picture for the plate shader (one texel per
    // 16 x 16 block), remade after every shadow pass that the plate uses.
    std::shared_ptr<QGLFramebufferObject> shadowCoverFbo;
    std::shared_ptr<GLShader> shadowCoverShader;
    bool shadowCoverReady = false;
    // The lighting of the solid and hole passes (made with the first frame).
    std::unique_ptr<LitModelProgram> litModels;
    // shadowDigest() of the shadow picture, valid once it was drawn.
    std::uint64_t shadowKey = 0;
    bool shadowDrawn = false;
    std::unique_ptr<StaticLayer> staticLayer;
    std::unique_ptr<SilhouetteRing> silhouetteRing;
    // This frame's background and bed came from the picture.
    bool layerInFrame = false;
    // The view size of the last frame painted.
    QSize framedSize;
    // stateDigest() when the last frame was painted.
    std::uint64_t paintedDigest = 0;
    bool paintedOnce = false;
    // Whether the last input may have changed what only the overlays show
    // (see repaintAfterInput, which sets it back to true).
    bool inputReachedOverlays = true;
};

}  // namespace ZEL

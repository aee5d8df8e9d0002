#pragma once

#include "common/Vec.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <map>
#include <vector>

namespace ZEL {

// Support poles for a model: the model surface is sampled into cells
// (dxy wide, dz = 0.25 mm high), the downward-facing cells with nothing
// directly below them become pole tops, thinned to the simplification
// length; each pole stands on the highest cell below it in its column or
// on the bed. Optionally neighbouring poles are bundled into umbels and
// pole feet are moved onto nearby upward-facing model surfaces. The poles,
// and optionally a base slab under the model, are written as binary STL.
//
// Lengths are millimetres, z is up, the bed is z = 0. One run is one call
// of generate(), made on a worker thread; the object itself lives on the
// GUI thread, so its signals arrive there queued.
class Support : public QObject {
    Q_OBJECT

public:
    explicit Support(QObject* parent = nullptr);
    ~Support() override;

    // The per-user folder of the scratch files (with a trailing "/"):
    // the model to support, the result and the parameter file.
    static QString scratchDir();
    // scratchDir() + "for_support_tmp.stl" and + "s.stl".
    static QString defaultInputPath();
    static QString defaultOutputPath();

    // The model read by a run, and the STL file it writes. Set before a run.
    QString inputPath;
    QString outputPath;

    // One complete run. Any earlier output file is removed first; the new
    // one is written whole or not at all. Returns true when it was written;
    // otherwise message() says why (unreadable or empty model, stopped,
    // file not writable) and there is no output file.
    bool generate();
    QString message() const { return lastMessage; }

    // Asks a running generate() to stop at its next check (every step
    // checks often); the run then writes nothing. The flag stays set until
    // clearAbort().
    void abort() { aborted = true; }
    void clearAbort() { aborted = false; }

    // Derived in each run from the settings and kept afterwards.
    double cellHeight() const { return dz; }
    double cellWidth() const { return dxy; }

    // The smallest and largest cell width: the overhang angle's tangent
    // times the cell height is bounded to these, so a very flat or very
    // steep angle neither makes millions of cells nor one cell per model.
    static constexpr double minCellWidth = 0.1;
    static constexpr double maxCellWidth = 1.0;
    // The largest pole division used (more sides add nothing visible).
    static constexpr int maxPoleDivision = 360;
    // How far (mm, along the pole) the end of a pole segment moves when
    // its cap centre falls on a point that an earlier part of the file
    // already has, once per earlier part: the parts then share no corner,
    // so the file reads back as a mesh with every facet on shared corners.
    static constexpr double sharedPointGap = 0.001;

signals:
    // A step starts: its number of units and its key ("Init_VoxelMap",
    // "Init_Overhang_Voxels", "Umbles_Optimization",
    // "Nearest_Base_Optimization").
    void signal_init(int number, QString s);
    // Progress within the step: every 500th face, every 500th cell examined
    // above layer 10, every umbels round, every 500th (trunk, cell) pair
    // counted in units of 500.
    void signal_set_pos(int data);
    // The step ended.
    void signal_finish();

private:
    struct CellLess {
        bool operator()(const Vec3i& a, const Vec3i& b) const
        {
            if (a.raw(0) != b.raw(0))
                return a.raw(0) < b.raw(0);
            if (a.raw(1) != b.raw(1))
                return a.raw(1) < b.raw(1);
            return a.raw(2) < b.raw(2);
        }
    };
    using VoxelMap = std::map<Vec3i, Vec3, CellLess>;

    Vec3i cellOf(const Vec3& p) const;
    bool stopped() const { return aborted.load(std::memory_order_relaxed); }

    bool readModel();
    bool initVoxelMap();
    void voxelizeTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    bool initOverhangVoxels();
    bool simplifyOverhangs();
    void initPoles();
    bool umbelsOptimization();
    bool nearestBaseOptimization();
    bool writeSupportMesh(bool base);
    void writePoleSegment(const Vec3i& a, const Vec3i& b, int height, bool pointed);
    void writeBase(const Vec3& minimum, const Vec3& maximum);
    static Vec3 baseBottomCentre(const Vec3& minimum, const Vec3& maximum);
    // The shift for a part's cap centre: 0 the first time the point is
    // used in the file, one gap more each time after.
    double separation(const Vec3& centre);
    void writeFacet(const Vec3& normal, const Vec3& a, const Vec3& b, const Vec3& c);
    void releaseRunData();

    // The start of a step and a position within it.
    void beginStep(int number, const QString& key);
    void stepProgress(int position);

    VoxelMap voxels;
    std::vector<Vec3i> tops;
    std::vector<Vec3i> knees;
    std::vector<Vec3i> trunkTops;
    std::vector<Vec3i> feet;
    std::vector<int> owners;

    double dz = 0.25;
    double dxy = 0.25;
    double poleRadius = 0.75;
    double damageCoefficient = 15.0;
    int simplificationCells = 30;
    int optimisationHeight = 30;
    int optimisationLength = 60;
    int poleDivision = 8;
    // The model: three corner points per face, in face order.
    std::vector<Vec3> corners;

    std::map<std::array<float, 3>, int> usedCentres;  // cap centres written, as stored
    QByteArray facets;  // the output's facet records while writing
    quint32 facetCount = 0;

    std::atomic<bool> aborted{false};
    QString lastMessage;
};

}  // namespace ZEL

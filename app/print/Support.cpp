/*
 * Generates support poles for a model read from an STL file in a scratch folder and writes them as
 * a binary STL. generate runs the steps in a fixed order: read the triangle corners, then voxelize
 * them into cells dxy wide and dz high, each holding summed face normals. Next it keeps the
 * unsupported, downward-facing cells as pole tops and thins tops that lie close together. It then
 * drops each pole to a knee below and may group poles under trunks or move trunk feet onto the
 * model. Finally it writes prism facets. Each step reports through signal_init, signal_set_pos and
 * signal_finish and checks stopped(); the run's buffers are released on every exit.
 */
#include "app/print/Support.h"

#include "app/print/Config.h"
#include "common/Geometry.h"
#include "common/meshfile/LibraryStl.h"
#include "common/savefile/WholeFile.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace ZEL {

namespace {

// Truncates toward zero into the int range; NaN gives 0.
int truncInt(double v)
{
    // NaN fails every comparison below and would reach the int conversion, so it is handled first.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return int(v);
}

// A cell count from a length, truncated toward zero; a negative length
// gives a negative count, as the comparisons it enters expect. Bounded to a
// million cells either way, so sums and differences of cell indices with it
// stay within int.
int cellsOf(double length, double cell)
{
    // For example, a length of 3.0 with a 0.25 cell gives 12 cells.
    return std::clamp(truncInt(length / cell), -1000000, 1000000);
}

void appendFloat(QByteArray& out, double v)
{
    // A binary STL stores 32-bit floats in little-endian order; the bits are copied and
    // byte-swapped so the file is the same on any host.
    const float f = float(v);
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    bits = qToLittleEndian(bits);
    out.append(reinterpret_cast<const char*>(&bits), 4);
}

Vec3 unitOr(const Vec3& v)
{
    const double length = v.length();
    // A near-zero vector, from a degenerate triangle, is returned unchanged so that it contributes
    // no direction instead of NaN.
    return length > 1e-7 ? v / length : v;
}

// Euclidean length of an integer vector, truncated.
long long cellLength(const Vec3i& d)
{
    const long long x = d.raw(0), y = d.raw(1), z = d.raw(2);
    // For example, (3, 4, 0) gives 5. The squares are summed in long long before the double square
    // root.
    return (long long)std::sqrt(double(x * x + y * y + z * z));
}

}  // namespace

Support::Support(QObject* parent) : QObject(parent)
{
    inputPath = defaultInputPath();
    outputPath = defaultOutputPath();
}

Support::~Support() = default;

QString Support::scratchDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/support/");
}

QString Support::defaultInputPath()
{
    return scratchDir() + QStringLiteral("for_support_tmp.stl");
}

QString Support::defaultOutputPath()
{
    return scratchDir() + QStringLiteral("s.stl");
}

Vec3i Support::cellOf(const Vec3& p) const
{
    // Truncation toward zero puts both -0.1 and 0.1 in cell 0. With dxy 0.25, x = 0.6 falls in
    // cell 2.
    return Vec3i(truncInt(p.raw(0) / dxy), truncInt(p.raw(1) / dxy), truncInt(p.raw(2) / dz));
}

void Support::beginStep(int number, const QString& key)
{
    emit signal_init(number, key);
}

void Support::stepProgress(int position)
{
    emit signal_set_pos(position);
}

bool Support::generate()
{
    // Cleared first, so any message read after the run comes from this run.
    lastMessage.clear();
    // Whatever happens, no earlier result can be taken for this run's.
    QFile::remove(outputPath);

    if (!readModel()) {
        releaseRunData();
        return false;
    }

    poleDivision = std::min(Config::getInt(QStringLiteral("opt_pole_division")), maxPoleDivision);
    poleRadius = Config::getNumber(QStringLiteral("opt_pole_radius"));
    damageCoefficient = Config::getNumber(QStringLiteral("opt_damage_coeff"));
    const double angle = Config::getNumber(QStringLiteral("support_angle"));
    // The cell width follows the support angle; for example, 45 degrees makes dxy equal to dz.
    dxy = std::tan(angle * M_PI / 180.0) * dz;
    // The negated test also catches NaN, zero and negative widths; the fallback still passes
    // through the clamp.
    if (!(dxy >= 1e-6))
        dxy = 0.25;
    dxy = std::clamp(dxy, minCellWidth, maxCellWidth);
    // These lengths become whole cell counts, horizontal ones in dxy and the height in dz.
    simplificationCells = cellsOf(Config::getNumber(QStringLiteral("opt_len_naive")), dxy);
    optimisationLength = cellsOf(Config::getNumber(QStringLiteral("opt_len")), dxy);
    optimisationHeight = cellsOf(Config::getNumber(QStringLiteral("opt_height")), dz);
    const bool umbels = Config::getBool(QStringLiteral("opt_step_1"));
    const bool nearestBase = Config::getBool(QStringLiteral("opt_step_2"));
    const bool base = Config::getBool(QStringLiteral("opt_generate_base"));

    // The steps run only while the previous one succeeded; initPoles has no failure path.
    bool ok = initVoxelMap() && initOverhangVoxels() && simplifyOverhangs();
    if (ok) {
        initPoles();
        // Each optimisation runs only when its option is set; a stop between steps still fails the
        // run.
        ok = (!umbels || umbelsOptimization()) && (!nearestBase || nearestBaseOptimization())
             && !stopped();
    }
    if (ok)
        ok = writeSupportMesh(base);
    else if (lastMessage.isEmpty())
        lastMessage = tr("Support generation was stopped.");
    // Released on success and on failure alike.
    releaseRunData();
    return ok;
}

bool Support::readModel()
{
    // The library's reader, on a mesh of its own plain type; the generator
    // keeps only the corner points.
    OpenMesh::TriMesh_ArrayKernelT<> model;
    const bool read = LibraryStl::read(inputPath, model);
    if (!read || model.n_faces() == 0) {
        lastMessage = read ? tr("The model to support has no faces.")
                           : tr("The model to support cannot be read.");
        return false;
    }
    // Each face of the triangle mesh contributes three consecutive corners, and later steps read
    // them in threes.
    corners.reserve(model.n_faces() * 3);
    for (const auto face : model.faces()) {
        int k = 0;
        for (const auto vertex : model.fv_range(face)) {
            if (k++ == 3)
                break;
            const auto& p = model.point(vertex);
            corners.emplace_back(p[0], p[1], p[2]);
        }
    }
    return true;
}

void Support::releaseRunData()
{
    // Swapping with empty containers frees their capacity, which clearing alone would keep.
    VoxelMap().swap(voxels);
    std::vector<Vec3i>().swap(tops);
    std::vector<Vec3i>().swap(knees);
    std::vector<Vec3i>().swap(trunkTops);
    std::vector<Vec3i>().swap(feet);
    std::vector<int>().swap(owners);
    QByteArray().swap(facets);
    std::vector<Vec3>().swap(corners);
    decltype(usedCentres)().swap(usedCentres);
}

bool Support::initVoxelMap()
{
    const int faces = int(corners.size() / 3);
    beginStep(faces, QStringLiteral("Init_VoxelMap"));
    voxels.clear();
    for (int f = 0; f < faces; ++f) {
        voxelizeTriangle(corners[3 * size_t(f)], corners[3 * size_t(f) + 1],
                         corners[3 * size_t(f) + 2]);
        // Progress and the stop check run every 500 faces, starting with the first.
        if (f % 500 == 0) {
            if (stopped())
                return false;
            stepProgress(f);
        }
    }
    emit signal_finish();
    return true;
}

void Support::voxelizeTriangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3i ca = cellOf(a), cb = cellOf(b), cc = cellOf(c);
    Vec3i lo, hi;
    for (int k = 0; k < 3; ++k) {
        lo.raw(k) = std::min({ca.raw(k), cb.raw(k), cc.raw(k)});
        hi.raw(k) = std::max({ca.raw(k), cb.raw(k), cc.raw(k)});
    }
    // Each hit adds this unit normal to its cell, so a cell's sum grows with the number of hits it
    // receives.
    const Vec3 n = unitOr(cross(b - a, c - a));
    auto add = [&](const Vec3& hit) {
        const Vec3i cell = cellOf(hit);
        auto it = voxels.find(cell);
        if (it == voxels.end())
            voxels.emplace(cell, n);
        else
            it->second += n;
    };
    Vec3 hit;
    // Lines along z, y and x through the cell corners around the triangle.
    for (long long ix = (long long)lo.raw(0) - 1; ix <= hi.raw(0); ++ix)
        for (long long iy = (long long)lo.raw(1) - 1; iy <= hi.raw(1); ++iy)
            if (intersectLineTriangle(Vec3(ix * dxy, iy * dxy, -1.0), Vec3(0, 0, 1), a, b, c, hit))
                add(hit);
    for (long long ix = (long long)lo.raw(0) - 1; ix <= hi.raw(0); ++ix)
        for (long long iz = (long long)lo.raw(2) - 1; iz <= hi.raw(2); ++iz)
            if (intersectLineTriangle(Vec3(ix * dxy, -9999.0, iz * dz), Vec3(0, 1, 0), a, b, c,
                                      hit))
                add(hit);
    for (long long iy = (long long)lo.raw(1) - 1; iy <= hi.raw(1); ++iy)
        for (long long iz = (long long)lo.raw(2) - 1; iz <= hi.raw(2); ++iz)
            if (intersectLineTriangle(Vec3(-9999.0, iy * dxy, iz * dz), Vec3(1, 0, 0), a, b, c,
                                      hit))
                add(hit);
}

bool Support::initOverhangVoxels()
{
    tops.clear();
    // The step size is capped to int, the type the signals carry.
    beginStep(int(std::min<size_t>(voxels.size(), INT_MAX)), QStringLiteral("Init_Overhang_Voxels"));
    long long examined = 0;
    for (const auto& [cell, value] : voxels) {
        const int x = cell.raw(0), y = cell.raw(1), z = cell.raw(2);
        // Cells at z 10 or below never become pole tops.
        if (z <= 10)
            continue;
        bool supported = false;
        // A cell is supported when any of the nine cells directly below it, its own column
        // included, is filled.
        for (int dx = -1; dx <= 1 && !supported; ++dx)
            for (int dy = -1; dy <= 1 && !supported; ++dy)
                supported = voxels.count(Vec3i(x + dx, y + dy, z - 1)) > 0;
        if (!supported) {
            const double length = value.length();
            // This is the z of the normalised normal sum; for example, (0, 0, -2) gives -1, a
            // downward face, so the cell becomes a top.
            const double s = length > 1e-7 ? value.raw(2) / length : value.raw(2);
            if (s < 0)
                tops.push_back(cell);
        }
        if (examined % 500 == 0) {
            if (stopped())
                return false;
            stepProgress(int(std::min<long long>(examined, INT_MAX)));
        }
        ++examined;
    }
    emit signal_finish();
    return true;
}

bool Support::simplifyOverhangs()
{
    // The thinning distance is in model units: cell count times dxy.
    const double limit = simplificationCells * dxy;
    if (limit <= 0 || tops.size() < 2)
        return !stopped();
    const double limit2 = limit * limit;
    // Marks are 0 for unvisited, 1 for dropped near a kept top, and 2 for kept. Tops are kept
    // greedily in list order. For example, with a limit of 1.0 and dxy 0.25, a top 3 cells away in
    // x (0.75) is dropped.
    std::vector<char> marks(tops.size(), 0);
    for (size_t j = 0; j < tops.size(); ++j) {
        if (marks[j] != 0)
            continue;
        if (stopped())
            return false;
        const Vec3i& t = tops[j];
        for (size_t k = 0; k < tops.size(); ++k) {
            if (k == j)
                continue;
            const double ddx = double(tops[k].raw(0) - t.raw(0)) * dxy;
            const double ddy = double(tops[k].raw(1) - t.raw(1)) * dxy;
            const double ddz = double(tops[k].raw(2) - t.raw(2)) * dz;
            if (ddx * ddx + ddy * ddy + ddz * ddz < limit2)
                marks[k] = 1;
        }
        marks[j] = 2;
    }
    std::vector<Vec3i> kept;
    for (size_t j = 0; j < tops.size(); ++j)
        if (marks[j] == 2)
            kept.push_back(tops[j]);
    tops.swap(kept);
    return true;
}

void Support::initPoles()
{
    knees.clear();
    owners.clear();
    for (const Vec3i& top : tops) {
        // A knee takes the z of the map entry just before the top when that entry shares the top's
        // x and y; otherwise it is z 0, the bed.
        int kneeZ = 0;
        auto it = voxels.find(top);
        if (it != voxels.end() && it != voxels.begin()) {
            const Vec3i& below = std::prev(it)->first;
            if (below.raw(0) == top.raw(0) && below.raw(1) == top.raw(1))
                kneeZ = below.raw(2);
        }
        knees.emplace_back(top.raw(0), top.raw(1), kneeZ);
    }
    // An owner of -1 means free; each trunk top and foot start as the pole's own top and knee.
    owners.assign(tops.size(), -1);
    trunkTops = tops;
    feet = knees;
}

bool Support::umbelsOptimization()
{
    const int poles = int(tops.size());
    const int damage = truncInt(damageCoefficient);
    const int H = optimisationHeight;
    const int L = optimisationLength;
    beginStep(poles, QStringLiteral("Umbles_Optimization"));

    // Whether free pole k can hang as a branch on pole j, whose junction is
    // J; gain is what the branch saves.
    auto candidate = [&](int j, int k, const Vec3i& J, int& gain) {
        // The junction must be above j's knee, k's top no more than H/2 below it, k's knee not
        // above it, and k's top at most 1.5H above it.
        if (!(J.raw(2) > knees[j].raw(2)))
            return false;
        if (!(tops[k].raw(2) >= J.raw(2) - H / 2))
            return false;
        if (!(knees[k].raw(2) <= J.raw(2)))
            return false;
        if (!(tops[k].raw(2) - 1.5 * H <= J.raw(2)))
            return false;
        const float sum = float(std::abs(tops[k].raw(0) - J.raw(0)))
                          + float(std::abs(tops[k].raw(1) - J.raw(1)));
        const int dist = truncInt(sum);
        if (!(dist <= L))
            return false;
        // Gain is the height saved minus the Manhattan distance in cells. For example, a junction
        // at z 40, a knee at 10 and a distance of 6 give 24.
        gain = (J.raw(2) - knees[k].raw(2)) - dist;
        return gain > 0;
    };
    auto junction = [&](int j) { return Vec3i(tops[j].raw(0), tops[j].raw(1), tops[j].raw(2) - 5); };

    // Each round makes at most one new trunk, so there are at most as many rounds as poles.
    for (int r = 0; r < poles; ++r) {
        stepProgress(r);
        if (stopped())
            return false;
        // A score must exceed -99. The 5 * damage penalty on a pole standing on the model can
        // therefore keep it from ever being chosen.
        double best = -99.0;
        int chosen = -1;
        for (int j = 0; j < poles; ++j) {
            if (owners[j] >= 0)
                continue;
            const Vec3i J = junction(j);
            // Each branch moved off the model (knee above 0) adds damage back.
            long long score = knees[j].raw(2) > 0 ? -5LL * damage : 0;
            for (int k = 0; k < poles; ++k) {
                int gain = 0;
                if (k == j || owners[k] >= 0 || !candidate(j, k, J, gain))
                    continue;
                score += gain;
                if (knees[k].raw(2) > 0)
                    score += damage;
            }
            // The strict comparison gives ties to the lower index.
            if (double(score) > best) {
                best = double(score);
                chosen = j;
            }
        }
        if (chosen < 0)
            break;
        const int b = chosen;
        owners[b] = b;
        const Vec3i J = junction(b);
        for (int k = 0; k < poles; ++k) {
            int gain = 0;
            if (k == b || owners[k] >= 0 || !candidate(b, k, J, gain))
                continue;
            owners[k] = b;
            // For example, with the branch knee at 35, H 10 and the trunk knee at 0, the foot
            // lands at z 25 on the trunk's column. trunkTops tracks the lowest foot.
            knees[k].raw(2) = std::min(J.raw(2), tops[k].raw(2) - 5);
            feet[k] = Vec3i(tops[b].raw(0), tops[b].raw(1),
                            std::max(knees[k].raw(2) - H, knees[b].raw(2)));
            if (trunkTops[b].raw(2) > feet[k].raw(2))
                trunkTops[b] = feet[k];
        }
    }
    emit signal_finish();
    return true;
}

bool Support::nearestBaseOptimization()
{
    const int poles = int(tops.size());
    std::vector<int> trunks;
    for (int i = 0; i < poles; ++i) {
        // Poles still free become trunks of their own.
        if (owners[i] < 0)
            owners[i] = i;
        if (owners[i] == i)
            trunks.push_back(i);
    }
    // The step size counts blocks of 500 voxel visits over all trunks, matching the progress
    // values below.
    const quint32 units = quint32(trunks.size()) * quint32(voxels.size()) / 500u;
    beginStep(int(units), QStringLiteral("Nearest_Base_Optimization"));
    quint32 counter = 0;
    for (int i : trunks) {
        const Vec3i A(trunkTops[i].raw(0), trunkTops[i].raw(1),
                      std::max(std::min(trunkTops[i].raw(2), tops[i].raw(2) - 5),
                               knees[i].raw(2) + 1));
        Vec3i B = knees[i];
        // A voxel replaces the knee only when -15 minus its distance beats this. For example, a
        // current length of 100 gives -70, and a voxel 50 cells away scores -65 and is taken.
        long long best = 30 - cellLength(B - A);
        for (const auto& [V, value] : voxels) {
            if (counter % 500 == 0) {
                stepProgress(int(counter / 500));
                // A stop is checked every 65536 visits; progress is reported every 500.
                if (counter % 65536 == 0 && stopped())
                    return false;
            }
            ++counter;
            // Voxels whose summed normal z is below -0.2 face downward and cannot carry a foot.
            if (value.raw(2) < -0.2)
                continue;
            const Vec3i d = A - V;
            if (d.raw(2) < 1)
                continue;
            const float horizontal = float(std::abs(d.raw(0))) + float(std::abs(d.raw(1)));
            // The allowed drop is scaled up more for horizontally closer voxels. For example, with
            // d = (20, 0, 3), dxy 0.25 and dz 0.1: I = 5.0 and Jv = 0.3 * 1.5 = 0.45, which is not
            // greater than I, so the voxel is rejected.
            const double I = truncInt(horizontal) * dxy;
            double Jv = d.raw(2) * dz;
            if (I < 5 * dxy)
                Jv *= 5;
            else if (I < 10 * dxy)
                Jv *= 2;
            else if (I < 50 * dxy)
                Jv *= 1.5;
            else if (I < 100 * dxy)
                Jv *= 1.2;
            if (Jv > I) {
                const long long s = -15 - cellLength(d);
                if (s > best) {
                    best = s;
                    B = V;
                }
            }
        }
        // When no voxel beat the start score, the foot stays at the old knee.
        knees[i] = A;
        feet[i] = B;
    }
    emit signal_finish();
    return true;
}

void Support::writeFacet(const Vec3& normal, const Vec3& a, const Vec3& b, const Vec3& c)
{
    for (const Vec3* v : {&normal, &a, &b, &c})
        for (int k = 0; k < 3; ++k)
            appendFloat(facets, v->raw(k));
    // The zero attribute count completes the 50 bytes of a binary STL facet.
    facets.append(2, '\0');
    ++facetCount;
}

void Support::writePoleSegment(const Vec3i& a, const Vec3i& b, int height, bool pointed)
{
    const int n = poleDivision;
    if (n <= 0)
        return;
    double r = poleRadius;
    // The radius grows by 1.5 for each threshold the full height exceeds; for example, 40 units
    // passes 5 and 25, giving 2.25 times the radius.
    for (double length : {5.0, 25.0, 50.0, 150.0})
        if (height * dz > length)
            r *= 1.5;
    // Ends that fall on a point an earlier part already has (branch feet on
    // one trunk, a pole's two segments on the bed) move into the segment.
    Vec3 P0(a.raw(0) * dxy, a.raw(1) * dxy, a.raw(2) * dz);
    // The upper end uses z + 1 so the segment covers the top cell itself.
    Vec3 P1(b.raw(0) * dxy, b.raw(1) * dxy, (b.raw(2) + 1) * dz);
    P0.raw(2) += separation(P0);
    P1.raw(2) -= separation(P1);
    // On a pointed end, the rim sits two layers below the centre, so the top cap is a low cone.
    const double zoff = pointed ? -2 * dz : 0.0;
    for (int k = 0; k < n; ++k) {
        // With the rim turned by 45 degrees, 4 divisions make an axis-aligned square.
        const double t0 = k * 2 * M_PI / n + M_PI / 4;
        const double t1 = ((k + 1) % n) * 2 * M_PI / n + M_PI / 4;
        const Vec3 A0 = P0 + Vec3(r * std::cos(t0), r * std::sin(t0), 0);
        const Vec3 A1 = P0 + Vec3(r * std::cos(t1), r * std::sin(t1), 0);
        const Vec3 B0 = P1 + Vec3(r * std::cos(t0), r * std::sin(t0), zoff);
        const Vec3 B1 = P1 + Vec3(r * std::cos(t1), r * std::sin(t1), zoff);
        // Each side adds four facets: a bottom cap fan triangle, two wall triangles and a top cap
        // fan triangle.
        writeFacet(Vec3(0, 0, -1), P0, A1, A0);
        writeFacet(unitOr(cross(A1 - A0, B0 - A0)), A0, A1, B0);
        writeFacet(unitOr(cross(A1 - B0, B1 - B0)), B0, A1, B1);
        writeFacet(Vec3(0, 0, 1), P1, B0, B1);
    }
}

double Support::separation(const Vec3& centre)
{
    // Keys are floats, so centres whose doubles round to the same float count as one point.
    const std::array<float, 3> key
        = {float(centre.raw(0)), float(centre.raw(1)), float(centre.raw(2))};
    // The first use of a point returns 0; each later use returns one more sharedPointGap.
    return usedCentres[key]++ * sharedPointGap;
}

Vec3 Support::baseBottomCentre(const Vec3& minimum, const Vec3& maximum)
{
    return Vec3((minimum.raw(0) + maximum.raw(0)) / 2, (minimum.raw(1) + maximum.raw(1)) / 2,
                minimum.raw(2));
}

void Support::writeBase(const Vec3& minimum, const Vec3& maximum)
{
    const Vec3 C = baseBottomCentre(minimum, maximum);
    const Vec3 top(C.raw(0), C.raw(1), maximum.raw(2));
    const double z = minimum.raw(2);
    const Vec3 c[4] = {Vec3(minimum.raw(0), minimum.raw(1), z), Vec3(maximum.raw(0), minimum.raw(1), z),
                       Vec3(maximum.raw(0), maximum.raw(1), z), Vec3(minimum.raw(0), maximum.raw(1), z)};
    // The base is a box of four sides, with fan caps around the bottom centre and the top centre.
    const Vec3 up(0, 0, maximum.raw(2) - minimum.raw(2));
    for (int k = 0; k < 4; ++k) {
        const int j = (k + 1) % 4;
        const Vec3 Uk = c[k] + up, Uj = c[j] + up;
        writeFacet(Vec3(0, 0, -1), C, c[j], c[k]);
        writeFacet(unitOr(cross(c[j] - c[k], Uk - c[k])), c[k], c[j], Uk);
        writeFacet(unitOr(cross(c[j] - Uk, Uj - Uk)), Uk, c[j], Uj);
        writeFacet(Vec3(0, 0, 1), top, Uk, Uj);
    }
}

bool Support::writeSupportMesh(bool base)
{
    facets.clear();
    facetCount = 0;
    const size_t poles = tops.size();
    // The reservation estimates 50 bytes per facet: 8 * divisions facets per pole plus 16 for the
    // base, capped.
    facets.reserve(int(std::min<size_t>(poles * 8 * size_t(std::max(poleDivision, 0)) * 50 + 16 * 50,
                                        size_t(INT_MAX / 2))));
    // The base comes last in the file, but its centre points are taken
    // first: a pole standing on one of them moves, not the base.
    usedCentres.clear();
    Vec3 lo(9999, 9999, 9999), hi(-9999, -9999, -9999);
    if (base) {
        for (const Vec3& p : corners) {
            lo.minimize(p);
            hi.maximize(p);
        }
        // The base spans the model's x-y extent, from z 0 up to 5 layers.
        lo.raw(2) = 0;
        hi.raw(2) = 5 * dz;
        const Vec3 bottom = baseBottomCentre(lo, hi);
        separation(bottom);
        separation(Vec3(bottom.raw(0), bottom.raw(1), hi.raw(2)));
    }
    for (size_t i = 0; i < poles; ++i) {
        // Both segments get the height measured up to the top, so their radius follows the whole
        // pole.
        writePoleSegment(knees[i], tops[i], tops[i].raw(2) - knees[i].raw(2), true);
        writePoleSegment(feet[i], knees[i], tops[i].raw(2) - feet[i].raw(2), false);
    }
    if (base)
        writeBase(lo, hi);

    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    // The layout is an 80-byte header, then the little-endian facet count, then the facets.
    QByteArray bytes(80, '-');
    quint32 count = qToLittleEndian(facetCount);
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    bytes.append(facets);
    QString error;
    if (!WholeFile::save(outputPath, bytes, &error)) {
        lastMessage = tr("The support file cannot be written: %1").arg(error);
        return false;
    }
    return true;
}

}  // namespace ZEL

// Writes the preset shape library: for every preset its button picture
// (<base>.png) and, unless the program builds the shape in code, its mesh
// (<base>.stl, binary).
//
//   tarvo-presetgen <library folder>
//
// The program ships the result as data/Models/ (resources/data/Models/ in
// the repository): Geometric/, Numbers/, Letters/, Symbols/ and Robots/.

#include "tools/presetgen/IconRenderer.h"
#include "tools/presetgen/PresetGlyphs.h"
#include "tools/presetgen/PresetMesh.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace PresetGen;

namespace {

// Preset colours P1 to P14.
QColor palette(int index)
{
    // Index runs 1 to 14 and reads colours[index - 1]; every call in library() stays in that
    // range, for example a letter's n % 14 + 1, which for n = 14 gives colour 1 again.
    static const QColor colours[] = {
        {191, 18, 18},  {191, 95, 0},   {191, 168, 21}, {38, 191, 38},  {95, 191, 191},
        {0, 127, 191},  {24, 74, 191},  {171, 99, 191}, {191, 135, 91}, {191, 191, 191},
        {191, 63, 106}, {81, 191, 136}, {191, 127, 63}, {191, 191, 95}};
    return colours[index - 1];
}

// One output entry: the picture and mesh are written to <folder>/<base> under the library folder,
// and build is run once per entry in main.
struct Preset {
    QString folder;
    QString base;
    QColor colour;
    std::function<Mesh()> build;
    // A built-in preset still has its mesh built, checked and rendered; only the .stl is skipped.
    bool builtIn = false;  // made in code by the program: picture only
};

// Points run counter-clockwise, i = 0 at angle phase; for example circle(2, 32, {8, 2}) spans x 6
// to 10 and z 0 to 4, so the torus revolved from it rests on z = 0.
std::vector<P2> circle(double r, int segments, P2 centre = {0, 0}, double phase = 0)
{
    std::vector<P2> pts;
    for (int i = 0; i < segments; ++i) {
        const double a = phase + 2 * kPi * i / segments;
        pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return pts;
}

// Corners come out counter-clockwise when x0 < x1 and z0 < z1; as a revolve profile, rect(9, 0,
// 10, 20) gives a tube with 1 mm walls and 20 mm height.
std::vector<P2> rect(double x0, double z0, double x1, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// The copy is turned counter-clockwise by angle about centre; a quarter of kPi turns the plus into
// a cross.
std::vector<P2> rotated(std::vector<P2> pts, double angle, P2 centre)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (P2& p : pts) {
        const double x = p.x - centre.x, y = p.y - centre.y;
        p = {centre.x + c * x - s * y, centre.y + s * x + c * y};
    }
    return pts;
}

// A plus sign of half span s and half arm width a around (0, c).
std::vector<P2> plusShape(double s, double a, double c)
{
    // The twelve corners run counter-clockwise from the lower arm's right edge; plusShape(11, 3.5,
    // 11) spans x -11 to 11 and z 0 to 22, with arms 7 wide.
    return {{a, c - s}, {a, c - a}, {s, c - a}, {s, c + a}, {a, c + a},   {a, c + s},
            {-a, c + s}, {-a, c + a}, {-s, c + a}, {-s, c - a}, {-a, c - a}, {-a, c - s}};
}

const double kThick = 6.0;  // depth of the flat symbols, letters and digits

Mesh glyphMesh(const std::vector<std::u32string>& rows)
{
    // Cells of 4 mm, extruded to the same kThick depth as the other flat symbols.
    return cellGlyph(rows, 4.0, kThick);
}

// The parts are appended one after another into one Mesh; each keeps its own shells where parts
// overlap.
Mesh join(std::initializer_list<Mesh> parts)
{
    Mesh m;
    for (const Mesh& p : parts)
        m.append(p);
    return m;
}

// Presets are written and reported in this order.
std::vector<Preset> library()
{
    std::vector<Preset> presets;
    auto add = [&](const char* folder, QString base, QColor colour, std::function<Mesh()> build,
                   bool builtIn = false) {
        presets.push_back({folder, base, colour, std::move(build), builtIn});
    };

    // Geometric: 0, 1, 5, 7, 10 and 12 are built by the program; their
    // pictures show the same shapes.
    const char* g = "Geometric";
    // The six built-in Geometric presets pass builtIn = true, so they get a picture only.
    add(g, "0", palette(1), [] { return box({-10, -10, 0}, {10, 10, 20}); }, true);
    add(g, "1", palette(2), [] { return cylinder({0, 0, 0}, 10, 20, 64); }, true);
    add(g, "2", palette(3), [] {
        // A four-sided revolve with phase kPi / 4 puts the corners at 45 degrees: radius 10 *
        // sqrt(2) gives corners at (±10, ±10), a 20 mm square base under an apex at z 20.
        return revolve({{0, 0}, {10 * std::sqrt(2.0), 0}, {0, 20}}, 4, kPi / 4);
    });
    add(g, "3", palette(4), [] { return extrudeXZ({{-10, 0}, {10, 0}, {0, 14}}, -10, 10); });
    // 33 points on the upper half circle of radius 10, from angle 0 to kPi; the polygon's closing
    // edge from (-10, 0) back to (10, 0) is the flat base.
    add(g, "4", palette(5), [] {
        std::vector<P2> half;
        for (int i = 0; i <= 32; ++i)
            half.push_back({10 * std::cos(kPi * i / 32), 10 * std::sin(kPi * i / 32)});
        return extrudeXZ(half, -10, 10);
    });
    add(g, "5", palette(6), [] { return sphere({0, 0, 10}, 10, 64); }, true);
    add(g, "6", palette(7), [] { return extrudeXZ({{-10, 0}, {10, 0}, {-10, 16}}, -10, 10); });
    add(g, "7", palette(8), [] { return revolve({{0, 0}, {10, 0}, {0, 20}}, 64); }, true);
    // With six segments the rectangular profile gives a hexagonal prism whose corners lie 10 mm
    // from the axis.
    add(g, "9", palette(9), [] { return revolve({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, 6); });
    add(g, "10", palette(10), [] {
        std::vector<P2> profile{{0, 0}};
        // Radius falls from 10 to 0 in 16 steps along z = 20 - 0.2 * rho * rho: rho = 10 gives z =
        // 0 and rho = 0 gives the tip at z = 20, so the profile closes on the axis at both ends.
        for (int i = 16; i >= 0; --i) {
            const double rho = 10.0 * i / 16;
            profile.push_back({rho, 20 - 0.2 * rho * rho});
        }
        return revolve(profile, 64);
    }, true);
    // A thin ring: the 1.3 mm tube circle centred 9 mm out sits on z = 0 and reaches 10.3 mm from
    // the axis.
    add(g, "11", palette(11), [] { return revolve(circle(1.3, 16, {9, 1.3}), 48); });
    add(g, "12", palette(12), [] { return revolve(circle(2, 32, {8, 2}), 64); }, true);
    add(g, "14", palette(13), [] { return revolve(rect(9, 0, 10, 20), 48); });
    add(g, "15", palette(14), [] { return revolve(rect(6, 0, 10, 20), 48); });

    for (int d = 0; d < 10; ++d)
        add("Numbers", QString::number(d), palette(d + 1), [d] { return glyphMesh(digitGlyph(d)); });

    // Each letter A to Z is built from letterGlyph and stored under its index 0 to 25.
    for (int n = 0; n < 26; ++n)
        add("Letters", QString::number(n), palette(n % 14 + 1),
            [n] { return glyphMesh(letterGlyph(char('A' + n))); });

    const char* s = "Symbols";
    add(s, "0", palette(1), [] { return extrudeXZ(plusShape(11, 3.5, 11), 0, kThick); });
    add(s, "1", palette(2), [] { return extrudeXZ(rect(-11, 0, 11, 7), 0, kThick); });
    add(s, "2", palette(3), [] {
        return extrudeXZ(rotated(plusShape(12, 3, 11), kPi / 4, {0, 11}), 0, kThick);
    });
    // A bar from z 8.5 to 13.5 with two dots of radius 3.2, one from z 0 to 6.4 and one from 15.6
    // to 22.
    add(s, "3", palette(4), [] {
        return join({extrudeXZ(rect(-11, 8.5, 11, 13.5), 0, kThick),
                     extrudeXZ(circle(3.2, 24, {0, 3.2}), 0, kThick),
                     extrudeXZ(circle(3.2, 24, {0, 18.8}), 0, kThick)});
    });
    add(s, "4", palette(9), [] {
        return join({extrudeXZ(rect(-11, 0, 11, 5), 0, kThick),
                     extrudeXZ(rect(-11, 10, 11, 15), 0, kThick)});
    });
    add(s, "5", palette(5), [] { return die(20, 2.5).translated({0, 0, 10}); });
    add(s, "6", palette(6), [] {
        // Eight sides, turned by kPi / 8: a point at the origin widens to radius 11 at z 9 to 10,
        // then narrows to a flat top of radius 7 at z 14.
        return revolve({{0, 0}, {11, 9}, {11, 10}, {7, 14}, {0, 14}}, 8, kPi / 8);
    });
    add(s, "7", palette(7), [] {
        std::vector<P2> star;
        // Ten points alternate between radius 12.5 and 5.2 in 36 degree steps from straight up,
        // around z 11, so the top tip reaches z 23.5.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 12.5 : 5.2;
            const double a = kPi / 2 + kPi * i / 5;
            star.push_back({r * std::cos(a), 11 + r * std::sin(a)});
        }
        return extrudeXZ(star, 0, kThick);
    });
    add(s, "8", palette(8), [] {
        std::vector<P2> heart;
        // At t = kPi the curve gives x = 0 and y = -13 - 5 + 2 - 1 = -17, so y + 17 puts the lower
        // tip at z 0; the scale of 0.7 keeps x within ±11.2.
        for (int i = 0; i < 64; ++i) {
            const double t = 2 * kPi * i / 64;
            const double x = 16 * std::pow(std::sin(t), 3);
            const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) -
                             std::cos(4 * t);
            heart.push_back({0.7 * x, 0.7 * (y + 17)});
        }
        return extrudeXZ(heart, 0, kThick);
    });
    add(s, "9", palette(8), [] {
        // A hexagon of radius 5 up to z 14, tapering to radius 1.2 at z 22.5 and closing on the
        // axis at z 23.
        return revolve({{0, 0}, {5, 0}, {5, 14}, {1.2, 22.5}, {0, 23}}, 6, kPi / 6);
    });

    // Robots: the three fixed ones, then the further ones named by file.
    const char* r = "Robots";
    // Robots take their own colours rather than palette entries; every part is a separate closed
    // shell, and the parts overlap where they meet.
    add(r, "0", QColor(225, 25, 25), [] {
        return join({
            roundedBox({0, 0, 17}, {8, 6, 7}, 3, 2),          // body
            cylinder({0, 0, 26}, 2.5, 3, 24),                 // neck
            roundedBox({0, 0, 34}, {5, 4, 3.5}, 2.5, 2),      // head
            sphere({-3, -6.1, 35}, 1.6, 16),                  // eyes
            sphere({3, -6.1, 35}, 1.6, 16),
            cylinder({0, 0, 39.5}, 0.6, 4.5, 12),             // antenna
            sphere({0, 0, 45}, 1.4, 16),
            cylinder({-12.5, 0, 11}, 2.5, 13, 24),            // arms
            cylinder({12.5, 0, 11}, 2.5, 13, 24),
            sphere({-12.5, 0, 23.6}, 2.5, 16),
            sphere({12.5, 0, 23.6}, 2.5, 16),
            roundedBox({-5, 0, 4}, {2, 2.5, 2.5}, 1.5, 2),    // legs
            roundedBox({5, 0, 4}, {2, 2.5, 2.5}, 1.5, 2),
        });
    });
    add(r, "1", QColor(255, 125, 0), [] {
        return join({
            cylinder({0, 0, 6}, 9, 20, 32),                    // body
            sphere({0, 0, 25.6}, 9, 32),                       // dome
            sphere({-3.2, -7.5, 29}, 1.8, 16),                 // eyes
            sphere({3.2, -7.5, 29}, 1.8, 16),
            cylinderX({0, 0, 18}, 2, 26, 16),                  // arms
            sphere({-13, 0, 18}, 3, 16),
            sphere({13, 0, 18}, 3, 16),
            cylinderX({-9.5, 0, 4.5}, 4.5, 3, 24),             // wheels
            cylinderX({9.5, 0, 4.5}, 4.5, 3, 24),
            cylinderX({0, 0, 4.5}, 1.5, 19, 12),               // axle
        });
    });
    add(r, "2", QColor(250, 255, 250), [] {
        return join({
            sphere({0, 0, 11.5}, 11, 32),                      // body
            cylinder({0, 0, 0}, 6, 2, 32),                     // foot
            sphere({0, 0, 24}, 6, 24),                         // head
            sphere({-2.3, -5.2, 25}, 1.3, 16),                 // eyes
            sphere({2.3, -5.2, 25}, 1.3, 16),
            cylinder({-2.5, 0, 28.5}, 0.5, 4, 12),             // antennas
            cylinder({2.5, 0, 28.5}, 0.5, 4, 12),
            sphere({-2.5, 0, 33}, 1.1, 12),
            sphere({2.5, 0, 33}, 1.1, 12),
            sphere({-11, 0, 12}, 3, 16),                       // hands
            sphere({11, 0, 12}, 3, 16),
        });
    });
    const QColor orange(255, 125, 0);
    // Built only from axis-aligned boxes; the eyes and mouth stick out 0.3 mm in front of the head
    // at y -5.3.
    add(r, "Walker", orange, [] {
        return join({
            box({-8, -5, 12}, {8, 5, 28}),      // body
            box({-6, -4.5, 29}, {6, 4.5, 38}),  // head
            box({-2, -2, 27}, {2, 2, 30}),      // neck
            box({-4, -5.3, 33}, {-1.5, -4, 35}),  // eyes
            box({1.5, -5.3, 33}, {4, -4, 35}),
            box({-3, -5.3, 30.5}, {3, -4, 31.5}),  // mouth
            box({-12, -2.5, 14}, {-8.5, 2.5, 27}),  // arms
            box({8.5, -2.5, 14}, {12, 2.5, 27}),
            box({-6.5, -3, 0}, {-1.5, 3, 12.5}),  // legs
            box({1.5, -3, 0}, {6.5, 3, 12.5}),
            box({-7, -6, 0}, {-1, 3, 2.5}),  // feet
            box({1, -6, 0}, {7, 3, 2.5}),
        });
    });
    add(r, "Rover", orange, [] {
        return join({
            roundedBox({0, 0, 9}, {10, 6, 2.5}, 1.5, 2),  // chassis
            cylinderX({-12.5, -6, 4.5}, 4.5, 4, 24),     // wheels
            cylinderX({12.5, -6, 4.5}, 4.5, 4, 24),
            cylinderX({-12.5, 6, 4.5}, 4.5, 4, 24),
            cylinderX({12.5, 6, 4.5}, 4.5, 4, 24),
            cylinderX({0, -6, 4.5}, 1.2, 25, 12),        // axles
            cylinderX({0, 6, 4.5}, 1.2, 25, 12),
            cylinder({5, 0, 12}, 1, 9, 12),              // mast
            box({2, -2.5, 20}, {8, 2.5, 24}),            // camera
            cylinderY({3.5, -3, 22}, 1.1, 1.5, 16),      // lenses
            cylinderY({6.5, -3, 22}, 1.1, 1.5, 16),
            revolve({{0, 0}, {5, 2.5}, {4.4, 2.9}, {0, 0.7}}, 24).translated({-5, 0, 13}),  // dish
        });
    });
    add(r, "Beacon", orange, [] {
        return join({
            cylinder({0, 0, 0}, 8, 3, 32),               // base
            cylinder({0, 0, 2.5}, 6, 18, 32),            // tower
            cylinder({0, 0, 20}, 7, 3, 32),              // collar
            sphere({0, 0, 26.2}, 5.5, 32),               // head
            cylinderY({-2, -5, 27}, 1.2, 2, 16),         // eyes
            cylinderY({2, -5, 27}, 1.2, 2, 16),
            cylinder({0, 0, 30.5}, 0.6, 5, 12),          // antenna
            sphere({0, 0, 36}, 1.5, 16),
            cylinderX({0, 0, 14}, 1.5, 20, 16),          // arms
            sphere({-10.5, 0, 14}, 2.2, 16),
            sphere({10.5, 0, 14}, 2.2, 16),
        });
    });
    return presets;
}

}  // namespace

int main(int argc, char** argv)
{
    // A missing folder argument gives exit status 2; write failures give 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <library folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // An open surface is counted but its files are still written, so every preset is produced; any
    // count above zero makes the exit status 1.
    int failures = 0;
    size_t bytes = 0;
    for (const Preset& preset : library()) {
        // mkpath is called for each preset and succeeds when the folder already exists.
        if (!root.mkpath(preset.folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(preset.folder));
            return 1;
        }
        const QString base = root.filePath(preset.folder + QLatin1Char('/') + preset.base);
        const Mesh mesh = preset.build();
        // isClosed matches edges by exact coordinates, so shells that only touch or overlap still
        // pass when each shell is closed.
        const bool closed = isClosed(mesh);
        if (!closed) {
            std::fprintf(stderr, "%s: not a closed surface\n", qPrintable(base));
            ++failures;
        }
        // Pinched vertices are only reported, on standard output; they do not count as failures.
        if (const int pinched = pinchedVertices(mesh))
            std::printf("%s: %d pinched vertices\n", qPrintable(base), pinched);
        const QImage icon = renderIcon(mesh, preset.colour, 100);
        // Quality 0 asks Qt for the strongest PNG compression.
        if (!icon.save(base + QStringLiteral(".png"), "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s.png\n", qPrintable(base));
            return 1;
        }
        // The picture's size is read back from disk; the STL's size below is computed instead.
        bytes += size_t(QFileInfo(base + QStringLiteral(".png")).size());
        if (!preset.builtIn) {
            if (!writeBinaryStl(mesh, (base + QStringLiteral(".stl")).toStdString(),
                                "Tarvo preset shape")) {
                std::fprintf(stderr, "cannot write %s.stl\n", qPrintable(base));
                return 1;
            }
            // A binary STL is an 80-byte header, a 4-byte triangle count and 50 bytes per
            // triangle, so a 12-triangle box adds 84 + 600 = 684 bytes.
            bytes += 84 + 50 * mesh.triangles.size();
        }
        std::printf("%-28s %6zu triangles%s\n", qPrintable(preset.folder + "/" + preset.base),
                    mesh.triangles.size(), preset.builtIn ? " (picture only)" : "");
    }
    // The total covers every picture and every mesh file written.
    std::printf("%zu bytes\n", bytes);
    return failures ? 1 : 0;
}

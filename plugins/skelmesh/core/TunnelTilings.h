#pragma once

namespace ZEL {
namespace BMesh {
namespace mc33 {

// One tunnel tiling row as the polygoniser uses it: triangles as edge codes
// (0..11 cube edges, 12 the vertex inside the cube).
struct TunnelRow {
    signed char edges[3 * 16];
    int triangleCount = 0;
    // False when the row could not be rebuilt; the cube then takes the
    // tiling without the tunnel, whose contour on the faces is the same.
    bool usable = false;
};

// The published tunnel tilings without the inner vertex (7.4.2, 10.1.2,
// 12.1.2 and 13.5.2) close their tunnel with triangles lying in the cube's
// ambiguous faces. Where the cube across such a face does the same, the two
// sheets coincide and the surface is no longer manifold. Each tunnel (a
// ring of triangles between two contour loops) is rebuilt once through the
// inner vertex: a polygon made of a path along each loop and two rungs
// between the loops is triangulated with chords that cross the cube's
// inside, and the rest of the ring becomes a fan around the inner vertex.
// The contour, orientation and topology stay those of the published row.
//
// The rings of 10.1.2 and 12.1.2 rebuild this way. Those of 7.4.2 and
// 13.5.2 circle a single corner on one side, and every chord from that loop
// to the other lies in a face with one of the loop's edges, so they cannot
// be rebuilt with one inner vertex: they are marked unusable.
struct TunnelTilings {
    TunnelTilings();

    TunnelRow t7_4_2[16];
    TunnelRow t10_1_2[6];
    TunnelRow t12_1_2[24];
    TunnelRow t13_5_2[2][4];
};

// Built on first use.
const TunnelTilings& tunnelTilings();

}  // namespace mc33
}  // namespace BMesh
}  // namespace ZEL

#pragma once

// Lookup tables of Marching Cubes 33 (T. Lewiner, H. Lopes, A. W. Vieira and
// G. Tavares, "Efficient implementation of Marching Cubes' cases with
// topological guarantees", Journal of Graphics Tools 8(2), 2003), in the
// published layout. Source and licence: MarchingCubes33Tables.LICENSE.
//
// Cube corners: 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), 4 (0,0,1),
// 5 (1,0,1), 6 (1,1,1), 7 (0,1,1); corner p sets bit p of the cube's index
// when its value is positive. Edges: 0 (0-1), 1 (1-2), 2 (2-3), 3 (3-0),
// 4 (4-5), 5 (5-6), 6 (6-7), 7 (7-4), 8 (0-4), 9 (1-5), 10 (2-6), 11 (3-7);
// a tiling entry 12 is the extra vertex inside the cube.
//
// cases[index] = {case 0..14, configuration}; tilingN[configuration] lists
// triangles as edge triples. testN hold the faces to test (1..6, a minus sign
// inverts the result; 7 is the interior test) and, last, the reference edge of
// the interior test; subconfig13 maps the six face results of case 13 to its
// sub-case. Names ending in "_" are the tilings seen from the other side.

namespace ZEL {
namespace BMesh {
namespace mc33 {

extern const signed char cases[256][2];
extern const signed char tiling1[16][3];
extern const signed char tiling2[24][6];
extern const signed char tiling3_1[24][6];
extern const signed char tiling3_2[24][12];
extern const signed char tiling4_1[8][6];
extern const signed char tiling4_2[8][18];
extern const signed char tiling5[48][9];
extern const signed char tiling6_1_1[48][9];
extern const signed char tiling6_1_2[48][27];
extern const signed char tiling6_2[48][15];
extern const signed char tiling7_1[16][9];
extern const signed char tiling7_2[16][3][15];
extern const signed char tiling7_3[16][3][27];
extern const signed char tiling7_4_1[16][15];
extern const signed char tiling7_4_2[16][27];
extern const signed char tiling8[6][6];
extern const signed char tiling9[8][12];
extern const signed char tiling10_1_1[6][12];
extern const signed char tiling10_1_1_[6][12];
extern const signed char tiling10_1_2[6][24];
extern const signed char tiling10_2[6][24];
extern const signed char tiling10_2_[6][24];
extern const signed char tiling11[12][12];
extern const signed char tiling12_1_1[24][12];
extern const signed char tiling12_1_1_[24][12];
extern const signed char tiling12_1_2[24][24];
extern const signed char tiling12_2[24][24];
extern const signed char tiling12_2_[24][24];
extern const signed char tiling13_1[2][12];
extern const signed char tiling13_1_[2][12];
extern const signed char tiling13_2[2][6][18];
extern const signed char tiling13_2_[2][6][18];
extern const signed char tiling13_3[2][12][30];
extern const signed char tiling13_3_[2][12][30];
extern const signed char tiling13_4[2][4][36];
extern const signed char tiling13_5_1[2][4][18];
extern const signed char tiling13_5_2[2][4][30];
extern const signed char tiling14[12][12];
extern const signed char test3[24];
extern const signed char test4[8];
extern const signed char test6[48][3];
extern const signed char test7[16][5];
extern const signed char test10[6][3];
extern const signed char test12[24][4];
extern const signed char test13[2][7];
extern const signed char subconfig13[64];

}  // namespace mc33
}  // namespace BMesh
}  // namespace ZEL

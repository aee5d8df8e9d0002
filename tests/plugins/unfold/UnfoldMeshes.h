#pragma once

#include "common/OMesh.h"

// Small meshes for the unfolder tests, every face counter-clockwise seen
// from outside.
namespace UnfoldMeshes {

// The unit square in z = 0 as two triangles (0, 1, 2) and (0, 2, 3).
ZEL::OMesh square();

// An axis-aligned cube of 12 triangles with its lower corner at origin.
ZEL::OMesh cube(double size = 1.0, ZEL::Vec3 origin = ZEL::Vec3(0, 0, 0));

// Two cubes side by side that share nothing.
ZEL::OMesh twoCubes();

// A latitude-longitude sphere: rings x segments, quads split in two.
ZEL::OMesh sphere(int rings, int segments);

// An open strip of n squares in a zigzag of sharp folds.
ZEL::OMesh zigzag(int n);

// A sphere whose vertices are pushed in and out at random by up to
// jitter: sharp edges everywhere, most faces a tied part of their own.
ZEL::OMesh rough(int rings, int segments, double jitter, unsigned seed = 5);

}  // namespace UnfoldMeshes

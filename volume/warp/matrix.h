// The tests and the inverse of a warp's matrix.
#pragma once

#include "vesk/vesk.h"
#include "volume/bounds.h"

namespace vesk {

// The inverse matrix by columns: destination voxel (x, y, z) comes from origin + x perX + y perY + z perZ.
struct InverseAffine3D {
  Position perX, perY, perZ, origin;
};

// Whether the whole diagonal is zero, or rows 1 and 2 are proportional. NaN makes neither so.
bool IsDegenerate(const WarpAffineCoeffs3D& coeffs);

// StatusBadCoeffs if the determinant is too small, or the matrix, its determinant or its inverse is not finite.
VeskStatus InvertAffine3D(const WarpAffineCoeffs3D& coeffs, InverseAffine3D& inverse);

}  // namespace vesk

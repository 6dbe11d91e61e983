#include "volume/warp/matrix.h"

#include <cmath>

#include "image/warp/singular.h"

namespace vesk {
namespace {

constexpr f64 kNegligibleDiagonal = 1e-100;
constexpr f64 kSmallestDeterminant = 1e-10;

bool IsFinite(Position p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

bool IsDegenerate(const WarpAffineCoeffs3D& coeffs) {
  const auto& c = coeffs.c;
  const auto negligible = [&](int i) { return std::abs(c[i][i]) <= kNegligibleDiagonal; };
  const auto proportional = [&](int i, int j) { return ProductsAgree(c[1][i] * c[2][j], c[1][j] * c[2][i]); };
  return (negligible(0) && negligible(1) && negligible(2)) ||
         (proportional(1, 2) && proportional(0, 2) && proportional(0, 1));
}

// By cofactors. The order of the sums is part of the result.
VeskStatus InvertAffine3D(const WarpAffineCoeffs3D& coeffs, InverseAffine3D& inverse) {
  const auto& c = coeffs.c;
  // The determinant of rows i and k in columns j and l.
  const auto minor2 = [&](int i, int k, int j, int l) { return c[i][j] * c[k][l] - c[i][l] * c[k][j]; };
  const auto cofactors = [&](int i, int k) {
    return Position{minor2(i, k, 1, 2), -minor2(i, k, 0, 2), minor2(i, k, 0, 1)};
  };
  // The determinant of columns j, k and the translation, expanded down column j.
  const auto withTranslation = [&](int j, int k) {
    return c[0][j] * minor2(1, 2, k, 3) - c[1][j] * minor2(0, 2, k, 3) + c[2][j] * minor2(0, 1, k, 3);
  };

  const Position first = cofactors(1, 2);
  const f64 determinant = c[0][0] * first.x + c[0][1] * first.y + c[0][2] * first.z;
  if (!std::isfinite(determinant) || std::abs(determinant) < kSmallestDeterminant) return StatusBadCoeffs;

  const f64 r = 1 / determinant;
  const Position translation = {-withTranslation(1, 2), withTranslation(0, 2), -withTranslation(0, 1)};
  inverse = {first * r, cofactors(0, 2) * -r, cofactors(0, 1) * r, translation * r};
  // An entry that is not finite shows in the determinant or, in the last column, in the origin.
  const bool finite =
      IsFinite(inverse.perX) && IsFinite(inverse.perY) && IsFinite(inverse.perZ) && IsFinite(inverse.origin);
  return finite ? StatusOk : StatusBadCoeffs;
}

}  // namespace vesk

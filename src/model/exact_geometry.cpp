#include "model/exact_geometry.h"

#include <gmp.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace exact_geometry_detail {

// ---- Double precision with a bound on the error ----

// A value computed in double precision and a bound on how far the exact value may lie from it.
struct TErr {
  double V = 0, E = 0;
};

// Twice the unit round-off: a rounded result lies within this much of it (relative).
constexpr double kRound = 0x1p-52;

TErr operator+(const TErr& A, const TErr& B) {
  const double V = A.V + B.V;
  return {V, A.E + B.E + kRound * std::fabs(V)};
}
TErr operator-(const TErr& A, const TErr& B) {
  const double V = A.V - B.V;
  return {V, A.E + B.E + kRound * std::fabs(V)};
}
TErr operator*(const TErr& A, const TErr& B) {
  const double V = A.V * B.V;
  double E = std::fabs(A.V) * B.E + std::fabs(B.V) * A.E + A.E * B.E + kRound * std::fabs(V);
  // A product below the normal range loses its absolute precision.
  if (std::fabs(V) < DBL_MIN && A.V != 0 && B.V != 0) E += 0x1p-1074;
  return {V, E};
}

constexpr int kUnknown = 2;

// The sign of the exact value, or kUnknown. The bound is widened for the rounding of the bounds
// themselves; values below 2^-1000 are left to the exact computation (bounds may underflow).
int SignOf(const TErr& A) {
  const double Bound = A.E * (1 + 0x1p-40) + 0x1p-1000;
  if (A.V > Bound) return 1;
  if (A.V < -Bound) return -1;
  if (A.V == 0 && A.E == 0) return 0;
  return kUnknown;
}

// ---- Integers of any size ----

class TBig {
 public:
  TBig() { mpz_init(F); }
  // Integer must hold a whole number.
  explicit TBig(double Integer) { mpz_init_set_d(F, Integer); }
  TBig(const TBig& Other) { mpz_init_set(F, Other.F); }
  TBig(TBig&& Other) noexcept {
    mpz_init(F);
    mpz_swap(F, Other.F);
  }
  TBig& operator=(const TBig& Other) {
    if (this != &Other) mpz_set(F, Other.F);
    return *this;
  }
  TBig& operator=(TBig&& Other) noexcept {
    mpz_swap(F, Other.F);
    return *this;
  }
  ~TBig() { mpz_clear(F); }

  friend TBig operator+(const TBig& A, const TBig& B) {
    TBig R;
    mpz_add(R.F, A.F, B.F);
    return R;
  }
  friend TBig operator-(const TBig& A, const TBig& B) {
    TBig R;
    mpz_sub(R.F, A.F, B.F);
    return R;
  }
  friend TBig operator*(const TBig& A, const TBig& B) {
    TBig R;
    mpz_mul(R.F, A.F, B.F);
    return R;
  }
  int Sign() const { return mpz_sgn(F); }

  mpz_t F;
};

int SignOf(const TBig& A) {
  return A.Sign();
}

// ---- The constructions, for either kind of number ----

template <class N>
struct TVec {
  N X, Y, Z;
};

template <class N>
TVec<N> Sub(const TVec<N>& A, const TVec<N>& B) {
  return {A.X - B.X, A.Y - B.Y, A.Z - B.Z};
}
template <class N>
TVec<N> Add(const TVec<N>& A, const TVec<N>& B) {
  return {A.X + B.X, A.Y + B.Y, A.Z + B.Z};
}
template <class N>
TVec<N> Times(const TVec<N>& A, const N& S) {
  return {A.X * S, A.Y * S, A.Z * S};
}
template <class N>
TVec<N> Cross(const TVec<N>& A, const TVec<N>& B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}
template <class N>
N Dot(const TVec<N>& A, const TVec<N>& B) {
  return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
}

// The plane's points X with Normal . X = Offset.
template <class N>
struct TPlaneOf {
  TVec<N> Normal;
  N Offset;
};

template <class N, class F>
TPlaneOf<N> PlaneOf(const std::array<TAffineVector, 9>& In, size_t First, const F& Of) {
  const TVec<N> R = Of(In[First]), S = Of(In[First + 1]), T = Of(In[First + 2]);
  const TVec<N> Normal = Cross(Sub(S, R), Sub(T, R));
  return {Normal, Dot(Normal, R)};
}

template <class N, class F>
TPlaneOf<N> PlaneOf(const TExactPlane& Plane, const F& Of) {
  const TVec<N> R = Of(Plane.P[0]), S = Of(Plane.P[1]), T = Of(Plane.P[2]);
  const TVec<N> Normal = Cross(Sub(S, R), Sub(T, R));
  return {Normal, Dot(Normal, R)};
}

template <class N>
using THomogeneous = std::array<N, 4>;

template <class N, class F>
THomogeneous<N> HomogeneousOf(TExactPoint::TKind Kind, const std::array<TAffineVector, 9>& In,
                              const F& Of, const N& One) {
  switch (Kind) {
    case TExactPoint::TKind::Input: {
      const TVec<N> P = Of(In[0]);
      return {P.X, P.Y, P.Z, One};
    }
    case TExactPoint::TKind::LinePlane: {
      const TVec<N> A = Of(In[0]), B = Of(In[1]);
      const TPlaneOf<N> Plane = PlaneOf<N>(In, 2, Of);
      const TVec<N> D = Sub(B, A);
      const N Den = Dot(Plane.Normal, D);
      const N Num = Plane.Offset - Dot(Plane.Normal, A);
      const TVec<N> P = Add(Times(A, Den), Times(D, Num));
      return {P.X, P.Y, P.Z, Den};
    }
    case TExactPoint::TKind::ThreePlanes:
      break;
  }
  const TPlaneOf<N> A = PlaneOf<N>(In, 0, Of), B = PlaneOf<N>(In, 3, Of), C = PlaneOf<N>(In, 6, Of);
  const TVec<N> BC = Cross(B.Normal, C.Normal), CA = Cross(C.Normal, A.Normal),
                AB = Cross(A.Normal, B.Normal);
  const TVec<N> P = Add(Add(Times(BC, A.Offset), Times(CA, B.Offset)), Times(AB, C.Offset));
  return {P.X, P.Y, P.Z, Dot(A.Normal, BC)};
}

TVec<TErr> ErrVec(const TAffineVector& P) {
  return {{P[0], 0}, {P[1], 0}, {P[2], 0}};
}

// How many of Inputs() make the point.
size_t InputCount(const TExactPoint& P) {
  switch (P.Kind()) {
    case TExactPoint::TKind::Input:
      return 1;
    case TExactPoint::TKind::LinePlane:
      return 5;
    case TExactPoint::TKind::ThreePlanes:
      break;
  }
  return 9;
}

// The input points scaled by one power of two that makes every coordinate a whole number: the
// signs of the tests do not change with the scale.
class TScale {
 public:
  void Add(const TAffineVector& P) {
    for (const float c : P) {
      if (c == 0 || !std::isfinite(c)) continue;
      int Exponent = 0;
      std::frexp(double{c}, &Exponent);
      // c = m 2^Exponent with 24 bits of m: c 2^(24 - Exponent) is whole.
      FShift = std::max(FShift, 24 - Exponent);
    }
  }
  void Add(const TExactPlane& Plane) {
    for (const TAffineVector& P : Plane.P) Add(P);
  }
  void Add(const TExactPoint& P) {
    for (size_t i = 0; i < InputCount(P); ++i) Add(P.Inputs()[i]);
  }
  int Shift() const { return FShift == INT_MIN ? 0 : FShift; }
  TVec<TBig> operator()(const TAffineVector& P) const {
    const int s = Shift();
    return {TBig(std::ldexp(double{P[0]}, s)), TBig(std::ldexp(double{P[1]}, s)),
            TBig(std::ldexp(double{P[2]}, s))};
  }

 private:
  int FShift = INT_MIN;
};

THomogeneous<TBig> BigOf(const TExactPoint& P, const TScale& Scale) {
  return HomogeneousOf<TBig>(P.Kind(), P.Inputs(), Scale, TBig(1.0));
}

THomogeneous<TErr> ErrPoint(const TExactPoint& P) {
  const auto& V = P.Value();
  const auto& E = P.Error();
  return {TErr{V[0], E[0]}, TErr{V[1], E[1]}, TErr{V[2], E[2]}, TErr{V[3], E[3]}};
}

// ---- The tests, for either kind of number; kUnknown when the error bounds cannot tell ----

template <class N>
int Product(std::initializer_list<N> Factors) {
  int Sign = 1;
  for (const N& F : Factors) {
    const int s = SignOf(F);
    if (s == kUnknown) return kUnknown;
    Sign *= s;
  }
  return Sign;
}

template <class N>
int Orient3dOf(const TPlaneOf<N>& Plane, const THomogeneous<N>& X) {
  const N Value = Dot(Plane.Normal, TVec<N>{X[0], X[1], X[2]}) - Plane.Offset * X[3];
  return Product<N>({Value, X[3]});
}

template <class N>
int Orient2dOf(const THomogeneous<N>& A, const THomogeneous<N>& B, const THomogeneous<N>& C,
               int Axis) {
  const size_t i = static_cast<size_t>((Axis + 1) % 3), j = static_cast<size_t>((Axis + 2) % 3);
  const N Det = A[i] * (B[j] * C[3] - C[j] * B[3]) - B[i] * (A[j] * C[3] - C[j] * A[3]) +
                C[i] * (A[j] * B[3] - B[j] * A[3]);
  return Product<N>({Det, A[3], B[3], C[3]});
}

template <class N>
int CompareOf(const THomogeneous<N>& A, const THomogeneous<N>& B, int Axis) {
  const size_t k = static_cast<size_t>(Axis);
  return Product<N>({A[k] * B[3] - B[k] * A[3], A[3], B[3]});
}

}  // namespace exact_geometry_detail

using namespace exact_geometry_detail;

TExactPoint TExactPoint::Input(const TAffineVector& P) {
  TExactPoint R;
  R.FKind = TKind::Input;
  R.FIn[0] = P;
  R.Cache();
  return R;
}

TExactPoint TExactPoint::LinePlane(const TAffineVector& A, const TAffineVector& B,
                                   const TExactPlane& Plane) {
  TExactPoint R;
  R.FKind = TKind::LinePlane;
  // The line by its lower point first: the crossing seen from both triangles along an edge is
  // made of the same inputs, and the tests know it for the same point without computing.
  const bool Swap = std::lexicographical_compare(B.begin(), B.end(), A.begin(), A.end());
  R.FIn[0] = Swap ? B : A;
  R.FIn[1] = Swap ? A : B;
  for (size_t k = 0; k < 3; ++k) R.FIn[2 + k] = Plane.P[k];
  R.Cache();
  return R;
}

TExactPoint TExactPoint::ThreePlanes(const TExactPlane& A, const TExactPlane& B,
                                     const TExactPlane& C) {
  TExactPoint R;
  R.FKind = TKind::ThreePlanes;
  for (size_t k = 0; k < 3; ++k) {
    R.FIn[k] = A.P[k];
    R.FIn[3 + k] = B.P[k];
    R.FIn[6 + k] = C.P[k];
  }
  R.Cache();
  return R;
}

void TExactPoint::Cache() {
  const THomogeneous<TErr> H = HomogeneousOf<TErr>(FKind, FIn, ErrVec, TErr{1, 0});
  for (size_t k = 0; k < 4; ++k) {
    FValue[k] = H[k].V;
    FError[k] = H[k].E;
  }
}

std::array<double, 3> TExactPoint::Approx() const {
  return {FValue[0] / FValue[3], FValue[1] / FValue[3], FValue[2] / FValue[3]};
}

double TExactPoint::ApproxError() const {
  const double W = std::fabs(FValue[3]);
  if (!(W > 2 * FError[3])) return std::numeric_limits<double>::infinity();
  double Most = 0;
  for (size_t k = 0; k < 3; ++k) {
    const double x = std::fabs(FValue[k] / FValue[3]);
    // |(V + e) / (W + f) - V / W| <= (|e| + |V / W| |f|) / (W - |f|), and the division's rounding.
    Most = std::max(Most, (FError[k] + x * FError[3]) / (W - FError[3]) + x * 0x1p-50);
  }
  return std::isfinite(Most) ? Most * 1.01 : std::numeric_limits<double>::infinity();
}

TAffineVector TExactPoint::Rounded() const {
  if (FKind == TKind::Input) return FIn[0];
  const std::array<double, 3> A = Approx();
  const double Error = ApproxError();
  TAffineVector R;
  bool Sure = true;
  for (size_t k = 0; k < 3; ++k) {
    R[k] = static_cast<float>(A[k]);
    // Off by less than a thousandth of a float's step: the float is the nearest or the next.
    if (!(Error <= std::fabs(A[k]) * 0x1p-34)) Sure = false;
  }
  if (Sure) return R;
  TScale Scale;
  Scale.Add(*this);
  const THomogeneous<TBig> H = BigOf(*this, Scale);
  if (H[3].Sign() == 0) return R;
  mpq_t q;
  mpq_init(q);
  for (size_t k = 0; k < 3; ++k) {
    mpq_set_num(q, H[k].F);
    mpq_set_den(q, H[3].F);
    mpq_canonicalize(q);
    R[k] = static_cast<float>(std::ldexp(mpq_get_d(q), -Scale.Shift()));
  }
  mpq_clear(q);
  return R;
}

namespace exact_geometry_detail {

// Made the same way of the same input points: the same point, whatever its error bounds say.
bool SameMaking(const TExactPoint& A, const TExactPoint& B) {
  if (A.Kind() != B.Kind()) return false;
  for (size_t i = 0; i < InputCount(A); ++i)
    if (A.Inputs()[i] != B.Inputs()[i]) return false;
  return true;
}

}  // namespace exact_geometry_detail

int Orient3d(const TExactPlane& Plane, const TExactPoint& X) {
  const int s = Orient3dOf(PlaneOf<TErr>(Plane, ErrVec), ErrPoint(X));
  if (s != kUnknown) return s;
  TScale Scale;
  Scale.Add(Plane);
  Scale.Add(X);
  return Orient3dOf(PlaneOf<TBig>(Plane, Scale), BigOf(X, Scale));
}

int Orient2d(const TExactPoint& A, const TExactPoint& B, const TExactPoint& C, int Axis) {
  const int s = Orient2dOf(ErrPoint(A), ErrPoint(B), ErrPoint(C), Axis);
  if (s != kUnknown) return s;
  if (SameMaking(A, B) || SameMaking(B, C) || SameMaking(A, C)) return 0;
  TScale Scale;
  Scale.Add(A);
  Scale.Add(B);
  Scale.Add(C);
  return Orient2dOf(BigOf(A, Scale), BigOf(B, Scale), BigOf(C, Scale), Axis);
}

int CompareCoordinate(const TExactPoint& A, const TExactPoint& B, int Axis) {
  const int s = CompareOf(ErrPoint(A), ErrPoint(B), Axis);
  if (s != kUnknown) return s;
  if (SameMaking(A, B)) return 0;
  TScale Scale;
  Scale.Add(A);
  Scale.Add(B);
  return CompareOf(BigOf(A, Scale), BigOf(B, Scale), Axis);
}

bool SamePlace(const TExactPoint& A, const TExactPoint& B) {
  for (int k = 0; k < 3; ++k)
    if (CompareCoordinate(A, B, k) != 0) return false;
  return true;
}

int NormalSign(const TExactPlane& Plane, int Axis) {
  const auto Component = [Axis](const auto& Normal) {
    return Axis == 0 ? Normal.X : Axis == 1 ? Normal.Y : Normal.Z;
  };
  const int s = SignOf(Component(PlaneOf<TErr>(Plane, ErrVec).Normal));
  if (s != kUnknown) return s;
  TScale Scale;
  Scale.Add(Plane);
  return SignOf(Component(PlaneOf<TBig>(Plane, Scale).Normal));
}

bool IsFlat(const TExactPlane& Plane) {
  for (const TAffineVector& P : Plane.P)
    for (const float c : P)
      if (!std::isfinite(c)) return true;
  for (int k = 0; k < 3; ++k)
    if (NormalSign(Plane, k) != 0) return false;
  return true;
}

namespace exact_geometry_detail {

// Which side of the plane the input point lies on.
int SideOf(const TExactPlane& Plane, const TAffineVector& P) {
  const THomogeneous<TErr> H{TErr{P[0], 0}, TErr{P[1], 0}, TErr{P[2], 0}, TErr{1, 0}};
  const int s = Orient3dOf(PlaneOf<TErr>(Plane, ErrVec), H);
  if (s != kUnknown) return s;
  return Orient3d(Plane, TExactPoint::Input(P));
}

// The points of triangle Tri on the plane of the other, seen from Tri: its corners on it, and
// where its edges cross it. At most two when Tri does not lie in the plane.
int PointsOnPlane(const TExactPlane& Tri, const std::array<int, 3>& Side, const TExactPlane& Plane,
                  std::array<TCrossingEnd, 3>& Out) {
  int n = 0;
  for (int i = 0; i < 3; ++i)
    if (Side[static_cast<size_t>(i)] == 0) {
      Out[static_cast<size_t>(n)].Corner = static_cast<int8_t>(i);
      Out[static_cast<size_t>(n++)].Point = TExactPoint::Input(Tri.P[static_cast<size_t>(i)]);
    }
  for (int e = 0; e < 3; ++e) {
    const size_t i = static_cast<size_t>(e), j = static_cast<size_t>((e + 1) % 3);
    if (Side[i] * Side[j] >= 0) continue;
    Out[static_cast<size_t>(n)].Edge = static_cast<int8_t>(e);
    Out[static_cast<size_t>(n++)].Point = TExactPoint::LinePlane(Tri.P[i], Tri.P[j], Plane);
  }
  return n;
}

}  // namespace exact_geometry_detail

bool CrossTriangles(const TExactPlane& T, const TExactPlane& S, std::array<TCrossingEnd, 2>& Ends) {
  std::array<int, 3> OfT, OfS;
  int TZero = 0, TAbove = 0, TBelow = 0;
  for (size_t i = 0; i < 3; ++i) {
    OfT[i] = SideOf(S, T.P[i]);
    TZero += OfT[i] == 0;
    TAbove += OfT[i] > 0;
    TBelow += OfT[i] < 0;
  }
  // Apart, in one plane, or along an edge of T.
  if (TAbove == 3 || TBelow == 3 || TZero >= 2) return false;
  int SAbove = 0, SBelow = 0;
  for (size_t i = 0; i < 3; ++i) {
    OfS[i] = SideOf(T, S.P[i]);
    SAbove += OfS[i] > 0;
    SBelow += OfS[i] < 0;
  }
  if (SAbove == 3 || SBelow == 3) return false;
  std::array<TCrossingEnd, 3> A, B;
  // Both lie along the line where the planes meet; a triangle touching it at one point meets
  // the other there at most.
  if (PointsOnPlane(T, OfT, S, A) != 2 || PointsOnPlane(S, OfS, T, B) != 2) return false;
  // S's corners and edges are not T's: an end of S's part strictly inside T's lies inside T.
  for (TCrossingEnd& End : B) End.Corner = End.Edge = -1;
  // Along an axis on which the line's points differ.
  int Axis = 0;
  {
    const std::array<double, 3> P = A[0].Point.Approx(), Q = A[1].Point.Approx();
    std::array<int, 3> Order{0, 1, 2};
    std::sort(Order.begin(), Order.end(), [&](int a, int b) {
      return std::fabs(P[static_cast<size_t>(a)] - Q[static_cast<size_t>(a)]) >
             std::fabs(P[static_cast<size_t>(b)] - Q[static_cast<size_t>(b)]);
    });
    Axis = -1;
    for (const int k : Order)
      if (CompareCoordinate(A[0].Point, A[1].Point, k) != 0) {
        Axis = k;
        break;
      }
    if (Axis < 0) return false;
  }
  if (CompareCoordinate(A[0].Point, A[1].Point, Axis) > 0) std::swap(A[0], A[1]);
  const int BOrder = CompareCoordinate(B[0].Point, B[1].Point, Axis);
  if (BOrder == 0) return false;
  if (BOrder > 0) std::swap(B[0], B[1]);
  // The overlap; where an end of S's part is an end of T's, T's end (a corner or a point on an
  // edge of T) stands for it.
  Ends[0] = CompareCoordinate(B[0].Point, A[0].Point, Axis) > 0 ? B[0] : A[0];
  Ends[1] = CompareCoordinate(B[1].Point, A[1].Point, Axis) < 0 ? B[1] : A[1];
  return CompareCoordinate(Ends[0].Point, Ends[1].Point, Axis) < 0;
}

namespace exact_geometry_detail {

// The mean of three points: each one's coordinates over the product of all three W.
template <class N>
THomogeneous<N> MeanOf(const THomogeneous<N>& A, const THomogeneous<N>& B, const THomogeneous<N>& C,
                       const N& Three) {
  const N BC = B[3] * C[3], AC = A[3] * C[3], AB = A[3] * B[3];
  THomogeneous<N> R;
  for (size_t k = 0; k < 3; ++k) R[k] = A[k] * BC + B[k] * AC + C[k] * AB;
  R[3] = Three * A[3] * BC;
  return R;
}

// TRayCrossing's values, and kNotSure when the error bounds cannot tell.
constexpr int kRayMiss = static_cast<int>(TRayCrossing::Miss),
              kRayLeaves = static_cast<int>(TRayCrossing::Leaves),
              kRayEnters = static_cast<int>(TRayCrossing::Enters),
              kRayAtStart = static_cast<int>(TRayCrossing::AtStart),
              kRayUnclear = static_cast<int>(TRayCrossing::Unclear), kNotSure = 99;

template <class N>
int RayCrossingOf(const THomogeneous<N>& Q, const TVec<N>& D, const std::array<TVec<N>, 3>& S) {
  const TVec<N> Normal = Cross(Sub(S[1], S[0]), Sub(S[2], S[0]));
  const int Facing = SignOf(Dot(Normal, D));
  const TVec<N> At{Q[0], Q[1], Q[2]};
  // The side of S's plane the start lies on.
  const int Off = Product<N>({Dot(Normal, At) - Dot(Normal, S[0]) * Q[3], Q[3]});
  if (Facing == kUnknown || Off == kUnknown) return kNotSure;
  if (Facing == 0) return Off == 0 ? kRayUnclear : kRayMiss;
  // S's plane lies behind the start.
  if (Off == Facing) return kRayMiss;
  // The line passes inside S when it turns the same way about each of S's edges (seen from the
  // start, the common factor W * W taken out).
  std::array<TVec<N>, 3> From;
  for (size_t k = 0; k < 3; ++k) From[k] = Sub(Times(S[k], Q[3]), At);
  int Above = 0, Below = 0, On = 0;
  bool Sure = true;
  for (size_t k = 0; k < 3; ++k) {
    const int s = SignOf(Dot(Cross(From[k], From[(k + 1) % 3]), D));
    if (s == kUnknown)
      Sure = false;
    else
      ++(s > 0 ? Above : s < 0 ? Below : On);
    if (Above && Below) return kRayMiss;
  }
  if (!Sure) return kNotSure;
  if (Off == 0) return kRayAtStart;
  if (On > 0) return kRayUnclear;
  return Facing > 0 ? kRayLeaves : kRayEnters;
}

}  // namespace exact_geometry_detail

TCentroidRay::TCentroidRay(const std::array<TExactPoint, 3>& Corners,
                           const TAffineVector& Direction)
    : FCorners(Corners), FDirection(Direction) {
  const THomogeneous<TErr> Q =
      MeanOf(ErrPoint(Corners[0]), ErrPoint(Corners[1]), ErrPoint(Corners[2]), TErr{3, 0});
  for (size_t k = 0; k < 4; ++k) {
    FValue[k] = Q[k].V;
    FError[k] = Q[k].E;
  }
}

TRayCrossing TCentroidRay::Cross(const TExactPlane& S) const {
  THomogeneous<TErr> Q;
  for (size_t k = 0; k < 4; ++k) Q[k] = {FValue[k], FError[k]};
  int r = RayCrossingOf(Q, ErrVec(FDirection), {ErrVec(S.P[0]), ErrVec(S.P[1]), ErrVec(S.P[2])});
  if (r == kNotSure) {
    TScale Scale;
    for (const TExactPoint& P : FCorners) Scale.Add(P);
    Scale.Add(S);
    Scale.Add(FDirection);
    const THomogeneous<TBig> Big = MeanOf(BigOf(FCorners[0], Scale), BigOf(FCorners[1], Scale),
                                          BigOf(FCorners[2], Scale), TBig(3.0));
    r = RayCrossingOf(Big, Scale(FDirection), {Scale(S.P[0]), Scale(S.P[1]), Scale(S.P[2])});
  }
  return static_cast<TRayCrossing>(r);
}

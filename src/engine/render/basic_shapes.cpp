/*
 * Draws simple solids through immediate-mode OpenGL and GLU, and finds where a ray meets them. A
 * world ray enters through RayCastIntersect, is moved into the solid's own space, handed to that
 * solid's LocalRayCast, and the hit is carried back to the world. The round solids build their
 * tests from shared helpers: one solves the quadratic, others test a disc or a tapering side, and
 * Closer keeps the nearest candidate. Each BuildList uses the same axes and centring as the
 * matching ray test, so a change to the shape of one must be made in the other as well.
 */
#include "engine/render/basic_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/gl_headers.h"
#include "engine/vector_geometry.h"

namespace {

// Created on the first call and then shared by the whole program, so a caller that changes its
// options changes them for every other user, and none may delete it.
GLUquadric* Quadric() {
  // A quadric holds only drawing options, no GL names, so one serves every context.
  static GLUquadric* Q = [] {
    GLUquadric* N = gluNewQuadric();
    gluQuadricNormals(N, GLU_SMOOTH);
    gluQuadricTexture(N, GL_TRUE);
    return N;
  }();
  return Q;
}

// Bounds a subdivision count from both ends: with a minimum of 3, a setting of 0 gives 3 and a
// setting of 1000 gives 256. This keeps the divisions by the count in the strip loops away from
// zero.
int32_t Segments(int32_t N, int32_t Min) {
  return std::clamp(N, Min, 256);
}

constexpr float kPi = 3.14159265358979f;

// The smaller root of a t^2 + b t + c = 0 that is at least 0 and passes Accept, else the
// larger one; false when neither does.
template <class TAccept>
bool NearestRoot(float A, float B, float C, float& T, TAccept Accept) {
  float Roots[2];
  int N = 0;
  // Without a quadratic term the equation is linear, as for a ray parallel to a cone's slanted
  // side. If the linear term vanishes too, as for a ray along a cylinder's axis, the side gives no
  // hit and only the caps can.
  if (std::fabs(A) < 1e-12f) {
    if (std::fabs(B) < 1e-12f) return false;
    Roots[N++] = -C / B;
  } else {
    const float D = B * B - 4 * A * C;
    // Written as a negated comparison so that a NaN discriminant is rejected along with a negative
    // one.
    if (!(D >= 0)) return false;
    const float Q = std::sqrt(D);
    Roots[0] = (-B - Q) / (2 * A);
    Roots[1] = (-B + Q) / (2 * A);
    // A is negative for rays steeper than a cone's side, and dividing by it reverses the order of
    // the roots, so they are sorted before the nearer one is tried.
    if (Roots[0] > Roots[1]) std::swap(Roots[0], Roots[1]);
    N = 2;
  }
  for (int K = 0; K < N; ++K)
    if (Roots[K] >= 0 && Accept(Roots[K])) {
      T = Roots[K];
      return true;
    }
  return false;
}

TAffineVector At(const TAffineVector& S, const TAffineVector& V, float T) {
  return VectorCombine(S, V, 1, T);
}

// Keeps the nearer of two candidate hits.
void Closer(bool Found, float T, const TAffineVector& N, bool& Any, float& BestT,
            TAffineVector& BestN) {
  // The strict comparison keeps the earlier candidate on a tie, so at a rim the side, which is
  // tested first, wins over the cap.
  if (Found && (!Any || T < BestT)) {
    Any = true;
    BestT = T;
    BestN = N;
  }
}

// A disc of radius R in the plane Axis = Level, facing Side (+1 or -1) along that axis.
bool DiscHit(const TAffineVector& S, const TAffineVector& V, int Axis, float Level, float R,
             float Side, float& T, TAffineVector& N) {
  if (std::fabs(V[Axis]) < 1e-12f) return false;
  // T is written before the radius test and so may change even when the result is false. Callers
  // therefore pass a scratch variable and let Closer copy it on success.
  T = (Level - S[Axis]) / V[Axis];
  if (!(T >= 0)) return false;
  const TAffineVector P = At(S, V, T);
  float D2 = 0;
  for (int K = 0; K < 3; ++K)
    if (K != Axis) D2 += P[K] * P[K];
  if (D2 > R * R) return false;
  N = {0, 0, 0};
  // The normal follows Side whichever way the ray comes, so a disc struck from behind still
  // reports its outward direction.
  N[Axis] = Side;
  return true;
}

// The side of a cut cone along Axis from Level -H/2 (radius R0) to +H/2 (radius R1).
bool TaperHit(const TAffineVector& S, const TAffineVector& V, int Axis, float H, float R0, float R1,
              float& T, TAffineVector& N) {
  if (!(H > 0)) return false;
  // The two axes across the solid: for Axis 1 they are 2 and 0, for Axis 2 they are 0 and 1.
  const int U = (Axis + 1) % 3, W = (Axis + 2) % 3;
  const float Mid = (R0 + R1) / 2, Slope = (R1 - R0) / H;
  // Radius at level y: Mid + Slope y.
  const float E = Mid + Slope * S[Axis];
  const float Dv = Slope * V[Axis];
  // Coefficients of (distance from axis)^2 = (radius at that height)^2 along the ray. For a
  // cylinder of radius 0.5 and height 1, a ray from (0, 0, 2) along (0, 0, -1) gives A = 1, B =
  // -4, C = 3.75, hence roots 1.5 and 2.5, and the hit is at T = 1.5.
  const float A = V[U] * V[U] + V[W] * V[W] - Dv * Dv;
  const float B = 2 * (S[U] * V[U] + S[W] * V[W] - E * Dv);
  const float C = S[U] * S[U] + S[W] * S[W] - E * E;
  // The equation describes an endless double cone, since squaring loses the sign of the radius.
  // Only roots within the solid's height and with a radius of at least 0 belong to the side.
  const auto Inside = [&](float t) {
    const float Y = S[Axis] + t * V[Axis];
    return std::fabs(Y) <= H / 2 && Mid + Slope * Y >= 0;
  };
  if (!NearestRoot(A, B, C, T, Inside)) return false;
  const TAffineVector P = At(S, V, T);
  N = {0, 0, 0};
  N[U] = P[U];
  N[W] = P[W];
  // The axial part tilts the normal against the slope. With radii 0.5 and 0 over height 1 the
  // slope is -0.5, so halfway up, at radius 0.25, it is +0.125 and the normal leans towards the
  // apex.
  N[Axis] = -Slope * (Mid + Slope * P[Axis]);
  N = VectorNormalize(N);
  return true;
}

}  // namespace

// Vector need not be of unit length, because the hit is built from S, V and T in local space and
// then transformed by M. Hit is filled in before the final finiteness test, so its contents count
// only when the result is true.
bool TGLBasicShape::RayCastIntersect(const TAffineVector& Start, const TAffineVector& Vector,
                                     TShapeRayHit& Hit) const {
  if (VectorIsNull(Vector)) return false;
  TMatrix M = AbsoluteMatrix();
  TMatrix Inv = M;
  if (!InvertMatrix(Inv)) return false;
  const TAffineVector S = VectorTransform(Start, Inv);
  const TAffineVector V = VectorRotate(Vector, Inv);
  float T = 0;
  TAffineVector N{0, 0, 0};
  if (!LocalRayCast(S, V, T, N)) return false;
  Hit.Point = VectorTransform(At(S, V, T), M);
  // Normals go by the inverse transpose, so that scaled solids keep them perpendicular.
  TAffineVector W;
  // Points are row vectors multiplied by M, so the inverse transpose amounts to multiplying the
  // rows of Inv by N. Using M itself would tilt normals under uneven scaling.
  for (int J = 0; J < 3; ++J) W[J] = Inv[J][0] * N[0] + Inv[J][1] * N[1] + Inv[J][2] * N[2];
  Hit.Normal = VectorNormalize(W);
  return std::isfinite(Hit.Point[0]) && std::isfinite(Hit.Point[1]) && std::isfinite(Hit.Point[2]);
}

// The cast decides which objects can be hit: TGLIcosahedron derives directly from TGLSceneObject,
// so it gives false here.
bool BasicShapeRayCast(const TGLBaseSceneObject& Object, const TAffineVector& Start,
                       const TAffineVector& Vector, TShapeRayHit& Hit) {
  const auto* Shape = dynamic_cast<const TGLBasicShape*>(&Object);
  return Shape != nullptr && Shape->RayCastIntersect(Start, Vector, Hit);
}

// The plane can be hit from both sides, but the normal is +Z either way. A ray running parallel to
// the plane misses, even when it lies within it.
bool TGLPlane::LocalRayCast(const TAffineVector& S, const TAffineVector& V, float& T,
                            TAffineVector& N) const {
  if (std::fabs(V[2]) < 1e-12f) return false;
  T = -S[2] / V[2];
  if (!(T >= 0)) return false;
  const TAffineVector P = At(S, V, T);
  if (std::fabs(P[0]) > Width / 2 || std::fabs(P[1]) > Height / 2) return false;
  N = {0, 0, 1};
  return true;
}

bool TGLSphere::LocalRayCast(const TAffineVector& S, const TAffineVector& V, float& T,
                             TAffineVector& N) const {
  // Latitude limits become limits on height divided by radius, so the band test needs no arcsine
  // per root. A top of 30 degrees, for example, accepts heights up to half the radius.
  const float SinTop = std::sin(std::clamp(Top, -90.0f, 90.0f) * kDegToRad);
  const float SinBottom = std::sin(std::clamp(Bottom, -90.0f, 90.0f) * kDegToRad);
  const auto InBand = [&](float t) {
    // If the nearer root falls in the cut-away part, NearestRoot goes on to the farther one, so a
    // ray entering through the opening hits the inside of the shell. The small tolerance keeps
    // hits at the poles of a whole sphere from being lost to rounding.
    const float Y = (S[1] + t * V[1]) / Radius;
    return Y <= SinTop + 1e-6f && Y >= SinBottom - 1e-6f;
  };
  if (!(Radius > 0)) return false;
  if (!NearestRoot(VectorDotProduct(V, V), 2 * VectorDotProduct(S, V),
                   VectorDotProduct(S, S) - Radius * Radius, T, InBand))
    return false;
  N = VectorNormalize(At(S, V, T));
  return true;
}

// Slab method: each axis gives the interval of T between its two faces, and the ray is in the box
// where all three overlap. Near is the latest entry and Far the earliest exit.
bool TGLCube::LocalRayCast(const TAffineVector& S, const TAffineVector& V, float& T,
                           TAffineVector& N) const {
  const float Half[3] = {CubeWidth / 2, CubeHeight / 2, CubeDepth / 2};
  float Near = -std::numeric_limits<float>::infinity();
  float Far = std::numeric_limits<float>::infinity();
  int NearAxis = -1;
  float NearSide = 0;
  for (int K = 0; K < 3; ++K) {
    if (std::fabs(V[K]) < 1e-12f) {
      // A ray parallel to this pair of faces never crosses them, so it either misses outright or
      // is left unrestricted by this axis.
      if (std::fabs(S[K]) > Half[K]) return false;
      continue;
    }
    float T1 = (-Half[K] - S[K]) / V[K], T2 = (Half[K] - S[K]) / V[K];
    float Side = -1;
    // T1 starts as the negative face; a swap means the ray reaches the positive face first. For a
    // unit cube and a ray from (0, 0, 2) along (0, 0, -1), the Z times 2.5 and 1.5 are swapped,
    // giving T = 1.5 and normal +Z.
    if (T1 > T2) {
      std::swap(T1, T2);
      Side = 1;
    }
    if (T1 > Near) {
      Near = T1;
      NearAxis = K;
      NearSide = Side;
    }
    Far = std::min(Far, T2);
  }
  // Rejects intervals that do not overlap, a box wholly behind the start, and a direction too
  // small on all three axes to have set NearAxis.
  if (!(Near <= Far) || Far < 0 || NearAxis < 0) return false;
  N = {0, 0, 0};
  if (Near >= 0) {
    T = Near;
    N[NearAxis] = NearSide;
    return true;
  }
  // Started inside: the exit face.
  T = Far;
  for (int K = 0; K < 3; ++K)
    if (std::fabs(V[K]) >= 1e-12f) {
      // Recomputes each axis's exit time to find which face produced Far. At an edge or corner
      // several match and the first axis is taken, so the normal stays along a single axis.
      const float TK = ((V[K] > 0 ? Half[K] : -Half[K]) - S[K]) / V[K];
      if (std::fabs(TK - Far) <= 1e-6f * std::max(1.0f, std::fabs(Far))) {
        N[K] = V[K] > 0 ? 1.0f : -1.0f;
        break;
      }
    }
  return true;
}

bool TGLCone::LocalRayCast(const TAffineVector& S, const TAffineVector& V, float& T,
                           TAffineVector& N) const {
  bool Any = false;
  float T1 = 0;
  TAffineVector N1;
  {
    // A cone is a taper whose upper radius is 0. T and N serve as the best hit so far, while T1
    // and N1 hold each new candidate.
    const bool Found = TaperHit(S, V, 2, Height, BottomRadius, 0, T1, N1);
    Closer(Found, T1, N1, Any, T, N);
  }
  if (Bottom) {
    const bool Found = DiscHit(S, V, 2, -Height / 2, BottomRadius, -1, T1, N1);
    Closer(Found, T1, N1, Any, T, N);
  }
  return Any;
}

bool TGLCylinder::LocalRayCast(const TAffineVector& S, const TAffineVector& V, float& T,
                               TAffineVector& N) const {
  bool Any = false;
  float T1 = 0;
  TAffineVector N1;
  {
    const bool Found = TaperHit(S, V, 1, Height, BottomRadius, TopRadius, T1, N1);
    Closer(Found, T1, N1, Any, T, N);
  }
  if (TopCap) {
    const bool Found = DiscHit(S, V, 1, Height / 2, TopRadius, 1, T1, N1);
    Closer(Found, T1, N1, Any, T, N);
  }
  if (BottomCap) {
    const bool Found = DiscHit(S, V, 1, -Height / 2, BottomRadius, -1, T1, N1);
    Closer(Found, T1, N1, Any, T, N);
  }
  return Any;
}

bool TGLTorus::LocalRayCast(const TAffineVector& S, const TAffineVector& V, float& T,
                            TAffineVector& N) const {
  const float R = MajorRadius, Rt = MinorRadius;
  if (!(Rt > 0) || !(R >= 0)) return false;
  // Inside where F < 0. The ray is walked in steps finer than the tube through the torus's
  // bounding sphere, and the first sign change is narrowed by bisection.
  const auto F = [&](float t) {
    // F is the torus's implicit quartic, (|P|^2 + R^2 - Rt^2)^2 - 4 R^2 (x^2 + y^2). Only its sign
    // is used, so no quartic has to be solved.
    const TAffineVector P = At(S, V, t);
    const float Q = VectorDotProduct(P, P) + R * R - Rt * Rt;
    return Q * Q - 4 * R * R * (P[0] * P[0] + P[1] * P[1]);
  };
  const float VV = VectorDotProduct(V, V);
  const float Bound = R + Rt;
  // The ray's parameter range inside the bounding sphere.
  const float B = VectorDotProduct(S, V), C = VectorDotProduct(S, S) - Bound * Bound;
  const float D = B * B - VV * C;
  if (!(D >= 0) || !(VV > 0)) return false;
  const float Q = std::sqrt(D);
  // A start inside the bounding sphere begins the walk at 0 rather than behind the ray's origin.
  float T0 = std::max(0.0f, (-B - Q) / VV);
  const float T1 = (-B + Q) / VV;
  if (T1 < T0) return false;
  // Each step covers a quarter of the tube radius in distance, and dividing by the length of V
  // turns that into units of T. With the default radii the longest chord is 1 and a step 0.025, so
  // about 41 steps are walked.
  const float Step = Rt / 4 / std::sqrt(VV);
  const int Steps = static_cast<int>(std::min(100000.0f, std::ceil((T1 - T0) / Step))) + 1;
  const float Dt = (T1 - T0) / static_cast<float>(Steps);
  float Prev = F(T0);
  if (Prev <= 0) {
    // The start point is inside the tube.
    T = T0;
  } else {
    bool Found = false;
    for (int K = 1; K <= Steps && !Found; ++K) {
      const float Tk = T0 + Dt * static_cast<float>(K);
      const float Fk = F(Tk);
      if (Fk <= 0) {
        // Lo stays outside the tube and Hi inside or on it through all the halvings, so Hi is a
        // point that satisfies the inside test.
        float Lo = Tk - Dt, Hi = Tk;
        for (int I = 0; I < 40; ++I) {
          const float Mid = (Lo + Hi) / 2;
          (F(Mid) > 0 ? Lo : Hi) = Mid;
        }
        T = Hi;
        Found = true;
      }
      Prev = Fk;
    }
    if (!Found) return false;
  }
  const TAffineVector P = At(S, V, T);
  // Ring becomes the point of the centre circle nearest the hit, and the normal points from there
  // to the hit. On the Z axis every point of the circle is equally near, so one is picked to avoid
  // dividing by zero.
  TAffineVector Ring{P[0], P[1], 0};
  const float L = VectorLength(Ring);
  Ring = L > 1e-12f ? VectorScale(Ring, R / L) : TAffineVector{R, 0, 0};
  N = VectorNormalize(VectorSubtract(P, Ring));
  return true;
}

void TGLPlane::BuildList(TGLRenderContextInfo&) {
  const float W = Width / 2, H = Height / 2;
  // The corners run counter-clockwise seen from +Z, in agreement with the normal.
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glTexCoord2f(0, 0);
  glVertex3f(-W, -H, 0);
  glTexCoord2f(XTiles, 0);
  glVertex3f(W, -H, 0);
  glTexCoord2f(XTiles, YTiles);
  glVertex3f(W, H, 0);
  glTexCoord2f(0, YTiles);
  glVertex3f(-W, H, 0);
  glEnd();
}

void TGLSphere::BuildList(TGLRenderContextInfo&) {
  const float TopDeg = std::clamp(Top, -90.0f, 90.0f);
  const float BottomDeg = std::clamp(Bottom, -90.0f, TopDeg);
  if (TopDeg >= 90 && BottomDeg <= -90) {
    gluSphere(Quadric(), Radius, Segments(Slices, 3), Segments(Stacks, 2));
    return;
  }
  // A band: latitude strips about the Y axis from Bottom to Top.
  const int32_t NSlices = Segments(Slices, 3), NStacks = Segments(Stacks, 1);
  const float A0 = BottomDeg * kDegToRad, A1 = TopDeg * kDegToRad;
  for (int32_t I = 0; I < NStacks; ++I) {
    const float La = A0 + (A1 - A0) * static_cast<float>(I) / static_cast<float>(NStacks);
    const float Lb = A0 + (A1 - A0) * static_cast<float>(I + 1) / static_cast<float>(NStacks);
    glBegin(GL_QUAD_STRIP);
    // J runs up to and including NSlices, so the first meridian is repeated with texture
    // coordinate 1 and the strip closes without wrapping the texture backwards.
    for (int32_t J = 0; J <= NSlices; ++J) {
      const float Lon = 2 * kPi * static_cast<float>(J) / static_cast<float>(NSlices);
      for (const float Lat : {Lb, La}) {
        const float X = std::cos(Lat) * std::sin(Lon), Y = std::sin(Lat),
                    Z = std::cos(Lat) * std::cos(Lon);
        glNormal3f(X, Y, Z);
        glTexCoord2f(static_cast<float>(J) / static_cast<float>(NSlices), (Lat / kPi) + 0.5f);
        glVertex3f(X * Radius, Y * Radius, Z * Radius);
      }
    }
    glEnd();
  }
}

void TGLCylinder::BuildList(TGLRenderContextInfo&) {
  const int32_t NSlices = Segments(Slices, 3);
  glPushMatrix();
  // The quadric builds along +Z from 0; this solid stands along Y round its centre.
  glTranslatef(0, -Height / 2, 0);
  glRotatef(-90, 1, 0, 0);
  gluCylinder(Quadric(), BottomRadius, TopRadius, Height, NSlices, Segments(Stacks, 1));
  if (TopCap && TopRadius > 0) {
    glPushMatrix();
    glTranslatef(0, 0, Height);
    gluDisk(Quadric(), 0, TopRadius, NSlices, 1);
    glPopMatrix();
  }
  if (BottomCap && BottomRadius > 0) {
    // Turned over at the bottom end so that the disc faces away from the solid; the outer
    // glPopMatrix undoes it.
    glRotatef(180, 1, 0, 0);
    gluDisk(Quadric(), 0, BottomRadius, NSlices, 1);
  }
  glPopMatrix();
}

void TGLTorus::BuildList(TGLRenderContextInfo&) {
  const int32_t NRings = Segments(Rings, 3), NSides = Segments(Sides, 3);
  for (int32_t I = 0; I < NRings; ++I) {
    glBegin(GL_QUAD_STRIP);
    for (int32_t J = 0; J <= NSides; ++J) {
      const float Phi = 2 * kPi * static_cast<float>(J) / static_cast<float>(NSides);
      for (const int32_t K : {I + 1, I}) {
        const float Theta = 2 * kPi * static_cast<float>(K) / static_cast<float>(NRings);
        const float Ct = std::cos(Theta), St = std::sin(Theta);
        const float Cp = std::cos(Phi), Sp = std::sin(Phi);
        glNormal3f(Ct * Cp, St * Cp, Sp);
        glTexCoord2f(static_cast<float>(K) / static_cast<float>(NRings),
                     static_cast<float>(J) / static_cast<float>(NSides));
        // Distance from the Z axis: the outer rim lies at MajorRadius + MinorRadius and the inner
        // one at their difference.
        const float Dist = MajorRadius + MinorRadius * Cp;
        glVertex3f(Ct * Dist, St * Dist, MinorRadius * Sp);
      }
    }
    glEnd();
  }
}

void TGLCube::BuildList(TGLRenderContextInfo&) {
  const float X = CubeWidth / 2, Y = CubeHeight / 2, Z = CubeDepth / 2;
  struct TFace {
    float N[3];
    float V[4][3];
  };
  // Each face lists its corners counter-clockwise seen from outside, starting at the corner that
  // gets texture coordinate (0, 0).
  const TFace Faces[6] = {{{0, 0, 1}, {{-X, -Y, Z}, {X, -Y, Z}, {X, Y, Z}, {-X, Y, Z}}},
                          {{0, 0, -1}, {{X, -Y, -Z}, {-X, -Y, -Z}, {-X, Y, -Z}, {X, Y, -Z}}},
                          {{1, 0, 0}, {{X, -Y, Z}, {X, -Y, -Z}, {X, Y, -Z}, {X, Y, Z}}},
                          {{-1, 0, 0}, {{-X, -Y, -Z}, {-X, -Y, Z}, {-X, Y, Z}, {-X, Y, -Z}}},
                          {{0, 1, 0}, {{-X, Y, Z}, {X, Y, Z}, {X, Y, -Z}, {-X, Y, -Z}}},
                          {{0, -1, 0}, {{-X, -Y, -Z}, {X, -Y, -Z}, {X, -Y, Z}, {-X, -Y, Z}}}};
  static constexpr float Tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  glBegin(GL_QUADS);
  for (const TFace& F : Faces) {
    glNormal3fv(F.N);
    for (int K = 0; K < 4; ++K) {
      glTexCoord2fv(Tex[K]);
      glVertex3fv(F.V[K]);
    }
  }
  glEnd();
}

void TGLCone::BuildList(TGLRenderContextInfo&) {
  glPushMatrix();
  glTranslatef(0, 0, -Height / 2);
  gluCylinder(Quadric(), BottomRadius, 0, Height, Segments(Slices, 3), Segments(Stacks, 1));
  if (Bottom) {
    // The base faces away from the apex.
    glRotatef(180, 1, 0, 0);
    gluDisk(Quadric(), 0, BottomRadius, Segments(Slices, 3), 1);
  }
  glPopMatrix();
}

void TGLIcosahedron::BuildList(TGLRenderContextInfo&) {
  const float Phi = (1 + std::sqrt(5.0f)) / 2;
  // Scales the corners to length 1: A is about 0.526 and B about 0.851, and A^2 + B^2 = 1.
  const float S = 1 / std::sqrt(1 + Phi * Phi);
  const float A = S, B = Phi * S;
  const TAffineVector V[12] = {{-A, B, 0}, {A, B, 0}, {-A, -B, 0}, {A, -B, 0},
                               {0, -A, B}, {0, A, B}, {0, -A, -B}, {0, A, -B},
                               {B, 0, -A}, {B, 0, A}, {-B, 0, -A}, {-B, 0, A}};
  static constexpr int F[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                   {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  glBegin(GL_TRIANGLES);
  for (const auto& T : F) {
    // One normal per face gives the flat shading. It comes from the corner order, so reordering a
    // triple in F would turn that face's normal inwards.
    const TAffineVector N = CalcPlaneNormal(V[T[0]], V[T[1]], V[T[2]]);
    glNormal3fv(N.data());
    for (int K = 0; K < 3; ++K) glVertex3fv(V[T[K]].data());
  }
  glEnd();
}

GLUquadric* ShapeQuadric() {
  return Quadric();
}

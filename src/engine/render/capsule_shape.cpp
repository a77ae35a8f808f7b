#include "engine/render/capsule_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/gl_headers.h"
#include "engine/vector_geometry.h"

namespace {

// Nearest t >= 0 where Start + t Vector meets the sphere of radius R round Centre.
bool RaySphere(const TAffineVector& Start, const TAffineVector& Vector, const TAffineVector& Centre,
               float R, float& T) {
  const TAffineVector S = VectorSubtract(Start, Centre);
  const float A = VectorDotProduct(Vector, Vector);
  const float B = VectorDotProduct(S, Vector);
  const float C = VectorDotProduct(S, S) - R * R;
  const float D = B * B - A * C;
  if (!(A > 0) || !(D >= 0)) return false;
  const float Root = std::sqrt(D);
  float Hit = (-B - Root) / A;
  if (Hit < 0) Hit = (-B + Root) / A;
  if (Hit < 0) return false;
  T = Hit;
  return true;
}

}  // namespace

float CapsuleBodyLength(float Height, float TopRadius, float BottomRadius) {
  return Height - (TopRadius + BottomRadius);
}

std::vector<TCapsuleCapVertex> CapsuleCapStrips(int32_t Rings, int32_t Slices, bool Top) {
  std::vector<TCapsuleCapVertex> Out;
  if (Rings < 1 || Slices < 1) return Out;
  Out.reserve(static_cast<size_t>(Rings) * 2 * static_cast<size_t>(Slices + 1));
  const float Step = 90.0f / static_cast<float>(Rings);
  const float Start = Top ? 90.0f : 0.0f;
  const auto Corner = [&](float Lon, float Lat, float S, float T) {
    const float CosLat = std::cos(Lat);
    Out.push_back({S, T, {std::sin(Lon) * CosLat, std::sin(Lat), std::cos(Lon) * CosLat}});
  };
  for (int32_t J = 0; J < Rings; ++J) {
    const float A = (Start - static_cast<float>(J) * Step) * kDegToRad;
    const float B = A - Step * kDegToRad;
    for (int32_t K = 0; K <= Slices; ++K) {
      const float Lon = static_cast<float>(K) * 360.0f / static_cast<float>(Slices) * kDegToRad;
      const float S = static_cast<float>(K) / static_cast<float>(Slices);
      Corner(Lon, A, S, 1 - static_cast<float>(J) / static_cast<float>(Rings));
      Corner(Lon, B, S, 1 - static_cast<float>(J + 1) / static_cast<float>(Rings));
    }
  }
  return Out;
}

void TGLCapsule::SetStacks2(int32_t Value) {
  if (Value == FStacks2) return;
  FStacks2 = Value;
  StructureChanged();
}

void TGLCapsule::BuildList(TGLRenderContextInfo&) {
  const float Body = CapsuleBodyLength(Height, TopRadius, BottomRadius);
  const int32_t SliceCount = std::clamp(Slices, 3, 256);
  glPushMatrix();
  glTranslatef(0, -Body / 2, 0);
  glRotatef(-90, 1, 0, 0);
  gluCylinder(ShapeQuadric(), BottomRadius, TopRadius, Body, SliceCount,
              std::clamp(Stacks, 1, 256));
  glPopMatrix();
  const int32_t Rings = std::min(FStacks2, 256);
  const auto Cap = [&](float Y, float Radius, bool Top) {
    const std::vector<TCapsuleCapVertex> Strips = CapsuleCapStrips(Rings, SliceCount, Top);
    if (Strips.empty()) return;
    glPushMatrix();
    glTranslatef(0, Y, 0);
    glScalef(Radius, Radius, Radius);
    const size_t PerRing = 2 * static_cast<size_t>(SliceCount + 1);
    for (size_t First = 0; First < Strips.size(); First += PerRing) {
      glBegin(GL_TRIANGLE_STRIP);
      for (size_t I = First; I < First + PerRing; ++I) {
        const TCapsuleCapVertex& V = Strips[I];
        glTexCoord2f(V.S, V.T);
        glNormal3fv(V.Position.data());
        glVertex3fv(V.Position.data());
      }
      glEnd();
    }
    glPopMatrix();
  };
  Cap(Body / 2, TopRadius, true);
  Cap(-Body / 2, BottomRadius, false);
}

bool TGLCapsule::LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                              TAffineVector& Normal) const {
  const float Half = CapsuleBodyLength(Height, TopRadius, BottomRadius) / 2;
  // The preview's capsules have equal radii; a capsule with two is hit as the wider one.
  const float R = std::max(TopRadius, BottomRadius);
  if (!(R > 0)) return false;
  bool Hit = false;
  float Best = 0;
  TAffineVector BestNormal{0, 0, 0};
  const auto Take = [&](float Candidate, const TAffineVector& N) {
    if (!Hit || Candidate < Best) {
      Hit = true;
      Best = Candidate;
      BestNormal = N;
    }
  };
  // The body: the infinite cylinder round Y, cut to the straight part.
  const float A = Vector[0] * Vector[0] + Vector[2] * Vector[2];
  const float B = Start[0] * Vector[0] + Start[2] * Vector[2];
  const float C = Start[0] * Start[0] + Start[2] * Start[2] - R * R;
  const float D = B * B - A * C;
  if (A > 0 && D >= 0) {
    const float Root = std::sqrt(D);
    for (const float Candidate : {(-B - Root) / A, (-B + Root) / A}) {
      if (Candidate < 0) continue;
      const float Y = Start[1] + Candidate * Vector[1];
      if (Y < -Half || Y > Half) continue;
      const TAffineVector P = VectorAdd(Start, VectorScale(Vector, Candidate));
      Take(Candidate, VectorNormalize(TAffineVector{P[0], 0, P[2]}));
      break;
    }
  }
  // The two caps.
  for (const float Y : {Half, -Half}) {
    const TAffineVector Centre{0, Y, 0};
    float Candidate = 0;
    if (!RaySphere(Start, Vector, Centre, R, Candidate)) continue;
    const TAffineVector P = VectorAdd(Start, VectorScale(Vector, Candidate));
    // Only the outer half of each sphere belongs to the capsule.
    if ((Y > 0 && P[1] < Y) || (Y < 0 && P[1] > Y)) continue;
    Take(Candidate, VectorNormalize(VectorSubtract(P, Centre)));
  }
  if (!Hit) return false;
  T = Best;
  Normal = BestNormal;
  return true;
}

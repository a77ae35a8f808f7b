#include "engine/render/basic_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl_headers.h"
#include "engine/vector_geometry.h"

namespace {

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

int32_t Segments(int32_t N, int32_t Min) {
  return std::clamp(N, Min, 256);
}

}  // namespace

void TGLPlane::BuildList(TGLRenderContextInfo&) {
  const float W = Width / 2, H = Height / 2;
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
  gluSphere(Quadric(), Radius, Segments(Slices, 3), Segments(Stacks, 2));
}

void TGLCube::BuildList(TGLRenderContextInfo&) {
  const float X = CubeWidth / 2, Y = CubeHeight / 2, Z = CubeDepth / 2;
  struct TFace {
    float N[3];
    float V[4][3];
  };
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
    const TAffineVector N = CalcPlaneNormal(V[T[0]], V[T[1]], V[T[2]]);
    glNormal3fv(N.data());
    for (int K = 0; K < 3; ++K) glVertex3fv(V[T[K]].data());
  }
  glEnd();
}

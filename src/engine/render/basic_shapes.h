#pragma once

// Simple solids drawn with their material: a plane in the local XY plane facing +Z, a sphere
// (whole, or a band between two latitudes about its local Y axis), a box, a cone along the
// local Z axis (apex towards +Z), a cylinder along the local Y axis, a torus round the local Z
// axis and an icosahedron. Every solid but the icosahedron answers a ray in world space.

#include "engine/render/scene_graph.h"

// The nearest point where a world-space ray (Start + t Vector, t >= 0) meets a solid, with the
// solid's outward unit normal there.
struct TShapeRayHit {
  TAffineVector Point{0, 0, 0};
  TAffineVector Normal{0, 0, 0};
};

class TGLBasicShape : public TGLSceneObject {
 public:
  // False when the ray misses, the direction is zero or the object's matrix is singular.
  bool RayCastIntersect(const TAffineVector& Start, const TAffineVector& Vector,
                        TShapeRayHit& Hit) const;

 protected:
  // The same in the object's own space; T in units of Vector.
  virtual bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                            TAffineVector& Normal) const = 0;
};

class TGLPlane : public TGLBasicShape {
 public:
  float Width = 1;
  float Height = 1;
  // Texture repeats across the plane.
  float XTiles = 1;
  float YTiles = 1;
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;
};

class TGLSphere : public TGLBasicShape {
 public:
  float Radius = 0.5f;
  int32_t Slices = 16;
  int32_t Stacks = 16;
  // Latitudes in degrees about the local Y axis (-90 .. 90); the part between them is drawn
  // and hit, open at a cut.
  float Top = 90;
  float Bottom = -90;
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;
};

class TGLCube : public TGLBasicShape {
 public:
  float CubeWidth = 1;
  float CubeHeight = 1;
  float CubeDepth = 1;
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;
};

class TGLCone : public TGLBasicShape {
 public:
  float BottomRadius = 0.5f;
  float Height = 1;
  int32_t Slices = 16;
  int32_t Stacks = 4;
  // Whether the base disc is drawn.
  bool Bottom = true;
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;
};

// A cylinder, or a cut cone when the radii differ, from y = -Height/2 (BottomRadius) to
// y = +Height/2 (TopRadius), with an end disc at each side that has its cap on.
class TGLCylinder : public TGLBasicShape {
 public:
  float TopRadius = 0.5f;
  float BottomRadius = 0.5f;
  float Height = 1;
  int32_t Slices = 16;
  int32_t Stacks = 4;
  bool TopCap = true;
  bool BottomCap = true;
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;
};

// A ring of tube radius MinorRadius whose centre line is the circle of radius MajorRadius in
// the local XY plane.
class TGLTorus : public TGLBasicShape {
 public:
  float MajorRadius = 0.4f;
  float MinorRadius = 0.1f;
  int32_t Rings = 25;
  int32_t Sides = 15;
  void BuildList(TGLRenderContextInfo& Rci) override;

 protected:
  bool LocalRayCast(const TAffineVector& Start, const TAffineVector& Vector, float& T,
                    TAffineVector& Normal) const override;
};

// The regular icosahedron of circumradius 1, flat shaded.
class TGLIcosahedron : public TGLSceneObject {
 public:
  void BuildList(TGLRenderContextInfo& Rci) override;
};

// The ray intersection of Object when it is one of the solids above; false otherwise.
bool BasicShapeRayCast(const TGLBaseSceneObject& Object, const TAffineVector& Start,
                       const TAffineVector& Vector, TShapeRayHit& Hit);

// The GLU quadric the solids draw with (smooth normals, texture coordinates), for solids of
// other files that draw GLU parts.
struct GLUquadric;
GLUquadric* ShapeQuadric();

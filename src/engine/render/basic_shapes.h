#pragma once

// Simple solids drawn with their material: a plane in the local XY plane facing +Z, a sphere,
// a box, a cone along the local Z axis (apex towards +Z) and an icosahedron.

#include "engine/render/scene_graph.h"

class TGLPlane : public TGLSceneObject {
 public:
  float Width = 1;
  float Height = 1;
  // Texture repeats across the plane.
  float XTiles = 1;
  float YTiles = 1;
  void BuildList(TGLRenderContextInfo& Rci) override;
};

class TGLSphere : public TGLSceneObject {
 public:
  float Radius = 0.5f;
  int32_t Slices = 16;
  int32_t Stacks = 16;
  void BuildList(TGLRenderContextInfo& Rci) override;
};

class TGLCube : public TGLSceneObject {
 public:
  float CubeWidth = 1;
  float CubeHeight = 1;
  float CubeDepth = 1;
  void BuildList(TGLRenderContextInfo& Rci) override;
};

class TGLCone : public TGLSceneObject {
 public:
  float BottomRadius = 0.5f;
  float Height = 1;
  int32_t Slices = 16;
  int32_t Stacks = 4;
  // Whether the base disc is drawn.
  bool Bottom = true;
  void BuildList(TGLRenderContextInfo& Rci) override;
};

// The regular icosahedron of circumradius 1, flat shaded.
class TGLIcosahedron : public TGLSceneObject {
 public:
  void BuildList(TGLRenderContextInfo& Rci) override;
};

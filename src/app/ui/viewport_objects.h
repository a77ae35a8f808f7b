#pragma once

// Scene objects that draw in one viewport only (Vis: only while the stored buffer is the one
// being drawn; never without a stored buffer) or in all but one (InVis: whenever another buffer
// is drawn; everywhere without a stored buffer, off-screen pictures included). An object that
// does not draw in a buffer hides its children there too. The stored buffers are plain
// references, set by the objects' creators.

#include <array>
#include <vector>

#include "engine/render/basic_shapes.h"
#include "engine/render/hud_objects.h"
#include "engine/render/lines_points.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_graph.h"
#include "engine/render/scene_viewer.h"

// The two rules, for a buffer being drawn and a stored one.
inline bool VisRuleDraws(const TGLSceneBuffer* Drawn, const TGLSceneBuffer* Stored) {
  return Stored != nullptr && Drawn == Stored;
}
inline bool InVisRuleDraws(const TGLSceneBuffer* Drawn, const TGLSceneBuffer* Stored) {
  return Drawn != Stored;
}

class TMyXYZGrid : public TGLXYZGrid {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TMyDirectOpenGL : public TGLDirectOpenGL {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLLinesInVis : public TGLLines {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  // Drawn over everything, without depth testing.
  bool NoDepth = false;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLIndexedLinesInVis : public TGLIndexedLines {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLLinesVis : public TGLLines {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

// Drawn with lighting off.
class TGLPlaneVis : public TGLPlane {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

// The repeats of the texture view's picture round it, drawn with the plane's material in the
// plane's space (texture coordinate (U, V) at (U - 0.5, V - 0.5)) and shaded, so that the picture
// itself stands out; only in Buffer, lighting off.
class TGLTextureTilesVis : public TGLSceneObject {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  // {U1, V1, U2, V2} in texture units (TextureTileBands).
  std::vector<std::array<float, 4>> Bands;
  // How much of the picture's brightness the shade takes away.
  float Shade = 0.35f;
  void BuildList(TGLRenderContextInfo& Rci) override;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLPointsVis : public TGLPoints {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLPointsInVis : public TGLPoints {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  bool NoDepth = false;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLActorInVis : public TGLSceneActor {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLFreeFormInVis : public TGLSceneFreeForm {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

// With OnlyFirst: drawn only in Buffer; otherwise drawn everywhere but in Buffer2.
class TGLIcosahedronInVis : public TGLIcosahedron {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  const TGLSceneBuffer* Buffer2 = nullptr;
  bool OnlyFirst = false;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLDummyCubeInVis : public TGLDummyCube {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLHUDTextVis : public TGLHUDText {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLHUDSpriteVis : public TGLHUDSprite {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLConeInVis : public TGLCone {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLSphereInVis : public TGLSphere {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

class TGLCubeInVis : public TGLCube {
 public:
  const TGLSceneBuffer* Buffer = nullptr;
  void DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) override;
};

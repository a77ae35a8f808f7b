#pragma once

// What a scene object is told while it draws: the buffer (viewer or off-screen picture) being
// rendered, its camera and size, whether materials are applied (a picking pass draws flat
// identification colours instead), and a small cache of the depth-test state. Also the
// bookkeeping of GL names per group of contexts that share them, so that buffers and textures
// made in one viewer are found again in the others and freed with a current context.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/vector_types.h"

class TGLSceneBuffer;
class TGLCamera;
class TGLBaseSceneObject;

// Cached GL states the objects switch often.
class TGLStateCache {
 public:
  void SetDepthTest(bool On);
  bool DepthTest() const { return FDepthTest; }
  void SetDepthWriteMask(bool On);
  // Forgets what it knows (after foreign GL code ran).
  void Reset();

 private:
  bool FDepthTest = true;
  bool FDepthWrite = true;
  bool FKnown = false;
};

struct TGLRenderContextInfo {
  // The buffer being drawn; objects bound to a viewer compare it with their own.
  const TGLSceneBuffer* Buffer = nullptr;
  TGLCamera* Camera = nullptr;
  int32_t ViewportWidth = 0;
  int32_t ViewportHeight = 0;
  // Pixels of the picture per pixel of the view it shows: a larger render of a view draws its
  // lines and points this much wider, as the view would look at that size.
  float PixelScale = 1;
  // Camera position and view direction in world space.
  TAffineVector CameraPosition{0, 0, 0};
  TAffineVector CameraDirection{0, 0, -1};
  // The view matrix (world to eye) and projection, as loaded.
  TMatrix ViewMatrix = IdentityHmgMatrix;
  TMatrix ProjectionMatrix = IdentityHmgMatrix;
  // Applied after every projection when only a tile of the picture is drawn (identity else).
  TMatrix TileMatrix = IdentityHmgMatrix;
  // Materials, textures and colours are skipped (picking draws identification colours).
  bool IgnoreMaterials = false;
  bool PickMode = false;
  // Objects drawn in this pass for picking, by identification number - 1.
  std::vector<TGLBaseSceneObject*>* PickList = nullptr;
  // Face culling of the buffer, used by materials that leave culling to the buffer.
  bool BufferFaceCulling = true;
  bool BufferLighting = true;
  // Lines may ask for their depth test to be left off; they restore it.
  bool DepthRequest = true;
  TGLStateCache GLStates;
  // Counts the frames of the buffer, for caches that age.
  uint64_t FrameNumber = 0;
};

// GL names per share group. The group of the current context gets a number of its own that is
// never reused, so names kept for a group that has gone are never mistaken for live ones.
namespace GLResources {

// The number of the current context's share group; 0 without a current context.
uint64_t CurrentGroup();
// Whether the group still exists.
bool GroupAlive(uint64_t Group);
// Frees the names now when the group's context is current, else when a context of the group is
// next made current for a render (nothing when the group has gone).
void DeleteBuffers(uint64_t Group, const std::vector<uint32_t>& Names);
void DeleteTextures(uint64_t Group, const std::vector<uint32_t>& Names);
// Frees the names waiting for the current group. Called at the start of every render.
void CollectGarbage();
// Tells when a group goes, so that caches can forget it.
void AddGroupGoneHandler(std::function<void(uint64_t)> Handler);

}  // namespace GLResources

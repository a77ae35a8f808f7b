#pragma once

// The collider preview in the main scene: under a root holder one holder per collider of the
// current list (placed on the bone every frame), each with at most one solid placed by the
// collider's matrix, and the line object of the limit axes. It draws what the collider
// editor's preview description says; picking finds the holder of a clicked solid.

#include <cstdint>
#include <memory>

#include "skeleton/coll_edit.h"

class TGLBaseSceneObject;
class TGLLines;

class TColliderPreview : public TColliderPreviewSink {
 public:
  // Root and Lines belong to the scene; the preview fills them.
  TColliderPreview(const TCollEdit& Editor, TGLBaseSceneObject& Root, TGLLines& Lines);

  void SetRootVisible(bool Visible) override;
  void SolidsRebuilt(int32_t Index) override;
  void LooksChanged() override;
  void Placed() override;

  // The holder whose solid Object is, when the world ray Start + t Vector hits that solid: the
  // hit point. -1 when Object is no preview solid or the ray misses it.
  int32_t PickHolder(const void* Object, const TAffineVector& Start, const TAffineVector& Vector,
                     TAffineVector& Hit) const;
  // The absolute position of holder Index's solid; false when it has none.
  bool SolidPosition(int32_t Index, TAffineVector& Position) const;
  TGLBaseSceneObject* Solid(int32_t Index) const;

 private:
  void MakeSolid(int32_t Index);
  const TCollEdit& FEditor;
  TGLBaseSceneObject& FRoot;
  TGLLines& FLines;
};

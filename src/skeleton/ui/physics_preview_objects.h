#pragma once

// The physics preview as scene objects: the description of the editor made into the engine's
// shapes under the preview parent, the joint lines, the highlight of selected records, the
// wire/solid switch, and what a picked object tells (the record's tag, a ray's hit).

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"
#include "skeleton/phys_edit.h"

class TGLBaseSceneObject;
class TGLLines;

class TPhysicsPreviewObjects {
 public:
  TPhysicsPreviewObjects(TGLBaseSceneObject& Parent, TGLLines& JointLines);

  TGLBaseSceneObject& Parent() { return FParent; }
  TGLLines& JointLines() { return FLines; }

  // Deletes every object under the parent and makes the description's.
  void Build(const TPhysicsPreview& Preview);
  void BuildJointLines(const std::vector<TLineSegment>& Segments);
  // Marks the objects of Tags (solids blend additively, lines grow to width 2); with Reset
  // every other object is unmarked first.
  void Highlight(const std::vector<int32_t>& Tags, bool Reset);
  void Unhighlight() { Highlight({}, true); }
  // Solids drawn as lines or filled, bodies' included, until the next build.
  void SetViewLines(bool Lines);
  // The tag of an object within three levels under the parent; -1 for any other object.
  int32_t TagOfPicked(const TGLBaseSceneObject* Object) const;
  // A ray against a picked solid of the preview; false for anything else.
  bool RayCast(const TGLBaseSceneObject* Object, const TAffineVector& Start,
               const TAffineVector& Vector, TAffineVector& Hit, TAffineVector& Normal) const;
  // The first object tagged Tag among the parent's children (TopLevel) or grandchildren.
  TGLBaseSceneObject* FindPreviewObject(int32_t Tag, bool TopLevel) const;

 private:
  // Calls F for every object of the three levels under the parent.
  template <class F>
  void ForEachObject(F&& Visit) const;
  bool InPreview(const TGLBaseSceneObject* Object) const;

  TGLBaseSceneObject& FParent;
  TGLLines& FLines;
};

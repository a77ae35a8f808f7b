/*
 * Turns a flat list of preview descriptions into a tree of scene objects under one parent, then
 * finds, restyles and ray-tests those objects. Build replaces the whole tree, and an entry may
 * hang under an earlier entry, so the depth comes from the data. Highlighting and the wire switch
 * walk the tree down to three levels and change the objects in place, so the next Build loses
 * both. A picked object counts only when its chain of parents reaches the preview parent within
 * the same three levels.
 */
#include "skeleton/ui/physics_preview_objects.h"

#include <algorithm>
#include <vector>

#include "engine/box_edges.h"
#include "engine/render/basic_shapes.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_graph.h"

namespace {

// The twelve edges of the unit cube round the origin.
void AddWireBoxEdges(TGLLines& L) {
  // The points go in unchanged and in order: in segment mode two successive nodes make one line.
  std::vector<TAffineVector> Points;
  AppendBoxEdges({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Points);
  for (const TAffineVector& P : Points) L.AddNode(P);
}

// Width 1 is also what Highlight gives back to an unmarked line, so the two must stay equal.
TGLLines* NewSegments(TGLBaseSceneObject& Parent) {
  auto* L = Parent.AddNewChild<TGLLines>();
  L->SplineMode = lsmSegments;
  L->NodesAspect = lnaInvisible;
  L->Division = 1;
  L->LineWidth = 1;
  return L;
}

// Each kind needs a case that sets O, which is used after the switch without a test. Shape stays
// null for dummies and lines, and so they skip the material settings.
TGLBaseSceneObject* Make(const TPreviewObject& D, TGLBaseSceneObject& Parent) {
  TGLBaseSceneObject* O = nullptr;
  TGLBasicShape* Shape = nullptr;
  switch (D.Kind) {
    case TPreviewKind::Dummy:
      O = Parent.AddNewChild<TGLDummyCube>();
      break;
    case TPreviewKind::WireBox: {
      TGLLines* L = NewSegments(Parent);
      AddWireBoxEdges(*L);
      O = L;
      break;
    }
    case TPreviewKind::Ray: {
      TGLLines* L = NewSegments(Parent);
      L->LineColor = D.Color;
      L->AddNode(TAffineVector{0, 0, 0});
      L->AddNode(D.RayEnd);
      O = L;
      break;
    }
    case TPreviewKind::Cube:
      O = Shape = Parent.AddNewChild<TGLCube>();
      break;
    case TPreviewKind::Sphere: {
      auto* S = Parent.AddNewChild<TGLSphere>();
      S->Top = D.Top;
      S->Bottom = D.Bottom;
      // A count of zero or less keeps the engine's own default.
      if (D.Stacks > 0) S->Stacks = D.Stacks;
      O = Shape = S;
      break;
    }
    case TPreviewKind::Cylinder: {
      auto* C = Parent.AddNewChild<TGLCylinder>();
      C->TopRadius = C->BottomRadius = D.Radius;
      C->Height = D.Height;
      C->TopCap = C->BottomCap = D.Caps;
      if (D.Stacks > 0) C->Stacks = D.Stacks;
      O = Shape = C;
      break;
    }
    case TPreviewKind::Cone:
      O = Shape = Parent.AddNewChild<TGLCone>();
      break;
    case TPreviewKind::Plane:
      O = Shape = Parent.AddNewChild<TGLPlane>();
      break;
    case TPreviewKind::Torus: {
      auto* T = Parent.AddNewChild<TGLTorus>();
      T->MajorRadius = D.Radius;
      T->MinorRadius = D.MinorRadius;
      O = Shape = T;
      break;
    }
  }
  O->Tag = D.Tag;
  O->Position = D.Position;
  // The engine's cone stands along its direction; the description's along its up vector.
  if (D.Kind == TPreviewKind::Cone) {
    O->Up = D.Direction;
    O->Direction = D.Up;
  } else {
    O->Up = D.Up;
    O->Direction = D.Direction;
  }
  O->Scale = D.Scale;
  if (Shape != nullptr) {
    if (D.Colored) Shape->Material.FrontProperties.Diffuse = D.Color;
    Shape->Material.PolygonMode = D.Wire ? pmLines : pmFill;
  }
  O->StructureChanged();
  return O;
}

}  // namespace

// JointLines must not hang under Parent, because Build deletes all children there while FLines
// would still refer to the object.
TPhysicsPreviewObjects::TPhysicsPreviewObjects(TGLBaseSceneObject& Parent, TGLLines& JointLines)
    : FParent(Parent), FLines(JointLines) {}

void TPhysicsPreviewObjects::Build(const TPhysicsPreview& Preview) {
  FParent.DeleteChildren();
  std::vector<TGLBaseSceneObject*> Made;
  Made.reserve(Preview.size());
  for (const TPreviewObject& D : Preview) {
    // Only entries already made can be owners. For entry 2, Parent 0 or 1 picks that object, while
    // -1, 2 or 5 falls back to the preview parent.
    TGLBaseSceneObject* Owner = D.Parent >= 0 && static_cast<size_t>(D.Parent) < Made.size()
                                    ? Made[static_cast<size_t>(D.Parent)]
                                    : &FParent;
    // One object per entry keeps the indices of Made equal to those of the description.
    Made.push_back(Make(D, *Owner));
  }
  FParent.StructureChanged();
}

void TPhysicsPreviewObjects::BuildJointLines(const std::vector<TLineSegment>& Segments) {
  FLines.ClearNodes();
  for (const TLineSegment& S : Segments) {
    FLines.AddNode(S.first);
    FLines.AddNode(S.second);
  }
  FLines.StructureChanged();
}

template <class F>
void TPhysicsPreviewObjects::ForEachObject(F&& Visit) const {
  for (int32_t i = 0; i < FParent.Count(); ++i) {
    TGLBaseSceneObject* A = FParent.Children(i);
    Visit(*A);
    for (int32_t j = 0; j < A->Count(); ++j) {
      TGLBaseSceneObject* B = A->Children(j);
      Visit(*B);
      for (int32_t k = 0; k < B->Count(); ++k) Visit(*B->Children(k));
    }
  }
}

void TPhysicsPreviewObjects::Highlight(const std::vector<int32_t>& Tags, bool Reset) {
  ForEachObject([&](TGLBaseSceneObject& O) {
    const bool Marked = std::find(Tags.begin(), Tags.end(), O.Tag) != Tags.end();
    // Without Reset the marks add up: tags {4} and then {7} leave both marked, while Reset on the
    // second call leaves only 7.
    if (!Marked && !Reset) return;
    if (auto* S = dynamic_cast<TGLBasicShape*>(&O)) {
      S->Material.BlendingMode = Marked ? bmAdditive : bmOpaque;
      S->StructureChanged();
    } else if (auto* L = dynamic_cast<TGLLines*>(&O)) {
      L->LineWidth = Marked ? 2.0f : 1.0f;
      L->StructureChanged();
    }
  });
}

void TPhysicsPreviewObjects::SetViewLines(bool Lines) {
  ForEachObject([&](TGLBaseSceneObject& O) {
    if (auto* S = dynamic_cast<TGLBasicShape*>(&O)) {
      S->Material.PolygonMode = Lines ? pmLines : pmFill;
      S->StructureChanged();
    }
  });
}

bool TPhysicsPreviewObjects::InPreview(const TGLBaseSceneObject* Object) const {
  int Level = 0;
  // Level counts the steps up to the preview parent. The parent itself is found at 0 and refused,
  // a child at 1 and a great-grandchild at 3; anything deeper ends the loop.
  for (const TGLBaseSceneObject* P = Object; P != nullptr && Level <= 3; P = P->Parent(), ++Level)
    if (P == &FParent) return Level >= 1;
  return false;
}

int32_t TPhysicsPreviewObjects::TagOfPicked(const TGLBaseSceneObject* Object) const {
  return Object != nullptr && InPreview(Object) ? Object->Tag : -1;
}

bool TPhysicsPreviewObjects::RayCast(const TGLBaseSceneObject* Object, const TAffineVector& Start,
                                     const TAffineVector& Vector, TAffineVector& Hit,
                                     TAffineVector& Normal) const {
  if (Object == nullptr || !InPreview(Object)) return false;
  TShapeRayHit H;
  if (!BasicShapeRayCast(*Object, Start, Vector, H)) return false;
  // Hit and Normal are written only on a hit, so after false they hold what the caller put there.
  Hit = H.Point;
  Normal = H.Normal;
  return true;
}

TGLBaseSceneObject* TPhysicsPreviewObjects::FindPreviewObject(int32_t Tag, bool TopLevel) const {
  for (int32_t i = 0; i < FParent.Count(); ++i) {
    TGLBaseSceneObject* A = FParent.Children(i);
    if (TopLevel) {
      if (A->Tag == Tag) return A;
      continue;
    }
    // Without TopLevel the children's own tags are passed over and only grandchildren can match.
    for (int32_t j = 0; j < A->Count(); ++j)
      if (A->Children(j)->Tag == Tag) return A->Children(j);
  }
  return nullptr;
}

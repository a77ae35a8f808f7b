#include "skeleton/ui/collider_preview.h"

#include "engine/render/basic_shapes.h"
#include "engine/render/capsule_shape.h"
#include "engine/render/lines_points.h"
#include "engine/render/scene_graph.h"

namespace {

// A holder placed by the bone's model-space matrix.
class TColliderHolder : public TGLDummyCube {
 public:
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
};

// A solid placed by the collider's matrix relative to its bone.
template <class TShape>
class TPlacedSolid : public TShape {
 public:
  TMatrix Placement = IdentityHmgMatrix;
  TMatrix LocalMatrix() const override { return Placement; }
};

TGLSceneObject* NewSolid(TGLBaseSceneObject& Holder, const TColliderSolid& S) {
  switch (S.Kind) {
    case TColliderSolidKind::Capsule: {
      auto* C = Holder.AddNewChild<TPlacedSolid<TGLCapsule>>();
      C->TopRadius = S.TopRadius;
      C->BottomRadius = S.BottomRadius;
      C->Height = S.Height;
      C->Stacks = S.Stacks;
      C->SetStacks2(S.Stacks2);
      C->Placement = S.Matrix;
      return C;
    }
    case TColliderSolidKind::Cylinder: {
      auto* C = Holder.AddNewChild<TPlacedSolid<TGLCylinder>>();
      C->TopRadius = S.TopRadius;
      C->BottomRadius = S.BottomRadius;
      C->Height = S.Height;
      C->Stacks = S.Stacks;
      C->Placement = S.Matrix;
      return C;
    }
    case TColliderSolidKind::Sphere: {
      auto* C = Holder.AddNewChild<TPlacedSolid<TGLSphere>>();
      C->Radius = S.Radius;
      C->Placement = S.Matrix;
      return C;
    }
    case TColliderSolidKind::Box: {
      auto* C = Holder.AddNewChild<TPlacedSolid<TGLCube>>();
      C->CubeWidth = S.Width;
      C->CubeHeight = S.Height;
      C->CubeDepth = S.Depth;
      C->Placement = S.Matrix;
      return C;
    }
    case TColliderSolidKind::None:
      break;
  }
  return nullptr;
}

void SetLook(TGLSceneObject& Object, const TColliderSolid& S) {
  Object.Material.FrontProperties.Diffuse = S.Color;
  Object.Material.BlendingMode = S.Blending;
  Object.Material.PolygonMode = S.PolygonMode;
  Object.StructureChanged();
}

}  // namespace

TColliderPreview::TColliderPreview(const TCollEdit& Editor, TGLBaseSceneObject& Root,
                                   TGLLines& Lines)
    : FEditor(Editor), FRoot(Root), FLines(Lines) {
  FRoot.Visible = false;
  FLines.SplineMode = lsmSegments;
  FLines.NodesAspect = lnaInvisible;
  // The limit axes cross the solids: a click goes through them to the solid.
  FLines.Pickable = false;
}

void TColliderPreview::SetRootVisible(bool Visible) {
  FRoot.Visible = Visible;
  FLines.Visible = Visible;
}

TGLBaseSceneObject* TColliderPreview::Solid(int32_t Index) const {
  TGLBaseSceneObject* Holder = FRoot.Children(Index);
  return Holder ? Holder->Children(0) : nullptr;
}

void TColliderPreview::MakeSolid(int32_t Index) {
  TGLBaseSceneObject* Holder = FRoot.Children(Index);
  if (!Holder) return;
  Holder->DeleteChildren();
  const TColliderSolid& S = FEditor.Solids()[static_cast<size_t>(Index)];
  if (TGLSceneObject* Object = NewSolid(*Holder, S)) SetLook(*Object, S);
}

void TColliderPreview::SolidsRebuilt(int32_t Index) {
  const auto Count = static_cast<int32_t>(FEditor.Solids().size());
  if (Index < 0) {
    FRoot.DeleteChildren();
    for (int32_t I = 0; I < Count; ++I) {
      auto* Holder = FRoot.AddNewChild<TColliderHolder>();
      Holder->Visible = false;
      MakeSolid(I);
    }
  } else if (Index < Count) {
    MakeSolid(Index);
  }
  FRoot.StructureChanged();
}

void TColliderPreview::LooksChanged() {
  const auto& Solids = FEditor.Solids();
  for (int32_t I = 0; I < FRoot.Count() && static_cast<size_t>(I) < Solids.size(); ++I)
    if (auto* Object = dynamic_cast<TGLSceneObject*>(Solid(I)))
      SetLook(*Object, Solids[static_cast<size_t>(I)]);
}

void TColliderPreview::Placed() {
  const auto& Solids = FEditor.Solids();
  for (int32_t I = 0; I < FRoot.Count() && static_cast<size_t>(I) < Solids.size(); ++I) {
    auto* Holder = static_cast<TColliderHolder*>(FRoot.Children(I));
    const TColliderSolid& S = Solids[static_cast<size_t>(I)];
    Holder->Visible = S.Shown;
    if (S.Shown) Holder->Placement = S.BoneMatrix;
  }
  const auto& Nodes = FEditor.AxisNodes();
  FLines.Nodes.resize(Nodes.size());
  for (size_t I = 0; I < Nodes.size(); ++I) FLines.Nodes[I] = {Nodes[I], FLines.LineColor};
  FRoot.StructureChanged();
}

int32_t TColliderPreview::PickHolder(const void* Object, const TAffineVector& Start,
                                     const TAffineVector& Vector, TAffineVector& Hit) const {
  if (Object == nullptr) return -1;
  for (int32_t I = 0; I < FRoot.Count(); ++I) {
    const TGLBaseSceneObject* S = Solid(I);
    if (S == nullptr || S != Object) continue;
    TShapeRayHit RayHit;
    if (!BasicShapeRayCast(*S, Start, Vector, RayHit)) return -1;
    Hit = RayHit.Point;
    return I;
  }
  return -1;
}

bool TColliderPreview::SolidPosition(int32_t Index, TAffineVector& Position) const {
  const TGLBaseSceneObject* S = Solid(Index);
  if (!S) return false;
  Position = S->AbsolutePosition();
  return true;
}

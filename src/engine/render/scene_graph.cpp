/*
 * Keeps the object tree, turns placements into matrices and walks the tree to draw it. Points are
 * row vectors: a matrix holds its axes in rows 0 to 2 and the position in row 3, and a child's
 * matrix stands left of its parent's in a product. Render puts the local matrix on the GL stack
 * and calls DoRender, which by default runs BuildList and then RenderChildren, which in turn calls
 * Render on the visible children. Adding and removing children goes through StructureChanged,
 * which raises the counters of the object and of its scene.
 */
#include "engine/render/scene_graph.h"

#include <cmath>
#include <numbers>

#include "engine/render/gl_headers.h"
#include "engine/render/gl_materials.h"
#include "engine/vector_geometry.h"

namespace {

bool IsIdentity(const TMatrix& M) {
  return M == IdentityHmgMatrix;
}

// A unit vector perpendicular to V.
TAffineVector AnyPerpendicular(const TAffineVector& V) {
  // For a unit V the X axis serves unless V lies close to it; then V[1] is at most about 0.44 in
  // size and the Y axis is far enough off. V = (0, 0, 1) gives (0, 1, 0).
  const TAffineVector Axis =
      std::fabs(V[0]) < 0.9f ? TAffineVector{1, 0, 0} : TAffineVector{0, 1, 0};
  return VectorNormalize(VectorCrossProduct(V, Axis));
}

}  // namespace

TGLBaseSceneObject::TGLBaseSceneObject()
    : FLifeToken(std::make_shared<TGLBaseSceneObject*>(this)) {}

// The token is cleared first, so a holder that looks while the children are being freed already
// reads null.
TGLBaseSceneObject::~TGLBaseSceneObject() {
  *FLifeToken = nullptr;
  FChildren.clear();
}

TGLScene* TGLBaseSceneObject::Scene() const {
  const TGLBaseSceneObject* O = this;
  while (O->FParent != nullptr) O = O->FParent;
  return O->FOwnerScene;
}

TGLBaseSceneObject* TGLBaseSceneObject::Children(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FChildren[static_cast<size_t>(Index)].get();
}

int32_t TGLBaseSceneObject::IndexOfChild(const TGLBaseSceneObject* Child) const {
  for (size_t I = 0; I < FChildren.size(); ++I) {
    if (FChildren[I].get() == Child) return static_cast<int32_t>(I);
  }
  return -1;
}

TGLBaseSceneObject* TGLBaseSceneObject::AddChild(std::unique_ptr<TGLBaseSceneObject> Child) {
  if (!Child) return nullptr;
  Child->FParent = this;
  FChildren.push_back(std::move(Child));
  StructureChanged();
  return FChildren.back().get();
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::ExtractChild(TGLBaseSceneObject* Child) {
  const int32_t I = IndexOfChild(Child);
  if (I < 0) return nullptr;
  std::unique_ptr<TGLBaseSceneObject> Result = std::move(FChildren[static_cast<size_t>(I)]);
  FChildren.erase(FChildren.begin() + I);
  Result->FParent = nullptr;
  StructureChanged();
  return Result;
}

void TGLBaseSceneObject::DeleteChild(TGLBaseSceneObject* Child) {
  ExtractChild(Child).reset();
}

void TGLBaseSceneObject::DeleteChildren() {
  // Children are freed from the last, so that references between siblings made in creation
  // order go before what they refer to.
  while (!FChildren.empty()) FChildren.pop_back();
  StructureChanged();
}

void TGLBaseSceneObject::MoveTo(TGLBaseSceneObject* NewParent) {
  if (NewParent == nullptr || NewParent == FParent || FParent == nullptr) return;
  // Refuse to hang an object under its own descendant.
  for (const TGLBaseSceneObject* P = NewParent; P != nullptr; P = P->FParent) {
    if (P == this) return;
  }
  NewParent->AddChild(FParent->ExtractChild(this));
}

TGLBaseSceneObject* TGLBaseSceneObject::FindChild(const std::string& ChildName,
                                                  bool OwnChildrenOnly) const {
  for (const auto& C : FChildren) {
    if (C->Name == ChildName) return C.get();
  }
  if (OwnChildrenOnly) return nullptr;
  // Each child's whole subtree is searched in turn, so a deep match under the first child wins
  // over a shallow one under the second.
  for (const auto& C : FChildren) {
    if (TGLBaseSceneObject* Found = C->FindChild(ChildName, false)) return Found;
  }
  return nullptr;
}

void TGLBaseSceneObject::SetDirection(const TAffineVector& Value) {
  if (VectorNorm(Value) == 0 || !std::isfinite(VectorNorm(Value))) return;
  Direction = VectorNormalize(Value);
  // Up moves no further than it must, unless it is parallel to the new direction. From the default
  // placement, SetDirection({0, 2, 0}) is such a case: Direction becomes (0, 1, 0), Right (0, 0,
  // -1) and Up (-1, 0, 0).
  TAffineVector Right = VectorCrossProduct(Up, Direction);
  if (VectorLength(Right) < 1e-6f) Right = AnyPerpendicular(Direction);
  Up = VectorNormalize(VectorCrossProduct(Direction, Right));
}

void TGLBaseSceneObject::SetUp(const TAffineVector& Value) {
  if (VectorNorm(Value) == 0 || !std::isfinite(VectorNorm(Value))) return;
  TAffineVector Right = VectorCrossProduct(Value, Direction);
  if (VectorLength(Right) < 1e-6f) {
    // Up along the direction: the direction gives way.
    Up = VectorNormalize(Value);
    Right = AnyPerpendicular(Up);
    Direction = VectorNormalize(VectorCrossProduct(Right, Up));
    return;
  }
  // Drops the part of Value that lies along Direction: with Direction (0, 0, 1), a Value of (0, 1,
  // 1) gives Right (1, 0, 0) and Up (0, 1, 0).
  Up = VectorNormalize(VectorCrossProduct(Direction, VectorNormalize(Right)));
}

// Direction and Up are public and may have been written without SetDirection or SetUp, so the axes
// are made perpendicular and of unit length again here, leaving the fields as they are. Scale is
// applied last, to the finished axes.
TMatrix TGLBaseSceneObject::LocalMatrix() const {
  TAffineVector Dir = Direction;
  if (VectorLength(Dir) < 1e-12f) Dir = {0, 0, 1};
  Dir = VectorNormalize(Dir);
  TAffineVector Right = VectorCrossProduct(Up, Dir);
  if (VectorLength(Right) < 1e-6f) Right = AnyPerpendicular(Dir);
  Right = VectorNormalize(Right);
  const TAffineVector U = VectorCrossProduct(Dir, Right);
  TMatrix M;
  M[0] = VectorMake(VectorScale(Right, Scale[0]), 0);
  M[1] = VectorMake(VectorScale(U, Scale[1]), 0);
  M[2] = VectorMake(VectorScale(Dir, Scale[2]), 0);
  M[3] = VectorMake(Position, 1);
  return M;
}

TMatrix TGLBaseSceneObject::AbsoluteMatrix() const {
  TMatrix M = LocalMatrix();
  for (const TGLBaseSceneObject* P = FParent; P != nullptr; P = P->FParent) {
    M = MatrixMultiply(M, P->LocalMatrix());
  }
  return M;
}

TAffineVector TGLBaseSceneObject::AbsolutePosition() const {
  return AffineVectorMake(AbsoluteMatrix()[3]);
}

void TGLBaseSceneObject::SetAbsolutePosition(const TAffineVector& Value) {
  Position = FParent != nullptr ? FParent->AbsoluteToLocal(Value) : Value;
}

TAffineVector TGLBaseSceneObject::AbsoluteDirection() const {
  return VectorNormalize(AffineVectorMake(AbsoluteMatrix()[2]));
}

TAffineVector TGLBaseSceneObject::AbsoluteUp() const {
  return VectorNormalize(AffineVectorMake(AbsoluteMatrix()[1]));
}

TAffineVector TGLBaseSceneObject::AbsoluteToLocal(const TAffineVector& WorldPoint) const {
  TMatrix Inverse = AbsoluteMatrix();
  // A zero in a Scale on the way up leaves no inverse; the point then comes back unchanged.
  if (!InvertMatrix(Inverse)) return WorldPoint;
  return VectorTransform(WorldPoint, Inverse);
}

TAffineVector TGLBaseSceneObject::LocalToAbsolute(const TAffineVector& LocalPoint) const {
  return VectorTransform(LocalPoint, AbsoluteMatrix());
}

float TGLBaseSceneObject::DistanceTo(const TGLBaseSceneObject& Other) const {
  return VectorDistance(AbsolutePosition(), Other.AbsolutePosition());
}

// Works on the angle between the up axis and the line from the centre to the object. With the
// centre at the origin, up (0, 1, 0) and the object at (0, 0, 10), that angle is 90 degrees; a
// PitchDelta of -30 makes it 60 and puts the object at about (0, 5, 8.66). Only Position changes,
// so the object does not turn to face the centre.
void TGLBaseSceneObject::MoveObjectAround(const TGLBaseSceneObject& Centre, float PitchDelta,
                                          float TurnDelta) {
  constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
  const TAffineVector Pos = AbsolutePosition();
  const TAffineVector Target = Centre.AbsolutePosition();
  const TAffineVector OriginalT2C = VectorSubtract(Pos, Target);
  const float Dist = VectorLength(OriginalT2C);
  if (!(Dist > 0) || !std::isfinite(Dist)) return;
  const TAffineVector NormalT2C = VectorScale(OriginalT2C, 1.0f / Dist);
  // The up axis is the object's own up in its parent's frame.
  TAffineVector AbsUp = FParent != nullptr
                            ? VectorNormalize(VectorRotate(Up, FParent->AbsoluteMatrix()))
                            : VectorNormalize(Up);
  TAffineVector Right = VectorCrossProduct(AbsUp, NormalT2C);
  if (VectorLength(Right) < 0.001f) {
    Right = {1, 0, 0};
  } else {
    Right = VectorNormalize(Right);
  }
  float Cos = VectorDotProduct(AbsUp, NormalT2C);
  // Rounding can push the product just past 1, where acos gives NaN.
  Cos = std::clamp(Cos, -1.0f, 1.0f);
  float Pitch = std::acos(Cos) + PitchDelta * DegToRad;
  // Stops about 1.4 degrees short of either pole, so that Right does not collapse on the next
  // call.
  Pitch = std::clamp(Pitch, 0.025f, std::numbers::pi_v<float> - 0.025f);
  // The rotation matrices turn by +angle about their axis: the up vector turned about Right by
  // the pitch comes down on the object's own side, and a positive turn goes round the up axis by
  // the right-hand rule.
  TAffineVector V = VectorRotate(AbsUp, CreateRotationMatrix(Right, Pitch));
  V = VectorRotate(V, CreateRotationMatrix(AbsUp, TurnDelta * DegToRad));
  V = VectorScale(V, Dist);
  SetAbsolutePosition(VectorAdd(Target, V));
}

void TGLBaseSceneObject::StructureChanged() {
  ++FChangeCount;
  if (TGLScene* S = Scene()) S->NotifyChange();
}

void TGLBaseSceneObject::Render(TGLRenderContextInfo& Rci) {
  const TMatrix M = LocalMatrix();
  const bool Identity = IsIdentity(M);
  if (!Identity) {
    glPushMatrix();
    glMultMatrixf(&M[0][0]);
  }
  if (Rci.PickMode && Rci.PickList != nullptr) {
    if (Pickable) {
      Rci.PickList->push_back(this);
      // Taken after the push, so numbers start at 1 and 0 is left for the background. The low byte
      // goes to red: number 300 is drawn as (44, 1, 0).
      const auto Id = static_cast<uint32_t>(Rci.PickList->size());
      glColor4ub(static_cast<GLubyte>(Id & 0xFF), static_cast<GLubyte>((Id >> 8) & 0xFF),
                 static_cast<GLubyte>((Id >> 16) & 0xFF), 255);
    } else {
      // Still drawn, but with the background's number, so it hides the pickable objects behind it.
      glColor4ub(0, 0, 0, 255);
    }
  }
  DoRender(Rci, true, true);
  if (!Identity) glPopMatrix();
}

void TGLBaseSceneObject::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf,
                                  bool RenderChildrenToo) {
  if (RenderSelf) BuildList(Rci);
  if (RenderChildrenToo) RenderChildren(Rci);
}

void TGLBaseSceneObject::BuildList(TGLRenderContextInfo&) {}

void TGLBaseSceneObject::RenderChildren(TGLRenderContextInfo& Rci) {
  // Index loop: a render handler may add children (they are drawn from the next frame).
  const size_t N = FChildren.size();
  for (size_t I = 0; I < N && I < FChildren.size(); ++I) {
    TGLBaseSceneObject* C = FChildren[I].get();
    if (C->Visible) {
      C->Render(Rci);
    }
  }
}

TGLSceneObject::TGLSceneObject() = default;

const TGLLibMaterial& TGLSceneObject::EffectiveMaterial() const {
  if (Material.MaterialLibrary != nullptr && !Material.LibMaterialName.empty()) {
    if (const TGLLibMaterial* M =
            Material.MaterialLibrary->LibMaterialByName(Material.LibMaterialName)) {
      return *M;
    }
  }
  return Material;
}

void TGLSceneObject::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildrenToo) {
  if (RenderSelf) {
    const TGLLibMaterial& M = EffectiveMaterial();
    ApplyMaterial(Rci, M);
    BuildList(Rci);
    // Taken off before the children are drawn, so the material covers this object's own drawing
    // only.
    UnApplyMaterial(Rci, M);
  }
  if (RenderChildrenToo) RenderChildren(Rci);
}

void TGLDirectOpenGL::BuildList(TGLRenderContextInfo& Rci) {
  if (!OnRender) return;
  OnRender(*this, Rci);
  Rci.GLStates.Reset();
}

TGLScene::TGLScene() : FRoot(std::make_unique<TGLDummyCube>()) {
  // Viewers call RenderChildren on the root rather than Render, so its own matrix is not loaded,
  // while AbsoluteMatrix does include it. The root must keep its default placement for the two to
  // agree.
  FRoot->FOwnerScene = this;
  FRoot->Name = "Objects";
}

TGLScene::~TGLScene() {
  // Freed while the scene's other members still exist, as an object's destructor may reach
  // NotifyChange through Scene().
  FRoot.reset();
}

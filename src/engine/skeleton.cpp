/*
 * Poses a tree of bones from key frames and deforms the owner's skeleton meshes to match. A pose
 * is copied or blended into CurrentFrame, the bones' local matrices are multiplied down the tree
 * into global ones, and the meshes are then skinned from those. The steps depend on each other in
 * that order; ApplyFrame and ApplyBlendedFrames run them together. A bone finds its entry in a
 * frame by its ID, not by its place in the tree. Matrices are for row vectors: the translation is
 * in row 3, and a local matrix stands to the left of its parent's.
 */
#include "engine/skeleton.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "engine/base_mesh.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "engine/vector_lists.h"

namespace {

// The Euler angles (about X, then Y, then Z, row vectors) of a rotation matrix.
TAffineVector EulerFromMatrix(const TMatrix& m) {
  // m = Rx Ry Rz: m[0][2] = -sin(ay), m[0][0] = cos(ay) cos(az), m[0][1] = cos(ay) sin(az),
  // m[1][2] = sin(ax) cos(ay), m[2][2] = cos(ax) cos(ay).
  const float sy = std::clamp(-m[0][2], -1.0f, 1.0f);
  // The clamp above matters here: rounding can push the element slightly past 1, and asin would
  // then return NaN.
  const float ay = std::asin(sy);
  // Near ay = ±90 degrees cos(ay) approaches 0, so both atan2 calls would work on rounding noise.
  if (std::abs(sy) < 0.99999f) {
    return {std::atan2(m[1][2], m[2][2]), ay, std::atan2(m[0][1], m[0][0])};
  }
  // Gimbal lock: only ax - az (or ax + az) is defined; put it all in ax.
  return {std::atan2(sy > 0 ? m[1][0] : -m[1][0], m[1][1]), ay, 0.0f};
}

// Interpolates from a to b the short way round the circle. With a = 3, b = -3, t = 0.5 the
// difference -6 becomes about 0.283, giving about 3.14 instead of 0. The result is not wrapped
// back into a fixed range.
float AngleLerpShortest(float a, float b, float t) {
  constexpr float kPi = std::numbers::pi_v<float>;
  // fmod keeps the sign of its first argument, so d lies between -2 pi and 2 pi and one correction
  // by a full turn is enough.
  float d = std::fmod(b - a, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d < -kPi) d += 2 * kPi;
  return a + d * t;
}

// Gives the rotation in either mode as a quaternion, so that frames of different modes can be
// blended. Expects i >= 0; past the end of the list it is the identity.
TQuaternion FrameQuaternion(const TSkeletonFrame& f, int32_t i) {
  if (f.TransformMode == sftQuaternion)
    return i < f.Quaternion.Count() ? f.Quaternion[i] : IdentityQuaternion;
  if (i >= f.Rotation.Count()) return IdentityQuaternion;
  const TAffineVector& r = f.Rotation[i];
  return QuaternionFromEuler(r[0], r[1], r[2]);
}

// Counts by the rotation list that TransformMode selects; entries left in the other list have no
// say.
int32_t FrameBoneCount(const TSkeletonFrame& f) {
  return std::max(f.Position.Count(),
                  f.TransformMode == sftQuaternion ? f.Quaternion.Count() : f.Rotation.Count());
}

}  // namespace

// --- TSkeletonFrame ------------------------------------------------------------------------

TMatrix TSkeletonFrame::LocalMatrix(int32_t boneID) const {
  TMatrix result = IdentityHmgMatrix;
  if (TransformMode == sftQuaternion) {
    if (boneID >= 0 && boneID < Quaternion.Count()) result = QuaternionToMatrix(Quaternion[boneID]);
  } else if (boneID >= 0 && boneID < Rotation.Count()) {
    const TAffineVector& r = Rotation[boneID];
    if (r[0] != 0) result = CreateRotationMatrixX(r[0]);
    if (r[1] != 0) result = MatrixMultiply(result, CreateRotationMatrixY(r[1]));
    if (r[2] != 0) result = MatrixMultiply(result, CreateRotationMatrixZ(r[2]));
  }
  // Writing row 3 after the rotation is finished leaves the offset unrotated, the same as
  // multiplying by a translation matrix on the right.
  if (boneID >= 0 && boneID < Position.Count()) {
    const TAffineVector& p = Position[boneID];
    result[3] = {p[0], p[1], p[2], 1};
  }
  return result;
}

// Reads Rotation whatever the current mode is, so that list must hold the pose: if it is empty,
// Quaternion ends up empty too.
void TSkeletonFrame::ConvertRotationsToQuaternions(bool keepRotations) {
  Quaternion.Clear();
  Quaternion.SetCapacity(Rotation.Count());
  for (const TAffineVector& r : Rotation) Quaternion.Add(QuaternionFromEuler(r[0], r[1], r[2]));
  if (!keepRotations) Rotation.Clear();
  TransformMode = sftQuaternion;
}

void TSkeletonFrame::ConvertQuaternionsToRotations(bool keepQuaternions) {
  Rotation.Clear();
  Rotation.SetCapacity(Quaternion.Count());
  for (const TQuaternion& q : Quaternion) {
    // Works on a normalized copy because the angles are read from a pure rotation matrix; the
    // stored quaternion stays as it was.
    TQuaternion n = q;
    NormalizeQuaternion(n);
    Rotation.Add(EulerFromMatrix(QuaternionToMatrix(n)));
  }
  if (!keepQuaternions) Quaternion.Clear();
  TransformMode = sftRotation;
}

TSkeletonFrame BlendSkeletonFrames(const TSkeletonFrame& a, const TSkeletonFrame& b, float t) {
  TSkeletonFrame r;
  r.Name = a.Name;
  const int32_t np = std::max(a.Position.Count(), b.Position.Count());
  r.Position.SetCount(np);
  for (int32_t i = 0; i < np; ++i) {
    if (i >= a.Position.Count())
      r.Position[i] = b.Position[i];
    else if (i >= b.Position.Count())
      r.Position[i] = a.Position[i];
    else
      r.Position[i] = VectorLerp(a.Position[i], b.Position[i], t);
  }
  // Includes bones that have only a position, so the quaternion branch writes an entry for them as
  // well.
  const int32_t nb = std::max(FrameBoneCount(a), FrameBoneCount(b));
  if (a.TransformMode == sftRotation && b.TransformMode == sftRotation) {
    r.TransformMode = sftRotation;
    const int32_t nr = std::max(a.Rotation.Count(), b.Rotation.Count());
    r.Rotation.SetCount(nr);
    for (int32_t i = 0; i < nr; ++i) {
      if (i >= a.Rotation.Count()) {
        r.Rotation[i] = b.Rotation[i];
      } else if (i >= b.Rotation.Count()) {
        r.Rotation[i] = a.Rotation[i];
      } else {
        for (int k = 0; k < 3; ++k)
          r.Rotation[i][k] = AngleLerpShortest(a.Rotation[i][k], b.Rotation[i][k], t);
      }
    }
  } else {
    r.TransformMode = sftQuaternion;
    r.Quaternion.SetCount(nb);
    for (int32_t i = 0; i < nb; ++i) {
      TQuaternion q = QuaternionSlerp(FrameQuaternion(a, i), FrameQuaternion(b, i), t);
      // LocalMatrix converts the stored quaternion without normalizing it, so it is brought to
      // unit length here.
      NormalizeQuaternion(q);
      r.Quaternion[i] = q;
    }
  }
  return r;
}

// --- TSkeletonFrameList --------------------------------------------------------------------

TSkeletonFrame* TSkeletonFrameList::Add(const std::string& name) {
  FItems.push_back(std::make_unique<TSkeletonFrame>());
  FItems.back()->Name = name;
  // The frame is held by pointer, so its address survives growth of the list and is valid until
  // the frame is deleted or the list cleared.
  return FItems.back().get();
}

TSkeletonFrame& TSkeletonFrameList::Items(int32_t index) {
  if (index < 0 || index >= Count()) IndexError("Skeleton frame", index, Count());
  return *FItems[static_cast<size_t>(index)];
}

const TSkeletonFrame& TSkeletonFrameList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError("Skeleton frame", index, Count());
  return *FItems[static_cast<size_t>(index)];
}

void TSkeletonFrameList::Delete(int32_t index) {
  // Called just for its range check, which throws before erase could get a bad iterator.
  Items(index);
  FItems.erase(FItems.begin() + index);
}

// --- Bone lists ----------------------------------------------------------------------------

TSkeletonBoneList::~TSkeletonBoneList() = default;

// The new bone gets this list as its owner and takes over its skeleton pointer.
TSkeletonBone* TSkeletonBoneList::Add(int32_t boneID, const std::string& name) {
  FItems.push_back(std::make_unique<TSkeletonBone>(this, boneID, name));
  return FItems.back().get();
}

TSkeletonBone* TSkeletonBoneList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError("Skeleton bone", index, Count());
  return FItems[static_cast<size_t>(index)].get();
}

void TSkeletonBoneList::Delete(int32_t index) {
  Items(index);
  FItems.erase(FItems.begin() + index);
}

// The virtual call makes a bone test itself before its children. With duplicate IDs the first in
// depth-first order wins.
TSkeletonBone* TSkeletonBoneList::BoneByID(int32_t id) const {
  for (const auto& bone : FItems)
    if (TSkeletonBone* found = bone->BoneByID(id)) return found;
  return nullptr;
}

TSkeletonBone* TSkeletonBoneList::BoneByName(const std::string& name) const {
  for (const auto& bone : FItems)
    if (TSkeletonBone* found = bone->BoneByName(name)) return found;
  return nullptr;
}

// Called on a bone, this leaves out the bone itself; the 1 is added by the list holding it. A root
// with two children counts 2 on its own and 3 from the root list.
int32_t TSkeletonBoneList::BoneCount() const {
  int32_t n = 0;
  for (const auto& bone : FItems) n += 1 + bone->BoneCount();
  return n;
}

void TSkeletonBoneList::PrepareChildrenGlobalMatrices(const TSkeletonFrame& frame,
                                                      const TMatrix& parent) {
  for (const auto& bone : FItems) bone->PrepareGlobalMatrices(frame, parent);
}

TSkeletonBone::TSkeletonBone(TSkeletonBoneList* owner, int32_t boneID, const std::string& name)
    : TSkeletonBoneList(owner ? owner->Skeleton() : nullptr),
      BoneID(boneID),
      Name(name),
      FOwner(owner) {}

TSkeletonBone* TSkeletonBone::Parent() const {
  // The cast yields null when the owner is the root list, or when there is no owner.
  return dynamic_cast<TSkeletonBone*>(FOwner);
}

TSkeletonBone* TSkeletonBone::BoneByID(int32_t id) const {
  if (BoneID == id) return const_cast<TSkeletonBone*>(this);
  // The qualified call searches the children; an unqualified one would call this override again
  // without end.
  return TSkeletonBoneList::BoneByID(id);
}

TSkeletonBone* TSkeletonBone::BoneByName(const std::string& name) const {
  if (Name == name) return const_cast<TSkeletonBone*>(this);
  return TSkeletonBoneList::BoneByName(name);
}

void TSkeletonBone::PrepareGlobalMatrices(const TSkeletonFrame& frame,
                                          const TMatrix& parentMatrix) {
  // Must be set before the children are visited, since they multiply by it.
  GlobalMatrix = MatrixMultiply(frame.LocalMatrix(BoneID), parentMatrix);
  PrepareChildrenGlobalMatrices(frame, GlobalMatrix);
}

void TSkeletonRootBoneList::PrepareGlobalMatrices(const TSkeletonFrame& frame) {
  // The root list's own matrix acts as the parent of the root bones, so changing it moves the
  // whole skeleton at the next preparation.
  PrepareChildrenGlobalMatrices(frame, GlobalMatrix);
}

// --- TSkeleton -----------------------------------------------------------------------------

std::vector<TSkeletonBone*> TSkeleton::AllBones() const {
  std::vector<TSkeletonBone*> result;
  // Depth-first, children in list order.
  struct Walker {
    static void Walk(const TSkeletonBoneList& list, std::vector<TSkeletonBone*>& out) {
      for (const auto& bone : list) {
        // A parent is stored before its descendants. The pointers are not owning and dangle once
        // their bones are deleted.
        out.push_back(bone.get());
        Walk(*bone, out);
      }
    }
  };
  Walker::Walk(RootBones, result);
  return result;
}

void TSkeleton::SetCurrentFrame(int32_t index) {
  // Copies the frame, so later changes to CurrentFrame leave the stored one untouched.
  if (index >= 0 && index < Frames.Count()) CurrentFrame = Frames[index];
}

void TSkeleton::SetCurrentFrame(const TSkeletonFrame& frame) {
  CurrentFrame = frame;
}

void TSkeleton::Lerp(int32_t frameIndex1, int32_t frameIndex2, float t) {
  // Without this return, last would be -1 and the clamp bounds would be reversed. With 5 frames,
  // index 7 becomes 4.
  if (Frames.Empty()) return;
  const int32_t last = Frames.Count() - 1;
  CurrentFrame = BlendSkeletonFrames(Frames[std::clamp(frameIndex1, 0, last)],
                                     Frames[std::clamp(frameIndex2, 0, last)], t);
}

void TSkeleton::PrepareGlobalMatrices() {
  RootBones.PrepareGlobalMatrices(CurrentFrame);
}

// Uses the global matrices as they stand, so PrepareGlobalMatrices must have run for the current
// pose. Objects of other types are skipped.
void TSkeleton::MorphMesh(bool normalizeNormals) {
  if (!FOwner) return;
  for (const auto& object : FOwner->MeshObjects)
    if (auto* skinned = dynamic_cast<TSkeletonMeshObject*>(object.get()))
      skinned->ApplyCurrentSkeletonFrame(*this, normalizeNormals);
}

void TSkeleton::ApplyFrame(int32_t index, bool normalizeNormals) {
  // An index outside the frames keeps the previous CurrentFrame, and that pose is then applied
  // again.
  SetCurrentFrame(index);
  PrepareGlobalMatrices();
  MorphMesh(normalizeNormals);
}

void TSkeleton::ApplyBlendedFrames(int32_t index1, int32_t index2, float t, bool normalizeNormals) {
  Lerp(index1, index2, t);
  PrepareGlobalMatrices();
  MorphMesh(normalizeNormals);
}

// Leaves the root list's GlobalMatrix and the already skinned meshes as they are.
void TSkeleton::Clear() {
  RootBones.Clear();
  Frames.Clear();
  CurrentFrame = TSkeletonFrame();
}

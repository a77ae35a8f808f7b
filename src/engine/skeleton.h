#pragma once

// The engine's skeleton: a tree of bones identified by ID, a list of frames (per bone ID a
// position and a rotation, as Euler angles or quaternions), and the pose computation that
// turns a frame, or a blend of two, into the bones' global matrices and skins the skeleton
// mesh objects of the holder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector_lists.h"
#include "engine/vector_types.h"

class TGLBaseMesh;
class TSkeleton;
class TSkeletonBone;

class TQuaternionList : public TBaseList<TQuaternion> {
 public:
  using TBaseList::Add;
  using TBaseList::TBaseList;
};

enum TSkeletonFrameTransform : uint8_t { sftRotation, sftQuaternion };

class TSkeletonFrame {
 public:
  // The bone's matrix relative to its parent: the rotation (about X, then Y, then Z, or the
  // quaternion, by TransformMode) followed by the translation. A bone ID without an entry
  // gets no rotation and no translation.
  TMatrix LocalMatrix(int32_t boneID) const;
  // Fills Quaternion from Rotation (or Rotation from Quaternion) for every bone and switches
  // TransformMode; the other list is kept unless told otherwise.
  void ConvertRotationsToQuaternions(bool keepRotations = true);
  void ConvertQuaternionsToRotations(bool keepQuaternions = true);

  std::string Name;
  // Indexed by bone ID.
  TAffineVectorList Position;
  // Euler angles in radians.
  TAffineVectorList Rotation;
  TQuaternionList Quaternion;
  TSkeletonFrameTransform TransformMode = sftRotation;
};

// The frame between a (t = 0) and b (t = 1): positions blended linearly; rotations blended
// along the shorter way per angle when both frames use angles, else by quaternion slerp
// (the result then uses quaternions). Bones missing in one frame take the other's values.
TSkeletonFrame BlendSkeletonFrames(const TSkeletonFrame& a, const TSkeletonFrame& b, float t);

class TSkeletonFrameList {
 public:
  TSkeletonFrame* Add(const std::string& name = {});
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Checked access; throws std::out_of_range.
  TSkeletonFrame& Items(int32_t index);
  const TSkeletonFrame& Items(int32_t index) const;
  TSkeletonFrame& operator[](int32_t index) { return *FItems[static_cast<size_t>(index)]; }
  const TSkeletonFrame& operator[](int32_t index) const {
    return *FItems[static_cast<size_t>(index)];
  }
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TSkeletonFrame>> FItems;
};

// A list of bones that owns them: the skeleton's root list or a bone's children.
class TSkeletonBoneList {
 public:
  virtual ~TSkeletonBoneList();
  TSkeletonBoneList(const TSkeletonBoneList&) = delete;
  TSkeletonBoneList& operator=(const TSkeletonBoneList&) = delete;

  TSkeleton* Skeleton() const { return FSkeleton; }

  // Creates a bone at the end of this list.
  TSkeletonBone* Add(int32_t boneID = 0, const std::string& name = {});
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Checked access; throws std::out_of_range.
  TSkeletonBone* Items(int32_t index) const;
  TSkeletonBone* operator[](int32_t index) const {
    return FItems[static_cast<size_t>(index)].get();
  }
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }

  // Depth-first search of the list's bones and all their descendants (a bone includes
  // itself); the first match, null when none. Names are compared exactly.
  virtual TSkeletonBone* BoneByID(int32_t id) const;
  virtual TSkeletonBone* BoneByName(const std::string& name) const;
  // Number of bones in the list and below.
  int32_t BoneCount() const;

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 protected:
  explicit TSkeletonBoneList(TSkeleton* skeleton) : FSkeleton(skeleton) {}
  void PrepareChildrenGlobalMatrices(const TSkeletonFrame& frame, const TMatrix& parent);

  TSkeleton* FSkeleton;
  std::vector<std::unique_ptr<TSkeletonBone>> FItems;
};

class TSkeletonBone : public TSkeletonBoneList {
 public:
  TSkeletonBone(TSkeletonBoneList* owner, int32_t boneID, const std::string& name);

  // The list that holds the bone, and the parent bone (null for a root bone).
  TSkeletonBoneList* Owner() const { return FOwner; }
  TSkeletonBone* Parent() const;

  TSkeletonBone* BoneByID(int32_t id) const override;
  TSkeletonBone* BoneByName(const std::string& name) const override;

  // GlobalMatrix := the frame's local matrix of the bone x parentMatrix, then the same for
  // the children.
  void PrepareGlobalMatrices(const TSkeletonFrame& frame, const TMatrix& parentMatrix);

  int32_t BoneID = 0;
  std::string Name;
  uint32_t Color = 0xFFFFFFFF;
  // The bone's matrix in the holder's space for the last prepared frame.
  TMatrix GlobalMatrix = IdentityHmgMatrix;

 private:
  TSkeletonBoneList* FOwner;
};

class TSkeletonRootBoneList : public TSkeletonBoneList {
 public:
  explicit TSkeletonRootBoneList(TSkeleton* skeleton) : TSkeletonBoneList(skeleton) {}
  void PrepareGlobalMatrices(const TSkeletonFrame& frame);

  // The matrix the root bones are placed by.
  TMatrix GlobalMatrix = IdentityHmgMatrix;
};

class TSkeleton {
 public:
  explicit TSkeleton(TGLBaseMesh* owner = nullptr) : FOwner(owner) {}
  TSkeleton(const TSkeleton&) = delete;
  TSkeleton& operator=(const TSkeleton&) = delete;

  TGLBaseMesh* Owner() const { return FOwner; }

  TSkeletonBone* BoneByID(int32_t id) const { return RootBones.BoneByID(id); }
  TSkeletonBone* BoneByName(const std::string& name) const { return RootBones.BoneByName(name); }
  int32_t BoneCount() const { return RootBones.BoneCount(); }
  // Every bone in depth-first order.
  std::vector<TSkeletonBone*> AllBones() const;

  // CurrentFrame := a copy of frame `index` (ignored when outside the frames), or of `frame`.
  void SetCurrentFrame(int32_t index);
  void SetCurrentFrame(const TSkeletonFrame& frame);
  // CurrentFrame := the blend of two frames (see BlendSkeletonFrames); indices outside the
  // frames are clamped into them, nothing happens without frames.
  void Lerp(int32_t frameIndex1, int32_t frameIndex2, float t);
  // Every bone's GlobalMatrix from CurrentFrame.
  void PrepareGlobalMatrices();
  // Skins the skeleton mesh objects of the owner holder by the bones' global matrices.
  void MorphMesh(bool normalizeNormals);
  // The pose of frame `index`, or of the blend of two frames, applied: current frame, global
  // matrices and skinned meshes.
  void ApplyFrame(int32_t index, bool normalizeNormals = true);
  void ApplyBlendedFrames(int32_t index1, int32_t index2, float t, bool normalizeNormals = true);

  void Clear();

  TSkeletonRootBoneList RootBones{this};
  TSkeletonFrameList Frames;
  TSkeletonFrame CurrentFrame;

 private:
  TGLBaseMesh* FOwner;
};

#pragma once

// The model's skeleton as one object over the document's bone list and bone animations: bone
// lookup and edits, the normal form of the bone list (parents first, IDs equal to positions)
// with every reference to a bone rewritten, the conversions to and from the engine's skeleton
// and actor animations, the animation and frame edits, interpolated middle frames, the bones'
// matrices and the frame numbering over all animations.
//
// The object holds references to the arrays, never a copy: the document stays the single
// source of truth. Rejected calls beep and change nothing; messages go to the host when there
// is one.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/model_state.h"

class TEditorHost;
class TGLActor;
class TSkeleton;

// The engine skeleton's bones from the bone list, in list order: a bone whose parent is not
// in the tree built so far is reported and skipped. A skeleton that already has bones is left
// alone, with a message.
void BonesToSkeleton(const TSkelBones& Bones, TSkeleton& Skeleton, TEditorHost* Host);
// One skeleton frame per animation frame and one actor animation per animation. Every frame
// takes as many elements as the reference frame has; a shorter track leaves the rest at rest.
void AnimationsToActor(const TSkelAnims& Anims, TGLActor& Actor, bool ClearFirst,
                       TEditorHost* Host);
// The actor's animations appended as animations; KeepModes first empties the list, keeping
// each position's mode and interval for the animation that takes that position.
void AnimationsFromMesh(TSkelAnims& Anims, const TGLActor& Actor, bool KeepModes);

// Old bone ID to new number over the whole 16-bit range (the first pair of an ID wins): the one
// table by which a renumbering rewrites every reference to a bone.
class TBoneNumberTable {
 public:
  TBoneNumberTable() : FNew(65536, kNone) {}
  void Add(int16_t OldID, int32_t NewID);
  // Whether a bone had ID.
  bool Has(int32_t ID) const;
  // The new number of ID, or ID itself when no bone had it.
  int32_t Map(int32_t ID) const;

 private:
  static constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
  static size_t Slot(int16_t ID) { return static_cast<size_t>(static_cast<int32_t>(ID) + 32768); }
  std::vector<int32_t> FNew;
};

// Per bone the ID it had before the last renumbering, kept in its Ind: after an import
// renumbered its bones, each bone's number in the file, by which the file's later animations
// name it. Empty when Ind holds no such numbering (a list whose Ind names
// parents' positions has a root's -1; bones made otherwise share 0) or when each bone's Ind is
// its ID.
std::vector<int32_t> RenumberedFrom(const TSkelBones& Bones);

class TSkelListA {
 public:
  TSkelListA(TSkelBones& Bones, TSkelAnims& Anims, TEditorHost* Host = nullptr)
      : Bones(Bones), Anims(Anims), FHost(Host) {}
  // Over the document's model.
  explicit TSkelListA(TModelState& Model, TEditorHost* Host = nullptr)
      : TSkelListA(Model.SkelBones, Model.SkelAnims, Host) {}

  TSkelBones& Bones;
  TSkelAnims& Anims;
  // One matrix per bone, filled by CalcBoneMatrices.
  TMatrixes BoneMatrices;

  void Clear();

  // ---- Bones ----
  int32_t IndexOfBoneID(int32_t ID) const;
  int32_t IndexOfBoneName(const std::string& Name) const;
  std::string UniqueBoneName(const std::string& Base) const;
  int32_t FreeBoneID() const;

  bool EnsureBone();
  bool EnsureAnimation();
  void AddBone(int32_t ParentID);
  // Parents first, bone i numbered i, and every bone reference of the meshes rewritten. Bones
  // whose parents form a cycle become roots.
  void RenumberBones(TMeshAs& Meshes);

  // ---- Engine side ----
  void BonesToSkeleton(TSkeleton& Skeleton) const { ::BonesToSkeleton(Bones, Skeleton, FHost); }
  void AnimationsToActor(TGLActor& Actor, bool ClearFirst) const {
    ::AnimationsToActor(Anims, Actor, ClearFirst, FHost);
  }
  void AnimationsFromMesh(const TGLActor& Actor, bool KeepModes) {
    ::AnimationsFromMesh(Anims, Actor, KeepModes);
  }
  bool CheckActor(const TGLActor* Actor) const;

  // ---- Texts (CR LF line ends) ----
  std::string BonesListText() const;
  std::string BonesTreeText() const;
  std::string BoneNamesText(bool WithIndex) const;

  // ---- Animations ----
  int32_t IndexOfAnimName(const std::string& Name) const;
  int32_t FindAnimation(const std::string& Name) const;
  std::string UniqueAnimName(const std::string& Base) const;
  bool CloneAnimation(int32_t Index);
  bool DeleteAnimation(int32_t Index);
  bool MoveAnimationUp(int32_t Index);
  bool MoveAnimationDown(int32_t Index);
  bool MakeTranslationStatic(int32_t Anim, bool Invert);

  // ---- Frames ----
  int32_t CloneFrame(int32_t Anim, int32_t Frame);
  bool DeleteFrame(int32_t Anim, int32_t Frame);
  bool MoveFrameUp(int32_t Anim, int32_t Frame);
  bool MoveFrameDown(int32_t Anim, int32_t Frame);
  bool CopyFrameToAnimation(int32_t SrcAnim, int32_t DstAnim, int32_t Frame);
  bool InsertMiddleFrames(int32_t Anim, int32_t Frame, int32_t Count, float Factor,
                          bool MatrixMode);
  bool RecalcMiddleFrames(int32_t Anim, int32_t Bone, int32_t Start, int32_t End, int32_t Count,
                          float Factor, bool MatrixMode);

  // ---- Bone elements; Kind 0 rotation, 1 position, 2 both ----
  bool SetBoneElement(int32_t Anim, int32_t Frame, int32_t Bone, const TAffineVector& Position,
                      const TAffineVector& Rotation);
  bool CopyBoneElement(int32_t Anim, int32_t Frame, int32_t Kind, int32_t Dst, int32_t Src);
  bool CopyReferenceElement(int32_t Kind, int32_t Dst, int32_t Src);
  bool SpreadReferenceElement(int32_t Bone, int32_t Kind);

  // ---- Matrices (row vectors; M1 x M2 applies M1 first) ----
  static void ElementToMatrix(const TAffineVector& Position, const TAffineVector& Rotation,
                              TMatrix& M);
  void GetLocalMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const;
  // Bone space to model space; the walk up the parents stops after as many steps as there are
  // bones, so a parent cycle cannot recurse for ever.
  void GetBoneMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const;
  // Per bone the position of its parent (the first bone with the parent's ID), -1 for a root
  // or a missing parent.
  std::vector<int32_t> ParentPositions() const;
  bool TryGetBoneMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const;
  void GetParentMatrix(int32_t Anim, int32_t Frame, TMatrix& M, int32_t Bone) const;

  // ---- Frame numbering over all animations ----
  int32_t AnimFrameToGlobalFrame(int32_t Anim, int32_t Frame) const;
  int32_t GlobalFrameToAnimFrame(int32_t Global, int32_t& Anim) const;
  int32_t GetFrameRow(int32_t Global) const;
  std::string FrameText(int32_t Anim, int32_t Frame) const;

 private:
  bool ValidAnim(int32_t Anim) const;
  bool ValidFrame(int32_t Anim, int32_t Frame) const;
  bool ValidElement(int32_t Anim, int32_t Frame, int32_t Bone) const;
  void Message(const std::string& Text) const;

  TEditorHost* FHost;
};

// BoneMatrices := per bone its model-space matrix in the frame (Absolute), or the matrix that
// moves a point bound to the bone at rest (reference frame) into the frame (skinning).
void CalcBoneMatrices(TSkelListA& Skel, int32_t Anim, int32_t Frame, bool Absolute);

// When the bone list was empty and got its first bone, the actor's skeleton is cleared and
// built again from it (true); otherwise nothing happens.
bool EnsureActorBones(TGLActor& Actor, TSkelListA& Skel);

// The animations' playback after an animation was added: when EnsureAnimation changed
// anything, the actor's animations are rebuilt and checked, the skeleton posed and animation 0
// started; Frame is clamped into the skeleton frames. True when the animations were repaired.
bool UpdateActorAnimations(TGLActor& Actor, TSkelListA& Skel, int32_t& Frame);

#pragma once

// The skeleton editor: the commands of the skeleton page on frames, animations and bones. It
// edits the document's bone list and bone animations through TSkelListA and reaches the page's
// bone tree, animation list, frame list and mode combo through the small list interfaces below,
// so that every command runs without a window (the tests and benchmarks use the plain lists).
//
// Every command that changes data asks for its undo point right before its first change; a
// refusal beeps through the host and changes nothing; a cancelled dialog adds no undo point.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

class TDocument;
class TEditorHost;
class TGLActor;
class TSkelListA;
class TUndoPointOnce;
class TBoneAnimFund;

// A list of rows with captions and selected flags: the animation list (one selected row at
// most) and the frame list (any number). Changes made through it are quiet: the page's own
// handlers of the list do not run.
class TSkelRowList {
 public:
  virtual ~TSkelRowList() = default;
  virtual int32_t Count() const = 0;
  virtual std::string Caption(int32_t Row) const = 0;
  virtual void SetCaption(int32_t Row, const std::string& Caption) = 0;
  virtual bool Selected(int32_t Row) const = 0;
  virtual void SetSelected(int32_t Row, bool On) = 0;
  virtual void Insert(int32_t Row, const std::string& Caption) = 0;
  virtual void Remove(int32_t Row) = 0;
  virtual void Clear() = 0;
  // The focused row; -1 none.
  virtual int32_t ItemIndex() const = 0;
  virtual void SetItemIndex(int32_t Row) = 0;

  void Add(const std::string& Caption) { Insert(Count(), Caption); }
  // The first selected row, -1 when none is.
  int32_t FirstSelected() const;
  // Row alone selected and focused (-1: none).
  void SelectOnly(int32_t Row);
  std::vector<bool> SelectedFlags() const;
};

// The rows in memory.
class TSkelRows : public TSkelRowList {
 public:
  struct TRow {
    std::string Caption;
    bool Selected = false;
  };
  std::vector<TRow> Rows;
  int32_t Index = -1;

  int32_t Count() const override { return static_cast<int32_t>(Rows.size()); }
  std::string Caption(int32_t Row) const override { return Rows[At(Row)].Caption; }
  void SetCaption(int32_t Row, const std::string& Caption) override {
    Rows[At(Row)].Caption = Caption;
  }
  bool Selected(int32_t Row) const override { return Rows[At(Row)].Selected; }
  void SetSelected(int32_t Row, bool On) override { Rows[At(Row)].Selected = On; }
  void Insert(int32_t Row, const std::string& Caption) override;
  void Remove(int32_t Row) override;
  void Clear() override;
  int32_t ItemIndex() const override { return Index; }
  void SetItemIndex(int32_t Row) override { Index = Row; }

  std::vector<std::string> Captions() const;

 private:
  static size_t At(int32_t Row) { return static_cast<size_t>(Row); }
};

// The bone tree: a top node "Bone's root" (data -2) and one node per bone (data = its ID).
class TBoneTreeList {
 public:
  virtual ~TBoneTreeList() = default;
  virtual bool HasSelection() const = 0;
  // The selected node's data; -1 when none is selected.
  virtual int32_t SelectedData() const = 0;
  virtual int32_t NodeCount() const = 0;
  // Refilled from the bones with their IDs shown and every node expanded; the node selected
  // before is selected again by its text.
  virtual void Fill(const TSkelBones& Bones) = 0;
  virtual void SelectTop() = 0;
  // The first node in display order with the data; false when there is none.
  virtual bool SelectData(int32_t Data) = 0;
  // The first node whose bone name equals Name, ignoring ASCII case.
  virtual bool SelectBoneName(const std::string& Name) = 0;
  virtual void SetSelectedText(const std::string& Text) = 0;
};

// The tree in memory, nodes in display order (parents before their children).
class TBoneTreeRows : public TBoneTreeList {
 public:
  struct TNode {
    std::string Text;
    std::string Name;
    int32_t Data = -2;
  };
  std::vector<TNode> Nodes;
  int32_t Sel = -1;

  bool HasSelection() const override { return Sel >= 0 && Sel < NodeCount(); }
  int32_t SelectedData() const override;
  int32_t NodeCount() const override { return static_cast<int32_t>(Nodes.size()); }
  void Fill(const TSkelBones& Bones) override;
  void SelectTop() override { Sel = Nodes.empty() ? -1 : 0; }
  bool SelectData(int32_t Data) override;
  bool SelectBoneName(const std::string& Name) override;
  void SetSelectedText(const std::string& Text) override;
};

// The animation mode combo box.
class TSkelModeCombo {
 public:
  virtual ~TSkelModeCombo() = default;
  virtual int32_t Count() const = 0;
  virtual int32_t Index() const = 0;
  // Quiet.
  virtual void SetIndex(int32_t Index) = 0;
};

class TSkelModeRows : public TSkelModeCombo {
 public:
  int32_t Items = 7;
  int32_t Current = 2;
  int32_t Count() const override { return Items; }
  int32_t Index() const override { return Current; }
  void SetIndex(int32_t Index) override { Current = Index; }
};

// Per bone the list position of its tree node's parent, -1 for a node under the top node
// (Parent read as a list position). A parent outside the list, the bone itself or a parent
// cycle makes a root, so every bone is shown once.
std::vector<int32_t> BoneTreeParents(const TSkelBones& Bones);
// The bone positions in the tree's display order: the root bones in list order, each followed
// by its children's subtrees in list order.
std::vector<int32_t> BoneDisplayOrder(const TSkelBones& Bones);

// The bone at BoneIndex followed, depth-first, by every bone whose Parent is the position of a
// bone already collected (children in list order).
void CollectBoneSubtree(const TSkelListA& Skel, int32_t BoneIndex, std::vector<int32_t>& Indices);

// The animation's playing mode (0..6; another value changes nothing) and frame interval
// (1..100000); false when Anim is no animation (the mode also beeps).
bool SetAnimationMode(TSkelListA& Skel, int32_t Anim, int32_t Mode);
bool SetAnimationInterval(TSkelListA& Skel, int32_t Anim, int32_t Interval);

// Every weight entry of the mesh whose bone lies outside 0..MaxBone becomes empty (0, 0); true
// when any did.
bool ClearInvalidBoneWeights(TMeshA& Mesh, int32_t MaxBone);

// The pose kinds of the copy dialogs: 0 rotation, 1 position, 2 both.
inline constexpr const char* kPoseKindItems = "Rotation\r\nPosition\r\nBoth\r\n";
// The scale types of "Scale skeleton".
inline constexpr const char* kScaleTypeItems =
    "All bones in Reference frame\r\nAll bones in all animations\r\nCurrent bone in Reference "
    "frame\r\nCurrent bone in all animations\r\nCurrent and child bones in Reference "
    "frame\r\nCurrent and child bones in all animations\r\n";

// The bone lines of a pose: per bone with a parent one segment (its position, its parent's
// position), and one joint point per bone.
struct TSkelLines {
  std::vector<TAffineVector> Segments;
  std::vector<TAffineVector> Joints;
};
void BuildSkelLines(TSkelListA& Skel, int32_t Anim, int32_t Frame, TSkelLines& Lines);

// The dialogs of the weight, motion and library commands beside the host's own; each is a
// cancelled one unless the window (or a test) gives it. True on OK.
class TSkelDialogs {
 public:
  virtual ~TSkelDialogs() = default;
  // An integer and a float in one dialog.
  virtual bool InputQueryIntegerAndExtended(const std::string& /*Caption*/,
                                            const std::string& /*Prompt*/,
                                            const std::string& /*Label2*/, int32_t& /*IntValue*/,
                                            double& /*FloatValue*/, int32_t /*IntMin*/,
                                            int32_t /*IntMax*/, double /*FloatMin*/,
                                            double /*FloatMax*/, int32_t /*Step*/) {
    return false;
  }
  virtual bool InputQueryExtended(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                  double& /*Value*/, double /*Min*/, double /*Max*/,
                                  int32_t /*Step*/) {
    return false;
  }
  // An editable text with suggestions (Lines, CR LF ended) and a help text below.
  virtual bool InputQueryComboEdit(const std::string& /*Caption*/, const std::string& /*Prompt*/,
                                   std::string& /*Text*/, const std::string& /*Lines*/,
                                   const std::string& /*Help*/) {
    return false;
  }
  // Six editable texts in two groups of three, each with its suggestions.
  virtual bool InputQuerySixComboEdits(const std::string& /*Caption*/,
                                       const std::string& /*Prompt*/, const std::string& /*Label2*/,
                                       std::array<std::string, 6>& /*Texts*/,
                                       const std::array<std::string, 6>& /*Lines*/,
                                       const std::string& /*Help*/) {
    return false;
  }
  // A text and an integer chosen with an up-down whose edit is read-only.
  virtual bool InputQueryTextAndInteger(const std::string& /*Caption*/,
                                        const std::string& /*Prompt*/,
                                        const std::string& /*Label2*/, int32_t& /*Value*/,
                                        std::string& /*Text*/, int32_t /*Min*/, int32_t /*Max*/) {
    return false;
  }
};

class TSkelViewA {
 public:
  TSkelViewA(TDocument& Doc, TSkelListA& Skel, TEditorHost& Host, TBoneTreeList& BoneTree,
             TSkelRowList& AnimationList, TSkelRowList& FrameList, TSkelModeCombo& ModeCombo);

  // ---- Lists ----
  bool HasCurrentAnimation() const;
  void UpdateFrameList();
  void RefreshFrames();
  void UpdateAnimationList();
  void SetAnimModeCombo(int32_t Mode);
  // The tree has a selected node; otherwise a beep and the top node is selected.
  bool EnsureTreeSelection();

  // ---- Frames ----
  bool CloneFrames();
  bool DeleteFrames();
  bool MoveFramesUp();
  bool MoveFramesDown();
  bool CopyFramesToAnimation();
  // The bones that move (or, with Rotated, turn) over the current animation: the status text
  // and the element positions to mark. False (a beep) without a point per bone or a valid
  // current animation.
  bool ReportMovedBones(int32_t BonePointCount, bool Rotated, std::vector<int32_t>& Marked);

  // ---- Animations ----
  bool CloneAnimation();
  bool DeleteAnimation();
  bool RenameAnimation();
  bool MakeTranslationStatic(bool Invert);
  bool MoveAnimationUp();
  bool MoveAnimationDown();

  // ---- Bones ----
  bool AddBone();
  bool SetMatrixFromBone();
  bool DeleteBone();
  bool RenameBone();
  // Target: the drop node's data (-2 the top node), Dragged the dragged bone's ID; HasNodes
  // false when either node is missing.
  bool DropBone(bool HasNodes, int32_t Target, int32_t Dragged, bool Shift, bool Ctrl, bool Alt);
  bool SetMatrixToAllAnimations();
  bool CopyMatrixToBone();
  void UpdateBones();
  void ResetSkeleton();
  // The current bone, in the current frame, at Centre with its axes along the model's; Placed
  // gets its new model-space matrix.
  bool SetCurBoneToPoint(const TAffineVector& Centre, TMatrix& Placed);

  // ---- Pose of the current bone ----
  // The current bone's local and model-space matrices in the global frame; false when the bone
  // or the frame is not valid. Anim and Frame get the frame's place (-1 when invalid).
  bool BonePose(int32_t BoneID, int32_t GlobalFrame, TMatrix& Local, TMatrix& Model, int32_t& Anim,
                int32_t& Frame) const;
  // The numeric pose edit: the current bone takes the rotation's angles and the position in the
  // current frame. UndoArmed adds the undo point "Move/rotate a bone" and is cleared.
  bool EditBonePose(const TMatrix& Rotation, const TAffineVector& Position, bool& UndoArmed);
  // "Scale skeleton ...": the dialog, then the positions of the chosen elements times the
  // factor.
  bool ScaleSkeleton();
  bool ScaleSkeleton(int32_t Type, float Factor);
  // The selected frame of the current animation becomes the reference pose; the points move
  // with it.
  bool SetFrameAsReferencePose();
  // The bone-matrix check: with Ctrl the frame's text, otherwise the current bone's model
  // matrix in the current frame.
  bool CheckBoneMatrix(bool Ctrl, TMatrix& M, std::string& Text) const;

  // ---- Bone weights of the current mesh's points (bone_weights.cpp) ----
  // The points of the selected bone become selected; with DrawWeights nothing is selected and
  // Shade (when given) gets one colour per point, grey by its share of the bone.
  bool SelectAssignedPoints(bool DrawWeights, std::vector<TVector>* Shade = nullptr);
  bool SelectRootPoints();
  bool AssignPointsToBone(bool ByFormula);
  // From the selected bone, the skeleton is first brought up to date as for play (a first
  // bone, the reference frame, and the actor's skeleton and animations when Actor is given).
  bool UnassignPoints(bool FromSelectedBone);
  // The actor that plays the bone animations; none in tests that need no engine actor.
  TGLActor* Actor = nullptr;
  std::vector<std::string> WeightFormulaPresets{"1",
                                                "(1/Bd)^2",
                                                "(1/BdX)^2",
                                                "(MaxBd/Bd)^2",
                                                "(1 -Bd/MaxBd)^2",
                                                "Sin(Pi/2 +Pi *((1 -Bd/MaxBd)))^2",
                                                "W*2",
                                                "W/2"};
  std::string LastWeightFormula = "1";

  // ---- Motion of the current animation's frames (bone_motion.cpp) ----
  bool InsertMiddleFrames();
  bool RecalcMiddleFrames();
  bool BoneMotionByFormulas();
  int32_t MiddleFramesCount = 4;
  double MiddleFramesSpeed = 1.0;
  std::array<std::vector<std::string>, 6> MotionFormulaPresets{{
      {"PosX", "Sin(Pi/4 *SN +0 *Pi/4)", "0 *Pi/4", "PosXB1"},
      {"PosY", "Sin(Pi/4 *SN +0 *Pi/4)", "0 *Pi/4", "PosYB1"},
      {"PosZ", "Sin(Pi/4 *SN +0 *Pi/4)", "0 *Pi/4", "PosZB1"},
      {"RotX", "RotXB1", "Sin(Pi/8 *SN +0 *Pi/8) *Pi/8"},
      {"RotY", "RotYB1", "Sin(Pi/8 *SN +0 *Pi/8) *Pi/8"},
      {"RotZ", "RotZB1", "Sin(Pi/8 *SN +0 *Pi/8) *Pi/8"},
  }};
  std::array<std::string, 6> LastMotionFormulas{"PosX", "PosY", "PosZ", "RotX", "RotY", "RotZ"};

  // ---- The bone-animation library (bone_anim_library.cpp); not part of the model ----
  TBoneAnimFund* Fund = nullptr;
  // The dialogs above; none: every one is cancelled.
  TSkelDialogs* Dialogs = nullptr;
  bool SaveToFund(const std::string& ModelName);
  bool SetFromFund(int32_t Index, bool KeepBoneLength, bool Loop, bool SelectedOnly);
  void DeleteFromFund(int32_t Index);
  bool ChooseAndDeleteFromFund();
  std::string LastFundName;
  int32_t LastFundChilds = 0;
  int32_t LastFundChoice = -1;
  int32_t LastFundDelete = 0;

  // The last choices of the dialogs, kept for the run.
  int32_t LastCopyFramesIndex = 0;
  int32_t FromBoneIndex = 0, FromBoneKind = 2;
  int32_t SpreadKind = 0;
  int32_t CloneSource = 0, CloneDest = 0, CloneKind = 0;
  int32_t ScaleType = 0;
  float ScaleFactor = 1.0f;

 private:
  int32_t SelectedAnimationRow() const { return FAnimations.FirstSelected(); }
  // The selected node's bone for the weight and motion commands: false (after UpdateBones when
  // no node is selected, or a beep outside 0..1000) when there is none.
  bool SelectedBone(int32_t& Bone);
  // The current mesh; nullptr (and a beep) when there is none.
  TMeshA* CurrentMesh();
  // The checks the motion commands share; false ends the command.
  bool MotionAnimationReady();
  int32_t FrameCount(int32_t Anim) const;
  void Resync();
  bool MoveFrames(bool Up);
  void Changed(bool Points = false);
  void Beep() const;

  TDocument& FDoc;
  TSkelListA& FSkel;
  TEditorHost& FHost;
  TBoneTreeList& FTree;
  TSkelRowList& FAnimations;
  TSkelRowList& FFrames;
  TSkelModeCombo& FModes;
  TSkelDialogs FNoDialogs;
  TSkelDialogs& Ask() { return Dialogs ? *Dialogs : FNoDialogs; }
};

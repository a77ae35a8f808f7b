#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vector_types.h"

class QAction;
class QMenu;
class QTreeWidgetItem;
class QWidget;
class TAnimLibForm;
class TBoneAnimFund;
class TBoneTreeList;
class TGLActorInVis;
class TSkelDialogs;
class TSkeletonPage;
class TSkelListA;
class TSkelModeCombo;
class TSkelRowList;
class TSkelViewA;
class TWindowServices;
struct TSkelLines;

// The skeleton page on the animation page and what it drives: the skeleton editor (the bones,
// animations and frames of the document, the numeric pose edit of the current bone, the
// create/animate mode, the tree's drag and drop), the bone weights and motion formulas, the
// bone-animation library and its window, the curve view, and the skinned actor that plays the
// bone animations ("Play" turns the model into the actor; the frame clock then poses it).
class TSkeletonController : public QObject {
  Q_OBJECT

 public:
  // Sheet is the page's container on the animation page; the "Show bones weight" item goes
  // into Options after OptionsAfter (both may be null).
  TSkeletonController(TWindowServices& Services, QWidget* Sheet, QMenu* Options,
                      QAction* OptionsAfter);
  ~TSkeletonController() override;

  // ---- The page and the skinned actor ----
  TSkeletonPage* SkeletonPage = nullptr;
  // The skinned actor that plays bone animations (absent without viewports).
  TGLActorInVis* GLActor1 = nullptr;
  // The bone list object over the document.
  std::shared_ptr<TSkelListA> SkelList1;
  bool SkelPlaying = false;
  // "animate" (RadioButton12) rather than "create" (RadioButton11).
  bool SkelAnimateMode = true;
  // Rebuilds the actor's mesh objects from the model (after animations were added while it
  // shows).
  void CreateAnActor();
  void Button1Click();
  void CheckBox1Click();
  void ListBox2Click();
  // An open turns "enabled" on for a skeletal model and off for a morph model.
  void SetSkeletonEnabled(bool On);
  // Shift+F12's look at the actor: "End frame = " when it has no animation mode.
  void CheckActorEndFrame();
  // The frame clock's step of the playing actor.
  void SkeletalActorMainUpdate(double DeltaTime, bool& Changed);
  // File > "Add many animations from file ...".
  void Addanimations1Click();

  // ---- The skeleton editor's commands on the page ----
  std::shared_ptr<TSkelViewA> SkelView1;
  // The next numeric pose edit adds its undo point (set by every new selection).
  bool SkelEditUndoArmed = true;
  // The bone lines and joint points of the shown pose (rebuilt for TChange::SkelRebuild), the
  // joints a moved-bones report marks, and the current bone's model matrix (the bone axes).
  std::shared_ptr<TSkelLines> SkelLines1;
  std::vector<int32_t> SkelMarkedJoints;
  TMatrix SkelAxisMatrix{};
  void SkeletonToolClicked(const QString& Name);
  // F2 with the bone tree or the animation list focused renames its item; false for another
  // focus.
  bool RenameFocusedSkeletonItem();
  void RadioButton11Click(bool Animate);
  void CheckBox8Click();
  void TreeView1Change();
  void ListView4Change();
  void SetBoneToEdit(int32_t BoneID, int32_t GlobalFrame);
  void Frame33Edit1Change();
  void ComboBox1Change();
  void Edit3Change();
  void TreeView1DragDrop(QTreeWidgetItem* Target, QTreeWidgetItem* Dragged);
  void Button3Click();
  // The check cube shown at a bone's model-space matrix.
  void ShowCheckCube(const TMatrix& M);
  void UpdateBones();
  void SetCurBoneToCenterOfSelectedPoints();
  void BoneNumberInBoneWCorrection(int32_t Mesh, int32_t MaxBone);
  void ReBuildSkeleton();
  // The data of the bone tree's selected node (-1 for none) and the selected state of every
  // row of the frame list.
  int32_t SelectedBoneData() const;
  std::vector<bool> FrameListSelection() const;
  // After an undo or redo step: the selection of bone, animation and frames it stored.
  void ApplySkeletonState();
  // The bone axes at the current bone in the current frame; false when it has none.
  bool PlaceBoneAxes();

  // ---- Bone weights, motion formulas, the bone-animation library and the curve view ----
  void OptimizeBoneW(int32_t Mesh);
  void NormalizeBoneW(int32_t Mesh);
  void ShowBonesInfo();
  void Showbonesweight1Click();
  bool BoneWeightsToolClicked(const QString& Name);
  void ShowBoneCurveView();
  // At exit: the library file takes what was added to the library.
  void FormDestroyBoneAnimFund();
  std::shared_ptr<TBoneAnimFund> Fund;
  std::shared_ptr<TSkelDialogs> SkelDialogs_;
  TAnimLibForm* AnimLibForm1 = nullptr;
  QAction* Showbonesweight1 = nullptr;

 private:
  void InstallSkeletonEditor();
  void InstallBoneWeights(QMenu* Options, QAction* OptionsAfter);
  void UpdateSkeletonPageLists();

  TWindowServices& S_;
  // The editor's views of the page's lists.
  struct {
    std::shared_ptr<TSkelRowList> Animations, Frames;
    std::shared_ptr<TBoneTreeList> Tree;
    std::shared_ptr<TSkelModeCombo> Modes;
  } SkelLists_;
};

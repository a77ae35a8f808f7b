// The skeleton page's commands: the tool bars of the bones, animations and frames forward to the
// skeleton editor (TSkelViewA); the selection of bone, animation and frame; the numeric pose
// edit of the current bone; the create/animate mode; the tree's drag and drop; the refresh after
// an undo or redo step.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_morph_wiring.h"
#include "app/ui/viewport_objects.h"
#include "common/model_text.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/vector_edit_frame.h"
#include "common/vector_text_forms.h"
#include "engine/actor.h"
#include "engine/vector_geometry.h"
#include "meshedit/mesh_edit.h"
#include "model/mesh_bounds.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"
#include "skeleton/ui/bone_display_controller.h"
#include "skeleton/ui/bone_tree.h"
#include "skeleton/ui/colliders_controller.h"
#include "skeleton/ui/skeleton_page.h"

namespace {

// Reads the number a tree node carries under Qt::UserRole. A node without one reads as 0, since an
// empty QVariant converts to 0.
int32_t NodeData(const QTreeWidgetItem* Item) {
  return Item->data(0, Qt::UserRole).toInt();
}

}  // namespace

// Wraps the page's list, tree and combo widgets in adapters, builds the skeleton editor on them
// and routes the page's signals to the handlers below. SkeletonPage and SkelList1 must exist
// before the call, as both are dereferenced here; InstallSkeletalActor creates them first and
// gives SkelView1 its actor afterwards.
void TForm1::InstallSkeletonEditor() {
  TSkeletonPage* P = SkeletonPage;
  auto anims = std::make_shared<TListWidgetRows>(P->ListBox2);
  auto frames = std::make_shared<TListWidgetRows>(P->ListView4);
  auto tree = std::make_shared<TTreeWidgetBones>(P->TreeView1);
  auto modes = std::make_shared<TComboModes>(P->ComboBox1);
  SkelView1 = std::make_shared<TSkelViewA>(*Doc, *SkelList1, *this, *tree, *anims, *frames, *modes);
  // The editor was handed the adapters by dereference, without a share in their ownership. These
  // stored pointers keep the adapters alive once the local ones go out of scope.
  SkelLists_.Animations = anims;
  SkelLists_.Frames = frames;
  SkelLists_.Tree = tree;
  SkelLists_.Modes = modes;
  SkelLines1 = std::make_shared<TSkelLines>();

  // The heights of the bone and animation areas are kept between runs.
  for (const auto& [Name, Index] : {std::pair{"Panel14.Height", 0}, std::pair{"Panel20.Height", 1}})
    FormStorage1.BindProperty(
        QLatin1String(Name), [P, I = Index] { return QString::number(P->PanelHeight(I)); },
        [P, I = Index](const QString& Text) { P->SetPanelHeight(I, Text.toInt()); });

  // The inner lambda holds Name by reference, so the command has to run before this slot returns.
  // The same goes for the other handlers below that capture by reference.
  connect(P, &TSkeletonPage::ToolClicked, this,
          [this](const QString& Name) { Runner->Run([&] { SkeletonToolClicked(Name); }); });
  connect(P, &TSkeletonPage::ModeClicked, this,
          [this](bool Animate) { Runner->Run([&] { RadioButton11Click(Animate); }); });
  connect(P, &TSkeletonPage::BonesClicked, this,
          [this] { Runner->Run([this] { CheckBox8Click(); }); });
  connect(P, &TSkeletonPage::FramesChanged, this,
          [this] { Runner->Run([this] { ListView4Change(); }); });
  connect(P, &TSkeletonPage::TreeChanged, this,
          [this] { Runner->Run([this] { TreeView1Change(); }); });
  connect(P, &TSkeletonPage::PoseEdited, this,
          [this] { Runner->Run([this] { Frame33Edit1Change(); }); });
  connect(P, &TSkeletonPage::IntervalChanged, this,
          [this] { Runner->Run([this] { Edit3Change(); }); });
  connect(P, &TSkeletonPage::ModeChanged, this,
          [this] { Runner->Run([this] { ComboBox1Change(); }); });
  connect(P, &TSkeletonPage::MatrixCheckClicked, this,
          [this] { Runner->Run([this] { Button3Click(); }); });
  // The rename key takes the same path as the tool buttons: true stands for the bone button, false
  // for the animation button.
  connect(P, &TSkeletonPage::RenameKey, this, [this](bool Bone) {
    Runner->Run([&] {
      SkeletonToolClicked(Bone ? QStringLiteral("ToolButton83") : QStringLiteral("ToolButton98"));
    });
  });
  connect(P->TreeView1, &TBoneTreeWidget::BoneDropped, this,
          [this](QTreeWidgetItem* Target, QTreeWidgetItem* Dragged) {
            Runner->Run([&] { TreeView1DragDrop(Target, Dragged); });
          });
  InstallBoneWeights();
}

// Finds the command by the button's object name, so the strings below must match the names the
// page sends. Shift and Ctrl are read once at the start and pick the variant of a command.
// Commands that return a bool refresh the page only on true.
void TForm1::SkeletonToolClicked(const QString& Name) {
  if (!SkelView1) return;
  TSkelViewA& V = *SkelView1;
  const bool Shift = ShiftDown(), Ctrl = CtrlDown();
  const auto is = [&](const char* N) { return Name == QLatin1String(N); };
  // The bone weight tools get the first look at the name; true means that the click has been dealt
  // with and the chain below is skipped.
  if (BoneWeightsToolClicked(Name)) return;
  // After a change of the bones: "animate" needs a tree, and the collider page's bone box
  // lists the bones.
  const auto bonesChanged = [this] {
    // With the last bone gone the tree has no top level item, and the animate button goes grey.
    SkeletonPage->RadioButton12->setEnabled(SkeletonPage->TreeView1->topLevelItemCount() > 0);
    Colliders_->ColliderBonesChanged();
  };
  if (is("ToolButton81")) {
    if (Shift)
      ShowTextReport("Statistic", "Bones list", SkelList1->BonesListText(), 48);
    else if (Ctrl)
      ShowTextReport("Statistic", "Bones list", SkelList1->BonesTreeText(), 48);
    else
      UpdateBones();
  } else if (is("ToolButton82")) {
    // Ctrl is tested before Shift here, so with both held the bone goes to the selected points.
    // The bone list button above tests them the other way round.
    if (Ctrl) {
      SetCurBoneToCenterOfSelectedPoints();
      TreeView1Change();
    } else if (Shift) {
      // The bone's matrix has changed under an unchanged selection, so the tree handler is called
      // by hand to load the new pose into the edits.
      if (V.SetMatrixFromBone()) TreeView1Change();
    } else if (V.AddBone()) {
      bonesChanged();
      V.UpdateAnimationList();
      V.UpdateFrameList();
    }
  } else if (is("ToolButton85")) {
    // Vertex weights refer to bones by number, so a deletion has to be followed through all
    // meshes. MaxBone is the highest number still valid: with 12 bones left it is 11, and with
    // none left it is -1.
    if (V.DeleteBone()) {
      const auto MaxBone = static_cast<int32_t>(Doc->SkelBones.size()) - 1;
      for (int32_t M = 0; M < static_cast<int32_t>(Doc->MeshA1.size()); ++M)
        BoneNumberInBoneWCorrection(M, MaxBone);
      bonesChanged();
    }
  } else if (is("ToolButton83")) {
    if (V.RenameBone()) bonesChanged();
  } else if (is("ToolButton84")) {
    // Scaling changes the current bone's pose too, so its numbers and axes are read again.
    if (V.ScaleSkeleton()) SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
  } else if (is("ToolButton99")) {
    V.SetMatrixToAllAnimations();
  } else if (is("ToolButton90")) {
    if (Shift)
      ShowBoneCurveView();
    else
      V.UpdateAnimationList();
  } else if (is("ToolButton91")) {
    V.CloneAnimation();
  } else if (is("ToolButton92")) {
    V.DeleteAnimation();
  } else if (is("ToolButton98")) {
    V.RenameAnimation();
  } else if (is("ToolButton100")) {
    if (Ctrl) {
      if (V.SetFrameAsReferencePose()) UpdateBones();
    } else {
      V.MakeTranslationStatic(Shift);
    }
  } else if (is("ToolButton101")) {
    V.MoveAnimationUp();
  } else if (is("ToolButton102")) {
    V.MoveAnimationDown();
  } else if (is("ToolButton93")) {
    // Either key turns the refresh into a report on moved bones. The joint count comes from the
    // lines last built by ReBuildSkeleton, which is 0 while the bones are switched off. The joints
    // returned in Marked replace the earlier marks, and the repaint shows them.
    if (Shift || Ctrl) {
      std::vector<int32_t> Marked;
      V.ReportMovedBones(static_cast<int32_t>(SkelLines1->Joints.size()), Shift, Marked);
      SkelMarkedJoints = Marked;
      RepaintActiveViewer();
    } else {
      V.RefreshFrames();
    }
  } else if (is("ToolButton94")) {
    V.CloneFrames();
  } else if (is("ToolButton95")) {
    V.DeleteFrames();
  } else if (is("ToolButton96")) {
    V.MoveFramesUp();
  } else if (is("ToolButton97")) {
    V.MoveFramesDown();
  } else if (is("ToolButton103")) {
    V.CopyFramesToAnimation();
  } else if (is("ToolButton122")) {
    V.CopyMatrixToBone();
  } else {
    Beep();
  }
}

// Tidies one mesh's bone weights after the bones have changed; MaxBone is the highest bone number
// still allowed. A mesh index out of range or a mesh without weights returns without marking the
// document.
void TForm1::BoneNumberInBoneWCorrection(int32_t Mesh, int32_t MaxBone) {
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) return;
  TMsEdit::OptimizeBoneW(Doc->MeshA1, Mesh);
  TMeshA& M = Doc->MeshA1[static_cast<size_t>(Mesh)];
  if (M.BoneWeights.empty()) return;
  // The second optimizing pass is needed only if clearing took something away, since the first one
  // ran while the invalid weights were still there.
  if (ClearInvalidBoneWeights(M, MaxBone)) TMsEdit::OptimizeBoneW(Doc->MeshA1, Mesh);
  Doc->Mark(TChange::Points);
}

void TForm1::UpdateBones() {
  if (!SkelView1) return;
  SkelView1->UpdateBones();
  // With the skeleton switched off the animate button is left alone, so that refreshing the bones
  // does not enable it behind the check box.
  if (SkeletonPage->CheckBox1->isChecked())
    SkeletonPage->RadioButton12->setEnabled(SkeletonPage->TreeView1->topLevelItemCount() > 0);
  // The Skeleton mark also refills the bone tree, through the Changed handler set up in
  // InstallSkeletalActor.
  Doc->Mark(TChanges(TChange::Skeleton) | TChange::SkelRebuild);
}

// Moves the current bone to the centre of the selected points. It beeps and changes nothing unless
// TestEnter agrees, a centre can be found and a bone is selected in the tree.
void TForm1::SetCurBoneToCenterOfSelectedPoints() {
  TAffineVector Centre;
  if (!TestEnter(true, false) || !CenterOfSelectedPoints(Doc->MeshA1, Doc->MeshCur, Centre) ||
      SkeletonPage->TreeView1->selectedItems().isEmpty()) {
    Beep();
    return;
  }
  TMatrix Placed;
  if (SkelView1->SetCurBoneToPoint(Centre, Placed)) SkelAxisMatrix = Placed;
  BoneDisplay_->SetSkelLines(Placed);
}

// Switches between creating the skeleton (false) and animating it (true). Animating works on the
// selected animation and frame, creating on animation 0, frame 0. Either way the current animation
// and frame are set before SetBoneToEdit, which loads the pose for that frame.
void TForm1::RadioButton11Click(bool Animate) {
  TSkeletonPage* P = SkeletonPage;
  SkelAnimateMode = Animate;
  P->ComboBox1->setEnabled(Animate);
  // Both modes edit the model itself, so the editable meshes come back and the played actor is
  // hidden.
  if (Scene3D) Scene3D->DCModel->Visible = true;
  if (GLActor1) GLActor1->Visible = false;
  if (Animate) {
    if (P->SelectedAnimation() < 0 && P->ListBox2->count() > 0) {
      // The first animation is picked with the list's signals held back, because the rest of this
      // branch does the follow-up work itself.
      const QSignalBlocker Block(P->ListBox2);
      P->ListBox2->setCurrentRow(0);
    }
    const int32_t Row = P->SelectedAnimation();
    if (Row >= 0 && Row < static_cast<int32_t>(Doc->SkelAnims.size())) {
      const auto N = static_cast<int32_t>(Doc->SkelAnims[static_cast<size_t>(Row)].Frames.size());
      // Keeps the selected frame where the animation is long enough. With row 9 selected and 5
      // frames the result is row 4; with nothing selected (-1) it is row 0. The inner max keeps
      // the upper bound from falling to -1 for an animation without frames, as std::clamp needs a
      // lower bound no greater than the upper one.
      P->FillFrames(N, std::clamp(FirstSelectedIndex(P->ListView4), 0, std::max(N - 1, 0)));
    }
    Doc->CurAnim = std::max(Row, 0);
    // The frame list counts within one animation, while CurFrame is a global frame number, so the
    // row is converted with CurAnim, which must be set first.
    Doc->CurFrame = SkelList1->AnimFrameToGlobalFrame(
        Doc->CurAnim, std::max(FirstSelectedIndex(P->ListView4), 0));
    SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
  } else {
    Doc->CurAnim = 0;
    Doc->CurFrame = 0;
    SetBoneToEdit(Doc->CurBoneID, 0);
    SkelView1->UpdateAnimationList();
    SkelView1->UpdateFrameList();
  }
  Doc->Mark(TChange::SkelRebuild);
  P->EnableSkelControls(P->CheckBox1->isChecked(), P->RadioButton11->isChecked());
  ShowMeshMarkersForSkeleton();
  // The flag goes to EditBonePose with the next pose edit. It is set again whenever the mode,
  // bone, animation or frame changes, so that an edit in the new place does not carry on from the
  // state of the previous one.
  SkelEditUndoArmed = true;
}

// Decides whether the mesh points and triangle lines show beside the skeleton. The two use
// different tests: points also need their menu item checked and give way to the animation editor,
// while the lines give way to the skeleton editor.
void TForm1::ShowMeshMarkersForSkeleton() {
  // The morph page in its animation mode keeps both hidden itself.
  const bool MorphMode = Morph_ && Morph_->PageMode;
  const bool PointsOn = Pointsvisible1 && Pointsvisible1->isChecked();
  if (GLPoints01)
    GLPoints01->Visible =
        PointsOn && !BoneDisplay_->isSkelAnimEnabledAnimationEditor() && !MorphMode;
  if (GLLinesTrigs) GLLinesTrigs->Visible = !BoneDisplay_->isSkelAnimEditorEnabled() && !MorphMode;
  RepaintActiveViewer();
}

// The box governs two drawings: the overlay on the played actor, set here, and the editor's own
// bone lines, which ReBuildSkeleton builds only while it is checked.
void TForm1::CheckBox8Click() {
  if (GLActor1) GLActor1->OverlaySkeleton = SkeletonPage->CheckBox8->isChecked();
  Doc->Mark(TChange::SkelRebuild);
  RepaintActiveViewer();
}

// Makes the selected tree node the current bone and loads its pose. Other handlers call it
// directly to refresh the page after a change that leaves the selection as it was.
void TForm1::TreeView1Change() {
  if (!SkelView1) return;
  SkeletonPage->EnablePoseEdits(SkelAnimateMode);
  // This check has to come before first() below, which must not be called on an empty selection.
  if (!SkelView1->EnsureTreeSelection()) return;
  const int32_t Data =
      SkeletonPage->TreeView1->selectedItems().first()->data(0, Qt::UserRole).toInt();
  // A node whose number lies outside 0 to 1000 is not taken as a bone: the current bone and the
  // shown pose stay as they were.
  if (Data >= 0 && Data <= 1000) {
    Doc->CurBoneID = Data;
    SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
  }
  SkelEditUndoArmed = true;
}

// Shows a bone's pose at a global frame: the local matrix fills the position and rotation edits,
// and the model matrix places the axes in the viewport. Without a valid pose only the label is
// updated, and the edits and axes keep their last values.
void TForm1::SetBoneToEdit(int32_t BoneID, int32_t GlobalFrame) {
  if (!SkelView1 || !SkelView1->EnsureTreeSelection()) return;
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  const bool Valid = SkelView1->BonePose(BoneID, GlobalFrame, Local, Model, A, F);
  SkeletonPage->Label14->setText(QStringLiteral("Animation:%1 Frame:%2").arg(A).arg(F));
  if (!Valid) return;
  // Row 3 of the matrix holds the position: a row of (1, 2, 0.5, 1) shows as 1, 2 and 0.5.
  SkeletonPage->AFVEdit3->SetVector({Local[3][0], Local[3][1], Local[3][2]}, false);
  SkeletonPage->RotFr1->SetScrollBars(Local, false);
  SkelAxisMatrix = Model;
  BoneDisplay_->SetSkelLines(Model);
  RepaintActiveViewer();
}

// The way back from SetBoneToEdit: takes rotation and position from the edits and writes them to
// the current bone and frame. The pose is then read again, because the axes need the model matrix
// while the edits hold the local one.
void TForm1::Frame33Edit1Change() {
  if (!SkelView1) return;
  if (Doc->CurFrame < 0 || Doc->CurBoneID < 0) {
    Beep();
    return;
  }
  const TMatrix R = SkeletonPage->RotFr1->GetRotationMatrix();
  const TAffineVector Position = SkeletonPage->AFVEdit3->GetVector();
  if (!SkelView1->EditBonePose(R, Position, SkelEditUndoArmed)) return;
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  if (SkelView1->BonePose(Doc->CurBoneID, Doc->CurFrame, Local, Model, A, F))
    SkelAxisMatrix = Model;
  BoneDisplay_->SetSkelLines(Model);
  RepaintActiveViewer();
}

void TForm1::ListBox2Click() {
  if (!SkelView1) return;
  TSkeletonPage* P = SkeletonPage;
  // SelectAniamtion: the animation's mode, interval and frames.
  const int32_t Rows = P->ListBox2->count();
  if (Rows > 0) {
    // No selection (-1) becomes animation 0, and a row past the end becomes the last one.
    Doc->CurAnim = std::clamp(P->SelectedAnimation(), 0, Rows - 1);
    if (Doc->CurAnim < static_cast<int32_t>(Doc->SkelAnims.size())) {
      const TSkelAnim& Anim = Doc->SkelAnims[static_cast<size_t>(Doc->CurAnim)];
      P->SetAnimModeCombo(Anim.Mode);
      {
        // The stored interval is only being shown here; with signals on, the spin box would report
        // it as if the user had changed it.
        const QSignalBlocker Block(P->Edit3);
        P->Edit3->setValue(Anim.Interval);
      }
      if (GLActor1 != nullptr) GLActor1->Interval = Anim.Interval;
      P->FillFrames(static_cast<int32_t>(Anim.Frames.size()), 0);
      Doc->CurFrame = 0;
    }
  }
  if (P->ListView4->count() > 0) {
    const int32_t Frame = std::max(FirstSelectedIndex(P->ListView4), 0);
    Doc->CurFrame = SkelList1->AnimFrameToGlobalFrame(Doc->CurAnim, Frame);
    // Choosing an animation before any bone is no slip worth a beep.
    if (!P->TreeView1->selectedItems().isEmpty()) SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
  }
  SkelEditUndoArmed = true;
  Doc->Mark(TChange::SkelRebuild);
}

// Follows the frame selection. Button1Click also calls it when play stops, to bring back the
// chosen frame's pose. CurFrame is set before TreeView1Change, which reads it to load the bone.
void TForm1::ListView4Change() {
  TSkeletonPage* P = SkeletonPage;
  if (!SkelView1 || P->ListView4->count() == 0 || P->ListView4->selectedItems().isEmpty()) return;
  if (Doc->CurAnim >= 0 && Doc->CurAnim < P->ListBox2->count()) {
    const int32_t Row = std::max(FirstSelectedIndex(P->ListView4), 0);
    Doc->CurFrame = SkelList1->AnimFrameToGlobalFrame(Doc->CurAnim, Row);
    if (!P->TreeView1->selectedItems().isEmpty()) TreeView1Change();
    Doc->Mark(TChange::SkelRebuild);
    SkelEditUndoArmed = true;
  } else {
    Beep();
    // The frame rows belong to no listed animation, so they are removed; the blocker stops the
    // clearing from calling this handler again.
    const QSignalBlocker Block(P->ListView4);
    P->ListView4->clear();
  }
}

void TForm1::ComboBox1Change() {
  const int32_t Mode = SkeletonPage->ComboBox1->currentIndex();
  if (SetAnimationMode(*SkelList1, Doc->CurAnim, Mode)) Doc->MarkModified();
  // A playing actor changes mode at once. Indexes outside 0 to 6, such as the -1 of a combo box
  // with no choice, become 2, the entry that Button1Click picks for Loop.
  if (SkelPlaying && GLActor1)
    GLActor1->SetAnimationMode(static_cast<TActorAnimationMode>(Mode >= 0 && Mode <= 6 ? Mode : 2));
}

void TForm1::Edit3Change() {
  const int32_t Value = SkeletonPage->Edit3->value();
  if (SetAnimationInterval(*SkelList1, Doc->CurAnim, Value)) Doc->MarkModified();
  if (GLActor1) GLActor1->Interval = Value;
}

// Bones can be dropped only while the create button is checked. If either node is missing, both
// numbers are passed as -2, and the modifier keys go along to DropBone.
void TForm1::TreeView1DragDrop(QTreeWidgetItem* Target, QTreeWidgetItem* Dragged) {
  if (!SkelView1 || !SkeletonPage->RadioButton11->isChecked()) return;
  const bool HasNodes = Target != nullptr && Dragged != nullptr;
  SkelView1->DropBone(HasNodes, HasNodes ? NodeData(Target) : -2, HasNodes ? NodeData(Dragged) : -2,
                      ShiftDown(), CtrlDown(), AltDown());
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  // A drop can change the bone's place in the model, so its pose is read afresh before the axes
  // and edits are updated.
  if (SkelView1->BonePose(Doc->CurBoneID, Doc->CurFrame, Local, Model, A, F)) {
    SkelAxisMatrix = Model;
    BoneDisplay_->SetSkelLines(Model);
    if (!SkeletonPage->TreeView1->selectedItems().isEmpty()) TreeView1Change();
  } else {
    Beep();
  }
}

// Checks the current bone's matrix in one of three ways. Shift alone shows the cube at the bone as
// the actor poses it, Ctrl shows a text, and no key shows the cube at the matrix worked out by the
// editor. With both keys held, Ctrl wins.
void TForm1::Button3Click() {
  if (!SkelView1 || !TestEnter(true, false)) return;
  TMatrix M;
  if (!CtrlDown() && ShiftDown()) {
    // The engine's own bone, as the actor poses it.
    const TSkeletonBone* Bone = GLActor1 ? GLActor1->Skeleton.BoneByID(Doc->CurBoneID) : nullptr;
    if (Bone == nullptr) {
      Beep();
      return;
    }
    ShowCheckCube(Bone->GlobalMatrix);
    return;
  }
  std::string Text;
  if (!SkelView1->CheckBoneMatrix(CtrlDown(), M, Text)) return;
  if (CtrlDown()) {
    ShowMessage(Text);
    return;
  }
  ShowCheckCube(M);
}

void TForm1::ShowCheckCube(const TMatrix& M) {
  TGLCubeInVis* GLCube1 = BoneDisplay_->GLCube1;
  if (GLCube1 == nullptr) return;
  // Row 3 gives the cube's position, row 2 its direction and row 1 its up vector. Normalizing
  // drops any scale: a row 2 of (0, 0, 2) becomes (0, 0, 1).
  GLCube1->Position = AffineVectorMake(M[3]);
  GLCube1->Direction = VectorNormalize(AffineVectorMake(M[2]));
  GLCube1->Up = VectorNormalize(AffineVectorMake(M[1]));
  GLCube1->Visible = true;
  GLCube1->StructureChanged();
  RepaintActiveViewer();
}

void TForm1::ReBuildSkeleton() {
  if (!SkelView1 || !SkelLines1) return;
  // Both lists are emptied before the check boxes are tested, so with the skeleton or its bones
  // switched off the drawing below runs on empty lists and the old lines go away.
  SkelLines1->Segments.clear();
  SkelLines1->Joints.clear();
  if (!SkeletonPage->CheckBox1->isChecked() || !SkeletonPage->CheckBox8->isChecked()) {
    BoneDisplay_->UpdateSkelBonesVisible();
    BoneDisplay_->DrawSkeletonBones();
    return;
  }
  const bool Animate = SkeletonPage->RadioButton12->isChecked();
  // Outside animate mode the lines show frame 0 of animation 0, the same place that
  // RadioButton11Click sets for creating. In animate mode a missing selection counts as row 0.
  const int32_t Anim = Animate ? std::max(SkeletonPage->SelectedAnimation(), 0) : 0;
  const int32_t Frame = Animate ? std::max(FirstSelectedIndex(SkeletonPage->ListView4), 0) : 0;
  BuildSkelLines(*SkelList1, Anim, Frame, *SkelLines1);
  BoneDisplay_->UpdateSkelBonesVisible();
  BoneDisplay_->DrawSkeletonBones();
  RepaintActiveViewer();
}

// Gives the number of the first selected bone node, or -1 without a page or a selection.
int32_t TForm1::SelectedBoneData() const {
  if (!SkeletonPage) return -1;
  const QList<QTreeWidgetItem*> Items = SkeletonPage->TreeView1->selectedItems();
  return Items.isEmpty() ? -1 : NodeData(Items.first());
}

std::vector<bool> TForm1::FrameListSelection() const {
  return SkeletonPage ? SkeletonPage->FrameSelection() : std::vector<bool>{};
}

// Brings the page in line with the document after an undo or redo step, from the selection kept in
// Doc->Undo. The order matters: the current animation and frame come first, then each list is
// filled before its rows are selected, since refilling would lose the selection.
void TForm1::ApplySkeletonState() {
  if (!SkelView1) return;
  TSkeletonPage* P = SkeletonPage;
  const TUndoA& U = Doc->Undo;
  if (U.SelBone >= 0) Doc->CurBoneID = U.SelBone;
  Doc->CurAnim = U.CurAnim;
  Doc->CurFrame = U.CurFrame;
  FillBonesTree(Doc->SkelBones, P->TreeView1, true, true);
  // A negative saved bone means that none was recorded, so the current bone is selected instead.
  SkelLists_.Tree->SelectData(U.SelBone >= 0 ? U.SelBone : Doc->CurBoneID);
  P->UpdateAnimations(Doc->SkelAnims);
  if (Doc->CurAnim >= 0 && Doc->CurAnim < P->ListBox2->count())
    SkelLists_.Animations->SelectOnly(Doc->CurAnim);
  SkelView1->UpdateFrameList();
  TSkelRowList& Frames = *SkelLists_.Frames;
  bool Any = false;
  for (int32_t R = 0; R < Frames.Count(); ++R) {
    // The saved selection may be shorter than the list, and rows beyond it count as not selected:
    // {false, true} on four rows selects row 1 alone.
    const bool On =
        static_cast<size_t>(R) < U.FrameSel.size() && U.FrameSel[static_cast<size_t>(R)];
    Frames.SetSelected(R, On);
    Any = Any || On;
  }
  const int32_t Row = SkelList1->GetFrameRow(Doc->CurFrame);
  // If no saved row was selected, the row of the current frame is chosen, provided it lies in the
  // list.
  if (!Any && Row >= 0 && Row < Frames.Count()) Frames.SetSelected(Row, true);
  Doc->Mark(TChange::SkelRebuild);
}

// Loads the current bone into the edits and puts the axes on it. False tells the caller that there
// is nothing to place: no editor, the skeleton switched off, or no valid pose for the current bone
// and frame.
bool TForm1::PlaceBoneAxes() {
  if (!SkelView1 || !SkeletonPage->CheckBox1->isChecked()) return false;
  SetBoneToEdit(Doc->CurBoneID, Doc->CurFrame);
  TMatrix Local, Model;
  int32_t A = -1, F = -1;
  if (!SkelView1->BonePose(Doc->CurBoneID, Doc->CurFrame, Local, Model, A, F)) return false;
  SkelAxisMatrix = Model;
  BoneDisplay_->SetSkelLines(Model);
  return true;
}

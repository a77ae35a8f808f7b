// The skeleton page on the animation page and the skinned actor it plays: "Play" turns the model
// into the actor and the menu bar into the one item "Stop", hides the editing pages and the
// editable meshes; the frame clock then poses the actor, whose skinned vertices are written into
// its vertex buffers in place.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "app/ui/morph_preview.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/model_text.h"
#include "common/ui/no_event_setters.h"
#include "morph/ui/morph_controller.h"
#include "skeleton/skel_list.h"
#include "skeleton/skeletal_actor.h"
#include "skeleton/ui/bone_tree.h"
#include "skeleton/ui/skeleton_page.h"

void TForm1::InstallSkeletalActor() {
  SkelList1 = std::make_shared<TSkelListA>(Doc->Model(), this);

  SkeletonPage = new TSkeletonPage(TabSheet22);
  auto* Layout = new QVBoxLayout(TabSheet22);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(SkeletonPage);
  connect(SkeletonPage, &TSkeletonPage::EnabledClicked, this,
          [this] { Runner->Run([this] { CheckBox1Click(); }); });
  connect(SkeletonPage, &TSkeletonPage::AnimationClicked, this,
          [this] { Runner->Run([this] { ListBox2Click(); }); });
  connect(SkeletonPage, &TSkeletonPage::PlayClicked, this,
          [this] { Runner->Run([this] { Button1Click(); }); });

  InstallSkeletonEditor();

  // TempMainMenu1: the menu bar while the actor plays.
  Stop1 = new QAction(QStringLiteral("Stop"), this);
  Stop1->setObjectName(QStringLiteral("Stop1"));
  // "Stop" ends whichever preview plays: the morph actors or the skinned actor.
  connect(Stop1, &QAction::triggered, this, [this] {
    Runner->Run([this] {
      if (MorphPreviewPlays())
        Morph_->Button10Click();
      else
        Button1Click();
    });
  });

  // The page follows the bone list and the animations of the document.
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges Changes) {
    if (Changes & (TChanges(TChange::Skeleton) | TChange::Animation)) UpdateSkeletonPageLists();
  });
  UpdateSkeletonPageLists();

  if (!Scene3D) return;
  GLActor1 = Scene3D->DCMActor->AddNewChild<TGLActorInVis>();
  GLActor1->Name = "GLActor1";
  GLActor1->Visible = false;
  GLActor1->MaterialLibrary = &Doc->GLMaterialLibrary;
  if (SkelView1) SkelView1->Actor = GLActor1;
}

void TForm1::UpdateSkeletonPageLists() {
  if (SkeletonPage == nullptr) return;
  SkeletonPage->UpdateAnimations(Doc->SkelAnims);
  FillBonesTree(Doc->SkelBones, SkeletonPage->TreeView1, true, true);
}

void TForm1::CheckBox1Click() {
  SkeletonPage->EnableSkelControls(SkeletonPage->CheckBox1->isChecked(),
                                   SkeletonPage->RadioButton11->isChecked());
  ShowMeshMarkersForSkeleton();
  SkelEditUndoArmed = true;
  Doc->Mark(TChange::SkelRebuild);
}

void TForm1::SetSkeletonEnabled(bool On) {
  if (SkeletonPage == nullptr) return;
  SetValueNoEvent(SkeletonPage->CheckBox1, On);
  CheckBox1Click();
}

void TForm1::CreateAnActor() {
  if (GLActor1 == nullptr) return;
  if (::CreateAnActor(*GLActor1, *SkelList1, Doc->MeshA1, &Doc->GLMaterialLibrary, Doc->CurFrame,
                      this)) {
    Doc->Mark(TChanges(TChange::Skeleton) | TChange::Animation);
  }
}

void TForm1::UseTempMainMenu(bool Temp) {
  QMenuBar* Bar = menuBar();
  if (Temp) {
    // Menus taken off the bar take their shortcuts with them.
    MainMenu1_ = Bar->actions();
    for (QAction* A : MainMenu1_) Bar->removeAction(A);
    Bar->addAction(Stop1);
  } else {
    Bar->removeAction(Stop1);
    for (QAction* A : MainMenu1_) Bar->addAction(A);
    MainMenu1_.clear();
  }
}

void TForm1::Button1Click() {
  // While the morph page plays, its play command answers in place of this one.
  if (MorphPreviewPlays()) {
    Morph_->Button10Click();
    return;
  }
  const int32_t Row = SkeletonPage->SelectedAnimation();
  if (Row < 0 || (!SkelPlaying && TextureViewShown()) || GLActor1 == nullptr) {
    ::Beep();
    return;
  }
  QComboBox* Mode = SkeletonPage->ComboBox1;
  if (!SkelPlaying) {
    if (Mode->currentIndex() == 0 &&
        Dialogs_->ConfirmWarning(this, QStringLiteral("Warning"),
                                 QStringLiteral("Animation mode is None. Switch it to Loop?"))) {
      Mode->setCurrentIndex(2);
    }
    UseTempMainMenu(true);
    const bool BonesAdded =
        StartSkeletalActor(*GLActor1, *SkelList1, Doc->MeshA1, &Doc->GLMaterialLibrary, Row,
                           Mode->currentIndex(), Doc->CurFrame, this);
    // The bone tree shows a first bone that play gave the model.
    if (BonesAdded) Doc->Mark(TChanges(TChange::Skeleton) | TChange::Animation);
    GLActor1->Visible = true;
  } else {
    UseTempMainMenu(false);
    StopSkeletalActor(*GLActor1);
    GLActor1->Visible = false;
  }
  SkeletonPage->ShowPlaying(!SkelPlaying, SkelAnimateMode);
  // Back from play the page shows the chosen frame again: its pose, bone lines and joints.
  if (SkelPlaying && FirstSelectedIndex(SkeletonPage->ListView4) >= 0) ListView4Change();
  SkelPlaying = !SkelPlaying;
  // The editable meshes and the editing pages make way for the actor.
  if (Scene3D) Scene3D->DCModel->Visible = !SkelPlaying;
  for (QWidget* Page : {static_cast<QWidget*>(ModelPage), TabSheet2, TabSheet3, TabSheet17})
    PageControl1->setTabVisible(PageControl1->indexOf(Page), !SkelPlaying);
  KeepFramesRunning();
  RepaintActiveViewer();
}

void TForm1::SkeletalActorMainUpdate(double DeltaTime, bool& Changed) {
  if (SkelPlaying && GLActor1 != nullptr && ProgressSkeletalActor(*GLActor1, DeltaTime))
    Changed = true;
}

void TForm1::CheckActorEndFrame() {
  if (GLActor1 == nullptr) return;
  const std::string Text = ActorEndFrameText(*GLActor1);
  if (Text.empty()) return;
  ::Beep();
  SetStatusText(2, FromModel(Text));
}

// The "colliders" tab beside the skeleton tab's bones and animations: the collider editor's
// commands behind the page's tool buttons, showing and freeing the page with the animation page
// and the skeleton, the per-frame placement of the preview solids on the bones (also while the
// actor plays), picking a solid in a viewport and the camera's move to a collider.

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/viewport_objects.h"
#include "common/ui/calc_edit.h"
#include "engine/actor.h"
#include "engine/vector_geometry.h"
#include "meshedit/viewport_picking.h"
#include "skeleton/coll_edit.h"
#include "skeleton/skel_list.h"
#include "skeleton/ui/collider_page.h"
#include "skeleton/ui/collider_preview.h"
#include "skeleton/ui/skeleton_controller.h"
#include "skeleton/ui/skeleton_page.h"

void TForm1::InstallColliderEditor() {
  CollEdit1 = std::make_shared<TCollEdit>(*Doc, *this);
  // The skeleton tab gets two tabs of its own: the bones and animations, and the colliders.
  PageControl8 = new QTabWidget(TabSheet22);
  PageControl8->setObjectName(QStringLiteral("PageControl8"));
  QLayout* Layout = TabSheet22->layout();
  Layout->removeWidget(Skeleton_->SkeletonPage);
  PageControl8->addTab(Skeleton_->SkeletonPage, QStringLiteral("skeleton"));
  ColliderPage = new TColliderPage(PageControl8);
  PageControl8->addTab(ColliderPage, QStringLiteral("colliders"));
  Layout->addWidget(PageControl8);

  TColliderPage* P = ColliderPage;
  connect(P, &TColliderPage::ToolClicked, this,
          [this](const QString& Name) { Runner->Run([&] { ColliderToolClicked(Name); }); });
  for (const auto Signal : {&TColliderPage::EnabledClicked, &TColliderPage::VisibleClicked})
    connect(P, Signal, this, [this] { Runner->Run([this] { SetCollidersVisible(false); }); });
  connect(P, &TColliderPage::FieldChanged, this,
          [this](TColliderField Field) { Runner->Run([&] { CollEdit1->ApplyCollider(Field); }); });
  connect(P, &TColliderPage::AxisClicked, this,
          [this] { Runner->Run([this] { CollEdit1->AxisClick(); }); });
  connect(P, &TColliderPage::ListsRowChanged, this,
          [this](int Row) { Runner->Run([&] { CollEdit1->ListsViewChange(Row); }); });
  connect(P, &TColliderPage::CollidersRowChanged, this,
          [this](int Row) { Runner->Run([&] { CollEdit1->CollidersViewChange(Row); }); });
  connect(P, &TColliderPage::CalcEditWheel, this,
          [this](TRxCalcEdit* Edit, TShiftState Shift, int Delta) {
            Runner->Run([&] {
              const float Step = CollEdit1->CalcEditMouseWheel(Shift, Delta, WheelClockNow());
              if (Step == 0) return;
              long double Value = 0;
              if (!Edit->TryGetValue(Value)) {
                Value = 0;
                Beep();
              }
              Edit->SetValue(Value + Step);
            });
          });
  connect(P, &TColliderPage::ColliderMiddlePressed, this, [this](int Row) {
    Runner->Run([&] {
      TAffineVector Position;
      if (ColliderPreview && Row < static_cast<int>(CollEdit1->Solids().size()) &&
          ColliderPreview->SolidPosition(Row, Position))
        FocusCameraOnCollider(Position);
    });
  });
  for (QTabWidget* Tabs : {PageControl8, PageControl7, PageControl1})
    connect(Tabs, &QTabWidget::currentChanged, this,
            [this] { Runner->Run([this] { SetCollidersVisible(false); }); });
  connect(Skeleton_->SkeletonPage, &TSkeletonPage::EnabledClicked, this,
          [this] { Runner->Run([this] { SetCollidersVisible(false); }); });

  if (!Scene3D) return;
  auto* Root = Scene3D->GLScene1.Objects().AddNewChild<TGLDummyCube>();
  Root->Name = "DCColliders";
  auto* Lines = Scene3D->GLScene1.Objects().AddNewChild<TGLLines>();
  Lines->Name = "GLLinesColliderAxes";
  Lines->LineColor = {1, 1, 0, 1};
  ColliderPreview = std::make_shared<TColliderPreview>(*CollEdit1, *Root, *Lines);
  CollEdit1->SetPreviewSink(ColliderPreview.get());
  CollEdit1->SetVisible(P->CheckBox11->isChecked());
  CollEdit1->SetViewLines(Scene3D->WireFrame);
  connect(Scene3D.get(), &TMainScene::WireFrameChanged, this,
          [this](bool WireFrame) { CollEdit1->SetViewLines(WireFrame); });
}

void TForm1::ColliderToolClicked(const QString& Name) {
  if (!CollEdit1) return;
  TCollEdit& C = *CollEdit1;
  using TCommand = void (TCollEdit::*)();
  static constexpr std::pair<const char*, TCommand> Commands[] = {
      {"ToolButton136", &TCollEdit::AddColliderList},
      {"ToolButton137", &TCollEdit::RenameColliderList},
      {"ToolButton138", &TCollEdit::DeleteColliderList},
      {"ToolButton139", &TCollEdit::MoveColliderListUp},
      {"ToolButton140", &TCollEdit::MoveColliderListDown},
      {"ToolButton142", &TCollEdit::AddCollider},
      {"ToolButton143", &TCollEdit::RenameCollider},
      {"ToolButton144", &TCollEdit::DeleteCollider},
      {"ToolButton145", &TCollEdit::MoveColliderUp},
      {"ToolButton146", &TCollEdit::MoveColliderDown}};
  if (Name == QLatin1String("ToolButton80")) C.RefreshLists(true);
  if (Name == QLatin1String("ToolButton141")) C.RefreshColliders(true);
  for (const auto& [Button, Command] : Commands)
    if (Name == QLatin1String(Button)) (C.*Command)();
}

void TForm1::SetCollidersVisible(bool Rebuild) {
  if (!CollEdit1 || !ColliderPage) return;
  TCollEdit& C = *CollEdit1;
  C.SetTransparency(static_cast<float>(Settings.CollidersTrancparency) / 100);
  const bool Show = PageControl1->currentWidget() == TabSheet4 &&
                    Skeleton_->SkeletonPage->CheckBox1->isChecked() &&
                    ColliderPage->CheckBox10->isChecked();
  if (Show) {
    C.SetBoneNamesKeepIndex(Skeleton_->SkelList1->BoneNamesText(false));
    if (Rebuild && ColliderPage->ControlsBuilt()) {
      C.SetShown(false);
      C.SetViews(nullptr, nullptr, nullptr);
      ColliderPage->FreeControls();
    }
    if (!ColliderPage->ControlsBuilt()) {
      ColliderPage->BuildControls();
      C.SetViews(ColliderPage->ListsRows(), ColliderPage->CollidersRows(), ColliderPage);
    }
    C.SetShown(true);
    C.SetVisible(ColliderPage->CheckBox11->isChecked());
  } else {
    C.SetShown(false);
    C.SetViews(nullptr, nullptr, nullptr);
    ColliderPage->FreeControls();
    C.SetVisible(false);
  }
  RepaintActiveViewer();
}

void TForm1::CollidersAfterOpen() {
  if (!CollEdit1 || !ColliderPage) return;
  if (!Doc->CollidersList.empty()) ColliderPage->CheckBox10->setChecked(true);
  // The lists are the opened model's now: the page and the preview start again from them.
  SetCollidersVisible(true);
}

void TForm1::ColliderBonesChanged() {
  if (CollEdit1) CollEdit1->SetBoneNames(Skeleton_->SkelList1->BoneNamesText(false));
}

void TForm1::CollidersMainUpdate(bool& Changed) {
  if (!CollEdit1 || !ColliderPage || !ColliderPage->CheckBox10->isChecked() ||
      PageControl1->currentWidget() != TabSheet4)
    return;
  if (Skeleton_->SkelPlaying && Skeleton_->GLActor1 != nullptr) {
    CollEdit1->UpdatePreviewFromActor(Skeleton_->GLActor1->Skeleton);
  } else {
    int32_t Anim = 0, Frame = 0;
    if (Skeleton_->SkeletonPage->CheckBox1->isChecked() && Skeleton_->SkelAnimateMode) {
      Frame = std::max(0, Skeleton_->SkelList1->GlobalFrameToAnimFrame(Doc->CurFrame, Anim));
      Anim = std::max(0, Anim);
    }
    CalcBoneMatrices(*Skeleton_->SkelList1, Anim, Frame, true);
    CollEdit1->UpdatePreviewFromSkeleton(Skeleton_->SkelList1->BoneMatrices, Doc->SkelBones);
  }
  // The placement counts as activity: the frames keep coming while the colliders show.
  Loop.RenewActivity();
  if (!CollEdit1->Solids().empty()) Changed = true;
}

bool TForm1::PickCollider(const TPickedObject& Object, const TPickRay& Ray, TAffineVector& Hit) {
  if (!CollEdit1 || !ColliderPreview) return false;
  const int32_t Holder = ColliderPreview->PickHolder(Object.Object, Ray.Start, Ray.Vector, Hit);
  return Holder >= 0 && CollEdit1->SelectPickedHolder(Holder);
}

void TForm1::FocusCameraOnCollider(const TAffineVector& Point) {
  TAffineVector Camera, Target;
  if (!CameraPositions(Camera, Target)) return;
  FlyCameraTo(Point, VectorAdd(Camera, VectorSubtract(Point, Target)));
}

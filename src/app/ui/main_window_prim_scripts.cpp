// The main window's side of the scripted primitives: the "Type" label, "Save and run" of the
// script editor, and the preview and "Create" of a script type.

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "app/editing_guards.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "primitives/primitive_create.h"
#include "primitives/script_bridge.h"
#include "primitives/script_primitive.h"
#include "primitives/ui/prim_form.h"
#include "primitives/ui/primitive_page.h"

namespace {

// The "Type" label over the type list answers a click and a middle press with no key held.
class TLabelClick final : public QObject {
 public:
  TLabelClick(QObject* Parent, std::function<void()> OnClick, std::function<void()> OnMiddle)
      : QObject(Parent), FOnClick(std::move(OnClick)), FOnMiddle(std::move(OnMiddle)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Event->type() == QEvent::MouseButtonRelease && Mouse->button() == Qt::LeftButton)
      FOnClick();
    if (Event->type() == QEvent::MouseButtonPress && Mouse->button() == Qt::MiddleButton &&
        Mouse->modifiers() == Qt::NoModifier)
      FOnMiddle();
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnClick;
  std::function<void()> FOnMiddle;
};

}  // namespace

void TForm1::CreateScriptTypeLabel() {
  if (ComboBox7->parentWidget()->findChild<QLabel*>(QStringLiteral("Label9"))) return;
  auto* Label9 = new QLabel(QStringLiteral("Type"), ComboBox7->parentWidget());
  Label9->setObjectName(QStringLiteral("Label9"));
  Label9->installEventFilter(new TLabelClick(
      Label9, [this] { Label9Click(); }, [this] { Label9MouseDown(); }));
  if (auto* Layout = qobject_cast<QVBoxLayout*>(ComboBox7->parentWidget()->layout()))
    Layout->insertWidget(Layout->indexOf(ComboBox7), Label9);
}

void TForm1::Label9Click() {
  if (!PrimitivePage || ComboBox7->count() == 0) return;
  PrimitiveScriptsAdded = false;
  PageControl1Change();
  PrimitivePage->ComboBox7Change();
}

void TForm1::Label9MouseDown() {
  // The camera looks at the primitive box from where it stands now.
  if (TextureViewShown() || !PrimitivePage) return;
  TAffineVector Box, Scale, Camera, Target;
  PrimitivePage->GetPrimitivePositionAndScale(Box, Scale, false);
  if (!CameraPositions(Camera, Target)) return;
  FlyCameraTo(Box, VectorAdd(Camera, VectorSubtract(Box, Target)));
}

void TForm1::RunEditedScript() {
  if (PrimForm1 == nullptr || !DWSPrim || !PrimitivePage) return;
  const std::string File = PrimForm1->FileName();
  const std::string& Folder = DWSPrim->ScriptsFolder;
  // A file outside the scripts folder is no type of the list.
  if (File.size() <= Folder.size() || File.compare(0, Folder.size(), Folder) != 0) return;
  if (!PrimitiveScriptsAdded) PageControl1Change();
  const int Found =
      ComboBox7->findText(QString::fromStdString(File.substr(Folder.size())), Qt::MatchFixedString);
  if (Found < BuiltInPrimitiveCount || DWSPrim->Running()) return;
  // The user asked for this run: it has the long budget, and it runs now rather than after the
  // preview timer's short one.
  PrimitivePage->SelectType(Found, TScriptRunKind::Full);
  if (!PrimitivePageActive()) return;
  TimerPrev->stop();
  // Cancel on the controls' run stops "Save and run" as a whole.
  if (DWSPrim->StopRequested()) return;
  Runner->RunTick([&] { PreviewScriptPrimitive(true); });
}

void TForm1::PreviewScriptPrimitive(bool FullBudget) {
  if (!PrimitivePage || !DWSPrim || DWSPrim->Running()) return;
  ClearPreviewData();
  DWSPrim->PrimIgnorePosition = DWSPrim->PrimIgnoreScale = DWSPrim->PrimIgnoreRotation = false;
  std::string Msg;
  if (!PrimitivePage->RunScriptPrimitive(
          Msg, FullBudget ? TScriptRunKind::Full : TScriptRunKind::Preview)) {
    // What a failed run built stays out of the preview.
    ClearPreviewData();
    return;
  }
  if ((DWSPrim->PrimIgnorePosition || DWSPrim->PrimIgnoreScale || DWSPrim->PrimIgnoreRotation) &&
      Scene3D && Scene3D->DCPrimitive) {
    // The preview hangs under the box: the steps the script switched off are taken back.
    TPrimitiveBox Box = PrimitivePage->Box();
    TPrimPlacement Placement{Box.Position, Box.Scale, Box.Rotation};
    Placement = ScriptPlacement(Placement, *DWSPrim);
    const TMatrix Back = MatrixInvert(Scene3D->DCPrimitive->AbsoluteMatrix());
    for (TPointA& P : PrimScratchMesh.Points)
      P.SetPosition(VectorTransform(PlacePrimitivePoint(P.Position(), Placement), Back));
  }
  CreatePreviewFF();
}

void TForm1::CreateScriptPrimitiveClick() {
  if (!PrimitivePage || !DWSPrim || !MsEd1 || DWSPrim->Running()) return;
  TScriptCreateRequest R;
  R.ScriptName = PrimitivePage->ScriptName();
  PrimitivePage->GetPrimitivePositionAndScale(R.Placement.Position, R.Placement.Scale, false);
  R.Placement.Rotation = PrimitivePage->RotationMatrix();
  R.NewFaceGroup = PrimitivePage->CrNewFG1->isChecked();
  R.SelectPoints = PrimitivePage->SelPrimPnt1->isChecked();
  R.SelectTriangles = PrimitivePage->SelAddTri1->isChecked();
  R.FaceGroupName = PrimitivePage->DefaultFaceGroupName();
  ClearPreviewData();
  PrimitivePage->Panel().ReadScriptControls(DWSPrim->Controls);
  std::string Msg;
  bool Failed = false;
  Runner->Run([&] {
    if (CreateScriptPrimitive(R, *MsEd1, *DWSPrim, Msg)) return;
    // A guard refused when the script left no message.
    Failed = !Msg.empty();
  });
  if (Failed) PrimitivePage->ShowScriptMessage(Msg);
  PrimitivePage->RestartPreviewTimer();
}

// The main window's side of the work point and the camera focus: the Options menus "Camera
// focus" and "Work point", the "point" and "axis" menus with their check boxes, the dialogs and
// the clipboard, and the display of the work point's marker and axes.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "app/data_paths.h"
#include "app/selection_extents.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/work_point_bar.h"
#include "common/core_routines.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "common/ui/live_preview_dialog.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/work_point_state.h"

namespace {

// Builds the camera focus and work point menus and the work point bar, and passes their commands
// on to WorkPoint1. The display follows the document: a change marked WorkPoint leads to
// ShowWorkPoint, which places the marker and axes in the scene. BuildWorkPointMenus has to run
// first, since it makes WorkPoint1 and the bar that the handlers use. The scene may be absent; the
// handlers that touch it then skip the display.
QAction* TaggedItem(QMenu* Menu, const char* Name, const char* Caption, int Tag) {
  QAction* A = Menu->addAction(QString::fromUtf8(Caption));
  A->setObjectName(QLatin1String(Name));
  // MenuTag reads this number back for handlers that take a sender. Items connected through
  // OnPlain carry a 0 that their handlers do not read.
  A->setData(Tag);
  return A;
}

// The command number of a menu item; -1 for any other sender.
int MenuTag(QObject* Sender) {
  const auto* A = qobject_cast<QAction*>(Sender);
  if (A == nullptr) return -1;
  bool Ok = false;
  const int Tag = A->data().toInt(&Ok);
  // An item without a number must not turn into 0, which is a real command, so a failed conversion
  // gives -1.
  return Ok ? Tag : -1;
}

}  // namespace

void TForm1::BuildWorkPointMenus() {
  // Made before the bar below, whose constructor takes it by reference.
  WorkPoint1 = std::make_unique<TWorkPointCommands>(*Doc, *this);
  // The marker and the axis lines follow the work point.
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges Changes) {
    // One signal can carry several flags, so this one is tested for and not compared.
    if (Changes.testFlag(TChange::WorkPoint)) ShowWorkPoint();
  });

  // Passes the item itself as sender, so one handler can serve several items and tell them apart
  // by number. A and Handler are captured by value because the connection outlives this call.
  const auto On = [this](QAction* A, void (TForm1::*Handler)(QObject*)) {
    connect(A, &QAction::triggered, this,
            [this, A, Handler] { Runner->Run([&] { (this->*Handler)(A); }); });
  };
  const auto OnPlain = [this](QAction* A, void (TForm1::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Handler] { Runner->Run([&] { (this->*Handler)(); }); });
  };
  const auto Center = &TForm1::Setonselectedpointscenter1Click;
  const auto Position = &TForm1::Userpointsetposition1Click;

  // Options > Camera focus.
  Options1->addSeparator();
  Camerafocus1 = Options1->addMenu(QStringLiteral("Camera focus"));
  Camerafocus1->setObjectName(QStringLiteral("Camerafocus1"));
  CameraFocusSet1 = TaggedItem(Camerafocus1, "CameraFocusSet1", "Set position ...", 0);
  Camerafocusresetposition1 =
      TaggedItem(Camerafocus1, "Camerafocusresetposition1", "Reset position", 0);
  Onmeshcenter1 = TaggedItem(Camerafocus1, "Onmeshcenter1", "Set on mesh center", 0);
  CamerafocusVisible1 = TaggedItem(Camerafocus1, "CamerafocusVisible1", "Visible", 0);
  CamerafocusVisible1->setCheckable(true);
  OnPlain(CameraFocusSet1, &TForm1::CameraFocusSet1Click);
  OnPlain(Camerafocusresetposition1, &TForm1::Camerafocusresetposition1Click);
  OnPlain(Onmeshcenter1, &TForm1::Onmeshcenter1Click);
  OnPlain(CamerafocusVisible1, &TForm1::CamerafocusVisible1Click);

  // Options > Work point.
  Userpoint1 = Options1->addMenu(QStringLiteral("Work point"));
  Userpoint1->setObjectName(QStringLiteral("Userpoint1"));
  On(TaggedItem(Userpoint1, "Userpointsetposition1", "Set position ...", 1), Position);
  // The same handler as the mesh centre item; only the number, 4 here and 0 there, separates them.
  On(TaggedItem(Userpoint1, "Userpointsetoncamerafocus1", "Set on camera focus", 4), Center);
  On(TaggedItem(Userpoint1, "Userpointsetonmeshcenter1", "Set on mesh center", 0), Center);
  Userpointsetsize1 = TaggedItem(Userpoint1, "Userpointsetsize1", "Scale ...", 0);
  OnPlain(Userpointsetsize1, &TForm1::Userpointsetsize1Click);

  // The options and drop-down buttons of the work point.
  WorkPointBar = new TWorkPointBar(*WorkPoint1, *Runner, this);
  addToolBar(WorkPointBar);
  connect(WorkPointBar, &TWorkPointBar::OptionsChanged, this, [this] { CheckBox2Click(); });
  connect(WorkPointBar, &TWorkPointBar::PlaneCutAsked, this, [this] {
    // Does nothing while there is no mesh editor.
    if (MsEd1) MsEd1->CutSelectionByPlaneCommand(0.0001f);
  });
  // Bound after the bar is made, since both functions use it. Stored text other than "1" reads as
  // off.
  FormStorage1.BindProperty(
      QStringLiteral("CheckBox2.Checked"),
      [this] {
        return WorkPointBar->PivotAtWorkPoint() ? QStringLiteral("1") : QStringLiteral("0");
      },
      [this](const QString& Text) {
        WorkPointBar->SetPivotAtWorkPoint(Text == QStringLiteral("1"));
      });
}

void TForm1::ShowWorkPoint() {
  if (!Scene3D) return;
  Scene3D->DCWorkPoint->Position = Doc->WorkPoint.Position;
  // The rows are a rotation: Z and Y give the lines' placement, X follows from them.
  const TMatrix& R = Doc->WorkPoint.Rotation;
  TGLLinesVis* Axes = Scene3D->WorkPointAxes;
  // With an identity rotation this gives Direction (0, 0, 1) and Up (0, 1, 0).
  Axes->Direction = AffineVectorMake(R[2]);
  Axes->Up = AffineVectorMake(R[1]);
  Scene3D->PictureRefresh = true;
  Scene3D->Viewer->update();
}

// Brings the bar's options into the document and scene first, then marks the work point as changed
// so that the marker and axes are placed without a command from the user.
void TForm1::WorkPointFirstShow() {
  CheckBox2Click();
  WorkPoint1->Memory.MEM1 = IdentityHmgMatrix;
  Doc->Mark(TChange::WorkPoint);
}

// ---- The input dispatch's services ----

void TForm1::PlaceWorkPoint(const TAffineVector& P) {
  WorkPoint1->PlaceWorkPoint(P);
}

// ---- Menu handlers ----

void TForm1::Setonselectedpointscenter1Click(QObject* Sender) {
  const int Tag = MenuTag(Sender);
  // A sender that is no numbered menu item gets a beep and no command; Userpointsetposition1Click
  // ignores it silently.
  if (Tag < 0) {
    ::Beep();
    return;
  }
  WorkPoint1->Setonselectedpointscenter1Click(Tag);
}

void TForm1::Userpointsetposition1Click(QObject* Sender) {
  const int Tag = MenuTag(Sender);
  if (Tag >= 0) WorkPoint1->Userpointsetposition1Click(Tag);
}

// Acts only when a timer is the sender, and passes on the text held in the window's tooltip.
void TForm1::OnPointNewPos(QObject* Sender) {
  if (qobject_cast<QTimer*>(Sender) == nullptr) return;
  WorkPoint1->OnPointNewPos(toolTip().toStdString());
}

void TForm1::CheckBox2Click() {
  // The document takes both options before the scene is tested, so they hold even when there is
  // nothing to display yet.
  Doc->WorkPoint.RotateAround = WorkPointBar->PivotAtWorkPoint();
  Doc->WorkPoint.Axes = WorkPointBar->AlongWorkAxes();
  if (!Scene3D) return;
  Scene3D->WorkPointMarker->Visible = Doc->WorkPoint.RotateAround;
  Scene3D->WorkPointMarker->StructureChanged();
  Scene3D->WorkPointAxes->Visible = Doc->WorkPoint.Axes;
  Scene3D->PictureRefresh = true;
  Scene3D->Viewer->update();
}

void TForm1::Userpointsetsize1Click() {
  // The dialog works on a copy, so cancelling leaves the setting and the stored value as they
  // were.
  float Size = Settings.UserPointSize;
  if (!Dialogs_->AskWorkPointSize(this, Size)) return;
  // Set before UpdateUserPointSize, which reads the size from Settings.
  Settings.UserPointSize = Size;
  UpdateUserPointSize();
  FormStorage1.WriteStoredSingle(QStringLiteral("UserPointSize"), Size);
  // The folder has to be there before the settings are saved.
  EnsureUserDataFolder();
  FormStorage1.Save();
}

void TForm1::UpdateUserPointSize() {
  if (!Scene3D) return;
  // The scene gets the new size before its markers are scaled.
  Scene3D->UserPointSize = Settings.UserPointSize;
  Scene3D->ScaleMarkers();
  Scene3D->TypeUserPointPosInfoInStatus(Doc->WorkPoint.Position);
  Scene3D->Viewer->update();
}

void TForm1::CameraFocusSet1Click() {
  WorkPoint1->CameraFocusSet1Click();
}

void TForm1::Camerafocusresetposition1Click() {
  WorkPoint1->Camerafocusresetposition1Click();
}

void TForm1::Onmeshcenter1Click() {
  WorkPoint1->Onmeshcenter1Click();
}

void TForm1::CamerafocusVisible1Click() {
  if (!Scene3D) return;
  // Qt toggles a checkable item before it sends triggered, so isChecked() already gives the new
  // state.
  Scene3D->CameraTargetAxes->Visible = CamerafocusVisible1->isChecked();
  Scene3D->Viewer->update();
}

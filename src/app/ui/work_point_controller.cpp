/*
 * Builds the "Camera focus" and "Work point" submenus and the work point's tool bar, and connects
 * both to the commands in WorkPoint1. Menu clicks run through the command runner and end in thin
 * handlers; the tagged ones read the command number from the clicked item. The commands change the
 * document, and its Changed signal comes back to ShowWorkPoint, which copies position and rotation
 * to the scene. Handlers that touch the scene directly return early while there is none, so the
 * document and settings can be used before a scene exists.
 */
#include "app/ui/work_point_controller.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "app/data_paths.h"
#include "app/selection_extents.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/window_services.h"
#include "app/ui/work_point_bar.h"
#include "app/work_point_commands.h"
#include "common/core_routines.h"
#include "common/form_storage_helpers.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "common/ui/live_preview_dialog.h"
#include "engine/vector_geometry.h"
#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/work_point_state.h"

namespace {

// The menu owns the new action, so callers may keep the plain pointer or drop it. Tag goes into
// the action's data, where WorkPointMenuTag finds it again.
QAction* WorkPointTaggedItem(QMenu* Menu, const char* Name, const char* Caption, int Tag) {
  QAction* A = Menu->addAction(QString::fromUtf8(Caption));
  A->setObjectName(QLatin1String(Name));
  A->setData(Tag);
  return A;
}

// The command number of a menu item; -1 for any other sender.
int WorkPointMenuTag(QObject* Sender) {
  const auto* A = qobject_cast<QAction*>(Sender);
  if (A == nullptr) return -1;
  // Ok tells a stored 0, which is a real command number here, from data that does not convert to a
  // number.
  bool Ok = false;
  const int Tag = A->data().toInt(&Ok);
  return Ok ? Tag : -1;
}

}  // namespace

TWorkPointController::TWorkPointController(TWindowServices& Services, QMenu* Options1)
    : Services_(Services) {
  TDocument* Doc = &Services_.Document();
  TCommandRunner* Runner = &Services_.Runner();
  // Must exist before the tool bar below, which is given a reference to it.
  WorkPoint1 = std::make_unique<TWorkPointCommands>(*Doc, Services_.Host());
  // The marker and the axis lines follow the work point.
  connect(Doc, &TDocument::Changed, this, [this](TChanges Changes) {
    if (Changes.testFlag(TChange::WorkPoint)) ShowWorkPoint();
  });

  // The action itself is passed on as Sender, because the handler needs its tag. The whole handler
  // runs inside Runner->Run.
  const auto On = [this, Runner](QAction* A, void (TWorkPointController::*Handler)(QObject*)) {
    connect(A, &QAction::triggered, this,
            [this, Runner, A, Handler] { Runner->Run([&] { (this->*Handler)(A); }); });
  };
  // The same for handlers that take no sender; the tags of their items are not read.
  const auto OnPlain = [this, Runner](QAction* A, void (TWorkPointController::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Runner, Handler] { Runner->Run([&] { (this->*Handler)(); }); });
  };
  const auto Center = &TWorkPointController::Setonselectedpointscenter1Click;
  const auto Position = &TWorkPointController::Userpointsetposition1Click;

  // Options > Camera focus.
  Options1->addSeparator();
  Camerafocus1 = Options1->addMenu(QStringLiteral("Camera focus"));
  Camerafocus1->setObjectName(QStringLiteral("Camerafocus1"));
  CameraFocusSet1 = WorkPointTaggedItem(Camerafocus1, "CameraFocusSet1", "Set position ...", 0);
  Camerafocusresetposition1 =
      WorkPointTaggedItem(Camerafocus1, "Camerafocusresetposition1", "Reset position", 0);
  Onmeshcenter1 = WorkPointTaggedItem(Camerafocus1, "Onmeshcenter1", "Set on mesh center", 0);
  CamerafocusVisible1 = WorkPointTaggedItem(Camerafocus1, "CamerafocusVisible1", "Visible", 0);
  CamerafocusVisible1->setCheckable(true);
  OnPlain(CameraFocusSet1, &TWorkPointController::CameraFocusSet1Click);
  OnPlain(Camerafocusresetposition1, &TWorkPointController::Camerafocusresetposition1Click);
  OnPlain(Onmeshcenter1, &TWorkPointController::Onmeshcenter1Click);
  OnPlain(CamerafocusVisible1, &TWorkPointController::CamerafocusVisible1Click);

  // Options > Work point.
  Userpoint1 = Options1->addMenu(QStringLiteral("Work point"));
  Userpoint1->setObjectName(QStringLiteral("Userpoint1"));
  On(WorkPointTaggedItem(Userpoint1, "Userpointsetposition1", "Set position ...", 1), Position);
  // This item and the mesh center item share one handler; only the tags 4 and 0 tell them apart.
  On(WorkPointTaggedItem(Userpoint1, "Userpointsetoncamerafocus1", "Set on camera focus", 4),
     Center);
  On(WorkPointTaggedItem(Userpoint1, "Userpointsetonmeshcenter1", "Set on mesh center", 0), Center);
  Userpointsetsize1 = WorkPointTaggedItem(Userpoint1, "Userpointsetsize1", "Scale ...", 0);
  OnPlain(Userpointsetsize1, &TWorkPointController::Userpointsetsize1Click);

  // The options and drop-down buttons of the work point.
  WorkPointBar = new TWorkPointBar(*WorkPoint1, *Runner, Services_.Window());
  connect(WorkPointBar, &TWorkPointBar::OptionsChanged, this, [this] { CheckBox2Click(); });
  connect(WorkPointBar, &TWorkPointBar::PlaneCutAsked, this, [this] {
    // Without a mesh editor the request is dropped silently.
    if (TMsEdit* MsEd1 = Services_.MeshEditor()) MsEd1->CutSelectionByPlaneCommand(0.0001f);
  });
  // The pivot check is stored as "1" or "0". When it is read back, text other than "1", an empty
  // one included, turns the check off.
  Services_.Storage().BindProperty(
      QStringLiteral("CheckBox2.Checked"),
      [this] {
        return WorkPointBar->PivotAtWorkPoint() ? QStringLiteral("1") : QStringLiteral("0");
      },
      [this](const QString& Text) {
        WorkPointBar->SetPivotAtWorkPoint(Text == QStringLiteral("1"));
      });
}

TWorkPointController::~TWorkPointController() = default;

void TWorkPointController::ShowWorkPoint() {
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D) return;
  const TDocument* Doc = &Services_.Document();
  Scene3D->DCWorkPoint->Position = Doc->WorkPoint.Position;
  // The rows are a rotation: Z and Y give the lines' placement, X follows from them.
  const TMatrix& R = Doc->WorkPoint.Rotation;
  TGLLinesVis* Axes = Scene3D->WorkPointAxes;
  // Row 2 becomes the lines' direction and row 1 their up vector. With the identity matrix these
  // are (0, 0, 1) and (0, 1, 0).
  Axes->Direction = AffineVectorMake(R[2]);
  Axes->Up = AffineVectorMake(R[1]);
  Scene3D->PictureRefresh = true;
  Scene3D->Viewer->update();
}

void TWorkPointController::WorkPointFirstShow() {
  // Brings the document and the scene in line with the bar's checks before the work point is
  // marked as changed.
  CheckBox2Click();
  WorkPoint1->Memory.MEM1 = IdentityHmgMatrix;
  // The WorkPoint flag is the one the constructor's connection waits for before it calls
  // ShowWorkPoint.
  Services_.Document().Mark(TChange::WorkPoint);
}

// ---- The input dispatch's services ----

void TWorkPointController::PlaceWorkPoint(const TAffineVector& P) {
  WorkPoint1->PlaceWorkPoint(P);
}

// ---- Menu handlers ----

void TWorkPointController::Setonselectedpointscenter1Click(QObject* Sender) {
  const int Tag = WorkPointMenuTag(Sender);
  // A sender without a valid tag gives a beep here, while Userpointsetposition1Click ignores it
  // without a sound.
  if (Tag < 0) {
    ::Beep();
    return;
  }
  WorkPoint1->Setonselectedpointscenter1Click(Tag);
}

void TWorkPointController::Userpointsetposition1Click(QObject* Sender) {
  const int Tag = WorkPointMenuTag(Sender);
  if (Tag >= 0) WorkPoint1->Userpointsetposition1Click(Tag);
}

void TWorkPointController::OnPointNewPos(QObject* Sender) {
  // Calls from anything but a QTimer are ignored. The text handed to the command is the window's
  // current tool tip, converted to UTF-8.
  if (qobject_cast<QTimer*>(Sender) == nullptr) return;
  WorkPoint1->OnPointNewPos(Services_.Window()->toolTip().toStdString());
}

void TWorkPointController::CheckBox2Click() {
  TDocument* Doc = &Services_.Document();
  TMainScene* Scene3D = Services_.Scene();
  // The document takes both checks before the scene is tested, so the choice holds even when there
  // is nothing to display yet.
  Doc->WorkPoint.RotateAround = WorkPointBar->PivotAtWorkPoint();
  Doc->WorkPoint.Axes = WorkPointBar->AlongWorkAxes();
  if (!Scene3D) return;
  Scene3D->WorkPointMarker->Visible = Doc->WorkPoint.RotateAround;
  Scene3D->WorkPointMarker->StructureChanged();
  Scene3D->WorkPointAxes->Visible = Doc->WorkPoint.Axes;
  Scene3D->PictureRefresh = true;
  Scene3D->Viewer->update();
}

void TWorkPointController::Userpointsetsize1Click() {
  TShellSettings& Settings = Services_.Settings();
  // The dialog works on this copy. If it is cancelled, the settings, the scene and the stored
  // value stay as they were.
  float Size = Settings.UserPointSize;
  if (!Services_.Dialogs().AskWorkPointSize(Services_.Window(), Size)) return;
  Settings.UserPointSize = Size;
  // Reads the size back from the settings, so it has to follow the assignment above.
  UpdateUserPointSize();
  TFormStorage& FormStorage1 = Services_.Storage();
  FormStorage1.WriteStoredSingle(QStringLiteral("UserPointSize"), Size);
  // The folder has to be there before Save writes into it.
  EnsureUserDataFolder();
  FormStorage1.Save();
}

void TWorkPointController::UpdateUserPointSize() {
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D) return;
  Scene3D->UserPointSize = Services_.Settings().UserPointSize;
  // The markers are rescaled after the new size has reached the scene, and the status text is
  // written again for the unchanged position.
  Scene3D->ScaleMarkers();
  Scene3D->TypeUserPointPosInfoInStatus(Services_.Document().WorkPoint.Position);
  Scene3D->Viewer->update();
}

void TWorkPointController::CameraFocusSet1Click() {
  WorkPoint1->CameraFocusSet1Click();
}

void TWorkPointController::Camerafocusresetposition1Click() {
  WorkPoint1->Camerafocusresetposition1Click();
}

void TWorkPointController::Onmeshcenter1Click() {
  WorkPoint1->Onmeshcenter1Click();
}

void TWorkPointController::CamerafocusVisible1Click() {
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D) return;
  // Qt flips a checkable action before it emits triggered, so isChecked already gives the new
  // state.
  Scene3D->CameraTargetAxes->Visible = CamerafocusVisible1->isChecked();
  Scene3D->Viewer->update();
}

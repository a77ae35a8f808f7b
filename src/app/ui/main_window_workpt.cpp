// The main window's side of the work point and the camera focus: the Options menus "Camera
// focus" and "Work point", the "point" and "axis" menus with their check boxes, the dialogs and
// the clipboard, and the display of the work point's marker and axes.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/data_paths.h"
#include "app/selection_extents.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "common/core_routines.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "common/ui/live_preview_dialog.h"
#include "engine/vector_geometry.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "model/work_point_state.h"

namespace {

// Joins menus, check boxes, dialogs and clipboard to one command object, WorkPoint1, which carries
// out the work point and focus commands. BuildWorkPointMenus creates it, fills its Services with
// callbacks into the scene and the mesh editor, and then builds the menus. A click on a tagged
// item runs under Guarded, its handler reads the number stored in the item, and WorkPoint1 acts on
// it, reaching the window again through Services. The state shown lives in Doc->WorkPoint and in
// Settings. Handlers use WorkPoint1 without a null test, so the build must come before
// WorkPointFirstShow and before any command.
QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

// The tag is stored as the action's data, where MenuTag finds it again when the item is clicked.
// Captions are read as UTF-8, so the two bytes C2 B0 in the rotation items become one degree sign.
// The menu owns the action returned.
QAction* TaggedItem(QMenu* Menu, const char* Name, const char* Caption, int Tag) {
  QAction* A = Menu->addAction(QString::fromUtf8(Caption));
  A->setObjectName(QLatin1String(Name));
  A->setData(Tag);
  return A;
}

// The command number of a menu item; -1 for any other sender.
int MenuTag(QObject* Sender) {
  const auto* A = qobject_cast<QAction*>(Sender);
  if (A == nullptr) return -1;
  bool Ok = false;
  // Ok separates an action without a number from one whose number is 0. Tag 0 is a real command,
  // "Set on mesh center", so a failed conversion must not pass as 0.
  const int Tag = A->data().toInt(&Ok);
  return Ok ? Tag : -1;
}

}  // namespace

// Options1 must already exist. The scene may still be missing: the callbacks look at Scene3D when
// they are called, not when they are made here, and do nothing or return a neutral answer without
// it.
void TForm1::BuildWorkPointMenus() {
  WorkPoint1 = std::make_unique<TWorkPointCommands>(*Doc);
  TWorkPointServices& S = WorkPoint1->Services;
  S.ShowWorkPointPosition = [this](const TAffineVector& P) {
    if (!Scene3D) return;
    Scene3D->DCWorkPoint->Position = P;
    Scene3D->Viewer->update();
  };
  S.ShowWorkPointRotation = [this](const TMatrix& R) {
    if (!Scene3D) return;
    // The rows are a rotation: Z and Y give the lines' placement, X follows from them.
    TGLLinesVis* Axes = Scene3D->WorkPointAxes;
    // With the identity matrix, row 2 gives Direction (0, 0, 1) and row 1 gives Up (0, 1, 0).
    Axes->Direction = AffineVectorMake(R[2]);
    Axes->Up = AffineVectorMake(R[1]);
    Scene3D->PictureRefresh = true;
    Scene3D->Viewer->update();
  };
  // Returns false and leaves P untouched when there is no scene or the camera has no target. The
  // position is read from whatever object the camera targets, while SetCameraFocus moves
  // DCCameraTarget, so the pair agrees as long as the camera targets that object.
  S.GetCameraFocus = [this](TAffineVector& P) {
    if (!Scene3D || Scene3D->GLCamera1->TargetObject() == nullptr) return false;
    P = Scene3D->GLCamera1->TargetObject()->AbsolutePosition();
    return true;
  };
  S.SetCameraFocus = [this](const TAffineVector& P) {
    if (!Scene3D) return;
    Scene3D->DCCameraTarget->SetAbsolutePosition(P);
    Scene3D->Viewer->update();
  };
  S.ChangeGridStep = [this] {
    if (Scene3D) Scene3D->ChangeGridStep();
  };
  S.ActiveViewport = [this] { return Scene3D ? Scene3D->A4View->ActiveViewport : 0; };
  S.TextureEditorMode = [this] { return Scene3D && Scene3D->TextureEditorMode; };
  S.ResetActiveView = [this] {
    if (Scene3D) Scene3D->A4View->ResetActiveView();
  };
  // The centre comes from the extents of the displayed mesh, not from an average of its points. C
  // is written only when the result is true.
  S.CurrentMeshDisplayCentre = [this](TAffineVector& C) {
    if (!DisplayCopies || DisplayCopies->Current == nullptr) return false;
    TAffineVector Min, Max;
    DisplayCopies->Current->GetExtents(Min, Max);
    C = ExtentsCentre(Min, Max);
    return true;
  };
  S.StatusText = [this](int32_t Panel, const std::string& Text) {
    SetStatusText(Panel, FromModel(Text));
  };
  S.TestEnter = [this](bool NeedMesh, bool NeedFaceGroup) {
    return TestEnter(NeedMesh, NeedFaceGroup);
  };
  // This and the next callback answer false until the mesh editor exists. The current mesh is read
  // from the document at the time of the call, so a later change of mesh is followed.
  S.SelectedPointsPlaneNormal = [this](TAffineVector& N) {
    return MsEd1 && MsEd1->GetSelectedPointsPlaneNormal(Doc->MeshCur, N, true);
  };
  S.SelectedPointsDirection = [this](TAffineVector& D) {
    return MsEd1 && MsEd1->GetSelectedPointsDirection(Doc->MeshCur, D, true);
  };
  // Text is changed only when the clipboard offers text. It arrives as UTF-8, the encoding
  // FromModel expects on the way back in WriteClipboard. The mime data belongs to the clipboard
  // and must not be deleted here.
  S.ReadClipboard = [](std::string& Text) {
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    if (Data == nullptr || !Data->hasText()) return false;
    Text = Data->text().toStdString();
    return true;
  };
  S.WriteClipboard = [](const std::string& Text) {
    QGuiApplication::clipboard()->setText(FromModel(Text));
  };
  // This and the two callbacks after it go through hooks of the window that are assigned further
  // down. The hook is looked up at each call, so one replaced later takes effect at once, and an
  // unset hook gives the same false as a dialog that was not accepted.
  S.AskLive = [this](const std::string& Caption, const std::string& Prompt, TAffineVector& V,
                     float Min, float Max) {
    return AskWorkPointLive && AskWorkPointLive(Caption, Prompt, V, Min, Max);
  };
  S.AskFocusPosition = [this](TAffineVector& P) {
    return AskCameraFocusPosition && AskCameraFocusPosition(P);
  };
  S.ChooseHistoryLine = [this](const std::string& Lines, int32_t& Index) {
    return AskHistoryLine && AskHistoryLine(Lines, Index);
  };

  // One Min and Max pair limits all three axes. While the dialog is open it can call
  // OnPointNewPos, which runs under its own Guarded call.
  AskWorkPointLive = [this](const std::string& Caption, const std::string& Prompt, TAffineVector& V,
                            float Min, float Max) {
    return InputQueryXYZLive(
        FromModel(Caption), FromModel(Prompt), V[0], V[1], V[2], objectName(),
        [this](QObject* Sender) { Guarded([&] { OnPointNewPos(Sender); }); }, Min, Max, Min, Max,
        Min, Max, 1, 1, 1);
  };
  AskCameraFocusPosition = [](TAffineVector& P) {
    long double X = P[0], Y = P[1], Z = P[2];
    if (!InputQueryThreeExtended(QStringLiteral("Camera focus"), QStringLiteral("Enter a position"),
                                 X, Y, Z, -1000000, 1000000, -1000000, 1000000, -1000000, 1000000,
                                 1, 1, 1)) {
      return false;
    }
    // P is assigned only after the dialog is accepted. Narrowing to float costs precision at the
    // far end of the range: near 1000000 neighbouring floats lie 0.0625 apart, so 999999.99
    // becomes 1000000.
    P = {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z)};
    return true;
  };
  AskWorkPointSize = [](float& Size) {
    return ::InputQuerySingle(QStringLiteral("Work point size"), QStringLiteral("Enter a new size"),
                              Size, -1000000, 1000000, 1);
  };
  AskHistoryLine = [](const std::string& Lines, int32_t& Index) {
    // Whatever index the caller passed in is dropped, so a stale one never reaches the dialog.
    Index = -1;
    return ::InputQueryListIndex(QStringLiteral("Position and axis"),
                                 QStringLiteral("Select point and axis"), Lines, Index, 8, false);
  };

  // The action itself is captured and handed to the handler as the sender, because MenuTag needs
  // it to read the number. The connected lambda keeps its own copies of A and Handler, so it
  // outlives this helper.
  const auto On = [this](QAction* A, void (TForm1::*Handler)(QObject*)) {
    connect(A, &QAction::triggered, this,
            [this, A, Handler] { Guarded([&] { (this->*Handler)(A); }); });
  };
  // For handlers that take no sender. The tag of such an item is never read, which is why these
  // items carry 0.
  const auto OnPlain = [this](QAction* A, void (TForm1::*Handler)()) {
    connect(A, &QAction::triggered, this,
            [this, Handler] { Guarded([&] { (this->*Handler)(); }); });
  };
  // A tag has meaning only together with its handler. Tag 3 is "Set position in axis coord." with
  // Position, "Set on selected triangles center" with Center, and an axis menu item with Copy or
  // Paste. Moving an item to another handler therefore changes its command even if the number
  // stays.
  const auto Center = &TForm1::Setonselectedpointscenter1Click;
  const auto Position = &TForm1::Userpointsetposition1Click;
  const auto Copy = &TForm1::Copytoclipboard1Click;
  const auto Paste = &TForm1::Pastefromclipboard1Click;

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
  // Items here reuse the numbers of the point menu below: 1 with Position, 4 and 0 with Center.
  // Both menus thus run the same commands, and a number changed in one place must be changed in
  // the other.
  On(TaggedItem(Userpoint1, "Userpointsetposition1", "Set position ...", 1), Position);
  On(TaggedItem(Userpoint1, "Userpointsetoncamerafocus1", "Set on camera focus", 4), Center);
  On(TaggedItem(Userpoint1, "Userpointsetonmeshcenter1", "Set on mesh center", 0), Center);
  Userpointsetsize1 = TaggedItem(Userpoint1, "Userpointsetsize1", "Scale ...", 0);
  OnPlain(Userpointsetsize1, &TForm1::Userpointsetsize1Click);

  // The point menu.
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  On(TaggedItem(PopupMenu2, "Setposition1", "Set position ...", 1), Position);
  On(TaggedItem(PopupMenu2, "Setpositioninaxiscoord1", "Set position in axis coord. ...", 3),
     Position);
  PopupMenu2->addSeparator();
  On(TaggedItem(PopupMenu2, "Setoncamerafocus1", "Set on camera focus", 4), Center);
  On(TaggedItem(PopupMenu2, "Setonmeshcenter1", "Set on mesh center", 0), Center);
  On(TaggedItem(PopupMenu2, "Setonfacegroupcenter1", "Set on facegroup center", 1), Center);
  On(TaggedItem(PopupMenu2, "Setonselectedpointscenter1", "Set on selected points center", 2),
     Center);
  On(TaggedItem(PopupMenu2, "Setonselectedtrianglescenter1", "Set on selected triangles center", 3),
     Center);
  On(TaggedItem(PopupMenu2, "SetonintersectofxplaneandMEM1xaxis1",
                "Set on intersect. btw x-plane and MEM1 x-axis", 1001),
     Center);
  PopupMenu2->addSeparator();
  // This moves the camera focus and not the work point, yet it goes through the Center handler,
  // told apart by tag 10.
  On(TaggedItem(PopupMenu2, "Setcamerafocustopoint1", "Set camera focus to point", 10), Center);
  OnPlain(TaggedItem(PopupMenu2, "Camerafocussetposition1", "Camera focus set position ...", 0),
          &TForm1::CameraFocusSet1Click);
  PopupMenu2->addSeparator();
  On(TaggedItem(PopupMenu2, "Copytoclipboard1", "Copy to clipboard", 1), Copy);
  On(TaggedItem(PopupMenu2, "Pastefromclipboard1", "Paste from clipboard", 1), Paste);
  On(TaggedItem(PopupMenu2, "Copycamerafocustoclipboard1", "Copy camera focus to clipboard", 2),
     Copy);
  On(TaggedItem(PopupMenu2, "Pastecamerafocusfromclipboard1", "Paste camera focus from clipboard",
                2),
     Paste);

  // The axis menu.
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  On(TaggedItem(PopupMenu3, "SetRotation2", "Set Rotation", 2), Position);
  // The paste handler serves as the general command handler of this menu: resetting, aligning,
  // rotating and the history all reach it, told apart by their tags.
  On(TaggedItem(PopupMenu3, "Reset1", "Reset", 11), Paste);
  PopupMenu3->addSeparator();
  // A null Name makes a separator. A negative Tag selects the copy handler, and its sign is
  // removed before it is stored: -3 becomes tag 3 with Copy, while 3 stays tag 3 with Paste.
  // Without the sign the two clipboard items could not be told apart here.
  const struct {
    const char* Name;
    const char* Caption;
    int Tag;
  } AxisItems[] = {
      {"RotateXperpendicularto3selectedpoints1", "Set X perpendicular to 3 selected points", 4},
      {"RotateYperpendicularto3selectedpoints1", "Set Y perpendicular to 3 selected points", 5},
      {"SetZperpendicularto3selectedpoints1", "Set Z perpendicular to 3 selected points", 15},
      {nullptr, nullptr, 0},
      {"SetXonfocusnormal1", "Set X on focus normal", 9},
      {"SetYonfocusnormal1", "Set Y on focus normal", 10},
      {"SetZonfocusnormal1", "Set Z on focus normal", 16},
      {nullptr, nullptr, 0},
      {"SetXparallelto2selectedpoints1", "Set X parallel to 2 selected points", 12},
      {"SetYparallelto2selectedpoints1", "Set Y parallel to 2 selected points", 14},
      {"SetZparallelto2selectedpoints1", "Set Z parallel to 2 selected points", 17},
      {nullptr, nullptr, 0},
      {"RotatearoundXon901", "Rotate around X on 90\xC2\xB0", 6},
      {"RotatearoundYon901", "Rotate around Y on 90\xC2\xB0", 7},
      {"RotatearoundZon901", "Rotate around Z on 90\xC2\xB0", 8},
      {nullptr, nullptr, 0},
      {"SettoMEM11", "Add to history", 100},
      {"GetfromMEM11", "Get from MEM1", 101},
      {"ExchangewithMEM11", "Exchange with MEM1", 102},
      {"Setfromhistory1", "Set from history", 103},
      {nullptr, nullptr, 0},
      {"Copytoclipboard2", "Copy to clipboard", -3},
      {"Pastefromclipboard2", "Paste from clipboard", 3},
      {nullptr, nullptr, 0},
      {"Cuttrianglesbyplane1", "Cut triangles by plane", 200},
  };
  for (const auto& I : AxisItems) {
    if (I.Name == nullptr) {
      PopupMenu3->addSeparator();
      continue;
    }
    // The copy item shares the copy handler, tag 3.
    QAction* A = TaggedItem(PopupMenu3, I.Name, I.Caption, I.Tag < 0 ? -I.Tag : I.Tag);
    On(A, I.Tag < 0 ? Copy : Paste);
    // Kept for the saved frames' commands but not offered, as the history serves instead.
    if (I.Tag == 101 || I.Tag == 102) A->setVisible(false);
    // The plane cut waits for the mesh library's cut.
    if (I.Tag == 200) A->setEnabled(static_cast<bool>(WorkPoint1->Services.CutTrianglesByPlane));
  }

  // The options and drop-down buttons of the work point.
  WorkPointBar = addToolBar(QStringLiteral("Work point"));
  WorkPointBar->setObjectName(QStringLiteral("WorkPointBar"));
  CheckBox2 = new QCheckBox(QStringLiteral("point"), WorkPointBar);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setToolTip(
      QStringLiteral("Enabled - Rotate/scale points round work point\nDisabled -  Rotate/scale "
                     "points round center \n of selected points\n+Shift - Set position"));
  WorkPointBar->addWidget(CheckBox2);
  RxSpeedButton3 = new QToolButton(WorkPointBar);
  RxSpeedButton3->setObjectName(QStringLiteral("RxSpeedButton3"));
  RxSpeedButton3->setText(QStringLiteral("point"));
  // A tool button does not take ownership of its menu; PopupMenu2 belongs to the window, as does
  // PopupMenu3 below.
  RxSpeedButton3->setMenu(PopupMenu2);
  RxSpeedButton3->setPopupMode(QToolButton::InstantPopup);
  WorkPointBar->addWidget(RxSpeedButton3);
  CheckBox31 = new QCheckBox(QStringLiteral("axis"), WorkPointBar);
  CheckBox31->setObjectName(QStringLiteral("CheckBox31"));
  CheckBox31->setToolTip(QStringLiteral("Move, scale and rotate along the work point's axes"));
  WorkPointBar->addWidget(CheckBox31);
  RxSpeedButton2 = new QToolButton(WorkPointBar);
  RxSpeedButton2->setObjectName(QStringLiteral("RxSpeedButton2"));
  RxSpeedButton2->setText(QStringLiteral("axis"));
  RxSpeedButton2->setMenu(PopupMenu3);
  RxSpeedButton2->setPopupMode(QToolButton::InstantPopup);
  WorkPointBar->addWidget(RxSpeedButton2);
  // The signal toggled also fires when code changes the box, so a state restored from storage
  // reaches CheckBox2Click too. It stays silent when the state does not change, for example when
  // "0" is restored to an unchecked box.
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { Guarded([this] { CheckBox2Click(); }); });
  connect(CheckBox31, &QCheckBox::toggled, this, [this] { Guarded([this] { CheckBox2Click(); }); });
  // A right click on "point" opens the position dialog.
  CheckBox2->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CheckBox2, &QCheckBox::customContextMenuRequested, this,
          [this] { Guarded([this] { WorkPoint1->Userpointsetposition1Click(1); }); });
  // Any stored text other than "1", an empty one included, unchecks the box.
  FormStorage1.BindProperty(
      QStringLiteral("CheckBox2.Checked"),
      [this] { return CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
      [this](const QString& Text) { CheckBox2->setChecked(Text == QStringLiteral("1")); });
}

// Brings the scene in line with the document at the first show. The explicit CheckBox2Click is
// needed because boxes that were never toggled have sent no signal, so their state would not have
// been applied.
void TForm1::WorkPointFirstShow() {
  CheckBox2Click();
  // Gives the commands that read MEM1 a valid matrix before anything has been stored there.
  WorkPoint1->Memory.MEM1 = IdentityHmgMatrix;
  WorkPoint1->SetWorkPointPosition(Doc->WorkPoint.Position);
  WorkPoint1->SetWorkPointRotation(Doc->WorkPoint.Rotation);
}

// ---- The input dispatch's services ----

void TForm1::PlaceWorkPoint(const TAffineVector& P) {
  WorkPoint1->PlaceWorkPoint(P);
}

// The null test matters: without it a null Object would match a marker that is itself null.
bool TForm1::IsWorkPointMarker(const TGLBaseSceneObject* Object) const {
  return Scene3D && Object != nullptr && Object == Scene3D->WorkPointMarker;
}

void TForm1::SetCameraFocusToWorkPoint() {
  WorkPoint1->FocusOnWorkPoint();
}

// ---- Menu handlers ----

void TForm1::Setonselectedpointscenter1Click(QObject* Sender) {
  const int Tag = MenuTag(Sender);
  // Only this handler beeps when the sender has no number; the other tagged handlers ignore such a
  // call silently.
  if (Tag < 0) {
    Beep();
    return;
  }
  WorkPoint1->Setonselectedpointscenter1Click(Tag);
}

void TForm1::Userpointsetposition1Click(QObject* Sender) {
  const int Tag = MenuTag(Sender);
  if (Tag >= 0) WorkPoint1->Userpointsetposition1Click(Tag);
}

void TForm1::OnPointNewPos(QObject* Sender) {
  // Calls from any sender other than a timer are ignored. The command receives the text of the
  // window's own tool tip, so that text is input here and not just a hint.
  if (qobject_cast<QTimer*>(Sender) == nullptr) return;
  WorkPoint1->OnPointNewPos(toolTip().toStdString());
}

void TForm1::Copytoclipboard1Click(QObject* Sender) {
  const int Tag = MenuTag(Sender);
  if (Tag >= 0) WorkPoint1->Copytoclipboard1Click(Tag);
}

void TForm1::Pastefromclipboard1Click(QObject* Sender) {
  const int Tag = MenuTag(Sender);
  if (Tag >= 0) WorkPoint1->Pastefromclipboard1Click(Tag);
}

// Serves both boxes and reads both each time, whichever was toggled. The document's flags are
// written before the scene test, so they are right even while there is no scene to show them.
void TForm1::CheckBox2Click() {
  Doc->WorkPoint.RotateAround = CheckBox2->isChecked();
  Doc->WorkPoint.Axes = CheckBox31->isChecked();
  if (!Scene3D) return;
  Scene3D->WorkPointMarker->Visible = Doc->WorkPoint.RotateAround;
  Scene3D->WorkPointMarker->StructureChanged();
  Scene3D->WorkPointAxes->Visible = Doc->WorkPoint.Axes;
  Scene3D->PictureRefresh = true;
  Scene3D->Viewer->update();
}

void TForm1::Userpointsetsize1Click() {
  // The dialog edits a copy, so a refusal leaves the setting as it was.
  float Size = Settings.UserPointSize;
  if (!AskWorkPointSize || !AskWorkPointSize(Size)) return;
  Settings.UserPointSize = Size;
  // Reads the size back from Settings, so the assignment above must come first.
  UpdateUserPointSize();
  FormStorage1.WriteStoredSingle(QStringLiteral("UserPointSize"), Size);
  // Comes before Save so that the folder is in place when the storage is written.
  EnsureUserDataFolder();
  FormStorage1.Save();
}

void TForm1::UpdateUserPointSize() {
  if (!Scene3D) return;
  // The scene keeps its own copy of the size, which has to be renewed before the markers are
  // scaled. Without a scene nothing is lost, since the value stays in Settings.
  Scene3D->UserPointSize = Settings.UserPointSize;
  Scene3D->ScaleMarkers();
  Scene3D->TypeUserPointPosInfoInStatus(Doc->WorkPoint.Position);
  Scene3D->Viewer->update();
}

// Reached from two items, "Set position ..." under Camera focus and "Camera focus set position
// ..." in the point menu.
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
  // Qt flips a checkable action before it emits triggered, so isChecked already gives the new
  // state.
  Scene3D->CameraTargetAxes->Visible = CamerafocusVisible1->isChecked();
  Scene3D->Viewer->update();
}

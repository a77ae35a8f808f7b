// The main window's side of the mesh editor: the model page over the model lists, the Edit
// menu's Undo, Redo and Model items, the services the controller, the mesh library and the
// undo history call back, and the display copies.

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>

#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "meshedit/display_copies.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_consistency.h"
#include "meshedit/model_lists.h"
#include "meshedit/point_editors.h"
#include "model/mesh_library_services.h"
#include "model/model_state.h"
#include "model/texture_undo.h"
#include "model/undo_history.h"

namespace {

// Redo's own Ctrl+Alt+Z first (the menu shows it), then the keys users know from other programs
// and whatever else the platform binds to Redo.
QList<QKeySequence> RedoShortcuts() {
  QList<QKeySequence> Keys{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z),
                           QKeySequence(Qt::CTRL | Qt::Key_Y),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
  // The platform's own list can repeat one of the three keys above. The contains test keeps a
  // sequence from entering twice: where Redo is bound to Ctrl+Y, that key stays at its place in
  // the list and is not appended again.
  for (const QKeySequence& Key : QKeySequence::keyBindings(QKeySequence::Redo)) {
    if (!Keys.contains(Key)) Keys << Key;
  }
  return Keys;
}

// Model text is taken as UTF-8. The length is passed explicitly, so the conversion follows the
// string's size and does not stop at an embedded zero byte.
QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

}  // namespace

// This has to run before CreateMeshEditor, which stores MeshLists.get() in the editor and fills
// the lists straight away. The lists are created before the page because the page is constructed
// over them.
void TForm1::BuildModelPage() {
  MeshLists = std::make_unique<TModelLists>(*Doc);
  // These are the addresses of the window's two marker arrays. The undo history and the mesh
  // editor get the same two addresses in CreateMeshEditor, so a marker written by one of them is
  // what the others read.
  MeshLists->Points.Markers = {&PointPositions, &PointColors};
  ModelPage = new TModelPage(*MeshLists, MsEd1, PageControl1);
  ModelPage->Runner = Runner.get();
  // The page runs its commands guarded; what they need of the window comes back as signals.
  connect(ModelPage, &TModelPage::CommandFailed, this,
          [this](const QString& Message) { SetStatusText(3, Message); });
  connect(ModelPage, &TModelPage::FaceGroupsClicked, this, [this] { CheckListBox1Click(); });
  connect(ModelPage, &TModelPage::PointsClicked, this, [this] { ListView1Click2(); });
  connect(ModelPage, &TModelPage::TexturePointsClicked, this, [this] { ListView3SetItemIndex(); });
  connect(ModelPage, &TModelPage::PointEdited, this, [this] { Frame31Edit1Change(); });
  connect(ModelPage, &TModelPage::TexturePointEdited, this, [this] { FFloatEdit1EditF1Change(); });
  connect(ModelPage, &TModelPage::TexturePickerClicked, this,
          [this](QPoint At) { Image1MouseDown(At); });
  connect(ModelPage, &TModelPage::SmoothingGroupsAsked, this, [this] { ToolButton129Click(); });
  // An editing gesture of the point or texture-point editor lasts while it keeps the focus.
  PointGesture_ = std::make_unique<TEditGesture>(PointEditorUndoCaption);
  TexturePointGesture_ = std::make_unique<TEditGesture>(TexturePointEditorUndoCaption);
  // The focus change is judged by where the focus goes, not by where it came from. Stepping from
  // one field of an editor to another keeps its gesture open, because both fields are descendants
  // of that editor. When the application loses the focus, Now is null and both gestures end.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
    const auto Inside = [Now](QWidget* Editor) {
      return Now != nullptr && Editor != nullptr && (Editor == Now || Editor->isAncestorOf(Now));
    };
    // The editor is looked up by object name at the time of the focus change. If no such widget is
    // found, the focus counts as outside and the gesture ends, so the object name must stay in
    // step with the page.
    if (!Inside(ModelPage->findChild<QWidget*>(QStringLiteral("AFVEdit4")))) PointGesture_->End();
    if (!Inside(ModelPage->findChild<QWidget*>(QStringLiteral("TabSheet11"))))
      TexturePointGesture_->End();
  });
  // MsEd1 is tested when the tick changes, not when the callback is installed, because the editor
  // is created later than the lists.
  MeshLists->Meshes.OnCheckChanged = [this](int32_t) {
    if (MsEd1) MsEd1->MeshesListClickCheck();
  };
  // The arguments are current, passive and now: a ticked or unticked face group asks for the
  // current copy alone, at once. CheckListBox1Click asks for the same copy with the last argument
  // false.
  MeshLists->FaceGroups.OnCheckChanged = [this](int32_t) { RequestRebuild(true, false, true); };
}

// Creates Model1 and Allmeshtoone1, which BuildModelTransformMenu needs: it returns without adding
// anything while Model1 is null, and it inserts its scale, move and rotate items before
// Allmeshtoone1. Undo and Redo start disabled with plain captions; the history's SetUndo1 and
// SetRedo1 hooks change both later.
void TForm1::BuildMeshEditMenus() {
  Edit1->addSeparator();
  Undo1 = Edit1->addAction(QStringLiteral("Undo"));
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Undo1->setEnabled(false);
  connect(Undo1, &QAction::triggered, this, [this] { Guarded([this] { Undo1Click(); }); });
  Redo1 = Edit1->addAction(QStringLiteral("Redo"));
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts(RedoShortcuts());
  Redo1->setEnabled(false);
  connect(Redo1, &QAction::triggered, this, [this] { Guarded([this] { Redo1Click(); }); });
  Createcustomundo1 = Edit1->addAction(QStringLiteral("Add custom undo"));
  Createcustomundo1->setObjectName(QStringLiteral("Createcustomundo1"));
  Createcustomundo1->setShortcut(QKeySequence(Qt::Key_F8));
  connect(Createcustomundo1, &QAction::triggered, this,
          [this] { Guarded([this] { Createcustomundo1Click(); }); });
  Model1 = Edit1->addMenu(QStringLiteral("Model"));
  Model1->setObjectName(QStringLiteral("Model1"));
  Allmeshtoone1 = Model1->addAction(QStringLiteral("Move all (visible) meshes to current"));
  Allmeshtoone1->setObjectName(QStringLiteral("Allmeshtoone1"));
  connect(Allmeshtoone1, &QAction::triggered, this, [this] {
    Guarded([this] {
      if (MsEd1) MsEd1->AllMeshToFirst();
    });
  });
}

// Must run before CreateMeshEditor. That method copies IsMorphTabActive out of DisplayCopies,
// takes the addresses of its two octree flags, and sets MeshLibraryHooks.UndoA, which the reset of
// the hooks in this method would wipe out again.
void TForm1::InstallMeshEditorHooks() {
  TDirtyFlags& F = Loop.Flags;
  DisplayCopies = std::make_unique<TDisplayCopies>(*Doc);
  // The display copies get the addresses of the loop's own flags, so setting one through these
  // pointers is the same as setting it in Loop.Flags, with nothing to copy over afterwards.
  DisplayCopies->NeedRebuildCurrent = &F.NeedRebuildCurrent;
  DisplayCopies->NeedRebuildPassive = &F.NeedRebuildPassive;
  DisplayCopies->Services.TestEnter = [this](bool m, bool f) { return TestEnter(m, f); };
  DisplayCopies->Services.ShowMessage = [this](const std::string& t) {
    ShowCommandMessage(*Dialogs_, this, FromModel(t));
  };
  // Both levels are tested because an inner tab control keeps its current page while the outer one
  // shows something else. TabSheet23 can be current in PageControl7 although PageControl1 is on
  // another page.
  DisplayCopies->Services.IsMorphTabActive = [this] {
    return PageControl1->currentWidget() == TabSheet4 &&
           PageControl7->currentWidget() == TabSheet23;
  };
  // Without a scene the three holders and GLPoints01 are not created here and RedrawPoints gets no
  // work. The other works below are installed either way.
  if (Scene3D && Scene3D->DCModel) {
    // The display copies live under the model holder of the scene: lower passive, current,
    // upper passive; the point markers beside them.
    TMainScene& Sc = *Scene3D;
    // Holders and Names run in parallel: index 0 is the lower passive copy, 1 the current one, 2
    // the upper passive one. The array holds the addresses of the members, so the loop can store
    // the object it has just created in the right one.
    TGLBaseMesh** Holders[3] = {&DisplayCopies->Lower, &DisplayCopies->Current,
                                &DisplayCopies->Upper};
    const char* Names[3] = {"GLFreeFormPassive1", "GLFreeForm1", "GLFreeFormPassive2"};
    for (int I = 0; I < 3; ++I) {
      auto* Display = Sc.DCModel->AddNewChild<TGLFreeFormInVis>();
      Display->Name = Names[I];
      Display->MaterialLibrary = &Sc.GLMaterialLibrary;
      // A change of the mesh's structure is passed on to the scene object's own notification. The
      // qualified names pick the base class meant on each side, since the display object is both a
      // free form and a scene object.
      Display->TGLFreeForm::AddStructureChangedHandler(
          [Display](TGLBaseMesh&) { Display->TGLBaseSceneObject::StructureChanged(); });
      *Holders[I] = Display;
    }
    DisplayCopies->MaterialLibrary = &Sc.GLMaterialLibrary;
    GLPoints01 = Sc.DCModel->AddNewChild<TGLPointsInVis>();
    GLPoints01->Name = "GLPoints01";
    GLPoints01->Size = 5;
    // The order matters. UpdatePointsColors first gives PointColors as many entries as there are
    // positions, then both arrays go to the display object, and StructureChanged comes last so
    // that it announces the finished data.
    Loop.SetWork(TChange::RedrawPoints, [this] {
      // The markers' colours follow the points' selection.
      UpdatePointsColors();
      GLPoints01->Positions = PointPositions;
      GLPoints01->Colors = PointColors;
      GLPoints01->StructureChanged();
    });
  }
  // Everything the model shows is built anew: after a file, a page change, undo and redo.
  Loop.SetWork(TChange::RebuildAll, [this] {
    // The three rebuild works differ in what they build: RebuildAll both kinds of copy,
    // RebuildCurrent the current one, RebuildPassive the passive ones. Each renews the loop's
    // activity after its builds.
    DisplayCopies->BuildFreeForm();
    DisplayCopies->BuildFreeFormPassive();
    Loop.RenewActivity();
  });
  Loop.SetWork(TChange::RebuildCurrent, [this] {
    DisplayCopies->BuildFreeForm();
    Loop.RenewActivity();
  });
  Loop.SetWork(TChange::RebuildPassive, [this] {
    DisplayCopies->BuildFreeFormPassive();
    Loop.RenewActivity();
  });
  Loop.SetWork(TChange::RedrawTriangles, [this] { UpdateTrianglesDraw(); });
  // The lists take the model's counts: a command that changed them need not refresh them.
  Loop.SetWork(TChange::RepaintPointList, [this] { MeshLists->Points.Refresh(); });
  Loop.SetWork(TChange::RepaintTriangleList, [this] { MeshLists->Triangles.Refresh(); });
  Loop.SetWork(TChange::RepaintTexCoordList, [this] { MeshLists->TexturePoints.Refresh(); });
  Loop.SetWork(TChange::RedrawTexPoints, [this] { UpdateTxPointsDraw(); });
  Loop.SetWork(TChange::RedrawTexTriangles, [this] { UpdateTxTrigs(); });

  // The mesh library's services.
  TMeshLibraryHooks& H = MeshLibraryHooks;
  // Starting from a fresh struct drops whatever hooks were set before. A hook installed elsewhere,
  // such as UndoA, therefore has to be set after this point.
  H = TMeshLibraryHooks{};
  H.TestEnter = [this](bool m, bool f) { return TestEnter(m, f); };
  H.UpdateTriangles = [this] { UpdateTriangles(); };
  H.UpdateTrianglesDraw = [this] { UpdateTrianglesDraw(); };
  H.UpdatePoints = [this] { UpdatePoints(); };
  H.UpdateAll = [this] { UpdateAll(); };
  H.UpdateTextureCoord = [this] { UpdateTextureCoord(); };
  H.ListView1Click2 = [this] { ListView1Click2(); };
  H.ListView2Click2 = [this](int32_t) {
    if (MsEd1) MsEd1->SyncTrianglesList();
  };
  // Until the editor exists, the hooks that return an index answer -1 and those without a result
  // do nothing, so the library can be called early without reaching a null editor.
  H.ClonePoint = [this](int32_t i) { return MsEd1 ? MsEd1->ClonePoint(i) : -1; };
  H.InsertTriangle = [this](int32_t Pos, int32_t g, int32_t a, int32_t b, int32_t c, bool r) {
    return MsEd1 ? MsEd1->InsertTriangle(Pos, g, a, b, c, r) : -1;
  };
  H.DeleteTriangle = [this](int32_t i, int32_t g, bool r) {
    if (MsEd1) MsEd1->DeleteTriangle(i, g, r);
  };
  H.SyncronizePointsToMesh = [this](int32_t m) {
    if (MsEd1) MsEd1->SyncronizePointsToMesh(m);
  };
  H.isNormalVisible = [this](int32_t i) { return MsEd1 && MsEd1->IsNormalVisible(i); };
  H.NeedRebuildCurrent = &F.NeedRebuildCurrent;
  H.NeedRepaintPointList = &F.NeedRepaintPointList;
  H.NeedRepaintTriangleList = &F.NeedRepaintTriangleList;
  H.NeedRedrawTexPoints = &F.NeedRedrawTexPoints;
  H.StatusText = [this](const std::string& t) { SetStatusText(3, FromModel(t)); };
}

// Wires the document's undo history, the mesh editor and the undo commands to each other, then
// fills the lists for the first time. It relies on BuildModelPage for MeshLists and on
// InstallMeshEditorHooks for DisplayCopies. The history belongs to the document; UndoA1 and the
// copies of it handed out here are plain pointers into Doc.
void TForm1::CreateMeshEditor() {
  UndoA1 = &Doc->Undo;
  TUndoHooks& U = UndoA1->Hooks;
  // A restore empties the model first; the document stays the same file.
  U.ClearMeshAll = [this] {
    // Both values are copied before the clear, because the editor holds the address of
    // ModelFileName and a service that sets the caption, so clearing may change either. They are
    // put back once the model is empty.
    const std::string FileName = ModelFileName;
    const QString Caption = windowTitle();
    ClearMeshAll();
    ModelFileName = FileName;
    SetFormCaption(Caption);
  };
  U.SetUndo1 = [this](const TUndoMenuItem& i) {
    Undo1->setText(FromModel(i.Caption));
    Undo1->setEnabled(i.Enabled);
  };
  U.SetRedo1 = [this](const TUndoMenuItem& i) {
    Redo1->setText(FromModel(i.Caption));
    Redo1->setEnabled(i.Enabled);
  };
  U.Markers = {&PointPositions, &PointColors};
  U.AddToLog = [this](const std::string& t) { AddToLog(t); };
  U.ShowMessage = [this](const std::string& t) { Dialogs_->ShowMessage(this, FromModel(t)); };
  // The limit is read through a function each time it is asked for, so a changed setting takes
  // effect without wiring the history again. UndoTx1 gets its own limit in the same way.
  U.UndoMaxLength = [this] { return Settings.UndoMaxLength; };
  UndoTx1 = std::make_unique<TUndoTx>();
  UndoTx1->UndoTxMaxLength = [this] { return Settings.UndoTxMaxLength; };
  MeshLibraryHooks.UndoA = UndoA1;

  MsEd1 = std::make_unique<TMsEdit>(*Doc);
  TMsEdit& E = *MsEd1;
  // The editor borrows what it is given here: the history, the lists, the two marker arrays and
  // the file name stay owned by the document or the window. They must not be replaced by new
  // objects while MsEd1 keeps these pointers.
  E.Undo = UndoA1;
  E.Lists = MeshLists.get();
  E.Markers = {&PointPositions, &PointColors};
  E.DocumentFileName = &ModelFileName;
  TMsEditServices& S = E.Services;
  S.TestEnter = [this](bool m, bool f) { return TestEnter(m, f); };
  // This test also repairs the current face group. With three groups, a FaceCur of 5 becomes 2 and
  // one of -1 becomes 0, and the answer is true. With no valid mesh or no groups it answers false
  // and leaves FaceCur as it was.
  S.TestFaceCur = [this] {
    if (!TestEnter(true, false) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
      return false;
    const int32_t n = static_cast<int32_t>(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].FaceG.size());
    if (n == 0) return false;
    Doc->FaceCur = ClampInt(Doc->FaceCur, 0, n - 1);
    return true;
  };
  S.UpdatePoints = [this] { UpdatePoints(); };
  S.ListView1Click2 = [this] { ListView1Click2(); };
  S.UpdateTriangles = [this] { UpdateTriangles(); };
  S.RequestRebuild = [this](bool c, bool p, bool n) { RequestRebuild(c, p, n); };
  S.IsMorphTabActive = DisplayCopies->Services.IsMorphTabActive;
  S.UpdateTextureCoord = [this] { UpdateTextureCoord(); };
  S.UpdateAll = [this] { UpdateAll(); };
  S.SetFormCaption = [this](const std::string& t) { SetFormCaption(FromModel(t)); };
  // Without a scene the camera services and the texture view flag keep the values the editor was
  // constructed with.
  if (Scene3D) {
    S.FlyCameraTo = [this](const TAffineVector& Target, const TAffineVector& Camera) {
      Scene3D->FlyCameraTo(Target, Camera);
    };
    // Both objects are tested before either output is written, so a false answer leaves Camera and
    // Target as the caller passed them.
    E.Side.CameraPositions = [this](TAffineVector& Camera, TAffineVector& Target) {
      if (!Scene3D->GLCamera1 || !Scene3D->DCCameraTarget) return false;
      Camera = Scene3D->GLCamera1->AbsolutePosition();
      Target = Scene3D->DCCameraTarget->AbsolutePosition();
      return true;
    };
    E.Flags.TextureViewMode = &Scene3D->TextureEditorMode;
  }
  TMsEditFlags& Fl = E.Flags;
  TDirtyFlags& F = Loop.Flags;
  Fl.NeedRedrawTriangles = &F.NeedRedrawTriangles;
  Fl.NeedRepaintPointList = &F.NeedRepaintPointList;
  Fl.NeedRepaintTriangleList = &F.NeedRepaintTriangleList;
  Fl.NeedRepaintTexCoordList = &F.NeedRepaintTexCoordList;
  Fl.NeedRedrawTexPoints = &F.NeedRedrawTexPoints;
  Fl.NeedRedrawTexTriangles = &F.NeedRedrawTexTriangles;
  Fl.NeedRebuildAll = &F.NeedRebuildAll;
  // Unlike the flags above, these two live in DisplayCopies rather than in the loop. Building
  // DisplayCopies anew after this would leave the editor with pointers into the destroyed object.
  Fl.CurrentOctreeStale = &DisplayCopies->CurrentOctreeStale;
  Fl.PassiveOctreeStale = &DisplayCopies->PassiveOctreeStale;
  TMsEditSide& D = E.Side;
  D.StatusText = [this](int Panel, const std::string& t) { SetStatusText(Panel, FromModel(t)); };
  D.ShowMessage = [this](const std::string& t) {
    ShowCommandMessage(*Dialogs_, this, FromModel(t));
  };
  D.ShiftDown = [] { return IsKeyDown(TStateKey::Shift); };
  // Text is both the proposed value and the answer. It is written on OK alone; on cancel it keeps
  // its value and the result is false.
  D.InputQuery = [this](const std::string& Caption, const std::string& Prompt, std::string& Text) {
    bool Ok = false;
    const QString Answer = QInputDialog::getText(this, FromModel(Caption), FromModel(Prompt),
                                                 QLineEdit::Normal, FromModel(Text), &Ok);
    if (Ok) Text = Answer.toStdString();
    return Ok;
  };
  // Index goes in as the preselected item and comes out as the chosen one. With three items a
  // starting index of 7 is shown as 2. The dialog returns text, which is looked up in the list
  // again, so the items need distinct names: for equal ones the first index is returned.
  D.InputQueryRadio = [this](const std::string& Caption, const std::string& Prompt,
                             const std::vector<std::string>& Items, int32_t& Index) {
    QStringList Names;
    for (const std::string& i : Items) Names << FromModel(i);
    bool Ok = false;
    const QString Answer = QInputDialog::getItem(this, FromModel(Caption), FromModel(Prompt), Names,
                                                 ClampInt(Index, 0, Names.size() - 1), false, &Ok);
    if (Ok) Index = static_cast<int32_t>(Names.indexOf(Answer));
    return Ok && Index >= 0;
  };
  // Besides the display copies, the cached line nodes go, since they were taken from the cleared
  // model. The marks then let the loop redraw lines and markers from what is left.
  D.ClearDisplays = [this] {
    DisplayCopies->Clear();
    TriangleLineNodes.clear();
    Doc->Mark(TChanges(TChange::RedrawTriangles) | TChange::RedrawPoints);
  };

  TUndoRedoServices& R = UndoCommands.Services;
  UndoCommands.Undo = UndoA1;
  UndoCommands.UndoTx = UndoTx1.get();
  // These services use MsEd1 without a null test, which holds because the editor has been created
  // earlier in this same method.
  R.UpdateMeshes = [this](bool Silent) { MsEd1->UpdateMeshes(Silent); };
  R.UpdatePoints = [this] { UpdatePoints(); };
  R.UpdatePointsColors = [this] { UpdatePointsColors(); };
  R.UpdateTextureCoord = [this] { UpdateTextureCoord(); };
  R.UpdateGroups = [this] { MsEd1->UpdateGroups(); };
  R.BuildFreeForm = [this] { DisplayCopies->BuildFreeForm(); };
  R.BuildFreeFormPassive = [this] { DisplayCopies->BuildFreeFormPassive(); };
  R.SwitchProxyOrMeshPanel = [this] { MsEd1->SwitchProxyOrMeshPanel(); };
  // The outer page decides first, and the inner control is asked when TabSheet4 is shown.
  // Otherwise a skeleton or morph page left current inside a hidden TabSheet4 would be reported as
  // the shown one.
  R.ShownPage = [this] {
    QWidget* Page = PageControl1->currentWidget();
    if (Page == TabSheet3) return TUndoPage::Primitive;
    if (Page != TabSheet4) return TUndoPage::Other;
    QWidget* Inner = PageControl7->currentWidget();
    if (Inner == TabSheet22) return TUndoPage::Skeleton;
    if (Inner == TabSheet23) return TUndoPage::Morph;
    return Inner == TabSheet27 ? TUndoPage::Scenario : TUndoPage::Other;
  };

  // The first fill comes after all the wiring, because these updates already go through the
  // services and flags set above.
  MsEd1->UpdateMeshes(false);
  UpdatePoints();
  UpdatePointsColors();
  UpdateTriangles();
  Doc->Mark(TChange::RedrawTriangles);
  MsEd1->UpdateGroups();
  MsEd1->ClickOnMesh();
}

// Requests made before the display copies exist are dropped, so a list callback may fire while the
// window is still being put together.
void TForm1::RequestRebuild(bool Current, bool Passive, bool Now) {
  if (DisplayCopies) DisplayCopies->RequestRebuild(Current, Passive, Now);
}

// With an editor the clearing is its job. Without one the indexes are set to -1 before the array
// is emptied, so neither of them ever refers to a mesh that is gone.
void TForm1::ClearMeshAll() {
  if (MsEd1) {
    MsEd1->ClearMeshAll();
    return;
  }
  Doc->MeshCur = Doc->FaceCur = -1;
  Doc->MeshA1.clear();
}

void TForm1::UpdatePointsColors() {
  if (!TestEnter(true, false) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  const auto& Points = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points;
  // The colours take their count from the marker positions, while the loop is bounded by the
  // mesh's points as well. With 10 positions and 8 points, entries 0 to 7 are coloured here and
  // the last two are not written.
  PointColors.SetCount(PointPositions.Count());
  for (int32_t i = 0; i < PointColors.Count() && static_cast<size_t>(i) < Points.size(); ++i)
    PointColors[i] = Points[static_cast<size_t>(i)].IsSelected() ? PointMarkerColors.Selected
                                                                 : PointMarkerColors.Plain;
}

// Brings the point list, the rows' selection and the marker colours in line with the current mesh.
// Without a valid current mesh it empties the list and returns before marking anything for redraw.
void TForm1::UpdatePoints() {
  TModelListModel& List = MeshLists->Points;
  if (!TestEnter(true, false) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size())) {
    List.SetCount(0);
    return;
  }
  // Markers of another count than the mesh are stale: they are rebuilt from the mesh.
  if (PointPositions.Count() !=
          static_cast<int32_t>(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points.size()) &&
      MsEd1)
    MsEd1->SyncronizeMeshToPoints(Doc->MeshCur);
  List.Refresh();
  // The rows follow the points' selection unless the focused row's point is selected.
  const int32_t Item = List.ItemIndex();
  const auto& Points = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Points;
  // With row 4 focused and point 4 not selected, the rows are reselected from the model. If point
  // 4 is selected, or no row is focused, they stay as they are, so a selection the user has just
  // made in the list survives this call.
  if (Item >= 0 && static_cast<size_t>(Item) < Points.size() &&
      !Points[static_cast<size_t>(Item)].IsSelected())
    List.SelectRowsFromModel();
  UpdatePointsColors();
  Doc->Mark(TChanges(TChange::RedrawPoints) | TChange::RebuildCurrent | TChange::RepaintPointList);
}

// Needs a valid face group as well as a valid mesh, since the triangles listed are those of one
// group; failing either, the list is emptied. The selection is written after the refresh, when the
// rows it applies to are there.
void TForm1::UpdateTriangles() {
  TModelListModel& List = MeshLists->Triangles;
  if (!TestEnter(true, true) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()) ||
      Doc->FaceCur < 0 ||
      Doc->FaceCur >= static_cast<int32_t>(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].FaceG.size())) {
    List.SetCount(0);
    return;
  }
  MeshLists->Triangles.Refresh();
  if (MsEd1) MsEd1->WriteTrianglesListSelection();
  Doc->Mark(TChange::RepaintTriangleList);
}

void TForm1::UpdateTextureCoord() {
  TModelListModel& List = MeshLists->TexturePoints;
  if (!TestEnter(true, false) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size())) {
    List.SetCount(0);
    return;
  }
  List.Refresh();
  UpdateOneTxEditVisibility();
  const TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  int32_t First = -1;
  // TextureCur is used as an index into Textr1 for the values 0 and 1. For any other value First
  // stays -1 and the list ends up with no focused row. The loop stops at the first selected point:
  // with 3 and 7 selected, First is 3.
  if (Doc->TextureCur == 0 || Doc->TextureCur == 1) {
    const TTexturPoints& Tx = Mesh.Textr1[static_cast<size_t>(Doc->TextureCur)];
    for (size_t i = 0; i < Tx.size() && First < 0; ++i)
      if (Tx[i].IsSelected()) First = static_cast<int32_t>(i);
  }
  // The index is set when it differs, so the list is not disturbed for nothing. The hint below
  // reads the index back afterwards and thus shows the new one.
  if (First != List.ItemIndex()) List.SetItemIndex(First);
  List.Hint = QStringLiteral("ItemIndex : %1").arg(List.ItemIndex());
  Doc->Mark(TChanges(TChange::RepaintTexCoordList) | TChange::RebuildCurrent |
            TChange::RedrawTexPoints);
}

void TForm1::UpdateAll() {
  if (!TestEnter(true, true)) return;
  UpdatePoints();
  UpdateTriangles();
  UpdateTextureCoord();
}

// Carries a click in the point list over to the model: the focused row's point is marked selected,
// shown in the point editor, and the displays are refreshed. It does not clear the selection of
// other points.
void TForm1::ListView1Click2() {
  if (!TestEnter(true, true) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  TMeshA& Mesh = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  TModelListModel& List = MeshLists->Points;
  // The row count is matched to the mesh before the focused row is read, because Item is then used
  // directly as an index into Points.
  if (List.Count() != static_cast<int32_t>(Mesh.Points.size()))
    List.SetCount(static_cast<int32_t>(Mesh.Points.size()));
  const int32_t Item = List.ItemIndex();
  if (Item >= 0 && List.RowSelected(Item)) Mesh.Points[static_cast<size_t>(Item)].Selected = 1;
  ShowPointInEditor(Item);
  Doc->Mark(TChange::RedrawTriangles);
  // By now a focused, selected row has its point selected too, so UpdatePoints leaves the clicked
  // rows alone instead of reselecting them from the model.
  UpdatePoints();
}

void TForm1::ListView3SetItemIndex() {
  if (!TestEnter(true, true) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()) ||
      (Doc->TextureCur != 0 && Doc->TextureCur != 1))
    return;
  TTexturPoints& Tx = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)].Textr1[static_cast<size_t>(Doc->TextureCur)];
  TModelListModel& List = MeshLists->TexturePoints;
  if (List.Count() != static_cast<int32_t>(Tx.size()))
    List.SetCount(static_cast<int32_t>(Tx.size()));
  // The index is checked against the set before a point is written. The editor is filled with Item
  // even when it is -1, and UpdateTextureCoord then picks the focused row anew from the points'
  // selection.
  const int32_t Item = List.ItemIndex();
  if (Item >= 0 && Item < static_cast<int32_t>(Tx.size()) && List.RowSelected(Item))
    Tx[static_cast<size_t>(Item)].Selected = 1;
  SetDataToOneTxEdit(Item);
  UpdateTextureCoord();
}

void TForm1::CheckListBox1Click() {
  if (!TestEnter(true, true)) return;
  UpdateTriangles();
  Doc->Mark(TChange::RedrawTriangles);
  RequestRebuild(true, false, false);
}

// The leading :: is needed: inside this member the plain name would find the member itself and
// hide the free routine. The call covers the whole mesh array, not just the current mesh.
void TForm1::CorrectTriangles(bool Report) {
  ::CorrectTriangles(Doc->MeshA1, Report);
}

void TForm1::TestPointsMeshEqu() {
  if (!TestEnter(true, false) || Doc->MeshCur < 0 || Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return;
  // The panel is cleared before the check, so a report from an earlier run does not stay up when
  // this one returns an empty text.
  SetStatusText(3, QString());
  const std::string Text =
      ::TestPointsMeshEqu(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], {&PointPositions, &PointColors});
  if (!Text.empty()) SetStatusText(3, FromModel(Text));
}

void TForm1::UpdateTrianglesDraw() {
  // The nodes are cleared before the test and the drawing happens in either case. Without a valid
  // mesh an empty list is drawn, which takes the old lines away.
  TriangleLineNodes.clear();
  if (TestEnter(true, true) && Doc->MeshCur >= 0 && Doc->MeshCur < static_cast<int32_t>(Doc->MeshA1.size()))
    SelectedTriangleEdges(Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)], Doc->FaceCur, TriangleLineNodes);
  DrawTriangleLines();
}

void TForm1::UpdateAllMeshesAndChilds(int32_t Mesh, int32_t FaceGroup) {
  TModelLists& L = *MeshLists;
  // An index outside the array means no mesh: the lists named here and both marker arrays are
  // emptied, so no marker or row of the former mesh remains.
  if (Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) {
    Doc->MeshCur = -1;
    L.Meshes.SetCount(0);
    PointPositions.Clear();
    PointColors.Clear();
    L.Points.SetCount(0);
    L.TexturePoints.SetCount(0);
    return;
  }
  Doc->MeshCur = Mesh;
  if (MsEd1) {
    MsEd1->UpdateMeshes(true);
    // Refills the marker positions from the mesh. It has to come before the point list takes its
    // row count from PointPositions, or the list would get the former mesh's count.
    MsEd1->SyncronizeMeshToPoints(Mesh);
  }
  L.Points.SetCount(PointPositions.Count());
  L.Points.Repaint();
  L.TexturePoints.Refresh();
  const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Mesh)];
  // A face group outside the mesh becomes -1 instead of being clamped: with two groups, 0 and 1
  // are kept and 2 gives -1. TestFaceCur in the editor's services clamps instead.
  Doc->FaceCur = FaceGroup >= 0 && FaceGroup < static_cast<int32_t>(M.FaceG.size()) ? FaceGroup : -1;
  // The list goes through zero rows first, so it is filled from nothing even when the former and
  // the new mesh have the same number of groups.
  L.FaceGroups.SetCount(0);
  L.FaceGroups.Refresh();
  L.FaceGroups.SetItemIndex(Doc->FaceCur);
  L.Triangles.Refresh();
  if (MsEd1) MsEd1->SwitchProxyOrMeshPanel();
}

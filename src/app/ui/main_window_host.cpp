// The main window as the editors' host: the dialogs, messages, status texts, key state, camera
// and pages that the editing commands ask for.

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QTabWidget>

#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/viewport_objects.h"
#include "common/core_routines.h"
#include "common/engine_mesh_conversion.h"
#include "common/ui/input_dialogs.h"
#include "common/ui/list_dialogs.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/display_copies.h"
#include "meshedit/ui/clone_faces_dialog.h"

namespace {

QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

}  // namespace

// ---- Messages, the status bar and the keys ----

void TForm1::ShowMessage(const std::string& Text) {
  ShowCommandMessage(*Dialogs_, this, FromModel(Text));
}

void TForm1::ShowError(const std::string& Text) {
  Dialogs_->ShowError(this, FromModel(Text));
}

void TForm1::StatusText(int Panel, const std::string& Text) {
  SetStatusText(Panel, FromModel(Text));
}

void TForm1::Beep() {
  ::Beep();
}

bool TForm1::ShiftDown() const {
  return IsKeyDown(TStateKey::Shift);
}

bool TForm1::CtrlDown() const {
  return IsKeyDown(TStateKey::Ctrl);
}

bool TForm1::AltDown() const {
  return IsKeyDown(TStateKey::Alt);
}

// ---- Input dialogs ----

bool TForm1::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Text) {
  bool Ok = false;
  const QString Answer = QInputDialog::getText(this, FromModel(Caption), FromModel(Prompt),
                                               QLineEdit::Normal, FromModel(Text), &Ok);
  if (Ok) Text = Answer.toStdString();
  return Ok;
}

bool TForm1::InputQueryRadio(const std::string& Caption, const std::string& Prompt,
                             const std::vector<std::string>& Items, int32_t& Index) {
  QStringList Names;
  for (const std::string& i : Items) Names << FromModel(i);
  bool Ok = false;
  const QString Answer =
      QInputDialog::getItem(this, FromModel(Caption), FromModel(Prompt), Names,
                            ClampInt(Index, 0, static_cast<int32_t>(Names.size()) - 1), false, &Ok);
  if (Ok) Index = static_cast<int32_t>(Names.indexOf(Answer));
  return Ok && Index >= 0;
}

bool TForm1::InputQuerySingle(const std::string& Caption, const std::string& Prompt, float& Value,
                              float Min, float Max, int32_t Step) {
  return ::InputQuerySingle(FromModel(Caption), FromModel(Prompt), Value, Min, Max, Step);
}

bool TForm1::InputQueryThreeSingles(const std::string& Caption, const std::string& Prompt,
                                    TAffineVector& V) {
  return ::InputQueryThreeSingles(FromModel(Caption), FromModel(Prompt), V[0], V[1], V[2], -1000000,
                                  1000000, -1000000, 1000000, -1000000, 1000000, 1, 1, 1);
}

bool TForm1::InputQueryTwoCombos(const std::string& Caption, const std::string& Prompt,
                                 const std::string& Label2, const std::string& Items1,
                                 const std::string& Items2, int32_t& Index1, int32_t& Index2) {
  return ::InputQueryTwoCombos(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                               Items2, Index1, Index2);
}

bool TForm1::InputQueryTwoLists(const std::string& Caption, const std::string& Prompt,
                                const std::string& Label2, const std::string& Items1,
                                const std::string& Items2, int32_t& Index1, int32_t& Index2,
                                int32_t Rows) {
  return ::InputQueryTwoLists(FromModel(Caption), FromModel(Prompt), FromModel(Label2), Items1,
                              Items2, Index1, Index2, Rows);
}

bool TForm1::InputQueryComboAndSingle(const std::string& Caption, const std::string& Label1,
                                      const std::string& Label2, const std::string& Items,
                                      int32_t& Index, float& Value, float Min, float Max,
                                      int32_t Step) {
  return ::InputQueryComboAndSingle(FromModel(Caption), FromModel(Label1), FromModel(Label2), Items,
                                    Index, Value, Min, Max, Step);
}

bool TForm1::InputQueryListIndex(const std::string& Caption, const std::string& Prompt,
                                 const std::string& Items, int32_t& Index, int32_t Rows) {
  return ::InputQueryListIndex(FromModel(Caption), FromModel(Prompt), Items, Index, Rows, false);
}

bool TForm1::AskCloneInItself(TCloneInItselfParams& Params) {
  return Form2 && Form2->Execute(Params);
}

// ---- Views and pages ----

int32_t TForm1::ActiveViewport() const {
  return Scene3D && Scene3D->A4View ? Scene3D->A4View->ActiveViewport : 0;
}

bool TForm1::CameraPositions(TAffineVector& Camera, TAffineVector& Target) {
  if (!Scene3D || !Scene3D->GLCamera1 || !Scene3D->DCCameraTarget) return false;
  Camera = Scene3D->GLCamera1->AbsolutePosition();
  Target = Scene3D->DCCameraTarget->AbsolutePosition();
  return true;
}

bool TForm1::ViewCentreDirection(TAffineVector& Direction) {
  if (!Scene3D || !Scene3D->A4View) return false;
  TGLSceneViewer* Viewer = Scene3D->A4View->ActiveViewer();
  if (!Viewer || !Viewer->Buffer.Camera) return false;
  const TGLSceneBuffer& B = Viewer->Buffer;
  Direction =
      B.ScreenToVector(static_cast<float>(B.Width()) / 2, static_cast<float>(B.Height()) / 2);
  return true;
}

void TForm1::FlyCameraTo(const TAffineVector& Target, const TAffineVector& CameraPos) {
  if (Scene3D) Scene3D->FlyCameraTo(Target, CameraPos);
}

bool TForm1::TextureViewShown() const {
  return Scene3D && Scene3D->TextureEditorMode;
}

bool TForm1::CurrentDisplayHasMeshShape() const {
  if (!DisplayCopies || !DisplayCopies->Current || Doc->MeshCur < 0 ||
      Doc->MeshCur >= static_cast<int32_t>(Doc->MeshA1.size()))
    return false;
  const TMeshObjectList& Objects = DisplayCopies->Current->MeshObjects;
  if (Objects.Empty()) return false;
  const TMeshObject& O = *Objects[0];
  const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Doc->MeshCur)];
  if (O.Vertices.Count() != static_cast<int32_t>(M.Points.size()) ||
      O.TexCoords.Count() != static_cast<int32_t>(M.Textr1[0].size()) ||
      O.FaceGroups.Count() != static_cast<int32_t>(M.FaceG.size()))
    return false;
  for (int32_t g = 0; g < O.FaceGroups.Count(); ++g)
    if (O.FaceGroups.Items(g)->TriangleCount() !=
        static_cast<int32_t>(M.FaceG[static_cast<size_t>(g)].FgTrig.size()))
      return false;
  return true;
}

TEditorPage TForm1::CurrentPage() const {
  QWidget* Page = PageControl1 ? PageControl1->currentWidget() : nullptr;
  if (!Page || Page == static_cast<QWidget*>(ModelPage)) return TEditorPage::Model;
  if (Page == TabSheet2) return TEditorPage::Material;
  if (Page == TabSheet3) return TEditorPage::Primitive;
  if (Page == TabSheet17) return TEditorPage::Physics;
  if (Page != TabSheet4) return TEditorPage::Other;
  QWidget* Inner = PageControl7 ? PageControl7->currentWidget() : nullptr;
  if (Inner == TabSheet22) return TEditorPage::Skeleton;
  if (Inner == TabSheet23) return TEditorPage::Morph;
  if (Inner == TabSheet27) return TEditorPage::Scenario;
  return TEditorPage::Other;
}

// ---- The mesh editor's section ----

void TForm1::ShowDocumentTitle(const std::string& Title) {
  SetFormCaption(FromModel(Title));
}

std::vector<std::string> TForm1::MaterialNames() {
  std::vector<std::string> Names;
  const TGLMaterialLibrary* Library =
      Scene3D ? &Scene3D->GLMaterialLibrary : (Files ? Files->Materials : nullptr);
  if (Library)
    for (const auto& M : Library->Materials()) Names.push_back(M->Name);
  return Names;
}

void TForm1::MaterialForNewFaceGroup(std::string& Name) {
  TGLMaterialLibrary* Library = Files ? Files->Materials : nullptr;
  if (!Library) return;
  if (Library->Count() == 0) Library->Add(UniqueMaterialName(Library, "material"));
  Name = Library->Items(0).Name;
}

uint8_t TForm1::CurrentEditScope() const {
  return EditScope;
}

bool TForm1::RotateAroundCenterOfMass() const {
  return Rotatearoundcenterofmass1 && Rotatearoundcenterofmass1->isChecked();
}

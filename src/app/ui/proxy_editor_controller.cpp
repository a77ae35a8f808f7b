#include "app/ui/proxy_editor_controller.h"

#include <QApplication>
#include <QVBoxLayout>

#include "app/editing_guards.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/model_page.h"
#include "app/ui/window_services.h"
#include "meshedit/command_runner.h"
#include "meshedit/proxy_edit_host.h"
#include "meshedit/ui/proxy_edit_page.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/undo_history.h"

// The controller as the proxy editor's host.
class TProxyEditorController::TProxyEditWindow : public TProxyEditHost {
 public:
  TProxyEditWindow(TProxyEditorController& Controller, TWindowServices& Services)
      : C(Controller), S(Services) {}
  void ProxyRunCommand(TProxyCommand& Body) override {
    S.Runner().Run([&Body] { Body.Run(); });
  }
  void ProxyAddUndo(const std::string& Caption) override { C.ProxyAddUndo(Caption, 0); }
  uint64_t ProxyUndoState() const override { return S.Document().Undo.StateId(); }
  void ProxyRequestRedraw() override { C.ProxyRequestRedraw(0, 0); }
  bool IsProxyListOfCurrentMesh(const TProxyList& List) const override {
    return C.IsProxyListOfCurrentMesh(List);
  }
  void FocusCameraOnPoint(const TAffineVector& Point) override { S.FocusCameraOnPoint(Point); }
  void ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide) override {
    C.ShowProxyMarker(Matrix, Point, Hide);
  }
  void ProxyStatusText(const std::string& Text) override { S.Host().StatusText(3, Text); }
  void ProxyBeep() override { S.Host().Beep(); }
  void ProxyMessage(const std::string& Text) override { S.Host().ShowMessage(Text); }

 private:
  TProxyEditorController& C;
  TWindowServices& S;
};

TProxyEditorController::TProxyEditorController(TWindowServices& Services, TModelPage* ModelPage)
    : Services_(Services), ModelPage_(ModelPage) {}

TProxyEditorController::~TProxyEditorController() = default;

void TProxyEditorController::CreateProxyEditor() {
  if (ProxyEdit1 != nullptr || ModelPage_ == nullptr) return;
  Panel34 = ModelPage_->Panel34;
  ProxyEditHost_ = std::make_unique<TProxyEditWindow>(*this, Services_);
  ProxyEdit1 = new TProxyEdit(Services_.Document(), *ProxyEditHost_, Services_.Host(), Panel34);
  Panel34->layout()->addWidget(ProxyEdit1);
}

void TProxyEditorController::FreeProxyEditor() {
  if (ProxyEdit1 == nullptr) return;
  delete ProxyEdit1;
  ProxyEdit1 = nullptr;
}

void TProxyEditorController::ProxyAddUndo(const std::string& Caption, int32_t /*Flag*/) {
  TDocument* Doc = &Services_.Document();
  const int32_t Mesh = Doc->MeshCur;
  if (Mesh >= 0 && Mesh < static_cast<int32_t>(Doc->MeshA1.size()) && ProxyEdit1 != nullptr)
    Doc->MeshA1[static_cast<size_t>(Mesh)].ProxyInd = ProxyEdit1->UpdateSelectedIndex();
  Doc->Undo.AddUndoPoint(Caption);
  Doc->Mark(TChange::Proxies);
}

// Drawn at once, not on the next tick: the copies follow a spinning value as it spins.
void TProxyEditorController::ProxyRequestRedraw(int32_t /*A*/, int32_t /*B*/) {
  Services_.RequestRebuild(true, false, true);
  PlaceProxyMarker();
  // Edits that share an earlier undo point report no model change: the new picture is told
  // here, else the viewports would show it only when something else draws them.
  Services_.Document().Mark(TChange::Display);
}

bool TProxyEditorController::IsProxyListOfCurrentMesh(const TProxyList& List) const {
  const TDocument* Doc = &Services_.Document();
  const int32_t Mesh = Doc->MeshCur;
  return Mesh >= 0 && Mesh < static_cast<int32_t>(Doc->MeshA1.size()) &&
         &Doc->MeshA1[static_cast<size_t>(Mesh)].Proxies == &List;
}

void TProxyEditorController::ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point,
                                             bool Hide) {
  TMainScene* Scene3D = Services_.Scene();
  if (!Scene3D || ProxyEdit1 == nullptr) return;
  Scene3D->ShowProxyMarker(Matrix, Point, Hide, Services_.Settings().GridAxisVisible);
}

// The marker of the selected item, hidden while no proxy mesh is current.
void TProxyEditorController::PlaceProxyMarker() {
  if (ProxyEdit1 == nullptr) return;
  const TDocument& Doc = Services_.Document();
  if (::isProxyMesh(Doc.MeshA1, Doc.MeshCur))
    ProxyEdit1->PlaceMarker();
  else
    ShowProxyMarker(IdentityHmgMatrix, {0, 0, 0}, true);
}

int32_t TProxyEditorController::ProxySelectedIndex() const {
  return ProxyEdit1 != nullptr ? ProxyEdit1->SelectedItemIndex() : -1;
}

void TProxyEditorController::ShowProxyPanel(int32_t Mesh) {
  const TDocument* Doc = &Services_.Document();
  if (ProxyEdit1 == nullptr || Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) return;
  ModelPage_->ShowProxyPanel(true);
  if (!ProxyEdit1->PageBuilt()) ProxyEdit1->BuildPage();
  const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Mesh)];
  ProxyEdit1->SetProxyList(M.Name);
  ProxyEdit1->FillSourceMeshNames(Doc->MeshA1);
  ProxyEdit1->TreeCommand(0);
  ProxyEdit1->SelectNode(Doc->MeshA1[static_cast<size_t>(Mesh)].Proxies.SelProxy);
  PlaceProxyMarker();
}

void TProxyEditorController::ShowMeshPanel() {
  if (ModelPage_ != nullptr) ModelPage_->ShowProxyPanel(false);
  if (ProxyEdit1 != nullptr) ShowProxyMarker(IdentityHmgMatrix, {0, 0, 0}, true);
}

void TProxyEditorController::ProxySourceRenamed(const std::string& OldName,
                                                const std::string& NewName) {
  if (ProxyEdit1 != nullptr) ProxyEdit1->RenameSourceMesh(OldName, NewName);
}

bool TProxyEditorController::ProxyTreeFocused() const {
  return ProxyEdit1 != nullptr && ProxyEdit1->TreeView1 != nullptr &&
         QApplication::focusWidget() == ProxyEdit1->TreeView1;
}

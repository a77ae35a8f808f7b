// The proxy editor on the model page: made at the first show, shown instead of the face groups
// and the point lists while the current mesh is a proxy mesh, and served by the window (undo
// points, redraws, the camera and the proxy marker).

#include <QVBoxLayout>

#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/model_page.h"
#include "meshedit/display_copies.h"
#include "meshedit/proxy_edit_host.h"
#include "meshedit/ui/proxy_edit_page.h"
#include "model/undo_history.h"

// The window as the proxy editor's host.
class TForm1::TProxyEditWindow : public TProxyEditHost {
 public:
  explicit TProxyEditWindow(TForm1& Window) : W(Window) {}
  void ProxyRunCommand(TProxyCommand& Body) override {
    W.Runner->Run([&Body] { Body.Run(); });
  }
  void ProxyAddUndo(const std::string& Caption) override { W.ProxyAddUndo(Caption, 0); }
  uint64_t ProxyUndoState() const override { return W.Doc->Undo.StateId(); }
  void ProxyRequestRedraw() override { W.ProxyRequestRedraw(0, 0); }
  bool IsProxyListOfCurrentMesh(const TProxyList& List) const override {
    return W.IsProxyListOfCurrentMesh(List);
  }
  void FocusCameraOnPoint(const TAffineVector& Point) override { W.FocusCameraOnPoint(Point); }
  void ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide) override {
    W.ShowProxyMarker(Matrix, Point, Hide);
  }
  void ProxyStatusText(const std::string& Text) override { W.StatusText(3, Text); }
  void ProxyBeep() override { W.Beep(); }
  void ProxyMessage(const std::string& Text) override { W.ShowMessage(Text); }

 private:
  TForm1& W;
};

void TForm1::CreateProxyEditor() {
  if (ProxyEdit1 != nullptr || ModelPage == nullptr) return;
  Panel34 = ModelPage->Panel34;
  ProxyEditHost_ = std::make_shared<TProxyEditWindow>(*this);
  ProxyEdit1 = new TProxyEdit(*Doc, *ProxyEditHost_, *this, Panel34);
  Panel34->layout()->addWidget(ProxyEdit1);
}

void TForm1::FreeProxyEditor() {
  if (ProxyEdit1 == nullptr) return;
  delete ProxyEdit1;
  ProxyEdit1 = nullptr;
}

void TForm1::ProxyAddUndo(const std::string& Caption, int32_t /*Flag*/) {
  const int32_t Mesh = Doc->MeshCur;
  if (Mesh >= 0 && Mesh < static_cast<int32_t>(Doc->MeshA1.size()) && ProxyEdit1 != nullptr)
    Doc->MeshA1[static_cast<size_t>(Mesh)].ProxyInd = ProxyEdit1->UpdateSelectedIndex();
  Doc->Undo.AddUndoPoint(Caption);
  Doc->Mark(TChange::Proxies);
}

// Drawn at once, not on the next tick: the copies follow a spinning value as it spins.
void TForm1::ProxyRequestRedraw(int32_t /*A*/, int32_t /*B*/) {
  RequestRebuild(true, false, true);
  PlaceProxyMarker();
  // Edits that share an earlier undo point report no model change: the new picture is told
  // here, else the viewports would show it only when something else draws them.
  Doc->Mark(TChange::Display);
}

bool TForm1::IsProxyListOfCurrentMesh(const TProxyList& List) const {
  const int32_t Mesh = Doc->MeshCur;
  return Mesh >= 0 && Mesh < static_cast<int32_t>(Doc->MeshA1.size()) &&
         &Doc->MeshA1[static_cast<size_t>(Mesh)].Proxies == &List;
}

void TForm1::FocusCameraOnPoint(const TAffineVector& Point) {
  if (!Scene3D || !Scene3D->A4View) return;
  if (!Scene3D->A4View->FourViews && Scene3D->TextureEditorMode) return;
  TAffineVector Camera{}, Target{};
  if (!CameraPositions(Camera, Target)) return;
  const TAffineVector NewCamera{Camera[0] + Point[0] - Target[0], Camera[1] + Point[1] - Target[1],
                                Camera[2] + Point[2] - Target[2]};
  FlyCameraTo(Point, NewCamera);
}

void TForm1::ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide) {
  if (!Scene3D || ProxyEdit1 == nullptr) return;
  Scene3D->ShowProxyMarker(Matrix, Point, Hide, Settings.GridAxisVisible);
}

// The marker of the selected item, hidden while no proxy mesh is current.
void TForm1::PlaceProxyMarker() {
  if (ProxyEdit1 == nullptr) return;
  if (isProxyMesh())
    ProxyEdit1->PlaceMarker();
  else
    ShowProxyMarker(IdentityHmgMatrix, {0, 0, 0}, true);
}

int32_t TForm1::ProxySelectedIndex() const {
  return ProxyEdit1 != nullptr ? ProxyEdit1->SelectedItemIndex() : -1;
}

void TForm1::ShowProxyPanel(int32_t Mesh) {
  if (ProxyEdit1 == nullptr || Mesh < 0 || Mesh >= static_cast<int32_t>(Doc->MeshA1.size())) return;
  ModelPage->ShowProxyPanel(true);
  if (!ProxyEdit1->PageBuilt()) ProxyEdit1->BuildPage();
  const TMeshA& M = Doc->MeshA1[static_cast<size_t>(Mesh)];
  ProxyEdit1->SetProxyList(M.Name);
  ProxyEdit1->FillSourceMeshNames(Doc->MeshA1);
  ProxyEdit1->TreeCommand(0);
  ProxyEdit1->SelectNode(Doc->MeshA1[static_cast<size_t>(Mesh)].Proxies.SelProxy);
  PlaceProxyMarker();
}

void TForm1::ShowMeshPanel() {
  if (ModelPage != nullptr) ModelPage->ShowProxyPanel(false);
  if (ProxyEdit1 != nullptr) ShowProxyMarker(IdentityHmgMatrix, {0, 0, 0}, true);
}

void TForm1::ProxySourceRenamed(const std::string& OldName, const std::string& NewName) {
  if (ProxyEdit1 != nullptr) ProxyEdit1->RenameSourceMesh(OldName, NewName);
}

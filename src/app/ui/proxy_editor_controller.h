#pragma once

// The proxy editor on the model page: shown instead of the face groups and the point lists while
// the current mesh is a proxy mesh, and served here (undo points, redraws, the camera and the
// proxy marker).

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/vector_types.h"

class QWidget;
class TModelPage;
class TProxyEdit;
class TProxyEditHost;
class TWindowServices;
struct TProxyList;

class TProxyEditorController : public QObject {
  Q_OBJECT
 public:
  // The editor goes on the model page's proxy panel (none without the page).
  TProxyEditorController(TWindowServices& Services, TModelPage* ModelPage);
  ~TProxyEditorController() override;

  QWidget* Panel34 = nullptr;        // the model page's proxy panel
  TProxyEdit* ProxyEdit1 = nullptr;  // on Panel34, made at the first show
  void CreateProxyEditor();
  void ProxyAddUndo(const std::string& Caption, int32_t Flag);
  void ProxyRequestRedraw(int32_t A, int32_t B);
  bool IsProxyListOfCurrentMesh(const TProxyList& List) const;
  void ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide);
  void PlaceProxyMarker();
  // What the editing commands ask of the proxy editor.
  int32_t ProxySelectedIndex() const;
  void ShowProxyPanel(int32_t Mesh);
  void ShowMeshPanel();
  void ProxySourceRenamed(const std::string& OldName, const std::string& NewName);
  // The item tree has the focus: F2 there renames its item (the tree takes the key itself).
  bool ProxyTreeFocused() const;
  // Shut-down: the editor goes before the settings are written.
  void FreeProxyEditor();

 private:
  class TProxyEditWindow;
  TWindowServices& Services_;
  TModelPage* ModelPage_ = nullptr;
  std::unique_ptr<TProxyEditWindow> ProxyEditHost_;
};

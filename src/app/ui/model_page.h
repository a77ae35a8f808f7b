#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "engine/vector_types.h"

class TCommandRunner;
class QAction;
class QImage;
class QLabel;
class QListView;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class TAFVEdit;
class TFFloatEdit;
struct TModelLists;
class TMsEdit;
class TTexturePointPicker;
class TTxEdit;

// The rows of the meshes and face-groups lists the editing guard looks at.
struct TModelPageRows {
  int MeshRow = -1;
  int MeshCount = 0;
  int GroupRow = -1;
  int GroupCount = 0;
};

// The "model" page: the meshes and face-groups lists, the points, triangles and texture-points
// lists with their tool bars, and the single point and texture point editors. The lists show the
// model lists' rows; the buttons run the mesh editor's commands.
class TModelPage : public QWidget {
  Q_OBJECT
 public:
  // Editor is the window's mesh editor, made at the first show (empty before: the commands do
  // nothing).
  TModelPage(TModelLists& Lists, const std::unique_ptr<TMsEdit>& Editor, TCommandRunner& Runner,
             QWidget* Parent = nullptr);

  // A panel under the lists (the step panels).
  void AddPanel(QWidget* Panel);
  // The proxy editor's panel (empty until the editor is put on it), shown instead of the face
  // groups and the point lists, or hidden again.
  QWidget* Panel34 = nullptr;
  void ShowProxyPanel(bool Show);
  // The page "Texture coord" rather than "Points" is shown beside the triangles.
  bool TextureCoordPageActive() const;
  // The editor of one element for the page shown: "texture point" for the texture
  // coordinates, else "point"; the other's tab is hidden, and shown in its place when it was the
  // current one.
  void ShowElementEditorFor(bool TextureCoords);
  // A page beside "point" and "texture point" (the texture view's "Rect").
  void AddEditorTab(QWidget* Page, const QString& Caption);
  // The picker's picture shows the texture of the texture view.
  void ShowTexturePicture(const QImage& Picture);
  TModelPageRows Rows() const;
  bool IsMeshesList(const QWidget* Widget) const;
  bool IsFaceGroupsList(const QWidget* Widget) const;

  // The point editor: enabled showing Position (edits showing it already are left alone, so
  // that typing goes on), or disabled and empty.
  void ShowPointEditor(bool Enabled, const TAffineVector& Position);
  TAffineVector EditedPoint();
  // The texture point editor: the U/V edits (without reporting an edit) and the picker's marker.
  void ShowTexturePoint(float U, float V);
  void SetTexturePointEdits(float U, float V);
  void EditedTexturePoint(float& U, float& V);
  void MoveTextureMarker(float U, float V);
  // The texture coordinates of a click on the picker; the marker moves there.
  void PickTexturePoint(QPoint Position, float& U, float& V);
  void SetTexturePointEditorsVisible(bool Visible);
  // The texture editor the "Texture coord" page's buttons run (null: they do nothing).
  void SetTextureEditor(TTxEdit* Editor) { FTxEditor = Editor; }

 signals:
  // The lists' rows were clicked.
  void FaceGroupsClicked();
  void PointsClicked();
  void TexturePointsClicked();
  // The editors were changed by the user.
  void PointEdited();
  void TexturePointEdited();
  void TexturePickerClicked(QPoint Position);
  // "Smoothing groups panel ..."
  void SmoothingGroupsAsked();
  // The page "Points" or "Texture coord" was shown.
  void PointsPageShown();
  void TextureCoordPageShown();

 private:
  // Every command of the page (its tool bars, menus, lists and edits) runs through the
  // window's command runner.
  TCommandRunner& FRunner;
  void BuildLists();
  void BuildToolBars();
  void BuildPointEditors();
  void AttachListHandlers();
  // The commands of the tool bars.
  template <void (TMsEdit::*Command)()>
  void EditorCommand();
  void InsertFaceGroup();
  void SelectAllTriangles();
  void AskSmoothingGroups();
  // With Shift the contour; without, the hollow, whose success refills the points display.
  void ToolButton64Click();
  // The texture editor's commands of the "Texture coord" page.
  template <void (TTxEdit::*Command)()>
  void TextureCommand();
  void ToolButton65Click();
  void RadioButton13Click(int32_t Layer);
  TTxEdit* FTxEditor = nullptr;

  TModelLists& FLists;
  const std::unique_ptr<TMsEdit>& FEditor;
  QSplitter* FSplitter = nullptr;
  // What the proxy panel hides: the face groups and the point lists.
  std::vector<QWidget*> FMeshPanels;
  bool FFillingTxEdits = false;
  // The point editor is off and shows nothing.
  bool FPointEditorEmpty = false;
  // The picture ShowTexturePicture shows, and the size it was scaled to.
  qint64 FShownPictureKey = 0;
  QSize FShownPictureSize;
  // Set while mouse or key input to ListView2 is being handled.

  QListView* CheckListBox2 = nullptr;    // meshes
  QListView* CheckListBox1 = nullptr;    // face groups
  QLabel* Label28 = nullptr;             // "mesh"
  QLabel* Label29 = nullptr;             // "face"
  QListView* ListView1 = nullptr;        // points of the current mesh
  QListView* ListView2 = nullptr;        // triangles of the current face group
  QListView* ListView3 = nullptr;        // texture points of the current layer
  QToolBar* ToolBar6 = nullptr;          // meshes
  QToolBar* ToolBar4 = nullptr;          // face groups
  QToolBar* ToolBar1 = nullptr;          // points
  QToolBar* ToolBar2 = nullptr;          // triangles
  QToolBar* ToolBar2Library = nullptr;   // triangles: the mesh library's commands
  QToolBar* ToolBarTexCoords = nullptr;  // texture points

  // The pages "Points" and "Texture coord": the points list and the texture-points list, each
  // with its tool bar.
  QTabWidget* PageControl3 = nullptr;
  QWidget* TabSheet9 = nullptr;
  QWidget* TabSheet10 = nullptr;

  QTabWidget* PageControl2 = nullptr;
  QWidget* TabSheet5 = nullptr;        // the one selected point
  QWidget* TabSheet11 = nullptr;       // the focused texture point
  TAFVEdit* AFVEdit4 = nullptr;        // the point editor
  TFFloatEdit* FFloatEdit1 = nullptr;  // U
  TFFloatEdit* FFloatEdit2 = nullptr;  // V
  TTexturePointPicker* Panel16 = nullptr;

  // ToolBar6
  QAction *ToolButton52 = nullptr, *ToolButton53 = nullptr, *ToolButton16 = nullptr,
          *ToolButton54 = nullptr, *ToolButton55 = nullptr, *ToolButton56 = nullptr,
          *ToolButton57 = nullptr, *ToolButton50 = nullptr;
  // ToolBar4
  QAction *ToolButton38 = nullptr, *ToolButton39 = nullptr, *ToolButton70 = nullptr,
          *ToolButton40 = nullptr, *ToolButton43 = nullptr, *ToolButton44 = nullptr,
          *ToolButton45 = nullptr, *ToolButton63 = nullptr;
  // ToolBar1
  QAction *ToolButton1 = nullptr, *ToolButton4 = nullptr, *ToolButton2 = nullptr,
          *ToolButton3 = nullptr, *ToolButton5 = nullptr, *ToolButton6 = nullptr,
          *ToolButton9 = nullptr, *ToolButton37 = nullptr, *ToolButton24 = nullptr,
          *ToolButton34 = nullptr, *ToolButton26 = nullptr, *ToolButton27 = nullptr,
          *ToolButton8 = nullptr, *ToolButton59 = nullptr, *ToolButton41 = nullptr;
  // ToolBar2. "Move down" is ToolButton16Trig: the mesh tool bar's "Clone" already carries the
  // name ToolButton16.
  QAction *ToolButton11 = nullptr, *ToolButton12 = nullptr, *ToolButton14 = nullptr,
          *ToolButton15 = nullptr, *ToolButton16Trig = nullptr, *ToolButton22 = nullptr,
          *ToolButton35 = nullptr, *ToolButton42 = nullptr, *ToolButton18 = nullptr,
          *ToolButton20 = nullptr, *ToolButton19 = nullptr, *ToolButton32 = nullptr,
          *ToolButton28 = nullptr, *ToolButton25 = nullptr, *ToolButton23 = nullptr,
          *ToolButton62 = nullptr, *ToolButton61 = nullptr, *ToolButton79 = nullptr,
          *ToolButton129 = nullptr;
  // ToolBar2Library: commands of the mesh library not available yet.
  QAction *ToolButton21 = nullptr, *ToolButton51 = nullptr, *ToolButton64 = nullptr,
          *ToolButton17 = nullptr;
  // Place selected triangles (Shift: points) to a plane.
  QAction* ToolButton128 = nullptr;
  // ToolBarTexCoords and the layer choice above it.
  QAction *ToolButton29 = nullptr, *ToolButton30 = nullptr, *ToolButton31 = nullptr,
          *ToolButton65 = nullptr, *ToolButton67 = nullptr, *ToolButton36 = nullptr,
          *ToolButton33 = nullptr, *ToolButton118 = nullptr, *ToolButton58 = nullptr;
  QRadioButton *RadioButton13 = nullptr, *RadioButton14 = nullptr;
};

#pragma once

#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/vector_lists.h"
#include "meshedit/selected_edge_lines.h"
#include "model/change_mask.h"

class QAction;
class QMenu;
class QWidget;
class TCommandRunner;
class TDisplayCopies;
class TDocument;
class TEditGesture;
class TEditorHost;
class TForm2;
class TFormSmooth;
class TGLIndexedLinesInVis;
class TGLPointsInVis;
class TModelPage;
class TMsEdit;
class TUndoA;
class TUndoRedoCommands;
class TUndoTx;
class TWindowServices;
struct TModelLists;

// The mesh editor as the window shows it: the "model" page over the model lists, the Edit menu's
// Undo, Redo and Model items, the display copies of the meshes with the point markers and the
// selected triangles' edges, the single-point and single-texture-point editors, the clone dialog
// and the smoothing-groups window.
class TMeshEditorController : public QObject {
  Q_OBJECT

 public:
  // Makes the model lists and the model page (a child of PageParent) and the clone dialog.
  TMeshEditorController(TWindowServices& Services, QWidget* PageParent);
  ~TMeshEditorController() override;

  TModelPage* ModelPage = nullptr;  // "model"
  TForm2* Form2 = nullptr;          // "Clone all faces"
  // Undo and Redo run the host's; the window's Undo1Click and Redo1Click.
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QAction* Createcustomundo1 = nullptr;
  QMenu* Model1 = nullptr;           // Edit > Model
  QAction* Allmeshtoone1 = nullptr;  // "Move all (visible) meshes to current"
  std::unique_ptr<TModelLists> MeshLists;
  TUndoA* UndoA1 = nullptr;  // the document's history
  std::unique_ptr<TMsEdit> MsEd1;
  std::unique_ptr<TDisplayCopies> DisplayCopies;
  std::unique_ptr<TUndoRedoCommands> UndoCommands;
  // The point markers' lists (positions and colours of the current mesh's points).
  TAffineVectorList PointPositions;
  TVectorList PointColors;
  // The scene object that draws them, straight from the two lists (absent without viewports).
  TGLPointsInVis* GLPoints01 = nullptr;
  // The edges of the selected triangles over the current mesh's point positions (absent
  // without viewports); UpdateTrianglesDraw fills it.
  TGLIndexedLinesInVis* GLLinesTrigs = nullptr;
  TSelectedEdgeLines SelectedEdgeLines_;
  TFormSmooth* FormSmooth = nullptr;
  std::string ModelFileName;

  // Undo, Redo, "Add custom undo" and Edit > Model at the end of Edit1.
  void BuildMeshEditMenus(QMenu* Edit1);
  // The display copies and the point markers under the scene's model holder.
  void InstallMeshEditorHooks();
  // The history's hooks, the mesh editor and the undo commands (UndoTx: the texture editor's
  // undo list); what the commands changed reaches the views outside the lists from here on.
  void CreateMeshEditor(TUndoTx* UndoTx);
  // The first look of the lists and displays after CreateMeshEditor.
  void ShowFirstModel();
  // The display settings, the selected triangles' edges and the proxy copies' holders.
  void InstallMsGaps();
  // At shut-down: stores the smoothing window's place.
  void FormDestroyMsGaps();

  // The work of a row of the window's deferred-update table that this editor's views own (the
  // point markers, the display copies, the triangle edges and the lists); false for another
  // row. Only after InstallMeshEditorHooks.
  bool ServeDeferredRequest(TChange Request);
  // Tells the markers' object which of the two lists changed since it was last told.
  void MarkersChanged();
  void UpdatePoints();
  void UpdateTriangles();
  void UpdateTextureCoord();
  void UpdatePointsColors();
  void ListView1Click2();
  void ListView3SetItemIndex();
  void CheckListBox1Click();
  void RequestRebuild(bool Current, bool Passive, bool Now);
  void UpdateTrianglesDraw();
  void UpdateAllMeshesAndChilds(int32_t Mesh, int32_t FaceGroup);
  void Createcustomundo1Click();
  void ClearMeshAll();
  void CorrectTriangles(bool Report);
  void TestPointsMeshEqu();
  // The status tick's look at the current mesh against its point markers and triangles list:
  // a difference beeps; a triangles list left with rows of an emptied face group is emptied.
  void CheckListCounts();

  void Frame31Edit1Change();
  // The point editor on, showing the one selected point of the current mesh (the points list's
  // current row moves to it), or off with none or several selected.
  void FollowPointEditor();
  void SetDataToOneTxEdit(int32_t Index);
  // The U/V edits and the picker shown with the one selected texture point of the current layer
  // (the list's current row moves to it), hidden for several, left as they are for none.
  void FollowTexturePointEditor();
  void FFloatEdit1EditF1Change();
  void Image1MouseDown(QPoint Position);
  void ToolButton129Click();
  void TestSmoothGroups(std::array<int32_t, 32>& Counts, bool OnlySelected, bool AllFaceGroups);
  void SmoothClick1(int32_t Group, int32_t Mode);
  void AutoSmoothClick1(float Angle);

 private:
  // The views outside the model page's lists that follow a change of the document.
  void FollowMeshChanges(TChanges Changes);
  TEditorHost& EditorHost() const;

  TWindowServices& S;
  TDocument* Doc;
  TCommandRunner* Runner;
  // What the markers' object was last told the lists held: their lengths and fingerprints.
  struct TMarkersTold {
    int32_t Positions = -1, Colors = -1;
    uint64_t PositionBytes = 0, ColorBytes = 0;
  } MarkersTold_;
  // One undo point per editing gesture of the point and texture-point editors.
  std::unique_ptr<TEditGesture> PointGesture_;
  std::unique_ptr<TEditGesture> TexturePointGesture_;
};

#pragma once

// The mesh-editing controller: every editing command of points, triangles, face groups and
// meshes is one method of TMsEdit. A command runs guard, undo point (only before its first
// change), change of the model in place and records what it changed on the document
// (TDocument::Mark); the main loop turns the collected bits into display rebuilds and redraws.
//
// The controller owns nothing it refers to. It asks the user interface (dialogs, messages,
// status texts, key state, camera, other editors' pages) only through the editor host. The
// selection lives in the records' Selected bytes alone: the model page's lists (TModelLists)
// show it by following the document's changes, and hand the rows the user picks to the
// *RowsPicked commands. The controller still reads and moves the lists' current rows, which
// the commands take as their position, and keeps the point markers (TPointMarkers) in step; a
// null pointer there means "no such view".

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/checked_index.h"
#include "engine/vector_types.h"
#include "meshedit/mouse_drag.h"
#include "meshedit/picking_types.h"
#include "meshedit/row_runs.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/md2_strips.h"
#include "model/mesh_merging.h"
#include "model/point_markers.h"

class TUndoA;
class TUndoPointOnce;
struct TModelLists;

// What the clone-in-itself dialog gives.
struct TCloneInItselfParams {
  std::array<int32_t, 3> Counts{2, 0, 0};         // 0..1000 per axis
  TAffineVector Step{1, 1, 1};                    // distance between copies
  std::array<int32_t, 3> RandomPercent{0, 0, 0};  // random offset, % of the step
  TAffineVector RotateCenter{0, 0, 0};
  TAffineVector RotateMin{0, 0, 0};  // degrees, -360..0
  TAffineVector RotateMax{0, 0, 0};  // degrees, 0..360
};

// Most points that one clone-in-itself run may add.
inline constexpr int64_t MaxClonedPoints = 10'000'000;

class TMsEdit {
 public:
  explicit TMsEdit(TDocument& Doc, TEditorHost& Host = NullEditorHost())
      : FDoc(Doc), FModel(Doc), FHost(&Host) {}

  TEditorHost& Host() const { return *FHost; }
  void SetHost(TEditorHost& Host) { FHost = &Host; }

 private:
  TDocument& FDoc;
  TModelState& FModel;
  TEditorHost* FHost;

 public:
  TModelLists* Lists = nullptr;
  TPointMarkers Markers;
  // The document's file name, emptied by ClearMeshAll.
  std::string* DocumentFileName = nullptr;

  TModelState& Model() const { return FModel; }
  TDocument& Doc() const { return FDoc; }

  // ---- Viewport picking and selection (picking_commands.cpp) ----
  // The main window's selection mode: 0 points (all in the rectangle), 1 points (only visible),
  // 2 triangles (all), 3 triangles (only visible); null reads 0.
  const uint8_t* SelectionMode = nullptr;
  // Pick radius of a single point ("MinDistancePointSelection").
  float MinDistancePointSelection = 0.1f;
  // The active viewport, the running selection gesture and the displays' ray-cast trees; null
  // means "no viewer" and the picking commands do nothing.
  TPickView* PickView = nullptr;
  const TSelectionGesture* SelectionGesture = nullptr;
  TPickOctrees* Octrees = nullptr;
  // Mouse-up after a Shift gesture: one point, points in the rectangle or triangles.
  void SelectByMouse(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void SelectOnePoint(TPoint Start, TPoint End);
  void SelectPoints(TPoint Start, TPoint End, bool OnlyVisible);
  void SelectTriangles(TPoint Start, TPoint End, const TAffineVector& RayStart1,
                       const TAffineVector& RayVector1, const TAffineVector& RayStart2,
                       const TAffineVector& RayVector2, bool OnlyVisible);
  // Flies the camera focus to the surface under pixel (X, Y) of the perspective view.
  void SetFocusOnPickedPoint(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  // The editing guard: a current mesh (and face group, which then becomes FaceCur). With the
  // model page's lists their current rows decide, as the user sees them; without lists the
  // model's MeshCur and FaceCur.
  bool TestEnter(bool NeedMesh, bool NeedFaceGroup);
  // The guard of every command: TestEnter, then MeshCur (and FaceCur) checked against the
  // model.
  bool Guard(bool NeedMesh, bool NeedFaceGroup);

  // Shared operations.
  int32_t CloneTriangle(int32_t Index, bool Refresh, bool ToEnd);
  int32_t ClonePoint(int32_t Index);
  void FitBoneWeightsToPoints();
  static void FitBoneWeightsOfMesh(TMeshAs& Meshes, int32_t Index);
  void DeleteTriangle(int32_t Index, int32_t FaceGroup, bool Refresh);
  int32_t InsertTriangle(int32_t Position, int32_t FaceGroup, int32_t I0, int32_t I1, int32_t I2,
                         bool Refresh);
  static void SetSourceBoneWLenToDest(TMeshAs& Meshes, int32_t Source, int32_t Dest);
  void SyncTrianglesList();
  bool IsNormalVisible(int32_t Index);

  // Refreshes after a change, each with the change it records: the points list's count and the
  // markers' colours (Points), the points' selection (Selection), the triangles list
  // (Triangles), the texture-points list and its current row (TexturePoints) and all three.
  void UpdatePoints();
  void PointsSelectionChanged();
  void UpdateTriangles();
  void UpdateTextureCoord();
  void UpdateAll();
  // Face-group list refill.
  void UpdateGroups();

  // Mesh list and mesh commands.
  void UpdateMeshes(bool Silent);
  void UpdateMeshesAndRebuild();
  void ClickOnMesh();
  void MeshesListClick();
  // The user set (Visible) or cleared the check mark of mesh Row: one undo step when the mesh's
  // visible flag changes, nothing when it already is so.
  void MeshesListClickCheck(int32_t Row, bool Visible);
  // Direction 0: points display to mesh; 1: mesh to points display.
  void SyncronizeMesh(int32_t Index, int32_t Direction);
  void SyncronizePointsToMesh(int32_t Index) { SyncronizeMesh(Index, 0); }
  void SyncronizeMeshToPoints(int32_t Index) { SyncronizeMesh(Index, 1); }
  void SwitchProxyOrMeshPanel();
  void InsertMeshOrConvertProxy();
  int32_t InsertMesh(int32_t Position, const std::string& BaseName, bool IsMesh);
  void CloneMeshOrClonesInItself();
  void CloneSelectedMesh(bool WithUndo);
  // The number of copies made, -1 when refused.
  int32_t CloneMeshInItself(const TCloneInItselfParams& Params);
  void DeleteSelectedMesh();
  int32_t DeleteMesh(int32_t Index, bool WithUndo, bool WriteBack);
  void ClearMeshAll();
  void MoveMeshUp();
  void MoveMeshDown();
  void RenameSelectedMesh();
  int32_t MeshRename(int32_t Index);
  void AllMeshToFirst();
  void SetFocusOnMeshCenter(int32_t Index);
  void SetFocusOnModelCenter();
  // Middle click (exactly the middle button) on the mesh list's row, the mesh label and the
  // face-group label.
  void MeshesListMouseDown(bool MiddleOnly, int32_t Row);
  void MeshLabelMouseDown(bool MiddleOnly);
  void GroupLabelMouseDown(bool MiddleOnly);

  // ---- Face-group commands, point commands and the points list (facegroup_commands.cpp,
  // point_commands.cpp) ----
  // The kind of copy last chosen in the copy dialog (0 the current face group, 1 all checked).
  int32_t CopyFaceGroupKind = 0;
  // The position last entered for a new point.
  TAffineVector AddPointPosition{0, 0, 0};

  int32_t InsertGroup(int32_t Position, const std::string& Name, bool AskName, bool AddUndo);
  void InsertGroupMain(const std::string& Name, bool AskName, bool AddUndo);
  void CloneOrCopyFaceGroup();
  void CloneSelectedFaceGroup(bool AddUndo);
  void CopySelectedFaceGroup2(int32_t DestMesh, bool AllSelected, bool AddUndo);
  void DeleteSelectedGroup();
  // The face group then current, -2 when nothing was deleted.
  int32_t DeleteGroup(int32_t Index);
  void MoveGroupUp();
  void MoveGroupDown();
  void RenameSelectedGroup();
  int32_t RenameGroup(int32_t Index);
  void ChangeGroupMaterials();
  void ClickOnGroups();
  // The same for face group Row of the current mesh.
  void GroupsListClickCheck(int32_t Row, bool Visible);
  void GroupsListMouseDown(bool MiddleOnly, int32_t Row);

  void UpdatePointsList();
  void AddPoint();
  void CloneSelectedPoints();
  void DeleteSelectedPoints();
  void DeletePoint(int32_t Index, bool Refresh, bool DeleteTriangles);
  static void OptimizeBoneW(TMeshAs& Meshes, int32_t Index);
  void MovePointsUp();
  void MovePointsDown();
  // Up: each selected point after the first unselected one changes places with the point
  // before it; down: the mirror image.
  void MovePointsBy(bool Up);
  bool SwapPoints(int32_t A, int32_t B);
  void InversePointsSelection();
  void SelectDeselectAllPoints();

  void SelectTrianglesWithSelectedPoints();
  void SelectTrianglesWithThreeSelectedPoints();
  // Rows the user selected and deselected in the points list: the points' selection follows.
  void PointRowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected);
  void UpdatePointEditor();
  // The one selected point's position (the point editor shows it); false unless exactly one
  // point of the current mesh is selected.
  bool OneSelectedPoint(TAffineVector& Position);
  // The row's caption; false (and a report) when the markers' colours and positions differ.
  bool PointsListData(int32_t Row, std::string& Caption);
  void PointsListDrawItem(class QPainter& Canvas, int32_t Row, const class QRect& Rect);
  void PointsListMouseDown(bool MiddleOnly, int32_t Row);
  // Digits of the widest row number plus one: the width of the number column in "8"s.
  static int32_t PointsListNumberDigits(int32_t Count);
  // Selection geometry: directions the work point's axes and the primitive box are aligned with.
  // The unit normal of the plane through the first three selected points at different places
  // (a selected point counts only when no point before it has the same position).
  bool GetSelectedPointsPlaneNormal(int32_t MeshIndex, TAffineVector& Normal, bool ShowErrors);
  // The unit direction from the second such point to the first.
  bool GetSelectedPointsDirection(int32_t MeshIndex, TAffineVector& Direction, bool ShowErrors);

  // The mesh type last chosen in the insert dialog (0 mesh, 1 proxy).
  int32_t InsertMeshType = 0;

  // ---- Mouse drags (mouse_drag_commands.cpp) ----
  TMouseDragState MouseDrag;
  // Mouse-down of a viewport gesture: a new drag starts (grid remainder, undo flags and the
  // before-move copy of an earlier drag are dropped).
  void MouseDragBegin(int32_t MouseDownY);
  // One mouse-move event of a Ctrl + left, Ctrl + right or Ctrl + middle drag.
  void MovePointsByMouse(const TDragView& View, QPoint Start, QPoint End,
                         const TMouseDragOptions& Options);
  void RotateByMouse(const TDragView& View, QPoint Start, QPoint End,
                     const TMouseDragOptions& Options);
  void ScaleByMouse(const TDragView& View, QPoint Start, QPoint End,
                    const TMouseDragOptions& Options);
  // Mouse-up: texture coordinates follow the moved points (with RecalcTx), the drag ends.
  void MouseDragEnd(bool RecalcTx);
  void RecalcMovedPointsTxCoords(bool RecalcTx);
  void StoreMeshBeforeMove(bool RecalcTx);
  void DiscardMeshBeforeMove();
  // Texture coordinates of the current mesh's corners at point Index, recomputed so that the
  // texture stays on the surface when the point moves to NewPosition. The number of texture
  // points it had to add.
  int32_t RecalcPointTxCoords(int32_t Index, const TAffineVector& NewPosition);
  uint8_t EditScope() const { return FHost->CurrentEditScope(); }

  // ---- Triangle commands, point and texture-point insertion, triangle clean-up and the
  // triangles list (triangle_commands.cpp, insertion_commands.cpp) ----
  // How one row of the triangles list is drawn.
  struct TTriangleRowLook {
    bool Valid = false;
    std::string Text;
    uint32_t Fill = 0xFFFFFF;  // RGB
    bool WhiteText = false;    // else the list's own text colour
    bool Frame = false;        // the current row's one-pixel inset frame
    uint32_t FrameColor = 0;   // RGB
  };

  void CloneSelectedTriangles();
  bool CloneSelTrigsWithPoints();
  void DeleteSelectedTriangles();
  void MoveTrianglesUp();
  void MoveTrianglesDown();
  void InverseTrianglesSelection();
  // Mode 1 with Shift: selection by direction; otherwise select or deselect all.
  void SelectDeselectTriangles(int32_t Mode);
  void MoveSelectedTrianglesToGroup();
  void InvertSelectedNormals();
  void InvertNormal(int32_t Index, bool Refresh);
  void SubdivideSelectedTrianglesTo3();
  void TurnEdge();
  void RotateNormalsToCamera();
  void TwoTrianglesToFour();
  // After the guard: the first two selected triangles of the current face group; for another
  // number of them a beep, the refusal in the status bar, and false.
  bool SelectedTrianglePair(int32_t& A, int32_t& B);
  void MakeUniquePoints();

  int32_t InsertPoint(int32_t Index, const TAffineVector& Position, bool Refresh);
  // Layer 0 or 1 of Mesh; -1 for another layer.
  int32_t InsertTextureCoord(TMeshA& Mesh, int32_t Index, int32_t Layer, float U, float V);
  void SelectTrianglePoints();
  void MakeUniqueTxCoords();
  void SelectTxCoordsOfSelectedTriangles();
  void CleanTriangles();
  // The triangles list's handlers: rows the user selected and deselected, drawing a row, a
  // mouse press (exactly the middle button) on a row, and its "Update" button.
  void TriangleRowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected);
  TTriangleRowLook TrianglesListDrawItem(int32_t Row);
  void TrianglesListMouseDown(bool MiddleOnly, int32_t Row);
  void UpdateTrianglesList();
  void UpdateGroupsAndRebuild();
  // Rows the user selected and deselected in the texture-points list: the selection of the
  // current layer's texture points follows.
  void TexturePointRowsPicked(const TRowRuns& Selected, const TRowRuns& Deselected);

  // ---- Auto smooth (auto_smooth_command.cpp) ----
  // Smoothing bits of the face group by the angle (degrees); with Shift held the flatness
  // comes from a dialog. One undo step; the number of groups given a bit.
  int32_t AutoSmoothCommand(int32_t Mesh, int32_t FaceGroup, bool SmoothFlat, float Angle);
  // The flatness last entered in that dialog (degrees).
  float AutoSmoothFlatValue = 0.01f;

  // ---- Splits at a picked point, the plane cut and the contour (split_commands.cpp) ----
  // Insert-mode clicks on triangle Triangle of the current face group: split in two at the
  // nearest edge with its neighbours there (Snap: at a nearby mesh point), or in three at the
  // point (GridSnap: on the grid of GridStep). Undo takes its point right before the change.
  // True when the triangle was split.
  bool SubdivideTriangleBy2AtPoint(int32_t Triangle, const TAffineVector& Point, bool Refresh,
                                   bool Snap, TUndoPointOnce& Undo);
  bool SubdivideTriangleBy3AtPoint(int32_t Triangle, const TAffineVector& Point, bool MoveToEnd,
                                   bool GridSnap, float GridStep, TUndoPointOnce& Undo);
  // Cuts the selected triangles along a plane through the work point (with the pivot option)
  // or the origin, across an asked axis (the work point's with the work-axes option). True when
  // something was cut.
  bool CutSelectionByPlaneCommand(float MinimumDistance);
  // Extrudes the selected triangles by an asked direction and distance: the number of new
  // points, 0 when nothing was done.
  int32_t BuildContourCommand();
  // Kept between runs: the plane cut's axis and minimum distance (negative: not asked yet), the
  // contour's direction choice and distance.
  int32_t PlaneCutAxis = 0;
  float PlaneCutDistance = -1;
  int32_t ContourDirection = 6;
  float ContourDistance = 1.0f;

  // ---- Subdividing and joining the selected triangles (joining_subdivision_commands.cpp) ----
  // Shift: rounded along the smooth normals, by a scale factor asked for.
  void SubdivideTrianglesTo4Command();
  // The join button: by angles, with Shift by the outline.
  void JoinSelectedTriangles();
  void JoinTrianglesCommand();
  void JoinTrianglesByAnglesCommand();
  // Kept between runs: the subdivision's scale factor, the angle join's limits in degrees.
  float SubdivideScale = 0.5f;
  float JoinNormalsAngle = 0.1f;
  float JoinSideAngle = 0.1f;

  // Kept between runs: the dot-product angle and selection type, the clean-up action and the
  // minimum area.
  float DotProductAngle = 10.0f;
  int32_t DotProductType = 4;
  int32_t CleanAction = 0;
  float CleanMinArea = 0.001f;

  // ---- The mesh library's hollow and move-to-plane commands (hollow_command.cpp,
  // move_to_plane_command.cpp) ----
  // Asks the kind and thickness and makes the selected triangles of the current face group
  // hollow; true when the mesh changed.
  bool HollowCommand();
  // Shift: the selected points onto the plane of the one selected triangle; without: the
  // selected triangles onto the plane of the three selected points.
  void MovePointsToPlaneCommand();
  // The hollow's kind (0 other side, 1 walls, 2 both) and thickness, kept between runs.
  int32_t HollowKind = 2;
  float HollowThickness = 1.0f;

 public:
  // ---- Combining, triangulating and snapping the selected points
  // (point_combining_commands.cpp) ----
  // Shift: the distance report of the selected points; else welds the points that lie within
  // an asked distance of each other.
  void CombineNearestPoints();
  // Deletes the selected points no triangle uses; with Shift every such point.
  void DeleteUnusedPointsCommand();
  // Triangles between the selected points as the camera sees them; with Shift seen along an
  // asked axis.
  void DelaunaySelectedPoints();
  // Two triangles on the four selected points, textured like the face group round them or with
  // the unit square.
  void BuildAPlaneFrom4Points();
  // Lays the unit square over two triangles that share an edge, in the next of eight ways.
  void TexturateTwoTriangles(int32_t T1, int32_t T2, bool Refresh);
  // The points S and R the two triangles share and their free points Q (of T1) and P (of T2);
  // with ShowErrors a failure is told in a message box.
  bool FindJointPoints(int32_t T1, int32_t T2, bool ShowErrors, int32_t& S, int32_t& R, int32_t& Q,
                       int32_t& P);
  // Alt: keep a distance to the work point; Ctrl: onto the nearest selected point; Shift: onto
  // a grid; none: together, onto axes or onto the nearest edge.
  void SnapPointsCommand();
  // Shift: between the default frame and the work point's; else mirrored or with two axes
  // exchanged.
  void MatrixAndMirrorPoints();
  // The dialogs' last choices, kept for the program's run.
  int32_t CombineScope = 0;
  float CombineDistance = 0;
  int32_t DelaunayPlane = 0;
  int32_t SnapType = 0;
  int32_t GridAxes = 0;
  int32_t GridAccuracy = 4;
  int32_t KeepDistanceAction = 0;
  int32_t KeepDistanceAxes = 0;
  float KeepDistanceValue = 0.5f;
  int32_t MatrixDirection = 0;
  int32_t MirrorType = 0;
  // The row of the last texturing of two triangles (-1: none yet).
  int32_t TexturingRow = -1;

 private:
  // Markers, lists and display after commands of that section moved or deleted points.
  void RefreshAfterPointsMoved();
  // The refresh and status text after a subdivision added points and triangles.
  void ShowAddedVertices(int32_t Points, int32_t Triangles);

 public:
  // ---- MD2 strips and the script text of a face group (export_commands.cpp) ----
  // The MD2 writer's drawing commands and per-frame normals of mesh MeshIndex; both empty for
  // no such mesh.
  void PrepareMD2Vertices(int32_t MeshIndex, std::vector<TGlVerts>& Strips, TMD2NormAns& Normals);
  // The current face group as a primitive script's source; false, with a message when no mesh
  // or face group is current.
  bool FaceGroupToScriptSource(std::string& Text);

  // ---- Whole-model transforms and centring (model_transform_commands.cpp) ----
  // Edit > Model: "Scale" (Tag 0, one factor) and "Scale X Y Z" (Tag 1), "Move", "Rotate",
  // "Change axis (with skeleton)", "Centrate ..."; the mesh tool bar's "Centrate ..." (Shift: all
  // visible meshes).
  void ScaleMenuClick(int32_t Tag);
  void ScaleAllMeshes(bool Uniform);
  void MoveMenuClick();
  void MoveAllMeshes();
  void RotateMenuClick();
  void RotateAllMeshes();
  void ModelChangeAxis();
  void CentrateCommand();
  void CentrateMesh(int32_t Index, bool AllMeshes, bool VisibleOnly);
  void CentrateMenuClick();
  // Kept between runs: the scale factors, the move, the rotation in degrees, the change-axis
  // choice (0..5) and the centring modes X, Y, Z (0 none, 1 by up, 2 by center, 3 by down).
  TAffineVector ModelScaleFactors{1, 1, 1};
  TAffineVector ModelMoveVector{0, 0, 0};
  TAffineVector ModelRotateAngles{0, 0, 90};
  int32_t ModelChangeAxisChoice = 1;
  std::array<int32_t, 3> CentrateModes{2, 2, 3};

 private:
  // The menu's scale, move and rotate: the points display into the current mesh first (false
  // for a proxy mesh: nothing runs), the displays after.
  bool BeginWholeModelCommand();
  void EndWholeModelCommand();
  void CentrateRefresh(bool AllShown);

 private:
  bool FaceCurOk();
  bool TrianglesCountMismatch(const char* Message);
  void SetTrianglesItemIndex(int32_t Row);
  // Markers, lists and display after a split, a cut or a contour changed the current mesh.
  void RefreshAfterCut(bool TexturePoints);

  void RefreshAfterTriangleChange();
  TAffineVector DisplayPosition(int32_t Point);
  int32_t DisplayCount();
  int32_t ClonePointFn(int32_t Index) { return ClonePoint(Index); }
  // ---- end of triangle commands ----

 private:
  TMeshA& CurMesh() { return FModel.MeshA1[static_cast<size_t>(FModel.MeshCur)]; }
  bool ValidMesh(int32_t Index) const { return ValidIndex(FModel.MeshA1, Index); }
  void AddUndoPoint(const std::string& Caption);
  void Mark(TChanges Changes) { FDoc.Mark(Changes); }
  bool TextureViewMode() const { return FHost->TextureViewShown(); }
  void Status(int Panel, const std::string& Text) { FHost->StatusText(Panel, Text); }
  // The display copies of the current and of the other meshes are rebuilt on the next tick.
  void RequestRebuild(bool Current, bool Passive);
  bool ShiftDown() const { return FHost->ShiftDown(); }
  // A current mesh with at least one face group; FaceCur is clamped into range.
  bool TestFaceCur();
  // Texture points of the current mesh: a mesh without any gets one at (0, 0) so that its
  // triangles' indices name one (with OnlyWithPoints, only a mesh with points).
  void AddOneTxCoordIfNeedIt(bool OnlyWithPoints);
  int32_t MeshListItemIndex() const;
  void SetMeshListItemIndex(int32_t Row);
  void PhysicsMeshNames();
  // A result of that size beyond 32-bit indices or the free memory: a beep and a message, true.
  bool RefuseTooBig(const TMeshGrowth& Size);
  void FlyTo(const TAffineVector& P);
};

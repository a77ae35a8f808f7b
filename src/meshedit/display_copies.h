#pragma once

// The display copies through which the viewports show the model: the current mesh in one
// engine holder, the meshes before it and after it in two passive holders. Proxy meshes are
// shown as placed copies of their source meshes. The holders are the engine's data half; the
// viewports draw them and redraw when their structure changes.
//
// The model is never changed by a build: a spline proxy bends a temporary copy of its source.
// The proxy copies of the current mesh hang in the scene under the current display, each
// placed by its item's matrix under its parent's copy.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base_mesh.h"
#include "engine/vector_types.h"
#include "meshedit/selected_edge_lines.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/model_state.h"

// One placed copy of a proxy item under the current display.
struct TProxyCopy {
  // The holder the copy is built into: the scene's (TDisplayCopies::MakeProxyHolder) or Own.
  TGLBaseMesh* Mesh = nullptr;
  std::unique_ptr<TGLFreeForm> Own;
  // The copy it hangs under (index into ProxyCopies), -1 for the current display itself.
  int32_t Parent = -1;
  // Its local matrix under the parent: the item's matrix.
  TMatrix Matrix{};
  bool Visible = false;
  int32_t Item = -1;
  // Only for the item selected in the proxy editor when it is a spline: the node positions of
  // each run of its path (drawn as cubic splines), and its nodes' up-axis markers, two nodes
  // per segment, "SplineNodeSize" long. Both in the copy's own space.
  std::vector<std::vector<TAffineVector>> CurveRuns;
  std::vector<TAffineVector> UpMarkers;
};

// The runs of a spline's nodes: a break node that is neither the first of its run nor the last
// node ends its run and starts the next one.
std::vector<std::vector<TAffineVector>> SplineCurveRuns(const TProxySplineNodes& Nodes);

class TDisplayCopies {
 public:
  // The copies draw with the document's material library. The host answers which page is
  // shown and what the morph, skeleton and proxy editors show, and takes the error messages of
  // a build.
  explicit TDisplayCopies(TDocument& Doc, TEditorHost& Host = NullEditorHost());

  // The lower passive, current and upper passive displays: the holders of the viewports' scene
  // when the main window installs them, else the object's own.
  TGLBaseMesh* Lower = &FOwnLower;
  TGLBaseMesh* Current = &FOwnCurrent;
  TGLBaseMesh* Upper = &FOwnUpper;
  std::vector<TProxyCopy> ProxyCopies;
  // The scene's holders of the proxy copies: MakeProxyHolder gives the holder of a new copy
  // (hung under the holder of copy Parent, or under the current display, placed by Matrix,
  // shown by Visible, with the copy's curves); DeleteProxyHolders frees every one it gave.
  // Without them each copy has a holder of its own, outside any scene.
  std::function<TGLBaseMesh*(const TProxyCopy& Copy)> MakeProxyHolder;
  std::function<void()> DeleteProxyHolders;

  bool FlatShaded = false;
  // Length of the up-axis markers of the selected spline proxy's nodes ("SplineNodeSize").
  float SplineNodeSize = 0.5f;
  bool CurrentOctreeStale = false;
  bool PassiveOctreeStale = false;
  // Display builds that only moved positions and normals in place.
  uint64_t RefreshCount = 0;

  // With Now the asked builds run at once (and serve the document's pending request of the
  // same build); otherwise they are marked on the document for the deferred update. A request
  // never cancels another one: only a build serves a pending request.
  void RequestRebuild(bool Current, bool Passive, bool Now);

  // The current mesh's display; when the mesh's structure (counts, triangles, texture
  // coordinates, face groups) is the one the display was built from and only positions changed,
  // the display's positions and normals are written in place (GeometryChanged) instead.
  void BuildFreeForm();
  // Both passive displays; plain meshes whose structure is as built follow their new positions
  // in place, as the current display does.
  void BuildFreeFormPassive();
  void BuildFreeFormPassiveForMorph();
  // Empties all three holders.
  void Clear();
  // Tells the engine that all three displays changed (a material or texture they draw with
  // changed), so that each is drawn anew; the mesh objects stay as built.
  void DisplayCopiesStructureChanged();

 private:
  void DropProxyCopies();
  // The in-place road of BuildFreeForm; false when the display must be built anew.
  bool RefreshCurrent(int32_t Shown, int32_t Anim, int32_t Frame, bool Morph,
                      const std::vector<TMatrix>& Bones, bool Skinned);
  bool BuildProxyItemMesh(TMeshA& Source, const TProxyItem& Item, TGLBaseMesh& Target, int32_t Slot,
                          const std::vector<TMatrix>& Bones, bool Skinned, bool PrepareSplines,
                          bool& SecondLayer);
  void BuildPassive(TGLBaseMesh& Display, int32_t First, int32_t Last,
                    const std::vector<TMatrix>& Bones, bool Skinned, bool OnlyVisible, bool Morph,
                    const char* MissingSlot);
  void Message(const std::string& Text) { FHost.ShowMessage(Text); }
  bool MorphPageShown() const { return FHost.CurrentPage() == TEditorPage::Morph; }

  TDocument& FDoc;
  TModelState& FModel;
  TEditorHost& FHost;
  // What a passive display was last built from: one slot per shown plain mesh (a display with a
  // proxy mesh is always built anew).
  struct TBuiltPassive {
    struct TSlot {
      int32_t Mesh = -1;
      uint64_t Structure = 0;
    };
    bool Valid = false;
    int32_t First = 0, Last = -1;
    bool Skinned = false, Flat = false;
    const TGLBaseMesh* Holder = nullptr;
    uint64_t HolderStamp = 0;
    std::vector<TSlot> Slots;
  };
  // The visible meshes First..Last in order; false when one of them is a proxy mesh.
  bool ShownPlainMeshes(int32_t First, int32_t Last, std::vector<int32_t>& Shown) const;
  void RememberPassive(TBuiltPassive& Built, const TGLBaseMesh& Display, int32_t First,
                       int32_t Last, bool Skinned);
  bool RefreshPassive(TBuiltPassive& Built, TGLBaseMesh& Display, int32_t First, int32_t Last,
                      const std::vector<TMatrix>& Bones, bool Skinned);

  TGLFreeForm FOwnLower, FOwnCurrent, FOwnUpper;
  TBuiltPassive FBuiltLower, FBuiltUpper;
  // What the current display was last built from.
  struct TBuiltCurrent {
    bool Valid = false;
    int32_t Shown = -1, Anim = -1, Frame = -1;
    bool Morph = false, Skinned = false, Flat = false;
    uint64_t Structure = 0;
    const TGLBaseMesh* Holder = nullptr;
    const TMeshObject* Object = nullptr;
    uint64_t HolderStamp = 0;
  } FBuilt;
};

// The edges of the selected triangles of a face group as point-index pairs (P0-P1, P1-P2, P2-P0
// of each), written over Indices; empty for a proxy mesh or a face group outside the mesh. A
// side that two selected triangles run in opposite directions is given once, as the run from the
// smaller point index to the larger. A corner naming no point is skipped with its triangle.
// False when Indices held them already.
bool SelectedTriangleEdges(const TMeshA& Mesh, int32_t FaceGroup, std::vector<uint32_t>& Indices);

// The model's point positions (not a display's), written over Positions; false when Positions
// held them already.
bool ModelPointPositions(const TMeshA& Mesh, std::vector<TAffineVector>& Positions);
// True when a visible proxy mesh other than Mesh shows Mesh through one of its items: a visible
// one whose parents, followed by name, are visible up to a root.
bool IsMeshShownByProxy(const TMeshAs& Meshes, int32_t Mesh);
// True when the item named Name and its parents are visible, followed Depth items up (deeper
// counts as visible). A name no item has beeps and gives false.
bool IsProxyParentChainVisible(const std::vector<TProxyItem>& Items, const std::string& Name,
                               int32_t Depth);

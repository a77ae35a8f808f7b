#include "model/undo_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "../vxmfile/vxm_fixtures.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace {

// The model's bytes, field by field, in one string: two models are the same when their strings
// are. Floats and flag bytes go in as their bytes, so a NaN equals itself and -0 differs from 0.
struct ModelBytes {
  std::string Out;

  template <class T>
  requires std::is_trivially_copyable_v<T>
  void Put(const T& v) { Out.append(reinterpret_cast<const char*>(&v), sizeof(T)); }
  void Put(const std::string& s) {
    Put(s.size());
    Out += s;
  }
  void Put(const std::vector<bool>& v) {
    Put(v.size());
    for (const bool b : v) Put(b);
  }
  template <class T>
  void Put(const std::vector<T>& v) {
    Put(v.size());
    if constexpr (std::is_trivially_copyable_v<T>)
      Out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
    else
      for (const T& e : v) Put(e);
  }
  void Put(const TFaceA& f) { PutAll(f.FgTrig, f.Name, f.Material, f.Material2, f.Visible); }
  void Put(const TWayPointNode& n) {
    PutAll(n.Value, n.Flag, n.Position, n.VectorA, n.Links, n.VectorB, n.VectorC);
  }
  void Put(const TProxyItem& p) {
    PutAll(p.Visible, p.ChildsVisible, p.MeshIndex, p.Matrix, p.Expand, p.ParentName, p.Name,
           p.MeshName, p.Text1, p.Text2, p.Text3, p.Mirror, p.ProxyType, p.SplineMeshCount,
           p.SplineIndent, p.Spare1, p.SelNode, p.SplineNodes, p.WayPoints, p.Spare2);
  }
  void Put(const TMeshA& m) {
    PutAll(m.Name, m.Points, m.Textr1[0], m.Textr1[1], m.FaceG, m.Visible, m.BoneWeights,
           m.MeshType, m.Proxies.Items, m.Proxies.SelProxy, m.ProxyInd, m.VertexAnim, m.MorphName,
           m.MAnims);
  }
  void Put(const TSkelBone& b) { PutAll(b.Name, b.ID, b.Parent, b.Name2, b.Ind); }
  void Put(const TSkelAnim& a) { PutAll(a.Name, a.Frames, a.Mode, a.Interval); }
  void Put(const TMorphAnim& a) {
    PutAll(a.Name, a.FramesCount, a.Mode, a.Interval, a.Bones, a.Colliders);
  }
  void Put(const TMorphBoneNames& b) { PutAll(b.Name, b.ParentName, b.ParentIndex); }
  void Put(const TMorphCol& c) {
    PutAll(c.Name, c.Anims, c.BonesCount, c.ParentName, c.ParentBone, c.IsProxy, c.ProxyName,
           c.SelAnim, c.SelFrame, c.SelThird, c.BonesNames, c.Flag, c.ColliderName);
  }
  void Put(const TSCColAnim& a) {
    PutAll(a.ColName, a.AnimName, a.Extra, a.StartSmooth, a.BreakOnEnd, a.PlayOnce, a.Focus,
           a.SetPosition);
  }
  void Put(const TSceneBItem& s) { PutAll(s.Main, s.Parts); }
  void Put(const TSceneB& s) { PutAll(s.Name, s.Scenes, s.Value); }
  void Put(const TModelState& m) {
    // The collider lists are not part of the history; nothing here changes them.
    PutAll(m.MeshA1, m.MeshCur, m.FaceCur, m.TextureCur, m.SkelBones, m.SkelAnims, m.MorphCols,
           m.MorphSel, m.MorphPanelSel, m.Scenarios, m.ScenarioPanelSel, m.CurBoneID, m.CurAnim,
           m.CurFrame);
  }
  template <class... T>
  void PutAll(const T&... v) {
    (Put(v), ...);
  }
};

std::string BytesOf(const TModelState& m) {
  ModelBytes b;
  b.Put(m);
  return b.Out;
}

// Where two byte strings first differ, for the failure message.
size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

#define EXPECT_SAME_MODEL(Expected, Actual, What)                                       \
  do {                                                                                  \
    const std::string e_ = BytesOf(Expected), a_ = BytesOf(Actual);                     \
    EXPECT_TRUE(e_ == a_) << What << ": " << e_.size() << " vs " << a_.size()           \
                          << " bytes, first difference at " << FirstDifference(e_, a_); \
  } while (0)

float NanWithPayload() {
  const uint32_t bits = 0x7fc01234u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Two meshes: "A" with both texture layers, two weight slots, two face groups and a vertex
// animation; "B" a plain grid. The current mesh's points have markers, as in the editor.
class UndoSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMeshA a = vxmfixtures::GridMesh("A", {.Columns = 4,
                                           .Rows = 3,
                                           .LightMap = true,
                                           .Smoothing = true,
                                           .BonesPerVertex = 2,
                                           .BoneCount = 3,
                                           .FaceGroups = 2});
    a.VertexAnim = true;
    a.MorphName = "Col";
    a.MAnims.assign(1, TMAnim(2, TMFrame(a.Points.size(), TAffineVector{1, 2, 3})));
    Model.MeshA1.push_back(std::move(a));
    Model.MeshA1.push_back(vxmfixtures::GridMesh("B", {.Columns = 2, .Rows = 2}));
    Model.MeshCur = 0;
    Model.FaceCur = 0;
    Model.SkelBones = {{"root", 0, -1, "", 0}, {"arm", 1, 0, "", 0}};
    Model.SkelAnims = {{"walk", {TAniFrames(2, TAniFrame{{1, 2, 3}, {4, 5, 6}})}, 2, 100}};
    Model.MorphCols = {NewMorphCol("Col")};
    Model.MorphCols[0].Anims = {NewMorphAnim("run")};
    Model.MorphCols[0].Anims[0].Bones.assign(2, TMorphBone(3, IdentityHmgMatrix));
    Undo.Markers = {&Positions, &Colors};
    SyncMarkers();
    Undo.MaxLengthSetting = 1000;
  }
  // The mesh editor keeps the markers equal to the current mesh's points.
  void SyncMarkers() {
    Positions.Clear();
    if (Model.MeshCur < 0 || Model.MeshCur >= static_cast<int32_t>(Model.MeshA1.size())) return;
    for (const TPointA& p : Model.MeshA1[static_cast<size_t>(Model.MeshCur)].Points)
      Positions.Add(p.Position());
  }
  TMeshA& Mesh(size_t k) { return Model.MeshA1[k]; }

  TModelState Model;
  TUndoA Undo{&Model};
  TAffineVectorList Positions;
  TVectorList Colors;
};

// Every column of a snapshot by name, with its bytes.
struct ColumnInfo {
  const void* Data;
  size_t Bytes;
};
std::map<std::string, ColumnInfo> Columns(const TUndoItem& s) {
  std::map<std::string, ColumnInfo> r;
  const auto add = [&r](const std::string& name, const auto& column) {
    if (column) r[name] = {column.get(), column->size() * sizeof(column->front())};
  };
  for (size_t k = 0; k < s.Meshes.size(); ++k) {
    const TUndoMesh& m = s.Meshes[k];
    const std::string p = "m" + std::to_string(k) + ".";
    add(p + "positions", m.Positions);
    add(p + "selected", m.Selected);
    add(p + "bones", m.Bones);
    for (size_t l = 0; l < 2; ++l) {
      add(p + "uv" + std::to_string(l), m.Textr1[l].UV);
      add(p + "uvselected" + std::to_string(l), m.Textr1[l].Selected);
    }
    for (size_t g = 0; g < m.FaceG.size(); ++g) {
      add(p + "corners" + std::to_string(g), m.FaceG[g].Corners);
      add(p + "texindices" + std::to_string(g), m.FaceG[g].TexIndices);
      add(p + "trigselected" + std::to_string(g), m.FaceG[g].Selected);
      add(p + "smooth" + std::to_string(g), m.FaceG[g].SmoothGroups);
    }
    for (size_t w = 0; w < m.BoneWeights.size(); ++w)
      add(p + "weights" + std::to_string(w), m.BoneWeights[w]);
    for (size_t a = 0; a < m.MAnims.size(); ++a)
      for (size_t f = 0; f < m.MAnims[a].size(); ++f)
        add(p + "frame" + std::to_string(a) + "." + std::to_string(f), m.MAnims[a][f]);
  }
  if (s.Anims) r["anims"] = {s.Anims.get(), SkelAnimsBytes(*s.Anims)};
  if (s.MorphCols) r["morphs"] = {s.MorphCols.get(), MorphColsBytes(*s.MorphCols)};
  return r;
}

// The columns of After that Before does not hold anywhere.
std::set<std::string> NewColumns(const TUndoItem& Before, const TUndoItem& After) {
  std::set<const void*> old;
  for (const auto& [name, c] : Columns(Before)) old.insert(c.Data);
  std::set<std::string> r;
  for (const auto& [name, c] : Columns(After))
    if (!old.count(c.Data)) r.insert(name);
  return r;
}

struct ShareCase {
  const char* Name;
  std::function<void(TModelState&)> Change;
  std::set<std::string> New;
  // The change moves the markers only, as a drag in progress does.
  bool Drag = false;
};

void PrintTo(const ShareCase& c, std::ostream* os) {
  *os << c.Name;
}

class UndoShareTest : public UndoSnapshotTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(UndoShareTest, SnapshotSharesWhatTheCommandDidNotChange) {
  const ShareCase& c = GetParam();
  Undo.AddUndoPoint("Before");
  c.Change(Model);
  if (c.Drag)
    Positions[3] = {7, 7, 7};
  else
    SyncMarkers();
  Undo.AddUndoPoint("After");
  const TUndoItem& before = Undo.UndoItems()[0];
  const TUndoItem& after = Undo.UndoItems()[1];
  EXPECT_EQ(NewColumns(before, after), c.New);
  size_t bytes = 0;
  const auto columns = Columns(after);
  for (const std::string& name : c.New) bytes += columns.at(name).Bytes;
  EXPECT_EQ(after.AddedBytes, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UndoShareTest,
    ::testing::Values(
        ShareCase{"Nothing", [](TModelState&) {}, {}},
        ShareCase{"Move",
                  [](TModelState& m) {
                    for (TPointA& p : m.MeshA1[0].Points) p.X += 1;
                  },
                  {"m0.positions"}},
        // Equal as numbers, not as bytes.
        ShareCase{"NegativeZero",
                  [](TModelState& m) { m.MeshA1[0].Points[0].X = -0.0f; },
                  {"m0.positions"}},
        ShareCase{"DragInProgress", [](TModelState&) {}, {"m0.positions"}, true},
        ShareCase{"MoveAnotherMesh",
                  [](TModelState& m) { m.MeshA1[1].Points[2].Z = 5; },
                  {"m1.positions"}},
        ShareCase{"SelectPoints",
                  [](TModelState& m) {
                    for (size_t i = 0; i < m.MeshA1[0].Points.size(); i += 2)
                      m.MeshA1[0].Points[i].Selected = 1;
                  },
                  {"m0.selected"}},
        // One value throughout is kept as that value.
        ShareCase{"SelectAllPoints",
                  [](TModelState& m) {
                    for (TPointA& p : m.MeshA1[0].Points) p.Selected = 1;
                  },
                  {}},
        ShareCase{"SelectAllTriangles",
                  [](TModelState& m) {
                    for (TTrigA& t : m.MeshA1[1].FaceG[0].FgTrig) t.Selected = 1;
                  },
                  {}},
        ShareCase{"SelectTriangles",
                  [](TModelState& m) { m.MeshA1[0].FaceG[1].FgTrig[2].Selected = 1; },
                  {"m0.trigselected1"}},
        ShareCase{"SelectTexturePoints",
                  [](TModelState& m) { m.MeshA1[0].Textr1[1][0].Selected = 9; },
                  {"m0.uvselected1"}},
        ShareCase{"DeleteTriangle",
                  [](TModelState& m) {
                    auto& t = m.MeshA1[0].FaceG[0].FgTrig;
                    t.erase(t.begin() + 1);
                  },
                  {"m0.corners0", "m0.texindices0", "m0.smooth0"}},
        ShareCase{"TextureIndex",
                  [](TModelState& m) { m.MeshA1[0].FaceG[1].FgTrig[1].TexInd[1][2] = -3; },
                  {"m0.texindices1"}},
        ShareCase{"TurnTriangle",
                  [](TModelState& m) {
                    TTrigA& t = m.MeshA1[1].FaceG[0].FgTrig[0];
                    const int32_t p0 = t.P0;
                    t.P0 = t.P1;
                    t.P1 = p0;
                  },
                  {"m1.corners0"}},
        ShareCase{"SmoothingGroup",
                  [](TModelState& m) { m.MeshA1[0].FaceG[0].FgTrig[0].SmoothGroups = 0x80; },
                  {"m0.smooth0"}},
        ShareCase{"TextureCoordinates",
                  [](TModelState& m) { m.MeshA1[0].Textr1[0][4].V = 2; },
                  {"m0.uv0"}},
        ShareCase{"Weights",
                  [](TModelState& m) { m.MeshA1[0].BoneWeights[1][3].Weight = 0.25f; },
                  {"m0.weights1"}},
        ShareCase{
            "PointBone", [](TModelState& m) { m.MeshA1[0].Points[1].Bone = 2; }, {"m0.bones"}},
        ShareCase{"VertexFrame",
                  [](TModelState& m) { m.MeshA1[0].MAnims[0][1][0][1] = 9; },
                  {"m0.frame0.1"}},
        ShareCase{"SkeletonFrame",
                  [](TModelState& m) { m.SkelAnims[0].Frames[0][1].Rotation[0] = 1; },
                  {"anims"}},
        ShareCase{"MorphTrack",
                  [](TModelState& m) { m.MorphCols[0].Anims[0].Bones[1][2][3][0] = 4; },
                  {"morphs"}},
        ShareCase{"MorphPageSelection", [](TModelState& m) { m.MorphPanelSel[2] = 1; }, {}},
        ShareCase{"RenameMeshAndGroup",
                  [](TModelState& m) {
                    m.MeshA1[0].Name = "A2";
                    m.MeshA1[0].FaceG[0].Material = "Other";
                  },
                  {}},
        // The meshes behind a removed one keep their columns.
        ShareCase{"RemoveFirstMesh",
                  [](TModelState& m) {
                    m.MeshA1.erase(m.MeshA1.begin());
                    m.MeshCur = 0;
                  },
                  {}}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return info.param.Name; });

TEST_F(UndoSnapshotTest, PointsAfterAnUndoShareWithTheRestoredState) {
  Undo.AddUndoPoint("Move");
  for (TPointA& p : Mesh(0).Points) p.Y -= 2;
  SyncMarkers();
  ASSERT_TRUE(Undo.UndoStep());
  // The newest state, kept for a redo, holds only its new positions.
  EXPECT_EQ(NewColumns(Undo.UndoItems()[0], Undo.BeforeUndo()),
            std::set<std::string>{"m0.positions"});
  const TUndoColumn<TAffineVector> restored = Undo.UndoItems()[0].Meshes[0].Positions;
  // The model is the restored snapshot again: the next point (which takes the restored one's
  // place) adds nothing, and a selection change after it only its bytes.
  Undo.AddUndoPoint("Select");
  EXPECT_EQ(Undo.UndoItems()[0].Meshes[0].Positions, restored);
  EXPECT_EQ(Undo.UndoItems()[0].AddedBytes, 0u);
  Mesh(0).FaceG[0].FgTrig[1].Selected = 1;
  Undo.AddUndoPoint("Select more");
  ASSERT_EQ(Undo.UndoItems().size(), 2u);
  EXPECT_EQ(NewColumns(Undo.UndoItems()[0], Undo.UndoItems()[1]),
            std::set<std::string>{"m0.trigselected0"});
  EXPECT_EQ(Undo.UndoItems()[1].AddedBytes, Mesh(0).FaceG[0].FgTrig.size());
}

TEST_F(UndoSnapshotTest, AgedAndClearedColumnsAreGivenBack) {
  Undo.MaxLengthSetting = 2;
  Undo.AddUndoPoint("Move 0");
  const std::weak_ptr<const std::vector<TAffineVector>> firstPositions =
      Undo.UndoItems()[0].Meshes[0].Positions;
  const std::weak_ptr<const std::vector<TTrigCorners>> corners =
      Undo.UndoItems()[0].Meshes[0].FaceG[0].Corners;
  for (int i = 1; i <= 4; ++i) {
    for (TPointA& p : Mesh(0).Points) p.Z += 1;
    SyncMarkers();
    Undo.AddUndoPoint("Move " + std::to_string(i));
  }
  EXPECT_TRUE(firstPositions.expired());
  // The triangles never changed: every snapshot still shares the first one's.
  EXPECT_FALSE(corners.expired());
  Undo.ClearUndoHistory();
  EXPECT_TRUE(corners.expired());
}

// A command of the mixed run: kind k at step i changes one part of the model.
void MixedCommand(TModelState& m, int i) {
  TMeshA& cur = m.MeshA1[static_cast<size_t>(m.MeshCur)];
  switch (i % 12) {
    case 0:  // move, with values only bytes tell apart
      for (TPointA& p : cur.Points) p.Y += 0.5f;
      cur.Points[0].X = i % 24 == 0 ? NanWithPayload() : -0.0f;
      break;
    case 1:  // select points, any nonzero byte meaning selected
      for (size_t p = 0; p < cur.Points.size(); p += 2)
        cur.Points[p].Selected = static_cast<uint8_t>(i % 5);
      break;
    case 2:  // select triangles
      if (!cur.FaceG.empty())
        for (TTrigA& t : cur.FaceG.back().FgTrig) t.Selected = !t.Selected;
      break;
    case 3:  // delete triangles
      for (TFaceA& f : cur.FaceG)
        if (f.FgTrig.size() > 1) f.FgTrig.erase(f.FgTrig.begin());
      break;
    case 4: {  // add a mesh at a place that moves others
      TMeshA add = vxmfixtures::GridMesh("Added" + std::to_string(i),
                                         {.Columns = 2, .Rows = 1, .BonesPerVertex = 1});
      const size_t at = static_cast<size_t>(i) % (m.MeshA1.size() + 1);
      m.MeshA1.insert(m.MeshA1.begin() + static_cast<std::ptrdiff_t>(at), std::move(add));
      if (static_cast<size_t>(m.MeshCur) >= at) ++m.MeshCur;
      break;
    }
    case 5:  // remove a mesh other than the current one
      if (m.MeshA1.size() > 2) {
        const size_t at = m.MeshCur == 0 ? 1 : 0;
        m.MeshA1.erase(m.MeshA1.begin() + static_cast<std::ptrdiff_t>(at));
        if (static_cast<size_t>(m.MeshCur) > at) --m.MeshCur;
      }
      break;
    case 6:  // texture points
      for (TTexturPoint& t : cur.Textr1[static_cast<size_t>(i / 12 % 2)]) t.U *= 0.5f;
      break;
    case 7:  // weights, kept one entry per point in every slot
      cur.BoneWeights.resize(2, TVertexBoneWeightAs(cur.Points.size()));
      for (auto& slot : cur.BoneWeights) slot.resize(cur.Points.size());
      cur.BoneWeights[1][0] = {i, 0.125f};
      break;
    case 8:  // a vertex-animation frame
      cur.VertexAnim = true;
      cur.MorphName = "Col";
      if (cur.MAnims.empty()) cur.MAnims.resize(1);
      cur.MAnims[0].push_back(TMFrame(cur.Points.size(), {static_cast<float>(i), 0, 0}));
      cur.MAnims[0][0].resize(cur.Points.size());
      break;
    case 9:  // skeleton: bones and animation frames
      m.SkelBones.push_back({"bone" + std::to_string(i), static_cast<int16_t>(i), 0, "x", 1});
      m.SkelAnims[0].Frames[0][0].Position[1] = static_cast<float>(i);
      m.SkelAnims[0].Mode = static_cast<uint8_t>(i % 3);
      break;
    case 10: {  // morph collections and scenarios
      TMorphCol col = NewMorphCol("col" + std::to_string(i));
      col.Anims.push_back(NewMorphAnim("run"));
      col.Anims[0].Bones.assign(2, TMorphBone(3, IdentityHmgMatrix));
      m.MorphCols.push_back(std::move(col));
      m.MorphSel.push_back(i % 2 == 0);
      m.MorphPanelSel[1] = i;
      TSceneB scene;
      scene.Name = "s" + std::to_string(i);
      scene.Value = i;
      scene.Scenes.resize(1);
      m.Scenarios.push_back(std::move(scene));
      m.ScenarioPanelSel[0] = i;
      break;
    }
    default: {  // current mesh, names, proxies
      m.MeshCur = static_cast<int32_t>(static_cast<size_t>(i) % m.MeshA1.size());
      TMeshA& now = m.MeshA1[static_cast<size_t>(m.MeshCur)];
      m.FaceCur = now.FaceG.empty() ? -1 : 0;
      now.Name += "'";
      TProxyItem item;
      item.Name = "P" + std::to_string(i);
      item.SplineNodes.resize(2);
      item.WayPoints.resize(1);
      item.WayPoints[0].Links.resize(1);
      now.Proxies.Items.push_back(item);
      now.ProxyInd = i;
      if (!now.FaceG.empty()) now.FaceG[0].Material2 = "lm" + std::to_string(i);
      break;
    }
  }
}

TEST_F(UndoSnapshotTest, UndoAndRedoOverMixedCommandsRestoreEveryStateExactly) {
  // Before[i]: the model before command i, which snapshot i holds.
  std::vector<TModelState> before;
  const auto command = [&](int i) {
    before.push_back(Model);
    Undo.AddUndoPoint("Step " + std::to_string(i));
    MixedCommand(Model, i);
    SyncMarkers();
  };
  const auto checkMarkers = [&](const std::string& what) {
    const auto& points = Model.MeshA1[static_cast<size_t>(Model.MeshCur)].Points;
    ASSERT_EQ(static_cast<size_t>(Positions.Count()), points.size()) << what;
    for (size_t p = 0; p < points.size(); ++p)
      ASSERT_EQ(std::memcmp(&Positions[static_cast<int32_t>(p)], &points[p], 12), 0) << what;
  };

  for (int i = 0; i < 30; ++i) command(i);
  // Three undos, then new commands: the redo tail goes, and the new snapshots share with the
  // restored state.
  for (int u = 1; u <= 3; ++u) {
    ASSERT_TRUE(Undo.UndoStep());
    EXPECT_SAME_MODEL(before[before.size() - static_cast<size_t>(u)], Model, "undo " << u);
  }
  before.resize(before.size() - 3);
  for (int i = 30; i < 53; ++i) command(i);
  ASSERT_EQ(before.size(), 50u);
  const TModelState newest = Model;

  for (size_t u = 1; u <= 50; ++u) {
    ASSERT_TRUE(Undo.UndoStep()) << u;
    EXPECT_SAME_MODEL(before[50 - u], Model, "undo " << u);
    checkMarkers("undo " + std::to_string(u));
  }
  EXPECT_FALSE(Undo.UndoStep());
  for (size_t r = 1; r <= 50; ++r) {
    ASSERT_TRUE(Undo.RedoStep()) << r;
    EXPECT_SAME_MODEL(r < 50 ? before[r] : newest, Model, "redo " << r);
  }
  EXPECT_EQ(Undo.UndoState(), 4);  // the last redo went past the newest point
  // Undo once more from there, and back.
  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_SAME_MODEL(before[49], Model, "undo after redo to the newest");
  ASSERT_TRUE(Undo.RedoStep());
  EXPECT_SAME_MODEL(newest, Model, "redo to the newest again");
}

TEST_F(UndoSnapshotTest, RevertAndAgeingRestoreExactly) {
  Undo.MaxLengthSetting = 3;
  std::vector<TModelState> before;
  for (int i = 0; i < 8; ++i) {
    before.push_back(Model);
    Undo.AddUndoPoint("Step");
    MixedCommand(Model, i);
    SyncMarkers();
  }
  // A command that fails half-way is put back to the model before it.
  const TModelState beforeFailed = Model;
  Undo.AddUndoPoint("Failed");
  MixedCommand(Model, 0);
  SyncMarkers();
  ASSERT_TRUE(Undo.RevertToLastPoint());
  EXPECT_SAME_MODEL(beforeFailed, Model, "revert");

  // Adding the failed command's point aged one more: two snapshots are left to restore, and
  // the refused step leaves the model.
  for (size_t u = 1; u <= 2; ++u) {
    ASSERT_TRUE(Undo.UndoStep()) << u;
    EXPECT_SAME_MODEL(before[8 - u], Model, "undo " << u);
  }
  EXPECT_FALSE(Undo.UndoStep());
  EXPECT_SAME_MODEL(before[6], Model, "refused undo");
  for (size_t r = 1; r <= 2; ++r) {
    ASSERT_TRUE(Undo.RedoStep());
    EXPECT_SAME_MODEL(r < 2 ? before[6 + r] : beforeFailed, Model, "redo " << r);
  }
}

// After an open the history knows the opened model: the first command's point copies nothing
// but what changed since, undo gives the opened model back exactly, and the later commands
// leave what the first point holds as it was.
TEST_F(UndoSnapshotTest, TheFirstPointAfterAnOpenSharesTheOpenedModel) {
  Undo.ClearUndoHistory();
  Undo.KnowCurrentModel();
  // A change that added no point (the display's own upkeep) after the history knew the model.
  Mesh(1).Points[2].Z = 42;
  const TModelState opened = Model;
  Undo.AddUndoPoint("Select all points");
  const TUndoItem& first = Undo.UndoItems()[0];
  EXPECT_EQ(first.AddedBytes, Mesh(1).Points.size() * sizeof(TAffineVector));
  for (size_t i = 1; i < Mesh(0).Points.size(); i += 2) Mesh(0).Points[i].Selected = 1;
  const TModelState selected = Model;
  Undo.AddUndoPoint("Move");
  EXPECT_EQ(NewColumns(Undo.UndoItems()[0], Undo.UndoItems()[1]),
            std::set<std::string>{"m0.selected"});
  for (TPointA& p : Mesh(0).Points) p.X += 1;
  Mesh(0).FaceG[1].FgTrig.pop_back();
  SyncMarkers();

  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_SAME_MODEL(selected, Model, "undo the move");
  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_SAME_MODEL(opened, Model, "undo the selection");
  ASSERT_TRUE(Undo.RedoStep());
  ASSERT_TRUE(Undo.RedoStep());
  ASSERT_TRUE(Undo.UndoStep());
  ASSERT_TRUE(Undo.UndoStep());
  EXPECT_SAME_MODEL(opened, Model, "undo the selection again");
}

// A mesh without texture coordinates (every texture index 0) keeps no texture-index column:
// its snapshots cost the corners' point indices only, restore the zeros exactly, and the first
// index that is not 0 (at the start, the middle or the end of a big group) gets a column.
TEST(UndoZeroTextureIndicesTest, AreKeptAsNoColumnAndRestoredExactly) {
  TModelState Model;
  Model.MeshA1.push_back(vxmfixtures::GridMesh("Big", {.Columns = 400, .Rows = 400}));
  Model.MeshCur = 0;
  Model.FaceCur = 0;
  auto& trigs = Model.MeshA1[0].FaceG[0].FgTrig;
  for (TTrigA& t : trigs)
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) t.TexInd[l][c] = 0;
  TUndoA Undo(&Model);
  const size_t n = trigs.size();
  ASSERT_GT(n, size_t{1} << 18);
  std::vector<TModelState> before;
  before.push_back(Model);
  Undo.AddUndoPoint("First");
  const TUndoFaceG& first = Undo.UndoItems()[0].Meshes[0].FaceG[0];
  EXPECT_EQ(first.TexIndices, nullptr);
  ASSERT_NE(first.Corners, nullptr);
  EXPECT_EQ(first.Corners->size(), n);
  size_t bytes = 0;
  for (const auto& [name, c] : Columns(Undo.UndoItems()[0])) {
    EXPECT_EQ(name.find("texindices"), std::string::npos) << name;
    bytes += c.Bytes;
  }
  EXPECT_EQ(Undo.UndoItems()[0].AddedBytes, bytes);
  const auto points = first.Corners;
  struct Case {
    size_t At;
    int Layer, Corner;
  };
  for (const Case c : {Case{n - 1, 1, 2}, Case{n / 2 + 3, 0, 1}, Case{0, 0, 0}}) {
    trigs[c.At].TexInd[c.Layer][c.Corner] = -7;
    before.push_back(Model);
    Undo.AddUndoPoint("Texture index");
    const TUndoFaceG& s = Undo.UndoItems().back().Meshes[0].FaceG[0];
    ASSERT_NE(s.TexIndices, nullptr);
    EXPECT_EQ(s.Corners, points);
    EXPECT_EQ(Undo.UndoItems().back().AddedBytes, n * sizeof(TTrigTexIndices));
  }
  // Back to zeros: restored exactly either way.
  for (TTrigA& t : trigs) t.TexInd[0][0] = t.TexInd[1][2] = t.TexInd[0][1] = 0;
  before.push_back(Model);
  for (size_t u = before.size(); u-- > 1;) {
    ASSERT_TRUE(Undo.UndoStep());
    EXPECT_SAME_MODEL(before[u - 1], Model, "undo to " << u - 1);
  }
  for (size_t r = 1; r < before.size() - 1; ++r) {
    ASSERT_TRUE(Undo.RedoStep());
    EXPECT_SAME_MODEL(before[r], Model, "redo to " << r);
  }
}

// Selection bytes, smoothing groups and bones that hold one value throughout are kept as that
// value, without a column; values that change to another single value, to mixed values and
// back restore exactly, and a column is made only for mixed values.
TEST(UndoUniformFieldsTest, OneValueThroughoutIsKeptAsThatValue) {
  TModelState Model;
  Model.MeshA1.push_back(vxmfixtures::GridMesh("G", {.Columns = 20, .Rows = 10}));
  Model.MeshCur = 0;
  Model.FaceCur = 0;
  TMeshA& mesh = Model.MeshA1[0];
  auto& trigs = mesh.FaceG[0].FgTrig;
  const auto setAll = [&](uint8_t selected, uint32_t smooth, int16_t bone) {
    for (TTrigA& t : trigs) {
      t.Selected = selected;
      t.SmoothGroups = smooth;
    }
    for (TPointA& p : mesh.Points) {
      p.Selected = selected;
      p.Bone = bone;
    }
  };
  TUndoA Undo(&Model);
  std::vector<TModelState> before;
  const auto point = [&] {
    before.push_back(Model);
    Undo.AddUndoPoint("Change");
    return Undo.UndoItems().back();
  };
  struct Case {
    uint8_t Selected;
    uint32_t Smooth;
    int16_t Bone;
    bool Mixed;
  };
  for (const Case c : {Case{1, 4, 2, false}, Case{0, 0, 0, false}, Case{9, 1u << 31, -3, true},
                       Case{1, 4, 2, false}}) {
    setAll(c.Selected, c.Smooth, c.Bone);
    if (c.Mixed) {
      trigs.back().Selected = 0;
      trigs[trigs.size() / 2].SmoothGroups = 2;
      mesh.Points.front().Bone = 1;
      mesh.Points.back().Selected = 3;
    }
    const TUndoItem item = point();
    const TUndoMesh& m = item.Meshes[0];
    EXPECT_EQ(m.Selected != nullptr, c.Mixed);
    EXPECT_EQ(m.Bones != nullptr, c.Mixed);
    EXPECT_EQ(m.FaceG[0].Selected != nullptr, c.Mixed);
    EXPECT_EQ(m.FaceG[0].SmoothGroups != nullptr, c.Mixed);
    EXPECT_EQ(m.PointCount(), mesh.Points.size());
  }
  setAll(5, 8, 7);
  before.push_back(Model);
  for (size_t u = before.size(); u-- > 1;) {
    ASSERT_TRUE(Undo.UndoStep());
    EXPECT_SAME_MODEL(before[u - 1], Model, "undo to " << u - 1);
  }
  for (size_t r = 1; r < before.size(); ++r) {
    ASSERT_TRUE(Undo.RedoStep());
    EXPECT_SAME_MODEL(before[r], Model, "redo to " << r);
  }
}

// A big mesh is compared with the known columns on several threads; the first record that
// differs still decides what is shared, wherever it lies.
TEST(UndoBigMeshTest, ChangesAnywhereInABigMeshAreKept) {
  TModelState Model;
  Model.MeshA1.push_back(vxmfixtures::GridMesh("Big", {.Columns = 400, .Rows = 400}));
  Model.MeshCur = 0;
  Model.FaceCur = 0;
  TUndoA Undo(&Model);
  auto& trigs = Model.MeshA1[0].FaceG[0].FgTrig;
  ASSERT_GT(trigs.size(), size_t{1} << 18);
  std::vector<TModelState> before;
  const size_t n = trigs.size();
  for (const size_t at : {n - 1, n / 3, size_t{0}, n / 2 + 1}) {
    before.push_back(Model);
    Undo.AddUndoPoint("Select");
    trigs[at].Selected = 1;
    trigs[at + (at + 1 < n ? 1 : 0)].SmoothGroups ^= 2;
  }
  before.push_back(Model);
  Undo.AddUndoPoint("Corner");
  trigs[n / 4].P1 = trigs[n / 4].P0;
  for (size_t u = before.size(); u-- > 0;) {
    ASSERT_TRUE(Undo.UndoStep());
    EXPECT_SAME_MODEL(before[u], Model, "undo to " << u);
  }
}

}  // namespace

#pragma once

// Small meshes for the triangle commands (quad, cube, fan, strip, with skinned and
// frame-animated variants), the invariants every command keeps, and a fixture that runs the
// mesh-editing controller over its own document with a fake main window.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../model/mesh_fixtures.h"
#include "../model/mesh_invariants.h"
#include "app/editing_guards.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace trigfix {

// Texture indices of every corner equal to its point index, in both layers.
inline TTrigA TexturedTrig(int32_t a, int32_t b, int32_t c) {
  TTrigA t = fixtures::Trig(a, b, c);
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 3; ++k) t.TexInd[l][k] = t.Corner(k);
  return t;
}

// One texture point per point (its X and Y) in both layers.
inline void TextureFromPoints(TMeshA& m) {
  for (auto& Layer : m.Textr1) {
    Layer.clear();
    for (const TPointA& p : m.Points) Layer.push_back({p.X, p.Y, 0});
  }
}

// The unit square in z = 0 as (0, 1, 2) and (0, 2, 3), both facing +Z, textured.
inline TMeshA Quad(const std::string& Name = "Quad") {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  m.Points = {fixtures::Point(0, 0, 0), fixtures::Point(1, 0, 0), fixtures::Point(1, 1, 0),
              fixtures::Point(0, 1, 0)};
  TextureFromPoints(m);
  m.FaceG.push_back(fixtures::Face({TexturedTrig(0, 1, 2), TexturedTrig(0, 2, 3)}));
  m.FaceG[0].Name = "Front";
  return m;
}

// The cube [-1, 1]^3 with twelve outward triangles, no texture points.
inline TMeshA Cube() {
  TMeshA m = fixtures::Cube([](int) { return 0u; });
  return m;
}

// A fan of Count triangles around point 0 at the origin, ring points on the unit circle in
// z = 0, all facing +Z, textured.
inline TMeshA Fan(int Count) {
  TMeshA m;
  m.Name = "Fan";
  m.Visible = true;
  m.Points.push_back(fixtures::Point(0, 0, 0));
  for (int i = 0; i <= Count; ++i) {
    const float a = static_cast<float>(i) * 0.5f;
    m.Points.push_back(fixtures::Point(std::cos(a), std::sin(a), 0));
  }
  TextureFromPoints(m);
  std::vector<TTrigA> t;
  for (int i = 1; i <= Count; ++i) t.push_back(TexturedTrig(0, i, i + 1));
  m.FaceG.push_back(fixtures::Face(t));
  return m;
}

// A strip of Count triangles along X: points 2i at (i, 0, 0) and 2i + 1 at (i, 1, 0), triangle
// i is (i, i + 1, i + 2), so they face -Z and +Z in turn, as strips do; textured.
inline TMeshA Strip(int Count) {
  TMeshA m;
  m.Name = "Strip";
  m.Visible = true;
  for (int i = 0; i < Count + 2; ++i)
    m.Points.push_back(fixtures::Point(static_cast<float>(i / 2), static_cast<float>(i % 2), 0));
  TextureFromPoints(m);
  std::vector<TTrigA> t;
  for (int i = 0; i < Count; ++i) t.push_back(TexturedTrig(i, i + 1, i + 2));
  m.FaceG.push_back(fixtures::Face(t));
  return m;
}

// Two weight lists: point i on bone i % 3 with 0.75 and bone 7 with 0.25.
inline TMeshA Skinned(TMeshA m) {
  m.BoneWeights.assign(2, {});
  for (size_t i = 0; i < m.Points.size(); ++i) {
    m.Points[i].Bone = static_cast<int16_t>(i % 3);
    m.BoneWeights[0].push_back({static_cast<int32_t>(i % 3), 0.75f});
    m.BoneWeights[1].push_back({7, 0.25f});
  }
  return m;
}

// Two animations of two frames: frame f of animation a moves every point by (a * 10, f + 1, 0).
inline TMeshA Animated(TMeshA m) {
  m.VertexAnim = true;
  m.MorphName = "Col";
  m.MAnims.assign(2, TMAnim(2));
  for (size_t a = 0; a < 2; ++a)
    for (size_t f = 0; f < 2; ++f)
      for (const TPointA& p : m.Points)
        m.MAnims[a][f].push_back(
            {p.X + 10.0f * static_cast<float>(a), p.Y + static_cast<float>(f + 1), p.Z});
  return m;
}

inline TMeshA SkinnedAnimated(TMeshA m) {
  return Animated(Skinned(std::move(m)));
}

// Bone-weight lists and frames as long as the points, every corner naming a point and every
// texture index inside its layer (0 standing for "none" in an empty layer).
inline void ExpectMeshInvariants(const TMeshA& m) {
  SCOPED_TRACE(m.Name);
  fixtures::ExpectConsistent(m, true);
  for (size_t g = 0; g < m.FaceG.size(); ++g)
    for (size_t t = 0; t < m.FaceG[g].FgTrig.size(); ++t)
      for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) {
          const int32_t x = m.FaceG[g].FgTrig[t].TexInd[l][c];
          const size_t n = m.Textr1[static_cast<size_t>(l)].size();
          EXPECT_TRUE((x == 0 && n == 0) || (x >= 0 && static_cast<size_t>(x) < n))
              << "group " << g << " triangle " << t << " layer " << l << " corner " << c << " = "
              << x;
        }
}

// The controller over its own document: mesh 0 (the one under test) is current with its
// first face group; a textured quad "Other" follows it. The guard reads the lists as the main
// window does, dialogs answer from fields, the triangles list mirrors the triangles' selection
// after every refresh, as the main window's does.
class TrigCommandTest : public ::testing::Test {
 protected:
  void Load(std::vector<TMeshA> Meshes) {
    ResetModelState(Doc);
    Doc.MeshA1 = std::move(Meshes);
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
    Lists.Points.Refresh();
    Lists.Triangles.Refresh();
    Undo.ClearUndoHistory();
  }

  void SetUp() override {
    Doc.TextureCur = 0;
    Ed.Undo = &Undo;
    Ed.Lists = &Lists;
    Ed.Markers = {&Positions, &Colors};
    Undo.Hooks.ClearMeshAll = [this] { Ed.ClearMeshAll(); };
    Undo.Hooks.Markers = Ed.Markers;
    Undo.Hooks.SetUndo1 = [this](const TUndoMenuItem& i) { Undo1 = i; };
    Undo.Hooks.SetRedo1 = [this](const TUndoMenuItem& i) { Redo1 = i; };
    Lists.Points.Markers = Ed.Markers;
    auto& S = Ed.Services;
    S.TestEnter = [this](bool NeedMesh, bool NeedFace) {
      return TestEnterGuard(NeedMesh, NeedFace, Lists.Meshes.ItemIndex(), Lists.Meshes.Count(),
                            Lists.FaceGroups.ItemIndex(), Lists.FaceGroups.Count(), Doc.FaceCur);
    };
    S.TestFaceCur = [this] {
      if (!Ed.Services.TestEnter(true, false) || Doc.MeshCur < 0 ||
          Doc.MeshCur >= static_cast<int32_t>(Doc.MeshA1.size()))
        return false;
      const auto n =
          static_cast<int32_t>(Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)].FaceG.size());
      if (n == 0) return false;
      Doc.FaceCur = ClampInt(Doc.FaceCur, 0, n - 1);
      return true;
    };
    S.UpdatePoints = [this] {
      if (Positions.Count() != static_cast<int32_t>(Cur().Points.size()))
        Ed.SyncronizeMeshToPoints(Doc.MeshCur);
      Lists.Points.Refresh();
      ++PointRefreshes;
    };
    S.UpdateTriangles = [this] {
      Lists.Triangles.Refresh();
      Ed.WriteTrianglesListSelection();
      ++TriangleRefreshes;
    };
    S.UpdateTextureCoord = [this] { Lists.TexturePoints.Refresh(); };
    S.UpdateAll = [this] {
      Ed.Services.UpdatePoints();
      Ed.Services.UpdateTriangles();
      Ed.Services.UpdateTextureCoord();
    };
    S.RequestRebuild = [this](bool c, bool p, bool) {
      RebuildCurrent |= c;
      RebuildPassive |= p;
    };
    S.FlyCameraTo = [this](const TAffineVector& t, const TAffineVector& c) {
      FlightTarget = t;
      FlightCamera = c;
    };
    Ed.Side.StatusText = [this](int Panel, const std::string& t) { Status[Panel] = t; };
    Ed.Side.ShowMessage = [this](const std::string& t) { Messages.push_back(t); };
    Ed.Side.ShiftDown = [this] { return Shift; };
    Ed.Side.InputQueryRadio = [this](const std::string& Caption, const std::string&,
                                     const std::vector<std::string>& Items, int32_t& Index) {
      AskedCaption = Caption;
      AskedItems = Items;
      if (!RadioOk) return false;
      Index = RadioAnswer;
      return true;
    };
    Ed.Side.CameraPositions = [this](TAffineVector& c, TAffineVector& t) {
      c = Camera;
      t = Target;
      return true;
    };
    auto& D = Ed.TrigDialogs;
    D.InputQueryComboAndSingle = [this](const std::string& Caption, const std::string&,
                                        const std::string&, const std::string& Items,
                                        int32_t& Index, float& Value, float, float, int32_t) {
      AskedCaption = Caption;
      AskedText = Items;
      if (!DialogOk) return false;
      Index = ComboAnswer;
      Value = ValueAnswer;
      return true;
    };
    D.InputQuerySingle = [this](const std::string& Caption, const std::string&, float& Value, float,
                                float, int32_t) {
      AskedCaption = Caption;
      if (!DialogOk) return false;
      Value = ValueAnswer;
      return true;
    };
    D.InputQueryListIndex = [this](const std::string& Caption, const std::string&,
                                   const std::string& Items, int32_t& Index, int32_t Rows) {
      AskedCaption = Caption;
      AskedText = Items;
      AskedRows = Rows;
      if (!DialogOk) return false;
      Index = RadioAnswer;
      return true;
    };
    D.ViewCentreDirection = [this](TAffineVector& Dir) {
      Dir = ViewDirection;
      return HasView;
    };
    D.ActiveViewport = [this] { return ActiveViewport; };
    Ed.Flags.NeedRedrawTriangles = &NeedRedrawTriangles;
    Ed.Flags.NeedRedrawTexPoints = &NeedRedrawTexPoints;
    Ed.Flags.TextureViewMode = &TextureView;
    Load({Quad(), Quad("Other")});
  }
  TMeshA& Cur() { return Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)]; }
  std::vector<TTrigA>& Trigs() { return Cur().FaceG[static_cast<size_t>(Doc.FaceCur)].FgTrig; }
  size_t UndoPoints() const { return Undo.UndoItems().size(); }
  void Select(const std::vector<int>& Rows) {
    for (TTrigA& t : Trigs()) t.Selected = 0;
    for (int r : Rows) Trigs()[static_cast<size_t>(r)].Selected = 1;
    Ed.Services.UpdateTriangles();
  }
  std::vector<int> Selected() {
    std::vector<int> r;
    for (size_t i = 0; i < Trigs().size(); ++i)
      if (Trigs()[i].IsSelected()) r.push_back(static_cast<int>(i));
    return r;
  }
  static std::array<int32_t, 3> Points(const TTrigA& t) { return {t.P0, t.P1, t.P2}; }

  // The invariants of every mesh, and markers that mirror the current mesh's points.
  void ExpectInvariants(const std::string& When) {
    SCOPED_TRACE(When);
    for (const TMeshA& m : Doc.MeshA1) ExpectMeshInvariants(m);
    ASSERT_EQ(Positions.Count(), static_cast<int32_t>(Cur().Points.size()));
    ASSERT_EQ(Colors.Count(), Positions.Count());
    for (int32_t i = 0; i < Positions.Count(); ++i)
      EXPECT_EQ(Positions[i], Cur().Points[static_cast<size_t>(i)].Position()) << "marker " << i;
  }

  TDocument Doc;
  TMsEdit Ed{Doc};
  TUndoA& Undo = Doc.Undo;
  TModelLists Lists{Doc};
  TAffineVectorList Positions;
  TVectorList Colors;
  TUndoMenuItem Undo1{false, "Undo"}, Redo1{false, "Redo"};
  std::vector<std::string> Messages, AskedItems;
  std::string Status[4], AskedCaption, AskedText;
  int32_t AskedRows = 0;
  bool Shift = false, RadioOk = true, DialogOk = true, HasView = true, TextureView = false;
  int32_t RadioAnswer = 0, ComboAnswer = 0, ActiveViewport = 0;
  float ValueAnswer = 0;
  bool NeedRedrawTriangles = false, NeedRedrawTexPoints = false;
  bool RebuildCurrent = false, RebuildPassive = false;
  int PointRefreshes = 0, TriangleRefreshes = 0;
  TAffineVector Camera{0, 0, 10}, Target{0, 0, 0}, ViewDirection{0, 0, -1}, FlightTarget{},
      FlightCamera{};
  fixtures::BeepCounter Beeps;
};

}  // namespace trigfix

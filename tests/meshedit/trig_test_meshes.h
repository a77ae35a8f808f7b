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

#include "../fake_host.h"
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
  return fixtures::Skinned(std::move(m));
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
// window does, dialogs answer from fields, the lists follow the document's changes, as the
// main window's do.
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
    Ed.Lists = &Lists;
    Ed.Markers = {&Positions, &Colors};
    Undo.BeforeRestore = [this] { Ed.ClearMeshAll(); };
    Undo.Markers = Ed.Markers;
    UndoHost.Test = this;
    Undo.Host = &UndoHost;
    Lists.Points.Markers = Ed.Markers;
    Load({Quad(), Quad("Other")});
    Doc.EmitChanges();
  }

  // The host answers from the fixture's fields.
  struct THost : TFakeHost {
    explicit THost(TrigCommandTest& Fixture) : F(Fixture) {}
    TrigCommandTest& F;
    void ShowMessage(const std::string& t) override { F.Messages.push_back(t); }
    void StatusText(int Panel, const std::string& t) override {
      F.Status[static_cast<size_t>(Panel)] = t;
    }
    bool ShiftDown() const override { return F.Shift; }
    bool TextureViewShown() const override { return F.TextureView; }
    int32_t ActiveViewport() const override { return F.ActiveViewport; }
    void FlyCameraTo(const TAffineVector& t, const TAffineVector& c) override {
      F.FlightTarget = t;
      F.FlightCamera = c;
    }
    bool CameraPositions(TAffineVector& c, TAffineVector& t) override {
      if (!F.HasCamera) return false;
      c = F.Camera;
      t = F.Target;
      return true;
    }
    bool ViewCentreDirection(TAffineVector& Dir) override {
      Dir = F.ViewDirection;
      return F.HasView;
    }
    bool InputQueryRadio(const std::string& Caption, const std::string&,
                         const std::vector<std::string>& Items, int32_t& Index) override {
      F.AskedCaption = Caption;
      F.AskedItems = Items;
      if (!F.RadioOk) return false;
      Index = F.RadioAnswer;
      return true;
    }
    bool InputQueryComboAndSingle(const std::string& Caption, const std::string&,
                                  const std::string&, const std::string& Items, int32_t& Index,
                                  float& Value, float, float, int32_t) override {
      F.AskedCaption = Caption;
      F.AskedText = Items;
      if (!F.DialogOk) return false;
      Index = F.ComboAnswer;
      Value = F.ValueAnswer;
      return true;
    }
    bool InputQuerySingle(const std::string& Caption, const std::string&, float& Value, float,
                          float, int32_t) override {
      F.AskedCaption = Caption;
      if (!F.DialogOk) return false;
      Value = F.ValueAnswer;
      return true;
    }
    bool InputQueryListIndex(const std::string& Caption, const std::string&,
                             const std::string& Items, int32_t& Index, int32_t Rows) override {
      F.AskedCaption = Caption;
      F.AskedText = Items;
      F.AskedRows = Rows;
      if (!F.DialogOk) return false;
      Index = F.RadioAnswer;
      return true;
    }
  };
  // Whether the commands since the last call recorded all of the change bits.
  bool Changed(TChanges Bits) {
    const bool All = (Doc.Pending() & Bits) == Bits;
    Doc.EmitChanges();
    return All;
  }
  TMeshA& Cur() { return Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)]; }
  std::vector<TTrigA>& Trigs() { return Cur().FaceG[static_cast<size_t>(Doc.FaceCur)].FgTrig; }
  size_t UndoPoints() const { return Undo.UndoItems().size(); }
  void Select(const std::vector<int>& Rows) {
    for (TTrigA& t : Trigs()) t.Selected = 0;
    for (int r : Rows) Trigs()[static_cast<size_t>(r)].Selected = 1;
    Ed.UpdateTriangles();
    Doc.EmitChanges();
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
  THost Host{*this};
  TMsEdit Ed{Doc, Host};
  TUndoA& Undo = Doc.Undo;
  TModelLists Lists{Doc};
  TAffineVectorList Positions;
  TVectorList Colors;
  TUndoMenuItem Undo1{false, "Undo"}, Redo1{false, "Redo"};
  // The history's Edit menu items.
  struct TUndoHost : TEditorHost {
    TrigCommandTest* Test = nullptr;
    void ShowUndoMenu(const TUndoMenuItem& U, const TUndoMenuItem& R) override {
      Test->Undo1 = U;
      Test->Redo1 = R;
    }
  } UndoHost;
  std::vector<std::string> Messages, AskedItems;
  std::string Status[4], AskedCaption, AskedText;
  int32_t AskedRows = 0;
  bool Shift = false, RadioOk = true, DialogOk = true, HasView = true, TextureView = false;
  int32_t RadioAnswer = 0, ComboAnswer = 0, ActiveViewport = 0;
  float ValueAnswer = 0;
  bool HasCamera = true;
  TAffineVector Camera{0, 0, 10}, Target{0, 0, 0}, ViewDirection{0, 0, -1}, FlightTarget{},
      FlightCamera{};
  fixtures::BeepCounter Beeps;
};

}  // namespace trigfix

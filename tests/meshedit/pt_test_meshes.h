#pragma once

// Small meshes for the face-group, point and points-list tests (quad, cube, fan, strip and their
// skinned and frame-animated variants) and a controller over the program-wide model with a fake
// main window: the guard reads the lists as the main window does, dialogs answer from fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "app/editing_guards.h"
#include "meshedit/mesh_edit.h"
#include "meshedit/model_lists.h"
#include "model/document.h"
#include "model/model_state.h"
#include "model/undo_history.h"

namespace pt {

// Texture indices of every corner equal to its point index in layer 0 (one texture point per
// point), layer 1 left at 0.
inline TMeshA WithTexture(TMeshA m) {
  m.Textr1[0].clear();
  for (const TPointA& p : m.Points) m.Textr1[0].push_back({p.X, p.Y, 0});
  for (TFaceA& g : m.FaceG)
    for (TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) t.TexInd[0][c] = t.Corner(c);
  return m;
}

// Points 0..3 of the unit square, two triangles.
inline TMeshA Quad(const std::string& Name = "Quad") {
  TMeshA m;
  m.Name = Name;
  m.Visible = true;
  for (int i = 0; i < 4; ++i)
    m.Points.push_back(fixtures::Point(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0));
  m.FaceG.push_back(fixtures::Face({fixtures::Trig(0, 1, 2, 1), fixtures::Trig(1, 3, 2, 1)}));
  m.FaceG.back().Name = "Quad1";
  return WithTexture(m);
}

inline TMeshA Cube() {
  TMeshA m = fixtures::Cube([](int s) { return 1u << s; });
  m.FaceG.back().Name = "Sides";
  return WithTexture(m);
}

// Centre point 0 and N rim points, N triangles around the centre.
inline TMeshA Fan(int N = 6) {
  TMeshA m;
  m.Name = "Fan";
  m.Visible = true;
  m.Points.push_back(fixtures::Point(0, 0, 0));
  for (int i = 0; i < N; ++i) m.Points.push_back(fixtures::Point(static_cast<float>(i), 1, 0));
  std::vector<TTrigA> t;
  for (int i = 0; i < N; ++i) t.push_back(fixtures::Trig(0, 1 + i, 1 + (i + 1) % N));
  m.FaceG.push_back(fixtures::Face(t));
  m.FaceG.back().Name = "Fan1";
  return WithTexture(m);
}

// 2N points in two rows, 2(N-1) triangles, split into two face groups.
inline TMeshA Strip(int N = 5) {
  TMeshA m;
  m.Name = "Strip";
  m.Visible = true;
  for (int i = 0; i < N; ++i) {
    m.Points.push_back(fixtures::Point(static_cast<float>(i), 0, 0));
    m.Points.push_back(fixtures::Point(static_cast<float>(i), 1, 0));
  }
  std::vector<TTrigA> a, b;
  for (int i = 0; i + 1 < N; ++i) {
    auto& to = i < (N - 1) / 2 ? a : b;
    to.push_back(fixtures::Trig(2 * i, 2 * i + 2, 2 * i + 1));
    to.push_back(fixtures::Trig(2 * i + 1, 2 * i + 2, 2 * i + 3));
  }
  m.FaceG.push_back(fixtures::Face(a));
  m.FaceG.back().Name = "Left";
  m.FaceG.push_back(fixtures::Face(b, "Mat2"));
  m.FaceG.back().Name = "Right";
  return WithTexture(m);
}

// Two weight lists: point i weighs bone i+1 with 0.75 and bone 9 with 0.25.
inline TMeshA Skinned(TMeshA m) {
  const size_t n = m.Points.size();
  m.BoneWeights.assign(2, TVertexBoneWeightAs(n));
  for (size_t i = 0; i < n; ++i) {
    m.BoneWeights[0][i] = {static_cast<int32_t>(i) + 1, 0.75f};
    m.BoneWeights[1][i] = {9, 0.25f};
  }
  m.Name += "Skin";
  return m;
}

// One animation of two frames: frame f moves every point by (0, 0, 10 (f + 1)).
inline TMeshA Animated(TMeshA m) {
  m.VertexAnim = true;
  m.MAnims.assign(1, TMAnim(2));
  for (size_t f = 0; f < 2; ++f)
    for (const TPointA& p : m.Points)
      m.MAnims[0][f].push_back({p.X, p.Y, p.Z + 10.0f * static_cast<float>(f + 1)});
  m.Name += "Anim";
  return m;
}

// The parallel arrays every command keeps: weight lists and frames as long as the points,
// every corner a point, every texture index inside its layer (0 also for an empty layer).
inline void ExpectInvariants(const TMeshA& m, const std::string& When) {
  SCOPED_TRACE(When + " on " + m.Name);
  const int32_t n = static_cast<int32_t>(m.Points.size());
  for (const auto& List : m.BoneWeights) EXPECT_EQ(static_cast<int32_t>(List.size()), n);
  if (m.VertexAnim) {
    for (const TMAnim& a : m.MAnims)
      for (const TMFrame& f : a) EXPECT_EQ(static_cast<int32_t>(f.size()), n);
  }
  for (const TFaceA& g : m.FaceG)
    for (const TTrigA& t : g.FgTrig)
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(t.Corner(c) >= 0 && t.Corner(c) < n) << t.Corner(c);
        for (int l = 0; l < 2; ++l) {
          const int32_t x = t.TexInd[l][c];
          EXPECT_TRUE(x == 0 || (x > 0 && x < static_cast<int32_t>(m.Textr1[l].size()))) << x;
        }
      }
}

class Harness : public ::testing::Test {
 protected:
  void Load(TMeshAs Meshes, int32_t Mesh = 0, int32_t Face = 0) {
    ResetModelState(Doc);
    Doc.MeshA1 = std::move(Meshes);
    Doc.MeshCur = Mesh;
    Doc.FaceCur = Face;
    Ed.UpdateMeshes(false);
    Ed.UpdateGroups();
    Ed.SyncronizeMeshToPoints(Doc.MeshCur);
    Lists.Points.Refresh();
    Lists.Triangles.Refresh();
  }

  void SetUp() override {
    Ed.Lists = &Lists;
    Ed.Markers = {&Positions, &Colors};
    Undo.Markers = Ed.Markers;
    Undo.BeforeRestore = [this] { Ed.ClearMeshAll(); };
    Lists.Points.Markers = Ed.Markers;
    // A point added with Shift goes to the work point.
    Doc.WorkPoint.Position = {7, 8, 9};
  }

  // The host answers from the fixture's fields.
  struct THost : TFakeHost {
    explicit THost(Harness& Fixture) : F(Fixture) {}
    Harness& F;
    void ShowMessage(const std::string& t) override { F.Messages.push_back(t); }
    void StatusText(int Panel, const std::string& t) override {
      F.Status[static_cast<size_t>(Panel)] = t;
    }
    bool ShiftDown() const override { return F.Shift; }
    bool CtrlDown() const override { return F.Ctrl; }
    TEditorPage CurrentPage() const override {
      return F.MorphPage ? TEditorPage::Morph : TEditorPage::Model;
    }
    bool MorphFrameSelected() const override { return F.MorphPage; }
    bool MorphPickPositions(std::vector<TAffineVector>& P) override {
      P = F.MorphFramePoints;
      return F.MorphPage;
    }
    void FlyCameraTo(const TAffineVector& t, const TAffineVector& c) override {
      F.FlightTarget = t;
      F.FlightCamera = c;
    }
    bool CameraPositions(TAffineVector& c, TAffineVector& t) override {
      c = F.Camera;
      t = F.Target;
      return true;
    }
    bool InputQuery(const std::string& Caption, const std::string&, std::string& Text) override {
      F.Asked.push_back(Caption + ":" + Text);
      if (F.Answers.empty()) return false;
      Text = F.Answers.front();
      F.Answers.erase(F.Answers.begin());
      return true;
    }
    bool InputQueryThreeSingles(const std::string&, const std::string&,
                                TAffineVector& v) override {
      if (!F.ThreeOk) return false;
      v = F.ThreeAnswer;
      return true;
    }
    bool InputQueryTwoCombos(const std::string&, const std::string&, const std::string&,
                             const std::string& Items1, const std::string& Items2, int32_t& i1,
                             int32_t& i2) override {
      F.TwoItems = {Items1, Items2};
      if (!F.TwoOk) return false;
      i1 = F.TwoAnswer[0];
      i2 = F.TwoAnswer[1];
      return true;
    }
    bool InputQueryTwoLists(const std::string&, const std::string&, const std::string&,
                            const std::string& Items1, const std::string& Items2, int32_t& i1,
                            int32_t& i2, int32_t Rows) override {
      F.TwoItems = {Items1, Items2};
      F.TwoRows = Rows;
      F.TwoStart = {i1, i2};
      if (!F.TwoOk) return false;
      i1 = F.TwoAnswer[0];
      i2 = F.TwoAnswer[1];
      return true;
    }
    std::vector<std::string> MaterialNames() override { return F.Materials; }
  };

  TMeshA& Cur() { return Doc.MeshA1[static_cast<size_t>(Doc.MeshCur)]; }
  size_t UndoPoints() const { return Undo.UndoItems().size(); }
  std::string LastCaption() const {
    return Undo.UndoItems().empty() ? std::string() : Undo.UndoItems().back().Caption;
  }
  void SelectPoints(std::initializer_list<int32_t> Points) {
    for (TPointA& p : Cur().Points) p.Selected = 0;
    for (int32_t i : Points) Cur().Points[static_cast<size_t>(i)].Selected = 1;
  }

  TDocument Doc;
  THost Host{*this};
  TMsEdit Ed{Doc, Host};
  TUndoA& Undo = Doc.Undo;
  TModelLists Lists{Doc};
  TAffineVectorList Positions;
  TVectorList Colors;
  std::vector<std::string> Messages, Answers, Asked;
  std::string Status[4];
  std::vector<std::string> Materials{"Mat", "Mat2", "Brick"};
  std::array<std::string, 2> TwoItems;
  std::array<int32_t, 2> TwoAnswer{0, 0}, TwoStart{-9, -9};
  int32_t TwoRows = 0;
  bool TwoOk = true, ThreeOk = true, Shift = false, Ctrl = false, MorphPage = false;
  // The points of the frame the morph page shows.
  std::vector<TAffineVector> MorphFramePoints;
  TAffineVector ThreeAnswer{1, 2, 3};
  TAffineVector Camera{0, 0, 10}, Target{0, 0, 0}, FlightTarget{}, FlightCamera{};
  fixtures::BeepCounter Beeps;
};

}  // namespace pt

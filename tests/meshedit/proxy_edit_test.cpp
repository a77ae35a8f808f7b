// The proxy editor's undo coalescing against the real undo history, and where the proxy marker
// sits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/vector_geometry.h"
#include "meshedit/proxy_edit_host.h"
#include "meshedit/proxy_edit_undo.h"
#include "meshedit/proxy_marker.h"
#include "model/document.h"

namespace {

// Undo points go to the document's history; the rest is not looked at.
struct TUndoHost : TProxyEditHost {
  // The document is held by reference and must outlive the host; the fixture's member order, Doc
  // before Host, takes care of that.
  explicit TUndoHost(TDocument& D) : Doc(D) {}
  TDocument& Doc;
  std::vector<std::string> Captions;
  // The point goes into the real history, so UndoStep has something to restore, and the caption is
  // noted so that a test can count the points asked for through this host. A point added straight
  // to Doc.Undo does not show up in Captions.
  void ProxyAddUndo(const std::string& Caption) override {
    Captions.push_back(Caption);
    Doc.Undo.AddUndoPoint(Caption);
  }
  uint64_t ProxyUndoState() const override { return Doc.Undo.StateId(); }
  void ProxyRequestRedraw() override {}
  bool IsProxyListOfCurrentMesh(const TProxyList&) const override { return true; }
  void FocusCameraOnPoint(const TAffineVector&) override {}
  void ShowProxyMarker(const TMatrix&, const TAffineVector&, bool) override {}
  void ProxyStatusText(const std::string&) override {}
  void ProxyBeep() override {}
  void ProxyMessage(const std::string&) override {}
};

TProxyItem Item(const char* Name, const char* Parent = "") {
  TProxyItem I;
  I.Name = Name;
  I.ParentName = Parent;
  I.Matrix = IdentityHmgMatrix;
  return I;
}

struct ProxyEditUndo : ::testing::Test {
  TDocument Doc;
  TUndoHost Host{Doc};
  TProxyEditUndo Undo;
  void SetUp() override {
    TMeshA Proxy;
    Proxy.Name = "P";
    Proxy.MeshType = mtProxy;
    Proxy.Proxies.Items = {Item("A"), Item("B")};
    Doc.MeshA1 = {Proxy};
    Doc.MeshCur = 0;
  }
  // Looks the item up afresh on every call: a reference kept across UndoStep could point into a
  // list that the undo has replaced.
  TProxyItem& At(int32_t i) { return Doc.MeshA1[0].Proxies.Items[static_cast<size_t>(i)]; }
  // One change of Control on item i, as the page makes it: undo point first, then the value.
  void Change(int32_t i, TProxyControl Control, uint8_t Mirror) {
    // With the value written first, the undo point would already hold the new Mirror and Undo
    // would have nothing to bring back.
    Undo.BeforeChange(Host, i, Control, "Proxy changed option");
    At(i).Mirror = Mirror;
  }
};

TEST_F(ProxyEditUndo, FirstChangeOfARunUndoesToTheValueBeforeIt) {
  Change(0, TProxyControl::Mirror, 1);
  Change(0, TProxyControl::Mirror, 2);
  Change(0, TProxyControl::Mirror, 3);
  // Mirror goes 0, 1, 2, 3, but the three changes share the one point taken before the first.
  EXPECT_EQ(Host.Captions.size(), 1u);
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(At(0).Mirror, 0);  // the state before the run, not after its first change
}

TEST_F(ProxyEditUndo, RunsBreakOnAnotherItemControlOrUndoPoint) {
  struct TStep {
    int32_t Item;
    TProxyControl Control;
    bool OtherPointBefore;  // another command's undo point comes first
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    // Points expected in Host.Captions, so the other command's own point is not counted.
    size_t Points;
  };
  const std::vector<TCase> Cases = {
      {"same item and control",
       {{0, TProxyControl::Position, false}, {0, TProxyControl::Position, false}},
       1},
      {"another item and back",
       {{0, TProxyControl::Position, false},
        {1, TProxyControl::Position, false},
        {0, TProxyControl::Position, false}},
       3},
      {"another control",
       {{0, TProxyControl::Count, false}, {0, TProxyControl::NodeRotation, false}},
       2},
      {"a tree command between",
       {{0, TProxyControl::Scale, false}, {0, TProxyControl::Scale, true}},
       2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host.Captions.clear();
    // Ends the run left by the previous case. The first case stops on item 0 with Position and the
    // second starts with the same pair, so without this its first step would join the old run and
    // give 2 points instead of 3.
    Undo.Forget();
    for (const TStep& S : C.Steps) {
      // Bypasses the host, so the 2 points expected in that case both come from BeforeChange: the
      // foreign point has split the run.
      if (S.OtherPointBefore) Doc.Undo.AddUndoPoint("Proxy item cloned");
      Undo.BeforeChange(Host, S.Item, S.Control, "Proxy changed matrix");
    }
    EXPECT_EQ(Host.Captions.size(), C.Points);
  }
}

TEST_F(ProxyEditUndo, AnUndoStartsANewRun) {
  Change(0, TProxyControl::Mirror, 1);
  ASSERT_TRUE(Doc.Undo.UndoStep());
  // The same control again after Undo: without a new point the change could not be undone.
  Change(0, TProxyControl::Mirror, 2);
  EXPECT_EQ(Host.Captions.size(), 2u);
  ASSERT_TRUE(Doc.Undo.UndoStep());
  EXPECT_EQ(At(0).Mirror, 0);
}

// ---- The marker ----

TAffineVector Row(const TMatrix& M, int i) {
  return {M[static_cast<size_t>(i)][0], M[static_cast<size_t>(i)][1], M[static_cast<size_t>(i)][2]};
}

TEST(ProxyMarkerMatrix, RotationRowsOrthonormalPositionKept) {
  struct TCase {
    const char* Name;
    TMatrix M;
    // Lengths of the input's first three rows. The sheared row (1, 1, 0) gives the square root of
    // 2, and the mirrored row (0, 0, -1) gives 1, as a length carries no sign.
    TAffineVector Scales;
  };
  // Since c * c + s * s is 1, the row (2c, 2s, 0) has length 2 and (-3s, 3c, 0) has length 3.
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const std::vector<TCase> Cases = {
      {"identity", IdentityHmgMatrix, {1, 1, 1}},
      {"scaled and turned about Z",
       {{{2 * c, 2 * s, 0, 0}, {-3 * s, 3 * c, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}}},
       {2, 3, 4}},
      {"sheared",
       {{{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}},
       {1, std::sqrt(2.0f), 1}},
      {"mirrored in Z", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}}, {1, 1, 1}},
      {"rows 0 and 1 alike", {{{1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, {1, 2, 1}},
      {"zero rows", {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {8, 0, 0, 1}}}, {0, 0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TAffineVector Scales{};
    const TMatrix M = ProxyMarkerMatrix(C.M, Scales);
    // Holds for the degenerate inputs too: parallel or zero rows still have to yield three unit
    // axes at right angles, although their scales are reported as they are. The index (k + 1) % 3
    // pairs the rows 0-1, 1-2 and 2-0.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(Scales[static_cast<size_t>(k)], C.Scales[static_cast<size_t>(k)], 1e-5f);
      EXPECT_NEAR(VectorLength(Row(M, k)), 1, 1e-5f);
      EXPECT_NEAR(VectorDotProduct(Row(M, k), Row(M, (k + 1) % 3)), 0, 1e-5f);
    }
    // Right-handed, so the marker's axes are never drawn mirrored.
    EXPECT_NEAR(VectorDotProduct(VectorCrossProduct(Row(M, 0), Row(M, 1)), Row(M, 2)), 1, 1e-5f);
    // Compared without a tolerance: the position row has to come through unchanged.
    EXPECT_EQ(M[3], C.M[3]);
  }
}

TEST(ProxyMarkerMatrix, PointLiesWhereTheItemPutsIt) {
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  // A turn about Y with scales 2, 3, 2 and position (1, 2, 3). Its rows are at right angles, which
  // the test relies on: with shear, scales plus a pure rotation could not reproduce the item's
  // matrix.
  const TMatrix Item{{{2 * c, 0, -2 * s, 0}, {0, 3, 0, 0}, {2 * s, 0, 2 * c, 0}, {1, 2, 3, 1}}};
  TAffineVector Scales{};
  const TMatrix M = ProxyMarkerMatrix(Item, Scales);
  const TAffineVector p{0.5f, -1, 2};
  // The marker matrix has lost the scale, so it is applied to the point by hand first: (0.5, -1,
  // 2) becomes (1, -3, 4).
  const TAffineVector Scaled{p[0] * Scales[0], p[1] * Scales[1], p[2] * Scales[2]};
  const TAffineVector Shown = VectorTransform(Scaled, M), Expected = VectorTransform(p, Item);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(Shown[static_cast<size_t>(k)], Expected[static_cast<size_t>(k)], 1e-4f);
}

TEST(ProxyMarkerPlacement, ItemWorldMatrixAndSelectedNode) {
  TProxyList L;
  L.Items = {Item("Car"), Item("Rail", "Car")};
  // Rail sits under Car, so its world position is (10, 0, 0) plus (0, 1, 0), that is (10, 1, 0).
  L.Items[0].Matrix[3] = {10, 0, 0, 1};
  L.Items[1].Matrix[3] = {0, 1, 0, 1};
  L.Items[1].ProxyType = ptSpline;
  L.Items[1].SplineNodes.resize(2);
  L.Items[1].SplineNodes[1].Position = TAffineVector{0, 4, 0};
  struct TCase {
    int32_t Item, Node;
    bool Shown;
    // Position is row 3 of the returned matrix, in world space. Point stays in the item's own
    // space: node 1 is expected as (0, 4, 0), without the item's offset.
    TAffineVector Position, Point;
  };
  const std::vector<TCase> Cases = {
      {1, 1, true, {10, 1, 0}, {0, 4, 0}},   // spline item: on its node, under its parent
      {1, 5, true, {10, 1, 0}, {0, 0, 0}},   // no such node: the item's origin
      {0, 1, true, {10, 0, 0}, {0, 0, 0}},   // a plain item has no nodes to show
      {-1, 0, false, {0, 0, 0}, {0, 0, 0}},  // the root: hidden
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Item * 10 + C.Node);
    // Both outputs are declared without a value and are checked for the hidden root too, so the
    // function has to fill them even when it returns false.
    TMatrix M;
    TAffineVector P;
    EXPECT_EQ(ProxyMarkerPlacement(L, C.Item, C.Node, M, P), C.Shown);
    EXPECT_EQ(Row(M, 3), C.Position);
    EXPECT_EQ(P, C.Point);
  }
}

}  // namespace

/*
 * Checks the editing of a spline item's nodes: their text lines, the node commands, the limits on
 * settings and the exchange of positions with a mesh's selected points. A node command has two
 * halves, a plan that says whether it runs and with which undo caption, and a run that changes the
 * nodes and returns the new selection. Settings are limited both when stored and when read back,
 * so values that entered the item another way are still shown in range. Most tests give nodes
 * distinct X coordinates, so a result can be read as a list of numbers.
 */
#include "meshedit/proxy_spline_nodes.h"

#include <gtest/gtest.h>

namespace {

// Everything but the position stays at the type's defaults, which is why the plain node line
// further down shows zero scales.
TProxySplineNode Node(float x) {
  TProxySplineNode n;
  n.Position = TAffineVector{x, 0, 0};
  return n;
}

// The nodes' X coordinates, which tell them apart.
std::vector<float> Xs(const TProxyItem& item) {
  std::vector<float> xs;
  for (const TProxySplineNode& n : item.SplineNodes) xs.push_back(n.Position[0]);
  return xs;
}

TEST(ProxySplineNodes, NodeLines) {
  TProxySplineNode n;
  // One decimal is shown, so 1.24 becomes 1.2 and 0.04 becomes 0.0.
  n.Position = TAffineVector{1.24f, -2, 0.04f};
  n.Up = 4;
  n.Rotation = 90;
  n.Scale1 = 1.5f;
  n.Scale2 = 0.5f;
  n.Bend = 1;
  EXPECT_EQ(ProxySplineNodeLine(n, 1), "1)* 1.2  -2.0  0.0 -Y 90.0  1.5  0.5");
  n.Bend = 0;
  // An Up value past the last axis is shown as the last one, -Z. The bend mark leaves a space when
  // it is off, which keeps the columns in step.
  n.Up = 9;
  EXPECT_EQ(ProxySplineNodeLine(n, 12), "12)  1.2  -2.0  0.0 -Z 90.0  1.5  0.5");
  TProxyItem item;
  item.SplineNodes = {Node(1), Node(2)};
  const std::vector<std::string> lines = ProxySplineNodeLines(item);
  ASSERT_EQ(lines.size(), 2u);
  // Line numbers start at 1, so the node at index 1 reads 2.
  EXPECT_EQ(lines[1], "2)  2.0  0.0  0.0 +X 0.0  0.0  0.0");
}

TEST(ProxySplineNodes, CommandsTable) {
  struct Case {
    const char* Title;
    std::vector<float> Nodes;
    TProxyNodeCommand Command;
    int32_t Selected;
    bool Runs;
    // An empty caption does not by itself mean a refusal: cloning into an item without nodes runs
    // and has no caption.
    const char* Caption;
    // A clone keeps the original selected, a move follows the node, and a delete of the last node
    // steps back by one, down to -1 when none is left. A refused command returns the index it was
    // given, even one out of range such as 2 of 2 nodes.
    int32_t SelectedAfter;
    std::vector<float> After;
  };
  using C = TProxyNodeCommand;
  const std::vector<Case> cases = {
      {"clone without nodes makes two", {}, C::Clone, -1, true, "", 0, {0, 0}},
      {"clone inserts after the selected",
       {1, 2, 3},
       C::Clone,
       1,
       true,
       "Spline copy.",
       1,
       {1, 2, 2, 3}},
      {"clone without a selected node", {1, 2}, C::Clone, 2, false, "", 2, {1, 2}},
      {"delete the last node", {1, 2, 3}, C::Delete, 2, true, "Spline delete.", 1, {1, 2}},
      {"delete the only node", {1}, C::Delete, 0, true, "Spline delete.", -1, {}},
      {"delete without a selected node", {1}, C::Delete, -1, false, "", -1, {1}},
      {"move up", {1, 2, 3}, C::MoveUp, 2, true, "Spline move up.", 1, {1, 3, 2}},
      {"move up the first", {1, 2, 3}, C::MoveUp, 0, false, "", 0, {1, 2, 3}},
      {"move down", {1, 2, 3}, C::MoveDown, 0, true, "Spline move down.", 1, {2, 1, 3}},
      {"move down the last", {1, 2, 3}, C::MoveDown, 2, false, "", 2, {1, 2, 3}},
      {"update changes nothing", {1, 2}, C::Update, 0, false, "", 0, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TProxyItem item;
    for (float x : c.Nodes) item.SplineNodes.push_back(Node(x));
    // Planned before the run, because the run changes the nodes that the plan is judged by.
    const TProxyNodePlan plan = PlanProxyNodeCommand(item, c.Command, c.Selected);
    EXPECT_EQ(plan.Runs, c.Runs);
    EXPECT_EQ(plan.UndoCaption, c.Caption);
    EXPECT_EQ(RunProxyNodeCommand(item, c.Command, c.Selected), c.SelectedAfter);
    EXPECT_EQ(Xs(item), c.After);
  }
}

TEST(ProxySplineNodes, DefaultNodesAreAUnitStepUp) {
  TProxyItem item;
  // There is no node 0 yet; on an empty item the selected index does not matter, as the table's
  // clone with -1 gives two nodes as well.
  RunProxyNodeCommand(item, TProxyNodeCommand::Clone, 0);
  ASSERT_EQ(item.SplineNodes.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const TProxySplineNode n = item.SplineNodes[k];
    EXPECT_EQ(TAffineVector(n.Position), (TAffineVector{0, static_cast<float>(k), 0}));
    EXPECT_EQ(float{n.Scale1}, 1);
    EXPECT_EQ(float{n.Scale2}, 1);
    EXPECT_EQ(float{n.Extra1}, 1);
    EXPECT_EQ(float{n.Rotation}, 0);
    EXPECT_EQ(int32_t{n.Up}, 0);
    EXPECT_FALSE(n.IsBend());
  }
}

TEST(ProxySplineNodes, SettingsAreLimitedBothWays) {
  TProxyItem item;
  // The count is raised from 0 to 1 here and lowered from 40000 to 32767 below.
  StoreProxySplineSettings(item, {0, {2, 3, 4}, -1});
  EXPECT_EQ(item.SplineMeshCount, 1);
  EXPECT_EQ(item.SplineIndent, (std::array<float, 3>{2, 3, 4}));
  // A type selector without selection stores the way-point type.
  EXPECT_EQ(item.ProxyType, ptWayPoint);
  StoreProxySplineSettings(item, {40000, {1, 0, 0}, 1});
  EXPECT_EQ(item.SplineMeshCount, 32767);
  EXPECT_EQ(item.ProxyType, ptSpline);

  // Written straight into the fields, past the limits of the store function, to test the reading
  // side alone: count 0 is shown as 1 and type 7 as index 2.
  item.SplineMeshCount = 0;
  item.ProxyType = static_cast<TProxyType>(7);
  const TProxySplineSettings shown = ProxySplineSettingsOf(item);
  EXPECT_EQ(shown.Count, 1);
  EXPECT_EQ(shown.TypeIndex, 2);

  TProxySplineNode n;
  // Up 8 is limited to 5, the highest axis index.
  StoreProxyNodeSettings(n, {8, 45, 2, 3, {1, 2, 3}, true});
  EXPECT_EQ(int32_t{n.Up}, 5);
  EXPECT_EQ(float{n.Rotation}, 45);
  EXPECT_EQ(float{n.Scale1}, 2);
  EXPECT_EQ(float{n.Scale2}, 3);
  EXPECT_EQ(TAffineVector(n.Position), (TAffineVector{1, 2, 3}));
  EXPECT_TRUE(n.IsBend());
  // Also set directly: reading lifts -3 to 0.
  n.Up = -3;
  const TProxyNodeSettings back = ProxyNodeSettingsOf(n);
  EXPECT_EQ(back.Up, 0);
  EXPECT_EQ(back.Position, (TAffineVector{1, 2, 3}));
  EXPECT_TRUE(back.Bend);
}

TEST(ProxySplineNodes, PointExchange) {
  TMeshAs meshes(3);
  meshes[0].Name = "Body";
  // X runs from 10 to 16, so a moved point cannot be mistaken for a node, whose X is 0 to 5.
  for (int i = 0; i < 7; ++i) {
    TPointA p;
    p.SetPosition({static_cast<float>(10 + i), 0, 0});
    // Points 1..5 selected: five points.
    p.Selected = i >= 1 && i <= 5 ? 1 : 0;
    meshes[0].Points.push_back(p);
  }
  meshes[1].Name = "Proxies";
  meshes[1].MeshType = mtProxy;
  meshes[2].Name = "Empty";
  const std::vector<TProxyExchangeMesh> offered = ProxyExchangeMeshes(meshes);
  // The proxy mesh is not offered, so a row's place differs from its mesh index: row 1 stands for
  // mesh 2. That is why each row carries its MeshIndex.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].Line, "Body    Sel. points: 5/7");
  EXPECT_EQ(offered[1].MeshIndex, 2);
  EXPECT_EQ(offered[1].Line, "Empty    Sel. points: 0/0 < don't select ! >");
  EXPECT_EQ(ProxyExchangeUndoCaption(TProxyPointExchange::NodesFromPoints),
            "Set spline points from selected mesh points.");
  EXPECT_EQ(ProxyExchangeUndoCaption(TProxyPointExchange::PointsFromNodes),
            "Set selected mesh points from spline points.");

  // Five selected points from node 3 of six nodes: nodes 3, 4 and 5 only.
  TProxyItem item;
  for (int k = 0; k < 6; ++k) item.SplineNodes.push_back(Node(static_cast<float>(k)));
  // The smaller of 5 selected points and the 6 - 3 nodes left from the start gives 3.
  EXPECT_EQ(CountProxyPointExchange(meshes[0], item, 3), 3);
  EXPECT_EQ(CountProxyPointExchange(meshes[0], item, 6), 0);
  EXPECT_EQ(CountProxyPointExchange(meshes[2], item, 0), 0);
  // A copy takes the first direction, so the second one starts from the original nodes.
  TProxyItem fromPoints = item;
  EXPECT_EQ(ExchangeProxyPoints(meshes[0], fromPoints, 3, TProxyPointExchange::NodesFromPoints), 3);
  // Nodes 3 to 5 receive the first three selected points, 11, 12 and 13.
  EXPECT_EQ(Xs(fromPoints), (std::vector<float>{0, 1, 2, 11, 12, 13}));
  EXPECT_EQ(ExchangeProxyPoints(meshes[0], item, 3, TProxyPointExchange::PointsFromNodes), 3);
  std::vector<float> pointXs;
  for (const TPointA& p : meshes[0].Points) pointXs.push_back(float{p.X});
  // Points 1 to 3 take the nodes' 3, 4 and 5. Points 4 and 5 are selected too, but keep 14 and 15
  // because the nodes have run out.
  EXPECT_EQ(pointXs, (std::vector<float>{10, 3, 4, 5, 14, 15, 16}));
  EXPECT_EQ(ExchangeProxyPoints(meshes[0], item, -1, TProxyPointExchange::PointsFromNodes), 0);
}

}  // namespace

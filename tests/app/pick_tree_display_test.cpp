// The picking tree drawn as boxes: which boxes, in which colours.

#include "app/pick_tree_display.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ray_cast.h"

namespace {

TEST(PickTreeDisplay, LeavesByTriangleCountAndTheRootInRed) {
  EXPECT_EQ(PickTreeLeafColor(1), (TAffineVector{0, 0, 0.8f}));
  EXPECT_EQ(PickTreeLeafColor(2), (TAffineVector{0, 0.8f, 0}));
  EXPECT_EQ(PickTreeLeafColor(3), (TAffineVector{0, 0.8f, 0.8f}));
  EXPECT_EQ(PickTreeLeafColor(4), (TAffineVector{0.8f, 0.8f, 0.8f}));

  TRayCastMesh Empty;
  EXPECT_TRUE(PickTreeDisplayLines(Empty).empty());

  // A row of 40 separate triangles: many leaves under one root spanning them all.
  TAffineVectorList V;
  TIntegerList Ind;
  for (int T = 0; T < 40; ++T) {
    const float X = static_cast<float>(T * 2);
    for (const TAffineVector& C : {TAffineVector{X, 0, 0}, {X + 1, 0, 0}, {X, 1, 0}}) {
      Ind.Add(V.Count());
      V.Add(C);
    }
  }
  TRayCastMesh Tree;
  Tree.Build(V, Ind);
  const std::vector<TPickTreeLines> Sets = PickTreeDisplayLines(Tree);
  ASSERT_GE(Sets.size(), 2u);
  const TPickTreeLines& Root = Sets.back();
  EXPECT_EQ(Root.Color, (TAffineVector{0.8f, 0, 0}));
  EXPECT_EQ(Root.Width, 2);
  ASSERT_EQ(Root.Points.size(), 24u);
  float MaxX = 0;
  for (const TAffineVector& P : Root.Points) MaxX = std::max(MaxX, P[0]);
  EXPECT_EQ(MaxX, 79);
  // Every triangle sits in exactly one drawn leaf: the leaves' counts add up to 40.
  int Triangles = 0;
  for (size_t S = 0; S + 1 < Sets.size(); ++S) {
    EXPECT_EQ(Sets[S].Width, 1);
    int Count = 0;
    for (int C = 1; C <= 4; ++C)
      if (Sets[S].Color == PickTreeLeafColor(C)) Count = C;
    ASSERT_GT(Count, 0);
    Triangles += Count * static_cast<int>(Sets[S].Points.size() / 24);
  }
  EXPECT_EQ(Triangles, 40);
}

TEST(PickTreeDisplay, BoxesAreMadeOncePerBuildOfTheTree) {
  TAffineVectorList V;
  TIntegerList Ind;
  for (int T = 0; T < 12; ++T) {
    const float X = static_cast<float>(T * 2);
    for (const TAffineVector& C : {TAffineVector{X, 0, 0}, {X + 1, 0, 0}, {X, 1, 0}}) {
      Ind.Add(V.Count());
      V.Add(C);
    }
  }
  TRayCastMesh A, B;
  A.Build(V, Ind);
  B.Build(V, Ind);
  EXPECT_NE(A.BuildId(), B.BuildId());

  TPickTreeDisplay Display;
  const std::vector<TPickTreeLines>* First = &Display.Lines(A);
  EXPECT_EQ(Display.MakeCount(), 1);
  // Frame after frame of the same tree: the same sets, not made again.
  for (int Frame = 0; Frame < 5; ++Frame) EXPECT_EQ(&Display.Lines(A), First);
  EXPECT_EQ(Display.MakeCount(), 1);
  EXPECT_EQ(Display.Lines(A).size(), PickTreeDisplayLines(A).size());

  // Another tree, the same tree rebuilt with fewer triangles, and after hiding.
  Display.Lines(B);
  EXPECT_EQ(Display.MakeCount(), 2);
  Ind.SetCount(3);
  A.Build(V, Ind);
  const std::vector<TPickTreeLines>& Rebuilt = Display.Lines(A);
  EXPECT_EQ(Display.MakeCount(), 3);
  ASSERT_EQ(Rebuilt.size(), 2u);  // one leaf and the root
  EXPECT_EQ(Rebuilt[0].Points.size(), 24u);
  Display.Clear();
  Display.Lines(A);
  EXPECT_EQ(Display.MakeCount(), 4);
}

}  // namespace

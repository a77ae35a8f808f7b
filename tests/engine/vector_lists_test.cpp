/*
 * Exercises the typed lists, from adding and range checks to the arithmetic each element type
 * offers. Every test builds its own lists. Within a test the steps build on each other, so the
 * expected indices and sums depend on the calls before them.
 */
#include "engine/vector_lists.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/vector_geometry.h"

namespace {

TEST(VectorLists, AddInsertDeleteKeepOrderAndIndices) {
  TAffineVectorList l;
  EXPECT_EQ(l.Add(1, 0, 0), 0);
  EXPECT_EQ(l.Add(TAffineVector{3, 0, 0}), 1);
  l.Insert(1, {2, 0, 0});
  l.Insert(3, {4, 0, 0});  // at Count: appends
  ASSERT_EQ(l.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l[i][0], i + 1.0f);
  l.Delete(0);
  EXPECT_EQ(l.Items(0), (TAffineVector{2, 0, 0}));
  EXPECT_EQ(l.IndexOf({4, 0, 0}), 2);
  EXPECT_EQ(l.IndexOf({9, 9, 9}), -1);
  // A present item gives its index; an absent one is appended, here at index 3.
  EXPECT_EQ(l.FindOrAdd({3, 0, 0}), 1);
  EXPECT_EQ(l.FindOrAdd({9, 9, 9}), 3);
  l.Exchange(0, 3);
  EXPECT_EQ(l[0], (TAffineVector{9, 9, 9}));
  // Contiguous storage for upload.
  EXPECT_EQ(l.DataSize(), 4 * sizeof(TAffineVector));
  EXPECT_EQ(&l.List()[1], &l[1]);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

TEST(VectorLists, BadIndicesThrowAndLeaveTheListAlone) {
  TIntegerList l{5, 6, 7};
  EXPECT_THROW(l.Items(3), std::out_of_range);
  EXPECT_THROW(l.Items(-1), std::out_of_range);
  EXPECT_THROW(l.Delete(3), std::out_of_range);
  // Insert accepts an index equal to Count, here 3, so 4 is the first one too high.
  EXPECT_THROW(l.Insert(4, 1), std::out_of_range);
  EXPECT_THROW(l.Insert(-1, 1), std::out_of_range);
  EXPECT_THROW(l.Exchange(0, 5), std::out_of_range);
  EXPECT_EQ(l, (TIntegerList{5, 6, 7}));
}

TEST(VectorLists, CountAndCapacity) {
  TSingleList l;
  l.SetCapacity(100);
  EXPECT_GE(l.Capacity(), 100);
  EXPECT_EQ(l.Count(), 0);
  l.SetCount(3);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l[2], 0.0f);
  // A negative count empties the list instead of throwing.
  l.SetCount(-5);
  EXPECT_EQ(l.Count(), 0);
  l.AddNulls(2);
  l.Add(1.5f);
  EXPECT_DOUBLE_EQ(l.Sum(), 1.5);
}

TEST(VectorLists, TypedHelpers) {
  TAffineVectorList l{{1, 2, 3}, {-1, 0, 5}};
  TAffineVector mn, mx;
  l.GetExtents(mn, mx);
  // Taken per component, not from one item: -1 and 0 come from the second point, 3 from the first.
  EXPECT_EQ(mn, (TAffineVector{-1, 0, 3}));
  EXPECT_EQ(mx, (TAffineVector{1, 2, 5}));
  l.TransformAsPoints(CreateTranslationMatrix({1, 1, 1}));
  EXPECT_EQ(l[0], (TAffineVector{2, 3, 4}));
  l.TransformAsVectors(CreateTranslationMatrix({1, 1, 1}));  // directions ignore translation
  EXPECT_EQ(l[0], (TAffineVector{2, 3, 4}));
  // (2,3,4) + (0,1,6) after the translation above.
  EXPECT_EQ(l.Sum(), (TAffineVector{2, 4, 10}));

  TIntegerList ints;
  // Start, step and number of items.
  ints.AddSerie(10, -3, 4);
  EXPECT_EQ(ints, (TIntegerList{10, 7, 4, 1}));
  ints.Offset(1);
  // 11 + 8 + 5 + 2 after the offset.
  EXPECT_EQ(ints.Sum(), 26);

  TTexPointList tex;
  tex.Add(0.25f, 0.75f);
  EXPECT_EQ(tex[0], (TTexPoint{0.25f, 0.75f}));
  TVectorList vl;
  vl.Add({1, 2, 3}, 1);
  EXPECT_EQ(vl[0], (TVector{1, 2, 3, 1}));
}

}  // namespace

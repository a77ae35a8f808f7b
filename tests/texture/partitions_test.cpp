/*
 * Checks a packer that places rectangles on square pages by dividing free areas in two, largely by
 * comparing it with a plain recursive version kept here. An insert searches depth-first, first
 * child before second, and divides a free node until one part has exactly the size asked for;
 * storing the item number in that node marks it as taken. One unit is left between the parts, and
 * the usable side of a page is its size minus 6. Pages are opened when first needed, and freeing
 * them also sets how many there are.
 */
#include "texture/partitions.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// The packer as plainly stated: recursive, no search bounds, the exact-fit checks of each step.
struct TRefNode {
  // A node is free, taken (Item is not -1) or split. A split node holds nothing itself and has
  // both children.
  float X, Y, W, H;
  std::unique_ptr<TRefNode> C1, C2;
  int32_t Item = -1;
  bool Split = false;
};

// Equality decides: a larger free node does not count as a fit here and has to be divided first.
bool RefFits(const TRefNode& N, float W, float H) {
  return !N.Split && N.Item == -1 && W <= N.W && H <= N.H && W == N.W && H == N.H;
}

// Returns the node for the rectangle, or null when there is no room. The caller must store an item
// in the node it gets, otherwise the next search takes it for free.
TRefNode* RefInsert(TRefNode& N, float W, float H) {
  if (N.Split) {
    if (RefFits(*N.C1, W, H)) return N.C1.get();
    if (TRefNode* R = RefInsert(*N.C1, W, H)) return R;
    if (RefFits(*N.C2, W, H)) return N.C2.get();
    return RefInsert(*N.C2, W, H);
  }
  if (N.Item != -1 || W > N.W || H > N.H) return nullptr;
  if (W == N.W && H == N.H) return &N;
  const float dw = N.W - W, dh = N.H - H;
  // The cut goes along the side with more room left. A 10 x 5 rectangle in 250 x 250 leaves 240
  // beside and 245 below, so the first cut gives a strip of 250 x 5 and a rest starting at Y = 6;
  // the strip is then cut into 10 x 5 and a rest starting at X = 11.
  if (dw > dh) {
    N.C1.reset(new TRefNode{N.X, N.Y, W, N.H, {}, {}});
    // With less than one unit left over, this width turns negative, and no rectangle from the
    // tests fits such a node.
    N.C2.reset(new TRefNode{N.X + W + 1, N.Y, N.W - W - 1, N.H, {}, {}});
  } else {
    N.C1.reset(new TRefNode{N.X, N.Y, N.W, H, {}, {}});
    N.C2.reset(new TRefNode{N.X, N.Y + H + 1, N.W, N.H - H - 1, {}, {}});
  }
  N.Split = true;
  if (RefFits(*N.C1, W, H)) return N.C1.get();
  // The first child already matches in one direction, so at most one more cut is needed below it.
  return RefInsert(*N.C1, W, H);
}

struct Packer {
  TPartitions Pages;
  TPartitionsAssigned Opened;
  int32_t Size;
  explicit Packer(int32_t S, int32_t PageCount = 1) : Size(S) {
    // Packing needs the page list and its flags sized beforehand; this call does that, leaving the
    // pages unopened.
    FreePartitions(Pages, Opened, PageCount);
  }
  // X, Y, page; (-7, -7, -7) when it failed (the outputs untouched).
  std::array<float, 3> Pack(int32_t Item, float W, float H, int32_t PageCount = 1) {
    float X = -7, Y = -7;
    int32_t Page = -7;
    PackRectangle(Item, X, Y, W, H, Page, Pages, Opened, PageCount, Size);
    return {X, Y, static_cast<float>(Page)};
  }
};

TEST(PartitionsTest, PlacementsOfTheClassicCases) {
  struct Case {
    const char* Name;
    int32_t Size;
    std::vector<std::array<float, 2>> Rects;
    std::vector<std::array<float, 3>> Expected;
  };
  // A page of 256 offers 250 x 250. On a page of 32 the side is 26: two rectangles of 10 with
  // their gaps use 22, the 4 left are too few, and the third goes below at 5 + 1 = 6. The 1 x 1
  // after the one that is not a number shows that a refusal leaves the page usable.
  const Case Cases[] = {
      {"the whole usable page", 256, {{250, 250}, {1, 1}}, {{0, 0, 0}, {-7, -7, -7}}},
      {"a row", 256, {{10, 5}, {10, 5}, {10, 5}}, {{0, 0, 0}, {11, 0, 0}, {22, 0, 0}}},
      {"below the row when it is full",
       32,
       {{10, 5}, {10, 5}, {10, 5}},
       {{0, 0, 0}, {11, 0, 0}, {0, 6, 0}}},
      {"wider than the page", 256, {{251, 1}}, {{-7, -7, -7}}},
      {"taller than the page", 256, {{1, 251}}, {{-7, -7, -7}}},
      {"not a number", 256, {{std::nanf(""), 1}, {1, 1}}, {{-7, -7, -7}, {0, 0, 0}}},
      {"infinite", 256, {{1, std::numeric_limits<float>::infinity()}}, {{-7, -7, -7}}},
      {"negative", 256, {{-1, 1}}, {{-7, -7, -7}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Packer P(C.Size);
    for (size_t i = 0; i < C.Rects.size(); ++i)
      EXPECT_EQ(P.Pack(static_cast<int32_t>(i), C.Rects[i][0], C.Rects[i][1]), C.Expected[i]) << i;
  }
}

TEST(PartitionsTest, TheRootTakesAFullPageItself) {
  Packer P(256);
  EXPECT_EQ(P.Pack(42, 250, 250), (std::array<float, 3>{0, 0, 0}));
  const TPartition& Root = *P.Pages[0];
  // An exact fit is stored in the root without any division.
  EXPECT_EQ(Root.ItemIndex, 42);
  EXPECT_FALSE(Root.Split);
  EXPECT_EQ(Root.Child1, nullptr);
}

TEST(PartitionsTest, DivisionsBesideAndBelow) {
  // One texel narrower than the node: the rest beside it is all gap.
  TPartition Narrow(0, 0, 10, 5);
  TPartition* Got = InsertPartition(Narrow, 9, 5);
  ASSERT_EQ(Got, Narrow.Child1.get());
  EXPECT_TRUE(Narrow.Split);
  // The rest starts at 9 + 1 = 10 and is 10 - 9 - 1 = 0 wide.
  EXPECT_EQ(Narrow.Child2->X, 10);
  EXPECT_EQ(Narrow.Child2->Width, 0);
  EXPECT_EQ(InsertPartition(Narrow, 1, 1), nullptr);
  // As much room right as below: divided across, the first child spanning the full width.
  TPartition Square(0, 0, 10, 10);
  Got = InsertPartition(Square, 5, 5);
  ASSERT_NE(Got, nullptr);
  EXPECT_EQ(Square.Child1->Width, 10);
  EXPECT_EQ(Square.Child1->Height, 5);
  EXPECT_EQ(Square.Child2->Y, 6);
  EXPECT_EQ(Square.Child2->Height, 4);
  // The strip of 10 x 5 is divided once more, beside the square, which leaves 10 - 5 - 1 = 4 by 5.
  EXPECT_EQ(Got, Square.Child1->Child1.get());
  EXPECT_TRUE(PartitionFits(*Square.Child1->Child2, 4, 5));
  // 4 x 4 would have room there, but this asks for an exact fit.
  EXPECT_FALSE(PartitionFits(*Square.Child1->Child2, 4, 4));
}

TEST(PartitionsTest, FreeingLeavesUnopenedPagesThatOpenOnUse) {
  // The usable side is 64 - 6 = 58, so the first rectangle fills page 0 and the second has to open
  // page 1. The third finds neither page free enough.
  Packer P(64, 2);
  EXPECT_EQ(P.Pack(0, 58, 58, 2), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(P.Pack(1, 10, 10, 2), (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(P.Pack(2, 58, 58, 2), (std::array<float, 3>{-7, -7, -7}));
  // Both pages stay opened after a failure.
  EXPECT_EQ(P.Opened, (TPartitionsAssigned{1, 1}));
  // Freeing with a new count shrinks the list as well, and the flags follow it.
  FreePartitions(P.Pages, P.Opened, 1);
  ASSERT_EQ(P.Pages.size(), 1u);
  EXPECT_EQ(P.Pages[0], nullptr);
  EXPECT_EQ(P.Opened, TPartitionsAssigned{0});
  EXPECT_EQ(P.Pack(3, 58, 58), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(P.Opened, TPartitionsAssigned{1});
  FreePartitions(P.Pages, P.Opened, 0);
  EXPECT_TRUE(P.Pages.empty());
  EXPECT_TRUE(P.Opened.empty());
}

// The pruned walk places every rectangle where the plain depth-first search does, whole and
// fractional sizes mixed, until the page is full.
TEST(PartitionsTest, SamePlacementsAsThePlainSearch) {
  // The fixed seed gives the same generator output on each run, so a failing round and index can
  // be found again.
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 40; ++Round) {
    const int32_t S = Round % 2 ? 256 : 100;
    std::uniform_real_distribution<float> Big(1, static_cast<float>(S) / 3);
    std::uniform_int_distribution<int> Small(1, 12);
    Packer P(S);
    TRefNode Ref{0, 0, static_cast<float>(S - 6), static_cast<float>(S - 6), {}, {}};
    int Failures = 0;
    // The loop is bounded by refusals, not by a count, so each round goes on well into a full
    // page.
    for (int32_t i = 0; Failures < 30; ++i) {
      float W, H;
      switch (Rng() % 3) {
        case 0:
          W = static_cast<float>(Small(Rng)), H = static_cast<float>(Small(Rng));
          break;
        case 1:
          W = Big(Rng), H = Big(Rng);
          break;
        default:
          // Sevenths are mostly not exact in a float. The placements match only if both packers
          // compute the remaining sizes by the same steps, as fits are tested for equality.
          W = 3 + static_cast<float>(Small(Rng)) / 7, H = W;
      }
      TRefNode* R = RefInsert(Ref, W, H);
      // The plain tree has to be marked here, as its insert does not do it.
      if (R) R->Item = i;
      const std::array<float, 3> Got = P.Pack(i, W, H);
      if (!R) {
        ++Failures;
        EXPECT_EQ(Got[2], -7) << Round << ' ' << i;
      } else {
        EXPECT_EQ(Got, (std::array<float, 3>{R->X, R->Y, 0})) << Round << ' ' << i;
      }
    }
  }
}

// Runs of equal and of nested sizes, where the searches start from where earlier ones ended:
// each placement and each refusal as the plain search has it, until the page is full.
TEST(PartitionsTest, RunsOfSizesLandWhereThePlainSearchPutsThem) {
  struct Case {
    const char* Name;
    int32_t Size;
    // The I-th rectangle's size.
    std::array<float, 2> (*Rect)(int32_t I);
  };
  const Case Cases[] = {
      {"a big one, then equal squares", 256,
       [](int32_t I) {
         return I == 0 ? std::array<float, 2>{90, 70} : std::array<float, 2>{4.5f, 4.5f};
       }},
      {"two sizes in turn", 200,
       [](int32_t I) {
         return I % 2 ? std::array<float, 2>{3, 7} : std::array<float, 2>{7, 3};
       }},
      {"growing, then shrinking", 128,
       [](int32_t I) {
         // k climbs from 0 to 20 and falls back to 1 over 40 rectangles, so a search follows both
         // smaller and larger ones.
         const float k = static_cast<float>(I % 40 < 20 ? I % 40 : 40 - I % 40);
         return std::array<float, 2>{1 + k / 4, 2 + k / 5};
       }},
      {"more sizes than are remembered", 160,
       [](int32_t I) {
         // Eleven sizes take turns, from 2 x 13 to 12 x 3. None fits inside another, so a refusal
         // of one says nothing about the rest.
         const float k = static_cast<float>(I % 11);
         return std::array<float, 2>{2 + k, 13 - k};
       }},
      {"a size that stops fitting, then smaller ones", 64,
       [](int32_t I) {
         // Sixty squares of 9 with their gaps would need 6000 units of area against 59 x 59 =
         // 3481, so they stop fitting before the small ones start.
         return I < 60 ? std::array<float, 2>{9, 9}
                       : std::array<float, 2>{2, 2 + static_cast<float>(I % 3)};
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Packer P(C.Size);
    TRefNode Ref{0, 0, static_cast<float>(C.Size - 6), static_cast<float>(C.Size - 6), {}, {}};
    int Placed = 0, Refused = 0;
    for (int32_t i = 0; i < 4000; ++i) {
      const std::array<float, 2> R = C.Rect(i);
      TRefNode* Want = RefInsert(Ref, R[0], R[1]);
      if (Want) Want->Item = i;
      const std::array<float, 3> Got = P.Pack(i, R[0], R[1]);
      if (Want) {
        ++Placed;
        ASSERT_EQ(Got, (std::array<float, 3>{Want->X, Want->Y, 0})) << i;
      } else {
        ++Refused;
        ASSERT_EQ(Got[2], -7) << i;
      }
    }
    // Makes sure that the comparison has seen both outcomes, not just a page that never filled or
    // never took anything.
    EXPECT_GT(Placed, 50);
    EXPECT_GT(Refused, 0);
  }
}

// Thousands of rectangles in one row make a chain of nodes as deep as the row is long: a chain
// far deeper than the call stack could follow is searched and freed.
TEST(PartitionsTest, ChainsDeeperThanTheStackArePackedAndFreed) {
  constexpr int32_t Depth = 1000000;
  // Marks a taken node as having no free room at all, so no size passes the test against it.
  constexpr float None = -std::numeric_limits<float>::infinity();
  // Each link uses 2 units and a gap of 1, and 10 stay free at the end. These whole numbers stay
  // below 2^24, so a float holds them exactly.
  auto Root = std::make_unique<TPartition>(0.0f, 0.0f, 3.0f * Depth + 10, 2.0f);
  TPartition* N = Root.get();
  for (int32_t i = 0; i < Depth; ++i) {
    // What a row of 2 x 2 rectangles leaves: the first child taken, the rest beside it.
    N->Split = true;
    // The free size of a split node covers what is free anywhere below it. Here that is the 10 x 2
    // at the far end; a smaller figure would make the search skip the branch.
    N->FreeWidth = 10;
    N->FreeHeight = 2;
    N->Child1 = std::make_unique<TPartition>(N->X, 0.0f, 2.0f, 2.0f);
    N->Child1->ItemIndex = i;
    N->Child1->FreeWidth = N->Child1->FreeHeight = None;
    N->Child1->Parent = N;
    N->Child2 = std::make_unique<TPartition>(N->X + 3, 0.0f, N->Width - 3, 2.0f);
    // Parent links have to be set by hand along with the children, since the chain is built
    // without the packer.
    N->Child2->Parent = N;
    N = N->Child2.get();
  }
  N->Width = N->FreeWidth = 10;
  TPartition* Got = InsertPartition(*Root, 2, 2);
  ASSERT_NE(Got, nullptr);
  // The free room starts after a million links of 3 units, so the search has gone to the very end
  // of the chain.
  EXPECT_EQ(Got->X, 3.0f * Depth);
  EXPECT_EQ(InsertPartition(*Root, 11, 1), nullptr);
  // Freed inside the test on purpose: letting each node's owning pointers destroy the next would
  // nest a million calls.
  Root.reset();
}

}  // namespace

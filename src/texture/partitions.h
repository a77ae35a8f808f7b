#pragma once

// The rectangle packer of the lightmap packing: one binary tree of free and used rectangles per
// square texture page, the classic guillotine scheme. A rectangle goes into the first free leaf
// (depth first, Child1 before Child2) that can hold it; a larger leaf is divided in two, one part
// shaped to the rectangle and one holding the rest beyond a gap of PartitionGap texels. Sizes
// are texels (floats, compared exactly), items are the caller's integer indices.
//
// Thousands of rectangles make chains of nodes deeper than the call stack, so every walk is a
// loop; each node keeps bounds of the free widths and heights below it, and a search skips the
// subtrees that cannot take the rectangle (the same placements as a plain depth-first search).
// A placement updates only the bounds of the node it divided: the bounds above it may stay larger
// than what is left free, and a search that goes through such a subtree without a fit makes its
// bounds exact again.
// A tree's root also remembers where its last searches ended: free leaves only shrink or get
// taken, so no leaf before the first fit of a W by H rectangle will ever take a rectangle at least
// that large, and the search for such a rectangle starts there instead of at the root (again the
// same placements; a run of equal rectangles then costs about the same per rectangle however many
// are packed).

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr float PartitionGap = 1.0f;
// A page's usable area is this many texels smaller than the texture in each direction.
inline constexpr int32_t PartitionPageMargin = 6;

struct TPartitionSearchMemory;

struct TPartition {
  TPartition(float AX, float AY, float AWidth, float AHeight);
  // Frees both subtrees without recursion.
  ~TPartition();
  TPartition(const TPartition&) = delete;
  TPartition& operator=(const TPartition&) = delete;

  float X = 0;  // left edge, texels from the page origin
  float Y = 0;  // top edge
  float Width = 0;
  float Height = 0;
  std::unique_ptr<TPartition> Child1;  // the part shaped to the rectangle that divided this node
  std::unique_ptr<TPartition> Child2;  // the rest, beyond the gap
  int32_t ItemIndex = -1;              // -1: free
  bool Split = false;                  // divided; only an undivided node stores an item

  // The search bounds: at least the largest width and height among the free leaves of this
  // subtree, exact for a leaf (-infinity: none); Parent for the walks up (null at a page's root).
  float FreeWidth = 0;
  float FreeHeight = 0;
  TPartition* Parent = nullptr;
  // Where the searches started at this node ended (made by the first search).
  std::unique_ptr<TPartitionSearchMemory> Memory;
};

// The root of each page by page number (null: not opened) and, parallel to it, the opened
// flags. Both belong to the caller, who passes them to every operation.
using TPartitions = std::vector<std::unique_ptr<TPartition>>;
using TPartitionsAssigned = std::vector<uint8_t>;

// An undivided, free node exactly W by H.
bool PartitionFits(const TPartition& Node, float W, float H);
// The leaf of Node's tree that now takes a W by H rectangle (dividing a larger leaf), or null.
// The caller writes the item index into it; it counts as taken from now on. A size that is not
// a number, infinite or negative fits nowhere.
TPartition* InsertPartition(TPartition& Node, float W, float H);
// Places the rectangle on the first of PageCount pages that takes it, opening pages (root
// (0, 0, S - 6, S - 6) for texture size S) as it goes; on success the node gets ItemIndex and X,
// Y and Page receive where it went. On failure nothing is written and no tree changed (pages
// opened on the way stay opened).
bool PackRectangle(int32_t ItemIndex, float& X, float& Y, float W, float H, int32_t& Page,
                   TPartitions& Pages, TPartitionsAssigned& Opened, int32_t PageCount,
                   int32_t TextureSize);
// Destroys every page's tree, then makes both arrays PageCount long with no page opened.
void FreePartitions(TPartitions& Pages, TPartitionsAssigned& Opened, int32_t PageCount);

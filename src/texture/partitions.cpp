#include "texture/partitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

// Where a tree's last searches for rectangles of different sizes ended: a W by H rectangle went
// into the free leaf After (null: it fitted nowhere). No free leaf before After, depth first,
// will ever take a rectangle at least W by H, as leaves only shrink or get taken.
struct TPartitionSearchMemory {
  struct TEnd {
    float W = 0, H = 0;
    TPartition* After = nullptr;
    uint64_t Search = 0;  // the search that left it
  };
  std::array<TEnd, 8> Ends;
  size_t Count = 0;
  uint64_t Searches = 0;

  // False when a W by H rectangle fits nowhere; else Start receives the node to search from, the
  // newest end that a rectangle no larger than W by H left (unchanged when there is none).
  bool StartFor(float W, float H, TPartition*& Start) const {
    uint64_t Newest = 0;
    for (size_t k = 0; k < Count; ++k) {
      const TEnd& E = Ends[k];
      if (E.W > W || E.H > H) continue;
      if (!E.After) return false;
      if (E.Search > Newest) {
        Newest = E.Search;
        Start = E.After;
      }
    }
    return true;
  }
  void Remember(float W, float H, TPartition* After) {
    size_t k = 0;
    while (k < Count && !(Ends[k].W == W && Ends[k].H == H)) ++k;
    if (k == Count) {
      if (Count < Ends.size()) {
        ++Count;
      } else {
        // The oldest end makes room.
        k = 0;
        for (size_t i = 1; i < Ends.size(); ++i)
          if (Ends[i].Search < Ends[k].Search) k = i;
      }
    }
    Ends[k] = {W, H, After, ++Searches};
  }
};

namespace {

constexpr float kNone = -std::numeric_limits<float>::infinity();

// A node's bounds from its own state and its children's bounds.
void RecalcBounds(TPartition& N) {
  float W = kNone, H = kNone;
  if (N.Split) {
    for (const TPartition* C : {N.Child1.get(), N.Child2.get()})
      if (C) {
        W = std::max(W, C->FreeWidth);
        H = std::max(H, C->FreeHeight);
      }
  } else if (N.ItemIndex == -1) {
    W = N.Width;
    H = N.Height;
  }
  N.FreeWidth = W;
  N.FreeHeight = H;
}

// Divides the free leaf N (at least W by H) until its first child is exactly W by H.
TPartition* Divide(TPartition* N, float W, float H) {
  while (!(W == N->Width && H == N->Height)) {
    const float dw = N->Width - W, dh = N->Height - H;
    if (dw > dh) {
      N->Child1 = std::make_unique<TPartition>(N->X, N->Y, W, N->Height);
      N->Child2 = std::make_unique<TPartition>(N->X + W + PartitionGap, N->Y,
                                               N->Width - W - PartitionGap, N->Height);
    } else {
      N->Child1 = std::make_unique<TPartition>(N->X, N->Y, N->Width, H);
      N->Child2 = std::make_unique<TPartition>(N->X, N->Y + H + PartitionGap, N->Width,
                                               N->Height - H - PartitionGap);
    }
    N->Child1->Parent = N->Child2->Parent = N;
    N->Split = true;
    N = N->Child1.get();
  }
  return N;
}

// The first free leaf that takes W by H, depth first from Start on (Start's subtree, then what
// follows it below Top), skipping the subtrees whose bounds are too small; null when none. A
// subtree searched through without a fit takes its bounds from its children again.
TPartition* FirstFreeLeaf(TPartition& Top, TPartition* Start, float W, float H) {
  TPartition* N = Start;
  for (;;) {
    if (W <= N->FreeWidth && H <= N->FreeHeight) {
      // A free leaf at least W by H: the bounds of a leaf are its own size.
      if (!N->Split) return N;
      if (TPartition* C = N->Child1 ? N->Child1.get() : N->Child2.get()) {
        N = C;
        continue;
      }
    }
    // On to the next subtree: the nearest second child not yet searched.
    for (;;) {
      if (N == &Top) return nullptr;
      TPartition* A = N->Parent;
      if (N == A->Child1.get() && A->Child2) {
        N = A->Child2.get();
        break;
      }
      RecalcBounds(*A);
      N = A;
    }
  }
}

}  // namespace

TPartition::TPartition(float AX, float AY, float AWidth, float AHeight)
    : X(AX), Y(AY), Width(AWidth), Height(AHeight), FreeWidth(AWidth), FreeHeight(AHeight) {}

TPartition::~TPartition() {
  std::vector<std::unique_ptr<TPartition>> Stack;
  if (Child1) Stack.push_back(std::move(Child1));
  if (Child2) Stack.push_back(std::move(Child2));
  while (!Stack.empty()) {
    std::unique_ptr<TPartition> N = std::move(Stack.back());
    Stack.pop_back();
    if (N->Child1) Stack.push_back(std::move(N->Child1));
    if (N->Child2) Stack.push_back(std::move(N->Child2));
  }
}

bool PartitionFits(const TPartition& Node, float W, float H) {
  return !Node.Split && Node.ItemIndex == -1 && W <= Node.Width && H <= Node.Height &&
         W == Node.Width && H == Node.Height;
}

TPartition* InsertPartition(TPartition& Node, float W, float H) {
  if (!std::isfinite(W) || !std::isfinite(H) || W < 0 || H < 0) return nullptr;
  if (!Node.Memory) Node.Memory = std::make_unique<TPartitionSearchMemory>();
  TPartition* Start = nullptr;
  if (!Node.Memory->StartFor(W, H, Start)) return nullptr;
  TPartition* N = FirstFreeLeaf(Node, Start ? Start : &Node, W, H);
  Node.Memory->Remember(W, H, N);
  if (!N) return nullptr;
  TPartition* Got = Divide(N, W, H);
  Got->FreeWidth = Got->FreeHeight = kNone;
  // The nodes divided now (Got's parents up to N) take their bounds from their children. Above
  // N they stay as they were, still at least what is free below them.
  if (Got != N)
    for (TPartition* P = Got->Parent; P != N->Parent; P = P->Parent) RecalcBounds(*P);
  return Got;
}

bool PackRectangle(int32_t ItemIndex, float& X, float& Y, float W, float H, int32_t& Page,
                   TPartitions& Pages, TPartitionsAssigned& Opened, int32_t PageCount,
                   int32_t TextureSize) {
  if (PageCount <= 0) return false;
  const size_t Count = static_cast<size_t>(PageCount);
  if (Pages.size() < Count) Pages.resize(Count);
  if (Opened.size() < Count) Opened.resize(Count, 0);
  const float Side = static_cast<float>(TextureSize - PartitionPageMargin);
  for (size_t i = 0; i < Count; ++i) {
    if (!Opened[i] || !Pages[i]) {
      Pages[i] = std::make_unique<TPartition>(0.0f, 0.0f, Side, Side);
      Opened[i] = 1;
    }
    if (TPartition* N = InsertPartition(*Pages[i], W, H)) {
      N->ItemIndex = ItemIndex;
      X = N->X;
      Y = N->Y;
      Page = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

void FreePartitions(TPartitions& Pages, TPartitionsAssigned& Opened, int32_t PageCount) {
  Pages.clear();
  Opened.clear();
  const size_t Count = static_cast<size_t>(std::max(PageCount, 0));
  Pages.resize(Count);
  Opened.assign(Count, 0);
}

#include "texture/partitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kNone = -std::numeric_limits<float>::infinity();

// A node's bounds from its own state and its children's bounds; true when they changed.
bool RecalcBounds(TPartition& N) {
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
  const bool Changed = W != N.FreeWidth || H != N.FreeHeight;
  N.FreeWidth = W;
  N.FreeHeight = H;
  return Changed;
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
  std::vector<TPartition*> Stack{&Node};
  while (!Stack.empty()) {
    TPartition* N = Stack.back();
    Stack.pop_back();
    if (W > N->FreeWidth || H > N->FreeHeight) continue;
    if (N->Split) {
      if (N->Child2) Stack.push_back(N->Child2.get());
      if (N->Child1) Stack.push_back(N->Child1.get());
      continue;
    }
    // A free leaf at least W by H: the bounds of a leaf are its own size.
    TPartition* Got = Divide(N, W, H);
    Got->FreeWidth = Got->FreeHeight = kNone;
    // The nodes divided now (Got's parents up to N) take their bounds from their children;
    // above N the walk ends at the first node whose bounds stay.
    TPartition* P = Got->Parent;
    if (Got != N)
      for (; P != N->Parent; P = P->Parent) RecalcBounds(*P);
    for (; P && RecalcBounds(*P); P = P->Parent) {
    }
    return Got;
  }
  return nullptr;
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

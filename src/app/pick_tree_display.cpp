#include "app/pick_tree_display.h"

#include <algorithm>
#include <array>

#include "engine/box_edges.h"
#include "engine/ray_cast.h"

TAffineVector PickTreeLeafColor(int32_t TriangleCount) {
  switch (TriangleCount) {
    case 1:
      return {0, 0, 0.8f};
    case 2:
      return {0, 0.8f, 0};
    case 3:
      return {0, 0.8f, 0.8f};
    default:
      return {0.8f, 0.8f, 0.8f};
  }
}

std::vector<TPickTreeLines> PickTreeDisplayLines(const TRayCastMesh& Tree) {
  std::vector<TPickTreeLines> Sets;
  const int32_t Count = Tree.NodeCount();
  if (Count == 0) return Sets;
  // One set per leaf colour (1, 2, 3, 4+ triangles), then the root.
  std::array<TPickTreeLines, 4> Leaves;
  for (int32_t k = 0; k < 4; ++k) Leaves[k].Color = PickTreeLeafColor(k + 1);
  for (int32_t i = Count - 1; i >= 0; --i) {
    const TRayCastMesh::TNodeBox Box = Tree.NodeBox(i);
    if (Box.TriangleCount < 1) continue;  // inner node
    AppendBoxEdges(Box.Min, Box.Max, Leaves[std::min(Box.TriangleCount, 4) - 1].Points);
  }
  for (TPickTreeLines& L : Leaves)
    if (!L.Points.empty()) Sets.push_back(std::move(L));
  TPickTreeLines Root;
  Root.Color = {0.8f, 0, 0};
  Root.Width = 2;
  const TRayCastMesh::TNodeBox Top = Tree.NodeBox(0);
  AppendBoxEdges(Top.Min, Top.Max, Root.Points);
  Sets.push_back(std::move(Root));
  return Sets;
}

const std::vector<TPickTreeLines>& TPickTreeDisplay::Lines(const TRayCastMesh& Tree) {
  if (!FMade || FBuildId != Tree.BuildId()) {
    FLines = PickTreeDisplayLines(Tree);
    FBuildId = Tree.BuildId();
    FMade = true;
    ++FMakeCount;
  }
  return FLines;
}

void TPickTreeDisplay::Clear() {
  FLines.clear();
  FLines.shrink_to_fit();
  FMade = false;
}

/*
 * Formats, edits and exchanges the spline nodes of a proxy item, working on the passed records
 * alone and keeping no state between calls. A node command is first judged by
 * PlanProxyNodeCommand, and RunProxyNodeCommand asks the same plan again before it touches the
 * list, so both agree on what is refused. Settings travel through plain structs, with selector
 * values limited both on loading and on storing. The point exchange pairs selected mesh points
 * with consecutive nodes, and its count can be had beforehand without changing anything.
 */
#include "meshedit/proxy_spline_nodes.h"

#include <algorithm>
#include <utility>

#include "common/edit_frame_logic.h"
#include "meshedit/proxy_clipboard.h"

namespace {

int32_t NodeCount(const TProxyItem& Item) {
  return static_cast<int32_t>(Item.SplineNodes.size());
}

bool IsNode(const TProxyItem& Item, int32_t Index) {
  return Index >= 0 && Index < NodeCount(Item);
}

std::string Fixed1(float V) {
  return FormatFixed(V, 1);
}

// The two nodes a spline item without nodes gets: a unit step along Y.
TProxySplineNode DefaultNode(float Y) {
  TProxySplineNode node;
  node.Position = TAffineVector{0, Y, 0};
  node.Scale1 = 1;
  node.Scale2 = 1;
  node.Extra1 = 1;
  return node;
}

}  // namespace

const char* ProxyUpAxisName(int32_t Up) {
  static constexpr const char* kNames[6] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};
  // The clamp keeps an out-of-range axis inside the table: 9 reads as "-Z" and -3 as "+X".
  return kNames[std::clamp(Up, 0, 5)];
}

std::string ProxySplineNodeLine(const TProxySplineNode& Node, int32_t Number) {
  // A node that is no bend gets a space in place of the star, so the texts after it start at the
  // same column for numbers of equal length.
  return std::to_string(Number) + ")" + (Node.IsBend() ? "*" : " ") + " " +
         Fixed1(Node.Position[0]) + "  " + Fixed1(Node.Position[1]) + "  " +
         Fixed1(Node.Position[2]) + " " + ProxyUpAxisName(Node.Up) + " " + Fixed1(Node.Rotation) +
         "  " + Fixed1(Node.Scale1) + "  " + Fixed1(Node.Scale2);
}

std::vector<std::string> ProxySplineNodeLines(const TProxyItem& Item) {
  std::vector<std::string> lines;
  lines.reserve(Item.SplineNodes.size());
  for (std::size_t k = 0; k < Item.SplineNodes.size(); ++k) {
    lines.push_back(ProxySplineNodeLine(Item.SplineNodes[k], static_cast<int32_t>(k + 1)));
  }
  return lines;
}

TProxyNodePlan PlanProxyNodeCommand(const TProxyItem& Item, TProxyNodeCommand Command,
                                    int32_t Selected) {
  const bool isNode = IsNode(Item, Selected);
  switch (Command) {
    case TProxyNodeCommand::Update:
      return {};
    case TProxyNodeCommand::Clone:
      // An item without nodes can be cloned whatever Selected is, because the command then creates
      // the two default nodes instead of copying one.
      if (Item.SplineNodes.empty()) return {true, ""};
      return isNode ? TProxyNodePlan{true, "Spline copy."} : TProxyNodePlan{};
    case TProxyNodeCommand::Delete:
      return isNode ? TProxyNodePlan{true, "Spline delete."} : TProxyNodePlan{};
    case TProxyNodeCommand::MoveUp:
      return isNode && Selected > 0 ? TProxyNodePlan{true, "Spline move up."} : TProxyNodePlan{};
    case TProxyNodeCommand::MoveDown:
      // The last node has nothing below it to swap with. This bound and the one for MoveUp are
      // what keep the neighbour accesses in RunProxyNodeCommand inside the list.
      return isNode && Selected < NodeCount(Item) - 1 ? TProxyNodePlan{true, "Spline move down."}
                                                      : TProxyNodePlan{};
  }
  return {};
}

int32_t RunProxyNodeCommand(TProxyItem& Item, TProxyNodeCommand Command, int32_t Selected) {
  // Past this test Selected is a valid node index, except for Clone on an empty list, where it may
  // be -1.
  if (!PlanProxyNodeCommand(Item, Command, Selected).Runs) return Selected;
  auto& nodes = Item.SplineNodes;
  const auto c = static_cast<std::size_t>(std::max(Selected, 0));
  switch (Command) {
    case TProxyNodeCommand::Update:
      break;
    case TProxyNodeCommand::Clone:
      if (nodes.empty()) {
        nodes = {DefaultNode(0), DefaultNode(1)};
        // The selection is brought onto one of the two new nodes: -1 becomes 0, and 5 becomes 1.
        return std::clamp(Selected, 0, 1);
      }
      // The copy goes in directly after its source and the selection stays on the source: cloning
      // index 1 of A, B, C gives A, B, B, C with 1 still selected.
      nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(c) + 1, TProxySplineNode(nodes[c]));
      return Selected;
    case TProxyNodeCommand::Delete:
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(c));
      // The selection stays at the same position, which now holds the following node, or steps
      // back at the end: deleting index 2 of three nodes selects 1. Deleting the only node gives
      // -1.
      return nodes.empty() ? -1 : std::min(Selected, NodeCount(Item) - 1);
    case TProxyNodeCommand::MoveUp:
      std::swap(nodes[c], nodes[c - 1]);
      // The returned index follows the moved node, so repeated calls carry the same node further.
      return Selected - 1;
    case TProxyNodeCommand::MoveDown:
      std::swap(nodes[c], nodes[c + 1]);
      return Selected + 1;
  }
  return Selected;
}

TProxySplineSettings ProxySplineSettingsOf(const TProxyItem& Item) {
  TProxySplineSettings settings;
  settings.Count = std::clamp(Item.SplineMeshCount, 1, kMaxProxySplineMeshCount);
  settings.Indent = Item.SplineIndent;
  settings.TypeIndex = std::clamp(static_cast<int32_t>(Item.ProxyType), 0, 2);
  return settings;
}

TProxyNodeSettings ProxyNodeSettingsOf(const TProxySplineNode& Node) {
  TProxyNodeSettings settings;
  settings.Up = std::clamp(int32_t{Node.Up}, 0, 5);
  settings.Rotation = Node.Rotation;
  settings.Scale1 = Node.Scale1;
  settings.Scale2 = Node.Scale2;
  settings.Position = Node.Position;
  settings.Bend = Node.IsBend();
  return settings;
}

void StoreProxySplineSettings(TProxyItem& Item, const TProxySplineSettings& Settings) {
  Item.SplineMeshCount = std::clamp(Settings.Count, 1, kMaxProxySplineMeshCount);
  Item.SplineIndent = Settings.Indent;
  // A selector without selection stores the third type, as the byte cast of -1 limited to 2.
  Item.ProxyType =
      static_cast<TProxyType>(Settings.TypeIndex < 0 ? 2 : std::min(Settings.TypeIndex, 2));
}

// Writes just the fields that the settings carry. Others, such as Extra1, keep their values in the
// node.
void StoreProxyNodeSettings(TProxySplineNode& Node, const TProxyNodeSettings& Settings) {
  Node.Up = std::clamp(Settings.Up, 0, 5);
  Node.Rotation = Settings.Rotation;
  Node.Scale1 = Settings.Scale1;
  Node.Scale2 = Settings.Scale2;
  Node.Position = Settings.Position;
  Node.Bend = Settings.Bend ? 1 : 0;
}

std::vector<TProxyExchangeMesh> ProxyExchangeMeshes(const TMeshAs& Meshes) {
  std::vector<TProxyExchangeMesh> result;
  for (std::size_t m = 0; m < Meshes.size(); ++m) {
    const TMeshA& mesh = Meshes[m];
    // The stored index counts the skipped meshes too, so it addresses Meshes and not the position
    // in the result.
    if (mesh.MeshType != mtMesh) continue;
    const auto selected = std::count_if(mesh.Points.begin(), mesh.Points.end(),
                                        [](const TPointA& p) { return p.IsSelected(); });
    std::string line = mesh.Name + "    Sel. points: " + std::to_string(selected) + "/" +
                       std::to_string(mesh.Points.size());
    if (selected == 0) line += " < don't select ! >";
    result.push_back({static_cast<int32_t>(m), mesh.Name, std::move(line)});
  }
  return result;
}

std::string ProxyExchangeUndoCaption(TProxyPointExchange Action) {
  return Action == TProxyPointExchange::NodesFromPoints
             ? "Set spline points from selected mesh points."
             : "Set selected mesh points from spline points.";
}

int32_t CountProxyPointExchange(const TMeshA& Mesh, const TProxyItem& Item, int32_t FromNode) {
  if (!IsNode(Item, FromNode)) return 0;
  const auto selected = std::count_if(Mesh.Points.begin(), Mesh.Points.end(),
                                      [](const TPointA& p) { return p.IsSelected(); });
  // The shorter side decides: with 5 selected points, 4 nodes and FromNode 2, two nodes remain and
  // the count is 2.
  return static_cast<int32_t>(std::min<std::ptrdiff_t>(selected, NodeCount(Item) - FromNode));
}

int32_t ExchangeProxyPoints(TMeshA& Mesh, TProxyItem& Item, int32_t FromNode,
                            TProxyPointExchange Action) {
  if (!IsNode(Item, FromNode)) return 0;
  // The node index advances for selected points only, so the n-th selected point meets node
  // FromNode + n, counting from 0. Points or nodes left over on either side stay as they are, and
  // the node list never grows.
  auto node = static_cast<std::size_t>(FromNode);
  int32_t changed = 0;
  for (TPointA& point : Mesh.Points) {
    if (node >= Item.SplineNodes.size()) break;
    if (!point.IsSelected()) continue;
    if (Action == TProxyPointExchange::NodesFromPoints) {
      Item.SplineNodes[node].Position = point.Position();
    } else {
      point.SetPosition(Item.SplineNodes[node].Position);
    }
    ++node;
    ++changed;
  }
  return changed;
}

#pragma once

// The spline half of the proxy editor without widgets: the node list's lines, the node
// commands, storing the spline controls' values into an item and its node, and the exchange of
// node positions with the selected points of a mesh.
//
// Each changing command has a plan: whether it runs and the undo caption to add before it (an
// empty caption: it runs without an undo point).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model_records.h"

// "%d)%s %.1f  %.1f  %.1f %s %.1f  %.1f  %.1f": number from 1, "*" for a bend node, position,
// up-axis name, rotation, the two scales.
std::string ProxySplineNodeLine(const TProxySplineNode& Node, int32_t Number);
// One line per node of the item.
std::vector<std::string> ProxySplineNodeLines(const TProxyItem& Item);
// "+X", "+Y", "+Z", "-X", "-Y", "-Z" by Up limited to 0..5.
const char* ProxyUpAxisName(int32_t Up);

// The node tool bar's commands, numbered by their buttons.
enum class TProxyNodeCommand { Update = 0, Clone = 1, Delete = 2, MoveUp = 3, MoveDown = 4 };

struct TProxyNodePlan {
  bool Runs = false;
  std::string UndoCaption;
};

// Selected is the node list's index. Clone of an item without nodes runs without undo point;
// Update never changes anything (Runs false).
TProxyNodePlan PlanProxyNodeCommand(const TProxyItem& Item, TProxyNodeCommand Command,
                                    int32_t Selected);
// Runs the command when its plan runs; returns the node list's index afterwards (Selected when
// nothing ran).
int32_t RunProxyNodeCommand(TProxyItem& Item, TProxyNodeCommand Command, int32_t Selected);

// The values of the "spline" page that belong to the item.
struct TProxySplineSettings {
  int32_t Count = 1;                     // the up-down's position
  std::array<float, 3> Indent{1, 0, 0};  // scale along the spline, start indent, indent between
  int32_t TypeIndex = 0;                 // type selector's index, -1 for no selection
};
// The values that belong to the selected node.
struct TProxyNodeSettings {
  int32_t Up = 0;  // "Up:" list's index
  float Rotation = 0;
  float Scale1 = 1;
  float Scale2 = 1;
  TAffineVector Position{};
  bool Bend = false;
};

// For loading the controls: type limited to 0..2, count to 1..kMaxProxySplineMeshCount.
TProxySplineSettings ProxySplineSettingsOf(const TProxyItem& Item);
TProxyNodeSettings ProxyNodeSettingsOf(const TProxySplineNode& Node);
// Stores the controls' values: the count limited to 1..32767, the type limited to 0..2 (no
// selection gives the way-point type), the up axis to 0..5.
void StoreProxySplineSettings(TProxyItem& Item, const TProxySplineSettings& Settings);
void StoreProxyNodeSettings(TProxySplineNode& Node, const TProxyNodeSettings& Settings);

// The exchange between spline nodes and selected mesh points.
enum class TProxyPointExchange { NodesFromPoints, PointsFromNodes };

// One plain mesh offered by the exchange dialog.
struct TProxyExchangeMesh {
  int32_t MeshIndex = -1;
  std::string Name;
  std::string Line;  // "<name>    Sel. points: <n>/<count>" and " < don't select ! >" for none
};
// The plain meshes in model order; empty when the model has none (nothing happens then).
std::vector<TProxyExchangeMesh> ProxyExchangeMeshes(const TMeshAs& Meshes);
// The undo caption of the action.
std::string ProxyExchangeUndoCaption(TProxyPointExchange Action);
// Number of node/point pairs the exchange would change: selected points in point order paired
// with the nodes from FromNode on. 0 when FromNode is no node.
int32_t CountProxyPointExchange(const TMeshA& Mesh, const TProxyItem& Item, int32_t FromNode);
// Copies the positions one way and returns the number of pairs changed.
int32_t ExchangeProxyPoints(TMeshA& Mesh, TProxyItem& Item, int32_t FromNode,
                            TProxyPointExchange Action);

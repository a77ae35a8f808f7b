#pragma once

// What a command or a model operation changed. Commands record their bits on the document
// (TDocument::Mark); the document hands the collected mask to the views once, at the end of the
// command, and the main loop's deferred-update table turns the bits into list refreshes,
// display-copy rebuilds and a redraw.
//
// The first group says what changed in the model; the second group are the deferred-update
// requests for a view, for operations that know exactly which view is stale.

#include <QFlags>
#include <cstdint>

enum class TChange : uint32_t {
  None = 0,
  // The model.
  Points = 1u << 0,         // positions, colours or bone weights of points
  Triangles = 1u << 1,      // triangles of face groups (corners, order, count)
  TexturePoints = 1u << 2,  // texture coordinates of the current layer
  FaceGroups = 1u << 3,     // face groups (names, order, count, materials, visibility)
  Meshes = 1u << 4,         // the mesh list (names, order, count, types, visibility)
  Selection = 1u << 5,      // the records' Selected bytes, the current mesh or face group
  Materials = 1u << 6,
  Proxies = 1u << 7,
  Skeleton = 1u << 8,
  Animation = 1u << 9,
  Display = 1u << 10,  // display options (the model is the same, the picture is not)
  WorkPoint = 1u << 11,
  Morph = 1u << 12,
  // A model came anew: an open (also one added into the model) or a New. What a page had chosen
  // in the model before (a material of the list, say) is no choice in this one.
  ModelAnew = 1u << 13,
  // Deferred-update requests.
  RebuildAll = 1u << 16,
  RebuildCurrent = 1u << 17,
  RebuildPassive = 1u << 18,
  RedrawPoints = 1u << 19,
  RedrawTriangles = 1u << 20,
  RepaintPointList = 1u << 21,
  RepaintTriangleList = 1u << 22,
  RepaintTexCoordList = 1u << 23,
  RedrawTexPoints = 1u << 24,
  RedrawTexTriangles = 1u << 25,
  UpdateMorphPoints = 1u << 26,
  UpdateMorphBone = 1u << 27,
  RebuildMorphActor = 1u << 28,
  SkelRebuild = 1u << 29,  // the bone lines and joint points of the skeleton page
};
Q_DECLARE_FLAGS(TChanges, TChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(TChanges)

// The bits that stand for a change of the model itself (as opposed to a view request).
inline constexpr TChanges ModelChangeBits =
    TChanges(TChange::Points) | TChange::Triangles | TChange::TexturePoints |
    TChange::FaceGroups | TChange::Meshes | TChange::Materials | TChange::Proxies |
    TChange::Skeleton | TChange::Animation | TChange::Morph;

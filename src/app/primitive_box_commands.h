#pragma once

// The primitive page's box taken from the model: its position, scale and axes from the centre
// and extents of a mesh, face group or selection (optionally measured along the box's own axes),
// an axis aligned with selected points or the focus normal, or a box fitted to four selected
// points. The page keeps the box; these rules read the document and tell what they changed.

#include <array>
#include <cstdint>

#include "engine/vector_types.h"
#include "model/document.h"
#include "model/editor_host.h"

struct TPrimitiveBox {
  TAffineVector Position{0, 0, 0};
  TAffineVector Scale{1, 1, 1};
  TMatrix Rotation = IdentityHmgMatrix;
  // The three edges the four-point fit found, from its first point.
  std::array<TAffineVector, 6> FitEdges{};
};

enum class TBoxChange : uint8_t { Position = 1, Scale = 2, Rotation = 4, FitEdges = 8 };

// Runs the menu item with Tag (100..111 position, 200..207 scale, 301..307 axes) on Box. False
// when the tag is not the box's; Changed gets the TBoxChange bits of what it set (none when the
// guard refused, nothing was taken or the user was told why not).
bool PlacePrimitiveBox(int32_t Tag, TDocument& Doc, TEditorHost& Host, TPrimitiveBox& Box,
                       uint8_t& Changed);

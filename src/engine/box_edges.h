#pragma once

// The edges of an axis-aligned box as line segments, for wire boxes drawn from point lists.

#include <vector>

#include "engine/vector_types.h"

// The twelve edges of the box from Min to Max, appended as segments (two points each).
void AppendBoxEdges(const TAffineVector& Min, const TAffineVector& Max,
                    std::vector<TAffineVector>& Points);

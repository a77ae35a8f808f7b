#pragma once

// The text primitive's headless half: what becomes of the flat triangles of a line of text
// once they are recorded (the glyph outlines and their triangulation are text_outline/).

#include <cstdint>
#include <vector>

#include "engine/vector_types.h"

// Vertices and index triples of a text's triangles.
struct TTextTriangles {
  std::vector<TAffineVector> Vertices;
  std::vector<int32_t> Indices;
};

// "Smooth" as the text builder takes it: the page's range 1..1000.
int32_t SpaceTextSmooth(int32_t Smooth);

// Smoothing bits of a text triangle from its unit normal: 1 facing +Z, 4 facing -Z, otherwise
// (the sides, and a triangle without area) 2.
uint32_t SpaceTextSmoothingBits(const TAffineVector& P0, const TAffineVector& P1,
                                const TAffineVector& P2);

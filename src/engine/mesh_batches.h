#pragma once

// A mesh object flattened for drawing from vertex buffers: one attribute array per kind
// (positions, normals, texture and lightmap coordinates, colours) sharing one index, and a
// list of triangle ranges, one per face group, with the group's material and lightmap. Corners
// whose vertex, normal, texture and lightmap indices agree share one drawn vertex; every mode
// (strips, fans, quads) becomes plain triangles.

#include <cstdint>
#include <string>
#include <vector>

class TMeshObject;

struct TMeshDrawRange {
  // Position of the range's first index and its number of indices (three per triangle).
  int32_t First = 0;
  int32_t Count = 0;
  // Empty: the holder's own material.
  std::string MaterialName;
  int32_t LightMapIndex = -1;
};

struct TMeshBatch {
  int32_t VertexCount = 0;
  // 3, 3, 2, 2 and 4 floats per vertex; empty when the object has none of that kind.
  std::vector<float> Positions;
  std::vector<float> Normals;
  std::vector<float> TexCoords;
  std::vector<float> LightMapCoords;
  std::vector<float> Colors;
  std::vector<uint32_t> Indices;
  std::vector<TMeshDrawRange> Ranges;
  // Triangles left out because a corner named a vertex the object does not have.
  int32_t DroppedTriangles = 0;
  // Where each drawn vertex takes its position and its normal in the object's lists (-1: no
  // normal); both empty when the drawn vertices are the object's own, one for one.
  std::vector<int32_t> SourceVertex;
  std::vector<int32_t> SourceNormal;

  int32_t TriangleCount() const { return static_cast<int32_t>(Indices.size() / 3); }
};

// InvertNormals turns the normals round (the holder's inverted normals orientation). Normals
// are copied as they are (they need not be of unit length).
TMeshBatch BuildMeshBatch(const TMeshObject& Object, bool InvertNormals = false);

// The positions and normals of a batch of VertexCount vertices with the given sources (a
// batch's SourceVertex and SourceNormal), taken from Object now: after only the object's vertex
// positions and normals changed in place (same counts, same face groups) they are the floats
// BuildMeshBatch would give. Normals null: the batch has none.
void FillMeshBatchGeometry(const TMeshObject& Object, bool InvertNormals, int32_t VertexCount,
                           const std::vector<int32_t>& SourceVertex,
                           const std::vector<int32_t>& SourceNormal, std::vector<float>& Positions,
                           std::vector<float>* Normals);

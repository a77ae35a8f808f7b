#pragma once

// VRML 1.0 files (".wrl") into an engine mesh holder. Each Coordinate3 node starts a mesh
// object, each IndexedFaceSet adds a face group to the latest one (polygons split into
// triangles as formats/ear_clipping.h tells, quads by its quad rule; a quad that cannot be split
// as a fan from its first corner, counted in a warning), Transform nodes carry the coordinates and
// normals, Material nodes become library materials (named by DEF, else "UntitledMaterial<n>"). When
// a mesh object is finished its corners are welded into vertex-indexed face groups, with normals
// from the faces and the crease angle unless the file gives normals. No skeleton, no animation.
//
// Index values outside their lists, and normal or texture index lists that do not match the
// coordinate indices polygon by polygon, refuse the file with a message naming the node.

#include <cstdint>
#include <span>
#include <string>

#include "engine/vector_file.h"
#include "engine/vector_lists.h"
#include "engine/vector_types.h"
#include "formats/ear_clipping.h"
#include "formats/vrml_parser.h"

class TGLLibMaterial;
class TMeshObject;

class TGLVRMLVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;

  // Texts beyond this size are refused before parsing.
  static constexpr int64_t kMaxTextBytes = int64_t{512} << 20;

 private:
  void ProcessNode(TVRMLNode& node);
  TGLLibMaterial* ConvertMaterial(const TVRMLMaterial& node);
  std::string UntitledMaterialName();
  void AddFaceSet(TVRMLNode& node);
  void RebuildMesh();

  TMatrix FMatrix{};
  TGLLibMaterial* FMaterial = nullptr;
  float FCreaseAngle = 0.5f;
  TMeshObject* FMesh = nullptr;
  int32_t FUntitled = 0;
  // Quads of the load that the quad rule cannot split, fanned with a warning.
  int32_t FFannedQuads = 0;
};

// Why a polygon of more than kMaxTessellatedCorners corners refuses its file.
std::string TooManyCornersMessage(size_t corners);
// Splits one polygon into triangles (TEarClipper::SplitPolygon: repeated corners dropped, four
// corners left split by the quad rule, ear clipping above, a polygon touching itself at a corner
// split into its loops there). Returns the triangles as positions into polygon
// (three per triangle). Throws EVRMLError "Failed to tessellate polygon." when a polygon of
// more than four corners left cannot be split (no ear left, or it crosses itself), and refuses
// polygons of more than kMaxTessellatedCorners corners; four corners left that the quad rule
// cannot split give their fan from the first, counted in *FannedQuads when that is given.
// positions must hold every index of polygon.
TIntegerList TessellatePolygonCorners(const TAffineVectorList& positions,
                                      std::span<const int32_t> polygon,
                                      int32_t* FannedQuads = nullptr);
// Appends the triangles of the polygon to output as its index values.
void TessellatePolygon(const TAffineVectorList& positions, std::span<const int32_t> polygon,
                       TIntegerList& output);

#pragma once

// Quake II models (".md2"): the parser that turns a file into plain arrays (frames already in the
// engine's axes, triangles with normalised texture coordinates, skins, animation names from the
// frame names, the drawing commands and their words as hexadecimal text), the reader that makes
// one morph-animated mesh object of them, and the writer of an actor's first mesh object.
//
// File layout: a 68-byte header (identifier, version, skin size, frame size, counts, offsets),
// 64-byte skin names, (s, t) texel pairs as 16-bit integers, triangles of three vertex and three
// texture indices (16-bit), frames (scale, translation, 16-byte name, 4 bytes per vertex: x, y,
// z and a normal index into the standard table of 162 normals) and drawing commands (a signed
// count, then |count| entries of s, t and a vertex index; a count of 0 ends them).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/vector_file.h"
#include "engine/vector_types.h"
#include "model/md2_strips.h"

// The longest skin name a 64-byte slot holds with the zero that ends it, as Quake's readers
// take the slot; the MD3 file's 64-byte names alike.
inline constexpr size_t kMD2SkinNameMaxLength = 63;
// The most skins a file holds; a longer list is cut.
inline constexpr size_t kMD2MaxSkins = 32;

// One triangle as the parser keeps it: corners in the engine's winding.
struct TMD2TriangleRec {
  std::array<int32_t, 3> VertexIndices{};
  std::array<float, 3> S{};
  std::array<float, 3> T{};
};

class TFileMD2 {
 public:
  int32_t FrameCount = 0;
  int32_t VertexCount = 0;
  int32_t TriangleCount = 0;
  std::vector<TMD2TriangleRec> Triangles;
  // Per frame the vertices in the engine's axes.
  std::vector<std::vector<TAffineVector>> Frames;
  // Animation names with their first frame, in the order of the frames.
  std::vector<std::pair<std::string, int32_t>> AnimationNames;
  std::string GLCommandsText;
  std::vector<std::string> Skins;
  // The drawing commands as read, the ending zero command included when the file has it.
  std::vector<TGlVerts> GlCommands;

  void Clear();
  // Parses the MD2 that starts at the reader's position (the header's offsets count from the
  // reader's start). Throws EReadError for a file that ends before its blocks and EStreamError
  // for impossible values: negative counts, a zero skin size, a frame too small for its
  // vertices, a triangle naming a vertex or texture coordinate the file does not have.
  void LoadFromStream(TBinaryReader& Stream);
};

// The animation a frame name belongs to: the name without its last two characters when the
// second-to-last is a digit, else without its last one ("stand01" -> "stand", "run5" -> "run").
std::string MD2AnimationName(const std::string& FrameName);

// The 162 unit normals of the format, in the table's order.
const std::array<TAffineVector, 162>& MD2NormalTable();
// Index of the table's normal nearest to V (squared distance as a 32-bit float; ties keep the
// lower index).
int32_t NearestMD2Normal(const TAffineVector& V);

// What a save writes beside the actor: the drawing commands and per-frame normals prepared from
// the model mesh, the skins (the writer cuts them to what it writes) and the skin written when
// there are none.
struct TMD2WriterInputs {
  std::vector<TGlVerts> MD2GlCommands;
  TMD2NormAns MD2Normals;
  std::vector<std::string> MD2Skins;
  std::string MD2DefaultSkin;
};

class TGLMD2VectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead | dfcWrite; }
  // One morphable mesh object with one face group, a morph target per frame ("Frame0", ...), a
  // material for the first skin, and for an actor one morph animation per animation name.
  // Returns the skins and the drawing-command text in the side data.
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;
  // Writes the owner actor's first mesh object (its first face group and its morph targets).
  // Refuses, before writing anything, an owner that is no actor or has no morphable first mesh
  // object with an indexed first face group, and a mesh of more than 32,767 vertices or texture
  // coordinates. Frames outside every animation are left out (and not counted).
  void SaveToStream(TBinaryWriter& Stream) override;

  TMD2WriterInputs SaveData;
  // What the last save reports: frames left out and the first clamped value, in order; and the
  // number of values that had to be clamped (each one a beep).
  std::vector<std::string> Messages;
  int32_t ClampedValues = 0;
};

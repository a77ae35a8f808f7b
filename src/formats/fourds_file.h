#pragma once

// Models of the game Mafia: The Lost Heaven (".4ds"). Load4DS reads a file into a plain record
// (TA4DS: materials and scene blocks) and stops at the first material or block it does not
// know, keeping what it read before; positions, rotations and normals stay in the file's axes.
// TGL4DSVectorFile builds library materials and one mesh object per level of detail of every
// visual block (instances included), per sector and per sector portal, each placed by the
// block's chain of parents. Dummies, targets, occluders, glows, billboards, mirrors, skin and
// morph data are read but make nothing.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/vector_file.h"
#include "engine/vector_types.h"

class TEditorHost;

// What a material's flags value says follows its colours.
struct TA4DSMaterialKind {
  uint32_t Flags = 0;
  int32_t NameCount = 0;  // texture names, 0..3
  bool HasEnvRatio = false;
  bool Animated = false;
};
// The kind of a known flags value; false for a value the reader does not know.
bool Find4DSMaterialKind(uint32_t flags, TA4DSMaterialKind& kind);
// Every known flags value, in table order.
const std::vector<TA4DSMaterialKind>& Known4DSMaterialKinds();

struct TA4DSMaterial {
  uint32_t Flags = 0;
  TAffineVector Ambient{}, Diffuse{}, Emission{};
  float Opacity = 1;
  float EnvRatio = 0;
  std::array<std::string, 3> Names;
  int32_t NameCount = 0;
  bool HasEnvRatio = false;
  bool Animated = false;
  std::array<uint8_t, 18> AnimData{};
};

struct TA4DSPlacement {
  TAffineVector Position{};
  TAffineVector Scale{1, 1, 1};
  std::array<float, 4> Rotation{1, 0, 0, 0};  // w, x, y, z as stored
  uint8_t Culling = 0;
  std::string Name;
  std::string Params;
};

struct TA4DSVertex {
  TAffineVector Position{};
  TAffineVector Normal{};
  float U = 0, V = 0;
};

struct TA4SFaceG {
  std::vector<std::array<uint16_t, 3>> Faces;
  uint16_t Material = 0;  // 1-based, 0 for none
};

struct TA4DSLOD {
  float Distance = 0;
  std::vector<TA4DSVertex> Vertices;
  std::vector<TA4SFaceG> FaceGroups;
};

// A sector portal.
struct TA4DSAnzahl {
  std::array<uint8_t, 28> Kept{};
  std::vector<TAffineVector> Vertices;
};

// Skin data of one level of detail (kept, not used).
struct TA4DSUnknAItem {
  std::vector<float> Weights;
};
struct TA4DSUnknA {
  std::vector<TA4DSUnknAItem> Bones;
};

enum class TA4DSFrame : uint8_t {
  Visual = 1,
  Sector = 5,
  Dummy = 6,
  Target = 7,
  Occluder = 10,
};

struct TA4DSVertBlock {
  uint32_t TypeValue = 0;
  uint8_t FrameType = 0;
  uint8_t VisualSubtype = 0;
  int32_t Parent = 0;  // 1-based, 0 for none
  TA4DSPlacement Placement;
  std::array<float, 6> Bounds{};
  // Sector.
  std::vector<TAffineVector> SectorVertices;
  std::vector<std::array<uint16_t, 3>> SectorFaces;
  std::vector<TA4DSAnzahl> Portals;
  // Visual: its own levels of detail, or the 1-based block it is an instance of.
  std::vector<TA4DSLOD> LODs;
  bool IsInstance = false;
  uint16_t Instance = 0;
  std::vector<TA4DSUnknA> Skins;
  std::vector<uint16_t> TargetLinks;
  // Mirror.
  std::vector<TAffineVector> MirrorVertices;
  std::vector<std::array<uint16_t, 3>> MirrorFaces;
  // Bytes of an unknown block, shown when asked for.
  std::string DebugDump;
};

struct TA4DS {
  std::string Signature;
  int16_t Version = 0;
  std::array<uint8_t, 8> Stamp{};
  std::vector<TA4DSMaterial> TA4DSMaterials;
  std::vector<TA4DSVertBlock> TA4DSVertBlocks;
  int64_t FileSize = 0;
  int64_t StreamPosition = 0;  // where the parse ended, plus one
  std::string Message;
  // Whether the parse shows the messages of an unknown material, subtype or block.
  bool ShowUnknownMaterial = false, ShowUnknownSubtype = false, ShowUnknownBlock = false;
  bool MetUnknownMaterial = false, MetUnknownSubtype = false, MetUnknownBlock = false;
  uint32_t FailingValue = 0;
  std::string MaterialDump;
  std::string FileName;
  std::string TrailingDump;
};

// Parses the reader from its position; true when the whole file was understood. The arrays
// are emptied first; switches and file name are the caller's. Messages that are shown go to
// host.
bool Load4DS(TBinaryReader& stream, TA4DS& file, TEditorHost& host);

// A block's own placement as a matrix for row vectors (rotation, scale, position).
TMatrix A4DSLocalMatrix(const TA4DSPlacement& placement);
// Every block's world matrix: its local matrix times those of its parents, up the chain until
// a parent index names no block, 200 steps were taken, or the chain comes back to a block it
// passed (a block that is its own parent ends its chain at once).
std::vector<TMatrix> A4DSWorldMatrices(const TA4DS& file);

// The name of a material made from a texture name: the name with its extension replaced by
// "#%.3d#Type:%8x" (material number counted from 0, flags); Slot 1 and 2 add "b" and "c" after
// the number.
std::string A4DSMaterialName(const std::string& textureName, int32_t material, uint32_t flags,
                             int32_t slot);

class TGL4DSVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;
};

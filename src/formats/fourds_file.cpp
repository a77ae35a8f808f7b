#include "formats/fourds_file.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <exception>
#include <string_view>

#include "common/text_conversions.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "formats/format_numbers.h"
#include "formats/reader_host.h"
#include "formats/tds_import.h"
#include "model/editor_host.h"

namespace {

// Hexadecimal values separated by blanks, as the tables are written.
std::vector<uint32_t> HexValues(std::string_view text) {
  std::vector<uint32_t> out;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end > at)
      out.push_back(
          static_cast<uint32_t>(std::stoul(std::string(text.substr(at, end - at)), nullptr, 16)));
    at = end;
  }
  return out;
}

struct TKindRow {
  int32_t Names;
  bool EnvRatio, Animated;
  const char* Flags;
};

// The material flags the reader knows, by what follows the colours.
constexpr TKindRow kKindRows[] = {
    {0, false, false,
     "01000000 01008000 01000010 01808040 01800000 01800020 01800030 01800040 01800050 "
     "01808020 0100A000 01030000 01801050 01801040 01808030"},
    {0, false, true, "01800056 01800086 01000004 01808046"},
    {1, false, false,
     "01000400 01008400 01008600 0100A400 01800010 01800420 01800430 01800520 01808400 "
     "01808420 01808430 01808480 0180A480 01002700 01000410 01008010 01118400 01802480 "
     "01808520 01008410 01001400 01002400 0100A700 01010400 01028400 01048400 01800480 "
     "01800490 01808720 01800400"},
    {1, false, true, "01002404 01800486 01800484 01800424"},
    {2, false, false,
     "01800440 01808440 01808450 01800450 01800750 01801440 01802440 01808740 01808750 "
     "0180A440 01848440 01800740"},
    {2, false, true, "01800446 01808446"},
    {2, true, false,
     "01010C00 01018C00 01040C00 01048C00 01058C00 01118C00 01830C80 01110C00 01118800 "
     "02118C00 01018800 01028C00 01030C00 01038C00 01050C00 01110800 01148C00 01250C00 "
     "01838C80 01858810 01910800 01910C20 01918840 01918C20 03118C00 01158C00 01048800"},
    {2, true, true, "0101AC04 01112C04"},
    {3, true, false,
     "01848C40 01858C40 01918C40 01828C40 01840C40 0191AC40 01948C50 01958C40 01948C40 "
     "01950C40"},
};

// How a material's texture is drawn, by its flags.
struct TModeRow {
  TBlendingMode Blending;
  TGLTextureImageAlpha Alpha;
  TGLTextureMode Texture;
  TGLTextureWrap Wrap;
  TGLTextureMappingMode Mapping;
  const char* Flags;
};
constexpr TModeRow kModeRows[] = {
    {bmOpaque, tiaOpaque, tmModulate, twBoth, tmmSphere,
     "01118C00 01110800 01110C00 01118400 01118800 01112C04"},
    {bmOpaque, tiaOpaque, tmDecal, twBoth, tmmUser,
     "0100A400 0100A000 0100A700 01002700 01002404 01001400 01008010 01000004 01002400 "
     "01000010 01008600 01000400"},
    {bmAdditive, tiaBottomRightPointColorTransparent, tmReplace, twBoth, tmmUser,
     "0180A480 01808480 0180A440 01808440"},
    {bmTransparency, tiaTopLeftPointColorTransparent, tmModulate, twBoth, tmmUser, "01808420"},
    {bmTransparency, tiaBottomRightPointColorTransparent, tmModulate, twNone, tmmUser,
     "01800420 01800520"},
    {bmTransparency, tiaAlphaFromIntensity, tmModulate, twBoth, tmmSphere,
     "01918C40 01910C20 01948C50 01958C40 01948C40 01918C20 0191AC40 01910800 01950C40 "
     "01918840 01858C40"},
};
constexpr TModeRow kOtherModes{bmOpaque, tiaOpaque, tmModulate, twBoth, tmmUser, ""};

const TModeRow& ModesOf(uint32_t flags) {
  static const std::vector<std::pair<uint32_t, const TModeRow*>> table = [] {
    std::vector<std::pair<uint32_t, const TModeRow*>> t;
    for (const TModeRow& row : kModeRows)
      for (uint32_t f : HexValues(row.Flags)) t.emplace_back(f, &row);
    return t;
  }();
  for (const auto& [f, row] : table)
    if (f == flags) return *row;
  return kOtherModes;
}

// Smallest sizes in the file, to refuse counts that the bytes left cannot hold.
constexpr int64_t kMinMaterialBytes = 4 + 40 + 1;
constexpr int64_t kMinBlockBytes = 3 + 40 + 1 + 1 + 1;
constexpr uint32_t kMaxSkinWeights = 1000;
constexpr int32_t kMaxChainSteps = 200;

// A stop of the parse whose reason is already recorded.
struct TStopParse {};

std::string ReadText(TBinaryReader& r) {
  return r.ReadChars(r.ReadByte());
}

TAffineVector ReadVec(TBinaryReader& r) {
  TAffineVector v;
  for (float& f : v) f = r.ReadSingle();
  return v;
}

std::array<uint16_t, 3> ReadFace(TBinaryReader& r) {
  std::array<uint16_t, 3> f;
  for (uint16_t& i : f) i = r.ReadUInt16();
  return f;
}

std::string Dump(const TBinaryReader& r, int32_t maxCount, int32_t indent) {
  const auto rest = r.Rest();
  const auto n =
      static_cast<qsizetype>(std::min<size_t>(rest.size(), static_cast<size_t>(maxCount)));
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(rest.data()), n);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return HexDumpStream(buffer, maxCount, indent, true, false);
}

class TParser {
 public:
  TParser(TBinaryReader& r, TA4DS& file, TEditorHost& host) : R(r), F(file), Host(host) {}

  bool Run() {
    F.Signature = R.ReadChars(4);
    if (F.Signature != std::string("4DS\0", 4)) return false;
    F.Version = R.ReadInt16();
    if (F.Version != 29) return false;
    R.ReadBuffer(F.Stamp.data(), 8);
    const uint16_t materials = R.ReadUInt16();
    R.CheckCount(materials, kMinMaterialBytes);
    F.TA4DSMaterials.resize(materials);
    for (uint16_t i = 0; i < materials; ++i) ReadMaterial(i);
    const uint16_t blocks = R.ReadUInt16();
    R.CheckCount(blocks, kMinBlockBytes);
    F.TA4DSVertBlocks.resize(blocks);
    for (uint16_t i = 0; i < blocks; ++i) ReadBlock(i);
    if (R.Remaining() >= 2) F.TrailingDump = Dump(R, 5120, 0);
    return true;
  }

 private:
  void ReadMaterial(uint16_t index) {
    TA4DSMaterial& m = F.TA4DSMaterials[index];
    m.Flags = R.ReadUInt32BE();
    TA4DSMaterialKind kind;
    if (!Find4DSMaterialKind(m.Flags, kind)) {
      F.Message = "Unknown material " + std::to_string(index + 1) + "/" +
                  std::to_string(F.TA4DSMaterials.size()) + " type: " + HexNumber(m.Flags) +
                  "  FileSize: " + std::to_string(F.FileSize);
      if (F.ShowUnknownMaterial) Host.ShowMessage(F.Message);
      F.MetUnknownMaterial = true;
      F.FailingValue = m.Flags;
      F.MaterialDump = Dump(R, 512, 0);
      throw TStopParse{};
    }
    m.NameCount = kind.NameCount;
    m.HasEnvRatio = kind.HasEnvRatio;
    m.Animated = kind.Animated;
    m.Ambient = ReadVec(R);
    m.Diffuse = ReadVec(R);
    m.Emission = ReadVec(R);
    m.Opacity = R.ReadSingle();
    if (kind.HasEnvRatio) m.EnvRatio = R.ReadSingle();
    const uint8_t firstLength = R.ReadByte();
    if (kind.NameCount >= 1) m.Names[0] = R.ReadChars(firstLength);
    if (kind.NameCount >= 2) m.Names[1] = ReadText(R);
    if (kind.NameCount >= 3) m.Names[2] = ReadText(R);
    if (kind.Animated) R.ReadBuffer(m.AnimData.data(), 18);
  }

  void ReadPlacement(TA4DSVertBlock& b, bool dummy, int32_t index) {
    TA4DSPlacement& p = b.Placement;
    p.Position = ReadVec(R);
    p.Scale = ReadVec(R);
    for (float& f : p.Rotation) f = R.ReadSingle();
    p.Culling = R.ReadByte();
    if (dummy && p.Culling != 9) {
      F.Message = "Unknown subtype of block " + std::to_string(index + 1) + "/" +
                  std::to_string(F.TA4DSVertBlocks.size()) +
                  " subtype: " + HexNumber(b.VisualSubtype) + ".  Ja: 2";
      if (F.ShowUnknownSubtype) Host.ShowMessage(F.Message);
      F.MetUnknownSubtype = true;
      F.FailingValue = b.VisualSubtype;
      throw TStopParse{};
    }
    p.Name = ReadText(R);
    p.Params = ReadText(R);
  }

  void ReadBlock(uint16_t index) {
    TA4DSVertBlock& b = F.TA4DSVertBlocks[index];
    b.FrameType = R.ReadByte();
    const uint8_t second = R.ReadByte(), third = R.ReadByte();
    b.TypeValue = uint32_t{b.FrameType} * 65536 + uint32_t{second} * 256 + third;
    uint8_t parent = second;
    switch (b.FrameType) {
      case uint8_t(TA4DSFrame::Visual): {
        b.VisualSubtype = second;
        R.ReadByte();
        parent = R.ReadByte();
        R.ReadByte();
        break;
      }
      case uint8_t(TA4DSFrame::Sector):
      case uint8_t(TA4DSFrame::Dummy):
      case uint8_t(TA4DSFrame::Target):
      case uint8_t(TA4DSFrame::Occluder):
        break;
      default: {
        Host.Beep();
        F.Message = "UnknBL " + std::to_string(index + 1) + "/" +
                    std::to_string(F.TA4DSVertBlocks.size()) +
                    " from 1 Type: " + HexNumber(b.TypeValue, 8) + ". StrPos " +
                    HexNumber(static_cast<uint32_t>(R.Position())) +
                    " FSize: " + std::to_string(F.FileSize);
        if (F.ShowUnknownBlock) Host.ShowMessage(F.Message);
        F.MetUnknownBlock = true;
        F.FailingValue = b.TypeValue;
        b.DebugDump = Dump(R, 512, 6);
        throw TStopParse{};
      }
    }
    // The index is kept as a signed byte: beyond 127 it names no block.
    b.Parent = parent <= 127 ? parent : 0;
    ReadPlacement(b, b.FrameType == uint8_t(TA4DSFrame::Dummy), index);
    switch (static_cast<TA4DSFrame>(b.FrameType)) {
      case TA4DSFrame::Dummy:
        for (float& f : b.Bounds) f = R.ReadSingle();
        break;
      case TA4DSFrame::Target: {
        R.Skip(2);
        const uint8_t links = R.ReadByte();
        R.CheckCount(links, 2);
        b.TargetLinks.resize(links);
        for (uint16_t& l : b.TargetLinks) l = R.ReadUInt16();
        break;
      }
      case TA4DSFrame::Sector:
        ReadSector(b);
        break;
      case TA4DSFrame::Occluder:
        R.Skip(60 + 8);
        break;
      case TA4DSFrame::Visual:
        ReadVisual(b);
        break;
    }
  }

  // A vertex count and a face count (32 bits each), the vertices and the faces.
  void ReadShape(std::vector<TAffineVector>& vertices,
                 std::vector<std::array<uint16_t, 3>>& faces) {
    const uint32_t vertexCount = R.ReadUInt32();
    const uint32_t faceCount = R.ReadUInt32();
    R.CheckCount(vertexCount, 12);
    vertices.resize(vertexCount);
    for (TAffineVector& v : vertices) v = ReadVec(R);
    R.CheckCount(faceCount, 6);
    faces.resize(faceCount);
    for (auto& f : faces) f = ReadFace(R);
  }

  void ReadSector(TA4DSVertBlock& b) {
    R.Skip(8);
    ReadShape(b.SectorVertices, b.SectorFaces);
    for (float& f : b.Bounds) f = R.ReadSingle();
    const uint8_t portals = R.ReadByte();
    R.CheckCount(portals, 29);
    b.Portals.resize(portals);
    for (TA4DSAnzahl& p : b.Portals) {
      const uint8_t n = R.ReadByte();
      R.ReadBuffer(p.Kept.data(), 28);
      R.CheckCount(n, 12);
      p.Vertices.resize(n);
      for (TAffineVector& v : p.Vertices) v = ReadVec(R);
    }
  }

  void ReadLODs(TA4DSVertBlock& b) {
    b.Instance = R.ReadUInt16();
    b.IsInstance = b.Instance != 0;
    if (b.IsInstance) return;
    const uint8_t count = R.ReadByte();
    R.CheckCount(count, 4 + 2 + 1);
    b.LODs.resize(count);
    for (TA4DSLOD& lod : b.LODs) {
      lod.Distance = R.ReadSingle();
      const uint16_t vertices = R.ReadUInt16();
      R.CheckCount(vertices, 32);
      lod.Vertices.resize(vertices);
      for (TA4DSVertex& v : lod.Vertices) {
        v.Position = ReadVec(R);
        v.Normal = ReadVec(R);
        v.U = R.ReadSingle();
        v.V = R.ReadSingle();
      }
      const uint8_t groups = R.ReadByte();
      R.CheckCount(groups, 4);
      lod.FaceGroups.resize(groups);
      for (TA4SFaceG& g : lod.FaceGroups) {
        const uint16_t faces = R.ReadUInt16();
        R.CheckCount(faces, 6);
        g.Faces.resize(faces);
        for (auto& f : g.Faces) f = ReadFace(R);
        g.Material = R.ReadUInt16();
      }
    }
  }

  // The skin of every level of detail; a bone with more than maxWeights weights stops the
  // parse (only the skinned morph sets a limit).
  void ReadSkin(TA4DSVertBlock& b, bool limited) {
    b.Skins.resize(b.LODs.size());
    for (TA4DSUnknA& skin : b.Skins) {
      const uint8_t bones = R.ReadByte();
      R.Skip(4 + 24);
      R.CheckCount(bones, 64 + 4 + 4 + 4 + 24);
      skin.Bones.resize(bones);
      for (TA4DSUnknAItem& bone : skin.Bones) {
        R.Skip(64 + 4);
        const uint32_t n = R.ReadUInt32();
        R.Skip(4);
        if (limited && n > kMaxSkinWeights) {
          Host.Beep();
          Host.ShowMessage("Error1 ! Stream pos " + HexNumber(static_cast<uint32_t>(R.Position())));
          throw TStopParse{};
        }
        R.CheckCount(n, 4);
        bone.Weights.resize(n);
        for (float& w : bone.Weights) w = R.ReadSingle();
        R.Skip(24);
      }
    }
  }

  void ReadVisual(TA4DSVertBlock& b) {
    const uint8_t subtype = b.VisualSubtype;
    if (subtype == 0 || (subtype >= 2 && subtype <= 5)) ReadLODs(b);
    switch (subtype) {
      case 4:  // billboard
        R.Skip(4 + 1);
        break;
      case 6: {  // glow
        const uint8_t n = R.ReadByte();
        R.Skip(int64_t{n} * 6);
        break;
      }
      case 2:  // skinned mesh
        ReadSkin(b, false);
        break;
      case 5: {  // morph
        const uint8_t frames = R.ReadByte();
        R.Skip(2);
        const uint16_t regions = R.ReadUInt16();
        R.Skip(int64_t{regions} * frames * 24);
        R.Skip(1 + int64_t{regions} * 2);
        R.Skip(12 + 12 + 16);
        break;
      }
      case 3: {  // skinned morph
        ReadSkin(b, true);
        R.ReadByte();
        const uint8_t regions = R.ReadByte();
        R.ReadByte();
        for (uint8_t k = 0; k < regions; ++k) {
          const uint16_t n = R.ReadUInt16();
          if (n != 0) R.Skip(int64_t{n} * 120 + 1 + int64_t{n} * 2);
        }
        R.Skip(12 + 12 + 16);
        break;
      }
      case 8: {  // mirror
        R.Skip(120);
        ReadShape(b.MirrorVertices, b.MirrorFaces);
        break;
      }
      default:
        break;
    }
  }

  TBinaryReader& R;
  TA4DS& F;
  TEditorHost& Host;
};

}  // namespace

const std::vector<TA4DSMaterialKind>& Known4DSMaterialKinds() {
  static const std::vector<TA4DSMaterialKind> kinds = [] {
    std::vector<TA4DSMaterialKind> k;
    for (const TKindRow& row : kKindRows)
      for (uint32_t f : HexValues(row.Flags))
        k.push_back({f, row.Names, row.EnvRatio, row.Animated});
    return k;
  }();
  return kinds;
}

bool Find4DSMaterialKind(uint32_t flags, TA4DSMaterialKind& kind) {
  for (const TA4DSMaterialKind& k : Known4DSMaterialKinds())
    if (k.Flags == flags) {
      kind = k;
      return true;
    }
  return false;
}

bool Load4DS(TBinaryReader& stream, TA4DS& file, TEditorHost& host) {
  file.Message.clear();
  file.MaterialDump.clear();
  file.TrailingDump.clear();
  file.TA4DSMaterials.clear();
  file.TA4DSVertBlocks.clear();
  file.FileSize = stream.Size();
  bool whole = false;
  try {
    whole = TParser(stream, file, host).Run();
  } catch (const TStopParse&) {
  } catch (const std::exception&) {
    host.ShowMessage("Error! FileName: " + file.FileName);
  }
  file.StreamPosition = stream.Position() + 1;
  return whole;
}

TMatrix A4DSLocalMatrix(const TA4DSPlacement& p) {
  const float w = p.Rotation[0], x = p.Rotation[1], y = p.Rotation[2], z = p.Rotation[3];
  const TAffineVector& s = p.Scale;
  TMatrix m{};
  m[0] = {(1 - 2 * (y * y + z * z)) * s[0], 2 * (x * y - z * w) * s[0], 2 * (x * z + y * w) * s[0],
          0};
  m[1] = {2 * (x * y + z * w) * s[1], (1 - 2 * (x * x + z * z)) * s[1], 2 * (y * z - x * w) * s[1],
          0};
  m[2] = {2 * (x * z - y * w) * s[2], 2 * (y * z + x * w) * s[2], (1 - 2 * (x * x + y * y)) * s[2],
          0};
  m[3] = {p.Position[0], p.Position[1], p.Position[2], 1};
  return m;
}

std::vector<TMatrix> A4DSWorldMatrices(const TA4DS& file) {
  const auto& blocks = file.TA4DSVertBlocks;
  std::vector<TMatrix> local;
  local.reserve(blocks.size());
  for (const TA4DSVertBlock& b : blocks) local.push_back(A4DSLocalMatrix(b.Placement));
  std::vector<TMatrix> world(blocks.size());
  // Blocks on the chain walked for the current block, by the walk's number.
  std::vector<size_t> seenIn(blocks.size(), 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t walk = i + 1;
    TMatrix m = local[i];
    seenIn[i] = walk;
    size_t at = i;
    for (int32_t step = 0; step < kMaxChainSteps; ++step) {
      const int32_t parent = blocks[at].Parent - 1;
      if (parent < 0 || static_cast<size_t>(parent) >= blocks.size()) break;
      const auto p = static_cast<size_t>(parent);
      // A chain that comes back to a block it passed ends there.
      if (seenIn[p] == walk) break;
      seenIn[p] = walk;
      m = MatrixMultiply(m, local[p]);
      at = p;
    }
    world[i] = m;
  }
  return world;
}

std::string A4DSMaterialName(const std::string& textureName, int32_t material, uint32_t flags,
                             int32_t slot) {
  const size_t dot = textureName.rfind('.');
  const size_t slash = textureName.find_last_of("/\\:");
  const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                               ? textureName
                               : textureName.substr(0, dot);
  std::string number = std::to_string(material);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  static const char* const kSlots[] = {"", "b", "c"};
  return stem + "#" + number + kSlots[std::clamp(slot, 0, 2)] + "#Type:" + HexNumber(flags, 1, 8);
}

namespace {

class TLoad4DS {
 public:
  TLoad4DS(TGLBaseMesh& owner, const TA4DS& file, std::string folder)
      : FOwner(owner), FFile(file), FFolder(std::move(folder)) {}

  void Run() {
    const auto& materials = FFile.TA4DSMaterials;
    for (auto& list : FNames) list.assign(materials.size(), std::string());
    for (size_t i = 0; i < materials.size(); ++i) {
      const TA4DSMaterial& m = materials[i];
      TGLLibMaterial* made = Make(0, i);
      if (made) {
        SetColours(*made, m, m.Opacity);
        SetModes(*made, m.Flags);
      }
    }
    for (size_t i = 0; i < materials.size(); ++i) {
      const TA4DSMaterial& m = materials[i];
      if (m.NameCount < 2) continue;
      TGLLibMaterial* made = Make(1, i);
      if (!made) continue;
      SetColours(*made, m, m.HasEnvRatio ? m.EnvRatio : 1.0f);
      SetModes(*made, m.Flags);
      made->Texture2Name = FNames[0][i];
    }
    for (size_t i = 0; i < materials.size(); ++i) {
      const TA4DSMaterial& m = materials[i];
      if (m.NameCount < 3) continue;
      if (TGLLibMaterial* made = Make(2, i)) SetModes(*made, m.Flags);
    }

    const std::vector<TMatrix> world = A4DSWorldMatrices(FFile);
    const auto& blocks = FFile.TA4DSVertBlocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
      const TA4DSVertBlock& b = blocks[i];
      const std::string number = std::to_string(i + 1);
      if (b.FrameType == uint8_t(TA4DSFrame::Sector)) {
        AddSector(b, number, world[i]);
        continue;
      }
      const TA4DSVertBlock* source = &b;
      if (b.IsInstance) {
        if (b.Instance < 1 || b.Instance > blocks.size()) continue;
        source = &blocks[b.Instance - 1u];
      }
      for (size_t k = 0; k < source->LODs.size(); ++k)
        AddLOD(source->LODs[k], "Block" + number + "Lod" + std::to_string(k + 1), world[i]);
    }
  }

 private:
  // The material of a texture-name slot of material i, with its name in the slot's list; null
  // when none was made (no library, or the library holds that name already: then the face
  // groups take the material there).
  TGLLibMaterial* Make(int32_t slot, size_t i) {
    TGLMaterialLibrary* library = FOwner.MaterialLibrary;
    if (!library) return nullptr;
    const TA4DSMaterial& m = FFile.TA4DSMaterials[i];
    const std::string& texture = m.Names[static_cast<size_t>(slot)];
    const std::string name = A4DSMaterialName(texture, static_cast<int32_t>(i), m.Flags, slot);
    FNames[static_cast<size_t>(slot)][i] = name;
    if (library->LibMaterialByName(name)) return nullptr;
    TGLLibMaterial& made = *library->Add(name);
    const std::string file = PlainTextureFileName(texture);
    if (!file.empty()) {
      LoadModelTexture(*library, made, file, FFolder);
      made.Texture.SetEnabled(true);
    }
    return &made;
  }

  static void SetColours(TGLLibMaterial& made, const TA4DSMaterial& m, float alpha) {
    const auto rgba = [alpha](const TAffineVector& c) { return TVector{c[0], c[1], c[2], alpha}; };
    made.FrontProperties.Ambient = rgba(m.Ambient);
    made.FrontProperties.Diffuse = rgba(m.Diffuse);
    made.FrontProperties.Emission = rgba(m.Emission);
  }

  static void SetModes(TGLLibMaterial& made, uint32_t flags) {
    const TModeRow& row = ModesOf(flags);
    made.BlendingMode = row.Blending;
    made.Texture.ImageAlpha = row.Alpha;
    made.Texture.TextureMode = row.Texture;
    made.Texture.TextureWrap = row.Wrap;
    made.Texture.MappingMode = row.Mapping;
  }

  void AddSector(const TA4DSVertBlock& b, const std::string& number, const TMatrix& world) {
    TMeshObject& obj = *FOwner.MeshObjects.Add<TMeshObject>();
    obj.Name = "Block" + number + "Anz";
    obj.Mode = momFaceGroups;
    AddPlainVertices(obj, b.SectorVertices, world);
    auto* g = obj.FaceGroups.Add<TFGVertexIndexList>();
    g->Mode = fgmmTriangles;
    g->MaterialName = "LibMaterial";
    g->VertexIndices.SetCapacity(static_cast<int32_t>(b.SectorFaces.size() * 3));
    for (const auto& f : b.SectorFaces) g->AddTriangle(f[0], f[2], f[1]);
    for (size_t k = 0; k < b.Portals.size(); ++k) {
      TMeshObject& portal = *FOwner.MeshObjects.Add<TMeshObject>();
      portal.Name = "Block" + number + "Anz" + std::to_string(k + 1);
      portal.Mode = momFaceGroups;
      AddPlainVertices(portal, b.Portals[k].Vertices, world);
      auto* q = portal.FaceGroups.Add<TFGVertexIndexList>();
      q->Mode = fgmmQuads;
      for (int32_t v = 0; v < portal.Vertices.Count(); ++v) q->Add(v);
    }
  }

  // Sector and portal outlines carry no normals or texture coordinates of their own.
  static void AddPlainVertices(TMeshObject& obj, const std::vector<TAffineVector>& vertices,
                               const TMatrix& world) {
    const auto n = static_cast<int32_t>(vertices.size());
    obj.Vertices.SetCapacity(n);
    for (const TAffineVector& v : vertices) {
      obj.Vertices.Add(VectorTransform(v, world));
      obj.Normals.Add(0, 0, 0);
      obj.TexCoords.Add(0, 0, 0);
    }
  }

  void AddLOD(const TA4DSLOD& lod, const std::string& name, const TMatrix& world) {
    TMeshObject& obj = *FOwner.MeshObjects.Add<TMeshObject>();
    obj.Name = name;
    obj.Mode = momFaceGroups;
    const auto n = static_cast<int32_t>(lod.Vertices.size());
    obj.Vertices.SetCapacity(n);
    obj.Normals.SetCapacity(n);
    obj.TexCoords.SetCapacity(n);
    for (const TA4DSVertex& v : lod.Vertices) {
      obj.Vertices.Add(VectorTransform(v.Position, world));
      obj.Normals.Add(VectorRotate(v.Normal, world));
      obj.TexCoords.Add(v.U, 1 - v.V, 0);
    }
    const auto& materials = FFile.TA4DSMaterials;
    for (const TA4SFaceG& fg : lod.FaceGroups) {
      auto* g = obj.FaceGroups.Add<TFGVertexIndexList>();
      g->Mode = fgmmTriangles;
      if (fg.Material >= 1 && fg.Material <= materials.size()) {
        const size_t m = fg.Material - 1u;
        g->MaterialName = FNames[1][m].empty() ? FNames[0][m] : FNames[1][m];
      }
      g->VertexIndices.SetCapacity(static_cast<int32_t>(fg.Faces.size() * 3));
      for (const auto& f : fg.Faces) g->AddTriangle(f[0], f[1], f[2]);
    }
  }

  TGLBaseMesh& FOwner;
  const TA4DS& FFile;
  std::string FFolder;
  std::array<std::vector<std::string>, 3> FNames;
};

}  // namespace

TVectorFileSideData TGL4DSVectorFile::LoadFromStream(TBinaryReader& stream) {
  TA4DS file;
  file.FileName = ResourceName;
  Load4DS(stream, file, ReaderHost());
  TLoad4DS(*Owner(), file, ModelFileFolder(ResourceName)).Run();
  // The parse stops at a wrong signature or version without a word; should nothing come of
  // the file, the open names the reason.
  TVectorFileSideData side;
  if (file.Signature != std::string("4DS\0", 4))
    side.NothingReadReason = "it does not begin with the 4DS signature.";
  else if (file.Version != 29)
    side.NothingReadReason =
        "its version is " + std::to_string(file.Version) + "; only version 29 is read.";
  return side;
}

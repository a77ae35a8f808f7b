/*
 * Turns a stream of nested tagged chunks into a flat vector of headers linked by child and sibling
 * indices, then decodes mesh and material records from it on demand. LoadFromStream comes first
 * and walks the tree, with the layout table telling where a chunk's own fields end and its
 * children begin. The first query builds the lists of mesh and material nodes; a record is decoded
 * when first asked for and then kept. Nodes are indices into FChunks, with -1 for none, and lose
 * their meaning at the next load.
 */
#include "formats/tds_chunks.h"

#include <algorithm>

#include "engine/material_library.h"

const char Invalid3DSChunkStructure[] =
    "An invalid Chunk structure was encountered while reading\r"
    "the database. Usually caused by a corrupt database or file.";
const char Wrong3DSObjectType[] =
    "The Name passed to the functions exists but is not the type of object asked for.\r"
    "For example asking for a mesh object with the GetCameraByName3DS function.";

namespace {

// Real files nest a handful of levels; the limit keeps a crafted file from exhausting the stack.
constexpr int32_t kMaxDepth = 64;

// The shape of the fields that stand between a chunk's header and its first child. Container has
// no such fields; Rest takes everything up to the chunk's end, so the chunk gets no children.
enum class TDataKind { Container, String, StringAnd6, RevisionNameLength, FaceList, Fixed, Rest };

struct TDataLayout {
  TDataKind Kind;
  int32_t Size = 0;  // for Fixed
};

// clang-format off
TDataLayout DataLayout(uint16_t tag) {
  // A tag that is not listed becomes a leaf: its bytes are skipped whole and not searched for
  // children. A tag moved to another row shifts the point where LoadChildren expects the first
  // child header.
  switch (tag) {
    case 0x4D4D: case 0x3D3D: case 0x3DAA: case 0xC23D: case 0x4100: case 0xAFFF: case 0x1200:
    case 0x2100: case 0x2D2D: case 0x2D3D: case 0x3000: case 0x3DFF: case 0x8000: case 0x8001:
    case 0xA010: case 0xA020: case 0xA030: case 0xA040: case 0xA041: case 0xA042: case 0xA050:
    case 0xA052: case 0xA053: case 0xA084: case 0xA200: case 0xA204: case 0xA210: case 0xA220:
    case 0xA230: case 0xA33A: case 0xA33C: case 0xA33D: case 0xA33E: case 0xA340: case 0xA342:
    case 0xA344: case 0xA346: case 0xA348: case 0xA34A: case 0xA34C: case 0xB000: case 0xB001:
    case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
      return {TDataKind::Container};
    case 0x4000: case 0xA000: case 0xA300: case 0x1100: case 0x3080: case 0x4181: case 0xB011:
      return {TDataKind::String};
    case 0xB010:
      return {TDataKind::StringAnd6};
    case 0xB00A:
      return {TDataKind::RevisionNameLength};
    case 0x4120:
      return {TDataKind::FaceList};
    case 0x0030: case 0x1420: case 0x1430: case 0xB030:
      return {TDataKind::Fixed, 2};
    case 0x0011:
      return {TDataKind::Fixed, 3};
    case 0x0002: case 0x0031: case 0x0100: case 0x1300: case 0x1400: case 0x1410: case 0x3D3E:
    case 0xB009: case 0xB015: case 0xD000:
      return {TDataKind::Fixed, 4};
    case 0xB008:
      return {TDataKind::Fixed, 8};
    case 0x4641:
      return {TDataKind::Fixed, 10};
    case 0x0010: case 0x1500: case 0x4600: case 0xA310: case 0xB013:
      return {TDataKind::Fixed, 12};
    case 0x7001:
      return {TDataKind::Fixed, 14};
    case 0x2200: case 0x2300: case 0x2302: case 0x3010: case 0x3020: case 0x3030: case 0x3040:
    case 0x3050: case 0x3060:
      return {TDataKind::Fixed, 16};
    case 0x4610:
      return {TDataKind::Fixed, 20};
    case 0xB014:
      return {TDataKind::Fixed, 24};
    case 0x3070:
      return {TDataKind::Fixed, 28};
    case 0x4700:
      return {TDataKind::Fixed, 32};
    case 0x4160:
      return {TDataKind::Fixed, 48};
    default:
      return {TDataKind::Rest};
  }
}
// clang-format on

// Characters up to the zero byte; a string without one runs into the end of its chunk.
std::string ReadCString(TBinaryReader& r) {
  // Rest does not move the reader, so the skip below has to cover the text and its zero byte:
  // "Box" advances it by 4.
  const auto rest = r.Rest();
  const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  if (end == rest.end()) {
    r.Skip(r.Remaining());
    r.ReadByte();  // throws: no end of string inside the chunk
  }
  std::string s(reinterpret_cast<const char*>(rest.data()),
                static_cast<size_t>(end - rest.begin()));
  r.Skip(static_cast<int64_t>(s.size()) + 1);
  return s;
}

// Leaves r at the first child header, or at the end when there are no children. LoadChildren
// relies on this, as a wrong size here would make it read field bytes as a tag and length.
void SkipOwnData(uint16_t tag, TBinaryReader& r) {
  const TDataLayout layout = DataLayout(tag);
  switch (layout.Kind) {
    case TDataKind::Container:
      break;
    case TDataKind::String:
      ReadCString(r);
      break;
    case TDataKind::StringAnd6:
      ReadCString(r);
      r.Skip(6);
      break;
    case TDataKind::RevisionNameLength:
      r.Skip(2);
      ReadCString(r);
      r.Skip(4);
      break;
    case TDataKind::FaceList: {
      // The face count is followed by 8 bytes per face, so 12 faces take 2 + 96 bytes before the
      // first child. Child chunks of the list hold the material groups and smoothing words.
      const uint16_t count = r.ReadUInt16();
      r.CheckCount(count, 8);
      r.Skip(int64_t{count} * 8);
      break;
    }
    case TDataKind::Fixed:
      r.Skip(layout.Size);
      break;
    case TDataKind::Rest:
      r.Skip(r.Remaining());
      break;
  }
}

// clang-format off
bool AcceptedInMaterial(uint16_t tag) {
  // Tags that ReadMaterial passes over without decoding. A material child that is neither decoded
  // there nor accepted here ends the read with an error.
  if (tag >= 0x8000 && tag <= 0x80FF) return true;
  switch (tag) {
    case 0xA042: case 0xA052: case 0xA053: case 0xA084: case 0xA080: case 0xA081: case 0xA082:
    case 0xA083: case 0xA085: case 0xA087: case 0xA088: case 0xA08C: case 0xA08E: case 0xA100:
    case 0xA204: case 0xA220: case 0xA230: case 0xA240: case 0xA250: case 0xA310: case 0xA320:
    case 0xA321: case 0xA322: case 0xA324: case 0xA325: case 0xA326: case 0xA328: case 0xA32A:
    case 0xA32C: case 0xA32E: case 0xA330: case 0xA332: case 0xA334: case 0xA336: case 0xA338:
    case 0xA33A: case 0xA33C: case 0xA33E: case 0xA340: case 0xA342: case 0xA344: case 0xA346:
    case 0xA348: case 0xA34A: case 0xA34C:
      return true;
    default:
      return false;
  }
}
// clang-format on

uint16_t ReadCount(TBinaryReader& r, int64_t itemSize) {
  // The count is checked against the item size before a caller sizes an array by it.
  const uint16_t count = r.ReadUInt16();
  r.CheckCount(count, itemSize);
  return count;
}

}  // namespace

void TFile3DS::LoadFromStream(const TBinaryReader& stream) {
  FStream = stream;
  // Everything derived from the previous stream is dropped here, so node indices and record
  // references obtained before this call must not be used after it.
  FStream.Seek(0);
  FChunks.clear();
  FListsBuilt = false;
  FMeshNodes.clear();
  FMaterialNodes.clear();
  FMeshes.clear();
  FMeshRead.clear();
  FMaterials.clear();
  FMaterialRead.clear();

  // Reading goes through a copy, which leaves FStream at the start.
  TBinaryReader r = FStream;
  const uint16_t tag = r.ReadUInt16();
  const uint32_t length = r.ReadUInt32();
  FChunks.push_back({tag, length, 0});
  // Any other root tag leaves a single chunk without children, and both record counts then come
  // out as 0.
  if (tag != 0x4D4D && tag != 0x3DAA && tag != 0xC23D) return;
  // A length counts its own 6 header bytes, 2 of tag and 4 of length. Exactly 6 means an empty
  // body; less would give a negative size below.
  if (length < 6) throw E3DSError(Invalid3DSChunkStructure);
  TBinaryReader body = r.SubReader(int64_t{length} - 6);
  LoadChildren(0, body, 1);
}

// Expects body to start just after the node's header. The node is passed by index because the
// recursion appends to FChunks, which may move its elements. The root has depth 1; a chunk at
// depth 65 is accepted only if nothing follows its own data.
void TFile3DS::LoadChildren(int32_t node, TBinaryReader& body, int32_t depth) {
  const uint16_t tag = FChunks[static_cast<size_t>(node)].Tag;
  SkipOwnData(tag, body);
  if (depth > kMaxDepth && !body.Eof()) throw E3DSError(Invalid3DSChunkStructure);
  // Absolute offset of the stream's first byte. Subtracting it makes stored positions relative to
  // the stream, and DataReader adds it back.
  const int64_t base = FStream.AbsolutePosition() - FStream.Position();
  int32_t last = -1;
  while (!body.Eof()) {
    const int64_t position = body.AbsolutePosition() - base;
    const uint16_t childTag = body.ReadUInt16();
    const uint32_t length = body.ReadUInt32();
    // An extra-data section keeps only its own entries; anything else ends it.
    if (tag == 0x8001 && (childTag < 0x8002 || childTag > 0x800F)) {
      body.Skip(body.Remaining());
      break;
    }
    // Tested after the extra-data rule, so a foreign entry in such a section is dropped even when
    // its length is under 6.
    if (length < 6) throw E3DSError(Invalid3DSChunkStructure);
    TBinaryReader child = body.SubReader(int64_t{length} - 6);
    const auto index = static_cast<int32_t>(FChunks.size());
    FChunks.push_back({childTag, length, position});
    // Children of one node need not be adjacent in FChunks, since a child's subtree is appended
    // before its next sibling. With root 0, first child 1 and grandchild 2, the second child is 3
    // and chunk 1 links to it.
    if (last < 0)
      FChunks[static_cast<size_t>(node)].FirstChild = index;
    else
      FChunks[static_cast<size_t>(last)].NextSibling = index;
    last = index;
    LoadChildren(index, child, depth + 1);
  }
}

// Gives a fresh reader over the chunk's own fields and its children, without the header. A chunk
// at position 100 with length 30 yields bytes 106 to 129.
TBinaryReader TFile3DS::DataReader(int32_t node) const {
  const TChunk3DS& c = FChunks[static_cast<size_t>(node)];
  const int64_t base = FStream.AbsolutePosition() - FStream.Position();
  return TBinaryReader(FStream.Bytes().data() + c.Position + 6, int64_t{c.Length} - 6,
                       base + c.Position + 6);
}

// Returns the first descendant with the tag in file order, parents before their children; the node
// itself is not tested. An invalid node gives -1, so calls can be nested without checking the
// inner result.
int32_t TFile3DS::FindChunk(int32_t node, uint16_t tag) const {
  if (node < 0 || node >= static_cast<int32_t>(FChunks.size())) return -1;
  // Depth-first over the subtree without recursion: the tree may be deep.
  std::vector<int32_t> stack;
  for (int32_t c = FChunks[static_cast<size_t>(node)].FirstChild; c >= 0;
       c = FChunks[static_cast<size_t>(c)].NextSibling)
    stack.push_back(c);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    const int32_t n = stack.back();
    stack.pop_back();
    if (FChunks[static_cast<size_t>(n)].Tag == tag) return n;
    // Only the children just pushed are reversed. With C waiting and B popped, pushing B1 and B2
    // gives C, B2, B1 after the reversal, so B1 is visited next and C last.
    const size_t mark = stack.size();
    for (int32_t c = FChunks[static_cast<size_t>(n)].FirstChild; c >= 0;
         c = FChunks[static_cast<size_t>(c)].NextSibling)
      stack.push_back(c);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
  }
  return -1;
}

// Looks only at later siblings and does not descend, unlike FindChunk.
int32_t TFile3DS::FindNextChunk(int32_t node, uint16_t tag) const {
  if (node < 0) return -1;
  for (int32_t c = FChunks[static_cast<size_t>(node)].NextSibling; c >= 0;
       c = FChunks[static_cast<size_t>(c)].NextSibling)
    if (FChunks[static_cast<size_t>(c)].Tag == tag) return c;
  return -1;
}

std::vector<int32_t> TFile3DS::Siblings(int32_t first) const {
  std::vector<int32_t> out;
  if (first < 0) return out;
  const uint16_t tag = FChunks[static_cast<size_t>(first)].Tag;
  for (int32_t n = first; n >= 0; n = FindNextChunk(n, tag)) out.push_back(n);
  return out;
}

void TFile3DS::BuildLists() {
  if (FListsBuilt) return;
  FListsBuilt = true;
  if (FChunks.empty()) return;
  const int32_t scene = FChunks[0].Tag == 0x3D3D ? 0 : FindChunk(0, 0x3D3D);
  // Objects without a 0x4100 chunk are left out, so mesh indices do not match object positions: if
  // the second of three objects has none, the third is mesh 1.
  for (int32_t n : Siblings(FindChunk(scene, 0x4000)))
    if (FindChunk(n, 0x4100) >= 0) FMeshNodes.push_back(n);
  // Materials are taken from the scene chunk when there is one; a 0x3DAA chunk is consulted only
  // without it.
  int32_t library = scene;
  if (library < 0) library = FChunks[0].Tag == 0x3DAA ? 0 : FindChunk(0, 0x3DAA);
  FMaterialNodes = Siblings(FindChunk(library, 0xAFFF));
  // Records and their read flags run parallel to the node lists. They keep this size until the
  // next load, which is what keeps returned references valid.
  FMeshes.resize(FMeshNodes.size());
  FMeshRead.assign(FMeshNodes.size(), false);
  FMaterials.resize(FMaterialNodes.size());
  FMaterialRead.assign(FMaterialNodes.size(), false);
}

int32_t TFile3DS::MeshRecordCount() {
  BuildLists();
  return static_cast<int32_t>(FMeshNodes.size());
}

// An index out of range gives a shared empty record instead of an error.
const TMesh3DS& TFile3DS::MeshRecord(int32_t index) {
  static const TMesh3DS empty;
  BuildLists();
  if (index < 0 || index >= static_cast<int32_t>(FMeshNodes.size())) return empty;
  const auto i = static_cast<size_t>(index);
  if (!FMeshRead[i]) {
    // Decoded into a local first: if ReadMesh throws, the slot stays unread and a later call tries
    // again.
    TMesh3DS mesh;
    ReadMesh(FMeshNodes[i], mesh);
    FMeshes[i] = std::move(mesh);
    FMeshRead[i] = true;
  }
  return FMeshes[i];
}

int32_t TFile3DS::MaterialRecordCount() {
  BuildLists();
  return static_cast<int32_t>(FMaterialNodes.size());
}

// Decodes materials in file order only as far as the first match, so the earliest of several equal
// names wins. A malformed material ahead of the match throws, even though another one was asked
// for.
const TMaterial3DS* TFile3DS::FindMaterialRecord(std::string_view name) {
  BuildLists();
  for (size_t i = 0; i < FMaterialNodes.size(); ++i) {
    if (!FMaterialRead[i]) {
      TMaterial3DS material;
      ReadMaterial(FMaterialNodes[i], material);
      FMaterials[i] = std::move(material);
      FMaterialRead[i] = true;
    }
    if (SameTextAscii(FMaterials[i].Name, name)) return &FMaterials[i];
  }
  return nullptr;
}

void TFile3DS::ReadMesh(int32_t node, TMesh3DS& mesh) const {
  int32_t object = -1;
  for (int32_t c = FChunks[static_cast<size_t>(node)].FirstChild; c >= 0;
       c = FChunks[static_cast<size_t>(c)].NextSibling) {
    // The loop goes on after the first 0x4100, because the hidden mark may follow it.
    if (FChunks[static_cast<size_t>(c)].Tag == 0x4100 && object < 0) object = c;
    if (FChunks[static_cast<size_t>(c)].Tag == 0x4010) mesh.IsHidden = true;
  }
  // BuildLists accepts a 0x4100 at any depth, whereas here it has to be a direct child.
  if (object < 0) throw E3DSError(Wrong3DSObjectType);
  {
    TBinaryReader r = DataReader(node);
    mesh.Name = ReadCString(r);
  }
  for (int32_t c = FChunks[static_cast<size_t>(object)].FirstChild; c >= 0;
       c = FChunks[static_cast<size_t>(c)].NextSibling) {
    TBinaryReader r = DataReader(c);
    switch (FChunks[static_cast<size_t>(c)].Tag) {
      case 0x4110:
        mesh.Vertices = r.ReadArray<TPoint3DS>(ReadCount(r, sizeof(TPoint3DS)));
        break;
      case 0x4140:
        mesh.TexVertices = r.ReadArray<TTexVert3DS>(ReadCount(r, sizeof(TTexVert3DS)));
        break;
      case 0x4160:
        for (float& f : mesh.LocMatrix) f = r.ReadSingle();
        break;
      case 0x4120: {
        mesh.Faces = r.ReadArray<TFace3DS>(ReadCount(r, sizeof(TFace3DS)));
        // Groups and smoothing words belong to the face list just read, so a repeated list
        // replaces them rather than adding to them.
        mesh.MatGroups.clear();
        for (int32_t g : Siblings(FindChunk(c, 0x4130))) {
          TBinaryReader gr = DataReader(g);
          TObjMat3DS group;
          group.Name = ReadCString(gr);
          group.FaceIndices = gr.ReadArray<uint16_t>(ReadCount(gr, 2));
          mesh.MatGroups.push_back(std::move(group));
        }
        mesh.SmoothWords.clear();
        for (int32_t s = FChunks[static_cast<size_t>(c)].FirstChild; s >= 0;
             s = FChunks[static_cast<size_t>(s)].NextSibling) {
          if (FChunks[static_cast<size_t>(s)].Tag != 0x4150) continue;
          TBinaryReader sr = DataReader(s);
          // No count is stored, so it follows from the chunk's size: 48 bytes give 12 words, and a
          // remainder under 4 bytes is ignored.
          mesh.SmoothWords = sr.ReadArray<uint32_t>(sr.Remaining() / 4);
          break;
        }
        break;
      }
      default:
        break;
    }
  }
}

// Later lookups overwrite earlier ones, so 0x0012 wins over 0x0010 and that over 0x0011, whatever
// their order in the file. Without any of them the color keeps the value it came with.
void TFile3DS::ReadColor(int32_t node, TColor3DS& color) const {
  const auto bytes = [&](int32_t n) {
    TBinaryReader r = DataReader(n);
    color.R = r.ReadByte() / 255.0f;
    color.G = r.ReadByte() / 255.0f;
    color.B = r.ReadByte() / 255.0f;
  };
  if (int32_t n = FindChunk(node, 0x0011); n >= 0) bytes(n);
  if (int32_t n = FindChunk(node, 0x0010); n >= 0) {
    TBinaryReader r = DataReader(n);
    color.R = r.ReadSingle();
    color.G = r.ReadSingle();
    color.B = r.ReadSingle();
  }
  if (int32_t n = FindChunk(node, 0x0012); n >= 0) bytes(n);
}

// The integer form is scaled, 50 becoming 0.5, while the float form is returned as stored. The
// integer wins when both are present, and 0 stands for neither.
float TFile3DS::ReadPercent(int32_t node) const {
  if (int32_t n = FindChunk(node, 0x0030); n >= 0) {
    TBinaryReader r = DataReader(n);
    return r.ReadInt16() / 100.0f;
  }
  if (int32_t n = FindChunk(node, 0x0031); n >= 0) {
    TBinaryReader r = DataReader(n);
    return r.ReadSingle();
  }
  return 0;
}

void TFile3DS::ReadMap(int32_t node, TMapSet3DS& map) const {
  map.Map.Percent = ReadPercent(node);
  for (int32_t c = FChunks[static_cast<size_t>(node)].FirstChild; c >= 0;
       c = FChunks[static_cast<size_t>(c)].NextSibling) {
    if (FChunks[static_cast<size_t>(c)].Tag != 0xA300) continue;
    TBinaryReader r = DataReader(c);
    map.Map.NameStr = ReadCString(r);
  }
}

void TFile3DS::ReadMaterial(int32_t node, TMaterial3DS& material) const {
  for (int32_t c = FChunks[static_cast<size_t>(node)].FirstChild; c >= 0;
       c = FChunks[static_cast<size_t>(c)].NextSibling) {
    const uint16_t tag = FChunks[static_cast<size_t>(c)].Tag;
    switch (tag) {
      case 0xA000: {
        TBinaryReader r = DataReader(c);
        material.Name = ReadCString(r);
        break;
      }
      case 0xA010:
        ReadColor(c, material.Ambient);
        break;
      case 0xA020:
        ReadColor(c, material.Diffuse);
        break;
      case 0xA030:
        ReadColor(c, material.Specular);
        break;
      case 0xA040:
        material.Shininess = ReadPercent(c);
        break;
      case 0xA041:
        material.ShinStrength = ReadPercent(c);
        break;
      case 0xA050:
        material.Transparency = ReadPercent(c);
        break;
      case 0xA08A:
        // Acts on the value read so far: after a 0xA050 that gave 0.3, the result is -0.3.
        material.Transparency = -material.Transparency;
        break;
      case 0xA200:
        ReadMap(c, material.Texture);
        break;
      case 0xA210:
        ReadMap(c, material.Opacity);
        break;
      case 0xA33D:
        ReadMap(c, material.SelfIllum);
        break;
      default:
        if (!AcceptedInMaterial(tag)) throw E3DSError(Invalid3DSChunkStructure);
        break;
    }
  }
}

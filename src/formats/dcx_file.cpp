/*
 * Reads a DCX model from a stream and turns it into mesh objects, face groups and library
 * materials. TGLDCXVectorFile::LoadFromStream first lets ReadDCX fill a TDCX through TDCXReader,
 * which goes through header, textures, bones and mesh blocks in file order, since the place of
 * each part follows from the counts read before it. It then asks for the texture options, makes
 * the materials and builds one object per head. A read that stops early leaves its reason in the
 * TDCX message, and whatever was read until then is still built.
 */
#include "formats/dcx_file.h"

#include <array>
#include <bit>
#include <exception>

#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/dxt_blocks.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/message_text.h"
#include "formats/format_numbers.h"
#include "formats/reader_host.h"
#include "model/editor_host.h"

namespace {

// Size of the block after the bone records that files of layout version 3 and above carry,
// known only by version, bone count and mesh count.
struct TDCXVersionBlock {
  int32_t Version, Bones, Meshes, Bytes;
};
// Version, bone count and mesh count must all match a row. For example, version 3 with 22 bones
// and 10 meshes skips 244 bytes, while version 3 with 22 bones and 11 meshes is in no row and ends
// the reading.
constexpr std::array<TDCXVersionBlock, 27> kVersionBlocks{{
    {3, 22, 10, 244}, {3, 23, 14, 224}, {3, 27, 10, 256}, {3, 17, 7, 176},  {3, 12, 9, 136},
    {3, 21, 6, 208},  {3, 24, 5, 232},  {3, 39, 9, 352},  {3, 28, 7, 276},  {3, 42, 6, 376},
    {3, 20, 5, 200},  {3, 29, 7, 272},  {3, 37, 9, 336},  {3, 6, 3, 112},   {3, 2, 3, 68},
    {4, 20, 10, 320}, {4, 47, 5, 628},  {4, 1, 1, 84},    {4, 21, 10, 332}, {4, 14, 11, 272},
    {4, 18, 9, 292},  {4, 41, 9, 564},  {4, 45, 9, 628},  {5, 29, 10, 664}, {6, 41, 13, 952},
    {6, 19, 12, 528}, {8, 22, 13, 828},
}};

// Both limits are inclusive and are tested before a head's arrays are allocated. A head above
// either one ends its mesh block, but the next mesh is still read.
constexpr int32_t kMaxHeadVertices = 17000;
constexpr int32_t kMaxHeadIndexBytes = 200000;
constexpr uint16_t kFaceGroupMark = 0xFFFF;

// The end of reading, with what was read so far kept.
struct TStopReading {};

// Moves by a signed distance from the current position, as the file's skips do.
void SeekBy(TBinaryReader& r, int64_t distance) {
  // The distance can be negative: with no bones and no meshes the skip after the bone records is 0
  // * 4 + (0 - 1) * 4, four bytes back.
  r.Seek(r.Position() + distance);
}

// Reads and skips add up to 96 bytes, so the texture records start 96 bytes after the header does.
// Changing the size of one skip moves everything that follows.
void ReadHeader(TBinaryReader& r, TDCXHeader& h) {
  r.Skip(28);  // id, name and two values
  h.BlockCount = r.ReadInt32();
  r.Skip(4);
  h.BoneCount = r.ReadInt32();
  r.Skip(4);
  h.TextureCount = r.ReadInt32();
  r.Skip(4);
  h.Version = r.ReadInt32();
  r.Skip(8);
  h.MeshCount = r.ReadInt32();
  r.Skip(12);
  h.HeadCount = r.ReadInt32();
  r.Skip(4);
  h.Unsupported = r.ReadInt32();
  r.Skip(4);
}

// The size of the version's block after the bones; -1 for a version 3 or above that the table
// does not know.
int64_t VersionBlockBytes(const TDCXHeader& h) {
  if (h.Version >= 3) {
    for (const TDCXVersionBlock& row : kVersionBlocks)
      if (row.Version == h.Version && row.Bones == h.BoneCount && row.Meshes == h.MeshCount)
        return row.Bytes;
    return -1;
  }
  // With 10 bones this gives 10 * 4 + 20 = 60 bytes. Versions below 2 have no such block.
  if (h.Version == 2) return int64_t{h.BoneCount} * 4 + 20;
  return 0;
}

class TDCXReader {
 public:
  // Only references are kept, so the stream, the TDCX and the host must outlive the reader.
  // ReadDCX uses it as a temporary for a single Run.
  TDCXReader(TBinaryReader& r, TDCX& dcx, TEditorHost& host) : R(r), D(dcx), Host(host) {}

  void Run() {
    ReadHeader(R, D.Header);
    const TDCXHeader& h = D.Header;
    if (h.Unsupported != 0) {
      D.Message = "Sorry, files of this kind of DCX layout cannot be read yet.";
      throw TStopReading{};
    }
    ReadTextures();
    // 72 bytes is one bone record: the 32 characters of the name and the 40 skipped bytes.
    R.CheckCount(h.BoneCount, 72);
    D.Bones.resize(static_cast<size_t>(h.BoneCount));
    for (TDCXBone& b : D.Bones) {
      b.Name = std::string(TrimAsciiControl(R.ReadChars(32)));
      R.Skip(40);
    }
    // One record more than the count is skipped: a BlockCount of 3 moves 4 * 24 = 96 bytes. The
    // sums are widened to 64 bits before multiplying, so large counts from the file do not
    // overflow.
    SeekBy(R, (int64_t{h.BlockCount} + 1) * 24);
    // With 10 bones and 4 meshes this is 40 + 12 = 52 bytes.
    SeekBy(R, int64_t{h.BoneCount} * 4 + (int64_t{h.MeshCount} - 1) * 4);
    const int64_t versionBytes = VersionBlockBytes(h);
    if (versionBytes < 0) {
      D.Message += "Error! Unknown file format.";
      throw TStopReading{};
    }
    SeekBy(R, versionBytes);
    ReadMeshes();
  }

 private:
  void ReadTextures() {
    const int32_t count = D.Header.TextureCount;
    R.CheckCount(count, 64);
    D.Textures.resize(static_cast<size_t>(count));
    for (TDCXTexture& t : D.Textures) {
      t.Name = std::string(TrimAsciiControl(R.ReadChars(32)));
      t.Width = R.ReadInt32();
      t.Height = R.ReadInt32();
      t.Format = R.ReadInt32();
      t.DataSize = R.ReadInt32();
      R.Skip(16);
    }
    // The pixel data of all textures follows the last record, so it needs a second pass, in the
    // same order as the records.
    for (TDCXTexture& t : D.Textures) {
      if (t.DataSize < 1) {
        // This and the later textures stay without data.
        Host.Beep();
        break;
      }
      t.Data = R.ReadBytes(t.DataSize);
    }
  }

  void ReadMeshes() {
    const TDCXHeader& h = D.Header;
    // 48 bytes is one mesh record: name 32, skipped 12, data size 4.
    R.CheckCount(h.MeshCount, 48);
    D.Meshes.resize(static_cast<size_t>(h.MeshCount));
    int64_t dataBytes = 0;
    for (TDCXMesh& m : D.Meshes) {
      m.Name = std::string(TrimAsciiControlRight(R.ReadChars(32)));
      R.Skip(12);
      m.DataSize = R.ReadInt32();
      dataBytes += m.DataSize;
    }
    // The blocks lie at the end of the file; what comes before them is skipped in whole words.
    const int64_t gap = R.Size() - R.Position() - dataBytes;
    // Data sizes beyond the end would put the blocks over the headers: the file is cut short.
    if (gap < 0) {
      Note("Error! The meshes' data lies beyond the end of the file.");
      throw TStopReading{};
    }
    // The division rounds down to whole words: a gap of 10 bytes skips 8, and the first block then
    // starts 2 bytes before the file size minus the data sizes.
    SeekBy(R, gap / 4 * 4);
    const int64_t first = R.Position();
    // Blocks may overlap in a damaged file: what all blocks read together never exceeds the
    // file, so no file makes the reader hold more than a few times its own size.
    int64_t budget = R.Size();
    int64_t start = first;
    for (size_t n = 0; n < D.Meshes.size(); ++n) {
      TDCXMesh& m = D.Meshes[n];
      R.Seek(start);
      ReadMeshBlock(m, static_cast<int32_t>(n), budget);
      // The next block is placed by the data size from the record, not by where reading stopped,
      // so a block given up halfway does not shift the ones after it.
      start += m.DataSize;
    }
  }

  // A block holds all its head records first, then for each head its vertices followed by its
  // index words. Since a head's data can only be found by reading through the one before it, a bad
  // head ends the whole block with a return, while a TStopReading ends the file.
  void ReadMeshBlock(TDCXMesh& m, int32_t meshIndex, int64_t& budget) {
    const int64_t blockStart = R.Position();
    const int32_t k = D.Header.HeadCount;
    R.CheckCount(k, 28);
    Spend(budget, int64_t{k} * 28);
    m.Heads.resize(static_cast<size_t>(k));
    for (TFGHead& head : m.Heads) {
      R.Skip(8);
      head.VertexCount = R.ReadInt32();
      head.VertexType = R.ReadInt32();
      R.Skip(8);
      head.IndexBytes = R.ReadInt32();
    }
    for (int32_t j = 0; j < k; ++j) {
      TFGHead& head = m.Heads[static_cast<size_t>(j)];
      if (head.VertexCount < 0 || head.VertexCount > kMaxHeadVertices || head.IndexBytes < 0 ||
          head.IndexBytes > kMaxHeadIndexBytes) {
        Note("Error! Wrong number of meshes");
        return;
      }
      const int64_t vertexPos = R.Position();
      if (head.VertexType >= 1 && head.VertexType <= 7) {
        const int32_t stride = DCXVertexStride(head.VertexType);
        R.CheckCount(head.VertexCount, int64_t{stride} * 4);
        Spend(budget, int64_t{head.VertexCount} * stride * 4);
        // Each vertex gets a row of kDCXVertexWords words whatever its type, and the words its
        // type lacks stay zero. TFGHead::Word can therefore find a vertex without knowing the
        // stride.
        head.Vertices.assign(static_cast<size_t>(head.VertexCount) * kDCXVertexWords, 0);
        for (int32_t v = 0; v < head.VertexCount; ++v)
          R.ReadBuffer(&head.Vertices[static_cast<size_t>(v) * kDCXVertexWords],
                       int64_t{stride} * 4);
      } else if (head.VertexType != 0) {
        Note("Unknown type of vertex " + std::to_string(head.VertexType) +
             "  Mesh:" + std::to_string(meshIndex) + " FGHead:" + std::to_string(j) +
             "  aStreamPos: " + HexNumber(static_cast<uint32_t>(blockStart), 8));
        return;
      }
      const int64_t indexPos = R.Position();
      const int32_t wordCount = head.IndexBytes / 2;
      R.CheckCount(wordCount, 2);
      Spend(budget, int64_t{wordCount} * 2);
      std::vector<uint16_t> words(static_cast<size_t>(wordCount));
      if (wordCount > 0) R.ReadBuffer(words.data(), int64_t{wordCount} * 2);
      // An index list has to open with a group mark, because a strip without a group has no
      // texture. An empty list is fine and gives no face groups.
      if (!words.empty() && words[0] != kFaceGroupMark) {
        Host.ShowMessage("TrigsData[0] <> 65535  Mesh:" + std::to_string(meshIndex) +
                         " FGHead:" + std::to_string(j) +
                         "  StreamPos:" + HexNumber(static_cast<uint32_t>(indexPos)) + " " +
                         HexNumber(static_cast<uint32_t>(vertexPos)));
        return;
      }
      WalkIndexWords(words, head);
    }
  }

  // Face groups from the index words: between strips 0xFFFF opens a group (texture, strip
  // count), any other word opens the group's next strip with that many indices.
  void WalkIndexWords(const std::vector<uint16_t>& words, TFGHead& head) {
    size_t at = 0;
    const auto next = [&]() -> uint16_t {
      if (at >= words.size()) {
        Note("Error! The face data of a mesh ends inside a strip.");
        throw TStopReading{};
      }
      return words[at++];
    };
    TDCXFaceGroup* group = nullptr;
    uint32_t stripCount = 0;
    while (at < words.size()) {
      const uint16_t w = next();
      if (w == kFaceGroupMark) {
        group = &head.FaceGroups.emplace_back();
        group->Texture = next();
        stripCount = next();
        continue;
      }
      // Once the group has its announced strips, a word that is not a mark ends the walk, and the
      // rest of the list is ignored.
      if (!group || group->Strips.size() >= stripCount) return;
      TDCXTriangles& strip = group->Strips.emplace_back();
      strip.Indices.reserve(w);
      // Indices are added one at a time, so when the words run out the strip keeps those already
      // read.
      for (uint16_t i = 0; i < w; ++i) strip.Indices.push_back(next());
    }
  }

  // A line of the message shown after the read.
  void Note(const std::string& line) {
    D.Message += line;
    D.Message += "\r\n";
  }

  // The budget is shared by all blocks and starts at the file size. In a file of 1000 bytes, two
  // blocks that each read 600 leave 400 and then -200, which stops the reading.
  void Spend(int64_t& budget, int64_t bytes) {
    budget -= bytes;
    if (budget < 0) {
      Note("Error! The meshes of the file overlap.");
      throw TStopReading{};
    }
  }

  TBinaryReader& R;
  TDCX& D;
  TEditorHost& Host;
};

}  // namespace

float TFGHead::Word(int32_t vertex, int32_t word) const {
  return std::bit_cast<float>(
      Vertices[static_cast<size_t>(vertex) * kDCXVertexWords + static_cast<size_t>(word)]);
}

// Counted in 32-bit words: type 1 has 7 and type 7 has 19. Even the shortest type thus holds words
// 5 and 6, which AddHead reads as texture coordinates. Other types give 0.
int32_t DCXVertexStride(int32_t vertexType) {
  return vertexType >= 1 && vertexType <= 7 ? 5 + 2 * vertexType : 0;
}

// Returns true only when the reader got to its end. TStopReading is not a std::exception and has
// its own empty handler, because its message was written before the throw; other errors are
// appended, so earlier notes stay.
bool ReadDCX(TBinaryReader& stream, TDCX& dcx, TEditorHost& host) {
  dcx.Message.clear();
  dcx.Meshes.clear();
  try {
    TDCXReader(stream, dcx, host).Run();
    return true;
  } catch (const TStopReading&) {
  } catch (const std::exception& e) {
    dcx.Message +=
        std::string("Error! The DCX file is damaged or cut short: ") + ExceptionText(e) + ".";
  }
  return false;
}

QImage DecodeDCXTexture(const TDCX& dcx, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= dcx.Textures.size()) return {};
  const TDCXTexture& t = dcx.Textures[static_cast<size_t>(index)];
  const int32_t format = t.Format & 0xFFFF;
  // Only the low 16 bits of the format count, and every value other than 5 and 261 is decoded as
  // DXT1.
  const TDxtKind kind = format == 5 || format == 261 ? TDxtKind::Dxt5 : TDxtKind::Dxt1;
  return DecodeDxt(kind, t.Data, t.Width, t.Height);
}

TDCXOptions& DCXOptions() {
  static TDCXOptions options;
  return options;
}

namespace {

// texture.ext with a counter before the extension: skin.tga, 2 gives skin2.tga.
std::string NumberedName(const std::string& name, int32_t counter) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a folder, so the counter goes to the end: a.b/skin with
  // 1 gives a.b/skin1.
  const size_t at =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
  return name.substr(0, at) + std::to_string(counter) + name.substr(at);
}

bool HoldsName(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (SameTextAscii(n, name)) return true;
  return false;
}

// The material name of every texture, in the order face groups index them.
std::vector<std::string> MakeMaterials(const TDCX& dcx, TGLMaterialLibrary& library,
                                       bool inverseOrder) {
  std::vector<std::string> names;
  for (size_t i = 0; i < dcx.Textures.size(); ++i) {
    const std::string& base = dcx.Textures[i].Name;
    std::string name = base;
    // The counter is always put into the base name, so three textures called skin.tga become
    // skin.tga, skin1.tga and skin2.tga. The comparison ignores case.
    for (int32_t counter = 1; HoldsName(names, name); ++counter) name = NumberedName(base, counter);
    if (inverseOrder) {
      // Textures A, B, C end up as C, B, A, so a face group with texture 0 gets the material of C.
      names.insert(names.begin(), name);
    } else {
      names.push_back(name);
    }
    // A material the library already has is used as it is, without decoding the texture. The name
    // is in the list by now, and stays there even if decoding gives no image, so that later
    // texture indices keep their meaning.
    if (library.LibMaterialByName(name)) continue;
    const QImage image = DecodeDCXTexture(dcx, static_cast<int32_t>(i));
    if (!image.isNull()) library.AddTextureMaterial(name, image)->Texture.SetEnabled(true);
  }
  return names;
}

// Every second triangle is turned round to keep one facing along the strip: 0 1 2 3 gives (0, 1,
// 2) and (3, 2, 1). An index past the vertices read becomes 0, and strips of fewer than three
// indices add nothing.
void AddStripTriangles(const TDCXTriangles& strip, int32_t vertexCount, TFGVertexIndexList& g) {
  if (vertexCount < 2) return;
  const auto index = [&](size_t i) {
    const int32_t v = strip.Indices[i];
    return v < vertexCount ? v : 0;
  };
  const size_t n = strip.Indices.size();
  for (size_t i = 0; i + 2 < n; ++i) {
    if (i % 2 == 0) {
      g.AddTriangle(index(i), index(i + 1), index(i + 2));
    } else {
      g.AddTriangle(index(i + 2), index(i + 1), index(i));
    }
  }
}

// names is empty without a material library: the face groups then name no material.
void AddHead(TMeshObject& obj, const TFGHead& head, const std::vector<std::string>& names,
             bool named, int32_t rotation, bool& beeped, TEditorHost& host) {
  const int32_t count = head.VerticesRead();
  obj.Vertices.SetCapacity(count);
  obj.TexCoords.SetCapacity(count);
  for (int32_t v = 0; v < count; ++v) {
    obj.Vertices.Add(head.Word(v, 0), head.Word(v, 1), head.Word(v, 2));
    const float u = head.Word(v, 5), w = head.Word(v, 6);
    if (rotation == 1) {
      obj.TexCoords.Add(u, w, 0);
    } else if (rotation == 2) {
      obj.TexCoords.Add(1 - u, 1 - w, 0);
    } else {
      obj.TexCoords.Add(u, 1 - w, 0);
    }
  }
  TFGVertexIndexList* kept = nullptr;
  bool first = true;
  for (const TDCXFaceGroup& fg : head.FaceGroups) {
    std::string material;
    // The texture number comes from the file and may lie beyond the list. The material name then
    // stays empty, and with a library present the host beeps once for the whole load, as beeped is
    // shared by all heads.
    if (fg.Texture < names.size()) {
      material = names[fg.Texture];
    } else if (named && !beeped) {
      host.Beep();
      beeped = true;
    }
    for (const TDCXTriangles& strip : fg.Strips) {
      // A strip of the material of the group kept just before it joins that group.
      if (!first && kept && kept->MaterialName == material) {
        AddStripTriangles(strip, count, *kept);
        continue;
      }
      first = false;
      kept = obj.FaceGroups.Add<TFGVertexIndexList>();
      kept->Mode = fgmmTriangles;
      kept->MaterialName = material;
      AddStripTriangles(strip, count, *kept);
    }
  }
}

}  // namespace

TVectorFileSideData TGLDCXVectorFile::LoadFromStream(TBinaryReader& stream) {
  TEditorHost& host = ReaderHost();
  TDCX dcx;
  // The result is not needed here: after a failed read the message is shown and the parts already
  // read are built.
  ReadDCX(stream, dcx, host);
  if (!dcx.Message.empty()) host.ShowMessage(dcx.Message);

  TDCXOptions& options = DCXOptions();
  int32_t rotation = options.TextureRotation;
  bool inverse = options.InverseTextureOrder;
  if (host.InputQueryComboAndCheck("DCX options", "Select texture rotation", "0\r\n1\r\n2\r\n",
                                   "Inverse textrue order", rotation, inverse)) {
    // The choice is stored only when the query returns true, and it is kept for later loads
    // because DCXOptions returns one static object. A rotation outside 0 to 2 is stored as 0.
    options.TextureRotation = rotation >= 0 && rotation <= 2 ? rotation : 0;
    options.InverseTextureOrder = inverse;
  }

  TGLBaseMesh& owner = *Owner();
  std::vector<std::string> names;
  if (owner.MaterialLibrary)
    names = MakeMaterials(dcx, *owner.MaterialLibrary, options.InverseTextureOrder);

  bool beeped = false;
  for (const TDCXMesh& mesh : dcx.Meshes) {
    for (size_t j = 0; j < mesh.Heads.size(); ++j) {
      const TFGHead& head = mesh.Heads[j];
      TMeshObject& obj = *owner.MeshObjects.Add<TMeshObject>();
      // Heads are numbered from 1: a mesh named arm with two heads gives arm1 and arm2.
      obj.Name = mesh.Name + std::to_string(j + 1);
      obj.Mode = momFaceGroups;
      // A head without a known vertex type ends its mesh, and the object just added for it stays
      // empty.
      if (head.VertexType < 1 || head.VertexType > 7) break;
      AddHead(obj, head, names, owner.MaterialLibrary != nullptr, options.TextureRotation, beeped,
              host);
    }
  }
  return {};
}

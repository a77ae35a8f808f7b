#include "morph/mdl_import.h"

#include <algorithm>
#include <array>
#include <span>

#include "common/core_routines.h"
#include "common/string_toolkit.h"
#include "common/vector_text_forms.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "model/mesh_merging.h"
#include "morph/morph_records.h"
#include "texture/bitmap_routines.h"

namespace {

// One simple frame: its bounds and packed vertices (x, y, z, normal index) as stored.
struct TQ3Frame {
  // Packed like a vertex: three coordinates and a fourth byte that Decode ignores.
  std::array<uint8_t, 4> Min{}, Max{};
  std::string Name;
  // Four bytes per vertex, not a copy.
  std::span<const uint8_t> Vertices;
};

struct TMdlHeader {
  TAffineVector Scale{}, Translate{}, Eye{};
  int32_t SkinCount = 0, SkinWidth = 0, SkinHeight = 0;
  int32_t VertexCount = 0, TriangleCount = 0, FrameCount = 0;
};

[[noreturn]] void MdlRefuse(const std::string& Text) {
  throw EStreamError(Text);
}

// The message of an entry the file's end cuts short.
std::string WrongSizeText(int64_t Size, int64_t Wanted) {
  return "Wrong size ! Size: " + std::to_string(Size) + " Wanted: " + std::to_string(Wanted);
}

// Three separate initialisers run left to right, which keeps file order; as arguments of one
// function call their order would be unspecified.
TAffineVector ReadVector(TBinaryReader& Stream) {
  const float x = Stream.ReadSingle(), y = Stream.ReadSingle(), z = Stream.ReadSingle();
  return {x, y, z};
}

// A packed vertex decoded and turned into the model's axes.
TAffineVector Decode(const TMdlHeader& H, const uint8_t* Packed) {
  // With scale 0.5 and translation -3, byte 10 becomes 10 * 0.5 - 3 = 2.
  const float x = Packed[0] * H.Scale[0] + H.Translate[0];
  const float y = Packed[1] * H.Scale[1] + H.Translate[1];
  const float z = Packed[2] * H.Scale[2] + H.Translate[2];
  return {-x, z, y};
}

// Reads the simple frame; false (with the message) when its bytes are not all there.
bool ReadSimpleFrame(TBinaryReader& Stream, int64_t VertexBytes, std::vector<TQ3Frame>& Frames,
                     std::vector<std::string>& Messages) {
  // 24 is the two packed bounds (4 + 4) and the 16-byte name. Testing before the frame is added
  // keeps half-read frames out of the list. For 100 vertices with 300 bytes left, the message
  // gives size 276 and wanted 400.
  if (Stream.Remaining() < 24 + VertexBytes) {
    Messages.push_back(WrongSizeText(std::max<int64_t>(Stream.Remaining() - 24, 0), VertexBytes));
    return false;
  }
  TQ3Frame& frame = Frames.emplace_back();
  for (uint8_t& b : frame.Min) b = Stream.ReadByte();
  for (uint8_t& b : frame.Max) b = Stream.ReadByte();
  const std::string field = Stream.ReadChars(16);
  // The name ends at the first NUL; without one, find gives npos and all 16 characters count.
  frame.Name = std::string(TrimAsciiControl(std::string_view(field).substr(0, field.find('\0'))));
  frame.Vertices = Stream.ReadSpan(VertexBytes);
  return true;
}

// The frame entries in file order, the frames of a group in order; a short entry ends them.
std::vector<TQ3Frame> ReadFrames(TBinaryReader& Stream, const TMdlHeader& H,
                                 std::vector<std::string>& Messages) {
  // Widened before multiplying, since a large vertex count times 4 can overflow 32 bits.
  const int64_t vertexBytes = int64_t{H.VertexCount} * 4;
  std::vector<TQ3Frame> frames;
  const auto shortEntry = [&](int64_t wanted) {
    Messages.push_back(WrongSizeText(Stream.Remaining(), wanted));
  };
  for (int32_t e = 0; e < H.FrameCount; ++e) {
    if (Stream.Remaining() < 4) {
      shortEntry(4);
      break;
    }
    // Type 0 is a single frame; any other value is read as a group.
    if (Stream.ReadInt32() == 0) {
      if (!ReadSimpleFrame(Stream, vertexBytes, frames, Messages)) break;
      continue;
    }
    // A group: its count, bounds and intervals (not used), then its simple frames.
    if (Stream.Remaining() < 12) {
      shortEntry(12);
      break;
    }
    const int32_t count = Stream.ReadInt32();
    Stream.Skip(8);
    // Each interval takes four bytes. Dividing the remaining bytes avoids a product that could
    // overflow, and a negative count is reported as 0 wanted.
    if (count < 0 || count > Stream.Remaining() / 4) {
      shortEntry(int64_t{std::max(count, 0)} * 4);
      break;
    }
    Stream.Skip(int64_t{count} * 4);
    bool whole = true;
    // A short frame stops the group and then the outer loop; the group's earlier frames stay in
    // the list.
    for (int32_t k = 0; k < count && whole; ++k)
      whole = ReadSimpleFrame(Stream, vertexBytes, frames, Messages);
    if (!whole) break;
  }
  return frames;
}

}  // namespace

void ReadMDLFile(TBinaryReader& Stream, TMeshAs& Meshes, TMorphCols& Cols,
                 const std::string& FileName, std::string& InfoText, TGLMaterialLibrary& Library,
                 std::vector<std::string>& Messages) {
  // The user is told what the file holds where the signature belongs, however short or odd.
  const std::string Ident = Stream.ReadChars(std::min<int64_t>(Stream.Remaining(), 4));
  if (Ident != "IDPO")
    MdlRefuse("Error! Wrong file signature '" + PrintableBytes(Ident) +
              "'. This is not Quake1 file.");
  // The length test comes first, so the version is read only when its four bytes exist.
  if (Stream.Remaining() < 4 || Stream.ReadInt32() != 6)
    MdlRefuse("Error! Wrong file version '6'.");
  TMdlHeader h;
  h.Scale = ReadVector(Stream);
  h.Translate = ReadVector(Stream);
  Stream.Skip(4);
  h.Eye = ReadVector(Stream);
  h.SkinCount = Stream.ReadInt32();
  h.SkinWidth = Stream.ReadInt32();
  h.SkinHeight = Stream.ReadInt32();
  h.VertexCount = Stream.ReadInt32();
  h.TriangleCount = Stream.ReadInt32();
  h.FrameCount = Stream.ReadInt32();
  Stream.Skip(12);
  // Texture coordinates divide by the skin's size, and triangles need points to name.
  if (h.SkinWidth <= 0 || h.SkinHeight <= 0)
    MdlRefuse("Error! Wrong skin size: " + std::to_string(h.SkinWidth) + " x " +
              std::to_string(h.SkinHeight) + ".");
  // Must precede the casts to size_t below, where a negative count would turn into a huge one.
  if (h.SkinCount < 0 || h.VertexCount < 0 || h.TriangleCount < 0 || h.FrameCount < 0)
    MdlRefuse("Error! The file gives a negative count.");
  if (h.VertexCount == 0 && h.TriangleCount > 0)
    MdlRefuse("Error! The model has " + std::to_string(h.TriangleCount) +
              " triangles and no vertices.");

  // 64-bit product: 65536 x 65536 would already overflow 32 bits.
  const int64_t skinBytes = int64_t{h.SkinWidth} * h.SkinHeight;
  // Per skin its pixels: palette indices, row by row.
  std::vector<std::span<const uint8_t>> skins;
  for (int32_t k = 0; k < h.SkinCount; ++k) {
    const int32_t group = Stream.ReadInt32();
    if (group != 0)
      MdlRefuse("Error! Unkonw file format. Skins group count: " + std::to_string(group));
    Stream.CheckCount(1, skinBytes);
    skins.push_back(Stream.ReadSpan(skinBytes));
  }

  // Three 32-bit fields each: the seam flag, then s and t in skin pixels.
  Stream.CheckCount(h.VertexCount, 12);
  const auto vertexCount = static_cast<size_t>(h.VertexCount);
  std::vector<std::array<int32_t, 3>> texVertices(vertexCount);
  for (auto& v : texVertices)
    for (int32_t& field : v) field = Stream.ReadInt32();
  // Four 32-bit fields each: the front flag (0 for a back triangle), then three vertex indices.
  Stream.CheckCount(h.TriangleCount, 16);
  std::vector<std::array<int32_t, 4>> triangles(static_cast<size_t>(h.TriangleCount));
  for (auto& t : triangles)
    for (int32_t& field : t) field = Stream.ReadInt32();
  std::vector<TQ3Frame> frames = ReadFrames(Stream, h, Messages);

  const std::string fileName = FileNameWithoutFolder(FileName);
  std::string name, extension;
  SplitExtension(fileName, name, extension);
  // A name that is all extension (".mdl") stays whole.
  if (name.empty()) name = fileName;

  // Nothing can fail from here on.
  for (size_t k = 0; k < skins.size(); ++k) {
    const std::string materialName = name + std::to_string(k + 1);
    // An existing material of this name is reused and gets the new picture, so adding the same
    // file twice makes no second set.
    TGLLibMaterial* material = Library.LibMaterialByName(materialName);
    if (!material) material = Library.Add(materialName);
    material->Texture.SetEnabled(true);
    material->Texture.Image = Quake1PalettePicture(skins[k].data(), h.SkinWidth, h.SkinHeight);
  }

  TMeshA mesh;
  // A model that has a mesh of that name already (the same file added twice) gets a numbered one.
  mesh.Name = name;
  if (FindMeshByName(Meshes, name) >= 0) MakeUniqueMeshName(Meshes, name, mesh.Name);
  mesh.Visible = true;
  mesh.MeshType = mtMesh;
  mesh.ProxyInd = -1;
  mesh.Points.resize(vertexCount);
  TTexturPoints& tex = mesh.Textr1[0];
  // The first half holds the coordinates as stored, the second half the shifted ones for back
  // triangles; vertex i owns entries i and vertexCount + i.
  tex.resize(2 * vertexCount);
  const float w = static_cast<float>(h.SkinWidth), hgt = static_cast<float>(h.SkinHeight);
  for (size_t i = 0; i < vertexCount; ++i) {
    const float s = static_cast<float>(texVertices[i][1]);
    // Rows count from the top while V grows upwards; the half aims at the pixel's centre. Row 0 of
    // 200 gives 1 - 0.5 / 200 = 0.9975.
    const float t = 1 - (static_cast<float>(texVertices[i][2]) + 0.5f) / hgt;
    tex[i].U = (s + 0.5f) / w;
    tex[i].V = t;
    // The back half of a seam vertex takes the right half of the skin.
    tex[vertexCount + i].U = (s + w / 2 + 0.5f) / w;
    tex[vertexCount + i].V = t;
  }
  TFaceA& face = mesh.FaceG.emplace_back();
  face.Name = "FaceGroup1";
  face.Visible = true;
  if (!skins.empty()) face.Material = name + "1";
  face.FgTrig.resize(triangles.size());
  // This is -1 without vertices, but then there are no triangles either, so the clamps below never
  // see an inverted range.
  const int32_t last = h.VertexCount - 1;
  for (size_t i = 0; i < triangles.size(); ++i) {
    const auto& t = triangles[i];
    TTrigA& trig = face.FgTrig[i];
    // Exchanging the last two corners makes up for the reflection in Decode. The clamp also
    // protects the texVertices lookup below.
    const std::array<int32_t, 3> corners = {std::clamp(t[1], 0, last), std::clamp(t[3], 0, last),
                                            std::clamp(t[2], 0, last)};
    for (int c = 0; c < 3; ++c) {
      const int32_t p = corners[static_cast<size_t>(c)];
      trig.SetCorner(c, p);
      const bool seam = t[0] == 0 && texVertices[static_cast<size_t>(p)][0] != 0;
      // Only the texture index moves: with 100 vertices, seam vertex 7 of a back triangle uses
      // entry 107 and still position 7.
      trig.TexInd[0][c] = seam ? p + h.VertexCount : p;
    }
  }

  TMorphCol col = NewMorphCol(UniqueMorphColName(Cols, name, 1));
  col.ParentBone = -1;
  mesh.VertexAnim = true;
  // This name ties the mesh to its collection; BuildMorphActor finds member meshes by it.
  mesh.MorphName = col.Name;
  bool placed = false;
  for (const TQ3Frame& frame : frames) {
    const std::string base = StripTrailingDigits(frame.Name);
    // Only the latest animation is compared, ignoring case: stand1, stand2, run1, stand3 make
    // three animations, the last again called "stand".
    if (col.Anims.empty() || !SameTextAscii(col.Anims.back().Name, base)) {
      TMorphAnim& anim = col.Anims.emplace_back();
      anim.Name = base;
      anim.Interval = 100;
      anim.Mode = maLoop;
      // Added together with the collection's animation, because both lists are paired by index.
      mesh.MAnims.emplace_back();
    }
    TMorphAnim& anim = col.Anims.back();
    ++anim.FramesCount;
    anim.Colliders.push_back({Decode(h, frame.Min.data()), Decode(h, frame.Max.data()), {}, 0});
    TMFrame& positions = mesh.MAnims.back().emplace_back(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
      positions[i] = Decode(h, frame.Vertices.data() + 4 * i);
    // The first frame also supplies the mesh's base positions.
    if (!placed && vertexCount > 0) {
      for (size_t i = 0; i < vertexCount; ++i) mesh.Points[i].SetPosition(positions[i]);
      placed = true;
    }
  }
  Cols.push_back(std::move(col));
  Meshes.push_back(std::move(mesh));
  // The eye position is written in file axes, without the turn Decode gives the vertices.
  InfoText += "\r\nAdditional data from md3 file=" + fileName +
              "\r\n  Camera Position=" + FormatVector(h.Eye) + "\r\nend\r\n";
}

void ImportMDLFile(const std::string& FileName, TMeshAs& Meshes, TMorphCols& Cols,
                   std::string& InfoText, TGLMaterialLibrary& Library,
                   std::vector<std::string>& Messages) {
  // Declared before the reader so that it outlives every view taken from it.
  const std::vector<uint8_t> bytes = ReadFileBytes(FileName);
  TBinaryReader stream(bytes);
  ReadMDLFile(stream, Meshes, Cols, FileName, InfoText, Library, Messages);
}

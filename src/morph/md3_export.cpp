/*
 * Writes the meshes connected to one morph collection as an MD3 model, and stores and parses the
 * info text blocks that carry an MD3 file's header name and skins. SaveMD3File lets
 * ChooseMD3Export ask the questions, has ExportMD3 build the bytes in memory and then saves them.
 * ExportMD3 writes header, frame records, tags and surfaces in that order; headers go out with
 * unset offsets and are patched once the data behind them is written. Choices travel as indices,
 * so info text and collections must not change between choosing and writing. Tags and vertices
 * share the frame order of Md3Frames.
 */
#include "morph/md3_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/vector_geometry.h"
#include "model/physics_description.h"
#include "model/smooth_normals.h"
#include "morph/morph_records.h"

namespace {

// Upper case because ParseMD3ExtraData compares it with the upper-cased line; a lower-case letter
// here would never match.
constexpr std::string_view Md3BlockStart = "ADDITIONAL DATA FROM MD3 FILE=";
constexpr int64_t kMd3HeaderBytes = 108;
constexpr int64_t kMd3SurfaceHeaderBytes = 108;
constexpr int32_t kMd3Version = 15;
// The header name: the internal name takes at most this many characters; the mark stands at
// bytes 56..62 of the 64-byte field.
constexpr size_t kMd3InternalNameChars = 54;
constexpr std::string_view Md3Mark = "Vexmo3D";
constexpr size_t kMd3MarkOffset = 56;

// An optional sign and decimal digits only, within 32 bits.
bool Md3ParseInt(std::string_view Text, int32_t& Value) {
  // std::from_chars takes a minus sign but no plus, so one plus is removed by hand.
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  if (Text.empty() || Text.front() == '+') return false;
  const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The end pointer test refuses trailing characters: "12a" converts to 12 but still gives false.
  // Value may have changed by then, so callers use it only after true.
  return r.ec == std::errc() && r.ptr == Text.data() + Text.size();
}

// Model axes to file axes; its own inverse.
TAffineVector Md3Axes(const TAffineVector& V) {
  // (1, 2, 3) becomes (-1, 3, 2), and the same step gives (1, 2, 3) again. The mapping is a
  // rotation, not a mirroring.
  return {-V[0], V[2], V[1]};
}

void Md3WriteVector(TBinaryWriter& Stream, const TAffineVector& V) {
  const TAffineVector f = Md3Axes(V);
  for (float c : f) Stream.WriteSingle(c);
}

// A zero-filled field of Width bytes with at most MaxChars characters of Text.
void Md3WriteName(TBinaryWriter& Stream, std::string_view Text, size_t Width, size_t MaxChars) {
  std::string field(Width, '\0');
  // The callers pass one less than Width (63 of 64, 15 of 16), so the field keeps a terminating
  // zero even when the text is cut.
  const size_t n = std::min(Text.size(), MaxChars);
  std::memcpy(field.data(), Text.data(), n);
  Stream.WriteChars(field);
}

// A coordinate in 1/64 units clamped to Lowest..32767.
int16_t Md3Coordinate(float Value, int32_t Lowest) {
  // Clamped as a double first, so that the rounding never gets a finite value beyond 16 bits. 1.5
  // gives 96; 600 would be 38400 and ends at 32767, so about 512 units either way is the limit.
  const double scaled = std::clamp(64.0 * Value, -32768.0, 32767.0);
  return static_cast<int16_t>(std::clamp(RoundToInt(scaled), Lowest, 32767));
}

// The header values that vary. The offsets count from the header's first byte and stay 0 until
// ExportMD3 knows them.
struct TMd3Header {
  std::string Name;
  int32_t FrameCount = 0, TagCount = 0, SurfaceCount = 0;
  int32_t OfsTags = 0, OfsSurfaces = 0, OfsEnd = 0;
};

void Md3WriteHeader(TBinaryWriter& Stream, const TMd3Header& H) {
  Stream.WriteChars("IDP3");
  Stream.WriteInt32(kMd3Version);
  std::string field(64, '\0');
  // At most 54 name bytes leave bytes 54 and 55 zero, so the name ends before the mark at 56.
  const size_t n = std::min(H.Name.size(), kMd3InternalNameChars);
  std::memcpy(field.data(), H.Name.data(), n);
  std::memcpy(field.data() + kMd3MarkOffset, Md3Mark.data(), Md3Mark.size());
  Stream.WriteChars(field);
  Stream.WriteInt32(0);  // flags
  Stream.WriteInt32(H.FrameCount);
  Stream.WriteInt32(H.TagCount);
  Stream.WriteInt32(H.SurfaceCount);
  Stream.WriteInt32(0);  // skins
  // The frame records follow the header directly, so their offset is the header's size: 4 + 4 + 64
  // bytes and nine 32-bit values make 108.
  Stream.WriteInt32(static_cast<int32_t>(kMd3HeaderBytes));
  Stream.WriteInt32(H.OfsTags);
  Stream.WriteInt32(H.OfsSurfaces);
  Stream.WriteInt32(H.OfsEnd);
}

// The surface's varying values; its offsets count from the surface's own first byte, not from the
// start of the file.
struct TMd3SurfaceHeader {
  std::string Name;
  int32_t FrameCount = 0, ShaderCount = 0, VertexCount = 0, TriangleCount = 0;
  int32_t OfsTriangles = 0, OfsTexCoords = 0, OfsVertices = 0, OfsEnd = 0;
};

void Md3WriteSurfaceHeader(TBinaryWriter& Stream, const TMd3SurfaceHeader& H) {
  Stream.WriteChars("IDP3");
  Md3WriteName(Stream, H.Name, 64, 63);
  Stream.WriteInt32(0);  // flags
  Stream.WriteInt32(H.FrameCount);
  Stream.WriteInt32(H.ShaderCount);
  Stream.WriteInt32(H.VertexCount);
  Stream.WriteInt32(H.TriangleCount);
  Stream.WriteInt32(H.OfsTriangles);
  // The shaders come right behind the surface header, so their offset is constant: 4 + 64 bytes
  // and ten 32-bit values make 108.
  Stream.WriteInt32(static_cast<int32_t>(kMd3SurfaceHeaderBytes));
  Stream.WriteInt32(H.OfsTexCoords);
  Stream.WriteInt32(H.OfsVertices);
  Stream.WriteInt32(H.OfsEnd);
}

// Writes the completed header into a scratch writer and lays its bytes over the first version at
// At. This works because every field has a fixed width, so both versions are equally long.
template <class THeader>
void Md3PatchHeader(TBinaryWriter& Stream, int64_t At, const THeader& H,
                    void (*Write)(TBinaryWriter&, const THeader&)) {
  TBinaryWriter bytes;
  Write(bytes, H);
  Stream.PatchBytes(At, bytes.Data().data(), bytes.Size());
}

// The collection to export: the only one, or the user's pick; -1 after a message or a cancel.
int32_t Md3ChooseCollection(const TMorphCols& Cols, TEditorHost& Host) {
  if (Cols.empty()) {
    Host.ShowError(
        "Error! Morph collection is not exists.\r\nTry to add one collection, one animation, one "
        "frame, and to connect meshes to it.");
    return -1;
  }
  if (Cols.size() == 1) return 0;
  std::string lines;
  // One line per collection in list order, so the picked line number is the collection's index.
  MorphColNamesText(Cols, "\r\n", lines);
  int32_t index = 0;
  if (!Host.InputQueryComboIndex("Morph collection selection", "Select morph collection to save",
                                 lines, index) ||
      index < 0 || static_cast<size_t>(index) >= Cols.size())
    return -1;
  return index;
}

// The extra-data block to write back: null for none; false when the user cancelled.
bool Md3ChooseBlock(const TSkinBlocks& Blocks, TEditorHost& Host, const TSkinBlock*& Chosen) {
  // With no block or a single one there is no question; the single block is taken. Chosen points
  // into Blocks, which must outlive it and stay unchanged.
  Chosen = nullptr;
  if (Blocks.size() == 1) Chosen = &Blocks[0];
  if (Blocks.size() <= 1) return true;
  std::string lines;
  for (const TSkinBlock& block : Blocks) lines += block.FileName + "\r\n";
  lines += "<Dont't save>\r\n";
  int32_t index = 0;
  if (!Host.InputQueryComboIndex("Ex. data selection", "Select data (File->VXMFile info", lines,
                                 index))
    return false;
  // The last line has the index Blocks.size(), so picking it fails this test and leaves Chosen
  // null, which is an answer and not a cancel.
  if (index >= 0 && static_cast<size_t>(index) < Blocks.size())
    Chosen = &Blocks[static_cast<size_t>(index)];
  return true;
}

// The frames a collection's file holds, as (animation, frame) pairs: every frame of every
// animation in order; a collection whose animations hold no frame gives one frame of no
// animation (-1), the meshes' base points, since readers refuse a file without frames.
std::vector<std::pair<int32_t, int32_t>> Md3Frames(const TMorphCol& Col) {
  // Animations of 2 and 1 frames give (0,0), (0,1), (1,0). The size of this list is the header's
  // frame count.
  std::vector<std::pair<int32_t, int32_t>> frames;
  for (size_t a = 0; a < Col.Anims.size(); ++a)
    for (int32_t f = 0; f < Col.Anims[a].FramesCount; ++f)
      frames.emplace_back(static_cast<int32_t>(a), f);
  if (frames.empty()) frames.emplace_back(-1, 0);
  return frames;
}

// The name of the one frame of a collection without frames, as an MD2 file of a mesh without
// vertex animations names its one animation.
constexpr std::string_view Md3BaseFrameName = "Vexmo3D";

// The positions of frame Frame of the mesh's vertex animation Anim, as long as the point list
// (a position the frame lacks is the base point's; an Anim of -1 gives the base points).
void Md3FramePositions(const TMeshA& Mesh, int32_t Anim, int32_t Frame, TMFrame& Positions) {
  const size_t points = Mesh.Points.size();
  Positions.resize(points);
  const TMFrame* frame = nullptr;
  // A collection may have an animation or frame that this mesh lacks; frame then stays null and
  // the base points are used, so the mesh still delivers every frame.
  if (Anim >= 0 && static_cast<size_t>(Anim) < Mesh.MAnims.size() &&
      static_cast<size_t>(Frame) < Mesh.MAnims[static_cast<size_t>(Anim)].size())
    frame = &Mesh.MAnims[static_cast<size_t>(Anim)][static_cast<size_t>(Frame)];
  for (size_t i = 0; i < points; ++i) {
    if (frame && i < frame->size()) {
      Positions[i] = (*frame)[i];
    } else {
      const TPointA& p = Mesh.Points[i];
      Positions[i] = {p.X, p.Y, p.Z};
    }
  }
}

// The surfaces of one member mesh, one per face group, appended to Stream.
void Md3WriteMeshSurfaces(TBinaryWriter& Stream, const TMeshA& Mesh, int32_t MeshIndex,
                          const TMorphCol& Col, int32_t FrameCount, const TSkinBlocks& Blocks,
                          const TTextureFileNameEvent& TextureFileName) {
  const int32_t points = static_cast<int32_t>(Mesh.Points.size());
  const size_t groups = Mesh.FaceG.size();
  // Texture coordinates come from layer 0 alone, matching TexInd[0] below.
  const TTexturPoints& tex = Mesh.Textr1[0];

  // Per face group and point: the position in the group's corner list of the last corner on
  // the point (-1 for points the group does not use), and its texture coordinate.
  std::vector<std::vector<int32_t>> lastCorner(groups);
  // A surface has one coordinate pair per vertex, while corners sharing a point can differ. The
  // last corner on the point wins, for the coordinate as for the normal.
  std::vector<std::vector<std::array<float, 2>>> texCoords(groups);
  for (size_t g = 0; g < groups; ++g) {
    lastCorner[g].assign(static_cast<size_t>(points), -1);
    texCoords[g].assign(static_cast<size_t>(points), {0.0f, 0.0f});
    const std::vector<TTrigA>& trigs = Mesh.FaceG[g].FgTrig;
    for (size_t t = 0; t < trigs.size(); ++t)
      for (int c = 0; c < 3; ++c) {
        const int32_t p = trigs[t].Corner(c);
        // A corner outside the point list is passed over, but 3 * t + c still counts it, so later
        // positions keep matching the group's corner list.
        if (p < 0 || p >= points) continue;
        lastCorner[g][static_cast<size_t>(p)] = static_cast<int32_t>(3 * t) + c;
        const int32_t ti = trigs[t].TexInd[0][c];
        // Without a valid texture index the point keeps what it had: (0, 0), or the pair of an
        // earlier corner.
        if (ti >= 0 && static_cast<size_t>(ti) < tex.size())
          texCoords[g][static_cast<size_t>(p)] = {tex[static_cast<size_t>(ti)].U,
                                                  1 - tex[static_cast<size_t>(ti)].V};
      }
  }

  // The vertices of every face group, frame by frame, each frame with its own smooth normals.
  std::vector<TBinaryWriter> vertices(groups);
  // Three 16-bit coordinates and a 16-bit normal make 8 bytes per vertex. The 64-bit factor keeps
  // the product from overflowing with many points and frames.
  for (TBinaryWriter& w : vertices) w.Reserve(int64_t{8} * points * FrameCount);
  TMFrame positions;
  TSmoothNormalsA normals;
  TCornerNormalsOptions options;
  // The options hold a pointer to positions, which is refilled for each frame; Md3FramePositions
  // must therefore run before CalcCornerNormals.
  options.Frame = &positions;
  // The header's frame count is the sum of the animations' frames: every one is written here
  // (the base points as the one frame of a collection without frames).
  for (const auto& [a, f] : Md3Frames(Col)) {
    Md3FramePositions(Mesh, a, f, positions);
    CalcCornerNormals(normals, Mesh, options);
    // Normals are calculated once per frame for the whole mesh, but the file wants all frames of
    // one surface together. Hence one buffer per face group, filled here and copied out later.
    for (size_t g = 0; g < groups; ++g) {
      TBinaryWriter& w = vertices[g];
      const std::vector<int32_t>& cornerNormals = normals.CornerNormals[g];
      for (int32_t i = 0; i < points; ++i) {
        const TAffineVector& v = positions[static_cast<size_t>(i)];
        // -32768 has no negation in 16 bits.
        w.WriteInt16(static_cast<int16_t>(-Md3Coordinate(v[0], -32767)));
        // Second and third file coordinates are the model's Z and Y, the same exchange as in
        // Md3Axes, done on the 16-bit values.
        w.WriteInt16(Md3Coordinate(v[2], -32768));
        w.WriteInt16(Md3Coordinate(v[1], -32768));
        TAffineVector n{0, 0, 0};
        // Every group writes all points of the mesh, so a point the group does not use has -1 here
        // and keeps the zero normal.
        const int32_t corner = lastCorner[g][static_cast<size_t>(i)];
        if (corner >= 0 && static_cast<size_t>(corner) < cornerNormals.size())
          n = normals.Normals[static_cast<size_t>(cornerNormals[static_cast<size_t>(corner)])];
        w.WriteUInt16(EncodeMD3Normal(Md3Axes(n)));
      }
    }
  }
  for (size_t g = 0; g < groups; ++g) {
    const std::vector<TTrigA>& trigs = Mesh.FaceG[g].FgTrig;
    // All offsets of this surface are measured from here.
    const int64_t start = Stream.Position();
    TMd3SurfaceHeader h;
    h.Name = Mesh.Name;
    h.FrameCount = FrameCount;
    h.VertexCount = points;
    h.TriangleCount = static_cast<int32_t>(trigs.size());
    Md3WriteSurfaceHeader(Stream, h);
    for (const TSkinBlock& block : Blocks)
      for (const TSkinData& entry : block.Entries) {
        // MeshIndex counts in the whole mesh list, not among the collection's members. Each face
        // group of the mesh gets the same entries.
        if (entry.MeshIndex != MeshIndex) continue;
        Md3WriteName(Stream, entry.Name, 64, 63);
        Stream.WriteInt32(entry.ShaderIndex);
        ++h.ShaderCount;
      }
    // No extra data for this mesh: the face group's texture is its skin.
    if (h.ShaderCount == 0 && TextureFileName) {
      // An empty name adds no shader, and the triangles then begin directly at byte 108.
      const std::string skin = TextureFileName(Mesh.FaceG[g].Material);
      if (!skin.empty()) {
        Md3WriteName(Stream, skin, 64, 63);
        Stream.WriteInt32(0);
        h.ShaderCount = 1;
      }
    }
    // Taken only now because the shader list before it varies in length: with two shaders of 68
    // bytes it is 108 + 136 = 244.
    h.OfsTriangles = static_cast<int32_t>(Stream.Position() - start);
    // The axis change keeps the orientation, so exchanging P1 and P2 is what reverses the winding.
    // The indices go out unchanged since the surface holds all points in mesh order.
    for (const TTrigA& t : trigs) {
      Stream.WriteInt32(t.P0);
      Stream.WriteInt32(t.P2);
      Stream.WriteInt32(t.P1);
    }
    h.OfsTexCoords = static_cast<int32_t>(Stream.Position() - start);
    for (const auto& st : texCoords[g]) {
      Stream.WriteSingle(st[0]);
      Stream.WriteSingle(st[1]);
    }
    h.OfsVertices = static_cast<int32_t>(Stream.Position() - start);
    Stream.WriteBytes(vertices[g].Data());
    vertices[g].Clear();
    // Also the distance to the next surface, as surfaces follow each other without a gap.
    h.OfsEnd = static_cast<int32_t>(Stream.Position() - start);
    // Shader count and offsets are known only now; the version written before the data lacked
    // them.
    Md3PatchHeader(Stream, start, h, &Md3WriteSurfaceHeader);
  }
}

}  // namespace

// The layout must stay readable for ParseMD3ExtraData: the two blanks before a key are part of the
// position at which it cuts the skin value.
void AppendMD3ExtraData(std::string& InfoText, const std::string& FileName,
                        const std::string& HeaderFileName,
                        const std::vector<std::string>& ShaderLines) {
  if (ShaderLines.empty() && HeaderFileName.empty()) return;
  // The leading line break puts the block's start on a line of its own even when the info text
  // does not end with one.
  InfoText += "\r\nAdditional data from md3 file=" + FileName + "\r\n";
  if (!HeaderFileName.empty()) InfoText += "  HeaderFileName=" + HeaderFileName + "\r\n";
  for (const std::string& Line : ShaderLines) InfoText += "  Mesh:Shader:Skin=" + Line + "\r\n";
  InfoText += "end\r\n";
}

void ParseMD3ExtraData(TSkinBlocks& Blocks, const std::string& InfoText) {
  Blocks.clear();
  bool inBlock = false;
  for (const std::string& line : TextLines(InfoText)) {
    const std::string trimmed(TrimAsciiControl(line));
    if (!inBlock) {
      const std::string upper = UpperAsciiText(trimmed);
      if (!upper.starts_with(Md3BlockStart)) continue;
      // A last block with neither file name nor entries is reused, so no empty block stays between
      // others.
      if (Blocks.empty() || !Blocks.back().FileName.empty() || !Blocks.back().Entries.empty())
        Blocks.emplace_back();
      // Cut from the upper-cased line: "file=Head.md3" is stored as "HEAD.MD3".
      Blocks.back().FileName = upper.substr(Md3BlockStart.size());
      inBlock = true;
      continue;
    }
    TSkinBlock& block = Blocks.back();
    // Only this line closes a block. Until then a further start line is ignored like any unknown
    // line, and a block without an end runs to the end of the text.
    if (SameTextAscii(trimmed, "end")) {
      inBlock = false;
    } else if (StartsTextAscii(trimmed, "Mesh:Shader:Skin=")) {
      // The key stands after two blanks: its value begins at the line's 20th character.
      const std::string value =
          line.size() > 19 ? std::string(TrimAsciiControl(line.substr(19))) : std::string();
      // The numbers are optional: "2:1:a.tga" gives mesh 2, shader 1; "2:a.tga" gives mesh 2,
      // shader 0; "a.tga" stays whole for mesh 0. In "2:c:/a.tga" the "c" is no number, so the
      // name keeps its drive letter.
      TSkinData entry{0, 0, value};
      const size_t colon = value.find(':');
      int32_t mesh = 0;
      if (colon != std::string::npos && Md3ParseInt(value.substr(0, colon), mesh)) {
        const std::string rest = value.substr(colon + 1);
        const size_t colon2 = rest.find(':');
        int32_t shader = 0;
        if (colon2 != std::string::npos && Md3ParseInt(rest.substr(0, colon2), shader))
          entry = {mesh, shader, rest.substr(colon2 + 1)};
        else
          entry = {mesh, 0, rest};
      }
      block.Entries.push_back(std::move(entry));
    } else if (StartsTextAscii(trimmed, "HeaderFileName=")) {
      block.HeaderFileName = std::string(TrimAsciiControl(
          LowerAsciiText(trimmed.substr(std::string_view("HeaderFileName=").size()))));
    }
  }
  // The same test as at a block's start; a header name alone does not keep the block.
  if (!Blocks.empty() && Blocks.back().FileName.empty() && Blocks.back().Entries.empty())
    Blocks.pop_back();
}

void MorphColNamesText(const TMorphCols& Cols, const std::string& Separator, std::string& Text) {
  Text.clear();
  for (const TMorphCol& col : Cols) Text += col.Name + Separator;
}

// Packs a direction into two bytes: the angle around the Z axis in the high one, the angle from
// the Z axis in the low one. (0, -1, 0) gives -63.75, rounded to -64 and wrapped to 192, and
// 63.75, rounded to 64: 192 * 256 + 64 = 49216.
uint16_t EncodeMD3Normal(const TAffineVector& Normal) {
  constexpr double Steps = 255.0 / (2 * std::numbers::pi);
  // Rounding can push a unit vector's component just past 1, where acos has no result.
  const double z = std::clamp<double>(Normal[2], -1.0, 1.0);
  int32_t azimuth = RoundToInt(std::atan2(double{Normal[1]}, double{Normal[0]}) * Steps) % 256;
  if (azimuth < 0) azimuth += 256;
  // A not-a-number normal (the checked conversion gives its one fallback) stays inside a byte.
  const int32_t inclination = std::clamp(RoundToInt(std::acos(z) * Steps), 0, 255);
  return static_cast<uint16_t>(azimuth * 256 + inclination);
}

// Asks everything the export needs and writes nothing. False means a message was shown or the user
// cancelled; Choice may be partly filled then.
bool ChooseMD3Export(const TMeshAs& Meshes, const TMorphCols& Cols, const std::string& InfoText,
                     TEditorHost& Host, TMD3ExportChoice& Choice) {
  Choice.Collection = Md3ChooseCollection(Cols, Host);
  if (Choice.Collection < 0) return false;
  const TMorphCol& col = Cols[static_cast<size_t>(Choice.Collection)];
  // A file of no surface opens as an empty model.
  if (std::none_of(Meshes.begin(), Meshes.end(), [&col](const TMeshA& Mesh) {
        return !Mesh.FaceG.empty() && SameTextAscii(Mesh.MorphName, col.Name);
      })) {
    Host.ShowError("Error! No mesh with face groups is connected to the morph collection '" +
                   col.Name + "'.\r\nTry to connect meshes to it.");
    return false;
  }
  TSkinBlocks blocks;
  ParseMD3ExtraData(blocks, InfoText);
  const TSkinBlock* chosen = nullptr;
  if (!Md3ChooseBlock(blocks, Host, chosen)) return false;
  // Kept as an index because blocks ends with this function; ExportMD3 parses the same text again
  // and finds the block at the same place.
  Choice.Block = chosen ? static_cast<int32_t>(chosen - blocks.data()) : -1;
  return true;
}

// Collects the names an export of the collection would use, by the rule of Md3WriteMeshSurfaces:
// entries with the mesh's index come first, and materials stand in only for a mesh without any.
// Change both together. An invalid collection gives empty lists.
TMD3SurfaceNames MD3SurfaceNames(const TMeshAs& Meshes, const TMorphCols& Cols,
                                 const std::string& InfoText, int32_t Collection) {
  TMD3SurfaceNames names;
  if (Collection < 0 || static_cast<size_t>(Collection) >= Cols.size()) return names;
  const TMorphCol& col = Cols[static_cast<size_t>(Collection)];
  TSkinBlocks blocks;
  ParseMD3ExtraData(blocks, InfoText);
  for (size_t m = 0; m < Meshes.size(); ++m) {
    const TMeshA& mesh = Meshes[m];
    if (!SameTextAscii(mesh.MorphName, col.Name) || mesh.FaceG.empty()) continue;
    bool named = false;
    for (const TSkinBlock& block : blocks)
      for (const TSkinData& entry : block.Entries)
        if (entry.MeshIndex == static_cast<int32_t>(m)) {
          names.Skins.push_back(entry.Name);
          named = true;
        }
    for (const TFaceA& face : mesh.FaceG) {
      // Every member material is listed here, even where skin entries replace it in the file.
      names.MemberMaterials.push_back(face.Material);
      if (!named) names.Materials.push_back(face.Material);
    }
  }
  return names;
}

bool ExportMD3(TBinaryWriter& Stream, const TMeshAs& Meshes, const TMorphCols& Cols,
               const std::string& FileName, const std::string& InfoText, TEditorHost& Host,
               const TTextureFileNameEvent& TextureFileName,
               const TTextureFileNameEvent& SkinName) {
  TMD3ExportChoice choice;
  // The order of the operands matters: choice is filled by the first call and read by the second.
  return ChooseMD3Export(Meshes, Cols, InfoText, Host, choice) &&
         ExportMD3(Stream, Meshes, Cols, FileName, InfoText, choice, Host, TextureFileName,
                   SkinName);
}

// Writes with choices already made. Both false results come before the first byte is written, so
// Stream is untouched then.
bool ExportMD3(TBinaryWriter& Stream, const TMeshAs& Meshes, const TMorphCols& Cols,
               const std::string& FileName, const std::string& InfoText,
               const TMD3ExportChoice& Choice, TEditorHost& Host,
               const TTextureFileNameEvent& TextureFileName,
               const TTextureFileNameEvent& SkinName) {
  if (Choice.Collection < 0 || static_cast<size_t>(Choice.Collection) >= Cols.size()) return false;
  const TMorphCol& col = Cols[static_cast<size_t>(Choice.Collection)];
  TMd3Header header;
  std::vector<int32_t> members;
  for (size_t m = 0; m < Meshes.size(); ++m)
    if (SameTextAscii(Meshes[m].MorphName, col.Name)) {
      members.push_back(static_cast<int32_t>(m));
      // A member without face groups adds no surface, but its points still count in the bounds of
      // a base frame below.
      header.SurfaceCount += static_cast<int32_t>(Meshes[m].FaceG.size());
    }
  if (header.SurfaceCount == 0) return false;
  TSkinBlocks blocks;
  ParseMD3ExtraData(blocks, InfoText);
  // The names are converted before any surface is written, so the shader fields hold the converted
  // ones.
  if (SkinName)
    for (TSkinBlock& block : blocks)
      for (TSkinData& entry : block.Entries) entry.Name = SkinName(entry.Name);
  const TSkinBlock* chosen = Choice.Block >= 0 && static_cast<size_t>(Choice.Block) < blocks.size()
                                 ? &blocks[static_cast<size_t>(Choice.Block)]
                                 : nullptr;
  if (chosen) {
    header.Name = chosen->HeaderFileName;
  } else {
    header.Name = FileNameWithoutFolder(FileName);
  }
  header.Name.resize(std::min(header.Name.size(), kMd3InternalNameChars));
  const std::vector<std::pair<int32_t, int32_t>> frames = Md3Frames(col);
  header.FrameCount = static_cast<int32_t>(frames.size());
  header.TagCount = std::max(col.BonesCount, 0);
  // Stream may already hold data; the header's offsets count from here.
  const int64_t base = Stream.Position();
  Md3WriteHeader(Stream, header);

  // Frame records: one per frame collider, cut or padded to the frame count.
  struct TMd3FrameRecord {
    TMorphColl Bounds;
    std::string Name;
  };
  std::vector<TMd3FrameRecord> records;
  for (const TMorphAnim& anim : col.Anims) {
    const std::string name(TrimAsciiControl(anim.Name));
    // Appended in animation order, as Md3Frames does, so record i belongs to frame i when each
    // animation has one collider per frame.
    for (const TMorphColl& collider : anim.Colliders) records.push_back({collider, name});
  }
  if (frames.front().first < 0) {
    // The one frame of base points: the box and sphere around them.
    records.assign(1, {{}, std::string(Md3BaseFrameName)});
    TMorphColl& bounds = records[0].Bounds;
    bool first = true;
    for (int32_t m : members)
      for (const TPointA& p : Meshes[static_cast<size_t>(m)].Points) {
        const TAffineVector v{p.X, p.Y, p.Z};
        for (size_t i = 0; i < 3; ++i) {
          // The first point sets both corners. Starting from the initial values instead could pull
          // the box out to a place where no point lies.
          bounds.BoxMin[i] = first ? v[i] : std::min(bounds.BoxMin[i], v[i]);
          bounds.BoxMax[i] = first ? v[i] : std::max(bounds.BoxMax[i], v[i]);
        }
        // The distance is measured from the origin, not from the box's centre: a point (3, 4, 0)
        // needs a radius of 5.
        bounds.Radius = std::max(bounds.Radius, VectorLength(v));
        first = false;
      }
  }
  if (records.size() != static_cast<size_t>(header.FrameCount)) {
    Host.Beep();
    Host.ShowError("Error! Length(Colliders1) <> MD3Header1.numFrames");
    // The export goes on after the message; with the record count forced to the header's, the
    // records fill exactly the space the frame count announces.
    records.resize(static_cast<size_t>(header.FrameCount));
  }
  for (const TMd3FrameRecord& r : records) {
    Md3WriteVector(Stream, r.Bounds.BoxMin);
    Md3WriteVector(Stream, r.Bounds.BoxMax);
    Md3WriteVector(Stream, r.Bounds.Position);
    Stream.WriteSingle(r.Bounds.Radius);
    Md3WriteName(Stream, r.Name, 16, 15);
  }

  // Tags: per frame one per bone. The rotation R becomes C R C (C the axis conversion): rows 1
  // and 2 exchanged, each row converted, row 0 negated.
  header.OfsTags = static_cast<int32_t>(Stream.Position() - base);
  if (header.TagCount > 0)
    for (const auto& [a, f] : frames)
      for (int32_t b = 0; b < header.TagCount; ++b) {
        // The pair (-1, 0) of a collection without frames has no animation, so the bones get the
        // identity matrix, as does a bone or frame missing from the lists.
        const TMorphAnim* anim = a >= 0 ? &col.Anims[static_cast<size_t>(a)] : nullptr;
        const size_t bone = static_cast<size_t>(b), frame = static_cast<size_t>(f);
        const TMatrix& m = anim && bone < anim->Bones.size() && frame < anim->Bones[bone].size()
                               ? anim->Bones[bone][frame]
                               : IdentityHmgMatrix;
        Md3WriteName(Stream, bone < col.BonesNames.size() ? col.BonesNames[bone].Name : "", 64, 63);
        Md3WriteVector(Stream, {m[3][0], m[3][1], m[3][2]});
        // Identity as a check: (1, 0, 0) converts to (-1, 0, 0) and is negated back; row 2, (0, 0,
        // 1), becomes (0, 1, 0) and row 1 becomes (0, 0, 1), so the file has the identity too.
        const TAffineVector row0 = Md3Axes({m[0][0], m[0][1], m[0][2]});
        for (float c : row0) Stream.WriteSingle(-c);
        Md3WriteVector(Stream, {m[2][0], m[2][1], m[2][2]});
        Md3WriteVector(Stream, {m[1][0], m[1][1], m[1][2]});
      }

  header.OfsSurfaces = static_cast<int32_t>(Stream.Position() - base);
  // The order of members is the surface order, the same ascending mesh order in which
  // MD3SurfaceNames lists its names.
  for (int32_t m : members)
    Md3WriteMeshSurfaces(Stream, Meshes[static_cast<size_t>(m)], m, col, header.FrameCount, blocks,
                         TextureFileName);
  header.OfsEnd = static_cast<int32_t>(Stream.Position() - base);
  // Only now are all three offsets known; until this call the header in Stream has zeros there.
  Md3PatchHeader(Stream, base, header, &Md3WriteHeader);
  return true;
}

// RequireMeshes makes an empty mesh list fail silently. Without it the export fails as well, but
// through ChooseMD3Export with its questions and messages.
bool SaveMD3File(const std::string& FileName, const TMeshAs& Meshes, const TMorphCols& Cols,
                 bool RequireMeshes, const std::string& InfoText, TEditorHost& Host,
                 const TTextureFileNameEvent& TextureFileName,
                 const TTextureFileNameEvent& SkinName) {
  if (RequireMeshes && Meshes.empty()) return false;
  // Every question is answered and the whole file built before the old file is touched.
  TBinaryWriter bytes;
  if (!ExportMD3(bytes, Meshes, Cols, FileName, InfoText, Host, TextureFileName, SkinName))
    return false;
  bytes.SaveToFile(FileName);
  return true;
}

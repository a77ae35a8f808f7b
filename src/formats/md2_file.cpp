/*
 * Reads MD2 models into a mesh holder and writes an actor back out as MD2. Reading goes in two
 * stages: TFileMD2 decodes and checks the bytes, then TGLMD2VectorFile turns the result into a
 * morphable mesh with one morph target per frame, a material for the first named skin and, when
 * the holder is an actor, its animations. Writing plans the frames and their extents first, then
 * emits the blocks behind a blank header that is filled in last. The two directions mirror each
 * other in axis order, winding, the sign of T and the frame name's number, so a change to one of
 * these needs the same change on the other side.
 */
#include "formats/md2_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"
#include "formats/format_numbers.h"
#include "formats/obj_file.h"

namespace {

// Two leading 4-byte words and fifteen 32-bit fields: 8 + 15 * 4 = 68.
constexpr int64_t kMd2HeaderBytes = 68;
// Three scales and three translations as floats take 24 bytes and the name 16; the packed
// vertices, 4 bytes apiece, follow.
constexpr int64_t kMd2FrameHeaderBytes = 40;
// The slot width serves both directions: the reader steps by it and the writer cuts longer names
// to it.
constexpr int32_t kMd2SkinSlotBytes = 64;
// Indices are written as signed 16-bit values.
constexpr int32_t kMd2MaxIndexCount = 32767;
// Turns an extent into the scale stored in a frame, so that byte 255 stands for the far end of the
// extent.
constexpr float kMd2OneBy255 = 0.003921569f;

// The struct is not copied to or from the file as raw memory. The reader's pointer list and the
// writer's value list both name the fields by hand, and the two lists must keep the same order.
struct TMD2Header {
  int32_t SkinWidth = 0, SkinHeight = 0, FrameSize = 0, NumSkins = 0, NumVertices = 0,
          NumTexCoords = 0, NumTriangles = 0, NumGlCommands = 0, NumFrames = 0, OfsSkins = 0,
          OfsTexCoords = 0, OfsTriangles = 0, OfsFrames = 0, OfsGlCommands = 0, OfsEnd = 0;
};

// Does not return, so the code after a failed check can rely on the value it tested.
[[noreturn]] void Md2Refuse(const std::string& Text) {
  throw EStreamError("MD2: " + Text);
}

// Takes an unsigned char so that bytes from 128 up count as letters; as a signed char they would
// be negative and be trimmed.
bool Md2IsTrimmed(unsigned char c) {
  return c <= ' ';
}

// A fixed-width name up to its first zero byte, without blanks and control characters around it.
std::string Md2FieldName(std::span<const uint8_t> Field) {
  // The bound on n matters for a name that fills its field and has no closing zero: it is taken in
  // full width.
  size_t n = 0;
  while (n < Field.size() && Field[n] != 0) ++n;
  // For the bytes " ab " and a zero, n starts at 4, a moves to 1 and n back to 3, which gives
  // "ab". A field of blanks ends with a equal to n and gives an empty string.
  size_t a = 0;
  while (a < n && Md2IsTrimmed(Field[a])) ++a;
  while (n > a && Md2IsTrimmed(Field[n - 1])) --n;
  return std::string(reinterpret_cast<const char*>(Field.data()) + a, n - a);
}

// An offset of 0 means that the block starts where the one before it ended, so the reader stays
// where it is.
void Md2SeekIfSet(TBinaryReader& Stream, int32_t Offset) {
  if (Offset != 0) Stream.Seek(Offset);
}

// Fills the digits from the right, four bits at a time, so the highest digit comes first and short
// values keep their zeros: 31 gives "0000001F".
std::string Md2HexWord(uint32_t Word) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, Word >>= 4) s[static_cast<size_t>(i)] = Digits[Word & 15];
  return s;
}

// The texture folders for the time of a skin's load.
class TMd2TexturePaths {
 public:
  // FSaved takes its copy in the initializer list, before the body overwrites the paths. The given
  // folders go in front of the library's own, which stay as a fallback.
  TMd2TexturePaths(TGLMaterialLibrary& Library, const std::string& Paths)
      : FLibrary(Library), FSaved(Library.TexturePaths) {
    Library.TexturePaths = Paths + ";" + FSaved;
  }
  // Runs also when loading the image throws, so the library does not keep the folders of one
  // model.
  ~TMd2TexturePaths() { FLibrary.TexturePaths = FSaved; }
  TMd2TexturePaths(const TMd2TexturePaths&) = delete;
  TMd2TexturePaths& operator=(const TMd2TexturePaths&) = delete;

 private:
  // Held by reference: the library must outlive this object.
  TGLMaterialLibrary& FLibrary;
  std::string FSaved;
};

std::string Md2Fixed5(float Value) {
  std::string s;
  AppendFixedNumber(s, Value, 5);
  return s;
}

// Stops at one character, so the root folder "/" stays as it is instead of becoming an empty path.
std::string Md2WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// Per vertex the sum of the unit normals of the triangles using it, made unit.
void Md2TriangleNormals(const TAffineVectorList& Vertices, const TIntegerList& Indices,
                        TAffineVectorList& Normals) {
  Normals.Data.assign(Vertices.Data.size(), TAffineVector{0, 0, 0});
  const int32_t n = Vertices.Count();
  for (int32_t c = 0; c + 2 < Indices.Count(); c += 3) {
    const int32_t a = Indices[c], b = Indices[c + 1], d = Indices[c + 2];
    // The reader has checked its indices against the vertex count, but the writer checks them
    // against the mesh and then calls this with a morph target, whose own list may be shorter.
    // Such triangles are left out.
    if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
    const TAffineVector normal = CalcPlaneNormal(Vertices[a], Vertices[b], Vertices[d]);
    // Unit normals are added with equal weight, so a large triangle does not count for more than a
    // small one.
    for (int32_t v : {a, b, d}) CombineVector(Normals[v], normal, 1.0f);
  }
  for (TAffineVector& v : Normals) NormalizeVector(v);
}

}  // namespace

// Takes the frame number off a frame's name: two characters when the last but one is a digit,
// otherwise one. "run12" and "run1" both give "run". The last character is dropped without being
// looked at, and a name of one character gives an empty string.
std::string MD2AnimationName(const std::string& FrameName) {
  if (FrameName.size() >= 2 && FrameName[FrameName.size() - 2] >= '0' &&
      FrameName[FrameName.size() - 2] <= '9')
    return FrameName.substr(0, FrameName.size() - 2);
  return FrameName.empty() ? FrameName : FrameName.substr(0, FrameName.size() - 1);
}

// Leaves the skins and drawing commands alone; LoadFromStream empties those right where it fills
// them.
void TFileMD2::Clear() {
  FrameCount = VertexCount = TriangleCount = 0;
  Triangles.clear();
  Frames.clear();
}

// Decodes the blocks in the order skins, texture coordinates, triangles, frames, drawing commands.
// The triangles need the vertex and texture coordinate counts and the raw coordinates, so the
// header and the coordinates must come first. Counts are checked before storage is sized by them.
void TFileMD2::LoadFromStream(TBinaryReader& Stream) {
  Clear();
  // Offsets in the header count from the model's first byte, so the model gets a reader of its own
  // whose position 0 is where Stream stands now.
  TBinaryReader file(Stream.Rest());
  // The caller's reader is moved to its end before decoding, since the seeks below act on the
  // inner reader.
  Stream.Seek(Stream.Size());
  file.Skip(8);  // identifier and version are not examined
  TMD2Header h;
  int32_t* fields[] = {&h.SkinWidth,   &h.SkinHeight,    &h.FrameSize,    &h.NumSkins,
                       &h.NumVertices, &h.NumTexCoords,  &h.NumTriangles, &h.NumGlCommands,
                       &h.NumFrames,   &h.OfsSkins,      &h.OfsTexCoords, &h.OfsTriangles,
                       &h.OfsFrames,   &h.OfsGlCommands, &h.OfsEnd};
  // The order of the pointers above is the order of the fields in the file.
  for (int32_t* f : fields) *f = file.ReadInt32();
  // Negative counts must be stopped here: the casts to size_t below would turn them into huge
  // sizes.
  if (h.NumSkins < 0 || h.NumVertices < 0 || h.NumTexCoords < 0 || h.NumTriangles < 0 ||
      h.NumFrames < 0 || h.NumGlCommands < 0)
    Md2Refuse("the header gives a negative count.");
  // Every texture coordinate is divided by the skin's size.
  if (h.SkinWidth <= 0 || h.SkinHeight <= 0)
    Md2Refuse("the skin size " + std::to_string(h.SkinWidth) + " x " +
              std::to_string(h.SkinHeight) + " is not valid.");
  // Computed in 64 bits so that a large vertex count cannot overflow: 100 vertices need 40 + 400 =
  // 440 bytes. A larger frame size is accepted. Without frames the size is not used and so not
  // tested.
  if (h.NumFrames > 0 &&
      static_cast<int64_t>(h.FrameSize) < kMd2FrameHeaderBytes + 4 * int64_t{h.NumVertices})
    Md2Refuse("the frame size " + std::to_string(h.FrameSize) + " cannot hold " +
              std::to_string(h.NumVertices) + " vertices.");
  FrameCount = h.NumFrames;
  VertexCount = h.NumVertices;
  TriangleCount = h.NumTriangles;

  // Skins.
  Md2SeekIfSet(file, h.OfsSkins);
  file.CheckCount(h.NumSkins, kMd2SkinSlotBytes);
  Skins.clear();
  for (int32_t i = 0; i < h.NumSkins; ++i) {
    std::string name = Md2FieldName(file.ReadSpan(kMd2SkinSlotBytes));
    // Empty slots are dropped, so a position in Skins may be lower than the slot's number, and
    // Skins[0] is the first skin that has a name.
    if (!name.empty()) Skins.push_back(std::move(name));
  }

  // Texture coordinates, then the triangles right behind them.
  Md2SeekIfSet(file, h.OfsTexCoords);
  file.CheckCount(h.NumTexCoords, 4);
  // Kept as stored until the triangles are read; only there do they become coordinates per corner,
  // divided by the skin's size.
  std::vector<std::pair<int16_t, int16_t>> st(static_cast<size_t>(h.NumTexCoords));
  for (auto& p : st) {
    p.first = file.ReadInt16();
    p.second = file.ReadInt16();
  }
  // Three vertex and three texture coordinate indices of 2 bytes make 12 bytes per triangle.
  file.CheckCount(h.NumTriangles, 12);
  Triangles.resize(static_cast<size_t>(h.NumTriangles));
  const float w = static_cast<float>(h.SkinWidth), hh = static_cast<float>(h.SkinHeight);
  for (TMD2TriangleRec& t : Triangles) {
    int16_t v[3], c[3];
    for (int16_t& x : v) x = file.ReadInt16();
    for (int16_t& x : c) x = file.ReadInt16();
    for (int k = 0; k < 3; ++k) {
      // The file's winding is the reverse of the engine's.
      const int j = 2 - k;
      // Must come before st is indexed below. It also lets later code use the triangles' vertex
      // indices on the frames without a test, as each frame gets NumVertices vertices.
      if (v[j] < 0 || v[j] >= h.NumVertices || c[j] < 0 || c[j] >= h.NumTexCoords)
        Md2Refuse("a triangle names a vertex or texture coordinate the file does not have.");
      // Vertex and texture coordinate are both taken from corner j, which keeps them paired: file
      // corners 4, 5, 6 are stored as 6, 5, 4, each with its own coordinate.
      t.VertexIndices[static_cast<size_t>(k)] = v[j];
      // A stored 128 on a skin 256 wide gives 0.5.
      t.S[static_cast<size_t>(k)] = static_cast<float>(st[static_cast<size_t>(c[j])].first) / w;
      t.T[static_cast<size_t>(k)] = static_cast<float>(st[static_cast<size_t>(c[j])].second) / hh;
    }
  }

  // Frames.
  Md2SeekIfSet(file, h.OfsFrames);
  // FrameSize was validated only for files that have frames, so it is used only for those.
  if (h.NumFrames > 0) file.CheckCount(h.NumFrames, h.FrameSize);
  Frames.resize(static_cast<size_t>(h.NumFrames));
  for (int32_t f = 0; f < h.NumFrames; ++f) {
    // A reader of exactly one frame: bytes behind the packed vertices are passed over and the next
    // frame still starts in the right place.
    TBinaryReader frame = file.SubReader(h.FrameSize);
    float scale[3], translate[3];
    for (float& x : scale) x = frame.ReadSingle();
    for (float& x : translate) x = frame.ReadSingle();
    const std::string name = Md2FieldName(frame.ReadSpan(16));
    const std::string animation = MD2AnimationName(name);
    // Records the frame at which an animation name first appears, ignoring ASCII case. Frames
    // named run1, run2, jump1 give (run, 0) and (jump, 2). A name that comes back later adds no
    // second entry. Where an animation ends is worked out by the caller from the next entry's
    // start.
    if (std::none_of(AnimationNames.begin(), AnimationNames.end(),
                     [&](const auto& a) { return SameTextAscii(a.first, animation); }))
      AnimationNames.emplace_back(animation, f);
    const std::span<const uint8_t> packed = frame.ReadSpan(4 * int64_t{h.NumVertices});
    std::vector<TAffineVector>& out = Frames[static_cast<size_t>(f)];
    out.resize(static_cast<size_t>(h.NumVertices));
    for (size_t i = 0; i < out.size(); ++i) {
      // The fourth byte of a packed vertex, its normal's number, is not used; the caller computes
      // normals from the triangles.
      const float X = packed[4 * i], Y = packed[4 * i + 1], Z = packed[4 * i + 2];
      // A byte 10 with scale 0.5 and translation -2 decodes to 3. The file's x is then negated and
      // its y and z change places. Together these two steps are a rotation; doing just one of them
      // would mirror the model.
      out[i] = {-(X * scale[0] + translate[0]), Z * scale[2] + translate[2],
                Y * scale[1] + translate[1]};
    }
  }

  // Drawing commands.
  Md2SeekIfSet(file, h.OfsGlCommands);
  const int64_t glStart = file.Position();
  // NumGlCommands counts 32-bit words, not commands.
  const int64_t glBytes = 4 * int64_t{h.NumGlCommands};
  GlCommands.clear();
  while (file.Position() - glStart < glBytes) {
    TGlVerts& command = GlCommands.emplace_back();
    command.Count = file.ReadInt32();
    // The sign of the count stays in Count and its magnitude gives the number of vertices.
    // Widening first matters for the lowest 32-bit value, whose magnitude does not fit in 32 bits.
    const int64_t n = std::abs(int64_t{command.Count});
    file.CheckCount(n, 12);
    command.Verts.resize(static_cast<size_t>(n));
    for (TGlVert& v : command.Verts) {
      v.S = file.ReadSingle();
      v.T = file.ReadSingle();
      v.Index = file.ReadInt32();
    }
    // The zero that ends the list has already been added, so it stays in GlCommands as a last
    // entry without vertices.
    if (command.Count == 0) break;
  }
  // Goes back over the same block, this time as plain words for the text form.
  file.Seek(glStart);
  GLCommandsText.clear();
  if (h.NumGlCommands > 0) {
    file.CheckCount(h.NumGlCommands, 4);
    std::vector<uint32_t> words(static_cast<size_t>(h.NumGlCommands));
    for (uint32_t& x : words) x = file.ReadUInt32();
    // A block of nothing but zero words leaves the text empty.
    if (std::any_of(words.begin(), words.end(), [](uint32_t x) { return x != 0; })) {
      GLCommandsText.reserve(words.size() * 10);
      for (size_t i = 0; i < words.size(); ++i) {
        // Four words to a line, and each line begins with its own break and indent, so the text
        // starts with a line break. The space after a word is left out only behind the very last
        // one.
        if (i % 4 == 0) GLCommandsText += "\r\n    ";
        GLCommandsText += Md2HexWord(words[i]);
        if (i + 1 < words.size()) GLCommandsText += ' ';
      }
    }
  }
}

// An entry's position is the number written into a vertex's fourth byte, so the order must not
// change. The table is built on the first call and later calls return the same one.
const std::array<TAffineVector, 162>& MD2NormalTable() {
  static const std::array<TAffineVector, 162> Table = {{
      {-0.525731f, 0.000000f, 0.850651f},   {-0.442863f, 0.238856f, 0.864188f},
      {-0.295242f, 0.000000f, 0.955423f},   {-0.309017f, 0.500000f, 0.809017f},
      {-0.162460f, 0.262866f, 0.951056f},   {0.000000f, 0.000000f, 1.000000f},
      {0.000000f, 0.850651f, 0.525731f},    {-0.147621f, 0.716567f, 0.681718f},
      {0.147621f, 0.716567f, 0.681718f},    {0.000000f, 0.525731f, 0.850651f},
      {0.309017f, 0.500000f, 0.809017f},    {0.525731f, 0.000000f, 0.850651f},
      {0.295242f, 0.000000f, 0.955423f},    {0.442863f, 0.238856f, 0.864188f},
      {0.162460f, 0.262866f, 0.951056f},    {-0.681718f, 0.147621f, 0.716567f},
      {-0.809017f, 0.309017f, 0.500000f},   {-0.587785f, 0.425325f, 0.688191f},
      {-0.850651f, 0.525731f, 0.000000f},   {-0.864188f, 0.442863f, 0.238856f},
      {-0.716567f, 0.681718f, 0.147621f},   {-0.688191f, 0.587785f, 0.425325f},
      {-0.500000f, 0.809017f, 0.309017f},   {-0.238856f, 0.864188f, 0.442863f},
      {-0.425325f, 0.688191f, 0.587785f},   {-0.716567f, 0.681718f, -0.147621f},
      {-0.500000f, 0.809017f, -0.309017f},  {-0.525731f, 0.850651f, 0.000000f},
      {0.000000f, 0.850651f, -0.525731f},   {-0.238856f, 0.864188f, -0.442863f},
      {0.000000f, 0.955423f, -0.295242f},   {-0.262866f, 0.951056f, -0.162460f},
      {0.000000f, 1.000000f, 0.000000f},    {0.000000f, 0.955423f, 0.295242f},
      {-0.262866f, 0.951056f, 0.162460f},   {0.238856f, 0.864188f, 0.442863f},
      {0.262866f, 0.951056f, 0.162460f},    {0.500000f, 0.809017f, 0.309017f},
      {0.238856f, 0.864188f, -0.442863f},   {0.262866f, 0.951056f, -0.162460f},
      {0.500000f, 0.809017f, -0.309017f},   {0.850651f, 0.525731f, 0.000000f},
      {0.716567f, 0.681718f, 0.147621f},    {0.716567f, 0.681718f, -0.147621f},
      {0.525731f, 0.850651f, 0.000000f},    {0.425325f, 0.688191f, 0.587785f},
      {0.864188f, 0.442863f, 0.238856f},    {0.688191f, 0.587785f, 0.425325f},
      {0.809017f, 0.309017f, 0.500000f},    {0.681718f, 0.147621f, 0.716567f},
      {0.587785f, 0.425325f, 0.688191f},    {0.955423f, 0.295242f, 0.000000f},
      {1.000000f, 0.000000f, 0.000000f},    {0.951056f, 0.162460f, 0.262866f},
      {0.850651f, -0.525731f, 0.000000f},   {0.955423f, -0.295242f, 0.000000f},
      {0.864188f, -0.442863f, 0.238856f},   {0.951056f, -0.162460f, 0.262866f},
      {0.809017f, -0.309017f, 0.500000f},   {0.681718f, -0.147621f, 0.716567f},
      {0.850651f, 0.000000f, 0.525731f},    {0.864188f, 0.442863f, -0.238856f},
      {0.809017f, 0.309017f, -0.500000f},   {0.951056f, 0.162460f, -0.262866f},
      {0.525731f, 0.000000f, -0.850651f},   {0.681718f, 0.147621f, -0.716567f},
      {0.681718f, -0.147621f, -0.716567f},  {0.850651f, 0.000000f, -0.525731f},
      {0.809017f, -0.309017f, -0.500000f},  {0.864188f, -0.442863f, -0.238856f},
      {0.951056f, -0.162460f, -0.262866f},  {0.147621f, 0.716567f, -0.681718f},
      {0.309017f, 0.500000f, -0.809017f},   {0.425325f, 0.688191f, -0.587785f},
      {0.442863f, 0.238856f, -0.864188f},   {0.587785f, 0.425325f, -0.688191f},
      {0.688191f, 0.587785f, -0.425325f},   {-0.147621f, 0.716567f, -0.681718f},
      {-0.309017f, 0.500000f, -0.809017f},  {0.000000f, 0.525731f, -0.850651f},
      {-0.525731f, 0.000000f, -0.850651f},  {-0.442863f, 0.238856f, -0.864188f},
      {-0.295242f, 0.000000f, -0.955423f},  {-0.162460f, 0.262866f, -0.951056f},
      {0.000000f, 0.000000f, -1.000000f},   {0.295242f, 0.000000f, -0.955423f},
      {0.162460f, 0.262866f, -0.951056f},   {-0.442863f, -0.238856f, -0.864188f},
      {-0.309017f, -0.500000f, -0.809017f}, {-0.162460f, -0.262866f, -0.951056f},
      {0.000000f, -0.850651f, -0.525731f},  {-0.147621f, -0.716567f, -0.681718f},
      {0.147621f, -0.716567f, -0.681718f},  {0.000000f, -0.525731f, -0.850651f},
      {0.309017f, -0.500000f, -0.809017f},  {0.442863f, -0.238856f, -0.864188f},
      {0.162460f, -0.262866f, -0.951056f},  {0.238856f, -0.864188f, -0.442863f},
      {0.500000f, -0.809017f, -0.309017f},  {0.425325f, -0.688191f, -0.587785f},
      {0.716567f, -0.681718f, -0.147621f},  {0.688191f, -0.587785f, -0.425325f},
      {0.587785f, -0.425325f, -0.688191f},  {0.000000f, -0.955423f, -0.295242f},
      {0.000000f, -1.000000f, 0.000000f},   {0.262866f, -0.951056f, -0.162460f},
      {0.000000f, -0.850651f, 0.525731f},   {0.000000f, -0.955423f, 0.295242f},
      {0.238856f, -0.864188f, 0.442863f},   {0.262866f, -0.951056f, 0.162460f},
      {0.500000f, -0.809017f, 0.309017f},   {0.716567f, -0.681718f, 0.147621f},
      {0.525731f, -0.850651f, 0.000000f},   {-0.238856f, -0.864188f, -0.442863f},
      {-0.500000f, -0.809017f, -0.309017f}, {-0.262866f, -0.951056f, -0.162460f},
      {-0.850651f, -0.525731f, 0.000000f},  {-0.716567f, -0.681718f, -0.147621f},
      {-0.716567f, -0.681718f, 0.147621f},  {-0.525731f, -0.850651f, 0.000000f},
      {-0.500000f, -0.809017f, 0.309017f},  {-0.238856f, -0.864188f, 0.442863f},
      {-0.262866f, -0.951056f, 0.162460f},  {-0.864188f, -0.442863f, 0.238856f},
      {-0.809017f, -0.309017f, 0.500000f},  {-0.688191f, -0.587785f, 0.425325f},
      {-0.681718f, -0.147621f, 0.716567f},  {-0.442863f, -0.238856f, 0.864188f},
      {-0.587785f, -0.425325f, 0.688191f},  {-0.309017f, -0.500000f, 0.809017f},
      {-0.147621f, -0.716567f, 0.681718f},  {-0.425325f, -0.688191f, 0.587785f},
      {-0.162460f, -0.262866f, 0.951056f},  {0.442863f, -0.238856f, 0.864188f},
      {0.162460f, -0.262866f, 0.951056f},   {0.309017f, -0.500000f, 0.809017f},
      {0.147621f, -0.716567f, 0.681718f},   {0.000000f, -0.525731f, 0.850651f},
      {0.425325f, -0.688191f, 0.587785f},   {0.587785f, -0.425325f, 0.688191f},
      {0.688191f, -0.587785f, 0.425325f},   {-0.955423f, 0.295242f, 0.000000f},
      {-0.951056f, 0.162460f, 0.262866f},   {-1.000000f, 0.000000f, 0.000000f},
      {-0.850651f, 0.000000f, 0.525731f},   {-0.955423f, -0.295242f, 0.000000f},
      {-0.951056f, -0.162460f, 0.262866f},  {-0.864188f, 0.442863f, -0.238856f},
      {-0.951056f, 0.162460f, -0.262866f},  {-0.809017f, 0.309017f, -0.500000f},
      {-0.864188f, -0.442863f, -0.238856f}, {-0.951056f, -0.162460f, -0.262866f},
      {-0.809017f, -0.309017f, -0.500000f}, {-0.681718f, 0.147621f, -0.716567f},
      {-0.681718f, -0.147621f, -0.716567f}, {-0.850651f, 0.000000f, -0.525731f},
      {-0.688191f, 0.587785f, -0.425325f},  {-0.587785f, 0.425325f, -0.688191f},
      {-0.425325f, 0.688191f, -0.587785f},  {-0.425325f, -0.688191f, -0.587785f},
      {-0.587785f, -0.425325f, -0.688191f}, {-0.688191f, -0.587785f, -0.425325f},
  }};
  return Table;
}

namespace {

// The squared distance; a root would not change which entry is nearest. Both walks below use this
// function, so they compare identically rounded values.
float NormalDistance(const TAffineVector& V, float X, float Y, float Z) {
  const float dx = V[0] - X, dy = V[1] - Y, dz = V[2] - Z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Returns the position in MD2NormalTable of the entry nearest to V, the lowest position when
// several are equally near. V need not have unit length.
int32_t NearestMD2Normal(const TAffineVector& V) {
  const auto& table = MD2NormalTable();
  if (!std::isfinite(V[0]) || !std::isfinite(V[1]) || !std::isfinite(V[2])) {
    // Distances that are not numbers: the plain walk, whose answer stays the first entry.
    int32_t best = 0;
    // With a NaN the comparison below is false for each entry, so entry 0 stays. The sorted walk
    // could not serve here: its index would keep its starting value, which lies outside the table.
    float bestDistance = NormalDistance(V, table[0][0], table[0][1], table[0][2]);
    for (size_t i = 1; i < table.size(); ++i) {
      const float d = NormalDistance(V, table[i][0], table[i][1], table[i][2]);
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int32_t>(i);
      }
    }
    return best;
  }
  // A writer asks once per vertex and frame: the table sorted by x is walked outwards from V's
  // x until the x distance alone passes the best distance found. The distances are the plain
  // walk's, and of equal ones the lowest index wins, so the answer is the same.
  struct TEntry {
    float X, Y, Z;
    // The entry's position in MD2NormalTable, which sorting would otherwise lose.
    int32_t Index;
  };
  // Sorted once, on the first call that gets here, and shared by later calls.
  static const std::array<TEntry, 162> sorted = [&table] {
    std::array<TEntry, 162> e{};
    for (size_t i = 0; i < table.size(); ++i)
      e[i] = {table[i][0], table[i][1], table[i][2], static_cast<int32_t>(i)};
    std::sort(e.begin(), e.end(), [](const TEntry& a, const TEntry& b) {
      return a.X < b.X || (a.X == b.X && a.Index < b.Index);
    });
    return e;
  }();
  // Infinity together with the highest index lets the first entry weighed win even when V is so
  // large that its squared distances overflow to infinity. The tie rule then leads to entry 0, as
  // in the plain walk.
  float bestDistance = std::numeric_limits<float>::infinity();
  int32_t best = std::numeric_limits<int32_t>::max();
  // Whether entry k may still be nearest; when so, it is weighed.
  const auto weigh = [&](const TEntry& n) {
    // A false result closes the side being walked: the entries beyond are at least as far away in
    // x. The test is strict, so an entry that could still tie is weighed for its lower index.
    const float dx = V[0] - n.X;
    // A sum of squares is never below one of its terms, also when rounded.
    if (dx * dx > bestDistance) return false;
    const float d = NormalDistance(V, n.X, n.Y, n.Z);
    if (d < bestDistance || (d == bestDistance && n.Index < best)) {
      bestDistance = d;
      best = n.Index;
    }
    return true;
  };
  // The first entry whose x is not below V's; it equals the table's size when V lies beyond the
  // largest x.
  size_t up =
      static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), V[0],
                                           [](const TEntry& e, float x) { return e.X < x; }) -
                          sorted.begin());
  // One past the next entry on the lower side, so that side reads sorted[down - 1] and is finished
  // at 0.
  size_t down = up;
  bool upOpen = up<sorted.size(), downOpen = down> 0;
  // Takes one step on each side in turn, so that a near entry on either side soon shortens both
  // walks. For V = (0, 0, 1) the exact entry gives distance 0; after that only entries with x
  // equal to 0 pass the test, and both sides close at the first other x.
  while (upOpen || downOpen) {
    if (upOpen) upOpen = weigh(sorted[up]) && ++up < sorted.size();
    if (downOpen) downOpen = weigh(sorted[down - 1]) && --down > 0;
  }
  return best;
}

// Builds the mesh from the decoded file. The face group must be filled before the frames, because
// each frame's normals are computed from the group's vertex indices.
TVectorFileSideData TGLMD2VectorFile::LoadFromStream(TBinaryReader& Stream) {
  TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("MD2: no holder to read into.");
  TFileMD2 md2;
  md2.LoadFromStream(Stream);

  auto* mesh = owner->MeshObjects.Add<TMorphableMeshObject>();
  mesh->Mode = momFaceGroups;
  auto* group = mesh->FaceGroups.Add<TFGIndexTexCoordList>();
  group->VertexIndices.SetCapacity(3 * md2.TriangleCount);
  // T changes its sign here, and SaveToStream changes it back.
  for (const TMD2TriangleRec& t : md2.Triangles)
    for (size_t k = 0; k < 3; ++k) group->Add(t.VertexIndices[k], t.S[k], -t.T[k]);

  TGLMaterialLibrary* library = owner->MaterialLibrary;
  // Only the first named skin becomes a material; the full list goes back in the side data.
  if (library && !md2.Skins.empty() && !md2.Skins[0].empty()) {
    // The skin's folders are kept only as far as they stay below the model's folder.
    const std::string skin = SafeSideFileName(md2.Skins[0]);
    // "skins/red.pcx" gives the name "red.pcx" and the folder "skins".
    const size_t slash = skin.find_last_of('/');
    const std::string name = slash == std::string::npos ? skin : skin.substr(slash + 1);
    const std::string skinFolder =
        slash == std::string::npos ? std::string() : skin.substr(0, slash);
    std::string modelFolder = Md2WithoutTrailingSlash(FileFolderOf(ResourceName));
    // Without the dot, a model with no folder and a skin in "skins" would be searched for in
    // "/skins", at the root.
    if (modelFolder.empty()) modelFolder = ".";
    if (!name.empty()) {
      // A material that already has this name is used as it stands, without loading an image
      // again.
      if (!library->LibMaterialByName(name)) {
        // Lives until the end of this block, so it covers LoadTexture below. The search order is
        // the skin's folder, the model's folder, then the library's own folders.
        const TMd2TexturePaths paths(
            *library, (skinFolder.empty() ? modelFolder : modelFolder + "/" + skinFolder) + ";" +
                          modelFolder);
        TGLLibMaterial* material = library->Add(name);
        material->Texture.SetEnabled(true);
        library->LoadTexture(*material, name);
      }
      group->MaterialName = name;
    }
  }

  for (int32_t f = 0; f < md2.FrameCount; ++f) {
    TMeshMorphTarget* target = mesh->MorphTargets.Add("Frame" + std::to_string(f));
    // Moves the vertices out of md2, whose frame is not needed afterwards.
    target->Vertices.Data = std::move(md2.Frames[static_cast<size_t>(f)]);
    Md2TriangleNormals(target->Vertices, group->VertexIndices, target->Normals);
  }
  if (auto* actor = dynamic_cast<TGLActor*>(owner)) {
    actor->Animations.Clear();
    for (size_t i = 0; i < md2.AnimationNames.size(); ++i) {
      TActorAnimation* animation = actor->Animations.Add(md2.AnimationNames[i].first);
      animation->Reference = aarMorph;
      // An animation runs up to the frame before the next one starts, and the last one to the end
      // of the file. With (run, 0), (jump, 2) and 5 frames, run covers 0 to 1 and jump 2 to 4.
      const int32_t last = i + 1 < md2.AnimationNames.size() ? md2.AnimationNames[i + 1].second - 1
                                                             : md2.FrameCount - 1;
      animation->SetEndFrame(last);
      animation->SetStartFrame(md2.AnimationNames[i].second);
    }
  }
  // The frames went into the morph targets, so the mesh itself still has to take on a shape: that
  // of frame 0.
  if (!mesh->MorphTargets.Empty()) mesh->MorphTo(0);

  TVectorFileSideData side;
  side.MD2GLCommandsText = md2.GLCommandsText;
  side.MD2Skins = md2.Skins;
  return side;
}

// Writes the first face group of the actor's first mesh object. This method's own refusals come
// before the first write, so a refused mesh leaves the stream as it was. Values that do not fit
// are clamped and counted in ClampedValues, and frames left out are reported in Messages.
void TGLMD2VectorFile::SaveToStream(TBinaryWriter& Stream) {
  Messages.clear();
  ClampedValues = 0;
  const auto* actor = dynamic_cast<const TGLActor*>(Owner());
  if (!actor) throw EInvalidVectorFile("Error! That is not an actor.");
  if (actor->MeshObjects.Empty()) throw EInvalidVectorFile("Error! Mesh count = 0.");
  const auto* mesh = dynamic_cast<const TMorphableMeshObject*>(actor->MeshObjects[0]);
  if (!mesh) throw EInvalidVectorFile("Error! The first mesh object has no morph targets.");
  if (mesh->FaceGroups.Empty()) throw EInvalidVectorFile("Error! FaceGroups count = 0.");
  const auto* group = dynamic_cast<const TFGVertexNormalTexIndexList*>(mesh->FaceGroups[0]);
  if (!group) throw EInvalidVectorFile("Error! FaceGroup[0] is not TFGVertexNormalTexIndexList.");
  const int32_t vertexCount = mesh->Vertices.Count();
  const int32_t texCount = mesh->TexCoords.Count();
  if (vertexCount > kMd2MaxIndexCount || texCount > kMd2MaxIndexCount)
    throw EInvalidVectorFile(
        "Error! An MD2 file holds at most " + std::to_string(kMd2MaxIndexCount) +
        " vertices and texture coordinates; the mesh has " + std::to_string(vertexCount) + " and " +
        std::to_string(texCount) + ".");
  // Indices left over after the last full triangle are not written: 7 indices give 2 triangles.
  const int32_t triangleCount = group->VertexIndices.Count() / 3;
  for (int32_t c = 0; c < triangleCount * 3; ++c) {
    const int32_t v = group->VertexIndices[c], t = group->TexCoordIndexAt(c);
    if (v < 0 || v >= vertexCount || t < 0 || (texCount > 0 ? t >= texCount : t != 0))
      throw EInvalidVectorFile(
          "Error! A triangle names a vertex or texture coordinate the mesh "
          "does not have.");
  }
  // A reference, not a copy: the trimming of the skins further down changes SaveData itself.
  TMD2WriterInputs& data = SaveData;
  // Room for at least one vertex, so the smallest frame takes 44 bytes.
  const int64_t frameSize = kMd2FrameHeaderBytes + 4 * int64_t{std::max(vertexCount, 1)};

  // Which animation each frame is written under; frames outside every animation are left out.
  struct TFramePlan {
    // Target is a position in MorphTargets, Animation one in the actor's animations, and
    // InAnimation the frame's distance from that animation's start, from 0.
    int32_t Target, Animation, InAnimation;
  };
  std::vector<TFramePlan> plan;
  for (int32_t f = 0; f < mesh->MorphTargets.Count(); ++f) {
    int32_t found = -1;
    for (int32_t a = 0; a < actor->Animations.Count(); ++a) {
      const TActorAnimation* an = actor->Animations[a];
      // The first matching animation wins, so a frame that lies in two overlapping ranges is
      // written once.
      if (an->Reference == aarMorph && f >= an->StartFrame() && f <= an->EndFrame()) {
        found = a;
        break;
      }
    }
    if (found < 0) {
      Messages.push_back("Error! Frame " + std::to_string(f) + "is not in animation and ignored.");
      continue;
    }
    plan.push_back({f, found, f - actor->Animations[found]->StartFrame()});
  }
  // Readers refuse a file of no frame: nothing is written rather than such a file.
  if (plan.empty())
    throw EInvalidVectorFile("Error! Frame count = 0. An MD2 file holds at least one frame.");
  // The animation's name and the frame's number in it, as the name field holds it: with a
  // closing zero, so longer names lose their end.
  const auto frameName = [actor](const TFramePlan& p) {
    // Numbers start at 1 and have at least two digits, so the first frame of "run" becomes
    // "run01", from which MD2AnimationName gets "run" back.
    std::string number = std::to_string(p.InAnimation + 1);
    if (number.size() < 2) number = "0" + number;
    return (actor->Animations[p.Animation]->Name + number).substr(0, 15);
  };
  // Each frame's corner and extent, in the file's sign of x: the frame stores them as floats, so
  // a frame wider than the float range (points near both ends of it) cannot be written.
  struct TFrameBox {
    TAffineVector Min, Max, Range;
  };
  std::vector<TFrameBox> boxes;
  boxes.reserve(plan.size());
  for (const TFramePlan& p : plan) {
    const TAffineVectorList& verts = mesh->MorphTargets[p.Target].Vertices;
    TAffineVector mn{1e7f, 1e7f, 1e7f}, mx{-1e7f, -1e7f, -1e7f};
    for (const TAffineVector& v : verts) {
      // The box is measured with x already negated, because the lower bound of -x is not the
      // negated lower bound of x.
      const TAffineVector q{-v[0], v[1], v[2]};
      for (size_t i = 0; i < 3; ++i) {
        if (q[i] < mn[i]) mn[i] = q[i];
        if (q[i] > mx[i]) mx[i] = q[i];
      }
    }
    // Without points the starting bounds would remain, with the minimum above the maximum.
    if (verts.Empty()) mn = mx = TAffineVector{0, 0, 0};
    TAffineVector range{mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]};
    // A flat axis would lead to a division by zero when the points are packed. With an extent of 1
    // its points pack to 0, which reads back as the minimum, their exact value.
    for (float& r : range)
      if (r == 0) r = 1.0f;
    if (!AllFinite(mn.data(), mn.size()) || !AllFinite(range.data(), range.size()))
      throw EInvalidVectorFile(
          NotFiniteNumberText("The extent of the frame '" + frameName(p) + "'"));
    boxes.push_back({mn, mx, range});
  }

  // The stream may already hold data, so offsets are taken relative to this position.
  const int64_t base = Stream.Position();
  Stream.Reserve(base + kMd2HeaderBytes + 64 * 32 + 4 * int64_t{texCount} +
                 12 * int64_t{triangleCount} + frameSize * static_cast<int64_t>(plan.size()) +
                 1024);
  // Holds the header's place: block offsets and the command count are known only after the blocks
  // are written.
  Stream.WriteBuffer(std::string(kMd2HeaderBytes, '\0').data(), kMd2HeaderBytes);
  TMD2Header h;
  // The texture coordinates below are scaled by this same 512, and a reader divides by it again:
  // 0.25 is stored as 128 and read as 128 / 512 = 0.25. The two must change together.
  h.SkinWidth = h.SkinHeight = 512;
  h.FrameSize = static_cast<int32_t>(frameSize);
  h.NumVertices = vertexCount;
  h.NumTexCoords = texCount;
  h.NumTriangles = triangleCount;
  h.NumFrames = static_cast<int32_t>(plan.size());

  // Skins.
  h.OfsSkins = static_cast<int32_t>(Stream.Position() - base);
  if (data.MD2Skins.size() > kMD2MaxSkins) data.MD2Skins.resize(kMD2MaxSkins);
  if (data.MD2Skins.empty() && !data.MD2DefaultSkin.empty())
    data.MD2Skins.push_back(data.MD2DefaultSkin);
  for (std::string& skin : data.MD2Skins) {
    // A name cut to 64 bytes fills its slot with no closing zero, which Md2FieldName accepts.
    // Shorter names are followed by the slot's zeros.
    if (skin.size() > kMd2SkinSlotBytes) skin.resize(kMd2SkinSlotBytes);
    char slot[kMd2SkinSlotBytes] = {};
    std::memcpy(slot, skin.data(), skin.size());
    Stream.WriteBuffer(slot, kMd2SkinSlotBytes);
  }
  h.NumSkins = static_cast<int32_t>(data.MD2Skins.size());

  // A coordinate of 100 would be 51200; it is stored as 32767 and counted.
  const auto clamp16 = [this](int32_t v) {
    if (v < -32768 || v > 32767) {
      ++ClampedValues;
      return static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
    return static_cast<int16_t>(v);
  };
  // Texture coordinates.
  h.OfsTexCoords = static_cast<int32_t>(Stream.Position() - base);
  for (const TAffineVector& uv : mesh->TexCoords) {
    Stream.WriteInt16(clamp16(RoundToInt(static_cast<long double>(uv[0]) * 512)));
    Stream.WriteInt16(clamp16(RoundToInt(-static_cast<long double>(uv[1]) * 512)));
  }
  // Triangles, in the file's winding.
  h.OfsTriangles = static_cast<int32_t>(Stream.Position() - base);
  for (int32_t k = 0; k < triangleCount; ++k) {
    // Corners go out last to first, undoing the reversal done on reading. The texture coordinate
    // loop below must use the same order to keep the pairs. The casts lose nothing, as the counts
    // were limited above.
    for (int32_t j = 2; j >= 0; --j)
      Stream.WriteInt16(static_cast<int16_t>(group->VertexIndices[3 * k + j]));
    for (int32_t j = 2; j >= 0; --j)
      Stream.WriteInt16(static_cast<int16_t>(group->TexCoordIndexAt(3 * k + j)));
  }

  // The corner that stands for each vertex (its first), for the normals.
  std::vector<int32_t> cornerOf(static_cast<size_t>(vertexCount), -1);
  // Runs backwards so that a vertex's lowest corner is stored last and stays. Vertices that no
  // triangle uses keep -1.
  for (int32_t c = triangleCount * 3 - 1; c >= 0; --c)
    cornerOf[static_cast<size_t>(group->VertexIndices[c])] = c;

  h.OfsFrames = static_cast<int32_t>(Stream.Position() - base);
  // Set by the first clamped point of the whole file, so one message is written however many
  // points are counted.
  bool reported = false;
  std::vector<uint8_t> packed;
  TAffineVectorList ownNormals;
  for (size_t n = 0; n < plan.size(); ++n) {
    const TFramePlan& p = plan[n];
    const TMeshMorphTarget& target = mesh->MorphTargets[p.Target];
    const TAffineVectorList& verts = target.Vertices;
    const TAffineVector &mn = boxes[n].Min, &mx = boxes[n].Max, &range = boxes[n].Range;
    // Scales, and the minimums after them, go out as x, z, y, the file's axis order. An extent of
    // 51 gives a scale of about 0.2, so that byte 255 reaches 51 again.
    Stream.WriteSingle(range[0] * kMd2OneBy255);
    Stream.WriteSingle(range[2] * kMd2OneBy255);
    Stream.WriteSingle(range[1] * kMd2OneBy255);
    Stream.WriteSingle(mn[0]);
    Stream.WriteSingle(mn[2]);
    Stream.WriteSingle(mn[1]);
    const std::string name = frameName(p);
    char field[16] = {};
    // The name has at most 15 characters, so the field keeps a closing zero.
    std::memcpy(field, name.data(), name.size());
    Stream.WriteBuffer(field, 16);

    // Normals of the frame: the prepared ones when there are, else the target's own shape.
    const TSmoothNormalsA* prepared = nullptr;
    // Prepared normals are looked up by animation and by frame within it; when either position is
    // missing, the frame falls back to normals from its own triangles.
    if (p.Animation < static_cast<int32_t>(data.MD2Normals.size()) &&
        p.InAnimation <
            static_cast<int32_t>(data.MD2Normals[static_cast<size_t>(p.Animation)].size()))
      prepared =
          &data.MD2Normals[static_cast<size_t>(p.Animation)][static_cast<size_t>(p.InAnimation)];
    std::vector<const std::vector<int32_t>*> cornerLists;
    if (prepared)
      for (const auto& list : prepared->CornerNormals) cornerLists.push_back(&list);
    else
      Md2TriangleNormals(verts, group->VertexIndices, ownNormals);
    // Treats the corner lists as one long list by taking off the size of each list passed: with
    // lists of 3 and 6, corner 4 is entry 1 of the second. False means that the corner lies beyond
    // the lists or that its index names no prepared normal.
    const auto preparedNormal = [&](int32_t corner, TAffineVector& n) {
      for (const auto* list : cornerLists) {
        if (corner < static_cast<int32_t>(list->size())) {
          const int32_t i = (*list)[static_cast<size_t>(corner)];
          if (i < 0 || i >= static_cast<int32_t>(prepared->Normals.size())) return false;
          n = prepared->Normals[static_cast<size_t>(i)];
          return true;
        }
        corner -= static_cast<int32_t>(list->size());
      }
      return false;
    };

    packed.assign(static_cast<size_t>(std::max(verts.Count(), 1)) * 4, 0);
    // Extent and minimum in the file's axis order, matching the order of own below.
    const float div[3] = {range[0], range[2], range[1]};
    const float lo[3] = {mn[0], mn[2], mn[1]};
    for (int32_t i = 0; i < verts.Count(); ++i) {
      const TAffineVector v = verts[i];
      const float own[3] = {-v[0], v[2], v[1]};
      for (int b = 0; b < 3; ++b) {
        // The inverse of the reader's decoding: with minimum -2 and extent 51, a coordinate of 3
        // gives 5 * 255 / 51 = 25, and 25 * 0.2 - 2 is 3 again.
        const int32_t value = RoundToInt((static_cast<long double>(own[b]) - lo[b]) * 255 / div[b]);
        int32_t byte = value;
        if (value < 0 || value > 255) {
          byte = value < 0 ? 0 : 255;
          ++ClampedValues;
          if (!reported) {
            reported = true;
            // Axis b in the file is x, z, y of the mesh. The value is shown with the mesh's own
            // sign of x, while the bounds in the text have x negated.
            const float coordinate = b == 0 ? v[0] : b == 1 ? v[2] : v[1];
            std::string text = "Error frames points " + std::to_string(b + 1) +
                               ". Ind: " + std::to_string(i) + " Value:" + std::to_string(value) +
                               "\r\n" + Md2Fixed5(coordinate) + "\r\nMax1: " + Md2Fixed5(mx[0]) +
                               " " + Md2Fixed5(mx[1]) + " " + Md2Fixed5(mx[2]) +
                               "\r\nMin1: " + Md2Fixed5(mn[0]) + " " + Md2Fixed5(mn[1]) + " " +
                               Md2Fixed5(mn[2]) + "\r\nScale1: " + Md2Fixed5(range[0]) + " " +
                               Md2Fixed5(range[1]) + " " + Md2Fixed5(range[2]);
            Messages.push_back(std::move(text));
          }
        }
        packed[4 * static_cast<size_t>(i) + static_cast<size_t>(b)] = static_cast<uint8_t>(byte);
      }
      TAffineVector normal{0, 0, 0};
      // A morph target may have more vertices than the mesh; those count as used by no triangle.
      const int32_t corner = i < vertexCount ? cornerOf[static_cast<size_t>(i)] : -1;
      if (corner >= 0) {
        if (prepared) {
          if (!preparedNormal(corner, normal)) normal = {0, 0, 0};
        } else if (i < ownNormals.Count()) {
          normal = ownNormals[i];
        }
        // A used vertex without a direction, such as one on degenerate triangles, gets (1, 0, 0),
        // which is an entry of the table.
        if (normal == TAffineVector{0, 0, 0}) normal = {1, 0, 0};
      }
      // The table has 162 entries, so the position fits in a byte.
      packed[4 * static_cast<size_t>(i) + 3] = static_cast<uint8_t>(NearestMD2Normal(normal));
    }
    // Every frame has the header's size, whatever its own vertex count.
    packed.resize(static_cast<size_t>(frameSize - kMd2FrameHeaderBytes), 0);
    Stream.WriteBytes(packed);
  }

  // Drawing commands and the closing zero.
  h.OfsGlCommands = static_cast<int32_t>(Stream.Position() - base);
  for (const TGlVerts& command : data.MD2GlCommands) {
    Stream.WriteInt32(command.Count);
    for (const TGlVert& v : command.Verts) {
      Stream.WriteSingle(v.S);
      Stream.WriteSingle(v.T);
      Stream.WriteInt32(v.Index);
    }
  }
  // Written even when there are no commands, so a reader finds a count of 0 at which to stop.
  Stream.WriteInt32(0);
  // Counts words, the closing zero included: one command with 3 vertices gives 1 + 3 * 3 + 1 = 11.
  h.NumGlCommands = static_cast<int32_t>((Stream.Position() - base - h.OfsGlCommands) / 4);
  h.OfsEnd = static_cast<int32_t>(Stream.Position() - base);

  // Built apart from the stream and exactly as long as the blank written at the start: 4 + 4 + 15
  // * 4 = 68 bytes.
  TBinaryWriter header;
  header.WriteChars("IDP2");
  header.WriteInt32(8);
  // Must keep the order in which TFileMD2::LoadFromStream reads the fields.
  for (int32_t v : {h.SkinWidth, h.SkinHeight, h.FrameSize, h.NumSkins, h.NumVertices,
                    h.NumTexCoords, h.NumTriangles, h.NumGlCommands, h.NumFrames, h.OfsSkins,
                    h.OfsTexCoords, h.OfsTriangles, h.OfsFrames, h.OfsGlCommands, h.OfsEnd})
    header.WriteInt32(v);
  Stream.PatchBytes(base, header.Data().data(), kMd2HeaderBytes);
}

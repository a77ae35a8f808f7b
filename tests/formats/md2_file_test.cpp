// The MD2 parser, reader and writer: animation names, skins and drawing commands, the
// writer's header, frames, names and normals, refused files, and the writer-parser round trip.

#include "formats/md2_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "format_test_support.h"

namespace {

using formattest::ModelsDir;
using formattest::TActorHolder;

// A hand-made MD2: one triangle over three vertices and three texture coordinates, frames named
// as given, optional skins and drawing-command words.
std::vector<uint8_t> MakeMd2(const std::vector<std::string>& FrameNames,
                             const std::vector<std::string>& Skins = {},
                             const std::vector<int32_t>& GlWords = {}, int32_t SkinWidth = 4,
                             int16_t Corner2 = 2) {
  // The blocks follow each other without gaps, so each offset is the previous one plus its block's
  // size. The header takes 68 bytes: the magic and 16 integers. A frame takes 24 bytes of scale
  // and translation, 16 of name and 4 per vertex, 52 in all. With one frame and no skins, the
  // texture coordinates start at 68, the triangle at 80, the frame at 92 and the commands at 144.
  TBinaryWriter w;
  const int32_t frameSize = 40 + 3 * 4;
  const int32_t ofsSkins = 68, ofsTex = ofsSkins + 64 * static_cast<int32_t>(Skins.size()),
                ofsTri = ofsTex + 3 * 4, ofsFrames = ofsTri + 12,
                ofsGl = ofsFrames + frameSize * static_cast<int32_t>(FrameNames.size()),
                ofsEnd = ofsGl + 4 * static_cast<int32_t>(GlWords.size());
  w.WriteChars("IDP2");
  // The order is the file format's, and other tests rely on it when they patch or read by byte
  // offset: frame size at 16, skin count at 20, command words at 36, frame count at 40, frame
  // offset at 56.
  for (int32_t v : {8, SkinWidth, 4, frameSize, static_cast<int32_t>(Skins.size()), 3, 3, 1,
                    static_cast<int32_t>(GlWords.size()), static_cast<int32_t>(FrameNames.size()),
                    ofsSkins, ofsTex, ofsTri, ofsFrames, ofsGl, ofsEnd})
    w.WriteInt32(v);
  for (const std::string& s : Skins) {
    // Slots have a fixed size and are filled with zeros. A name of 64 characters uses the whole
    // slot and leaves no terminating zero.
    char slot[64] = {};
    std::memcpy(slot, s.data(), std::min<size_t>(s.size(), 64));
    w.WriteBuffer(slot, 64);
  }
  // Texels (0, 0), (4, 0) and (4, 4). With the default skin size of 4 by 4 they become 0 or 1
  // after division.
  for (int16_t v : {0, 0, 4, 0, 4, 4}) w.WriteInt16(v);
  // Three vertex indexes, then three texture coordinate indexes. Only the last vertex index can be
  // changed, which is enough to point it outside the three vertices.
  for (int16_t v : {int16_t{0}, int16_t{1}, Corner2, int16_t{0}, int16_t{1}, int16_t{2}})
    w.WriteInt16(v);
  for (const std::string& name : FrameNames) {
    // Scale (1, 2, 3), then translation (10, 20, 30). All six differ, so a mixed-up axis shows in
    // the result.
    for (float v : {1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f}) w.WriteSingle(v);
    char field[16] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), 16));
    w.WriteBuffer(field, 16);
    // Four bytes per vertex: three packed coordinates and a normal index. The vertices are (0, 0,
    // 0), (1, 0, 0) and (0, 1, 1), all with normal 0.
    for (uint8_t b : {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0}) w.WriteByte(b);
  }
  for (int32_t v : GlWords) w.WriteInt32(v);
  return w.Take();
}

// Runs the parser alone, with no actor or mesh, and hands its result back by value.
TFileMD2 Parse(const std::vector<uint8_t>& Bytes) {
  TFileMD2 md2;
  TBinaryReader r(Bytes);
  md2.LoadFromStream(r);
  return md2;
}

// The expected names fit one rule: the last character goes, whatever it is, and the one before it
// goes too if it is a digit. So "death001" keeps a zero and "attack" loses its k.
TEST(Md2File, AnimationNamesFromFrameNames) {
  const struct {
    const char *Frame, *Name;
  } cases[] = {{"stand01", "stand"},   {"run5", "run"},     {"pain10", "pain"},
               {"death001", "death0"}, {"attack", "attac"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(MD2AnimationName(c.Frame), c.Name) << c.Frame;

  // Numbers 1 to 40 cross from a leading zero to other tens digits, and all of them must still
  // give one animation.
  std::vector<std::string> frames;
  for (int i = 1; i <= 40; ++i)
    frames.push_back("stand" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  for (int i = 1; i <= 6; ++i) frames.push_back("run" + std::to_string(i));
  const TFileMD2 md2 = Parse(MakeMd2(frames));
  ASSERT_EQ(md2.AnimationNames.size(), 2u);
  // The number beside each name is the index of the animation's first frame: "run" starts after
  // the 40 "stand" frames.
  EXPECT_EQ(md2.AnimationNames[0], (std::pair<std::string, int32_t>{"stand", 0}));
  EXPECT_EQ(md2.AnimationNames[1], (std::pair<std::string, int32_t>{"run", 40}));
}

TEST(Md2File, ParsesAxesWindingSkinsAndCommandText) {
  const TFileMD2 md2 =
      Parse(MakeMd2({"idle01"}, {"  skin.pcx ", std::string(64, ' '), ""}, {-1, 2, 3, 4, 0}));
  // Blank slots add no skin.
  EXPECT_EQ(md2.Skins, std::vector<std::string>{"skin.pcx"});
  // x negated, y and z swapped: vertex 1 has byte x = 1: (-(1 * 1 + 10), 30, 20).
  ASSERT_EQ(md2.Frames.size(), 1u);
  EXPECT_EQ(md2.Frames[0][1], (TAffineVector{-11, 30, 20}));
  // Vertex 2 has bytes (0, 1, 1): x is 0 + 10, y is 1 * 2 + 20 = 22 and z is 1 * 3 + 30 = 33,
  // giving (-10, 33, 22) after the axis change.
  EXPECT_EQ(md2.Frames[0][2], (TAffineVector{-10, 33, 22}));
  // Corners reversed, texels divided by the skin size.
  EXPECT_EQ(md2.Triangles[0].VertexIndices, (std::array<int32_t, 3>{2, 1, 0}));
  // The corners are reversed, so slot 0 holds the file's third corner, texel (4, 4), and 4 / 4 is
  // 1.
  EXPECT_FLOAT_EQ(md2.Triangles[0].S[0], 1.0f);
  EXPECT_FLOAT_EQ(md2.Triangles[0].T[0], 1.0f);
  // The count -1 stands for one entry of three words; the sign is kept in the text as FFFFFFFF.
  // Each command has its own line, and the closing zero is written as well.
  EXPECT_EQ(md2.GLCommandsText, "\r\n    FFFFFFFF 00000002 00000003 00000004 \r\n    00000000");
  // A list that starts with the zero command draws nothing and gives no text, just like a file
  // without command words.
  EXPECT_TRUE(Parse(MakeMd2({"a1"}, {}, {0, 0})).GLCommandsText.empty());
  EXPECT_TRUE(Parse(MakeMd2({"a1"})).GLCommandsText.empty());
}

TEST(Md2File, CommandListEndsAtZeroOrWordCount) {
  // A strip of one entry, then the zero command before the count is used up.
  TFileMD2 md2 = Parse(MakeMd2({"a1"}, {}, {1, 0, 0, 2, 0, 7, 7, 7}));
  ASSERT_EQ(md2.GlCommands.size(), 2u);
  EXPECT_EQ(md2.GlCommands[0].Verts[0].Index, 2);
  // The zero that ends the list is kept as a last command without entries.
  EXPECT_EQ(md2.GlCommands[1].Count, 0);
  EXPECT_TRUE(md2.GlCommands[1].Verts.empty());
  md2 = Parse(MakeMd2({"a1"}, {}, {1, 0, 0, 2}));
  // Here the word count ends the list, and no zero command is added to it.
  ASSERT_EQ(md2.GlCommands.size(), 1u);
}

TEST(Md2File, BrokenFilesAreRefused) {
  std::vector<std::vector<uint8_t>> cases = {
      MakeMd2({"a1"}, {}, {}, /*SkinWidth=*/0),   // texture coordinates would be infinite
      MakeMd2({"a1"}, {}, {}, 4, /*Corner2=*/3),  // vertex 3 of 3
      MakeMd2({"a1"}, {}, {}, 4, /*Corner2=*/-1),
      MakeMd2({"a1"}, {}, {3, 0}),  // a command longer than the file
  };
  // The patched count is 0x7FFFFFFF in little-endian order. It must be refused, not used to
  // reserve memory or to loop.
  auto big = MakeMd2({"a1"});
  std::memcpy(big.data() + 40, "\xff\xff\xff\x7f", 4);  // frame count
  cases.push_back(big);
  // The frame size field is set to 8, too small for even the 40 bytes that precede a frame's
  // vertices.
  auto small = MakeMd2({"a1"});
  std::memcpy(small.data() + 16, "\x08\x00\x00\x00", 4);  // frame size below 40 + 4 x 3
  cases.push_back(small);
  // These files have no command words, so the last 10 bytes belong to the second frame, which is
  // left incomplete.
  auto cut = MakeMd2({"a1", "a2"});
  cut.resize(cut.size() - 10);
  cases.push_back(cut);
  // Goes through the full reader rather than Parse, so the parser's errors must also reach whoever
  // loads an actor.
  for (size_t i = 0; i < cases.size(); ++i) {
    TActorHolder h;
    TGLMD2VectorFile file(&h.Actor);
    TBinaryReader r(cases[i]);
    EXPECT_THROW(file.LoadFromStream(r), EStreamError) << "case " << i;
  }
  const std::string zero = ModelsDir("invalid/malformed_zero_numvertices.md2");
  if (std::filesystem::exists(zero)) {
    TActorHolder h;
    TGLMD2VectorFile file(&h.Actor);
    const auto bytes = ReadFileBytes(zero);
    TBinaryReader r(bytes);
    EXPECT_THROW(file.LoadFromStream(r), EStreamError);
  }
}

TEST(Md2File, ReaderBuildsMorphMeshAnimationsAndSkinMaterial) {
  // The folder in the file name does not exist, so no skin image can be found there. The material
  // must be created all the same.
  TActorHolder h;
  const TVectorFileSideData side = formattest::ReadModel<TGLMD2VectorFile>(
      h.Actor,
      MakeMd2({"stand01", "stand02", "run1"}, {"models/monsters/tank/skin.pcx"}, {1, 0, 0, 2, 0}),
      "/nowhere/m/tank.md2");
  // The side data keeps the skin's path as stored in the file, while the material further down is
  // named after its file name alone.
  EXPECT_EQ(side.MD2Skins, std::vector<std::string>{"models/monsters/tank/skin.pcx"});
  EXPECT_FALSE(side.MD2GLCommandsText.empty());
  const auto* m = dynamic_cast<const TMorphableMeshObject*>(h.Actor.MeshObjects[0]);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->MorphTargets.Count(), 3);
  // Morph targets are named by their index and not by the frame name, which survives only in the
  // animations.
  EXPECT_EQ(m->MorphTargets[2].Name, "Frame2");
  EXPECT_EQ(m->MorphTargets[0].Normals.Count(), 3);
  EXPECT_EQ(m->Vertices.Count(), 3);
  EXPECT_EQ(m->FaceGroups[0]->MaterialName, "skin.pcx");
  EXPECT_NE(h.Library.LibMaterialByName("skin.pcx"), nullptr);
  ASSERT_EQ(h.Actor.Animations.Count(), 2);
  EXPECT_EQ(h.Actor.Animations[0]->Name, "stand");
  // End frames are inclusive: "stand" covers frames 0 and 1, and the single frame of "run" both
  // starts and ends at 2.
  EXPECT_EQ(h.Actor.Animations[0]->EndFrame(), 1);
  EXPECT_EQ(h.Actor.Animations[1]->StartFrame(), 2);
  EXPECT_EQ(h.Actor.Animations[1]->EndFrame(), 2);
  // The folders searched for the skin went again.
  EXPECT_TRUE(h.Library.TexturePaths.empty());
}

// An actor of one morph mesh: a triangle and morph targets as given, animations over them.
void BuildActor(TGLActor& Actor, const std::vector<std::vector<TAffineVector>>& Targets,
                const std::vector<std::tuple<std::string, int32_t, int32_t>>& Animations) {
  // The three corners use the same number for vertex, normal and texture coordinate, so a target
  // needs at least three vertices. The last texture coordinate has a negative T, the sign that the
  // reader gives back in the round trip.
  auto* m = Actor.MeshObjects.Add<TMorphableMeshObject>();
  m->Mode = momFaceGroups;
  auto* g = m->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  g->Add(0, 0, 0);
  g->Add(1, 1, 1);
  g->Add(2, 2, 2);
  m->TexCoords.Add(0, 0, 0);
  m->TexCoords.Add(1, 0, 0);
  m->TexCoords.Add(1, -1, 0);
  for (size_t i = 0; i < Targets.size(); ++i) {
    auto* t = m->MorphTargets.Add("f" + std::to_string(i));
    t->Vertices.Data = Targets[i];
  }
  // Brings the mesh to the first target's shape, since only the targets have been given vertices
  // so far.
  m->MorphTo(0);
  for (const auto& [name, start, end] : Animations) {
    auto* a = Actor.Animations.Add(name);
    a->Reference = aarMorph;
    a->SetEndFrame(end);
    a->SetStartFrame(start);
  }
}

// Takes the writer by reference because saving can change it: the tests afterwards look at its
// messages and at the shortened skin list.
std::vector<uint8_t> Save(TGLMD2VectorFile& File) {
  TBinaryWriter w;
  File.SaveToStream(w);
  return w.Take();
}

// Copies the bytes instead of casting the pointer, so the offset needs no alignment.
int32_t HeaderField(const std::vector<uint8_t>& Bytes, size_t Offset) {
  int32_t v;
  std::memcpy(&v, Bytes.data() + Offset, 4);
  return v;
}

TEST(Md2File, WriterHeaderSkinsFramesAndCommands) {
  // The engine's y becomes the file's z, so the flat direction appears below as the third
  // component of the scale and of the packed vertices.
  const std::vector<TAffineVector> flat = {{0, 0, 0}, {2, 0, 0}, {2, 0, 4}};  // y range 0
  TActorHolder h;
  BuildActor(h.Actor, {flat, flat}, {{"idle", 0, 0}, {"averyveryverylongname", 1, 1}});
  TGLMD2VectorFile file(&h.Actor);
  // Forty skins are more than the writer accepts: it keeps 32 and shortens the caller's list to
  // match, without a message.
  for (int i = 0; i < 40; ++i) file.SaveData.MD2Skins.push_back("skin" + std::to_string(i));
  const auto bytes = Save(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "IDP2");
  EXPECT_EQ(HeaderField(bytes, 20), 32);  // skins
  EXPECT_EQ(file.SaveData.MD2Skins.size(), 32u);
  EXPECT_EQ(HeaderField(bytes, 36), 1);  // the single zero word
  EXPECT_EQ(HeaderField(bytes, 40), 2);
  const TFileMD2 md2 = Parse(bytes);
  ASSERT_EQ(md2.AnimationNames.size(), 2u);
  EXPECT_EQ(md2.AnimationNames[0].first, "idle");
  // A name of 16 or more characters keeps its first 15, so the field ends with a zero.
  EXPECT_EQ(md2.AnimationNames[1].first, MD2AnimationName("averyveryverylo"));
  const size_t frames = static_cast<size_t>(HeaderField(bytes, 56));
  // One byte longer than the field and zeroed, so the copy always ends with a zero. The name
  // starts at 24, after six floats, and is the animation's name with a two-digit number.
  char name[17] = {};
  std::memcpy(name, bytes.data() + frames + 24, 16);
  EXPECT_STREQ(name, "idle01");
  // A planar model: the flat component's scale is 1/255 and every packed value 0.
  float scale[3];
  // The range along this axis is 0, and a scale taken from it would be 0 too. The writer uses a
  // range of 1 instead, and 1 / 255 is 0.0039216.
  std::memcpy(scale, bytes.data() + frames, 12);
  EXPECT_FLOAT_EQ(scale[2], 0.003921569f);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(bytes[frames + 40 + 4 * v + 2], 0);
  EXPECT_TRUE(file.Messages.empty());

  // No skins and no default: the texture coordinates follow the header.
  TGLMD2VectorFile bare(&h.Actor);
  const auto plain = Save(bare);
  EXPECT_EQ(HeaderField(plain, 20), 0);
  EXPECT_EQ(HeaderField(plain, 48), 68);
  // The default skin is written because the skin list is empty.
  TGLMD2VectorFile withDefault(&h.Actor);
  withDefault.SaveData.MD2DefaultSkin = "base.bmp";
  EXPECT_EQ(Parse(Save(withDefault)).Skins, std::vector<std::string>{"base.bmp"});
}

TEST(Md2File, WriterLeavesOutFramesOutsideAnimationsAndCountsWhatItWrote) {
  const std::vector<TAffineVector> t = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
  TActorHolder h;
  // Frame 1 lies between the two animations and belongs to neither, so it has no name to be
  // written under.
  BuildActor(h.Actor, {t, t, t}, {{"walk", 0, 0}, {"run", 2, 2}});
  TGLMD2VectorFile file(&h.Actor);
  const auto bytes = Save(file);
  EXPECT_EQ(HeaderField(bytes, 40), 2);
  ASSERT_EQ(file.Messages.size(), 1u);
  EXPECT_EQ(file.Messages[0], "Error! Frame 1is not in animation and ignored.");
  // Parsing the result shows that the header's count matches the frames really present, not the
  // number of morph targets.
  EXPECT_EQ(Parse(bytes).FrameCount, 2);
}

TEST(Md2File, WriterRefusesWhatItCannotWrite) {
  // This actor has no mesh at all, which is a different case from a form that is not an actor.
  TActorHolder none;
  TGLFreeForm form;
  TGLMD2VectorFile notActor(&form);
  // All refusals in this test share one stream, so its size of 0 shows that each check runs before
  // the first byte is written.
  TBinaryWriter w;
  EXPECT_THROW(notActor.SaveToStream(w), EInvalidVectorFile);
  TGLMD2VectorFile empty(&none.Actor);
  EXPECT_THROW(empty.SaveToStream(w), EInvalidVectorFile);
  TActorHolder big;
  BuildActor(big.Actor, {}, {});
  // Corner indexes are signed 16-bit numbers in the file, so nothing above 32767 can be named.
  big.Actor.MeshObjects[0]->Vertices.Data.resize(40000);
  TGLMD2VectorFile tooBig(&big.Actor);
  EXPECT_THROW(tooBig.SaveToStream(w), EInvalidVectorFile);
  EXPECT_EQ(w.Size(), 0);

  // No frame to write (no morph target, or none in an animation): readers refuse such a file.
  const std::vector<TAffineVector> t = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
  const std::vector<std::tuple<std::string, int32_t, int32_t>> noAnimation;
  for (const auto& targets :
       {std::vector<std::vector<TAffineVector>>{}, std::vector<std::vector<TAffineVector>>{t, t}}) {
    SCOPED_TRACE(targets.size());
    TActorHolder h;
    BuildActor(h.Actor, targets, noAnimation);
    // Gives the mesh vertices even if there is no target, so that the refusal is about the missing
    // frames and not about an empty mesh.
    h.Actor.MeshObjects[0]->Vertices.Data = t;
    TGLMD2VectorFile frameless(&h.Actor);
    try {
      frameless.SaveToStream(w);
      ADD_FAILURE() << "written";
    } catch (const EInvalidVectorFile& e) {
      EXPECT_STREQ(e.what(), "Error! Frame count = 0. An MD2 file holds at least one frame.");
    }
    EXPECT_EQ(w.Size(), 0);
  }

  // A frame wider than the float range along any axis: its scale would be infinite.
  constexpr float kFar = 3.4e38f;
  for (size_t axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    std::vector<TAffineVector> wide = {{0, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    wide[0][axis] = -kFar;
    wide[1][axis] = kFar;
    TActorHolder h;
    BuildActor(h.Actor, {wide}, {{"stand", 0, 0}});
    TGLMD2VectorFile file(&h.Actor);
    try {
      file.SaveToStream(w);
      ADD_FAILURE() << "written";
    } catch (const EInvalidVectorFile& e) {
      EXPECT_STREQ(e.what(),
                   "The extent of the frame 'stand01' is not a finite number: the file cannot "
                   "hold it.");
    }
    EXPECT_EQ(w.Size(), 0);
  }
}

TEST(Md2File, NearestNormalAndNormalBytes) {
  const auto& table = MD2NormalTable();
  EXPECT_EQ(NearestMD2Normal({1, 0, 0}), 52);
  // Every entry is at the same distance from the origin up to rounding: entry 4 wins.
  EXPECT_EQ(NearestMD2Normal({0, 0, 0}), 4);
  // Each table entry is its own nearest normal, tried for the first, one inner and the last index.
  for (int32_t i : {0, 33, 161}) EXPECT_EQ(NearestMD2Normal(table[static_cast<size_t>(i)]), i);
  // The search gives the plain walk's answer (first of equal distances) for any vector: table
  // entries, their midpoints (ties), long, short and random ones.
  const auto walk = [&table](const TAffineVector& v) {
    int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < table.size(); ++i) {
      const float dx = v[0] - table[i][0], dy = v[1] - table[i][1], dz = v[2] - table[i][2];
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < bestDistance || i == 0) {
        bestDistance = d;
        best = static_cast<int32_t>(i);
      }
    }
    return best;
  };
  std::vector<TAffineVector> probes;
  for (size_t i = 0; i < table.size(); ++i) {
    probes.push_back(table[i]);
    const TAffineVector& n = table[(i * 7 + 1) % table.size()];
    probes.push_back(
        {(table[i][0] + n[0]) / 2, (table[i][1] + n[1]) / 2, (table[i][2] + n[2]) / 2});
    probes.push_back({table[i][0] * 40, table[i][1] * 40, table[i][2] * 40});
    probes.push_back({table[i][0] / 1000, 0, table[i][2] / 1000});
  }
  // The fixed seed gives the same vectors on each run with the same library, so a failing probe
  // can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-2, 2);
  for (int k = 0; k < 20000; ++k) probes.push_back({coordinate(random), coordinate(random), 0});
  for (int k = 0; k < 20000; ++k)
    probes.push_back({coordinate(random), coordinate(random), coordinate(random)});
  // Stops at the first difference, since over 40,000 probes could otherwise each report one.
  for (const TAffineVector& v : probes)
    ASSERT_EQ(NearestMD2Normal(v), walk(v)) << v[0] << " " << v[1] << " " << v[2];
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(NearestMD2Normal({nan, 0, 0}), 0);

  // Prepared normals: vertex 0's first corner names normal (0, 0, 0), which goes out as (1, 0, 0);
  // a vertex no corner uses gets the zero normal's index.
  const std::vector<TAffineVector> t = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}};
  TActorHolder h;
  BuildActor(h.Actor, {t}, {{"a", 0, 0}});
  TGLMD2VectorFile file(&h.Actor);
  TSmoothNormalsA frame;
  frame.Normals = {{0, 0, 0}, {0, 1, 0}};
  // One triangle whose corners name normals 0, 1 and 1 of the list above.
  frame.CornerNormals = {{0, 1, 1}};
  file.SaveData.MD2Normals = {{frame}};
  const auto bytes = Save(file);
  const size_t frames = static_cast<size_t>(HeaderField(bytes, 56));
  // A vertex's normal index is the last of its four bytes, so vertices 0, 1 and 3 have theirs at
  // 3, 7 and 15 after the frame's 40 leading bytes.
  EXPECT_EQ(bytes[frames + 40 + 3], 52);
  // The expected index is that of the normal as given, without the axis change that positions go
  // through.
  EXPECT_EQ(bytes[frames + 40 + 7], NearestMD2Normal({0, 1, 0}));
  EXPECT_EQ(bytes[frames + 40 + 15], 4);
}

TEST(Md2File, WriterParserRoundTrip) {
  const std::vector<TAffineVector> a = {{-3, 1, 2}, {4, -1, 0.5f}, {0, 2, -6}};
  const std::vector<TAffineVector> b = {{-2, 1, 3}, {5, 0, 0.5f}, {1, 2, -5}};
  TActorHolder h;
  BuildActor(h.Actor, {a, b}, {{"run", 0, 1}});
  TGLMD2VectorFile file(&h.Actor);
  // One command of one entry: S 0.5, T 0.25 and vertex 2. In the text below the floats appear as
  // their bit patterns, 3F000000 and 3E800000, and the writer has added the closing zero.
  file.SaveData.MD2GlCommands = {{1, {{0.5f, 0.25f, 2}}}};
  const auto bytes = Save(file);
  TActorHolder back;
  TGLMD2VectorFile reader(&back.Actor);
  TBinaryReader r(bytes);
  const TVectorFileSideData side = reader.LoadFromStream(r);
  EXPECT_EQ(side.MD2GLCommandsText, "\r\n    00000001 3F000000 3E800000 00000002 \r\n    00000000");
  const auto* m = dynamic_cast<const TMorphableMeshObject*>(back.Actor.MeshObjects[0]);
  ASSERT_EQ(m->MorphTargets.Count(), 2);
  for (int32_t f = 0; f < 2; ++f)
    for (int32_t v = 0; v < 3; ++v)
      for (size_t c = 0; c < 3; ++c) {
        // The widest range is 8, as in z from -6 to 2, where one step is 8 / 255 or about 0.031.
        // The tolerance of 0.03 is just under that step.
        const auto& want = f == 0 ? a : b;
        // Each component is packed into 256 steps over its frame's range.
        EXPECT_NEAR(m->MorphTargets[f].Vertices[v][c], want[static_cast<size_t>(v)][c], 0.03f);
      }
  // The triangle and its texture coordinates come back in the engine's winding.
  const auto* g = dynamic_cast<const TFGIndexTexCoordList*>(m->FaceGroups[0]);
  ASSERT_NE(g, nullptr);
  // Writer and parser each reverse the corners, so the order is the original one again. T changes
  // sign both ways in the same manner.
  EXPECT_EQ(g->VertexIndices.Data, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(g->TexCoords[2], (TAffineVector{1, -1, 0}));
  ASSERT_EQ(back.Actor.Animations.Count(), 1);
  EXPECT_EQ(back.Actor.Animations[0]->Name, "run");
  EXPECT_EQ(back.Actor.Animations[0]->EndFrame(), 1);
}

TEST(Md2File, SampleReads) {
  const std::string file = ModelsDir("md2/faerie.md2");
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test data";
  TActorHolder h;
  TGLMD2VectorFile reader(&h.Actor);
  reader.ResourceName = file;
  const auto bytes = ReadFileBytes(file);
  TBinaryReader r(bytes);
  reader.LoadFromStream(r);
  // Fixed totals for a full-size model, here 654 triangles and 198 frames, catch a block read from
  // the wrong place or cut short.
  EXPECT_EQ(h.Actor.MeshObjects.TriangleCount(), 654);
  const auto* m = dynamic_cast<const TMorphableMeshObject*>(h.Actor.MeshObjects[0]);
  EXPECT_EQ(m->MorphTargets.Count(), 198);
  EXPECT_GT(h.Actor.Animations.Count(), 1);
}

}  // namespace

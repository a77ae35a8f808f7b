// Writes the seed corpora of the skeletal readers' harnesses: an SMD model and an animation, an
// MD2 file of the writer, and small MD3 and MilkShape 3D files.
// Usage: skeletal_fuzz_seeds <smd folder> <md2 folder> <md3 folder> <ms3d folder>

#include <QDir>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "formats/md2_file.h"

namespace {

// Bytes holds text as well as binary models: a std::string carries its own length, so zero bytes
// inside a model do not end it. The folder is made on every call, which does no harm when it is
// already there.
void Save(const std::string& Folder, const std::string& Name, const std::string& Bytes) {
  QDir().mkpath(QString::fromStdString(Folder));
  TBinaryWriter w;
  w.WriteChars(Bytes);
  w.SaveToFile(Folder + "/" + Name);
}

// Gives exactly Width bytes, padded with zeros, so that the records after a name keep their
// offsets: "g" in 32 is one letter and 31 zeros. A longer text is cut, and one that fills the
// width has no closing zero.
std::string Field(const std::string& S, size_t Width) {
  std::string f(Width, '\0');
  std::memcpy(f.data(), S.data(), std::min(S.size(), Width));
  return f;
}

// Describes one triangle in two frames as an actor and leaves the byte layout to the MD2 writer,
// unlike the two functions after it, which write each field themselves.
std::string Md2Seed() {
  TGLActor actor;
  auto* m = actor.MeshObjects.Add<TMorphableMeshObject>();
  m->Mode = momFaceGroups;
  auto* g = m->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  for (int i = 0; i < 3; ++i) {
    g->Add(i, i, i);
    m->TexCoords.Add(0.5f * i, 0.25f * i, 0);
  }
  // Only the second vertex moves, its Y going from 0 to 1, so the two frames differ.
  for (int f = 0; f < 2; ++f)
    m->MorphTargets.Add()->Vertices.Data = {{0, 0, 0}, {1, float(f), 0}, {0, 1, 1}};
  m->MorphTo(0);
  auto* a = actor.Animations.Add("run");
  a->Reference = aarMorph;
  a->SetEndFrame(1);
  TGLMD2VectorFile file(&actor);
  file.SaveData.MD2Skins = {"models/a/skin.pcx"};
  // The count 3 matches the three entries after it; in MD2 a positive count means a triangle
  // strip. Each entry ends with its vertex index.
  file.SaveData.MD2GlCommands = {{3, {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}}}};
  TBinaryWriter w;
  file.SaveToStream(w);
  return std::string(w.Data().begin(), w.Data().end());
}

// Written in file order with the offsets worked out by hand, so a change in the size of any record
// means correcting the offsets after it.
std::string Md3Seed() {
  TBinaryWriter w;
  w.WriteChars("IDP3");
  w.WriteInt32(15);
  w.WriteChars(Field("upper.md3", 56) + Field("Vexmo3D", 8));
  // The header takes 4 + 4 + 64 + 36 = 108 bytes, where the frame starts. The frame's 40 + 16
  // bytes put the tag at 164, and the tag's 64 + 48 put the surface at 276.
  for (int32_t v : {0, 1, 1, 1, 0, 108, 164, 276, 0}) w.WriteInt32(v);
  for (int i = 0; i < 10; ++i) w.WriteSingle(float(i));
  w.WriteChars(Field("idle", 16));
  w.WriteChars(Field("tag_head", 64));
  for (int i = 0; i < 12; ++i) w.WriteSingle(float(i % 4 == 0));
  w.WriteChars("IDP3" + Field("body", 64));
  // These offsets count from the surface's own start: shader at 108, triangle at 108 + 68 = 176,
  // texture coordinates at 188, vertices at 212, end at 236.
  for (int32_t v : {0, 1, 1, 3, 1, 176, 108, 188, 212, 236}) w.WriteInt32(v);
  w.WriteChars(Field("models/x/skin.tga", 64));
  w.WriteInt32(0);
  for (int32_t v : {0, 1, 2}) w.WriteInt32(v);
  for (int i = 0; i < 6; ++i) w.WriteSingle(0.5f);
  // MD3 stores positions in 64ths, so X comes out as 0, 1 and 2, with Y = 2 and Z = -1. The fourth
  // value is the packed normal.
  for (int v = 0; v < 3; ++v)
    for (int16_t c : {int16_t(64 * v), int16_t(128), int16_t(-64), int16_t(0x1020)}) w.WriteInt16(c);
  return std::string(w.Data().begin(), w.Data().end());
}

// MS3D has no offsets: a reader finds each section by going through the one before, so every count
// must match the records written after it.
std::string Ms3dSeed() {
  TBinaryWriter w;
  w.WriteChars("MS3D000000");
  w.WriteInt32(4);
  w.WriteUInt16(3);
  for (int v = 0; v < 3; ++v) {
    w.WriteByte(0);
    for (float c : {float(v), float(v == 2), 0.0f}) w.WriteSingle(c);
    // The third vertex belongs to joint 1, the others to joint 0, so both joints have vertices.
    w.WriteByte(uint8_t(v == 2));
    w.WriteByte(1);
  }
  w.WriteUInt16(1);
  w.WriteUInt16(0);
  for (uint16_t i : {0, 1, 2}) w.WriteUInt16(i);
  for (int i = 0; i < 15; ++i) w.WriteSingle(0.25f);
  w.WriteByte(1);
  w.WriteByte(0);
  w.WriteUInt16(1);
  w.WriteChars(std::string(1, '\0') + Field("g", 32));
  w.WriteUInt16(1);
  w.WriteUInt16(0);
  w.WriteByte(0);
  w.WriteUInt16(1);
  w.WriteChars(Field("mat", 32));
  for (int i = 0; i < 18; ++i) w.WriteSingle(0.5f);
  w.WriteByte(0);
  w.WriteChars(Field(".\\tex.jpg", 128) + Field("", 128));
  w.WriteSingle(24);
  w.WriteSingle(0);
  w.WriteInt32(2);
  w.WriteUInt16(2);
  // The parent's name picks the joint's own: the empty one makes "root", the second makes "tip"
  // under it. Two rotation and two position keys of four floats each make up the 16 values.
  for (const char* parent : {"", "root"}) {
    w.WriteByte(0);
    w.WriteChars(Field(parent[0] ? "tip" : "root", 32) + Field(parent, 32));
    for (int i = 0; i < 6; ++i) w.WriteSingle(0.1f);
    w.WriteUInt16(2);
    w.WriteUInt16(2);
    for (int i = 0; i < 16; ++i) w.WriteSingle(0.2f);
  }
  w.WriteInt32(1);
  for (int i = 0; i < 4; ++i) w.WriteUInt32(0);
  w.WriteInt32(2);
  // One record for each of the three vertices: extra joints 1, 255 and 255, where 255 is -1 as a
  // signed byte and means none, then the weights 60, 40 and 0.
  for (int v = 0; v < 3; ++v) {
    for (uint8_t b : {uint8_t(1), uint8_t(255), uint8_t(255), uint8_t(60), uint8_t(40),
                      uint8_t(0)})
      w.WriteByte(b);
    w.WriteUInt32(0);
  }
  return std::string(w.Data().begin(), w.Data().end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: skeletal_fuzz_seeds <smd> <md2> <md3> <ms3d>\n", stderr);
    return 2;
  }
  // The last vertex line ends with a list of two links, bones 0 and 1 at 0.5 each; the other two
  // lines have no list and name just their one bone.
  Save(argv[1], "model.smd",
       "version 1\r\nnodes\r\n0 \"hip\" -1\r\n1 \"leg\" 0\r\nend\r\nskeleton\r\ntime 0\r\n"
       "0 0 0 0 0 0 0\r\n1 0 0 1 0 0 0\r\nend\r\ntriangles\r\nskin.bmp\r\n"
       "0 0 0 0 0 0 1 0 0\r\n1 1 0 0 0 0 1 1 0\r\n1 1 1 0 0 0 1 1 1 2 0 0.5 1 0.5\r\nend\r\n");
  // Looser text for the same reader: bare \n line ends, an empty line, indented rows and a bone
  // name with a space in it.
  Save(argv[1], "blank.smd",
       "version 1\n\nnodes\n  0 \"a b\" -1\nend\nskeleton\ntime 0\n  0 1 2 3 0.1 0.2 0.3\nend\n"
       "triangles\nnull.bmp\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 1 0\n0 1 1 0 0 0 1 1 1\nend\n");
  Save(argv[2], "model.md2", Md2Seed());
  Save(argv[3], "model.md3", Md3Seed());
  Save(argv[4], "model.ms3d", Ms3dSeed());
  return 0;
}

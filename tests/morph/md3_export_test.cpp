// The MD3 export: the file's bytes, what our MD3 reader makes of it again, the choices it asks
// for, and the parser of the MD3 blocks in the info text.

#include "morph/md3_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "../fake_host.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "engine/vector_geometry.h"
#include "formats/md3_file.h"
#include "morph/md2_export.h"

namespace {

// Copies four bytes through memcpy because an offset into the file need not be aligned for an
// int32_t. The value comes out in the machine's own byte order, so the expected numbers hold on a
// little-endian machine. Nothing checks the range: At + 4 must not pass the end of B.
int32_t Int32At(const std::vector<uint8_t>& B, size_t At) {
  int32_t v;
  std::memcpy(&v, B.data() + At, 4);
  return v;
}
// The two-byte counterpart of Int32At, under the same conditions. Vertex coordinates are signed,
// so the result must be int16_t for negative values to compare correctly.
int16_t Int16At(const std::vector<uint8_t>& B, size_t At) {
  int16_t v;
  std::memcpy(&v, B.data() + At, 2);
  return v;
}

// One triangle (0, 1, 2) with the points at (1, 2, 3), (2, 2, 3), (1, 3, 3), in collection
// "Body" of one animation "Idle" of one frame equal to the points, without bones.
struct TSmallModel {
  TMeshAs Meshes;
  TMorphCols Cols;

  // Two links must hold for the export to accept the model: the mesh's MorphName equals the
  // collection's name, and MAnims is indexed by animation, frame and point in step with the
  // collection's animations.
  TSmallModel() {
    TMeshA m;
    m.Name = "Tri";
    m.Points = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}};
    m.Textr1[0] = {{0, 0}, {1, 0.25f}, {0, 1}};
    TFaceA f;
    f.Name = "G";
    TTrigA t;
    t.P0 = 0;
    t.P1 = 1;
    t.P2 = 2;
    for (int k = 0; k < 3; ++k) t.TexInd[0][k] = k;
    t.SmoothGroups = 1;
    f.FgTrig.push_back(t);
    m.FaceG.push_back(f);
    m.VertexAnim = true;
    m.MorphName = "Body";
    m.MAnims = {{{{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}}};
    Meshes.push_back(m);
    TMorphCol col = NewMorphCol("Body");
    TMorphAnim anim = NewMorphAnim("Idle");
    anim.FramesCount = 1;
    // One collider per frame. A count that differs from FramesCount makes the exporter beep and
    // report an error, which CollidersThatDisagreeWithTheFramesAreCutOrPadded provokes on purpose.
    anim.Colliders.resize(1);
    col.Anims.push_back(anim);
    Cols.push_back(col);
  }
};

// Runs the export into memory and hands over the bytes. A refused export fails the calling test
// through EXPECT_TRUE but does not stop it, so callers that index the bytes directly should check
// the size first if a refusal is possible. Questions and errors end up in Host, where the caller
// can inspect them.
std::vector<uint8_t> Export(const TMeshAs& Meshes, const TMorphCols& Cols, TFakeHost& Host,
                            const std::string& FileName = "tri.md3", const std::string& Info = "") {
  TBinaryWriter w;
  EXPECT_TRUE(ExportMD3(w, Meshes, Cols, FileName, Info, Host));
  return w.Take();
}

// Parses the bytes with the program's own MD3 reader, so the tests built on it check that writer
// and reader agree. An error made the same way in both would go unnoticed here; the golden byte
// test covers that side by looking at raw offsets.
TFileMD3 Read(const std::vector<uint8_t>& Bytes) {
  TBinaryReader r(Bytes);
  TFileMD3 md3;
  md3.LoadFromStream(r);
  return md3;
}

// Checks fixed offsets in the raw bytes. The file header takes 108 bytes and the single frame 56,
// so without tags the surface starts at 108 + 56 = 164. Offsets inside the surface are relative to
// its own start, not to the file's.
TEST(MD3Export, GoldenBytesOfASmallCollection) {
  TSmallModel model;
  TFakeHost host;
  const std::string longName(60, 'n');
  // The directory must be dropped and the 60 letters cut to 54, which leaves two zero bytes before
  // the mark at byte 56.
  const std::vector<uint8_t> b = Export(model.Meshes, model.Cols, host, "/some/dir/" + longName);
  EXPECT_TRUE(host.Asked.empty());
  ASSERT_GE(b.size(), 108u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "IDP3");
  EXPECT_EQ(Int32At(b, 4), 15);
  // The name: 54 characters of the file name, zeros, the mark at byte 56 of the field.
  const std::string field(b.begin() + 8, b.begin() + 72);
  EXPECT_EQ(field.substr(0, 56), std::string(54, 'n') + std::string(2, '\0'));
  EXPECT_EQ(field.substr(56), std::string("Vexmo3D") + '\0');
  EXPECT_EQ(Int32At(b, 76), 1);  // frames
  EXPECT_EQ(Int32At(b, 80), 0);  // tags
  EXPECT_EQ(Int32At(b, 84), 1);  // surfaces
  EXPECT_EQ(Int32At(b, 92), 108);
  // No bones: the tags take no bytes.
  EXPECT_EQ(Int32At(b, 96), 108 + 56);
  EXPECT_EQ(Int32At(b, 100), Int32At(b, 96));
  EXPECT_EQ(Int32At(b, 104), static_cast<int32_t>(b.size()));
  // A frame record holds its 16-byte name at offset 40, after the two bounds, the origin and the
  // radius (ten floats). The animation's name goes there, filled up with zeros.
  EXPECT_EQ(std::string(b.begin() + 108 + 40, b.begin() + 108 + 56),
            std::string("Idle") + std::string(12, '\0'));

  const size_t s = 164;
  EXPECT_EQ(std::string(b.begin() + s, b.begin() + s + 4), "IDP3");
  EXPECT_EQ(Int32At(b, s + 80), 3);  // vertices
  EXPECT_EQ(Int32At(b, s + 84), 1);  // triangles
  const size_t tris = s + Int32At(b, s + 88);
  // The model's corners (0, 1, 2) are stored as (0, 2, 1). The export mirrors the x axis, which
  // turns the winding round, and exchanging two corners turns it back.
  EXPECT_EQ(Int32At(b, tris + 4), 2);  // corners exchanged
  EXPECT_EQ(Int32At(b, tris + 8), 1);
  const size_t st = s + Int32At(b, s + 96);
  float v1;
  // Each texture point takes 8 bytes, so offset 12 is the second point's v: 1 - 0.25 = 0.75.
  std::memcpy(&v1, b.data() + st + 12, 4);
  EXPECT_EQ(v1, 0.75f);  // 1 - v
  const size_t verts = s + Int32At(b, s + 100);
  // Coordinates are stored as (-x, z, y) in steps of 1/64. The point (1, 2, 3) therefore becomes
  // -1 * 64 = -64, 3 * 64 = 192 and 2 * 64 = 128.
  EXPECT_EQ(Int16At(b, verts), -64);
  EXPECT_EQ(Int16At(b, verts + 2), 192);
  EXPECT_EQ(Int16At(b, verts + 4), 128);
  EXPECT_EQ(Int32At(b, s + 104), static_cast<int32_t>(b.size() - s));
}

// The azimuth sits in the high byte and the inclination from +z in the low byte, with a quarter
// turn giving 64. The direction (0, -1, 0) has an azimuth of -90 degrees, which wraps round to
// 192. A zero vector has no direction and gets the same code as (1, 0, 0), that is 0 * 256 + 64 =
// 64.
TEST(MD3Export, NormalEncoding) {
  struct Case {
    TAffineVector Normal;
    int Azimuth, Inclination;
  };
  for (const Case& c : {Case{{0, 0, 0}, 0, 64}, Case{{0, 0, 1}, 0, 0}, Case{{1, 0, 0}, 0, 64},
                        Case{{0.6f, 0, -0.8f}, 0, 101}, Case{{-0.6f, 0.8f, 0}, 90, 64},
                        Case{{0, -1, 0}, 192, 64}, Case{{0, 1, 0}, 64, 64}}) {
    SCOPED_TRACE(testing::Message() << c.Normal[0] << " " << c.Normal[1] << " " << c.Normal[2]);
    EXPECT_EQ(EncodeMD3Normal(c.Normal), c.Azimuth * 256 + c.Inclination);
  }
}

TEST(MD3Export, CoordinatesAreClampedAndNeverStoreMinus32768) {
  TSmallModel model;
  // At 64 steps per unit, 600 becomes 38400, beyond what 16 bits can hold. The x value of -600
  // changes its sign on the way to the file, so it ends at the upper limit 32767.
  model.Meshes[0].MAnims[0][0][0] = {-600, 600, -600};
  model.Meshes[0].MAnims[0][0][1] = {600, -600, std::nanf("")};
  TFakeHost host;
  const std::vector<uint8_t> b = Export(model.Meshes, model.Cols, host);
  const size_t verts = 164 + Int32At(b, 164 + 100);
  EXPECT_EQ(Int16At(b, verts), 32767);
  EXPECT_EQ(Int16At(b, verts + 2), -32768);
  EXPECT_EQ(Int16At(b, verts + 4), 32767);
  // Vertices are 8 bytes apart, so this is the second vertex's x: 600, limited to 32767 and
  // negated.
  EXPECT_EQ(Int16At(b, verts + 8), -32767);
  // The second vertex's z is not a number. Its stored value is left open; the file only has to
  // stay readable.
  EXPECT_NO_THROW(Read(b));
}

// Two meshes of collection "Body" (the second with two face groups) and a mesh of another
// collection; animations Walk (10 frames) and Run (5 frames); bones "Hand", "Head".
struct TBigModel {
  TMeshAs Meshes;
  TMorphCols Cols;

  // Static, so that the read-back test can compute the expected matrix again from bone and frame
  // alone. Frame is the running number over both animations: Run's frame 2 is 12. The rotation and
  // the translation in row 3 depend on both arguments, so a swapped bone or a shifted frame shows
  // up.
  static TMatrix BoneMatrix(int Bone, int Frame) {
    TMatrix m = CreateRotationMatrixZ(0.1f * Frame + Bone);
    m = MatrixMultiply(m, CreateRotationMatrixX(0.3f * Bone + 0.05f * Frame));
    m[3] = {1.0f * Frame, 2.0f * Bone, -3.0f, 1};
    return m;
  }

  TBigModel() {
    TSmallModel small;
    TMeshA a = small.Meshes[0];
    a.Name = "A";
    TMeshA b = a;
    b.Name = "B";
    b.Points.push_back({5, 5, 5});
    b.Textr1[0].push_back({0.5f, 0.5f});
    TFaceA second;
    second.Name = "G2";
    TTrigA t;
    t.P0 = 1;
    t.P1 = 3;
    t.P2 = 2;
    t.TexInd[0][0] = 3;
    t.TexInd[0][1] = 3;
    t.TexInd[0][2] = 3;
    second.FgTrig.push_back(t);
    b.FaceG.push_back(second);
    // Copied before the frames are rebuilt below, so it keeps the small model's single frame. It
    // belongs to "Legs" and must not appear among the surfaces when "Body" is exported.
    TMeshA other = a;
    other.Name = "Other";
    other.MorphName = "Legs";
    TMorphCol col = NewMorphCol("Body");
    col.BonesCount = 2;
    col.BonesNames = {{"Hand", "", -1}, {"Head", "", -1}};
    int frame = 0;
    for (auto [name, count] : {std::pair{"Walk", 10}, std::pair{"Run", 5}}) {
      TMorphAnim anim = NewMorphAnim(name);
      anim.FramesCount = count;
      anim.Bones.resize(2);
      for (int f = 0; f < count; ++f, ++frame) {
        // Bones is indexed by bone first and then by frame, whereas the file stores its tags frame
        // by frame.
        for (int bone = 0; bone < 2; ++bone)
          anim.Bones[static_cast<size_t>(bone)].push_back(BoneMatrix(bone, frame));
        anim.Colliders.push_back({{-1.0f * frame, -2, -3}, {4, 5.0f + frame, 6}, {7, 8, 9}, 1.5f});
      }
      col.Anims.push_back(anim);
    }
    // The copied MAnims describe one animation of one frame, so they are replaced to match Walk
    // and Run. B also needs a position for its fourth point in every frame.
    for (TMeshA* m : {&a, &b}) {
      m->MAnims.clear();
      for (const TMorphAnim& anim : col.Anims) {
        TMAnim frames;
        for (int f = 0; f < anim.FramesCount; ++f) {
          TMFrame positions;
          for (const TPointA& p : m->Points) positions.push_back({p.X, p.Y, p.Z});
          // The triangle turns about the x axis as the frames go on.
          const float angle = 0.2f * f;
          for (TAffineVector& p : positions) {
            // Both values are copied before p[1] is overwritten, since the new z still needs the
            // old y.
            const float y = p[1], z = p[2];
            p[1] = y * std::cos(angle) - z * std::sin(angle);
            p[2] = y * std::sin(angle) + z * std::cos(angle);
          }
          frames.push_back(positions);
        }
        m->MAnims.push_back(frames);
      }
    }
    // The foreign mesh and its collection come first, so an exporter that took the first
    // collection, or numbered surfaces by position in Meshes, would be found out.
    Meshes = {other, a, b};
    Cols = {NewMorphCol("Legs"), col};
  }
};

TEST(MD3Export, ReadsBackWithFramesTagsSurfacesShadersAndPerFrameNormals) {
  TBigModel model;
  TFakeHost host;
  // Answers the collection question with item 1. Items count from zero, so that is "Body". The
  // single block of extra data is used without a second question, hence one entry in Asked.
  host.Answers.push_back({true, "", 1});
  const std::string info =
      "Additional data from md3 file=upper.md3\r\n  HeaderFileName=Models/Upper\r\n"
      "  Mesh:Shader:Skin=1:0:skin/a.tga\r\n  Mesh:Shader:Skin=2:4:skin/b.tga\r\nend\r\n";
  const std::vector<uint8_t> bytes = Export(model.Meshes, model.Cols, host, "x.md3", info);
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Caption, "Morph collection selection");
  EXPECT_EQ(host.Asked[0].Items, "Legs\r\nBody\r\n");
  const TFileMD3 md3 = Read(bytes);
  std::string header;
  EXPECT_TRUE(MD3HeaderHasSignature(md3.HeaderName, &header));
  EXPECT_EQ(header, "models/upper");

  ASSERT_EQ(md3.FrameCount, 15);
  EXPECT_EQ(md3.Frames[9].Name, "Walk");
  EXPECT_EQ(md3.Frames[10].Name, "Run");
  // Frame 12 of the file is frame 2 of Run, since Walk takes frames 0 to 9.
  const TMorphColl& c = model.Cols[1].Anims[1].Colliders[2];
  EXPECT_EQ(md3.Frames[12].MinBounds, c.BoxMin);
  EXPECT_EQ(md3.Frames[12].MaxBounds, c.BoxMax);
  EXPECT_EQ(md3.Frames[12].LocalOrigin, c.Position);
  EXPECT_EQ(md3.Frames[12].Radius, 1.5f);

  // Tags: the reader's axes with row 0 negated give the bone's matrix back.
  ASSERT_EQ(md3.TagCount, 2);
  ASSERT_EQ(md3.Tags.size(), 30u);
  for (int frame : {0, 7, 12})
    for (int bone = 0; bone < 2; ++bone) {
      // Tags lie frame by frame with two per frame: bone 1 of frame 7 is tag 7 * 2 + 1 = 15.
      const TMD3Tag& tag = md3.Tags[static_cast<size_t>(frame * 2 + bone)];
      const TMatrix m = TBigModel::BoneMatrix(bone, frame);
      EXPECT_EQ(tag.Name, bone == 0 ? "Hand" : "Head");
      for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(tag.Origin[k], m[3][k]);
        EXPECT_FLOAT_EQ(-tag.Axis[0][k], m[0][k]);
        EXPECT_FLOAT_EQ(tag.Axis[1][k], m[1][k]);
        EXPECT_FLOAT_EQ(tag.Axis[2][k], m[2][k]);
      }
    }

  // One surface per face group of the members; every surface carries all points of its mesh.
  ASSERT_EQ(md3.Meshes.size(), 3u);
  EXPECT_EQ(md3.Meshes[0].Name, "A");
  EXPECT_EQ(md3.Meshes[2].Name, "B");
  EXPECT_EQ(md3.Meshes[2].VertexCount, 4);
  // The model's triangle (1, 3, 2) with its last two corners exchanged.
  EXPECT_EQ(md3.Meshes[2].Triangles, (std::vector<std::array<int32_t, 3>>{{1, 2, 3}}));
  // The second face group's own texture coordinates; points it does not use get (0, 0).
  EXPECT_EQ(md3.Meshes[2].TexCoords[3], (std::array<float, 2>{0.5f, 0.5f}));
  EXPECT_EQ(md3.Meshes[2].TexCoords[0], (std::array<float, 2>{0, 0}));
  ASSERT_EQ(md3.Meshes[0].Shaders.size(), 1u);
  EXPECT_EQ(md3.Meshes[0].Shaders[0].Name, "skin/a.tga");
  ASSERT_EQ(md3.Meshes[1].Shaders.size(), 1u);
  // Mesh numbers in the extra data count the exported surfaces from one, so entry 2:4 belongs to
  // surface 1, the first face group of B, and 4 becomes the shader's index.
  EXPECT_EQ(md3.Meshes[1].Shaders[0].Name, "skin/b.tga");
  EXPECT_EQ(md3.Meshes[1].Shaders[0].Index, 4);

  // Positions frame by frame, and each frame's own normal: the triangle's normal turns with it.
  const TMD3MeshData& s = md3.Meshes[0];
  for (int frame : {0, 3, 12}) {
    const int f = frame < 10 ? frame : frame - 10;
    const TMFrame& want = model.Meshes[1].MAnims[frame < 10 ? 0 : 1][static_cast<size_t>(f)];
    // Surface 0 has three vertices per frame, so this is the frame's third one; for frame 12 it is
    // 12 * 3 + 2 = 38.
    const TMD3Vertex& v = s.Vertices[static_cast<size_t>(frame) * 3 + 2];
    // Rounding to steps of 1/64 may move a coordinate by half a step, 1/128.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.Position[k] / 64.0f, want[2][k], 1.0f / 128);
    const TAffineVector n = CalcPlaneNormal(want[0], want[1], want[2]);
    // The reader returns positions in the model's axes but normals as the file's two bytes. The
    // expected normal therefore goes through the same (-x, z, y) exchange before it is encoded,
    // and one step of difference is allowed for rounding.
    const TAffineVector file{-n[0], n[2], n[1]};
    const uint16_t encoded = EncodeMD3Normal(file);
    EXPECT_NEAR(v.Normal[1], encoded >> 8, 1) << frame;
    EXPECT_NEAR(v.Normal[0], encoded & 255, 1) << frame;
  }
  // Vertex 9 is the first vertex of frame 3. A writer that repeated the first frame's normals
  // would make the two equal.
  EXPECT_NE(s.Vertices[0].Normal[0], s.Vertices[9].Normal[0]);

  // The reader makes the animations from the frame names of a marked file.
  TGLActor actor;
  TGLMD3VectorFile reader(&actor);
  TBinaryReader r(bytes);
  reader.LoadFromStream(r);
  ASSERT_EQ(actor.Animations.Count(), 2);
  EXPECT_EQ(actor.Animations[0]->Name, "Walk");
  EXPECT_EQ(actor.Animations[0]->EndFrame(), 9);
  EXPECT_EQ(actor.Animations[1]->Name, "Run");
  EXPECT_EQ(actor.Animations[1]->StartFrame(), 10);
  EXPECT_EQ(actor.Animations[1]->EndFrame(), 14);
}

// A model that was not read from an MD3 file keeps its skins: a surface whose mesh no extra
// data names gets its face group's texture file as its shader.
TEST(MD3Export, SurfacesWithoutExtraDataNameTheirTextureFiles) {
  TBigModel model;
  model.Meshes[1].FaceG[0].Material = "skin a";
  model.Meshes[2].FaceG[0].Material = "skin b";
  model.Meshes[2].FaceG[1].Material = "no file";
  // Stands in for the lookup from material to texture file. An empty result means that there is no
  // file, and the surface then gets no shader at all rather than one with an empty name.
  const auto textureFile = [](const std::string& material) {
    return material == "skin a"   ? std::string("a.png")
           : material == "skin b" ? std::string("models/b.png")
                                  : std::string();
  };
  struct TCase {
    const char* Info;
    std::vector<std::vector<std::string>> Shaders;  // per surface
  };
  // Without extra data the files name the shaders. In the second case the entry for mesh 1 wins on
  // surface 0, while the other surfaces still fall back to their files.
  const std::vector<TCase> cases = {
      {"", {{"a.png"}, {"models/b.png"}, {}}},
      {"Additional data from md3 file=a.md3\r\n  Mesh:Shader:Skin=1:0:skin/a.tga\r\nend\r\n",
       {{"skin/a.tga"}, {"models/b.png"}, {}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Info);
    TFakeHost host;
    host.Answers.push_back({true, "", 1});
    TBinaryWriter w;
    ASSERT_TRUE(ExportMD3(w, model.Meshes, model.Cols, "x.md3", c.Info, host, textureFile));
    const TFileMD3 md3 = Read(w.Take());
    ASSERT_EQ(md3.Meshes.size(), c.Shaders.size());
    for (size_t i = 0; i < c.Shaders.size(); ++i) {
      std::vector<std::string> names;
      for (const auto& shader : md3.Meshes[i].Shaders) {
        names.push_back(shader.Name);
        EXPECT_EQ(shader.Index, 0);
      }
      EXPECT_EQ(names, c.Shaders[i]) << "surface " << i;
    }
  }
}

TEST(MD3Export, ChoicesAndRefusals) {
  TSmallModel model;
  const std::string twoBlocks =
      "Additional data from md3 file=a.md3\r\n  HeaderFileName=A\r\nend\r\n"
      "Additional data from md3 file=b.md3\r\n  HeaderFileName=B\r\nend\r\n";
  {
    // Two blocks: the user picks; the last line keeps the saved file's own name.
    TFakeHost host;
    // Item 2 is the line after the two blocks, which declines both of them. The header then
    // carries the saved file's name without its directory.
    host.Answers.push_back({true, "", 2});
    const TFileMD3 md3 = Read(Export(model.Meshes, model.Cols, host, "dir/own.md3", twoBlocks));
    ASSERT_EQ(host.Asked.size(), 1u);
    EXPECT_EQ(host.Asked[0].Caption, "Ex. data selection");
    EXPECT_EQ(host.Asked[0].Items, "A.MD3\r\nB.MD3\r\n<Dont't save>\r\n");
    std::string name;
    MD3HeaderHasSignature(md3.HeaderName, &name);
    EXPECT_EQ(name, "own.md3");
  }
  {
    TFakeHost host;
    host.Answers.push_back({true, "", 1});
    std::string name;
    MD3HeaderHasSignature(
        Read(Export(model.Meshes, model.Cols, host, "own.md3", twoBlocks)).HeaderName, &name);
    // The chosen block's header name "B" is written in lower case.
    EXPECT_EQ(name, "b");
  }
  struct Case {
    std::string What;
    TMorphCols Cols;
    std::string Info;
    std::vector<std::string> Errors;
  };
  // A second collection is what makes the exporter ask; with a single one it goes ahead without a
  // question.
  const TMorphCols twoCols = {model.Cols[0], NewMorphCol("Other")};
  for (const Case& c : {Case{"no collection",
                             {},
                             "",
                             {"Error! Morph collection is not exists.\r\nTry to add one "
                              "collection, one animation, one frame, and to connect "
                              "meshes to it."}},
                        Case{"collection cancelled", twoCols, "", {}},
                        Case{"block cancelled", model.Cols, twoBlocks, {}}}) {
    SCOPED_TRACE(c.What);
    // No answer is queued, so a question counts as cancelled. Cancelling returns false without an
    // error message; only the missing collection reports one.
    TFakeHost host;
    TBinaryWriter w;
    EXPECT_FALSE(ExportMD3(w, model.Meshes, c.Cols, "x.md3", c.Info, host));
    EXPECT_EQ(host.Errors, c.Errors);
  }
}

TEST(MD3Export, CollidersThatDisagreeWithTheFramesAreCutOrPadded) {
  TSmallModel model;
  model.Cols[0].Anims[0].FramesCount = 1;
  // Three colliders against one frame: the frame count decides, so the file gets one frame and the
  // export still succeeds after a beep and a message.
  model.Cols[0].Anims[0].Colliders.assign(3, {{1, 1, 1}, {2, 2, 2}, {0, 0, 0}, 1});
  TFakeHost host;
  const TFileMD3 md3 = Read(Export(model.Meshes, model.Cols, host));
  EXPECT_EQ(host.Beeps, 1);
  EXPECT_EQ(host.Errors,
            std::vector<std::string>{"Error! Length(Colliders1) <> MD3Header1.numFrames"});
  EXPECT_EQ(md3.Frames.size(), 1u);
}

TEST(MD3Export, SaveAsksFirstAndLeavesTheOldFileOnCancel) {
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath("keep.md3").toStdString();
  {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  TSmallModel model;
  const TMorphCols twoCols = {model.Cols[0], NewMorphCol("Other")};
  TFakeHost host;
  // Two ways to fail before the file may be touched: the unanswered collection question, then a
  // model without meshes.
  EXPECT_FALSE(SaveMD3File(file, model.Meshes, twoCols, true, "", host));
  EXPECT_FALSE(SaveMD3File(file, {}, model.Cols, true, "", host));
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
  f.close();
  EXPECT_TRUE(SaveMD3File(file, model.Meshes, model.Cols, true, "", host));
  // The first 164 bytes are file header and frame, followed by the surface: header 108, one
  // triangle 12, three texture points 3 * 8 and three vertices 3 * 8, 332 in all. No shader is
  // written.
  EXPECT_EQ(QFile(QString::fromStdString(file)).size(), 164 + 108 + 12 + 24 + 24);
}

TEST(ParseMD3ExtraData, EntriesNamesAndBlocks) {
  struct Case {
    std::string Line;
    TSkinData Want;
  };
  // Leading numbers are taken one at a time, and whatever follows the last one is the name. In
  // 3:x:a:b only the 3 is a number, so the name is x:a:b; in a:1:b nothing is taken. Losing two
  // characters turns 2:1:models/head.tga into 1:models/head.tga, which reads as mesh 1 with shader
  // 0.
  for (const Case& c : {Case{"  Mesh:Shader:Skin=2:1:models/head.tga", {2, 1, "models/head.tga"}},
                        // Without the two blanks the value loses its first two characters.
                        Case{"Mesh:Shader:Skin=2:1:models/head.tga", {1, 0, "models/head.tga"}},
                        Case{"  mesh:shader:skin=3:x:a:b ", {3, 0, "x:a:b"}},
                        Case{"  Mesh:Shader:Skin=-1:-2:c:d", {-1, -2, "c:d"}},
                        Case{"  Mesh:Shader:Skin=a:1:b", {0, 0, "a:1:b"}},
                        Case{"  Mesh:Shader:Skin=plain", {0, 0, "plain"}}}) {
    SCOPED_TRACE(c.Line);
    TSkinBlocks blocks;
    ParseMD3ExtraData(blocks, "  additional data from MD3 file=Head.md3\r\n" + c.Line + "\r\nend");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].FileName, "HEAD.MD3");
    ASSERT_EQ(blocks[0].Entries.size(), 1u);
    EXPECT_EQ(blocks[0].Entries[0].MeshIndex, c.Want.MeshIndex);
    EXPECT_EQ(blocks[0].Entries[0].ShaderIndex, c.Want.ShaderIndex);
    EXPECT_EQ(blocks[0].Entries[0].Name, c.Want.Name);
  }
  TSkinBlocks blocks;
  // The empty blocks at both ends leave nothing behind. " END " closes its block despite case and
  // blanks, so the skin line after it belongs to no block. The header name is trimmed and put in
  // lower case, the file name in upper case.
  ParseMD3ExtraData(blocks,
                    "Additional data from md3 file=\r\nend\r\nother\r\n"
                    "Additional data from md3 file=a.md3\r\n  HeaderFileName= Models/X \r\n"
                    "  ignored\r\n END \r\n  Mesh:Shader:Skin=1:1:out\r\n"
                    "Additional data from md3 file=\r\nend\r\n");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].FileName, "A.MD3");
  EXPECT_EQ(blocks[0].HeaderFileName, "models/x");
  EXPECT_TRUE(blocks[0].Entries.empty());
}

}  // namespace

// The blocks an open appends read back as what the readers left; nothing left, no block.
TEST(ParseMD3ExtraData, AppendedBlocksReadBack) {
  std::string text = "Notes\r\n";
  // With neither a header name nor entries there is nothing to keep, so both functions must leave
  // the text untouched.
  AppendMD3ExtraData(text, "lower.md3", "", {});
  AppendMD2ExtraData(text, "ogre.md2", {}, "");
  EXPECT_EQ(text, "Notes\r\n");
  AppendMD3ExtraData(text, "lower.md3", "models/players/visor/lower.md3",
                     {"0:0:models/players/visor/legs.tga", "1:2:"});
  // The MD2 block stands between two MD3 blocks, so each parser has to pass over the other
  // format's blocks.
  AppendMD2ExtraData(text, "ogre.md2", {"a.pcx", "b.pcx"}, "00000003 00000000");
  // An entry alone is enough for a block; the missing header name reads back as empty.
  AppendMD3ExtraData(text, "head.md3", "", {"0:1:head.tga"});

  TSkinBlocks blocks;
  ParseMD3ExtraData(blocks, text);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].FileName, "LOWER.MD3");
  EXPECT_EQ(blocks[0].HeaderFileName, "models/players/visor/lower.md3");
  ASSERT_EQ(blocks[0].Entries.size(), 2u);
  EXPECT_EQ(blocks[0].Entries[0].Name, "models/players/visor/legs.tga");
  EXPECT_EQ(blocks[0].Entries[1].MeshIndex, 1);
  EXPECT_EQ(blocks[0].Entries[1].ShaderIndex, 2);
  // An entry whose skin name is empty still keeps its two numbers.
  EXPECT_EQ(blocks[0].Entries[1].Name, "");
  EXPECT_EQ(blocks[1].FileName, "HEAD.MD3");
  EXPECT_EQ(blocks[1].HeaderFileName, "");
  ASSERT_EQ(blocks[1].Entries.size(), 1u);
  EXPECT_EQ(blocks[1].Entries[0].ShaderIndex, 1);

  TMD2SaveDatas md2;
  ParseMD2ExtraData(text, md2);
  ASSERT_EQ(md2.size(), 1u);
  // The MD2 parser leaves the file name's case alone, unlike ParseMD3ExtraData.
  EXPECT_EQ(md2[0].FileName, "ogre.md2");
  EXPECT_EQ(md2[0].Skins, (std::vector<std::string>{"a.pcx", "b.pcx"}));
  // Each line of command text is taken with a blank after it.
  EXPECT_EQ(md2[0].GLCommandsText, "00000003 00000000 ");
}

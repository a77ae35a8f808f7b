// The RenderWare DFF reader: one mesh object per visited frame, named by depth and frame name and
// moved by its ancestors' matrices; levels of detail and collision frames left out; one face
// group per split, named with ".tga" like its material; texture files found by extension; and
// damaged or hostile files refused or read without what they spoil.

#include "formats/dff_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "bsp_dff_cir_files.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"

namespace {

using namespace gamefiles;

struct TDffRead {
  TGLMaterialLibrary Library;
  TGLFreeForm Holder;
  TVectorFileSideData Side;
  TDffRead() { Holder.MaterialLibrary = &Library; }
  void Read(const std::vector<uint8_t>& Bytes) {
    TGLDffVectorFile File(&Holder);
    File.ResourceName = "car.dff";
    TBinaryReader Reader(Bytes);
    Side = File.LoadFromStream(Reader);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> Out;
    for (const auto& O : Holder.MeshObjects) Out.push_back(O->Name);
    return Out;
  }
  TMeshObject& Object(const std::string& Name) const {
    TMeshObject* O = Holder.MeshObjects.FindMeshByName(Name);
    EXPECT_NE(O, nullptr) << Name;
    return *O;
  }
};

TDffFrameLayout Moved(const std::string& Name, int32_t Parent, float X) {
  TDffFrameLayout F{Name, Parent};
  F.Position = {X, 0, 0};
  return F;
}

TEST(DffFile, FramesBecomeMeshObjectsByTheirNames) {
  TDffLayout Layout;
  Layout.Frames = {Moved("body", -1, 100), Moved("wheel_L0", 0, 5), Moved("wheel_L1", 0, 5),
                   Moved("door_l9", 0, 5), Moved("Col_box", 0, 5),  Moved("arm", 0, 10),
                   Moved("hand", 5, 1),    Moved("ab", 0, 7),       Moved("tail_LX", 0, 3),
                   Moved("empty", -1, 0)};
  Layout.Geometries = {DffQuad()};
  for (int32_t f : {0, 1, 2, 5, 6, 7, 8}) Layout.Atomics.push_back({f, 0});
  TDffRead R;
  R.Read(MakeDff(Layout));
  EXPECT_EQ(R.Names(), (std::vector<std::string>{"1_body", "2_wheel_L0", "2_arm", "3_hand", "2_ab",
                                                 "2_tail_LX", "1_empty"}));
  // The root frame's own matrix is not applied; a child's is, then its ancestors'. "_L" and a
  // character other than 1..9 loads the frame without its own matrix.
  const struct {
    const char* Name;
    float X;
  } Placed[] = {{"1_body", 1},  {"2_wheel_L0", 1}, {"2_arm", 11},
                {"3_hand", 12}, {"2_ab", 8},       {"2_tail_LX", 1}};
  for (const auto& P : Placed) {
    SCOPED_TRACE(P.Name);
    const TMeshObject& O = R.Object(P.Name);
    ASSERT_EQ(O.Vertices.Count(), 4);
    EXPECT_FLOAT_EQ(O.Vertices[1][0], P.X);
    EXPECT_EQ(O.Mode, momFaceGroups);
  }
  // A frame no atomic names gives an empty mesh object.
  EXPECT_EQ(R.Object("1_empty").Vertices.Count(), 0);
  EXPECT_TRUE(R.Object("1_empty").FaceGroups.Empty());
  EXPECT_TRUE(R.Side.Messages.empty());
}

TEST(DffFile, GeometryGivesVerticesTextureCoordinatesAndGroups) {
  TDffGeometryLayout G = DffQuad({{"brick"}, {"glass", "glassmask"}});
  G.Splits = {{0, {0, 1, 2}}, {1, {0, 2, 3}}};
  TDffLayout Layout{{{"body"}}, {G}, {{0, 0}}};
  // Without surface properties the struct reads the same.
  TDffGeometryLayout Old = G;
  Old.StructStamp = 0x1003FFFF;
  TDffLayout OldLayout{{{"body"}}, {Old}, {{0, 0}}};
  for (const TDffLayout& S : {Layout, OldLayout}) {
    TDffRead R;
    R.Read(MakeDff(S));
    const TMeshObject& O = R.Object("1_body");
    ASSERT_EQ(O.Vertices.Count(), 4);
    EXPECT_EQ(O.Vertices[2], (TAffineVector{1, 1, 0}));
    ASSERT_EQ(O.TexCoords.Count(), 4);
    EXPECT_EQ(O.TexCoords[2], (TAffineVector{1, -1, 0}));
    ASSERT_EQ(O.FaceGroups.Count(), 2);
    const auto* First = dynamic_cast<const TFGVertexIndexList*>(O.FaceGroups[0]);
    const auto* Second = dynamic_cast<const TFGVertexIndexList*>(O.FaceGroups[1]);
    ASSERT_TRUE(First && Second);
    EXPECT_EQ(First->MaterialName, "brick.tga");
    EXPECT_EQ(Second->MaterialName, "glass.tga");
    EXPECT_EQ(Second->VertexIndices.Count(), 3);
    EXPECT_EQ(Second->VertexIndices[2], 3);
    // The groups draw with materials of their own names; a mask asks for alpha testing.
    const TGLLibMaterial* Brick = R.Library.LibMaterialByName("brick.tga");
    const TGLLibMaterial* Glass = R.Library.LibMaterialByName("glass.tga");
    ASSERT_TRUE(Brick && Glass);
    EXPECT_EQ(Brick->BlendingMode, bmOpaque);
    EXPECT_EQ(Glass->BlendingMode, bmAlphaTest50);
    EXPECT_EQ(Brick->FrontProperties.Diffuse, (TVector{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(Brick->Texture.TextureMode, tmModulate);
    // List normals: the vertex of each index takes its triangle's normal.
    EXPECT_EQ(O.Normals.Count(), 4);
    EXPECT_EQ(O.Normals[3], (TAffineVector{0, 0, 1}));
  }
}

TEST(DffFile, StripsKeepZeroNormalsAndAQuarterTurnFollowsTheFirstFrameFlags) {
  TDffGeometryLayout G = DffQuad();
  G.Strips = true;
  G.Splits = {{0, {0, 1, 3, 2}}};
  TDffFrameLayout Root{"body"};
  Root.Flags1 = 3;
  Root.Flags2 = 2;
  TDffRead R;
  R.Read(MakeDff({{Root}, {G}, {{0, 0}}}));
  const TMeshObject& O = R.Object("1_body");
  EXPECT_EQ(O.FaceGroups[0]->Mode, fgmmTriangleStrip);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(O.Normals[i], (TAffineVector{0, 0, 0}));
  // (1, 0, 0) turned to (0, 1, 0).
  EXPECT_NEAR(O.Vertices[1][0], 0, 1e-6);
  EXPECT_NEAR(O.Vertices[1][1], 1, 1e-6);
}

TEST(DffFile, TextureFilesAreFoundByExtension) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  QImage Picture(2, 2, QImage::Format_RGB32);
  Picture.fill(Qt::red);
  ASSERT_TRUE(Picture.save(QDir(Dir.path()).filePath("brick.bmp")));
  ASSERT_TRUE(Picture.save(QDir(Dir.path()).filePath("roof.jpg")));
  TDffGeometryLayout G = DffQuad({{"brick"}, {"roof"}, {"nothing"}});
  G.Splits = {{0, {0, 1, 2}}, {1, {0, 2, 3}}, {2, {0, 2, 3}}};
  TDffRead R;
  R.Library.TexturePaths = Dir.path().toStdString();
  R.Read(MakeDff({{{"body"}}, {G}, {{0, 0}}}));
  for (const char* Name : {"brick.tga", "roof.tga"}) {
    const TGLLibMaterial* M = R.Library.LibMaterialByName(Name);
    ASSERT_NE(M, nullptr) << Name;
    EXPECT_TRUE(M->Texture.HasImage()) << Name;
  }
  const TGLLibMaterial* Missing = R.Library.LibMaterialByName("nothing.tga");
  ASSERT_NE(Missing, nullptr);
  EXPECT_FALSE(Missing->Texture.HasImage());
  // A material the library has already is taken as it is.
  TDffRead Again;
  TGLLibMaterial* Mine = Again.Library.Add("brick.tga");
  Mine->FrontProperties.Diffuse = {0, 1, 0, 1};
  Again.Read(MakeDff({{{"body"}}, {DffQuad()}, {{0, 0}}}));
  EXPECT_EQ(Again.Library.Count(), 1);
  EXPECT_EQ(Mine->FrontProperties.Diffuse, (TVector{0, 1, 0, 1}));
}

TEST(DffFile, FrameLoopsAndBadIndicesEndInBounds) {
  // Frame 1 is its own parent, frames 2 and 3 name each other: no root reaches them, and none
  // is built.
  TDffLayout Loops;
  Loops.Frames = {{"root"}, {"self", 1}, {"a", 3}, {"b", 2}, {"child", 0}};
  Loops.Geometries = {DffQuad()};
  Loops.Atomics = {{0, 0}, {1, 0}, {4, 0}};
  TDffRead R;
  R.Read(MakeDff(Loops));
  EXPECT_EQ(R.Names(), (std::vector<std::string>{"1_root", "2_child"}));

  // A geometry index outside the clump's geometries: the frame stays empty, one message.
  TDffRead Bad;
  Bad.Read(MakeDff({{{"root"}, {"kid", 0}}, {DffQuad()}, {{0, 7}, {1, -1}}}));
  EXPECT_EQ(Bad.Names(), (std::vector<std::string>{"1_root", "2_kid"}));
  EXPECT_EQ(Bad.Object("1_root").Vertices.Count(), 0);
  EXPECT_EQ(Bad.Side.Messages,
            std::vector<std::string>{"Error! Atomic geometry index '7' not in range [0..0]."});

  // A split naming a vertex the geometry lacks is left out, with the reader's word for it.
  for (bool Strips : {false, true}) {
    TDffGeometryLayout G = DffQuad();
    G.Strips = Strips;
    G.Splits = {{0, {0, 1, 9}}, {0, {0, 1, 2}}};
    TDffRead S;
    S.Read(MakeDff({{{"root"}}, {G}, {{0, 0}}}));
    EXPECT_EQ(S.Object("1_root").FaceGroups.Count(), 1);
    EXPECT_EQ(S.Side.Messages, std::vector<std::string>{Strips ? "Error4" : "Error3"});
  }
}

TEST(DffFile, EveryCutAndHostileCountIsRefusedOrReadInBounds) {
  const std::vector<uint8_t> Full =
      MakeDff({{{"root"}, Moved("arm", 0, 1)}, {DffQuad({{"a"}, {"b", "m"}})}, {{0, 0}, {1, 0}}});
  for (size_t Length = 0; Length <= Full.size(); ++Length) {
    SCOPED_TRACE(Length);
    const std::vector<uint8_t> Cut(Full.begin(),
                                   Full.begin() + static_cast<std::ptrdiff_t>(Length));
    TDffRead R;
    try {
      R.Read(Cut);
      EXPECT_TRUE(Length == Full.size() || Length < 12) << "a cut chunk was taken whole";
    } catch (const EReadError& E) {
      EXPECT_NE(std::string(E.what()), "");
    }
  }
  // Counts far beyond the file: refused before anything is allocated for them.
  const auto Hostile = [](uint32_t FrameCount, uint32_t Vertices, uint32_t Splits,
                          uint32_t Indices) {
    TBytes Frames = LE();
    Frames.U4(FrameCount);
    TBytes Geo = LE();
    Geo.U4(0x10 | 4).U4(0).U4(Vertices).U4(1).F4(0).F4(0).F4(0);
    Geo.F4(0).F4(0).F4(0).F4(0).I4(0).I4(0);
    TBytes Bin = LE();
    Bin.U4(0).U4(Splits).U4(0).U4(Indices).U4(0);
    return DffChunk(16, DffJoin({DffChunk(14, DffChunk(1, Frames.B)),
                                 DffChunk(26, DffChunk(15, DffJoin({DffChunk(1, Geo.B),
                                                                    DffChunk(0x50E, Bin.B)})))}));
  };
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
    bool Throws;
  };
  std::vector<uint8_t> Deep = DffChunk(16, {});
  for (int i = 0; i < 100; ++i) Deep = DffChunk(3, Deep);
  std::vector<uint8_t> Long = DffChunk(16, DffChunk(14, {}));
  Long[4] = 0xFF;
  Long[5] = 0xFF;
  const std::vector<Case> Cases = {{"frames", Hostile(0x7FFFFFFF, 0, 0, 0), true},
                                   {"vertices", Hostile(0, 0x7FFFFFFF, 0, 0), true},
                                   {"splits", Hostile(0, 0, 0x7FFFFFFF, 0), false},
                                   {"indices", Hostile(0, 0, 1, 0x7FFFFFFF), false},
                                   {"nesting", Deep, true},
                                   {"chunk size", Long, true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TDffRead R;
    if (C.Throws) {
      EXPECT_THROW(R.Read(C.Bytes), EReadError);
    } else {
      R.Read(C.Bytes);
      EXPECT_EQ(R.Side.Messages, std::vector<std::string>{"Error1"});
    }
  }
}

}  // namespace

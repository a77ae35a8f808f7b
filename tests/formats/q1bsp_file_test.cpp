// The Quake 1 map reader: fans of triangles per face, the quarter turn of the points, the shared
// texture coordinates, the texture groups and their pictures, the entity text, and damaged or
// hostile maps refused with a named reason or read without the faces they spoil.

#include "formats/q1bsp_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bsp_dff_cir_files.h"
#include "engine/material_library.h"

namespace {

using namespace gamefiles;

// Checks the map reader on small maps built in memory. Each test describes a map as a layout,
// turns it into bytes with MakeBsp and hands those to Read, which parses them and, if parsing
// succeeds, imports the map into the meshes and info text of one TRead. Failures show up in two
// places: a refused file leaves Loaded false and its reason in Bsp.ErrorText, while trouble met
// during import goes to Result.Messages. Tests that need earlier content, such as a mesh, a
// material or info text, put it into the TRead before calling Read.
struct TRead {
  TQ1BSP Bsp;
  TGLMaterialLibrary Library;
  TMeshAs Meshes;
  std::string Info;
  bool Loaded = false;
  // Keeps its defaults when Loaded is false, so check Loaded before relying on it.
  TBspImportResult Result;
};

// Name goes to the import alone; parsing never sees it.
void Read(TRead& R, const std::vector<uint8_t>& Bytes, const std::string& Name = "maps/e1m1.bsp") {
  TBinaryReader Reader(Bytes);
  R.Loaded = R.Bsp.LoadFromStream(Reader, R.Library);
  if (R.Loaded) R.Result = ImportQ1BSP(R.Bsp, R.Meshes, R.Info, Name);
}

// Keeps the stored corner order, so a comparison catches a flipped winding as well as wrong
// corners.
std::vector<std::array<int32_t, 3>> Corners(const TFaceA& Face) {
  std::vector<std::array<int32_t, 3>> Out;
  for (const TTrigA& T : Face.FgTrig) Out.push_back({T.P0, T.P1, T.P2});
  return Out;
}

// A polygon of n corners gives n - 2 triangles, all starting at corner 0 and naming the later
// neighbour first: 5 corners give (0, 2, 1), (0, 3, 2) and (0, 4, 3).
TEST(Q1BspFile, PolygonsBecomeFansInTheirTexturesGroup) {
  struct Case {
    int Corners;
    std::vector<std::array<int32_t, 3>> Triangles;
  };
  const std::vector<Case> Cases = {
      {3, {{0, 2, 1}}}, {4, {{0, 2, 1}, {0, 3, 2}}}, {5, {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}}}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Corners);
    TRead R;
    Read(R, MakeBsp(BspPolygon(C.Corners)));
    ASSERT_TRUE(R.Loaded) << R.Bsp.ErrorText;
    ASSERT_TRUE(R.Result.Added);
    EXPECT_TRUE(R.Result.Messages.empty());
    ASSERT_EQ(R.Meshes.size(), 1u);
    const TMeshA& M = R.Meshes[0];
    EXPECT_EQ(M.Name, "BSPMap1");
    EXPECT_TRUE(M.Visible);
    ASSERT_EQ(M.FaceG.size(), 1u);
    // The group's name is the texture's name with a number added; the material keeps the bare
    // name.
    EXPECT_EQ(M.FaceG[0].Name, "wall1");
    EXPECT_EQ(M.FaceG[0].Material, "wall");
    EXPECT_EQ(Corners(M.FaceG[0]), C.Triangles);
    for (const TTrigA& T : M.FaceG[0].FgTrig) {
      EXPECT_TRUE(T.IsSelected());
      // The braces make a temporary of the named type, so the macro binds its reference to that
      // copy and not to the field itself.
      EXPECT_EQ(uint32_t{T.SmoothGroups}, 0u);
    }
    EXPECT_TRUE(M.Textr1[1].empty());
  }
  // A second map gets the next free name.
  TRead R;
  // The taken name must be in the list before the import runs, since the new mesh is numbered
  // against it.
  R.Meshes.emplace_back().Name = "BSPMap1";
  Read(R, MakeBsp(BspPolygon(3)));
  EXPECT_EQ(R.Meshes.back().Name, "BSPMap2");
}

TEST(Q1BspFile, PointsTurnAQuarterAboutXAndShareTexturePoints) {
  TBspLayout Layout;
  // Two triangles sharing the edge 1-2 over a texture of 64 x 32.
  Layout.Vertices = {{1, 2, 3}, {64, 0, 0}, {64, 32, 0}, {0, 32, 0}};
  // Edge 0 is a filler: the sign of a surface edge gives its direction, and 0 has none. Edges 1,
  // 2, 3 start at vertices 0, 1, 2, and edges 2, 4, 5 at 1, 2, 3.
  Layout.Edges = {{0, 0}, {0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 1}};
  // Faces (0, 1, 2) and (1, 2, 3).
  Layout.SurfEdges = {1, 2, 3, 2, 4, 5};
  // Each face gives its first surface edge, its number of edges and its texinfo, so the second
  // face starts at entry 3.
  Layout.Faces = {{0, 3, 0}, {3, 3, 0}};
  // With these axes s is x and t is y, without offsets. Vertex 0 at (1, 2) gives U = 1/64 and V =
  // 1 - 2/32, so all four vertices get different texture points.
  Layout.TexInfos = {{{1, 0, 0, 0}, {0, 1, 0, 0}, 0}};
  Layout.Textures = {{"sky", 64, 32}};
  TRead R;
  Read(R, MakeBsp(Layout));
  ASSERT_TRUE(R.Loaded) << R.Bsp.ErrorText;
  const TMeshA& M = R.Meshes[0];
  ASSERT_EQ(M.Points.size(), 4u);
  // A point (x, y, z) becomes (x, z, -y): (1, 2, 3) turns into (1, 3, -2).
  EXPECT_NEAR(M.Points[0].X, 1, 1e-6);
  EXPECT_NEAR(M.Points[0].Y, 3, 1e-6);
  EXPECT_NEAR(M.Points[0].Z, -2, 1e-6);
  EXPECT_EQ(int16_t{M.Points[0].Bone}, 0);
  // Four corners of distinct (s, t), each once in the shared list.
  const TTexturPoints& Tx = M.Textr1[0];
  // The two triangles have six corners, but the two on the shared edge reuse their entries.
  ASSERT_EQ(Tx.size(), 4u);
  const TTrigA& First = M.FaceG[0].FgTrig[0];
  const TTrigA& Second = M.FaceG[0].FgTrig[1];
  // Vertex 1 is corner 2 of the first triangle (0, 2, 1) and corner 0 of the second (1, 3, 2).
  ASSERT_EQ(int32_t{Second.P0}, 1);
  EXPECT_EQ(int32_t{First.TexInd[0][2]}, int32_t{Second.TexInd[0][0]});
  // Vertex 2 is corner 1 of the first triangle and corner 2 of the second.
  EXPECT_EQ(int32_t{First.TexInd[0][1]}, int32_t{Second.TexInd[0][2]});
  const TTexturPoint& P = Tx[static_cast<size_t>(First.TexInd[0][2])];
  EXPECT_FLOAT_EQ(P.U, 1.0f);                                            // 64 / 64
  EXPECT_FLOAT_EQ(P.V, 1.0f);                                            // 1 - 0 / 32
  const TTexturPoint& Q = Tx[static_cast<size_t>(Second.TexInd[0][2])];  // vertex 2
  EXPECT_FLOAT_EQ(Q.U, 1.0f);
  EXPECT_FLOAT_EQ(Q.V, 0.0f);
  EXPECT_EQ(Q.Selected, 0);
}

// A bad texture reference costs a face its texture, not its place in the mesh: the map still loads
// and the face lands in group 0.
TEST(Q1BspFile, FacesWithoutATextureGoToTheFirstGroup) {
  struct Case {
    const char* What;
    int16_t TexInfo;
    int32_t Texture;
    const char* Says;
  };
  // Texinfo -1 has the same 16 bits as 65535. The bad texinfo cases still point the only texinfo
  // at texture 1, so a reader that fell back to texinfo 0 would fill group 1 and fail. The range
  // in the message tells which index was bad: one texinfo gives [0..0], two textures give [0..1].
  const std::vector<Case> Cases = {
      {"texinfo 65535", -1, 1, "Error! Texture index '-1' not in range [0..0]."},
      {"texinfo beyond the lump", 7, 1, "Error! Texture index '7' not in range [0..0]."},
      {"texture beyond the textures", 0, 5, "Error! Texture index '5' not in range [0..1]."},
      {"texture -1", 0, -1, "Error! Texture index '-1' not in range [0..1]."},
      {"in range", 0, 1, nullptr}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TBspLayout Layout = BspPolygon(4);
    Layout.Textures.push_back({"floor"});
    Layout.TexInfos[0].Texture = C.Texture;
    // Two faces with the same reference: one message for both.
    Layout.Faces = {{0, 4, C.TexInfo}, {0, 4, C.TexInfo}};
    TRead R;
    Read(R, MakeBsp(Layout));
    ASSERT_TRUE(R.Loaded);
    const TMeshA& M = R.Meshes[0];
    ASSERT_EQ(M.FaceG.size(), 2u);
    EXPECT_EQ(M.FaceG[1].Material, "floor");
    const size_t Group = C.Says ? 0 : 1;
    // Two faces of four corners give two triangles each.
    EXPECT_EQ(M.FaceG[Group].FgTrig.size(), 4u);
    EXPECT_TRUE(M.FaceG[1 - Group].FgTrig.empty());
    if (C.Says) {
      EXPECT_EQ(R.Result.Messages, std::vector<std::string>{C.Says});
    } else {
      EXPECT_TRUE(R.Result.Messages.empty());
    }
  }
}

TEST(Q1BspFile, TexturesBecomePicturesOfTheirMaterials) {
  TBspLayout Layout = BspPolygon(3);
  // The bytes are palette indices: 0 comes out black and 255 as (159, 91, 83).
  Layout.Textures = {{"lava", 2, 2, {0, 255, 255, 0}}, {"", 4, 4}};
  TRead R;
  // A material of the same name gets the new picture.
  TGLLibMaterial* Old = R.Library.Add("lava");
  // The old picture differs in size from the new one, so the size check below proves that it was
  // replaced.
  Old->Texture.Image = QImage(8, 8, QImage::Format_RGB32);
  Read(R, MakeBsp(Layout));
  ASSERT_TRUE(R.Loaded) << R.Bsp.ErrorText;
  // Two materials, not three: the existing one is reused by name and only the unnamed one is
  // added.
  ASSERT_EQ(R.Library.Count(), 2);
  const TGLLibMaterial& Lava = R.Library.Items(0);
  EXPECT_TRUE(Lava.Texture.Enabled());
  ASSERT_EQ(Lava.Texture.Image.size(), QSize(2, 2));
  EXPECT_EQ(Lava.Texture.Image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(Lava.Texture.Image.pixel(1, 0), qRgb(159, 91, 83));
  EXPECT_EQ(Lava.Texture.Image.pixel(0, 1), qRgb(159, 91, 83));
  const TGLLibMaterial& Unnamed = R.Library.Items(1);
  EXPECT_EQ(Unnamed.Name, "");
  EXPECT_EQ(Unnamed.Texture.TextureMode, tmModulate);
  // A texture without a name gives the group "Group".
  EXPECT_EQ(R.Meshes[0].FaceG[1].Name, "Group1");
}

TEST(Q1BspFile, EntityTextGoesToTheInfoText) {
  TRead R;
  R.Info = "Mine";
  // The path uses backslashes, and only its last part may reach the heading. The block is appended
  // after the text already there, with each line feed turned into a carriage return and line feed.
  Read(R, MakeBsp(BspPolygon(3, "{\n\"classname\" \"worldspawn\"\n}\n")), "C:\\q\\maps\\e1m1.bsp");
  ASSERT_TRUE(R.Loaded);
  EXPECT_EQ(R.Info,
            "Mine\r\nAdditional data from Quake1 bsp file =e1m1.bsp\r\n{\r\n\"classname\" "
            "\"worldspawn\"\r\n}\r\n\r\nAdditional data from Quake1 bsp file [END]\r\n");
  // No entities, no block.
  TRead Plain;
  Read(Plain, MakeBsp(BspPolygon(3)));
  EXPECT_EQ(Plain.Info, "");
}

// Such maps are well formed, so parsing succeeds; it is the import that turns them down, with one
// message and one beep.
TEST(Q1BspFile, MapsWithoutVerticesOrTexturesAddNothing) {
  TBspLayout NoVertices = BspPolygon(3);
  NoVertices.Vertices.clear();
  TBspLayout NoTextures = BspPolygon(3);
  NoTextures.Textures.clear();
  for (const auto& [Layout, Says] : std::vector<std::pair<TBspLayout, std::string>>{
           {NoVertices, "Error! Nothing to load. BSP File is empty. Vertex count = 0."},
           {NoTextures, "Error! Nothing to load. BSP File is empty. Texture count = 0."}}) {
    SCOPED_TRACE(Says);
    TRead R;
    Read(R, MakeBsp(Layout));
    ASSERT_TRUE(R.Loaded);
    EXPECT_FALSE(R.Result.Added);
    EXPECT_TRUE(R.Meshes.empty());
    EXPECT_EQ(R.Result.Messages, std::vector<std::string>{Says});
    EXPECT_EQ(R.Result.Beeps, 1);
  }
}

// Overwrites 4 bytes at Offset with V.
void Poke(std::vector<uint8_t>& B, size_t Offset, int32_t V) {
  // Offset need not be aligned, but the 4 bytes from it must lie within B.
  std::memcpy(B.data() + Offset, &V, 4);
}

TEST(Q1BspFile, DamagedMapsAreRefusedWithTheirReason) {
  const std::vector<uint8_t> Good = MakeBsp(BspPolygon(5));
  // The header is a 4-byte version followed by 8 bytes per lump, offset first and length 4 bytes
  // later. Lump 3 is therefore described at byte 28, and the 15 lumps end at byte 124.
  const auto LumpAt = [](int Lump) { return static_cast<size_t>(4 + Lump * 8); };
  struct Case {
    const char* What;
    size_t Offset;
    int32_t Value;
    const char* Says;
  };
  // Each case spoils one field of a good map. The lighting case shows that the bounds of a lump
  // are checked even when the import has no use for it.
  const std::vector<Case> Cases = {
      {"version", 0, 30, "Error! Wrong version of Quake 1 *.bsp file '30' must be '29'"},
      {"vertex lump beyond the file", LumpAt(3), 1 << 30, "'vertices' of the Quake 1"},
      {"negative lump length", LumpAt(12) + 4, -4, "'edges' of the Quake 1"},
      {"entities past the end", LumpAt(0) + 4, 1 << 24, "'entities'"},
      {"unused lump beyond the file", LumpAt(8), -1, "'lighting'"},
      {"texture count beyond the lump", 124 + 0, 1 << 28, "Invalid count"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<uint8_t> Bytes = Good;
    // The texture lump lies first after the header when there are no entities.
    Poke(Bytes, C.Offset, C.Value);
    TRead R;
    Read(R, Bytes);
    EXPECT_FALSE(R.Loaded);
    EXPECT_NE(R.Bsp.ErrorText.find(C.Says), std::string::npos) << R.Bsp.ErrorText;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(R.Bsp.ErrorText.rfind("Error", 0), 0u);
    // A refused map must leave no materials behind in the library.
    EXPECT_EQ(R.Library.Count(), 0);
  }
  // Textures of no size, or whose header or pixels lie outside their lump.
  struct TexCase {
    const char* What;
    uint32_t Width, Height;
    int32_t Offset;
    const char* Says;
  };
  // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so a size worked out in that width would
  // wrongly fit the lump.
  for (const TexCase& C :
       std::vector<TexCase>{{"width 0", 0, 4, 0, "has the size 0 x 4"},
                            {"height 0", 4, 0, 0, "has the size 4 x 0"},
                            {"huge", 65536, 65536, 0, "lie outside"},
                            // The sum of the four levels would pass the range of its type.
                            {"widest", 0xFFFFFFFF, 0xFFFFFFFF, 0, "lie outside"},
                            {"header outside", 4, 4, 9999, "header of texture 0"},
                            {"negative header", 4, 4, -12, "header of texture 0"}}) {
    SCOPED_TRACE(C.What);
    TBspLayout Layout = BspPolygon(3);
    std::vector<uint8_t> Bytes = MakeBsp(Layout);
    const size_t Lump = 124;
    // The lump holds the texture count, one offset and then the texture's header at byte 8.
    // Offsets count from the lump's start, so 0 keeps the header in place, 9999 moves it past the
    // end and -12 puts it at -4, before the lump.
    Poke(Bytes, Lump + 4, 8 + C.Offset);
    // The header opens with a 16-byte name, then the width and the height. The cast keeps the
    // bits, so 0xFFFFFFFF is stored unchanged.
    Poke(Bytes, Lump + 8 + 16, static_cast<int32_t>(C.Width));
    Poke(Bytes, Lump + 8 + 20, static_cast<int32_t>(C.Height));
    TRead R;
    Read(R, Bytes);
    EXPECT_FALSE(R.Loaded);
    EXPECT_NE(R.Bsp.ErrorText.find(C.Says), std::string::npos) << R.Bsp.ErrorText;
  }
}

TEST(Q1BspFile, FacesWithBadReferencesAreSkippedWithOneMessage) {
  struct Case {
    const char* What;
    TBspFaceLayout Face;
    int32_t SurfEdge;
  };
  // Surface edge 3 holds the case's reference; edge 5 names vertex 9, which the map lacks.
  const std::vector<Case> Cases = {
      {"first edge beyond", {40, 3, 0}, 1},    {"negative first edge", {-2, 3, 0}, 1},
      {"edge count beyond", {0, 60000, 0}, 1}, {"edge beyond", {3, 1, 0}, 999},
      {"edge -2^31", {3, 1, 0}, INT32_MIN},    {"vertex beyond", {3, 1, 0}, 5}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TBspLayout Layout = BspPolygon(3);
    Layout.Edges.push_back({9, 9});
    Layout.SurfEdges.push_back(C.SurfEdge);
    // Copied out because the next line replaces the list it comes from. The good face stands
    // between two bad ones, so its single triangle shows that reading goes on after a bad face,
    // and the two bad ones share one message.
    const TBspFaceLayout Valid = Layout.Faces[0];
    Layout.Faces = {C.Face, Valid, C.Face};
    TRead R;
    Read(R, MakeBsp(Layout));
    ASSERT_TRUE(R.Loaded) << R.Bsp.ErrorText;
    EXPECT_EQ(R.Meshes[0].FaceG[0].FgTrig.size(), 1u);
    ASSERT_EQ(R.Result.Messages.size(), 1u);
    EXPECT_EQ(R.Result.Messages[0].rfind("Error! 2 faces name edges or vertices", 0), 0u)
        << R.Result.Messages[0];
  }
  // A face of more than 64 corners is skipped with a beep.
  TRead R;
  Read(R, MakeBsp(BspPolygon(65)));
  ASSERT_TRUE(R.Loaded);
  EXPECT_TRUE(R.Meshes[0].FaceG[0].FgTrig.empty());
  EXPECT_EQ(R.Result.Beeps, 1);
  TRead R64;
  Read(R64, MakeBsp(BspPolygon(64)));
  // 64 corners is the largest face still taken: 64 - 2 = 62 triangles.
  EXPECT_EQ(R64.Meshes[0].FaceG[0].FgTrig.size(), 62u);
}

TEST(Q1BspFile, EveryCutOfAMapIsRefusedOrReadInBounds) {
  const std::vector<uint8_t> Full = MakeBsp(BspPolygon(5, "{\n}\n"));
  for (size_t Length = 0; Length < Full.size(); ++Length) {
    SCOPED_TRACE(Length);
    // The cut gets its own buffer of exactly Length bytes, so reading too far leaves the buffer
    // instead of quietly finding the rest of Full.
    const std::vector<uint8_t> Cut(Full.begin(),
                                   Full.begin() + static_cast<std::ptrdiff_t>(Length));
    TRead R;
    Read(R, Cut);
    // Every lump of the map lies up to its end, so every cut loses one.
    EXPECT_FALSE(R.Loaded);
    EXPECT_EQ(R.Bsp.ErrorText.rfind("Error!", 0), 0u) << R.Bsp.ErrorText;
  }
}

}  // namespace

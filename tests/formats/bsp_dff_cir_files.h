/*
 * Layout structs describe a file by its contents, and MakeBsp, MakeDff, MakeCir and MakeAni turn
 * them into bytes, working out sizes and offsets on the way. Layouts aren't checked, so a caller
 * can give an index out of range or a false bone count to get a damaged file. BSP lumps are built
 * first and placed afterwards, DFF chunks are nested from the inside out because each header holds
 * its body's size, and CIR and ANI are written straight through in one pass. BspPolygon, DffQuad,
 * AniThreeKeys and CirTwoBones return small valid pieces to start from or alter.
 */
#pragma once

// Quake 1 maps, RenderWare DFF models and The Longest Journey's CIR models and ANI animations
// built byte by byte in code, for the reader tests, the fuzzers' seeds and the benchmarks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats2_test_files.h"

namespace gamefiles {

using formats2files::LE;
using formats2files::TBytes;

// ---- Quake 1 maps ----

struct TBspTexture {
  // Filled with zeros or cut to 16 bytes in the file; a name of 16 characters or more has no
  // closing zero.
  std::string Name;
  uint32_t Width = 4;
  uint32_t Height = 4;
  // The first level's palette indices, row by row; empty: every pixel is Fill.
  std::vector<uint8_t> Pixels{};
  // Also fills the three smaller levels, and the rest of the first level when Pixels is too short.
  uint8_t Fill = 255;
};

// S and T each hold an axis and an offset: s = x * S[0] + y * S[1] + z * S[2] + S[3]. With the
// defaults s is x and t is y.
struct TBspTexInfo {
  std::array<float, 4> S{1, 0, 0, 0};
  std::array<float, 4> T{0, 1, 0, 0};
  int32_t Texture = 0;
};

// FirstEdge and EdgeCount select a run of SurfEdges, not of Edges.
struct TBspFaceLayout {
  int32_t FirstEdge = 0;
  uint16_t EdgeCount = 0;
  int16_t TexInfo = 0;
};

struct TBspLayout {
  int32_t Version = 29;
  std::string Entities{};
  std::vector<std::array<float, 3>> Vertices{};
  std::vector<std::array<uint16_t, 2>> Edges{};
  // Signed indices into Edges: a positive one runs the edge from its first vertex to its second, a
  // negative one the other way round.
  std::vector<int32_t> SurfEdges{};
  std::vector<TBspFaceLayout> Faces{};
  std::vector<TBspTexInfo> TexInfos{};
  std::vector<TBspTexture> Textures{};
};

// Makes two passes: the first works out where each texture will start, the second writes them, so
// both must use the same level sizes. One 4 x 4 texture starts at 4 + 4 = 8 and takes 40 + 16 + 4
// + 1 + 0 bytes, which makes a lump of 69.
inline std::vector<uint8_t> BspTextureLump(const std::vector<TBspTexture>& Textures) {
  // Without textures the lump has no bytes at all, not even a count of 0.
  if (Textures.empty()) return {};
  TBytes L = LE();
  L.I4(static_cast<int32_t>(Textures.size()));
  uint32_t Offset = 4 + 4 * static_cast<uint32_t>(Textures.size());
  std::vector<uint32_t> Offsets;
  for (const TBspTexture& T : Textures) {
    Offsets.push_back(Offset);
    uint32_t Bytes = 0;
    for (int k = 0; k < 4; ++k) Bytes += (T.Width >> k) * (T.Height >> k);
    Offset += 40 + Bytes;
  }
  for (uint32_t O : Offsets) L.U4(O);
  for (const TBspTexture& T : Textures) {
    std::string Name = T.Name;
    Name.resize(16, '\0');
    L.Id(Name).U4(T.Width).U4(T.Height);
    // Level offsets count from the start of the texture's own record, whose header takes 16 + 2 *
    // 4 + 4 * 4 = 40 bytes. For 4 x 4 they are 40, 56, 60 and 61, the last for an empty level, as
    // 4 >> 3 is 0.
    uint32_t Mip = 40;
    for (int k = 0; k < 4; ++k) {
      L.U4(Mip);
      Mip += (T.Width >> k) * (T.Height >> k);
    }
    for (int k = 0; k < 4; ++k)
      for (uint32_t i = 0; i < (T.Width >> k) * (T.Height >> k); ++i)
        L.U1(k == 0 && i < T.Pixels.size() ? T.Pixels[i] : T.Fill);
  }
  return L.B;
}

// The header, then the lumps in their order (entities, planes, textures, vertices, ...).
inline std::vector<uint8_t> MakeBsp(const TBspLayout& Layout) {
  // Lumps that aren't filled below stay empty but still get their entry in the directory, so the
  // others keep their numbers.
  std::array<std::vector<uint8_t>, 15> Lumps;
  Lumps[0].assign(Layout.Entities.begin(), Layout.Entities.end());
  // The entity text is closed by a zero byte, which counts in the lump's size.
  if (!Layout.Entities.empty()) Lumps[0].push_back(0);
  Lumps[2] = BspTextureLump(Layout.Textures);
  TBytes V = LE();
  for (const auto& P : Layout.Vertices) V.Vec(P[0], P[1], P[2]);
  Lumps[3] = V.B;
  TBytes I = LE();
  for (const TBspTexInfo& T : Layout.TexInfos) {
    for (float F : T.S) I.F4(F);
    for (float F : T.T) I.F4(F);
    I.I4(T.Texture).I4(0);
  }
  Lumps[6] = I.B;
  // Each face takes 20 bytes. The four single bytes are its light styles, and the light offset -1
  // means that it has no lightmap.
  TBytes F = LE();
  for (const TBspFaceLayout& Face : Layout.Faces)
    F.U2(0)
        .U2(0)
        .I4(Face.FirstEdge)
        .U2(Face.EdgeCount)
        .U2(static_cast<uint16_t>(Face.TexInfo))
        .U1(0)
        .U1(0)
        .U1(0)
        .U1(0)
        .I4(-1);
  Lumps[7] = F.B;
  TBytes E = LE();
  for (const auto& Edge : Layout.Edges) E.U2(Edge[0]).U2(Edge[1]);
  Lumps[12] = E.B;
  TBytes S = LE();
  for (int32_t R : Layout.SurfEdges) S.I4(R);
  Lumps[13] = S.B;

  TBytes Out = LE();
  Out.I4(Layout.Version);
  // Offsets count from the start of the file: the version and 15 pairs of offset and size take 124
  // bytes, so the first lump starts there. The lumps follow without gaps and must be written in
  // directory order.
  uint32_t Offset = 4 + 15 * 8;
  for (const auto& L : Lumps) {
    Out.U4(Offset).U4(static_cast<uint32_t>(L.size()));
    Offset += static_cast<uint32_t>(L.size());
  }
  for (const auto& L : Lumps) Out.Raw(L);
  return Out.B;
}

// One face of N corners on a regular polygon in the z = 0 plane: vertex k, edge k from vertex k
// to k + 1, the surface edges alternating forward and backward references.
inline TBspLayout BspPolygon(int N, std::string Entities = "") {
  TBspLayout Layout;
  Layout.Entities = std::move(Entities);
  for (int k = 0; k < N; ++k)
    Layout.Vertices.push_back({static_cast<float>(k), static_cast<float>(k * k % 7), 0});
  // Edge 0 is never used by a face (a reference 0 could not say its direction).
  Layout.Edges.push_back({0, 0});
  // The unused edge 0 shifts the numbers by one: edge k + 1 starts at vertex k. The remainder
  // closes the ring, and N must fit into 16 bits.
  for (int k = 0; k < N; ++k)
    Layout.Edges.push_back({static_cast<uint16_t>(k), static_cast<uint16_t>((k + 1) % N)});
  // For N = 4 the references are 1, -5, 3, -6: the ring is edges 1 to 4, and the reversed copies
  // for k = 1 and k = 3 are appended as 5 and 6.
  for (int k = 0; k < N; ++k) {
    // Backward references name the reversed edge (k+1 -> k), whose second vertex is k.
    if (k % 2 == 0) {
      Layout.SurfEdges.push_back(k + 1);
    } else {
      Layout.Edges.push_back({static_cast<uint16_t>((k + 1) % N), static_cast<uint16_t>(k)});
      // Read after the push, so size - 1 is the edge just added.
      Layout.SurfEdges.push_back(-static_cast<int32_t>(Layout.Edges.size() - 1));
    }
  }
  Layout.Faces.push_back({0, static_cast<uint16_t>(N), 0});
  Layout.TexInfos.push_back({});
  Layout.Textures.push_back({"wall"});
  return Layout;
}

// ---- RenderWare DFF ----

inline constexpr uint32_t kDffStamp = 0x1803FFFF;

// The size in the 12-byte header counts the body alone, so nested chunks have to be complete
// before they are wrapped.
inline std::vector<uint8_t> DffChunk(uint32_t Type, const std::vector<uint8_t>& Body,
                                     uint32_t Stamp = kDffStamp) {
  TBytes C = LE();
  C.U4(Type).U4(static_cast<uint32_t>(Body.size())).U4(Stamp).Raw(Body);
  return C.B;
}

inline std::vector<uint8_t> DffJoin(const std::vector<std::vector<uint8_t>>& Parts) {
  std::vector<uint8_t> Out;
  for (const auto& P : Parts) Out.insert(Out.end(), P.begin(), P.end());
  return Out;
}

inline std::vector<uint8_t> DffString(const std::string& Text, uint32_t Type = 2) {
  // At least one zero byte is added: "brick" takes 8 bytes, a name of four characters also 8, and
  // an empty one 4.
  std::vector<uint8_t> B(Text.begin(), Text.end());
  // Padded with zero bytes to a multiple of four, as the files store names.
  B.resize((B.size() / 4 + 1) * 4, 0);
  return DffChunk(Type, B);
}

struct TDffFrameLayout {
  std::string Name;
  // Index of the parent in Frames; -1 marks a root.
  int32_t Parent = -1;
  std::array<float, 3> Position{0, 0, 0};
  std::array<float, 9> Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  uint16_t Flags1 = 0;
  uint16_t Flags2 = 0;
};

struct TDffMaterialLayout {
  std::string Texture;
  std::string Mask{};
};

// Indices are vertex numbers, three for each triangle, or one strip when the geometry's Strips is
// set.
struct TDffSplitLayout {
  uint32_t Material = 0;
  std::vector<uint32_t> Indices;
};

struct TDffGeometryLayout {
  std::vector<std::array<float, 3>> Positions;
  std::vector<std::array<float, 2>> TexCoords{};
  std::vector<TDffMaterialLayout> Materials{};
  std::vector<TDffSplitLayout> Splits{};
  bool Strips = false;
  // The stamp of the geometry's struct; 0x1003 in the upper half leaves out the surface
  // properties.
  uint32_t StructStamp = kDffStamp;
};

// Ties a geometry to the frame that places it, both by their index in TDffLayout.
struct TDffAtomicLayout {
  int32_t Frame = 0;
  int32_t Geometry = 0;
};

struct TDffLayout {
  std::vector<TDffFrameLayout> Frames;
  std::vector<TDffGeometryLayout> Geometries{};
  std::vector<TDffAtomicLayout> Atomics{};
};

// The struct states 0 triangles; the faces are found only in the splits, written to the 0x50E
// chunk inside the extension. A reader that looks at the struct alone gets points without faces.
inline std::vector<uint8_t> DffGeometry(const TDffGeometryLayout& G) {
  const auto Vertices = static_cast<uint32_t>(G.Positions.size());
  uint32_t Flags = 0;
  // Bit 4 announces the texture coordinates, so it must be set exactly when they are written.
  // There should be one pair for each vertex, as no count of them is stored.
  if (!G.TexCoords.empty()) Flags |= 4;
  TBytes S = LE();
  S.U4(Flags).U4(0).U4(Vertices).U4(1);
  if ((G.StructStamp >> 16) != 0x1003) S.F4(1).F4(1).F4(1);
  for (const auto& T : G.TexCoords) S.F4(T[0]).F4(T[1]);
  // A bounding sphere of radius 1, then the marks for positions (present) and normals (absent).
  S.F4(0).F4(0).F4(0).F4(1).I4(1).I4(0);
  for (const auto& P : G.Positions) S.Vec(P[0], P[1], P[2]);

  TBytes ListStruct = LE();
  ListStruct.I4(static_cast<int32_t>(G.Materials.size()));
  // -1 for each material means that it is stored here in full and doesn't refer back to an earlier
  // one.
  for (size_t i = 0; i < G.Materials.size(); ++i) ListStruct.I4(-1);
  std::vector<std::vector<uint8_t>> List = {DffChunk(1, ListStruct.B)};
  for (const TDffMaterialLayout& M : G.Materials) {
    TBytes MS = LE();
    MS.I4(0).U4(0xFFFFFFFF).I4(0).I4(M.Texture.empty() ? 0 : 1).F4(1).F4(1).F4(1);
    TBytes Filter = LE();
    Filter.U4(0x1106);
    const std::vector<uint8_t> Texture = DffChunk(
        6,
        DffJoin({DffChunk(1, Filter.B), DffString(M.Texture), DffString(M.Mask), DffChunk(3, {})}));
    List.push_back(DffChunk(7, DffJoin({DffChunk(1, MS.B), Texture, DffChunk(3, {})})));
  }

  TBytes Bin = LE();
  // The header needs the sum over all splits before the first one is written; for DffQuad it is
  // one split and 6 indices.
  uint32_t Total = 0;
  for (const TDffSplitLayout& Sp : G.Splits) Total += static_cast<uint32_t>(Sp.Indices.size());
  Bin.U4(G.Strips ? 1 : 0).U4(static_cast<uint32_t>(G.Splits.size())).U4(Total);
  for (const TDffSplitLayout& Sp : G.Splits) {
    Bin.U4(static_cast<uint32_t>(Sp.Indices.size())).U4(Sp.Material);
    for (uint32_t I : Sp.Indices) Bin.U4(I);
  }
  // StructStamp goes on the struct chunk alone; the chunks around it keep the default stamp.
  return DffChunk(15, DffJoin({DffChunk(1, S.B, G.StructStamp), DffChunk(8, DffJoin(List)),
                               DffChunk(3, DffChunk(0x50E, Bin.B))}));
}

inline std::vector<uint8_t> MakeDff(const TDffLayout& Layout) {
  TBytes FrameStruct = LE();
  FrameStruct.I4(static_cast<int32_t>(Layout.Frames.size()));
  for (const TDffFrameLayout& F : Layout.Frames) {
    for (float R : F.Rotation) FrameStruct.F4(R);
    FrameStruct.Vec(F.Position[0], F.Position[1], F.Position[2])
        .I4(F.Parent)
        .U2(F.Flags1)
        .U2(F.Flags2);
  }
  // The frame struct has no names. They follow as one extension chunk per frame, in the same
  // order, so a reader pairs them by position.
  std::vector<std::vector<uint8_t>> FrameList = {DffChunk(1, FrameStruct.B)};
  for (const TDffFrameLayout& F : Layout.Frames)
    FrameList.push_back(DffChunk(3, DffString(F.Name, 0x253F2FE)));

  TBytes GeoStruct = LE();
  GeoStruct.I4(static_cast<int32_t>(Layout.Geometries.size()));
  std::vector<std::vector<uint8_t>> GeoList = {DffChunk(1, GeoStruct.B)};
  for (const TDffGeometryLayout& G : Layout.Geometries) GeoList.push_back(DffGeometry(G));

  TBytes ClumpStruct = LE();
  ClumpStruct.I4(static_cast<int32_t>(Layout.Atomics.size())).I4(0).I4(0);
  std::vector<std::vector<uint8_t>> Clump = {
      DffChunk(1, ClumpStruct.B), DffChunk(14, DffJoin(FrameList)), DffChunk(26, DffJoin(GeoList))};
  for (const TDffAtomicLayout& A : Layout.Atomics) {
    TBytes AS = LE();
    AS.I4(A.Frame).I4(A.Geometry).I4(5).I4(0);
    Clump.push_back(DffChunk(20, DffJoin({DffChunk(1, AS.B), DffChunk(3, {})})));
  }
  Clump.push_back(DffChunk(3, {}));
  return DffChunk(16, DffJoin(Clump));
}

// A unit quad (two triangles) with texture coordinates.
inline TDffGeometryLayout DffQuad(std::vector<TDffMaterialLayout> Materials = {{"brick"}}) {
  TDffGeometryLayout G;
  G.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  G.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  G.Materials = std::move(Materials);
  // The single split uses material 0, so further materials passed in are stored but have no faces.
  G.Splits = {{0, {0, 1, 2, 0, 2, 3}}};
  return G;
}

// ---- The Longest Journey: CIR and ANI ----

struct TCirMaterialLayout {
  std::string Name;
  std::string Texture{};
  std::array<float, 3> Colour{1, 1, 1};
};

struct TCirItemLayout {
  std::string Name;
  // Indices into Tree, not names.
  std::vector<int32_t> Children{};
};

struct TCirVertexLayout {
  std::array<float, 3> PositionA;
  std::array<float, 2> UV{0, 0};
  int32_t BoneA = 0;
  int32_t BoneB = 0;
  float Weight = 1;
};

struct TCirMeshLayout {
  int32_t Material = 0;
  std::vector<TCirVertexLayout> Vertices;
  std::vector<std::array<int32_t, 3>> Triangles;
};

struct TCirLayout {
  std::vector<TCirMaterialLayout> Materials{};
  // Each of these entries is written as 16 zero bytes.
  int32_t UnknownCount = 0;
  std::vector<TCirItemLayout> Tree{};
  std::vector<TCirMeshLayout> Meshes{};
  std::string Signature = "-noselgroup-";
};

// The length comes first and no closing zero is written. Returning B lets the caller chain further
// fields.
inline TBytes& CirString(TBytes& B, const std::string& S) {
  return B.I4(static_cast<int32_t>(S.size())).Id(S);
}

inline std::vector<uint8_t> MakeCir(const TCirLayout& Layout) {
  TBytes B = LE();
  for (int i = 0; i < 5; ++i) B.I4(i);
  B.I4(static_cast<int32_t>(Layout.Materials.size()));
  for (const TCirMaterialLayout& M : Layout.Materials) {
    CirString(B, M.Name).I4(0);
    CirString(B, M.Texture).F4(M.Colour[0]).F4(M.Colour[1]).F4(M.Colour[2]);
  }
  B.I4(Layout.UnknownCount);
  for (int32_t i = 0; i < Layout.UnknownCount * 16; ++i) B.U1(0);
  B.I4(static_cast<int32_t>(Layout.Tree.size()));
  for (const TCirItemLayout& Item : Layout.Tree) {
    CirString(B, Item.Name).I4(0).I4(static_cast<int32_t>(Item.Children.size()));
    for (int32_t C : Item.Children) B.I4(C);
  }
  B.I4(1);  // one mesh group
  // The length is fixed at 12, so the signature needs at least 12 characters; a longer one is cut,
  // and a shorter one would shift everything behind it.
  B.I4(12).Id(Layout.Signature.substr(0, 12));
  B.I4(static_cast<int32_t>(Layout.Meshes.size()));
  for (const TCirMeshLayout& M : Layout.Meshes) {
    B.I4(M.Material).I4(static_cast<int32_t>(M.Vertices.size()));
    for (const TCirVertexLayout& V : M.Vertices) {
      // The fixed (9, 9, 9) stands where a second position is stored. A reader that took it for
      // PositionA would put points far outside the 0 to 1 range of CirTwoBones.
      B.Vec(V.PositionA[0], V.PositionA[1], V.PositionA[2]).Vec(9, 9, 9).Vec(0, 0, 1);
      B.F4(V.UV[0]).F4(V.UV[1]).I4(V.BoneA).I4(V.BoneB).F4(V.Weight);
    }
    B.I4(static_cast<int32_t>(M.Triangles.size()));
    for (const auto& T : M.Triangles) B.I4(T[0]).I4(T[1]).I4(T[2]);
  }
  return B.B;
}

struct TAniKeyLayout {
  int32_t Time = 0;
  // Here w comes last, so {0, 0, 0, 1} is no turn.
  std::array<float, 4> Rotation{0, 0, 0, 1};
  std::array<float, 3> Position{0, 0, 0};
};

struct TAniBoneLayout {
  int32_t ID = 0;
  std::vector<TAniKeyLayout> Keys;
};

struct TAniLayout {
  bool ShortHeader = false;
  int32_t Duration = 0;
  std::vector<TAniBoneLayout> Bones{};
  // The bone count the header names; -1: the number of bones given.
  int32_t BoneCountField = -1;
};

inline std::vector<uint8_t> MakeAni(const TAniLayout& Layout) {
  // Changes the count in the header alone; the bones written are still those in Bones. A larger
  // count therefore makes a file that ends too early.
  const int32_t Bones = Layout.BoneCountField >= 0 ? Layout.BoneCountField
                                                   : static_cast<int32_t>(Layout.Bones.size());
  TBytes B = LE();
  // The headers differ in length and order: the short one has five numbers with the duration
  // third, the long one six with the duration fifth. In both the bone count comes last.
  if (Layout.ShortHeader) {
    B.I4(1).I4(3).I4(Layout.Duration).I4(0).I4(Bones);
  } else {
    B.I4(1).I4(2).I4(0).I4(0).I4(Layout.Duration).I4(Bones);
  }
  for (const TAniBoneLayout& Bone : Layout.Bones) {
    B.I4(Bone.ID).I4(static_cast<int32_t>(Bone.Keys.size()));
    for (const TAniKeyLayout& K : Bone.Keys) {
      B.I4(K.Time);
      for (float F : K.Rotation) B.F4(F);
      B.Vec(K.Position[0], K.Position[1], K.Position[2]);
    }
  }
  return B.B;
}

// Keys at 0, 10 and 20: at rest, moved 10 along X, moved 10 along Y and turned 90 degrees
// about Z.
inline TAniBoneLayout AniThreeKeys(int32_t ID) {
  // Sine and cosine of 45 degrees, as a quaternion holds half the angle of its turn.
  const float Half = 0.70710678f;
  return {ID,
          {{0, {0, 0, 0, 1}, {0, 0, 0}},
           {10, {0, 0, 0, 1}, {10, 0, 0}},
           {20, {0, 0, Half, Half}, {0, 10, 0}}}};
}

// A two-bone model: "root" with "arm" below it, one triangle on each bone, one material.
inline TCirLayout CirTwoBones() {
  TCirLayout Layout;
  Layout.Materials = {{"skin", "skin.bmp", {0.5f, 0.25f, 1}}};
  Layout.Tree = {{"root", {1}}, {"arm"}};
  // Vertices 0 and 1 belong to root, 2 and 3 to arm. Vertex 2 also names root as its second bone,
  // with weight 0.6, so one vertex tests the blending of two bones.
  Layout.Meshes = {{0,
                    {{{0, 0, 0}, {0, 0}, 0},
                     {{1, 0, 0}, {1, 0}, 0},
                     {{0, 1, 0}, {0, 1}, 1, 0, 0.6f},
                     {{1, 1, 0}, {1, 1}, 1}},
                    {{0, 1, 2}, {1, 3, 2}}}};
  return Layout;
}

}  // namespace gamefiles

/*
 * Turns the bytes of a Quake 1 map into a textured mesh in two steps. LoadFromStream reads the
 * lump table, fills File through readers bounded to one lump each and, once all data has been
 * accepted, hands the pictures to the material library. ImportQ1BSP then builds the mesh from
 * File, so a successful load has to come first. The records are linked by index: faces lead to
 * surface edges, edges and vertices for the shape, and to texture information for the texture,
 * whose index is also the index of its face group.
 */
#include "formats/q1bsp_file.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/material_library.h"
#include "engine/message_text.h"
#include "model/face_group_names.h"
#include "model/mesh_merging.h"
#include "texture/bitmap_routines.h"

namespace {

// Indexed by TBSPLumpIndex for the error text, so the order here must stay that of the enum.
const char* const kBspLumpNames[kBspLumpCount] = {
    "entities", "planes",       "textures", "vertices",  "visibility",
    "nodes",    "texinfo",      "faces",    "lighting",  "clipnodes",
    "leaves",   "marksurfaces", "edges",    "surfedges", "models"};

// The bytes of a lump; refuses one that does not lie inside the file.
TBinaryReader BspLumpReader(const TBinaryReader& Stream, const TBSPHeader& Header, int32_t Index) {
  const TBSPLump& L = Header.Lumps[static_cast<size_t>(Index)];
  const int64_t Size = Stream.Size();
  // The sum is taken in 64 bits: two large 32-bit fields could otherwise overflow and slip past
  // the comparison with the file size.
  if (L.Offset < 0 || L.Length < 0 || int64_t{L.Offset} + L.Length > Size)
    throw EReadError("Error! The lump '" + std::string(kBspLumpNames[Index]) +
                         "' of the Quake 1 *.bsp file lies outside the file (offset " +
                         std::to_string(L.Offset) + ", length " + std::to_string(L.Length) +
                         ", file size " + std::to_string(Size) + ")",
                     0);
  const std::span<const uint8_t> All = Stream.Bytes();
  return TBinaryReader(All.data() + L.Offset, L.Length, L.Offset);
}

TAffineVector BspReadVector(TBinaryReader& R) {
  const float X = R.ReadSingle();
  const float Y = R.ReadSingle();
  return {X, Y, R.ReadSingle()};
}

// The name field: 16 bytes, ended by the first zero byte.
std::string BspFixedName(TBinaryReader& R, int64_t Width) {
  // The whole width is consumed even when the name ends early, which leaves the reader at the
  // field after the name.
  std::string Name = R.ReadChars(Width);
  const size_t Zero = Name.find('\0');
  if (Zero != std::string::npos) Name.resize(Zero);
  return Name;
}

// The lump starts with a count and a table of that many offsets, each measured from the start of
// the lump. Every texture is found by its own offset, so the textures may lie in any order.
void ReadBspTextures(TBinaryReader& Lump, TBSPModelFile& File) {
  const int32_t Count = Lump.ReadInt32();
  // The count comes from the file, so it is checked against the four-byte table entries before it
  // sizes the vectors.
  Lump.CheckCount(Count, 4);
  std::vector<int32_t> Offsets(static_cast<size_t>(Count));
  for (int32_t& O : Offsets) O = Lump.ReadInt32();
  File.MipTex.reserve(Offsets.size());
  File.Textures.reserve(Offsets.size());
  for (size_t i = 0; i < Offsets.size(); ++i) {
    const int32_t Offset = Offsets[i];
    // A header takes 40 bytes: 16 for the name, 4 each for width and height and 4 for each of the
    // four level offsets.
    if (Offset < 0 || int64_t{Offset} + 40 > Lump.Size())
      throw EReadError("Error! The header of texture " + std::to_string(i) + " at offset " +
                           std::to_string(Offset) + " lies outside the texture lump",
                       Lump.AbsolutePosition());
    Lump.Seek(Offset);
    TMipTex_ts Tex;
    Tex.Name = BspFixedName(Lump, 16);
    Tex.Width = Lump.ReadUInt32();
    Tex.Height = Lump.ReadUInt32();
    for (uint32_t& M : Tex.MipOffsets) M = Lump.ReadUInt32();
    // Must come before the test below, which divides by the height.
    if (Tex.Width == 0 || Tex.Height == 0)
      throw EReadError("Error! Texture '" + Tex.Name + "' has the size " +
                           std::to_string(Tex.Width) + " x " + std::to_string(Tex.Height),
                       Lump.AbsolutePosition());
    // The four levels lie one after the other from the first level's offset. A first level
    // larger than the lump cannot lie in it: checked by division before the sum, which then
    // stays within its type whatever sides the file gives.
    const bool Fits = Tex.Width <= Lump.Size() / Tex.Height;
    // Each level halves both sides, rounding down: a 64 x 64 texture needs 4096 + 1024 + 256 + 64
    // = 5440 bytes.
    int64_t Bytes = 0;
    if (Fits)
      for (int Level = 0; Level < 4; ++Level)
        Bytes += int64_t{Tex.Width >> Level} * int64_t{Tex.Height >> Level};
    const int64_t Start = int64_t{Offset} + Tex.MipOffsets[0];
    // The size is compared with what remains after Start; testing Start first keeps that remainder
    // from being negative.
    if (!Fits || Start > Lump.Size() || Bytes > Lump.Size() - Start)
      throw EReadError("Error! The pictures of texture '" + Tex.Name + "' (" +
                           std::to_string(Tex.Width) + " x " + std::to_string(Tex.Height) +
                           ") lie outside the texture lump",
                       Lump.AbsolutePosition());
    Lump.Seek(Start);
    // Only the first level is turned into a picture; the three smaller ones are merely required to
    // fit.
    const std::span<const uint8_t> Pixels = Lump.ReadSpan(int64_t{Tex.Width} * Tex.Height);
    QImage Image = Quake1PalettePicture(Pixels.data(), static_cast<int32_t>(Tex.Width),
                                        static_cast<int32_t>(Tex.Height));
    if (Image.isNull())
      throw EReadError("Error! Texture '" + Tex.Name + "' is too large to be shown",
                       Lump.AbsolutePosition());
    // Both lists grow together, so index i means the same texture in each; LoadFromStream pairs
    // them that way. The header is moved last because the messages above still use its name.
    File.MipTex.push_back(std::move(Tex));
    File.Textures.push_back(std::move(Image));
  }
}

// Texture coordinates compare exactly; 0 and -0 are one value.
uint64_t BspTexPointKey(float U, float V) {
  // The comparison with 0.0f holds for -0 as well, so both give zero bits; other values keep their
  // exact bit pattern. U fills the upper half of the key and V the lower, so swapped coordinates
  // give different keys.
  const auto Bits = [](float F) { return F == 0.0f ? 0u : std::bit_cast<uint32_t>(F); };
  return (uint64_t{Bits(U)} << 32) | Bits(V);
}

}  // namespace

bool TQ1BSP::LoadFromFile(const std::string& FileName, TGLMaterialLibrary& Library) {
  ErrorText.clear();
  TLargeBuffer Bytes;
  try {
    Bytes = ReadFileBuffer(FileName);
  } catch (const std::exception& E) {
    // File is not touched here: after a failed read it still holds the result of an earlier load,
    // whereas LoadFromStream empties it at once.
    ErrorText = ExceptionText(E);
    return false;
  }
  TBinaryReader Reader(Bytes);
  return LoadFromStream(Reader, Library);
}

bool TQ1BSP::LoadFromStream(TBinaryReader& Stream, TGLMaterialLibrary& Library) {
  ErrorText.clear();
  File = TBSPModelFile();
  try {
    TBSPHeader& H = File.Header;
    Stream.Seek(0);
    H.Version = Stream.ReadInt32();
    // Checked before the lump table is read, because another version gives no ground for trusting
    // the layout that follows.
    if (H.Version != kBspVersion) {
      ErrorText = "Error! Wrong version of Quake 1 *.bsp file '" + std::to_string(H.Version) +
                  "' must be '29'";
      return false;
    }
    for (TBSPLump& L : H.Lumps) {
      L.Offset = Stream.ReadInt32();
      L.Length = Stream.ReadInt32();
    }

    TBinaryReader Vertices = BspLumpReader(Stream, H, lumpVertices);
    // Three 4-byte floats make a vertex. The division drops an incomplete last record: 30 bytes
    // give two vertices and the last 6 bytes are ignored. The other record lists are sized the
    // same way.
    File.Vertices.resize(static_cast<size_t>(Vertices.Size() / 12));
    for (TAffineVector& V : File.Vertices) V = BspReadVector(Vertices);

    TBinaryReader Edges = BspLumpReader(Stream, H, lumpEdges);
    File.Edges.resize(static_cast<size_t>(Edges.Size() / 4));
    for (TBSPEdge& E : File.Edges) {
      E.V0 = Edges.ReadUInt16();
      E.V1 = Edges.ReadUInt16();
    }

    TBinaryReader SurfEdges = BspLumpReader(Stream, H, lumpSurfEdges);
    File.SurfEdges.resize(static_cast<size_t>(SurfEdges.Size() / 4));
    for (int32_t& S : File.SurfEdges) S = SurfEdges.ReadInt32();

    TBinaryReader Faces = BspLumpReader(Stream, H, lumpFaces);
    File.Faces.resize(static_cast<size_t>(Faces.Size() / 20));
    for (TBSPFace& F : File.Faces) {
      // The reads follow the record's field order in the file and add up to its 20 bytes; skipping
      // or swapping one would shift every later face.
      F.Plane = Faces.ReadUInt16();
      F.Side = Faces.ReadUInt16();
      F.FirstEdge = Faces.ReadInt32();
      F.EdgeCount = Faces.ReadUInt16();
      F.TexInfo = Faces.ReadInt16();
      for (uint8_t& S : F.Styles) S = Faces.ReadByte();
      F.LightOffset = Faces.ReadInt32();
    }

    TBinaryReader TexInfo = BspLumpReader(Stream, H, lumpTexInfo);
    File.TexInfos.resize(static_cast<size_t>(TexInfo.Size() / 40));
    for (TTexInfo_ts& T : File.TexInfos) {
      T.SAxis = BspReadVector(TexInfo);
      T.SOffset = TexInfo.ReadSingle();
      T.TAxis = BspReadVector(TexInfo);
      T.TOffset = TexInfo.ReadSingle();
      T.Texture = TexInfo.ReadInt32();
      T.Flags = TexInfo.ReadInt32();
    }

    const TBinaryReader Entities = BspLumpReader(Stream, H, lumpEntities);
    File.Entities = std::string(Entities.Text());

    // These lumps are only measured, yet one lying outside the file still fails the load. Nodes,
    // clip nodes, leaves and face lists are not checked at all.
    for (int32_t Unused : {lumpPlanes, lumpVisibility, lumpLighting, lumpModels})
      File.UnusedLumpBytes += BspLumpReader(Stream, H, Unused).Size();

    TBinaryReader Textures = BspLumpReader(Stream, H, lumpTextures);
    // An empty lump has not even a count to read, so it leaves the texture list empty; the load
    // succeeds and ImportQ1BSP reports the missing textures.
    if (Textures.Size() > 0) ReadBspTextures(Textures, File);
  } catch (const EReadError& E) {
    ErrorText = E.what();
    // A read past the end names where; the header and lump checks say it themselves.
    if (ErrorText.rfind("Error!", 0) != 0)
      ErrorText = "Error! The Quake 1 *.bsp file is damaged: " + ErrorText + ".";
    return false;
  }

  // The library is changed only after the whole map was read, so malformed data leaves it as it
  // was.
  for (size_t i = 0; i < File.MipTex.size(); ++i) {
    const std::string& Name = File.MipTex[i].Name;
    TGLLibMaterial* M = Library.LibMaterialByName(Name);
    // An existing material of that name keeps its texture mode and gets the new picture; only a
    // new one is set to modulate.
    if (!M) {
      M = Library.Add(Name);
      M->Texture.TextureMode = tmModulate;
    }
    M->Texture.Image = File.Textures[i];
    M->Texture.SetEnabled(true);
  }
  return true;
}

bool TQ1BSP::GetFaceVertices(const TBSPFace& Face, std::vector<int32_t>& Vertices) const {
  Vertices.clear();
  const int64_t First = Face.FirstEdge;
  const int64_t Count = Face.EdgeCount;
  // A face without edges is valid and empty; its FirstEdge is not looked at.
  if (Count <= 0) return true;
  if (First < 0 || First + Count > static_cast<int64_t>(File.SurfEdges.size())) return false;
  const auto EdgeCount = static_cast<int64_t>(File.Edges.size());
  const auto VertexCount = static_cast<int64_t>(File.Vertices.size());
  Vertices.reserve(static_cast<size_t>(Count));
  for (int64_t k = First; k < First + Count; ++k) {
    const int64_t R = File.SurfEdges[static_cast<size_t>(k)];
    // The sign gives the direction in which the edge is walked, and the corner is the end where
    // the walk starts: 5 takes V0 of edge 5, -5 takes V1 of the same edge. Zero counts as reversed
    // and takes V1 of edge 0. In 64 bits even the lowest 32-bit value can be negated.
    const int64_t Edge = R > 0 ? R : -R;
    if (Edge >= EdgeCount) {
      Vertices.clear();
      return false;
    }
    const TBSPEdge& E = File.Edges[static_cast<size_t>(Edge)];
    const int32_t V = R > 0 ? E.V0 : E.V1;
    if (V >= VertexCount) {
      Vertices.clear();
      return false;
    }
    Vertices.push_back(V);
  }
  return true;
}

TBspImportResult ImportQ1BSP(const TQ1BSP& Bsp, TMeshAs& Meshes, std::string& InfoText,
                             const std::string& FileName) {
  TBspImportResult Result;
  const TBSPModelFile& F = Bsp.File;
  if (F.Vertices.empty()) {
    ++Result.Beeps;
    Result.Messages.push_back("Error! Nothing to load. BSP File is empty. Vertex count = 0.");
    return Result;
  }
  if (F.MipTex.empty()) {
    ++Result.Beeps;
    Result.Messages.push_back("Error! Nothing to load. BSP File is empty. Texture count = 0.");
    return Result;
  }

  TMeshA Mesh;
  MakeUniqueMeshName(Meshes, "BSPMap", Mesh.Name);
  Mesh.Visible = true;
  Mesh.MeshType = mtMesh;
  Mesh.ProxyInd = -1;

  // A quarter turn about X with the angle as a 32-bit value, so (x, y, z) becomes (x, z, -y)
  // up to rounding.
  const double A = static_cast<float>(std::numbers::pi / 2);
  const double CosA = std::cos(A), SinA = std::sin(A);
  // Points keep the order of the file's vertices, so the indices from GetFaceVertices serve
  // directly as triangle corners.
  Mesh.Points.resize(F.Vertices.size());
  for (size_t i = 0; i < F.Vertices.size(); ++i) {
    const TAffineVector& V = F.Vertices[i];
    TPointA& P = Mesh.Points[i];
    P.X = V[0];
    // With the cosine near 0 and the sine 1, the vertex (1, 2, 3) becomes (1, 3, -2).
    P.Y = static_cast<float>(CosA * V[1] + SinA * V[2]);
    P.Z = static_cast<float>(CosA * V[2] - SinA * V[1]);
  }

  // Each texture gets a group, even if no face uses it, so that a texture index can be used as a
  // group index. The group's name may be altered to be unique, while the material keeps the plain
  // texture name under which the load filed the picture.
  for (const TMipTex_ts& Tex : F.MipTex) {
    TFaceA Face;
    MakeUniqueFaceGroupName(Mesh, Tex.Name.empty() ? std::string("Group") : Tex.Name, Face.Name);
    Face.Material = Tex.Name;
    Face.Visible = true;
    Mesh.FaceG.push_back(std::move(Face));
  }

  TTexturPoints& TexPoints = Mesh.Textr1[0];
  std::unordered_map<uint64_t, int32_t> TexIndex;
  TexIndex.reserve(F.Vertices.size());
  // Returns the index of a coordinate pair, adding it on first use, so equal pairs are stored once
  // for the whole mesh. The size before the insertion is the index the new point will get.
  const auto TexPoint = [&](float U, float V) {
    auto [It, Added] =
        TexIndex.try_emplace(BspTexPointKey(U, V), static_cast<int32_t>(TexPoints.size()));
    if (Added) TexPoints.push_back({U, V, 0});
    return It->second;
  };

  const auto TexInfoCount = static_cast<int64_t>(F.TexInfos.size());
  const auto TextureCount = static_cast<int64_t>(F.MipTex.size());
  bool RangeReported = false;
  int64_t BadFaces = 0;
  std::vector<int32_t> Verts;
  for (const TBSPFace& Face : F.Faces) {
    if (!Bsp.GetFaceVertices(Face, Verts)) {
      ++BadFaces;
      continue;
    }
    const size_t N = Verts.size();
    if (N < 3) continue;
    // Tx below has room for 64 corners; a larger face is left out with a beep and no message.
    if (N > 64) {
      ++Result.Beeps;
      continue;
    }
    // A face without texture information, or one naming no texture, goes to the first group.
    const TTexInfo_ts* Info = Face.TexInfo >= 0 && Face.TexInfo < TexInfoCount
                                  ? &F.TexInfos[static_cast<size_t>(Face.TexInfo)]
                                  : nullptr;
    // Group 0 exists because a map without textures was turned away above. The range message is
    // given for the first such face only, though all of them are kept.
    size_t Group = 0;
    if (Info && Info->Texture >= 0 && Info->Texture < TextureCount) {
      Group = static_cast<size_t>(Info->Texture);
    } else if (!RangeReported) {
      RangeReported = true;
      const int64_t Index = Info ? Info->Texture : Face.TexInfo;
      const int64_t Count = Info ? TextureCount : TexInfoCount;
      Result.Messages.push_back("Error! Texture index '" + std::to_string(Index) +
                                "' not in range [0.." + std::to_string(Count - 1) + "].");
    }
    const TMipTex_ts& Tex = F.MipTex[Group];
    int32_t Tx[64];
    for (size_t c = 0; c < N; ++c) {
      // Without texture information both stay 0, so all corners of the face share the single
      // coordinate (0, 1).
      double S = 0, T = 0;
      if (Info) {
        const TAffineVector& V = F.Vertices[static_cast<size_t>(Verts[c])];
        // The axes apply to the file's own coordinates, hence the unturned vertex. They give
        // texels, which the picture's size turns into fractions: axis (1, 0, 0), offset 16, x = 48
        // and width 64 give (48 + 16) / 64 = 1. Values beyond 0..1 are kept.
        S = (double{Info->SAxis[0]} * V[0] + double{Info->SAxis[1]} * V[1] +
             double{Info->SAxis[2]} * V[2] + Info->SOffset) /
            Tex.Width;
        T = (double{Info->TAxis[0]} * V[0] + double{Info->TAxis[1]} * V[1] +
             double{Info->TAxis[2]} * V[2] + Info->TOffset) /
            Tex.Height;
      }
      const float U = static_cast<float>(S);
      // T is subtracted from 1, which flips the picture's vertical direction: T = 0.25 is stored
      // as 0.75.
      Tx[c] = TexPoint(U, 1.0f - static_cast<float>(T));
    }
    std::vector<TTrigA>& Trigs = Mesh.FaceG[Group].FgTrig;
    // N corners give N - 2 triangles around corner 0. The last two corners are swapped, so a
    // four-cornered face gives (0, 2, 1) and (0, 3, 2), the reverse of the file's winding; the
    // quarter turn does not mirror, so the swap alone decides the facing. The texture indices must
    // follow the same order.
    for (size_t k = 1; k + 1 < N; ++k) {
      TTrigA Trig;
      Trig.P0 = Verts[0];
      Trig.P1 = Verts[k + 1];
      Trig.P2 = Verts[k];
      Trig.TexInd[0][0] = Tx[0];
      Trig.TexInd[0][1] = Tx[k + 1];
      Trig.TexInd[0][2] = Tx[k];
      Trig.Selected = 1;
      Trigs.push_back(Trig);
    }
  }
  if (BadFaces > 0) {
    ++Result.Beeps;
    Result.Messages.push_back("Error! " + std::to_string(BadFaces) +
                              " faces name edges or vertices that the file does not have; "
                              "they were skipped.");
  }
  // TexPoints and the lambda using it refer into Mesh, so the move has to wait until all faces are
  // done.
  Meshes.push_back(std::move(Mesh));
  Result.Added = true;

  std::string Entities = F.Entities;
  // The lump's text ends with a zero byte, which no text shows.
  while (!Entities.empty() && Entities.back() == '\0') Entities.pop_back();
  if (!Entities.empty()) {
    std::string Text;
    Text.reserve(Entities.size() + Entities.size() / 16);
    // Every line feed gets a carriage return before it, matching the line ends of the frame text
    // added below.
    for (char C : Entities) {
      if (C == '\n') Text += '\r';
      Text += C;
    }
    const size_t Slash = FileName.find_last_of("/\\");
    const std::string Name = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
    InfoText += "\r\nAdditional data from Quake1 bsp file =" + Name + "\r\n" + Text +
                "\r\nAdditional data from Quake1 bsp file [END]\r\n";
  }
  return Result;
}

/*
 * Parses a DFF stream into plain records, then builds mesh objects from the first clump. The
 * parser keeps no stack of open records: a chunk appends its record before its children are read,
 * and the children find it as the last clump, geometry or material. A geometry's struct has to
 * come before its bin mesh, whose indices are checked against the positions already read. Building
 * starts after the whole stream is parsed: atomics are matched to frames, then the frame tree is
 * walked with an explicit stack that carries the accumulated matrix. Problems inside a bin mesh
 * become messages, while other read errors leave the loader as exceptions.
 */
#include "formats/dff_file.h"

#include <algorithm>

#include "common/string_toolkit.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/vector_geometry.h"

namespace {

// Real files nest clump, list, geometry, material, texture and extension: a handful of levels.
constexpr int32_t kMaxDffDepth = 32;

// Compared with the upper 16 bits of a geometry struct's stamp. On a match the three surface
// floats are absent and must not be read: 0x1003FFFF >> 16 gives 0x1003, so the colours or
// whatever follows start right after the four counts.
constexpr uint32_t kDffNoSurfaceStamp = 0x1003;

// Takes 12 bytes, the element size the callers pass to CheckCount for positions and normals.
TAffineVector ReadDffVector(TBinaryReader& R) {
  const float X = R.ReadSingle();
  const float Y = R.ReadSingle();
  return {X, Y, R.ReadSingle()};
}

// The frame's matrix: the three rotation rows with 0 appended, the position with 1.
TMatrix DffFrameMatrix(const TDFFFrame& F) {
  // Points are row vectors here, so the translation sits in the fourth row and a product applies
  // its left factor first.
  TMatrix M = IdentityHmgMatrix;
  for (size_t r = 0; r < 3; ++r)
    M[r] = {F.Rotation[r * 3], F.Rotation[r * 3 + 1], F.Rotation[r * 3 + 2], 0};
  M[3] = {F.Position[0], F.Position[1], F.Position[2], 1};
  return M;
}

// How a child frame is taken, by its name: loaded, loaded without its own matrix, or skipped.
enum class TDffChildFrame { Load, LoadWithoutMatrix, Skip };

// The suffix is tested before the prefix, so "Col_L0" is loaded without its matrix and not
// skipped. Both tests look at fixed places: "door_L0" matches the suffix, "door_L01" does not. The
// "Col" test is case-sensitive.
TDffChildFrame DffChildFrameKind(const std::string& Name) {
  const size_t N = Name.size();
  // N is unsigned, so N - 3 below would wrap round for a shorter name.
  if (N < 3) return TDffChildFrame::Load;
  // "_L" or "_l" and one more character: a level of detail.
  if (Name[N - 3] == '_' && (Name[N - 2] == 'L' || Name[N - 2] == 'l')) {
    const char Last = Name[N - 1];
    // "_L1" to "_L9" are skipped; "_L0" and any other last character keep the frame but drop its
    // own matrix.
    return Last >= '1' && Last <= '9' ? TDffChildFrame::Skip : TDffChildFrame::LoadWithoutMatrix;
  }
  // Collision meshes.
  if (Name.compare(0, 3, "Col") == 0) return TDffChildFrame::Skip;
  return TDffChildFrame::Load;
}

}  // namespace

void TDffLoader::Clear() {
  Clumps.clear();
  FrameNameCounter = 0;
  Messages.clear();
  Beeps = 0;
}

// The top level is read as if inside a clump. A struct that comes before the first clump finds
// LastClump null and is ignored.
void TDffLoader::LoadFromStream(TBinaryReader& Stream) {
  Clear();
  ReadDffChunk(Stream, dffClump, 0);
}

// The pointer goes stale when another clump is appended, so it is fetched again for each chunk and
// not held across nested reads. The same goes for the two methods below.
TDFFClump* TDffLoader::LastClump() {
  return Clumps.empty() ? nullptr : &Clumps.back();
}

TDFFGeometry* TDffLoader::LastGeometry() {
  TDFFClump* C = LastClump();
  return C && !C->Geometries.empty() ? &C->Geometries.back() : nullptr;
}

// Null as soon as one level is missing, which lets a material or texture chunk outside a geometry
// be read without being stored.
TDFFMaterial* TDffLoader::LastMaterial() {
  TDFFGeometry* G = LastGeometry();
  return G && !G->MaterialList.Materials.empty() ? &G->MaterialList.Materials.back() : nullptr;
}

// Walks the sibling chunks in Data and recurses into containers. ParentType is passed down because
// structs and strings carry no meaning of their own. The first call has depth 0, so depth 32 is
// still read and 33 throws; extensions use up a level too. Fewer than 12 bytes left over at the
// end are ignored.
void TDffLoader::ReadDffChunk(TBinaryReader& Data, uint32_t ParentType, int32_t Depth) {
  if (Depth > kMaxDffDepth)
    throw EReadError("DFF: chunks are nested deeper than " + std::to_string(kMaxDffDepth) +
                         " levels",
                     Data.AbsolutePosition());
  // A header is read while one fits; a chunk of type 0 ends the list.
  while (Data.Remaining() >= 12) {
    const uint32_t Type = Data.ReadUInt32();
    const uint32_t Size = Data.ReadUInt32();
    const uint32_t Stamp = Data.ReadUInt32();
    if (Type == 0) break;
    // Each chunk gets its own reader, so a case may read less than Size, or nothing as in the
    // default case, and the loop still goes on at the next header.
    TBinaryReader Chunk = Data.SubReader(Size);
    switch (Type) {
      case dffStruct:
        ReadDffStruct(Chunk, ParentType, Stamp);
        break;
      case dffString:
      case dffFrameName:
        ReadDffString(Chunk, ParentType);
        break;
      case dffExtension:
        // Its children count as children of the extension's parent.
        ReadDffChunk(Chunk, ParentType, Depth + 1);
        break;
      case dffMaterial:
        // Appended before the recursion, so the material's struct and texture names land in the
        // new record. The lists grow by the chunks met, not by the counts the file declares.
        if (TDFFGeometry* G = LastGeometry()) G->MaterialList.Materials.emplace_back();
        ReadDffChunk(Chunk, Type, Depth + 1);
        break;
      case dffGeometry:
        if (TDFFClump* C = LastClump()) C->Geometries.emplace_back();
        ReadDffChunk(Chunk, Type, Depth + 1);
        break;
      case dffClump:
        Clumps.emplace_back();
        ReadDffChunk(Chunk, Type, Depth + 1);
        break;
      case dffAtomic:
        if (TDFFClump* C = LastClump()) C->Atomics.emplace_back();
        ReadDffChunk(Chunk, Type, Depth + 1);
        break;
      case dffTexture:
      case dffMaterialList:
      case dffFrameList:
      case dffGeometryList:
        ReadDffChunk(Chunk, Type, Depth + 1);
        break;
      case dffBinMesh:
        ReadDffBinMesh(Chunk);
        break;
      default:
        break;
    }
  }
}

// The parent chunk alone decides the layout. Fields are read in file order, so a read left out or
// moved shifts everything after it in the same struct.
void TDffLoader::ReadDffStruct(TBinaryReader& Data, uint32_t ParentType, uint32_t Stamp) {
  TDFFClump* C = LastClump();
  switch (ParentType) {
    case dffClump:
      if (C) C->AtomicCount = Data.ReadInt32();
      break;
    case dffFrameList: {
      if (!C) break;
      TDFFDataFrameList& L = C->FrameList;
      const int32_t Count = Data.ReadInt32();
      // A frame takes 9 * 4 bytes of rotation, 12 of position, 4 of parent and 2 * 2 of flags, 56
      // in all. The check comes before the allocation, so a damaged count cannot ask for a huge
      // list.
      Data.CheckCount(Count, 56);
      L.FrameCount = Count;
      L.Frames.assign(static_cast<size_t>(Count), TDFFFrame());
      for (TDFFFrame& F : L.Frames) {
        for (float& R : F.Rotation) R = Data.ReadSingle();
        F.Position = ReadDffVector(Data);
        F.Parent = Data.ReadInt32();
        F.Flags1 = Data.ReadUInt16();
        F.Flags2 = Data.ReadUInt16();
      }
      // The names arrive later, as separate chunks in frame order, and are matched to the frames
      // by this counter.
      FrameNameCounter = 0;
      break;
    }
    case dffGeometryList:
      if (C) C->GeometryCount = Data.ReadInt32();
      break;
    case dffGeometry: {
      TDFFGeometry* G = LastGeometry();
      if (!G) break;
      TDFFDataGeometry& D = G->Data;
      D.Flags = Data.ReadUInt32();
      D.TriangleCount = Data.ReadUInt32();
      D.VertexCount = Data.ReadUInt32();
      D.MorphTargetCount = Data.ReadUInt32();
      if ((Stamp >> 16) != kDffNoSurfaceStamp) {
        D.Ambient = Data.ReadSingle();
        D.Specular = Data.ReadSingle();
        D.Diffuse = Data.ReadSingle();
      }
      const int64_t Vertices = D.VertexCount;
      // Flag bits 8, 4 and 0x10 tell whether colours, texture coordinates and normals are present.
      // An absent block takes no bytes.
      if (D.Flags & 8) D.Colors = Data.ReadArray<uint32_t>(Vertices);
      if (D.Flags & 4) {
        Data.CheckCount(Vertices, 8);
        D.TexCoords.resize(static_cast<size_t>(Vertices));
        for (TTexPoint& T : D.TexCoords) {
          T.S = Data.ReadSingle();
          T.T = Data.ReadSingle();
        }
      }
      Data.CheckCount(D.TriangleCount, 8);
      D.Triangles.resize(D.TriangleCount);
      for (TDFFTriangle& T : D.Triangles) {
        T.V2 = Data.ReadUInt16();
        T.V1 = Data.ReadUInt16();
        T.Material = Data.ReadUInt16();
        T.V3 = Data.ReadUInt16();
      }
      for (float& S : D.BoundingSphere) S = Data.ReadSingle();
      D.HasPosition = Data.ReadInt32();
      D.HasNormals = Data.ReadInt32();
      Data.CheckCount(Vertices, 12);
      D.Positions.resize(static_cast<size_t>(Vertices));
      for (TAffineVector& P : D.Positions) P = ReadDffVector(Data);
      if (D.Flags & 0x10) {
        Data.CheckCount(Vertices, 12);
        D.Normals.resize(static_cast<size_t>(Vertices));
        for (TAffineVector& N : D.Normals) N = ReadDffVector(Data);
      }
      break;
    }
    case dffMaterialList:
      if (TDFFGeometry* G = LastGeometry()) {
        G->MaterialList.MaterialCount = Data.ReadInt32();
        G->MaterialList.FirstIndex = Data.ReadInt32();
      }
      break;
    case dffMaterial:
      if (TDFFMaterial* M = LastMaterial()) {
        M->Flags = Data.ReadInt32();
        M->Color = Data.ReadUInt32();
        M->Reserved = Data.ReadInt32();
        M->Textured = Data.ReadInt32();
        M->Ambient = Data.ReadSingle();
        M->Specular = Data.ReadSingle();
        M->Diffuse = Data.ReadSingle();
      }
      break;
    case dffAtomic:
      if (C && !C->Atomics.empty()) {
        TDFFAtomic& A = C->Atomics.back();
        A.Frame = Data.ReadInt32();
        A.Geometry = Data.ReadInt32();
        A.Unknown1 = Data.ReadInt32();
        A.Unknown2 = Data.ReadInt32();
      }
      break;
    default:
      break;
  }
}

// An extension passes its parent's type on, so a frame name inside an extension of the frame list
// arrives here with dffFrameList. Strings under other parents are dropped.
void TDffLoader::ReadDffString(TBinaryReader& Data, uint32_t ParentType) {
  // Names are padded with zero bytes.
  const std::string Text = StrMan().CollapseSpaces(Data.Text(), false);
  if (ParentType == dffTexture) {
    if (TDFFMaterial* M = LastMaterial()) {
      TDFFTexture& T = M->Texture;
      // The two strings of a texture have the same chunk type and differ only by order: the first
      // is the name, the second the mask. The toggle then returns to 0 for the next texture.
      if (T.NextString == 0) {
        T.Name = Text;
        T.NextString = 1;
      } else {
        T.MaskName = Text;
        T.NextString = 0;
      }
    }
  } else if (ParentType == dffFrameList) {
    TDFFClump* C = LastClump();
    if (C && FrameNameCounter >= 0 &&
        static_cast<size_t>(FrameNameCounter) < C->FrameList.Frames.size())
      C->FrameList.Frames[static_cast<size_t>(FrameNameCounter)].Name = Text;
    // Counted even when there is no frame to take the name, so each name keeps its position in the
    // sequence.
    ++FrameNameCounter;
  }
}

// Reads the splits, marks those with bad indices and computes face normals for triangle lists.
// Read errors are caught here, so a damaged bin mesh does not refuse the file.
void TDffLoader::ReadDffBinMesh(TBinaryReader& Data) {
  TDFFGeometry* G = LastGeometry();
  if (!G) return;
  TDFFMaterialSplit& S = G->MaterialSplit;
  try {
    S.Flags = Data.ReadUInt32();
    S.SplitCount = Data.ReadUInt32();
    S.IndexCount = Data.ReadUInt32();
  } catch (const EReadError&) {
    Messages.push_back("Error2");
    return;
  }
  // A second bin mesh in the same geometry replaces the first one's splits.
  S.Splits.clear();
  try {
    // 8 bytes is the least a split can take, its index count and material, which bounds the
    // reserve below.
    Data.CheckCount(S.SplitCount, 8);
    S.Splits.reserve(S.SplitCount);
    for (uint32_t i = 0; i < S.SplitCount; ++i) {
      TDFFSplit Split;
      Split.IndexCount = Data.ReadUInt32();
      Split.Material = Data.ReadUInt32();
      Split.Indices = Data.ReadArray<uint32_t>(Split.IndexCount);
      // Added only once complete: if the third split is cut short, the first two stay.
      S.Splits.push_back(std::move(Split));
    }
  } catch (const EReadError&) {
    // No return here, since the splits read before the error are still checked and built.
    Messages.push_back("Error1");
  }
  const std::vector<TAffineVector>& P = G->Data.Positions;
  // An empty split passes, as all_of is true for no indices.
  const auto Valid = [&P](const TDFFSplit& Split) {
    return std::all_of(Split.Indices.begin(), Split.Indices.end(),
                       [&P](uint32_t i) { return i < P.size(); });
  };
  for (TDFFSplit& Split : S.Splits) {
    if (!Valid(Split)) {
      Split.Bad = true;
      Messages.push_back(S.Flags == 0 ? "Error3" : "Error4");
      continue;
    }
    if (S.Flags == 0) {
      Split.Normals.reserve(Split.Indices.size() / 3);
      // One or two indices left over make no triangle: 7 indices give 2 normals.
      for (size_t i = 0; i + 2 < Split.Indices.size(); i += 3) {
        const TAffineVector& V0 = P[Split.Indices[i]];
        TAffineVector N = VectorCrossProduct(VectorSubtract(P[Split.Indices[i + 1]], V0),
                                             VectorSubtract(P[Split.Indices[i + 2]], V0));
        const float L = VectorLength(N);
        // A triangle without area keeps a zero normal instead of being divided by zero.
        N = VectorScale(N, 1.0f / (L == 0 ? 1.0f : L));
        Split.Normals.push_back(N);
      }
    } else if (G->Data.VertexCount != Split.Indices.size()) {
      // Only counted; the strip is still built.
      ++Beeps;
    }
  }
}

// An existing material is returned unchanged, so splits sharing a texture share one material and
// its picture is looked up once. The colour and texture mode below are set on new materials only.
TGLLibMaterial* TGLDffVectorFile::FindOrAddMaterial(const std::string& TextureName,
                                                    const std::string& MaterialName) {
  TGLMaterialLibrary* Library = Owner() ? Owner()->MaterialLibrary : nullptr;
  if (!Library) return nullptr;
  if (TGLLibMaterial* M = Library->LibMaterialByName(MaterialName)) return M;
  TGLLibMaterial* M = nullptr;
  if (!TextureName.empty())
    for (const char* Ext : {".tga", ".jpg", ".bmp"}) {
      const std::string File = TextureName + Ext;
      if (!Library->FindTextureFile(File).empty()) {
        M = Library->AddTextureMaterial(MaterialName, File);
        break;
      }
    }
  if (!M) {
    M = Library->Add(MaterialName);
    // No picture under any of the names: the library's hooks hear of the texture's own name.
    if (!TextureName.empty() && Library->LoadTexture(*M, TextureName)) M->Texture.SetEnabled(true);
  }
  M->FrontProperties.Diffuse = {0.8f, 0.8f, 0.8f, 1};
  M->Texture.TextureMode = tmModulate;
  return M;
}

TVectorFileSideData TGLDffVectorFile::LoadFromStream(TBinaryReader& Stream) {
  TGLBaseMesh* Holder = Owner();
  if (!Holder) throw EInvalidVectorFile("DFF: no holder to read into.");
  TDffLoader Loader;
  Loader.LoadFromStream(Stream);
  TVectorFileSideData Side;
  Side.Messages = Loader.Messages;
  Side.Beeps = Loader.Beeps;
  if (Loader.Clumps.empty()) {
    Side.NothingReadReason = "no RenderWare clump was found in it.";
    return Side;
  }
  // Building goes on: no atomic can name a valid geometry, so the frames become empty mesh
  // objects.
  if (Loader.Clumps[0].Geometries.empty())
    Side.NothingReadReason = "its first RenderWare clump holds no geometry.";
  const TDFFClump& Clump = Loader.Clumps[0];
  const std::vector<TDFFFrame>& Frames = Clump.FrameList.Frames;

  TMatrix Start = IdentityHmgMatrix;
  if (!Frames.empty() && Frames[0].Flags1 == 3 && Frames[0].Flags2 == 2) {
    // A quarter turn about Z: (x, y, z) becomes (-y, x, z).
    Start[0] = {0, 1, 0, 0};
    Start[1] = {-1, 0, 0, 0};
  }

  // The frames below each frame, in order; the geometry of the first atomic on each frame.
  const size_t FrameCount = Frames.size();
  // A frame whose parent index is neither -1 nor in range enters neither list, so it and the
  // frames below it are not reached.
  std::vector<std::vector<int32_t>> Children(FrameCount);
  std::vector<int32_t> Roots;
  for (size_t j = 0; j < FrameCount; ++j) {
    const int32_t P = Frames[j].Parent;
    if (P == -1) {
      Roots.push_back(static_cast<int32_t>(j));
    } else if (P >= 0 && static_cast<size_t>(P) < FrameCount) {
      Children[static_cast<size_t>(P)].push_back(static_cast<int32_t>(j));
    }
  }
  std::vector<int32_t> GeometryOfFrame(FrameCount, -1);
  // Kept apart from GeometryOfFrame so that a first atomic with a bad geometry index still claims
  // its frame, and a later atomic does not take its place.
  std::vector<bool> HasAtomic(FrameCount, false);
  bool BadIndexReported = false;
  for (const TDFFAtomic& A : Clump.Atomics) {
    if (A.Frame < 0 || static_cast<size_t>(A.Frame) >= FrameCount) continue;
    if (HasAtomic[static_cast<size_t>(A.Frame)]) continue;
    HasAtomic[static_cast<size_t>(A.Frame)] = true;
    if (A.Geometry >= 0 && static_cast<size_t>(A.Geometry) < Clump.Geometries.size()) {
      GeometryOfFrame[static_cast<size_t>(A.Frame)] = A.Geometry;
    } else if (!BadIndexReported) {
      BadIndexReported = true;
      Side.Messages.push_back("Error! Atomic geometry index '" + std::to_string(A.Geometry) +
                              "' not in range [0.." +
                              std::to_string(static_cast<int64_t>(Clump.Geometries.size()) - 1) +
                              "].");
    }
  }

  // Adds an object even for a frame without geometry. Depth counts from 1 at a root, so a root
  // named "body" becomes "1_body".
  const auto BuildFrame = [&](int32_t Frame, int32_t Depth, const TMatrix& Transform) {
    const TDFFFrame& F = Frames[static_cast<size_t>(Frame)];
    TMeshObject* Object = Holder->MeshObjects.Add<TMeshObject>();
    Object->Mode = momFaceGroups;
    Object->Name = std::to_string(Depth) + "_" + F.Name;
    const int32_t GeometryIndex = GeometryOfFrame[static_cast<size_t>(Frame)];
    if (GeometryIndex < 0) return;
    const TDFFGeometry& G = Clump.Geometries[static_cast<size_t>(GeometryIndex)];
    const TDFFDataGeometry& D = G.Data;
    Object->Vertices.SetCapacity(static_cast<int32_t>(D.Positions.size()));
    // The accumulated matrix is applied to the vertices themselves, so the object needs no
    // transform of its own.
    for (const TAffineVector& P : D.Positions) Object->Vertices.Add(VectorTransform(P, Transform));
    for (const TTexPoint& T : D.TexCoords) Object->TexCoords.Add(T.S, -T.T, 0);
    // Sized up front because list splits assign normals by vertex index below.
    Object->Normals.SetCount(static_cast<int32_t>(D.Positions.size()));
    const bool Strips = G.MaterialSplit.Flags != 0;
    const std::vector<TDFFMaterial>& Materials = G.MaterialList.Materials;
    for (const TDFFSplit& Split : G.MaterialSplit.Splits) {
      if (Split.Bad) continue;
      auto* Group = Object->FaceGroups.Add<TFGVertexIndexList>();
      Group->Mode = Strips ? fgmmTriangleStrip : fgmmTriangles;
      // A material index out of range gives no material and an empty texture name; such splits all
      // share the material named ".tga".
      const TDFFMaterial* M =
          Split.Material < Materials.size() ? &Materials[Split.Material] : nullptr;
      const std::string TextureName = M ? M->Texture.Name : std::string();
      // The face groups and the material they draw with share one name.
      Group->MaterialName = TextureName + ".tga";
      TGLLibMaterial* Material = FindOrAddMaterial(TextureName, Group->MaterialName);
      if (Material && M && !M->Texture.MaskName.empty()) {
        Material->Texture.ImageAlpha = tiaDefault;
        Material->BlendingMode = bmAlphaTest50;
      }
      Group->VertexIndices.SetCapacity(static_cast<int32_t>(Split.Indices.size()));
      for (size_t k = 0; k < Split.Indices.size(); ++k) {
        const auto V = static_cast<int32_t>(Split.Indices[k]);
        Group->Add(V);
        // Corner k belongs to triangle k / 3, so corners 6 to 8 take normal 2. A vertex shared by
        // several triangles ends up with the normal of the last one.
        if (!Strips && k / 3 < Split.Normals.size()) Object->Normals[V] = Split.Normals[k / 3];
      }
    }
  };

  // Depth first, each frame once: a frame listed again (a cycle of parents, a frame that is
  // its own parent) is not entered a second time.
  struct TVisit {
    int32_t Frame;
    size_t NextChild;
    TMatrix Transform;
  };
  std::vector<bool> Visited(FrameCount, false);
  // An explicit stack, so a long chain of frames in the file cannot exhaust the call stack.
  std::vector<TVisit> Stack;
  // Pushes before building, so the stack's size is the frame's depth. With SkipOwnMatrix the
  // parent's transform is used as it is and also handed on to the frame's own children.
  const auto Enter = [&](int32_t Frame, bool SkipOwnMatrix, const TMatrix& Parent) {
    if (Visited[static_cast<size_t>(Frame)]) return;
    Visited[static_cast<size_t>(Frame)] = true;
    const TMatrix Transform =
        SkipOwnMatrix ? Parent
                      : MatrixMultiply(DffFrameMatrix(Frames[static_cast<size_t>(Frame)]), Parent);
    Stack.push_back({Frame, 0, Transform});
    BuildFrame(Frame, static_cast<int32_t>(Stack.size()), Transform);
  };
  for (int32_t Root : Roots) {
    // A root's own matrix is left out, so its tree starts from Start alone.
    Enter(Root, true, Start);
    while (!Stack.empty()) {
      TVisit& Top = Stack.back();
      const std::vector<int32_t>& Kids = Children[static_cast<size_t>(Top.Frame)];
      if (Top.NextChild >= Kids.size()) {
        Stack.pop_back();
        continue;
      }
      // Top is finished with before Enter is called: Enter pushes onto Stack, which may move its
      // elements and leave Top dangling. That is why the index advances here and the transform is
      // copied.
      const int32_t Child = Kids[Top.NextChild++];
      const TMatrix Transform = Top.Transform;
      switch (DffChildFrameKind(Frames[static_cast<size_t>(Child)].Name)) {
        case TDffChildFrame::Load:
          Enter(Child, false, Transform);
          break;
        case TDffChildFrame::LoadWithoutMatrix:
          Enter(Child, true, Transform);
          break;
        // The frames below a skipped one are left out with it, since they are reached only through
        // it.
        case TDffChildFrame::Skip:
          break;
      }
    }
  }
  // Parsing may stop early at a chunk of type 0 or at a few trailing bytes; the stream is left at
  // its end either way.
  Stream.Seek(Stream.Size());
  return Side;
}

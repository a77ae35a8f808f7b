/*
 * Reads VRML 1.0 text into mesh objects and materials of the owning mesh holder. LoadFromStream
 * checks size and version, parses the text into a node tree and lets ProcessNode walk it, with the
 * current matrix, material, crease angle and mesh as member state. A Coordinate3 node starts a
 * mesh, which the Normal, TextureCoordinate2 and IndexedFaceSet nodes after it fill. RebuildMesh
 * gives that mesh its final form with one index per corner; it runs when the next Coordinate3
 * arrives and once more after the walk, so the last mesh is finished too.
 */
#include "formats/vrml_file.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "common/core_routines.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/message_text.h"
#include "engine/vector_geometry.h"

namespace {

// Polygons of one index array, split at -1; a last polygon without its -1 is closed too.
std::vector<std::span<const int32_t>> SplitPolygons(const std::vector<int32_t>& values) {
  // The spans point into values, which must outlive them unchanged. {0, 1, 2, -1, 3, 4, 5} gives
  // {0, 1, 2} and {3, 4, 5}.
  std::vector<std::span<const int32_t>> out;
  size_t start = 0;
  for (size_t i = 0; i <= values.size(); ++i)
    if (i == values.size() || values[i] == -1) {
      // An empty polygon between two separators is kept, so that polygon k of the coordinate,
      // normal and texture lists still belong together; after a closing -1 nothing more is added.
      if (i > start || i < values.size()) out.emplace_back(values.data() + start, i - start);
      start = i + 1;
    }
  return out;
}

// The triangles of a polygon of n corners as corner positions: the triangle itself for 3
// corners, nothing below; bigger ones without their repeated corners, split by the quad rule
// of formats/ear_clipping.h for 4 left and by ear clipping above. A quad that rule cannot split
// is counted in FannedQuads.
TIntegerList PolygonTriangles(const TAffineVectorList& positions, std::span<const int32_t> poly,
                              int32_t& FannedQuads) {
  // The result holds positions within poly, not vertex indices, so the same triangles can be
  // applied to the normal and texture lists.
  const auto n = static_cast<int32_t>(poly.size());
  if (n == 3) return {0, 1, 2};
  if (n < 3) return {};
  return TessellatePolygonCorners(positions, poly, &FannedQuads);
}

// The row-vector matrix of a VRML 1.0 Transform: scale about the center in the scale
// orientation, rotation about the center, then the translation.
TMatrix TransformMatrix(const TVRMLTransform& t) {
  const TAffineVector center{t.Center[0], t.Center[1], t.Center[2]};
  const TAffineVector soAxis{t.ScaleOrientation[0], t.ScaleOrientation[1], t.ScaleOrientation[2]};
  const TAffineVector axis{t.Rotation[0], t.Rotation[1], t.Rotation[2]};
  // With row vectors the leftmost factor acts first. Without rotations, center (1, 0, 0), scale 2
  // and translation (5, 0, 0) take x = 2 to 1, 2, 3 and finally 8.
  TMatrix m = CreateTranslationMatrix(VectorNegate(center));
  m = MatrixMultiply(m, CreateRotationMatrix(soAxis, -t.ScaleOrientation[3]));
  m = MatrixMultiply(m, CreateScaleMatrix({t.ScaleFactor[0], t.ScaleFactor[1], t.ScaleFactor[2]}));
  m = MatrixMultiply(m, CreateRotationMatrix(soAxis, t.ScaleOrientation[3]));
  m = MatrixMultiply(m, CreateRotationMatrix(axis, t.Rotation[3]));
  m = MatrixMultiply(m, CreateTranslationMatrix(center));
  return MatrixMultiply(
      m, CreateTranslationMatrix({t.Translation[0], t.Translation[1], t.Translation[2]}));
}

// Welds corners that agree in every attribute, by an open-addressing hash of their bits.
class TCornerWelder {
 public:
  TCornerWelder(const std::vector<TAffineVector>& pos, const std::vector<TAffineVector>& nrm,
                const std::vector<TAffineVector>* tex)
      : FPos(pos), FNrm(nrm), FTex(tex) {
    // A power of two, so that a mask can wrap the slot number, and at least twice the corner
    // count: 30 corners get 64 slots. At least half the slots thus stay empty, which ends every
    // probe in Find.
    size_t size = 16;
    while (size < pos.size() * 2) size *= 2;
    FSlots.assign(size, -1);
  }

  // The kept corner equal to corner c (c itself when it is the first of its kind).
  int32_t Find(int32_t c) {
    const size_t mask = FSlots.size() - 1;
    for (size_t s = Hash(c) & mask;; s = (s + 1) & mask) {
      const int32_t k = FSlots[s];
      if (k < 0) {
        FSlots[s] = c;
        return c;
      }
      if (Equal(k, c)) return k;
    }
  }

 private:
  static uint32_t Bits(float f) {
    return f == 0 ? 0 : std::bit_cast<uint32_t>(f);  // -0 and 0 are equal
  }
  size_t Hash(int32_t c) const {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&](const TAffineVector& v) {
      for (float f : v) h = (h ^ Bits(f)) * 1099511628211ull;
    };
    mix(FPos[static_cast<size_t>(c)]);
    mix(FNrm[static_cast<size_t>(c)]);
    if (FTex) mix((*FTex)[static_cast<size_t>(c)]);
    // The word-wise product leaves the low bits to the inputs' low bits: mix them all down.
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // Exact comparison without tolerance; Find needs it because different corners can land on the
  // same slot.
  bool Equal(int32_t a, int32_t b) const {
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    return FPos[ua] == FPos[ub] && FNrm[ua] == FNrm[ub] && (!FTex || (*FTex)[ua] == (*FTex)[ub]);
  }

  const std::vector<TAffineVector>& FPos;
  const std::vector<TAffineVector>& FNrm;
  const std::vector<TAffineVector>* FTex;
  std::vector<int32_t> FSlots;
};

}  // namespace

std::string TooManyCornersMessage(size_t corners) {
  return "A polygon of " + std::to_string(corners) +
         " corners is too large to split into triangles.";
}

TIntegerList TessellatePolygonCorners(const TAffineVectorList& positions,
                                      std::span<const int32_t> polygon, int32_t* FannedQuads) {
  if (polygon.size() > static_cast<size_t>(kMaxTessellatedCorners))
    throw EVRMLError(TooManyCornersMessage(polygon.size()));
  // One clipper a thread, its buffers kept from polygon to polygon.
  thread_local TEarClipper clipper;
  TIntegerList out;
  // A quad that cannot be split keeps the fan of its two triangles, which quads always had; a
  // bigger polygon refuses the file.
  if (!clipper.SplitPolygon(positions.Data, polygon, out, true)) {
    if (out.Count() != 6) throw EVRMLError("Failed to tessellate polygon.");
    if (FannedQuads) ++*FannedQuads;
  }
  return out;
}

// Maps corner positions to the polygon's own values, position 2 of {7, 3, 9, 4} to 9, and appends
// to what output already holds.
void TessellatePolygon(const TAffineVectorList& positions, std::span<const int32_t> polygon,
                       TIntegerList& output) {
  for (int32_t c : TessellatePolygonCorners(positions, polygon))
    output.Add(polygon[static_cast<size_t>(c)]);
}

TVectorFileSideData TGLVRMLVectorFile::LoadFromStream(TBinaryReader& stream) {
  if (stream.Remaining() > kMaxTextBytes)
    throw EVRMLError("The VRML file is larger than " + std::to_string(kMaxTextBytes >> 20) +
                     " MB.");
  const std::span<const uint8_t> bytes = stream.Rest();
  stream.Skip(stream.Remaining());
  // VRML 2.0 (VRML97) is another language with the same extension; read with the 1.0 parser it
  // would give nothing, so it is named and left unread.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  constexpr std::string_view kVersionHeader = "#VRML V";
  if (text.starts_with(kVersionHeader)) {
    const std::string_view rest = text.substr(kVersionHeader.size());
    const std::string_view version = rest.substr(0, rest.find_first_of(" \t\r\n"));
    if (version != "1.0") {
      TVectorFileSideData side;
      side.NothingReadReason =
          "VRML " + PrintableBytes(version.substr(0, 16)) + " is not read; only VRML 1.0.";
      return side;
    }
  }
  TVRMLParser parser;
  parser.Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // Resets the walk's state, so nothing of an earlier read with the same object carries over; the
  // crease angle is in radians.
  FMatrix = IdentityHmgMatrix;
  FMaterial = nullptr;
  FCreaseAngle = 0.5f;
  FMesh = nullptr;
  FUntitled = 0;
  FFannedQuads = 0;
  ProcessNode(parser.RootNode());
  RebuildMesh();
  TVectorFileSideData side;
  if (FFannedQuads > 0) side.Messages.push_back(FannedPolygonsMessage(FFannedQuads));
  return side;
}

// The matrix and material are restored at the end, so changes made by a node's children stay
// within that node. The crease angle and the current mesh are not restored and stay in force for
// the nodes that follow.
void TGLVRMLVectorFile::ProcessNode(TVRMLNode& node) {
  const TMatrix savedMatrix = FMatrix;
  TGLLibMaterial* const savedMaterial = FMaterial;
  TGLMaterialLibrary* library = Owner()->MaterialLibrary;
  for (const auto& child : node.Nodes) {
    if (const auto* t = dynamic_cast<const TVRMLTransform*>(child.get())) {
      // The child's matrix goes on the left, so it acts on points before the matrices of the
      // enclosing nodes.
      FMatrix = MatrixMultiply(TransformMatrix(*t), FMatrix);
    } else if (const auto* m = dynamic_cast<const TVRMLMaterial*>(child.get())) {
      FMaterial = ConvertMaterial(*m);
    } else if (const auto* h = dynamic_cast<const TVRMLShapeHints*>(child.get())) {
      FCreaseAngle = h->CreaseAngle;
    } else if (const auto* u = dynamic_cast<const TVRMLUse*>(child.get())) {
      // Relies on ConvertMaterial storing a named material under its DEF name; a name the library
      // does not have keeps the current material.
      if (library)
        if (TGLLibMaterial* found = library->LibMaterialByName(u->Value)) FMaterial = found;
    }
  }
  const auto* values = node.Count() > 0 ? dynamic_cast<const TVRMLSingleArray*>(&node[0]) : nullptr;
  if (node.Name == "Coordinate3" && values) {
    RebuildMesh();
    FMesh = Owner()->MeshObjects.Add<TMeshObject>();
    const std::vector<float>& v = values->Values;
    FMesh->Vertices.SetCapacity(static_cast<int32_t>(v.size() / 3));
    // Takes complete triples only: 8 values give 2 points.
    for (size_t i = 0; i + 2 < v.size(); i += 3) FMesh->Vertices.Add(v[i], v[i + 1], v[i + 2]);
    // Positions get the current matrix here, once, so matrix changes later in the walk do not
    // reach this mesh.
    FMesh->Vertices.TransformAsPoints(FMatrix);
  } else if (node.Name == "Normal" && values && FMesh) {
    const std::vector<float>& v = values->Values;
    TAffineVectorList normals;
    for (size_t i = 0; i + 2 < v.size(); i += 3) normals.Add(v[i], v[i + 1], v[i + 2]);
    normals.TransformAsVectors(FMatrix);
    FMesh->Normals.Add(normals);
  } else if (node.Name == "TextureCoordinate2" && values && FMesh) {
    const std::vector<float>& v = values->Values;
    for (size_t i = 0; i + 1 < v.size(); i += 2) FMesh->TexCoords.Add(v[i], v[i + 1], 0);
  } else if (node.Name == "IndexedFaceSet" && node.Count() > 0 && FMesh) {
    AddFaceSet(node);
  } else {
    for (const auto& child : node.Nodes) ProcessNode(*child);
  }
  FMatrix = savedMatrix;
  FMaterial = savedMaterial;
}

std::string TGLVRMLVectorFile::UntitledMaterialName() {
  // Names already in the library are skipped: if UntitledMaterial0 exists, the next is
  // UntitledMaterial1. Needs a library, which ConvertMaterial checks first.
  TGLMaterialLibrary& library = *Owner()->MaterialLibrary;
  for (;;) {
    std::string name = "UntitledMaterial" + std::to_string(FUntitled++);
    if (!library.LibMaterialByName(name)) return name;
  }
}

TGLLibMaterial* TGLVRMLVectorFile::ConvertMaterial(const TVRMLMaterial& node) {
  TGLMaterialLibrary* library = Owner()->MaterialLibrary;
  if (!library) return nullptr;
  const std::string name = node.DefName.empty() ? UntitledMaterialName() : node.DefName;
  // A material of the same name is reused, so a repeated DEF changes the existing entry, also for
  // face sets that already name it.
  TGLLibMaterial* m = library->LibMaterialByName(name);
  if (!m) m = library->Add(name);
  TGLFaceProperties& front = m->FrontProperties;
  // Fields the node leaves out are taken over from the material in force; those it has are written
  // over them below.
  if (FMaterial) front = FMaterial->FrontProperties;
  const auto colour = [](TVector& to, const std::array<float, 3>& from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
  };
  if (node.HasDiffuse) colour(front.Diffuse, node.DiffuseColor);
  if (node.HasAmbient) colour(front.Ambient, node.AmbientColor);
  if (node.HasSpecular) colour(front.Specular, node.SpecularColor);
  if (node.HasEmissive) colour(front.Emission, node.EmissiveColor);
  // Only a default or inherited zero becomes 16, because the node's own value is written
  // afterwards: an explicit 0 stays 0, and 0.2 gives floor(25.6) = 25.
  if (front.Shininess() == 0) front.SetShininess(16);
  // Shininess 0..1 scales to the lighting's 0..128; values beyond are kept within it.
  if (node.HasShininess)
    front.SetShininess(static_cast<int32_t>(
        std::floor(ClampFloat(static_cast<double>(node.Shininess) * 128.0, 0, 128))));
  if (node.HasTransparency) {
    const float alpha = 1 - node.Transparency;
    for (TVector* c : {&front.Diffuse, &front.Ambient, &front.Specular, &front.Emission})
      (*c)[3] = alpha;
    m->BlendingMode = bmTransparency;
  }
  return m;
}

void TGLVRMLVectorFile::AddFaceSet(TVRMLNode& node) {
  auto* group = FMesh->FaceGroups.Add<TFGVertexNormalTexIndexList>();
  FMesh->Mode = momFaceGroups;
  if (FMaterial) group->MaterialName = FMaterial->Name;

  const TAffineVectorList& positions = FMesh->Vertices;
  std::vector<std::span<const int32_t>> coords, normals, texCoords;
  for (const auto& child : node.Nodes) {
    const auto* array = dynamic_cast<const TVRMLIntegerArray*>(child.get());
    if (!array) continue;
    std::vector<std::span<const int32_t>>& target = array->Name == "CoordIndexArray"    ? coords
                                                    : array->Name == "NormalIndexArray" ? normals
                                                                                        : texCoords;
    for (std::span<const int32_t> poly : SplitPolygons(array->Values)) target.push_back(poly);
  }
  // RebuildMesh reads positions with these indices without testing them, and the tessellator gets
  // them as well, so they are checked up front.
  const auto count = positions.Count();
  for (std::span<const int32_t> poly : coords)
    for (int32_t v : poly)
      if (v < 0 || v >= count)
        throw EVRMLError("IndexedFaceSet: coordinate index " + std::to_string(v) +
                         " is outside the " + std::to_string(count) + " points of Coordinate3.");
  // Normal and texture index lists follow the coordinate indices polygon by polygon, so that
  // they split into the same triangles.
  const auto follow = [&](const std::vector<std::span<const int32_t>>& list, size_t k,
                          const char* field) {
    // Surplus polygons at the end of the list are ignored; a missing one or one of another length
    // refuses the file.
    if (k >= list.size() || list[k].size() != coords[k].size())
      throw EVRMLError(std::string("IndexedFaceSet: the ") + field +
                       " list does not match coordIndex at polygon " + std::to_string(k) + ".");
    return list[k];
  };
  for (size_t k = 0; k < coords.size(); ++k) {
    // Corner positions select from each list alike: for coordIndex {4, 5, 6, 7} and normalIndex
    // {0, 1, 2, 3}, corner 2 adds vertex 6 and normal 2.
    const TIntegerList corners = PolygonTriangles(positions, coords[k], FFannedQuads);
    if (corners.Empty()) continue;
    const std::span<const int32_t> nrm =
        normals.empty() ? std::span<const int32_t>() : follow(normals, k, "normalIndex");
    const std::span<const int32_t> tex =
        texCoords.empty() ? std::span<const int32_t>() : follow(texCoords, k, "textureCoordIndex");
    for (int32_t c : corners) {
      const auto i = static_cast<size_t>(c);
      group->VertexIndices.Add(coords[k][i]);
      if (!nrm.empty()) group->NormalIndices.Add(nrm[i]);
      if (!tex.empty()) group->TexCoordIndices.Add(tex[i]);
    }
  }
}

void TGLVRMLVectorFile::RebuildMesh() {
  // Unrolls each group to one position, normal and texture coordinate per corner, then welds equal
  // corners, so that the new groups need a single index for the three lists.
  TMeshObject* mesh = FMesh;
  if (!mesh || mesh->Vertices.Empty()) return;
  const bool hasNormals = !mesh->Normals.Empty();
  const bool hasTex = !mesh->TexCoords.Empty();
  // Comparing cosines avoids an arccosine per pair: the smaller angle has the larger cosine. For
  // 0.5 the limit is about 0.878.
  const float cosCrease = std::cos(FCreaseAngle);
  std::vector<TAffineVector> allPos, allNrm, allTex;
  std::vector<std::unique_ptr<TFaceGroup>> rebuilt;

  for (int32_t g = 0; g < mesh->FaceGroups.Count(); ++g) {
    const auto* group = dynamic_cast<const TFGVertexNormalTexIndexList*>(mesh->FaceGroups[g]);
    if (!group) continue;
    const TIntegerList& vi = group->VertexIndices;
    const int32_t triangles = vi.Count() / 3;
    const auto corners = static_cast<size_t>(triangles) * 3;
    // Normal and texture indices get their range check here; AddFaceSet compares only the lengths
    // of their lists.
    const auto checkIndex = [](int32_t index, int32_t count, const char* what) {
      if (index < 0 || index >= count)
        throw EVRMLError(std::string("IndexedFaceSet: ") + what + " index " +
                         std::to_string(index) + " is outside the " + std::to_string(count) + " " +
                         what + "s.");
    };

    std::vector<TAffineVector> pos(corners), nrm(corners), tex(hasTex ? corners : 0);
    for (size_t c = 0; c < corners; ++c) {
      const auto ci = static_cast<int32_t>(c);
      pos[c] = mesh->Vertices[vi[ci]];
      if (hasTex) {
        const int32_t t = group->TexCoordIndexAt(ci);
        checkIndex(t, mesh->TexCoords.Count(), "texture coordinate");
        tex[c] = mesh->TexCoords[t];
      }
      if (hasNormals) {
        const int32_t n = group->NormalIndexAt(ci);
        checkIndex(n, mesh->Normals.Count(), "normal");
        nrm[c] = mesh->Normals[n];
      }
    }
    if (!hasNormals) {
      std::vector<TAffineVector> face(static_cast<size_t>(triangles));
      for (size_t t = 0; t < face.size(); ++t) {
        const TAffineVector& a = pos[3 * t];
        const TAffineVector ab = VectorNormalize(VectorSubtract(pos[3 * t + 1], a));
        const TAffineVector ac = VectorNormalize(VectorSubtract(pos[3 * t + 2], a));
        // Unit length, so the neighbours weigh the same in the smoothed sum whatever their size.
        face[t] = VectorNormalize(VectorCrossProduct(ab, ac));
      }
      // The triangles at each vertex, each once, in triangle order.
      const int32_t vertexCount = mesh->Vertices.Count();
      // The places start[v] up to start[v + 1] of the list at belong to vertex v. Triangles (0, 1,
      // 2) and (0, 2, 3) use their vertices 2, 1, 2 and 1 times, so start becomes 0, 2, 3, 5, 6.
      std::vector<int32_t> start(static_cast<size_t>(vertexCount) + 1, 0);
      for (size_t c = 0; c < corners; ++c)
        ++start[static_cast<size_t>(vi[static_cast<int32_t>(c)]) + 1];
      for (size_t v = 0; v < static_cast<size_t>(vertexCount); ++v) start[v + 1] += start[v];
      // fill[v] is the next free place of vertex v and afterwards the end of its used places,
      // which lies before start[v + 1] when repeats were skipped.
      std::vector<int32_t> fill(start.begin(), start.end() - 1), at(corners, -1);
      for (size_t c = 0; c < corners; ++c) {
        const auto v = static_cast<size_t>(vi[static_cast<int32_t>(c)]);
        const auto t = static_cast<int32_t>(c / 3);
        // The corners of one triangle come in succession, so comparing with the last entry is
        // enough to catch a triangle that names a vertex twice.
        if (fill[v] > start[v] && at[static_cast<size_t>(fill[v] - 1)] == t) continue;
        at[static_cast<size_t>(fill[v]++)] = t;
      }
      for (size_t c = 0; c < corners; ++c) {
        const auto t = static_cast<int32_t>(c / 3);
        const TAffineVector& ft = face[static_cast<size_t>(t)];
        const auto v = static_cast<size_t>(vi[static_cast<int32_t>(c)]);
        TAffineVector sum = ft;
        int32_t neighbours = 0;
        bool smooth = !VectorIsNull(ft);
        // A triangle without a face normal (its corners on a line) takes no part in smoothing.
        for (int32_t k = start[v]; smooth && k < fill[v]; ++k) {
          const int32_t q = at[static_cast<size_t>(k)];
          const TAffineVector& fq = face[static_cast<size_t>(q)];
          if (q == t || VectorIsNull(fq)) continue;
          // One neighbour beyond the crease angle makes the corner flat. At the limit 0.878, a
          // neighbour turned by 20 degrees (0.940) passes and one turned by 45 (0.707) does not;
          // the negated form also rejects a NaN.
          if (!(VectorDotProduct(ft, fq) > cosCrease)) smooth = false;
          sum = VectorAdd(sum, fq);
          ++neighbours;
        }
        nrm[c] = smooth && neighbours > 0 ? VectorNormalize(sum) : ft;
      }
    }

    TCornerWelder welder(pos, nrm, hasTex ? &tex : nullptr);
    std::vector<int32_t> kept(corners, -1);
    const auto offset = static_cast<int32_t>(allPos.size());
    auto out = std::make_unique<TFGVertexIndexList>();
    out->Mode = group->Mode;
    out->MaterialName = group->MaterialName;
    out->VertexIndices.SetCapacity(static_cast<int32_t>(corners));
    for (size_t c = 0; c < corners; ++c) {
      const auto first = static_cast<size_t>(welder.Find(static_cast<int32_t>(c)));
      if (kept[first] < 0) {
        // kept counts within the group and offset shifts it past the earlier groups: after 10
        // vertices, the group's first corner is stored as 0 and written as index 10.
        kept[first] = static_cast<int32_t>(allPos.size()) - offset;
        allPos.push_back(pos[c]);
        allNrm.push_back(nrm[c]);
        if (hasTex) allTex.push_back(tex[c]);
      }
      out->VertexIndices.Add(kept[first] + offset);
    }
    rebuilt.push_back(std::move(out));
  }

  // The old groups and lists are replaced only once the new ones are complete, so an index error
  // thrown above leaves the mesh as it was.
  mesh->FaceGroups.Clear();
  for (auto& group : rebuilt) mesh->FaceGroups.Add(std::move(group));
  const auto replace = [](TAffineVectorList& list, std::vector<TAffineVector>& items) {
    // Empty results leave the list alone: a mesh without triangles keeps its points.
    if (!items.empty()) list.Data = std::move(items);
  };
  replace(mesh->Vertices, allPos);
  replace(mesh->Normals, allNrm);
  replace(mesh->TexCoords, allTex);
}

/*
 * Turns a 3DS file into mesh objects, materials and lightmaps of the owning mesh holder.
 * LoadFromStream fills a local database and hands it to TLoad3DS, whose Run takes the visible mesh
 * records one by one. For a record the faces are checked, SplitVertices redirects their corners
 * and builds the normals, and only then are face groups made from those corners. The smoothing
 * side data grows in step with the mesh objects and face groups, because the two are later paired
 * by position.
 */
#include "formats/tds_import.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "common/core_routines.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "engine/vector_geometry.h"
#include "formats/tds_chunks.h"

namespace {

using TCorners = std::array<int32_t, 3>;

// A transparency fraction as the opacity it leaves; the sign some files carry (falloff flag)
// does not change how transparent the material is.
float OpacityOf(float transparency) {
  // A NaN would pass through std::min and end up as the diffuse alpha, so it counts as opaque.
  if (std::isnan(transparency)) return 1;
  // -0.25 leaves 0.75, while 3 is cut to 1 and leaves 0.
  return 1 - std::min(std::fabs(transparency), 1.0f);
}

// Clamps to 0..1; a NaN fails the first comparison and gives 0.
float Fraction01(float f) {
  return f > 0 ? (f < 1 ? f : 1) : 0;
}

class TLoad3DS {
 public:
  TLoad3DS(TGLBaseMesh& owner, TFile3DS& db, std::string modelFolder, TSmooth3DsMeshs& smoothing)
      : FOwner(owner), FDb(db), FFolder(std::move(modelFolder)), FSmoothing(smoothing) {}

  void Run() {
    const int32_t count = FDb.MeshRecordCount();
    for (int32_t i = 0; i < count; ++i) {
      const TMesh3DS& rec = FDb.MeshRecord(i);
      // A skipped record gets neither a mesh object nor a side entry, so side entries count the
      // created objects, not the records of the file.
      if (rec.IsHidden || rec.Vertices.size() < 3) continue;
      LoadMesh(rec);
    }
  }

 private:
  void LoadMesh(const TMesh3DS& rec) {
    const auto vertexCount = static_cast<int32_t>(rec.Vertices.size());
    std::vector<TCorners> faces;
    faces.reserve(rec.Faces.size());
    for (size_t f = 0; f < rec.Faces.size(); ++f) {
      const TFace3DS& face = rec.Faces[f];
      for (int32_t v : {face.V1, face.V2, face.V3})
        if (v >= vertexCount)
          throw E3DSError("Error! 3DS object \"" + PrintableBytes(rec.Name) + "\": face " +
                          std::to_string(f) + " uses vertex " + std::to_string(v) + " of " +
                          std::to_string(vertexCount) + ".");
      faces.push_back({face.V1, face.V2, face.V3});
    }

    // The object is added only after its face indices have passed the check, since the split below
    // indexes the vertex lists with them untested.
    TMeshObject& obj = *FOwner.MeshObjects.Add<TMeshObject>();
    obj.Name = rec.Name;
    obj.Mode = momFaceGroups;
    TSmooth3DsMesh& side = FSmoothing.Items.emplace_back();

    obj.Vertices.SetCapacity(vertexCount);
    for (const TPoint3DS& p : rec.Vertices) obj.Vertices.Add(p.X, p.Y, p.Z);
    if (!rec.TexVertices.empty()) {
      // Texture vertices pair with vertices by position; missing ones are (0, 0).
      for (size_t j = 0; j < rec.Vertices.size(); ++j) {
        // With 5 vertices and 3 texture vertices, vertices 3 and 4 get (0, 0); texture vertices
        // past the last vertex are dropped.
        const TTexVert3DS t = j < rec.TexVertices.size() ? rec.TexVertices[j] : TTexVert3DS{0, 0};
        obj.TexCoords.Add(t.U, t.V, 0);
      }
    }
    // One null normal per vertex keeps the lists equally long, so SplitVertices can address them
    // with one index.
    obj.Normals.AddNulls(vertexCount);

    const bool smooth = !rec.SmoothWords.empty();
    const auto wordOf = [&](size_t f) -> uint32_t {
      return f < rec.SmoothWords.size() ? rec.SmoothWords[f] : 0;
    };
    SplitVertices(obj, faces, smooth ? &rec.SmoothWords : nullptr);
    obj.Normals.Normalize();

    // The groups are indexed from the start, so the face-group conversion before the model
    // keeps them in place and the smoothing words of the side data pair with them by position.
    // Every corner names its vertex in each pool; an object without texture coordinates gets
    // one zero coordinate for all corners, as the model keeps texture indices per corner.
    const bool hasTexture = !obj.TexCoords.Empty();
    // Added after the split: with this single coordinate already in the list, the split would take
    // the object for textured and read a coordinate for every vertex it duplicates.
    if (!hasTexture) obj.TexCoords.Add(0, 0, 0);
    bool lightmap = false;
    const auto addGroup = [&](const std::string& material, int32_t lightmapIndex,
                              const auto& faceIndices) {
      auto* group = obj.FaceGroups.Add<TFGVertexNormalTexIndexList>();
      group->MaterialName = material;
      group->LightMapIndex = lightmapIndex;
      TSmooth3DsFace& words = side.Items.emplace_back();
      for (size_t f : faceIndices) {
        for (int32_t v : faces[f]) group->Add(v, v, hasTexture ? v : 0);
        if (smooth) words.Items.push_back(wordOf(f));
      }
    };
    if (rec.MatGroups.empty()) {
      std::vector<size_t> all(faces.size());
      for (size_t f = 0; f < all.size(); ++f) all[f] = f;
      addGroup(std::string(), -1, all);
    } else {
      for (const TObjMat3DS& g : rec.MatGroups) {
        const std::string material = Material(g.Name);
        const int32_t lightmapIndex = Lightmap(g.Name, lightmap);
        // Face indices beyond the face list name nothing and are left out.
        std::vector<size_t> listed;
        listed.reserve(g.FaceIndices.size());
        for (uint16_t f : g.FaceIndices)
          if (f < faces.size()) listed.push_back(f);
        addGroup(material, lightmapIndex, listed);
      }
    }
    if (lightmap && hasTexture) {
      obj.LightMapTexCoords.SetCapacity(obj.TexCoords.Count());
      for (const TAffineVector& t : obj.TexCoords) obj.LightMapTexCoords.Add(t[0], t[1], 0);
    }
  }

  // Gives each face corner a vertex whose normal fits the face: faces meeting at a vertex share
  // it only when they have the same lowest smoothing bit (always, without smoothing words, for
  // the first face; never after). Normals are summed unnormalised, so larger faces weigh more.
  void SplitVertices(TMeshObject& obj, std::vector<TCorners>& faces,
                     const std::vector<uint32_t>* words) {
    const bool invert = FOwner.NormalsOrientation != mnoDefault;
    const bool hasTexture = !obj.TexCoords.Empty();
    std::vector<uint8_t> touched(static_cast<size_t>(obj.Vertices.Count()), 0);
    // For each vertex, the index of the copy that serves each lowest smoothing bit, or -1. The
    // initial zeros are never read, as a row is reset to -1 when its vertex is first touched.
    std::vector<std::array<int32_t, 32>> table;
    if (words) table.resize(touched.size());
    std::array<int32_t, 32> none;
    none.fill(-1);

    // Appends a copy of vertex v to the vertex lists and the bookkeeping lists together, so that
    // they stay in step. Values are copied out first, so no reference points into a list while it
    // grows.
    const auto duplicate = [&](int32_t v, const TAffineVector& normal, bool mark) {
      const TAffineVector p = obj.Vertices[v];
      const int32_t copy = obj.Vertices.Add(p);
      obj.Normals.Add(normal);
      if (hasTexture) {
        const TAffineVector t = obj.TexCoords[v];
        obj.TexCoords.Add(t);
      }
      touched.push_back(mark ? 1 : 0);
      if (words) table.push_back(none);
      return copy;
    };

    for (size_t f = 0; f < faces.size(); ++f) {
      TCorners& c = faces[f];
      // Positions are read before the loop below redirects the corners. The cross product is twice
      // the triangle's area long; the other normals orientation swaps its factors and so flips it.
      const TAffineVector a = obj.Vertices[c[0]], b = obj.Vertices[c[1]], cc = obj.Vertices[c[2]];
      const TAffineVector n = invert
                                  ? VectorCrossProduct(VectorSubtract(a, b), VectorSubtract(cc, b))
                                  : VectorCrossProduct(VectorSubtract(cc, b), VectorSubtract(a, b));
      const uint32_t s = words && f < words->size() ? (*words)[f] : 0;
      // Only the lowest set bit decides: words 6 and 2 both give bit 1 and share a vertex, while 6
      // and 5 give bits 1 and 0 and do not, although both contain bit 2.
      const int bit = s ? std::countr_zero(s) : 0;
      for (int32_t& v : c) {
        const auto i = static_cast<size_t>(v);
        if (!touched[i]) {
          obj.Normals[v] = n;
          touched[i] = 1;
          if (words) {
            table[i] = none;
            // A face with word 0 registers no bit, so no later face can join its vertex.
            if (s) table[i][static_cast<size_t>(bit)] = v;
          }
        } else if (!words) {
          v = duplicate(v, n, false);
        } else if (s == 0) {
          v = duplicate(v, n, true);
        } else if (const int32_t t = table[i][static_cast<size_t>(bit)]; t >= 0) {
          obj.Normals[t] = VectorAdd(obj.Normals[t], n);
          v = t;
        } else {
          const int32_t copy = duplicate(v, n, true);
          // The duplicate call may have moved the table's storage, so the row is looked up again
          // instead of being held by reference across the call.
          table[i][static_cast<size_t>(bit)] = copy;
          table[static_cast<size_t>(copy)][static_cast<size_t>(bit)] = copy;
          v = copy;
        }
      }
    }
  }

  // The library material of a material group, made from the file's material on first use.
  std::string Material(const std::string& name) {
    TGLMaterialLibrary* library = FOwner.MaterialLibrary;
    if (!library || name.empty()) return {};
    // A material already in the library under this name is left as it is, whether this read made
    // it or it was there before.
    if (library->LibMaterialByName(name)) return name;
    const TMaterial3DS* rec = FDb.FindMaterialRecord(name);
    // Added before the record is tested, so the face group's material name can be found even when
    // the file does not define it.
    TGLLibMaterial& m = *library->Add(name);
    if (!rec) return name;  // not defined by the file: the library's default colours

    TGLFaceProperties& front = m.FrontProperties;
    front.Ambient = {rec->Ambient.R, rec->Ambient.G, rec->Ambient.B, 1};
    const float opacity = OpacityOf(rec->Transparency);
    front.Diffuse = {rec->Diffuse.R, rec->Diffuse.G, rec->Diffuse.B, opacity};
    const float gloss = 1 - Fraction01(rec->Shininess);
    front.Specular = {rec->Specular.R * gloss, rec->Specular.G * gloss, rec->Specular.B * gloss,
                      gloss};
    // A strength of 0.25 gives 0.75 * 128 = 96; the clamp keeps strengths outside 0..1 within
    // 0..128.
    front.SetShininess(ClampInt(RoundToInt((1.0L - rec->ShinStrength) * 128), 0, 128));
    if (opacity < 1) m.BlendingMode = bmTransparency;

    if (!TrimAsciiControl(rec->Texture.Map.NameStr).empty()) {
      const std::string file = PlainTextureFileName(rec->Texture.Map.NameStr);
      if (!file.empty()) {
        LoadModelTexture(*library, m, file, FFolder);
        m.Texture.SetEnabled(true);
        m.Texture.TextureMode = tmModulate;
      }
    }
    if (!TrimAsciiControl(rec->Opacity.Map.NameStr).empty()) {
      const std::string file = PlainTextureFileName(rec->Opacity.Map.NameStr);
      if (!file.empty()) {
        // The opacity map is a library material of its own, keyed by its file name, so materials
        // with the same map share one entry.
        TGLLibMaterial* mask = library->LibMaterialByName(file);
        if (!mask) {
          mask = library->Add(file);
          LoadModelTexture(*library, *mask, file, FFolder);
          mask->Texture.SetEnabled(true);
          mask->Texture.ImageAlpha = tiaAlphaFromIntensity;
          mask->Texture.TextureMode = tmModulate;
        }
        m.Texture2Name = file;
        m.BlendingMode = bmTransparency;
      }
    }
    return name;
  }

  // Index of the group's lightmap in the holder's lightmap library, or -1.
  int32_t Lightmap(const std::string& name, bool& found) {
    // Sets found on success and never clears it, so one lightmapped group is enough for LoadMesh
    // to give a textured object lightmap coordinates.
    TGLMaterialLibrary* library = FOwner.LightmapLibrary;
    if (!library) return -1;
    const TMaterial3DS* rec = FDb.FindMaterialRecord(name);
    if (!rec) return -1;
    const std::string file = PlainTextureFileName(rec->SelfIllum.Map.NameStr);
    if (file.empty()) return -1;
    int32_t index = library->IndexOfName(file);
    if (index < 0) {
      TGLLibMaterial& m = *library->Add(file);
      LoadModelTexture(*library, m, file, FFolder);
      m.Texture.SetEnabled(true);
      m.Texture.TextureMode = tmModulate;
      index = library->Count() - 1;
    }
    found = true;
    return index;
  }

  TGLBaseMesh& FOwner;
  TFile3DS& FDb;
  std::string FFolder;
  TSmooth3DsMeshs& FSmoothing;
};

}  // namespace

TVectorFileSideData TGL3DSVectorFile::LoadFromStream(TBinaryReader& stream) {
  TFile3DS db;
  db.LoadFromStream(stream);
  TVectorFileSideData side;
  TLoad3DS(*Owner(), db, ModelFileFolder(ResourceName), side.SmoothGroups).Run();
  return side;
}

std::string PlainTextureFileName(std::string_view name) {
  name = TrimAsciiControl(name);
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  name = TrimAsciiControl(name);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

std::string ModelFileFolder(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : ForwardSlashPath(fileName.substr(0, slash));
}

bool LoadModelTexture(TGLMaterialLibrary& library, TGLLibMaterial& material,
                      const std::string& plainName, const std::string& modelFolder) {
  const std::string saved = library.TexturePaths;
  if (!modelFolder.empty()) library.TexturePaths = modelFolder + ";" + saved;
  // The folder list is put back on both ways out, since the library outlives this call and later
  // lookups must not search this model's folder.
  try {
    const bool loaded = library.LoadTexture(material, plainName);
    library.TexturePaths = saved;
    return loaded;
  } catch (...) {
    library.TexturePaths = saved;
    throw;
  }
}

#include "formats/lwo_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "common/core_routines.h"
#include "common/large_lists.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/message_text.h"
#include "formats/lwo_chunks.h"
#include "formats/tds_import.h"
#include "formats/vrml_file.h"

namespace {

TVector Times(const TAffineVector& c, float f, float alpha) {
  return {c[0] * f, c[1] * f, c[2] * f, alpha};
}

}  // namespace

TVectorFileSideData TGLLWOVectorFile::LoadFromStream(TBinaryReader& stream) {
  TLWObjectFile file;
  file.LoadFromStream(stream);
  FFile = &file;
  FFannedPolygons = 0;
  FOtherPolygonTypes.clear();
  const int32_t firstMesh = Owner()->MeshObjects.Count();
  try {
    for (const auto& chunk : file.Chunks)
      if (const auto* surface = dynamic_cast<const TLWSurf*>(chunk.get())) AddSurface(*surface);
    for (const auto& chunk : file.Chunks)
      if (const auto* layer = dynamic_cast<const TLWLayr*>(chunk.get())) AddLayer(*layer);
  } catch (...) {
    FFile = nullptr;
    throw;
  }
  FFile = nullptr;
  TVectorFileSideData side;
  if (FFannedPolygons > 0) side.Messages.push_back(FannedPolygonsMessage(FFannedPolygons));
  // Nothing to show: say why when the polygons are of kinds this reader leaves out.
  int64_t triangles = 0;
  for (int32_t i = firstMesh; i < Owner()->MeshObjects.Count(); ++i)
    triangles += Owner()->MeshObjects[i]->TriangleCount();
  if (triangles == 0 && !FOtherPolygonTypes.empty()) {
    std::string types;
    for (const std::string& type : FOtherPolygonTypes)
      types += (types.empty() ? "" : ", ") + PrintableBytes(type);
    side.NothingReadReason =
        "its polygons are of the type " + types + ", which is not read; only FACE polygons are.";
  }
  return side;
}

// The surface's specular level: LightWave names its sub-chunk by the first four letters.
constexpr std::string_view kSpecularLevelTag = "SPEC";

void TGLLWOVectorFile::AddSurface(const TLWSurf& surface) {
  TGLMaterialLibrary* library = Owner()->MaterialLibrary;
  if (!library || library->LibMaterialByName(surface.Name)) return;
  TGLLibMaterial& m = *library->Add(surface.Name);
  const float t = surface.FloatParam("TRAN");
  const float d = surface.FloatParam("DIFF");
  const float l = surface.FloatParam("LUMI");
  const float s = surface.FloatParam(kSpecularLevelTag);
  const float g = surface.FloatParam("GLOS");
  const float r = surface.FloatParam("REFL");
  const TAffineVector c = surface.VectorParam("COLR");
  if (t != 0) m.BlendingMode = bmTransparency;
  TGLFaceProperties& front = m.FrontProperties;
  front.Ambient = {0, 0, 0, 1};
  front.Diffuse = Times(c, d, t);
  front.Emission = Times(c, l, 1);
  front.Specular = Times(c, s, 1);
  // Glossiness 0..1 gives 1..128; beyond 1 it is kept at the lighting's 128.
  front.SetShininess(RoundToInt(ClampFloat(std::pow(2.0, 7.0 * g), 0, 128)));
  if ((surface.WordParam("SIDE") & 2) != 0) m.BackProperties = front;

  if (!(r > 0) || surface.WordParam("RFOP") <= 1) return;
  const TLWClip* clip = FFile->ClipByIndex(static_cast<uint32_t>(surface.IndexParam("RIMG")));
  if (!clip) return;
  const std::vector<uint8_t>* still = clip->FindParam("STIL");
  if (!still) return;
  std::string name(still->begin(), still->end());
  name = PlainTextureFileName(name.substr(0, name.find('\0')));
  const std::string folder = ModelFileFolder(ResourceName);
  if (name.empty()) return;
  // The surface's own texture takes the image unless it has one; then an unnamed material. A
  // file that is not there is asked for all the same, so that the library's hooks hear of it;
  // without a picture from them the surface stays without reflection.
  TGLLibMaterial& target = m.Texture.Disabled ? m : *library->Add(std::string());
  if (!LoadModelTexture(*library, target, name, folder)) return;
  target.Texture.SetEnabled(true);
  target.Texture.MappingMode = tmmCubeMapReflection;
  target.Texture.TextureMode = r >= 100 ? tmDecal : tmBlend;
  m.Texture2Name = "REFL_" + name;
}

void TGLLWOVectorFile::AddLayer(const TLWLayr& layer) {
  TMeshObject& mesh = *Owner()->MeshObjects.Add<TMeshObject>();
  mesh.Name = layer.Name;
  mesh.Mode = momFaceGroups;
  for (const auto& chunk : layer.Items)
    if (const auto* points = dynamic_cast<const TLWPnts*>(chunk.get())) {
      AddPoints(*points, mesh);
      for (const auto& child : points->Items)
        if (const auto* map = dynamic_cast<const TLWVMap*>(child.get())) AddVertexMap(*map, mesh);
      break;
    }
  for (const auto& chunk : layer.Items)
    if (const auto* polygons = dynamic_cast<const TLWPols*>(chunk.get()))
      AddPolygons(*polygons, mesh);
}

void TGLLWOVectorFile::AddPoints(const TLWPnts& points, TMeshObject& mesh) {
  mesh.Vertices.Data.assign(points.Points.begin(), points.Points.end());
  mesh.TexCoords.Data.assign(points.Points.size(), TAffineVector{0, 0, 0});
}

void TGLLWOVectorFile::AddVertexMap(const TLWVMap& map, TMeshObject& mesh) {
  if (map.MapType != "TXUV") return;
  for (int32_t i = 0; i < map.EntryCount(); ++i)
    mesh.TexCoords[map.EntryPoints[static_cast<size_t>(i)]] = {map.Value(i, 0), map.Value(i, 1), 0};
}

void TGLLWOVectorFile::AddPolygons(const TLWPols& polygons, TMeshObject& mesh) {
  if (polygons.PolygonType != "FACE") {
    if (polygons.PolygonCount() > 0 &&
        std::find(FOtherPolygonTypes.begin(), FOtherPolygonTypes.end(), polygons.PolygonType) ==
            FOtherPolygonTypes.end())
      FOtherPolygonTypes.push_back(polygons.PolygonType);
    return;
  }
  TEarClipper clipper;
  TIntegerList split;
  for (const auto& chunk : polygons.Items) {
    const auto* tags = dynamic_cast<const TLWPTag*>(chunk.get());
    if (!tags || tags->TagType != "SURF") continue;
    for (const TLWPTag::TTagPolygons& entry : tags->PolygonsByTag()) {
      auto* group = mesh.FaceGroups.Add<TFGVertexNormalTexIndexList>();
      group->Mode = fgmmTriangles;
      // A tag that names no surface still names the group's material.
      const TLWSurf* surface = FFile->SurfaceByTag(entry.Tag);
      group->MaterialName = surface ? surface->Name : FFile->TagName(entry.Tag);
      // Room for every corner the group's polygons give, so that the group's lists grow once
      // and the mesh object's normals, which the groups share, by doubling.
      int64_t corners = 0;
      for (int32_t p : entry.Polygons) {
        const int64_t n = polygons.VertexCount(p);
        corners += n == 2 ? 3 : n >= 3 ? 3 * (n - 2) : 0;
      }
      const auto room = static_cast<int32_t>(std::min<int64_t>(corners, INT32_MAX / 2));
      GrowLarge(mesh.Normals.Data, static_cast<size_t>(room));
      for (TIntegerList* list :
           {&group->VertexIndices, &group->NormalIndices, &group->TexCoordIndices})
        ReserveLarge(list->Data, static_cast<size_t>(room));
      for (int32_t p : entry.Polygons) {
        const std::span<const int32_t> corners = polygons.Corners(p);
        static constexpr int32_t kTwo[] = {0, 1, 0};
        std::span<const int32_t> order;
        if (corners.size() == 2) {
          order = kTwo;
        } else if (corners.size() >= 3) {
          // Too many corners refuse the file.
          if (corners.size() > static_cast<size_t>(kMaxTessellatedCorners))
            throw EVRMLError(TooManyCornersMessage(corners.size()));
          // A polygon that crosses itself or folds onto a line has no ear to cut; a fan keeps
          // its corners and the triangle count that other programs read from it.
          split.Clear();
          if (!clipper.SplitPolygon(polygons.Points->Points, corners, split, true))
            ++FFannedPolygons;
          order = split.Data;
        }
        for (int32_t k : order) {
          const int32_t normal = mesh.Normals.Add(polygons.CornerNormal(p, k));
          const int32_t point = corners[static_cast<size_t>(k)];
          group->Add(point, normal, point);
        }
      }
    }
  }
}

/*
 * Copies a model mesh into the lists an actor's mesh object draws from, and advances a playing
 * actor's pose. Filling converts the points and both texture layers first, then writes one index
 * group per drawable face group against those lists. The pose step runs separately, on an actor
 * that already has its meshes.
 */
#include "model/actor_mesh_lists.h"

#include <algorithm>

#include "common/engine_mesh_conversion.h"
#include "engine/actor.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "model/model_records.h"

// The lists are appended to without being cleared, and face indices are not shifted, so Object has
// to arrive with empty lists.
void FillActorMeshObject(const TMeshA& Mesh, TMeshObject& Object, TGLMaterialLibrary* Library) {
  const TTexturPoints& layer0 = Mesh.Textr1[0];
  const TTexturPoints& layer1 = Mesh.Textr1[1];
  const bool lightmapped = !layer1.empty();
  const auto n = static_cast<int32_t>(Mesh.Points.size());

  Object.Mode = momFaceGroups;
  Object.Name = Mesh.Name;
  Object.Vertices.Data.reserve(static_cast<size_t>(n));
  for (const TPointA& p : Mesh.Points) Object.Vertices.Add(p.Position());
  if (!layer0.empty()) {
    Object.TexCoords.Data.reserve(layer0.size());
    for (const TTexturPoint& t : layer0) Object.TexCoords.Add(TAffineVector{t.U, t.V, 0});
  } else {
    Object.TexCoords.SetCount(n);
  }
  // With 10 lightmap coordinates the last index is 9, so a corner index of 12 becomes 9 and -1
  // becomes 0.
  const int32_t lightmapLast = std::max(static_cast<int32_t>(layer1.size()) - 1, 0);
  if (lightmapped) {
    Object.LightMapTexCoords.Data.reserve(layer1.size());
    for (const TTexturPoint& t : layer1) Object.LightMapTexCoords.Add(TAffineVector{t.U, t.V, 0});
  }

  for (const TFaceA& face : Mesh.FaceG) {
    // Skipped groups leave no placeholder, so a group's position in Object can differ from its
    // position in FaceG.
    if (!face.Visible || face.FgTrig.empty()) continue;
    auto* group = Object.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
    group->Mode = fgmmTriangles;
    group->MaterialName = face.Material;
    if (lightmapped) group->LightMapIndex = LibMaterialIndex(face.Material2, Library);
    // The index lists are written in place: a big model has millions of corners.
    const size_t corners = face.FgTrig.size() * 3;
    std::vector<int32_t>& vertexIndices = group->VertexIndices.Data;
    std::vector<int32_t>& texIndices = group->TexCoordIndices.Data;
    std::vector<int32_t>& lightIndices = group->LightMapIndices.Data;
    vertexIndices.resize(corners);
    texIndices.resize(corners);
    if (lightmapped) lightIndices.resize(corners);
    size_t k = 0;
    for (const TTrigA& t : face.FgTrig) {
      const int32_t p[3] = {t.P0, t.P1, t.P2};
      // A skipped triangle does not advance k, so the next valid one takes its place and the index
      // lists stay parallel.
      if (std::any_of(std::begin(p), std::end(p), [n](int32_t i) { return i < 0 || i >= n; }))
        continue;
      for (int corner = 0; corner < 3; ++corner) {
        vertexIndices[k] = p[corner];
        texIndices[k] = t.TexInd[0][corner];
        if (lightmapped)
          lightIndices[k] = std::clamp(int32_t{t.TexInd[1][corner]}, 0, lightmapLast);
        ++k;
      }
    }
    // The lists were sized for every triangle; with one of three left out, 9 entries shrink to the
    // 6 written.
    vertexIndices.resize(k);
    texIndices.resize(k);
    if (lightmapped) lightIndices.resize(k);
    // No normal indices: each corner takes its point's normal, by the vertex index.
  }
}

bool ProgressActorPose(TGLActor& Actor, double DeltaTime) {
  // Frame and blend are read before DoProgress moves them. Exact comparison is enough, since any
  // difference at all calls for a new pose.
  const int32_t frame = Actor.CurrentFrame();
  const float delta = Actor.CurrentFrameDelta();
  Actor.DoProgress(DeltaTime);
  if (frame == Actor.CurrentFrame() && delta == Actor.CurrentFrameDelta()) return false;
  Actor.ApplyCurrentPose();
  Actor.GeometryChanged();
  return true;
}

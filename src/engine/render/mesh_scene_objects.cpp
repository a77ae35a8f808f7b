#include "engine/render/mesh_scene_objects.h"

#include "engine/material_library.h"
#include "engine/render/gl_headers.h"
#include "engine/render/gl_materials.h"

namespace {

// Folds V into the running hash H. The shifted copies of H make the result depend on order, so the
// same values in another sequence normally give another hash.
uint64_t Mix(uint64_t H, uint64_t V) {
  H ^= V + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
  return H;
}

// While a buffer is bound, GL reads the pointer argument of the array and draw calls as a byte
// offset into it, hence the cast.
const void* Offset(intptr_t Bytes) {
  return reinterpret_cast<const void*>(Bytes);
}

// The lightmap texture of a group, or null.
const TGLTexture* LightMapTexture(const TGLBaseMesh& Mesh, int32_t Index) {
  const TGLMaterialLibrary* Lib = Mesh.LightmapLibrary;
  // A group without a lightmap, say index -1, or an index past the library's end gives null, and
  // Draw then turns the second unit off.
  if (Lib == nullptr || Index < 0 || Index >= Lib->Count()) return nullptr;
  const TGLTexture& T = Lib->Items(Index).Texture;
  return T.HasImage() ? &T : nullptr;
}

}  // namespace

// Buffer names mean something only within their own sharing group, so each set is released
// together with the group it was made in.
TGLMeshDrawer::~TGLMeshDrawer() {
  for (auto& [Group, G] : FGroups) Release(Group, G);
}

void TGLMeshDrawer::Release(uint64_t Group, TGpuMesh& G) {
  std::vector<uint32_t> Names;
  for (const TGpuObject& O : G.Objects) {
    // Objects that were hidden or empty at upload never got buffers and hold the name 0.
    if (O.VertexBuffer != 0) Names.push_back(O.VertexBuffer);
    if (O.IndexBuffer != 0) Names.push_back(O.IndexBuffer);
  }
  GLResources::DeleteBuffers(Group, Names);
  G.Objects.clear();
}

size_t TGLMeshDrawer::HeldBytes() const {
  // Capacity is counted rather than size, because the refill lists keep their storage between
  // refills.
  const auto Bytes = [](const auto& V) { return V.capacity() * sizeof(V[0]); };
  size_t Held = Bytes(FPositions) + Bytes(FNormals);
  for (const auto& [Group, G] : FGroups)
    for (const TGpuObject& O : G.Objects)
      Held += Bytes(O.Ranges) + Bytes(O.SourceVertex) + Bytes(O.SourceNormal);
  return Held;
}

// Catches structural edits that were not announced by StructureChanged. It runs on every Draw, so
// it reads only addresses, modes and counts, never vertex values: points moved in place leave it
// unchanged and must be announced through the geometry counter.
uint64_t TGLMeshDrawer::Fingerprint(const TGLBaseMesh& Mesh) {
  uint64_t H = static_cast<uint64_t>(Mesh.MeshObjects.Count());
  H = Mix(H, Mesh.NormalsOrientation);
  for (const auto& O : Mesh.MeshObjects) {
    H = Mix(H, reinterpret_cast<uintptr_t>(O.get()));
    H = Mix(H, O->Mode);
    H = Mix(H, static_cast<uint64_t>(O->Vertices.Count()));
    // The list's address is included so that a list moved to other storage counts as a change even
    // when its count is the same.
    H = Mix(H, reinterpret_cast<uintptr_t>(O->Vertices.List()));
    H = Mix(H, static_cast<uint64_t>(O->Normals.Count()));
    H = Mix(H, static_cast<uint64_t>(O->TexCoords.Count()));
    H = Mix(H, static_cast<uint64_t>(O->LightMapTexCoords.Count()));
    H = Mix(H, static_cast<uint64_t>(O->Colors.Count()));
    H = Mix(H, static_cast<uint64_t>(O->FaceGroups.Count()));
    for (const auto& G : O->FaceGroups) {
      H = Mix(H, static_cast<uint64_t>(G->CornerCount()));
      H = Mix(H, G->Mode);
    }
  }
  return H;
}

// Rebuilds all objects of one group from scratch. Each vertex buffer holds positions, normals,
// texture, lightmap and colour values as consecutive blocks. With 100 vertices, normals and
// texture coordinates but no lightmap or colours, normals start at byte 1200, texture coordinates
// at 2400, and the total is 3200.
void TGLMeshDrawer::Upload(TGpuMesh& G, const TGLBaseMesh& Mesh) {
  const uint64_t Group = GLResources::CurrentGroup();
  Release(Group, G);
  ++FUploadCount;
  for (const auto& O : Mesh.MeshObjects) {
    TGpuObject Gpu;
    if (!O->Visible) {
      // The empty entry keeps the indices in step with the mesh objects; without it the size check
      // in Draw would also fail and upload again every frame.
      G.Objects.push_back(std::move(Gpu));
      continue;
    }
    TMeshBatch B = BuildMeshBatch(*O, Mesh.NormalsOrientation == mnoInvert);
    Gpu.Ranges = B.Ranges;
    Gpu.VertexCount = B.VertexCount;
    Gpu.SourceVertex = std::move(B.SourceVertex);
    Gpu.SourceNormal = std::move(B.SourceNormal);
    if (B.Indices.empty() || B.VertexCount == 0) {
      G.Objects.push_back(std::move(Gpu));
      continue;
    }
    auto Bytes = [](const std::vector<float>& V) {
      return static_cast<intptr_t>(V.size() * sizeof(float));
    };
    intptr_t Total = Bytes(B.Positions);
    auto Place = [&Total, &Bytes](const std::vector<float>& V) -> intptr_t {
      // -1 marks an absent block; Refill and Draw test for it before using the offset.
      if (V.empty()) return -1;
      const intptr_t At = Total;
      Total += Bytes(V);
      return At;
    };
    Gpu.NormalOffset = Place(B.Normals);
    Gpu.TexOffset = Place(B.TexCoords);
    Gpu.LightMapOffset = Place(B.LightMapCoords);
    Gpu.ColorOffset = Place(B.Colors);
    GLuint Names[2] = {0, 0};
    glGenBuffers(2, Names);
    Gpu.VertexBuffer = Names[0];
    Gpu.IndexBuffer = Names[1];
    glBindBuffer(GL_ARRAY_BUFFER, Gpu.VertexBuffer);
    // Null data only reserves the full size; the blocks come from separate vectors and are copied
    // in one by one below.
    glBufferData(GL_ARRAY_BUFFER, Total, nullptr,
                 FDynamicGeometry ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, Bytes(B.Positions), B.Positions.data());
    const std::pair<intptr_t, const std::vector<float>*> Parts[] = {
        {Gpu.NormalOffset, &B.Normals},
        {Gpu.TexOffset, &B.TexCoords},
        {Gpu.LightMapOffset, &B.LightMapCoords},
        {Gpu.ColorOffset, &B.Colors}};
    for (const auto& [At, V] : Parts) {
      if (At >= 0) glBufferSubData(GL_ARRAY_BUFFER, At, Bytes(*V), V->data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Gpu.IndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(B.Indices.size() * sizeof(uint32_t)), B.Indices.data(),
                 GL_STATIC_DRAW);
    G.Objects.push_back(std::move(Gpu));
  }
  // A buffer left bound would make later client-array drawing take its pointers as offsets into
  // it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Needs the vertex counts and layout of the last upload, which Draw ensures by checking structure
// and fingerprint first. Texture coordinates, colours and indices stay as they are.
void TGLMeshDrawer::Refill(TGpuMesh& G, const TGLBaseMesh& Mesh) {
  ++FRefillCount;
  const bool Invert = Mesh.NormalsOrientation == mnoInvert;
  for (size_t I = 0; I < G.Objects.size(); ++I) {
    const TGpuObject& O = G.Objects[I];
    if (O.VertexBuffer == 0) continue;
    // The source lists kept from the upload let the batch's vertices be filled in the same order,
    // so the index buffer remains valid.
    FillMeshBatchGeometry(*Mesh.MeshObjects[static_cast<int32_t>(I)], Invert, O.VertexCount,
                          O.SourceVertex, O.SourceNormal, FPositions,
                          O.NormalOffset >= 0 ? &FNormals : nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, O.VertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(FPositions.size() * sizeof(float)),
                    FPositions.data());
    if (O.NormalOffset >= 0) {
      glBufferSubData(GL_ARRAY_BUFFER, O.NormalOffset,
                      static_cast<GLsizeiptr>(FNormals.size() * sizeof(float)), FNormals.data());
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGLMeshDrawer::Draw(TGLRenderContextInfo& Rci, const TGLBaseMesh& Mesh,
                         const TGLLibMaterial& Fallback) {
  const uint64_t Group = GLResources::CurrentGroup();
  if (Group == 0) return;
  // Buffers of context groups that have gone are forgotten (their names went with them).
  for (auto It = FGroups.begin(); It != FGroups.end();) {
    It = GLResources::GroupAlive(It->first) ? std::next(It) : FGroups.erase(It);
  }
  TGpuMesh& G = FGroups[Group];
  // The added 1 keeps a new entry, whose stamp is 0, from matching a holder whose counter is still
  // 0, so the first Draw uploads.
  const uint64_t Stamp = Mesh.StructureChangedCount() + 1;
  const uint64_t Print = Fingerprint(Mesh);
  if (G.Stamp != Stamp || G.Fingerprint != Print ||
      G.Objects.size() != static_cast<size_t>(Mesh.MeshObjects.Count())) {
    Upload(G, Mesh);
    G.Stamp = Stamp;
    G.Fingerprint = Print;
    // The upload already took the current positions, so the geometry counter is recorded too;
    // otherwise the next frame would refill for nothing.
    G.Geometry = Mesh.GeometryChangedCount();
  } else if (G.Geometry != Mesh.GeometryChangedCount()) {
    Refill(G, Mesh);
    G.Geometry = Mesh.GeometryChangedCount();
  }
  const TGLMaterialLibrary* Lib = Mesh.MaterialLibrary;
  const TGLLibMaterial& Default = Fallback;

  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  // Normals of the display meshes are stored as summed, not of unit length.
  glEnable(GL_NORMALIZE);
  for (size_t I = 0; I < G.Objects.size(); ++I) {
    const TGpuObject& O = G.Objects[I];
    // Visibility is read from the mesh each frame, so hiding an uploaded object needs no rebuild.
    if (O.VertexBuffer == 0 || !Mesh.MeshObjects[static_cast<int32_t>(I)]->Visible) continue;
    glBindBuffer(GL_ARRAY_BUFFER, O.VertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Offset(0));
    if (O.NormalOffset >= 0) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, 0, Offset(O.NormalOffset));
    } else {
      // With the array off, GL uses the current normal for every vertex, so a fixed one is set
      // instead of whatever was left from earlier drawing.
      glDisableClientState(GL_NORMAL_ARRAY);
      glNormal3f(0, 0, 1);
    }
    const bool UseTex = O.TexOffset >= 0 && !Rci.IgnoreMaterials;
    glClientActiveTexture(GL_TEXTURE0);
    if (UseTex) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, Offset(O.TexOffset));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    const bool UseLightMap = O.LightMapOffset >= 0 && !Rci.IgnoreMaterials;
    // The pointer calls act on the selected client unit. Unit 1 is switched off explicitly when
    // unused, since the previous object may have left its array on.
    glClientActiveTexture(GL_TEXTURE1);
    if (UseLightMap) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, Offset(O.LightMapOffset));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    const bool UseColors = O.ColorOffset >= 0 && !Rci.IgnoreMaterials;
    if (UseColors) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, Offset(O.ColorOffset));
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, O.IndexBuffer);
    for (const TMeshDrawRange& R : O.Ranges) {
      if (R.Count <= 0) continue;
      // Looked up by name at draw time, so a material replaced in the library shows without a new
      // upload.
      const TGLLibMaterial* M = Lib != nullptr && !R.MaterialName.empty()
                                    ? Lib->LibMaterialByName(R.MaterialName)
                                    : nullptr;
      const TGLLibMaterial& Use = M != nullptr ? *M : Default;
      ApplyMaterial(Rci, Use);
      if (UseColors) {
        // Per-vertex colours stand for the material's ambient and diffuse colours.
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
      }
      if (!Rci.IgnoreMaterials) {
        // Each group gets its own lightmap (or none) on the second unit before it is drawn.
        glActiveTexture(GL_TEXTURE1);
        const TGLTexture* LM = UseLightMap ? LightMapTexture(Mesh, R.LightMapIndex) : nullptr;
        if (LM != nullptr && BindTexture(*LM) != 0) {
          glEnable(GL_TEXTURE_2D);
          glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        } else {
          glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
      }
      // First counts indices, not bytes: a range with First 30 starts at byte 120.
      glDrawElements(
          GL_TRIANGLES, R.Count, GL_UNSIGNED_INT,
          Offset(static_cast<intptr_t>(R.First) * static_cast<intptr_t>(sizeof(uint32_t))));
      // Must be off before the next material is applied, because GL ignores changes to the tracked
      // ambient and diffuse colours while it is on.
      if (UseColors) glDisable(GL_COLOR_MATERIAL);
      UnApplyMaterial(Rci, Use);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glPopClientAttrib();
  glPopAttrib();
}

// A name that is not found falls through to the next choice: the object's library material, then
// the one named by the mesh's own Material, then the object's material itself. The result is a
// reference into the library or the object, so it must not outlive them.
const TGLLibMaterial& MeshFallbackMaterial(const TGLSceneObject& Object, const TGLBaseMesh& Mesh) {
  const TGLMaterial& M = Object.Material;
  if (!M.LibMaterialName.empty()) {
    const TGLMaterialLibrary* Lib =
        M.MaterialLibrary != nullptr ? M.MaterialLibrary : Mesh.MaterialLibrary;
    if (Lib != nullptr) {
      if (const TGLLibMaterial* L = Lib->LibMaterialByName(M.LibMaterialName)) return *L;
    }
  }
  if (Mesh.MaterialLibrary != nullptr && !Mesh.Material.LibMaterialName.empty()) {
    if (const TGLLibMaterial* L =
            Mesh.MaterialLibrary->LibMaterialByName(Mesh.Material.LibMaterialName)) {
      return *L;
    }
  }
  return M;
}

// This one method stands in for the versions of both bases, so each has to be called by its
// qualified name.
void TGLSceneFreeForm::StructureChanged() {
  TGLBaseMesh::StructureChanged();
  TGLBaseSceneObject::StructureChanged();
}

// Goes straight to TGLBaseSceneObject, past TGLSceneObject, the class that holds Material.
void TGLSceneFreeForm::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  // The groups apply their own materials.
  TGLBaseSceneObject::DoRender(Rci, RenderSelf, RenderChildren);
}

void TGLSceneFreeForm::BuildList(TGLRenderContextInfo& Rci) {
  // The fallback is resolved anew for each draw, so no reference to a library entry is kept
  // between frames.
  FDrawer.Draw(Rci, *this, MeshFallbackMaterial(*this, *this));
}

void TGLSceneActor::StructureChanged() {
  TGLBaseMesh::StructureChanged();
  TGLBaseSceneObject::StructureChanged();
}

void TGLSceneActor::DoRender(TGLRenderContextInfo& Rci, bool RenderSelf, bool RenderChildren) {
  TGLBaseSceneObject::DoRender(Rci, RenderSelf, RenderChildren);
}

// Same path as the free form; only the drawer differs, being made for dynamic geometry, so a new
// pose normally costs a refill, not an upload.
void TGLSceneActor::BuildList(TGLRenderContextInfo& Rci) {
  FDrawer.Draw(Rci, *this, MeshFallbackMaterial(*this, *this));
}

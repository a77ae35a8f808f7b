#include "vxmfile/engine_vxm_loader.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/large_memory.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "texture/light_schemes.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/collider_chunk.h"
#include "vxmfile/material_chunks.h"
#include "vxmfile/mesh_chunks.h"
#include "vxmfile/morph_chunks.h"
#include "vxmfile/physics_chunk.h"
#include "vxmfile/scenario_chunk.h"
#include "vxmfile/skeleton_chunks.h"
#include "vxmfile/vxm_file.h"

void TGLFileVXMState::Reset() {
  *this = TGLFileVXMState{};
}

TGLFileVXMState& GLFileVXMState() {
  static TGLFileVXMState state;
  return state;
}

namespace {

// The smallest sub-chunk, against which counts of sub-chunks are checked before sizing by them.
constexpr int64_t kEngineMinChunk = ChunkHeaderSize;

// The library's texture folders replaced by one folder while the materials are read: names are
// looked for there only (an absolute or climbing name by its bare name), as the library's own
// look-up does it for its folders.
class TTextureFolderScope {
 public:
  TTextureFolderScope(TGLMaterialLibrary& library, std::string folder)
      : FLibrary(library), FSaved(std::exchange(library.TexturePaths, std::move(folder))) {}
  ~TTextureFolderScope() { FLibrary.TexturePaths = std::move(FSaved); }
  TTextureFolderScope(const TTextureFolderScope&) = delete;
  TTextureFolderScope& operator=(const TTextureFolderScope&) = delete;

 private:
  TGLMaterialLibrary& FLibrary;
  std::string FSaved;
};

std::string FolderOfResource(const std::string& resourceName) {
  std::string slashed = resourceName;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::size_t slash = slashed.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : slashed.substr(0, slash);
}

VexmoUtils::TSkelColliders ToModuleColliders(const TSkelColliders& list) {
  VexmoUtils::TSkelColliders out;
  out.Name = list.Name;
  out.Colliders.reserve(list.Colliders.size());
  for (const TSkelCollider& c : list.Colliders) {
    out.Colliders.push_back({c.Name, c.BoneID, c.ColliderType, c.Matrix, c.Scale, c.Tag, c.TagFloat,
                             static_cast<uint8_t>(c.Visible ? 1 : 0), c.Axis1, c.Axis2});
  }
  return out;
}

VexmoUtils::TMorphCols ToModuleMorphCols(TMorphCols&& cols) {
  VexmoUtils::TMorphCols out(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    TMorphCol& c = cols[i];
    VexmoUtils::TMorphCol& o = out[i];
    o.Name = std::move(c.Name);
    o.Anims = std::move(c.Anims);
    o.BonesCount = c.BonesCount;
    o.ParentName = std::move(c.ParentName);
    o.ParentBone = c.ParentBone;
    o.IsProxy = c.IsProxy;
    o.ProxyName = std::move(c.ProxyName);
    o.BonesNames = std::move(c.BonesNames);
    o.ColliderName = std::move(c.ColliderName);
  }
  return out;
}

// What the vertex-animation reader needs of the collections: names and frame counts.
TMorphCols CollectionFrames(const VexmoUtils::TMorphCols& cols) {
  TMorphCols out(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    out[i].Name = cols[i].Name;
    out[i].Anims.resize(cols[i].Anims.size());
    for (std::size_t a = 0; a < cols[i].Anims.size(); ++a)
      out[i].Anims[a].FramesCount = cols[i].Anims[a].FramesCount;
  }
  return out;
}

// Copies one pool's item per corner of a face group to the end of out: the item at the list's
// index of the corner, or, when the list is empty (the engine's rule for a group without
// separate indices), at the corner's vertex index; a zero vector when both list and pool are
// empty. An index outside the pool fails the load.
void AppendCornerItems(const TAffineVectorList& pool, const TIntegerList& list,
                       const TIntegerList& vertexIndices, const char* what,
                       TAffineVectorList& out) {
  const int32_t corners = vertexIndices.Count();
  if (pool.Empty() && list.Empty()) {
    out.Data.insert(out.Data.end(), static_cast<std::size_t>(corners), TAffineVector{0, 0, 0});
    return;
  }
  const TIntegerList& indices = list.Empty() ? vertexIndices : list;
  const auto poolCount = static_cast<uint32_t>(pool.Count());
  if (indices.Count() < corners) {
    throw EStreamError(std::string("A face group has ") + std::to_string(indices.Count()) + " " +
                       what + " indices for " + std::to_string(corners) + " corners");
  }
  const int32_t* index = indices.Data.data();
  const TAffineVector* items = pool.Data.data();
  for (int32_t k = 0; k < corners; ++k) {
    const auto i = static_cast<uint32_t>(index[k]);
    if (i >= poolCount) {
      throw EStreamError(std::string("Corner ") + std::to_string(k) + " has no " + what +
                         " coordinate among the mesh's " + std::to_string(poolCount));
    }
    out.Data.push_back(items[i]);
  }
}

// The mesh's lightmap groups as the engine's stock groups. With one texture layer each group
// becomes a TFGVertexNormalTexIndexList over the shared pools. With two, every corner gets its
// own vertex, normal, texture and lightmap coordinate (and, skinned, its vertex's weights), and
// each group a TFGVertexIndexList of running numbers, so that the engine's groups draw the
// lightmap; the group keeps its mode, since its corners keep their order.
void ToStockFaceGroups(TMeshObject& mesh, int32_t layers, const TGLMaterialLibrary* lightmaps) {
  const int32_t groupCount = mesh.FaceGroups.Count();
  if (layers != 2) {
    for (int32_t g = 0; g < groupCount; ++g) {
      auto& old = static_cast<TFGVertexNormalTexIndexListLigthMaps&>(*mesh.FaceGroups[g]);
      auto* fg = mesh.FaceGroups.Add<TFGVertexNormalTexIndexList>();
      fg->Mode = old.Mode;
      fg->MaterialName = std::move(old.MaterialName);
      fg->VertexIndices = std::move(old.VertexIndices);
      fg->NormalIndices = std::move(old.NormalIndices);
      fg->TexCoordIndices = std::move(old.TexCoordIndices);
    }
    for (int32_t g = 0; g < groupCount; ++g) mesh.FaceGroups.Delete(0);
    return;
  }

  int64_t corners = 0;
  for (int32_t g = 0; g < groupCount; ++g) corners += mesh.FaceGroups[g]->CornerCount();
  if (corners > int64_t{std::numeric_limits<int32_t>::max()}) {
    throw EStreamError("Too many corners (" + std::to_string(corners) + ") in one mesh");
  }
  const auto n = static_cast<std::size_t>(corners);
  TAffineVectorList vertices, normals, texCoords, lightCoords;
  for (TAffineVectorList* list : {&vertices, &normals, &texCoords, &lightCoords}) {
    ReserveLarge(list->Data, n);
  }
  // The weights of the shared vertices, which the corners' entries are copied from.
  auto* skin = dynamic_cast<TSkeletonMeshObject*>(&mesh);
  const int32_t slotCount = skin != nullptr ? skin->BonesPerVertex() : 0;
  std::vector<TVertexBoneWeight> vertexWeights;
  if (skin != nullptr) {
    vertexWeights.reserve(static_cast<std::size_t>(skin->VerticeBoneWeightCount()) *
                          static_cast<std::size_t>(slotCount));
    for (int32_t v = 0; v < skin->VerticeBoneWeightCount(); ++v)
      for (int32_t s = 0; s < slotCount; ++s)
        vertexWeights.push_back(skin->VerticesBonesWeights(v, s));
    skin->SetVerticeBoneWeightCount(static_cast<int32_t>(corners));
  }
  const auto weightedVertices = static_cast<int32_t>(vertexWeights.size() / std::max(slotCount, 1));

  int32_t running = 0;
  for (int32_t g = 0; g < groupCount; ++g) {
    const auto& old = static_cast<const TFGVertexNormalTexIndexListLigthMaps&>(*mesh.FaceGroups[g]);
    auto* fg = mesh.FaceGroups.Add<TFGVertexIndexList>();
    fg->Mode = old.Mode;
    fg->MaterialName = old.MaterialName;
    fg->LightMapIndex =
        lightmaps != nullptr ? lightmaps->IndexOfNameIgnoreCase(old.LightMapMaterialName) : -1;
    const TIntegerList& vi = old.VertexIndices;
    ReserveLarge(fg->VertexIndices.Data, static_cast<std::size_t>(vi.Count()));
    AppendCornerItems(mesh.Vertices, TIntegerList(), vi, "vertex", vertices);
    AppendCornerItems(mesh.Normals, old.NormalIndices, vi, "normal", normals);
    AppendCornerItems(mesh.TexCoords, old.TexCoordIndices, vi, "texture", texCoords);
    AppendCornerItems(mesh.LightMapTexCoords, old.LightMapIndices, vi, "lightmap", lightCoords);
    for (int32_t k = 0; k < vi.Count(); ++k) {
      if (skin != nullptr) {
        const int32_t v = vi[k];
        for (int32_t s = 0; s < slotCount; ++s) {
          skin->VerticesBonesWeights(running, s) =
              v < weightedVertices ? vertexWeights[static_cast<std::size_t>(v) * slotCount + s]
                                   : TVertexBoneWeight{};
        }
      }
      fg->VertexIndices.Data.push_back(running++);
    }
  }
  mesh.Vertices = std::move(vertices);
  mesh.Normals = std::move(normals);
  mesh.TexCoords = std::move(texCoords);
  mesh.LightMapTexCoords = std::move(lightCoords);
  for (int32_t g = 0; g < groupCount; ++g) mesh.FaceGroups.Delete(0);
}

// One load: the chunk walk with the state that shapes later chunks.
class TEngineVXMLoad {
 public:
  TEngineVXMLoad(TGLBaseMesh& owner, TGLFileVXMState& state, std::string folder)
      : Owner(owner),
        State(state),
        Actor(dynamic_cast<TGLActor*>(&owner)),
        Folder(std::move(folder)),
        FirstNewMesh(owner.MeshObjects.Count()) {}

  void Run(TBinaryReader& stream) {
    const int64_t signatureSize = static_cast<int64_t>(VXMSignature.size());
    const std::string signature =
        stream.Remaining() >= signatureSize ? stream.ReadChars(signatureSize) : std::string();
    if (!SameTextAscii(signature, VXMSignature)) throw EAssertionFailed("Not valid *.VXM file.");
    const TChunkHeader container = ReadChunkHeader(stream);
    if (!container.HasTag("VXM1")) {
      throw EAssertionFailed(
          "Wrong version of *.VXM file loader. Try to download a new version from Vexmo's site");
    }
    State.LightSchemeResult = false;
    State.LightSchemes.clear();
    State.PhysicsPresent = false;
    State.InfoText.clear();
    State.MorphCols.clear();
    State.MeshAnims.clear();

    // Exactly as many chunks as the container counts; each reader gets its chunk's bytes only,
    // and the walk stands at the chunk's end after it.
    for (int32_t i = 0; i < container.Count; ++i) {
      const TChunkHeader h = ReadChunkHeader(stream);
      TBinaryReader body = ChunkBody(stream, h);
      ReadChunk(h, body);
    }

    if (SkeletonRead) {
      Owner.Skeleton.PrepareGlobalMatrices();
      for (int32_t i = FirstNewMesh; i < Owner.MeshObjects.Count(); ++i) {
        if (auto* skin = dynamic_cast<TSkeletonMeshObject*>(Owner.MeshObjects[i]))
          skin->PrepareBoneMatrixInvertedMeshes();
      }
    }
  }

 private:
  void ReadChunk(const TChunkHeader& h, TBinaryReader& body) {
    if (h.HasTag("LGS1")) {
      body.CheckCount(h.Count, kEngineMinChunk);
      State.LightSchemes.resize(static_cast<std::size_t>(h.Count));
      for (TLightOptAs& scheme : State.LightSchemes) {
        try {
          State.LightSchemeResult = ReadLightScheme(body, scheme);
        } catch (const std::exception&) {
          State.LightSchemeResult = false;
        }
        if (!State.LightSchemeResult) throw EAssertionFailed("Wrong light scheme !");
      }
    } else if (h.HasTag("PHS1")) {
      if (State.ReadPhysics && h.Count == PhysicsLayoutCurrent) {
        ReadPhysicsChunk(body, State.Physics.Bodies, State.Physics.Joints, h.Count, false);
        State.PhysicsPresent = true;
      }
    } else if (h.HasTag("INF1")) {
      if (h.Count == 1) State.InfoText = std::string(body.Text());
    } else if (h.HasTag("SKL1")) {
      if (MeshListRead) return;
      ReadSkeletonChunk(body, Owner, h.Count, nullptr, {.Strict = true});
      SkeletonRead = true;
      BoneCount = h.Count;
    } else if (h.HasTag("CLL1")) {
      if (SkeletonRead) ReadColliderLists(h, body);
    } else if (h.HasTag("ANS1")) {
      if (SkeletonRead) ReadAnimations(h, body);
    } else if (h.HasTag("MAL1")) {
      TChunk mat = NextChunk(body);
      TGLMaterialLibrary scratch;
      TGLMaterialLibrary& library = Owner.MaterialLibrary ? *Owner.MaterialLibrary : scratch;
      const TTextureFolderScope scope(library, Folder);
      ReadMaterialsChunk(mat.Body, library, nullptr, {.Strict = true});
    } else if (h.HasTag("MSL1")) {
      MeshListRead = true;
      body.CheckCount(h.Count, kEngineMinChunk);
      for (int32_t i = 0; i < h.Count; ++i) {
        TChunk msh = NextChunk(body);
        ReadMesh(msh.Body);
      }
    } else if (h.HasTag("MAN1")) {
      TMorphCols cols;
      TChunkMessages messages;
      const bool ok = ReadMorphCollectionsChunk(body, cols, h.Count, &messages, {.Strict = true});
      Show(messages);
      if (ok) State.MorphCols = ToModuleMorphCols(std::move(cols));
    } else if (h.HasTag("MMD1")) {
      TMAinmNs anims;
      TChunkMessages messages;
      const bool ok = ReadVertexAnimsChunk(body, Owner, 0, anims, CollectionFrames(State.MorphCols),
                                           h.Count, &messages, {.Strict = true});
      Show(messages);
      if (ok) State.MeshAnims = std::move(anims);
    } else if (h.HasTag("SCN1")) {
      TSceneBs scenarios;
      TChunkMessages messages;
      const bool ok = ReadScenariosChunk(body, scenarios, h.Count, &messages, {.Strict = true});
      Show(messages);
      if (ok) {
        State.Scenarios.clear();
        for (TSceneB& s : scenarios) State.Scenarios.push_back({s.Name, std::move(s.Scenes)});
      }
    }
    // Other tags (embedded textures, shaders, proxies, the picture) have no place in the engine
    // holder: skipped by their size.
  }

  void ReadColliderLists(const TChunkHeader& h, TBinaryReader& body) {
    body.CheckCount(h.Count, kEngineMinChunk);
    State.Colliders.resize(static_cast<std::size_t>(h.Count));
    for (VexmoUtils::TSkelColliders& list : State.Colliders) {
      const TChunkHeader sub = ReadChunkHeader(body);
      TBinaryReader colBody = ChunkBody(body, sub);
      if (!sub.HasTag("COL1")) continue;
      // A list that cannot be read is left as it was; the load goes on.
      try {
        TSkelColliders read;
        ReadCollidersChunk(colBody, read, sub.Count);
        list = ToModuleColliders(read);
      } catch (const EStreamError&) {
      }
    }
  }

  void ReadAnimations(const TChunkHeader& h, TBinaryReader& body) {
    body.CheckCount(h.Count, kEngineMinChunk);
    State.AnimExtras.assign(static_cast<std::size_t>(h.Count), TVXMAnimExData1{});
    for (int32_t i = 0; i < h.Count; ++i) {
      // A free form has no animation list: the first animation's frames are all it takes.
      if (i > 0 && Actor == nullptr) return;
      TChunk anm = NextChunk(body);
      if (int64_t{anm.Header.Count} * BoneCount <= 0) Beep();
      ReadSkelAnimsChunk(anm.Body, Owner, i, anm.Header.Count, BoneCount,
                         State.AnimExtras[static_cast<std::size_t>(i)], nullptr, {.Strict = true});
    }
  }

  void ReadMesh(TBinaryReader& body) {
    TVXMGroupsExs groups;
    TNormalsMhA smoothing;
    int32_t layers = 1;
    const int32_t index = Owner.MeshObjects.Count();
    if (!ReadMeshesChunk(body, Owner.MeshObjects, groups, SkeletonRead, smoothing,
                         SkeletonRead ? BoneCount : 0, nullptr,
                         {.Strict = true, .LayerCount = &layers})) {
      return;
    }
    ToStockFaceGroups(*Owner.MeshObjects[index], layers, Owner.LightmapLibrary);
    State.FaceGroupExtras = std::move(groups);
  }

  // The readers' messages start with their chunk's tag; the user sees the text.
  void Show(const TChunkMessages& messages) {
    if (State.Messages == nullptr) return;
    for (const std::string& m : messages) {
      const std::size_t tagEnd = m.find(". ");
      State.Messages->ShowMessage(tagEnd == 4 ? m.substr(6) : m);
    }
  }

  TGLBaseMesh& Owner;
  TGLFileVXMState& State;
  TGLActor* Actor;
  const std::string Folder;
  const int32_t FirstNewMesh;
  bool SkeletonRead = false;
  bool MeshListRead = false;
  int32_t BoneCount = 0;
};

}  // namespace

TVectorFileSideData TGLVXMVectorFile::LoadFromStream(TBinaryReader& stream) {
  TGLBaseMesh* owner = Owner();
  if (owner == nullptr) return {};
  TGLFileVXMState& state = GLFileVXMState();
  state.LastError.clear();
  try {
    TEngineVXMLoad(*owner, state, FolderOfResource(ResourceName)).Run(stream);
  } catch (const std::exception& e) {
    state.LastError = ExceptionText(e);
    throw EAssertionFailed(GLFileVXMFailure, state.LastError);
  }
  return {};
}

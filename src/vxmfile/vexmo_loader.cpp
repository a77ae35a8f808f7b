/*
 * Reads a native model file into the plain record and writes such a record back. ReadVexmoData
 * checks signature and container, then hands each chunk in file order to TVexmoReader, which fills
 * one section and sets its flag; TVexmoWriter writes the sections that have both flag and content.
 * Order matters: the skeleton fixes how later meshes, colliders and animations are read, and
 * proxies need their meshes first. Meshes pass through a temporary mesh object so that the common
 * mesh chunk code can serve both directions. Lesser problems are collected as text, while an
 * exception ends the run with false.
 */
#include "vxmfile/vexmo_loader.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/mesh_objects.h"
#include "engine/message_text.h"
#include "meshedit/proxy_block.h"
#include "texture/light_schemes.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/collider_chunk.h"
#include "vxmfile/material_chunks.h"
#include "vxmfile/mesh_chunks.h"
#include "vxmfile/morph_chunks.h"
#include "vxmfile/physics_chunk.h"
#include "vxmfile/skeleton_chunks.h"

// The record's own names; those it shares with the model are written VT:: or ::.
using namespace VexmoTypes;
namespace VT = VexmoTypes;

namespace {

std::string Tag4(const TChunkHeader& h) {
  return std::string(h.Tag.data(), 4);
}

// Copies the four characters unchanged into the value's memory, and TagText copies them out again,
// so an unknown tag survives a round trip whatever the machine's byte order.
uint32_t TagValue(const TChunkHeader& h) {
  uint32_t v = 0;
  std::memcpy(&v, h.Tag.data(), 4);
  return v;
}

std::string TagText(uint32_t tag) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &tag, 4);
  return s;
}

// Clamps instead of wrapping, so a huge size never turns into a negative count.
int32_t Count32(size_t n) {
  return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

// ---- Meshes: through the main codec's mesh chunk, the record's mesh as a mesh object ----

void MeshFromObject(const TMeshObject& object, const TVXMGroupsExs& groups,
                    const TNormalsMhA& smoothing, const TMeshChunkStored& stored, int32_t layers,
                    bool skeletonLoaded, int32_t boneCount, TVXMMesh& mesh, std::string& errors) {
  // The mesh slot may already hold data from an earlier mesh chunk, so it is emptied before the
  // lists below are filled.
  ClearVexmoMesh(mesh);
  mesh.Name = object.Name;
  mesh.HasBones = stored.HasBones;
  mesh.Mode = stored.Version;
  mesh.Visible = object.Visible;
  mesh.BoneWeightType = stored.BoneWeightType;
  const auto nV = static_cast<size_t>(object.Vertices.Count());
  mesh.Points.resize(nV);
  for (size_t i = 0; i < nV; ++i) mesh.Points[i].SetPosition(object.Vertices.Data[i]);
  mesh.Normals = object.Normals.Data;
  auto layer = [](const TAffineVectorList& list) {
    TVXMTexturPoints out(list.Data.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = {list.Data[i][0], list.Data[i][1], 0};
    return out;
  };
  // A version 3 mesh gets its first layer even when that is empty, which keeps a second layer at
  // index 1.
  if (stored.Version == 3 || object.TexCoords.Count() > 0)
    mesh.Textures.push_back(layer(object.TexCoords));
  if (layers == 2) mesh.Textures.push_back(layer(object.LightMapTexCoords));

  if (const auto* skin = dynamic_cast<const TSkeletonMeshObject*>(&object)) {
    // Bounded by both lists: neither a weight without a point nor a point without a weight is
    // touched below.
    const int32_t entries = std::min<int32_t>(skin->VerticeBoneWeightCount(), Count32(nV));
    // Type 1 fills influence lists per point. Any other type names one bone per point, stored in
    // the point itself, and has a meaning only against a loaded skeleton.
    if (stored.BoneWeightType == 1) {
      mesh.BoneWeights.resize(nV);
      for (int32_t v = 0; v < entries; ++v) {
        VT::TVertexBoneWeightAs& list = mesh.BoneWeights[static_cast<size_t>(v)];
        for (int32_t s = 0; s < skin->BonesPerVertex(); ++s) {
          const TVertexBoneWeight& w = skin->VerticesBonesWeights(v, s);
          // Slots (3, 0.7), (5, 0), (8, 0.3) become the list (3, 0.7), (8, 0.3); slots (4, 0), (6,
          // 0) become the single entry (4, 0).
          if (w.Weight != 0) list.push_back({w.BoneID, w.Weight});
        }
        if (list.empty()) list.push_back({skin->VerticesBonesWeights(v, 0).BoneID, 0});
      }
    } else if (skeletonLoaded) {
      for (int32_t v = 0; v < entries; ++v) {
        const int32_t id = skin->VerticesBonesWeights(v, 0).BoneID;
        // An ID outside the skeleton falls back to bone 0: with 20 bones, ID 19 stays and ID 20
        // becomes 0.
        mesh.Points[static_cast<size_t>(v)].Bone =
            static_cast<int16_t>(id >= 0 && id < boneCount ? id : 0);
      }
    }
  }

  mesh.FaceGroups.resize(static_cast<size_t>(object.FaceGroups.Count()));
  for (int32_t k = 0; k < object.FaceGroups.Count(); ++k) {
    const auto* fg =
        dynamic_cast<const TFGVertexNormalTexIndexListLigthMaps*>(object.FaceGroups[k]);
    TVXMFaceGr& g = mesh.FaceGroups[static_cast<size_t>(k)];
    // The default entry stays in place, so the later groups keep the indices that the names and
    // smoothing lists go by.
    if (fg == nullptr) continue;
    if (k < static_cast<int32_t>(groups.size())) {
      g.Name = groups[static_cast<size_t>(k)].Name;
      g.Visible = groups[static_cast<size_t>(k)].Visible;
    }
    // One mode serves the whole mesh, so the last group's mode remains; WriteVexmoMesh gives it to
    // every group.
    mesh.FaceGroupType = fg->Mode;
    g.Materials.push_back(fg->MaterialName);
    if (layers == 2) g.Materials.push_back(fg->LightMapMaterialName);
    const int32_t n = fg->VertexIndices.Count() / 3;
    g.NormalIndexCount = fg->NormalIndices.Count();
    g.Trigs.resize(static_cast<size_t>(n));
    const TNormalsFGA* bits = k < static_cast<int32_t>(smoothing.size()) ? &smoothing[k] : nullptr;
    // -1 means that no count was stored for this group, which is no error; a stored 0 for a group
    // with triangles is one.
    const int32_t storedCount =
        k < static_cast<int32_t>(stored.SmoothCounts.size()) ? stored.SmoothCounts[k] : -1;
    g.SmoothCount = std::max(storedCount, 0);
    // The smoothing bits are used only if the stored count, the list read and the triangle count
    // all agree. For 12 vertex indices, 4 triangles, a stored count of 3 is reported and every
    // triangle keeps smoothing 0.
    const bool smoothOk =
        storedCount == n && bits != nullptr && static_cast<int32_t>(bits->size()) == n;
    if (storedCount >= 0 && !smoothOk && n > 0) {
      AddVexmoError("MSL1. Vertex index count: " + std::to_string(fg->VertexIndices.Count()) +
                        ". Smooth groups index count " + std::to_string(storedCount) +
                        ". Must be equal.",
                    errors);
    }
    for (int32_t t = 0; t < n; ++t) {
      TVXMTrig& tr = g.Trigs[static_cast<size_t>(t)];
      for (int c = 0; c < 3; ++c) {
        // Corners lie one after another, so corner 1 of triangle 2 is at 7. The normal and texture
        // lists may be shorter than the vertex list or empty; corners past their end keep index 0.
        const int32_t at = 3 * t + c;
        tr.P[c] = fg->VertexIndices[at];
        if (fg->NormalIndices.Count() > at) tr.N[c] = fg->NormalIndices[at];
        if (fg->TexCoordIndices.Count() > at) tr.T1[c] = fg->TexCoordIndices[at];
        if (fg->LightMapIndices.Count() > at) tr.T2[c] = fg->LightMapIndices[at];
      }
      if (smoothOk) tr.SmoothGroups = (*bits)[static_cast<size_t>(t)];
    }
  }
}

// Reads one mesh into meshs[index]. The slot is made before reading, so a mesh that fails still
// takes its place and the mesh indices in later proxy chunks stay right.
void ReadVexmoMesh(TBinaryReader& body, TVXMMeshs& meshs, size_t index, std::string& errors,
                   bool skeletonLoaded, int32_t boneCount) {
  if (meshs.size() < index + 1) meshs.resize(index + 1);
  TMeshObjectList objects;
  TVXMGroupsExs groups;
  TNormalsMhA smoothing;
  TChunkMessages messages;
  TMeshChunkStored stored;
  int32_t layers = 1;
  TMeshReadRules rules;
  rules.Plain = true;
  // The temporary object does not hold these two: the values as stored in the chunk and the number
  // of texture layers. MeshFromObject needs both.
  rules.Stored = &stored;
  rules.LayerCount = &layers;
  const bool ok = ReadMeshesChunk(body, objects, groups, skeletonLoaded, smoothing, boneCount,
                                  &messages, rules);
  // Passed on before the result is looked at, so the reasons for a failed read reach the error
  // text as well.
  for (const std::string& m : messages) AddVexmoError("MSL1. " + m, errors);
  if (!ok || objects.Empty()) return;
  MeshFromObject(*objects[0], groups, smoothing, stored, layers, skeletonLoaded, boneCount,
                 meshs[index], errors);
}

// Writes one mesh in one of three forms. With a skeleton and at most one weight list, each point
// goes out with its own Bone at weight 1; with two or more lists the lists are written, skeleton
// or not; otherwise the mesh goes out without bones.
void WriteVexmoMesh(TBinaryWriter& w, const TVXMMesh& mesh, bool skeletonWritten,
                    int32_t boneCount) {
  const bool perVertex = skeletonWritten && mesh.BoneWeights.size() <= 1;
  const bool records = !perVertex && mesh.BoneWeights.size() >= 2;
  std::unique_ptr<TMeshObject> owned;
  if (perVertex || records) {
    owned = std::make_unique<TSkeletonMeshObject>();
  } else {
    owned = std::make_unique<TMeshObject>();
  }
  TMeshObject& object = *owned;
  object.Name = mesh.Name;
  object.Visible = mesh.Visible;
  object.Mode = momFaceGroups;
  const int32_t nV = Count32(mesh.Points.size());
  object.Vertices.Data.reserve(mesh.Points.size());
  for (const TPointA& p : mesh.Points) object.Vertices.Data.push_back(p.Position());
  object.Normals.Data = mesh.Normals;
  const size_t layers = mesh.Textures.size();
  auto coords = [](const TVXMTexturPoints& points, TAffineVectorList& out) {
    out.Data.reserve(points.size());
    for (const TTexturPoint& t : points) out.Data.push_back({t.U, t.V, 0});
  };
  // Only the first two texture layers have a place in the mesh object.
  if (layers >= 1) coords(mesh.Textures[0], object.TexCoords);
  if (layers >= 2) coords(mesh.Textures[1], object.LightMapTexCoords);

  int32_t boneCountPlus1 = boneCount + 1;
  if (auto* skin = dynamic_cast<TSkeletonMeshObject*>(&object)) {
    if (perVertex) {
      skin->SetVerticeBoneWeightCount(nV);
      for (int32_t v = 0; v < nV; ++v)
        skin->VerticesBonesWeights(v, 0) = {mesh.Points[static_cast<size_t>(v)].Bone, 1.0f};
    } else {
      // Starting at 1 leaves every point one slot even if all the lists are empty.
      size_t most = 1;
      // Starting at the last bone of the skeleton means that the loop raises it only for IDs
      // beyond the skeleton.
      int32_t highest = boneCount - 1;
      for (const VT::TVertexBoneWeightAs& list : mesh.BoneWeights) {
        most = std::max(most, list.size());
        for (const TVertexBoneWeightA& b : list) highest = std::max(highest, b.BoneID);
      }
      // Tested before the slots are set up; the exception makes the whole write fail, not just
      // this mesh.
      if (most > static_cast<size_t>(MaxMeshBonesPerVertex)) {
        throw EStreamError("MSL1. Too many bone weights per point in mesh " + mesh.Name);
      }
      // Without a skeleton written the IDs are kept as they are, in the narrow records a reader
      // takes without a skeleton (7 bits): higher IDs would make a file no reader can read.
      if (!skeletonWritten) {
        if (highest > 126) {
          throw EStreamError("MSL1. Bone ID " + std::to_string(highest) + " in mesh " + mesh.Name +
                             " needs a skeleton");
        }
        // The highest ID implies a bone count of one more, and one is added to that as above: ID
        // 40 gives 42, and the highest ID let through, 126, gives 128.
        boneCountPlus1 = highest + 2;
      }
      // Every point gets as many slots as the longest list, and shorter lists fill only their
      // first slots.
      skin->SetBonesPerVertex(static_cast<int32_t>(most));
      skin->SetVerticeBoneWeightCount(nV);
      // Lists beyond the last point are ignored, and points without a list keep their slots as set
      // up.
      const size_t n = std::min(mesh.BoneWeights.size(), mesh.Points.size());
      for (size_t v = 0; v < n; ++v) {
        const VT::TVertexBoneWeightAs& list = mesh.BoneWeights[v];
        for (size_t s = 0; s < list.size(); ++s)
          skin->VerticesBonesWeights(static_cast<int32_t>(v), static_cast<int32_t>(s)) = {
              list[s].BoneID, list[s].Weight};
      }
    }
  }

  TVXMGroupsExs groups;
  TNormalsMhA smoothing;
  // Only the low byte counts, and a value above fgmmQuads is written as triangles.
  const auto mode = static_cast<uint8_t>(mesh.FaceGroupType & 0xFF);
  for (const TVXMFaceGr& g : mesh.FaceGroups) {
    // The first material is read below even for a mesh without texture layers, hence the minimum
    // of one.
    if (g.Materials.size() < std::max<size_t>(layers, 1)) {
      throw EStreamError("MSL1. Face group " + g.Name + " names fewer materials than layers");
    }
    auto* fg = object.FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
    fg->Mode = mode <= fgmmQuads ? static_cast<TFaceGroupMeshMode>(mode) : fgmmTriangles;
    fg->MaterialName = g.Materials[0];
    if (layers >= 2) fg->LightMapMaterialName = g.Materials[1];
    // Names and smoothing lists grow in step with the face groups: entry k of each belongs to
    // group k.
    groups.push_back({g.Name, g.Visible});
    TNormalsFGA& bits = smoothing.emplace_back();
    bits.reserve(g.Trigs.size());
    const size_t corners = g.Trigs.size() * 3;
    fg->VertexIndices.Data.reserve(corners);
    if (!mesh.Normals.empty()) fg->NormalIndices.Data.reserve(corners);
    // The record is packed: its fields are copied out, never bound by reference.
    for (const TVXMTrig& t : g.Trigs) {
      for (int c = 0; c < 3; ++c) {
        fg->VertexIndices.Data.push_back(int32_t{t.P[c]});
        // An index list is filled only if its pool has entries. The default index 0 would point
        // outside an empty pool, and the index check of the mesh chunk would fail the write.
        if (!mesh.Normals.empty()) fg->NormalIndices.Data.push_back(int32_t{t.N[c]});
        if (layers >= 1 && !mesh.Textures[0].empty())
          fg->TexCoordIndices.Data.push_back(int32_t{t.T1[c]});
        if (layers >= 2 && !mesh.Textures[1].empty())
          fg->LightMapIndices.Data.push_back(int32_t{t.T2[c]});
      }
      // One value per triangle, 0 included, because reading accepts the bits only when their count
      // equals the triangle count.
      bits.push_back(uint32_t{t.SmoothGroups});
    }
  }
  // The mesh chunk checks every index against its pool and fails the write otherwise.
  WriteMeshesChunk(w, object, groups, smoothing, true, perVertex || records, boneCountPlus1, true);
}

// ---- Picture ----

bool ReadVexmoScreenShot(TBinaryReader& r, TVexmoScreenShot& shot, int32_t third,
                         std::string& errors) {
  // Each return of false leaves isIMG1 unset, so a refused picture is not written back either.
  if (third != 1) {
    AddVexmoError("IMG1. Wrong screenshot number. 1 <> " + std::to_string(third), errors);
    return false;
  }
  shot.Kind = r.ReadInt32();
  if (shot.Kind != 0) {
    AddVexmoError("IMG1. Wrong screenshot type. 0 <> " + std::to_string(shot.Kind) + " ", errors);
    return false;
  }
  // Both lengths stand before both contents, so they are read together here, ahead of the
  // extension.
  const int32_t extLength = r.ReadInt32();
  const int32_t dataLength = r.ReadInt32();
  r.CheckCount(extLength, 1);
  shot.Ext = r.ReadChars(extLength);
  if (!SameTextAscii(shot.Ext, ".bmp") && !SameTextAscii(shot.Ext, ".jpg")) {
    AddVexmoError("IMG1. Wrong screenshot file type: " + shot.Ext, errors);
    return false;
  }
  // A negative length counts as 0 and one that is too long is cut to what is left: 5000 with 3000
  // bytes remaining takes 3000. The difference is reported, yet the picture is kept and the result
  // is true.
  const int64_t taken = std::min<int64_t>(std::max(dataLength, 0), r.Remaining());
  shot.Data = r.ReadBytes(taken);
  if (taken != dataLength) {
    AddVexmoError("IMG1. Wrong pos " + std::to_string(taken) + " <> " + std::to_string(dataLength),
                  errors);
  }
  return true;
}

// ---- The walk ----

class TVexmoReader {
 public:
  // Holds a reference only, so the record must outlive the reader. One reader serves the whole
  // file, since the fields below carry state from chunk to chunk.
  TVexmoReader(TVexmoData& Data) : D(Data) {}
  void Chunk(const TChunkHeader& h, TBinaryReader& body);

 private:
  void Log(const std::string& line) { AddVexmoLogLine(line, D.Log); }
  void Error(const std::string& text) { AddVexmoError(text, D.ErrorText); }

  TVexmoData& D;
  // Once a mesh chunk has been seen, a later skeleton is skipped: those meshes were already read
  // without its bone count.
  bool FMeshesRead = false;
  // Set only by a skeleton chunk of an accepted version; until then collider and animation chunks
  // are skipped.
  bool FSkeletonLoaded = false;
  // Taken from the skeleton chunk's header; it limits the bone IDs of points and gives the length
  // of every animation frame.
  int32_t FBoneCount = 0;
};

// Handles one top-level chunk, chosen by its tag. An early return leaves that section's flag
// unset, which also keeps the section from being written back.
void TVexmoReader::Chunk(const TChunkHeader& h, TBinaryReader& body) {
  // The meaning of this header field depends on the tag: a number of entries for lists, a fixed
  // kind for INF1, PHS1 and IMG1.
  const int32_t third = h.Count;
  if (h.HasTag("INF1")) {
    Log("  INF1");
    if (third == 1) {
      D.Info = body.ReadChars(body.Remaining());
      D.isINF1 = true;
    }
  } else if (h.HasTag("LGS1")) {
    Log("  LGS1");
    body.CheckCount(third, ChunkHeaderSize);
    // Sized in advance, so the schemes after one that fails stay at their defaults.
    D.LightSchemes.assign(static_cast<size_t>(std::max(third, 0)), TLightOptAs{});
    for (TLightOptAs& scheme : D.LightSchemes) {
      Log("    LGS1");
      // Remembered because a failed read may have moved the position; the four bytes at the
      // scheme's start are quoted in the message.
      const int64_t at = body.Position();
      if (!ReadLightScheme(body, scheme)) {
        std::string sign =
            body.Bytes().size() >= static_cast<size_t>(at + 4)
                ? std::string(reinterpret_cast<const char*>(body.Bytes().data()) + at, 4)
                : std::string();
        Error("LIG1. Wrong light scheme VXM-file format. Sign: " + sign + ".");
        Error("LGS1. Wrong light scheme.");
        break;
      }
      D.isLGS1 = true;
    }
  } else if (h.HasTag("PHS1")) {
    Log("  PHS1");
    if (third != 2) {
      Error("PHS1. Wrong physics type : " + std::to_string(third) + " . Must be 2.");
      return;
    }
    try {
      TPhysRecords records;
      if (ReadPhysicsRecords(body, PhysicsLayoutCurrent, records))
        D.Physic = PhysicFromRecords(records);
    } catch (const EStreamError&) {
      // The codec goes on without the physics, as the physics reader's result is not used.
    }
    // Set even if reading failed. The physics is then still empty, and the writer also asks for
    // bodies, so no empty chunk results.
    D.isPHS1 = true;
  } else if (h.HasTag("MAL1")) {
    Log("  MAL1");
    // The materials lie one level deeper: the list chunk wraps a single chunk whose first byte is
    // the version.
    TChunk mat = NextChunk(body);
    const int32_t version = mat.Body.ReadByte();
    D.Materials.Version = static_cast<uint8_t>(version);
    D.Materials.Items.clear();
    if (version > 3) {
      Error("MAL1. Wrong material type ( " + std::to_string(version) +
            " ). Download a new version of the loader from Vexmo3D site.");
      Error("MAL1. Error in materials loader.");
      return;
    }
    if (version >= 1) {
      for (const TMaterialChunkEntry& e : ReadMaterialEntries(mat.Body, version)) {
        TVexmoMaterial& m = D.Materials.Items.emplace_back();
        m.Name = e.Name;
        // The first colon parts the two texture names: "a.jpg:b.jpg" gives a.jpg and b.jpg.
        // Without a colon, substr takes the whole text and Texture2 stays empty. TVexmoWriter::Run
        // joins them the same way.
        const size_t colon = e.Texture.find(':');
        m.TextureFile = e.Texture.substr(0, colon);
        if (colon != std::string::npos) m.Texture2 = e.Texture.substr(colon + 1);
        m.Props = e.Record;
      }
    }
    D.isMAL1 = true;
  } else if (h.HasTag("MSL1")) {
    Log("  MSL1");
    FMeshesRead = true;
    body.CheckCount(third, ChunkHeaderSize);
    for (int32_t i = 0; i < third; ++i) {
      TChunk sub = NextChunk(body);
      Log("    " + Tag4(sub.Header));
      // The position in the list becomes the mesh index that proxies refer to later.
      ReadVexmoMesh(sub.Body, D.Meshs, static_cast<size_t>(i), D.ErrorText, FSkeletonLoaded,
                    FBoneCount);
      D.isMSL1 = true;
    }
  } else if (h.HasTag("SKL1")) {
    Log("  SKL1");
    if (FMeshesRead) return;
    // The record allows for several skeletons, but the file carries one; another skeleton chunk
    // replaces it.
    D.Skeletons.assign(1, TVexmoSkeleton{});
    TVexmoSkeleton& s = D.Skeletons[0];
    const int32_t version = body.ReadByte();
    s.Version = static_cast<uint8_t>(version);
    if (version > 1) {
      Error("SKL1. Wrong skeleton type ( " + std::to_string(version) +
            " ). Download a new version of the loaderfrom Vexmo3D site.");
      // Leaving here keeps FSkeletonLoaded false, so the meshes that follow are read as if there
      // were no skeleton.
      return;
    }
    if (version == 1) {
      for (const TSkeletonChunkBone& b : ReadSkeletonBones(body, third))
        s.Bones.push_back({b.Name, b.ID, b.Parent});
    }
    D.isSKL1 = true;
    FSkeletonLoaded = true;
    FBoneCount = third;
  } else if (h.HasTag("CLL1")) {
    Log("  CLL1");
    if (!FSkeletonLoaded) return;
    body.CheckCount(third, ChunkHeaderSize);
    // One slot per announced list; a chunk with another tag leaves its slot empty and does not
    // shift the lists after it.
    D.SkelColliders.assign(static_cast<size_t>(third), TVexmoSkelColliders{});
    for (TVexmoSkelColliders& list : D.SkelColliders) {
      TChunk sub = NextChunk(body);
      Log("    " + Tag4(sub.Header));
      if (!sub.Header.HasTag("COL1")) continue;
      try {
        // Read into a local first: an exception half way through leaves the record's list
        // untouched.
        TSkelColliders read;
        ReadCollidersChunk(sub.Body, read, sub.Header.Count);
        list = CollidersFromModel(read);
      } catch (const EStreamError&) {
        // A damaged list stays empty; the walk goes on with the next one.
      }
      D.isCLL1 = true;
    }
  } else if (h.HasTag("ANS1")) {
    Log("  ANS1");
    if (!FSkeletonLoaded) return;
    body.CheckCount(third, ChunkHeaderSize);
    D.SkelAnimations.assign(static_cast<size_t>(third), TVXMSkelAnimation{});
    for (int32_t e = 0; e < third; ++e) {
      TChunk sub = NextChunk(body);
      Log("    " + Tag4(sub.Header));
      TVXMSkelAnimation& a = D.SkelAnimations[static_cast<size_t>(e)];
      D.isANS1 = true;
      a.Version = sub.Body.ReadByte();
      // Version 0 has nothing more to read; the entry stays, without name or frames, to keep the
      // positions of the others.
      if (a.Version == 0) continue;
      if (a.Version > 1) {
        Error("ANS1. Wrong skeleton type ( " + std::to_string(a.Version) +
              " ). Download a new version of the loadere. from Vexmo3D site.");
        continue;
      }
      const TSkelAnimChunkHead head = ReadSkelAnimHead(sub.Body);
      a.Interval = head.Interval;
      a.Mode = head.Mode;
      a.Name = head.Name;
      const int32_t frames = sub.Header.Count;
      // The product is formed in 64 bits, so large counts cannot overflow. With no frames or no
      // bones there is nothing to read, but the name and settings read above stay.
      if (static_cast<int64_t>(frames) * FBoneCount < 1) {
        Error("ANS1. Empty skeleton animation " + std::to_string(e) + " . Frames count: " +
              std::to_string(frames) + " . Bones count: " + std::to_string(FBoneCount) + " .");
        continue;
      }
      // All poses are read in one go, frame after frame, and then cut up. With 3 frames of 20
      // bones, 60 poses are read and frame 2 takes numbers 40 to 59.
      const std::vector<TVXMSkelABone> poses =
          sub.Body.ReadArray<TVXMSkelABone>(static_cast<int64_t>(frames) * FBoneCount);
      a.Frames.resize(static_cast<size_t>(frames));
      for (int32_t f = 0; f < frames; ++f) {
        const auto first = poses.begin() + static_cast<ptrdiff_t>(f) * FBoneCount;
        a.Frames[static_cast<size_t>(f)].assign(first, first + FBoneCount);
      }
    }
  } else if (h.HasTag("MAN1")) {
    Log("  MAN1");
    TChunkMessages messages;
    D.isMAN1 = ReadMorphCollectionsChunk(body, D.MorphCollections, third, &messages);
    for (const std::string& m : messages) Error(m);
  } else if (h.HasTag("MMD1")) {
    Log("  MMD1");
    TChunkMessages messages;
    TGLBaseMesh unused;
    TMorphReadRules rules;
    rules.Strict = true;
    // The call needs a mesh list, for which an empty one stands in, and the morph collections read
    // so far, so MAN1 has to come before this chunk.
    D.isMMD1 = ReadVertexAnimsChunk(body, unused, 0, D.MeshAnims, D.MorphCollections, third,
                                    &messages, rules);
    for (const std::string& m : messages) Error(m);
  } else if (h.HasTag("PXL1")) {
    Log("  PXL1");
    body.CheckCount(third, ChunkHeaderSize);
    for (int32_t i = 0; i < third; ++i) {
      TChunk sub = NextChunk(body);
      const bool pxi1 = sub.Header.HasTag("PXI1");
      if (!pxi1 && !sub.Header.HasTag("PXI2")) continue;
      Log(pxi1 ? "    PXI1" : "    PXI2");
      const int32_t mesh = sub.Header.Count;
      // Without meshes this is -1 and every index is refused, so the proxy chunk must come after
      // the mesh chunk.
      const int32_t last = Count32(D.Meshs.size()) - 1;
      if (mesh < 0 || mesh > last) {
        Error(std::string(pxi1 ? "PRX1" : "PRX2") + ". Wrong mesh index in proxy: " +
              std::to_string(mesh) + ". Must be: [0.." + std::to_string(last) + "].");
        continue;
      }
      ::TProxyList list;
      std::string why;
      ReadProxyBlock(sub.Body, list, pxi1 ? ProxyBlockLayoutPXI1 : ProxyBlockLayoutPXI2, &why,
                     TProxyBlockOwner::StandAlone);
      if (!why.empty()) Error((pxi1 ? "PXI1. " : "PXI2. ") + why);
      // Stored even if a reason was reported: whatever items the list received are kept and
      // replace the mesh's earlier ones.
      D.Meshs[static_cast<size_t>(mesh)].Proxies = ProxiesFromModel(list);
      D.isPXL1 = true;
    }
  } else if (h.HasTag("IMG1")) {
    Log("  IMG1");
    D.isIMG1 = ReadVexmoScreenShot(body, D.ScreenShot, third, D.ErrorText);
  } else {
    Log("  " + Tag4(h) + " - Unknown");
    Error("VXM1. Unknown block is vxm-file. Signature: '" + Tag4(h) + "'.");
    // Kept whole with its tag and header value, so that the writer can put it out again without
    // understanding it.
    D.UnknownBlocks.push_back({TagValue(h), third, body.ReadBytes(body.Remaining())});
    D.isUnknownBlocks = true;
  }
}

// ---- Writing ----

class TVexmoWriter {
 public:
  TVexmoWriter(TBinaryWriter& Stream, const TVexmoData& Data) : W(Stream), D(Data) {}
  void Run();

 private:
  void Skeleton();
  void Meshes();
  void Proxies();
  void Morphs();

  TBinaryWriter& W;
  const TVexmoData& D;
  // Number of top-level chunks written. Every section that writes one must raise it, because
  // ReadVexmoData walks exactly that many chunks.
  int32_t FCount = 0;
  // Set by Skeleton() together with the bone count and used by Meshes(), so Skeleton() has to run
  // first.
  bool FSkeletonWritten = false;
  int32_t FBoneCount = 0;
};

// Writes signature, container and sections in the order the reader depends on: skeleton before
// meshes, meshes before proxies. A section needs its flag and some content; otherwise it is left
// out and not counted.
void TVexmoWriter::Run() {
  // The meshes make most of the file: reserving their size spares the copies of growing.
  int64_t estimate = 4096;
  // For example 1000 points, 1000 normals and 2000 triangles come to 40000 + 12000 + 100000, plus
  // the starting 4096: 156096 bytes.
  for (const TVXMMesh& m : D.Meshs) {
    estimate +=
        static_cast<int64_t>(m.Points.size()) * 40 + static_cast<int64_t>(m.Normals.size()) * 12;
    for (const TVXMFaceGr& g : m.FaceGroups) estimate += static_cast<int64_t>(g.Trigs.size()) * 50;
  }
  W.Reserve(W.Position() + estimate);
  W.WriteChars(VexmoSignature);
  const int64_t container = BeginChunk(W, "VXM1", 2);
  if (D.isINF1 && !D.Info.empty()) {
    WriteChunkHeader(W, "INF1", Count32(D.Info.size()), 1);
    W.WriteChars(D.Info);
    ++FCount;
  }
  // Bodies decide: geoms or joints without any body are not written.
  if (D.isPHS1 && !D.Physic.Bodys.empty()) {
    WriteChunk(W, "PHS1", 2,
               [&](TBinaryWriter& w) { WritePhysicsRecords(w, PhysicToRecords(D.Physic)); });
    ++FCount;
  }
  if (D.isMAL1 && !D.Materials.Items.empty()) {
    WriteChunk(W, "MAL1", 1, [&](TBinaryWriter& w) {
      std::vector<TMaterialChunkEntry> entries;
      for (const TVexmoMaterial& m : D.Materials.Items) {
        entries.push_back({m.Name,
                           m.Texture2.empty() ? m.TextureFile : m.TextureFile + ":" + m.Texture2,
                           m.Props});
      }
      WriteChunk(w, "MAT1", -1,
                 [&](TBinaryWriter& ww) { return WriteMaterialEntries(ww, entries); });
    });
    ++FCount;
  }
  Skeleton();
  Meshes();
  Proxies();
  Morphs();
  if (D.isLGS1 && !D.LightSchemes.empty()) {
    WriteChunk(W, "LGS1", Count32(D.LightSchemes.size()), [&](TBinaryWriter& w) {
      for (const TLightOptAs& s : D.LightSchemes) {
        const int64_t at = w.Position();
        if (!WriteLightScheme(w, s)) {
          // A record that cannot be written is cut back; the list goes on with the next.
          std::vector<uint8_t> kept(w.Data().begin(), w.Data().begin() + at);
          w.Clear();
          w.WriteBytes(kept);
        }
      }
    });
    ++FCount;
  }
  if (D.isIMG1 && !D.ScreenShot.Data.empty()) {
    WriteChunk(W, "IMG1", 1, [&](TBinaryWriter& w) {
      // The kind is written as 0 whatever the record says, as the reader accepts no other.
      w.WriteInt32(0);
      w.WriteInt32(Count32(D.ScreenShot.Ext.size()));
      w.WriteInt32(Count32(D.ScreenShot.Data.size()));
      w.WriteChars(D.ScreenShot.Ext);
      w.WriteBytes(D.ScreenShot.Data);
    });
    ++FCount;
  }
  if (D.isUnknownBlocks) {
    for (const TVexmoUnknownBlock& b : D.UnknownBlocks) {
      // A block without data is dropped and must not be counted.
      if (b.Data.empty()) continue;
      const int64_t start = BeginChunk(W, TagText(b.Tag), b.Third);
      W.WriteBytes(b.Data);
      EndChunk(W, start);
      ++FCount;
    }
  }
  // Only now is the number of chunks known, so it is handed over when the container is closed.
  EndChunk(W, container, FCount);
}

// Writes the skeleton and, behind it, animations and colliders. Those two go out only together
// with bones, since the reader skips them unless a skeleton came first.
void TVexmoWriter::Skeleton() {
  // Bones are written whenever there are any: a skeleton without animations is still the
  // model's skeleton, and its colliders hang on it.
  if (!D.isSKL1 || D.Skeletons.empty() || D.Skeletons[0].Bones.empty()) return;
  const TVexmoSkeleton& s = D.Skeletons[0];
  FBoneCount = Count32(s.Bones.size());
  std::vector<TSkeletonChunkBone> bones;
  // The two bone types order their fields differently: here the name comes last, in the record
  // first.
  for (const TVexmoSkeletonBone& b : s.Bones) bones.push_back({b.ID, b.ParentID, b.Name});
  WriteChunk(W, "SKL1", FBoneCount, [&](TBinaryWriter& w) { WriteSkeletonBones(w, bones); });
  ++FCount;
  FSkeletonWritten = true;
  if (D.isANS1 && !D.SkelAnimations.empty()) {
    WriteChunk(W, "ANS1", Count32(D.SkelAnimations.size()), [&](TBinaryWriter& w) {
      for (const TVXMSkelAnimation& a : D.SkelAnimations) {
        WriteChunk(w, "ANM1", Count32(a.Frames.size()), [&](TBinaryWriter& ww) {
          WriteSkelAnimHead(ww, {a.Interval, a.Mode, a.Name});
          for (const TVXMSkelAFrame& f : a.Frames) {
            // WriteArray takes FBoneCount poses from the frame, so a shorter frame would be read
            // past its end. A longer one is cut: of 25 poses with 20 bones, the first 20 are
            // written.
            if (f.size() < bones.size())
              throw EStreamError("ANS1. A frame of " + a.Name +
                                 " has fewer bones than the skeleton");
            ww.WriteArray(f.data(), FBoneCount);
          }
        });
      }
    });
    ++FCount;
  }
  if (D.isCLL1 && !D.SkelColliders.empty()) {
    WriteChunk(W, "CLL1", Count32(D.SkelColliders.size()), [&](TBinaryWriter& w) {
      for (const TVexmoSkelColliders& list : D.SkelColliders) {
        WriteChunk(w, "COL1", Count32(list.Colliders.size()),
                   [&](TBinaryWriter& ww) { WriteCollidersChunk(ww, CollidersToModel(list)); });
      }
    });
    ++FCount;
  }
}

// Each mesh chunk carries its number of face groups in the header. Meshes without points or groups
// are written too, which keeps the mesh indices unchanged.
void TVexmoWriter::Meshes() {
  if (!D.isMSL1 || D.Meshs.empty()) return;
  WriteChunk(W, "MSL1", Count32(D.Meshs.size()), [&](TBinaryWriter& w) {
    for (const TVXMMesh& m : D.Meshs) {
      WriteChunk(w, "MSH1", Count32(m.FaceGroups.size()),
                 [&](TBinaryWriter& ww) { WriteVexmoMesh(ww, m, FSkeletonWritten, FBoneCount); });
    }
  });
  ++FCount;
}

void TVexmoWriter::Proxies() {
  if (!D.isPXL1) return;
  // Counts only the meshes that have proxies, as the others get no chunk. If of four meshes only 1
  // and 3 have items, the list says 2 and its chunks carry the indices 1 and 3 in their headers.
  const int32_t lists = Count32(std::count_if(
      D.Meshs.begin(), D.Meshs.end(), [](const TVXMMesh& m) { return !m.Proxies.Items.empty(); }));
  if (lists == 0) return;
  WriteChunk(W, "PXL1", lists, [&](TBinaryWriter& w) {
    for (size_t i = 0; i < D.Meshs.size(); ++i) {
      const VT::TProxyList& list = D.Meshs[i].Proxies;
      if (list.Items.empty()) continue;
      // A list of plain copies without a mirror has no use for what only the current layout
      // holds: the spline data and the mirror axis.
      const bool pxi2 = std::any_of(
          list.Items.begin(), list.Items.end(),
          [](const VT::TProxyItem& p) { return p.ProxyType != 0 || p.SplineTail != 0; });
      WriteChunk(w, pxi2 ? "PXI2" : "PXI1", static_cast<int32_t>(i), [&](TBinaryWriter& ww) {
        std::string why;
        // A refused block throws, so the whole write fails rather than losing the proxies
        // silently.
        if (!WriteProxyBlock(ww, ProxiesToModel(list),
                             pxi2 ? ProxyBlockLayoutPXI2 : ProxyBlockLayoutPXI1, &why,
                             TProxyBlockOwner::StandAlone))
          throw EStreamError("PXL1. " + why);
      });
    }
  });
  ++FCount;
}

// Vertex animations are written only after morph collections: without collections both chunks are
// left out, even if animation entries exist.
void TVexmoWriter::Morphs() {
  if (!D.isMAN1 || D.MorphCollections.empty()) return;
  WriteChunk(W, "MAN1", -1,
             [&](TBinaryWriter& w) { return WriteMorphCollectionsChunk(w, D.MorphCollections); });
  ++FCount;
  if (!D.isMMD1) return;
  ::TMAinmNs entries;
  // Entries without animations are filtered out first, so that no chunk is begun when none remain.
  for (const ::TMAnimN& e : D.MeshAnims)
    if (!e.Anims.empty()) entries.push_back(e);
  if (entries.empty()) return;
  // The vertex-animation chunk names each entry's mesh by index, name and point count.
  TGLBaseMesh meshes;
  // Every mesh gets an object, even one without animations, so that an object's position equals
  // the mesh index in the entries. The points are only counted; their values play no part.
  for (const TVXMMesh& m : D.Meshs) {
    TMeshObject* o = meshes.MeshObjects.Add();
    o->Name = m.Name;
    o->Vertices.Data.resize(m.Points.size());
  }
  WriteChunk(W, "MMD1", -1,
             [&](TBinaryWriter& w) { return WriteVertexAnimsChunk(w, meshes, entries); });
  ++FCount;
}

}  // namespace

void AddVexmoLogLine(const std::string& Line, TStrArray& Log) {
  Log.push_back(Line);
}

// Appends, so the text gathers every problem of a run, one line each.
void AddVexmoError(const std::string& Message, std::string& ErrorText) {
  ErrorText += Message;
  ErrorText += "\r\n";
}

// Empties the record first, then fills it. False means a wrong signature, a wrong container or an
// exception, and sections read before an exception stay in the record. True does not mean free of
// errors: problems inside single chunks only show in ErrorText.
bool ReadVexmoData(TBinaryReader& Stream, TVexmoData& Data) {
  ClearVexmoData(Data);
  // Declared outside the try block so that the handler can still name the chunk being read.
  std::string chunkTag;
  try {
    // Limited to what is left, so a file shorter than 8 bytes gets the message about a wrong
    // signature.
    const std::string signature = Stream.ReadChars(std::min<int64_t>(8, Stream.Remaining()));
    if (!SameTextAscii(signature, VexmoSignature)) {
      AddVexmoError(std::string("VXM1. Not valid *.VXM file. Current signature: ") + signature +
                        " . Needed: " + VexmoSignature,
                    Data.ErrorText);
      return false;
    }
    const TChunkHeader container = ReadChunkHeader(Stream);
    if (!container.HasTag("VXM1")) {
      AddVexmoError("VXM1. Wrong version of *.VXM file loader: '" + Tag4(container) +
                        "' .Download a new version of loader from Vexmo3D site.",
                    Data.ErrorText);
      return false;
    }
    AddVexmoLogLine("VXM1", Data.Log);
    // The container's size is not trusted: the chunks are walked within the file.
    TVexmoReader reader(Data);
    for (int32_t i = 0; i < container.Count; ++i) {
      // Cleared first, so a failure while reading the next header is not blamed on the chunk
      // before it.
      chunkTag.clear();
      const TChunkHeader h = ReadChunkHeader(Stream);
      chunkTag = Tag4(h);
      // The chunk gets a reader of its own, so a handler that stops early does not disturb where
      // the next header is read.
      TBinaryReader body = ChunkBody(Stream, h);
      reader.Chunk(h, body);
    }
    return true;
  } catch (const std::exception& e) {
    AddVexmoError("VXM1. Unknown Exseption in vxm-file loader. Chunk ID: " + chunkTag + " .",
                  Data.ErrorText);
    AddVexmoError("VXM1. " + ExceptionText(e), Data.ErrorText);
    return false;
  }
}

// Gives only success or failure; the exception's text is dropped. After false the stream may hold
// the beginning of a file and must not be used as one.
bool WriteVexmoData(TBinaryWriter& Stream, const TVexmoData& Data) {
  try {
    TVexmoWriter(Stream, Data).Run();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool LoadVexmoDataFromFile(const std::string& FileName, TVexmoData& Data) {
  const TLargeBuffer bytes = ReadFileBuffer(FileName);
  TBinaryReader reader(bytes);
  return ReadVexmoData(reader, Data);
}

bool SaveVexmoDataToFile(const std::string& FileName, const TVexmoData& Data) {
  TBinaryWriter writer;
  // The file is touched only after the whole image exists in memory, so a failed conversion leaves
  // an existing file as it was.
  if (!WriteVexmoData(writer, Data)) return false;
  writer.SaveToFile(FileName);
  return true;
}

/*
 * Reads a MilkShape 3D stream strictly front to back: vertices, triangles, groups, materials,
 * timing, joints, then the optional trailing blocks. Triangles and groups are held in local arrays
 * because the face groups that use them are built only while the materials are read. Joints are
 * likewise collected first and turned into bones and frames at the end, after the vertex
 * influences have been checked against the joint count. A holder that is not an actor still has
 * the whole stream parsed and checked, but gets a plain mesh without weights, skeleton or
 * animation.
 */
#include "formats/ms3d_file.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/core_routines.h"
#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/obj_file.h"

namespace {

[[noreturn]] void Ms3dRefuse(const std::string& Text) {
  throw EStreamError(Text);
}

// A fixed-width text field up to its first zero byte.
std::string Ms3dText(TBinaryReader& Stream, int64_t Width) {
  // The span takes the full width from the stream, so the next read starts at the following field
  // whatever comes after the zero byte. A field without a zero byte gives all its bytes.
  const std::span<const uint8_t> field = Stream.ReadSpan(Width);
  size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field.data()), n);
}

TAffineVector Ms3dVector(TBinaryReader& Stream) {
  TAffineVector v;
  for (float& x : v) x = Stream.ReadSingle();
  return v;
}

TVector Ms3dColour(TBinaryReader& Stream) {
  TVector v;
  for (float& x : v) x = Stream.ReadSingle();
  return v;
}

// Normals and texture coordinates belong to corners here: entry k of each array goes with
// Vertex[k].
struct TMs3dTriangle {
  std::array<uint16_t, 3> Vertex{};
  std::array<TAffineVector, 3> Normal{};
  std::array<float, 3> S{}, T{};
};

struct TMs3dGroup {
  std::vector<uint16_t> Triangles;
  // The file's byte read as signed: 255 becomes -1, which equals no material index.
  int8_t Material = -1;
};

struct TMs3dJoint {
  // An empty Parent marks a root joint, whose keys are checked and used differently from a
  // child's.
  std::string Name, Parent;
  TAffineVector RestRotation{}, RestPosition{};
  std::vector<TAffineVector> Rotations, Translations;
};

using TMs3dMatrix = std::array<std::array<double, 3>, 3>;

// With row vectors, the left factor a acts on a vector first. The result has to start at zero
// because the loop accumulates into it.
TMs3dMatrix Ms3dMultiply(const TMs3dMatrix& a, const TMs3dMatrix& b) {
  TMs3dMatrix m{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j)
      for (size_t k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

// Rx(x) Ry(y) Rz(z) for row vectors.
TMs3dMatrix Ms3dEulerMatrix(const TAffineVector& a) {
  const double cx = std::cos(a[0]), sx = std::sin(a[0]), cy = std::cos(a[1]), sy = std::sin(a[1]),
               cz = std::cos(a[2]), sz = std::sin(a[2]);
  const TMs3dMatrix rx{{{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}}};
  const TMs3dMatrix ry{{{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}}};
  const TMs3dMatrix rz{{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}}};
  // The product's top row is (cos y cos z, cos y sin z, -sin y) and its last column ends in sin x
  // cos y and cos x cos y. ComposeJointRotation takes the angles from just these entries, so a
  // change of sign or order here must be made there too.
  return Ms3dMultiply(Ms3dMultiply(rx, ry), rz);
}

}  // namespace

// Multiplies the two matrices, K's on the left, and reads the Euler angles back from the product.
// Adding the angles would be right only for turns about one axis: K = (0, 0, 0.5) and R = (0, 0,
// 0.25) give (0, 0, 0.75).
TAffineVector ComposeJointRotation(const TAffineVector& K, const TAffineVector& R) {
  TMs3dMatrix m = Ms3dMultiply(Ms3dEulerMatrix(K), Ms3dEulerMatrix(R));
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // Written as a negated comparison so that a NaN determinant, from angles that are not finite,
  // also ends here.
  if (!(std::abs(det) > 1e-12)) return {0, 0, 0};
  // Rows made unit: scale is no part of a rotation.
  for (auto& row : m) {
    const double n = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    if (n > 0)
      for (double& x : row) x /= n;
  }
  // Rounding can bring the entry slightly beyond 1 in size, where asin would give NaN.
  const double y = std::asin(std::clamp(-m[0][2], -1.0, 1.0));
  const double c = std::cos(y);
  double x, z;
  // asin keeps y within a quarter turn, so cos y is not negative here and cancels out of both
  // atan2 calls without changing the quadrant.
  if (std::abs(c) > 1e-12) {
    x = std::atan2(m[1][2], m[2][2]);
    z = std::atan2(m[0][1], m[0][0]);
  } else {
    x = std::atan2(m[1][0], m[1][1]);
    z = 0;
  }
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Cuts at the last slash of either kind, then at the last dot: "skins\wood.old.bmp" gives
// "wood.old". A name without a dot stays whole.
std::string MS3DTextureMaterialName(const std::string& TextureFileName) {
  const size_t slash = TextureFileName.find_last_of("/\\");
  std::string name =
      slash == std::string::npos ? TextureFileName : TextureFileName.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

TVectorFileSideData TGLMS3DVectorFile::LoadFromStream(TBinaryReader& Stream) {
  TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("MS3D: no holder to read into.");
  auto* actor = dynamic_cast<TGLActor*>(owner);
  TBinaryReader& s = Stream;

  s.Skip(10);
  const int32_t version = s.ReadInt32();
  if (version != 4)
    Ms3dRefuse(
        "The MilkShape3D importer can only handle MS3D files of version 4, this is version " +
        std::to_string(version));

  const uint16_t vertexCount = s.ReadUInt16();
  // 15 bytes a vertex: a flag byte, three floats, the bone and one more byte.
  s.CheckCount(vertexCount, 15);
  TMeshObject* mesh = nullptr;
  TSkeletonMeshObject* skinned = nullptr;
  if (actor) {
    skinned = owner->MeshObjects.Add<TSkeletonMeshObject>();
    // Four slots per vertex are needed by the extras block below, which writes slots 0 to 3 of
    // each vertex.
    skinned->SetBonesPerVertex(4);
    mesh = skinned;
  } else {
    mesh = owner->MeshObjects.Add<TMeshObject>();
  }
  mesh->Mode = momFaceGroups;
  for (int32_t i = 0; i < vertexCount; ++i) {
    s.Skip(1);
    mesh->Vertices.Add(Ms3dVector(s));
    const uint8_t bone = s.ReadByte();
    s.Skip(1);
    // The bone follows the vertex fully for now. The extras may lower this weight, and the number
    // is compared with the joint count only after the joints have been read.
    if (skinned) skinned->AddWeightedBone(bone, 1.0f);
  }

  const uint16_t triangleCount = s.ReadUInt16();
  // 70 bytes a triangle: 2 of flags, 6 of indices, 36 of normals, 24 of texture coordinates and 2
  // at the end.
  s.CheckCount(triangleCount, 70);
  std::vector<TMs3dTriangle> triangles(triangleCount);
  // Sized up front since the corners below write by vertex index, in any order. A vertex that no
  // triangle names keeps the zero normal.
  mesh->Normals.Data.assign(vertexCount, TAffineVector{0, 0, 0});
  for (TMs3dTriangle& t : triangles) {
    s.Skip(2);
    for (uint16_t& v : t.Vertex) {
      v = s.ReadUInt16();
      if (v >= vertexCount)
        Ms3dRefuse("MS3D: a triangle names vertex " + std::to_string(v) + " of " +
                   std::to_string(vertexCount) + ".");
    }
    for (TAffineVector& n : t.Normal) n = Ms3dVector(s);
    for (float& x : t.S) x = s.ReadSingle();
    for (float& x : t.T) x = s.ReadSingle();
    s.Skip(2);
    for (size_t k = 0; k < 3; ++k) mesh->Normals[t.Vertex[k]] = t.Normal[k];
  }

  // Each corner gets a texture coordinate of its own, while its vertex index serves for the normal
  // too, as both lists run in parallel. T changes sign: 0.25 becomes -0.25, which on a repeating
  // texture is the same place as 0.75.
  const auto addTriangles = [&](TFGVertexNormalTexIndexList& group, const TMs3dGroup& g) {
    for (uint16_t index : g.Triangles) {
      const TMs3dTriangle& t = triangles[index];
      for (size_t k = 0; k < 3; ++k) {
        const int32_t tex = mesh->TexCoords.Add(t.S[k], -t.T[k], 0);
        group.Add(t.Vertex[k], t.Vertex[k], tex);
      }
    }
  };

  const uint16_t groupCount = s.ReadUInt16();
  std::vector<TMs3dGroup> groups(groupCount);
  TFGVertexNormalTexIndexList* sharedGroup = nullptr;
  for (TMs3dGroup& g : groups) {
    s.Skip(1 + 32);
    const uint16_t n = s.ReadUInt16();
    s.CheckCount(n, 2);
    g.Triangles.resize(n);
    for (uint16_t& t : g.Triangles) {
      t = s.ReadUInt16();
      if (t >= triangleCount)
        Ms3dRefuse("MS3D: a group names triangle " + std::to_string(t) + " of " +
                   std::to_string(triangleCount) + ".");
    }
    const uint8_t material = s.ReadByte();
    g.Material = static_cast<int8_t>(material);
    // All groups without a material are gathered in one face group, made when the first of them
    // appears. The other groups wait for the material loop.
    if (material == 255) {
      if (!sharedGroup) {
        sharedGroup = mesh->FaceGroups.Add<TFGVertexNormalTexIndexList>();
        sharedGroup->Mode = fgmmTriangles;
      }
      addTriangles(*sharedGroup, g);
    }
  }

  TGLMaterialLibrary* library = owner->MaterialLibrary;
  const uint16_t materialCount = s.ReadUInt16();
  // 361 bytes a material: a 32-byte name, four colours of 16, two floats, a mode byte and two file
  // names of 128.
  s.CheckCount(materialCount, 361);
  for (int32_t i = 0; i < materialCount; ++i) {
    const std::string ownName = Ms3dText(s, 32);
    const TVector ambient = Ms3dColour(s), diffuse = Ms3dColour(s), specular = Ms3dColour(s),
                  emissive = Ms3dColour(s);
    const float shininess = s.ReadSingle();
    const float transparency = s.ReadSingle();
    s.Skip(1);
    const std::string texture = Ms3dText(s, 128);
    s.Skip(128);
    // This test comes after the reads, so that the stream stands at the next material even when
    // there is no library.
    if (!library) continue;
    const std::string name = MS3DTextureMaterialName(texture);
    // Materials are looked up by texture name first, so two whose textures share a stem share one
    // library entry, and the later one's colours are the ones it keeps.
    TGLLibMaterial* used = library->LibMaterialByName(name);
    if (used) {
      used->Texture.SetEnabled(true);
    } else if (!texture.empty() && library->FileExistsInPaths(SafeSideFileName(texture))) {
      used = library->AddTextureMaterial(name, SafeSideFileName(texture));
    } else {
      used = library->Add(ownName);
      // A texture file that is not there is still asked for, so that the library's hooks hear
      // of it (a placeholder, the list of textures not found).
      if (!texture.empty() && library->LoadTexture(*used, SafeSideFileName(texture))) {
        used->Texture.SetEnabled(true);
        used->Texture.TextureMode = tmModulate;
      }
    }
    used->FrontProperties.Emission = emissive;
    used->FrontProperties.Ambient = ambient;
    used->FrontProperties.Diffuse = diffuse;
    used->FrontProperties.Specular = specular;
    used->FrontProperties.SetShininess(RoundToInt(shininess));
    if (transparency < 1.0f) {
      used->BlendingMode = bmTransparency;
      used->FaceCulling = fcNoCull;
    }
    used->Texture.TextureMode = tmModulate;
    auto* group = mesh->FaceGroups.Add<TFGVertexNormalTexIndexList>();
    group->Mode = fgmmTriangles;
    // The library entry's own name, since it may be called after the texture and not after the
    // file's material.
    group->MaterialName = used->Name;
    for (const TMs3dGroup& g : groups)
      if (g.Material == i) addTriangles(*group, g);
  }

  const float fps = s.ReadSingle();
  s.Skip(4);
  const int32_t totalFrames = s.ReadInt32();
  if (actor && fps > 0) {
    const float seconds = 1.0f / fps;
    // Whole milliseconds, cut off: 24 frames a second give 41, and a rate of 2000 gives 0.
    const int32_t interval = TruncToInt(seconds * 1000.0f);
    // A rate that gives no usable interval keeps the actor's default.
    if (interval > 0) actor->Interval = interval;
  }

  const uint16_t jointCount = s.ReadUInt16();
  s.CheckCount(jointCount, 93);
  std::vector<TMs3dJoint> joints(jointCount);
  for (size_t j = 0; j < joints.size(); ++j) {
    TMs3dJoint& joint = joints[j];
    s.Skip(1);
    joint.Name = Ms3dText(s, 32);
    joint.Parent = Ms3dText(s, 32);
    joint.RestRotation = Ms3dVector(s);
    joint.RestPosition = Ms3dVector(s);
    const uint16_t rotations = s.ReadUInt16();
    const uint16_t translations = s.ReadUInt16();
    // Each key of either kind is a time and three floats, 16 bytes.
    s.CheckCount(int64_t{rotations} + translations, 16);
    if (j == 0 && rotations != totalFrames)
      Ms3dRefuse(
          "This importer only works if the number of key frames = the number of total frames. "
          "i.e. Every frame must be a key frame");
    // The first joint's keys are stored by the time a later joint is read, so its list gives the
    // count all others must match. The frame building below relies on equal counts.
    if (rotations != joints[0].Rotations.size() && j > 0)
      Ms3dRefuse("MS3D: joint '" + joint.Name + "' has " + std::to_string(rotations) +
                 " rotation keys, the first joint " + std::to_string(joints[0].Rotations.size()) +
                 ".");
    const bool root = joint.Parent.empty();
    // A root's translation is looked up for every rotation key, a child's only at index 0, so
    // these are the fewest keys that keep those lookups in range.
    if ((root && translations < rotations) || (!root && translations < 1 && rotations > 0))
      Ms3dRefuse("MS3D: joint '" + joint.Name + "' has too few translation keys.");
    for (int32_t k = 0; k < rotations; ++k) {
      s.Skip(4);
      joint.Rotations.push_back(Ms3dVector(s));
    }
    for (int32_t k = 0; k < translations; ++k) {
      s.Skip(4);
      joint.Translations.push_back(Ms3dVector(s));
    }
  }

  // Comments, read past (none is kept), and the vertex extras came with later versions of the
  // format: a file that ends before either is whole.
  const bool hasComments = !s.Eof();
  if (hasComments) s.Skip(4);
  for (int list = 0; list < 4 && hasComments; ++list) {
    const uint32_t count = s.ReadUInt32();
    // The smallest size of an entry: an index and a length in the first three lists, a length
    // alone in the fourth.
    s.CheckCount(count, list < 3 ? 8 : 4);
    for (uint32_t c = 0; c < count; ++c) {
      if (list < 3) s.Skip(4);
      const int32_t length = s.ReadInt32();
      s.CheckCount(length, 1);
      s.Skip(length);
    }
  }

  const bool hasExtras = !s.Eof();
  const int32_t subVersion = hasExtras ? s.ReadInt32() : 0;
  if (skinned && hasExtras) {
    s.CheckCount(vertexCount, subVersion == 3 ? 14 : 10);
    for (int32_t v = 0; v < vertexCount; ++v) {
      uint8_t bones[3], weights[3];
      for (uint8_t& b : bones) b = s.ReadByte();
      for (uint8_t& w : weights) w = s.ReadByte();
      s.Skip(subVersion == 3 ? 8 : 4);
      // The four influences of a vertex lie next to each other, so one pointer reaches them all.
      TVertexBoneWeight* slot = &skinned->VerticesBonesWeights(v, 0);
      slot[0].Weight = 1.0f;
      if (bones[0] != 255) {
        // Weights are percentages, and the fourth influence takes what is left: 50, 30 and 15 give
        // 0.5, 0.3, 0.15 and 0.05. A bone of 255 leaves its slot empty.
        slot[0].Weight = weights[0] / 100.0f;
        slot[1] = {bones[0], weights[1] / 100.0f};
      } else {
        slot[1] = {};
      }
      slot[2] =
          bones[1] != 255 ? TVertexBoneWeight{bones[1], weights[2] / 100.0f} : TVertexBoneWeight{};
      slot[3] =
          bones[2] != 255
              ? TVertexBoneWeight{bones[2], 1.0f - (weights[0] + weights[1] + weights[2]) / 100.0f}
              : TVertexBoneWeight{};
    }
  }
  // Runs with or without extras, because the bone number in the vertex record has not been checked
  // either.
  if (skinned) {
    // An influence of a bone the file does not have moves nothing.
    for (int32_t v = 0; v < skinned->VerticeBoneWeightCount(); ++v)
      for (int32_t k = 0; k < 4; ++k) {
        TVertexBoneWeight& w = skinned->VerticesBonesWeights(v, k);
        if (w.BoneID < 0 || w.BoneID >= jointCount) w = {};
      }
  }

  if (actor && jointCount > 0) {
    TSkeleton& skeleton = owner->Skeleton;
    for (size_t j = 0; j < joints.size(); ++j) {
      int32_t parent = -1;
      // The first joint of that name wins, without regard to ASCII case. A parent name that
      // matches no joint leaves the bone among the roots.
      for (size_t p = 0; p < joints.size() && parent < 0; ++p)
        if (SameTextAscii(joints[p].Name, joints[j].Parent)) parent = static_cast<int32_t>(p);
      TSkeletonBoneList* list = &skeleton.RootBones;
      if (parent >= 0) {
        // Bones are added in file order with the joint's index as ID, so a parent can be found
        // only if it stands earlier in the file.
        list = skeleton.BoneByID(parent);
        if (!list || parent == static_cast<int32_t>(j))
          Ms3dRefuse("MS3D: the parent of joint '" + joints[j].Name + "' comes after it.");
      }
      list->Add(static_cast<int32_t>(j), joints[j].Name);
    }
    // Frame 0 holds the rest pose, one entry per joint in bone order.
    TSkeletonFrame* rest = skeleton.Frames.Add();
    for (const TMs3dJoint& joint : joints) {
      rest->Position.Add(joint.RestPosition);
      rest->Rotation.Add(joint.RestRotation);
    }
    for (const TMs3dJoint& joint : joints) {
      for (size_t k = 0; k < joint.Rotations.size(); ++k) {
        const int32_t index = static_cast<int32_t>(k) + 1;
        // Key k goes to frame k + 1. The first joint creates the frames and later joints append to
        // them, which keeps each frame's entries in bone order: two joints with three keys give
        // four frames of two entries.
        TSkeletonFrame* frame =
            skeleton.Frames.Count() == index ? skeleton.Frames.Add() : &skeleton.Frames[index];
        if (joint.Parent.empty()) {
          frame->Position.Add(joint.Translations[k]);
          frame->Rotation.Add(joint.Rotations[k]);
        } else {
          // A child keeps one position through all key frames, its first translation key added to
          // its rest position; only its rotation changes. A root's keys are used as they stand.
          const TAffineVector& t = joint.Translations[0];
          frame->Position.Add(t[0] + joint.RestPosition[0], t[1] + joint.RestPosition[1],
                              t[2] + joint.RestPosition[2]);
          frame->Rotation.Add(ComposeJointRotation(joint.Rotations[k], joint.RestRotation));
        }
      }
    }
    // The rest pose must be current and its matrices ready before the inverted meshes are made,
    // since the file's vertices are stored in that pose.
    skeleton.SetCurrentFrame(0);
    skeleton.PrepareGlobalMatrices();
    skinned->PrepareBoneMatrixInvertedMeshes(skeleton);
    TActorAnimation* animation = actor->Animations.Add();
    animation->Reference = aarSkeleton;
    // The last frame's index, which equals the number of keys because the rest pose takes index 0.
    animation->SetEndFrame(skeleton.Frames.Count() - 1);
    animation->SetStartFrame(0);
  }
  return {};
}

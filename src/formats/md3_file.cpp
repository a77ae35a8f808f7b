/*
 * Turns an MD3 model into morph-animated mesh objects in two stages. TFileMD3 parses the bytes
 * into plain arrays, already in the engine's axes but with positions and normals still packed.
 * TGLMD3VectorFile then unpacks them into one mesh object per surface, with a morph target per
 * frame, and adds materials and, for an actor, animations. Parsing ends before the owner is
 * touched, so a file the parser refuses leaves the owner's contents as they were. Frames, tags and
 * the shader list go back to the caller as side data.
 */
#include "formats/md3_file.h"

#include <cmath>
#include <numbers>

#include "engine/actor.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/obj_file.h"

namespace {

[[noreturn]] void Md3Refuse(const std::string& Text) {
  throw EStreamError("MD3: " + Text);
}

// Cuts spaces and control characters, zero bytes included, from both ends. The unsigned comparison
// keeps bytes from 128 up, which a signed char would make negative and so trim.
std::string Md3Trim(std::string s) {
  size_t a = 0, n = s.size();
  while (a < n && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (n > a && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(a, n - a);
}

// Consumes the full Width whatever the name's length, so the next field stays aligned; bytes after
// the first zero are dropped.
std::string Md3Name(TBinaryReader& Stream, int64_t Width) {
  const std::span<const uint8_t> field = Stream.ReadSpan(Width);
  size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return Md3Trim(std::string(reinterpret_cast<const char*>(field.data()), n));
}

// (x, y, z) of the file as (-x, z, y).
TAffineVector Md3Vector(TBinaryReader& Stream) {
  const float x = Stream.ReadSingle(), y = Stream.ReadSingle(), z = Stream.ReadSingle();
  return {-x, z, y};
}

// Puts a folder ahead of the library's texture paths for the lifetime of the object. The
// destructor restores the old paths even when loading a texture throws.
class TMd3TexturePaths {
 public:
  TMd3TexturePaths(TGLMaterialLibrary& Library, const std::string& Paths)
      : FLibrary(Library), FSaved(Library.TexturePaths) {
    Library.TexturePaths = Paths + ";" + FSaved;
  }
  ~TMd3TexturePaths() { FLibrary.TexturePaths = FSaved; }
  TMd3TexturePaths(const TMd3TexturePaths&) = delete;
  TMd3TexturePaths& operator=(const TMd3TexturePaths&) = delete;

 private:
  TGLMaterialLibrary& FLibrary;
  std::string FSaved;
};

}  // namespace

// Fills the frames and tags, returns the surface count and hands back the surfaces' offset,
// leaving the surfaces themselves to LoadFromStream.
int32_t TFileMD3::LoadFramesAndTags(TBinaryReader& file, int32_t& ofsSurfaces) {
  file.Skip(8);
  HeaderName = file.ReadChars(64);
  file.Skip(4);
  FrameCount = file.ReadInt32();
  TagCount = file.ReadInt32();
  const int32_t surfaceCount = file.ReadInt32();
  file.Skip(4);
  const int32_t ofsFrames = file.ReadInt32(), ofsTags = file.ReadInt32();
  ofsSurfaces = file.ReadInt32();
  if (FrameCount < 0 || TagCount < 0 || surfaceCount < 0)
    Md3Refuse("the header gives a negative count.");

  file.Seek(ofsFrames);
  // A frame record is 56 bytes: three vectors of 12, a 4-byte radius and a 16-byte name.
  file.CheckCount(FrameCount, 56);
  Frames.resize(static_cast<size_t>(FrameCount));
  for (TMD3Frame& f : Frames) {
    f.MinBounds = Md3Vector(file);
    f.MaxBounds = Md3Vector(file);
    f.LocalOrigin = Md3Vector(file);
    f.Radius = file.ReadSingle();
    f.Name = Md3Name(file, 16);
  }
  file.Seek(ofsTags);
  // Tags are stored frame by frame, TagCount for each. The product is taken in 64 bits because two
  // large 32-bit counts could overflow.
  file.CheckCount(int64_t{FrameCount} * TagCount, 112);
  Tags.resize(static_cast<size_t>(FrameCount) * static_cast<size_t>(TagCount));
  for (TMD3Tag& t : Tags) {
    t.Name = Md3Name(file, 64);
    t.Origin = Md3Vector(file);
    for (TAffineVector& a : t.Axis) a = Md3Vector(file);
    // The file's z is the engine's y, so the axis rows trade places as the components did: a third
    // row of (0, 0, 1) becomes (0, 1, 0) and belongs in slot 1.
    std::swap(t.Axis[1], t.Axis[2]);
  }
  return surfaceCount;
}

void TFileMD3::LoadFromStream(TBinaryReader& Stream) {
  // The header's offsets count from the model's first byte, so a reader over the remaining bytes
  // makes them usable directly; the caller's reader is left at its end.
  TBinaryReader file(Stream.Rest());
  Stream.Seek(Stream.Size());
  int32_t ofsSurfaces = 0;
  const int32_t surfaceCount = LoadFramesAndTags(file, ofsSurfaces);
  // Every surface is at least its header long.
  file.Seek(ofsSurfaces);
  file.CheckCount(surfaceCount, 108);
  Meshes.resize(static_cast<size_t>(surfaceCount));
  int64_t start = ofsSurfaces;
  for (TMD3MeshData& m : Meshes) {
    file.Seek(start);
    file.Skip(4);
    m.Name = Md3Name(file, 64);
    file.Skip(4);
    m.FrameCount = file.ReadInt32();
    const int32_t shaderCount = file.ReadInt32();
    m.VertexCount = file.ReadInt32();
    const int32_t triangleCount = file.ReadInt32();
    const int32_t ofsTriangles = file.ReadInt32(), ofsShaders = file.ReadInt32(),
                  ofsTexCoords = file.ReadInt32(), ofsVertices = file.ReadInt32(),
                  ofsEnd = file.ReadInt32();
    // The mesh builder walks the file's frame count through a vertex array sized by the surface's
    // own, so the two must agree.
    if (m.FrameCount != FrameCount)
      Md3Refuse("surface '" + m.Name + "' has " + std::to_string(m.FrameCount) +
                " frames, the file " + std::to_string(FrameCount) + ".");
    if (shaderCount < 0 || m.VertexCount < 0 || triangleCount < 0)
      Md3Refuse("surface '" + m.Name + "' gives a negative count.");
    file.Seek(start + ofsShaders);
    file.CheckCount(shaderCount, 68);
    m.Shaders.resize(static_cast<size_t>(shaderCount));
    for (TMD3Shader& sh : m.Shaders) {
      // Unlike Md3Name, this keeps text after a zero byte: "a", zero, "b" becomes "a b".
      std::string name = file.ReadChars(64);
      for (char& c : name)
        if (c == '\0') c = ' ';
      sh.Name = Md3Trim(name);
      sh.Index = file.ReadInt32();
    }
    file.Seek(start + ofsTriangles);
    file.CheckCount(triangleCount, 12);
    m.Triangles.resize(static_cast<size_t>(triangleCount));
    for (auto& t : m.Triangles)
      for (int32_t& v : t) {
        // The mesh builder uses these indices on the texture coordinates without another check.
        v = file.ReadInt32();
        if (v < 0 || v >= m.VertexCount)
          Md3Refuse("a triangle of surface '" + m.Name + "' names a missing vertex.");
      }
    file.Seek(start + ofsTexCoords);
    file.CheckCount(m.VertexCount, 8);
    m.TexCoords.resize(static_cast<size_t>(m.VertexCount));
    for (auto& st : m.TexCoords) {
      st[0] = file.ReadSingle();
      st[1] = file.ReadSingle();
    }
    file.Seek(start + ofsVertices);
    file.CheckCount(int64_t{m.FrameCount} * m.VertexCount, 8);
    m.Vertices.resize(static_cast<size_t>(m.FrameCount) * static_cast<size_t>(m.VertexCount));
    for (TMD3Vertex& v : m.Vertices) {
      const int16_t x = file.ReadInt16(), y = file.ReadInt16(), z = file.ReadInt16();
      // Negating -32768 gives 32768, which a 16-bit integer cannot hold.
      if (x == -32768) Md3Refuse("a vertex of surface '" + m.Name + "' is out of range.");
      v.Position = {static_cast<int16_t>(-x), z, y};
      v.Normal[0] = file.ReadByte();
      v.Normal[1] = file.ReadByte();
    }
    // The next surface starts ofsEnd bytes on, so zero or a negative size would read the same or
    // earlier bytes again.
    if (ofsEnd <= 0) Md3Refuse("surface '" + m.Name + "' has no size.");
    start += ofsEnd;
  }
}

// Trailing zeros are ignored when looking for the mark. For "tank", a zero and the mark, last is
// 12, the mark starts at 5, the zero is at 4 and the name is the first 4 bytes. FileName is left
// untouched when the result is false.
bool MD3HeaderHasSignature(const std::string& Field, std::string* FileName) {
  size_t last = Field.size();
  while (last > 0 && Field[last - 1] == '\0') --last;
  // The mark's last byte at position 7 or later, a zero byte before its seven characters.
  if (last < 8 || Field.compare(last - 7, 7, "Vexmo3D") != 0 || Field[last - 8] != '\0')
    return false;
  if (FileName) {
    std::string name = Field.substr(0, last - 8);
    size_t a = 0, n = name.size();
    while (a < n && static_cast<unsigned char>(name[a]) <= ' ') ++a;
    while (n > a && static_cast<unsigned char>(name[n - 1]) <= ' ') --n;
    *FileName = name.substr(a, n - a);
  }
  return true;
}

TVectorFileSideData TGLMD3VectorFile::LoadFromStream(TBinaryReader& Stream) {
  TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("MD3: no holder to read into.");
  TFileMD3 md3;
  md3.LoadFromStream(Stream);
  TVectorFileSideData side;
  side.MD3HasSignature = MD3HeaderHasSignature(md3.HeaderName, &side.MD3HeaderFileName);
  if (!side.MD3HasSignature) {
    // Without the mark the name is the tool's own: it stops at the first zero byte.
    side.MD3HeaderFileName = Md3Trim(md3.HeaderName.substr(0, md3.HeaderName.find('\0')));
  }
  TGLMaterialLibrary* library = owner->MaterialLibrary;
  std::string modelFolder = FileFolderOf(ResourceName);
  while (modelFolder.size() > 1 && modelFolder.back() == '/') modelFolder.pop_back();
  // An empty folder would turn "sub" into "/sub" below, a path from the root.
  if (modelFolder.empty()) modelFolder = ".";
  // Radians per unit of a normal's angle byte, so 255 is a full turn.
  constexpr float Step = 2.0f * std::numbers::pi_v<float> / 255.0f;

  TMorphableMeshObject* lastMesh = nullptr;
  for (size_t si = 0; si < md3.Meshes.size(); ++si) {
    const TMD3MeshData& m = md3.Meshes[si];
    auto* mesh = owner->MeshObjects.Add<TMorphableMeshObject>();
    lastMesh = mesh;
    mesh->Name = m.Name;
    mesh->Mode = momFaceGroups;
    auto* group = mesh->FaceGroups.Add<TFGIndexTexCoordList>();
    if (library && !library->LibMaterialByName(m.Name))
      library->Add(m.Name)->Texture.SetEnabled(true);
    group->MaterialName = m.Name;
    // Corner order 0, 2, 1 reverses the file's winding. The axis change does not do so itself:
    // negating x and swapping y with z are two mirrorings that cancel out. The second texture
    // coordinate is flipped, 0.25 becoming 0.75.
    for (const auto& t : m.Triangles)
      for (int k : {0, 2, 1}) {
        const auto& st = m.TexCoords[static_cast<size_t>(t[static_cast<size_t>(k)])];
        group->Add(t[static_cast<size_t>(k)], st[0], 1 - st[1]);
      }
    for (int32_t n = 0; n < md3.FrameCount; ++n) {
      TMeshMorphTarget* target = mesh->MorphTargets.Add(m.Name + "[" + std::to_string(n) + "]");
      target->Vertices.SetCapacity(m.VertexCount);
      target->Normals.SetCapacity(m.VertexCount);
      for (int32_t i = 0; i < m.VertexCount; ++i) {
        const TMD3Vertex& v =
            m.Vertices[static_cast<size_t>(n) * static_cast<size_t>(m.VertexCount) +
                       static_cast<size_t>(i)];
        // Positions are in 64ths of a unit: a stored 96 is 1.5.
        target->Vertices.Add(v.Position[0] / 64.0f, v.Position[1] / 64.0f, v.Position[2] / 64.0f);
        // Byte 0 is the angle from the file's z axis and byte 1 the turn around it. Both zero give
        // (0, 0, 1) in the file's axes, which is (0, 1, 0) here.
        const float lat = v.Normal[1] * Step, lng = v.Normal[0] * Step;
        const float x = std::cos(lat) * std::sin(lng), y = std::sin(lat) * std::sin(lng),
                    z = std::cos(lng);
        target->Normals.Add(-x, z, y);
      }
    }
    if (!mesh->MorphTargets.Empty()) mesh->MorphTo(0);
    bool made = false;
    for (const TMD3Shader& shader : m.Shaders) {
      side.MD3ShaderList.push_back(std::to_string(si) + ":" + std::to_string(shader.Index) + ":" +
                                   shader.Name);
      // Every shader is listed above, but only the first one new to the library gets a material.
      // Until then, a shader whose material exists already takes over the group, so the last such
      // one wins.
      if (made || shader.Name.empty() || !library) continue;
      const std::string safe = SafeSideFileName(shader.Name);
      const size_t slash = safe.find_last_of('/');
      const std::string name = slash == std::string::npos ? safe : safe.substr(slash + 1);
      if (name.empty()) continue;
      if (library->LibMaterialByName(name)) {
        group->MaterialName = name;
        continue;
      }
      // With "a/b.tga" the material is "b.tga" and its texture is sought first in "a" under the
      // model's folder.
      const std::string folder =
          slash == std::string::npos ? modelFolder : modelFolder + "/" + safe.substr(0, slash);
      const TMd3TexturePaths paths(*library, folder);
      TGLLibMaterial* material = library->Add(name);
      material->Texture.SetEnabled(true);
      group->MaterialName = name;
      made = true;
      library->LoadTexture(*material, name);
    }
  }

  if (auto* actor = dynamic_cast<TGLActor*>(owner)) {
    actor->Animations.Clear();
    const auto add = [actor](const std::string& name, int32_t frame) {
      TActorAnimation* a = actor->Animations.Add(name);
      a->Reference = aarMorph;
      a->SetEndFrame(frame);
      a->SetStartFrame(frame);
    };
    // With the mark, each run of equal frame names is one animation: "run", "run", "idle" give run
    // 0 to 1 and idle 2 to 2. Unnamed frames at the start equal the empty previous name and so
    // become "Anim1".
    if (side.MD3HasSignature) {
      std::string previous;
      for (int32_t f = 0; f < md3.FrameCount; ++f) {
        const std::string& name = md3.Frames[static_cast<size_t>(f)].Name;
        if (!SameTextAscii(name, previous)) {
          add(name, f);
          previous = name;
        } else if (!actor->Animations.Empty()) {
          actor->Animations[actor->Animations.Count() - 1]->SetEndFrame(f);
        } else {
          add("Anim1", f);
        }
      }
    } else {
      TActorAnimation* a = actor->Animations.Add("Anim1");
      a->Reference = aarMorph;
      a->SetStartFrame(0);
      a->SetEndFrame(lastMesh ? lastMesh->MorphTargets.Count() - 1 : 0);
    }
  }
  side.MD3TagCount = md3.TagCount;
  // Moved only now, because the animation loop above still reads the frame names.
  side.MD3Frames = std::move(md3.Frames);
  side.MD3Tags = std::move(md3.Tags);
  return side;
}

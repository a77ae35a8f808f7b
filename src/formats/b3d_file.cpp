/*
 * Parses the whole chunk tree into plain structures first, and only then builds materials and mesh
 * objects from them. Each chunk is read through its own sub-reader, so a parser may ignore what it
 * does not know and the parent still stands at the next chunk. In the second step the brushes come
 * before the nodes, because making a material can replace texture slot 1 of its brush by a
 * lightmap index, which the meshes then hand to their face groups. Indices into other lists are
 * checked when they are used, not when they are read.
 */
#include "formats/b3d_file.h"

#include <cmath>

#include "common/core_routines.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"
#include "formats/tds_import.h"

namespace {

// Node trees of real models are a few levels deep; the limit keeps the recursive reader within
// the stack.
constexpr int32_t kMaxNodeDepth = 1000;

struct TChunkHeader {
  std::string Tag;  // upper case
  // Kept just as the file gives it; ChunkContent refuses a negative size or one larger than what
  // the parent has left.
  int32_t Size = 0;
};

// Consumes 8 bytes. The tag is upper-cased here, so callers must compare it with upper-case
// literals.
TChunkHeader ReadHeader(TBinaryReader& r) {
  TChunkHeader h;
  h.Tag = UpperAsciiText(r.ReadChars(4));
  h.Size = r.ReadInt32();
  return h;
}

// A damaged file can put any bytes in a tag; those outside printable ASCII become '?' before the
// tag goes into an error message.
std::string Printable(const std::string& tag) {
  std::string out;
  for (char c : tag) out += (c >= ' ' && c < 127) ? c : '?';
  return out;
}

// The chunk's content; the parent stands after it.
TBinaryReader ChunkContent(TBinaryReader& parent, const TChunkHeader& h) {
  if (h.Size < 0 || h.Size > parent.Remaining())
    throw EB3DError("B3D chunk \"" + Printable(h.Tag) + "\" claims " + std::to_string(h.Size) +
                    " bytes where " + std::to_string(parent.Remaining()) +
                    " are left: the file is damaged or cut short.");
  return parent.SubReader(h.Size);
}

// Up to and including the first zero byte, at most 255 bytes (a longer text is cut there and
// its rest read as what follows).
std::string ReadB3DString(TBinaryReader& r) {
  std::string s;
  for (int i = 0; i < 255; ++i) {
    const auto c = static_cast<char>(r.ReadByte());
    if (c == 0) break;
    s += c;
  }
  return s;
}

TAffineVector ReadVec3(TBinaryReader& r) {
  TAffineVector v;
  for (float& f : v) f = r.ReadSingle();
  return v;
}

// The file's (x, y, z) as the engine's axes.
TAffineVector Swizzle(const TAffineVector& v) {
  // Swapping two axes mirrors the space, (1, 2, 3) becoming (2, 1, 3), and so turns the winding of
  // triangles over. AddMesh makes up for it by adding the indices backwards; change both together.
  return {v[1], v[0], v[2]};
}

// Turns v by the node's rotation (w, x, y, z in file axes) as q v q^-1; a quaternion of
// (nearly) zero length leaves v as it is.
TAffineVector RotateByNode(const TAffineVector& v, const std::array<float, 4>& rot) {
  // The vector part is put in the same axis order as Swizzle gives positions: a takes the file's y
  // and b its x. The vector passed in must therefore be swizzled already.
  float w = rot[0], a = rot[2], b = rot[1], c = rot[3];
  const float len = std::sqrt(w * w + a * a + b * b + c * c);
  // Written as a negated comparison so that a NaN length also ends here instead of spreading into
  // the vertices.
  if (!(len > 1e-6f)) return v;
  w /= len;
  a /= len;
  b /= len;
  c /= len;
  // The rotation matrix of the unit quaternion, multiplied out; it holds only after the division
  // by the length above. With w = c = 0.7071 and the rest 0, (1, 0, 0) turns into (0, 1, 0).
  return {
      (1 - 2 * (b * b + c * c)) * v[0] + 2 * (a * b - c * w) * v[1] + 2 * (a * c + b * w) * v[2],
      2 * (a * b + c * w) * v[0] + (1 - 2 * (a * a + c * c)) * v[1] + 2 * (b * c - a * w) * v[2],
      2 * (a * c - b * w) * v[0] + 2 * (b * c + a * w) * v[1] + (1 - 2 * (a * a + b * b)) * v[2]};
}

// Matches anywhere in the name and in either case, so both "ent_door" and "Parent_1" count.
bool SkipsPosition(const TB3DNode& node) {
  return UpperAsciiText(node.Name).find("ENT_") != std::string::npos;
}

}  // namespace

void TFileB3D::LoadFromStream(TBinaryReader& stream) {
  // The copy keeps its own position, so the caller's reader can be moved to its end at once and
  // stands there even if a chunk throws below.
  TBinaryReader level = stream;
  stream.Skip(stream.Remaining());
  bool haveNode = false;
  // A header cut short by the end ends the reading; a BB3D chunk narrows it to its content.
  while (level.Remaining() >= 8) {
    const TChunkHeader h = ReadHeader(level);
    TBinaryReader chunk = ChunkContent(level, h);
    if (h.Tag == "BB3D") {
      chunk.ReadInt32();  // version
      // From here the loop walks the inside of BB3D, and whatever follows that chunk in the file
      // is not visited. Without a BB3D chunk the same loop reads the other chunks directly.
      level = chunk;
    } else if (h.Tag == "TEXS" && h.Size >= 5) {
      while (!chunk.Eof()) {
        // Several TEXS chunks append to one list, so the texture indices of brushes count across
        // all of them.
        TB3DTexture& t = Textures.emplace_back();
        t.FileName = ReadB3DString(chunk);
        t.Flags = chunk.ReadInt32();
        t.Blend = chunk.ReadInt32();
        t.X = chunk.ReadSingle();
        t.Y = chunk.ReadSingle();
        t.ScaleX = chunk.ReadSingle();
        t.ScaleY = chunk.ReadSingle();
        t.Rotation = chunk.ReadSingle();
      }
    } else if (h.Tag == "BRUS" && h.Size >= 5) {
      // Stands once at the head of the chunk and holds for each brush in it, empty slots included.
      const int32_t slotCount = chunk.ReadInt32();
      if (slotCount < 0)
        throw EB3DError("B3D chunk \"BRUS\" has a negative texture slot count (" +
                        std::to_string(slotCount) + ").");
      while (!chunk.Eof()) {
        TB3DMaterial& m = Brushes.emplace_back();
        m.Name = ReadB3DString(chunk);
        m.Red = chunk.ReadSingle();
        m.Green = chunk.ReadSingle();
        m.Blue = chunk.ReadSingle();
        m.Alpha = chunk.ReadSingle();
        m.Shininess = chunk.ReadSingle();
        m.Blend = chunk.ReadInt32();
        m.Effects = chunk.ReadInt32();
        // Checked at 4 bytes per index before the list is sized by it, so that a damaged count is
        // met ahead of the allocation.
        chunk.CheckCount(slotCount, 4);
        m.Textures.resize(static_cast<size_t>(slotCount));
        for (int32_t& t : m.Textures) t = chunk.ReadInt32();
      }
    } else if (h.Tag == "NODE" && !haveNode) {
      // Only the first top-level NODE is parsed; later ones are stepped over with their content.
      haveNode = true;
      Node = std::make_unique<TB3DNode>();
      ReadNode(chunk, *Node, 0);
    }
  }
}

// Reads the node's fixed fields, then its chunks until the content is used up. The root has depth
// 0, so depth 1000 still passes and 1001 is refused. Other tags need no branch, since ChunkContent
// has already moved past them.
void TFileB3D::ReadNode(TBinaryReader& chunk, TB3DNode& node, int32_t depth) {
  if (depth > kMaxNodeDepth)
    throw EB3DError("B3D nodes are nested more than " + std::to_string(kMaxNodeDepth) +
                    " levels deep.");
  node.Depth = depth;
  node.Name = ReadB3DString(chunk);
  node.Position = ReadVec3(chunk);
  node.Scale = ReadVec3(chunk);
  for (float& f : node.Rotation) f = chunk.ReadSingle();
  while (!chunk.Eof()) {
    const TChunkHeader h = ReadHeader(chunk);
    TBinaryReader sub = ChunkContent(chunk, h);
    if (h.Tag == "NODE") {
      auto child = std::make_unique<TB3DNode>();
      child->Parent = &node;
      // The child lives on the heap, so this reference and the Parent pointers of its own children
      // stay valid while the Children list grows and moves its pointers.
      TB3DNode& c = *child;
      node.Children.push_back(std::move(child));
      ReadNode(sub, c, depth + 1);
    } else if (h.Tag == "MESH") {
      // A second MESH in the same node replaces the first.
      node.Mesh = std::make_unique<TB3DMesh>();
      ReadMesh(sub, *node.Mesh);
    }
  }
}

void TFileB3D::ReadMesh(TBinaryReader& chunk, TB3DMesh& mesh) {
  mesh.BrushID = chunk.ReadInt32();
  while (!chunk.Eof()) {
    const TChunkHeader h = ReadHeader(chunk);
    TBinaryReader sub = ChunkContent(chunk, h);
    if (h.Tag == "VRTS") {
      TB3DVertexData data;
      data.Flags = sub.ReadInt32();
      data.TexCoordSets = sub.ReadInt32();
      data.TexCoordSetSize = sub.ReadInt32();
      if (data.TexCoordSets < 0 || data.TexCoordSetSize < 0)
        throw EB3DError("B3D chunk \"VRTS\" has a negative texture coordinate count.");
      // Multiplied in 64 bits, where the product of two 32-bit counts cannot overflow. The check
      // below then bounds it by the chunk's size before it is used for the vertex size and the
      // reservations.
      const int64_t values = int64_t{data.TexCoordSets} * data.TexCoordSetSize;
      if (values > sub.Remaining() / 4)
        throw EB3DError("B3D chunk \"VRTS\" claims " + std::to_string(values) +
                        " texture values per vertex in " + std::to_string(sub.Remaining()) +
                        " bytes.");
      // With flags 3 and one set of two values a vertex takes 12 + 12 + 16 + 8 = 48 bytes, so 96
      // bytes hold two vertices. The 12 for the position keeps the divisor above zero.
      const int64_t vertexBytes =
          12 + (data.HasNormals() ? 12 : 0) + (data.HasColors() ? 16 : 0) + 4 * values;
      if (sub.Remaining() % vertexBytes != 0)
        throw EB3DError("B3D chunk \"VRTS\" ends inside a vertex.");
      const auto count = static_cast<size_t>(sub.Remaining() / vertexBytes);
      data.Positions.reserve(count);
      if (data.HasNormals()) data.Normals.reserve(count);
      if (data.HasColors()) data.Colors.reserve(count);
      data.TexCoords.reserve(count * static_cast<size_t>(values));
      for (size_t v = 0; v < count; ++v) {
        // The reading order within a vertex is position, normal, colour, texture values; it must
        // use up exactly vertexBytes.
        data.Positions.push_back(ReadVec3(sub));
        if (data.HasNormals()) data.Normals.push_back(ReadVec3(sub));
        if (data.HasColors()) {
          TVector c;
          for (float& f : c) f = sub.ReadSingle();
          data.Colors.push_back(c);
        }
        for (int64_t k = 0; k < values; ++k) data.TexCoords.push_back(sub.ReadSingle());
      }
      // A later VRTS chunk replaces the earlier vertices, whereas TRIS chunks add up.
      mesh.Vertices = std::move(data);
    } else if (h.Tag == "TRIS") {
      TB3DTriangleSet& set = mesh.TriangleSets.emplace_back();
      set.BrushID = sub.ReadInt32();
      // Bytes after the last whole index are ignored.
      set.Indices.resize(static_cast<size_t>(sub.Remaining() / 4));
      // Not checked here, because VRTS may come after TRIS; AddMesh compares them with the final
      // vertex count.
      for (int32_t& i : set.Indices) i = sub.ReadInt32();
    }
  }
}

namespace {

// Builds the owner's materials and meshes from a parsed file. It holds references to both, so they
// must outlive it, and it changes the file's brushes: Run is meant for one pass, since a second
// would take lightmap indices for texture indices.
class TLoadB3D {
 public:
  TLoadB3D(TGLBaseMesh& owner, TFileB3D& file, std::string folder)
      : FOwner(owner), FFile(file), FFolder(std::move(folder)) {}

  void Run() {
    for (size_t i = 0; i < FFile.Brushes.size(); ++i) {
      TB3DMaterial& brush = FFile.Brushes[i];
      const TB3DTexture* first = Texture(brush, 0);
      const TB3DTexture* second = Texture(brush, 1);
      // The lightmap comes from slot 1, or from slot 2 when slot 1 is empty: slots {4, -1, 7} give
      // texture 4 as the base and 7 as the lightmap.
      if (!second) second = Texture(brush, 2);
      MakeMaterial(static_cast<int32_t>(i), brush, first, second);
    }
    FOwner.NormalsOrientation = mnoDefault;
    if (FFile.Node) Visit(*FFile.Node);
  }

 private:
  // The texture of a brush slot; null for an empty or missing slot.
  const TB3DTexture* Texture(const TB3DMaterial& brush, size_t slot) const {
    if (slot >= brush.Textures.size() || brush.Textures[slot] < 0) return nullptr;
    const int32_t t = brush.Textures[slot];
    if (static_cast<size_t>(t) >= FFile.Textures.size())
      throw EB3DError("B3D brush \"" + brush.Name + "\" names texture " + std::to_string(t) +
                      " of " + std::to_string(FFile.Textures.size()) + " (chunk \"BRUS\").");
    return &FFile.Textures[static_cast<size_t>(t)];
  }

  void MakeMaterial(int32_t index, TB3DMaterial& brush, const TB3DTexture* first,
                    const TB3DTexture* second) {
    TGLMaterialLibrary* library = FOwner.MaterialLibrary;
    if (!library) return;
    // The index keeps brushes of equal name apart: "wood" as brush 3 becomes "wood3". AddMesh
    // builds the same name to find the material, so the two must stay alike. A material already in
    // the library under that name is left unchanged.
    const std::string name = brush.Name + std::to_string(index);
    if (!library->LibMaterialByName(name)) {
      const std::string file = first ? PlainTextureFileName(first->FileName) : std::string();
      TGLLibMaterial& m = *library->Add(name);
      if (!file.empty()) {
        LoadModelTexture(*library, m, file, FFolder);
        m.Texture.SetEnabled(true);
        m.Texture.TextureMode = tmModulate;
      }
      m.FrontProperties.Diffuse = {brush.Red, brush.Green, brush.Blue, brush.Alpha};
      // Shininess 0..1 scales to the lighting's 0..128; values beyond are kept within it.
      m.FrontProperties.SetShininess(
          RoundToInt(ClampFloat(static_cast<double>(brush.Shininess) * 100.0, 0, 128)));
      m.MaterialOptions = moNoLighting;
      const bool translucent = brush.Alpha != 1.0f;
      if (translucent) {
        m.FaceCulling = fcNoCull;
        m.BlendingMode = bmTransparency;
      }
      if (first) {
        m.TextureOffset = {first->X, first->Y, 0};
        m.TextureScale = {first->ScaleX, first->ScaleY, 1};
        if (first->Flags == 2) {
          m.FaceCulling = fcNoCull;
          m.BlendingMode = bmTransparency;
        }
        if (translucent) {
          m.Texture.ImageAlpha = tiaAlphaFromIntensity;
          m.Texture.TextureFormat = tfRGBA;
          m.Texture.TextureMode = tmModulate;
        }
      }
    }
    TGLMaterialLibrary* lightmaps = FOwner.LightmapLibrary;
    if (!lightmaps || !second) return;
    const std::string file = PlainTextureFileName(second->FileName);
    // Lightmaps are shared by file name: a second brush with the same file gets the same index,
    // and the offset and scale of the first one stay.
    int32_t at = lightmaps->IndexOfName(file);
    if (at < 0) {
      TGLLibMaterial& m = *lightmaps->Add(file);
      if (!file.empty()) LoadModelTexture(*lightmaps, m, file, FFolder);
      m.Texture.SetEnabled(true);
      m.Texture.TextureMode = tmReplace;
      m.TextureOffset = {second->X, second->Y, 0};
      m.TextureScale = {second->ScaleX, second->ScaleY, 1};
      at = lightmaps->Count() - 1;
    }
    // From here on slot 1 holds an index into the lightmap library instead of FFile.Textures. Run
    // has fetched both textures of this brush before the call, so the overwrite does not disturb
    // them.
    if (brush.Textures.size() >= 2) brush.Textures[1] = at;
  }

  // Parents come before their children. The recursion is as deep as the node tree, which ReadNode
  // has limited.
  void Visit(const TB3DNode& node) {
    if (node.Mesh) AddMesh(node, *node.Mesh);
    for (const auto& child : node.Children) Visit(*child);
  }

  void AddMesh(const TB3DNode& node, const TB3DMesh& mesh) {
    TMeshObject& obj = *FOwner.MeshObjects.Add<TMeshObject>();
    obj.Name = node.Name;
    obj.Mode = momFaceGroups;
    const TB3DVertexData& data = mesh.Vertices;
    const auto count = static_cast<int32_t>(data.Positions.size());
    obj.Vertices.SetCapacity(count);
    for (const TAffineVector& p : data.Positions) obj.Vertices.Add(Swizzle(p));
    for (const TAffineVector& n : data.Normals) obj.Normals.Add(VectorNormalize(Swizzle(n)));
    for (const TVector& c : data.Colors) obj.Colors.Add(c);
    const int32_t sets = data.TexCoordSets, s = data.TexCoordSetSize;
    const auto per = static_cast<size_t>(sets) * static_cast<size_t>(s);
    // Value k of vertex v across all its sets, or 0 beyond them. The bound matters for the
    // lightmap coordinates, where the set size is not restricted: two sets of one value have no
    // value 2.
    const auto value = [&](size_t v, int32_t k) {
      return k < sets * s ? data.TexCoords[v * per + static_cast<size_t>(k)] : 0.0f;
    };
    if ((sets == 1 || sets == 2) && (s == 2 || s == 3))
      for (size_t v = 0; v < data.Positions.size(); ++v)
        obj.TexCoords.Add(value(v, 0), -value(v, 1), s == 3 ? value(v, 2) : 0.0f);
    // The second set starts at value s, so with two values per set it is values 2 and 3.
    if (sets == 2)
      for (size_t v = 0; v < data.Positions.size(); ++v)
        obj.LightMapTexCoords.Add(value(v, s), -value(v, s + 1), 0);

    for (const TB3DTriangleSet& set : mesh.TriangleSets) {
      auto* group = obj.FaceGroups.Add<TFGVertexIndexList>();
      group->Mode = fgmmTriangles;
      const int32_t b = set.BrushID;
      if (b >= 0) {
        if (static_cast<size_t>(b) >= FFile.Brushes.size())
          throw EB3DError("B3D node \"" + node.Name + "\" uses brush " + std::to_string(b) +
                          " of " + std::to_string(FFile.Brushes.size()) + " (chunk \"TRIS\").");
        const TB3DMaterial& brush = FFile.Brushes[static_cast<size_t>(b)];
        group->MaterialName = brush.Name + std::to_string(b);
        group->LightMapIndex = brush.Textures.size() >= 2 ? brush.Textures[1] : -1;
      }
      // Indices that do not fill a triangle are dropped: 8 indices leave 6.
      const size_t used = set.Indices.size() / 3 * 3;
      group->VertexIndices.SetCapacity(static_cast<int32_t>(used));
      // Running backwards turns triangle (0, 1, 2) into (2, 1, 0), which restores the winding that
      // Swizzle's mirroring reversed.
      for (size_t k = used; k-- > 0;) {
        const int32_t v = set.Indices[k];
        if (v < 0 || v >= count)
          throw EB3DError("B3D node \"" + node.Name + "\" uses vertex " + std::to_string(v) +
                          " of " + std::to_string(count) + " (chunk \"TRIS\").");
        group->VertexIndices.Add(v);
      }
    }

    // The node's own transform first, then each enclosing node's; a node whose name holds
    // "ENT_" is not moved by its own position.
    for (const TB3DNode* n = &node; n; n = n->Parent) {
      const TAffineVector scale = Swizzle(n->Scale);
      const TAffineVector offset =
          SkipsPosition(*n) ? TAffineVector{0, 0, 0} : Swizzle(n->Position);
      for (TAffineVector& p : obj.Vertices) {
        p = RotateByNode(p, n->Rotation);
        // Scale comes after the rotation and the offset last. An unrotated first coordinate of 1
        // with scale 2 and offset 5 ends at 7.
        p = {p[0] * scale[0] + offset[0], p[1] * scale[1] + offset[1], p[2] * scale[2] + offset[2]};
      }
      // Normals are directions, so position does not apply; they take the rotation only and keep
      // their length.
      for (TAffineVector& q : obj.Normals) q = RotateByNode(q, n->Rotation);
    }
  }

  TGLBaseMesh& FOwner;
  TFileB3D& FFile;
  std::string FFolder;
};

}  // namespace

// The parse ends before the owner is touched, so a damaged chunk leaves it as it was. An index
// refused later, by TLoadB3D, can leave materials and meshes already added.
TVectorFileSideData TGLB3DVectorFile::LoadFromStream(TBinaryReader& stream) {
  TFileB3D file;
  file.LoadFromStream(stream);
  TLoadB3D(*Owner(), file, ModelFileFolder(ResourceName)).Run();
  return {};
}

/*
 * Rewrites a mesh's objects in place so that their geometry sits in groups with three parallel
 * index lists, and answers small questions about SMD text and material names.
 * ConvertMeshToFaceGroups sends each object down one of two paths by its mode: a bare vertex list
 * gets one new group, while existing groups are replaced kind by kind. Both paths may append to
 * the object's shared normal and texture lists, so indices are taken against the list as it stands
 * at that moment. Strips are expanded in a last pass, once the groups have their final type.
 */
#include "common/engine_mesh_conversion.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <typeinfo>

#include "common/core_routines.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/vector_geometry.h"

namespace {

const TAffineVector kZero{0, 0, 0};

void LogLine(bool WithLog, std::string& Log, std::string_view Line) {
  if (!WithLog) return;
  Log += Line;
  Log += "\r\n";
}

// Index 0 of the list, adding a zero entry when it is empty, so that the index names an entry.
int32_t FirstEntry(TAffineVectorList& List) {
  if (List.Empty()) List.Add(kZero);
  return 0;
}

// The index when it names an entry of a list of Count entries, else 0.
int32_t IndexOrZero(int32_t Index, int32_t Count) {
  // The negative test matters as much as the upper bound, because vertex indices read from a group
  // are passed in here unchecked.
  return Index >= 0 && Index < Count ? Index : 0;
}

// Plain triangle lists and strips: one indexed group over the object's own vertices.
void ConvertVertexMode(TMeshObject& Object, const std::string& MaterialName, bool WithLog,
                       std::string& Log) {
  auto* group = Object.FaceGroups.Add<TFGVertexNormalTexIndexList>();
  group->Mode = fgmmTriangles;
  group->MaterialName = MaterialName;
  const int32_t count = Object.Vertices.Count();
  if (count > 0) {
    // Both emptiness flags are taken before the zero entry is added. Afterwards neither list is
    // empty, and the choice of log line below would go wrong.
    const bool noTexture = Object.TexCoords.Empty();
    if (noTexture) Object.TexCoords.Add(kZero);
    const bool noNormal = Object.Normals.Empty();
    if (noNormal) Object.Normals.Add(kZero);
    if (!noTexture && !noNormal)
      LogLine(WithLog, Log, "Ничего не переделываем");
    else if (!noNormal)
      LogLine(WithLog, Log, "Переделываем только текстурные координаты");
    else if (!noTexture)
      LogLine(WithLog, Log, "Переделываем только нормали");
    else
      LogLine(WithLog, Log, "Переделываем текстурные координаты и нормали");

    // Lists shorter than the vertices (foreign files) fall back to their first entry.
    const int32_t normals = Object.Normals.Count(), texCoords = Object.TexCoords.Count();
    // One vertex number serves all three lists. With 4 vertices, 4 normals and only the added zero
    // texture entry, vertex 3 becomes the triple 3, 3, 0.
    const auto add = [&](int32_t v) {
      group->Add(v, IndexOrZero(v, normals), IndexOrZero(v, texCoords));
    };
    if (Object.Mode == momTriangles) {
      group->VertexIndices.SetCapacity(count);
      for (int32_t v = 0; v < count; ++v) add(v);
    } else {
      // Each vertex from the third on closes a triangle with the two before it. Swapping those two
      // on odd i keeps the winding: vertices 0 to 3 give 2,0,1 and then 3,2,1. Fewer than three
      // vertices give no corners.
      for (int32_t i = 2; i < count; ++i) {
        add(i);
        if (i % 2 != 0) {
          add(i - 1);
          add(i - 2);
        } else {
          add(i - 2);
          add(i - 1);
        }
      }
    }
  }
  // Set for an object without vertices too, which then carries one empty group.
  Object.Mode = momFaceGroups;
}

// Reports without changing the group. It has to run before QuadsAndFansToTriangles, which would
// hide the mode that the group came with. The beep sounds even when logging is off.
void CheckTriangleMode(const TFaceGroup& Group, bool WithLog, std::string& Log) {
  if (Group.Mode == fgmmTriangles) return;
  LogLine(WithLog, Log, "Mode <> fgmmTriangles");
  Beep();
}

// Quads and fans never come in threes, and the model reads every group in threes: such a group
// becomes its own triangles before it is converted (a 4DS portal quad gives two). Strips wait
// for the strip pass.
void QuadsAndFansToTriangles(TFGVertexIndexList& Group) {
  if (Group.Mode == fgmmQuads || Group.Mode == fgmmTriangleFan) Group.ConvertToTriangles();
}

std::string GroupLogLine(int32_t Object, int32_t Group, const char* Kind) {
  return "Mesh " + std::to_string(Object) + " FaceGroup " + std::to_string(Group) +
         " Переделываем " + Kind + " в TFGVertexNormalTexIndexList\r\n";
}

// Expects New.VertexIndices to be filled already, since its length sets the number of corners. The
// group's own texture coordinates belong to corners, not vertices, so they are appended to the
// object's list and numbered from base: with 10 entries present, corner 2 gets index 12.
void ConvertIndexTexCoordGroup(TMeshObject& Object, TFGIndexTexCoordList& Old,
                               TFGVertexNormalTexIndexList& New) {
  const int32_t base = Object.TexCoords.Count();
  for (const TAffineVector& t : Old.TexCoords) Object.TexCoords.Add(t);
  const int32_t corners = New.VertexIndices.Count();
  const int32_t own = Old.TexCoords.Count();
  New.TexCoordIndices.SetCapacity(corners);
  for (int32_t c = 0; c < corners; ++c)
    New.TexCoordIndices.Add(c < own ? base + c : FirstEntry(Object.TexCoords));
  // The old group carries no normal indices, so every corner shares the object's first normal.
  const int32_t normal = FirstEntry(Object.Normals);
  New.NormalIndices.SetCount(corners);
  for (int32_t& n : New.NormalIndices) n = normal;
}

void ConvertVertexIndexGroup(TMeshObject& Object, TFGVertexNormalTexIndexList& New,
                             bool FlatNormals) {
  const TIntegerList& v = New.VertexIndices;
  const int32_t corners = v.Count();
  const int32_t vertices = Object.Vertices.Count();
  New.NormalIndices.SetCapacity(corners);
  // Normals that the object already has win over FlatNormals and are looked up by vertex number.
  if (!Object.Normals.Empty()) {
    const int32_t normals = Object.Normals.Count();
    for (int32_t c = 0; c < corners; ++c) New.NormalIndices.Add(IndexOrZero(v[c], normals));
  } else if (FlatNormals) {
    const auto valid = [&](int32_t i) { return i >= 0 && i < vertices; };
    int32_t c = 0;
    // The three corners of a triangle share one new normal. Starting from an empty list, 7 corners
    // get the indices 0,0,0,1,1,1,0, the last one falling back to the first entry.
    for (; c + 2 < corners; c += 3) {
      // A triangle with a vertex index out of range keeps this zero normal, so it still gets an
      // entry and no vertex is read past the list.
      TAffineVector n = kZero;
      if (valid(v[c]) && valid(v[c + 1]) && valid(v[c + 2]))
        n = CalcPlaneNormal(Object.Vertices[v[c]], Object.Vertices[v[c + 1]],
                            Object.Vertices[v[c + 2]]);
      const int32_t index = Object.Normals.Add(n);
      for (int k = 0; k < 3; ++k) New.NormalIndices.Add(index);
    }
    // The corners of an incomplete last triangle have no plane.
    for (; c < corners; ++c) New.NormalIndices.Add(FirstEntry(Object.Normals));
  } else {
    const int32_t normal = FirstEntry(Object.Normals);
    for (int32_t c = 0; c < corners; ++c) New.NormalIndices.Add(normal);
  }

  New.TexCoordIndices.SetCapacity(corners);
  // Texture coordinates follow the vertex number when the object has some. Otherwise one zero
  // entry serves all corners.
  if (Object.TexCoords.Empty()) {
    const int32_t texture = FirstEntry(Object.TexCoords);
    for (int32_t c = 0; c < corners; ++c) New.TexCoordIndices.Add(texture);
  } else {
    const int32_t texCoords = Object.TexCoords.Count();
    for (int32_t c = 0; c < corners; ++c) New.TexCoordIndices.Add(IndexOrZero(v[c], texCoords));
  }
}

// Face-group mode: converts the groups of the other kinds, visiting them from the last.
void ConvertFaceGroups(TMeshObject& Object, int32_t ObjectIndex, bool FlatNormals, bool WithLog,
                       std::string& Log) {
  TFaceGroups& groups = Object.FaceGroups;
  // Replacements are appended and the old group is deleted at i, so going downwards leaves the
  // positions still to visit unchanged and never meets a new group. Converted groups end up in
  // reverse order: A, B becomes B', A'.
  for (int32_t i = groups.Count() - 1; i >= 0; --i) {
    TFaceGroup* group = groups[i];
    if (dynamic_cast<TFGVertexNormalTexIndexList*>(group)) continue;
    if (auto* old = dynamic_cast<TFGIndexTexCoordList*>(group)) {
      if (WithLog) Log += GroupLogLine(ObjectIndex, i, "TFGIndexTexCoordList");
      CheckTriangleMode(*old, WithLog, Log);
      QuadsAndFansToTriangles(*old);
      auto* fresh = groups.Add<TFGVertexNormalTexIndexList>();
      fresh->MaterialName = old->MaterialName;
      // Copied after the quads and fans were expanded, together with the indices, so mode and
      // indices agree. A strip stays a strip here.
      fresh->Mode = old->Mode;
      fresh->VertexIndices = old->VertexIndices;
      ConvertIndexTexCoordGroup(Object, *old, *fresh);
      // Deleted last, because the conversion above still reads the old group's texture
      // coordinates.
      groups.Delete(i);
    } else if (typeid(*group) == typeid(TFGVertexIndexList)) {
      auto& old = static_cast<TFGVertexIndexList&>(*group);
      if (WithLog) Log += GroupLogLine(ObjectIndex, i, "TFGVertexIndexList");
      CheckTriangleMode(old, WithLog, Log);
      QuadsAndFansToTriangles(old);
      auto* fresh = groups.Add<TFGVertexNormalTexIndexList>();
      fresh->MaterialName = old.MaterialName;
      fresh->Mode = old.Mode;
      fresh->VertexIndices = old.VertexIndices;
      ConvertVertexIndexGroup(Object, *fresh, FlatNormals);
      groups.Delete(i);
    }
  }
}

}  // namespace

void ConvertMeshToFaceGroups(TGLBaseMesh& Mesh, bool FlatNormals, bool WithLog,
                             bool StripsToTriangles, std::string& Log) {
  Log.clear();
  for (int32_t m = 0; m < Mesh.MeshObjects.Count(); ++m) {
    TMeshObject& object = *Mesh.MeshObjects[m];
    if (object.Mode == momFaceGroups)
      ConvertFaceGroups(object, m, FlatNormals, WithLog, Log);
    else
      ConvertVertexMode(object, Mesh.Material.LibMaterialName, WithLog, Log);
  }
  Mesh.StructureChanged();

  if (!StripsToTriangles) return;
  // Also reaches indexed strips that were there before the call, since the first pass skips groups
  // of that type. Each expanded group beeps.
  for (const auto& object : Mesh.MeshObjects) {
    if (object->Mode != momFaceGroups) continue;
    for (const auto& group : object->FaceGroups) {
      if (group->Mode != fgmmTriangleStrip ||
          !dynamic_cast<TFGVertexNormalTexIndexList*>(group.get()))
        continue;
      group->ConvertToTriangles();
      Beep();
    }
  }
}

bool IsSMDAnimationOnly(const std::string& FileName) {
  // Binary mode keeps the line ends as stored, so the loop below can split them the same way on
  // every platform.
  std::ifstream file(FileName, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot open file \"" + FileName + "\".");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  // Lines end at CR LF, LF or CR.
  size_t pos = 0;
  int32_t line = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view s(text.data() + pos, end - pos);
    // These two comparisons respect case and blanks, unlike the one for "triangles". Blank lines
    // count as lines, so a leading one already gives false.
    if ((line == 0 && s != "version 1") || (line == 1 && s != "nodes")) return false;
    if (SameTextAscii(s, "triangles")) return false;
    ++line;
    pos = end + 1;
    // Takes CR LF as one break. In "version 1\r\nnodes" the CR is at 9 and the next line starts at
    // 11; without the extra step an empty line would stand where "nodes" is expected.
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  // A file of fewer than two lines is no SMD file at all.
  return line >= 2;
}

int32_t LibMaterialIndex(std::string_view Name, const TGLMaterialLibrary* Library) {
  if (!Library) return -1;
  const auto& materials = Library->Materials();
  for (size_t i = 0; i < materials.size(); ++i)
    if (SameTextAscii(materials[i]->Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

// With "Mat1" and "MAT2" taken, "Mat" gives "Mat3"; without a library it gives "Mat1". The name is
// not reserved, so add the material before asking for the next one.
std::string UniqueMaterialName(const TGLMaterialLibrary* Library, const std::string& BaseName) {
  for (int64_t n = 1;; ++n) {
    std::string name = BaseName + std::to_string(n);
    if (LibMaterialIndex(name, Library) < 0) return name;
  }
}

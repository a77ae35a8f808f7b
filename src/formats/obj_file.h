#pragma once

// Wavefront OBJ text files with the MTL material files they name: the reader fills one mesh
// object of the holder (polygons split into triangles as formats/ear_clipping.h tells, quads
// by its quad rule, one that cannot be split as a fan with a warning; one indexed face group
// per OBJ group and material), the writer writes every mesh object of the holder.
//
// Side files named by a model file (the MTL file, texture images) are looked up as names
// relative to the model's folder and the library's texture folders; an absolute name or one
// that climbs out with ".." is reduced to its bare file name.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/face_groups.h"
#include "engine/vector_file.h"
#include "formats/text_slices.h"
#include "model/model_records_ext.h"

class TGLLibMaterial;
class TGLMaterialLibrary;

// A malformed OBJ text; LineNumber is the number of the line being read (from 1). what() names
// the line; Message() is the bare text.
class EGLOBJFileError : public std::runtime_error {
 public:
  EGLOBJFileError(const std::string& Message, int32_t LineNumber);
  const std::string& Message() const { return FMessage; }
  int32_t LineNumber;

 private:
  std::string FMessage;
};

enum TOBJGroupMode : uint8_t { ogmPolygons = 0, ogmTriangleStrip = 1 };

// The face group the reader builds: per corner a vertex, normal and texture-coordinate index
// (-1: none), the sizes of the finished polygons and each polygon's smoothing bits. Replaced by
// plain indexed triangle groups before the read ends.
class TOBJFGVertexNormalTexIndexList : public TFGVertexNormalTexIndexList {
 public:
  TOBJFGVertexNormalTexIndexList() = default;

  void SetGroupMode(TOBJGroupMode Mode);
  TOBJGroupMode GroupMode() const { return FGroupMode; }
  // Appends one corner; the polygon is finished by FinishPolygon.
  void AddCorner(int32_t VertexIndex, int32_t TexCoordIndex, int32_t NormalIndex) {
    VertexIndices.Data.push_back(VertexIndex);
    TexCoordIndices.Data.push_back(TexCoordIndex);
    NormalIndices.Data.push_back(NormalIndex);
    ++OpenCornerCount;
  }
  void FinishPolygon(uint32_t SmoothBits);
  // Triangles of the group: polygons as fans, a strip by the strip rule.
  int32_t PolygonTriangleCount() const;

  std::string GroupName;
  TIntegerList PolygonSizes;
  std::vector<uint32_t> PolygonSmoothBits;
  int32_t OpenCornerCount = 0;

 private:
  TOBJGroupMode FGroupMode = ogmTriangleStrip;
};

// The lines of one MTL file.
class TGLMTLFile {
 public:
  // Takes the file's text, one entry per line (CR, LF or both end a line).
  void SetText(std::string_view Text);
  // Upper-cases and trims every line, drops empty ones and comments ("#", "$"), and turns the
  // first tab of each line into a blank. Lines is not to be changed after this.
  void PrepareLines();
  // The text behind "<KEY> " in the material's block (untrimmed), as the file wrote it (the
  // case of texture file names matters outside Windows); empty when not found.
  std::string GetMaterialText(std::string_view Material, std::string_view Key) const;
  // The first four numbers of the key's text, (0, 0, 0, 0) filled; Default when it has none.
  // An item that is no number, or a number beyond the float range (BeyondRange is then set,
  // when given), gives 0.
  TVector GetMaterialColor(std::string_view Material, std::string_view Key, const TVector& Default,
                           bool* BeyondRange = nullptr) const;

  std::vector<std::string> Lines;

 private:
  // The prepared lines in their original case, parallel to Lines.
  std::vector<std::string> FOriginal;
  // The line of each "NEWMTL " head (the first of equal ones), made by PrepareLines and used
  // until the next SetText.
  std::unordered_map<std::string, size_t> FBlocks;
  bool FIndexed = false;
};

// Sets a library material from its block in an MTL file (colours, opacity, lighting, shininess,
// texture image); the texture is loaded through Library, its name made safe. A number beyond the
// float range counts as no number; returns the keys that held one ("Kd, Ns"), empty when none.
std::string SetMaterialFromMtl(const TGLMTLFile& Mtl, TGLLibMaterial& M,
                               TGLMaterialLibrary& Library);

// Smoothing bits of an "s" value: "off" and 0 give 0, group n (1..32) its bit, and numbers
// above 32 carry a whole mask (n - 32), as SmoothBitsToObjText writes several groups.
uint32_t ObjTextToSmoothBits(std::string_view Text);
std::string SmoothBitsToObjText(uint32_t Bits);

struct TObjWriteOptions {
  // The lines that open the text.
  std::string Header = "# OBJ-File exported by GLScene\r\n";
  // Smoothing bits per mesh object, face group and triangle; when set, faces are written under
  // "s" lines.
  const TNormalsMhsA* SmoothBits = nullptr;
  // When set, a face group whose material is listed here gets a "usemtl" line behind its "g"
  // line naming the material as listed (looked up by hash: a file may have as many materials
  // as groups).
  const std::unordered_map<std::string, std::string>* UseMtlFor = nullptr;
};

// Writes every mesh object of Mesh as OBJ text (CR LF line ends); throws EInvalidVectorFile for
// a face group naming vertices the mesh object does not have, and for a point or texture
// coordinate that is not a finite number (the reader refuses "INF" and "NAN"; a normal is written
// as FiniteNormal gives it).
void WriteObjText(const TGLBaseMesh& Mesh, const TObjWriteOptions& Options, TTextBlockWriter& Out);

class TGLOBJVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead | dfcWrite; }
  // Reads the OBJ text into one new mesh object of the owner; throws EGLOBJFileError on a
  // malformed line, a face corner naming a vertex the file does not list (vertices may follow
  // the faces), or a file without vertices. Texture coordinates and normals the file does not
  // have are clamped into its lists. On failure the owner's material library keeps what it had
  // (the new mesh object stays with the owner, which the caller discards).
  //
  // Returns the names of the mesh object's face groups that came from group and material
  // lines, by face-group index; the smoothing bits of its triangles (one mesh, per face group,
  // per triangle), empty when the file has no "s" lines, so that the usual smoothing group 1
  // applies; and "material1" as the material of face groups without one.
  TVectorFileSideData LoadFromStream(TBinaryReader& Stream) override;
  // Writes every mesh object of the owner as OBJ text (WriteObjText).
  void SaveToStream(TBinaryWriter& Stream) override;

  // For the writer: smoothing bits per mesh object, face group and triangle; when set, faces
  // are written under "s" lines.
  const TNormalsMhsA* SmoothBits = nullptr;
};

// Maximum size of an MTL file read beside an OBJ file.
inline constexpr int64_t MaxMtlFileBytes = int64_t{64} << 20;

// The name a model file gives for a side file, made safe: folders of a relative name are kept
// ("\" read as "/"), an absolute name or one with a ".." part is cut to its file name.
std::string SafeSideFileName(std::string_view Name);
// The folder part of a file name with its trailing "/", empty when none.
std::string FileFolderOf(std::string_view FileName);

#pragma once

// Saving the model as OBJ with an MTL material file: the OBJ text gets an "mtllib" line and
// "usemtl" lines after the group lines, and the MTL file one block per material used (colours,
// shininess as a fraction of 128, and the texture file when one is recorded).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/written_files.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"

class TGLBaseMesh;
class TGLMaterialLibrary;
class TModelSave;

// The texture file recorded for a material; empty when none.
using TObjTextureFileNameEvent = std::function<std::string(const std::string& MaterialName)>;

// What an export that is part of a save of the OBJ file is told, and tells.
struct TObjSaveContext {
  // The save of the OBJ file, which decides what may be replaced and notes what the export
  // writes; null: the export is a save of its own.
  TModelSave* Save = nullptr;
  // What the save chose to replace at the material file's name besides a file of the OBJ file's
  // own (the material file the OBJ file it replaces names, or one the user allowed), as it was
  // when the choice was made; nullopt: only a file of the OBJ file's own.
  std::optional<TFileStamp> MtlSeen;
  // The user allowed MtlSeen to be replaced (else another model file that names it keeps it).
  bool MtlConfirmed = false;
  // The material file the OBJ file names, once written.
  std::string MtlNamed;
  // The file at the material file's name was replaced (its bytes went).
  bool MtlReplaced = false;
};

// Writes the materials of Mesh's face groups into the material file (MtlFileName as
// ObjMaterialFileName gives it) and Mesh as OBJ text naming that file into ObjFileName, each
// written whole and flushed first; the files take their names only when all were completely
// written, in an order that leaves a pair that opens as the old model with its materials or as
// the new one with its own at every point between (a save ended there may leave the new
// material file beside the old one under its name with "-new", which the OBJ file then names).
// SmoothBits (per mesh object, face group and triangle; may be null) puts the faces under "s"
// lines. The material file is replaced only while it is still what it was when the caller chose
// to replace it (Context; on its own, the material file the OBJ file it replaces names), or as
// an export of the OBJ file wrote it, as the save of the OBJ file decides at the rename;
// otherwise it keeps its bytes and the OBJ file names the side file, a file of a free name.
// Returns true; a file that cannot be written throws EFileError naming the file and the system's
// reason (a pipe or a device at the material file's name too), and the writer's errors
// (EInvalidVectorFile for a number that is not finite) pass to the caller as well.
bool ExportObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                  const TGLBaseMesh& Mesh, const TObjTextureFileNameEvent& GetTextureFileName,
                  const TNormalsMhsA* SmoothBits = nullptr, TObjSaveContext* Context = nullptr);

// The name each material of Mesh's face groups that its library holds is written under, by
// material name. The OBJ reader takes a material name up to its first blank, so blanks and
// control characters become "_" ("01 - Default" is written "01_-_Default"); a name so made
// that another material of the file has already (without regard to ASCII case) gets "_" and a
// number from 2.
std::unordered_map<std::string, std::string> ObjMaterialNames(const TGLBaseMesh& Mesh);

// The name an OBJ file can give its material file by: the reader takes the name in its
// "mtllib" line up to the first blank, so blanks and control characters of the file's name
// (not of its folders) become "_" ("my model.mtl" is written "my_model.mtl").
std::string ObjMaterialFileName(const std::string& MtlFileName);
// The material files the OBJ file names in its "mtllib" lines, as its reader finds them (with
// its folder); none when the file cannot be read or is no regular file (never waiting on a
// pipe).
std::vector<std::string> ObjNamedMaterialFiles(const std::string& ObjFileName);
// The MTL text: one block per material of Mesh's face groups that its library holds, the last
// group's first.
std::string ObjMtlText(const TGLBaseMesh& Mesh, const TObjTextureFileNameEvent& GetTextureFileName);

// The whole export of a model: its meshes as a static engine copy over Library, with their
// smoothing groups, through ExportObjMtl.
bool ExportModelObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                       const TMeshAs& Model, TGLMaterialLibrary* Library,
                       const TObjTextureFileNameEvent& GetTextureFileName,
                       TObjSaveContext* Context = nullptr);

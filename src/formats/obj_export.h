#pragma once

// Saving the model as OBJ with an MTL material file: the OBJ writer's text gains "usemtl" lines
// after the group lines and an "mtllib" line, and the MTL file gets one block per material used
// (colours, shininess as a fraction of 128, and the texture file when one is recorded).

#include <functional>
#include <string>

#include "model/model_records.h"
#include "model/model_records_ext.h"

class TGLBaseMesh;
class TGLMaterialLibrary;

// The texture file recorded for a material; empty when none.
using TObjTextureFileNameEvent = std::function<std::string(const std::string& MaterialName)>;

// Writes Mesh through the OBJ writer into ObjFileName and the materials of its face groups into
// MtlFileName (each file replaced only when completely written). SmoothBits (per mesh object,
// face group and triangle; may be null) puts the faces under "s" lines. Returns WriteObjMtl's
// result; errors of the writer and of the files pass to the caller.
bool ExportObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                  const TGLBaseMesh& Mesh, const TObjTextureFileNameEvent& GetTextureFileName,
                  const TNormalsMhsA* SmoothBits = nullptr);

// Rewrites the writer's ObjText in place (material lines) and makes MtlText. False, without a
// message, when anything fails on the way.
bool WriteObjMtl(std::string& ObjText, std::string& MtlText, const TGLBaseMesh& Mesh,
                 const TObjTextureFileNameEvent& GetTextureFileName,
                 const std::string& MtlFileName);

// The whole export of a model: its meshes as a static engine copy over Library, with their
// smoothing groups, through ExportObjMtl.
bool ExportModelObjMtl(const std::string& ObjFileName, const std::string& MtlFileName,
                       const TMeshAs& Model, TGLMaterialLibrary* Library,
                       const TObjTextureFileNameEvent& GetTextureFileName);

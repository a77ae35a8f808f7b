#pragma once

// The mesh editor's native save and load: the bridge between the model with its side data
// (face-group names, smoothing bits, proxies, animation settings, info text, light schemes,
// picture) and the native file codec.
//
// A save builds the whole file in memory first; only then is an existing file backed up (as a
// copy under the first free "name[NNN].ext") and replaced through a temporary file, so a failed
// save leaves the old file and every name as they were.
//
// A load reads into a separate model, material library and document; the current ones change
// only once the whole file was read and converted. The physics description and the collider
// lists are saved from the document and taken from the file (appended when adding), and so are
// the model's scenarios. The morph collections and the vertex animations are saved from the
// model, after the repairs that give every frame its full length, and taken from the file
// (merged when adding).

#include <QImage>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/material_library.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/model_records.h"
#include "model/model_records_ext.h"
#include "model/model_state.h"
#include "vxmfile/vxm_file.h"

// What a model document holds beside the model records.
struct TDocumentData {
  std::string InfoText;
  // The model file's light schemes (the program's own live in "light.dat").
  TLightOptAss LightSchemes;
  // The model picture; null for none.
  QImage Picture;
  // Bump shaders read from files; their materials hold them too.
  TGLSLBumpShaderArr BumpShaders;
};

// The six switches of the File menu's save options.
struct TNativeSaveOptions {
  // The save of the model file keeps the file it replaces as a numbered backup (the native
  // writer itself never does).
  bool MakeBackup = true;
  bool SaveNormals = true;
  bool NormalizeBonesWeight = false;
  bool SaveUnusedMaterial = false;
  bool SaveSmoothGroups = true;
  bool SaveTextures = false;
  // Save the skeleton, its animations and bone weights (an actor carrier).
  bool SkeletonOn = false;
  // One face normal per triangle instead of the smoothing groups.
  bool FlatShaded = false;
};

// A native file that could not be read; the model was left as it was.
class ENativeLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TNativeSaveLoad {
 public:
  // Saves and loads the document's model and material library.
  explicit TNativeSaveLoad(TDocument& Doc) : FDoc(Doc) {}

  // The document's side data; must be set.
  TDocumentData* Document = nullptr;
  // Messages of a load, and the physics page's display after it.
  TEditorHost* Host = &NullEditorHost();
  // Texture file name recorded for a material (the texture-name table's answer).
  std::function<std::string(const std::string&)> OnMaterialFileNameNeeded;
  // Runs once the whole file was read, right before the model changes (empties the model's
  // displays, or adds an undo point).
  std::function<void()> BeforeModelChange;
  // Why the last save failed; warnings of the last save or load, each beginning with a tag.
  std::string ErrorText;
  TChunkMessages Messages;
  // Set by a load when the file carried a skeleton.
  bool SkeletonLoaded = false;

  // Writes the model to FileName. False, with ErrorText, when nothing was written; the file and
  // any backup then stay as they were.
  bool SaveModelFile(const std::string& FileName, const TNativeSaveOptions& Options);

  // Reads FileName in place of the model (Adding false) or after its meshes. Throws
  // ENativeLoadError, with the model, materials and document untouched, when the file cannot
  // be read or converted.
  void LoadModelFileIntoEditors(const std::string& FileName, bool Adding);

 private:
  TDocument& FDoc;
};

// Puts the vertex animations read from a file on meshes Base + index. An entry whose mesh is
// missing, or whose frames do not hold one position per point of the mesh, is skipped with the
// message "Error loadimg morph animations." (shown once). Returns the number skipped.
int32_t ApplyLoadedVertexAnims(const TMAinmNs& Anims, TMeshAs& Meshes, int32_t Base,
                               TEditorHost& Host);

// Puts proxy lists read from a file on meshes Base + index; ReadCount is the number of meshes
// the file held. Items' mesh indices move by Base (none stays none) and take their mesh's name.
void ApplyLoadedProxies(const TProxyListAs& Proxies, TMeshAs& Meshes, int32_t Base,
                        int32_t ReadCount);

// Gives each mesh from First on whose name an earlier mesh bears (ASCII case ignored) the name
// "Mesh" plus the first free number.
void MakeLoadedMeshNamesUnique(TMeshAs& Meshes, int32_t First);

// Makes Target a copy of Source to read into: its materials, texture folders and hooks.
void CopyMaterialLibrary(TGLMaterialLibrary& Target, const TGLMaterialLibrary& Source);

// Copies Source's materials into Target: a material at an index Target has replaces it,
// the others are appended. Shaders are pointed at Target.
void AdoptMaterials(TGLMaterialLibrary& Target, const TGLMaterialLibrary& Source);

// The library a model file is read into, and how what was read joins the model's library. Added
// to the model, the file reads into a copy of the whole library: a material of a name the model
// has is used as it is, so the model keeps one material per name. Read in place of the model,
// the file reads into a library of the materials the user loaded from a material library file
// only: it reads its own materials, and they take the places of the replaced model's materials
// of the same names, whose colours and pictures are not the file's.
class TReadMaterials {
 public:
  // Model: the library the read starts from (its texture folders and hooks serve the read).
  TReadMaterials(const TGLMaterialLibrary& Model, bool Adding);
  TReadMaterials(const TReadMaterials&) = delete;
  TReadMaterials& operator=(const TReadMaterials&) = delete;

  TGLMaterialLibrary Library;

  // Puts the read's materials into Model, the library it started from: each material taken from
  // there goes back to its place; one the file made takes the place of the first material of
  // its name that came with the replaced model (reading in place of the model), else it is
  // appended. Shaders are pointed at Model.
  void PutInto(TGLMaterialLibrary& Model) const;

 private:
  // The index in the model's library of each material Library started with.
  std::vector<int32_t> FFrom;
  bool FAdding;
};

#pragma once

// 3D Studio files into an engine mesh holder: one face-group mesh object per visible triangle
// object, its vertices split where faces of different smoothing groups meet (so that each copy
// carries its own normal), one indexed face group per material group, the materials and their
// textures in the holder's material library, and each face's smoothing word in the read's side
// data for the model conversion. Positions are taken as stored; the objects' local matrices and the
// key-framer are not applied.

#include <string>
#include <string_view>

#include "engine/vector_file.h"

class TGLLibMaterial;
class TGLMaterialLibrary;

class TGL3DSVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  // Returns the smoothing words: per mesh object created, per face group created, one word per
  // triangle (in the face group's triangle order); a mesh object's face groups have empty lists
  // when the file gives its faces no smoothing words.
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;
};

// The file part of a texture name written in a model file ("\" or "/" separated), without
// blanks around it; empty for a name that ends in a separator, "." or "..". Texture names are
// looked up only as such plain names, never followed into other folders.
std::string PlainTextureFileName(std::string_view name);

// The folder of a model file ("/"-separated), empty for a bare name.
std::string ModelFileFolder(const std::string& fileName);
// Loads a texture that a model file names into the material: its plain name
// (PlainTextureFileName), looked up in the model's folder first and then in the library's
// texture folders; the library's folder list is as before afterwards.
bool LoadModelTexture(TGLMaterialLibrary& library, TGLLibMaterial& material,
                      const std::string& plainName, const std::string& modelFolder);

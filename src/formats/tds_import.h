#pragma once

// 3D Studio files into an engine mesh holder: one face-group mesh object per visible triangle
// object, its vertices split where faces of different smoothing groups meet (so that each copy
// carries its own normal), one indexed face group per material group, the materials and their
// textures in the holder's material library, and each face's smoothing word in Smooth3DsList
// for the model conversion. Positions are taken as stored; the objects' local matrices and the
// key-framer are not applied.

#include <string>
#include <string_view>

#include "engine/vector_file.h"
#include "model/model_records_ext.h"

// The smoothing words of the last 3DS load: per mesh object created, per face group created,
// one word per triangle (in the face group's triangle order). Emptied by every 3DS load; the
// open command reads it into the model and empties it again.
extern TSmooth3DsMeshs Smooth3DsList;

class TGL3DSVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TDataFileCapabilities Capabilities() const override { return dfcRead; }
  void LoadFromStream(TBinaryReader& stream) override;
};

// The file part of a texture name written in a model file ("\" or "/" separated), without
// blanks around it; empty for a name that ends in a separator, "." or "..". Texture names are
// looked up only as such plain names, never followed into other folders.
std::string PlainTextureFileName(std::string_view name);

#pragma once

// Shared by the format tests: the folder of real model files (VEXMO3D_TEST_DATA_DIR overrides
// the built-in path), a temporary folder, reading OBJ text into a free form, and an actor with
// its material library for the readers of animated models.

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../test_paths.h"
#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "formats/obj_file.h"

namespace formattest {

inline std::string ModelsDir(const std::string& Sub) {
  return TestDataDir() + "/models/" + Sub;
}

inline void WriteText(const std::string& FileName, const std::string& Text) {
  std::ofstream(FileName, std::ios::binary) << Text;
}

inline std::string ReadText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A free form over its own material library.
struct THolder {
  TGLMaterialLibrary Library;
  TGLFreeForm Mesh;
  THolder() { Mesh.MaterialLibrary = &Library; }
};

// Reads OBJ text as if from ResourceName (whose folder holds the side files); returns the
// reader's side data.
inline TVectorFileSideData ReadObjText(THolder& H, const std::string& Text,
                                       const std::string& ResourceName = "model.obj") {
  TGLOBJVectorFile file(&H.Mesh);
  file.ResourceName = ResourceName;
  TBinaryReader reader(Text);
  return file.LoadFromStream(reader);
}

// An actor over its own material library, what the readers of animated models fill.
struct TActorHolder {
  TGLMaterialLibrary Library;
  TGLActor Actor;
  TActorHolder() { Actor.MaterialLibrary = &Library; }
};

// Reads Bytes (a byte vector or a text) with the reader TFile into Holder as if from
// ResourceName; returns the reader's side data.
template <class TFile, class TBytes>
TVectorFileSideData ReadModel(TGLBaseMesh& Holder, const TBytes& Bytes,
                              const std::string& ResourceName) {
  TFile file(&Holder);
  file.ResourceName = ResourceName;
  TBinaryReader reader(Bytes);
  return file.LoadFromStream(reader);
}

}  // namespace formattest

// Reads arbitrary bytes as an OBJ file, converts what was read into the model and exports it
// again, once with every section on one thread (as any file under a megabyte is read) and once
// with the threaded sections on several threads from small sizes on (threaded_sections.h): the
// reader takes the text in pieces of a few lines on several threads, the conversions work in
// ranges and the export writes its lines in slices. Both must refuse the file with the same
// message, or give the same lists, the same model and the same exported text. Any difference,
// crash, hang, sanitizer report or allocation beyond the limits of the run (tools/fuzz.sh) is a
// fault; a refused file is not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/face_groups.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "formats/obj_file.h"
#include "threaded_sections.h"
#include "vxmfile/engine_to_model.h"

namespace {

using threadedfuzz::AppendList;
using threadedfuzz::AppendText;

// The holder's mesh objects: their lists and face groups, byte for byte.
std::string MeshBytes(const TGLBaseMesh& Holder) {
  std::string out;
  for (int32_t m = 0; m < Holder.MeshObjects.Count(); ++m) {
    const TMeshObject& object = *Holder.MeshObjects[m];
    AppendText(out, object.Name);
    out += static_cast<char>(object.Mode);
    for (const TAffineVectorList* list :
         {&object.Vertices, &object.Normals, &object.TexCoords, &object.LightMapTexCoords})
      AppendList(out, list->Data);
    AppendList(out, object.Colors.Data);
    for (const auto& item : object.FaceGroups) {
      const TFaceGroup& group = *item;
      AppendText(out, typeid(group).name());
      TBinaryWriter writer;
      group.WriteToFiler(writer);
      AppendList(out, writer.Data());
    }
  }
  return out;
}

std::string SideBytes(const TVectorFileSideData& Side) {
  std::string out;
  for (const TSmooth3DsMesh& mesh : Side.SmoothGroups.Items)
    for (const TSmooth3DsFace& face : mesh.Items) AppendList(out, face.Items);
  for (const TOBJFgNameInd& name : Side.FaceGroupNames) {
    AppendText(out, std::to_string(name.FaceGroupIndex));
    AppendText(out, name.FaceGroupName);
  }
  AppendText(out, Side.DefaultMaterialName);
  for (const std::string& message : Side.Messages) AppendText(out, message);
  return out;
}

// The model's meshes: names, points, texture points and triangles (packed records, so their
// bytes are their fields).
std::string ModelBytes(const TMeshAs& Model) {
  std::string out;
  for (const TMeshA& mesh : Model) {
    AppendText(out, mesh.Name);
    AppendList(out, mesh.Points);
    for (const TTexturPoints& layer : mesh.Textr1) AppendList(out, layer);
    for (const TFaceA& face : mesh.FaceG) {
      AppendText(out, face.Name);
      AppendText(out, face.Material);
      AppendList(out, face.FgTrig);
    }
  }
  return out;
}

void ReadConvertExport(const uint8_t* Data, size_t Size, threadedfuzz::TOutcome& Outcome) {
  TGLMaterialLibrary library;
  TGLFreeForm holder;
  holder.MaterialLibrary = &library;
  TGLOBJVectorFile file(&holder);
  // No side file exists in this folder, so material lines make default materials.
  file.ResourceName = "/nonexistent-fuzz-folder/model.obj";
  TBinaryReader reader(Data, static_cast<int64_t>(Size));
  TVectorFileSideData side;
  try {
    side = file.LoadFromStream(reader);
  } catch (const EGLOBJFileError& e) {
    Outcome.emplace_back("refusal", e.what());
    return;
  }
  Outcome.emplace_back("read", MeshBytes(holder));
  Outcome.emplace_back("side data", SideBytes(side));
  std::string log;
  ConvertMeshToFaceGroups(holder, true, false, true, log);
  Outcome.emplace_back("conversion", MeshBytes(holder) + log);
  TMeshAs model;
  TMorphCols cols;
  ActorMorphToModel(holder, model, side.SmoothGroups, false, cols);
  Outcome.emplace_back("model", ModelBytes(model));
  TBinaryWriter writer;
  TGLOBJVectorFile out(&holder);
  out.SaveToStream(writer);
  Outcome.emplace_back("export", std::string(writer.Data().begin(), writer.Data().end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  threadedfuzz::CompareThreadedWithSerial(
      size, [&](threadedfuzz::TOutcome& Outcome) { ReadConvertExport(data, size, Outcome); });
  return 0;
}

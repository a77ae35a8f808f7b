// Save as Quake II MD2 (one mesh and its vertex animations) and Quake III MD3 (one morph
// collection). Both ask every question before anything is written and replace the file only
// when the whole content was built; a cancelled question writes nothing.

#include <string>

#include "app/file_dispatch.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "formats/md2_file.h"
#include "model/md2_strips.h"
#include "model/mesh_merging.h"
#include "morph/md2_export.h"
#include "morph/md3_export.h"
#include "morph/morph_records.h"

bool TFileDispatch::WriteMD2(const std::string& FileName) {
  TModelState& M = Doc.Model();
  PrepareMorphDataForWriting(M.MeshA1, M.MorphCols);
  int32_t meshIndex = 0;
  if (M.MeshA1.size() > 1) {
    std::string lines;
    JoinMeshNames(M.MeshA1, "\r\n", lines);
    if (!FHost.InputQueryComboIndex("Mesh selection", "Select mesh", lines, meshIndex) ||
        meshIndex < 0 || static_cast<size_t>(meshIndex) >= M.MeshA1.size())
      return false;
  }
  TMeshA& mesh = M.MeshA1[static_cast<size_t>(meshIndex)];

  TGLActor actor;
  actor.MaterialLibrary = &Doc.GLMaterialLibrary;
  TGLMD2VectorFile writer(&actor);
  TMD2WriterInputs& inputs = writer.SaveData;
  std::string material;
  if (!BuildExportActor(actor, mesh, M.MorphCols, material, FHost, MD2FaceGroupChoice))
    return false;
  // The drawing commands and corner normals of the exported triangles only: one face group
  // exported alone gives its own (a choice beyond the groups takes them all).
  PrepareMD2Vertices(mesh, inputs.MD2GlCommands, inputs.MD2Normals,
                     mesh.FaceG.size() > 1 ? MD2FaceGroupChoice : -1);

  TMD2SaveDatas datas;
  ParseMD2ExtraData(Document.InfoText, datas);
  inputs.MD2DefaultSkin = TextureNames ? TextureNames->GetFileName(material) : std::string();
  inputs.MD2Skins.clear();
  if (!datas.empty()) {
    std::string lines;
    MD2SaveDataNamesText(datas, "\r\n", lines);
    lines += "<Don't save>\r\n";
    int32_t index = 0;
    if (!FHost.InputQueryComboIndex("External Data saving",
                                    "Eternal data to save: (File->VXMFile Info)", lines, index))
      return false;
    // The block's drawing-command text stays in the info text: the writer makes its own.
    if (index >= 0 && static_cast<size_t>(index) < datas.size())
      inputs.MD2Skins = datas[static_cast<size_t>(index)].Skins;
    for (std::string& skin : inputs.MD2Skins) skin = SavedSkinName(skin);
  }

  TBinaryWriter bytes;
  writer.SaveToStream(bytes);
  if (writer.ClampedValues > 0) FHost.Beep();
  for (const std::string& text : writer.Messages) {
    LastMessages.push_back(text);
    SaveMessage(text);
  }
  bytes.SaveToFile(FileName);
  return true;
}

bool TFileDispatch::WriteMD3(const std::string& FileName) {
  TModelState& M = Doc.Model();
  PrepareMorphDataForWriting(M.MeshA1, M.MorphCols);
  // A model not read from an MD3 file names its skins by the materials' texture files.
  if (!SaveMD3File(
          FileName, M.MeshA1, M.MorphCols, true, Document.InfoText, FHost,
          [this](const std::string& Material) { return MaterialFileName(Material); },
          [this](const std::string& Skin) { return SavedSkinName(Skin); })) {
    FHost.Beep();
    return false;
  }
  return true;
}

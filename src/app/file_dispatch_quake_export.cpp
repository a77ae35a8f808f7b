// Save as Quake II MD2 (one mesh and its vertex animations) and Quake III MD3 (one morph
// collection), as the user chose before the save placed any picture (AskExportQuestions). Both
// replace the file only when the whole content was built.

#include <string>

#include "app/file_dispatch.h"
#include "engine/actor.h"
#include "engine/binary_stream.h"
#include "formats/md2_file.h"
#include "model/md2_strips.h"
#include "morph/md2_export.h"
#include "morph/md3_export.h"

bool TFileDispatch::WriteMD2(const std::string& FileName) {
  TModelState& M = Doc.Model();
  const TExportAnswers& Answers = ExportAnswers_;
  if (Answers.MD2Mesh < 0 || static_cast<size_t>(Answers.MD2Mesh) >= M.MeshA1.size()) return false;
  TMeshA& mesh = M.MeshA1[static_cast<size_t>(Answers.MD2Mesh)];
  if (mesh.Points.empty() || mesh.FaceG.empty()) return false;

  TGLActor actor;
  actor.MaterialLibrary = &Doc.GLMaterialLibrary;
  TGLMD2VectorFile writer(&actor);
  TMD2WriterInputs& inputs = writer.SaveData;
  std::string material;
  FillExportActor(actor, mesh, M.MorphCols, Answers.MD2FaceGroup, material);
  // The drawing commands and corner normals of the exported triangles only: one face group
  // exported alone gives its own (a choice beyond the groups takes them all).
  PrepareMD2Vertices(mesh, inputs.MD2GlCommands, inputs.MD2Normals,
                     mesh.FaceG.size() > 1 ? Answers.MD2FaceGroup : -1);

  inputs.MD2DefaultSkin = TextureNames ? TextureNames->GetFileName(material) : std::string();
  inputs.MD2Skins.clear();
  TMD2SaveDatas datas;
  ParseMD2ExtraData(Document.InfoText, datas);
  // The block's drawing-command text stays in the info text: the writer makes its own.
  if (Answers.MD2Block >= 0 && static_cast<size_t>(Answers.MD2Block) < datas.size())
    inputs.MD2Skins = datas[static_cast<size_t>(Answers.MD2Block)].Skins;
  for (std::string& skin : inputs.MD2Skins) skin = SavedSkinName(skin);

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
  const TModelState& M = Doc.Model();
  // A model not read from an MD3 file names its skins by the materials' texture files.
  TBinaryWriter bytes;
  if (!ExportMD3(
          bytes, M.MeshA1, M.MorphCols, FileName, Document.InfoText, ExportAnswers_.MD3, FHost,
          [this](const std::string& Material) { return MaterialFileName(Material); },
          [this](const std::string& Skin) { return SavedSkinName(Skin); })) {
    FHost.Beep();
    return false;
  }
  bytes.SaveToFile(FileName);
  return true;
}

#include "app/plugin_start.h"

#include <QFileInfo>

#include "app/file_dispatch.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"

TPluginModelParts PluginModelParts(TDocument& Doc, TFileDispatch& Files) {
  TPluginModelParts p;
  p.Model = &Doc.MeshA1;
  p.Library = &Doc.GLMaterialLibrary;
  p.Picture = Files.Document.Picture.isNull() ? nullptr : &Files.Document.Picture;
  p.Joints = &Doc.Physics.Joints;
  p.Bodies = &Doc.Physics.Bodies;
  p.LightSchemes = &Files.Document.LightSchemes;
  p.MorphCols = &Doc.MorphCols;
  p.Info = &Files.Document.InfoText;
  p.Colliders = &Doc.CollidersList;
  p.Bones = &Doc.SkelBones;
  p.SkelAnims = &Doc.SkelAnims;
  p.Names = Files.TextureNames;
  return p;
}

void OnPluginStartClick(TPluginStartContext& C, const TPlugMenuItems& Items, int32_t Index) {
  const std::string shown = "'" + std::string(PluginExchangeFileName) + "'";
  if (Index == 0) {
    C.Runner.Run([&] {
      C.Host.StatusText(2, "File " + shown + " saved 1.");
      const std::string message =
          ExportModelForPlugin(C.ExchangeFile, PluginModelParts(C.Doc, C.Files));
      if (!message.empty()) C.Host.ShowMessage(message);
      if (C.BeepEnabled) C.Host.Beep();
      C.Host.StatusText(2, "File " + shown + " saved 2.");
    });
    return;
  }
  if (Index == 1) {
    C.Runner.Run([&] {
      C.Host.StatusText(2, "File " + shown + " loaded 1.");
      ImportModelFromPlugin(C.ExchangeFile, PluginModelParts(C.Doc, C.Files),
                            [&] { C.Doc.Undo.AddUndoPoint("Plugin import"); });
      C.Host.StatusText(2, "File " + shown + " loaded 2.");
      // The current mesh and face group must name what the new model has.
      C.Doc.MeshCur = C.Doc.MeshA1.empty() ? -1 : 0;
      C.Doc.FaceCur = C.Doc.MeshCur < 0 || C.Doc.MeshA1[0].FaceG.empty() ? -1 : 0;
      C.Doc.Mark(ModelChangeBits | TChange::Selection | TChange::RebuildAll);
      C.Host.StatusText(2, "File " + shown + " loaded 3.");
    });
    return;
  }
  C.Host.ShowMessage(PluginReadyText(Items, Index, [](const std::string& f) {
    return !f.empty() && QFileInfo::exists(QString::fromStdString(f));
  }));
}

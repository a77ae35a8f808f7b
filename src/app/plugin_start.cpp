#include "app/plugin_start.h"

#include <QFileInfo>

#include "app/file_dispatch.h"
#include "app/texture_save_names.h"
#include "common/model_save.h"
#include "common/written_files.h"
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
      // What the save has to say is said once it has ended and let go of its file and folders.
      std::string message;
      {
        // The plug-in finds the picture of every material of the library from the exchange
        // file's folder, those without a file of their own written there; the run's table stays
        // as it is.
        TModelSave Save(*C.Files.WrittenFiles, C.ExchangeFile, C.Files.ModelSaveOptions(false));
        TTextureSaveRequest Request = C.Files.TextureSaveRequest(C.ExchangeFile, false);
        Request.Save = &Save;
        for (const auto& Material : C.Doc.GLMaterialLibrary.Materials())
          Request.UsedMaterials.push_back(Material->Name);
        TTextureSaveNames Textures = TextureNamesForSave(Request);
        TPluginModelParts Parts = PluginModelParts(C.Doc, C.Files);
        Parts.Names = &Textures.Names;
        // A picture that had to take another name meanwhile: the exchange file is written again
        // naming it.
        for (int Round = 1;; ++Round) {
          bool Again = false;
          try {
            message = ExportModelForPlugin(C.ExchangeFile, Parts);
          } catch (const TNamesChanged&) {
            Again = true;
          } catch (...) {
            if (!Save.Placed()) RemoveWrittenPictures(Textures);
            throw;
          }
          const std::vector<std::string> Changed = Save.TakeChanged();
          if (!Changed.empty()) {
            RenameChangedPictures(Textures, C.Doc.GLMaterialLibrary, Changed);
            Again = true;
          }
          if (!Again) break;
          if (Round >= 8)
            throw EFileError(
                "Error! The file " + shown +
                " was not saved. The files it names kept changing while it was saved.");
        }
        Save.Complete();
        if (!Save.RecordWarning().empty())
          message += (message.empty() ? "" : "\r\n") + Save.RecordWarning();
      }
      if (!message.empty()) C.Host.ShowMessage(message);
      if (C.BeepEnabled) C.Host.Beep();
      C.Host.StatusText(2, "File " + shown + " saved 2.");
    });
    return;
  }
  if (Index == 1) {
    C.Runner.Run([&] {
      C.Host.StatusText(2, "File " + shown + " loaded 1.");
      // The import replaces the whole material library, which the model's undo history does
      // not hold: it is kept with the states before and after, so Undo brings it back (also
      // when the import fails half-way and the runner takes the model back).
      bool Changed = false;
      try {
        ImportModelFromPlugin(C.ExchangeFile, PluginModelParts(C.Doc, C.Files), [&] {
          C.Files.KeepMaterialsBefore();
          C.Doc.Undo.AddUndoPoint("Plugin import");
          Changed = true;
        });
      } catch (...) {
        if (Changed) C.Files.KeepMaterialsAfter();
        throw;
      }
      C.Files.KeepMaterialsAfter();
      C.Host.StatusText(2, "File " + shown + " loaded 2.");
      // The current mesh and face group must name what the new model has.
      C.Doc.MeshCur = C.Doc.MeshA1.empty() ? -1 : 0;
      C.Doc.FaceCur = C.Doc.MeshCur < 0 || C.Doc.MeshA1[0].FaceG.empty() ? -1 : 0;
      C.Doc.Mark(ModelChangeBits | TChange::Selection | TChange::RebuildAll | TChange::ModelAnew);
      C.Host.StatusText(2, "File " + shown + " loaded 3.");
    });
    return;
  }
  C.Host.ShowMessage(PluginReadyText(Items, Index, [](const std::string& f) {
    return !f.empty() && QFileInfo::exists(QString::fromStdString(f));
  }));
}

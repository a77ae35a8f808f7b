// The primitive page's presets list, read from the per-user "primitives.bin" at creation and
// written back at destruction when it changed, and the options "Show face as script ..." /
// "Save face as script ...".

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "app/data_paths.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "common/model_text.h"
#include "engine/binary_stream.h"
#include "meshedit/mesh_edit.h"
#include "primitives/primitive_params_table.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_presets_panel.h"
#include "primitives/vexmo_elements.h"

// The primitive page as the presets list sees it: its type, placement and parameters.
class TForm1::TPagePresetTarget final : public QObject, public TPresetTarget {
 public:
  TPagePresetTarget(TForm1& Window, QObject* Parent) : QObject(Parent), W(Window) {}

  int32_t PresetSourceType() const override {
    const int32_t Type = W.ComboBox7->currentIndex();
    return W.PrimitivePage && Type >= 0 && Type < PrimitiveTypeCount ? Type : -1;
  }

  void ReadPreset(TPrimOptions& Preset) const override {
    const int32_t Type = PresetSourceType();
    if (Type < 0) return;
    TPrimitivePage& Page = *W.PrimitivePage;
    Preset.Primitive = BuiltinViewComponents()[static_cast<std::size_t>(Type)].Name;
    Page.GetPrimitivePositionAndScale(Preset.Position, Preset.Scale, false);
    Preset.Rotation = Page.RotationDegrees();
    const TPrimParams Params = Page.ReadPrimParams();
    Preset.Checks = Params.Checks;
    Preset.Ints = Params.Ints;
    Preset.Floats = Params.Floats;
  }

  int32_t TypeOfTableName(const std::string& Name) const override {
    const auto& Rows = BuiltinViewComponents();
    for (std::size_t Type = 0; Type < Rows.size(); ++Type)
      if (Rows[Type].Name == Name) return static_cast<int32_t>(Type);
    return -1;
  }

  void RunPreset(int32_t Type, const TPrimOptions& Preset) override {
    if (!W.PrimitivePage) return;
    TPrimitivePage& Page = *W.PrimitivePage;
    if (Page.ComboBox7)
      Page.SelectType(Type);
    else
      W.ComboBox7->setCurrentIndex(Type);
    Page.SetPrimitiveEditorPositionScale(Preset.Position, Preset.Scale, false);
    TAffineVector Angles;
    for (std::size_t K = 0; K < 3; ++K) Angles[K] = std::round(Preset.Rotation[K]);
    Page.SetRotationDegrees(Angles);
    TPrimParams Params;
    Params.Checks = Preset.Checks;
    Params.Ints = Preset.Ints;
    Params.Floats = Preset.Floats;
    Page.WritePrimParams(Params);
    Page.SetDefaultFaceGroupName(Preset.Name);
    W.ShowPrimitiveBox();
    Page.RestartPreviewTimer();
  }

 private:
  TForm1& W;
};

void TForm1::CreatePrimitivePresets() {
  auto* Target = new TPagePresetTarget(*this, this);
  PrimitivePresets = new TPrimitivePresetsPanel(*Target, *this, TabSheet3);
  if (auto* Layout = qobject_cast<QVBoxLayout*>(TabSheet3->layout()))
    Layout->insertWidget(Layout->indexOf(ComboBox7) + 1, PrimitivePresets);
  const std::string Error = PrimitivePresets->LoadFromFile(
      CompanionFilePath(QLatin1String(kPresetsFileName.data(), kPresetsFileName.size()))
          .toStdString());
  if (!Error.empty())
    SetStatusText(3,
                  QStringLiteral("Presets not read from \"primitives.bin\": ") + FromModel(Error));

  faceasscript1 = new QAction(QStringLiteral("Show face as script ..."), this);
  faceasscript1->setObjectName(QStringLiteral("faceasscript1"));
  faceasscript1->setData(1);
  Savefaceasscript1 = new QAction(QStringLiteral("Save face as script ..."), this);
  Savefaceasscript1->setObjectName(QStringLiteral("Savefaceasscript1"));
  Savefaceasscript1->setData(2);
  for (QAction* Item : {faceasscript1, Savefaceasscript1}) {
    connect(Item, &QAction::triggered, this, [this, Item] {
      Runner->Run([this, Item] { faceasscript1Click(Item->data().toInt()); });
    });
  }
}

void TForm1::PrimitivePresetsFirstShow() {
  if (!PrimitivePage || !PrimitivePresets) return;
  // The list sits at the page's foot above the script messages, which take the rest of the
  // page; the face-group items go in its options menu.
  if (auto* Layout = qobject_cast<QVBoxLayout*>(PrimitivePage->layout()))
    Layout->insertWidget(Layout->indexOf(PrimitivePage->Memo1), PrimitivePresets);
  PrimitivePage->PopupMenu4->addActions({faceasscript1, Savefaceasscript1});
}

void TForm1::SavePrimitivePresetsFile() {
  if (!PrimitivePresets || !PrimitivePresets->Changed()) return;
  EnsureUserDataFolder();
  const std::string Error = PrimitivePresets->SaveIfChanged(
      CompanionFilePath(QLatin1String(kPresetsFileName.data(), kPresetsFileName.size()))
          .toStdString());
  if (!Error.empty()) AddToLog("primitives.bin not written: " + Error);
}

void TForm1::faceasscript1Click(int Tag) {
  std::string Text;
  if (!MsEd1 || !MsEd1->FaceGroupToScriptSource(Text)) return;
  if (Tag == 1) {
    ShowTextReport("Script", "Script size: " + std::to_string(Text.size()) + " bytes.", Text, 48);
    return;
  }
  if (Tag != 2) return;
  // The shipped scripts are read-only: new ones go to the user's scripts folder.
  const QString Folder =
      DWSPrim ? FromModel(DWSPrim->ScriptsFolder) : UserDataFolder() + "/scripts/primitive/";
  QDir().mkpath(Folder);
  const QString Name = ModelFileName.empty()
                           ? QStringLiteral("prim.pas")
                           : QFileInfo(FromModel(ModelFileName)).completeBaseName() + ".pas";
  QString Selected;
  QString Chosen =
      Dialogs_->AskSaveFileName(this, QDir(Folder).filePath(Name),
                                QStringLiteral("Pascal files (*.pas);;All files (*)"), Selected);
  if (Chosen.isEmpty()) return;
  if (QFileInfo(Chosen).suffix().isEmpty()) Chosen += QStringLiteral(".pas");
  SaveBytesSafely(Chosen.toStdString(), reinterpret_cast<const uint8_t*>(Text.data()),
                  static_cast<int64_t>(Text.size()));
  PrimitiveScriptsAdded = false;
  PageControl1Change();
}

// The primitive page's presets list, read from the per-user "primitives.bin" at creation and
// written back at destruction when it changed, and the options "Show face as script ..." /
// "Save face as script ...".

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/data_paths.h"
#include "app/primitive_box_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "common/model_text.h"
#include "common/ui/rotation_edit_frame.h"
#include "engine/binary_stream.h"
#include "meshedit/mesh_edit.h"
#include "primitives/script_bridge.h"
#include "primitives/ui/primitive_page.h"
#include "primitives/ui/primitive_presets_panel.h"
#include "primitives/vexmo_elements.h"

namespace {

// The parameter table names the text primitive differently from the type list.
std::string PresetTableName(int32_t Type) {
  if (Type == static_cast<int32_t>(TPrimType::Text)) return "Text ( depend on your videocard )";
  return std::string(PrimitiveTypeName(Type));
}

}  // namespace

// The primitive page as the presets list sees it: the type list, the box and its rotation.
class TForm1::TPagePresetTarget final : public QObject, public TPresetTarget {
 public:
  TPagePresetTarget(TForm1& Window, QObject* Parent) : QObject(Parent), W(Window) {}

  int32_t PresetSourceType() const override {
    const int32_t Type = W.ComboBox7->currentIndex();
    return W.PrimitivePage && Type >= 0 && Type < PrimitiveTypeCount ? Type : -1;
  }

  void ReadPreset(TPrimOptions& Preset) const override {
    Preset.Primitive = PresetTableName(PresetSourceType());
    if (!W.PrimitivePage) return;
    const TPrimitiveBox Box = W.PrimitivePage->Box();
    Preset.Position = Box.Position;
    Preset.Scale = Box.Scale;
    for (std::size_t K = 0; K < 3; ++K)
      Preset.Rotation[K] =
          static_cast<float>(W.PrimitivePage->RotateFrame11->ScrollBars[K]->value());
  }

  int32_t TypeOfTableName(const std::string& Name) const override {
    for (int32_t Type = 0; Type < PrimitiveTypeCount; ++Type)
      if (PresetTableName(Type) == Name) return Type;
    return -1;
  }

  void RunPreset(int32_t Type, const TPrimOptions& Preset) override {
    W.ComboBox7->setCurrentIndex(Type);
    if (!W.PrimitivePage) return;
    TPrimitiveBox Box = W.PrimitivePage->Box();
    Box.Position = Preset.Position;
    Box.Scale = Preset.Scale;
    W.PrimitivePage->SetBox(
        Box, static_cast<uint8_t>(TBoxChange::Position) | static_cast<uint8_t>(TBoxChange::Scale));
    TAffineVector Angles;
    for (std::size_t K = 0; K < 3; ++K) Angles[K] = std::round(Preset.Rotation[K]);
    W.PrimitivePage->RotateFrame11->SetAnglesDegrees(Angles);
    W.ShowPrimitiveBox();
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
  // The page's options menu when it has one, else the page's own context menu.
  if (auto* Options = findChild<QMenu*>(QStringLiteral("PopupMenu4"))) {
    Options->addActions({faceasscript1, Savefaceasscript1});
  } else {
    TabSheet3->setContextMenuPolicy(Qt::ActionsContextMenu);
    TabSheet3->addActions({faceasscript1, Savefaceasscript1});
  }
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

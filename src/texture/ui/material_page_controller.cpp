#include "texture/ui/material_page_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shell_settings.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/window_services.h"
#include "engine/picture_files.h"
#include "meshedit/command_runner.h"
#include "meshedit/point_editors.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "texture/material_page_view.h"
#include "texture/texture_files.h"
#include "texture/tx_edit.h"
#include "texture/tx_image_host.h"
#include "texture/ui/material_options_frame.h"
#include "texture/ui/material_page.h"
#include "vxmfile/material_library_file.h"

namespace {

const QString MaterialPagePictureFilter = QStringLiteral(
    "Pictures (*.bmp *.jpg *.jpeg *.png *.tga *.tif *.tiff *.webp *.gif *.pcx *.sgi *.rgb "
    "*.rgba *.bw);;All files (*)");
const QString MaterialPageSavePictureFilter = QStringLiteral(
    "BitMap files (*.bmp);;JPEG files (*.jpg);;PNG files (*.png);;Targa files (*.tga)");
const QString MaterialLibraryFilter =
    QStringLiteral("Material library files (*.mlb);;All files (*)");

// ".bmp" of "BitMap files (*.bmp)"; empty when the entry names no single extension.
std::string SaveFilterEntryExtension(const QString& Entry) {
  const qsizetype Star = Entry.indexOf(QStringLiteral("(*"));
  const qsizetype End = Entry.indexOf(QLatin1Char(')'), Star);
  if (Star < 0 || End < 0) return {};
  const QString Ext = Entry.mid(Star + 2, End - Star - 2);
  return Ext.contains(QLatin1Char(' ')) ? std::string() : Ext.toLower().toStdString();
}

// The material page as the texture editor sees it: the page's widgets, the window's dialogs
// (which tests answer), the clipboard and the material library file.
class TWindowMaterialPage final : public TMaterialPageView {
 public:
  TWindowMaterialPage(TWindowServices& Services, QWidget* Sheet, TMaterialPage& Page,
                      TTxEdit& TxEdit)
      : S(Services), Sheet(Sheet), P(Page), E(TxEdit) {}

  void SetMaterialItems(const std::vector<std::string>& Names) override {
    P.SetMaterialItems(Names);
  }
  std::vector<std::string> MaterialItems() const override { return P.MaterialItems(); }
  int32_t MaterialItemIndex() const override { return P.MaterialItemIndex(); }
  void SetMaterialItemIndex(int32_t Index) override { P.SetMaterialItemIndex(Index); }
  bool MaterialViewShown() const override { return Sheet && Sheet->isVisible(); }
  void LoadMaterialEditors(TGLMaterialLibrary& Library, int32_t ListIndex,
                           TGLLibMaterial& Material) override {
    P.LoadMaterialEditors(Library, ListIndex, Material);
  }
  void ShowNoMaterial() override { P.ShowNoMaterial(); }
  void ShowTexturePreview(const QImage& Picture, bool Visible, const std::string& Hint) override {
    P.ShowTexturePreview(Picture, Visible, Hint);
  }

  bool AskOpenPicture(std::string& FileName) override {
    const QString Name =
        S.Dialogs().AskOpenFileName(S.Window(), false, QString(), MaterialPagePictureFilter);
    FileName = Name.toStdString();
    return !Name.isEmpty();
  }
  std::string SavePictureFilterExtension() const override { return FSaveFilterExt; }
  bool AskSavePicture(std::string& FileName, std::string& FilterExtension) override {
    QString Selected;
    const QString Name = S.Dialogs().AskSaveFileName(S.Window(), QString::fromStdString(FileName),
                                                     MaterialPageSavePictureFilter, Selected);
    if (Name.isEmpty()) return false;
    FileName = Name.toStdString();
    FilterExtension = SaveFilterEntryExtension(Selected);
    if (!FilterExtension.empty()) FSaveFilterExt = FilterExtension;
    return true;
  }
  bool AskOpenLibrary(std::string& FileName) override {
    const QString Name =
        S.Dialogs().AskOpenFileName(S.Window(), false, QString(), MaterialLibraryFilter);
    FileName = Name.toStdString();
    return !Name.isEmpty();
  }
  bool AskSaveLibrary(std::string& FileName) override {
    QString Selected;
    const QString Name = S.Dialogs().AskSaveFileName(S.Window(), QStringLiteral("materials.mlb"),
                                                     MaterialLibraryFilter, Selected);
    FileName = Name.toStdString();
    return !Name.isEmpty();
  }
  bool ChooseFolder(std::string& Folder) override {
    const QString Name = QFileDialog::getExistingDirectory(
        S.Window(), QStringLiteral("Choose folder"), QString::fromStdString(Folder));
    if (Name.isEmpty()) return false;
    Folder = Name.toStdString();
    return true;
  }
  void ShowMessage(const std::string& Text) override {
    S.Dialogs().ShowMessage(S.Window(), QString::fromStdString(Text));
  }

  bool LoadMaterialLibrary(const std::string& FileName, std::string& Error) override {
    try {
      LoadMaterialLibraryFile(FileName, S.Document().GLMaterialLibrary);
      return true;
    } catch (const EStreamError& Ex) {
      Error = Ex.what();
      return false;
    }
  }
  bool SaveMaterialLibrary(const std::string& FileName, std::string& Error) override {
    // The texture files the model's materials were read from or saved to.
    const TTxImageHost& Host = E.ImageHost();
    try {
      SaveMaterialLibraryFile(
          FileName, S.Document().GLMaterialLibrary,
          [&Host](const std::string& M) { return Host.RecordedTextureFileName(M); });
      return true;
    } catch (const EStreamError& Ex) {
      Error = Ex.what();
      return false;
    }
  }

  bool ClipboardImage(QImage& Image) override {
    const QMimeData* Data = QApplication::clipboard()->mimeData();
    if (Data == nullptr || !Data->hasImage()) return false;
    Image = qvariant_cast<QImage>(Data->imageData());
    return !Image.isNull();
  }
  void SetClipboardImage(const QImage& Image) override {
    QApplication::clipboard()->setImage(Image);
  }

 private:
  TWindowServices& S;
  QWidget* Sheet;
  TMaterialPage& P;
  TTxEdit& E;
  std::string FSaveFilterExt = ".bmp";
};

}  // namespace

TMaterialPageController::TMaterialPageController(TWindowServices& Services, QWidget* TabSheet2,
                                                 QTabWidget* PageControl1, TTxEdit& TxEdit,
                                                 const std::string& ProgramFolder)
    : Services_(Services), TabSheet2(TabSheet2), TxEdit1(TxEdit) {
  InstallMaterialPage(PageControl1, ProgramFolder);
}

TMaterialPageController::~TMaterialPageController() = default;

void TMaterialPageController::InstallMaterialPage(QTabWidget* PageControl1,
                                                  const std::string& ProgramFolder) {
  BoundImageDecoding();
  // The page is taller than a small window: it scrolls instead of squeezing its editors.
  auto* Scroll = new QScrollArea(TabSheet2);
  Scroll->setWidgetResizable(true);
  Scroll->setFrameShape(QFrame::NoFrame);
  MaterialPage1 = new TMaterialPage;
  MaterialPage1->setObjectName(QStringLiteral("MaterialPage1"));
  Scroll->setWidget(MaterialPage1);
  if (TabSheet2->layout() == nullptr) new QVBoxLayout(TabSheet2);
  TabSheet2->layout()->setContentsMargins(2, 2, 2, 2);
  TabSheet2->layout()->addWidget(Scroll);
  MaterialPageView_ =
      std::make_unique<TWindowMaterialPage>(Services_, TabSheet2, *MaterialPage1, TxEdit1);
  TTxEdit& E = TxEdit1;
  E.SetMaterialPage(MaterialPageView_.get());
  E.SetJpegQuality(&Services_.Settings().JPEGQualityRange);
  E.SetProgramFolder(ProgramFolder);
  // A model whose texture files are missing still loads and shows the placeholder.
  Services_.Document().GLMaterialLibrary.OnTextureMissed =
      [](TGLMaterialLibrary&, const std::string& Name, QImage& Picture) {
        ReplaceMissedTexture(Name, &Picture);
      };

  TMaterialPage* P = MaterialPage1;
  auto Command = [this](QToolButton* Button, auto Body) {
    connect(Button, &QToolButton::clicked, this, [this, Body] { Services_.Runner().Run(Body); });
  };
  Command(P->ToolButton46, [this] { TxEdit1.UpdateMaterials(); });
  Command(P->ToolButton48, [this] { TxEdit1.AddMaterial(); });
  Command(P->ToolButton131, [this] { TxEdit1.CloneMaterial(); });
  Command(P->ToolButton47, [this] { TxEdit1.DeleteMaterialCommand(); });
  connect(P->ToolButton68, &QToolButton::clicked, this, [this] { ToolButton68Click(); });
  Command(P->ToolButton49, [this] { TxEdit1.LoadTextureForMaterial(); });
  Command(P->ToolButton114, [this] { TxEdit1.SaveTextures(); });
  Command(P->ToolButton132, [this] { TxEdit1.CopyTextureToClipboard(); });
  Command(P->ToolButton133, [this] { TxEdit1.PasteTextureFromClipboard(); });
  connect(P, &TMaterialPage::MaterialClicked, this,
          [this] { Services_.Runner().Run([this] { TxEdit1.SelectMaterialFromList(); }); });
  connect(P, &TMaterialPage::ColoursChanged, this, [this] { ChangeColorsA(); });
  connect(P->MatOpt1, &TFMatOpt::OnChange, this, [this] { ChangeMatOptA(); });
  connect(P->MatOpt1, &TFMatOpt::RequestRebuild, this,
          [this](bool Current, bool Passive, bool Now) {
            Services_.RequestRebuild(Current, Passive, Now);
          });
  // The list and the texture preview follow the library: after a load, a new document, any
  // materials change (a texture undo among them), and whenever the page is shown.
  connect(&Services_.Document(), &TDocument::Changed, this, [this](TChanges Changes) {
    // An opened or new model: the material chosen before belonged to the model that went, even
    // when the new one has a material of that name. The editors show none until one is chosen.
    if (Changes.testFlag(TChange::ModelAnew)) MaterialPage1->SetMaterialItemIndex(-1);
    if (Changes & (TChanges(TChange::Materials) | TChange::FaceGroups | TChange::Meshes |
                   TChange::ModelAnew)) {
      TxEdit1.UpdateMaterials();
      TxEdit1.RefreshTexturePreview();
      // An undo or a redo of a material edit: the editors show the material as it is now, or
      // none when it took the chosen material away. (While the user types, the editors already
      // show it.)
      if (!FEditing) TxEdit1.ShowSelectedMaterialSettings();
    }
  });
  // An editing gesture on the page is the typing in one field: the focus leaving it ends it.
  connect(qApp, &QApplication::focusChanged, this, [this] { Gesture_.End(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this, PageControl1](int) {
    if (PageControl1->currentWidget() == TabSheet2) TxEdit1.UpdateMaterials();
  });
  E.UpdateMaterials();
}

void TMaterialPageController::ToolButton68Click() {
  Services_.Runner().Run([this] { TxEdit1.RenameMaterial(MaterialPage1->MaterialItemIndex()); });
}

bool TMaterialPageController::isMaterialSelected() const {
  return TxEdit1.IsMaterialSelected();
}

void TMaterialPageController::ChangeColorsA() {
  if (!TxEdit1.MatEditorsActive()) return;
  if ((isMaterialSelected() ? TxEdit1.SelectedMaterial() : nullptr) == nullptr) {
    Services_.Host().Beep();
    return;
  }
  EditSelectedMaterial(kColourEditors,
                       [this](TGLLibMaterial& M) { MaterialPage1->StoreColours(M); });
}

void TMaterialPageController::ChangeMatOptA() {
  if (!TxEdit1.MatEditorsActive() || !isMaterialSelected()) return;
  TGLMaterialLibrary* Library = &Services_.Document().GLMaterialLibrary;
  EditSelectedMaterial(kOptionsFrame, [this, Library](TGLLibMaterial& M) {
    MaterialPage1->MatOpt1->SetDataToMaterial(M, Library);
  });
}

void TMaterialPageController::EditSelectedMaterial(
    int32_t Editor, const std::function<void(TGLLibMaterial&)>& Edit) {
  TGLLibMaterial* M = TxEdit1.SelectedMaterial();
  if (M == nullptr) return;
  TDocument& Doc = Services_.Document();
  const int32_t Index = Doc.GLMaterialLibrary.IndexOf(M);
  FEditing = true;
  Services_.Runner().Run([&] {
    // Tried on a copy first: a value typed as it was changes nothing and adds no undo point.
    TGLLibMaterial Tried = KeptMaterial(*M);
    Edit(Tried);
    if (SameMaterialSettings(Tried, *M)) return;
    const bool Stored = !SameSavedMaterial(Tried, *M);
    Gesture_.BeforeChange(Doc, {Index, Editor, 0});
    Doc.BeforeMaterialChange();
    Edit(*M);
    Doc.AfterMaterialChange();
    // The texture's offset and scale are not kept by the model file: the view changes, the
    // model as a save writes it does not.
    Doc.Mark(Stored ? TChange::Materials : TChange::Display);
  });
  FEditing = false;
}

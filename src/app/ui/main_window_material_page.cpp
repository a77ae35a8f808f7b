// The "material" page: the materials list, the colour editors and the options frame, and the
// window's side of the material commands (dialogs, clipboard, the page's controls).

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QToolButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/file_dispatch.h"
#include "app/ui/main_window.h"
#include "texture/material_file_names.h"
#include "texture/texture_files.h"
#include "texture/tx_edit.h"
#include "texture/ui/material_options_frame.h"
#include "texture/ui/material_page.h"
#include "vxmfile/material_library_file.h"

namespace {

const QString PictureFilter = QStringLiteral(
    "Pictures (*.bmp *.jpg *.jpeg *.png *.tga *.tif *.tiff *.webp *.gif *.pcx *.sgi *.rgb "
    "*.rgba *.bw);;All files (*)");
const QString SavePictureFilter = QStringLiteral(
    "BitMap files (*.bmp);;JPEG files (*.jpg);;PNG files (*.png);;Targa files (*.tga)");
const QString LibraryFilter = QStringLiteral("Material library files (*.mlb);;All files (*)");

// ".bmp" of "BitMap files (*.bmp)"; empty when the entry names no single extension.
std::string FilterExtension(const QString& Entry) {
  const qsizetype Star = Entry.indexOf(QStringLiteral("(*"));
  const qsizetype End = Entry.indexOf(QLatin1Char(')'), Star);
  if (Star < 0 || End < 0) return {};
  const QString Ext = Entry.mid(Star + 2, End - Star - 2);
  return Ext.contains(QLatin1Char(' ')) ? std::string() : Ext.toLower().toStdString();
}

// The material page as the controller sees it: the page's widgets, the window's dialogs (which
// tests answer), the clipboard and the material library file.
class TWindowMaterialPage final : public TMaterialPageView {
 public:
  TWindowMaterialPage(TForm1& Form, TMaterialPage& Page, IShellDialogs& Dialogs)
      : F(Form), P(Page), D(Dialogs) {}

  void SetMaterialItems(const std::vector<std::string>& Names) override {
    P.SetMaterialItems(Names);
  }
  std::vector<std::string> MaterialItems() const override { return P.MaterialItems(); }
  int32_t MaterialItemIndex() const override { return P.MaterialItemIndex(); }
  void SetMaterialItemIndex(int32_t Index) override { P.SetMaterialItemIndex(Index); }
  bool MaterialViewShown() const override { return F.TabSheet2 && F.TabSheet2->isVisible(); }
  void LoadMaterialEditors(TGLMaterialLibrary& Library, int32_t ListIndex,
                           TGLLibMaterial& Material) override {
    P.LoadMaterialEditors(Library, ListIndex, Material);
  }
  void ShowTexturePreview(const QImage& Picture, bool Visible, const std::string& Hint) override {
    P.ShowTexturePreview(Picture, Visible, Hint);
  }

  bool AskOpenPicture(std::string& FileName) override {
    const QString Name = D.AskOpenFileName(&F, false, QString(), PictureFilter);
    FileName = Name.toStdString();
    return !Name.isEmpty();
  }
  std::string SavePictureFilterExtension() const override { return FSaveFilterExt; }
  bool AskSavePicture(std::string& FileName, std::string& FilterExtension) override {
    QString Selected;
    const QString Name =
        D.AskSaveFileName(&F, QString::fromStdString(FileName), SavePictureFilter, Selected);
    if (Name.isEmpty()) return false;
    FileName = Name.toStdString();
    FilterExtension = ::FilterExtension(Selected);
    if (!FilterExtension.empty()) FSaveFilterExt = FilterExtension;
    return true;
  }
  bool AskOpenLibrary(std::string& FileName) override {
    const QString Name = D.AskOpenFileName(&F, false, QString(), LibraryFilter);
    FileName = Name.toStdString();
    return !Name.isEmpty();
  }
  bool AskSaveLibrary(std::string& FileName) override {
    QString Selected;
    const QString Name =
        D.AskSaveFileName(&F, QStringLiteral("materials.mlb"), LibraryFilter, Selected);
    FileName = Name.toStdString();
    return !Name.isEmpty();
  }
  bool ChooseFolder(std::string& Folder) override {
    const QString Name = QFileDialog::getExistingDirectory(&F, QStringLiteral("Choose folder"),
                                                           QString::fromStdString(Folder));
    if (Name.isEmpty()) return false;
    Folder = Name.toStdString();
    return true;
  }
  void ShowMessage(const std::string& Text) override {
    D.ShowMessage(&F, QString::fromStdString(Text));
  }

  bool LoadMaterialLibrary(const std::string& FileName, std::string& Error) override {
    try {
      LoadMaterialLibraryFile(FileName, F.Doc->GLMaterialLibrary);
      return true;
    } catch (const EStreamError& E) {
      Error = E.what();
      return false;
    }
  }
  bool SaveMaterialLibrary(const std::string& FileName, std::string& Error) override {
    TMatFileNames* Names = F.Files ? F.Files->TextureNames : nullptr;
    try {
      SaveMaterialLibraryFile(FileName, F.Doc->GLMaterialLibrary, [Names](const std::string& M) {
        return Names ? Names->GetFileName(M) : std::string();
      });
      return true;
    } catch (const EStreamError& E) {
      Error = E.what();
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
  TForm1& F;
  TMaterialPage& P;
  IShellDialogs& D;
  std::string FSaveFilterExt = ".bmp";
};

}  // namespace

void TForm1::InstallMaterialPage() {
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
  MaterialPageView_ = std::make_unique<TWindowMaterialPage>(*this, *MaterialPage1, *Dialogs_);
  TTxEdit& E = *TxEdit1;
  E.SetMaterialPage(MaterialPageView_.get());
  E.SetJpegQuality(&Settings.JPEGQualityRange);
  E.SetProgramFolder(ProgramFolder.toStdString());
  // A model whose texture files are missing still loads and shows the placeholder.
  Doc->GLMaterialLibrary.OnTextureMissed = [](TGLMaterialLibrary&, const std::string& Name,
                                              QImage& Picture) {
    ReplaceMissedTexture(Name, &Picture);
  };

  TMaterialPage* P = MaterialPage1;
  auto Command = [this](QToolButton* Button, auto Body) {
    connect(Button, &QToolButton::clicked, this, [this, Body] { Runner->Run(Body); });
  };
  Command(P->ToolButton46, [this] { TxEdit1->UpdateMaterials(); });
  Command(P->ToolButton48, [this] { TxEdit1->AddMaterial(); });
  Command(P->ToolButton131, [this] { TxEdit1->CloneMaterial(); });
  Command(P->ToolButton47, [this] { TxEdit1->DeleteMaterialCommand(); });
  Command(P->ToolButton68, [this] { TxEdit1->RenameMaterial(MaterialPage1->MaterialItemIndex()); });
  Command(P->ToolButton49, [this] { TxEdit1->LoadTextureForMaterial(); });
  Command(P->ToolButton114, [this] { TxEdit1->SaveTextures(); });
  Command(P->ToolButton132, [this] { TxEdit1->CopyTextureToClipboard(); });
  Command(P->ToolButton133, [this] { TxEdit1->PasteTextureFromClipboard(); });
  connect(P, &TMaterialPage::MaterialClicked, this,
          [this] { Runner->Run([this] { TxEdit1->SelectMaterialFromList(); }); });
  connect(P, &TMaterialPage::ColoursChanged, this, [this] { ChangeColorsA(); });
  connect(P->MatOpt1, &TFMatOpt::OnChange, this, [this] { ChangeMatOptA(); });
  connect(P->MatOpt1, &TFMatOpt::RequestRebuild, this,
          [this](bool Current, bool Passive, bool Now) { RequestRebuild(Current, Passive, Now); });
  // The list and the texture preview follow the library: after a load, a new document, any
  // materials change (a texture undo among them), and whenever the page is shown.
  connect(Doc.get(), &TDocument::Changed, this, [this](TChanges Changes) {
    if (Changes & (TChanges(TChange::Materials) | TChange::FaceGroups | TChange::Meshes)) {
      TxEdit1->UpdateMaterials();
      TxEdit1->RefreshTexturePreview();
    }
  });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
    if (PageControl1->currentWidget() == TabSheet2) TxEdit1->UpdateMaterials();
  });
  E.UpdateMaterials();
}

bool TForm1::isMaterialSelected() const {
  return TxEdit1 && TxEdit1->IsMaterialSelected();
}

void TForm1::ChangeColorsA() {
  if (!TxEdit1 || !TxEdit1->MatEditorsActive()) return;
  TGLLibMaterial* M = isMaterialSelected() ? TxEdit1->SelectedMaterial() : nullptr;
  if (M == nullptr) {
    Beep();
    return;
  }
  MaterialPage1->StoreColours(*M);
  Doc->Mark(TChange::Materials);
}

void TForm1::ChangeMatOptA() {
  if (!TxEdit1 || !TxEdit1->MatEditorsActive() || !isMaterialSelected()) return;
  TGLLibMaterial* M = TxEdit1->SelectedMaterial();
  if (M == nullptr) return;
  MaterialPage1->MatOpt1->SetDataToMaterial(*M, &Doc->GLMaterialLibrary);
  Doc->Mark(TChange::Materials);
}

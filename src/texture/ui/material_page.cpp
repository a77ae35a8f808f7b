/*
 * Lays out the material page from top to bottom: two rows of buttons, the materials list, the
 * texture preview, a tab for each colour and the options frame. The page holds no material of its
 * own; LoadMaterialEditors copies one into the editors, and StoreColours copies the colours back
 * when asked. User actions on the list and the colour editors leave as signals, while changes the
 * program makes to the list are kept silent. The page starts with its editors empty and disabled,
 * and LoadMaterialEditors is what enables them.
 */
#include "texture/ui/material_page.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/color_editor_frame.h"
#include "common/ui/tool_bar_buttons.h"
#include "engine/material_library.h"
#include "texture/ui/material_options_frame.h"

namespace {

// The button is only created and placed here; its click is connected by the page's controller,
// which reaches it through the public member.
QToolButton* NewButton(QToolBar* Bar, const char* Name, const char* Caption, const char* Hint) {
  auto* B = new QToolButton(Bar);
  B->setObjectName(QLatin1String(Name));
  B->setText(QLatin1String(Caption));
  B->setToolTip(QLatin1String(Hint));
  AddToolBarButton(Bar, B);
  return B;
}

}  // namespace

TMaterialPage::TMaterialPage(QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  ToolBar5 = new QToolBar(this);
  ToolBar5->setObjectName(QStringLiteral("ToolBar5"));
  ToolButton46 = NewButton(ToolBar5, "ToolButton46", "Update", "Update material list");
  ToolButton48 = NewButton(ToolBar5, "ToolButton48", "New", "Create a new material");
  ToolButton131 = NewButton(ToolBar5, "ToolButton131", "Clone", "Clone");
  ToolButton47 = NewButton(ToolBar5, "ToolButton47", "Delete",
                           "Delete material (Shift: texture only, Ctrl: unused materials)");
  ToolButton68 = NewButton(ToolBar5, "ToolButton68", "Rename", "Rename ...");
  Layout->addWidget(ToolBar5);
  // The texture's commands in a row of their own: in one row the last of them would not fit
  // the panel's width.
  ToolBar5Texture = new QToolBar(this);
  ToolBar5Texture->setObjectName(QStringLiteral("ToolBar5Texture"));
  ToolButton49 = NewButton(ToolBar5Texture, "ToolButton49", "Load",
                           "Load texture ... (Shift: Load material library ...)");
  ToolButton114 = NewButton(ToolBar5Texture, "ToolButton114", "Save",
                            "Save as ... (Shift: Save material library as ..., Ctrl: Save all "
                            "materials ...)");
  ToolButton132 = NewButton(ToolBar5Texture, "ToolButton132", "Copy", "Copy texture to clipboard");
  ToolButton133 =
      NewButton(ToolBar5Texture, "ToolButton133", "Paste", "Paste texture from clipboard");
  Layout->addWidget(ToolBar5Texture);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setMinimumHeight(100);
  // The stretch of 1 gives the list the spare height of the page.
  Layout->addWidget(ListBox1, 1);
  // Needed beside the row signal below: a click on the row that is already current changes no row
  // but should still choose the material.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { emit MaterialClicked(); });
  // Covers moving through the list with the keys. The focus test leaves out row changes made while
  // the user is elsewhere. A click on another row can send MaterialClicked twice, once from each
  // connection, so its receiver has to bear a repeat.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (Row >= 0 && ListBox1->hasFocus()) emit MaterialClicked();
  });

  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setFixedHeight(96);
  Image2->setAlignment(Qt::AlignCenter);
  Layout->addWidget(Image2);

  ColourTabs = new QTabWidget(this);
  ColourTabs->setObjectName(QStringLiteral("PageControl4"));
  // The three arrays run parallel to ColourEditors: index 2, for example, is TabSheet13,
  // "Emission" and RColorEdEmis. LoadMaterialEditors and StoreColours list the colours in the same
  // order, so a change to one place has to be made in all.
  const char* Sheets[] = {"TabSheet7", "TabSheet8", "TabSheet13", "TabSheet14", "TabSheet15"};
  const char* Captions[] = {"Ambient", "Diffuse", "Emission", "Specular", "Env"};
  const char* Names[] = {"RColorEdAmbi", "RColorEdDifu", "RColorEdEmis", "RColorEdSpec",
                         "RColorEdEnvc"};
  for (size_t i = 0; i < ColourEditors.size(); ++i) {
    auto* Sheet = new QWidget(ColourTabs);
    Sheet->setObjectName(QLatin1String(Sheets[i]));
    auto* SheetLayout = new QVBoxLayout(Sheet);
    SheetLayout->setContentsMargins(0, 0, 0, 0);
    ColourEditors[i] = new TRColorEditor(Sheet);
    ColourEditors[i]->setObjectName(QLatin1String(Names[i]));
    ColourEditors[i]->setMinimumSize(289, 95);
    SheetLayout->addWidget(ColourEditors[i]);
    ColourTabs->addTab(Sheet, QLatin1String(Captions[i]));
    connect(ColourEditors[i], &TRColorEditor::OnChange, this, [this] { emit ColoursChanged(); });
  }
  Layout->addWidget(ColourTabs);

  Panel10 = new QWidget(this);
  Panel10->setObjectName(QStringLiteral("Panel10"));
  auto* PanelLayout = new QVBoxLayout(Panel10);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  MatOpt1 = new TFMatOpt(Panel10);
  MatOpt1->setObjectName(QStringLiteral("MatOpt1"));
  PanelLayout->addWidget(MatOpt1);
  Layout->addWidget(Panel10);
  // Comes last because it uses the colour editors and MatOpt1, which have to exist by then.
  ShowNoMaterial();
}

// Replaces the whole list and leaves no row chosen, without a signal. The editors are not touched,
// so a caller that wants to keep the choice sets it again with SetMaterialItemIndex.
void TMaterialPage::SetMaterialItems(const std::vector<std::string>& Names) {
  const QSignalBlocker Block(ListBox1);
  ListBox1->clear();
  for (const std::string& N : Names) ListBox1->addItem(QString::fromStdString(N));
  ListBox1->setCurrentRow(-1);
}

std::vector<std::string> TMaterialPage::MaterialItems() const {
  std::vector<std::string> Out;
  Out.reserve(static_cast<size_t>(ListBox1->count()));
  for (int i = 0; i < ListBox1->count(); ++i)
    Out.push_back(ListBox1->item(i)->text().toStdString());
  return Out;
}

// Gives -1 when no row is current, as after SetMaterialItems.
int32_t TMaterialPage::MaterialItemIndex() const {
  return ListBox1->currentRow();
}

void TMaterialPage::SetMaterialItemIndex(int32_t Index) {
  // With the list's signals blocked, choosing a row from code sends no MaterialClicked. For an
  // index of 0 or more the editors therefore keep what they show until LoadMaterialEditors is
  // called.
  const QSignalBlocker Block(ListBox1);
  ListBox1->setCurrentRow(Index);
  if (Index < 0) ShowNoMaterial();
}

void TMaterialPage::ShowNoMaterial() {
  for (TRColorEditor* Editor : ColourEditors) {
    Editor->ShowNoColor();
    Editor->setEnabled(false);
  }
  MatOpt1->ShowNoMaterial();
  MatOpt1->setEnabled(false);
}

// ListIndex is a position in Library.Materials(), because the names are collected in that order
// and the options frame leaves out the one at this position.
void TMaterialPage::LoadMaterialEditors(TGLMaterialLibrary& Library, int32_t ListIndex,
                                        TGLLibMaterial& Material) {
  for (TRColorEditor* Editor : ColourEditors) Editor->setEnabled(true);
  MatOpt1->setEnabled(true);
  const TGLFaceProperties& F = Material.FrontProperties;
  const TVector* Colours[] = {&F.Ambient, &F.Diffuse, &F.Emission, &F.Specular,
                              &Material.Texture.EnvColor};
  for (size_t i = 0; i < ColourEditors.size(); ++i) ColourEditors[i]->SetColorVector(*Colours[i]);
  std::vector<std::string> Names;
  for (const auto& M : Library.Materials()) Names.push_back(M->Name);
  // Has to come before the name lists: FillMaterialNameLists looks up the names held by the frame
  // and empties those it cannot find, so in the other order it would check the names of the
  // material shown before.
  MatOpt1->GetDataFromMaterial(Material);
  MatOpt1->FillMaterialNameLists(Names, ListIndex);
}

// The counterpart of the colour part of LoadMaterialEditors. All five colours are written,
// whichever editor changed.
void TMaterialPage::StoreColours(TGLLibMaterial& Material) const {
  TGLFaceProperties& F = Material.FrontProperties;
  TVector* Colours[] = {&F.Ambient, &F.Diffuse, &F.Emission, &F.Specular,
                        &Material.Texture.EnvColor};
  for (size_t i = 0; i < ColourEditors.size(); ++i) ColourEditors[i]->GetColorVector(*Colours[i]);
}

void TMaterialPage::ShowTexturePreview(const QImage& Picture, bool Visible,
                                       const std::string& Hint) {
  // A null picture removes the one shown before; whether the label is visible is decided
  // separately by Visible. Otherwise the picture is fitted into the label with its proportions
  // kept: at a label size of 300 by 96, one of 512 by 256 becomes 192 by 96, and a smaller one of
  // 16 by 16 is enlarged to 96 by 96.
  if (Picture.isNull())
    Image2->clear();
  else
    // Scaled before it becomes a pixmap: a paint stroke shows here at every move.
    Image2->setPixmap(QPixmap::fromImage(Picture.scaled(
        Image2->width(), Image2->height(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  Image2->setVisible(Visible);
  Image2->setToolTip(QString::fromStdString(Hint));
}

#pragma once

// The "material" page: the tool bars ToolBar5 and ToolBar5Texture, the materials list ListBox1,
// the texture preview Image2, the five colour editors (ambient, diffuse, emission, specular and
// the texture's environment colour) and the material options frame MatOpt1 on Panel10. The page
// shows what the texture controller gives it; its buttons and editors report through signals, which
// the main window connects to the controller.

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class TFMatOpt;
class TGLLibMaterial;
class TGLMaterialLibrary;
class TRColorEditor;

class TMaterialPage : public QWidget {
  Q_OBJECT
 public:
  explicit TMaterialPage(QWidget* Parent = nullptr);

  void SetMaterialItems(const std::vector<std::string>& Names);
  std::vector<std::string> MaterialItems() const;
  int32_t MaterialItemIndex() const;
  // -1 chooses no material: the editors then show none (ShowNoMaterial).
  void SetMaterialItemIndex(int32_t Index);
  // The colour editors and the options frame take the material, and input again.
  void LoadMaterialEditors(TGLMaterialLibrary& Library, int32_t ListIndex,
                           TGLLibMaterial& Material);
  // With no material chosen the colour editors and the options frame are emptied and
  // disabled: no value of a material shown before stays there, and nothing typed or turned
  // there reaches a material.
  void ShowNoMaterial();
  // The editors' colours into the material: front ambient, diffuse, emission, specular and the
  // texture's environment colour.
  void StoreColours(TGLLibMaterial& Material) const;
  void ShowTexturePreview(const QImage& Picture, bool Visible, const std::string& Hint);

  QToolBar* ToolBar5;
  // Load, save, copy and paste of the material's texture, and the drawing colours.
  QToolBar* ToolBar5Texture;
  QToolButton *ToolButton46, *ToolButton48, *ToolButton131, *ToolButton47, *ToolButton68,
      *ToolButton49, *ToolButton114, *ToolButton132, *ToolButton133;
  QListWidget* ListBox1;
  QLabel* Image2;
  QTabWidget* ColourTabs;
  // RColorEdAmbi, RColorEdDifu, RColorEdEmis, RColorEdSpec, RColorEdEnvc.
  std::array<TRColorEditor*, 5> ColourEditors;
  QWidget* Panel10;
  TFMatOpt* MatOpt1;

 signals:
  void MaterialClicked();
  void ColoursChanged();
};

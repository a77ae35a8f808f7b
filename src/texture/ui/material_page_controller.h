#pragma once

// The "material" page's controller: the materials list, the colour editors and the options
// frame on the material sheet, and the window's side of the texture editor's material commands
// (the dialogs, the clipboard, the material library file, the page's controls).

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "meshedit/point_editors.h"

class QTabWidget;
class QWidget;
class TGLLibMaterial;
class TMaterialPage;
class TMaterialPageView;
class TTxEdit;
class TWindowServices;

class TMaterialPageController final : public QObject {
 public:
  // Puts the page on the sheet TabSheet2 of the page control PageControl1 and gives it to the
  // texture editor TxEdit, which saves pictures with the settings' JPEG quality and looks for
  // its placeholder picture in ProgramFolder.
  TMaterialPageController(TWindowServices& Services, QWidget* TabSheet2, QTabWidget* PageControl1,
                          TTxEdit& TxEdit, const std::string& ProgramFolder);
  ~TMaterialPageController() override;
  TMaterialPageController(const TMaterialPageController&) = delete;
  TMaterialPageController& operator=(const TMaterialPageController&) = delete;

  TMaterialPage* MaterialPage1 = nullptr;
  bool isMaterialSelected() const;
  // "Rename" of the selected material (also F2 on the list).
  void ToolButton68Click();

 private:
  void InstallMaterialPage(QTabWidget* PageControl1, const std::string& ProgramFolder);
  // The colour editors and the options frame write into the selected material.
  void ChangeColorsA();
  void ChangeMatOptA();
  // Edit changes the selected material as a command of the page: one undo step per editing
  // gesture of Editor, nothing when it changes no setting.
  void EditSelectedMaterial(int32_t Editor, const std::function<void(TGLLibMaterial&)>& Edit);
  static constexpr int32_t kColourEditors = 0;
  static constexpr int32_t kOptionsFrame = 1;

  TWindowServices& Services_;
  QWidget* TabSheet2 = nullptr;
  TTxEdit& TxEdit1;
  // What the texture editor asks of the page (material_page_controller.cpp).
  std::unique_ptr<TMaterialPageView> MaterialPageView_;
  TEditGesture Gesture_{"Edit material"};
  // The page's own edit is being served: the editors already show it.
  bool FEditing = false;
};

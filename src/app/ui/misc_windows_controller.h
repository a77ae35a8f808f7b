#pragma once

// The main window's smaller windows and services: the texture paths window (Options > "Texture
// paths ..."), the Help menu's About box, the drop-down buttons that open their menu when the
// pointer rests on them, and the hint line of the status bar.

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class TFAbout;
class TWindowServices;

class TMiscWindowsController : public QObject {
  Q_OBJECT
 public:
  // Options1 gets "Texture paths ...", MenuBar the Help menu with "About".
  TMiscWindowsController(TWindowServices& Services, QMenu* Options1, QMenuBar* MenuBar);
  ~TMiscWindowsController() override;

  QAction* exturepaths1 = nullptr;  // "Texture paths ..."
  QMenu* Help1 = nullptr;
  QAction* About1 = nullptr;
  TFAbout* FAbout = nullptr;
  void exturepaths1Click();
  void About1Click();

  // At the first show: the work point bar's drop-down buttons open on hover; the stored texture
  // folders that exist are where textures are looked for.
  void MiscWindowsFirstShow();

 private:
  class TMiscWindowsFilter;
  TWindowServices& Services_;
  TMiscWindowsFilter* MiscFilter_ = nullptr;
};

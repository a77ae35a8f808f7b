#pragma once

// Screenshots of the active viewport to the clipboard or a file, renders at a higher resolution
// to BMP or JPEG, and the model picture the native file keeps.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class TGLSceneViewer;
class TWindowServices;

class TScreenshotsController : public QObject {
  Q_OBJECT
 public:
  // View1 gets the screenshot items and "Render to bitmap", Saveoptions1 the model picture's
  // two items, each after a separator at its end.
  TScreenshotsController(TWindowServices& Services, QMenu* View1, QMenu* Saveoptions1);
  ~TScreenshotsController() override;

  QAction* Screenshottoclipboard1 = nullptr;
  QAction* Screenshottofile1 = nullptr;
  QMenu* Rendertobitmap1 = nullptr;
  QAction *Scale2 = nullptr, *N300dpi1 = nullptr, *N600dpi1 = nullptr;
  QAction* VXMViewpicture1 = nullptr;
  QAction* VXMSetpicturefromscreenshot1 = nullptr;
  // The render scale of the "Scale" item; not stored.
  float RenderScale = 1;
  void Screenshottoclipboard1Click(QAction* Sender);
  // Shift: JPEG instead of BMP (given by the caller, so that tests need no key).
  void Scale2Click(QAction* Sender, bool Shift);
  void VXMViewpicture1Click();
  void VXMSetpicturefromscreenshot1Click();
  // The folder screenshots and renders are written to.
  QString ScreenshotFolder() const;
  // The full name of the last screenshot or render written; empty before.
  QString LastScreenshotPath;

 private:
  // The model picture, which the model file keeps, was set or cleared.
  void ModelPictureChanged();
  TWindowServices& Services_;
  TGLSceneViewer* ScreenshotViewer() const;
};

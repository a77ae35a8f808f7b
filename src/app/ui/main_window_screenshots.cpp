// Screenshots of the active viewport to the clipboard or a file, renders at a higher resolution
// to BMP or JPEG, and the model picture the native file keeps. Files go to the user's data folder
// under a name that is free, so that no screenshot replaces a file.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/screenshots.h"
#include "app/ui/file_commands_controller.h"
#include "app/ui/main_scene.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_manager.h"
#include "common/core_routines.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "model/mesh_merging.h"

// Builds the picture commands' menu items and carries the commands out. Items store a tag in their
// action data, and the two shared handlers, Screenshottoclipboard1Click and Scale2Click, read it
// back to choose the target or the scale. The capturing handlers get their viewer from
// ScreenshotViewer and stop quietly when there is none, then hand the image to the clipboard, a
// file or the document's Picture. RenderScale and LastScreenshotPath live on in the form between
// commands. View1 and FileCommands_ with its Saveoptions1 menu must exist before
// BuildScreenshotMenus runs, since both are used unchecked.
void TForm1::BuildScreenshotMenus() {
  // A is a reference to the form's own pointer member, so the call also fills that member. The tag
  // must match the values the click handlers test: 10 and 20 for screenshots, 1 to 3 for renders.
  const auto Item = [this](QMenu* Menu, QAction*& A, const char* Name, const char* Caption,
                           int Tag) {
    A = Menu->addAction(QString::fromUtf8(Caption));
    A->setObjectName(QString::fromUtf8(Name));
    A->setData(Tag);
  };
  View1->addSeparator();
  Item(View1, Screenshottoclipboard1, "Screenshottoclipboard1", "Screenshot to clipboard", 10);
  Item(View1, Screenshottofile1, "Screenshottofile1", "Screenshot to file", 20);
  Rendertobitmap1 = View1->addMenu(QStringLiteral("Render to bitmap"));
  Rendertobitmap1->menuAction()->setObjectName(QStringLiteral("Rendertobitmap1"));
  Item(Rendertobitmap1, Scale2, "Scale2", "Scale", 1);
  Item(Rendertobitmap1, N300dpi1, "N300dpi1", "300 dpi", 2);
  Item(Rendertobitmap1, N600dpi1, "N600dpi1", "600 dpi", 3);
  // A is captured by value because the handler runs long after the loop variable is gone.
  for (QAction* A : {Screenshottoclipboard1, Screenshottofile1}) {
    connect(A, &QAction::triggered, this,
            [this, A] { Runner->Run([this, A] { Screenshottoclipboard1Click(A); }); });
  }
  for (QAction* A : {Scale2, N300dpi1, N600dpi1}) {
    connect(A, &QAction::triggered, this, [this, A] {
      // Shift is read when the item is chosen, before any dialog.
      const bool Shift = IsKeyDown(TStateKey::Shift);
      Runner->Run([this, A, Shift] { Scale2Click(A, Shift); });
    });
  }
  QMenu* Saveoptions1 = FileCommands_->Saveoptions1;
  Saveoptions1->addSeparator();
  // Tag 0 is a filler here: both picture items have a handler of their own that takes no sender.
  Item(Saveoptions1, VXMViewpicture1, "VXMViewpicture1", "VXM View picture", 0);
  Item(Saveoptions1, VXMSetpicturefromscreenshot1, "VXMSetpicturefromscreenshot1",
       "VXM Set picture from screenshot", 0);
  connect(VXMViewpicture1, &QAction::triggered, this,
          [this] { Runner->Run([this] { VXMViewpicture1Click(); }); });
  connect(VXMSetpicturefromscreenshot1, &QAction::triggered, this,
          [this] { Runner->Run([this] { VXMSetpicturefromscreenshot1Click(); }); });
}

QString TForm1::ScreenshotFolder() const {
  return UserDataFolder();
}

// Returns null while the scene or its view manager has not been made, so callers must test the
// result.
TGLSceneViewer* TForm1::ScreenshotViewer() const {
  if (!Scene3D || !Scene3D->A4View) return nullptr;
  return Scene3D->A4View->ActiveViewer();
}

void TForm1::Screenshottoclipboard1Click(QAction* Sender) {
  const int Tag = Sender != nullptr ? Sender->data().toInt() : 0;
  // A null sender reads as tag 0 and is dropped here, before any picture is taken.
  if (Tag != 10 && Tag != 20) return;
  TGLSceneViewer* Viewer = ScreenshotViewer();
  if (Viewer == nullptr) return;
  QElapsedTimer Clock;
  Clock.start();
  const QImage Image = Viewer->Snapshot();
  if (Image.isNull()) {
    Beep();
    return;
  }
  // The time is read when Ms() is called, so the status text covers the snapshot plus the copy to
  // the clipboard or the writing of the file.
  const auto Ms = [&Clock] { return static_cast<double>(Clock.nsecsElapsed()) / 1.0e6; };
  if (Tag == 10) {
    QApplication::clipboard()->setImage(Image);
    SetStatusText(3, ScreenshotStatusText(Image.width(), Image.height(), Ms(),
                                          QStringLiteral("Copied to clipboard")));
    return;
  }
  EnsureUserDataFolder();
  const QString Path =
      FreeScreenshotPath(ScreenshotFolder(), ScreenshotFileName(ModelFileName, ".bmp"));
  QString Error;
  // The JPEG flag is false, so the compression-failure output is not asked for and null is passed.
  if (!SaveRenderedPicture(Image, Path, false, 100, nullptr, Error)) {
    Dialogs_->ShowError(this, QStringLiteral("Cannot write '%1': %2").arg(Path, Error));
    return;
  }
  // Set after a successful save, so a failed write keeps the path of the previous picture.
  LastScreenshotPath = Path;
  SetStatusText(3, ScreenshotStatusText(Image.width(), Image.height(), Ms(),
                                        QStringLiteral("Saved as: '%1'").arg(Path)));
}

void TForm1::Scale2Click(QAction* Sender, bool Shift) {
  const int Tag = Sender != nullptr ? Sender->data().toInt() : 0;
  QElapsedTimer Clock;
  Clock.start();
  float Scale = 1;
  switch (Tag) {
    case 1:
      // The factor is edited in RenderScale itself, so the next query starts from the last one
      // entered.
      if (!InputQuerySingle("Render to Bitmap scale", "Enter a scale factor", RenderScale, 0,
                            1000000, 1))
        return;
      // A zero factor would give an empty picture. It is put back to 1 so that the next query does
      // not start from zero.
      if (RenderScale == 0) {
        RenderScale = 1;
        Beep();
        return;
      }
      Scale = RenderScale;
      break;
    case 2:
      // 300 / 96 = 3.125, taking the screen as 96 dpi; the 600 dpi case is likewise 600 / 96 =
      // 6.25.
      Scale = 3.125f;
      break;
    case 3:
      Scale = 6.25f;
      break;
    default:
      Beep();
      return;
  }
  TGLSceneViewer* Viewer = ScreenshotViewer();
  if (Viewer == nullptr) return;
  // A picture larger than the memory free would end the program: refused before anything is
  // made.
  const QSize Size = RenderedSize(Viewer->Buffer.Width(), Viewer->Buffer.Height(), Scale);
  // A negative memory figure is raised to 0 before the unsigned cast; otherwise -1 would turn into
  // 18446744073709551615 bytes and let any size pass.
  if (const std::optional<QString> Refusal = RenderSizeRefusal(
          Size, static_cast<uint64_t>(std::max<int64_t>(AvailableMemoryBytes(), 0)))) {
    Dialogs_->ShowError(this, *Refusal);
    return;
  }
  const QImage Picture = Viewer->RenderToImage(Scale);
  if (Picture.isNull()) {
    Dialogs_->ShowError(this, QStringLiteral("The picture of %1 x %2 pixels could not be rendered.")
                                  .arg(Size.width())
                                  .arg(Size.height()));
    return;
  }
  EnsureUserDataFolder();
  const QString Path = FreeScreenshotPath(
      ScreenshotFolder(), ScreenshotFileName(ModelFileName, Shift ? ".jpg" : ".bmp"));
  bool CompressFailed = false;
  QString Error;
  const bool Saved =
      SaveRenderedPicture(Picture, Path, Shift, Settings.JPEGQualityRange, &CompressFailed, Error);
  // Tested apart from Saved: this message explains a JPEG failure, while the check below decides
  // whether the command goes on to record the path.
  if (CompressFailed) {
    Dialogs_->ShowMessage(
        this, QStringLiteral("Impossible to compress this file to JPEG.\r\nSet Compression level "
                             "to 100 (Menu->File-Save Opions->JPEG)\r\nor select another file "
                             "format."));
  }
  if (!Saved) {
    Dialogs_->ShowError(this, QStringLiteral("Cannot write '%1': %2").arg(Path, Error));
    return;
  }
  LastScreenshotPath = Path;
  SetStatusText(3, ScreenshotStatusText(Picture.width(), Picture.height(),
                                        static_cast<double>(Clock.nsecsElapsed()) / 1.0e6,
                                        QStringLiteral("Saved as: '%1'").arg(Path)));
}

void TForm1::VXMViewpicture1Click() {
  // A reference to the document's own picture, so the assignment at the end of the method clears
  // it in the document.
  QImage& Picture = FileCommands_->Files->Document.Picture;
  if (Picture.isNull()) {
    Beep();
    SetStatusText(3, QStringLiteral("VXM-file picture is not exist"));
    return;
  }
  // Converts a copy for display; the stored picture keeps its format.
  const QImage Shown = Picture.convertToFormat(QImage::Format_RGB888);
  // True means the dialog's Clear button was chosen, and the picture is still kept unless the
  // question after it is answered with yes.
  if (!Dialogs_->ShowPicture(
          QStringLiteral("Current VXM-file picture"),
          QStringLiteral("Picture Width: %1, Height: %2").arg(Shown.width()).arg(Shown.height()),
          Shown, "Clear"))
    return;
  if (!Dialogs_->ConfirmYesNo(this, QStringLiteral("Clear this picture?"))) return;
  Picture = QImage();
}

void TForm1::VXMSetpicturefromscreenshot1Click() {
  TGLSceneViewer* Viewer = ScreenshotViewer();
  if (Viewer == nullptr) return;
  const QImage Thumb = ModelPictureFromScreenshot(Viewer->Snapshot());
  // Also covers a failed snapshot that yields no thumbnail; the document's picture then stays as
  // it was.
  if (Thumb.isNull()) {
    Beep();
    return;
  }
  if (!Dialogs_->ShowPicture(
          QStringLiteral("Screenshot as VXM-file picture"),
          QStringLiteral("Picture Width: %1, Height: %2").arg(Thumb.width()).arg(Thumb.height()),
          Thumb, "Save"))
    return;
  // copy() gives the document pixels of its own, detached from the image the dialog showed.
  FileCommands_->Files->Document.Picture = Thumb.copy();
}

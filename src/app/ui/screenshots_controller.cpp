// Screenshots of the active viewport to the clipboard or a file, renders at a higher resolution
// to BMP or JPEG, and the model picture the native file keeps. Files go to the user's data folder
// under a name that is free, so that no screenshot replaces a file.

#include "app/ui/screenshots_controller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <algorithm>
#include <optional>

#include "app/data_paths.h"
#include "app/file_dispatch.h"
#include "app/key_state.h"
#include "app/screenshots.h"
#include "app/shell_settings.h"
#include "app/ui/main_scene.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/viewport_manager.h"
#include "app/ui/window_services.h"
#include "common/core_routines.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/command_runner.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/mesh_merging.h"

TScreenshotsController::TScreenshotsController(TWindowServices& Services, QMenu* View1,
                                               QMenu* Saveoptions1)
    : Services_(Services) {
  // Makes a menu item, stores it through the reference to the member and attaches Tag as its data.
  // The click handlers read the tag back to tell apart the items that share them.
  const auto Item = [](QMenu* Menu, QAction*& A, const char* Name, const char* Caption, int Tag) {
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
  // Both items share one handler, so each connection captures its own action and passes it on as
  // the sender. The work goes through the command runner, like that of the other items here.
  for (QAction* A : {Screenshottoclipboard1, Screenshottofile1}) {
    connect(A, &QAction::triggered, this,
            [this, A] { Services_.Runner().Run([this, A] { Screenshottoclipboard1Click(A); }); });
  }
  for (QAction* A : {Scale2, N300dpi1, N600dpi1}) {
    connect(A, &QAction::triggered, this, [this, A] {
      // Shift is read when the item is chosen, before any dialog.
      const bool Shift = IsKeyDown(TStateKey::Shift);
      Services_.Runner().Run([this, A, Shift] { Scale2Click(A, Shift); });
    });
  }
  Saveoptions1->addSeparator();
  Item(Saveoptions1, VXMViewpicture1, "VXMViewpicture1", "VXM View picture", 0);
  Item(Saveoptions1, VXMSetpicturefromscreenshot1, "VXMSetpicturefromscreenshot1",
       "VXM Set picture from screenshot", 0);
  connect(VXMViewpicture1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { VXMViewpicture1Click(); }); });
  connect(VXMSetpicturefromscreenshot1, &QAction::triggered, this,
          [this] { Services_.Runner().Run([this] { VXMSetpicturefromscreenshot1Click(); }); });
}

TScreenshotsController::~TScreenshotsController() = default;

QString TScreenshotsController::ScreenshotFolder() const {
  return UserDataFolder();
}

// Looked up at each use, so a picture shows the viewport active at that moment. The result can be
// null, and callers must test it.
TGLSceneViewer* TScreenshotsController::ScreenshotViewer() const {
  const TMainScene* Scene = Services_.Scene();
  if (Scene == nullptr || !Scene->A4View) return nullptr;
  return Scene->A4View->ActiveViewer();
}

// Tag 10 copies to the clipboard and 20 writes a file. A null sender counts as tag 0 and does
// nothing.
void TScreenshotsController::Screenshottoclipboard1Click(QAction* Sender) {
  const int Tag = Sender != nullptr ? Sender->data().toInt() : 0;
  if (Tag != 10 && Tag != 20) return;
  TGLSceneViewer* Viewer = ScreenshotViewer();
  if (Viewer == nullptr) return;
  QElapsedTimer Clock;
  Clock.start();
  const QImage Image = Viewer->Snapshot();
  if (Image.isNull()) {
    Services_.Host().Beep();
    return;
  }
  // Reads the clock when called, not when defined: for a file the time includes the writing as
  // well as the snapshot. 2,500,000 nanoseconds are given as 2.5.
  const auto Ms = [&Clock] { return static_cast<double>(Clock.nsecsElapsed()) / 1.0e6; };
  if (Tag == 10) {
    QApplication::clipboard()->setImage(Image);
    Services_.SetStatusText(3, ScreenshotStatusText(Image.width(), Image.height(), Ms(),
                                                    QStringLiteral("Copied to clipboard")));
    return;
  }
  // The folder is ensured first, because the free name is looked for in it and the picture is then
  // written there.
  EnsureUserDataFolder();
  const QString Path =
      FreeScreenshotPath(ScreenshotFolder(), ScreenshotFileName(Services_.ModelFileName(), ".bmp"));
  QString Error;
  if (!SaveRenderedPicture(Image, Path, false, 100, nullptr, Error)) {
    Services_.Dialogs().ShowError(Services_.Window(),
                                  QStringLiteral("Cannot write '%1': %2").arg(Path, Error));
    return;
  }
  // Reached only after a successful write, so a failed one leaves the path of the last good
  // screenshot in place.
  LastScreenshotPath = Path;
  Services_.SetStatusText(3, ScreenshotStatusText(Image.width(), Image.height(), Ms(),
                                                  QStringLiteral("Saved as: '%1'").arg(Path)));
}

// The scale is settled first, then the size is checked, the picture rendered and the file written;
// each step that fails ends the work with a beep or a message. Shift comes in as a parameter
// because the key may be released by the time a dialog closes.
void TScreenshotsController::Scale2Click(QAction* Sender, bool Shift) {
  const int Tag = Sender != nullptr ? Sender->data().toInt() : 0;
  QElapsedTimer Clock;
  Clock.start();
  float Scale = 1;
  switch (Tag) {
    case 1:
      if (!Services_.Host().InputQuerySingle("Render to Bitmap scale", "Enter a scale factor",
                                             RenderScale, 0, 1000000, 1))
        return;
      // Zero passes the question's range but would make a picture without pixels. It is refused,
      // and the kept scale goes back to 1 so that the next question does not start from zero.
      if (RenderScale == 0) {
        RenderScale = 1;
        Services_.Host().Beep();
        return;
      }
      Scale = RenderScale;
      break;
    case 2:
      // The factor counts from a screen of 96 dpi: 300 / 96 = 3.125. A view of 800 x 600 becomes
      // 2500 x 1875.
      Scale = 3.125f;
      break;
    case 3:
      // 600 / 96 = 6.25, so a view of 800 x 600 becomes 5000 x 3750, four times the pixels of the
      // 300 dpi picture.
      Scale = 6.25f;
      break;
    default:
      Services_.Host().Beep();
      return;
  }
  TGLSceneViewer* Viewer = ScreenshotViewer();
  if (Viewer == nullptr) return;
  // A picture larger than the memory free would end the program: refused before anything is
  // made.
  const QSize Size = RenderedSize(Viewer->Buffer.Width(), Viewer->Buffer.Height(), Scale);
  // The free memory is held at 0 or above before the cast. A negative figure would otherwise turn
  // into a huge unsigned number, and a picture of almost any size would be let through.
  if (const std::optional<QString> Refusal = RenderSizeRefusal(
          Size, static_cast<uint64_t>(std::max<int64_t>(AvailableMemoryBytes(), 0)))) {
    Services_.Dialogs().ShowError(Services_.Window(), *Refusal);
    return;
  }
  const QImage Picture = Viewer->RenderToImage(Scale);
  // Rendering can still fail after the size was accepted; the message then gives the size that was
  // asked for.
  if (Picture.isNull()) {
    Services_.Dialogs().ShowError(
        Services_.Window(), QStringLiteral("The picture of %1 x %2 pixels could not be rendered.")
                                .arg(Size.width())
                                .arg(Size.height()));
    return;
  }
  EnsureUserDataFolder();
  // Shift chooses the extension here and the format in the save call below. Both must follow the
  // same flag, or the name would not match the content.
  const QString Path = FreeScreenshotPath(
      ScreenshotFolder(), ScreenshotFileName(Services_.ModelFileName(), Shift ? ".jpg" : ".bmp"));
  bool CompressFailed = false;
  QString Error;
  const bool Saved = SaveRenderedPicture(
      Picture, Path, Shift, Services_.Settings().JPEGQualityRange, &CompressFailed, Error);
  // Failed compression and a failed save are reported apart, so both messages can appear for one
  // picture. Only Saved decides whether the path is kept and the status text set.
  if (CompressFailed) {
    Services_.Dialogs().ShowMessage(
        Services_.Window(),
        QStringLiteral("Impossible to compress this file to JPEG.\r\nSet Compression level "
                       "to 100 (Menu->File-Save Opions->JPEG)\r\nor select another file "
                       "format."));
  }
  if (!Saved) {
    Services_.Dialogs().ShowError(Services_.Window(),
                                  QStringLiteral("Cannot write '%1': %2").arg(Path, Error));
    return;
  }
  LastScreenshotPath = Path;
  Services_.SetStatusText(3, ScreenshotStatusText(Picture.width(), Picture.height(),
                                                  static_cast<double>(Clock.nsecsElapsed()) / 1.0e6,
                                                  QStringLiteral("Saved as: '%1'").arg(Path)));
}

void TScreenshotsController::VXMViewpicture1Click() {
  // A reference to the document's own picture, so the assignment of an empty image further down
  // clears it there.
  QImage& Picture = Services_.FileDispatch()->Document.Picture;
  if (Picture.isNull()) {
    Services_.Host().Beep();
    Services_.SetStatusText(3, QStringLiteral("VXM-file picture is not exist"));
    return;
  }
  // The dialog gets a converted copy; the kept picture retains its format.
  const QImage Shown = Picture.convertToFormat(QImage::Format_RGB888);
  if (!Services_.Dialogs().ShowPicture(
          QStringLiteral("Current VXM-file picture"),
          QStringLiteral("Picture Width: %1, Height: %2").arg(Shown.width()).arg(Shown.height()),
          Shown, "Clear"))
    return;
  // Clearing needs two consents, the dialog's button and this question, since the history cannot
  // bring the picture back.
  if (!Services_.Dialogs().ConfirmYesNo(Services_.Window(), QStringLiteral("Clear this picture?")))
    return;
  Picture = QImage();
  ModelPictureChanged();
}

void TScreenshotsController::ModelPictureChanged() {
  // The model file keeps the picture; the history does not.
  TDocument& Doc = Services_.Document();
  // Marked before the changes are sent out, so that whoever reacts to them finds the document
  // already modified.
  Doc.MarkModified();
  Doc.EmitChanges();
}

// Makes a picture from the active viewport and offers it for the model file. Nothing in the
// document changes until the dialog is accepted, and an earlier picture is then replaced.
void TScreenshotsController::VXMSetpicturefromscreenshot1Click() {
  TGLSceneViewer* Viewer = ScreenshotViewer();
  if (Viewer == nullptr) return;
  const QImage Thumb = ModelPictureFromScreenshot(Viewer->Snapshot());
  if (Thumb.isNull()) {
    Services_.Host().Beep();
    return;
  }
  if (!Services_.Dialogs().ShowPicture(
          QStringLiteral("Screenshot as VXM-file picture"),
          QStringLiteral("Picture Width: %1, Height: %2").arg(Thumb.width()).arg(Thumb.height()),
          Thumb, "Save"))
    return;
  // The copy has pixel data of its own, so the document's picture does not depend on the image
  // that was shown.
  Services_.FileDispatch()->Document.Picture = Thumb.copy();
  ModelPictureChanged();
}

/*
 * Keeps the recorder's frame timing and works out its file name and picture size. PrepareStart
 * resets the count and clock before a recording; after that FrameDue decides whether a picture is
 * wanted, and FrameTaken must follow each capture, since it moves the time FrameDue compares with.
 */
#include "app/avi_recorder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/folder_browser.h"
#include "common/core_routines.h"
#include "common/model_text.h"

int32_t TRecorderState::PrepareStart() {
  // Written as a negated test so that NaN also becomes 1.
  if (!(FramesPerSecond >= 1)) FramesPerSecond = 1;
  FramesPerSecond = std::min(FramesPerSecond, 255.0);
  FrameCount = 0;
  LastFrameTime = 0;
  return static_cast<int32_t>(std::lround(FramesPerSecond));
}

bool TRecorderState::FrameDue(double Now) const {
  if (!Recording || Paused) return false;
  // At 25 frames per second a frame taken at 2.00 makes the next one due just after 2.04.
  return LastFrameTime == 0 || LastFrameTime + 1.0 / FramesPerSecond < Now;
}

void TRecorderState::FrameTaken(double Now) {
  LastFrameTime = Now;
  ++FrameCount;
}

double TRecorderState::RecordedSeconds() const {
  return FramesPerSecond > 0 ? FrameCount / FramesPerSecond : 0.0;
}

QString TRecorderState::StatusText() const {
  return QStringLiteral("Frames: %1  Time: %2 sec.")
      .arg(FrameCount)
      .arg(RecordedSeconds(), 0, 'f', 3);
}

QString RecorderFolder(const QString& Stored, const QString& Fallback) {
  return NormalizedFolder(!Stored.isEmpty() && QFileInfo(Stored).isDir() ? Stored : Fallback);
}

QString RecorderFileName(const QString& Folder) {
  const QString Plain = QDir(Folder).filePath(QStringLiteral("video.avi"));
  return FromModel(BracketNumberedFileName(ToModel(Plain), 3));
}

int32_t EvenVideoSide(int32_t Side) {
  // 641 becomes 640; 1 becomes 0 and is then raised to 2.
  return std::max(2, Side - (Side & 1));
}

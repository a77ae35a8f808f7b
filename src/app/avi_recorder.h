#pragma once

// The viewport recorder: its state (recording, paused, frames and their timing), its output
// file's name, and the video encoder behind it. The window and the main window only drive it;
// frames are due by the frame clock's time, so a paused or slow display never stretches the
// video: its length is always the frame count over the frame rate.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// What the recorder needs of a video file: open with a size, a rate and an encoder, add
// pictures, and close it as a finished or as a dropped file.
class TAviWriter {
 public:
  virtual ~TAviWriter() = default;
  // Creates the file; false, with nothing left on disk and the reason in LastError, when it
  // cannot.
  virtual bool Open(const QString& FileName, int32_t Width, int32_t Height, int32_t FramesPerSecond,
                    const QString& Codec) = 0;
  // Why the last Open failed (empty after one that succeeded).
  virtual QString LastError() const = 0;
  virtual bool IsOpen() const = 0;
  // One more frame; a picture of another size is scaled to the file's.
  virtual bool AddFrame(const QImage& Picture) = 0;
  // Finishes the file and keeps it.
  virtual void Close() = 0;
  // Stops writing and deletes the file.
  virtual void Abort() = 0;
};

// A video encoder an AVI file can hold.
struct TAviCodec {
  QString Name;  // the encoder's name, as Open takes it
  QString Description;
};

// The encoders of this system that an AVI file takes, the default one first.
std::vector<TAviCodec> AviVideoCodecs();
// Motion JPEG: every frame a picture of its own, quick to write and to cut.
QString DefaultAviCodec();
// The AVI writer on this system's video libraries.
std::unique_ptr<TAviWriter> MakeAviFileWriter();

struct TRecorderState {
  bool Recording = false;
  bool Paused = false;
  int32_t FrameCount = 0;
  // Frame-clock time of the last captured frame; 0 = none yet.
  double LastFrameTime = 0;
  double FramesPerSecond = 25;

  // Starting: the rate held in 1..255 (the file keeps a whole number of frames per second),
  // the count and the last time cleared. Returns the file's rate.
  int32_t PrepareStart();
  // Whether the frame clock's time Now calls for a frame.
  bool FrameDue(double Now) const;
  void FrameTaken(double Now);
  // The video's length so far: frames over the rate, not the wall-clock time.
  double RecordedSeconds() const;
  // "Frames: %d  Time: %.3f sec."
  QString StatusText() const;
};

// The recorder's folder: Stored when that names an existing folder, else Fallback; trailing
// "/" removed (the root stays "/").
QString RecorderFolder(const QString& Stored, const QString& Fallback);
// "video.avi" in Folder, or the first free "video[001].avi", "video[002].avi", ...
QString RecorderFileName(const QString& Folder);
// A size 4:2:0 encoders take: each side cut to an even number, at least 2.
int32_t EvenVideoSide(int32_t Side);

/*
 * Writes an optional trace file line by line: Open replaces any current log and writes the header,
 * WriteLog formats and flushes one line, and Close ends it. The stream pointer is the only sign
 * that logging is on, so calls made before Open, or after it failed, do nothing.
 */
#include "app/run_log.h"

#include <QLocale>
#include <stdexcept>

#include "engine/ascii_text.h"

namespace {
constexpr std::size_t TimeColumn = 59;
}

std::string TRunLog::FormatLine(const std::string& Text, int32_t Step, int32_t SubStep,
                                int32_t SubStep2, bool WithTime, const QTime& Time) {
  std::string Line = Text;
  // Step 6 with sub-step 10 adds " #6.10"; with SubStep -1 the second sub-step is ignored even
  // when given.
  if (Step != -1) {
    Line += " #" + std::to_string(Step);
    if (SubStep != -1) {
      Line += "." + std::to_string(SubStep);
      if (SubStep2 != -1) Line += "." + std::to_string(SubStep2);
    }
  }
  if (WithTime) {
    // Padding lines the times up in one column; a longer text is not cut, its time just follows
    // it.
    if (Line.size() < TimeColumn) Line.append(TimeColumn - Line.size(), ' ');
    // The numbers get no leading zeros: 9:05:03.007 is written as "9:5:3.7".
    Line += "  Time: " + std::to_string(Time.hour()) + ":" + std::to_string(Time.minute()) + ":" +
            std::to_string(Time.second()) + "." + std::to_string(Time.msec());
  }
  Line += "\r\n";
  return Line;
}

std::string TRunLog::HeaderText(const QDate& Date) {
  return "  Vexmo3D log file  Date: " +
         QLocale::system().toString(Date, QLocale::ShortFormat).toStdString();
}

void TRunLog::Open(const QString& FileName) {
  Close();
  auto File = std::make_unique<QFile>(FileName);
  if (!File->open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  Stream_ = std::move(File);
  WriteLog(HeaderText(QDate::currentDate()));
}

void TRunLog::Close() {
  Stream_.reset();
}

void TRunLog::WriteLog(const std::string& Text, int32_t Step, int32_t SubStep, int32_t SubStep2,
                       bool WithTime) {
  if (!Stream_) return;
  const std::string Line = FormatLine(Text, Step, SubStep, SubStep2, WithTime, Time_->TimeOfDay());
  // Flushing each line hands it to the system at once, so a later crash of the program does not
  // lose it.
  if (Stream_->write(Line.data(), static_cast<qint64>(Line.size())) !=
          static_cast<qint64>(Line.size()) ||
      !Stream_->flush()) {
    throw std::runtime_error("Error writing the log file: " + Stream_->errorString().toStdString());
  }
}

bool IsSaveModeArgument(const QString& Argument) {
  // Any character outside ASCII becomes two or more bytes of 128 or above, which never match.
  return SameTextAscii(Argument.toStdString(), "/savemode1");
}

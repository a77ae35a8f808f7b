#pragma once

#include <QDate>
#include <QFile>
#include <QString>
#include <QTime>
#include <memory>
#include <string>

#include "engine/time_source.h"

// The optional trace of start-up and shut-down ("log.txt"), switched on by the first
// command-line argument "/savemode1". Lines are 8-bit text ended by CR LF.
class TRunLog {
 public:
  // The clock whose time of day stamps the lines (the system's unless set); Time must outlive
  // the log's use of it.
  void UseTimeSource(const TTimeSource& Time) { Time_ = &Time; }

  // One line as the log writes it, CR LF included. A step of -1 means none; a sub-step is
  // written only after a step and the second sub-step only after the sub-step.
  static std::string FormatLine(const std::string& Text, int32_t Step, int32_t SubStep,
                                int32_t SubStep2, bool WithTime, const QTime& Time);

  // The header line's text (without the time part).
  static std::string HeaderText(const QDate& Date);

  // Creates (truncating) the file and writes the header. A file that cannot be created
  // leaves logging off, without a message.
  void Open(const QString& FileName);
  void Close();

  bool LogEnabled() const { return Stream_ != nullptr; }

  // Appends one line; does nothing while logging is off. A write error throws.
  void WriteLog(const std::string& Text, int32_t Step = -1, int32_t SubStep = -1,
                int32_t SubStep2 = -1, bool WithTime = true);

  // The undo history's log method: the text with the time and no step.
  void AddToLog(const std::string& Text) { WriteLog(Text); }

 private:
  std::unique_ptr<QFile> Stream_;
  const TTimeSource* Time_ = &SystemTime();
};

// True when the text is "/savemode1", ASCII letters compared without regard to case.
bool IsSaveModeArgument(const QString& Argument);

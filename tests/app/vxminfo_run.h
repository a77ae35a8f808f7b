#pragma once

// Runs the vxminfo tool (built with the tests) and collects its exit and its output.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

#include "../test_paths.h"

struct TToolRun {
  int Code = -1;
  bool Crashed = true;
  QString Out, Err;
};

// ChildSetup, when given, runs in the started process before the tool (a limit of its own).
inline TToolRun RunTool(const QStringList& args, const std::function<void()>& ChildSetup = {}) {
  QProcess p;
  if (ChildSetup) p.setChildProcessModifier(ChildSetup);
  p.start(QString::fromStdString(VxmInfoTool()), args);
  TToolRun r;
  if (!p.waitForFinished(60000)) return r;
  r.Crashed = p.exitStatus() != QProcess::NormalExit;
  r.Code = p.exitCode();
  r.Out = QString::fromUtf8(p.readAllStandardOutput());
  r.Err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

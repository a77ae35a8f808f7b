#pragma once

// Runs the vxminfo tool (built with the tests) and collects its exit and its output.

#include <gtest/gtest.h>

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
  // In the sanitizer build a report ends the tool, but a test that expects it to fail on bad
  // input would take that for the failure it wanted, and the report would go unseen.
  if (r.Err.contains(QStringLiteral(": runtime error: ")) ||
      r.Err.contains(QStringLiteral("Sanitizer")))
    ADD_FAILURE() << "vxminfo " << args.join(' ').toStdString() << ":\n" << r.Err.toStdString();
  return r;
}

// The editor's start command (tools/run.sh) hands the program its arguments as the user wrote
// them, started in the folder the user is in: a model named relative to that folder opens. The
// test runs the checkout's run.sh from a copy beside a build step that builds nothing and a
// program that only writes down where it was started and with what.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "../test_paths.h"

namespace {

namespace fs = std::filesystem;

void WriteScript(const fs::path& Path, const std::string& Text) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
  fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add);
}

TEST(RunScript, AModelNamedFromTheUsersFolderReachesTheProgramThere) {
  QTemporaryDir Temp;
  ASSERT_TRUE(Temp.isValid());
  const fs::path Root = Temp.path().toStdString();
  const fs::path Checkout = Root / "vexmo3d", User = Root / "work";
  fs::create_directories(Checkout / "tools");
  fs::copy_file(fs::path(TestSourceDir()) / "tools/run.sh", Checkout / "tools/run.sh");
  // The build step names its build folder relative to the checkout, as tools/build.sh does.
  WriteScript(Checkout / "tools/build.sh", "#!/usr/bin/env bash\necho 'building' >&2\necho out\n");
  const fs::path Report = Root / "started.txt";
  WriteScript(
      Checkout / "out/vexmo3d",
      "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + Report.string() + "'\n");
  fs::create_directories(User / "mods");
  std::ofstream(User / "mods/x.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

  for (const std::string Model : {"mods/x.obj", "./mods/../mods/x.obj"}) {
    SCOPED_TRACE(Model);
    fs::remove(Report);
    QProcess Run;
    Run.setWorkingDirectory(QString::fromStdString(User.string()));
    Run.start(QStringLiteral("bash"),
              {QStringLiteral("../vexmo3d/tools/run.sh"), QString::fromStdString(Model)});
    ASSERT_TRUE(Run.waitForFinished(60000));
    ASSERT_EQ(Run.exitCode(), 0) << Run.readAllStandardError().toStdString();
    std::ifstream In(Report);
    ASSERT_TRUE(In) << "the program was not started";
    std::string Folder, Argument;
    std::getline(In, Folder);
    std::getline(In, Argument);
    EXPECT_EQ(Argument, Model);
    // The program opens its argument from the folder it starts in.
    EXPECT_TRUE(fs::exists(fs::path(Folder) / Argument)) << Folder;
    EXPECT_TRUE(fs::equivalent(fs::path(Folder), User)) << Folder;
  }
}

}  // namespace

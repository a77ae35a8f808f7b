// How long vxminfo's save waits for another save of its file: VEXMO3D_TEST_SAVE_WAIT seconds,
// then it is refused having changed nothing. The save sequences hold saves longer than that.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>

#include "../test_paths.h"

namespace {

namespace fs = std::filesystem;

// Starts the tool and returns without waiting for it. The extra settings go in last, so they
// replace equal names from the system environment and the two set here. The process belongs to the
// parent object, so callers must not delete it.
QProcess* StartSave(const fs::path& root, const QString& source, const QString& target,
                    const QProcessEnvironment& extra, QObject* parent) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VEXMO3D_HOME"), QString::fromStdString((root / "home").string()));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(extra);
  auto* p = new QProcess(parent);
  p->setProcessEnvironment(env);
  p->start(QString::fromStdString(VxmInfoTool()), {source, QStringLiteral("--save"), target});
  return p;
}

TEST(VxmInfoSaveWait, RefusedAfterTheWaitTheEnvironmentSets) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const fs::path root = work.path().toStdString();
  fs::create_directories(root / "home");
  fs::create_directories(root / "out");
  for (const char* name : {"first.obj", "second.obj"})
    std::ofstream(root / name) << "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  const QString target = QString::fromStdString((root / "out" / "m.vxm").string());
  const QString hold = QString::fromStdString((root / "hold").string());

  // The first save stops before its first rename, its model file not yet in place.
  QProcessEnvironment holdEnv;
  const QString preload = qEnvironmentVariable("LD_PRELOAD");
  // The shim is listed first so that its functions are found before those of the other libraries;
  // libraries already preloaded are kept.
  holdEnv.insert(QStringLiteral("LD_PRELOAD"),
                 QString::fromStdString(RenameShimLibrary()) +
                     (preload.isEmpty() ? QString() : QStringLiteral(":") + preload));
  // A sanitizer build refuses to start with another library loaded before its own.
  const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
  holdEnv.insert(QStringLiteral("ASAN_OPTIONS"),
                 (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) +
                     QStringLiteral("verify_asan_link_order=0"));
  holdEnv.insert(QStringLiteral("VEXMO3D_TEST_HOLD_AT_RENAME"), QStringLiteral("1"));
  holdEnv.insert(QStringLiteral("VEXMO3D_TEST_HOLD_FILE"), hold);
  // Declared after the temporary folder, so on any return it is destroyed first and takes its
  // processes with it, killing those still running, before the folder is removed.
  QObject owner;
  QProcess* first = StartSave(root, QString::fromStdString((root / "first.obj").string()), target,
                              holdEnv, &owner);
  QElapsedTimer started;
  started.start();
  // The .held file tells that the first save has reached its stop. The limit of 30 s keeps a save
  // that never gets there from hanging the test.
  while (!QFile::exists(hold + QStringLiteral(".held")) && started.elapsed() < 30000 &&
         first->state() != QProcess::NotRunning)
    QThread::msleep(5);
  ASSERT_TRUE(QFile::exists(hold + QStringLiteral(".held")))
      << first->readAllStandardError().toStdString();

  // Two waits far apart, so that the save is seen to take the one it is given.
  struct TCase {
    const char* Wait;
    double Seconds;
  };
  for (const TCase& c : {TCase{"0.3", 0.3}, TCase{"2.5", 2.5}}) {
    SCOPED_TRACE(c.Wait);
    QProcessEnvironment waitEnv;
    // Only the wait is set here, not the hold, so this save is not stopped at a rename of its own.
    waitEnv.insert(QStringLiteral("VEXMO3D_TEST_SAVE_WAIT"), QString::fromLatin1(c.Wait));
    QElapsedTimer timer;
    timer.start();
    QProcess* second = StartSave(root, QString::fromStdString((root / "second.obj").string()),
                                 target, waitEnv, &owner);
    // The clock starts before the process does, so start-up time is included and only the lower
    // bound is tight: with 2.5 the save must take at least 2.5 s and end within 10.5 s.
    const bool ended = second->waitForFinished(static_cast<int>(c.Seconds * 1000) + 8000);
    const double seconds = timer.elapsed() / 1000.0;
    if (!ended) second->kill();
    const std::string err = second->readAllStandardError().toStdString();
    EXPECT_TRUE(ended) << "still waiting after " << seconds << " s";
    EXPECT_GE(seconds, c.Seconds);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1) << err;
    EXPECT_NE(err.find("waiting for"), std::string::npos) << err;
    // The first save has not renamed yet and the second was refused, so neither may have put a
    // model file in place.
    EXPECT_FALSE(fs::exists(root / "out" / "m.vxm"));
    // Collects a process killed above before the next round; for one that has ended it returns at
    // once.
    second->waitForFinished();
  }

  // Creating the empty .go file releases the first save, which must still succeed after the two
  // refused ones.
  std::ofstream(hold.toStdString() + ".go");
  ASSERT_TRUE(first->waitForFinished(60000));
  EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
  EXPECT_TRUE(fs::exists(root / "out" / "m.vxm"));
}

}  // namespace

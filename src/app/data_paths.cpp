#include "app/data_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "primitives/geosphere_data.h"

namespace {

QString EnvFolder(const char* Name) {
  const QString Value = qEnvironmentVariable(Name);
  return Value.isEmpty() ? QString() : QDir::cleanPath(QDir(Value).absolutePath());
}

}  // namespace

QString UserDataFolder() {
  if (QString Home = EnvFolder("VEXMO3D_HOME"); !Home.isEmpty()) return Home;
  if (QString Xdg = EnvFolder("XDG_DATA_HOME"); !Xdg.isEmpty()) return Xdg + "/Vexmo3D";
  return QDir::cleanPath(QDir::homePath() + "/.local/share/Vexmo3D");
}

bool EnsureUserDataFolder() {
  return QDir().mkpath(UserDataFolder());
}

QString CompanionFilePath(const QString& FileName) {
  return UserDataFolder() + "/" + FileName;
}

QString FindCompanionFile(const QString& FileName) {
  const QString User = CompanionFilePath(FileName);
  if (QFileInfo::exists(User)) return User;
  const QString Shipped = ProgramDataFolder() + "/" + FileName;
  return QFileInfo::exists(Shipped) ? Shipped : User;
}

QString ExecutableFolder() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  // Without an application object (headless tools), the kernel knows the executable.
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString ProgramDataFolder() {
  if (QString Data = EnvFolder("VEXMO3D_DATA"); !Data.isEmpty()) return Data;
  const QString Exe = ExecutableFolder();
  const QString Installed = QDir::cleanPath(Exe + "/../share/vexmo3d");
  if (QFileInfo(Installed).isDir()) return Installed;
  // A build's headless tools: the program and its data are one folder up.
  const QString Above = QDir::cleanPath(Exe + "/..");
  if (QFileInfo(Exe).fileName() == QLatin1String("tools") &&
      QFileInfo(Above + "/scripts/primitive").isDir())
    return Above;
  return Exe;
}

QString PrimitiveScriptsFolder() {
  return ProgramDataFolder() + "/scripts/primitive/";
}

QString GeosphereDataFile() {
  return ProgramDataFolder() + "/" + QString::fromUtf8(GeosphereFileName);
}

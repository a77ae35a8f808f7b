#include "app/data_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Restores the environment variables the paths depend on.
struct EnvFixture : ::testing::Test {
  QByteArray Home = qgetenv("VEXMO3D_HOME");
  QByteArray Xdg = qgetenv("XDG_DATA_HOME");
  QByteArray Data = qgetenv("VEXMO3D_DATA");
  ~EnvFixture() override {
    qputenv("VEXMO3D_HOME", Home);
    qputenv("XDG_DATA_HOME", Xdg);
    qputenv("VEXMO3D_DATA", Data);
  }
};

TEST_F(EnvFixture, UserFolderFromTheOverrideThenXdgThenHome) {
  QTemporaryDir Dir;
  qputenv("VEXMO3D_HOME", (Dir.path() + "/own/").toLocal8Bit());
  qputenv("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(UserDataFolder(), Dir.path() + "/own");
  EXPECT_EQ(CompanionFilePath("light.dat"), Dir.path() + "/own/light.dat");
  EXPECT_TRUE(EnsureUserDataFolder());
  EXPECT_TRUE(QDir(Dir.path() + "/own").exists());
  qputenv("VEXMO3D_HOME", "");
  EXPECT_EQ(UserDataFolder(), "/xdg/Vexmo3D");
  qputenv("XDG_DATA_HOME", "");
  EXPECT_EQ(UserDataFolder(), QDir::homePath() + "/.local/share/Vexmo3D");
}

TEST_F(EnvFixture, CompanionFileIsReadFromTheUserFolderElseFromTheProgramData) {
  QTemporaryDir User;
  QTemporaryDir Shipped;
  qputenv("VEXMO3D_HOME", User.path().toLocal8Bit());
  qputenv("VEXMO3D_DATA", Shipped.path().toLocal8Bit());
  EXPECT_EQ(FindCompanionFile("light.dat"), User.path() + "/light.dat");
  QFile ShippedFile(Shipped.path() + "/light.dat");
  ASSERT_TRUE(ShippedFile.open(QIODevice::WriteOnly));
  ShippedFile.close();
  EXPECT_EQ(FindCompanionFile("light.dat"), Shipped.path() + "/light.dat");
  QFile UserFile(User.path() + "/light.dat");
  ASSERT_TRUE(UserFile.open(QIODevice::WriteOnly));
  UserFile.close();
  EXPECT_EQ(FindCompanionFile("light.dat"), User.path() + "/light.dat");
  EXPECT_EQ(PrimitiveScriptsFolder(), Shipped.path() + "/scripts/primitive/");
}

TEST_F(EnvFixture, ProgramFolderIsTheExecutablesOwn) {
  qputenv("VEXMO3D_DATA", "");
  EXPECT_TRUE(QDir(ExecutableFolder()).exists("test_app"));
  EXPECT_EQ(ProgramDataFolder(), ExecutableFolder());  // a build has no share/vexmo3d
}

}  // namespace

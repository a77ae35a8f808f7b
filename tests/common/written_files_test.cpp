// The record of what the program's saves wrote: a file is a model's own only while it is as that
// model's save wrote it and no other saved model file names it; leftovers of a save ended half
// way go with the next complete save of the same model; the record holds across runs, and a
// damaged one makes no file the program's.

#include "common/written_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/binary_stream.h"

namespace {

class WrittenFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  std::string At(const std::string& Name) const {
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  // Writes Bytes as File the way a save does, noting it for Model before it takes its name.
  void Save(TWrittenFiles& Record, const std::string& File, const std::string& Bytes,
            const std::string& Model) {
    TSafeSaveFile Out(At(File));
    Out.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Out.Commit([&](const std::string& Temp) { Record.Writing(At(File), Temp, At(Model)); });
  }
  void Write(const std::string& File, const std::string& Bytes) const {
    std::ofstream(At(File), std::ios::binary) << Bytes;
  }
  bool Exists(const std::string& File) const { return std::filesystem::exists(At(File)); }
  QTemporaryDir Dir;
};

TEST_F(WrittenFiles, AFileIsTheModelsOwnOnlyAsItsSaveWroteItAndNamedByItAlone) {
  TWrittenFiles Record(At("home/writtenfiles.dat"));
  Save(Record, "box_wood.png", "painted", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_wood.png")});
  Write("user_wood.png", "the user's");
  EXPECT_TRUE(Record.Owned(At("box_wood.png"), At("box.vxm")));
  // Another model, a file the program never wrote, a file it did not save, another run.
  EXPECT_FALSE(Record.Owned(At("box_wood.png"), At("crate.vxm")));
  EXPECT_FALSE(Record.Owned(At("user_wood.png"), At("box.vxm")));
  EXPECT_FALSE(Record.Owned(At("box_wood_2.png"), At("box.vxm")));
  EXPECT_TRUE(TWrittenFiles(At("home/writtenfiles.dat")).Owned(At("box_wood.png"), At("box.vxm")));

  struct TCase {
    const char* What;
    std::function<void()> Change;
  };
  const TCase Cases[] = {
      {"the user wrote other bytes into it", [&] { Write("box_wood.png", "repainted"); }},
      {"the user put a file of the same size and time there",
       [&] {
         const auto Time = std::filesystem::last_write_time(At("box_wood.png"));
         Write("box_wood.png", "PAINTED");
         std::filesystem::last_write_time(At("box_wood.png"), Time);
       }},
      {"another saved model names it", [&] { Record.Saved(At("box.obj"), {At("box_wood.png")}); }},
      {"a numbered backup keeps the old model file",
       [&] { Record.Copied(At("box.vxm"), At("box[001].vxm")); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::filesystem::remove(At("box_wood.png"));
    Save(Record, "box_wood.png", "painted", "box.vxm");
    Record.Saved(At("box.vxm"), {At("box_wood.png")});
    ASSERT_TRUE(Record.Owned(At("box_wood.png"), At("box.vxm")));
    Case.Change();
    EXPECT_FALSE(Record.Owned(At("box_wood.png"), At("box.vxm")));
    EXPECT_FALSE(
        TWrittenFiles(At("home/writtenfiles.dat")).Owned(At("box_wood.png"), At("box.vxm")));
  }
}

TEST_F(WrittenFiles, WhatASaveEndedHalfWayLeftGoesWithTheNextSaveOfItsModel) {
  TWrittenFiles Record(At("home/writtenfiles.dat"));
  // A complete save, then one that wrote a picture and a side file and was ended there.
  Save(Record, "box_wood.png", "first", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_wood.png")});
  Save(Record, "box_stone.png", "left", "box.vxm");
  Save(Record, "box-new.mtl", "left", "box.obj");
  Save(Record, "crate_stone.png", "left", "crate.vxm");
  Write("box_user.png", "mine");
  // The next run's complete save of box.vxm names its wood picture only.
  TWrittenFiles Next(At("home/writtenfiles.dat"));
  EXPECT_TRUE(Next.Owned(At("box_stone.png"), At("box.vxm")));
  Next.Saved(At("box.vxm"), {At("box_wood.png"), At("box_user.png")});
  EXPECT_FALSE(Exists("box_stone.png"));
  // What it wrote and completed, what other models left, and the user's file stay.
  EXPECT_TRUE(Exists("box_wood.png"));
  EXPECT_TRUE(Exists("box-new.mtl"));
  EXPECT_TRUE(Exists("crate_stone.png"));
  EXPECT_TRUE(Exists("box_user.png"));
  EXPECT_FALSE(Next.Owned(At("box_user.png"), At("box.vxm")));
  // A leftover the user changed since is theirs.
  Write("box-new.mtl", "edited by hand");
  Next.Saved(At("box.obj"), {});
  EXPECT_TRUE(Exists("box-new.mtl"));
  // A complete save that does not name its picture any more keeps it.
  Next.Saved(At("box.vxm"), {});
  EXPECT_TRUE(Exists("box_wood.png"));
}

TEST_F(WrittenFiles, ADamagedRecordMakesNoFileTheProgramsAndIsWrittenAnew) {
  TWrittenFiles Record(At("home/writtenfiles.dat"));
  Save(Record, "box_wood.png", "painted", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_wood.png")});
  const std::string Good = [&] {
    std::ifstream In(At("home/writtenfiles.dat"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }();
  ASSERT_GT(Good.size(), 16u);
  for (const std::string& Damaged :
       {std::string(), Good.substr(0, Good.size() - 3),
        std::string("VXMWrittenFiles1\xff\xff\xff\x7f"), std::string(Good).replace(0, 3, "XYZ")}) {
    Write("home/writtenfiles.dat", Damaged);
    TWrittenFiles Run(At("home/writtenfiles.dat"));
    EXPECT_FALSE(Run.Owned(At("box_wood.png"), At("box.vxm")));
    Save(Run, "box_wood.png", "painted again", "box.vxm");
    Run.Saved(At("box.vxm"), {At("box_wood.png")});
    EXPECT_TRUE(
        TWrittenFiles(At("home/writtenfiles.dat")).Owned(At("box_wood.png"), At("box.vxm")));
  }
}

}  // namespace

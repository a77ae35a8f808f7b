#pragma once

// Saves made by runs of the program, each with a data folder of its own, in a temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "../fake_host.h"
#include "../saved_files.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "model/document.h"

class TSavesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    RegisterVectorFileFormats();
    A = savedfiles::Gradient(8, 8);
    B = savedfiles::Gradient(8, 8).mirrored(true, false);
  }
  // A path in the temporary folder, its folders made.
  std::string At(const std::string& Rel) const {
    const std::string Path = QDir(Root.path()).filePath(QString::fromStdString(Rel)).toStdString();
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    return Path;
  }
  // One run of the program with the data folder Home: Source opened, ready to save.
  struct TRun {
    TDocument Doc;
    TFakeHost Host;
    std::unique_ptr<TFileDispatch> Files;
  };
  std::unique_ptr<TRun> Run(const std::string& Home, const std::string& Source) const {
    auto R = std::make_unique<TRun>();
    R->Files = std::make_unique<TFileDispatch>(R->Doc, R->Host);
    R->Files->WrittenFiles->SetRecordFolder(At(Home + "/writtenfiles"));
    R->Files->SaveOptions.MakeBackup = false;
    EXPECT_TRUE(R->Files->OpenFile1(At(Source), false, "", false)) << R->Files->LastError;
    return R;
  }
  void Save(const std::string& Home, const std::string& Source, const std::string& Target) const {
    const auto R = Run(Home, Source);
    ASSERT_TRUE(R->Files->SaveToFile(At(Target))) << R->Files->LastError;
  }

  QTemporaryDir Root;
  // Two pictures of one size, told apart by their pixels.
  QImage A, B;
};

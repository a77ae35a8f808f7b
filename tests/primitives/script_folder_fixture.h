#pragma once

// A bridge over a scratch mesh at rest and a temporary scripts folder ("scripts/primitive/" in
// a temporary folder), with files written into it as a user would save them.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "../fake_host.h"
#include "model/model_records.h"
#include "primitives/script_bridge.h"

template <class TBridge = TDWSPrim>
class TScriptFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Folder = Dir.path().toStdString() + "/scripts/primitive/";
    std::filesystem::create_directories(Folder);
    Bridge.ScriptsFolder = Folder;
    Bridge.ScratchMesh = &Scratch;
    Bridge.ClearScratchMesh();
  }
  // Writes Text as the script folder's file Name (subfolders made as needed).
  void Write(const std::string& Name, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Folder + Name).parent_path());
    std::ofstream(Folder + Name, std::ios::binary) << Text;
  }

  QTemporaryDir Dir;
  std::string Folder;
  TMeshA Scratch;
  TFakeHost Host;
  TBridge Bridge{&Host};
};

#pragma once

// A document with its file dispatch, a temporary folder to write test files into and the vector
// formats registered: the fixture of the tests that open files through the dispatch.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_dispatch.h"
#include "fake_host.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "model/model_statistics.h"

class TFileDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    RegisterVectorFileFormats();
  }
  // Writes the bytes to Name in the folder; returns its path.
  std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) const {
    const std::string Path = QDir(dir.path()).filePath(QString::fromStdString(Name)).toStdString();
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
    return Path;
  }
  std::string Write(const std::string& Name, const std::string& Text) const {
    return Write(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
  }
  // The model statistics of what the dispatch read.
  std::string Report() const {
    std::string text;
    ModelStatisticsReport(doc.MeshA1, text);
    return text;
  }

  QTemporaryDir dir;
  TDocument doc;
  TFakeHost host;
  TFileDispatch files{doc, host};
};

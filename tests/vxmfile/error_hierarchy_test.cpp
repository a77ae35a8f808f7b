// The read and file errors are one class each, thrown alike by the common routines and by the
// bounded reader, so a handler of the stream errors catches them whichever object file of the
// program defined them first. This file includes every header that throws them: a second
// definition of either class would not even compile here.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <type_traits>

#include "common/files_folders.h"
#include "common/text_conversions.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "vxmfile/chunk_io.h"
#include "vxmfile/vxm_file.h"

namespace {

static_assert(std::is_base_of_v<EStreamError, EReadError>);
static_assert(std::is_base_of_v<EStreamError, EFileError>);

TEST(ErrorHierarchy, CommonRoutinesThrowTheStreamErrors) {
  QByteArray data(10, 'x');
  QBuffer closed(&data);  // never opened: reads give nothing
  try {
    HexDumpStream(closed, 5, 0, false, false);
    FAIL() << "a short read of the device was not reported";
  } catch (const EStreamError& e) {
    EXPECT_NE(dynamic_cast<const EReadError*>(&e), nullptr);
    EXPECT_EQ(std::string(e.what()).rfind("Stream read error", 0), 0u) << e.what();
  }

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.path().toStdString() + "/file.txt";
  WriteStringToFile(file, "x");
  // A folder path through a regular file fails for every user, root included.
  EXPECT_THROW(WriteStringToFile(file + "/sub.txt", "y"), EStreamError);
}

TEST(ErrorHierarchy, ShortReadInsideAChunkIsCaughtThere) {
  TBinaryWriter w;
  WriteChunk(w, "TST1", 0, [](TBinaryWriter& b) { b.WriteInt16(7); });
  TBinaryReader r(w.Data());
  const TChunkHeader h = ReadChunkHeader(r);
  TChunkMessages messages;
  bool escaped = false;
  try {
    EXPECT_FALSE(TryReadChunkBody(
        r, h, [](TBinaryReader& body) { body.ReadInt32(); }, &messages));
  } catch (...) {
    escaped = true;
  }
  EXPECT_FALSE(escaped) << "the short read left the chunk reader";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("TST1. Unexpected end of data", 0), 0u) << messages[0];
  EXPECT_TRUE(r.Eof());
}

TEST(ErrorHierarchy, SaveIntoAFolderThatCannotBeMadeReturnsFalse) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.path().toStdString() + "/file.txt";
  WriteStringToFile(file, "keep");
  TGLMaterialLibrary lib;
  TGLFreeForm holder;
  holder.MaterialLibrary = &lib;
  TVXMFileData data;
  TVXMSave2 codec;
  bool saved = true;
  try {
    saved = codec.SaveToFile(file + "/sub.vxm", &holder, data, TVXMSaveOptions{});
  } catch (...) {
    FAIL() << "the save threw instead of returning false";
  }
  EXPECT_FALSE(saved);
  EXPECT_FALSE(codec.ErrorText.empty());
  EXPECT_EQ(ReadFilePart(file, 0, 100), "keep");
}

}  // namespace

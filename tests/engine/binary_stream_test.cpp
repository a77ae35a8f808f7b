#include "engine/binary_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/worker_threads.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(BinaryReader, ReadsLittleEndianValues) {
  TBinaryWriter w;
  w.WriteByte(0xFE);
  w.WriteInt8(-3);
  w.WriteInt16(-2);
  w.WriteUInt16(0xBEEF);
  w.WriteInt32(-123456789);
  w.WriteUInt32(0xDEADBEEFu);
  w.WriteInt64(-(int64_t{1} << 40));
  w.WriteSingle(1.5f);
  w.WriteDouble(-2.25);
  w.WriteSingle(std::numeric_limits<float>::infinity());
  w.WriteString("abc");
  w.WriteString("");
  // The integer layout is fixed by the files, not by the host.
  EXPECT_EQ(w.Data()[4], 0xEF);
  EXPECT_EQ(w.Data()[5], 0xBE);

  TBinaryReader r(w.Data());
  EXPECT_EQ(r.ReadByte(), 0xFE);
  EXPECT_EQ(r.ReadInt8(), -3);
  EXPECT_EQ(r.ReadInt16(), -2);
  EXPECT_EQ(r.ReadUInt16(), 0xBEEF);
  EXPECT_EQ(r.ReadInt32(), -123456789);
  EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(r.ReadInt64(), -(int64_t{1} << 40));
  EXPECT_EQ(r.ReadSingle(), 1.5f);
  EXPECT_EQ(r.ReadDouble(), -2.25);
  EXPECT_TRUE(std::isinf(r.ReadSingle()));
  EXPECT_EQ(r.ReadString(), "abc");
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.Remaining(), 0);
}

// Every read at the end of data throws with the offset and leaves the position alone.
TEST(BinaryReader, EveryReadPastTheEndThrows) {
  const std::vector<std::pair<const char*, std::function<void(TBinaryReader&)>>> reads = {
      {"ReadByte", [](TBinaryReader& r) { r.ReadByte(); }},
      {"ReadInt8", [](TBinaryReader& r) { r.ReadInt8(); }},
      {"ReadInt16", [](TBinaryReader& r) { r.ReadInt16(); }},
      {"ReadUInt16", [](TBinaryReader& r) { r.ReadUInt16(); }},
      {"ReadInt32", [](TBinaryReader& r) { r.ReadInt32(); }},
      {"ReadUInt32", [](TBinaryReader& r) { r.ReadUInt32(); }},
      {"ReadInt64", [](TBinaryReader& r) { r.ReadInt64(); }},
      {"ReadSingle", [](TBinaryReader& r) { r.ReadSingle(); }},
      {"ReadDouble", [](TBinaryReader& r) { r.ReadDouble(); }},
      {"ReadBytes", [](TBinaryReader& r) { r.ReadBytes(1); }},
      {"ReadChars", [](TBinaryReader& r) { r.ReadChars(1); }},
      {"ReadString", [](TBinaryReader& r) { r.ReadString(); }},
      {"ReadArray", [](TBinaryReader& r) { r.ReadArray<float>(1); }},
      {"ReadSpan", [](TBinaryReader& r) { r.ReadSpan(1); }},
      {"Skip", [](TBinaryReader& r) { r.Skip(1); }},
  };
  const std::vector<uint8_t> data(3, 0);
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    TBinaryReader r(data);
    r.Seek(3);
    try {
      read(r);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Offset(), 3);
      EXPECT_NE(std::string(e.what()).find("at offset 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(r.Position(), 3);
  }
  // A value that straddles the end throws too.
  TBinaryReader r(data);
  r.Seek(1);
  try {
    r.ReadInt32();
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of data (4 bytes needed, 2 left) at offset 1");
  }
  EXPECT_THROW(r.Seek(4), EReadError);
  EXPECT_THROW(r.Seek(-1), EReadError);
  EXPECT_THROW(r.Skip(-1), EReadError);
  EXPECT_THROW(r.ReadBytes(-1), EReadError);
  EXPECT_THROW(r.ReadSpan(-1), EReadError);
}

TEST(BinaryReader, StringLengthIsCheckedAgainstTheData) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"negative", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
      {"one past the end", Bytes({2, 0, 0, 0, 'a'})},
      {"huge", Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
      {"count cut short", Bytes({1, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBinaryReader r(c.data);
    EXPECT_THROW(r.ReadString(), EReadError);
  }
}

TEST(BinaryReader, CheckCountRefusesBeforeAllocating) {
  const std::vector<uint8_t> data(16, 0);
  TBinaryReader r(data);
  EXPECT_NO_THROW(r.CheckCount(4, 4));
  EXPECT_NO_THROW(r.CheckCount(0, 1 << 20));
  EXPECT_NO_THROW(r.CheckCount(1 << 30, 0));
  EXPECT_THROW(r.CheckCount(5, 4), EReadError);
  EXPECT_THROW(r.CheckCount(-1, 4), EReadError);
  // Would overflow a naive count * size test.
  EXPECT_THROW(r.CheckCount(std::numeric_limits<int64_t>::max() / 2, 4), EReadError);
  // A count read from a file that claims two billion records fails without a huge allocation
  // (a sanitizer build would report the allocation).
  struct TRec {
    float X, Y, Z;
    int32_t I;
  };
  EXPECT_THROW(r.ReadArray<TRec>(2'000'000'000), EReadError);
  EXPECT_EQ(r.Position(), 0);
  auto recs = r.ReadArray<TRec>(1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(r.Position(), 16);
}

TEST(BinaryReader, SubReaderLeavesParentAtChunkEnd) {
  TBinaryWriter w;
  w.WriteInt32(8);  // chunk size
  w.WriteInt32(7);
  w.WriteInt32(1000);  // a count far beyond the chunk
  w.WriteInt32(42);    // after the chunk
  TBinaryReader r(w.Data());
  const int32_t size = r.ReadInt32();
  try {
    ReadChunk(r, size, [](TBinaryReader& chunk) {
      EXPECT_EQ(chunk.Size(), 8);
      EXPECT_EQ(chunk.ReadInt32(), 7);
      const int32_t n = chunk.ReadInt32();
      chunk.ReadArray<int32_t>(n);  // throws: the chunk is bounded, the data is not
    });
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Offset(), 12);  // absolute offset, not the chunk's own
  }
  EXPECT_EQ(r.Position(), 12);
  EXPECT_EQ(r.ReadInt32(), 42);

  // Reading only part of a chunk also leaves the parent at its end.
  TBinaryReader r2(w.Data());
  r2.Skip(4);
  TBinaryReader sub = r2.SubReader(8);
  EXPECT_EQ(sub.ReadInt32(), 7);
  EXPECT_EQ(r2.ReadInt32(), 42);

  TBinaryReader r3(w.Data());
  EXPECT_THROW(r3.SubReader(17), EReadError);
  EXPECT_THROW(r3.SubReader(-1), EReadError);
  EXPECT_EQ(r3.Position(), 0);
}

TEST(BinaryWriter, PlaceholdersArePatched) {
  TBinaryWriter w;
  w.WriteChars("TAG1");
  const int64_t sizePos = w.Reserve32();
  const int64_t countPos = w.Reserve32();
  const int64_t bodyStart = w.Position();
  w.WriteString("body");
  w.WriteArray(std::vector<float>{1, 2, 3});
  w.Patch32(sizePos, static_cast<int32_t>(w.Position() - bodyStart));
  w.Patch32(countPos, -1);
  EXPECT_EQ(w.Position(), 4 + 4 + 4 + 8 + 12);

  TBinaryReader r(w.Data());
  EXPECT_EQ(r.ReadChars(4), "TAG1");
  EXPECT_EQ(r.ReadInt32(), 20);
  EXPECT_EQ(r.ReadInt32(), -1);
  EXPECT_EQ(r.ReadString(), "body");
  EXPECT_EQ(r.ReadArray<float>(3), (std::vector<float>{1, 2, 3}));

  EXPECT_THROW(w.Patch32(w.Size() - 3, 0), std::out_of_range);
  EXPECT_THROW(w.Patch32(-1, 0), std::out_of_range);
}

class SafeSave : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  static std::string Content(const std::string& file) {
    auto bytes = ReadFileBytes(file);
    return {bytes.begin(), bytes.end()};
  }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
  QTemporaryDir dir;
};

TEST_F(SafeSave, WritesAndReadsBack) {
  TBinaryWriter w;
  w.WriteString("new");
  w.SaveToFile(Path("a.bin"));
  const auto bytes = ReadFileBytes(Path("a.bin"));
  TBinaryReader r(bytes);
  EXPECT_EQ(r.ReadString(), "new");
  EXPECT_TRUE(r.Eof());
}

TEST_F(SafeSave, FailedWriteKeepsTheOldFile) {
  TBinaryWriter old;
  old.WriteChars("old content");
  old.SaveToFile(Path("model.vxm"));

  EXPECT_THROW(SaveFileSafely(Path("model.vxm"),
                              [](QIODevice& out) {
                                out.write("half of the new", 15);
                                throw EStreamError("writer failed");
                              }),
               EStreamError);
  EXPECT_EQ(Content(Path("model.vxm")), "old content");
  EXPECT_EQ(Files(), QStringList{"model.vxm"});  // no temporary file left behind

  EXPECT_THROW(TBinaryWriter().SaveToFile(Path("no/such/folder/x.vxm")), EFileError);
}

// A save that fails names the system's reason and leaves the old file whole and no temporary
// file: a folder that is missing or a file, and a write that fails half way (here the process's
// file size limit; a full disk fails alike).
TEST_F(SafeSave, FailuresNameTheirCauseAndKeepTheOldFile) {
  TBinaryWriter old;
  old.WriteChars("old content");
  old.SaveToFile(Path("model.vxm"));
  const auto message = [](const TBinaryWriter& w, const std::string& file) {
    try {
      w.SaveToFile(file);
    } catch (const EFileError& e) {
      return std::string(e.what());
    }
    return std::string("saved");
  };
  TBinaryWriter small;
  small.WriteChars("new");
  TBinaryWriter big;
  big.WriteBytes(std::vector<uint8_t>(100000, 7));
  struct Case {
    const TBinaryWriter& W;
    std::string File, Says;
    bool SizeLimit = false;
  };
  const Case cases[] = {
      {small, Path("no/such/folder/x.vxm"), "No such file or directory"},
      {small, Path("model.vxm") + "/x.vxm", "Not a directory"},
      {small, Path("model.vxm") + "/", "Not a directory"},
      {big, Path("model.vxm"), "File too large", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.SizeLimit) {
      rlimit limit = saved;
      limit.rlim_cur = 4096;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    const std::string text = message(c.W, c.File);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(text.find(c.Says), std::string::npos) << text;
    EXPECT_EQ(Content(Path("model.vxm")), "old content");
    EXPECT_EQ(Files(), QStringList{"model.vxm"});
  }
}

// A save killed while writing leaves its hidden folder ".name.~save-XXXXXX", marked as a save's,
// beside the target: the next save into that folder removes such folders of ended saves and
// nothing else: not what only looks alike (the user's files and folders of that name's form, a
// folder with another mark, links), nor the folder of a save that is still writing (it holds a
// lock on it) or one just made.
TEST_F(SafeSave, TheNextSaveRemovesOnlyTheMarkedFoldersOfEndedSaves) {
  const auto age = [&](const char* name) {
    const struct timespec Old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), Old, AT_SYMLINK_NOFOLLOW), 0);
  };
  const auto write = [&](const std::string& name, const char* bytes) {
    QFile f(dir.filePath(QString::fromStdString(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // Folders as a save makes them (copied from a stage), with what a killed save left in them.
  const char* ended[] = {".model.vxm.~save-a1B2c3", ".other.png.~save-ZZZZZZ",
                         ".model.vxm.~save-Fresh1", ".model.vxm.~save-Locked"};
  {
    const TSaveStage stage(Path("model.vxm"), "model.vxm");
    for (const char* name : ended) {
      std::filesystem::copy(stage.Path(), Path(name));
      write(std::string(name) + "/file", "half");
    }
  }
  // What only looks alike: files and folders of the user's of the name's form, a folder whose
  // mark file says something else, a link to a stage.
  const char* keep[] = {".notes.txt.~save-abc123", ".photos.~save-q1w2e3", ".model.vxm.~save-Other1",
                        ".model.vxm.~save-Link01", "model.vxm.~save-a1B2c3"};
  write(".notes.txt.~save-abc123", "the user's");
  ASSERT_TRUE(QDir(dir.path()).mkpath(".photos.~save-q1w2e3"));
  write(".photos.~save-q1w2e3/holiday.png", "the user's");
  ASSERT_TRUE(QDir(dir.path()).mkpath(".model.vxm.~save-Other1"));
  write(".model.vxm.~save-Other1/vexmo3d-save", "something else");
  ASSERT_EQ(symlink(Path(".model.vxm.~save-a1B2c3").c_str(), Path(".model.vxm.~save-Link01").c_str()),
            0);
  write("model.vxm.~save-a1B2c3", "the user's");
  for (const char* name : ended)
    if (std::string_view(name) != ".model.vxm.~save-Fresh1") age(name);
  for (const char* name : keep) age(name);
  // One that a running save holds.
  const int held = ::open(Path(".model.vxm.~save-Locked").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  TBinaryWriter w;
  w.WriteChars("new");
  w.SaveToFile(Path("model.vxm"));
  ::close(held);
  EXPECT_EQ(Content(Path("model.vxm")), "new");
  QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
  left.sort();
  QStringList want = {"model.vxm", ".model.vxm.~save-Fresh1", ".model.vxm.~save-Locked"};
  for (const char* name : keep) want.append(name);
  want.sort();
  EXPECT_EQ(left, want);
  EXPECT_EQ(Content(Path(".notes.txt.~save-abc123")), "the user's");
  EXPECT_EQ(Content(Path(".photos.~save-q1w2e3/holiday.png")), "the user's");
}

// The temporary file of a save is in a hidden folder of its own beside the target, marked as a
// save's, and holds what the save wrote until it replaces the target; a copy takes the
// permissions of its source.
TEST_F(SafeSave, TheTemporaryFileIsMarkedAndACopyKeepsPermissions) {
  {
    TSafeSaveFile file(Path("model.vxm"));
    file.Write("new", 3);
    const QStringList during =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.model\\.vxm\\.~save-[A-Za-z0-9]{6}$"))
                    .match(during[0])
                    .hasMatch())
        << during[0].toStdString();
    EXPECT_EQ(QDir(dir.filePath(during[0])).entryList(QDir::Files | QDir::Hidden).size(), 2);
    file.Commit();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"model.vxm"});
  ASSERT_EQ(chmod(Path("model.vxm").c_str(), 0604), 0);
  CopyFileSafely(Path("model.vxm"), Path("model[001].vxm"));
  EXPECT_EQ(Content(Path("model[001].vxm")), "new");
  struct stat st {};
  ASSERT_EQ(stat(Path("model[001].vxm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_THROW(CopyFileSafely(Path("missing.vxm"), Path("copy.vxm")), EFileError);
  // A name at the system's length limit still saves.
  const std::string longName(255, 'n');
  TBinaryWriter w;
  w.WriteChars("long");
  w.SaveToFile(Path(longName.c_str()));
  EXPECT_EQ(Content(Path(longName.c_str())), "long");
}

// A file keeps its permissions, a link keeps pointing at the file that gets the new bytes.
TEST_F(SafeSave, ReplacedFileKeepsPermissionsAndLinks) {
  TBinaryWriter w;
  w.WriteChars("one");
  w.SaveToFile(Path("target.bin"));
  ASSERT_EQ(chmod(Path("target.bin").c_str(), 0640), 0);
  ASSERT_EQ(symlink(Path("target.bin").c_str(), Path("link.bin").c_str()), 0);
  TBinaryWriter w2;
  w2.WriteChars("two");
  w2.SaveToFile(Path("link.bin"));
  struct stat st {};
  ASSERT_EQ(lstat(Path("link.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("target.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Content(Path("target.bin")), "two");
}

// A temporary file is held until it has taken its name: a save of the same name that sweeps
// what ended saves left (however old the file's folder looks) passes it over.
TEST_F(SafeSave, ATemporaryFileIsHeldUntilItHasItsName) {
  const std::string File = Path("record.dat");
  TSafeSaveFile Held(File);
  Held.Write("held", 4);
  Held.Finish();
  // As old as what an ended save left.
  for (const QString& Name : QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const struct timespec Old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.filePath(Name).toStdString().c_str(), Old, 0), 0);
  }
  {
    TSafeSaveFile Other(File);
    Other.Write("other", 5);
  }
  Held.Commit();
  EXPECT_EQ(Content(File), "held");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"record.dat"});
}

TEST_F(SafeSave, ReadFileBytesHonoursTheLimit) {
  TBinaryWriter w;
  w.WriteBuffer(std::vector<uint8_t>(100, 7).data(), 100);
  w.SaveToFile(Path("big.bin"));
  EXPECT_EQ(ReadFileBytes(Path("big.bin"), 100).size(), 100u);
  EXPECT_THROW(ReadFileBytes(Path("big.bin"), 99), EFileError);
  EXPECT_THROW(ReadFileBytes(Path("missing.bin")), EFileError);
  EXPECT_EQ(ReadFileBuffer(Path("big.bin"), 100).size(), 100u);
  EXPECT_THROW(ReadFileBuffer(Path("big.bin"), 99), EFileError);
  EXPECT_THROW(ReadFileBuffer(Path("missing.bin")), EFileError);
}

// Both readers give the file's bytes, whether the buffer is small, large, or large enough to be
// read in slices on several threads; an empty file gives no bytes. A change to the buffer stays
// out of the file.
TEST_F(SafeSave, WholeFileReadersAgree) {
  for (const size_t size :
       {size_t{0}, size_t{1000}, (size_t{5} << 20) + 3, (size_t{19} << 20) + 3}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    TBinaryWriter w;
    w.WriteBytes(bytes);
    w.SaveToFile(Path("f.bin"));
    EXPECT_EQ(ReadFileBytes(Path("f.bin")), bytes);
    TLargeBuffer buffer = ReadFileBuffer(Path("f.bin"));
    ASSERT_EQ(buffer.size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.data()));
    TBinaryReader r(buffer);
    EXPECT_EQ(r.Size(), static_cast<int64_t>(size));
    if (size == 0) continue;
    buffer.data()[size - 1] ^= 0xFF;
    EXPECT_EQ(ReadFileBytes(Path("f.bin")), bytes);
  }
}

// A file that is shorter or longer than the size taken before reading it (another program cut or
// extended it meanwhile) is a read error naming the file, whether it is read in one piece or in
// slices on several threads; nothing is read past its end.
TEST_F(SafeSave, FileOfAnotherSizeThanExpectedIsAReadError) {
  struct TCase {
    size_t FileBytes;
    size_t ExpectedBytes;
  };
  for (const TCase& c :
       {TCase{1000, 1001}, TCase{1000, 999}, TCase{(size_t{19} << 20) + 3, size_t{20} << 20},
        TCase{size_t{17} << 20, size_t{16} << 20}}) {
    SCOPED_TRACE(testing::Message() << c.FileBytes << " read as " << c.ExpectedBytes);
    TBinaryWriter w;
    w.WriteBytes(std::vector<uint8_t>(c.FileBytes, 5));
    w.SaveToFile(Path("f.bin"));
    const int fd = open(Path("f.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    TLargeBuffer buffer(c.ExpectedBytes);
    try {
      ReadOpenFile(fd, Path("f.bin"), buffer.data(), buffer.size());
      ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find(Path("f.bin")), std::string::npos) << e.what();
    }
    close(fd);
  }
}

// A special file that reports more bytes than it holds (a system setting's 4096 bytes) gives the
// error instead of a buffer with an unread tail.
TEST_F(SafeSave, SettingFileShorterThanItsSizeIsAReadError) {
  const std::string setting = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat info {};
  if (stat(setting.c_str(), &info) != 0 || info.st_size != 4096) GTEST_SKIP() << "no " << setting;
  EXPECT_THROW(ReadFileBuffer(setting), EFileError);
  EXPECT_THROW(ReadFileBytes(setting), EFileError);
}

// A file cut after the reader took its size is a read error naming the file, wherever the cut
// falls among the slices that the reader's threads read (before the first byte, inside the first
// slice, at the end of one, just behind it, inside the last, one byte short); the slices in front
// of the cut are read, and none reads past it: the buffer keeps what it held there. The cut comes
// before the reads rather than from a thread racing them: each slice's read sees the file as cut
// at one of these points either way, and a race would also let a read span a cut and the rewrite
// behind it, bytes of two moments that no check of the size can tell from the file's.
TEST_F(SafeSave, FileCutWhileReadGivesAnErrorNotACrash) {
  // Three threads read slices of 10 MB (whole huge pages), 10 MB and 4 MB + 3 bytes.
  const TThreadedSectionsForTests threads(3, 1);
  const size_t size = (size_t{24} << 20) + 3;
  const size_t slice = size_t{10} << 20;
  for (const size_t cut :
       {size_t{0}, size_t{5} << 20, slice, slice + 1, 2 * slice + 4096, size - 1}) {
    SCOPED_TRACE(cut);
    TBinaryWriter w;
    w.WriteBytes(std::vector<uint8_t>(size, 3));
    w.SaveToFile(Path("cut.bin"));
    const int fd = open(Path("cut.bin").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(cut)), 0);
    TLargeBuffer buffer(size);
    std::fill(buffer.data(), buffer.data() + size, uint8_t{0xEE});
    try {
      ReadOpenFile(fd, Path("cut.bin"), buffer.data(), size);
      ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find(Path("cut.bin")), std::string::npos) << e.what();
    }
    close(fd);
    EXPECT_TRUE(std::all_of(buffer.data(), buffer.data() + cut, [](uint8_t b) { return b == 3; }));
    EXPECT_TRUE(std::all_of(buffer.data() + cut, buffer.data() + size,
                            [](uint8_t b) { return b == 0xEE; }));
  }
}

// Large room keeps the items already in a list, holds at least what was asked for, and a
// moved buffer leaves its source empty.
TEST(LargeMemory, ReservedRoomKeepsItemsAndBuffersMove) {
  for (const size_t count : {size_t{10}, size_t{3} << 20}) {
    SCOPED_TRACE(count);
    std::vector<int32_t> list{4, 5, 6};
    ReserveLarge(list, count);
    EXPECT_GE(list.capacity(), count);
    EXPECT_EQ(list, (std::vector<int32_t>{4, 5, 6}));
    list.resize(count, 9);
    std::vector<int32_t> copy{1};
    AssignLarge(copy, list);
    EXPECT_EQ(copy, list);
  }
  EXPECT_EQ(LargeCapacity(100, 12), 100u);
  EXPECT_GE(LargeCapacity(1000000, 12), 1000000u);
  EXPECT_EQ(LargeCapacity(SIZE_MAX / 2, 4), SIZE_MAX / 2);  // no overflow

  TLargeBuffer a(size_t{6} << 20);
  a.data()[0] = 1;
  a.data()[a.size() - 1] = 2;
  TLargeBuffer b(std::move(a));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), size_t{6} << 20);
  EXPECT_EQ(b.data()[b.size() - 1], 2);
  a = std::move(b);
  EXPECT_EQ(a.data()[0], 1);
  a.Shrink(10);
  EXPECT_EQ(a.size(), 10u);
}

}  // namespace

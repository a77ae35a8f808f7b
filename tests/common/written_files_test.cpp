// The record of what the program's saves wrote, and the save of a model file that keeps it: a
// file is a model's own only while it is as that model's save left it and no other model names
// it; what a save ended half way left goes with the next complete save of the same model; the
// record is a log a cut write leaves whole, read again across runs, and a damaged or hand-made one
// makes no file the program's; a save never acts without its locks, and one whose notes cannot be
// written is refused before it changes anything.

#include "common/written_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <string>

#include "common/model_save.h"
#include "engine/binary_stream.h"

namespace {

// Gives up at once, counting what it was asked to wait for.
struct TNoWaiting : TSaveHost {
  std::vector<std::string> Asked;
  bool KeepWaiting(const std::string& What, double) override {
    Asked.push_back(What);
    return false;
  }
};

class WrittenFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  std::string At(const std::string& Name) const {
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  std::string Record() const { return At("home/writtenfiles"); }
  void Write(const std::string& File, const std::string& Bytes) const {
    std::filesystem::create_directories(std::filesystem::path(At(File)).parent_path());
    std::ofstream(At(File), std::ios::binary) << Bytes;
  }
  bool Exists(const std::string& File) const {
    return std::filesystem::exists(std::filesystem::symlink_status(At(File)));
  }
  static std::string Bytes(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  // A save of Model as the dispatch makes one: its new pictures (name and bytes) put in place,
  // Named named as they are, and the model file written, unless End says the save ends before.
  struct TPicture {
    std::string Name;
    std::string Bytes;
  };
  void Save(TWrittenFiles& Written, const std::string& Model, const std::vector<TPicture>& New,
            const std::vector<std::string>& AsIs = {}, bool End = false) {
    TModelSave Saving(Written, At(Model));
    std::vector<std::unique_ptr<TStagedFile>> Staged;
    std::vector<TModelSave::TNew> Puts;
    std::vector<std::string> Named;
    for (const TPicture& P : New) {
      Staged.push_back(Saving.Stage());
      Staged.back()->Write(P.Bytes.data(), static_cast<int64_t>(P.Bytes.size()));
      Staged.back()->Finish();
      Puts.push_back({At(P.Name), Staged.back().get()});
      Named.push_back(At(P.Name));
    }
    std::vector<TModelSave::TAsIs> Same;
    for (const std::string& File : AsIs) {
      Same.push_back({At(File), FileStampOf(At(File))});
      Named.push_back(At(File));
    }
    ASSERT_EQ(Saving.NameAsIs(Same), std::vector<bool>(Same.size(), true));
    ASSERT_EQ(Saving.PlaceNew(Puts), std::vector<bool>(Puts.size(), true));
    Saving.Naming(Named);
    if (End) return;
    TSafeSaveFile File(At(Model));
    File.Write("model", 5);
    File.Commit();
    ASSERT_TRUE(Saving.Placed());
    Saving.Complete();
  }
  QTemporaryDir Dir;
};

TEST_F(WrittenFiles, AFileIsTheModelsOwnOnlyWhileItIsAsItsSaveLeftIt) {
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_wood.png", "painted"}}));
  Write("user_wood.png", "the user's");
  EXPECT_TRUE(Written.Owned(At("box_wood.png"), At("box.vxm")));
  // Another model, a file the program never wrote, a file it did not save, another run.
  EXPECT_FALSE(Written.Owned(At("box_wood.png"), At("crate.vxm")));
  EXPECT_FALSE(Written.Owned(At("user_wood.png"), At("box.vxm")));
  EXPECT_FALSE(Written.Owned(At("box_wood_2.png"), At("box.vxm")));
  EXPECT_TRUE(TWrittenFiles(Record()).Owned(At("box_wood.png"), At("box.vxm")));

  struct TCase {
    const char* What;
    std::function<void()> Change;
  };
  const TCase Cases[] = {
      {"the user wrote other bytes into it", [&] { Write("box_wood.png", "repainted"); }},
      {"the user put a file of the same size and time there",
       [&] {
         const auto Time = std::filesystem::last_write_time(At("box_wood.png"));
         std::filesystem::remove(At("box_wood.png"));
         Write("box_wood.png", "PAINTED");
         std::filesystem::last_write_time(At("box_wood.png"), Time);
       }},
      {"written in place at the same size and time",
       [&] {
         const auto Time = std::filesystem::last_write_time(At("box_wood.png"));
         std::fstream(At("box_wood.png"), std::ios::in | std::ios::out | std::ios::binary)
             << "PAINTED";
         std::filesystem::last_write_time(At("box_wood.png"), Time);
       }},
      {"another saved model names it",
       [&] { ASSERT_NO_FATAL_FAILURE(Save(Written, "box.obj", {}, {"box_wood.png"})); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::filesystem::remove(At("box_wood.png"));
    ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_wood.png", "painted"}}));
    ASSERT_TRUE(Written.Owned(At("box_wood.png"), At("box.vxm")));
    Case.Change();
    EXPECT_FALSE(Written.Owned(At("box_wood.png"), At("box.vxm")));
    EXPECT_FALSE(TWrittenFiles(Record()).Owned(At("box_wood.png"), At("box.vxm")));
  }
}

TEST_F(WrittenFiles, WhatASaveEndedHalfWayLeftGoesWithTheNextSaveOfItsModel) {
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_wood.png", "first"}}));
  // Saves that put pictures in place and ended there, of box.vxm and of another model.
  ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_stone.png", "left"}}, {}, true));
  ASSERT_NO_FATAL_FAILURE(Save(Written, "crate.vxm", {{"crate_stone.png", "left"}}, {}, true));
  Write("box_user.png", "mine");
  // The next run's complete save of box.vxm names its wood picture and the user's file.
  TWrittenFiles Next(Record());
  EXPECT_TRUE(Next.LeftBy(At("box_stone.png"), At("box.vxm")));
  ASSERT_NO_FATAL_FAILURE(Save(Next, "box.vxm", {}, {"box_wood.png", "box_user.png"}));
  EXPECT_FALSE(Exists("box_stone.png"));
  // What it named, what another model left, and the user's file stay.
  EXPECT_TRUE(Exists("box_wood.png"));
  EXPECT_TRUE(Exists("crate_stone.png"));
  EXPECT_TRUE(Exists("box_user.png"));
  EXPECT_FALSE(Next.Owned(At("box_user.png"), At("box.vxm")));
  // A leftover the user changed since is theirs.
  ASSERT_NO_FATAL_FAILURE(Save(Next, "crate.vxm", {{"crate_wood.png", "x"}}, {}, true));
  Write("crate_wood.png", "edited by hand");
  ASSERT_NO_FATAL_FAILURE(Save(Next, "crate.vxm", {}));
  EXPECT_TRUE(Exists("crate_wood.png"));
  // A complete save that does not name its picture any more keeps it.
  ASSERT_NO_FATAL_FAILURE(Save(Next, "box.vxm", {}));
  EXPECT_TRUE(Exists("box_wood.png"));
  const TWrittenFiles::TEntry* Wood = Next.Entry(At("box_wood.png"));
  ASSERT_NE(Wood, nullptr);
  EXPECT_TRUE(Wood->Unnamed);
}

// Each step appends its notes to the folder's file of the record. A write cut short (the save was
// killed in it) leaves the notes before it, and the next step cuts it off before it appends; a
// file grown well beyond its entries is written anew whole.
TEST_F(WrittenFiles, TheRecordIsALogThatAWriteCutShortLeavesWhole) {
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_a.png", "a"}}));
  ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_b.png", "b"}}, {"box_a.png"}));
  const std::string Shard = WrittenFilesShardFile(Record(), At("box_a.png"));
  const std::string Whole = Bytes(Shard);
  // Cut within the last block.
  std::filesystem::resize_file(Shard, Whole.size() - 5);
  TWrittenFiles Cut(Record());
  EXPECT_TRUE(Cut.Owned(At("box_a.png"), At("box.vxm")));
  ASSERT_NO_FATAL_FAILURE(Save(Cut, "box.vxm", {{"box_c.png", "c"}}, {"box_a.png", "box_b.png"}));
  TWrittenFiles Again(Record());
  for (const char* File : {"box_a.png", "box_b.png", "box_c.png"})
    EXPECT_TRUE(Again.Owned(At(File), At("box.vxm"))) << File;
  // Many saves of the same few files: the file stays about the size of its entries.
  uintmax_t Largest = 0;
  for (int k = 0; k < 100; ++k) {
    ASSERT_NO_FATAL_FAILURE(Save(Again, "box.vxm", {}, {"box_a.png", "box_b.png", "box_c.png"}));
    Largest = std::max(Largest, std::filesystem::file_size(Shard));
  }
  // It grew, and was written anew whole.
  EXPECT_GT(Largest, std::filesystem::file_size(Shard));
  EXPECT_LT(std::filesystem::file_size(Shard), size_t{70000});
  EXPECT_TRUE(TWrittenFiles(Record()).Owned(At("box_c.png"), At("box.vxm")));
}

// Every field of an entry comes back as it was written, read whole or as appended blocks: the
// user's files an exchange took out too, also of an entry that notes nothing else (it stays
// until the save that took them out lets them go).
TEST_F(WrittenFiles, AnEntryReadBackIsTheEntryWritten) {
  const TFileStamp S1{10, 1000, 3, 77, 2000, 0x1234};
  const TFileStamp S2{11, 1001, 3, 78, 0, 0x5678};
  const auto Entry = [](std::string Name, std::vector<std::string> Models,
                        std::vector<TFileStamp> States, std::vector<TFileStamp> TakenOut) {
    TWrittenFiles::TEntry E;
    E.Name = std::move(Name);
    E.Models = std::move(Models);
    E.States = std::move(States);
    E.TakenOut = std::move(TakenOut);
    return E;
  };
  std::vector<TWrittenFiles::TEntry> Entries = {
      Entry("plain.png", {"/m/a.vxm"}, {S1}, {}),
      Entry("m.mtl", {"/m/a.obj"}, {S1}, {S2}),
      Entry("taken.mtl", {}, {}, {S1, S2}),
  };
  Entries[0].Left = true;
  Entries[0].ModelWas = {5, 6};
  Entries[1].Unnamed = true;
  const std::vector<uint8_t> Whole = WrittenFilesRecordBytes(Entries);
  EXPECT_EQ(ReadWrittenFilesRecord(Whole).Entries, Entries);
  std::vector<TWrittenFiles::TEntry> Blocks;
  const std::vector<uint8_t> Block = WrittenFilesBlockBytes(Entries);
  EXPECT_EQ(ReadWrittenFilesBlocks(Block, Blocks), static_cast<int64_t>(Block.size()));
  EXPECT_EQ(Blocks, Entries);
  // Through the record's folder, as a save reads it.
  std::filesystem::create_directories(Record());
  std::ofstream(WrittenFilesShardFile(Record(), At("m/plain.png")), std::ios::binary)
      .write(reinterpret_cast<const char*>(Whole.data()),
             static_cast<std::streamsize>(Whole.size()));
  const TWrittenFiles Read(Record());
  for (const TWrittenFiles::TEntry& E : Entries) {
    const TWrittenFiles::TEntry* Back = Read.Entry(At("m/" + E.Name));
    ASSERT_NE(Back, nullptr) << E.Name;
    EXPECT_EQ(*Back, E);
  }
}

// A folder's record of many entries, noted again and again: each entry asked for is its last
// note (a removal too), and a save that writes the record anew keeps every entry it never asked
// for, as it was.
TEST_F(WrittenFiles, AFolderOfManyEntriesKeepsThoseASaveNeverAskedFor) {
  constexpr int Files = 3000;
  std::map<std::string, TWrittenFiles::TEntry> Last;
  std::vector<std::vector<TWrittenFiles::TEntry>> Notes(3);
  for (int k = 0; k < Files; ++k) {
    const std::string Name = "f" + std::to_string(k) + ".png";
    Write("m/" + Name, "picture " + std::to_string(k));
    for (int Round = 0; Round < 3; ++Round) {
      TWrittenFiles::TEntry E;
      E.Name = Name;
      // The last round removes every seventh.
      if (Round < 2 || k % 7 != 0) {
        E.Models = {"/elsewhere/o" + std::to_string(k % 50) + ".vxm"};
        if (k % 11 == 0) E.Models.push_back("/elsewhere/shared.obj");
        E.States = {FileStampOf(At("m/" + Name))};
        E.ModelWas = {Round, k};
        E.Unnamed = k % 5 == 0;
        if (k % 13 == 0) E.TakenOut = {TFileStamp{1, 2, 3, 4, 5, 6}};
      }
      Notes[static_cast<size_t>(Round)].push_back(E);
    }
    if (k % 7 != 0) Last[Name] = Notes[2].back();
  }
  std::vector<uint8_t> Bytes = WrittenFilesRecordBytes(Notes[0]);
  for (int Round = 1; Round < 3; ++Round) {
    const std::vector<uint8_t> Block = WrittenFilesBlockBytes(Notes[static_cast<size_t>(Round)]);
    Bytes.insert(Bytes.end(), Block.begin(), Block.end());
  }
  std::filesystem::create_directories(Record());
  const std::string Shard = WrittenFilesShardFile(Record(), At("m/f0.png"));
  std::ofstream(Shard, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));

  const TWrittenFiles Read(Record());
  for (int k : {0, 1, 7, 11, 13, 1500, 2999}) {
    const std::string Name = "f" + std::to_string(k) + ".png";
    const TWrittenFiles::TEntry* Back = Read.Entry(At("m/" + Name));
    if (!Last.contains(Name)) {
      EXPECT_EQ(Back, nullptr) << Name;
      continue;
    }
    ASSERT_NE(Back, nullptr) << Name;
    EXPECT_EQ(*Back, Last[Name]);
  }

  // Three times its entries: a save's notes write it anew.
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "m/model.vxm", {{"m/model_skin.png", "skin"}}));
  EXPECT_LT(std::filesystem::file_size(Shard), Bytes.size() / 2);
  const std::string Now = this->Bytes(Shard);
  const TWrittenFilesRecord Again =
      ReadWrittenFilesRecord({reinterpret_cast<const uint8_t*>(Now.data()), Now.size()});
  std::map<std::string, TWrittenFiles::TEntry> Kept;
  for (const TWrittenFiles::TEntry& E : Again.Entries)
    if (E.Name.starts_with("f")) Kept[E.Name] = E;
  EXPECT_EQ(Kept.size(), Last.size());
  for (const auto& [Name, E] : Last) {
    const auto It = Kept.find(Name);
    ASSERT_NE(It, Kept.end()) << Name;
    EXPECT_EQ(It->second, E) << Name;
  }
  EXPECT_TRUE(TWrittenFiles(Record()).Owned(At("m/model_skin.png"), At("m/model.vxm")));
}

// A folder's file read as a save reads it (indexed, each entry read when asked for) tells of every
// name what the whole read of its bytes tells, whole or damaged: cut anywhere, any byte changed.
TEST_F(WrittenFiles, AFolderReadAsAskedTellsWhatTheWholeReadTells) {
  const auto Entry = [](std::string Name, std::vector<std::string> Models, bool Left = false) {
    TWrittenFiles::TEntry E;
    E.Name = std::move(Name);
    E.Models = std::move(Models);
    E.Left = Left;
    E.States = {TFileStamp{4, 5, 6, 7, 8, 9}};
    return E;
  };
  std::vector<std::string> Many;
  for (int k = 0; k < 70; ++k) Many.push_back("/m/many" + std::to_string(k) + ".vxm");
  std::vector<TWrittenFiles::TEntry> First = {
      Entry("a.png", {"/m/a.vxm"}),
      Entry("b.png", {"/m//a.vxm", "/m/./b.obj", "relative.vxm"}),
      Entry("c.png", Many),
      Entry("d.png", {"/m/x/../a.vxm"}, true),
      Entry("e.png", {}),
      Entry("../f.png", {"/m/a.vxm"}),
      Entry("g.png", {std::string("/m/a\0.vxm", 9)}),
  };
  First[4].TakenOut = {TFileStamp{1, 2, 3, 4, 5, 6}};
  std::vector<TWrittenFiles::TEntry> Second = {
      Entry("a.png", {}),
      Entry("b.png", {"/m/b.obj"}),
      Entry("h.png", {"/m/a.vxm", "/m/a.vxm"}),
      Entry("a.png", {"/m/c.vxm"}),
  };
  std::vector<uint8_t> Good = WrittenFilesRecordBytes(First);
  const std::vector<uint8_t> More = WrittenFilesBlockBytes(Second);
  Good.insert(Good.end(), More.begin(), More.end());
  std::vector<std::string> Names;
  for (const auto* List : {&First, &Second})
    for (const TWrittenFiles::TEntry& E : *List) Names.push_back(E.Name);

  std::filesystem::create_directories(Record());
  std::filesystem::create_directories(At("m"));
  const std::string Shard = WrittenFilesShardFile(Record(), At("m/a.png"));
  // Every cut, and each byte changed in turn (bounded: a few hundred bytes).
  std::vector<std::vector<uint8_t>> Cases;
  for (size_t Cut = 0; Cut <= Good.size(); Cut += 7)
    Cases.emplace_back(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Cut));
  for (size_t At = 0; At < Good.size(); At += 5) {
    Cases.push_back(Good);
    Cases.back()[At] ^= static_cast<uint8_t>(0x5a + At);
  }
  for (const std::vector<uint8_t>& Bytes : Cases) {
    std::map<std::string, TWrittenFiles::TEntry> Expected;
    try {
      for (TWrittenFiles::TEntry& E : ReadWrittenFilesRecord(Bytes).Entries) {
        if (E.Models.empty() && !E.Many && !E.Left && E.TakenOut.empty())
          Expected.erase(E.Name);
        else
          Expected[E.Name] = E;
      }
    } catch (const EStreamError&) {
      Expected.clear();
    }
    std::ofstream(Shard, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
    const TWrittenFiles Read(Record());
    for (const std::string& Name : Names) {
      if (Name.find('/') != std::string::npos) continue;
      const TWrittenFiles::TEntry* Back = Read.Entry(At("m/" + Name));
      const auto It = Expected.find(Name);
      if (It == Expected.end()) {
        EXPECT_EQ(Back, nullptr) << Name << " of " << Bytes.size() << " bytes";
      } else {
        ASSERT_NE(Back, nullptr) << Name << " of " << Bytes.size() << " bytes";
        EXPECT_EQ(*Back, It->second) << Name;
      }
    }
  }
}

TEST_F(WrittenFiles, ADamagedRecordMakesNoFileTheProgramsAndIsWrittenAnew) {
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "box.vxm", {{"box_wood.png", "painted"}}));
  const std::string Shard = WrittenFilesShardFile(Record(), At("box_wood.png"));
  const std::string Good = Bytes(Shard);
  ASSERT_GT(Good.size(), 20u);
  for (const std::string& Damaged :
       {std::string(), Good.substr(0, 19), std::string("VXMWrittenFiles2\x01\x00\x00\x00", 20),
        std::string(Good).replace(0, 3, "XYZ"),
        std::string(Good).replace(30, 4, "\xff\xff\xff\x7f")}) {
    std::ofstream(Shard, std::ios::binary) << Damaged;
    TWrittenFiles Run(Record());
    EXPECT_FALSE(Run.Owned(At("box_wood.png"), At("box.vxm")));
    std::filesystem::remove(At("box_wood.png"));
    ASSERT_NO_FATAL_FAILURE(Save(Run, "box.vxm", {{"box_wood.png", "painted again"}}));
    EXPECT_TRUE(TWrittenFiles(Record()).Owned(At("box_wood.png"), At("box.vxm")));
  }
}

// A record written by hand (or by another program): an entry left behind by a save of m/model.vxm
// spelled with a doubled slash, one naming a file outside the model's folder, one of a file name
// that holds a folder, and one naming more model files than an entry keeps. The next save of the
// model removes none of the files a model file names, nothing outside its folder, and reads the
// long entry in bounded memory as named by others.
TEST_F(WrittenFiles, AHandMadeRecordRemovesNothingAModelNamesOrOfAnother) {
  Write("m/model_skin.png", "the picture the model names");
  Write("m/model_left.png", "left by a save of the model");
  Write("m/model_many.png", "named by very many");
  Write("outside/victim.png", "the user's picture");
  const std::string Folder = std::filesystem::canonical(At("m")).string();
  const std::string Model = Folder + "/model.vxm";
  const auto Left = [&](const std::string& Name, const std::string& Real,
                        std::vector<std::string> Models) {
    TWrittenFiles::TEntry E;
    E.Name = Name;
    E.Left = true;
    E.Models = std::move(Models);
    E.States = {FileStampOf(Real)};
    return E;
  };
  std::vector<std::string> Many;
  for (int k = 0; k < 100000; ++k) Many.push_back(Folder + "/other" + std::to_string(k) + ".vxm");
  Many.push_back(Model);
  const std::string Doubled = Folder.substr(0, Folder.rfind('/')) + "//m/./model.vxm";
  const std::vector<TWrittenFiles::TEntry> Entries = {
      Left("model_skin.png", At("m/model_skin.png"), {Doubled}),
      Left("model_left.png", At("m/model_left.png"), {Doubled}),
      Left("../outside/victim.png", At("outside/victim.png"), {Model}),
      Left("model_many.png", At("m/model_many.png"), Many),
  };
  std::filesystem::create_directories(Record());
  const std::vector<uint8_t> Bytes = WrittenFilesRecordBytes(Entries);
  std::ofstream(WrittenFilesShardFile(Record(), At("m/model_skin.png")), std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()),
             static_cast<std::streamsize>(Bytes.size()));

  TWrittenFiles Written(Record());
  const TWrittenFiles::TEntry* Long = Written.Entry(At("m/model_many.png"));
  ASSERT_NE(Long, nullptr);
  EXPECT_TRUE(Long->Many);
  EXPECT_LE(Long->Models.size(), kWrittenFileMaxModels);
  EXPECT_TRUE(Written.LeftBy(At("m/model_skin.png"), Model));
  EXPECT_EQ(Written.Entry(At("m/../outside/victim.png")), nullptr);
  ASSERT_NO_FATAL_FAILURE(Save(Written, "m/model.vxm", {}, {"m/model_skin.png"}));
  EXPECT_TRUE(Exists("m/model_skin.png"));
  EXPECT_TRUE(Exists("m/model_many.png"));
  EXPECT_TRUE(Exists("outside/victim.png"));
  // What the model's ended save left, spelled otherwise, is still the model's.
  EXPECT_FALSE(Exists("m/model_left.png"));
  // Written back within what the reader accepts.
  EXPECT_LT(std::filesystem::file_size(WrittenFilesShardFile(Record(), At("m/model_skin.png"))),
            size_t{100000});
}

// At the record's folder, or at the record's file of a folder, something that is no folder or no
// regular file: a pipe, a link to a device, a link to a file or a folder elsewhere. A save neither
// waits for it, nor writes through it, nor replaces it: it cannot note what it does, so it goes on
// without the record, taking nothing for its own, and tells why, naming the record.
TEST_F(WrittenFiles, ARecordThatIsNoRegularFileIsNeitherUsedNorReplaced) {
  Write("elsewhere/file", "the user's file");
  std::filesystem::create_directories(At("elsewhere/folder"));
  struct TCase {
    const char* What;
    std::function<bool(const std::string&)> Make;  // false: cannot be made here
    mode_t Kind;                                   // what stat() shows at the name afterwards
  };
  const TCase Cases[] = {
      {"a pipe", [](const std::string& F) { return ::mkfifo(F.c_str(), 0600) == 0; }, S_IFIFO},
      {"a link to a device",
       [&](const std::string& F) {
         const std::string Node = ::mknod(At("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0
                                      ? At("zero")
                                      : "/dev/null";
         return ::symlink(Node.c_str(), F.c_str()) == 0;
       },
       S_IFCHR},
      {"a link to a file elsewhere",
       [&](const std::string& F) {
         return ::symlink(At("elsewhere/file").c_str(), F.c_str()) == 0;
       },
       S_IFREG},
      {"a link to a folder elsewhere",
       [&](const std::string& F) {
         return ::symlink(At("elsewhere/folder").c_str(), F.c_str()) == 0;
       },
       S_IFDIR},
  };
  for (const bool InFolder : {false, true})
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.What) + (InFolder ? " as the file of a folder" : ""));
      std::filesystem::remove_all(At("home"));
      std::filesystem::remove_all(At("zero"));
      std::filesystem::remove_all(At("out"));
      std::filesystem::create_directories(At("out"));
      std::filesystem::create_directories(At(InFolder ? "home/writtenfiles" : "home"));
      const std::string Name =
          InFolder ? WrittenFilesShardFile(Record(), At("out/box_wood.png")) : Record();
      ASSERT_TRUE(Case.Make(Name));
      auto Done = std::async(std::launch::async, [&]() -> std::string {
        TWrittenFiles Written(Record());
        TModelSave Saving(Written, At("out/box.vxm"));
        std::unique_ptr<TStagedFile> Picture = Saving.Stage();
        Picture->Write("painted", 7);
        Picture->Finish();
        EXPECT_EQ(Saving.PlaceNew({{At("out/box_wood.png"), Picture.get()}}),
                  std::vector<bool>{true});
        Saving.Naming({At("out/box_wood.png")});
        TSafeSaveFile File(At("out/box.vxm"));
        File.Write("model", 5);
        File.Commit();
        Saving.Complete();
        // Nothing is the model's own without the record.
        EXPECT_FALSE(Saving.OwnFile(At("out/box_wood.png")));
        return Saving.RecordWarning();
      });
      if (Done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // A reader waiting on the pipe: a writer that comes and goes ends its wait.
        const int Fd = ::open(Name.c_str(), O_WRONLY | O_NONBLOCK);
        if (Fd >= 0) ::close(Fd);
        ADD_FAILURE() << "the save waited on the record";
      }
      const std::string Said = Done.get();
      EXPECT_NE(Said.find(Record()), std::string::npos) << Said;
      EXPECT_EQ(Bytes(At("out/box.vxm")), "model");
      EXPECT_EQ(Bytes(At("out/box_wood.png")), "painted");
      struct stat St {};
      ASSERT_EQ(::stat(Name.c_str(), &St), 0);
      EXPECT_EQ(St.st_mode & S_IFMT, Case.Kind);
      EXPECT_EQ(Bytes(At("elsewhere/file")), "the user's file");
      EXPECT_TRUE(std::filesystem::is_empty(At("elsewhere/folder")));
    }
}

// Another program holds the folder the save writes in (a save of another data folder, a copy of
// the program that was stopped): the save waits, telling what for, and is refused, naming why,
// when the wait is given up; nothing of the save is in place.
TEST_F(WrittenFiles, ASaveNeverActsWithoutItsLocks) {
  std::filesystem::create_directories(At("out"));
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "out/box.vxm", {{"out/box_wood.png", "first"}}));
  const std::string Listed = Bytes(At("out/box.vxm"));
  for (const std::string& Held : {At("out")}) {
    SCOPED_TRACE(Held);
    const int Fd = ::open(Held.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::flock(Fd, LOCK_EX), 0);
    TNoWaiting Waiting;
    TModelSave::TOptions Options;
    Options.Host = &Waiting;
    std::string Said;
    try {
      TModelSave Saving(Written, At("out/box.vxm"), Options);
      std::unique_ptr<TStagedFile> Picture = Saving.Stage();
      Picture->Write("second", 6);
      Picture->Finish();
      Saving.PlaceNew({{At("out/box_stone.png"), Picture.get()}});
    } catch (const EFileError& E) {
      Said = E.what();
    }
    ::close(Fd);
    ASSERT_FALSE(Waiting.Asked.empty());
    EXPECT_NE(Waiting.Asked.front().find(Held), std::string::npos) << Waiting.Asked.front();
    EXPECT_NE(Said.find(Held), std::string::npos) << Said;
    EXPECT_FALSE(Exists("out/box_stone.png"));
    EXPECT_EQ(Bytes(At("out/box.vxm")), Listed);
  }
}

// What ended saves left in a folder (their hidden folders, marked as a save's, a few seconds old
// and held by no running save) goes with the next save into that folder, whatever model it saves;
// what a running save holds, and files and folders of the user's whose names only look alike,
// stay.
TEST_F(WrittenFiles, TheNextSaveIntoAFolderClearsWhatEndedSavesLeftThere) {
  const auto Old = [&](const std::string& Name) {
    const struct timespec Times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, At(Name).c_str(), Times, AT_SYMLINK_NOFOLLOW), 0);
  };
  std::filesystem::create_directories(At("out"));
  // Folders of ended saves: a stage's folder as a save makes it, copied under other names.
  {
    const TSaveStage Stage(At("out/x17.png"), "x17.png");
    for (const char* Name : {"out/.x17.png.~save-Ab12Cd", "out/.running.png.~save-Zz9Zz9"}) {
      std::filesystem::copy(Stage.Path(), At(Name));
      Write(std::string(Name) + "/f1", "staged");
    }
  }
  Write("out/.notes.txt.~save-abc123", "the user's");
  Write("out/.photos.~save-q1w2e3/holiday.png", "the user's folder");
  Write("out/.mine.~save-a1-2c3", "the user's");
  Write("out/x.png.~save-Ab12Cd", "the user's too");
  const char* Names[] = {"out/.x17.png.~save-Ab12Cd",   "out/.running.png.~save-Zz9Zz9",
                         "out/.notes.txt.~save-abc123", "out/.photos.~save-q1w2e3",
                         "out/.mine.~save-a1-2c3",      "out/x.png.~save-Ab12Cd"};
  for (const char* Name : Names) ASSERT_NO_FATAL_FAILURE(Old(Name));
  const int Running = ::open(At("out/.running.png.~save-Zz9Zz9").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(Running, LOCK_EX), 0);
  TWrittenFiles Written(Record());
  ASSERT_NO_FATAL_FAILURE(Save(Written, "out/box.vxm", {{"out/box_wood.png", "painted"}}));
  ::close(Running);
  EXPECT_FALSE(Exists("out/.x17.png.~save-Ab12Cd"));
  for (const char* Name : Names) {
    if (std::string_view(Name) != "out/.x17.png.~save-Ab12Cd") {
      EXPECT_TRUE(Exists(Name)) << Name;
    }
  }
  EXPECT_EQ(Bytes(At("out/.photos.~save-q1w2e3/holiday.png")), "the user's folder");
  // The save's own folders went with it.
  for (const auto& Entry : std::filesystem::directory_iterator(At("out")))
    EXPECT_FALSE(Entry.path().filename().string().starts_with(".box")) << Entry.path();
}

}  // namespace

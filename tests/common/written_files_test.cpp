// The record of what the program's saves wrote: a file is a model's own only while it is as that
// model's save wrote it and no other saved model file names it; leftovers of a save ended half
// way go with the next complete save of the same model; the record holds across runs, and a
// damaged one makes no file the program's.

#include "common/written_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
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
    std::filesystem::create_directories(std::filesystem::path(At(File)).parent_path());
    std::ofstream(At(File), std::ios::binary) << Bytes;
  }
  bool Exists(const std::string& File) const { return std::filesystem::exists(At(File)); }
  static std::string Bytes(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  QTemporaryDir Dir;
};

TEST_F(WrittenFiles, AFileIsTheModelsOwnOnlyAsItsSaveWroteItAndNamedByItAlone) {
  TWrittenFiles Record(At("home/writtenfiles"));
  Save(Record, "box_wood.png", "painted", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_wood.png")});
  Write("user_wood.png", "the user's");
  EXPECT_TRUE(Record.Owned(At("box_wood.png"), At("box.vxm")));
  // Another model, a file the program never wrote, a file it did not save, another run.
  EXPECT_FALSE(Record.Owned(At("box_wood.png"), At("crate.vxm")));
  EXPECT_FALSE(Record.Owned(At("user_wood.png"), At("box.vxm")));
  EXPECT_FALSE(Record.Owned(At("box_wood_2.png"), At("box.vxm")));
  EXPECT_TRUE(TWrittenFiles(At("home/writtenfiles")).Owned(At("box_wood.png"), At("box.vxm")));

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
    EXPECT_FALSE(TWrittenFiles(At("home/writtenfiles")).Owned(At("box_wood.png"), At("box.vxm")));
  }
}

TEST_F(WrittenFiles, WhatASaveEndedHalfWayLeftGoesWithTheNextSaveOfItsModel) {
  TWrittenFiles Record(At("home/writtenfiles"));
  // A complete save, then one that wrote a picture and a side file and was ended there.
  Save(Record, "box_wood.png", "first", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_wood.png")});
  Save(Record, "box_stone.png", "left", "box.vxm");
  Save(Record, "box-new.mtl", "left", "box.obj");
  Save(Record, "crate_stone.png", "left", "crate.vxm");
  Write("box_user.png", "mine");
  // The next run's complete save of box.vxm names its wood picture only.
  TWrittenFiles Next(At("home/writtenfiles"));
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
  TWrittenFiles Record(At("home/writtenfiles"));
  Save(Record, "box_wood.png", "painted", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_wood.png")});
  const std::string Shard = WrittenFilesShardFile(At("home/writtenfiles"), At("box_wood.png"));
  const std::string Good = [&] {
    std::ifstream In(Shard, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }();
  ASSERT_GT(Good.size(), 16u);
  for (const std::string& Damaged :
       {std::string(), Good.substr(0, Good.size() - 3),
        std::string("VXMWrittenFiles1\xff\xff\xff\x7f"), std::string(Good).replace(0, 3, "XYZ")}) {
    std::ofstream(Shard, std::ios::binary) << Damaged;
    TWrittenFiles Run(At("home/writtenfiles"));
    EXPECT_FALSE(Run.Owned(At("box_wood.png"), At("box.vxm")));
    Save(Run, "box_wood.png", "painted again", "box.vxm");
    Run.Saved(At("box.vxm"), {At("box_wood.png")});
    EXPECT_TRUE(TWrittenFiles(At("home/writtenfiles")).Owned(At("box_wood.png"), At("box.vxm")));
  }
}

// A record names files as left behind by a killed save of m/model.vxm with their real bytes: a
// file outside the model's folder (named directly and through ".."), the user's notes beside the
// model, and a link beside it to a file elsewhere. The next save of the model removes none of
// them; what a save of it did leave beside it goes.
TEST_F(WrittenFiles, ASaveRemovesOnlyItsOwnLeftoversBesideTheModel) {
  Write("outside/victim.png", "the user's picture");
  Write("outside/through.png", "another of the user's");
  Write("m/notes.txt", "the user's notes");
  Write("outside/target.png", "a picture the link leads to");
  std::filesystem::create_symlink(At("outside/target.png"), At("m/model_link.png"));
  Write("m/model_skin.png", "left by a save of the model");
  const std::string Model =
      std::filesystem::canonical(Dir.path().toStdString()).string() + "/m/model.vxm";
  const auto Left = [&](const std::string& Named, const std::string& Real) {
    TWrittenFiles::TEntry E;
    E.File = Named;
    E.Left = true;
    E.Models = {Model};
    E.States = {FileStampOf(Real)};
    // A link has no stamp of its own: the one of the file it leads to.
    if (E.States[0].Size < 0) {
      TFileStamp S;
      struct stat St {};
      ::stat(Real.c_str(), &St);
      S.Size = St.st_size;
      S.ModifiedNs = static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
      const std::string Bytes = [&] {
        std::ifstream In(Real, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
      }();
      S.Sha256 = QCryptographicHash::hash(QByteArray(Bytes.data(), static_cast<int>(Bytes.size())),
                                          QCryptographicHash::Sha256)
                     .toStdString();
      E.States = {S};
    }
    return E;
  };
  const std::string Folder = std::filesystem::path(Model).parent_path().string();
  const std::vector<TWrittenFiles::TEntry> Entries = {
      Left(At("outside/victim.png"), At("outside/victim.png")),
      Left(Folder + "/../outside/through.png", At("outside/through.png")),
      Left(Folder + "/notes.txt", At("m/notes.txt")),
      Left(Folder + "/model_link.png", At("outside/target.png")),
      Left(Folder + "/model_skin.png", At("m/model_skin.png")),
  };
  const std::vector<uint8_t> Bytes = WrittenFilesRecordBytes(Entries);
  // The record keeps each folder's entries in a file of its own and looks in a folder's file
  // for that folder's files alone: the entries go to the files of both folders.
  Write("home/writtenfiles/x", "");
  for (const std::string& Named : {At("outside/victim.png"), At("m/notes.txt")})
    std::ofstream(WrittenFilesShardFile(At("home/writtenfiles"), Named), std::ios::binary)
        << std::string(Bytes.begin(), Bytes.end());

  TWrittenFiles Record(At("home/writtenfiles"));
  Record.Saved(Model, {});
  EXPECT_TRUE(Exists("outside/victim.png"));
  EXPECT_TRUE(Exists("outside/through.png"));
  EXPECT_TRUE(Exists("m/notes.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(At("m/model_link.png")));
  EXPECT_TRUE(Exists("outside/target.png"));
  EXPECT_FALSE(Exists("m/model_skin.png"));
  // Nothing of them is the model's either.
  EXPECT_FALSE(Record.Owned(At("m/notes.txt"), Model));
  EXPECT_FALSE(Record.Owned(At("m/model_link.png"), Model));
}

// At the record's folder, or at the record's file of a folder, something that is no folder or no
// regular file: a pipe, a device, a link to one of them, a file, a folder, a link to a file or a
// folder elsewhere. A save neither waits for it, nor writes through it, nor replaces it; the run
// keeps what it notes in memory, and writing a file over a pipe, a device or a folder is refused
// with a message that names it.
TEST_F(WrittenFiles, ARecordThatIsNoRegularFileIsNoRecordAndStaysAsItIs) {
  Write("elsewhere/file", "the user's file");
  std::filesystem::create_directories(At("elsewhere/folder"));
  struct TCase {
    const char* What;
    std::function<bool(const std::string&)> Make;  // false: cannot be made here
    mode_t Kind;                                   // what stat() shows at the name afterwards
    const char* Said;                              // a save over it is refused so; empty: not tried
  };
  const TCase Cases[] = {
      {"a pipe", [](const std::string& F) { return ::mkfifo(F.c_str(), 0600) == 0; }, S_IFIFO,
       "It is a pipe, not a file."},
      {"a link to a pipe",
       [&](const std::string& F) {
         return ::mkfifo(At("fifo").c_str(), 0600) == 0 &&
                ::symlink(At("fifo").c_str(), F.c_str()) == 0;
       },
       S_IFIFO, "It is a pipe, not a file."},
      {"a link to a device",
       [&](const std::string& F) {
         // A device node of our own where the test may make one, else the system's.
         const std::string Node = ::mknod(At("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0
                                      ? At("zero")
                                      : "/dev/null";
         return ::symlink(Node.c_str(), F.c_str()) == 0;
       },
       S_IFCHR, "It is a device, not a file."},
      {"a link to a file elsewhere",
       [&](const std::string& F) {
         return ::symlink(At("elsewhere/file").c_str(), F.c_str()) == 0;
       },
       S_IFREG, ""},
      {"a link to a folder elsewhere",
       [&](const std::string& F) {
         return ::symlink(At("elsewhere/folder").c_str(), F.c_str()) == 0;
       },
       S_IFDIR, ""},
  };
  // The record's folder itself, then the file of box_wood.png's folder in it.
  for (const bool InFolder : {false, true})
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.What) + (InFolder ? " as the file of a folder" : ""));
      std::filesystem::remove_all(At("home"));
      std::filesystem::remove_all(At("fifo"));
      std::filesystem::remove_all(At("zero"));
      std::filesystem::create_directories(At(InFolder ? "home/writtenfiles" : "home"));
      const std::string Name =
          InFolder ? WrittenFilesShardFile(At("home/writtenfiles"), At("box_wood.png"))
                   : At("home/writtenfiles");
      ASSERT_TRUE(Case.Make(Name));
      auto Done = std::async(std::launch::async, [&] {
        TWrittenFiles Record(At("home/writtenfiles"));
        Save(Record, "box_wood.png", "painted", "box.vxm");
        Record.Saved(At("box.vxm"), {At("box_wood.png")});
        return Record.Owned(At("box_wood.png"), At("box.vxm"));
      });
      if (Done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // A reader waiting on the pipe: a writer that comes and goes ends its wait.
        const int Fd = ::open(Name.c_str(), O_WRONLY | O_NONBLOCK);
        if (Fd >= 0) ::close(Fd);
        ADD_FAILURE() << "the save waited on the record";
      }
      EXPECT_TRUE(Done.get());
      struct stat St {};
      ASSERT_EQ(::stat(Name.c_str(), &St), 0);
      EXPECT_EQ(St.st_mode & S_IFMT, Case.Kind);
      EXPECT_TRUE(std::filesystem::is_symlink(Name) || std::string(Case.What) == "a pipe");
      EXPECT_EQ(Bytes(At("elsewhere/file")), "the user's file");
      EXPECT_TRUE(std::filesystem::is_empty(At("elsewhere/folder")));
      if (*Case.Said == '\0') continue;
      try {
        SaveBytesSafely(Name, reinterpret_cast<const uint8_t*>("x"), 1);
        ADD_FAILURE() << "a file was written over it";
      } catch (const EFileError& E) {
        EXPECT_NE(std::string(E.what()).find("\"" + Name + "\""), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find(Case.Said), std::string::npos) << E.what();
      }
      ASSERT_EQ(::stat(Name.c_str(), &St), 0);
      EXPECT_EQ(St.st_mode & S_IFMT, Case.Kind);
    }
}

// A save of box.vxm that was ended after it wrote a new picture: when it ended before the model
// file was replaced, the numbered backup the next save keeps of the model file does not name the
// picture, and the next save takes or removes it; when the model file was replaced already, it
// names the picture, which stays for the backup.
TEST_F(WrittenFiles, ABackupKeepsALeftoverOnlyWhenTheModelFileItKeepsNamesIt) {
  for (const bool ModelReplaced : {false, true}) {
    SCOPED_TRACE(ModelReplaced ? "ended after the model file was replaced" : "ended before");
    std::filesystem::remove_all(At("home"));
    std::filesystem::remove(At("box_skin_2.png"));
    TWrittenFiles Record(At("home/writtenfiles"));
    Write("box.vxm", "the model file of the first save");
    Save(Record, "box_skin.png", "first", "box.vxm");
    Record.Saved(At("box.vxm"), {At("box_skin.png")});
    // The ended save: its backup noted, its picture written, maybe its model file.
    Record.Copied(At("box.vxm"), At("box[001].vxm"));
    Save(Record, "box_skin_2.png", "ended", "box.vxm");
    if (ModelReplaced) Write("box.vxm", "the model file of the ended save, naming box_skin_2");
    // The next complete save keeps the model file as a backup and names its first picture.
    TWrittenFiles Next(At("home/writtenfiles"));
    Next.Copied(At("box.vxm"), At("box[002].vxm"));
    Next.Saved(At("box.vxm"), {At("box_skin.png")});
    EXPECT_EQ(Exists("box_skin_2.png"), ModelReplaced);
  }
}

// A record of the layout before left files kept their model file is read as it is.
TEST_F(WrittenFiles, ARecordOfTheOlderLayoutIsRead) {
  Write("box_wood.png", "painted");
  const TFileStamp Stamp = FileStampOf(At("box_wood.png"));
  const std::string Model = WrittenModelKey(At("box.vxm"));
  std::string Old = "VXMWrittenFiles1";
  const auto Int32 = [&](int32_t V) { Old.append(reinterpret_cast<const char*>(&V), 4); };
  const auto Int64 = [&](int64_t V) { Old.append(reinterpret_cast<const char*>(&V), 8); };
  const auto Text = [&](const std::string& T) {
    Int32(static_cast<int32_t>(T.size()));
    Old += T;
  };
  Int32(1);
  Text(WrittenFileKey(At("box_wood.png")));
  Old += '\0';
  Int32(1);
  Text(Model);
  Int32(1);
  Int64(Stamp.Size);
  Int64(Stamp.ModifiedNs);
  Text(Stamp.Sha256);
  Write("home/writtenfiles/x", "");
  std::ofstream(WrittenFilesShardFile(At("home/writtenfiles"), At("box_wood.png")),
                std::ios::binary)
      << Old;
  EXPECT_TRUE(TWrittenFiles(At("home/writtenfiles")).Owned(At("box_wood.png"), At("box.vxm")));
}

// A file of the model's own that its model file, as last saved, does not name may take new bytes
// before the model file is replaced; one it names only after. The record keeps which is which
// across runs; a file another model names too is never one of the first.
TEST_F(WrittenFiles, TheRecordTellsWhichFilesTheModelFileNamesNow) {
  TWrittenFiles Record(At("home/writtenfiles"));
  Save(Record, "box_a.png", "a", "box.vxm");
  Save(Record, "box_b.png", "b", "box.vxm");
  Record.Saved(At("box.vxm"), {At("box_a.png"), At("box_b.png")});
  EXPECT_FALSE(Record.UnnamedBy(At("box_b.png"), At("box.vxm")));
  Record.Saved(At("box.vxm"), {At("box_a.png")});
  EXPECT_FALSE(Record.UnnamedBy(At("box_a.png"), At("box.vxm")));
  EXPECT_TRUE(Record.UnnamedBy(At("box_b.png"), At("box.vxm")));
  Record.Saved(At("box.vxm"), {At("box_b.png")});
  const TWrittenFiles Next(At("home/writtenfiles"));
  EXPECT_TRUE(Next.UnnamedBy(At("box_a.png"), At("box.vxm")));
  EXPECT_FALSE(Next.UnnamedBy(At("box_b.png"), At("box.vxm")));
  {
    TModelSave Saving(&Record, At("box.vxm"));
    EXPECT_FALSE(Saving.NamedByModel(At("box_a.png")));
    EXPECT_TRUE(Saving.NamedByModel(At("box_b.png")));
    EXPECT_TRUE(Saving.NamedByModel(At("elsewhere.png")));
  }
  // Named by another saved model file: not the model's alone any more.
  Record.Saved(At("crate.vxm"), {At("box_a.png")});
  EXPECT_FALSE(Record.UnnamedBy(At("box_a.png"), At("box.vxm")));
  EXPECT_FALSE(Record.Owned(At("box_a.png"), At("box.vxm")));
}

}  // namespace

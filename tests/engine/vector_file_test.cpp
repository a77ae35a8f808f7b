/*
 * Tests the format list and the load and save functions with a small format that holds just a name
 * and a number. The fixture gives each test a fresh directory, a model and a list with three
 * formats of differing capabilities. The factories in that list build handlers that point at the
 * fixture's model, so a test fills the model, saves it, clears it and loads it back to see what
 * the file really kept. The last test goes through the program-wide registry instead.
 */
#include "engine/vector_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// What the test formats read and write, instead of an engine mesh.
struct TTestModel {
  std::string Name;
  int32_t Value = 0;
  // Makes a save throw after the name is written and before the value, so the output is left
  // incomplete.
  bool FailMidway = false;
};

// "name, value" with a chunk of the value; reads through the bounded reader only and returns the
// name as side data.
class TTestVectorFile : public TVectorFile {
 public:
  TTestVectorFile(TGLBaseMesh* owner, TTestModel* model, TDataFileCapabilities caps)
      : TVectorFile(owner), FModel(model), FCaps(caps) {}
  TDataFileCapabilities Capabilities() const override { return FCaps; }
  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override {
    FModel->Name = stream.ReadString();
    FModel->Value = stream.ReadInt32();
    TVectorFileSideData side;
    // The value doubles as the group index, so loading "cube", 42 must hand back the single entry
    // {42, "cube"}.
    side.FaceGroupNames.push_back({FModel->Value, FModel->Name});
    return side;
  }
  void SaveToStream(TBinaryWriter& stream) override {
    stream.WriteString(FModel->Name);
    if (FModel->FailMidway) throw EStreamError("disk full");
    stream.WriteInt32(FModel->Value);
  }

 private:
  // Not owned: points at the fixture's model, which must outlive the handler.
  TTestModel* FModel;
  TDataFileCapabilities FCaps;
};

class VectorFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cls = [this](TDataFileCapabilities caps) {
      // Captures caps by value because the outer parameter is gone when the factory runs, and the
      // fixture by pointer, so the list must not be used after the fixture.
      return [this, caps](TGLBaseMesh* owner) {
        return std::unique_ptr<TVectorFile>(std::make_unique<TTestVectorFile>(owner, &model, caps));
      };
    };
    formats.Add("tst", "Test files", cls(dfcRead | dfcWrite));
    // Leading dot and capitals are deliberate input: the lookups below expect this format under
    // "ro".
    formats.Add(".RO", "Read-only files", cls(dfcRead));
    formats.Add("wo", "Write-only files", cls(dfcWrite));
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  TTestModel model;
  TVectorFileFormatsList formats;
};

TEST_F(VectorFiles, LooksUpTheExtensionWithoutRegardToCase) {
  struct Case {
    const char* fileName;
    const char* ext;  // null: not registered
  };
  // Only the text after the last dot of the last path component counts. "b.tar.tst" gives "tst",
  // while in "dir.tst/file" the dot belongs to a directory; backslashes separate directories too.
  const Case cases[] = {
      {"a.tst", "tst"},
      {"/x/y/A.TsT", "tst"},
      {"C:\\models\\m.TST", "tst"},
      {"ro.ro", "ro"},
      {"b.tar.tst", "tst"},
      {"dir.tst/file", nullptr},
      {"noext", nullptr},
      {"trailing.", nullptr},
      {"a.tstx", nullptr},
      {"folder\\x.tst\\y", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    if (c.ext) {
      EXPECT_EQ(formats.FindFromFileName(c.fileName).Extension, c.ext);
    } else {
      EXPECT_THROW(formats.FindFromFileName(c.fileName), EInvalidVectorFile);
    }
  }
  EXPECT_NE(formats.FindExt(".TST"), nullptr);
  EXPECT_EQ(formats.FindExt("ro")->Description, "Read-only files");
  EXPECT_EQ(formats.FindExt("ro")->Capabilities, dfcRead);
  try {
    formats.FindFromFileName("model.xyz");
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidVectorFile& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid vector file"), std::string::npos) << e.what();
  }
  // "TST" is the same extension as the registered "tst", and a duplicate is refused rather than
  // replacing the first.
  EXPECT_THROW(formats.Add("TST", "again", formats.FindExt("tst")->VectorFileClass),
               std::logic_error);
}

TEST_F(VectorFiles, FilterListsTheFormatsByCapability) {
  EXPECT_EQ(formats.FilterString(dfcRead),
            "All supported files (*.tst;*.ro)|*.tst;*.ro|Test files (*.tst)|*.tst|"
            "Read-only files (*.ro)|*.ro");
  EXPECT_EQ(formats.FilterString(dfcWrite),
            "All supported files (*.tst;*.wo)|*.tst;*.wo|Test files (*.tst)|*.tst|"
            "Write-only files (*.wo)|*.wo");
  // With no formats there is not even an "All supported files" entry.
  EXPECT_EQ(TVectorFileFormatsList().FilterString(), "");
}

TEST_F(VectorFiles, SavesAndLoadsByFileName) {
  model = {"cube", 42};
  SaveVectorFile(nullptr, Path("m.TST"), formats);
  // Emptied so that the values checked below can only come from the file.
  model = {};
  // The reader's side data comes back with the read.
  const TVectorFileSideData side =
      LoadVectorFile(nullptr, Path("m.TST"), DefaultMaxFileBytes, formats);
  EXPECT_EQ(model.Name, "cube");
  EXPECT_EQ(model.Value, 42);
  ASSERT_EQ(side.FaceGroupNames.size(), 1u);
  EXPECT_EQ(side.FaceGroupNames[0].FaceGroupIndex, 42);
  EXPECT_EQ(side.FaceGroupNames[0].FaceGroupName, "cube");

  // Formats without the capability refuse before touching the file.
  EXPECT_THROW(SaveVectorFile(nullptr, Path("m.ro"), formats), EInvalidVectorFile);
  EXPECT_THROW(LoadVectorFile(nullptr, Path("m.wo"), DefaultMaxFileBytes, formats),
               EInvalidVectorFile);
  EXPECT_THROW(LoadVectorFile(nullptr, Path("m.xyz"), DefaultMaxFileBytes, formats),
               EInvalidVectorFile);
  EXPECT_THROW(LoadVectorFile(nullptr, Path("missing.tst"), DefaultMaxFileBytes, formats),
               EFileError);
  // The file holds a four-byte integer besides the name, so it is over a limit of 3 bytes.
  EXPECT_THROW(LoadVectorFile(nullptr, Path("m.TST"), 3, formats), EFileError);
}

TEST_F(VectorFiles, TruncatedFileAndFailedSaveAreReportedAndHarmless) {
  model = {"cube", 42};
  SaveVectorFile(nullptr, Path("m.tst"), formats);
  // A save that fails midway leaves the old file.
  model = {"other", 7, true};
  EXPECT_THROW(SaveVectorFile(nullptr, Path("m.tst"), formats), EStreamError);
  model = {};
  LoadVectorFile(nullptr, Path("m.tst"), DefaultMaxFileBytes, formats);
  EXPECT_EQ(model.Name, "cube");

  // A file cut short makes the reader throw instead of reading past its end.
  TBinaryWriter w;
  w.WriteString("cube");
  // Two bytes where ReadInt32 needs four: the name reads well and the value fails.
  w.WriteInt16(1);
  w.SaveToFile(Path("cut.tst"));
  EXPECT_THROW(LoadVectorFile(nullptr, Path("cut.tst"), DefaultMaxFileBytes, formats), EReadError);
}

TEST(VectorFileRegistry, ProgramWideRegistration) {
  RegisterVectorFileFormat<TVectorFile>("zz-test", "Base class files");
  const TVectorFileFormat* f = GetVectorFileFormats().FindExt("ZZ-TEST");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Capabilities, dfcRead);  // the base answers read only
  auto file = f->VectorFileClass(nullptr);
  TBinaryReader r;
  // The base class refuses with its own error, not the EReadError that reading from an empty
  // stream would raise.
  EXPECT_THROW(file->LoadFromStream(r), EInvalidVectorFile);
}

}  // namespace

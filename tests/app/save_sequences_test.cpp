// Seeded random sequences of saves through the vxminfo program (see save_sequences.h): a few
// short sequences here; tools/save_sequences runs long ones. A failure prints the seed and the
// steps, and `save_sequences --seed N --steps M` replays them.

#include "save_sequences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "../test_paths.h"

namespace {

using TKind = bool TSaveSequenceOptions::*;

// A sequence of 30 steps, also with the kinds of steps named.
void RunSeed(uint32_t seed, std::initializer_list<TKind> kinds) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  TSaveSequenceOptions options;
  for (const TKind kind : kinds) options.*kind = true;
  options.Seed = seed;
  options.Steps = 30;
  options.WorkFolder = work.path().toStdString();
  options.VxmInfo = VxmInfoTool();
  options.RenameShim = RenameShimLibrary();
  const TSaveSequenceResult result = RunSaveSequence(options);
  EXPECT_TRUE(result.Ok) << result.Report;
}

std::string SeedName(const ::testing::TestParamInfo<uint32_t>& info) {
  return "Seed" + std::to_string(info.param);
}

class SaveSequences : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequences, KeepEveryModelsPicturesAndTheUsersFiles) {
  RunSeed(GetParam(), {});
}

// Each of these seeds leads, with the vxminfo of before saves decided under their folder's lock,
// to a loss of its own within 17 steps: a save held while another saved into its folder, then
// going on to replace the picture its own new numbered backup named, the model before it in no
// file (74); a save replacing a picture that a model file the other user's killed save left named
// as it was (90); a save replacing a picture that a model file the other user saved beside it
// named (47, 12, and 118 while the user replaced a picture); two saves of one OBJ file at once
// leaving one material without its picture (70); a save replacing a picture a numbered backup
// named (79); and a killed save's OBJ file showing the picture of an earlier save (107).
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequences,
                         ::testing::Values(12u, 47u, 70u, 74u, 79u, 90u, 107u, 118u), SeedName);

// The same with pictures named with blanks, brackets and quotes, a sub-folder, model files the
// user writes by hand and pictures whose permissions the user changes.
class SaveSequencesWithUserNames : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequencesWithUserNames, KeepEveryModelsPicturesAndTheUsersFiles) {
  RunSeed(GetParam(), {&TSaveSequenceOptions::UserNames});
}

// Each of these seeds leads, with the vxminfo of before model files of every folder above a
// picture were read whole for the names they hold, to a loss of its own within 22 steps: a save
// from the other data folder replacing a picture of the sub-folder that a model file of the folder
// above named as sub/tex.png (108); a save removing a picture of the sub-folder that the user's
// hand-made model file of the folder above named as sub/tex(1).png (202); and saves from the other
// data folder removing (153) or replacing (401) a picture named it's.png that a model file, a
// numbered backup in 401, named as it was.
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequencesWithUserNames,
                         ::testing::Values(108u, 153u, 202u, 401u), SeedName);

// The same with pictures written over in place with bytes of their size and their modification
// time put back, mostly while a save is held at a rename.
class SaveSequencesWithTimesKept : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequencesWithTimesKept, KeepEveryModelsPicturesAndTheUsersFiles) {
  RunSeed(GetParam(), {&TSaveSequenceOptions::TimesKept});
}

// No seed of the first 28 (30 steps) led to a loss with the vxminfo of before saves checked what
// they move by its bytes; these keep the edits in the suite, whose losses the save tests and
// scripts show.
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequencesWithTimesKept, ::testing::Values(3u), SeedName);

// The same with OBJ files saved again over pictures of their own by the user who saved them, held
// right before the exchange of one while the user writes that picture over in place, and killed
// right after it.
class SaveSequencesWithExchanges : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequencesWithExchanges, KeepEveryModelsPicturesAndTheUsersFiles) {
  RunSeed(GetParam(), {&TSaveSequenceOptions::Exchanges});
}

// Each of these seeds leads, with the vxminfo of before a save's leftover was judged by what it
// moved, to a loss within 30 steps: the user's picture, written over right before a save
// exchanged it, taken out by that save killed right after the exchange, and removed with the
// save's hidden folder by the next complete save into the folder (4 and 17 right after, 14 after
// a step of the user's).
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequencesWithExchanges, ::testing::Values(4u, 14u, 17u),
                         SeedName);

// The same, the pictures mostly written over with bytes of their size and their time put back.
class SaveSequencesWithTimesKeptAtExchanges : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequencesWithTimesKeptAtExchanges, KeepEveryModelsPicturesAndTheUsersFiles) {
  RunSeed(GetParam(), {&TSaveSequenceOptions::TimesKept, &TSaveSequenceOptions::Exchanges});
}

// Each of these seeds leads to a loss within 17 steps with the vxminfo of before saves checked
// what they move by its bytes: a save that completes takes the user's picture, written over with
// its time put back while it was held, out with the exchange (22); the same with the save killed
// right after the exchange, the user's picture then removed with the save's hidden folder by the
// next save of the same user (12, 17). With 3 the next save into the folder is the other user's,
// which also removed it until a hidden folder named whose record tells what its acts took out.
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequencesWithTimesKeptAtExchanges,
                         ::testing::Values(3u, 12u, 17u, 22u), SeedName);

// The same with odd names and hand-made model files, hard links the user keeps of saved OBJ
// files (another name of the old model file, saved again next) and hand-made OBJ files whose
// material file lies in a sub-folder.
class SaveSequencesWithNamers : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequencesWithNamers, KeepEveryModelsPicturesAndTheUsersFiles) {
  RunSeed(GetParam(), {&TSaveSequenceOptions::UserNames, &TSaveSequenceOptions::Namers,
                       &TSaveSequenceOptions::Exchanges});
}

// Each of these seeds leads, with the vxminfo of before the scan read material files in
// sub-folders and other names of the model file, to a loss within 21 steps: a save replacing its
// own "my tex.png" that the user's hand-made OBJ file names through "mtllib mats/hand2.mtl" (3),
// and one replacing the pictures of sub/b.obj that the user's hard link sub/keep3.obj of the old
// model file names (10).
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequencesWithNamers, ::testing::Values(3u, 10u), SeedName);

// The sequences test nothing unless their saves really are killed and held: a run whose saves go
// without the library that does it fails, and so does one whose saves go on past the rename or
// the exchange they were to be killed or held at (here a vxminfo that drops the library's orders).
// Nor may a killed save's leftover be taken for the user's file: a vxminfo that first removes the
// hidden folders saves left a while ago, the user's picture among them (as saves once did), fails.
TEST(SaveSequenceChecks, FailWhenSavesAreNotKilledOrHeldAsPlanned) {
  struct TCase {
    const char* What;
    bool MissingLibrary;
    // Shell lines the vxminfo run goes through first ("": vxminfo itself).
    const char* Before;
    // With the re-saves exchanging pictures (and pictures written over with their times kept).
    bool Exchanges;
    uint32_t Seed;
    int Steps;
    std::vector<std::string> AnyOf;
  };
  const std::vector<TCase> cases = {
      {"library not loaded", true, "", false, 7, 30, {"ran without the rename library"}},
      {"kills and holds dropped",
       false,
       "unset VEXMO3D_TEST_KILL_AT_RENAME VEXMO3D_TEST_HOLD_AT_RENAME\n",
       false,
       7,
       30,
       {"was to be killed", "was to be held", "was killed or held"}},
      // Step 9 holds a save at its first exchange while the user writes that picture over, and
      // kills it right after; step 10 saves into the folder again.
      {"kills at exchanges dropped",
       false,
       "unset VEXMO3D_TEST_KILL_AT_EXCHANGE\n",
       true,
       1,
       9,
       {"was to be killed right after its exchange 1"}},
      {"left hidden folders removed",
       false,
       "find \"$(dirname \"$3\")\" -maxdepth 1 -name '.*.~save-*' ! -newermt '3 seconds ago' "
       "-exec rm -rf {} +\n",
       true,
       1,
       10,
       {"the user's file"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const std::filesystem::path root = work.path().toStdString();
    std::filesystem::create_directories(root / "run");
    TSaveSequenceOptions options;
    options.Seed = c.Seed;
    options.Steps = c.Steps;
    options.WorkFolder = (root / "run").string();
    options.VxmInfo = VxmInfoTool();
    options.RenameShim =
        c.MissingLibrary ? (root / "no-such-library.so").string() : RenameShimLibrary();
    options.TimesKept = options.Exchanges = c.Exchanges;
    if (*c.Before) {
      const std::filesystem::path script = root / "vxminfo";
      std::ofstream(script) << "#!/bin/sh\n"
                            << c.Before << "exec '" << options.VxmInfo << "' \"$@\"\n";
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
      options.VxmInfo = script.string();
    }
    const TSaveSequenceResult result = RunSaveSequence(options);
    EXPECT_FALSE(result.Ok);
    bool named = false;
    for (const std::string& text : c.AnyOf)
      named = named || result.Report.find(text) != std::string::npos;
    EXPECT_TRUE(named) << result.Report;
  }
}

}  // namespace

// Seeded random sequences of saves through the vxminfo program (see save_sequences.h): a few
// short sequences here; tools/save_sequences runs long ones. A failure prints the seed and the
// steps, and `save_sequences --seed N --steps M` replays them.

#include "save_sequences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../test_paths.h"

namespace {

class SaveSequences : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SaveSequences, KeepEveryModelsPicturesAndTheUsersFiles) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  TSaveSequenceOptions options;
  options.Seed = GetParam();
  options.Steps = 30;
  options.WorkFolder = work.path().toStdString();
  options.VxmInfo = VxmInfoTool();
  options.RenameShim = RenameShimLibrary();
  const TSaveSequenceResult result = RunSaveSequence(options);
  EXPECT_TRUE(result.Ok) << result.Report;
}

// Each of these seeds once led within six steps to a fault of its own: two saves of one OBJ file
// at once leaving it without its picture (11), two saves of one native file at once losing the
// model before both (7), a save run to its end after a killed one removing its own new picture
// (8), a user's edit made while a save ran replaced by it (63), and a save replacing a picture
// that a numbered backup named as it was (175). These led further on to faults of finer timing:
// the user's material file that appeared while an OBJ export ran taken for the export's own by
// the next export (16), a picture the user replaced the moment the save renamed over it (96),
// and a killed save's model file showing a picture of two saves before (77).
INSTANTIATE_TEST_SUITE_P(Seeds, SaveSequences,
                         ::testing::Values(7u, 8u, 11u, 16u, 63u, 77u, 96u, 175u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace

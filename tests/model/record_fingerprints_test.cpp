#include "model/record_fingerprints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<TTrigA> FingerprintStrip(size_t Count) {
  std::vector<TTrigA> Trigs(Count);
  for (size_t i = 0; i < Count; ++i) {
    const auto p = static_cast<int32_t>(i);
    TTrigA& t = Trigs[i];
    t.P0 = p;
    t.P1 = p + 1;
    t.P2 = p + 2;
    t.TexInd[0][1] = p;
    t.SmoothGroups = 1;
  }
  return Trigs;
}

struct FingerprintCase {
  const char* Name;
  std::function<void(std::vector<TTrigA>&)> Change;
  bool Structure, Selection;
};

void PrintTo(const FingerprintCase& c, std::ostream* os) {
  *os << c.Name;
}

class TriangleFingerprints : public testing::TestWithParam<FingerprintCase> {};

// Each fingerprint follows exactly the bytes it covers: a display copy is built anew only for a
// change of the structure, the selected-triangle lines only for corners and selection.
TEST_P(TriangleFingerprints, ChangeWithTheFieldsTheyCover) {
  const FingerprintCase& c = GetParam();
  std::vector<TTrigA> trigs = FingerprintStrip(6);
  const uint64_t structure = TriangleStructureFingerprint(trigs);
  const uint64_t selection = TriangleSelectionFingerprint(trigs);
  c.Change(trigs);
  EXPECT_EQ(TriangleStructureFingerprint(trigs) != structure, c.Structure);
  EXPECT_EQ(TriangleSelectionFingerprint(trigs) != selection, c.Selection);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TriangleFingerprints,
    testing::Values(
        FingerprintCase{"Nothing", [](auto&) {}, false, false},
        FingerprintCase{"Selected", [](auto& t) { t[3].Selected = 1; }, false, true},
        // Any nonzero byte counts as selected, but the lines are made from the bytes.
        FingerprintCase{"SelectedByteValue", [](auto& t) { t[3].Selected = 7; }, false, true},
        FingerprintCase{"Corner", [](auto& t) { t[0].P2 = 9; }, true, true},
        FingerprintCase{"LastLightmapIndex", [](auto& t) { t[5].TexInd[1][2] = -1; }, true, false},
        FingerprintCase{"HighSmoothingBit", [](auto& t) { t[2].SmoothGroups = 0x80000001u; }, true,
                        false},
        FingerprintCase{"TwoTrianglesTradePlaces", [](auto& t) { std::swap(t[1], t[4]); }, true,
                        true},
        FingerprintCase{"OneMore", [](auto& t) { t.push_back(t.back()); }, true, true},
        FingerprintCase{"OneFewer", [](auto& t) { t.pop_back(); }, true, true}),
    [](const testing::TestParamInfo<FingerprintCase>& info) { return info.param.Name; });

// A big array is summed over several threads: a change at any range's edge counts, and
// changing it back gives the same fingerprint again.
TEST(RecordFingerprints, EveryRecordOfABigArrayCounts) {
  constexpr size_t kCount = 600000;
  std::vector<TTrigA> trigs = FingerprintStrip(kCount);
  const uint64_t structure = TriangleStructureFingerprint(trigs);
  const uint64_t selection = TriangleSelectionFingerprint(trigs);
  for (size_t ranges = 1; ranges <= 8; ++ranges)
    for (size_t r = 0; r <= ranges; ++r)
      for (const size_t i : {r * kCount / ranges, r * kCount / ranges + 1}) {
        const size_t at = std::min(i, kCount) - (i >= kCount ? 1 : 0);
        TTrigA& t = trigs[at];
        t.P1 = -t.P1;
        t.Selected = 1;
        EXPECT_NE(TriangleStructureFingerprint(trigs), structure) << at;
        EXPECT_NE(TriangleSelectionFingerprint(trigs), selection) << at;
        t.P1 = -t.P1;
        t.Selected = 0;
      }
  EXPECT_EQ(TriangleStructureFingerprint(trigs), structure);
  EXPECT_EQ(TriangleSelectionFingerprint(trigs), selection);
}

TEST(RecordFingerprints, TexturePointsCountTheirCoordinatesOnly) {
  TTexturPoints layer(5);
  for (size_t i = 0; i < layer.size(); ++i) layer[i] = {0.5f * static_cast<float>(i), 1, 0};
  const uint64_t before = TexturePointFingerprint(layer);
  layer[2].Selected = 1;
  EXPECT_EQ(TexturePointFingerprint(layer), before);
  layer[4].V = -0.0f;
  EXPECT_NE(TexturePointFingerprint(layer), before);
  EXPECT_NE(TexturePointFingerprint(TTexturPoints{}), TexturePointFingerprint(TTexturPoints(1)));
}

// The bytes of a plain list: every byte counts, in the tail past the last 16-byte pair too, on
// lists long enough to be cut between threads; and so does the length, zeros included.
TEST(RecordFingerprints, ValueBytesCountEveryByteAndTheLength) {
  for (const size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{44},
                         (size_t{1} << 21) + 12}) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    const uint64_t before = ValueBytesFingerprint(bytes.data(), n);
    EXPECT_EQ(ValueBytesFingerprint(bytes.data(), n), before);
    const size_t step = n > 64 ? n / 37 : 1;
    for (size_t i = 0; i < n; i += step) {
      bytes[i] ^= 0x10;
      EXPECT_NE(ValueBytesFingerprint(bytes.data(), n), before) << n << " at " << i;
      bytes[i] ^= 0x10;
    }
    if (n > 0) {
      bytes[n - 1] ^= 1;
      EXPECT_NE(ValueBytesFingerprint(bytes.data(), n), before) << n << " last";
      bytes[n - 1] ^= 1;
    }
    bytes.push_back(0);
    EXPECT_NE(ValueBytesFingerprint(bytes.data(), n + 1), before) << n << " one zero longer";
  }
}

}  // namespace

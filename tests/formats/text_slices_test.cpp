#include "formats/text_slices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace {

// The text of items [0, Count): one line per item.
std::string ItemLines(size_t Begin, size_t End) {
  std::string s;
  for (size_t i = Begin; i < End; ++i) s += "item " + std::to_string(i) + "\r\n";
  return s;
}

// Whatever the count and the slice size, the text is the items' lines in order, handed on in
// blocks no bigger than a block plus a slice, and a slice's text is made once.
TEST(TextSlices, TextIsTheItemsInOrder) {
  const struct {
    size_t Count;
    size_t PerSlice;
  } cases[] = {{0, 10}, {1, 10}, {10, 10}, {11, 10}, {5, 0}, {100000, 7}, {250000, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " items in slices of " + std::to_string(c.PerSlice));
    std::string written;
    size_t largest = 0;
    TTextSinkOf sink([&](std::string_view Block) {
      written += Block;
      largest = std::max(largest, Block.size());
    });
    TTextBlockWriter out(sink);
    out.Line("head");
    std::atomic<size_t> made{0};
    WriteTextSlices(out, c.Count, c.PerSlice, [&](size_t Begin, size_t End, std::string& Text) {
      made += End - Begin;
      Text += ItemLines(Begin, End);
    });
    out.Line("tail");
    out.Flush();
    EXPECT_EQ(made, c.Count);
    EXPECT_EQ(written, "head\r\n" + ItemLines(0, c.Count) + "tail\r\n");
    EXPECT_LE(largest, TTextBlockWriter::kBlockBytes + 20 * std::max<size_t>(c.PerSlice, 1));
  }
}

// A slice that cannot be made, and a block that cannot be written (a full disk), end the
// writing with their error; the other threads stop.
TEST(TextSlices, AnErrorOfASliceOrOfTheWriteReachesTheCaller) {
  for (const size_t failingSlice : {size_t{0}, size_t{5}, size_t{199}}) {
    std::string written;
    TTextSinkOf sink([&](std::string_view Block) { written += Block; });
    TTextBlockWriter out(sink);
    std::atomic<size_t> made{0};
    EXPECT_THROW(WriteTextSlices(out, 200000, 1000,
                                 [&](size_t Begin, size_t End, std::string& Text) {
                                   if (Begin / 1000 == failingSlice)
                                     throw std::runtime_error("no slice");
                                   ++made;
                                   Text += ItemLines(Begin, End);
                                 }),
                 std::runtime_error);
    // What was handed on is the lines before the failing slice, in order.
    EXPECT_TRUE(ItemLines(0, failingSlice * 1000).starts_with(written));
    EXPECT_LT(made, size_t{200});
  }
  size_t blocks = 0;
  TTextSinkOf fullDisk([&](std::string_view) {
    if (++blocks == 3) throw std::runtime_error("disk full");
  });
  TTextBlockWriter full(fullDisk);
  std::atomic<size_t> made{0};
  EXPECT_THROW(WriteTextSlices(full, 2000000, 20000,
                               [&](size_t Begin, size_t End, std::string& Text) {
                                 ++made;
                                 Text += ItemLines(Begin, End);
                               }),
               std::runtime_error);
  EXPECT_EQ(blocks, 3u);
  // The threads stopped: far fewer than the 100 slices were made.
  EXPECT_LT(made, size_t{40});
}

}  // namespace

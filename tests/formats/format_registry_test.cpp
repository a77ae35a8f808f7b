/*
 * Registers the vector file formats, then checks that lookup by extension yields the expected
 * description and capabilities, and that lookup by file name agrees with it.
 */
#include "formats/format_registry.h"

#include <gtest/gtest.h>

#include "engine/vector_file.h"

namespace {

TEST(FormatRegistry, RegistersEveryBuiltFormatOnce) {
  RegisterVectorFileFormats();
  RegisterVectorFileFormats();  // a second call (another tool's start) changes nothing
  const TVectorFileFormatsList& formats = GetVectorFileFormats();
  const struct {
    const char* Extension;
    const char* Description;
    TDataFileCapabilities Capabilities;
  } table[] = {
      {"obj", "WaveFront model file", dfcRead | dfcWrite},
      {"objf", "Stripe model file", dfcRead | dfcWrite},
  };
  for (const auto& e : table) {
    const TVectorFileFormat* f = formats.FindExt(e.Extension);
    // Stops the test here on a missing format, since the next lines dereference f.
    ASSERT_NE(f, nullptr) << e.Extension;
    EXPECT_EQ(f->Description, e.Description);
    EXPECT_EQ(f->Capabilities, e.Capabilities);
  }
  // Compares addresses, so both lookups must return the same list entry, here despite the
  // upper-case extension and backslashed path.
  EXPECT_EQ(&formats.FindFromFileName("C:\\models\\Box.OBJ"), formats.FindExt("obj"));
}

}  // namespace

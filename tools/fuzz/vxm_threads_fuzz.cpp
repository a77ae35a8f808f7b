// Reads arbitrary bytes as a native file into the model and saves the model again, as the mesh
// editor's load and save commands do, once with every section on one thread (as any model under
// hundreds of thousands of items is) and once with the threaded sections on several threads from
// small sizes on (threaded_sections.h): the conversion from the file's meshes to the model, the
// lists made from the model for the save and the mesh chunks written from them go in ranges on
// several threads. Both must refuse the file with the same message, or write the same bytes.
// Any difference, crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault; a refused file is not.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "../../tests/vxmfile/vxm_fixtures.h"
#include "threaded_sections.h"

namespace {

void LoadAndSave(const uint8_t* Data, size_t Size, threadedfuzz::TOutcome& Outcome) {
  TBinaryReader reader(Data, static_cast<int64_t>(Size));
  vxmfixtures::TVXMModel model;
  TGLMaterialLibrary library;
  std::string error;
  try {
    if (!vxmfixtures::LoadModel(reader, model, library, &error)) {
      Outcome.emplace_back("refusal", error);
      return;
    }
  } catch (const std::exception& e) {
    Outcome.emplace_back("conversion refused", e.what());
    return;
  }
  // The save command reports what the save throws as a file not saved.
  TBinaryWriter writer;
  try {
    if (!vxmfixtures::SaveModel(model, writer, vxmfixtures::FullOptions(model.Skeleton), &error)) {
      Outcome.emplace_back("save refused", error);
      return;
    }
  } catch (const std::exception& e) {
    Outcome.emplace_back("save failed", e.what());
    return;
  }
  Outcome.emplace_back("save", std::string(writer.Data().begin(), writer.Data().end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  threadedfuzz::CompareThreadedWithSerial(
      size, [&](threadedfuzz::TOutcome& Outcome) { LoadAndSave(data, size, Outcome); });
  return 0;
}

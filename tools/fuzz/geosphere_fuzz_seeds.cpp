// Writes the seed corpus of geosphere_data_fuzz: the generated file cut to its first levels
// (the whole file is larger than the fuzzer's inputs), and one with a single level.
// Usage: geosphere_fuzz_seeds <folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "engine/binary_stream.h"
#include "primitives/geosphere_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: geosphere_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const std::string Folder = argv[1];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  const auto Save = [](const std::string& File, const std::vector<uint8_t>& Bytes) {
    SaveBytesSafely(File, Bytes.data(), static_cast<int64_t>(Bytes.size()));
  };
  Save(Folder + "/levels40.dll", GeosphereFileBytes(GenerateGeosphereLevels(40)));
  Save(Folder + "/levels6.dll", GeosphereFileBytes(GenerateGeosphereLevels(6)));
  return 0;
}

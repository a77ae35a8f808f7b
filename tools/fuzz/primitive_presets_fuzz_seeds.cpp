// Writes the seed corpora of primitive_presets_fuzz (a current file with two presets, an older
// file with one, an empty list) and primitive_presets_text_fuzz (the clipboard text of two
// presets and a hand-written block with the reader's looser forms).
// Usage: primitive_presets_fuzz_seeds <file folder> <text folder>

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/binary_stream.h"
#include "primitives/primitive_presets.h"

namespace {

void Save(const std::string& File, const std::string& Bytes) {
  std::ofstream out(File, std::ios::binary);
  out << Bytes;
}

std::string FileBytes(const TPrimPresets& Presets) {
  TBinaryWriter writer;
  WritePrimitivePresets(writer, Presets);
  const std::vector<uint8_t>& b = writer.Data();
  return std::string(b.begin(), b.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: primitive_presets_fuzz_seeds <file folder> <text folder>\n", stderr);
    return 2;
  }
  const std::string files = argv[1], texts = argv[2];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(QString::fromLocal8Bit(argv[2]));
  TPrimPresets presets(2);
  presets[0].Name = "Bolt3";
  presets[0].Primitive = "Nut (hardware)";
  presets[0].Position = {1.5f, -2, 0.25f};
  presets[0].Ints = {12, 6, 1, 0, 2};
  presets[0].Floats = {0, 180, 1, 1, 0.5f, 0.5f};
  presets[0].Checks[3] = true;
  presets[1].Name = "Rail";
  presets[1].Primitive = "L-Beam";
  presets[1].Scale = {4, 0.2f, 0.2f};
  presets[1].Rotation = {90, 0, -45};
  Save(files + "/two.bin", FileBytes(presets));
  Save(files + "/empty.bin", FileBytes({}));
  // The older layout: 8 values of each kind, 270 bytes a record.
  std::string old = FileBytes({presets[0]});
  old.replace(0, 16, "PrimitiveOption1");
  const std::size_t record = 20;
  old.erase(record + 198 + 8, 4);             // checks 8..11
  old.erase(record + 198 + 8 + 32, 16);       // floats 8..11
  old.erase(record + 198 + 8 + 32 + 32, 16);  // integers 8..11
  Save(files + "/old.bin", old);

  Save(texts + "/two.txt", std::string(1, '\1') + PresetsToText(presets, 0, 10));
  Save(texts + "/loose.txt",
       std::string(1, '\0') +
           "Primitive=Cylinder\nPosition=(1;2;3)\nCheckBox=5;-1;x\nInteger= 7 ;+3\n"
           "Single=1e39;nan;2.5\n[item]\n[item]\nName=9\n");
  return 0;
}

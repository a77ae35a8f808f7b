// Reading an OBJ file of a million triangles with texture coordinates and normals: the file's
// bytes alone, the reader (file read, parse, face groups) and the whole open into the model
// (reader, face-group conversion, engine-to-model conversion, the model's index check).
// bytes/s is the file's size per second.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/format_registry.h"
#include "formats/obj_file.h"
#include "meshedit/model_consistency.h"
#include "vxmfile/engine_to_model.h"

namespace {

void Number(std::string& Out, float Value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 4);
  Out.append(buf, r.ptr);
}

// A wavy grid of 709 x 709 points: 1,000,000 triangles (two per cell, the last row's cells
// cut to the count), one texture coordinate per point and one normal per row: about 74 MB.
std::string GenerateObj() {
  const int n = 709;
  const int64_t triangles = 1000000;
  std::string s;
  s.reserve(80 << 20);
  s += "# generated grid\nmtllib grid.mtl\no grid\n";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      s += "v ";
      Number(s, x * 0.01f);
      s += ' ';
      Number(s, y * 0.01f);
      s += ' ';
      Number(s, 0.1f * std::sin(x * 0.05f) * std::cos(y * 0.05f));
      s += '\n';
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      s += "vt ";
      Number(s, x / float(n - 1));
      s += ' ';
      Number(s, y / float(n - 1));
      s += '\n';
    }
  // One normal per row of the wave, as exporters write shared normals.
  for (int y = 0; y < n; ++y) {
    const float slope = 0.5f * std::sin(y * 0.05f);
    const float len = std::sqrt(slope * slope + 1);
    s += "vn 0 ";
    Number(s, -slope / len);
    s += ' ';
    Number(s, 1 / len);
    s += '\n';
  }
  s += "g grid\nusemtl stone\ns 1\n";
  int64_t made = 0;
  char buf[16];
  const auto corner = [&](int i) {
    auto r = std::to_chars(buf, buf + sizeof buf, i + 1);
    s += ' ';
    s.append(buf, r.ptr);
    s += '/';
    s.append(buf, r.ptr);
    s += '/';
    r = std::to_chars(buf, buf + sizeof buf, i / n + 1);
    s.append(buf, r.ptr);
  };
  for (int y = 0; y + 1 < n && made < triangles; ++y)
    for (int x = 0; x + 1 < n && made < triangles; ++x) {
      const int a = y * n + x, b = a + 1, c = a + n, d = c + 1;
      s += 'f';
      corner(a), corner(b), corner(d);
      s += '\n';
      s += 'f';
      corner(a), corner(d), corner(c);
      s += '\n';
      made += 2;
    }
  return s;
}

struct TObjFile {
  QTemporaryDir Dir;
  std::string FileName;
  int64_t Size = 0;
  TObjFile() {
    RegisterVectorFileFormats();
    FileName = Dir.path().toStdString() + "/grid.obj";
    const std::string text = GenerateObj();
    Size = static_cast<int64_t>(text.size());
    TBinaryWriter w;
    w.WriteChars(text);
    w.SaveToFile(FileName);
  }
};

TObjFile& File() {
  static TObjFile file;
  return file;
}

// The file's bytes alone, as the reader gets them: what is left of the reader's time above
// this is parsing and building the lists.
void BM_ObjFileRead(benchmark::State& state) {
  TObjFile& f = File();
  for (auto _ : state) {
    const TLargeBuffer bytes = ReadFileBuffer(f.FileName);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * f.Size);
}

void BM_ObjRead(benchmark::State& state) {
  TObjFile& f = File();
  TGLMaterialLibrary library;
  for (auto _ : state) {
    auto holder = std::make_unique<TGLFreeForm>();
    holder->MaterialLibrary = &library;
    LoadVectorFile(holder.get(), f.FileName);
    if (holder->MeshObjects.TriangleCount() != 1000000) {
      state.SkipWithError(
          ("wrong triangle count " + std::to_string(holder->MeshObjects.TriangleCount())).c_str());
      break;
    }
    state.PauseTiming();  // freeing the holder is not reading
    holder.reset();
    library.Clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.Size);
  state.counters["file_MB"] = static_cast<double>(f.Size) / 1e6;
}

void BM_ObjOpenIntoModel(benchmark::State& state) {
  TObjFile& f = File();
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    LoadVectorFile(&holder, f.FileName);
    std::string log;
    ConvertMeshToFaceGroups(holder, true, false, true, log);
    TMeshAs model;
    TMorphCols cols;
    ActorMorphToModel(holder, model, ObjSmoothGroups, false, cols);
    CorrectTriangles(model, false);
    if (model.empty() || model[0].FaceG[0].FgTrig.size() != 1000000) {
      state.SkipWithError("wrong model");
      break;
    }
    state.PauseTiming();
    model.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.Size);
}

}  // namespace

BENCHMARK(BM_ObjFileRead)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ObjRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ObjOpenIntoModel)->Unit(benchmark::kMillisecond)->MinTime(2);

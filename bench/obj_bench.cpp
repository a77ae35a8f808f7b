// Reading an OBJ file of a million triangles with texture coordinates and normals: the file's
// bytes alone, the reader (file read, parse, face groups; also on the same grid written as
// quads, which the reader splits in two) and the whole open into the model
// (reader, face-group conversion, engine-to-model conversion, the model's index check, the
// replaced model and the read's holder released). bytes/s is the file's size per second.
//
// Both reads run as in the program: the model that was open stays until the new file is read,
// so the memory the read before released is still the program's. Were everything released
// between two reads, the allocator would give its heap back to the system and every read would
// start on fresh memory, at a page fault per 4 KiB page where the blocks share huge pages with
// their neighbours (about 20 us each on a virtual machine). page_faults is the mean per read,
// the run's first read, on fresh memory, included.
//
// Saving a grid model of 10k to 4M triangles as OBJ with its MTL file (items/s: triangles per
// second, which stays level when the time is linear), and as X for comparison.
//
// A damaged file: many "usemtl" lines, each starting a new face group, opened into the model.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "common/engine_mesh_conversion.h"
#include "engine/base_mesh.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/format_registry.h"
#include "formats/obj_export.h"
#include "formats/obj_file.h"
#include "formats/x_file.h"
#include "meshedit/model_consistency.h"
#include "page_faults.h"
#include "vxmfile/engine_to_model.h"

namespace {

void Number(std::string& Out, float Value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 4);
  Out.append(buf, r.ptr);
}

// A wavy grid of 709 x 709 points: 1,000,000 triangles (two per cell, the last row's cells
// cut to the count, or one quad per cell), one texture coordinate per point and one normal per
// row: about 74 MB.
std::string GenerateObj(bool Quads) {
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
      if (Quads) {
        corner(a), corner(b), corner(d), corner(c);
      } else {
        corner(a), corner(b), corner(d);
        s += '\n';
        s += 'f';
        corner(a), corner(d), corner(c);
      }
      s += '\n';
      made += 2;
    }
  return s;
}

struct TObjFile {
  QTemporaryDir Dir;
  std::string FileName;
  int64_t Size = 0;
  explicit TObjFile(bool Quads) {
    RegisterVectorFileFormats();
    FileName = Dir.path().toStdString() + "/grid.obj";
    const std::string text = GenerateObj(Quads);
    Size = static_cast<int64_t>(text.size());
    TBinaryWriter w;
    w.WriteChars(text);
    w.SaveToFile(FileName);
  }
};

TObjFile& File(bool Quads = false) {
  static TObjFile triangles(false);
  if (!Quads) return triangles;
  static TObjFile quads(true);
  return quads;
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

// The rest of an open after the read: the holder's meshes become the model, which replaces the
// open one. False when the model is not the file's.
bool OpenIntoModel(TGLFreeForm& Holder, const TVectorFileSideData& Side, TMeshAs& Model) {
  std::string log;
  ConvertMeshToFaceGroups(Holder, true, false, true, log);
  TMeshAs opened;
  TMorphCols cols;
  ActorMorphToModel(Holder, opened, Side.SmoothGroups, false, cols);
  CorrectTriangles(opened, false);
  if (opened.empty() || opened[0].FaceG[0].FgTrig.size() != 1000000) return false;
  Model = std::move(opened);
  return true;
}

// The reader alone, timed within whole opens: the rest of each open is not, but it leaves the
// memory as the next read finds it in the program. Argument 1: the grid's cells as quads.
void BM_ObjRead(benchmark::State& state) {
  TObjFile& f = File(state.range(0) == 1);
  TMeshAs model;
  int64_t faults = 0;
  for (auto _ : state) {
    {
      TGLMaterialLibrary library;
      TGLFreeForm holder;
      holder.MaterialLibrary = &library;
      const int64_t faultsBefore = PageFaults();
      const TVectorFileSideData side = LoadVectorFile(&holder, f.FileName);
      faults += PageFaults() - faultsBefore;
      state.PauseTiming();
      if (holder.MeshObjects.TriangleCount() != 1000000) {
        state.SkipWithError(
            ("wrong triangle count " + std::to_string(holder.MeshObjects.TriangleCount())).c_str());
        break;
      }
      if (!OpenIntoModel(holder, side, model)) {
        state.SkipWithError("wrong model");
        break;
      }
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.Size);
  state.counters["file_MB"] = static_cast<double>(f.Size) / 1e6;
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// The whole open as the open dispatch runs it, the replaced model and the read's holder
// released at its end.
void BM_ObjOpenIntoModel(benchmark::State& state) {
  TObjFile& f = File();
  TMeshAs model;
  int64_t faults = 0;
  for (auto _ : state) {
    const int64_t faultsBefore = PageFaults();
    {
      TGLMaterialLibrary library;
      TGLFreeForm holder;
      holder.MaterialLibrary = &library;
      const TVectorFileSideData side = LoadVectorFile(&holder, f.FileName);
      if (!OpenIntoModel(holder, side, model)) {
        state.SkipWithError("wrong model");
        break;
      }
    }
    faults += PageFaults() - faultsBefore;
  }
  state.SetBytesProcessed(state.iterations() * f.Size);
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

}  // namespace

// A wavy grid model of Triangles triangles (two per cell), one texture point per point, one
// face group of material "stone" with a texture name.
struct TGridModel {
  TMeshAs Model;
  TGLMaterialLibrary Library;
  explicit TGridModel(int64_t Triangles) {
    const auto cells = static_cast<int>(std::ceil(std::sqrt(Triangles / 2.0)));
    const int n = cells + 1;
    TMeshA m;
    m.Name = "Grid";
    m.Visible = true;
    m.Points.resize(static_cast<size_t>(n) * n);
    m.Textr1[0].resize(m.Points.size());
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const auto i = static_cast<size_t>(y * n + x);
        m.Points[i].SetPosition(
            {x * 0.01f, y * 0.01f, 0.1f * std::sin(x * 0.05f) * std::cos(y * 0.05f)});
        m.Textr1[0][i] = {x / float(n - 1), y / float(n - 1), 0};
      }
    TFaceA& face = m.FaceG.emplace_back();
    face.Name = "Group1";
    face.Material = "stone";
    face.FgTrig.reserve(static_cast<size_t>(Triangles));
    const auto trig = [&](int a, int b, int c) {
      TTrigA t;
      t.P0 = a, t.P1 = b, t.P2 = c;
      t.TexInd[0][0] = a, t.TexInd[0][1] = b, t.TexInd[0][2] = c;
      t.SmoothGroups = 1;
      face.FgTrig.push_back(t);
    };
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells && static_cast<int64_t>(face.FgTrig.size()) < Triangles; ++x) {
        const int a = y * n + x, b = a + 1, c = a + n, d = c + 1;
        trig(a, b, d);
        if (static_cast<int64_t>(face.FgTrig.size()) < Triangles) trig(a, d, c);
      }
    Model.push_back(std::move(m));
    Library.Add("stone");
  }
};

TGridModel& Grid(int64_t Triangles) {
  static std::map<int64_t, std::unique_ptr<TGridModel>> grids;
  auto& g = grids[Triangles];
  if (!g) g = std::make_unique<TGridModel>(Triangles);
  return *g;
}

void BM_ObjExport(benchmark::State& state) {
  TGridModel& g = Grid(state.range(0));
  QTemporaryDir dir;
  const std::string obj = dir.path().toStdString() + "/grid.obj";
  const std::string mtl = dir.path().toStdString() + "/grid.mtl";
  const auto texture = [](const std::string&) { return std::string("stone.png"); };
  for (auto _ : state) {
    if (!ExportModelObjMtl(obj, mtl, g.Model, &g.Library, texture)) {
      state.SkipWithError("not saved");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["file_MB"] =
      static_cast<double>(QFileInfo(QString::fromStdString(obj)).size()) / 1e6;
}

void BM_XExport(benchmark::State& state) {
  TGridModel& g = Grid(state.range(0));
  QTemporaryDir dir;
  const std::string x = dir.path().toStdString() + "/grid.x";
  for (auto _ : state) {
    if (!SaveAsXFile(x, g.Model, &g.Library, true, nullptr)) {
      state.SkipWithError("not saved");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Lines "usemtl a" and "usemtl b" in turn, each followed by one face: every line starts a new
// face group whose name the file's naming would make one material longer than the last.
void BM_ObjManyMaterialLines(benchmark::State& state) {
  const int64_t lines = state.range(0);
  std::string text = "mtllib none.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int64_t i = 0; i < lines; ++i) text += i % 2 ? "usemtl b\nf 1 2 3\n" : "usemtl a\nf 1 2 3\n";
  for (auto _ : state) {
    TGLMaterialLibrary library;
    TGLFreeForm holder;
    holder.MaterialLibrary = &library;
    TGLOBJVectorFile file(&holder);
    file.ResourceName = "/nonexistent-bench-folder/m.obj";
    TBinaryReader reader(text);
    const TVectorFileSideData side = file.LoadFromStream(reader);
    std::string log;
    ConvertMeshToFaceGroups(holder, true, false, true, log);
    TMeshAs model;
    TMorphCols cols;
    ActorMorphToModel(holder, model, side.SmoothGroups, false, cols);
    CorrectTriangles(model, false);
    if (model.empty() || model[0].FaceG.size() != static_cast<size_t>(lines)) {
      state.SkipWithError("wrong model");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["file_KB"] = static_cast<double>(text.size()) / 1e3;
}

BENCHMARK(BM_ObjFileRead)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ObjRead)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->MinTime(2);
BENCHMARK(BM_ObjOpenIntoModel)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ObjExport)
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->MinTime(2);
BENCHMARK(BM_XExport)->Unit(benchmark::kMillisecond)->Arg(1000000)->Arg(4000000)->MinTime(2);
// A few whole runs each: the first run of a size pays for fresh memory, which would otherwise
// weigh on the large sizes alone.
BENCHMARK(BM_ObjManyMaterialLines)
    ->Unit(benchmark::kMillisecond)
    ->Arg(16000)
    ->Arg(64000)
    ->Arg(256000)
    ->Iterations(3);

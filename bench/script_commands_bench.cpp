// The script commands on a script primitive of 100,352 triangles (a 224 x 224 grid with a
// little height so smoothing has work): each selection, editing and texture command as a
// script calls it, on a fresh copy of the grid with everything selected (unfolding: all but one
// mapped triangle). Target: 0.1 s each.
// The same grid built by a script: previewed (read, compiled, run into the scratch mesh) and
// created into a model under one undo point. Target: 0.5 s each.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "primitives/script_bridge.h"
#include "primitives/script_primitive.h"

namespace {

TMeshA MakeGrid(int N) {
  TMeshA m;
  m.FaceG.assign(1, TFaceA{});
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i) {
      TPointA p;
      p.X = static_cast<float>(i) / N - 0.5f;
      p.Y = static_cast<float>(j) / N - 0.5f;
      p.Z = 0.05f * std::sin(p.X * 9) * std::cos(p.Y * 7);
      p.Selected = 1;
      m.Points.push_back(p);
    }
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const int32_t b = j * (N + 1) + i;
      for (const auto& c : {std::array<int32_t, 3>{b, b + 1, b + N + 2},
                            std::array<int32_t, 3>{b, b + N + 2, b + N + 1}}) {
        TTrigA t;
        t.P0 = c[0];
        t.P1 = c[1];
        t.P2 = c[2];
        t.Selected = 1;
        m.FaceG[0].FgTrig.push_back(t);
      }
    }
  return m;
}

const TMeshA& Grid() {
  static const TMeshA grid = MakeGrid(224);
  return grid;
}

// The grid mapped in layer 0 with the first triangle alone unselected: unfolding from the
// neighbours starts there and has to reach every other triangle.
const TMeshA& MappedGrid() {
  static const TMeshA grid = [] {
    TMeshA m = MakeGrid(224);
    for (const TPointA& p : m.Points) m.Textr1[0].push_back({p.X + 0.5f, p.Y + 0.5f, 0});
    for (TTrigA& t : m.FaceG[0].FgTrig)
      for (int k = 0; k < 3; ++k) t.TexInd[0][k] = t.Corner(k);
    m.FaceG[0].FgTrig[0].Selected = 0;
    return m;
  }();
  return grid;
}

void BM_Command(benchmark::State& State, std::vector<std::string> Call,
                const TMeshA& (*Source)() = Grid) {
  TDWSPrim bridge(nullptr);
  TMeshA mesh;
  bridge.ScratchMesh = &mesh;
  std::array<std::string, 8> args;
  for (size_t i = 0; i < Call.size(); ++i) args[i] = Call[i];
  for (auto _ : State) {
    State.PauseTiming();
    mesh = Source();
    ++bridge.ScratchAdditions;
    bridge.CommandLog.Clear();
    State.ResumeTiming();
    benchmark::DoNotOptimize(bridge.ScriptCommand(args));
  }
  State.counters["triangles"] = static_cast<double>(Grid().FaceG[0].FgTrig.size());
}

BENCHMARK_CAPTURE(BM_Command, pselectpt, {"pselectpt", "0"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselectptsphere, {"pselectptsphere", "(0;0;0)", "0.3", "0", "1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselectptbox,
                  {"pselectptbox", "(1;1;0;0;-1;1;0;0)", "(0;0;0)", "(0.2;0.2;1)", "0", "1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselecttr, {"pselecttr", "0", "1000"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselecttrsphere, {"pselecttrsphere", "(0;0;0)", "0.3", "0", "1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselectptofseltr, {"pselectptofseltr", "0", "0", "50000"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselecttrwithselpt, {"pselecttrwithselpt", "0", "2", "0", "20000"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pdeleteseltr, {"pdeleteseltr", "0", "50000"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pinvselnormal, {"pinvselnormal"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pstretchtr, {"pstretchtr", "(0;0;1)", "0.1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pautosmooth, {"pautosmooth", "30"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pselpttomatrix, {"pselpttomatrix", "(0;1;0;0;-1;0;0;0)"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pcovertxplane, {"pcovertxplane", "(1;0;0)", "(0;1;0)", "1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pcovertxcyl, {"pcovertxcyl", "(1;0;0)", "(0;1;0)", "1"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pcovertxbox, {"pcovertxbox", "0"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, pcovertxnear, {"pcovertxnear"}, MappedGrid)
    ->Unit(benchmark::kMillisecond);

// A height-field grid of N x N squares as a user's script builds it.
constexpr const char* kGridScript =
    "procedure VXMPCreateControls;\r\n"
    "begin VXM('addpcontrol', 'Cells', 'Int', '224', 'Cells', '', '1', '400'); end;\r\n"
    "procedure VXMPCreatePrimitive;\r\n"
    "var n, i, j, a: Integer; x, y: Float;\r\n"
    "begin\r\n"
    "  n := StrToInt(VXM('getpcontrol', 'Cells'));\r\n"
    "  for j := 0 to n do for i := 0 to n do begin\r\n"
    "    x := i / n - 0.5; y := j / n - 0.5;\r\n"
    "    VXMPAddPoint(x, y, 0.05 * sin(x * 9) * cos(y * 7)); VXMPAddTxCoord(i / n, j / n);\r\n"
    "  end;\r\n"
    "  for j := 0 to n - 1 do for i := 0 to n - 1 do begin\r\n"
    "    a := j * (n + 1) + i;\r\n"
    "    VXMPAddFaceInd(a, a + 1, a + n + 2, 1, a, a + 1, a + n + 2);\r\n"
    "    VXMPAddFaceInd(a, a + n + 2, a + n + 1, 1, a, a + n + 2, a + n + 1);\r\n"
    "  end;\r\n"
    "end;\r\n";

struct TScriptFolder {
  QTemporaryDir Dir;
  TEditorHost Host;
  TDWSPrim Bridge{&Host};
  TMeshA Scratch;
  TScriptFolder() {
    Bridge.ScriptsFolder = Dir.path().toStdString() + "/";
    Bridge.ScratchMesh = &Scratch;
    Bridge.ClearScratchMesh();
    std::ofstream(Bridge.ScriptsFolder + "grid.pas", std::ios::binary) << kGridScript;
    std::string msg;
    Bridge.RunScriptEntry("grid.pas", "VXMPCreateControls", &msg, true, true);
  }
};

void BM_ScriptPreview(benchmark::State& State) {
  TScriptFolder f;
  std::string msg;
  for (auto _ : State) {
    if (!f.Bridge.RunScriptEntry("grid.pas", "VXMPCreatePrimitive", &msg, false, true))
      State.SkipWithError(msg.c_str());
  }
  State.counters["triangles"] = static_cast<double>(f.Scratch.FaceG[0].FgTrig.size());
}
BENCHMARK(BM_ScriptPreview)->Unit(benchmark::kMillisecond);

void BM_ScriptCreate(benchmark::State& State) {
  TScriptFolder f;
  std::string msg;
  size_t triangles = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto doc = std::make_unique<TDocument>();
    doc->MeshA1.resize(1);
    doc->MeshA1[0].FaceG.resize(1);
    doc->MeshCur = 0;
    doc->FaceCur = 0;
    TMsEdit ed(*doc, f.Host);
    TCommandRunner runner(*doc, f.Host);
    TScriptCreateRequest request;
    request.ScriptName = "grid.pas";
    State.ResumeTiming();
    runner.Run([&] {
      if (!CreateScriptPrimitive(request, ed, f.Bridge, msg)) State.SkipWithError(msg.c_str());
    });
    State.PauseTiming();
    triangles = 0;
    for (const TFaceA& g : doc->MeshA1[0].FaceG) triangles += g.FgTrig.size();
    doc.reset();
    State.ResumeTiming();
  }
  State.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ScriptCreate)->Unit(benchmark::kMillisecond);

}  // namespace

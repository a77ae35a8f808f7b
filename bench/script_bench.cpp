// The script interpreter at the sizes primitive scripts reach: a script building a grid of
// 100,000 triangles (compile and run), a loop of 10,000,000 float steps, a loop of up to 320,000
// logged VXM calls, and a face group of 100,000 triangles written as script source (compiled
// and run, as when it is read back in).
// Each is timed as one whole run of the bridge's compile and call; the triangle counts give
// the rate, so the runs at a quarter and at the full size show whether the time is linear.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "model/face_group_script.h"
#include "primitives/script_bridge.h"

namespace {

const char* kGridScript =
    "procedure VXMPCreatePrimitive;\n"
    "var i, j, n, b: Integer;\n"
    "begin\n"
    "  n := StrToInt(VXM('getpcontrol', 'n'));\n"
    "  for j := 0 to n do\n"
    "    for i := 0 to n do begin\n"
    "      VXMPAddPoint(i / n - 0.5, j / n - 0.5, 0);\n"
    "      VXMPAddTxCoord(i / n, j / n);\n"
    "    end;\n"
    "  for j := 0 to n - 1 do\n"
    "    for i := 0 to n - 1 do begin\n"
    "      b := j * (n + 1) + i;\n"
    "      VXMPAddFaceInd(b, b + 1, b + n + 2, 1, b, b + 1, b + n + 2);\n"
    "      VXMPAddFaceInd(b, b + n + 2, b + n + 1, 1, b, b + n + 2, b + n + 1);\n"
    "    end;\n"
    "end;\n";

// The grid's size comes through VXM like a control's value would.
class TBenchBridge final : public TDWSPrim {
 public:
  TBenchBridge() : TDWSPrim(nullptr) {}
  std::string Size;
  std::string ScriptCommand(const std::array<std::string, 8>& Args) override {
    if (Args[0] == "getpcontrol") return Size;
    return TDWSPrim::ScriptCommand(Args);
  }
};

void Run(benchmark::State& State, TBenchBridge& Bridge, const std::string& Text) {
  std::string msg;
  if (!Bridge.CompileScript(Text, &msg) ||
      !Bridge.CallScriptProcedure("VXMPCreatePrimitive", &msg, true, true))
    State.SkipWithError(msg.c_str());
}

void BM_GridScript(benchmark::State& State) {
  TMeshA scratch;
  TBenchBridge bridge;
  bridge.ScratchMesh = &scratch;
  // n x n cells, two triangles each: 224 gives 100,352 triangles.
  const int n = static_cast<int>(State.range(0));
  bridge.Size = std::to_string(n);
  for (auto _ : State) Run(State, bridge, kGridScript);
  State.counters["triangles"] = static_cast<double>(scratch.FaceG[0].FgTrig.size());
  State.SetItemsProcessed(State.iterations() * 2 * n * n);
}
BENCHMARK(BM_GridScript)->Arg(112)->Arg(224)->Unit(benchmark::kMillisecond);

void BM_FloatLoop(benchmark::State& State) {
  TMeshA scratch;
  TBenchBridge bridge;
  bridge.ScratchMesh = &scratch;
  const std::string text =
      "procedure VXMPCreatePrimitive; var i: Integer; x, y: Float;\n"
      "begin y := 0; for i := 1 to " +
      std::to_string(State.range(0)) +
      " do begin x := i * 0.5; y := y + x * x - y / 3; end; VXMPAddPoint(y); end;";
  for (auto _ : State) Run(State, bridge, text);
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_FloatLoop)->Arg(2'500'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// A loop of VXM calls, each logged: the time per call stays the same from 20,000 to 320,000
// calls (the log is appended to, not rewritten).
void BM_VXMCallLoop(benchmark::State& State) {
  TMeshA scratch;
  TBenchBridge bridge;
  bridge.ScratchMesh = &scratch;
  const std::string text =
      "procedure VXMPCreatePrimitive; var i: Integer; s: String;\n"
      "begin for i := 1 to " +
      std::to_string(State.range(0)) + " do s := VXM('getppointscount'); end;";
  for (auto _ : State) {
    // A run of the page empties the log before it compiles.
    bridge.CommandLog.Clear();
    Run(State, bridge, text);
  }
  State.counters["log_MB"] = static_cast<double>(bridge.CommandLog.Bytes()) / 1e6;
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_VXMCallLoop)->Arg(20'000)->Arg(80'000)->Arg(320'000)->Unit(benchmark::kMillisecond);

void BM_FaceGroupScript(benchmark::State& State) {
  // A grid face group of about State.range(0) triangles with its texture coordinates.
  const int target = static_cast<int>(State.range(0));
  int n = 1;
  while (2 * n * n < target) ++n;
  TMeshA m;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      m.Points.push_back({i * 0.0123f - 1.5f, j * -0.0071f + 0.25f, (i * j % 17) * 1e-5f});
      m.Textr1[0].push_back({i / static_cast<float>(n), j / static_cast<float>(n), 0});
    }
  TFaceA f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int b = j * (n + 1) + i;
      for (int k = 0; k < 2; ++k) {
        TTrigA t;
        t.P0 = b;
        t.P1 = k == 0 ? b + 1 : b + n + 2;
        t.P2 = k == 0 ? b + n + 2 : b + n + 1;
        t.SmoothGroups = 1u << (k * 31);
        for (int c = 0; c < 3; ++c) t.TexInd[0][c] = t.Corner(c);
        f.FgTrig.push_back(t);
      }
    }
  m.FaceG.push_back(f);
  std::string text;
  FaceGroupToScriptSource(m, 0, text);
  TMeshA scratch;
  TBenchBridge bridge;
  bridge.ScratchMesh = &scratch;
  double compileSeconds = 0;
  for (auto _ : State) {
    const auto start = std::chrono::steady_clock::now();
    std::string msg;
    if (!bridge.CompileScript(text, &msg)) State.SkipWithError(msg.c_str());
    compileSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!bridge.CallScriptProcedure("VXMPCreatePrimitive", &msg, true, true))
      State.SkipWithError(msg.c_str());
  }
  State.counters["compile_ms"] = compileSeconds * 1000 / static_cast<double>(State.iterations());
  State.counters["triangles"] = static_cast<double>(scratch.FaceG[0].FgTrig.size());
  State.counters["source_MB"] = static_cast<double>(text.size()) / 1e6;
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(f.FgTrig.size()));
}
BENCHMARK(BM_FaceGroupScript)
    ->Arg(25'000)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

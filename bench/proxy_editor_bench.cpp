// The proxy editor's headless work on a list of 10,000 items (100 top items, each with 9
// children of 10 children each; every 50th item a spline of 8 nodes): the tree the page shows,
// the rebuild in tree order from a list whose parents all come after their children, the
// clipboard text of the whole tree and its paste into the same list (every name clashes) and
// into an empty one. The page's own refresh (filling the tree widget) is measured with the page.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "meshedit/proxy_clipboard.h"
#include "meshedit/proxy_tree_commands.h"

namespace {

TProxyItem BenchItem(const std::string& Name, const std::string& Parent, int32_t Index) {
  TProxyItem item;
  item.Name = Name;
  item.ParentName = Parent;
  item.Visible = true;
  item.Expand = Index % 3 == 0;
  item.MeshName = "Mesh" + std::to_string(Index % 40);
  // A turned, scaled and moved placement: numbers with all their digits, as real ones have.
  const float a = 0.1f * static_cast<float>(Index);
  const float s = 1.0f + 0.01f * static_cast<float>(Index % 17);
  item.Matrix = {{{s * std::cos(a), s * std::sin(a), 0, 0},
                  {-s * std::sin(a), s * std::cos(a), 0, 0},
                  {0, 0, s, 0},
                  {0.37f * static_cast<float>(Index), -1.5f, 2.25f, 1}}};
  item.SplineMeshCount = 1;
  item.SplineIndent = {1, 0, 0};
  if (Index % 50 == 0) {
    item.ProxyType = ptSpline;
    item.SplineMeshCount = 3;
    item.SplineNodes.resize(8);
    for (std::size_t k = 0; k < 8; ++k) {
      item.SplineNodes[k].Position = TAffineVector{0.3f * static_cast<float>(k), 1.7f, -0.1f};
      item.SplineNodes[k].Scale1 = 1;
      item.SplineNodes[k].Scale2 = 1;
    }
  }
  return item;
}

TProxyList BenchList() {
  TProxyList list;
  list.Items.reserve(10000);
  int32_t n = 0;
  for (int32_t t = 0; t < 100; ++t) {
    const std::string top = "Frame" + std::to_string(t);
    list.Items.push_back(BenchItem(top, "", n++));
    for (int32_t c = 0; c < 9; ++c) {
      const std::string child = top + "_Door" + std::to_string(c);
      list.Items.push_back(BenchItem(child, top, n++));
      for (int32_t g = 0; g < 10; ++g) {
        list.Items.push_back(BenchItem(child + "_Bolt" + std::to_string(g), child, n++));
      }
    }
  }
  return list;
}

void BM_BuildTree(benchmark::State& State) {
  const TProxyList list = BenchList();
  for (auto _ : State) benchmark::DoNotOptimize(BuildProxyTree(list));
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

// Parents after their children: the order a list from another program may have.
void BM_RebuildInTreeOrder(benchmark::State& State) {
  TProxyList reversed = BenchList();
  std::reverse(reversed.Items.begin(), reversed.Items.end());
  for (auto _ : State) {
    State.PauseTiming();
    TProxyList list = reversed;
    State.ResumeTiming();
    RebuildProxyListInTreeOrder(list);
    benchmark::DoNotOptimize(list.Items.data());
  }
}
BENCHMARK(BM_RebuildInTreeOrder)->Unit(benchmark::kMillisecond);

void BM_CopyWholeTree(benchmark::State& State) {
  const TProxyList list = BenchList();
  std::size_t bytes = 0;
  for (auto _ : State) {
    const std::string text = ProxyTreeToText(list, -1);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  State.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CopyWholeTree)->Unit(benchmark::kMillisecond);

// The paste command's work: read, rename, attach, append, rebuild in tree order.
void BM_PasteWholeTree(benchmark::State& State) {
  const TProxyList source = BenchList();
  const std::string text = ProxyTreeToText(source, -1);
  const bool intoItself = State.range(0) != 0;
  for (auto _ : State) {
    State.PauseTiming();
    TProxyList list = intoItself ? source : TProxyList{};
    State.ResumeTiming();
    if (!ProxyTreeFromText(list, -1, text).Ok) State.SkipWithError("paste refused");
    RebuildProxyListInTreeOrder(list);
    benchmark::DoNotOptimize(list.Items.data());
  }
}
BENCHMARK(BM_PasteWholeTree)->ArgName("into_itself")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The level-of-detail impostor's packing (six snapshots of a quality into one texture image),
// the text primitive (a line of text through glyph outlines, the tessellator and the mesh
// steps) and the cut of a large face group by a sphere, each at several sizes so that the
// growth shows whether they stay linear.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <cmath>
#include <string>

#include "engine/vector_geometry.h"
#include "model/editor_host.h"
#include "model/model_records.h"
#include "primitives/lod_impostor.h"
#include "primitives/primitive_cut.h"
#include "primitives/vexmo_elements.h"
#include "text_outline/text_outline.h"

namespace {

void BM_PackImpostor(benchmark::State& State) {
  const int32_t Side = static_cast<int32_t>(State.range(0));
  const auto Cameras = ImpostorCameras({-3, -3, -1}, {3, 3, 1});
  std::array<std::array<int32_t, 2>, 6> Sizes;
  Sizes.fill({Side, Side});
  std::array<QImage, 6> Shots;
  for (size_t k = 0; k < 6; ++k) {
    Shots[k] = QImage(Side, Side, QImage::Format_RGB32);
    Shots[k].fill(QColor::fromHsv(static_cast<int>(k) * 60, 200, 200));
  }
  for (auto _ : State) {
    const TImpostorLayout L = PackImpostor(Cameras, Sizes, true);
    QImage Image = ComposeImpostorImage(L, Shots, Qt::gray, true);
    benchmark::DoNotOptimize(Image.constBits());
  }
}
BENCHMARK(BM_PackImpostor)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

std::string Line(int64_t Length) {
  const std::string Pattern = "The quick brown fox jumps over the lazy dog 0123456789. ";
  std::string Text;
  while (Text.size() < static_cast<size_t>(Length)) Text += Pattern;
  Text.resize(static_cast<size_t>(Length));
  return Text;
}

// Qt's part: the outlines of the line, flattened.
void BM_QtGlyphOutlines(benchmark::State& State) {
  const QString Text = QString::fromStdString(Line(State.range(0)));
  QFont Font("DejaVu Sans");
  Font.setPixelSize(100);
  for (auto _ : State) {
    QPainterPath Path;
    Path.addText(0, 0, Font, Text);
    benchmark::DoNotOptimize(Path.toSubpathPolygons().size());
  }
}
BENCHMARK(BM_QtGlyphOutlines)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The glyphs and their triangles alone.
void BM_TextOutline(benchmark::State& State) {
  const QString Text = QString::fromStdString(Line(State.range(0)));
  const QFont Font("DejaVu Sans");
  for (auto _ : State) benchmark::DoNotOptimize(TextOutlineTriangles(Text, Font, 1).Indices.data());
}
BENCHMARK(BM_TextOutline)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_SpaceText(benchmark::State& State) {
  const std::string Text = Line(State.range(0));
  const QFont Font("DejaVu Sans");
  TVexmoElements E;
  E.RecordUndo = false;
  size_t Triangles = 0;
  for (auto _ : State) {
    TMeshA Mesh;
    Mesh.FaceG.resize(1);
    E.SetTarget(Mesh, 0);
    BuildSpaceText(E, Text, 2, Font);
    Triangles = Mesh.FaceG[0].FgTrig.size();
  }
  State.counters["triangles"] = static_cast<double>(Triangles);
}
BENCHMARK(BM_SpaceText)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// A flat grid of about Triangles triangles over -5..5 in the plane z = Z.
TMeshA FlatGrid(int64_t Triangles, float Z = 0.01f) {
  const int32_t Cells = static_cast<int32_t>(std::sqrt(static_cast<double>(Triangles) / 2));
  TMeshA Grid;
  Grid.FaceG.resize(1);
  for (int32_t j = 0; j <= Cells; ++j)
    for (int32_t i = 0; i <= Cells; ++i) {
      TPointA P;
      P.SetPosition({-5 + 10.0f * i / Cells, -5 + 10.0f * j / Cells, Z});
      Grid.Points.push_back(P);
    }
  const auto At = [&](int32_t i, int32_t j) { return j * (Cells + 1) + i; };
  for (int32_t j = 0; j < Cells; ++j)
    for (int32_t i = 0; i < Cells; ++i) {
      TTrigA a, b;
      a.P0 = At(i, j), a.P1 = At(i + 1, j), a.P2 = At(i + 1, j + 1);
      b.P0 = At(i, j), b.P1 = At(i + 1, j + 1), b.P2 = At(i, j + 1);
      Grid.FaceG[0].FgTrig.push_back(a);
      Grid.FaceG[0].FgTrig.push_back(b);
    }
  return Grid;
}

// A sphere of about 1,000 triangles and diameter 1.
TMeshA CutterSphere() {
  TVexmoElements E;
  E.RecordUndo = false;
  TMeshA Sphere;
  Sphere.FaceG.resize(1);
  TPrimParams Params = PrimitiveDefaultParams(static_cast<int32_t>(TPrimType::Sphere));
  Params.Ints[0] = 32;
  Params.Ints[1] = 16;
  E.BuildPrimitive(static_cast<int32_t>(TPrimType::Sphere), Sphere, 0, Params, false, false);
  return Sphere;
}

// Times the cut of a fresh copy of Grid by Cutter at each iteration; the last cut's result.
TPrimCutResult TimeCuts(benchmark::State& State, const TMeshA& Grid, const TMeshA& Cutter,
                        const TPrimCutSettings& S) {
  TEditorHost& Host = NullEditorHost();
  TPrimCutResult R;
  for (auto _ : State) {
    State.PauseTiming();
    TMeshA Mesh = Grid;
    State.ResumeTiming();
    R = CutFaceGroupWithPrimitive(Mesh, 0, Cutter, S, Host, nullptr);
    benchmark::DoNotOptimize(Mesh.Points.data());
  }
  return R;
}

// A flat grid of Triangles triangles over -5..5 cut by a sphere of about 1,000 triangles and
// radius 2 standing on it; "don't cut", so every crossed triangle is replaced by its pieces.
void BM_CutGridWithSphere(benchmark::State& State) {
  const TMeshA Grid = FlatGrid(State.range(0));
  const TMeshA Sphere = CutterSphere();
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  S.Placement.Scale = {4, 4, 4};
  const TPrimCutResult R = TimeCuts(State, Grid, Sphere, S);
  State.counters["triangles"] = static_cast<double>(Grid.FaceG[0].FgTrig.size());
  State.counters["cutter"] = static_cast<double>(Sphere.FaceG[0].FgTrig.size());
  State.counters["added"] = R.AddedTriangles;
}
BENCHMARK(BM_CutGridWithSphere)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

// The same grid in the plane of the sphere's equator, "cut in": the sphere's triangles meet the
// grid along the equator's edges without crossing it, and each piece they bound is told inside or
// outside by a ray from its middle.
void BM_CutGridInTheSpheresEquatorPlane(benchmark::State& State) {
  const TMeshA Grid = FlatGrid(State.range(0), 0);
  const TMeshA Sphere = CutterSphere();
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::CutIn;
  S.Placement.Scale = {4, 4, 4};
  S.GrowthLimit = 100'000'000;
  const TPrimCutResult R = TimeCuts(State, Grid, Sphere, S);
  State.counters["triangles"] = static_cast<double>(Grid.FaceG[0].FgTrig.size());
  State.counters["added"] = R.AddedTriangles;
}
BENCHMARK(BM_CutGridInTheSpheresEquatorPlane)
    ->Arg(50'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

// The grid of 100,000 triangles cut by a row of Arg spheres of diameter 0.5, 0.6 apart along
// X: the triangles cut grow with the spheres, and the time should grow with them, not with the
// grid. No growth limit, so that every crossing is cut.
void BM_CutGridByRowOfSpheres(benchmark::State& State) {
  const TMeshA Grid = FlatGrid(100'000);
  const TMeshA Sphere = CutterSphere();
  TMeshA Row;
  Row.FaceG.resize(1);
  for (int64_t k = 0; k < State.range(0); ++k) {
    const int32_t First = static_cast<int32_t>(Row.Points.size());
    for (TPointA P : Sphere.Points) {
      P.SetPosition(VectorAdd(VectorScale(P.Position(), 0.5f),
                              {-4.5f + 0.6f * static_cast<float>(k), 0.1f, 0}));
      Row.Points.push_back(P);
    }
    for (TTrigA T : Sphere.FaceG[0].FgTrig) {
      T.P0 = T.P0 + First;
      T.P1 = T.P1 + First;
      T.P2 = T.P2 + First;
      Row.FaceG[0].FgTrig.push_back(T);
    }
  }
  TPrimCutSettings S;
  S.Mode = TPrimCutMode::DontCut;
  S.GrowthLimit = 100'000'000;
  const TPrimCutResult R = TimeCuts(State, Grid, Row, S);
  // Every cut makes two points (or shares one): about two points per triangle cut.
  State.counters["points added"] = R.AddedPoints;
  State.counters["triangles added"] = R.AddedTriangles;
}
BENCHMARK(BM_CutGridByRowOfSpheres)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Glyph outlines need the font database of a GUI application; no display is used.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

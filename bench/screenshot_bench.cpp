// A 600-dpi render (scale 6.25) of a 1024 x 768 viewport showing a million lit, textured
// triangles, drawn in tiles into one 24-bit picture: the time of a render and the memory it
// takes above what the scene already held (the picture is 6400 x 4800 x 3 bytes, about 88 MiB).
// Needs a display (Xvfb will do); without one it says so and ends.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/light_source.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_viewer.h"

namespace {

// A wavy sheet of 1000 x 500 quads (1,000,000 triangles) with normals and texture coordinates.
void MakeSheet(TGLSceneFreeForm& Form) {
  const int W = 1000, H = 500;
  TMeshObject* O = Form.MeshObjects.Add();
  O->Mode = momFaceGroups;
  O->Vertices.SetCapacity((W + 1) * (H + 1));
  for (int J = 0; J <= H; ++J) {
    for (int I = 0; I <= W; ++I) {
      const float X = static_cast<float>(I) / W * 20 - 10, Z = static_cast<float>(J) / H * 10 - 5;
      O->Vertices.Add({X, std::sin(X * 2) * std::cos(Z * 3) * 0.3f, Z});
      O->Normals.Add({0, 1, 0});
      O->TexCoords.Add({static_cast<float>(I) / W, static_cast<float>(J) / H, 0});
    }
  }
  auto* G = O->FaceGroups.Add<TFGVertexNormalTexIndexListLigthMaps>();
  G->MaterialName = "sheet";
  G->VertexIndices.SetCapacity(W * H * 6);
  for (int J = 0; J < H; ++J) {
    for (int I = 0; I < W; ++I) {
      const int A = J * (W + 1) + I, B = A + 1, C = A + W + 1, D = C + 1;
      for (int K : {A, C, B, B, C, D}) G->VertexIndices.Add(K);
    }
  }
  Form.StructureChanged();
}

// A field of /proc/self/status in KiB (VmRSS, VmHWM); 0 when it cannot be read.
double StatusKiB(const std::string& Field) {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.rfind(Field + ":", 0) == 0) return std::atof(Line.c_str() + Field.size() + 1);
  }
  return 0;
}

// Starts the peak resident size afresh from the current one (Linux).
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Render600DpiMillionTriangles(benchmark::State& State) {
  TGLScene Scene;
  TGLMaterialLibrary Library;
  QImage Checker(256, 256, QImage::Format_RGB888);
  for (int Y = 0; Y < 256; ++Y)
    for (int X = 0; X < 256; ++X)
      Checker.setPixel(X, Y, ((X / 32 + Y / 32) & 1) ? qRgb(220, 60, 40) : qRgb(240, 240, 240));
  Library.AddTextureMaterial("sheet", Checker);
  auto* Light = Scene.Objects().AddNewChild<TGLLightSource>();
  Light->SetPosition(10, 30, 20);
  Light->LightStyle = TLightStyle::lsOmni;
  auto* Form = Scene.Objects().AddNewChild<TGLSceneFreeForm>();
  Form->MaterialLibrary = &Library;
  MakeSheet(*Form);
  auto* Target = Scene.Objects().AddNewChild<TGLDummyCube>();
  auto* Camera = Scene.Objects().AddNewChild<TGLCamera>();
  Camera->SetPosition(0, 12, 14);
  Camera->SetTargetObject(Target);
  Camera->DepthOfView = 1000;
  // The viewport's buffer: only its size, settings and camera take part in the render.
  TGLSceneBuffer Viewport;
  Viewport.Camera = Camera;
  Viewport.SetSize(1024, 768);
  if (Viewport.RenderToImage(0.25f).isNull()) {
    State.SkipWithError("no off-screen GL context");
    return;
  }
  double PeakMiB = 0;
  int W = 0, H = 0;
  for (auto _ : State) {
    const double Before = StatusKiB("VmRSS");
    ResetPeak();
    const QImage Picture = Viewport.RenderToImage(6.25f);
    PeakMiB = std::max(PeakMiB, (StatusKiB("VmHWM") - Before) / 1024);
    W = Picture.width();
    H = Picture.height();
    benchmark::DoNotOptimize(Picture.constBits());
  }
  State.counters["width"] = W;
  State.counters["height"] = H;
  State.counters["picture_MiB"] = static_cast<double>(W) * H * 3 / 1048576;
  State.counters["peak_MiB_added"] = PeakMiB;
}
BENCHMARK(BM_Render600DpiMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::puts("screenshot_bench: no display; run it under xvfb-run to measure the render.");
    return 0;
  }
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

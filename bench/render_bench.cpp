// Frame time of one viewport drawing a million textured, lit triangles from vertex buffers,
// in an off-screen viewer (the picture is read back each frame). Needs a display (Xvfb will
// do); without one it says so and ends.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/render/camera.h"
#include "engine/render/light_source.h"
#include "engine/render/lines_points.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_viewer.h"
#include "meshedit/display_copies.h"
#include "model/display_mesh_builder.h"
#include "model/model_records.h"

namespace {

// A wavy sheet of 1000 x 500 quads (1,000,000 triangles) with normals and texture coordinates,
// in one indexed face group.
void MakeSheet(TGLSceneFreeForm& Form) {
  const int W = 1000, H = 500;
  TMeshObject* O = Form.MeshObjects.Add();
  O->Mode = momFaceGroups;
  O->Vertices.SetCapacity((W + 1) * (H + 1));
  for (int J = 0; J <= H; ++J) {
    for (int I = 0; I <= W; ++I) {
      const float X = static_cast<float>(I) / W * 20 - 10, Z = static_cast<float>(J) / H * 10 - 5;
      const float Y = std::sin(X * 2) * std::cos(Z * 3) * 0.3f;
      O->Vertices.Add({X, Y, Z});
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

// Points a camera from Eye at Target, draws one frame (which builds and uploads the buffers)
// and then times frames, each after Turn (nothing when empty). Counts the holder's uploads.
void TimeFrames(benchmark::State& State, TGLScene& Scene, const TGLSceneFreeForm& Form,
                const TAffineVector& Eye, const TAffineVector& Aim, bool Turn, double Triangles) {
  auto* Target = Scene.Objects().AddNewChild<TGLDummyCube>();
  Target->SetPosition(Aim[0], Aim[1], Aim[2]);
  auto* Camera = Scene.Objects().AddNewChild<TGLCamera>();
  Camera->SetPosition(Eye[0], Eye[1], Eye[2]);
  Camera->SetTargetObject(Target);
  Camera->DepthOfView = 1000;
  TGLMemoryViewer Viewer(1024, 768);
  if (!Viewer.Valid()) {
    State.SkipWithError("no off-screen GL context");
    return;
  }
  Viewer.Buffer.Camera = Camera;
  Viewer.Render();
  for (auto _ : State) {
    if (Turn) Camera->MoveAroundTarget(0.5f, 1.0f);
    const QImage Picture = Viewer.Render();
    benchmark::DoNotOptimize(Picture.constBits());
  }
  State.counters["triangles"] = Triangles;
  State.counters["uploads"] = static_cast<double>(Form.UploadCount());
}

void BM_RenderMillionTriangles(benchmark::State& State) {
  TGLScene Scene;
  TGLMaterialLibrary Library;
  QImage Checker(256, 256, QImage::Format_RGB888);
  for (int Y = 0; Y < 256; ++Y) {
    for (int X = 0; X < 256; ++X) {
      Checker.setPixel(X, Y, ((X / 32 + Y / 32) & 1) ? qRgb(220, 60, 40) : qRgb(240, 240, 240));
    }
  }
  Library.AddTextureMaterial("sheet", Checker);
  auto* Light = Scene.Objects().AddNewChild<TGLLightSource>();
  Light->SetPosition(10, 30, 20);
  Light->LightStyle = TLightStyle::lsOmni;
  auto* Form = Scene.Objects().AddNewChild<TGLSceneFreeForm>();
  Form->MaterialLibrary = &Library;
  MakeSheet(*Form);
  TimeFrames(State, Scene, *Form, {0, 12, 14}, {0, 0, 0}, false, 1000000);
}
BENCHMARK(BM_RenderMillionTriangles)->Unit(benchmark::kMillisecond)->MinTime(3);

// The generated 1M grid as the editor holds it (1000 x 500 quads, 501,501 points, flat, no
// texture coordinates, smoothing group 1), every triangle selected as the OBJ reader leaves it.
TMeshA GridModelMesh() {
  const int W = 1000, H = 500;
  TMeshA Mesh;
  Mesh.Visible = true;
  Mesh.Points.resize(static_cast<size_t>(W + 1) * (H + 1));
  for (int J = 0; J <= H; ++J) {
    for (int I = 0; I <= W; ++I) {
      TPointA& P = Mesh.Points[static_cast<size_t>(J * (W + 1) + I)];
      P.X = I * 0.01f;
      P.Z = J * 0.01f;
    }
  }
  Mesh.FaceG.resize(1);
  TFaceA& Face = Mesh.FaceG[0];
  Face.Material = "material1";
  Face.Visible = true;
  Face.FgTrig.reserve(static_cast<size_t>(W) * H * 2);
  for (int J = 0; J < H; ++J) {
    for (int I = 0; I < W; ++I) {
      const int32_t A = J * (W + 1) + I, B = A + 1, C = A + W + 1, D = C + 1;
      for (const auto& T : {std::array<int32_t, 3>{A, C, B}, std::array<int32_t, 3>{B, C, D}}) {
        TTrigA Trig;
        Trig.P0 = T[0];
        Trig.P1 = T[1];
        Trig.P2 = T[2];
        Trig.SmoothGroups = 1;
        Trig.Selected = 1;
        Face.FgTrig.push_back(Trig);
      }
    }
  }
  return Mesh;
}

// The editor's own road for the grid: the model mesh built into a display copy as the main
// window builds it, drawn with an untextured library material, the camera turning a little
// before each frame as in an orbit. With the selection overlay (argument 1) the frame also
// draws what the main window draws over a selected model: a size-5 marker per point (red, as
// selected points are) and width-2 lines on the sides of the selected triangles (each side
// two neighbours share drawn once), from their vertex buffers. The viewport's frames are
// compared with this.
void BM_RenderGridDisplayCopy(benchmark::State& State) {
  TMeshA Mesh = GridModelMesh();
  TGLScene Scene;
  TGLMaterialLibrary Library;
  Library.Add("material1");
  auto* Light = Scene.Objects().AddNewChild<TGLLightSource>();
  Light->SetPosition(10, 30, 20);
  Light->LightStyle = TLightStyle::lsOmni;
  auto* Form = Scene.Objects().AddNewChild<TGLSceneFreeForm>();
  Form->MaterialLibrary = &Library;
  BuildRenderMesh(Mesh, *Form, -1, {}, false, false, -1, -1, 0);
  Form->StructureChanged();
  if (State.range(0) != 0) {
    auto* Lines = Scene.Objects().AddNewChild<TGLIndexedLines>();
    Lines->LineWidth = 2;
    ModelPointPositions(Mesh, Lines->Positions);
    SelectedTriangleEdges(Mesh, 0, Lines->Indices);
    Lines->StructureChanged();
    auto* Markers = Scene.Objects().AddNewChild<TGLPoints>();
    Markers->Size = 5;
    for (const TPointA& P : Mesh.Points) {
      Markers->Positions.Add(P.Position());
      Markers->Colors.Add(TVector{1, 0, 0, 1});
    }
    Markers->StructureChanged();
    State.counters["points"] = static_cast<double>(Mesh.Points.size());
    State.counters["lines"] = static_cast<double>(Lines->Indices.size() / 2);
  }
  TimeFrames(State, Scene, *Form, {5, 6, 9}, {5, 0, 2.5f}, true,
             static_cast<double>(Mesh.FaceG[0].FgTrig.size()));
}
BENCHMARK(BM_RenderGridDisplayCopy)
    ->ArgName("selection")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::puts("render_bench: no display; run it under xvfb-run to measure the frame time.");
    return 0;
  }
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

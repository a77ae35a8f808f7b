// The primitive page on a sphere of about 1,000,000 triangles: the preview (a build into the
// scratch mesh and its display mesh, as the preview timer does) and "Create" (the build, the
// undo point of a model that already holds a mesh of 1,000,000 triangles, and the copy into
// it through the command runner, as the button does).

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base_mesh.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/display_mesh_builder.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "primitives/primitive_create.h"
#include "primitives/vexmo_elements.h"

namespace {

// Slices and stacks of about a million triangles (two per slice and stack).
TPrimParams MillionSphere() {
  TPrimParams P = PrimitiveDefaultParams(static_cast<int32_t>(TPrimType::Sphere));
  P.Ints[0] = 1000;
  P.Ints[1] = 500;
  return P;
}

void BM_PreviewSphere(benchmark::State& State) {
  TVexmoElements E;
  E.RecordUndo = false;
  TMeshA Scratch;
  TGLBaseMesh Display;
  const TPrimParams P = MillionSphere();
  size_t Built = 0;
  for (auto _ : State) {
    ClearPrimScratchMesh(Scratch);
    if (!E.BuildPrimitive(static_cast<int32_t>(TPrimType::Sphere), Scratch, 0, P, true, true))
      State.SkipWithError(E.LastError.c_str());
    Scratch.FaceG[0].Visible = true;
    Display.MeshObjects.Clear();
    BuildRenderMesh(Scratch, Display, -1, {}, false, false, -1, -1, 0);
    Built = Scratch.FaceG[0].FgTrig.size();
  }
  State.counters["triangles"] = static_cast<double>(Built);
}
BENCHMARK(BM_PreviewSphere)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_CreateSphereIntoBigMesh(benchmark::State& State) {
  TDocument Doc;
  TEditorHost& Host = NullEditorHost();
  TMsEdit Ed{Doc, Host};
  TCommandRunner Runner{Doc, Host};
  TVexmoElements E;
  E.Undo = &Doc.Undo;
  E.Host = &Host;
  TMeshA Scratch;
  // The model: one mesh with a face group of a million triangles.
  TMeshA Big;
  Big.Name = "Mesh1";
  Big.FaceG.resize(1);
  E.RecordUndo = false;
  E.BuildPrimitive(static_cast<int32_t>(TPrimType::Sphere), Big, 0, MillionSphere(), false, true);
  E.RecordUndo = true;
  TPrimCreateRequest R;
  R.Type = static_cast<int32_t>(TPrimType::Sphere);
  R.Params = MillionSphere();
  R.Placement.Position = {3, 0, 0};
  size_t Triangles = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Doc.MeshA1 = {Big};
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Doc.Undo.ClearUndoHistory();
    State.ResumeTiming();
    bool Ok = false;
    Runner.Run([&] { Ok = CreateBuiltinPrimitive(R, Ed, E, Scratch); });
    if (!Ok) State.SkipWithError("create refused");
    Triangles = 0;
    for (const TFaceA& G : Doc.MeshA1[0].FaceG) Triangles += G.FgTrig.size();
  }
  State.counters["triangles after"] = static_cast<double>(Triangles);
}
BENCHMARK(BM_CreateSphereIntoBigMesh)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

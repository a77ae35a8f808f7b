// The physics preview's description and joint lines for large descriptions: bodies of every
// shape, each with geoms of every shape, joints between neighbouring bodies. Target: 10,000
// bodies and geoms within 50 ms; time grows linearly with the count.
#include <benchmark/benchmark.h>

#include "skeleton/phys_edit.h"

namespace {

// Records in all, a fifth of them bodies, each followed by four geoms; one joint per body.
TPhysicsDescription MakeDescription(int64_t Records) {
  TPhysicsDescription P;
  uint32_t Last = NoBody;
  for (int64_t i = 0; i < Records; ++i) {
    TVXMPhysBodGe R;
    R.Name = "R" + std::to_string(i);
    R.Size = {1, 2, 3};
    R.Position = {static_cast<float>(i), 0, 0};
    R.Rotation = {{0.1f, 0.2f, 0.3f}, 0.9f};
    if (i % 5 == 0) {
      R.IsBody = true;
      R.Shape = static_cast<uint8_t>(1 + (i / 5) % 4);
      R.Axis = static_cast<int32_t>(i % 3);
      const uint32_t Id = P.Bodies.Add(R);
      if (Last != NoBody) {
        TPhysJointRec J;
        J.JointType = static_cast<uint8_t>(1 + (i / 5) % 7);
        J.Body1 = Last;
        J.Body2 = Id;
        J.Axis1 = {{1, 0, 0}, 0};
        J.Axis2 = {{0, 1, 0}, 0};
        P.Joints.Add(J);
      }
      Last = Id;
    } else {
      R.Shape = static_cast<uint8_t>(1 + i % 9);
      R.Parent = Last;
      P.Bodies.Add(R);
    }
  }
  return P;
}

void BM_PhysicsPreviewDescription(benchmark::State& State) {
  const TPhysicsDescription P = MakeDescription(State.range(0));
  for (auto _ : State) {
    TPhysicsPreview Preview = BuildPhysicsPreview(P.Bodies, false, true);
    benchmark::DoNotOptimize(Preview.data());
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_PhysicsPreviewDescription)
    ->RangeMultiplier(4)
    ->Range(625, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_PhysicsJointLines(benchmark::State& State) {
  const TPhysicsDescription P = MakeDescription(State.range(0));
  for (auto _ : State) {
    auto Lines = BuildJointLines(P.Joints, P.Bodies);
    benchmark::DoNotOptimize(Lines.data());
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_PhysicsJointLines)
    ->RangeMultiplier(4)
    ->Range(625, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

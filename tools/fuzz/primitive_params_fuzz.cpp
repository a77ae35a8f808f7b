// Feeds arbitrary parameter blocks to the primitive generator, as presets and scripts may hand
// it: byte 0 the type, then twelve integers, twelve floats and twelve check bytes. Integers are
// taken as they come; floats mostly within +-1000 (a byte of 0xFF before one takes its raw bits,
// so that NaN, infinities and extremes are tried too). A build is made only when the
// generator's own estimate stays small, otherwise the refusal is checked. Every triangle must
// name existing points and texture points, and the points of finite parameters within +-1000
// must be finite. Any crash, hang or sanitizer report is a fault.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "primitives/vexmo_elements.h"

namespace {

struct TBytes {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w |= uint32_t{Byte()} << (8 * k);
    return w;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes In{data, size};
  const int32_t Type = static_cast<int8_t>(In.Byte());
  TPrimParams P;
  bool Wild = false;
  for (int32_t& i : P.Ints) i = static_cast<int32_t>(In.Word());
  for (float& f : P.Floats) {
    if (In.Byte() == 0xFF) {
      const uint32_t Bits = In.Word();
      std::memcpy(&f, &Bits, sizeof f);
      Wild = true;
    } else {
      f = static_cast<float>(static_cast<int16_t>(In.Word() & 0xFFFF)) / 32.0f;
    }
  }
  for (bool& c : P.Checks) c = (In.Byte() & 1) != 0;

  TMeshA Mesh;
  Mesh.FaceG.resize(1);
  TVexmoElements E;
  TPrimCounts Counts;
  if (!EstimatePrimitiveCounts(Type, P, Counts)) {
    if (E.BuildPrimitive(Type, Mesh, 0, P, true, true)) std::abort();
    return 0;
  }
  if (Counts.Triangles > 200'000 || Counts.Points > 200'000) {
    // Too slow to build for every input: only the refusal above the limit is checked.
    if (Counts.Triangles > MaxPrimitiveTriangles &&
        (E.BuildPrimitive(Type, Mesh, 0, P, true, true) || !Mesh.Points.empty()))
      std::abort();
    return 0;
  }
  const bool Built = E.BuildPrimitive(Type, Mesh, 0, P, true, (Type & 1) != 0);
  if (!Built) {
    if (!Wild || !Mesh.Points.empty() || !Mesh.FaceG[0].FgTrig.empty()) std::abort();
    return 0;
  }
  if (static_cast<double>(Mesh.Points.size()) > Counts.Points ||
      static_cast<double>(Mesh.FaceG[0].FgTrig.size()) > Counts.Triangles)
    std::abort();
  const size_t Points = Mesh.Points.size(), Tex = Mesh.Textr1[0].size();
  for (const TTrigA& t : Mesh.FaceG[0].FgTrig)
    for (int k = 0; k < 3; ++k) {
      const int32_t Tx = t.TexInd[0][k];
      if (t.Corner(k) < 0 || static_cast<size_t>(t.Corner(k)) >= Points || Tx < 0 ||
          static_cast<size_t>(Tx) >= Tex)
        std::abort();
    }
  if (!Wild)
    for (const TPointA& p : Mesh.Points)
      if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) std::abort();
  return 0;
}

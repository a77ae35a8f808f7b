// Feeds arbitrary text as a Quake III player animation configuration to the animations of a
// 64-frame actor, for a lower body, upper body (the part picked from the first byte) and head
// file. Any crash, hang, sanitizer report or allocation beyond the limits of the run
// (tools/fuzz.sh) is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "formats/q3_player_import.h"
#include "model/editor_host.h"

namespace {

class TPickingHost : public TEditorHost {
 public:
  int32_t Pick = 0;
  bool InputQueryComboIndex(const std::string&, const std::string&, const std::string&,
                            int32_t& Index) override {
    Index = Pick;
    return Pick >= 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLActor actor;
  auto* mesh = actor.MeshObjects.Add<TMorphableMeshObject>();
  for (int32_t f = 0; f < 64; ++f) mesh->MorphTargets.Add("frame" + std::to_string(f));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TPickingHost host;
  host.Pick = size > 0 ? static_cast<int32_t>(data[0] % 5) - 1 : 0;
  for (const char* file : {"/players/x/lower.md3", "upper.md3", "head.md3"}) {
    int32_t choice = 0;
    LoadQ3AnimationCfgText(actor.Animations, file, text, 64, host, choice);
    for (const auto& a : actor.Animations)
      if (a->StartFrame() < 0 || a->EndFrame() > 63 || a->StartFrame() > a->EndFrame())
        __builtin_trap();
  }
  return 0;
}

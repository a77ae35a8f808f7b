// Compiles any text as a primitive script and runs its entry procedures under a small step
// budget and memory cap. The scripts folder does not exist, so no file is read or written, and
// without a window every dialog is cancelled.

#include <cstddef>
#include <cstdint>
#include <string>

#include "primitives/script_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TMeshA scratch;
  TDWSPrim bridge(nullptr);
  bridge.ScriptsFolder = "/nonexistent-vexmo3d-fuzz/scripts/primitive/";
  bridge.ScratchMesh = &scratch;
  bridge.Limits.MaxSteps = 200'000;
  bridge.Limits.MaxMemory = 32 << 20;
  bridge.Limits.MaxCallDepth = 200;
  bridge.Limits.MaxSourceSize = 1 << 20;
  std::string message;
  if (!bridge.CompileScript(std::string(reinterpret_cast<const char*>(data), size), &message))
    return 0;
  for (const char* entry : {"VXMPCreateControls", "VXMPCreatePrimitive", "Main"}) {
    message.clear();
    bridge.CallScriptProcedure(entry, &message, true, true);
  }
  return 0;
}

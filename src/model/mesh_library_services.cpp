/*
 * Holds the shared hooks record of the mesh library and turns its update requests into flags.
 */
#include "model/mesh_library_services.h"

TMeshLibraryHooks MeshLibraryHooks;

namespace {

void SetFlag(bool* Flag, bool Value) {
  // A false request leaves an update already pending.
  if (Flag && Value) *Flag = true;
}

}  // namespace

void TMeshLibraryHooks::MarkDirty(bool Rebuild, bool Points, bool Triangles) const {
  SetFlag(NeedRebuildCurrent, Rebuild);
  SetFlag(NeedRepaintPointList, Points);
  SetFlag(NeedRepaintTriangleList, Triangles);
  SetFlag(NeedRedrawTexPoints,
          (Rebuild || Points || Triangles) && TextureViewShown && *TextureViewShown);
}

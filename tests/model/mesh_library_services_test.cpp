/*
 * Checks that the mesh library's hooks may stay uninstalled and that a dirty mark raises only the
 * flags its arguments select.
 */
#include "model/mesh_library_services.h"

#include <gtest/gtest.h>

namespace {

TEST(MeshLibraryHooks, MarkDirtySetsOnlyInstalledFlags) {
  TMeshLibraryHooks hooks;
  hooks.MarkDirty(true, true, true);  // nothing installed: nothing happens
  hooks.ShowStatus("ignored");

  bool rebuild = false, points = false, triangles = false, tex = false, texView = false;
  hooks.NeedRebuildCurrent = &rebuild;
  hooks.NeedRepaintPointList = &points;
  hooks.NeedRepaintTriangleList = &triangles;
  hooks.NeedRedrawTexPoints = &tex;
  hooks.TextureViewShown = &texView;
  hooks.MarkDirty(true, false, false);
  EXPECT_TRUE(rebuild);
  EXPECT_FALSE(points || triangles || tex);

  // With the texture view shown, the second argument alone must raise both the point list flag and
  // the texture flag.
  texView = true;
  hooks.MarkDirty(false, true, false);
  EXPECT_TRUE(points && tex);
  EXPECT_FALSE(triangles);

  std::string shown;
  hooks.StatusText = [&](const std::string& t) { shown = t; };
  hooks.ShowStatus("Done");
  EXPECT_EQ(shown, "Done");
}

}  // namespace

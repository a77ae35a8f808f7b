/*
 * Compares two morph lists field by field and names the collection or mesh in a failure. Sizes are
 * asserted before elements are indexed, so a list of the wrong length ends the helper instead of
 * being read past its end. Such an assert returns from the helper alone; the calling test goes on.
 */
#pragma once

// Comparison of morph data as a file stores it: the page's remembered selections and the
// bones' resolved parent indices are not part of it.

#include <gtest/gtest.h>

#include <cstring>

#include "model/model_records.h"
#include "model/model_records_ext.h"

inline void ExpectSameMorphCols(const TMorphCols& got, const TMorphCols& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t c = 0; c < want.size(); ++c) {
    SCOPED_TRACE("collection " + want[c].Name);
    const TMorphCol &g = got[c], &w = want[c];
    EXPECT_EQ(g.Name, w.Name);
    EXPECT_EQ(g.ColliderName, w.ColliderName);
    EXPECT_EQ(g.BonesCount, w.BonesCount);
    EXPECT_EQ(g.ParentName, w.ParentName);
    EXPECT_EQ(g.ParentBone, w.ParentBone);
    EXPECT_EQ(g.IsProxy, w.IsProxy);
    EXPECT_EQ(g.ProxyName, w.ProxyName);
    ASSERT_EQ(g.BonesNames.size(), w.BonesNames.size());
    for (std::size_t b = 0; b < w.BonesNames.size(); ++b) {
      EXPECT_EQ(g.BonesNames[b].Name, w.BonesNames[b].Name);
      EXPECT_EQ(g.BonesNames[b].ParentName, w.BonesNames[b].ParentName);
    }
    ASSERT_EQ(g.Anims.size(), w.Anims.size());
    for (std::size_t a = 0; a < w.Anims.size(); ++a) {
      const TMorphAnim &ga = g.Anims[a], &wa = w.Anims[a];
      EXPECT_EQ(ga.Name, wa.Name);
      EXPECT_EQ(ga.FramesCount, wa.FramesCount);
      EXPECT_EQ(int{ga.Mode}, int{wa.Mode});
      EXPECT_EQ(ga.Interval, wa.Interval);
      EXPECT_EQ(ga.Bones, wa.Bones);
      ASSERT_EQ(ga.Colliders.size(), wa.Colliders.size());
      // Colliders are compared as raw bytes, so 0 and -0 count as different. An empty vector may
      // have a null data(), which memcmp must not be given.
      if (!wa.Colliders.empty()) {
        EXPECT_EQ(std::memcmp(ga.Colliders.data(), wa.Colliders.data(),
                              wa.Colliders.size() * sizeof(TMorphColl)),
                  0);
      }
    }
  }
}

inline void ExpectSameVertexAnims(const TMeshAs& got, const TMeshAs& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("mesh " + want[i].Name);
    // Just the animation fields are compared; other mesh data may differ unnoticed.
    EXPECT_EQ(got[i].VertexAnim, want[i].VertexAnim);
    EXPECT_EQ(got[i].MorphName, want[i].MorphName);
    EXPECT_EQ(got[i].MAnims, want[i].MAnims);
  }
}

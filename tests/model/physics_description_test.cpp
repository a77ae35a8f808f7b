/*
 * Checks the physics description: a single list holds bodies and their geoms, geoms point to their
 * body by id, and mesh links are kept as lines of text. The tests separate three ways to name a
 * body (id, list index and number among the bodies) and follow the links through renamed, removed
 * and file-indexed meshes.
 */
#include "model/physics_description.h"

#include <gtest/gtest.h>

namespace {

TVXMPhysBodGe Body(const std::string& name) {
  TVXMPhysBodGe r;
  r.IsBody = true;
  r.Name = name;
  return r;
}

// The parent is a body's id, not its list index. IsBody keeps its default, which has to be false
// for the body numbers below.
TVXMPhysBodGe Geom(uint32_t parent, const std::string& links) {
  TVXMPhysBodGe r;
  r.Parent = parent;
  r.MeshLinks = links;
  return r;
}

TEST(PhysicsDescription, TextLinesTakeEveryLineBreak) {
  struct Case {
    const char* Text;
    std::vector<std::string> Lines;
  };
  // A break ends a line rather than separating two, so a trailing one adds no empty line, and
  // "\r\n" counts once.
  for (const Case& c : std::vector<Case>{{"", {}},
                                         {"a", {"a"}},
                                         {"a\r\n", {"a"}},
                                         {"a\r\n\r\nb", {"a", "", "b"}},
                                         {"\r\n", {""}},
                                         {"a\nb\rc\r\n", {"a", "b", "c"}}})
    EXPECT_EQ(TextLines(c.Text), c.Lines) << c.Text;
}

// Numbers follow the bodies alone; a deleted body's id finds nothing, also after new records
// were added, so a joint that named it has no body.
TEST(PhysicsDescription, BodyNumbersNamesAndStaleIds) {
  TBodyAList list;
  const uint32_t a = list.Add(Body("Body1"));
  list.Add(Geom(a, ""));
  const uint32_t b = list.Add(Body("body2"));
  list.Add(Geom(b, ""));
  list.Add(Geom(b, ""));
  // Body b has list index 2 but body number 1, because the geom between the bodies isn't counted.
  EXPECT_EQ(list.BodyIndexOf(b), 1);
  EXPECT_EQ(list.BodyIndexOf(list.GetItem(1).Id), -1);  // a geom is no body
  EXPECT_EQ(list.BodyByIndex(1), b);
  EXPECT_EQ(list.BodyByIndex(2), NoBody);
  EXPECT_EQ(list.BodyByIndex(-1), NoBody);
  EXPECT_EQ(list.CountGeoms(b), 2);
  EXPECT_EQ(list.IndexOfName("BODY2"), 2);
  // Names compare without case, so "body2" also takes Body2 and the first free number is 3.
  EXPECT_EQ(list.UniqueName("Body"), "Body3");
  EXPECT_EQ(list.BodyNamesText(), "Body1\r\nbody2\r\n");

  list.DeleteItem(0);
  list.Add(Body("Body4"));
  EXPECT_EQ(list.BodyIndexOf(a), -1);
  EXPECT_EQ(list.ById(a), nullptr);
  EXPECT_EQ(list.BodyIndexOf(b), 0);
}

TEST(PhysicsDescription, TablesOfShapesAndJointTypes) {
  EXPECT_EQ(ShapeFromIndex(9), 9);
  EXPECT_EQ(ShapeFromIndex(0), -1);
  EXPECT_EQ(ShapeFromIndex(10), -1);
  EXPECT_EQ(JointTypeFromIndex(7), 7);
  EXPECT_EQ(JointTypeFromIndex(8), -1);
  EXPECT_STREQ(JointTypeName(7), "UpVector");
  EXPECT_STREQ(JointTypeName(8), "");
  EXPECT_EQ(ShapeNamesText(true), "Box\r\nSphere\r\nCylinder\r\nCapsule\r\n");
  EXPECT_EQ(TextLines(ShapeNamesText(false)).back(), "Ray");
  EXPECT_EQ(TextLines(JointTypeNamesText()).size(), 7u);
}

TEST(PhysicsDescription, MeshLinksFollowTheMeshNames) {
  TPhysicsDescription p;
  const uint32_t b = p.Bodies.Add(Body("B"));
  p.Bodies.Add(Geom(b, "Hull\r\nwheel\r\nHULL\r\n"));
  p.MeshNames = "Hull\r\nWheel\r\n";

  RenameMeshLinks(p, "hull", "Deck");
  EXPECT_EQ(p.Bodies.GetItem(1).MeshLinks, "Deck\r\nwheel\r\nDeck\r\n");
  EXPECT_EQ(p.MeshNames, "Deck\r\nWheel\r\n");
  // Both Deck links go with their mesh; "wheel" matches "Wheel" and keeps its own spelling.
  SetPhysicsMeshNames(p, "Wheel\r\n");
  EXPECT_EQ(p.Bodies.GetItem(1).MeshLinks, "wheel\r\n");

  // Indexes from a file: out of range skipped; records before First keep their links.
  p.Bodies.GetItem(1).MeshIndexes = {0};
  TVXMPhysBodGe read = Geom(b, "");
  // With the names A and B, the indexes 1, 0, 1 give B, A, B: order and repeats stay, while -1 and
  // 7 drop out.
  read.MeshIndexes = {1, -1, 7, 0, 1};
  p.Bodies.Add(read);
  p.MeshNames = "A\r\nB\r\n";
  MeshLinkNamesFromIndexes(p, 2);
  EXPECT_EQ(p.Bodies.GetItem(1).MeshLinks, "wheel\r\n");
  EXPECT_EQ(p.Bodies.GetItem(2).MeshLinks, "B\r\nA\r\nB\r\n");
}

}  // namespace

/*
 * Checks the text form in which proxy items travel through the clipboard, in both directions:
 * ProxyTreeToText writes an item with its subtree, and ProxyTreeFromText parses such text and
 * appends the result to a list. The helpers build items, lists and raw text by hand, so the reader
 * can be fed input the writer would not produce. The tests move from exact written text through a
 * round trip to tables of odd input, size limits, and the renaming and attaching of pasted items.
 * Items refer to their parent by name, ignoring letter case, so tree checks compare names and not
 * indices.
 */
#include "meshedit/proxy_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/vector_geometry.h"

namespace {

TProxyItem Item(const std::string& name, const std::string& parent = "") {
  TProxyItem it;
  it.Name = name;
  it.ParentName = parent;
  it.Visible = true;
  it.Matrix = IdentityHmgMatrix;
  it.SplineMeshCount = 1;
  return it;
}

TProxyList List(std::vector<TProxyItem> items) {
  TProxyList l;
  l.Items = std::move(items);
  return l;
}

// Flattens a list to "Name<ParentName" strings, so one comparison covers order, renames and parent
// links; a top item ends in a bare "<".
std::vector<std::string> Names(const TProxyList& l) {
  std::vector<std::string> names;
  for (const auto& it : l.Items) names.push_back(it.Name + "<" + it.ParentName);
  return names;
}

// "ProxyItemsTree" and blocks of the given body lines, joined with LF.
std::string Text(const std::vector<std::vector<std::string>>& blocks,
                 const std::string& header = "ProxyItemsTree") {
  // Lines end in a bare LF here while the writer emits CRLF, so tests using this text also show
  // that the reader accepts LF alone.
  std::string t = header + "\n";
  for (const auto& body : blocks) {
    t += "begin\n";
    for (const auto& line : body) t += line + "\n";
    t += "end\n";
  }
  return t;
}

// An item with non-default values in its written fields, so a field lost on the way shows up.
// Mirror, Up and Bend stay within the reader's limits (3, 5 and 1), otherwise the round trip would
// come back changed.
TProxyItem SplineDoor() {
  TProxyItem door = Item("Door");
  door.MeshName = "Box";
  door.Mirror = 2;
  door.Matrix[3] = {1.5f, -2, 0.25f, 1};
  door.ProxyType = ptSpline;
  door.SplineMeshCount = 3;
  door.SplineIndent = {1, 0.5f, 2.25f};
  TProxySplineNode n;
  n.Position = TAffineVector{0.5f, 2, -3};
  n.Scale1 = 1.5f;
  n.Scale2 = 0.5f;
  n.Extra1 = 1;
  n.Rotation = 90;
  n.Extra2 = 0.125f;
  n.Extra3 = -1;
  n.Up = 4;
  n.Bend = 1;
  // The second node is left all zero to pin down how an empty node is written, and to show that
  // node lines are numbered from 1.
  door.SplineNodes = {n, TProxySplineNode{}};
  return door;
}

TEST(ProxyClipboard, WritesBlocksAndNodesInTheirTextForm) {
  TProxyList l = List({Item("Knob", "door"), Item("Other"), SplineDoor()});
  l.Items[0].Expand = true;
  l.Items[1].Visible = false;
  // Matrix cells run row by row, so the offset set in row 3 appears as numbers 13 to 15. A node
  // line holds twelve numbers with six decimals, then Up and Bend as integers; numbers 7 to 9 are
  // unused and written as zero.
  const std::string door =
      "begin\r\nName=Door\r\nParentName=\r\nMeshName=Box\r\nVisible=1\r\nExpand=0\r\n"
      "Matrix=(1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1; 0; 1.5; -2; 0.25; 1;)\r\nMirror=2\r\n"
      "SplineNodesCount=2\r\nSplineMeshCount=3\r\nSplineIndent=(1; 0.5; 2.25)\r\nProxyType=1\r\n"
      "SplineNode1= 0.500000; 2.000000; -3.000000; 1.500000; 0.500000; 1.000000; 0.000000; "
      "0.000000; 0.000000; 90.000000; 0.125000; -1.000000; 4;1;\r\n"
      "SplineNode2= 0.000000; 0.000000; 0.000000; 0.000000; 0.000000; 0.000000; 0.000000; "
      "0.000000; 0.000000; 0.000000; 0.000000; 0.000000; 0;0;\r\nend\r\n";
  const std::string knob =
      "begin\r\nName=Knob\r\nParentName=door\r\nMeshName=\r\nVisible=1\r\nExpand=1\r\n"
      "Matrix=(1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1;)\r\nMirror=0\r\n"
      "SplineNodesCount=0\r\nSplineMeshCount=1\r\nSplineIndent=(0; 0; 0)\r\nProxyType=0\r\n"
      "end\r\n";
  EXPECT_EQ(ProxyItemToText(l.Items[2]), door);
  // A subtree: the item, then its children, whatever their place in the list.
  EXPECT_EQ(ProxyTreeToText(l, 2), "ProxyItemsTree\r\n" + door + knob);
  // A nested item copied on its own keeps its ParentName, although that parent is not in the text.
  EXPECT_EQ(ProxyTreeToText(l, 0), "ProxyItemsTree\r\n" + knob);
  // The root: every top item in list order, each followed by its subtree.
  const std::string all = ProxyTreeToText(l, -1);
  // "begin\r\n" is 7 characters long, so this requires Other to be the first block. Knob stands
  // earlier in the list, but its parent "door" matches Door, so it is no top item and has to wait
  // for Door.
  EXPECT_EQ(all.find("Name=Other"), all.find("begin") + 7);
  EXPECT_LT(all.find("Name=Door"), all.find("Name=Knob"));
  // Nothing to copy: the editor beeps and leaves the clipboard alone.
  EXPECT_EQ(ProxyTreeToText(TProxyList{}, -1), "");
  // Index 3 is one past the last item. Only -1 means the root, so -2 gives empty text as well.
  EXPECT_EQ(ProxyTreeToText(l, 3), "");
  EXPECT_EQ(ProxyTreeToText(l, -2), "");
}

TEST(ProxyClipboard, TextListTextRoundTrip) {
  TProxyList src = List({SplineDoor(), Item("Knob", "Door"), Item("Hinge", "Door"), Item("Lid")});
  // These three are set away from their defaults so that the checks at the end can tell "not
  // carried" from "carried".
  src.Items[0].SelNode = 1;
  src.Items[0].MeshIndex = 4;
  src.Items[0].ChildsVisible = true;
  // Very small and very large cells check that the number format brings back exactly the same
  // float.
  src.Items[3].Matrix[0] = {0.75f, -1e-3f, 1e20f, 0};
  const std::string text = ProxyTreeToText(src, -1);
  TProxyList dst;
  const TProxyPasteResult r = ProxyTreeFromText(dst, -1, text);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Appended, 4);
  // The names are unique and the target list is empty, so nothing is renamed and writing the
  // pasted list must give identical text.
  EXPECT_EQ(ProxyTreeToText(dst, -1), text);
  const TProxyItem& door = dst.Items[0];
  // Every node field travels, the three unused numbers of the line carry nothing.
  const TProxySplineNode a = door.SplineNodes[0];
  const TProxySplineNode b = src.Items[0].SplineNodes[0];
  // Comparing raw bytes covers the whole node at once. A field added to the node is only really
  // tested here if SplineDoor gives it a non-zero value.
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
  EXPECT_EQ(door.Matrix, src.Items[0].Matrix);
  EXPECT_EQ(dst.Items[3].Matrix, src.Items[3].Matrix);
  // Not carried: the selected node, the resolved mesh, the hidden "Childs visible".
  EXPECT_EQ(door.SelNode, 0);
  EXPECT_EQ(door.MeshIndex, -1);
  EXPECT_FALSE(door.ChildsVisible);
}

// One pasted text and its expected outcome. Ok and Error together tell three results apart:
// accepted, refused silently because the text is not a proxy tree, and refused with a message
// because a value is out of bounds.
struct ReadCase {
  const char* Title;
  std::string Text;
  bool Ok;
  bool Error;  // refused with a message (else refused silently, or accepted)
  // Gets the pasted item; null where the text is refused and there is no item to look at.
  std::function<void(const TProxyItem&)> Check;
};

TEST(ProxyClipboard, ReaderTable) {
  const std::string eleven = "1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11;";
  const std::vector<ReadCase> cases = {
      {"lower-case header", Text({{"Name=A", "Visible=1"}}, "proxyitemstree"), true, false,
       [](const TProxyItem& it) { EXPECT_TRUE(it.Visible); }},
      {"other header", Text({{"Name=A"}}, "ProxyItems"), false, false, nullptr},
      {"empty text", "", false, false, nullptr},
      {"no block", "ProxyItemsTree\r\nName=A\r\n", false, false, nullptr},
      {"missing Visible: hidden", Text({{"Name=A"}}), true, false,
       [](const TProxyItem& it) {
         EXPECT_FALSE(it.Visible);
         EXPECT_FALSE(it.ChildsVisible);
         // A missing line leaves 0, whereas an explicit SplineMeshCount=0 is raised to 1 in a
         // later case.
         EXPECT_EQ(it.SplineMeshCount, 0);
       }},
      {"blanks and key case", Text({{"  name =  My \t Door  ", "VISIBLE= 1"}}), true, false,
       [](const TProxyItem& it) {
         // Blanks around the key and the value are dropped, and the space, tab and space inside
         // the name come out as one space.
         EXPECT_EQ(it.Name, "My Door");
         EXPECT_TRUE(it.Visible);
       }},
      {"integers limited", Text({{"Visible=7", "Expand=-3", "Mirror=9", "ProxyType=-4"}}), true,
       false,
       [](const TProxyItem& it) {
         // Integers out of range are pulled to the nearest limit: 7 becomes 1, -3 becomes 0 and 9
         // becomes 3.
         EXPECT_TRUE(it.Visible);
         EXPECT_FALSE(it.Expand);
         EXPECT_EQ(it.Mirror, 3);
         EXPECT_EQ(it.ProxyType, ptNone);
       }},
      {"not integers ignored", Text({{"Visible=1.5", "Mirror=99999999999", "ProxyType=x"}}), true,
       false,
       [](const TProxyItem& it) {
         EXPECT_FALSE(it.Visible);
         // A number too large for 32 bits counts as no integer at all, so Mirror stays 0 and is
         // not limited to 3.
         EXPECT_EQ(it.Mirror, 0);
       }},
      {"SplineMeshCount 0 gives 1", Text({{"SplineMeshCount=0"}}), true, false,
       [](const TProxyItem& it) { EXPECT_EQ(it.SplineMeshCount, 1); }},
      {"SplineMeshCount 5", Text({{"SplineMeshCount=5"}}), true, false,
       [](const TProxyItem& it) { EXPECT_EQ(it.SplineMeshCount, 5); }},
      {"SplineMeshCount huge", Text({{"SplineMeshCount=2000000"}}), true, false,
       [](const TProxyItem& it) { EXPECT_EQ(it.SplineMeshCount, 32767); }},
      {"negative node count", Text({{"Name=A"}, {"SplineNodesCount=-1"}}), false, true, nullptr},
      {"node count above the cap", Text({{"SplineNodesCount=32768"}}), false, true, nullptr},
      {"node count at the cap", Text({{"SplineNodesCount=32767"}}), true, false,
       [](const TProxyItem& it) { EXPECT_EQ(it.SplineNodes.size(), 32767u); }},
      {"node line before the count",
       Text({{"SplineNode3= 1; 2; 3; 4; 5; 6; 0; 0; 0; 7; 8; 9; 2;1;", "SplineNodesCount=3"}}),
       true, false,
       [](const TProxyItem& it) {
         // Node lines are applied as they are read. With no count seen yet there is no node 3 to
         // fill, and the later count creates zeroed nodes, so SplineNodesCount has to come first.
         const TProxySplineNode n = it.SplineNodes[2];
         EXPECT_EQ(n.Position[0], 0);
         EXPECT_EQ(int32_t{n.Up}, 0);
       }},
      {"six-number node line", Text({{"SplineNodesCount=1", "SplineNode1= 1; 2; 3; 4; 5; 6;"}}),
       true, false,
       [](const TProxyItem& it) {
         const TProxySplineNode n = it.SplineNodes[0];
         EXPECT_EQ(TAffineVector(n.Position), (TAffineVector{1, 2, 3}));
         EXPECT_EQ(float{n.Scale1}, 4);
         EXPECT_EQ(float{n.Scale2}, 5);
         EXPECT_EQ(float{n.Extra1}, 6);
         // A line that ends early is accepted, and the fields it does not reach stay zero.
         EXPECT_EQ(float{n.Rotation}, 0);
         EXPECT_EQ(int32_t{n.Up}, 0);
         EXPECT_EQ(int32_t{n.Bend}, 0);
       }},
      {"node up and bend limited, bad token stops",
       Text({{"SplineNodesCount=2", "SplineNode1=" + eleven + " 12; 9;7;",
              "SplineNode2= 1; 2; x; 4"}}),
       true, false,
       [](const TProxyItem& it) {
         // The line reads 1 to 12, then 9 and 7. Numbers 7 to 9 are skipped, so the tenth lands in
         // Rotation and the twelfth in Extra3, while Up 9 is limited to 5 and Bend 7 to 1.
         const TProxySplineNode a = it.SplineNodes[0];
         EXPECT_EQ(float{a.Rotation}, 10);
         EXPECT_EQ(float{a.Extra3}, 12);
         EXPECT_EQ(int32_t{a.Up}, 5);
         EXPECT_EQ(int32_t{a.Bend}, 1);
         const TProxySplineNode b = it.SplineNodes[1];
         // Reading stops at "x", so the 4 behind it does not slide into Scale1; the two numbers
         // before it are kept.
         EXPECT_EQ(TAffineVector(b.Position), (TAffineVector{1, 2, 0}));
         EXPECT_EQ(float{b.Scale1}, 0);
       }},
      {"node number beyond the count ignored",
       Text({{"SplineNodesCount=1", "SplineNode2= 5; 5; 5;", "SplineNode0= 5; 5; 5;"}}), true,
       false,
       [](const TProxyItem& it) {
         // With a count of 1 only SplineNode1 exists, so both 2 and 0 miss the range and the node
         // stays zero.
         const TProxySplineNode n = it.SplineNodes[0];
         EXPECT_EQ(n.Position[0], 0);
       }},
      {"matrix of 16", Text({{"Matrix=(" + eleven + " 12; 13; 14; 15; 16;)"}}), true, false,
       [](const TProxyItem& it) {
         EXPECT_EQ(it.Matrix[0][0], 1);
         EXPECT_EQ(it.Matrix[3][3], 16);
       }},
      {"matrix short of 16 ignored",
       Text({{"Matrix=(1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1; 0; 0; 0; 0; 1;)",
              "Matrix=(" + eleven + " 12; 13; 14; 15;)"}}),
       true, false, [](const TProxyItem& it) { EXPECT_EQ(it.Matrix, IdentityHmgMatrix); }},
      {"indent", Text({{"SplineIndent=(2; -0.5; 1E-6)"}}), true, false,
       [](const TProxyItem& it) {
         EXPECT_EQ(it.SplineIndent, (std::array<float, 3>{2, -0.5f, 1e-6f}));
       }},
      {"indent of two ignored", Text({{"SplineIndent=(2; 3)"}}), true, false,
       [](const TProxyItem& it) { EXPECT_EQ(it.SplineIndent[0], 0); }},
      {"infinite matrix cell", Text({{"Matrix=(" + eleven + " 12; 13; 14; 15; 1e39;)"}}), false,
       true, nullptr},
      {"infinite indent", Text({{"SplineIndent=(1; 1e39; 0)"}}), false, true, nullptr},
      {"infinite node value", Text({{"SplineNodesCount=1", "SplineNode1= 1; -1e39;"}}), false, true,
       nullptr},
  };
  // Refusals with a message come from 1e39 too, which is beyond the range of a float and would
  // turn into infinity.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // The list starts with one item, so a refused text can be seen to leave it untouched, even
    // when an earlier block of that text was good, as in the negative node count case.
    TProxyList l = List({Item("Keep")});
    const TProxyPasteResult r = ProxyTreeFromText(l, -1, c.Text);
    EXPECT_EQ(r.Ok, c.Ok);
    EXPECT_EQ(!r.Error.empty(), c.Error);
    if (c.Error) {
      EXPECT_EQ(r.Error, "Error in proxy 42");
    }
    if (!c.Ok) {
      EXPECT_EQ(Names(l), (std::vector<std::string>{"Keep<"}));
    } else {
      // Stops the test before Items[1] is read if nothing was appended.
      ASSERT_EQ(l.Items.size(), 2u);
      if (c.Check) c.Check(l.Items[1]);
    }
  }
}

// Text that asks for much memory with few bytes, or is simply too long, is refused whole.
TEST(ProxyClipboard, ReaderBoundsTextItemsAndNodes) {
  std::string manyItems = "ProxyItemsTree\n";
  // The "<=" writes one block more than the limit allows.
  for (std::size_t i = 0; i <= kMaxProxyPasteItems; ++i) manyItems += "begin\nend\n";
  std::string manyNodes = "ProxyItemsTree\n";
  // Each block asks for the largest count allowed for one item, so only the total can be refused.
  // The loop runs until the total passes the limit: for a limit of two full blocks it would write
  // three. The literal 32767 has to follow kMaxProxySplineNodes.
  for (int64_t n = 0; n <= kMaxProxyPasteNodes; n += kMaxProxySplineNodes)
    manyNodes += "begin\nSplineNodesCount=32767\nend\n";
  std::string tooLong = "ProxyItemsTree\nbegin\nName=";
  // Pads the name until the text is one character over the size limit.
  tooLong.resize(kMaxProxyClipboardTextSize + 1, 'x');
  for (const std::string* text : {&manyItems, &manyNodes, &tooLong}) {
    TProxyList l;
    const TProxyPasteResult r = ProxyTreeFromText(l, -1, *text);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "Error in proxy 42");
    EXPECT_TRUE(l.Items.empty());
  }
}

TEST(ProxyClipboard, PasteChoosesRenamesAndAttaches) {
  // Pin comes last but belongs under Knob, so the results show subtrees put together by parent
  // name and not by position. Stray names a parent that is not in the text.
  const std::string doorTree = Text({{"Name=Door"},
                                     {"Name=Knob", "ParentName=door"},
                                     {"Name=Lid"},
                                     {"Name=Stray", "ParentName=Nowhere"},
                                     {"Name=Pin", "ParentName=Knob"}});
  struct Case {
    const char* Title;
    std::vector<TProxyItem> Items;
    std::string Text;
    // Index of the list item that pasted top items are attached to; -1 attaches them to nothing.
    int32_t Target;
    std::vector<std::string> Expected;  // Name<ParentName of the whole list afterwards
  };
  // In the clash case "Door" is taken and "door1" blocks number 1, so the pasted item becomes
  // Door2 and Knob's parent link is rewritten to match. Where the parent keeps its name, the link
  // keeps its own spelling, as in "Knob<door". When the first block has a parent name, only its
  // subtree is pasted: Lid is dropped, and Knob keeps "Door" as its parent instead of being
  // attached to the target Car.
  const std::vector<Case> cases = {
      {"top items with their subtrees, strays dropped",
       {},
       doorTree,
       -1,
       {"Door<", "Knob<door", "Pin<Knob", "Lid<"}},
      {"clash renames, children follow",
       {Item("Door"), Item("door1")},
       doorTree,
       -1,
       {"Door<", "door1<", "Door2<", "Knob<Door2", "Pin<Knob", "Lid<"}},
      {"renamed child keeps its own children",
       {Item("KNOB")},
       doorTree,
       -1,
       {"KNOB<", "Door<", "Knob1<door", "Pin<Knob1", "Lid<"}},
      {"attached under the selected item",
       {Item("Car"), Item("Wheel", "Car")},
       doorTree,
       1,
       {"Car<", "Wheel<Car", "Door<Wheel", "Knob<door", "Pin<Knob", "Lid<Wheel"}},
      {"a nested first item brings its subtree only",
       {Item("Car")},
       Text({{"Name=Knob", "ParentName=Door"}, {"Name=Pin", "ParentName=Knob"}, {"Name=Lid"}}),
       0,
       {"Car<", "Knob<Door", "Pin<Knob"}},
      {"target outside the list leaves top items",
       {Item("Car")},
       Text({{"Name=Lid"}}),
       5,
       {"Car<", "Lid<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TProxyList l = List(c.Items);
    const TProxyPasteResult r = ProxyTreeFromText(l, c.Target, c.Text);
    ASSERT_TRUE(r.Ok);
    // Dropped strays are not counted: Appended is exactly the growth of the list.
    EXPECT_EQ(r.Appended, static_cast<int32_t>(c.Expected.size() - c.Items.size()));
    EXPECT_EQ(Names(l), c.Expected);
  }
}

// Pasting a copy of a whole list into itself renames every item once, each to a free name.
TEST(ProxyClipboard, PasteIntoItselfGivesUniqueNames) {
  TProxyList l = List({Item("A1"), Item("A2", "A1"), Item("a"), Item("B", "a")});
  // The text is taken once, before pasting, so each paste adds four items and the list ends with
  // twelve.
  const std::string text = ProxyTreeToText(l, -1);
  ASSERT_TRUE(ProxyTreeFromText(l, -1, text).Ok);
  ASSERT_TRUE(ProxyTreeFromText(l, -1, text).Ok);
  // "a" shares the numbers of "A": names differing in letter case only are the same name.
  EXPECT_EQ(Names(l), (std::vector<std::string>{"A1<", "A2<A1", "a<", "B<a", "A3<", "A4<A3", "a5<",
                                                "B1<a5", "A6<", "A7<A6", "a8<", "B2<a8"}));
}

}  // namespace

/*
 * Checks how bodies, geoms, mesh links and joints are written to a physics chunk and read back.
 * Tests turn a description into bytes with ChunkOf or fill records by hand, read them into lists
 * and compare Summary strings. In the file, geoms and joints refer to bodies by index, and geoms
 * take ranges of a shared table of mesh indexes; the lists use body ids and mesh names instead.
 * The old and the current layout share the same version byte, so the caller has to say which one
 * to read.
 */
#include "vxmfile/physics_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "vxm_fixtures.h"

namespace {

using vxmfixtures::TestPhysics;
using vxmfixtures::ValueAt;

// A link is stored as a position in this list: Hull is 0, Wheel is 1.
const std::string kMeshNames = "Hull\r\nWheel\r\n";

std::vector<uint8_t> ChunkOf(const TPhysicsDescription& p, const std::string& meshNames) {
  TBinaryWriter w;
  WritePhysicsChunk(w, meshNames, p.Bodies, p.Joints);
  return w.Take();
}

void PutInt32(std::vector<uint8_t>& b, std::size_t at, int32_t v) {
  // Copied as bytes because the header's integers start at offset 1 and are not aligned.
  std::memcpy(b.data() + at, &v, 4);
}

// The same chunk in the older layout: bodies cut to 57 bytes, geoms to 69.
std::vector<uint8_t> ToOldLayout(const std::vector<uint8_t>& b) {
  // The 25-byte header is a version byte and six integers: the lengths of the body names at 1 and
  // the geom names at 5, then the numbers of links at 9, bodies at 13, geoms at 17 and joints at
  // 21.
  const std::size_t bodies = static_cast<std::size_t>(ValueAt<int32_t>(b, 13));
  const std::size_t geoms = static_cast<std::size_t>(ValueAt<int32_t>(b, 17));
  // The records begin after the header, both blocks of names and the links at 4 bytes each.
  std::size_t at = 25 + static_cast<std::size_t>(ValueAt<int32_t>(b, 1) + ValueAt<int32_t>(b, 5)) +
                   4 * static_cast<std::size_t>(ValueAt<int32_t>(b, 9));
  std::vector<uint8_t> out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at));
  // The position advances by a whole record of 78 while 57 bytes are copied. The fields the older
  // layout lacks are at the end of a record, so cutting is enough; a geom loses just its last
  // byte, the enabled flag.
  for (std::size_t i = 0; i < bodies; ++i, at += 78) out.insert(out.end(), &b[at], &b[at + 57]);
  for (std::size_t i = 0; i < geoms; ++i, at += 70) out.insert(out.end(), &b[at], &b[at + 69]);
  // What is left are the joints, which are the same in both layouts.
  out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  return out;
}

// What the lists hold, in list order, as the file would store it against kMeshNames, plus
// the fields the file does not store but the reader fills.
std::string Summary(const TPhysicsDescription& p) {
  std::string s;
  for (const TVXMPhysBodGe& r : p.Bodies.Items()) {
    s += (r.IsBody ? "B:" : "G:") + r.Name;
    if (!r.IsBody) {
      // Bodies are printed by index, with -1 for none: "G:Geom1<1>[0,1,]" is a geom on the second
      // body with meshes 0 and 1, and "J0--1" joins the first body to none.
      s += "<" + std::to_string(p.Bodies.BodyIndexOf(r.Parent)) + ">[";
      for (const int32_t k : r.MeshIndexes) s += std::to_string(k) + ",";
      s += "]";
    }
    s += " ";
  }
  for (const TPhysJointRec& j : p.Joints.Items())
    s += "J" + std::to_string(p.Bodies.BodyIndexOf(j.Body1)) + "-" +
         std::to_string(p.Bodies.BodyIndexOf(j.Body2)) + " ";
  return s;
}

TEST(PhysicsChunk, EmptyDescriptionIs25BytesAndReadingItClearsTheLists) {
  const std::vector<uint8_t> bytes = ChunkOf(TPhysicsDescription{}, kMeshNames);
  // Version 1 and six zeros. The mesh names serve to look up links and are not stored.
  std::vector<uint8_t> want(25, 0);
  want[0] = 1;
  EXPECT_EQ(bytes, want);

  // The lists start filled, so the empty result shows that reading with false as the last argument
  // replaces what was there.
  TPhysicsDescription p = TestPhysics("Hull", "Wheel");
  TBinaryReader r(bytes);
  ASSERT_TRUE(ReadPhysicsChunk(r, p.Bodies, p.Joints, PhysicsLayoutCurrent, false));
  EXPECT_TRUE(p.Empty());
  EXPECT_TRUE(r.Eof());
}

TEST(PhysicsChunk, GoldenLayoutOfBodiesGeomsLinksAndJoints) {
  TPhysicsDescription p = TestPhysics("Hull", "wheel");  // links compare without case
  // A deleted body's joint is written with -1.
  TVXMPhysBodGe gone;
  gone.IsBody = true;
  // The id is kept from before the delete, so the joint below refers to a body that no longer
  // exists.
  const uint32_t goneId = p.Bodies.Add(gone);
  p.Bodies.DeleteItem(p.Bodies.IndexOfId(goneId));
  TPhysJointRec j;
  j.Body1 = goneId;
  p.Joints.Add(j);
  // A link to a mesh that is not there is dropped.
  p.Bodies.GetItem(3).MeshLinks += "Nowhere\r\n";

  const std::vector<uint8_t> b = ChunkOf(p, kMeshNames);
  const std::string bodyNames = "Body1\r\nBody2\r\n", geomNames = "Geom1\r\n\r\n";
  // With 14 and 9 bytes of names, the links start at 48, bodies at 60, geoms at 216 and joints at
  // 356. Three joints of 101 bytes bring the chunk to 659.
  const std::size_t links = 25 + bodyNames.size() + geomNames.size();
  const std::size_t bodies = links + 3 * 4, geoms = bodies + 2 * 78, joints = geoms + 2 * 70;
  ASSERT_EQ(b.size(), joints + 3 * 101);
  EXPECT_EQ(b[0], 1);
  struct Field {
    std::size_t At;
    int32_t Want;
  };
  for (const Field& f : std::vector<Field>{
           {1, static_cast<int32_t>(bodyNames.size())},
           {5, static_cast<int32_t>(geomNames.size())},
           {9, 3},
           {13, 2},
           {17, 2},
           {21, 3},
           // Geom1 links Hull and Wheel, the unnamed geom Wheel.
           {links, 0},
           {links + 4, 1},
           {links + 8, 1},
           {bodies + 78 + 41, 1},  // Body2's axis
           {bodies + 74, 12},      // auto-disable steps
           {geoms + 1, 1},         // parent
           {geoms + 57, 0},        // first link
           {geoms + 61, 2},        // link count
           {geoms + 70 + 57, 2},
           {geoms + 70 + 61, 1},
           {joints + 1, 0},
           {joints + 5, 1},
           {joints + 101 + 5, -1},
           {joints + 202 + 1, -1},
       }) {
    EXPECT_EQ(ValueAt<int32_t>(b, f.At), f.Want) << "offset " << f.At;
  }
  EXPECT_EQ(std::string(b.begin() + 25, b.begin() + 25 + 14), bodyNames);
  EXPECT_EQ(b[bodies], stBox);
  EXPECT_EQ(ValueAt<float>(b, bodies + 45), 7.0f);           // mass
  EXPECT_EQ(ValueAt<float>(b, bodies + 49), 0.25f);          // density
  EXPECT_EQ(ValueAt<float>(b, bodies + 37), 0.8f);           // rotation w
  EXPECT_EQ(b[bodies + 59], 1);                              // FiniteRot
  EXPECT_EQ(b[bodies + 78 + 58], 0);                         // Body2 without gravity
  EXPECT_EQ(b[geoms + 69], 0);                               // Geom1 disabled
  EXPECT_EQ(ValueAt<float>(b, geoms + 65), 4.0f);            // tag
  EXPECT_EQ(b[joints], 3);                                   // hinge
  EXPECT_EQ(ValueAt<float>(b, joints + 53 + 4 * 11), 5.5f);  // TagF

  TPhysicsDescription back;
  TBinaryReader r(b);
  ASSERT_TRUE(ReadPhysicsChunk(r, back.Bodies, back.Joints, PhysicsLayoutCurrent, false));
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(Summary(back), "B:Body1 B:Body2 G:Geom1<1>[0,1,] G:<1>[1,] J0-1 J0--1 J-1--1 ");
  // Reading fills MeshIndexes, but the writer goes by the names in MeshLinks. Until
  // MeshLinkNamesFromIndexes has run with MeshNames set, three links of 4 bytes are missing from
  // the output.
  EXPECT_EQ(ChunkOf(back, kMeshNames).size(), b.size() - 12);  // indexes are no names yet
  back.MeshNames = kMeshNames;
  MeshLinkNamesFromIndexes(back);
  EXPECT_EQ(ChunkOf(back, kMeshNames), b);
}

TEST(PhysicsChunk, OldLayoutIsReadAndWidened) {
  TPhysicsDescription p = TestPhysics("Hull", "Wheel");
  for (int32_t i = 0; i < p.Bodies.Count(); ++i) {
    TVXMPhysBodGe& r = p.Bodies.GetItem(i);
    // These values are the opposite of what the checks below expect, so a value carried over from
    // the source description would show.
    r.Enabled = r.Gravity = r.AutoDisableDef = false;
    r.FiniteRot = r.AutoDisable = true;
    r.AutoDisableSteps = 5;
  }
  const std::vector<uint8_t> old = ToOldLayout(ChunkOf(p, kMeshNames));
  TPhysicsDescription back;
  TBinaryReader r(old);
  ASSERT_TRUE(ReadPhysicsChunk(r, back.Bodies, back.Joints, PhysicsLayoutOld, false));
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(Summary(back), "B:Body1 B:Body2 G:Geom1<1>[0,1,] G:<1>[1,] J0-1 J0--1 ");
  for (const TVXMPhysBodGe& g : back.Bodies.Items()) {
    EXPECT_TRUE(g.Enabled) << g.Name;
    // Geoms leave here: their Enabled flag is the field the older layout lacks, and the remaining
    // checks are about bodies.
    if (!g.IsBody) continue;
    EXPECT_TRUE(g.Gravity);
    EXPECT_TRUE(g.AutoDisableDef);
    EXPECT_FALSE(g.FiniteRot);
    EXPECT_FALSE(g.AutoDisable);
    EXPECT_EQ(g.AutoDisableSteps, 0);
    EXPECT_EQ(g.Mass, 7.0f);  // the fields both layouts hold
    EXPECT_EQ(g.Tag, -1.5f);
  }
  EXPECT_EQ(back.Bodies.GetItem(2).Tag, 4.0f);
  EXPECT_EQ(back.Joints.GetItem(0).Params[jpTagF], 5.5f);
}

TEST(PhysicsChunk, GeomsFollowTheirBodyAndOrphansVanish) {
  TPhysRecords r;
  r.BodyNames = "A\r\nB\r\n";
  r.GeomNames = "gB1\r\ngA\r\nlost\r\ngB2\r\nfar";
  // gB1 and gB2 belong to body 1 and gA to body 0. "lost" has no parent and "far" names a third
  // body where there are two, so both are dropped. The others move behind their body and keep
  // their order.
  for (const int32_t parent : {1, 0, -1, 1, 2}) {
    TVXM01Geoms g;
    g.Parent = parent;
    r.Geoms.push_back(g);
  }
  r.Bodies.resize(2);
  TPhysicsDescription p;
  PhysRecordsToLists(p.Bodies, p.Joints, r, false);
  EXPECT_EQ(Summary(p), "B:A G:gA<0>[] B:B G:gB1<1>[] G:gB2<1>[] ");
  EXPECT_EQ(p.Bodies.BodyNamesText(), "A\r\nB\r\n");
}

// Adding to two bodies: joint bodies count from the third; -1 stays none.
TEST(PhysicsChunk, AddingAppendsWithJointBodiesAfterTheEarlierOnes) {
  TPhysicsDescription p = TestPhysics("Hull", "Wheel");
  TPhysRecords r;
  r.BodyNames = "New\r\n";
  r.Bodies.resize(1);
  TVXM1Joints j;
  j.Body1 = 0;
  j.Body2 = -1;
  r.Joints.push_back(j);
  j.Body1 = 1;  // no second new body: none, not an earlier one
  r.Joints.push_back(j);
  PhysRecordsToLists(p.Bodies, p.Joints, r, true);
  // The new body gets index 2, so a stored 0 becomes 2. The earlier geoms show no indexes because
  // TestPhysics links meshes by name.
  EXPECT_EQ(Summary(p), "B:Body1 B:Body2 G:Geom1<1>[] G:<1>[] B:New J0-1 J0--1 J2--1 J-1--1 ");
}

TEST(PhysicsChunk, AppendPhysicsOffsetsMeshIndexesAndKeepsJointsOnTheirBodies) {
  TPhysicsDescription file;
  const std::vector<uint8_t> bytes = ChunkOf(TestPhysics("Hull", "Wheel"), kMeshNames);
  TBinaryReader r(bytes);
  ASSERT_TRUE(ReadPhysicsChunk(r, file.Bodies, file.Joints, PhysicsLayoutCurrent, false));
  TPhysicsDescription model = TestPhysics("A", "B");
  // The same description is appended twice. Mesh indexes 0 and 1 become 5 and 6, then 7 and 8,
  // which also shows that the first call left the source's indexes alone.
  AppendPhysics(model, file, 5);
  AppendPhysics(model, file, 7);
  EXPECT_EQ(Summary(model),
            "B:Body1 B:Body2 G:Geom1<1>[] G:<1>[] "
            "B:Body1 B:Body2 G:Geom1<3>[5,6,] G:<3>[6,] "
            "B:Body1 B:Body2 G:Geom1<5>[7,8,] G:<5>[8,] "
            "J0-1 J0--1 J2-3 J2--1 J4-5 J4--1 ");
  // Ids stay unique, so a later delete cannot hit a namesake.
  std::vector<uint32_t> ids;
  for (const TVXMPhysBodGe& g : model.Bodies.Items()) ids.push_back(g.Id);
  // adjacent_find compares neighbours, so equal ids are found only after sorting.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// Every prefix of a chunk, in both layouts, fails cleanly and leaves the lists as they were.
TEST(PhysicsChunk, EveryCutFailsAndLeavesTheListsAlone) {
  const std::vector<uint8_t> full = ChunkOf(TestPhysics("Hull", "Wheel"), kMeshNames);
  for (const int32_t layout : {PhysicsLayoutOld, PhysicsLayoutCurrent}) {
    const std::vector<uint8_t> bytes = layout == PhysicsLayoutOld ? ToOldLayout(full) : full;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      TPhysicsDescription p = TestPhysics("X", "Y");
      const std::string before = Summary(p);
      TBinaryReader r(bytes.data(), static_cast<int64_t>(n));
      // The last argument asks for adding, so records appended before the failure would change the
      // summary. The loop stops one byte short of the whole chunk.
      EXPECT_THROW(ReadPhysicsChunk(r, p.Bodies, p.Joints, layout, true), EStreamError)
          << "layout " << layout << ", " << n << " bytes";
      EXPECT_EQ(Summary(p), before);
    }
  }
}

TEST(PhysicsChunk, HostileCountsAreRefusedBeforeAnythingIsSized) {
  const std::vector<uint8_t> good = ChunkOf(TestPhysics("Hull", "Wheel"), kMeshNames);
  struct Case {
    std::size_t At;
    int32_t Value;
  };
  // 0x40000000 links of 4 bytes make 2^32, which wraps to 0 in 32 bits and would look like an
  // empty table. The last case claims one joint more than the two present, so just 101 bytes are
  // missing.
  for (const Case& c : std::vector<Case>{{1, 0x7fffffff},
                                         {1, -1},
                                         {5, -2147483647 - 1},
                                         {9, 0x40000000},
                                         {9, -3},
                                         {13, 0x7fffffff},
                                         {17, 100000},
                                         {17, -1},
                                         {21, 0x7fffffff},
                                         {21, 3}}) {
    std::vector<uint8_t> b = good;
    PutInt32(b, c.At, c.Value);
    TPhysicsDescription p;
    TBinaryReader r(b);
    EXPECT_THROW(ReadPhysicsChunk(r, p.Bodies, p.Joints, PhysicsLayoutCurrent, false), EReadError)
        << "offset " << c.At << " = " << c.Value;
    EXPECT_TRUE(p.Empty());
  }
}

// Link ranges come from the file: a range past the links is cut, a huge one costs nothing.
TEST(PhysicsChunk, GeomLinkRangesOutsideTheLinksAreCut) {
  TPhysRecords r;
  r.Bodies.resize(1);
  r.MeshLinks = {4, 5, 6};
  struct Case {
    int32_t First, Count;
    std::vector<int32_t> Want;
  };
  // A range is cut to positions 0 to 2. {1, 5} keeps 5 and 6; {-1, 2} covers -1 and 0 and keeps 4.
  // In {2, 0x7fffffff} first plus count exceeds int32, yet 6 must be kept. The lowest int32 plus
  // 0x7fffffff ends at -1, before the first link. A start at 3 or a negative count gives nothing.
  const std::vector<Case> cases = {{1, 5, {5, 6}},       {-1, 2, {4}},
                                   {2, 0x7fffffff, {6}}, {-2147483647 - 1, 0x7fffffff, {}},
                                   {3, 1, {}},           {0, -4, {}}};
  for (const Case& c : cases) {
    TVXM01Geoms g;
    g.Parent = 0;
    g.FirstMeshLink = c.First;
    g.MeshLinkCount = c.Count;
    r.Geoms.push_back(g);
  }
  TPhysicsDescription p;
  PhysRecordsToLists(p.Bodies, p.Joints, r, false);
  ASSERT_EQ(p.Bodies.Count(), 1 + static_cast<int32_t>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(p.Bodies.GetItem(static_cast<int32_t>(i) + 1).MeshIndexes, cases[i].Want) << i;
}

TEST(PhysicsChunk, UnknownVersionReadsOneByteAndChangesNothing) {
  std::vector<uint8_t> b = ChunkOf(TPhysicsDescription{}, kMeshNames);
  b[0] = 2;
  TPhysicsDescription p = TestPhysics("Hull", "Wheel");
  const std::string before = Summary(p);
  TBinaryReader r(b);
  EXPECT_FALSE(ReadPhysicsChunk(r, p.Bodies, p.Joints, PhysicsLayoutCurrent, false));
  // The version is judged before the rest of the header is read. An unknown one returns false,
  // whereas a chunk cut short throws.
  EXPECT_EQ(r.Position(), 1);
  EXPECT_EQ(Summary(p), before);
}

}  // namespace

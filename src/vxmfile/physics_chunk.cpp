/*
 * Converts between the editable lists of physics bodies, geoms and joints and the flat records of
 * the PHS1 chunk, and moves those records to and from a binary stream. Writing goes from the lists
 * through PhysListsToRecords to WritePhysicsRecords; reading goes through ReadPhysicsRecords to
 * PhysRecordsToLists. TPhysRecords sits between the two halves, so the stream code knows nothing
 * of list ids and the list code nothing of byte layout. In the records, bodies and meshes are
 * referred to by position, which makes the order of bodies, names and links part of the format.
 * The Write and Read helpers come in pairs that must keep the same field order and widths.
 */
#include "vxmfile/physics_chunk.h"

#include <algorithm>
#include <limits>

#include "common/geometry_3d.h"
#include "engine/ascii_text.h"

namespace {

void WriteVector(TBinaryWriter& w, const TAffineVector& v) {
  for (const float f : v) w.WriteSingle(f);
}

// The imaginary part goes first and the real part last, 16 bytes in all; ReadQuaternion relies on
// this order.
void WriteQuaternion(TBinaryWriter& w, const TQuaternion& q) {
  WriteVector(w, q.ImagPart);
  w.WriteSingle(q.RealPart);
}

TAffineVector ReadVector(TBinaryReader& r) {
  TAffineVector v;
  for (float& f : v) f = r.ReadSingle();
  return v;
}

TQuaternion ReadQuaternion(TBinaryReader& r) {
  TQuaternion q;
  q.ImagPart = ReadVector(r);
  q.RealPart = r.ReadSingle();
  return q;
}

// Counts and indexes are stored as signed 32-bit values, so anything above 2147483647 throws here
// instead of wrapping to a negative number.
int32_t CountOf(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EStreamError("PHS1. Too many physics records");
  return static_cast<int32_t>(n);
}

// Fields are written one by one, not as a memory block, so struct padding never reaches the
// stream. The first eight fields take 1 + 12 + 12 + 16 + 4 * 4 = 57 bytes and the rest 5 + 3 * 4 +
// 4 = 21, which gives the 78 of PhysBodyRecordSize. A field added here also changes that constant
// and ReadBody.
void WriteBody(TBinaryWriter& w, const TVXM01Bodys& b) {
  w.WriteByte(b.Shape);
  WriteVector(w, b.Position);
  WriteVector(w, b.Size);
  WriteQuaternion(w, b.Rotation);
  w.WriteInt32(b.Axis);
  w.WriteSingle(b.Mass);
  w.WriteSingle(b.Density);
  w.WriteSingle(b.Tag);
  w.WriteByte(b.Enabled);
  w.WriteByte(b.Gravity);
  w.WriteByte(b.FiniteRot);
  w.WriteByte(b.AutoDisable);
  w.WriteByte(b.AutoDisableDef);
  w.WriteSingle(b.AutoDisableLinear);
  w.WriteSingle(b.AutoDisableAngular);
  w.WriteSingle(b.AutoDisableTime);
  w.WriteInt32(b.AutoDisableSteps);
}

// The old record is the first 57 bytes of the current one; the rest keeps its defaults.
TVXM01Bodys ReadBody(TBinaryReader& r, bool Old) {
  TVXM01Bodys b;
  b.Shape = r.ReadByte();
  b.Position = ReadVector(r);
  b.Size = ReadVector(r);
  b.Rotation = ReadQuaternion(r);
  b.Axis = r.ReadInt32();
  b.Mass = r.ReadSingle();
  b.Density = r.ReadSingle();
  b.Tag = r.ReadSingle();
  if (Old) return b;
  b.Enabled = r.ReadByte();
  b.Gravity = r.ReadByte();
  b.FiniteRot = r.ReadByte();
  b.AutoDisable = r.ReadByte();
  b.AutoDisableDef = r.ReadByte();
  b.AutoDisableLinear = r.ReadSingle();
  b.AutoDisableAngular = r.ReadSingle();
  b.AutoDisableTime = r.ReadSingle();
  b.AutoDisableSteps = r.ReadInt32();
  return b;
}

void WriteGeom(TBinaryWriter& w, const TVXM01Geoms& g) {
  w.WriteByte(g.Shape);
  w.WriteInt32(g.Parent);
  WriteVector(w, g.Position);
  WriteVector(w, g.Size);
  WriteQuaternion(w, g.Rotation);
  w.WriteInt32(g.Axis);
  w.WriteSingle(g.Mass);
  w.WriteSingle(g.Density);
  w.WriteInt32(g.FirstMeshLink);
  w.WriteInt32(g.MeshLinkCount);
  w.WriteSingle(g.Tag);
  w.WriteByte(g.Enabled);
}

TVXM01Geoms ReadGeom(TBinaryReader& r, bool Old) {
  TVXM01Geoms g;
  g.Shape = r.ReadByte();
  g.Parent = r.ReadInt32();
  g.Position = ReadVector(r);
  g.Size = ReadVector(r);
  g.Rotation = ReadQuaternion(r);
  g.Axis = r.ReadInt32();
  g.Mass = r.ReadSingle();
  g.Density = r.ReadSingle();
  g.FirstMeshLink = r.ReadInt32();
  g.MeshLinkCount = r.ReadInt32();
  g.Tag = r.ReadSingle();
  // The old record ends after Tag, at 69 bytes, so reading a byte here would take the first one of
  // the next record. Such geoms count as enabled.
  g.Enabled = Old ? 1 : r.ReadByte();
  return g;
}

// The fields before Params take 1 + 4 + 4 + 16 + 16 + 12 = 53 bytes, and Params fills the rest of
// the 101 in PhysJointRecordSize.
void WriteJoint(TBinaryWriter& w, const TVXM1Joints& j) {
  w.WriteByte(j.JointType);
  w.WriteInt32(j.Body1);
  w.WriteInt32(j.Body2);
  WriteQuaternion(w, j.Axis1);
  WriteQuaternion(w, j.Axis2);
  WriteVector(w, j.Anchor);
  for (const float f : j.Params) w.WriteSingle(f);
}

TVXM1Joints ReadJoint(TBinaryReader& r) {
  TVXM1Joints j;
  j.JointType = r.ReadByte();
  j.Body1 = r.ReadInt32();
  j.Body2 = r.ReadInt32();
  j.Axis1 = ReadQuaternion(r);
  j.Axis2 = ReadQuaternion(r);
  j.Anchor = ReadVector(r);
  for (float& f : j.Params) f = r.ReadSingle();
  return j;
}

// Line i of a names text, empty when the text has fewer lines.
std::string LineAt(const std::vector<std::string>& Lines, size_t i) {
  return i < Lines.size() ? Lines[i] : std::string();
}

}  // namespace

// Bodies and geoms share one list but go to separate record arrays, each in list order. Joints
// come last and need only the body numbers.
TPhysRecords PhysListsToRecords(const TBodyAList& Bodies, const TJointsAList& Joints,
                                const std::string& MeshNames) {
  TPhysRecords R;
  const std::vector<std::string> Names = TextLines(MeshNames);
  for (const TVXMPhysBodGe& s : Bodies.Items()) {
    if (s.IsBody) {
      TVXM01Bodys b;
      b.Shape = s.Shape;
      b.Position = s.Position;
      b.Size = s.Size;
      b.Rotation = s.Rotation;
      b.Axis = s.Axis;
      b.Mass = s.Mass;
      b.Density = s.Density;
      b.Tag = s.Tag;
      b.Enabled = s.Enabled;
      b.Gravity = s.Gravity;
      b.FiniteRot = s.FiniteRot;
      b.AutoDisable = s.AutoDisable;
      b.AutoDisableDef = s.AutoDisableDef;
      b.AutoDisableLinear = s.AutoDisableLinear;
      b.AutoDisableAngular = s.AutoDisableAngular;
      b.AutoDisableTime = s.AutoDisableTime;
      b.AutoDisableSteps = s.AutoDisableSteps;
      R.Bodies.push_back(b);
      // A line is added even for an empty name, because line i of the text is matched to body i
      // when it is read back. The geom names work the same way.
      R.BodyNames += s.Name + "\r\n";
      continue;
    }
    TVXM01Geoms g;
    g.Shape = s.Shape;
    // The list links a geom to its body by id, while the record stores the body's number, which
    // PhysRecordsToLists uses as an index into R.Bodies.
    g.Parent = Bodies.BodyIndexOf(s.Parent);
    g.Position = s.Position;
    g.Size = s.Size;
    g.Rotation = s.Rotation;
    g.Axis = s.Axis;
    g.Mass = s.Mass;
    g.Density = s.Density;
    g.Tag = s.Tag;
    g.Enabled = s.Enabled;
    // All geoms share one link array, and each owns a consecutive run of it. If the first geom
    // adds 2 links, the second starts at 2. The start must be taken before the loop below appends
    // anything.
    g.FirstMeshLink = CountOf(R.MeshLinks.size());
    for (const std::string& Link : TextLines(s.MeshLinks))
      for (size_t k = 0; k < Names.size(); ++k)
        if (SameTextAscii(Names[k], Link)) R.MeshLinks.push_back(CountOf(k));
    // The count is what the loop really added, not the number of link lines: an unmatched link
    // adds nothing, and a name borne by several meshes adds an index for each. With meshes Hull,
    // Wheel, Wheel, the link Wheel gives 1 and 2.
    g.MeshLinkCount = CountOf(R.MeshLinks.size()) - g.FirstMeshLink;
    R.Geoms.push_back(g);
    R.GeomNames += s.Name + "\r\n";
  }
  for (const TPhysJointRec& s : Joints.Items()) {
    TVXM1Joints j;
    j.JointType = s.JointType;
    j.Body1 = Bodies.BodyIndexOf(s.Body1);
    j.Body2 = Bodies.BodyIndexOf(s.Body2);
    j.Axis1 = s.Axis1;
    j.Axis2 = s.Axis2;
    j.Anchor = s.Anchor;
    j.Params = s.Params;
    R.Joints.push_back(j);
  }
  return R;
}

// ReadPhysicsRecords checks only that the records fit the stream, not the indexes inside them, so
// parents and link ranges are checked here before they are used.
void PhysRecordsToLists(TBodyAList& Bodies, TJointsAList& Joints, const TPhysRecords& R, bool Add) {
  if (!Add) {
    Bodies.Clear();
    Joints.Clear();
  }
  // Taken after the optional clearing and before any body is added: 0 on replacement, otherwise
  // the offset that turns a chunk body number into a list body number.
  const int64_t Before = Bodies.BodyCount();
  const std::vector<std::string> BodyNames = TextLines(R.BodyNames);
  const std::vector<std::string> GeomNames = TextLines(R.GeomNames);
  // The geoms of each body, so that regrouping them is one pass.
  std::vector<std::vector<size_t>> GeomsOf(R.Bodies.size());
  // Geom parents 1, 0, 1 give the groups {1} for body 0 and {0, 2} for body 1. The original geom
  // numbers are kept because the names are looked up by them.
  for (size_t j = 0; j < R.Geoms.size(); ++j) {
    const int32_t p = R.Geoms[j].Parent;
    if (p >= 0 && static_cast<size_t>(p) < R.Bodies.size())
      GeomsOf[static_cast<size_t>(p)].push_back(j);
  }
  for (size_t i = 0; i < R.Bodies.size(); ++i) {
    const TVXM01Bodys& b = R.Bodies[i];
    TVXMPhysBodGe Body;
    Body.IsBody = true;
    Body.Shape = b.Shape;
    Body.Name = LineAt(BodyNames, i);
    Body.Position = b.Position;
    Body.Size = b.Size;
    Body.Rotation = b.Rotation;
    Body.Axis = b.Axis;
    Body.Mass = b.Mass;
    Body.Density = b.Density;
    Body.Tag = b.Tag;
    // The record holds flags as bytes, and any nonzero value counts as true.
    Body.Enabled = b.Enabled != 0;
    Body.Gravity = b.Gravity != 0;
    Body.FiniteRot = b.FiniteRot != 0;
    Body.AutoDisable = b.AutoDisable != 0;
    Body.AutoDisableDef = b.AutoDisableDef != 0;
    Body.AutoDisableLinear = b.AutoDisableLinear;
    Body.AutoDisableAngular = b.AutoDisableAngular;
    Body.AutoDisableTime = b.AutoDisableTime;
    Body.AutoDisableSteps = b.AutoDisableSteps;
    // The chunk stores no color, so every body and geom gets a new one on each load.
    RandomColor(Body.Color);
    // The body has to be added before its geoms, since they need the id returned here as their
    // Parent.
    const uint32_t Id = Bodies.Add(std::move(Body));
    for (const size_t j : GeomsOf[i]) {
      const TVXM01Geoms& g = R.Geoms[j];
      TVXMPhysBodGe Geom;
      Geom.Shape = g.Shape;
      Geom.Parent = Id;
      Geom.Name = LineAt(GeomNames, j);
      Geom.Position = g.Position;
      Geom.Size = g.Size;
      Geom.Rotation = g.Rotation;
      Geom.Axis = g.Axis;
      Geom.Mass = g.Mass;
      Geom.Density = g.Density;
      Geom.Tag = g.Tag;
      Geom.Enabled = g.Enabled != 0;
      // Links outside the chunk's list are dropped rather than read past it.
      const int64_t Links = static_cast<int64_t>(R.MeshLinks.size());
      // The sum is made in 64 bits so that large stored values cannot overflow. With 6 links in
      // the chunk, start 3 and count 5 give End 6 and the links 3 to 5; start -2 and count 5 give
      // End 3 and the links 0 to 2. A negative count leaves the loop empty.
      const int64_t End = std::min(int64_t{g.FirstMeshLink} + g.MeshLinkCount, Links);
      for (int64_t k = std::max<int64_t>(g.FirstMeshLink, 0); k < End; ++k)
        Geom.MeshIndexes.push_back(R.MeshLinks[static_cast<size_t>(k)]);
      RandomColor(Geom.Color);
      Bodies.Add(std::move(Geom));
    }
  }
  // -1 stays none: it never names a body that was there before.
  const auto BodyOf = [&](int32_t n) { return n < 0 ? NoBody : Bodies.BodyByIndex(Before + n); };
  // Joints wait until all bodies are in the list, as they may refer to any of them. With 3 bodies
  // there before, a stored Body1 of 1 looks up body 4.
  for (const TVXM1Joints& s : R.Joints) {
    TPhysJointRec j;
    j.JointType = s.JointType;
    j.Body1 = BodyOf(s.Body1);
    j.Body2 = BodyOf(s.Body2);
    j.Axis1 = s.Axis1;
    j.Axis2 = s.Axis2;
    j.Anchor = s.Anchor;
    j.Params = s.Params;
    Joints.Add(j);
  }
}

void WritePhysicsChunk(TBinaryWriter& Stream, const std::string& MeshNames,
                       const TBodyAList& Bodies, const TJointsAList& Joints) {
  WritePhysicsRecords(Stream, PhysListsToRecords(Bodies, Joints, MeshNames));
}

void WritePhysicsRecords(TBinaryWriter& Stream, const TPhysRecords& R) {
  // This is the version of the body and is the same for both layouts, so it cannot tell them
  // apart; the reader gets the layout from its caller.
  Stream.WriteByte(1);
  // The two name lengths count characters including the line ends, so a single body named Box
  // gives 5.
  Stream.WriteInt32(CountOf(R.BodyNames.size()));
  Stream.WriteInt32(CountOf(R.GeomNames.size()));
  Stream.WriteInt32(CountOf(R.MeshLinks.size()));
  Stream.WriteInt32(CountOf(R.Bodies.size()));
  Stream.WriteInt32(CountOf(R.Geoms.size()));
  Stream.WriteInt32(CountOf(R.Joints.size()));
  Stream.WriteChars(R.BodyNames);
  Stream.WriteChars(R.GeomNames);
  for (const int32_t k : R.MeshLinks) Stream.WriteInt32(k);
  for (const TVXM01Bodys& b : R.Bodies) WriteBody(Stream, b);
  for (const TVXM01Geoms& g : R.Geoms) WriteGeom(Stream, g);
  for (const TVXM1Joints& j : R.Joints) WriteJoint(Stream, j);
}

// R must come in empty: bodies, geoms and joints are appended to it. When a later part throws, R
// keeps what was read up to then.
bool ReadPhysicsRecords(TBinaryReader& Stream, int32_t Layout, TPhysRecords& R) {
  if (Stream.ReadByte() != 1) return false;
  // Any Layout other than the old one is read as the current one.
  const bool Old = Layout == PhysicsLayoutOld;
  const int32_t BodyNamesLength = Stream.ReadInt32();
  const int32_t GeomNamesLength = Stream.ReadInt32();
  const int32_t LinkCount = Stream.ReadInt32();
  const int32_t BodyCount = Stream.ReadInt32();
  const int32_t GeomCount = Stream.ReadInt32();
  const int32_t JointCount = Stream.ReadInt32();
  // Every part checked against the bytes left before anything is sized by it.
  const auto Check = [&](int32_t Count, int64_t Size, const char* What) {
    if (Count < 0) {
      throw EReadError(std::string("PHS1. Negative ") + What + " (" + std::to_string(Count) + ")",
                       Stream.AbsolutePosition());
    }
    Stream.CheckCount(Count, Size);
  };
  Check(BodyNamesLength, 1, "length of the body names");
  R.BodyNames = Stream.ReadChars(BodyNamesLength);
  Check(GeomNamesLength, 1, "length of the geom names");
  R.GeomNames = Stream.ReadChars(GeomNamesLength);
  Check(LinkCount, 4, "number of mesh links");
  R.MeshLinks.resize(static_cast<size_t>(LinkCount));
  for (int32_t& k : R.MeshLinks) k = Stream.ReadInt32();
  // The record size must match the layout: 10 bodies need 570 bytes in the old one and 780 in the
  // current one.
  Check(BodyCount, Old ? PhysBodyRecordSizeOld : PhysBodyRecordSize, "number of bodies");
  R.Bodies.reserve(static_cast<size_t>(BodyCount));
  for (int32_t i = 0; i < BodyCount; ++i) R.Bodies.push_back(ReadBody(Stream, Old));
  Check(GeomCount, Old ? PhysGeomRecordSizeOld : PhysGeomRecordSize, "number of geoms");
  R.Geoms.reserve(static_cast<size_t>(GeomCount));
  for (int32_t i = 0; i < GeomCount; ++i) R.Geoms.push_back(ReadGeom(Stream, Old));
  Check(JointCount, PhysJointRecordSize, "number of joints");
  R.Joints.reserve(static_cast<size_t>(JointCount));
  for (int32_t i = 0; i < JointCount; ++i) R.Joints.push_back(ReadJoint(Stream));
  return true;
}

bool ReadPhysicsChunk(TBinaryReader& Stream, TBodyAList& Bodies, TJointsAList& Joints,
                      int32_t Layout, bool Add) {
  // Reading into a local first is what keeps the caller's lists unchanged on failure, as they are
  // cleared only once the whole body has been read.
  TPhysRecords R;
  if (!ReadPhysicsRecords(Stream, Layout, R)) return false;
  PhysRecordsToLists(Bodies, Joints, R, Add);
  return true;
}

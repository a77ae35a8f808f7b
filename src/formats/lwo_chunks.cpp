/*
 * Reads a LightWave LWO2 object into a tree of chunks and works out the normals of its polygons.
 * LoadFromStream cuts the stream into one bounded reader per chunk, hangs the chunk in the tree
 * and only then lets it load, because POLS, VMAP and PTAG check their numbers against the chunk
 * they hang under. Once the stream is used up it indexes the surfaces and tags, then calls Loaded
 * down the tree, where polygons smooth their corner normals with the angles of their surfaces.
 * Damaged structure ends the load with an ELWOError.
 */
#include "formats/lwo_chunks.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/ascii_text.h"
#include "engine/binary_stream.h"
#include "engine/vector_geometry.h"

namespace {

// Ids come straight from the file, so bytes outside 32..126 become '?' before they go into a
// message.
std::string Printable(std::string_view id) {
  std::string out;
  for (char c : id) out += (c >= ' ' && c < 127) ? c : '?';
  return out;
}

// The chunk's data; the parent stands after it and its even padding.
TBinaryReader ChunkData(TBinaryReader& parent, std::string_view id, int64_t size,
                        std::string_view where) {
  // Checked before the sub-reader is cut, so a false size is reported with the chunk's name and
  // place.
  if (size > parent.Remaining())
    throw ELWOError("LightWave chunk \"" + Printable(id) + "\"" + std::string(where) + " claims " +
                    std::to_string(size) + " bytes where " + std::to_string(parent.Remaining()) +
                    " are left: the file is damaged or cut short.");
  TBinaryReader data = parent.SubReader(size);
  // An odd chunk of 5 bytes takes 6 in the parent. A missing pad byte at the very end of the
  // parent is accepted.
  if ((size & 1) != 0 && !parent.Eof()) parent.Skip(1);
  return data;
}

// The sub-chunks of a SURF or CLIP chunk: ID4, U2 size, data, padding.
void ReadSubChunks(TBinaryReader& data, TLWParentChunk& parent, std::string_view where) {
  while (!data.Eof()) {
    auto sub = std::make_unique<TLWChunk>();
    sub->ID = data.ReadChars(4);
    sub->Size = data.ReadUInt16BE();
    TBinaryReader bytes = ChunkData(data, sub->ID, sub->Size, where);
    // Sub-chunks are not interpreted here: their bytes are kept as they are and decoded on request
    // by FloatParam, WordParam and the like.
    const std::span<const uint8_t> raw = bytes.Rest();
    sub->Data.assign(raw.begin(), raw.end());
    parent.Add(std::move(sub));
  }
}

// Does no size check of its own: the caller must know that four bytes stand at this offset.
float FloatAt(const std::vector<uint8_t>& d, size_t at) {
  TBinaryReader r(d.data() + at, 4);
  return r.ReadSingleBE();
}

}  // namespace

// Reads bytes in pairs, so the text with its zero takes an even number of bytes. "ABC" takes 4
// (the zero fills the second pair); "AB" also takes 4, its zero and a pad byte forming a pair of
// their own.
std::string ReadEvenString(TBinaryReader& r) {
  std::string s;
  for (;;) {
    const auto a = static_cast<char>(r.ReadByte());
    const auto b = static_cast<char>(r.ReadByte());
    if (a != 0) s += a;
    if (a == 0 || b == 0) {
      // A text of odd length ends with its zero byte in the pair's second byte.
      return s;
    }
    s += b;
  }
}

// Reads an index of 2 or 4 bytes. 01 02 gives 258; a first byte of FF marks the long form, so FF
// 01 00 00 gives 65536. The result is never negative, so callers check only the upper bound.
int32_t ReadIndex(TBinaryReader& r) {
  const uint8_t first = r.ReadByte();
  if (first != 0xFF) return (first << 8) | r.ReadByte();
  // Separate declarators fix the order of the three reads; within a single expression the language
  // would leave it open.
  const uint8_t a = r.ReadByte(), b = r.ReadByte(), c = r.ReadByte();
  return (a << 16) | (b << 8) | c;
}

TAffineVector ReadVec12(TBinaryReader& r) {
  TAffineVector v;
  for (float& f : v) f = r.ReadSingleBE();
  return v;
}

// Fallback for chunks without a type of their own: the raw bytes are kept.
void TLWChunk::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  const std::span<const uint8_t> raw = data.Rest();
  Data.assign(raw.begin(), raw.end());
  data.Skip(data.Remaining());
}

void TLWParentChunk::Loaded(TLWObjectFile& file) {
  for (const auto& chunk : Items) chunk->Loaded(file);
}

// Sets the parent link that LoadData of POLS, VMAP and PTAG relies on, so a chunk must be added
// before it is loaded.
void TLWParentChunk::Add(std::unique_ptr<TLWChunk> chunk) {
  chunk->ParentChunk = this;
  Items.push_back(std::move(chunk));
}

// The first chunk with this id wins. The pointer leads into the chunk's own data and lasts only as
// long as that chunk does; null means there is none.
const std::vector<uint8_t>* TLWParentChunk::FindParam(std::string_view id) const {
  for (const auto& chunk : Items)
    if (chunk->ID == id) return &chunk->Data;
  return nullptr;
}

// A missing or short parameter reads as 0, so a surface without SMAN gets no smoothing.
float TLWParentChunk::FloatParam(std::string_view id) const {
  const std::vector<uint8_t>* d = FindParam(id);
  return d && d->size() >= 4 ? FloatAt(*d, 0) : 0;
}

uint16_t TLWParentChunk::WordParam(std::string_view id) const {
  const std::vector<uint8_t>* d = FindParam(id);
  return d && d->size() >= 2 ? static_cast<uint16_t>(((*d)[0] << 8) | (*d)[1]) : 0;
}

int32_t TLWParentChunk::IndexParam(std::string_view id) const {
  const std::vector<uint8_t>* d = FindParam(id);
  // The first byte decides how much must be there: 4 bytes after FF, otherwise 2. Anything shorter
  // gives 0 instead of reading past the end.
  if (!d || d->size() < 2 || ((*d)[0] == 0xFF && d->size() < 4)) return 0;
  TBinaryReader r(*d);
  return ReadIndex(r);
}

TAffineVector TLWParentChunk::VectorParam(std::string_view id) const {
  const std::vector<uint8_t>* d = FindParam(id);
  if (!d || d->size() < 12) return {0, 1, 2};
  return {FloatAt(*d, 0), FloatAt(*d, 4), FloatAt(*d, 8)};
}

// A point's place in Points is the number by which polygons and vertex maps name it, so file order
// must be kept.
void TLWPnts::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  // Bytes after the last whole point are ignored.
  const int64_t count = data.Remaining() / 12;
  Points.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) Points.push_back(ReadVec12(data));
  data.Skip(data.Remaining());
}

void TLWPols::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  const auto* layer = dynamic_cast<const TLWLayr*>(ParentChunk);
  if (!layer) throw ELWOError("LightWave chunk \"POLS\" stands outside a layer.");
  // Takes the first point list in the layer; the loop leaves Points null if there is none.
  for (const auto& chunk : layer->Items)
    if ((Points = dynamic_cast<const TLWPnts*>(chunk.get()))) break;
  if (!Points)
    throw ELWOError("LightWave chunk \"POLS\" comes before the points of layer \"" + layer->Name +
                    "\".");
  PolygonType = data.ReadChars(4);
  const int32_t pointCount = Points->PointCount();
  // Count words take 2 bytes and indices 2 or 4, so half the byte count is an upper bound for the
  // entries.
  Indices.reserve(static_cast<size_t>(data.Remaining() / 2));
  while (!data.Eof()) {
    const uint16_t word = data.ReadUInt16BE();
    // The low ten bits are the corner count: 0x0403 means 3 corners. The whole word is stored, so
    // the upper six bits are kept.
    const int32_t n = word & 0x3FF;
    data.CheckCount(n, 2);
    // Indices holds each polygon as its count word followed by its points. Two triangles give
    // Starts 0 and 4 and 8 entries in Indices.
    Starts.push_back(static_cast<int32_t>(Indices.size()));
    Indices.push_back(word);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t p = ReadIndex(data);
      if (p >= pointCount)
        throw ELWOError("LightWave chunk \"POLS\": polygon " + std::to_string(Starts.size() - 1) +
                        " uses point " + std::to_string(p) + " of " + std::to_string(pointCount) +
                        ".");
      Indices.push_back(p);
    }
  }
  // Plane normals need only the points, so they are made now; smoothing needs the surfaces and
  // waits for Loaded.
  ComputePolygonNormals();
}

// Builds a table of the polygons at each point in two passes, counting and then filling, and after
// it one plane normal per polygon. Polygons at point p stand in PointPolygons from PointStart[p]
// up to, but not including, PointStart[p + 1].
void TLWPols::ComputePolygonNormals() {
  const int32_t polygons = PolygonCount();
  const auto pointCount = static_cast<size_t>(Points->PointCount());
  // The polygons at each point, each once.
  PointStart.assign(pointCount + 1, 0);
  // Holds the last polygon seen at each point, so a polygon that names a point twice is counted
  // once.
  std::vector<int32_t> last(pointCount, -1);
  for (int32_t i = 0; i < polygons; ++i)
    for (int32_t p : Corners(i))
      if (last[static_cast<size_t>(p)] != i) {
        last[static_cast<size_t>(p)] = i;
        // Counted one place higher so that the running sum below yields start offsets: counts 2,
        // 1, 3 become 0, 2, 3, 6.
        ++PointStart[static_cast<size_t>(p) + 1];
      }
  for (size_t p = 0; p < pointCount; ++p) PointStart[p + 1] += PointStart[p];
  PointPolygons.resize(static_cast<size_t>(PointStart[pointCount]));
  std::vector<int32_t> fill(PointStart.begin(), PointStart.end() - 1);
  // Must start afresh so the second pass makes the same choices as the first; otherwise a point
  // with a single polygon would be skipped and its slot left at 0.
  last.assign(pointCount, -1);
  for (int32_t i = 0; i < polygons; ++i)
    for (int32_t p : Corners(i))
      if (last[static_cast<size_t>(p)] != i) {
        last[static_cast<size_t>(p)] = i;
        PointPolygons[static_cast<size_t>(fill[static_cast<size_t>(p)]++)] = i;
      }

  const std::vector<TAffineVector>& pts = Points->Points;
  PlaneNormals.resize(static_cast<size_t>(polygons));
  for (int32_t i = 0; i < polygons; ++i) {
    const std::span<const int32_t> c = Corners(i);
    TAffineVector& n = PlaneNormals[static_cast<size_t>(i)];
    if (c.size() >= 3) {
      const TAffineVector& a = pts[static_cast<size_t>(c[0])];
      // Only the first three corners set the plane; later corners have no influence, and the
      // corner order decides which way the normal points.
      n = VectorNormalize(VectorCrossProduct(VectorSubtract(pts[static_cast<size_t>(c[1])], a),
                                             VectorSubtract(pts[static_cast<size_t>(c[2])], a)));
    } else if (!c.empty()) {
      // One or two corners span no plane, so the direction from the origin to the first point
      // stands in.
      n = VectorNormalize(pts[static_cast<size_t>(c[0])]);
    } else {
      // An empty polygon still gets an entry, keeping PlaneNormals in step with the polygon
      // numbers.
      n = {0, 0, 0};
    }
  }
}

// Runs after the whole file is read, because the smoothing angle is found through the file's tags
// and surfaces.
void TLWPols::Loaded(TLWObjectFile& file) {
  TLWParentChunk::Loaded(file);
  SmoothCornerNormals(file);
}

// Gives each corner its polygon's plane normal plus those of the other polygons at that point that
// lie within the smoothing angle. The sum is not weighted by area. Each polygon applies its own
// angle, so two neighbours may differ at a shared point.
void TLWPols::SmoothCornerNormals(TLWObjectFile& file) {
  const int32_t polygons = PolygonCount();
  // Each polygon's smoothing angle is that of its own surface (0 without one).
  std::vector<float> angle(static_cast<size_t>(polygons), 0);
  // Remembers the angle per tag, so the lookup by name and the search through source surfaces run
  // once per tag and not once per polygon.
  std::unordered_map<uint16_t, float> angleOfTag;
  for (const auto& chunk : Items) {
    const auto* tags = dynamic_cast<const TLWPTag*>(chunk.get());
    if (!tags || tags->TagType != "SURF") continue;
    for (const TLWPTag::TPair& pair : tags->Pairs) {
      auto it = angleOfTag.find(pair.Tag);
      if (it == angleOfTag.end()) {
        const TLWSurf* surface = file.SurfaceByTag(pair.Tag);
        it = angleOfTag.emplace(pair.Tag, surface ? surface->FloatParam("SMAN") : 0.0f).first;
      }
      // PTAG loading has already checked the polygon number against this chunk. If a polygon is
      // tagged twice, the later pair wins.
      angle[static_cast<size_t>(pair.Polygon)] = it->second;
    }
  }

  // Indices has one count word per polygon besides the corners, so this leaves the number of
  // corners.
  CornerNormals.resize(Indices.size() - Starts.size());
  for (int32_t i = 0; i < polygons; ++i) {
    const float a = angle[static_cast<size_t>(i)];
    const TAffineVector& own = PlaneNormals[static_cast<size_t>(i)];
    const std::span<const int32_t> c = Corners(i);
    // Takes off the count words of the polygons before: after one triangle, polygon 1 starts at 4
    // in Indices and at 3 in CornerNormals.
    const size_t base = static_cast<size_t>(PolygonStart(i) - i);
    // Within the angle: arccos(dot) <= a, i.e. dot >= cos(a) while a is below pi.
    const bool all = a >= std::numbers::pi_v<float>;
    // Beyond pi the cosine rises again and would shut neighbours out, which is why such angles are
    // handled by the flag above.
    const float minDot = std::cos(a);
    for (size_t k = 0; k < c.size(); ++k) {
      TAffineVector n = own;
      // With angle 0 the corner keeps the plane normal unchanged.
      if (a > 0) {
        const auto p = static_cast<size_t>(c[k]);
        for (int32_t j = PointStart[p]; j < PointStart[p + 1]; ++j) {
          const int32_t q = PointPolygons[static_cast<size_t>(j)];
          // The polygon's own normal is already the start of the sum.
          if (q == i) continue;
          const TAffineVector& other = PlaneNormals[static_cast<size_t>(q)];
          if (all || VectorDotProduct(own, other) >= minDot) n = VectorAdd(n, other);
        }
        n = VectorNormalize(n);
      }
      CornerNormals[base + k] = n;
    }
  }
}

// Stores the entries flat: entry k belongs to EntryPoints[k], and its numbers start at Values[k *
// Dimension]. With Dimension 2, entry 3 has values 6 and 7.
void TLWVMap::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  const auto* pnts = dynamic_cast<const TLWPnts*>(ParentChunk);
  MapType = data.ReadChars(4);
  Dimension = data.ReadUInt16BE();
  Name = ReadEvenString(data);
  // A map without values is kept by type and name alone; its point list is passed over and
  // EntryPoints stays empty.
  if (Dimension == 0) {
    data.Skip(data.Remaining());
    return;
  }
  // Without a point list as parent the count is 0, so the first entry is refused.
  const int32_t pointCount = pnts ? pnts->PointCount() : 0;
  while (!data.Eof()) {
    const int32_t p = ReadIndex(data);
    if (p >= pointCount)
      throw ELWOError("LightWave chunk \"VMAP\" \"" + Name + "\" names point " + std::to_string(p) +
                      " of " + std::to_string(pointCount) + ".");
    data.CheckCount(Dimension, 4);
    EntryPoints.push_back(p);
    for (int d = 0; d < Dimension; ++d) Values.push_back(data.ReadSingleBE());
  }
}

// The place of a text in Tags is the tag number PTAG uses, so empty texts must keep their place
// too.
void TLWTags::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  while (!data.Eof()) Tags.push_back(ReadEvenString(data));
}

// Every polygon number is checked here against the parent POLS chunk, which lets the smoothing
// step index by it directly.
void TLWPTag::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  const auto* pols = dynamic_cast<const TLWPols*>(ParentChunk);
  const int32_t polygons = pols ? pols->PolygonCount() : 0;
  TagType = data.ReadChars(4);
  while (!data.Eof()) {
    const int32_t polygon = ReadIndex(data);
    const uint16_t tag = data.ReadUInt16BE();
    if (polygon >= polygons)
      throw ELWOError("LightWave chunk \"PTAG\" tags polygon " + std::to_string(polygon) + " of " +
                      std::to_string(polygons) + ".");
    Pairs.push_back({polygon, tag});
  }
}

// Groups the polygons by tag, in the order in which the tags first appear. Pairs (0, 2), (1, 5),
// (2, 2) give tag 2 with polygons 0 and 2, then tag 5 with polygon 1.
std::vector<TLWPTag::TTagPolygons> TLWPTag::PolygonsByTag() const {
  std::vector<TTagPolygons> out;
  std::unordered_map<uint16_t, size_t> at;
  for (const TPair& pair : Pairs) {
    // The offered position is stored only for a new tag; a known tag keeps the position of its
    // group.
    auto [it, added] = at.emplace(pair.Tag, out.size());
    if (added) out.push_back({pair.Tag, {}});
    out[it->second].Polygons.push_back(pair.Polygon);
  }
  return out;
}

void TLWSurf::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  // Kept for later lookups of the source surface, so the file object must outlive the surface and
  // stay at its address.
  FFile = &file;
  Name = ReadEvenString(data);
  Source = ReadEvenString(data);
  ReadSubChunks(data, *this, " of surface \"" + Name + "\"");
}

// Looks in this surface first, then in the surface named by Source, and so on. Sources are found
// only once LoadFromStream has indexed the surfaces; before that only the surface's own parameters
// are seen.
const std::vector<uint8_t>* TLWSurf::FindParam(std::string_view id) const {
  // A chain of source surfaces ends at the latest after every surface was asked once.
  const TLWSurf* surface = this;
  // The limit also ends a circle, such as two surfaces that name each other as source.
  for (size_t hops = 0; surface && hops <= (FFile ? FFile->Chunks.size() : 0); ++hops) {
    // The qualified call searches one surface's own items; an unqualified one would start this
    // walk again inside itself.
    if (const std::vector<uint8_t>* d = surface->TLWParentChunk::FindParam(id)) return d;
    if (surface->Source.empty() || !FFile) return nullptr;
    surface = FFile->SurfaceByName(surface->Source);
  }
  return nullptr;
}

void TLWLayr::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  Number = data.ReadUInt16BE();
  Flags = data.ReadUInt16BE();
  Pivot = ReadVec12(data);
  Name = ReadEvenString(data);
  // The parent number may be absent; the member then keeps its initial value.
  if (data.Remaining() >= 2) Parent = data.ReadUInt16BE();
  data.Skip(data.Remaining());
}

void TLWClip::LoadData(TBinaryReader& data, TLWObjectFile& file) {
  (void)file;
  ClipIndex = data.ReadUInt32BE();
  ReadSubChunks(data, *this, " of clip " + std::to_string(ClipIndex));
}

// Checks the header, then reads chunks in file order while tracking where the next one belongs.
// The tree is complete before any chunk's Loaded runs.
void TLWObjectFile::LoadFromStream(TBinaryReader& stream) {
  if (stream.Remaining() < 8 || !SameTextAscii(stream.ReadChars(4), "FORM"))
    throw ELWOError("Invalid magic number. Not a valid Lightwave Object");
  // This size includes the four bytes of "LWO2" read next, hence the 4 added back in the
  // comparison below.
  const uint32_t formSize = stream.ReadUInt32BE();
  if (stream.Remaining() < 4 || stream.ReadChars(4) != "LWO2")
    throw ELWOError("Only Version 6.0+ version objects are supported.");
  // The form's size tells a file cut after a whole chunk from a complete one.
  if (formSize > static_cast<uint64_t>(stream.Remaining()) + 4)
    throw ELWOError("The LightWave object is cut short: its form claims " +
                    std::to_string(formSize) + " bytes, " + std::to_string(stream.Remaining() + 4) +
                    " are there.");

  // These four hold the placement state: the list and parent for ordinary chunks, and the latest
  // PNTS and POLS, which own the vertex maps and polygon tags that follow them.
  TLWChunkList* current = &Chunks;
  TLWParentChunk* currentParent = nullptr;
  TLWParentChunk* points = nullptr;
  TLWParentChunk* polygons = nullptr;
  while (!stream.Eof()) {
    if (stream.Remaining() < 8) throw ELWOError("The LightWave object ends inside a chunk header.");
    std::string id = stream.ReadChars(4);
    const uint32_t size = stream.ReadUInt32BE();
    std::unique_ptr<TLWChunk> chunk;
    if (id == "PNTS") {
      chunk = std::make_unique<TLWPnts>();
    } else if (id == "POLS") {
      chunk = std::make_unique<TLWPols>();
    } else if (id == "VMAP") {
      chunk = std::make_unique<TLWVMap>();
    } else if (id == "TAGS") {
      chunk = std::make_unique<TLWTags>();
    } else if (id == "PTAG") {
      chunk = std::make_unique<TLWPTag>();
    } else if (id == "SURF") {
      chunk = std::make_unique<TLWSurf>();
    } else if (id == "LAYR") {
      chunk = std::make_unique<TLWLayr>();
    } else if (id == "CLIP") {
      chunk = std::make_unique<TLWClip>();
    } else {
      chunk = std::make_unique<TLWChunk>();
    }
    chunk->ID = id;
    chunk->Size = size;
    // The stream already stands at the next chunk after this, however much of its data the chunk
    // reads.
    TBinaryReader data = ChunkData(stream, id, size, "");
    // Ownership moves into the tree below, so this plain pointer is what remains for loading the
    // chunk.
    TLWChunk* placed = chunk.get();

    // These attach to the latest points or polygons, not to the layer. VMAD has no type of its own
    // and is kept as raw bytes.
    if (id == "PTAG" || id == "VMAP" || id == "VMAD") {
      TLWParentChunk* owner = id == "PTAG" ? polygons : points;
      if (!owner)
        throw ELWOError("LightWave chunk \"" + id + "\" comes before any " +
                        (id == "PTAG" ? "POLS" : "PNTS") + " chunk.");
      owner->Add(std::move(chunk));
    } else {
      // These kinds stand at the top level and end the current layer. Surfaces and tags must land
      // there, because the indexing loop at the end searches only Chunks.
      if (id == "LAYR" || id == "SURF" || id == "TAGS" || id == "CLIP") {
        current = &Chunks;
        currentParent = nullptr;
      }
      if (currentParent) {
        currentParent->Add(std::move(chunk));
      } else {
        current->push_back(std::move(chunk));
      }
    }
    placed->LoadData(data, *this);

    // Only now, so the layer itself went to the top level while the chunks after it go inside. The
    // id chose the type above, which is why a static cast is enough.
    if (id == "LAYR") {
      currentParent = static_cast<TLWParentChunk*>(placed);
      current = &currentParent->Items;
    } else if (id == "POLS") {
      polygons = static_cast<TLWParentChunk*>(placed);
    } else if (id == "PNTS") {
      points = static_cast<TLWParentChunk*>(placed);
    }
  }
  for (const auto& chunk : Chunks) {
    if (const auto* surf = dynamic_cast<const TLWSurf*>(chunk.get()))
      FSurfaces.emplace(surf->Name, surf);
    // The first TAGS chunk serves the whole file; later ones are not consulted.
    if (!FTags) FTags = dynamic_cast<const TLWTags*>(chunk.get());
  }
  // Must come last: smoothing asks for surfaces by tag and needs both indexes filled.
  for (const auto& chunk : Chunks) chunk->Loaded(*this);
}

// Throws for a number outside the list instead of returning an empty name. The reference leads
// into the TAGS chunk and lives as long as it.
const std::string& TLWObjectFile::TagName(int32_t tag) const {
  if (!FTags)
    throw ELWOError("LightWave chunk \"PTAG\" names tag " + std::to_string(tag) +
                    " but the file has no \"TAGS\" chunk.");
  if (tag < 0 || static_cast<size_t>(tag) >= FTags->Tags.size())
    throw ELWOError("LightWave chunk \"PTAG\" names tag " + std::to_string(tag) + " of " +
                    std::to_string(FTags->Tags.size()) + " in \"TAGS\".");
  return FTags->Tags[static_cast<size_t>(tag)];
}

const TLWSurf* TLWObjectFile::SurfaceByName(std::string_view name) const {
  const auto it = FSurfaces.find(name);
  return it == FSurfaces.end() ? nullptr : it->second;
}

// A bad tag number throws, while a valid tag without a surface of that name gives null, which
// callers must handle.
const TLWSurf* TLWObjectFile::SurfaceByTag(int32_t tag) const {
  return SurfaceByName(TagName(tag));
}

// Matches the index stored in the clip, not its place in the file; null when no clip has it.
const TLWClip* TLWObjectFile::ClipByIndex(uint32_t index) const {
  for (const auto& chunk : Chunks)
    if (const auto* clip = dynamic_cast<const TLWClip*>(chunk.get());
        clip && clip->ClipIndex == index)
      return clip;
  return nullptr;
}

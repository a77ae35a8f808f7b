#pragma once

// LightWave objects of the LWO2 generation: an IFF container ("FORM", a big-endian size,
// "LWO2") of chunks, read into a tree. A layer (LAYR) holds the chunks after it up to the next
// LAYR, SURF, TAGS or CLIP; a PNTS chunk holds its vertex maps (VMAP, VMAD); a POLS chunk holds
// its polygon tags (PTAG). SURF and CLIP chunks hold sub-chunks with 16-bit sizes. Chunks the
// reader does not decode keep their bytes. Each polygon gets a plane normal and a normal per
// corner, smoothed with the polygons that share the corner's point within the smoothing angle
// ("SMAN") of the polygon's own surface.
//
// Indexes (VX) are 32-bit; an index outside its list, a chunk that runs past the end of the
// file and a chunk in a place where it means nothing refuse the file with a message naming the
// chunk.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/vector_types.h"

class TBinaryReader;
class TLWObjectFile;
class TLWParentChunk;

class ELWOError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// S0: characters up to a zero byte, padded to an even length.
std::string ReadEvenString(TBinaryReader& r);
// VX: a U2, or, after a first byte of 255, the 24-bit number in the next three bytes.
int32_t ReadIndex(TBinaryReader& r);
// A VEC12.
TAffineVector ReadVec12(TBinaryReader& r);

class TLWChunk {
 public:
  TLWChunk() = default;
  virtual ~TLWChunk() = default;
  TLWChunk(const TLWChunk&) = delete;
  TLWChunk& operator=(const TLWChunk&) = delete;

  // Reads the chunk's data (the reader holds exactly its bytes); by default keeps them raw.
  virtual void LoadData(TBinaryReader& data, TLWObjectFile& file);
  // Called once after the whole file was read.
  virtual void Loaded(TLWObjectFile& file) { (void)file; }

  std::string ID;
  uint32_t Size = 0;
  std::vector<uint8_t> Data;
  TLWParentChunk* ParentChunk = nullptr;
};

using TLWChunkList = std::vector<std::unique_ptr<TLWChunk>>;

class TLWParentChunk : public TLWChunk {
 public:
  void Loaded(TLWObjectFile& file) override;
  void Add(std::unique_ptr<TLWChunk> chunk);

  // The data of the first child chunk with that ID, or null.
  virtual const std::vector<uint8_t>* FindParam(std::string_view id) const;
  // Parameter values on that data: 0 (a vector (0, 1, 2)) when absent or too short.
  float FloatParam(std::string_view id) const;
  uint16_t WordParam(std::string_view id) const;
  int32_t IndexParam(std::string_view id) const;
  TAffineVector VectorParam(std::string_view id) const;

  TLWChunkList Items;
};

class TLWPnts : public TLWParentChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  int32_t PointCount() const { return static_cast<int32_t>(Points.size()); }

  std::vector<TAffineVector> Points;
};

class TLWPols : public TLWParentChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  void Loaded(TLWObjectFile& file) override;

  int32_t PolygonCount() const { return static_cast<int32_t>(Starts.size()); }
  // Position in Indices of the polygon's first word (its corner count and flags).
  int32_t PolygonStart(int32_t polygon) const { return Starts[static_cast<size_t>(polygon)]; }
  int32_t VertexCount(int32_t polygon) const {
    return Indices[static_cast<size_t>(PolygonStart(polygon))] & 0x3FF;
  }
  // The point indexes of the polygon's corners.
  std::span<const int32_t> Corners(int32_t polygon) const {
    return {Indices.data() + PolygonStart(polygon) + 1, static_cast<size_t>(VertexCount(polygon))};
  }
  // The smoothed normal of corner k (from 0) of the polygon.
  const TAffineVector& CornerNormal(int32_t polygon, int32_t k) const {
    return CornerNormals[static_cast<size_t>(PolygonStart(polygon) - polygon + k)];
  }

  std::string PolygonType;
  // Per polygon its first word as stored (corner count in the low 10 bits, flags above), then
  // its point indexes.
  std::vector<int32_t> Indices;
  std::vector<int32_t> Starts;
  std::vector<TAffineVector> PlaneNormals;
  std::vector<TAffineVector> CornerNormals;
  // The layer's points the polygons index.
  const TLWPnts* Points = nullptr;

 private:
  void ComputePolygonNormals();
  void SmoothCornerNormals(TLWObjectFile& file);

  // The polygons at each point, each once, in polygon order: PointPolygons[PointStart[p] ..
  // PointStart[p + 1]).
  std::vector<int32_t> PointStart;
  std::vector<int32_t> PointPolygons;
};

class TLWVMap : public TLWChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  int32_t EntryCount() const { return static_cast<int32_t>(EntryPoints.size()); }
  // Value d (from 0) of entry i; 0 beyond the map's dimension.
  float Value(int32_t i, int32_t d) const {
    return d < Dimension ? Values[static_cast<size_t>(i) * Dimension + static_cast<size_t>(d)] : 0;
  }

  std::string MapType;
  uint16_t Dimension = 0;
  std::string Name;
  std::vector<int32_t> EntryPoints;
  std::vector<float> Values;
};

class TLWTags : public TLWChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  std::vector<std::string> Tags;
};

class TLWPTag : public TLWChunk {
 public:
  struct TPair {
    int32_t Polygon;
    uint16_t Tag;
  };
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  struct TTagPolygons {
    uint16_t Tag;
    std::vector<int32_t> Polygons;
  };
  // The polygons of each tag, the tags in order of first appearance, the polygons in pair
  // order.
  std::vector<TTagPolygons> PolygonsByTag() const;

  std::string TagType;
  std::vector<TPair> Pairs;
};

class TLWSurf : public TLWParentChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  // Its own sub-chunk's data, else the source surface's.
  const std::vector<uint8_t>* FindParam(std::string_view id) const override;

  std::string Name;
  std::string Source;

 private:
  const TLWObjectFile* FFile = nullptr;
};

class TLWLayr : public TLWParentChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;

  uint16_t Number = 0;
  uint16_t Flags = 0;
  TAffineVector Pivot{};
  std::string Name;
  int32_t Parent = -1;
};

class TLWClip : public TLWParentChunk {
 public:
  void LoadData(TBinaryReader& data, TLWObjectFile& file) override;
  uint32_t ClipIndex = 0;
};

class TLWObjectFile {
 public:
  // Reads the whole file; throws ELWOError (or EReadError) on malformed data.
  void LoadFromStream(TBinaryReader& stream);

  // The string of that index of the first TAGS chunk; throws when there is none.
  const std::string& TagName(int32_t tag) const;
  const TLWSurf* SurfaceByName(std::string_view name) const;
  // The surface a polygon tag names; null when no surface has that name.
  const TLWSurf* SurfaceByTag(int32_t tag) const;
  const TLWClip* ClipByIndex(uint32_t index) const;

  TLWChunkList Chunks;

 private:
  // The first surface of each name and the first TAGS chunk, found once the file is read.
  std::unordered_map<std::string_view, const TLWSurf*> FSurfaces;
  const TLWTags* FTags = nullptr;
};

#pragma once

// LightWave objects (".lwo", LWO2) into an engine mesh holder: one library material per surface
// (colour, diffuse, luminosity, specular, glossiness, transparency, double sides and a
// reflection image; image maps of the surface's texture blocks are not applied) and one mesh
// object per layer, with its points, their "TXUV" texture coordinates, a normal per polygon
// corner and one face group per surface its polygons use. Polygons of two points give a
// degenerate triangle; those of more than three are split into triangles as
// formats/ear_clipping.h tells, quads by its quad rule (a polygon that cannot be split, as a fan
// from its first corner, counted in a warning). No skeleton, no animation. A file whose
// polygons are all of other types (SUBD patches) reads nothing and says so in the side data.
//
// Texture files named by the object (a clip's "STIL" image) are looked up by their plain name
// in the object's folder and the library's texture folders.

#include <string>
#include <vector>

#include "engine/vector_file.h"

class TLWObjectFile;
class TLWSurf;
class TLWLayr;
class TLWPnts;
class TLWVMap;
class TLWPols;
class TMeshObject;

class TGLLWOVectorFile : public TVectorFile {
 public:
  using TVectorFile::TVectorFile;

  TVectorFileSideData LoadFromStream(TBinaryReader& stream) override;

 private:
  void AddSurface(const TLWSurf& surface);
  void AddLayer(const TLWLayr& layer);
  void AddPoints(const TLWPnts& points, TMeshObject& mesh);
  void AddVertexMap(const TLWVMap& map, TMeshObject& mesh);
  void AddPolygons(const TLWPols& polygons, TMeshObject& mesh);

  TLWObjectFile* FFile = nullptr;
  // Polygons split as a fan because they cross themselves or have no area.
  int32_t FFannedPolygons = 0;
  // Polygon types other than FACE that the layers hold (SUBD, PTCH, ...), in order of first use.
  std::vector<std::string> FOtherPolygonTypes;
};

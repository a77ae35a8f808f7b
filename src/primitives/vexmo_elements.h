#pragma once

// The primitive generator: builds one of the built-in parametric shapes (a type number and a
// block of parameters) into a face group of a mesh, appending points, texture points of one
// layer and triangles with smoothing bits. The primitive page, the cut by the primitive and
// scripts call it; they build into a scratch mesh and copy the result themselves. The main
// window owns one generator; tests make their own.
//
// Builders work in a Z-up frame around a centre (the dispatcher passes the origin), most shapes
// inside the box -0.5..0.5; the dispatcher turns the new points for a Y-up camera afterwards.
// Each builder takes its undo point (under its own caption, while RecordUndo is set) before
// its first change of the mesh, and never moves or deletes what the mesh already holds.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector_types.h"
#include "model/model_records.h"

struct TBeamProfile;
class TEditorHost;
class TElementsGeom;
class TTexturePointFinder;
class TUndoA;
struct TCylElement;
using TCylElements = std::vector<TCylElement>;

// The built-in types: the item index of the primitive page's type list. Script primitives
// follow them and never reach the dispatcher.
enum class TPrimType : int32_t {
  Box,
  Tetraedr,
  Pyramid,
  Disk,
  Cylinder,
  Annulus,
  Arrow,
  Arrow2,
  Cone,
  Bobbin,
  Washer,
  WasherDoubleSide,
  Sphere,
  Plane,
  Icosahedron,
  Dodecahedron,
  Octaedr,
  Cuboctahedron,
  Capsule,
  RoundCube,
  Bushing,
  Torus,
  Steps,
  Star,
  GearWheel,
  Geosphere,
  Text,
  Corner,
  LOD,
  Spring,
  LBeam,
  CBeam,
  OBeam,
  HBeam,
  TBeam,
  OOBeam,
  OOOBeam,
  OCBeam,
  OCCBeam,
  CCBeam,
  Nut,
};
inline constexpr int32_t PrimitiveTypeCount = 41;

// The name the type list shows for a built-in type; empty outside 0..40.
std::string_view PrimitiveTypeName(int32_t Type);

// The parameters of one build. Index k is row k of the type's editors of that kind; check 0 is
// "Invert" for every type that has checks (the level-of-detail impostor's is "as cube").
struct TPrimParams {
  std::array<int32_t, 12> Ints{};
  std::array<float, 12> Floats{};
  std::array<bool, 12> Checks{};
};

// What a build adds at most, computed from the parameters before building.
struct TPrimCounts {
  double Points = 0;
  double Triangles = 0;
};
// A build that would add more triangles (or points) than this is refused: 32-bit indices,
// memory and a preview that rebuilds on every change all end well before the parameters' own
// bounds do.
inline constexpr double MaxPrimitiveTriangles = 20'000'000;

// False for a type that the dispatcher does not build (outside 0..40, text, the impostor, or a
// shape not yet available); otherwise the upper bounds of what BuildPrimitive would add.
bool EstimatePrimitiveCounts(int32_t Type, const TPrimParams& Params, TPrimCounts& Counts);

// Writes a triangle's three layer-0 texture indices and its smoothing bits. A negative Smooth
// is a range error (std::out_of_range): the bits are unsigned.
void SetTrigTexAndSmooth(TTrigA& Trig, int32_t Tex0, int32_t Tex1, int32_t Tex2, int32_t Smooth);

struct TImpostorTexEntry;
struct TTextTriangles;

class TVexmoElements {
 public:
  TVexmoElements();
  ~TVexmoElements();
  TVexmoElements(const TVexmoElements&) = delete;
  TVexmoElements& operator=(const TVexmoElements&) = delete;

  // Target of the current (or last) build, set by BuildPrimitive or SetTarget. FirstNewTriangle
  // is the face group's triangle count before the build (builders flip from there).
  TMeshA* Mesh = nullptr;
  int32_t FaceIndex = 0;
  int32_t FirstNewTriangle = 0;
  // The model undo history; builders add their point there while RecordUndo is set. Callers
  // switch RecordUndo off around previews and builds into a new face group.
  TUndoA* Undo = nullptr;
  bool RecordUndo = true;
  // The texture layer and tolerance of the builders' texture-point look-ups.
  int32_t TextureLayer = 0;
  float TexTolerance = 1e-5f;
  // Messages of refused builds: the main window.
  TEditorHost* Host;
  // Why the last BuildPrimitive returned false for a type it builds; empty otherwise.
  std::string LastError;
  // Where the geosphere takes its levels: the program-wide store unless a test points it at its
  // own.
  TElementsGeom* Geom;
  // Set by BuildPrimitive for the build's length: the build is a preview.
  bool PreviewBuild = false;

  // Builds type PrimType into face group Face of Target; the dispatcher works on its own copy
  // of Params. With YUp the new points (x, y, z) become (-x, z, y), so that the builders' Z
  // axis is the model's Y axis. False, with nothing changed and no undo point, for a type it
  // does not build, a face group the mesh does not have (or a proxy mesh), a float parameter
  // that is not finite, or a shape above MaxPrimitiveTriangles (these three with LastError and
  // a message through Host). Preview only says the build is for the preview: refusals then go
  // to the status bar instead of a message box.
  bool BuildPrimitive(int32_t PrimType, TMeshA& Target, int32_t Face, const TPrimParams& Params,
                      bool Preview, bool YUp);

  // Sets the target for builder calls made outside BuildPrimitive (tests, other generators'
  // own routines) and starts texture look-ups afresh.
  void SetTarget(TMeshA& Target, int32_t Face);

  // ---- Builders (their arguments as the dispatcher passes them; C is the centre) ----
  void BuildCube(const TAffineVector& C, const TPrimParams& P);
  void BuildTetrahedron(const TAffineVector& C, const TPrimParams& P);
  void BuildPyramid(const TAffineVector& C, const TPrimParams& P);
  void BuildIcosahedron(const TAffineVector& C, const TPrimParams& P, const TAffineVector& Size);
  void BuildDodecahedron(const TAffineVector& C, const TPrimParams& P, const TAffineVector& Size);
  void BuildOctahedron(const TAffineVector& C, const TPrimParams& P, const TAffineVector& Size);
  void BuildCuboctahedron(const TAffineVector& C, const TPrimParams& P, const TAffineVector& Size);
  void BuildDisk(const TAffineVector& C, const TPrimParams& P, const TAffineVector& Size,
                 float StartAngle, float Sweep);
  void BuildSteps(const TAffineVector& C, const TPrimParams& P, float Rise);
  void BuildCylinder(const TAffineVector& C, int32_t Slices, int32_t Stacks, const TPrimParams& P,
                     float Scale, float StartAngle, float Sweep, float UpRadius, float DownRadius,
                     float Width2);
  void BuildAnnulus(const TAffineVector& C, const TPrimParams& P);
  void BuildCone(const TPrimParams& P);
  void BuildBobbin(const TAffineVector& C, int32_t Slices, const TPrimParams& P);
  void BuildWasher(const TPrimParams& P);
  void BuildWasherDoubleSide(const TPrimParams& P);
  void BuildSphere(const TPrimParams& P);
  void BuildCapsule(const TAffineVector& C, const TPrimParams& P, float Radius, float Height);
  void BuildBushing(const TAffineVector& C, const TPrimParams& P, float RadiusScale,
                    float HeightScale);
  // Angles in degrees: the sweep about Z (a full circle unless strictly between 0 and 360) and
  // the tube's arc (a full circle when both are 0). With SkipAlign neither "Align Up"
  // (Ints[3]) nor "Invert" is applied: the caller does what it needs.
  void BuildTorus(const TAffineVector& C, const std::array<bool, 12>& Checks,
                  const std::array<int32_t, 12>& Ints, float RingStart, float RingSweep,
                  float TubeStart, float TubeSweep, float R, int32_t Style, bool SkipAlign);

  void BuildSpring(const TAffineVector& C, const TPrimParams& P, int32_t Style, int32_t Turns);
  void BuildNut(const TAffineVector& C, const TPrimParams& P);
  void BuildArrow(const TPrimParams& P);
  void BuildArrow2(const TPrimParams& P);
  void BuildStar(const TAffineVector& C, const TPrimParams& P);
  void BuildGearwheel(const TAffineVector& C, const TPrimParams& P);
  // ShowWarnings: a missing data file is reported (Create), or not (preview).
  void BuildGeosphere(const TPrimParams& P, bool ShowWarnings);
  void BuildRoundCube(const TAffineVector& C, const TPrimParams& P);
  void BuildPlane(const TPrimParams& P);
  void BuildCorner(const TAffineVector& C, const TPrimParams& P);
  // The ten straight beams, one construction over each profile's data (beam_builder.h).
  void BuildLBeam(const TPrimParams& P);
  void BuildCBeam(const TPrimParams& P);
  void BuildOBeam(const TPrimParams& P);
  void BuildHBeam(const TPrimParams& P);
  void BuildTBeam(const TPrimParams& P);
  void BuildOOBeam(const TPrimParams& P);
  void BuildOOOBeam(const TPrimParams& P);
  void BuildOCBeam(const TPrimParams& P);
  void BuildOCCBeam(const TPrimParams& P);
  void BuildCCBeam(const TPrimParams& P);
  void BuildBeam(const TBeamProfile& Profile, const TPrimParams& P);

  // The ring and cap builder: turns the profile about the builder's Z axis into rings of
  // Segments points (one more on a partial sweep), texture points and triangle bands into face
  // group Face of the target mesh (see revolve_routines.h for the profile). Angles in
  // degrees; Sweep strictly between 0 and 360 is partial, anything else a full circle. Takes
  // the undo point Caption unless Caption is empty.
  void RevolveProfile(const TAffineVector& Center, int32_t Face, int32_t Segments,
                      const TCylElements& Profile, bool Closed, const std::string& Caption,
                      bool Absolute, float StartAngle, float Sweep);

  // The level-of-detail impostor's box ("as cube") or crossed planes around Min..Max, textured
  // by the 24 entries of its packed snapshots (lod_impostor.h). Without UpAxis no face looks
  // up or down. The points stay where the model is: no centre, no turn for the camera's up.
  void BuildImpostorGeometry(const TAffineVector& Min, const TAffineVector& Max,
                             const std::array<TImpostorTexEntry, 24>& Entries, bool AsCube,
                             bool UpAxis);
  // The text primitive from the flat triangles of its glyphs, recorded at scale 1 / Smooth
  // (space_text.h). False, with no undo point, when there is nothing to add.
  bool BuildSpaceTextMesh(TTextTriangles Recorded, int32_t Smooth);

  // ---- What every builder does, for the builders of other files ----
  // The undo point, when there is a history and RecordUndo is set.
  void AddUndoPoint(const std::string& Caption);
  // The texture point (U, V) of TextureLayer within TexTolerance, found or appended.
  int32_t TexPoint(float U, float V);
  // Appends a point (unselected, bone 0); its index.
  int32_t AddPoint(double X, double Y, double Z);
  // Appends a triangle to face group FaceIndex with its layer-0 texture indices and smoothing.
  void AddTriangle(int32_t P0, int32_t P1, int32_t P2, int32_t T0, int32_t T1, int32_t T2,
                   uint32_t Smooth);
  // "Invert": turns every triangle this build added.
  void FlipNewTriangles();
  // The "Align X", "Align Y(Z)" and "Align Up" integers Ints[FirstInt..FirstInt + 2]: each
  // moves the points First.. half a unit along its axis (see ShiftPointsOnAxis).
  void ShiftAlignPoints(size_t First, const TPrimParams& P, size_t FirstInt);

 private:
  std::unique_ptr<TTexturePointFinder> FFinder;
};

// The default parameter block of a built-in type (every editor at its default value); zeros
// outside 0..40.
TPrimParams PrimitiveDefaultParams(int32_t Type);

#include "primitives/vexmo_elements.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/core_routines.h"
#include "model/editor_host.h"
#include "model/plain_mesh_procedures.h"
#include "model/triangle_subdivision.h"
#include "model/undo_history.h"
#include "primitives/beam_builder.h"
#include "primitives/geosphere_data.h"
#include "primitives/revolve_routines.h"

namespace {

constexpr std::string_view kPrimitiveTypeNames[PrimitiveTypeCount] = {
    "Box",
    "Tetraedr",
    "Pyramid",
    "Disk",
    "Cylinder",
    "Annulus",
    "Arrow",
    "Arrow 2",
    "Cone",
    "Bobbin",
    "Washer",
    "Washer Double Side",
    "Sphere",
    "Plane",
    "Icosahedron",
    "Dodecahedron",
    "Octaedr",
    "Cuboctahedron",
    "Capsule",
    "Round cube",
    "Bushing",
    "Torus",
    "Steps",
    "Star",
    "GearWheel",
    "Geosphere",
    "Text ( No warranty! Depend on your videocard. )",
    "Corner",
    "LOD",
    "Spring",
    "L-beam",
    "C-beam",
    "O-beam",
    "H-beam",
    "T-beam",
    "OO-beam",
    "OOO-beam",
    "OC-beam",
    "OCC-beam",
    "CC-beam",
    "Nut (hardware)",
};

// One built-in type of the dispatcher: its builder with the values it is passed, the bounds of
// what it adds, and how many of the float parameters it reads (0..FloatCount - 1).
struct TPrimHandler {
  void (*Build)(TVexmoElements& E, const TPrimParams& P) = nullptr;
  TPrimCounts (*Counts)(const TPrimParams& P) = nullptr;
  int FloatCount = 0;
};

constexpr TAffineVector kOrigin{0, 0, 0};

double AtLeast(int32_t Value, int32_t Low) {
  return static_cast<double>(std::max(Value, Low));
}

// A profile of Elements rings of Segments points (one more on a partial sweep), every pair of
// rings a band of two triangles a segment, two more where a band closes a cut.
TPrimCounts RevolveCounts(double Elements, double Segments) {
  return {Elements * (Segments + 1), 2 * Elements * Segments + 2 * Elements};
}

TPrimCounts Fixed(double Points, double Triangles) {
  return {Points, Triangles};
}

// The beams' builders by type (their counts are at most those of the OOO-beam).
void (*BeamHandler(TPrimType Type))(TVexmoElements&, const TPrimParams&) {
  switch (Type) {
    case TPrimType::LBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildLBeam(p); };
    case TPrimType::CBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildCBeam(p); };
    case TPrimType::OBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildOBeam(p); };
    case TPrimType::HBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildHBeam(p); };
    case TPrimType::TBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildTBeam(p); };
    case TPrimType::OOBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildOOBeam(p); };
    case TPrimType::OOOBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildOOOBeam(p); };
    case TPrimType::OCBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildOCBeam(p); };
    case TPrimType::OCCBeam:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildOCCBeam(p); };
    default:
      return [](TVexmoElements& e, const TPrimParams& p) { e.BuildCCBeam(p); };
  }
}

TPrimHandler HandlerOf(TPrimType Type) {
  using P = const TPrimParams&;
  using E = TVexmoElements&;
  switch (Type) {
    case TPrimType::Box:
      return {[](E e, P p) { e.BuildCube(kOrigin, p); }, [](P) { return Fixed(8, 12); }, 0};
    case TPrimType::Tetraedr:
      return {[](E e, P p) { e.BuildTetrahedron(kOrigin, p); }, [](P) { return Fixed(4, 4); }, 0};
    case TPrimType::Pyramid:
      return {[](E e, P p) { e.BuildPyramid(kOrigin, p); }, [](P) { return Fixed(5, 6); }, 0};
    case TPrimType::Disk:
      return {[](E e, P p) {
                e.BuildDisk(kOrigin, p, {0.5f, 0.5f, 0.5f}, p.Floats[0], p.Floats[1]);
              },
              [](P p) {
                const double n = AtLeast(p.Ints[0], 2);
                return p.Checks[1] ? RevolveCounts(1 + AtLeast(p.Ints[1], 1), n) : Fixed(n, n);
              },
              2};
    case TPrimType::Cylinder:
      return {[](E e, P p) {
                e.BuildCylinder(kOrigin, std::max(p.Ints[0], 2), std::max(p.Ints[1], 1), p, 1.0f,
                                p.Floats[0], p.Floats[1], p.Floats[2], p.Floats[3], p.Floats[4]);
              },
              [](P p) { return RevolveCounts(AtLeast(p.Ints[1], 1) + 3, AtLeast(p.Ints[0], 2)); },
              5};
    case TPrimType::Annulus:
      return {
          [](E e, P p) { e.BuildAnnulus(kOrigin, p); },
          [](P p) { return RevolveCounts(2 * AtLeast(p.Ints[1], 1) + 2, AtLeast(p.Ints[0], 2)); },
          7};
    case TPrimType::Cone:
      return {[](E e, P p) { e.BuildCone(p); },
              [](P p) {
                return RevolveCounts(1 + AtLeast(p.Ints[1], 1) + AtLeast(p.Ints[2], 1),
                                     AtLeast(p.Ints[0], 2));
              },
              2};
    case TPrimType::Bobbin:
      return {[](E e, P p) { e.BuildBobbin(kOrigin, std::max(p.Ints[0], 2), p); },
              [](P p) { return RevolveCounts(8, AtLeast(p.Ints[0], 2)); }, 8};
    case TPrimType::Washer:
      return {[](E e, P p) { e.BuildWasher(p); },
              [](P p) { return RevolveCounts(8, AtLeast(p.Ints[0], 2)); }, 10};
    case TPrimType::WasherDoubleSide:
      return {[](E e, P p) { e.BuildWasherDoubleSide(p); },
              [](P p) { return RevolveCounts(12, AtLeast(p.Ints[0], 2)); }, 10};
    case TPrimType::Sphere:
      return {[](E e, P p) { e.BuildSphere(p); },
              [](P p) {
                const double s = AtLeast(p.Ints[0], 1), t = AtLeast(p.Ints[1], 1);
                return Fixed((s + 1) * (t + 1) + 2 * (s + 2), 2 * s * t + 2 * s);
              },
              4};
    case TPrimType::Icosahedron:
      return {[](E e, P p) {
                e.BuildIcosahedron(kOrigin, p, {1, 1, 1});
              },
              [](P) { return Fixed(12, 20); }, 0};
    case TPrimType::Dodecahedron:
      return {[](E e, P p) {
                e.BuildDodecahedron(kOrigin, p, {1, 1, 1});
              },
              [](P) { return Fixed(20, 36); }, 0};
    case TPrimType::Octaedr:
      return {[](E e, P p) {
                e.BuildOctahedron(kOrigin, p, {1, 1, 1});
              },
              [](P) { return Fixed(6, 8); }, 0};
    case TPrimType::Cuboctahedron:
      return {[](E e, P p) {
                e.BuildCuboctahedron(kOrigin, p, {0.5f, 0.5f, 0.5f});
              },
              [](P) { return Fixed(12, 20); }, 0};
    case TPrimType::Capsule:
      return {[](E e, P p) { e.BuildCapsule(kOrigin, p, 0.25f, 0.25f); },
              [](P p) { return RevolveCounts(2 * AtLeast(p.Ints[1], 2), AtLeast(p.Ints[0], 2)); },
              2};
    case TPrimType::Bushing:
      return {[](E e, P p) { e.BuildBushing(kOrigin, p, 0.5f, 1.0f); },
              [](P p) { return RevolveCounts(6, AtLeast(p.Ints[0], 2)); }, 2};
    case TPrimType::Torus:
      return {[](E e, P p) {
                e.BuildTorus(kOrigin, p.Checks, p.Ints, p.Floats[0], p.Floats[1], p.Floats[3],
                             p.Floats[4], p.Floats[2], p.Ints[2], false);
              },
              [](P p) { return RevolveCounts(AtLeast(p.Ints[1], 3) + 1, AtLeast(p.Ints[0], 3)); },
              5};
    case TPrimType::Steps:
      return {[](E e, P p) { e.BuildSteps(kOrigin, p, 0.5f); },
              [](P p) {
                const double n = AtLeast(p.Ints[0], 2);
                return Fixed(4 * n + 6, 8 * n + 16);
              },
              0};
    case TPrimType::Spring:
      return {[](E e, P p) { e.BuildSpring(kOrigin, p, p.Ints[2], p.Ints[3]); },
              [](P p) {
                const TPrimCounts Half =
                    RevolveCounts(AtLeast(p.Ints[1], 3) + 1, AtLeast(p.Ints[0], 3));
                const double n = 2 * AtLeast(p.Ints[3], 0);
                return Fixed(n * Half.Points, n * Half.Triangles);
              },
              5};
    case TPrimType::Nut:
      return {[](E e, P p) { e.BuildNut(kOrigin, p); },
              [](P p) {
                const double s = AtLeast(p.Ints[0], 3) + 1, t = AtLeast(p.Ints[1], 3) + 1;
                return Fixed(2 * (s + t) + 8, 4 * (s + t) + 4);
              },
              11};
    case TPrimType::Arrow:
      return {[](E e, P p) { e.BuildArrow(p); },
              [](P p) {
                return RevolveCounts(AtLeast(p.Ints[1], 1) + AtLeast(p.Ints[2], 1) + 3,
                                     AtLeast(p.Ints[0], 2));
              },
              7};
    case TPrimType::Arrow2:
      return {[](E e, P p) { e.BuildArrow2(p); },
              [](P p) {
                return RevolveCounts(
                    AtLeast(p.Ints[1], 1) + AtLeast(p.Ints[2], 1) + AtLeast(p.Ints[3], 1) + 3,
                    AtLeast(p.Ints[0], 2));
              },
              9};
    case TPrimType::Star:
      return {
          [](E e, P p) { e.BuildStar(kOrigin, p); },
          [](P p) { return RevolveCounts(AtLeast(p.Ints[1], 1) + 3, 2 * AtLeast(p.Ints[0], 2)); },
          1};
    case TPrimType::GearWheel:
      return {
          [](E e, P p) { e.BuildGearwheel(kOrigin, p); },
          [](P p) { return RevolveCounts(AtLeast(p.Ints[1], 1) + 3, 4 * AtLeast(p.Ints[0], 2)); },
          1};
    case TPrimType::Geosphere:
      return {[](E e, P p) { e.BuildGeosphere(p, !e.PreviewBuild); },
              [](P) { return Fixed(GeosphereMaxLevel, 2 * GeosphereMaxLevel); }, 0};
    case TPrimType::RoundCube:
      return {[](E e, P p) { e.BuildRoundCube(kOrigin, p); },
              [](P p) {
                if (p.Ints[5] != 0)
                  return RevolveCounts(2 * AtLeast(p.Ints[4], 3), 4 * AtLeast(p.Ints[3], 1));
                const double n = AtLeast(p.Ints[3], 1);
                return Fixed(24 + 12 * (2 * n + 2) + 8 * n * (2 * n + 2), 12 + 24 * n + 16 * n * n);
              },
              1};
    case TPrimType::Plane:
      return {[](E e, P p) { e.BuildPlane(p); },
              [](P p) {
                const double x = AtLeast(p.Ints[0], 1), y = AtLeast(p.Ints[1], 1);
                return Fixed((x + 1) * (y + 1), 2 * x * y);
              },
              12};
    case TPrimType::Corner:
      return {[](E e, P p) { e.BuildCorner(kOrigin, p); }, [](P) { return Fixed(6, 8); }, 0};
    case TPrimType::LBeam:
    case TPrimType::CBeam:
    case TPrimType::OBeam:
    case TPrimType::HBeam:
    case TPrimType::TBeam:
    case TPrimType::OOBeam:
    case TPrimType::OOOBeam:
    case TPrimType::OCBeam:
    case TPrimType::OCCBeam:
    case TPrimType::CCBeam:
      return {BeamHandler(Type), [](P) { return Fixed(40, 96); }, 6};
    default:
      // The text and the level-of-detail impostor (built by their own tools).
      return {};
  }
}

const TPrimHandler& Handler(int32_t Type) {
  static const auto Table = [] {
    std::array<TPrimHandler, PrimitiveTypeCount> t{};
    for (int32_t i = 0; i < PrimitiveTypeCount; ++i)
      t[static_cast<size_t>(i)] = HandlerOf(TPrimType(i));
    return t;
  }();
  return Table[static_cast<size_t>(Type)];
}

std::string WholeNumberText(double Value) {
  char Buffer[64];
  const auto [End, Error] =
      std::to_chars(Buffer, Buffer + sizeof Buffer, std::floor(Value), std::chars_format::fixed, 0);
  return Error == std::errc() ? std::string(Buffer, End) : std::string("many");
}

}  // namespace

std::string_view PrimitiveTypeName(int32_t Type) {
  return Type >= 0 && Type < PrimitiveTypeCount ? kPrimitiveTypeNames[Type] : std::string_view();
}

bool EstimatePrimitiveCounts(int32_t Type, const TPrimParams& Params, TPrimCounts& Counts) {
  if (Type < 0 || Type >= PrimitiveTypeCount || !Handler(Type).Build) return false;
  Counts = Handler(Type).Counts(Params);
  return true;
}

void SetTrigTexAndSmooth(TTrigA& Trig, int32_t Tex0, int32_t Tex1, int32_t Tex2, int32_t Smooth) {
  if (Smooth < 0) throw std::out_of_range("Range check error");
  Trig.TexInd[0][0] = Tex0;
  Trig.TexInd[0][1] = Tex1;
  Trig.TexInd[0][2] = Tex2;
  Trig.SmoothGroups = static_cast<uint32_t>(Smooth);
}

TVexmoElements::TVexmoElements() : Host(&NullEditorHost()), Geom(&ElementsGeom()) {}

TVexmoElements::~TVexmoElements() = default;

void TVexmoElements::SetTarget(TMeshA& Target, int32_t Face) {
  Mesh = &Target;
  FaceIndex = Face;
  FirstNewTriangle =
      Face >= 0 && static_cast<size_t>(Face) < Target.FaceG.size()
          ? static_cast<int32_t>(Target.FaceG[static_cast<size_t>(Face)].FgTrig.size())
          : 0;
  FFinder.reset();
}

bool TVexmoElements::BuildPrimitive(int32_t PrimType, TMeshA& Target, int32_t Face,
                                    const TPrimParams& Params, bool Preview, bool YUp) {
  LastError.clear();
  if (PrimType < 0 || PrimType >= PrimitiveTypeCount) return false;
  const TPrimHandler& H = Handler(PrimType);
  if (!H.Build) return false;
  // Callers build into a face group they have just made; a script or a stale index must not
  // write past the face groups.
  if (Face < 0 || static_cast<size_t>(Face) >= Target.FaceG.size() || Target.MeshType == mtProxy) {
    LastError = "No face group to build the primitive into.";
    return false;
  }
  const TPrimParams P = Params;

  const auto Refuse = [&](const std::string& Text) {
    LastError = Text;
    ::Beep();
    if (Preview)
      Host->StatusText(3, Text);
    else
      Host->ShowError(Text);
    return false;
  };
  for (int k = 0; k < H.FloatCount; ++k)
    if (!std::isfinite(P.Floats[static_cast<size_t>(k)]))
      return Refuse("The primitive was not built: float parameter " + std::to_string(k + 1) +
                    " is not a finite number.");
  const TPrimCounts Counts = H.Counts(P);
  if (Counts.Triangles > MaxPrimitiveTriangles || Counts.Points > MaxPrimitiveTriangles)
    return Refuse("The primitive was not built: it would have up to " +
                  WholeNumberText(std::max(Counts.Triangles, Counts.Points)) +
                  " triangles, more than " + WholeNumberText(MaxPrimitiveTriangles) + ".");

  SetTarget(Target, Face);
  const size_t FirstPoint = Target.Points.size();
  Target.Points.reserve(FirstPoint + static_cast<size_t>(Counts.Points));
  std::vector<TTrigA>& Trigs = Target.FaceG[static_cast<size_t>(Face)].FgTrig;
  Trigs.reserve(Trigs.size() + static_cast<size_t>(Counts.Triangles));
  struct TReleaseFinder {
    std::unique_ptr<TTexturePointFinder>& Finder;
    ~TReleaseFinder() { Finder.reset(); }
  } Release{FFinder};
  PreviewBuild = Preview;
  H.Build(*this, P);
  PreviewBuild = false;

  // A proper rotation: the winding of the new triangles keeps its sense.
  if (YUp)
    for (size_t i = FirstPoint; i < Target.Points.size(); ++i) {
      TPointA& p = Target.Points[i];
      const float x = p.X, y = p.Y, z = p.Z;
      p.X = -x;
      p.Y = z;
      p.Z = y;
    }
  return true;
}

void TVexmoElements::AddUndoPoint(const std::string& Caption) {
  if (RecordUndo && Undo) Undo->AddUndoPoint(Caption);
}

int32_t TVexmoElements::TexPoint(float U, float V) {
  // Through a grid of the layer's texture points: the plain search is linear, which would make
  // a large shape quadratic. The result is the same (the lowest index within the tolerance).
  if (!FFinder) FFinder = std::make_unique<TTexturePointFinder>(TexTolerance);
  return FFinder->FindOrAdd(*Mesh, TextureLayer, U, V);
}

int32_t TVexmoElements::AddPoint(double X, double Y, double Z) {
  TPointA p;
  p.X = static_cast<float>(X);
  p.Y = static_cast<float>(Y);
  p.Z = static_cast<float>(Z);
  Mesh->Points.push_back(p);
  return static_cast<int32_t>(Mesh->Points.size() - 1);
}

void TVexmoElements::AddTriangle(int32_t P0, int32_t P1, int32_t P2, int32_t T0, int32_t T1,
                                 int32_t T2, uint32_t Smooth) {
  const int32_t At = InsertTriangleIntoFaceGroup(*Mesh, std::numeric_limits<int32_t>::max(),
                                                 FaceIndex, P0, P1, P2);
  if (At < 0) return;
  TTrigA& t = Mesh->FaceG[static_cast<size_t>(FaceIndex)].FgTrig[static_cast<size_t>(At)];
  t.TexInd[0][0] = T0;
  t.TexInd[0][1] = T1;
  t.TexInd[0][2] = T2;
  t.SmoothGroups = Smooth;
}

void TVexmoElements::FlipNewTriangles() {
  FlipTriangleWinding(*Mesh, FaceIndex, FirstNewTriangle, std::numeric_limits<int32_t>::max());
}

void TVexmoElements::ShiftAlignPoints(size_t First, const TPrimParams& P, size_t FirstInt) {
  const TAffineVector Half{0.5f, 0.5f, 0.5f};
  for (int32_t Axis = 0; Axis < 3; ++Axis)
    ShiftPointsOnAxis(*Mesh, static_cast<int32_t>(First),
                      P.Ints[FirstInt + static_cast<size_t>(Axis)], Axis, Half);
}

/*
 * Edits the bodies, geoms and joints of the document's physics description and describes their 3D
 * preview. Bodies and geoms share one flat list, in which a geom names its body by Id in Parent;
 * GeomsByBody turns that into the nesting that the tree and the preview both use. Preview objects
 * carry a record's list index as Tag, and SelectByTag leads from a clicked object back to the
 * record. The commands work on a selection kept as an Id plus a root flag, while joints are
 * selected by index. The preview and the joint lines are built afresh from the lists on each call.
 */
#include "skeleton/phys_edit.h"

#include <algorithm>
#include <cmath>

#include "common/core_routines.h"
#include "common/flat_index_map.h"
#include "common/geometry_3d.h"
#include "common/string_toolkit.h"
#include "engine/ascii_text.h"
#include "engine/vector_geometry.h"
#include "model/document.h"
#include "model/editor_host.h"

namespace {

// Each record's list index by its id, so that large lists resolve parents and bodies at once.
TFlatIndexMap IndexById(const TBodyAList& Bodies) {
  TFlatIndexMap Map(static_cast<size_t>(Bodies.Count()));
  for (int32_t i = 0; i < Bodies.Count(); ++i) Map.TryEmplace(Bodies.GetItem(i).Id, i);
  return Map;
}

// Gives -1 for NoBody and for an Id that no record has, so callers need only one test for a
// missing body.
int32_t IndexOf(const TFlatIndexMap& Map, uint32_t Id) {
  const int32_t* Found = Id == NoBody ? nullptr : Map.Find(Id);
  return Found != nullptr ? *Found : -1;
}

// The geoms of each body, by the body's list index, in list order.
std::vector<std::vector<int32_t>> GeomsByBody(const TBodyAList& Bodies) {
  const TFlatIndexMap Map = IndexById(Bodies);
  std::vector<std::vector<int32_t>> GeomsOf(static_cast<size_t>(Bodies.Count()));
  for (int32_t i = 0; i < Bodies.Count(); ++i) {
    const TVXMPhysBodGe& R = Bodies.GetItem(i);
    if (R.IsBody) continue;
    const int32_t Owner = IndexOf(Map, R.Parent);
    // A geom whose Parent is missing or is itself a geom goes into no group. It stays in the list
    // but appears neither in the tree nor in the preview.
    if (Owner >= 0 && Bodies.GetItem(Owner).IsBody)
      GeomsOf[static_cast<size_t>(Owner)].push_back(i);
  }
  return GeomsOf;
}

// Builds the objects of one record into the description.
class TPreviewBuilder {
 public:
  TPreviewBuilder(TPhysicsPreview& Out, bool Wire, bool Newton)
      : FOut(Out), FWire(Wire), FNewton(Newton) {}

  // Children store the returned index as their Parent, so a parent must be added before them. An
  // index, unlike a pointer, stays valid when the vector grows.
  int32_t Add(TPreviewObject O) {
    FOut.push_back(O);
    return static_cast<int32_t>(FOut.size()) - 1;
  }
  int32_t AddAs(TPreviewObject O, TPreviewKind Kind, const TAffineVector& Scale) {
    O.Kind = Kind;
    O.Scale = Scale;
    return Add(O);
  }

  // An object placed by a record's rotation and position.
  static void Place(TPreviewObject& O, const TVXMPhysBodGe& R) {
    // Row 2 of the matrix becomes the direction and row 1 the up vector; the scale is left to the
    // caller.
    const TMatrix M = RotationMatrixOf(R.Rotation);
    O.Direction = AffineVectorMake(M[2]);
    O.Up = AffineVectorMake(M[1]);
    O.Position = FiniteOrZero(R.Position);
  }

  // In Newton mode the three sizes scale separately and can form an ellipsoid; otherwise the first
  // one counts for all axes, so {1, 2, 3} becomes {1, 1, 1}. ControlsStateOf switches the Y and Z
  // size off by the same rule.
  TAffineVector SphereScale(const TAffineVector& S) const {
    return FNewton ? S : TAffineVector{S[0], S[0], S[0]};
  }

  // A cylinder (and for a capsule its two half spheres) under Parent, oriented by Axis.
  void Capsule(int32_t Parent, int32_t Tag, const TVXMPhysBodGe& R, bool WithCaps, int32_t Stacks,
               const TPreviewObject& Look) {
    const TAffineVector S = FiniteOrZero(R.Size);
    TPreviewObject C = Look;
    C.Kind = TPreviewKind::Cylinder;
    C.Parent = Parent;
    C.Tag = Tag;
    C.Scale = {S[0], S[1], S[0]};
    C.Stacks = Stacks;
    // The flat ends are drawn only when no half spheres close the cylinder.
    C.Caps = !WithCaps;
    const bool Known = AxisOrientation(R.Axis, C.Direction, C.Up);
    Add(C);
    if (!WithCaps) return;
    for (const float Side : {1.0f, -1.0f}) {
      TPreviewObject H = Look;
      H.Kind = TPreviewKind::Sphere;
      H.Parent = Parent;
      H.Tag = Tag;
      H.Direction = C.Direction;
      H.Up = C.Up;
      H.Scale = {S[0], S[0], S[0]};
      H.Stacks = 8;
      // Cutting the sphere at its equator leaves the upper half for the end towards Up and the
      // lower half for the other end.
      if (Side > 0)
        H.Bottom = 0;
      else
        H.Top = 0;
      // The half spheres sit on the ends of the cylinder: a length S[1] of 4 puts them at 2 and -2
      // along Up. With an unknown axis they are not moved.
      if (Known) H.Position = VectorScale(C.Up, Side * S[1] / 2);
      Add(H);
    }
  }

  void Body(int32_t Index, const TVXMPhysBodGe& R, int32_t Frame) {
    TPreviewObject Look;
    Look.Wire = true;
    const TAffineVector S = FiniteOrZero(R.Size);
    TPreviewObject O = Look;
    // Frame already carries the body's position and rotation, so the object is not placed a second
    // time; only a cylinder or capsule still needs turning to its axis.
    O.Parent = Frame;
    O.Tag = Index;
    switch (R.Shape) {
      case stBox:
        AddAs(O, TPreviewKind::WireBox, S);
        break;
      case stSphere:
        AddAs(O, TPreviewKind::Sphere, SphereScale(S));
        break;
      case stCylinder:
        AxisOrientation(R.Axis, O.Direction, O.Up);
        AddAs(O, TPreviewKind::Cylinder, {S[0], S[1], S[0]});
        break;
      case stCapsule: {
        // A capsule consists of three objects, and the dummy gives them one common parent.
        O.Kind = TPreviewKind::Dummy;
        const int32_t Box = Add(O);
        Capsule(Box, Index, R, true, 0, Look);
        break;
      }
      // A shape without a case adds no object of its own, but the body's Frame exists all the same
      // and its geoms still hang on it.
      default:
        break;
    }
  }

  void Geom(int32_t Index, const TVXMPhysBodGe& R, int32_t Frame) {
    TPreviewObject Look;
    Look.Colored = true;
    Look.Color = R.Color;
    Look.Wire = FWire;
    Look.Tag = Index;
    const TAffineVector S = FiniteOrZero(R.Size);
    TPreviewObject O = Look;
    O.Parent = Frame;
    // The record's position and rotation are relative to the body, which Frame supplies. Look
    // stays unplaced because it is the pattern for parts that hang below an already placed dummy.
    Place(O, R);
    switch (R.Shape) {
      case stBox:
        AddAs(O, TPreviewKind::Cube, S);
        break;
      case stSphere:
        AddAs(O, TPreviewKind::Sphere, SphereScale(S));
        break;
      case stCylinder:
      case stCapsule: {
        // The dummy takes the geom's own rotation, since the cylinder below it needs Direction and
        // Up for the axis; one object could not hold both.
        O.Kind = TPreviewKind::Dummy;
        O.Colored = false;
        const int32_t Box = Add(O);
        Capsule(Box, Index, R, R.Shape == stCapsule, 1, Look);
        break;
      }
      case stCone: {
        O.Kind = TPreviewKind::Dummy;
        O.Colored = false;
        // The cone's Up points along the dummy's x axis, so the length S[1] scales x and the
        // radius S[0] the other two. A size of {1, 3} stretches x by 3.
        O.Scale = {S[1], S[0], S[0]};
        const int32_t Box = Add(O);
        TPreviewObject C = Look;
        C.Kind = TPreviewKind::Cone;
        C.Parent = Box;
        C.Up = {1, 0, 0};
        C.Direction = {0, 0, 1};
        Add(C);
        break;
      }
      case stPlane:
        // The size of the record is not used; a plane is shown with this fixed extent.
        AddAs(O, TPreviewKind::Plane, {1000, 1000, 1000});
        break;
      // The mesh itself is not drawn: an uncoloured wire box of the record's size stands for it,
      // whatever the Wire setting.
      case stTriMesh:
        O.Colored = false;
        O.Wire = true;
        AddAs(O, TPreviewKind::WireBox, S);
        break;
      case stCCylinder: {
        O.Kind = TPreviewKind::Dummy;
        O.Colored = false;
        const int32_t Box = Add(O);
        TPreviewObject T = Look;
        T.Kind = TPreviewKind::Torus;
        T.Parent = Box;
        T.Direction = {1, 0, 0};
        T.Up = {0, 1, 0};
        T.Radius = S[0];
        T.MinorRadius = S[1];
        Add(T);
        TPreviewObject C = Look;
        C.Kind = TPreviewKind::Cylinder;
        C.Parent = Box;
        C.Direction = {0, 0, 1};
        C.Up = {1, 0, 0};
        C.Stacks = 1;
        C.Caps = true;
        // The cylinder fills the hole of the ring and is as thick as its tube: a size of {2, 0.5}
        // gives a ring of radius 2 and a disc of radius 2 and height 1.
        C.Height = 2 * S[1];
        C.Radius = S[0];
        Add(C);
        break;
      }
      case stRay:
        O.Kind = TPreviewKind::Ray;
        O.Wire = true;
        // The ray runs from the geom's origin along its local z axis, with the first size as its
        // length.
        O.RayEnd = {0, 0, S[0]};
        Add(O);
        break;
      default:
        break;
    }
  }

 private:
  TPhysicsPreview& FOut;
  bool FWire;
  bool FNewton;
};

}  // namespace

// ---- Free routines ----

bool AxisOrientation(int32_t Axis, TAffineVector& Direction, TAffineVector& Up) {
  // Up is the direction in which a cylinder's length runs: axis 0 gives y, 1 gives z and 2 gives
  // x. An unknown axis still fills both vectors, but the false result tells Capsule not to move
  // its half spheres.
  switch (Axis) {
    case 0:
      Direction = {1, 0, 0};
      Up = {0, 1, 0};
      return true;
    case 1:
      Direction = {0, 1, 0};
      Up = {0, 0, 1};
      return true;
    case 2:
      Direction = {0, 0, 1};
      Up = {1, 0, 0};
      return true;
    default:
      Direction = {0, 0, 1};
      Up = {0, 1, 0};
      return false;
  }
}

TMatrix RotationMatrixOf(const TQuaternion& Q) {
  TQuaternion N = Q;
  const float L = QuaternionMagnitude(N);
  // A quaternion of length zero or with a non-finite part cannot be normalized; such a record
  // counts as not rotated.
  if (!std::isfinite(L) || L <= 0) return IdentityHmgMatrix;
  NormalizeQuaternion(N);
  return QuaternionToMatrix(N);
}

TMatrix PlacementMatrixOf(const TVXMPhysBodGe& Record) {
  TMatrix M = RotationMatrixOf(Record.Rotation);
  // The position is row 3 of the matrix, the layout that VectorTransform relies on in FocusPoint.
  M[3] = VectorMake(FiniteOrZero(Record.Position), 1);
  return M;
}

TPhysicsPreview BuildPhysicsPreview(const TBodyAList& Bodies, bool Wire, bool Newton) {
  TPhysicsPreview Out;
  TPreviewBuilder B(Out, Wire, Newton);
  const std::vector<std::vector<int32_t>> GeomsOf = GeomsByBody(Bodies);
  for (int32_t i = 0; i < Bodies.Count(); ++i) {
    const TVXMPhysBodGe& R = Bodies.GetItem(i);
    // A body whose shape lies outside this range gets no frame, and so its geoms are left out of
    // the preview too.
    if (!R.IsBody || R.Shape < stBox || R.Shape > stCone) continue;
    TPreviewObject F;
    F.Kind = TPreviewKind::Dummy;
    F.Tag = i;
    TPreviewBuilder::Place(F, R);
    // The frame must come first, as the body's solid and each of its geoms refer to it by index.
    const int32_t Frame = B.Add(F);
    B.Body(i, R, Frame);
    for (const int32_t g : GeomsOf[static_cast<size_t>(i)]) B.Geom(g, Bodies.GetItem(g), Frame);
  }
  return Out;
}

std::vector<TLineSegment> BuildJointLines(const TJointsAList& Joints, const TBodyAList& Bodies) {
  std::vector<TLineSegment> Lines;
  const TFlatIndexMap Map = IndexById(Bodies);
  for (const TPhysJointRec& J : Joints.Items()) {
    const TAffineVector C = J.Anchor;
    // An end that is NoBody or whose body no longer exists simply gets no line.
    for (const uint32_t Id : {J.Body1, J.Body2})
      if (const int32_t B = IndexOf(Map, Id); B >= 0)
        Lines.emplace_back(Bodies.GetItem(B).Position, C);
    // Type 1 has no axis to show, so three unit lines along x, y and z mark the anchor.
    if (J.JointType == 1) {
      Lines.emplace_back(C, VectorAdd(C, {1, 0, 0}));
      Lines.emplace_back(C, VectorAdd(C, {0, 1, 0}));
      Lines.emplace_back(C, VectorAdd(C, {0, 0, 1}));
    } else if (J.JointType >= 2 && J.JointType <= 7) {
      // The imaginary part of the quaternion serves as the axis vector, drawn to both sides of the
      // anchor: {0, 0, 1} gives a line of length 2 along z. Types 4 to 7 show their second axis in
      // the same way.
      Lines.emplace_back(VectorAdd(C, J.Axis1.ImagPart), VectorSubtract(C, J.Axis1.ImagPart));
      if (J.JointType >= 4)
        Lines.emplace_back(VectorAdd(C, J.Axis2.ImagPart), VectorSubtract(C, J.Axis2.ImagPart));
    }
  }
  return Lines;
}

std::string JointListLine(int32_t Index, const TPhysJointRec& Joint) {
  return std::to_string(Index) + ") " + JointTypeName(Joint.JointType);
}

// "Body12" gives "Body", so a clone is named from the base and not from the number. A name that is
// empty or made of digits alone falls back to the default word.
std::string CloneBaseName(const std::string& Name, bool IsBody) {
  size_t End = Name.size();
  while (End > 0 && Name[End - 1] >= '0' && Name[End - 1] <= '9') --End;
  if (End == 0) return IsBody ? "Body" : "Geom";
  return Name.substr(0, End);
}

// Read together with AxisOrientation, Newton mode lays cylinders and capsules along x, while
// otherwise a cylinder runs along y and a capsule along z. The result -1 means that the mode does
// not dictate an axis for the shape.
int32_t NewtonAxisOf(uint8_t Shape, bool Newton) {
  if (Shape == stCylinder) return Newton ? 2 : 0;
  if (Shape == stCapsule) return Newton ? 2 : 1;
  return -1;
}

// ---- The editor ----

TVXMPhysEdit::TVXMPhysEdit(TDocument& Doc, TEditorHost& Host) : FDoc(Doc), FHost(Host) {}

TPhysicsDescription& TVXMPhysEdit::Physics() {
  return FDoc.Physics;
}

void TVXMPhysEdit::Modified() {
  FDoc.MarkModified();
}

// Returns false so that a command can beep and leave in one statement.
bool TVXMPhysEdit::Refuse() {
  FHost.Beep();
  return false;
}

bool TVXMPhysEdit::SetNewtonMode(bool Newton) {
  if (Newton == FNewton) return false;
  // The mode must be stored before the axes are applied, because ApplyNewtonAxes reads it.
  FNewton = Newton;
  ApplyNewtonAxes();
  return true;
}

void TVXMPhysEdit::ApplyNewtonAxes() {
  for (int32_t i = 0; i < Bodies().Count(); ++i) {
    TVXMPhysBodGe& R = Bodies().GetItem(i);
    // Bodies are rewritten as well as geoms, so an axis picked by hand for a body's cylinder or
    // capsule is replaced when the mode changes.
    const int32_t Axis = NewtonAxisOf(R.Shape, FNewton);
    if (Axis >= 0) R.Axis = Axis;
  }
}

// ---- Tree and selection ----

std::vector<TPhysTreeNode> TVXMPhysEdit::TreeNodes() const {
  const TBodyAList& List = FDoc.Physics.Bodies;
  std::vector<TPhysTreeNode> Nodes;
  Nodes.reserve(static_cast<size_t>(List.Count()) + 1);
  // The root takes position 0 and each body is followed by its geoms, so tree positions differ
  // from list indexes. The list A, B, a with a belonging to A gives Root, A, a, B.
  Nodes.push_back({NoBody, 0, "Root"});
  const std::vector<std::vector<int32_t>> GeomsOf = GeomsByBody(List);
  for (int32_t i = 0; i < List.Count(); ++i) {
    const TVXMPhysBodGe& R = List.GetItem(i);
    if (!R.IsBody) continue;
    Nodes.push_back({R.Id, 1, R.Name});
    for (const int32_t g : GeomsOf[static_cast<size_t>(i)]) {
      const TVXMPhysBodGe& G = List.GetItem(g);
      Nodes.push_back({G.Id, 2, G.Name});
    }
  }
  return Nodes;
}

// The selection has three states: nothing (flag off, NoBody), the root (flag on, NoBody) and a
// record (flag off, its Id). Since the first two share NoBody, the flag has to be tested before
// FSelected.
void TVXMPhysEdit::SelectNone() {
  FRootSelected = false;
  FSelected = NoBody;
}

void TVXMPhysEdit::SelectRoot() {
  FRootSelected = true;
  FSelected = NoBody;
}

void TVXMPhysEdit::Select(uint32_t Id) {
  FRootSelected = false;
  FSelected = Id;
}

// The position is turned into an Id at once, so the selection follows its record when the list is
// reordered. A position outside the tree clears the selection.
void TVXMPhysEdit::SelectTreePosition(int32_t Position) {
  const std::vector<TPhysTreeNode> Nodes = TreeNodes();
  if (Position < 0 || Position >= static_cast<int32_t>(Nodes.size()))
    SelectNone();
  else if (Position == 0)
    SelectRoot();
  else
    Select(Nodes[static_cast<size_t>(Position)].Id);
}

int32_t TVXMPhysEdit::SelectedTreePosition() const {
  if (FRootSelected) return 0;
  if (FSelected == NoBody) return -1;
  const std::vector<TPhysTreeNode> Nodes = TreeNodes();
  // The search skips the root, whose node holds NoBody. A selected record that the tree does not
  // show gives -1.
  for (size_t i = 1; i < Nodes.size(); ++i)
    if (Nodes[i].Id == FSelected) return static_cast<int32_t>(i);
  return -1;
}

// Null for the root, for no selection and for an Id that is gone. The result points into the list,
// so take what you need from it before adding or deleting records.
TVXMPhysBodGe* TVXMPhysEdit::SelectedRecord() {
  const int32_t i = FRootSelected ? -1 : Bodies().IndexOfId(FSelected);
  return i < 0 ? nullptr : &Bodies().GetItem(i);
}

// Tag is the list index from the time the preview was built; after records were added, deleted or
// moved, the preview must be built again before its tags are used.
bool TVXMPhysEdit::SelectByTag(int32_t Tag) {
  if (Tag < 0 || Tag >= Bodies().Count()) return false;
  Select(Bodies().GetItem(Tag).Id);
  return true;
}

// ---- Body controls ----

TBodyControls TVXMPhysEdit::ControlsOf(const TVXMPhysBodGe& R) const {
  TBodyControls C;
  C.ShapeItems = ShapeNamesText(R.IsBody);
  // Shape codes start at 1 and the items of the type box at 0, so shape 1 shows as item 0; shape 0
  // shows as item 0 too.
  C.TypeIndex = std::max(R.Shape - 1, 0);
  C.Position = R.Position;
  C.Size = R.Size;
  C.Rotation = RotationMatrixOf(R.Rotation);
  C.Mass = R.Mass;
  C.Density = R.Density;
  C.Tag = R.Tag;
  // A body shows its stored axis, limited to the three items. A geom shows the axis that its shape
  // and the mode dictate, or 0 when they dictate none.
  if (R.IsBody) {
    C.AxisIndex = std::clamp(R.Axis, 0, 2);
  } else {
    C.AxisIndex = std::max(NewtonAxisOf(R.Shape, FNewton), 0);
  }
  C.Enabled = R.Enabled;
  C.Gravity = R.Gravity;
  C.FiniteRot = R.FiniteRot;
  C.AutoDisable = R.AutoDisable;
  C.AutoDisableDef = R.AutoDisableDef;
  C.Linear = R.AutoDisableLinear;
  C.Angular = R.AutoDisableAngular;
  C.Time = R.AutoDisableTime;
  C.Steps = static_cast<float>(R.AutoDisableSteps);
  C.MeshLinks = R.IsBody ? std::string() : R.MeshLinks;
  return C;
}

TBodyControlsState TVXMPhysEdit::ControlsStateOf(const TVXMPhysBodGe& R) const {
  TBodyControlsState S;
  S.MeshList = !R.IsBody;
  S.BodyOnly = R.IsBody;
  // Only sizes that the preview uses stay enabled: a sphere outside Newton mode and a ray have
  // one, while cylinder, capsule and cone have a radius and a length.
  if ((R.Shape == stSphere && !FNewton) || R.Shape == stRay) {
    S.ScaleY = S.ScaleZ = false;
  } else if (R.Shape == stCylinder || R.Shape == stCapsule || R.Shape == stCone) {
    S.AxisShown = true;
    S.ScaleZ = false;
  }
  return S;
}

// Stores all the controls at once, so C must have been filled from this same record or unrelated
// fields are overwritten. The mesh links are not stored here; they have their own commands.
bool TVXMPhysEdit::ApplyBodyControls(TBodyControls& C) {
  TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) return Refuse();
  // Undoes the shift by one made in ControlsOf; an index that gives no valid shape leaves the
  // record's shape unchanged.
  const int32_t Shape = ShapeFromIndex(C.TypeIndex + 1);
  if (Shape > 0) R->Shape = static_cast<uint8_t>(Shape);
  R->Position = C.Position;
  R->Size = C.Size;
  R->Mass = C.Mass;
  R->Density = C.Density;
  R->Tag = C.Tag;
  R->Enabled = C.Enabled;
  R->Gravity = C.Gravity;
  R->FiniteRot = C.FiniteRot;
  R->AutoDisable = C.AutoDisable;
  R->AutoDisableDef = C.AutoDisableDef;
  R->AutoDisableLinear = C.Linear;
  R->AutoDisableAngular = C.Angular;
  R->AutoDisableTime = C.Time;
  R->AutoDisableSteps = RoundToInt(C.Steps);
  R->Rotation = QuaternionFromMatrix(C.Rotation);
  // This must follow the assignment of Shape, as the new shape decides the axis. It is written
  // back to C so that the caller can show the axis actually stored.
  if (!R->IsBody) C.AxisIndex = std::max(NewtonAxisOf(R->Shape, FNewton), 0);
  R->Axis = C.AxisIndex;
  Modified();
  return true;
}

// ---- Commands ----

bool TVXMPhysEdit::AddItem(int32_t TypeIndex, const TAffineVector& Position,
                           const TMatrix& Rotation) {
  const TVXMPhysBodGe* Owner = SelectedRecord();
  // With the root selected a body is added, and with a body selected a geom of it. A selected geom
  // or no selection is refused. Past this line Owner is null only in the root case.
  if (!FRootSelected && (Owner == nullptr || !Owner->IsBody)) return Refuse();
  const int32_t Shape = ShapeFromIndex(TypeIndex + 1);
  if (Shape < 0) return Refuse();
  TVXMPhysBodGe R;
  R.IsBody = FRootSelected;
  R.Shape = static_cast<uint8_t>(Shape);
  // A geom starts at the origin of its body because its position is relative to it; Position
  // applies to bodies alone.
  R.Position = R.IsBody ? Position : TAffineVector{0, 0, 0};
  R.Size = {1, 1, 1};
  R.Mass = 1;
  R.Density = 1;
  R.Rotation = QuaternionFromMatrix(Rotation);
  R.Parent = R.IsBody ? NoBody : Owner->Id;
  RandomColor(R.Color);
  R.Name = Bodies().UniqueName(R.IsBody ? "Body" : "Geom");
  R.Axis = std::max(NewtonAxisOf(R.Shape, FNewton), 0);
  Bodies().Add(std::move(R));
  Modified();
  return true;
}

bool TVXMPhysEdit::DeleteSelected() {
  // The position is noted before deleting, since afterwards the selected Id can no longer be found
  // in the tree.
  const int32_t Former = SelectedTreePosition();
  if (Former < 0) return Refuse();
  if (FRootSelected) {
    if (!FHost.ConfirmYesNo("Delete all bodys and geoms ?")) return false;
    Bodies().Clear();
  } else {
    const uint32_t Id = FSelected;
    // Running backwards keeps the indexes still to be visited valid when an item is removed.
    // Deleting a body takes its geoms along.
    for (int32_t i = Bodies().Count() - 1; i >= 0; --i) {
      const TVXMPhysBodGe& R = Bodies().GetItem(i);
      if (R.Id == Id || (!R.IsBody && R.Parent == Id)) Bodies().DeleteItem(i);
    }
  }
  Modified();
  // Selects whatever has moved up to the old place: in Root, A, a, B deleting A selects B. When
  // the last entry was deleted, nothing is selected.
  SelectTreePosition(Former);
  return true;
}

bool TVXMPhysEdit::CloneSelected() {
  const TVXMPhysBodGe* Source = SelectedRecord();
  if (Source == nullptr) return Refuse();
  const int32_t Former = SelectedTreePosition();
  TVXMPhysBodGe Copy = *Source;
  Copy.Name = Bodies().UniqueName(CloneBaseName(Source->Name, Source->IsBody));
  if (Copy.IsBody) {
    // The Id and the geoms are copied before the first Add, because the list must not grow while
    // it is being walked and Source may no longer be valid afterwards.
    const uint32_t SourceId = Source->Id;
    std::vector<TVXMPhysBodGe> Geoms;
    for (const TVXMPhysBodGe& G : Bodies().Items())
      if (!G.IsBody && G.Parent == SourceId) Geoms.push_back(G);
    const uint32_t NewId = Bodies().Add(std::move(Copy));
    for (TVXMPhysBodGe& G : Geoms) {
      // The copied geoms still name the source body and must be moved to the new one. They keep
      // their names but get new colours.
      G.Parent = NewId;
      RandomColor(G.Color);
      Bodies().Add(std::move(G));
    }
  } else {
    RandomColor(Copy.Color);
    Bodies().Add(std::move(Copy));
  }
  Modified();
  SelectTreePosition(Former);
  return true;
}

bool TVXMPhysEdit::RandomizeColors() {
  TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) return Refuse();
  // A body is drawn as an uncoloured wire shape, so for a body the colours of its geoms are
  // changed instead.
  if (R->IsBody) {
    const uint32_t Id = R->Id;
    for (int32_t i = 0; i < Bodies().Count(); ++i) {
      TVXMPhysBodGe& G = Bodies().GetItem(i);
      if (!G.IsBody && G.Parent == Id) RandomColor(G.Color);
    }
  } else {
    RandomColor(R->Color);
  }
  return true;
}

bool TVXMPhysEdit::RenameSelected() {
  TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) return Refuse();
  std::string Name = R->Name;
  // Cancelling or keeping the same name is no refusal: it returns false without a beep and leaves
  // the document unmodified.
  if (!FHost.InputQuery("Rename", "Enter a new name", Name) || Name == R->Name) return false;
  R->Name = Name;
  Modified();
  return true;
}

bool TVXMPhysEdit::MoveSelected(int32_t Step) {
  const TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) return Refuse();
  const int32_t From = Bodies().IndexOfId(R->Id);
  const bool IsBody = R->IsBody;
  const uint32_t Parent = R->Parent;
  // The neighbour it passes: the previous (next) body, or geom of the same body.
  int32_t To = -1;
  // Step is 1 or -1. In the list A, a1, B, b1 moving B up finds A at index 0, and the swaps below
  // give B, A, a1, b1; the geoms need not follow, as they are tied to their body by Id.
  for (int32_t i = From + Step; i >= 0 && i < Bodies().Count(); i += Step) {
    const TVXMPhysBodGe& N = Bodies().GetItem(i);
    if (IsBody ? N.IsBody : (!N.IsBody && N.Parent == Parent)) {
      To = i;
      break;
    }
  }
  if (To < 0) return Refuse();
  // One list position at a time: the records in between keep their order.
  for (int32_t i = From; i != To; i += Step)
    std::swap(Bodies().GetItem(i), Bodies().GetItem(i + Step));
  Modified();
  return true;
}

bool TVXMPhysEdit::AddMeshLink() {
  TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) return Refuse();
  const std::vector<std::string> Names = TextLines(Physics().MeshNames);
  if (Names.empty()) return Refuse();
  // The index remembered from the last call may lie beyond a mesh list that has since become
  // shorter; -1 preselects nothing.
  int32_t Index = ClampInt(LastMeshIndex, -1, static_cast<int32_t>(Names.size()) - 1);
  if (!FHost.InputQueryComboIndex("Mesh selection", "Select mesh", Physics().MeshNames, Index))
    return false;
  LastMeshIndex = Index;
  if (Index < 0 || Index >= static_cast<int32_t>(Names.size())) return false;
  // The links are kept as one text with one mesh name per line, which DeleteMeshLink and
  // MoveMeshLink split and join again.
  R->MeshLinks += Names[static_cast<size_t>(Index)] + "\r\n";
  Modified();
  return true;
}

bool TVXMPhysEdit::DeleteMeshLink(int32_t Line) {
  TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) return Refuse();
  std::vector<std::string> Lines = TextLines(R->MeshLinks);
  if (Line < 0 || Line >= static_cast<int32_t>(Lines.size())) return Refuse();
  Lines.erase(Lines.begin() + Line);
  R->MeshLinks = JoinLines(Lines);
  Modified();
  return true;
}

// Returns the new line so that the caller can keep it selected, or -1 after a beep when either
// line is out of range.
int32_t TVXMPhysEdit::MoveMeshLink(int32_t Line, int32_t Step) {
  TVXMPhysBodGe* R = SelectedRecord();
  if (R == nullptr) {
    FHost.Beep();
    return -1;
  }
  std::vector<std::string> Lines = TextLines(R->MeshLinks);
  const int32_t To = Line + Step;
  if (Line < 0 || Line >= static_cast<int32_t>(Lines.size()) || To < 0 ||
      To >= static_cast<int32_t>(Lines.size())) {
    FHost.Beep();
    return -1;
  }
  std::swap(Lines[static_cast<size_t>(Line)], Lines[static_cast<size_t>(To)]);
  R->MeshLinks = JoinLines(Lines);
  Modified();
  return To;
}

bool TVXMPhysEdit::FocusPoint(uint32_t Id, TAffineVector& Point) const {
  const TBodyAList& List = FDoc.Physics.Bodies;
  const TVXMPhysBodGe* R = List.ById(Id);
  if (R == nullptr) return false;
  if (R->IsBody) {
    Point = FiniteOrZero(R->Position);
    return true;
  }
  const TVXMPhysBodGe* Body = List.ById(R->Parent);
  if (Body == nullptr) return false;
  // A geom's position is relative to its body and is carried into the scene here: {0, 2, 0} in an
  // unrotated body at {1, 0, 0} gives {1, 2, 0}.
  Point = VectorTransform(FiniteOrZero(R->Position), PlacementMatrixOf(*Body));
  return true;
}

// ---- Joints ----

std::vector<std::string> TVXMPhysEdit::JointLines() const {
  std::vector<std::string> Lines;
  const TJointsAList& List = FDoc.Physics.Joints;
  Lines.reserve(static_cast<size_t>(List.Count()));
  for (int32_t i = 0; i < List.Count(); ++i) Lines.push_back(JointListLine(i, List.GetItem(i)));
  return Lines;
}

TJointControls TVXMPhysEdit::JointControlsOf(int32_t Index) const {
  TJointControls C;
  const TPhysicsDescription& P = FDoc.Physics;
  // The body names are filled in before the index is checked, so the boxes have their items even
  // when no joint is selected.
  C.BodyItems = P.Bodies.BodyNamesText();
  if (Index < 0 || Index >= P.Joints.Count()) return C;
  const TPhysJointRec& J = P.Joints.GetItem(Index);
  C.TypeIndex = std::clamp(J.JointType - 1, 0, 6);
  // The controls hold places among the bodies, not Ids. ApplyJointControls turns them back, so the
  // bodies must not change between the two calls.
  C.Body1 = P.Bodies.BodyIndexOf(J.Body1);
  C.Body2 = P.Bodies.BodyIndexOf(J.Body2);
  C.Anchor = J.Anchor;
  C.Axis1 = RotationMatrixOf(J.Axis1);
  C.Axis2 = RotationMatrixOf(J.Axis2);
  C.Params = J.Params;
  return C;
}

bool TVXMPhysEdit::ApplyJointControls(const TJointControls& C) {
  if (SelectedJoint < 0 || SelectedJoint >= Joints().Count()) return Refuse();
  TPhysJointRec& J = Joints().GetItem(SelectedJoint);
  const int32_t Type = JointTypeFromIndex(C.TypeIndex + 1);
  if (Type > 0) J.JointType = static_cast<uint8_t>(Type);
  J.Body1 = Bodies().BodyByIndex(C.Body1);
  J.Body2 = Bodies().BodyByIndex(C.Body2);
  J.Anchor = C.Anchor;
  J.Axis1 = QuaternionFromMatrix(C.Axis1);
  J.Axis2 = QuaternionFromMatrix(C.Axis2);
  J.Params = C.Params;
  Modified();
  return true;
}

bool TVXMPhysEdit::AddJoint(int32_t TypeIndex, const TAffineVector& Anchor) {
  const int32_t Type = JointTypeFromIndex(TypeIndex + 1);
  if (Type < 0) return Refuse();
  TPhysJointRec J;
  J.JointType = static_cast<uint8_t>(Type);
  J.Anchor = Anchor;
  // A new joint starts with this bounce and without setting its bodies, which ApplyJointControls
  // stores later.
  J.Params[jpBounce] = 0.5f;
  Joints().Add(J);
  Modified();
  return true;
}

bool TVXMPhysEdit::CloneJoint(int32_t TypeIndex) {
  // The type box must hold a valid type for the command to run, although the copy keeps the type
  // of its source.
  if (JointTypeFromIndex(TypeIndex + 1) < 0 || SelectedJoint < 0 ||
      SelectedJoint >= Joints().Count())
    return Refuse();
  // Copied to a local first, so that Add does not receive a reference into the list it is
  // changing.
  const TPhysJointRec Copy = Joints().GetItem(SelectedJoint);
  Joints().Add(Copy);
  Modified();
  return true;
}

bool TVXMPhysEdit::DeleteJoint(bool Shift) {
  if (Shift) {
    if (!FHost.ConfirmYesNo("Delete all joints ?")) return false;
    Joints().Clear();
  } else {
    if (SelectedJoint < 0 || SelectedJoint >= Joints().Count()) return Refuse();
    // SelectedJoint is not changed: it now means the joint that moved up, or lies past the end
    // after the last one was deleted, which the other commands check for.
    Joints().DeleteItem(SelectedJoint);
  }
  Modified();
  return true;
}

// Moving past either end returns false without a beep; otherwise the selection moves along with
// the joint.
bool TVXMPhysEdit::MoveJoint(int32_t Step) {
  const int32_t To = SelectedJoint + Step;
  if (SelectedJoint < 0 || SelectedJoint >= Joints().Count() || To < 0 || To >= Joints().Count())
    return false;
  std::swap(Joints().GetItem(SelectedJoint), Joints().GetItem(To));
  SelectedJoint = To;
  Modified();
  return true;
}

// ---- Highlight ----

std::vector<int32_t> TVXMPhysEdit::HighlightTagsOfRecord(uint32_t Id) const {
  std::vector<int32_t> Tags;
  const TBodyAList& List = FDoc.Physics.Bodies;
  const int32_t Index = List.IndexOfId(Id);
  if (Index < 0) return Tags;
  Tags.push_back(Index);
  // A geom is highlighted alone, a body together with its geoms. The tags are list indexes, the
  // same as in the preview objects.
  if (!List.GetItem(Index).IsBody) return Tags;
  for (int32_t i = 0; i < List.Count(); ++i) {
    const TVXMPhysBodGe& G = List.GetItem(i);
    if (!G.IsBody && G.Parent == Id) Tags.push_back(i);
  }
  return Tags;
}

std::vector<int32_t> TVXMPhysEdit::HighlightTagsOfJoint(int32_t Index) const {
  std::vector<int32_t> Tags;
  const TPhysicsDescription& P = FDoc.Physics;
  if (Index < 0 || Index >= P.Joints.Count()) return Tags;
  const TPhysJointRec& J = P.Joints.GetItem(Index);
  for (const uint32_t Body : {J.Body1, J.Body2}) {
    // An end without an existing body adds nothing. When both ends name the same body, its tags
    // appear twice.
    if (P.Bodies.BodyIndexOf(Body) < 0) continue;
    const std::vector<int32_t> More = HighlightTagsOfRecord(Body);
    Tags.insert(Tags.end(), More.begin(), More.end());
  }
  return Tags;
}

void TVXMPhysEdit::StartHighlight(uint32_t NowMs) {
  // Starting again while a highlight is running moves its end further out.
  FHighlightPending = true;
  FHighlightUntil = NowMs + HighlightMs;
}

// Gives true once, at the first call after the time has passed, and then false until the next
// StartHighlight. With the end at 5 after a wrap, a tick count 10 before it gives -10, still
// running, and 6 gives 1, over.
bool TVXMPhysEdit::CheckHighlight(uint32_t NowMs) {
  // The tick count wraps; the difference tells past from future.
  if (!FHighlightPending || static_cast<int32_t>(NowMs - FHighlightUntil) <= 0) return false;
  FHighlightPending = false;
  return true;
}

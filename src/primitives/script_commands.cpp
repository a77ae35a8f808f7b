/*
 * Carries out the text commands that scripts send through VXM: the name in Args[0] picks a handler
 * from one of three tables, and the handler reads the other seven texts and answers with text. The
 * tables differ in what must hold first: general commands need nothing, mesh commands need the
 * scratch mesh, and group commands also need a non-empty range, a face group and valid corner
 * indices. ScriptCommandGrowth is the companion step before a run: it estimates from the same
 * arguments how much the command may add, so its formulas must follow the handlers. Mesh state
 * lives in the bridge's scratch mesh, where selection flags carry from one command to the next.
 */
#include "primitives/script_commands.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "common/core_routines.h"
#include "common/edit_frame_logic.h"
#include "common/files_folders.h"
#include "common/geometry_3d.h"
#include "common/integer_arrays.h"
#include "common/vector_text_forms.h"
#include "engine/ascii_text.h"
#include "engine/vector_geometry.h"
#include "model/auto_smooth.h"
#include "model/contour.h"
#include "model/hollow.h"
#include "model/mesh_helpers.h"
#include "model/plain_mesh_procedures.h"
#include "model/point_placement.h"
#include "model/point_triangulation.h"
#include "model/selection_helpers.h"
#include "model/tx_projections.h"
#include "model/undo_history.h"
#include "model/welding.h"
#include "primitives/script_bridge.h"
#include "texture/tx_rect.h"

namespace vxm_commands {

// Default for a last index the script leaves out. No int32 index can exceed it, and CutRange later
// brings it down to the last record there is.
constexpr int32_t kToEnd = std::numeric_limits<int32_t>::max();

// The arguments of one call, read as the command needs them. All vector arguments of a call
// share one buffer, so a component a vector text leaves out keeps the earlier one's value.
class TArgs {
 public:
  // Holds a reference, not a copy, so the argument array must outlive this object. Element 0 is
  // the command name, which is why the letters start at index 1.
  explicit TArgs(const std::array<std::string, 8>& Args) : FArgs(Args) {}
  // a = 1 ... g = 7.
  const std::string& Text(int I) const { return FArgs[static_cast<size_t>(I)]; }
  bool Empty(int I) const { return Text(I).empty(); }
  // An empty text gives Default, but a text that is not a number throws instead of falling back to
  // it.
  double Number(int I, double Default) const {
    if (Empty(I)) return Default;
    long double v = 0;
    if (!TryReadFloatText(Text(I), v))
      throw EConvertError("'" + Text(I) + "' is not a valid number");
    return static_cast<double>(v);
  }
  // Reads the text as a floating-point number first and then insists on a whole value in the int32
  // range: 3.0 passes, 2.5 throws. NaN fails the comparison with its own truncation and infinity
  // fails the range test, so the cast below is defined.
  int32_t Int(int I, int32_t Default) const {
    if (Empty(I)) return Default;
    long double v = 0;
    if (!TryReadFloatText(Text(I), v) || v != std::trunc(v) || v < INT32_MIN || v > INT32_MAX)
      throw EConvertError("'" + Text(I) + "' is not a valid integer value");
    return static_cast<int32_t>(v);
  }
  // An empty text is false and any non-zero number is true. Other words throw, unlike FlagText,
  // which takes any text.
  bool Flag(int I) const { return Number(I, 0) != 0; }
  // The order of calls matters, because FVector keeps its components between them. After a text
  // that gave 1, 2, 3, one that sets just the first component to 5 yields 5, 2, 3. The first
  // vector of a command starts from zeros.
  TVector Vector(int I) {
    TextToVector4(Text(I), FVector);
    return FVector;
  }
  TAffineVector Direction(int I) {
    const TVector v = Vector(I);
    return {v[0], v[1], v[2]};
  }

 private:
  const std::array<std::string, 8>& FArgs;
  TVector FVector{0, 0, 0, 0};
};

// Texture commands fill the texture editor's default rectangle, the whole texture.
const TTxRamka& DefaultTxRamka() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const TTxRamka ramka = [] {
    TTxRamka r;
    MakeDefaultTxRect(r);
    return r;
  }();
  return ramka;
}

// An exact comparison without tolerance: a very short vector still counts as a direction.
bool IsZero3(const TAffineVector& V) {
  return V[0] == 0 && V[1] == 0 && V[2] == 0;
}

// False, V unchanged, for a zero (or not finite) vector.
bool Normalised3(TAffineVector& V) {
  const float len = VectorLength(V);
  // Written as !(len > 0) so that a NaN length, which fails every comparison, is refused too. An
  // infinite length passes that test and is caught by isfinite.
  if (!(len > 0) || !std::isfinite(len)) return false;
  NormalizeVector(V);
  return true;
}

// The matrix text made a pure rotation: rows 0 and 1 normalised, row 2 = row 0 x row 1, row 0
// = row 1 x row 2, translation gone. False for zero or parallel first rows, which give no frame.
bool RotationFromMatrix(const TMatrix& M, TMatrix& R) {
  TAffineVector r0{M[0][0], M[0][1], M[0][2]}, r1{M[1][0], M[1][1], M[1][2]};
  if (!Normalised3(r0) || !Normalised3(r1)) return false;
  // Parallel rows have a zero cross product, which the next line refuses.
  TAffineVector r2 = VectorCrossProduct(r0, r1);
  if (!Normalised3(r2)) return false;
  // Row 1 keeps its direction and row 0 gives way. Rows (1,0,0) and (1,1,0) give row 1 =
  // (0.707,0.707,0), row 2 = (0,0,1) and row 0 = (0.707,-0.707,0). The product of two
  // perpendicular unit vectors has length 1, so row 0 needs no normalising.
  r0 = VectorCrossProduct(r1, r2);
  // R is written from here on, after the last test that can fail, so a false result leaves the
  // caller's matrix as it was.
  R = TMatrix{};
  for (int c = 0; c < 3; ++c) {
    R[0][c] = r0[static_cast<size_t>(c)];
    R[1][c] = r1[static_cast<size_t>(c)];
    R[2][c] = r2[static_cast<size_t>(c)];
  }
  R[3][3] = 1;
  return true;
}

std::string Count(int64_t N) {
  return std::to_string(N);
}

// The range First..Last cut to Size elements; false when it holds none.
bool CutRange(int32_t First, int32_t Last, size_t Size, size_t& From, size_t& To) {
  // Last < 0 and Size == 0 must be refused before the lines below: a negative Last would turn into
  // a huge size_t, and Size - 1 would wrap.
  if (Last < First || Last < 0 || Size == 0) return false;
  From = static_cast<size_t>(std::max(First, 0));
  To = std::min(static_cast<size_t>(Last), Size - 1);
  // Fails when the range starts past the end. With 5 records, -2..10 becomes 0..4, while 7..10
  // gives From = 7 and To = 4 and holds none. From and To have meaning only after a true result.
  return From <= To;
}

// Narrows the selection of the points (TPointA) or of the triangles of face group 0 (TTrigA) to
// First..Last for the duration of an operation: the saved flags go back afterwards (as many as
// the mesh still has), records the operation appended keep theirs.
template <class TRecord>
class TRangeSelection {
  // Decides at compile time between the points and the triangles; a record type other than TPointA
  // is handled as triangles.
  static constexpr bool kPoints = std::is_same_v<TRecord, TPointA>;

 public:
  // The triangle form indexes FaceG[0] without a test, so a face group must exist.
  // RunScriptCommand makes sure of that before it calls a group command.
  TRangeSelection(TMeshA& Mesh, int32_t First, int32_t Last) : FMesh(Mesh) {
    if constexpr (kPoints)
      GetPointsSelection(Mesh, FSaved);
    else
      GetFaceTrigsSelection(Mesh, 0, FSaved);
    // The explicit reference return type is needed: without it the lambda would return a copy of
    // the records, and the loop below would clear flags in that copy.
    std::vector<TRecord>& Records = [&]() -> std::vector<TRecord>& {
      if constexpr (kPoints)
        return Mesh.Points;
      else
        return Mesh.FaceG[0].FgTrig;
    }();
    // Flags are cleared outside the range and never set inside it. For 2..4, records 0, 1 and 5
    // onwards lose their flag, while 2, 3 and 4 keep what they had.
    for (size_t i = 0; i < Records.size(); ++i)
      if (static_cast<int64_t>(i) < First || static_cast<int64_t>(i) > Last)
        Records[i].Selected = 0;
  }
  // Runs when the handler returns and also when the operation throws, so a failed command does not
  // leave the selection narrowed.
  ~TRangeSelection() {
    if constexpr (kPoints)
      SetPointsSelection(FMesh, FSaved);
    else
      SetFaceTrigsSelection(FMesh, 0, FSaved);
  }
  // A copy would put the same saved flags back a second time, over whatever had changed in
  // between.
  TRangeSelection(const TRangeSelection&) = delete;
  TRangeSelection& operator=(const TRangeSelection&) = delete;

 private:
  TMeshA& FMesh;
  TBooleans FSaved;
};
using TPointRangeSelection = TRangeSelection<TPointA>;
using TTriangleRangeSelection = TRangeSelection<TTrigA>;

// Every corner of face group 0 names an existing point. Scripts add triangles unchecked, so the
// routines below must not see one that does not; the answer is kept until the next addition.
bool FaceIndicesValid(TDWSPrim& B) {
  // The stamp starts at UINT64_MAX and the counter at 0, so the first call scans. Code that adds
  // to the scratch mesh or clears it has to raise ScratchAdditions, or the old answer is used
  // again.
  if (B.FaceCheckStamp == B.ScratchAdditions) return B.FaceIndicesGood;
  const TMeshA& m = *B.ScratchMesh;
  const int64_t n = static_cast<int64_t>(m.Points.size());
  bool good = true;
  if (!m.FaceG.empty())
    for (const TTrigA& t : m.FaceG[0].FgTrig)
      if (t.P0 < 0 || t.P1 < 0 || t.P2 < 0 || t.P0 >= n || t.P1 >= n || t.P2 >= n) {
        // One bad triangle is enough, wherever it lies: the whole group is tested, not the
        // command's range, and each group command then answers "0" until the counter moves.
        good = false;
        break;
      }
  B.FaceCheckStamp = B.ScratchAdditions;
  B.FaceIndicesGood = good;
  return good;
}

// The centre or half extent of the bounds of the points First..Last.
std::string PointsBounds(const TMeshA& M, int32_t First, int32_t Last, bool Centre) {
  TAffineVector lo, hi;
  InitBounds(lo, hi, nullptr, -1e8f, 1e8f);
  size_t from = 0, to = 0;
  if (CutRange(First, Last, M.Points.size(), from, to))
    for (size_t i = from; i <= to; ++i) IncludeInBounds(M.Points[i].Position(), lo, hi, nullptr);
  TVector r{0, 0, 0, 0};
  // Points whose X runs from 2 to 6 give a centre of 4 and a half extent of 2. The fourth
  // component stays 0.
  for (size_t c = 0; c < 3; ++c) r[c] = Centre ? (lo[c] + hi[c]) * 0.5f : (hi[c] - lo[c]) * 0.5f;
  return FormatVector4(r);
}

// Numbers are read here with TryReadFloatText directly, so a value or limit that does not read
// leaves the record's own default instead of stopping the script.
std::string AddControl(TDWSPrim& B, TArgs& A) {
  TPrimMenuIt c;
  const std::string kind(TrimAsciiControl(A.Text(2)));
  // The kind is compared with its case, and an unknown or empty kind becomes a check box style
  // boolean, not an error.
  c.Kind = kind == "Int" || kind == "Integer" ? pkInteger
           : kind == "Float"                  ? pkFloat
           : kind == "Combo"                  ? pkCombo
                                              : pkBoolean;
  c.Caption = A.Text(4);
  c.Hint = A.Text(5);
  long double v = 0;
  if (TryReadFloatText(A.Text(3), v)) c.Value = static_cast<float>(v);
  // Any non-zero start value of a boolean is stored as 1, so 5 and -1 both become 1. This and the
  // rounding below depend on Kind being set already.
  if (c.Kind == pkBoolean && c.Value != 0) c.Value = 1;
  if (c.Kind == pkInteger) c.Value = static_cast<float>(RoundToInt(c.Value));
  if (c.Kind == pkInteger || c.Kind == pkFloat) {
    long double lo = 0, hi = 0;
    if (TryReadFloatText(A.Text(6), lo)) c.MinValue = static_cast<float>(lo);
    if (TryReadFloatText(A.Text(7), hi)) c.MaxValue = static_cast<float>(hi);
  } else if (c.Kind == pkCombo) {
    // The sixth argument has two uses: the lower limit for number kinds, the list of entries for a
    // combo.
    c.Items = A.Text(6);
  }
  c.Name = A.Text(1);
  B.Controls.push_back(std::move(c));
  // The answer is the new control's index from 0, so the first control answers "0".
  return Count(static_cast<int64_t>(B.Controls.size()) - 1);
}

std::string GetControl(const TDWSPrim& B, const std::string& Name) {
  // The first entry with the name wins. AddControl does not refuse a name already in use, so a
  // later duplicate cannot be reached here.
  for (const TPrimMenuIt& c : B.Controls) {
    if (c.Name != Name) continue;
    // Both are needed for a live answer: a control made for this entry and the object that reads
    // it. Otherwise the stored start value is used.
    if (c.Control && B.ControlValues) return B.ControlValues->ControlText(c);
    return FormatGeneralNumber(c.Value);
  }
  // An unknown name cannot be told apart from a control whose value is zero.
  return "0";
}

// The memo and the editor's output are separate targets; either may be null, and appending extends
// each one's own text.
void SetMessage(TDWSPrim& B, const std::string& Text, bool Append) {
  if (B.MessageMemo) {
    const std::string all = Append ? B.MessageMemo->Text() + Text : Text;
    // Counts the whole resulting text, not the added part, since this replaces the earlier count:
    // 100 bytes in the memo plus 20 appended give 120.
    B.MessageBytes = static_cast<int64_t>(all.size());
    B.MessageMemo->SetText(all);
  }
  if (B.Editor) B.Editor->SetOutputText(Append ? B.Editor->OutputText() + Text : Text);
}

// No number is parsed, so nothing throws: empty, "0" and "false" are off, and any other text is
// on. The comparison is exact, so "False" is on.
bool FlagText(const std::string& S) {
  return !(S.empty() || S == "0" || S == "false");
}

// The selected points of the range (c, d) moved in the frame of the required matrix a: its
// translation row is the origin, the rest reduced to a rotation. "0" without a usable matrix.
std::string FramedPoints(
    TDWSPrim& B, TArgs& A,
    const std::function<int32_t(TMeshA&, const TMatrix&, const TAffineVector&)>& Move) {
  if (A.Empty(1)) return "0";
  TMatrix m{}, r{};
  TextToMatrix(A.Text(1), m);
  // Taken from the matrix before RotationFromMatrix, whose result has no translation.
  const TAffineVector origin{m[3][0], m[3][1], m[3][2]};
  if (!RotationFromMatrix(m, r)) return "0";
  // Indices 3 and 4 must agree with the FirstArg of 3 that both callers have in the table. The
  // narrowed selection lasts until Move has returned its count.
  TPointRangeSelection keep(*B.ScratchMesh, A.Int(3, 0), A.Int(4, kToEnd));
  return Count(Move(*B.ScratchMesh, r, origin));
}

// Runs Change on every point of the range in arguments b and c.
void ForPointRange(TDWSPrim& B, TArgs& A, const std::function<void(TPointA&)>& Change) {
  // Works on every point of the range, selected or not, unlike the commands that go through
  // TPointRangeSelection.
  size_t from = 0, to = 0;
  auto& pts = B.ScratchMesh->Points;
  if (CutRange(A.Int(2, 0), A.Int(3, kToEnd), pts.size(), from, to))
    for (size_t i = from; i <= to; ++i) Change(pts[i]);
}

using THandler = std::string (*)(TDWSPrim&, TArgs&);

// Commands that need no mesh.
const std::unordered_map<std::string, THandler>& GeneralCommands() {
  // Keys must be in lower case, because the name is lowered before the lookup. Handlers are plain
  // function pointers, so a lambda here may capture nothing and must return exactly std::string;
  // that is why the literals are wrapped.
  static const std::unordered_map<std::string, THandler> table = {
      {"getlanguage", [](TDWSPrim&, TArgs&) { return Count(SystemPrimaryLanguageId()); }},
      {"setpmessage",
       [](TDWSPrim& B, TArgs& A) {
         SetMessage(B, A.Text(1), false);
         return std::string();
       }},
      {"addpmessage",
       [](TDWSPrim& B, TArgs& A) {
         SetMessage(B, A.Text(1), true);
         return std::string();
       }},
      {"addpcontrol", AddControl},
      {"getpcontrol", [](TDWSPrim& B, TArgs& A) { return GetControl(B, A.Text(1)); }},
      {"setpcubeignore",
       [](TDWSPrim& B, TArgs& A) {
         // A flag left out is off, so the command without arguments turns all three off.
         B.PrimIgnorePosition = FlagText(A.Text(1));
         B.PrimIgnoreScale = FlagText(A.Text(2));
         B.PrimIgnoreRotation = FlagText(A.Text(3));
         return std::string();
       }},
      {"getppreviewscale",
       [](TDWSPrim& B, TArgs&) {
         TAffineVector s{};
         MatrixRowScales(B.PreviewMatrix, s);
         return FormatVector4(TVector{s[0], s[1], s[2], 0});
       }},
      {"findfiles",
       [](TDWSPrim& B, TArgs& A) {
         // The search starts at ScriptsFolder whatever the script passes, and only the exact text
         // "1" in b switches the option on.
         return FileListText(B.ScriptsFolder, A.Text(1), true, A.Text(2) == "1", true, true,
                             "\r\n");
       }},
      {"loadfile",
       [](TDWSPrim& B, TArgs& A) {
         std::string full;
         // A name that does not resolve gives the same empty text as an empty file, so the script
         // goes on without an error.
         if (!B.ResolveScriptFile(A.Text(1), full)) return std::string();
         const int64_t all = std::numeric_limits<int64_t>::max();
         // The word is compared in capitals, although command names ignore case.
         // ScriptCommandGrowth makes the same test to double its estimate, so change both
         // together.
         return A.Text(2) == "HEX" ? ReadFileAsHex(full, "", 0, all) : ReadFilePart(full, 0, all);
       }},
  };
  return table;
}

// Commands on the scratch mesh (which exists when they run).
const std::unordered_map<std::string, THandler>& MeshCommands() {
  static const std::unordered_map<std::string, THandler> table = {
      {"getppointscount",
       [](TDWSPrim& B, TArgs&) {
         return Count(static_cast<int64_t>(B.ScratchMesh->Points.size()));
       }},
      {"getptxcoordcount",
       [](TDWSPrim& B, TArgs&) {
         // Counts the first texture coordinate set; the second is not looked at.
         return Count(static_cast<int64_t>(B.ScratchMesh->Textr1[0].size()));
       }},
      {"getpfacecount",
       [](TDWSPrim& B, TArgs&) {
         const TMeshA& m = *B.ScratchMesh;
         return Count(m.FaceG.empty() ? 0 : static_cast<int64_t>(m.FaceG[0].FgTrig.size()));
       }},
      {"getppointspos",
       [](TDWSPrim& B, TArgs& A) {
         // Without a face group the answer is an empty text, even when there are points to
         // measure.
         if (B.ScratchMesh->FaceG.empty()) return std::string();
         return PointsBounds(*B.ScratchMesh, A.Int(1, 0), A.Int(2, kToEnd), true);
       }},
      {"getppointsscale",
       [](TDWSPrim& B, TArgs& A) {
         if (B.ScratchMesh->FaceG.empty()) return std::string();
         return PointsBounds(*B.ScratchMesh, A.Int(1, 0), A.Int(2, kToEnd), false);
       }},
      {"pptsaddvector",
       [](TDWSPrim& B, TArgs& A) {
         const TAffineVector v = A.Direction(1);
         ForPointRange(B, A, [&v](TPointA& P) {
           P.X += v[0];
           P.Y += v[1];
           P.Z += v[2];
         });
         return std::string();
       }},
      {"pptsscalevector",
       [](TDWSPrim& B, TArgs& A) {
         const TAffineVector v = A.Direction(1);
         // Scales about the origin, not about the centre of the points. A component the vector
         // text leaves out is 0 here and flattens the points to 0 on that axis.
         ForPointRange(B, A, [&v](TPointA& P) {
           P.X *= v[0];
           P.Y *= v[1];
           P.Z *= v[2];
         });
         return std::string();
       }},
      {"pptstransform",
       [](TDWSPrim& B, TArgs& A) {
         TMatrix m{}, r{};
         TextToMatrix(A.Text(1), m);
         // An unusable matrix leaves the points as they are, and the script gets the same empty
         // answer as on success. Scale and translation in the matrix have no effect, because only
         // its rotation is used.
         if (!RotationFromMatrix(m, r)) return std::string();
         ForPointRange(B, A, [&r](TPointA& P) {
           // Copies are needed, since each new coordinate uses all three old ones. The point is a
           // row vector times the matrix: with row 0 = (0,1,0), the point (1,0,0) goes to (0,1,0).
           const float x = P.X, y = P.Y, z = P.Z;
           P.X = x * r[0][0] + y * r[1][0] + z * r[2][0];
           P.Y = x * r[0][1] + y * r[1][1] + z * r[2][1];
           P.Z = x * r[0][2] + y * r[1][2] + z * r[2][2];
         });
         return std::string();
       }},
      {"pfaceinvert",
       [](TDWSPrim& B, TArgs& A) {
         TMeshA& m = *B.ScratchMesh;
         size_t from = 0, to = 0;
         // Turns every triangle in the range, selected or not; pinvselnormal is the one that
         // respects the selection. The stored corner indices are swapped but not followed, so this
         // needs no FaceIndicesValid check.
         if (!m.FaceG.empty() &&
             CutRange(A.Int(1, 0), A.Int(2, kToEnd), m.FaceG[0].FgTrig.size(), from, to))
           for (size_t i = from; i <= to; ++i) {
             // Swapped through copies: the record is packed, so its fields may not be bound
             // to references.
             TTrigA& t = m.FaceG[0].FgTrig[i];
             // Exchanging two corners reverses the winding: corners 4, 5, 6 become 4, 6, 5.
             const int32_t p1 = t.P1;
             t.P1 = t.P2;
             t.P2 = p1;
             // The texture indices move with their corners on both layers, or the texture would be
             // mirrored across the triangle.
             for (size_t l = 0; l < 2; ++l) {
               const int32_t t1 = t.TexInd[l][1];
               t.TexInd[l][1] = t.TexInd[l][2];
               t.TexInd[l][2] = t1;
             }
           }
         return std::string();
       }},
  };
  return table;
}

// Commands that hand face group 0 to the mesh routines: "0" and nothing done when the range is
// empty, the face group is missing or a triangle names a point that does not exist.
struct TGroupCommand {
  int FirstArg;  // the argument holding the range's first index; the last follows it
  THandler Run;
};

const std::unordered_map<std::string, TGroupCommand>& GroupCommands() {
  using A_ = TArgs;
  // FirstArg must match the indices the handler itself reads: RunScriptCommand tests the range
  // with it and ScriptCommandGrowth counts the selection with it, both before Run is called.
  static const std::unordered_map<std::string, TGroupCommand> table = {
      {"pselectpt",
       {2,
        [](TDWSPrim& B, A_& A) {
          return Count(
              SelectPointsInRange(*B.ScratchMesh, A.Flag(1), A.Int(2, 0), A.Int(3, kToEnd)));
        }}},
      {"pselectptsphere",
       {5,
        [](TDWSPrim& B, A_& A) {
          const TAffineVector c = A.Direction(1);
          return Count(SelectPointsInSphere(*B.ScratchMesh, c, A.Flag(3),
                                            static_cast<float>(A.Number(2, 0)), A.Flag(4),
                                            A.Int(5, 0), A.Int(6, kToEnd)));
        }}},
      {"pselectptbox",
       {6,
        [](TDWSPrim& B, A_& A) {
          // b is read before c, so components missing from c take those of b; swapping the reads
          // would change the box. The box is given as centre and half extent: 10 and 3 span 7 to
          // 13.
          const TAffineVector c = A.Direction(2), h = A.Direction(3);
          const TAffineVector lo{c[0] - h[0], c[1] - h[1], c[2] - h[2]};
          const TAffineVector hi{c[0] + h[0], c[1] + h[1], c[2] + h[2]};
          TMatrix m{}, r{};
          // Stays null for an empty a, which means an unturned box. A matrix that is given but
          // unusable selects nothing, and does not fall back to the unturned box.
          const TMatrix* turn = nullptr;
          if (!A.Empty(1)) {
            TextToMatrix(A.Text(1), m);
            if (!RotationFromMatrix(m, r)) return std::string("0");
            turn = &r;
          }
          return Count(SelectPointsInBox(*B.ScratchMesh, lo, hi, A.Flag(4), A.Flag(5), A.Int(6, 0),
                                         A.Int(7, kToEnd), turn));
        }}},
      {"pselecttr",
       {2,
        [](TDWSPrim& B, A_& A) {
          return Count(
              SelectTrianglesInRange(*B.ScratchMesh, 0, A.Flag(1), A.Int(2, 0), A.Int(3, kToEnd)));
        }}},
      {"pselecttrsphere",
       {5,
        [](TDWSPrim& B, A_& A) {
          const TAffineVector c = A.Direction(1);
          // The argument positions differ from the point version: there the flag c goes before the
          // radius, here it goes after it.
          return Count(SelectTrianglesInSphere(*B.ScratchMesh, 0, c,
                                               static_cast<float>(A.Number(2, 0)), A.Flag(3),
                                               A.Flag(4), A.Int(5, 0), A.Int(6, kToEnd)));
        }}},
      {"pselectptofseltr",
       {2,
        [](TDWSPrim& B, A_& A) {
          // Narrows the triangles that are the source. Their flags come back afterwards, while the
          // new point flags, the result, stay.
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(2, 0), A.Int(3, kToEnd));
          return Count(SelectPointsOfSelectedTriangles(*B.ScratchMesh, 0, A.Flag(1), false));
        }}},
      {"pselecttrwithselpt",
       {3,
        [](TDWSPrim& B, A_& A) {
          // The number of selected corners a triangle needs, kept within 1 to 3: left out it is 1,
          // a 0 becomes 1 and a 7 becomes 3.
          const int32_t minimum = ClampInt(A.Int(2, 1), 1, 3);
          // Here the points are the source and are restored; the triangle flags are the result and
          // stay.
          TPointRangeSelection keep(*B.ScratchMesh, A.Int(3, 0), A.Int(4, kToEnd));
          return Count(
              SelectTrianglesBySelectedPoints(*B.ScratchMesh, 0, minimum, A.Flag(1), false));
        }}},
      {"pdeleteseltr",
       {1,
        [](TDWSPrim& B, A_& A) {
          return Count(
              DeleteSelectedTriangles(*B.ScratchMesh, 0, A.Int(1, 0), A.Int(2, kToEnd), false));
        }}},
      {"pdeleteselpt",
       {1,
        [](TDWSPrim& B, A_& A) {
          return Count(DeleteSelectedPoints(*B.ScratchMesh, A.Int(1, 0), A.Int(2, kToEnd), false));
        }}},
      {"pcloneseltr",
       {2,
        [](TDWSPrim& B, A_& A) {
          // Any a other than 1 takes the form without points. ScriptCommandGrowth repeats this
          // test to decide whether to count points, so the two must agree.
          const auto clone =
              A.Int(1, 0) == 1 ? CloneSelectedTrianglesWithPoints : CloneSelectedTriangles;
          return Count(clone(*B.ScratchMesh, 0, A.Int(2, 0), A.Int(3, kToEnd), false));
        }}},
      {"pcloneselpt",
       {1,
        [](TDWSPrim& B, A_& A) {
          return Count(
              CloneSelectedMeshPoints(*B.ScratchMesh, A.Int(1, 0), A.Int(2, kToEnd), false));
        }}},
      {"pinvselnormal",
       {1,
        [](TDWSPrim& B, A_& A) {
          TMeshA& m = *B.ScratchMesh;
          size_t from = 0, to = 0;
          int64_t n = 0;
          if (CutRange(A.Int(1, 0), A.Int(2, kToEnd), m.FaceG[0].FgTrig.size(), from, to))
            for (size_t i = from; i <= to; ++i)
              if (m.FaceG[0].FgTrig[i].IsSelected()) {
                FlipTriangle(m, 0, static_cast<int32_t>(i));
                ++n;
              }
          return Count(n);
        }}},
      {"phollow",
       {3,
        [](TDWSPrim& B, A_& A) {
          const float thickness = static_cast<float>(A.Number(1, 1.0));
          const int32_t kind = A.Int(2, 0);
          // Checked before the cast to THollowKind, so no value outside 0 to 2 becomes an
          // enumerator, and before the selection is touched.
          if (kind < 0 || kind > 2) return std::string("0");
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(3, 0), A.Int(4, kToEnd));
          return std::string(
              HollowFaceGroup(*B.ScratchMesh, 0, static_cast<THollowKind>(kind), thickness) ? "1"
                                                                                            : "0");
        }}},
      {"pstretchtr",
       {3,
        [](TDWSPrim& B, A_& A) {
          TAffineVector d = A.Direction(1);
          const float distance = static_cast<float>(A.Number(2, 0));
          if (distance == 0 || !Normalised3(d)) return std::string("0");
          // The direction counts only by its heading: (0,0,5) with distance 2 gives (0,0,2). A
          // negative distance moves the other way.
          for (float& c : d) c *= distance;
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(3, 0), A.Int(4, kToEnd));
          return Count(BuildContour(*B.ScratchMesh, 0, d, false));
        }}},
      {"pautosmooth",
       {2,
        [](TDWSPrim& B, A_& A) {
          return Count(AutoSmoothTriangles(*B.ScratchMesh, 0, false,
                                           static_cast<float>(A.Number(1, 1.0)), 0, false, false));
        }}},
      {"ptriangulate",
       {2,
        [](TDWSPrim& B, A_& A) {
          const TVector a = A.Vector(1);
          const int32_t first = A.Int(2, 0), last = A.Int(3, kToEnd);
          // A triangle needs three points, so last must be at least first + 2: 0..2 passes, 0..1
          // does not. The sum is formed in 64 bits because first + 2 could overflow an int32.
          if (static_cast<int64_t>(last) < static_cast<int64_t>(first) + 2) return std::string("0");
          TMatrix m{};
          for (size_t c = 0; c < 4; ++c) m[0][c] = a[c];
          TVector up{0, 0, 1, 0};
          m[1] = up;
          // A zero vector gives no direction to build the frame from; leaving here comes before
          // anything touches the mesh.
          if (IsZero3({a[0], a[1], a[2]})) return std::string("0");
          FixMatrixDirection(m, up);
          // Written a second time so that any change FixMatrixDirection made to up reaches the
          // orthonormalising step.
          m[1] = up;
          OrthonormalizeMatrix(m);
          // The triangulation requires an undo object; this one is built on a null pointer, so it
          // belongs to no history.
          TUndoPointOnce noUndo(nullptr, {});
          TPointRangeSelection keep(*B.ScratchMesh, first, last);
          return std::string(TriangulateSelectedPoints(*B.ScratchMesh, 0,
                                                       {m[0][0], m[0][1], m[0][2]},
                                                       {m[1][0], m[1][1], m[1][2]}, noUndo)
                                 ? "1"
                                 : "0");
        }}},
      {"pcombnearselpt",
       {2,
        [](TDWSPrim& B, A_& A) {
          return Count(CombineNearestPoints(*B.ScratchMesh, 0, 0,
                                            static_cast<float>(A.Number(1, 0)), false, A.Int(2, 0),
                                            A.Int(3, kToEnd)));
        }}},
      {"pkeepptdist",
       {2,
        [](TDWSPrim& B, A_& A) {
          return Count(SnapSelectedPoints(*B.ScratchMesh, 0, A.Int(1, 0), false, A.Int(2, 0),
                                          A.Int(3, kToEnd)));
        }}},
      {"pselpttomatrix",
       {3,
        [](TDWSPrim& B, A_& A) {
          return FramedPoints(
              B, A,
              [inverse = A.Flag(2)](TMeshA& M, const TMatrix& R, const TAffineVector& Origin) {
                return TransformSelectedPoints(M, inverse, R, Origin, false);
              });
        }}},
      {"pselptmirror",
       {3,
        [](TDWSPrim& B, A_& A) {
          return FramedPoints(B, A,
                              [mode = ClampInt(A.Int(2, 0), 0, 5)](TMeshA& M, const TMatrix& R,
                                                                   const TAffineVector& Origin) {
                                return MirrorSelectedPoints(M, mode, R, Origin, false);
                              });
        }}},
      {"pcovertxplane",
       {4,
        [](TDWSPrim& B, A_& A) {
          TAffineVector u = A.Direction(1), v = A.Direction(2);
          // With c empty or 0 the command does nothing. The covering commands answer "-1" for
          // success, not the "1" of phollow and ptriangulate, and scripts may compare the text.
          if (!A.Flag(3) || !Normalised3(u) || !Normalised3(v)) return std::string("0");
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(4, 0), A.Int(5, kToEnd));
          return std::string(CoverTxByPlane(*B.ScratchMesh, 0, 0, u, v, 0.002f,
                                            DefaultTxRamka().Centre, DefaultTxRamka().Size)
                                 ? "-1"
                                 : "0");
        }}},
      {"pcovertxcyl",
       {4,
        [](TDWSPrim& B, A_& A) {
          TAffineVector u = A.Direction(1), v = A.Direction(2);
          if (!A.Flag(3) || !Normalised3(u) || !Normalised3(v)) return std::string("0");
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(4, 0), A.Int(5, kToEnd));
          return std::string(CoverTxByCylinder(*B.ScratchMesh, 0, 0, u, v, 0.002f, u, false,
                                               DefaultTxRamka().Centre, DefaultTxRamka().Size)
                                 ? "-1"
                                 : "0");
        }}},
      {"pcovertxnear",
       {1,
        [](TDWSPrim& B, A_& A) {
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(1, 0), A.Int(2, kToEnd));
          return std::string(UnfoldTexCoordsFromNeighbours(*B.ScratchMesh, 0, false) ? "-1" : "0");
        }}},
      {"pcovertxbox",
       {2,
        [](TDWSPrim& B, A_& A) {
          const float tol = static_cast<float>(A.Number(1, 0));
          TTriangleRangeSelection keep(*B.ScratchMesh, A.Int(2, 0), A.Int(3, kToEnd));
          return std::string(CoverTxByBox(*B.ScratchMesh, 0, 0, tol, DefaultTxRamka().Centre,
                                          DefaultTxRamka().Size)
                                 ? "-1"
                                 : "0");
        }}},
  };
  return table;
}

// The selected records of First..Last (cut to the records there are).
template <class TRecord>
int64_t SelectedInRange(const std::vector<TRecord>& Records, int32_t First, int32_t Last) {
  // Cuts the range exactly as the handlers do, so the count matches the records that stay selected
  // once the range is narrowed.
  size_t from = 0, to = 0;
  int64_t n = 0;
  if (CutRange(First, Last, Records.size(), from, to))
    for (size_t i = from; i <= to; ++i) n += Records[i].IsSelected() ? 1 : 0;
  return n;
}

}  // namespace vxm_commands

// Runs before the command and leaves the mesh alone. The figures are estimates on the high side,
// to be checked against the run's memory. An index that is not a whole number throws here already,
// for a group command on a mesh with a face group.
TScriptCommandGrowth ScriptCommandGrowth(TDWSPrim& Bridge, const std::array<std::string, 8>& Args) {
  using namespace vxm_commands;
  TScriptCommandGrowth g;
  if (Args[0] == "GetVXMLog") {
    // The log is copied into the result, and with it into the call's own entry.
    g.TextBytes = Bridge.CommandLog.Bytes();
    return g;
  }
  const std::string name = LowerAsciiText(Args[0]);
  TArgs args(Args);
  if (name == "setpmessage" || name == "addpmessage") {
    g.TextBytes = static_cast<int64_t>(Args[1].size());
    // Appending builds the joined text, so what the memo already holds is counted with the
    // addition.
    if (name == "addpmessage" && Bridge.MessageMemo)
      g.TextBytes += static_cast<int64_t>(Bridge.MessageMemo->Text().size());
    return g;
  }
  if (name == "loadfile") {
    std::string full;
    std::error_code ec;
    if (Bridge.ResolveScriptFile(Args[1], full)) {
      // Uses the error code form, so a file that is missing or cannot be measured counts as 0
      // bytes instead of throwing. A 1000-byte file counts 1000, or 2000 as HEX.
      const auto size = std::filesystem::file_size(full, ec);
      // The hexadecimal form takes two characters a byte.
      if (!ec) g.TextBytes = static_cast<int64_t>(size) * (Args[2] == "HEX" ? 2 : 1);
    }
    return g;
  }
  if (name == "addpcontrol") {
    g.TextBytes = static_cast<int64_t>(sizeof(TPrimMenuIt));
    // Starts after the command name and counts all seven arguments, including those that end up as
    // numbers, which keeps the estimate simple and high.
    for (size_t i = 1; i < Args.size(); ++i) g.TextBytes += static_cast<int64_t>(Args[i].size());
    return g;
  }
  const auto c = GroupCommands().find(name);
  // General and mesh commands not handled above end here with nothing to count: the mesh ones read
  // or change records in place.
  if (!Bridge.ScratchMesh || Bridge.ScratchMesh->FaceG.empty() || c == GroupCommands().end())
    return g;
  const TMeshA& m = *Bridge.ScratchMesh;
  const int32_t first = args.Int(c->second.FirstArg, 0);
  const int32_t last = args.Int(c->second.FirstArg + 1, kToEnd);
  const int64_t points = static_cast<int64_t>(m.Points.size());
  const int64_t triangles = static_cast<int64_t>(m.FaceG[0].FgTrig.size());
  // Lambdas, so that the selection is scanned just for the commands that need the count.
  const auto selectedTriangles = [&] { return SelectedInRange(m.FaceG[0].FgTrig, first, last); };
  const auto selectedPoints = [&] { return SelectedInRange(m.Points, first, last); };
  // Every command saves and restores a selection, and most keep a flag or an index per record.
  g.WorkBytes = 8 * (points + triangles);
  if (name == "pcloneseltr") {
    g.Triangles = selectedTriangles();
    // Each used point is copied at most once, so the total is bounded both by three per triangle
    // and by the points there are: 10 triangles in a mesh of 100 points give 30, in one of 20
    // points 20.
    if (args.Int(1, 0) == 1) g.Points = std::min(3 * g.Triangles, points);
  } else if (name == "pcloneselpt") {
    g.Points = selectedPoints();
  } else if (name == "phollow" || name == "pstretchtr") {
    // The other side (or the moved region) on copies of the used points, and two wall
    // triangles along each border edge.
    const int64_t s = selectedTriangles();
    g.Points = std::min(3 * s, points);
    // Each triangle has three edges with two wall triangles each, hence 6 * s. With 10 selected,
    // phollow counts 10 + 60 = 70 and pstretchtr 60.
    g.Triangles = (name == "phollow" ? s : 0) + 6 * s;
    g.WorkBytes += 64 * (3 * s + points);
  } else if (name == "ptriangulate") {
    const int64_t n = selectedPoints();
    // A triangulation of n points in a plane has fewer than 2n triangles.
    g.Triangles = 2 * n;
    // The triangulation's own points, edges and triangles.
    g.WorkBytes += 256 * n;
  } else if (name == "pcovertxplane" || name == "pcovertxcyl" || name == "pcovertxbox" ||
             name == "pcovertxnear") {
    // A coordinate per corner at most (a cylinder's seam included), and the finder's grid.
    const int64_t s = selectedTriangles();
    g.TexturePoints[0] = 3 * s;
    // Only this covering command is also given room in the second coordinate set.
    if (name == "pcovertxnear") g.TexturePoints[1] = 3 * s;
    g.WorkBytes += 48 * 3 * s;
  } else if (name == "pautosmooth" || name == "pcombnearselpt" || name == "pkeepptdist") {
    // Counted over the whole mesh, not the range, and without new records: 100 points and 50
    // triangles add 32 * 250 = 8000 bytes.
    g.WorkBytes += 32 * (points + 3 * triangles);
  }
  return g;
}

// Scripts compare these numbers through getlanguage, so an existing value must not change. A new
// language needs just another entry.
int32_t PrimaryLanguageId(QLocale::Language Language) {
  // Languages that share one primary identifier (Croatian, Serbian and Bosnian; both written
  // Norwegians) share it here too.
  static const std::unordered_map<int, int32_t> ids = {
      {QLocale::Arabic, 1},
      {QLocale::Bulgarian, 2},
      {QLocale::Catalan, 3},
      {QLocale::Chinese, 4},
      {QLocale::Czech, 5},
      {QLocale::Danish, 6},
      {QLocale::German, 7},
      {QLocale::Greek, 8},
      {QLocale::English, 9},
      {QLocale::Spanish, 10},
      {QLocale::Finnish, 11},
      {QLocale::French, 12},
      {QLocale::Hebrew, 13},
      {QLocale::Hungarian, 14},
      {QLocale::Icelandic, 15},
      {QLocale::Italian, 16},
      {QLocale::Japanese, 17},
      {QLocale::Korean, 18},
      {QLocale::Dutch, 19},
      {QLocale::NorwegianBokmal, 20},
      {QLocale::NorwegianNynorsk, 20},
      {QLocale::Polish, 21},
      {QLocale::Portuguese, 22},
      {QLocale::Romanian, 24},
      {QLocale::Russian, 25},
      {QLocale::Croatian, 26},
      {QLocale::Serbian, 26},
      {QLocale::Bosnian, 26},
      {QLocale::Slovak, 27},
      {QLocale::Albanian, 28},
      {QLocale::Swedish, 29},
      {QLocale::Thai, 30},
      {QLocale::Turkish, 31},
      {QLocale::Urdu, 32},
      {QLocale::Indonesian, 33},
      {QLocale::Ukrainian, 34},
      {QLocale::Belarusian, 35},
      {QLocale::Slovenian, 36},
      {QLocale::Estonian, 37},
      {QLocale::Latvian, 38},
      {QLocale::Lithuanian, 39},
      {QLocale::Persian, 41},
      {QLocale::Vietnamese, 42},
      {QLocale::Armenian, 43},
      {QLocale::Basque, 45},
      {QLocale::Macedonian, 47},
      {QLocale::Afrikaans, 54},
      {QLocale::Georgian, 55},
      {QLocale::Hindi, 57},
  };
  const auto it = ids.find(static_cast<int>(Language));
  // No entry uses 0, so 0 tells the script that the language is not in the table.
  return it == ids.end() ? 0 : it->second;
}

int32_t SystemPrimaryLanguageId() {
  // Asks the system's locale afresh on each call; a language chosen inside the program plays no
  // part.
  return PrimaryLanguageId(QLocale::system().language());
}

// Tries the tables from the least demanding to the most, each lookup after the checks its handlers
// rely on. An unknown command is no error: it answers with an empty text.
std::string RunScriptCommand(TDWSPrim& Bridge, const std::array<std::string, 8>& Args) {
  using namespace vxm_commands;
  // Tested before the name is lowered and therefore in this exact spelling; "getvxmlog" is in no
  // table and gives an empty text.
  if (Args[0] == "GetVXMLog") return Bridge.CommandLog.Text();
  const std::string name = LowerAsciiText(Args[0]);
  TArgs args(Args);
  if (const auto g = GeneralCommands().find(name); g != GeneralCommands().end())
    return g->second(Bridge, args);
  // Must come after the general commands, which work without a mesh, and before the mesh handlers,
  // which use the pointer untested.
  if (!Bridge.ScratchMesh) return {};
  if (const auto m = MeshCommands().find(name); m != MeshCommands().end())
    return m->second(Bridge, args);
  const auto c = GroupCommands().find(name);
  if (c == GroupCommands().end()) return {};
  const int32_t first = args.Int(c->second.FirstArg, 0);
  const int32_t last = args.Int(c->second.FirstArg + 1, kToEnd);
  // The order matters: the handlers index FaceG[0], so the empty group is refused first, and the
  // scan of all triangles comes last because it is the costly test.
  if (last < first || Bridge.ScratchMesh->FaceG.empty() || !FaceIndicesValid(Bridge)) return "0";
  return c->second.Run(Bridge, args);
}

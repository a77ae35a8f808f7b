// Text dumps of the collections and of the meshes' vertex animations.

#include <string>

#include "morph/morph_command_parts.h"
#include "morph/morph_commands.h"

namespace {

// A number right-aligned in Width places ("%2.d" of a positive number).
std::string DumpPadded(int64_t V, size_t Width) {
  // Width is a minimum: with Width 2, 7 gives " 7" while 123 stays "123".
  std::string S = std::to_string(V);
  if (S.size() < Width) S.insert(0, Width - S.size(), ' ');
  return S;
}

// A number with at least Digits digits ("%.2d").
std::string DumpZeroed(int64_t V, size_t Digits) {
  // The sign is taken off before padding and does not count as a digit, so -5 with two digits
  // gives "-05".
  std::string S = std::to_string(V < 0 ? -V : V);
  if (S.size() < Digits) S.insert(0, Digits - S.size(), '0');
  return V < 0 ? "-" + S : S;
}

std::string N(int64_t V) {
  return std::to_string(V);
}

std::string Count(size_t V) {
  return std::to_string(V);
}

// The dumps add their text through this, so each output line ends in CR LF, the last one included.
void Line(std::string& Text, const std::string& S) {
  Text += S;
  Text += "\r\n";
}

// Counts the names actually stored, not BonesCount, which the callers print just before, so a
// disagreement between the two can be read from the dump.
void DumpBoneNames(const TMorphCol& C, std::string& Text) {
  Line(Text, "    BonesNames Count : " + Count(C.BonesNames.size()));
  const size_t M = C.BonesNames.size();
  for (size_t j = 0; j < M; ++j) {
    // The position is padded with a space and the total with a zero: after the indent, the first
    // of three names starts " 1/03)".
    Line(Text, "      " + DumpPadded(static_cast<int64_t>(j) + 1, 2) + "/" +
                   DumpZeroed(static_cast<int64_t>(M), 2) + ") Name: '" + C.BonesNames[j].Name +
                   "', Parent: '" + C.BonesNames[j].ParentName + "'");
  }
}

}  // namespace

// Appends to Text without clearing it, so several dumps can be joined. Stored counts are printed
// as they are beside the sizes of the vectors; nothing is corrected on the way.
void DumpMorphCols(const TMorphCols& Cols, std::string& Text) {
  const size_t NC = Cols.size();
  Line(Text, "Cols Count: " + Count(NC));
  for (size_t i = 0; i < NC; ++i) {
    const TMorphCol& C = Cols[i];
    Line(Text, "  " + Count(i + 1) + "/" + Count(NC) + ") '" + C.Name + "'");
    Line(Text, "    Parent Name : '" + C.ParentName + "'");
    Line(Text, "    Proxy Name  : '" + C.ProxyName + "'");
    Line(Text, "    Bones Count : " + N(C.BonesCount));
    Line(Text, "    Sel anim    : " + N(C.SelAnim));
    Line(Text, "    Sel frame   : " + N(C.SelFrame));
    DumpBoneNames(C, Text);
    Line(Text, "    Anims Count : " + Count(C.Anims.size()));
    for (size_t a = 0; a < C.Anims.size(); ++a) {
      const TMorphAnim& A = C.Anims[a];
      Line(Text, "    " + Count(a + 1) + "/" + Count(C.Anims.size()) + ")");
      Line(Text, "      Name         : '" + A.Name + "'");
      Line(Text, "      Frames Count : " + N(A.FramesCount));
      Line(Text, "      Interval     : " + N(A.Interval));
      Line(Text, "      Mode         : " + N(A.Mode));
      Line(Text, "      Bones Count  : " + Count(A.Bones.size()));
      for (size_t b = 0; b < A.Bones.size(); ++b) {
        Line(Text, "      " + Count(b + 1) + "/" + Count(A.Bones.size()) + ")");
        // A track holds one matrix per frame, so this number is meant to be compared with Frames
        // Count above. The matrices themselves are not written.
        Line(Text, "        Matrix count : " + Count(A.Bones[b].size()));
      }
    }
  }
}

// Leaves out bone names and animations. Positions are zero padded here, unlike in the full dump:
// the second of five collections reads "02/05)", which keeps the names aligned up to 99
// collections.
void DumpMorphColsBrief(const TMorphCols& Cols, std::string& Text) {
  const size_t NC = Cols.size();
  Line(Text, "Cols Count: " + Count(NC));
  for (size_t i = 0; i < NC; ++i) {
    const TMorphCol& C = Cols[i];
    Line(Text, "  " + DumpZeroed(static_cast<int64_t>(i) + 1, 2) + "/" +
                   DumpZeroed(static_cast<int64_t>(NC), 2) + ") '" + C.Name + "'");
    Line(Text, "    Parent Name : '" + C.ParentName + "'");
    Line(Text, "    Proxy Name  : '" + C.ProxyName + "'");
    Line(Text, "    Bones Count, Sel anim, Sel frmae : " + N(C.BonesCount) + " " + N(C.SelAnim) +
                   " " + N(C.SelFrame));
  }
}

void DumpMorphColBones(const TMorphCols& Cols, std::string& Text) {
  const size_t NC = Cols.size();
  Line(Text, "Cols Count: " + Count(NC));
  for (size_t i = 0; i < NC; ++i) {
    const TMorphCol& C = Cols[i];
    Line(Text, "  " + Count(i + 1) + "/" + Count(NC) + ") '" + C.Name + "'");
    Line(Text, "    BonesCount : " + N(C.BonesCount));
    DumpBoneNames(C, Text);
  }
}

// Lists each mesh whatever its VertexAnim flag says, so frames left on a mesh that is no longer
// animated show up too.
void DumpMeshVertexAnims(const TMeshAs& Meshes, std::string& Text) {
  const size_t NM = Meshes.size();
  Line(Text, "Mesh Count: " + Count(NM));
  for (size_t i = 0; i < NM; ++i) {
    const TMeshA& M = Meshes[i];
    Line(Text, "  " + Count(i + 1) + "/" + Count(NM) + ")");
    Line(Text, "    Vertex Count: " + Count(M.Points.size()));
    Line(Text, "    Anim Count: " + Count(M.MAnims.size()));
    for (size_t j = 0; j < M.MAnims.size(); ++j) {
      const TMAnim& A = M.MAnims[j];
      Line(Text, "      " + Count(j + 1) + "/" + Count(M.MAnims.size()) + ")");
      Line(Text, "        Frames Count: " + Count(A.size()));
      for (size_t k = 0; k < A.size(); ++k) {
        Line(Text, "          " + Count(k + 1) + "/" + Count(A.size()) + ")");
        // Compare with the mesh's own Vertex Count above: a frame with another number is one that
        // CheckMeshVertexAnims cuts or fills up, unless the mesh is a proxy.
        Line(Text, "            Vertex Count: " + Count(A[k].size()));
      }
    }
  }
}

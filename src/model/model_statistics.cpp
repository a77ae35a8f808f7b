/*
 * Builds a plain-text report of a model in one pass over its meshes. Each mesh appends its own
 * lines for points, weights, texture coordinates, face groups and proxies, while its counts and
 * bounds are added to running totals. The totals are printed last, after the loop. The helpers
 * append to the caller's string or return a piece of text, so the order of the calls is the order
 * of the report.
 */
#include "model/model_statistics.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "common/edit_frame_logic.h"
#include "common/text_conversions.h"
#include "common/vector_text_forms.h"

namespace {

constexpr const char* CRLF = "\r\n";

// Integers right-aligned in two places ("%2.d").
std::string Int2(int64_t Value) {
  std::string S = std::to_string(Value);
  // Pads only short numbers: 7 becomes " 7", 0 becomes " 0", and 123 keeps its three digits.
  if (S.size() < 2) S.insert(0, 2 - S.size(), ' ');
  return S;
}

std::string Fix(std::string_view Format, long double Value) {
  return FormatFloatArg(Format, Value);
}

// Bounds that start at 1000000 / -1000000, so values beyond them are not reported.
template <size_t N>
struct TBounds {
  std::array<float, N> Min;
  std::array<float, N> Max;
  TBounds() {
    Min.fill(1000000.0f);
    Max.fill(-1000000.0f);
  }
  void Add(const std::array<float, N>& V) {
    for (size_t i = 0; i < N; ++i) {
      // Two separate tests, not an else: the first value has to set both ends. Adding 5 to fresh
      // bounds makes Min and Max both 5. A NaN fails both comparisons and changes nothing.
      if (V[i] < Min[i]) Min[i] = V[i];
      if (V[i] > Max[i]) Max[i] = V[i];
    }
  }
  // Adding the two extreme corners of B is enough to cover everything B covers. B must have
  // received values: fresh bounds would add 1000000 and -1000000 and stretch the result to that
  // whole range.
  void Join(const TBounds& B) {
    Add(B.Min);
    Add(B.Max);
  }
};

// "Center:", "Scale :", "Min   :" and "Max   :" lines, each value "%8.4f", after Indent.
template <size_t N>
void BoundsLines(std::string& Text, const TBounds<N>& B, std::string_view Indent) {
  const auto Line = [&](std::string_view Label, const std::array<float, N>& V) {
    Text += Indent;
    Text += Label;
    Text += " ";
    for (size_t i = 0; i < N; ++i) Text += " " + Fix("%8.4f", V[i]);
    Text += CRLF;
  };
  std::array<float, N> Center, Scale;
  for (size_t i = 0; i < N; ++i) {
    // Center is the middle of the box, not the average of the points: Min -1 and Max 3 give Center
    // 1 and Scale 4, however the points are spread.
    Center[i] = (B.Min[i] + B.Max[i]) / 2;
    Scale[i] = B.Max[i] - B.Min[i];
  }
  Line("Center:", Center);
  Line("Scale :", Scale);
  Line("Min   :", B.Min);
  Line("Max   :", B.Max);
}

const char* MeshTypeName(TMeshType Type) {
  return Type == mtProxy ? "mtProxy" : "mtMesh";
}

const char* ProxyTypeName(TProxyType Type) {
  switch (Type) {
    case ptSpline:
      return "ptSpline";
    case ptWayPoint:
      return "ptWayPoint";
    default:
      return "ptNone";
  }
}

std::string Quoted(const std::string& S) {
  return "'" + S + "'";
}

void ProxyLines(std::string& Text, const TProxyList& List) {
  const int64_t p = static_cast<int64_t>(List.Items.size());
  for (int64_t k = 0; k < p; ++k) {
    const TProxyItem& Item = List.Items[static_cast<size_t>(k)];
    // Items are numbered from 1 here, while MeshIndex below is printed as stored, counting from 0.
    Text += "  " + Int2(k + 1) + "/" + Int2(p) + ") " + Quoted(Item.Name) +
            " Visible: " + BoolToText(Item.Visible, true) + CRLF;
    Text += "    ParentName: " + Quoted(Item.ParentName) + " MeshName: " + Quoted(Item.MeshName) +
            " MeshIndex: " + std::to_string(Item.MeshIndex) + CRLF;
    for (int Row = 0; Row < 4; ++Row)
      Text += "    Matrix[" + std::to_string(Row) + "]: " + FormatVector4(Item.Matrix[Row]) + CRLF;
    const int64_t r = static_cast<int64_t>(Item.SplineNodes.size());
    Text += "    Spline) Count: " + std::to_string(r) +
            "  ProxyType: " + ProxyTypeName(Item.ProxyType) + CRLF;
    Text += "      MeshCount: " + std::to_string(Item.SplineMeshCount) +
            "  Indent: " + Fix("%.4f", Item.SplineIndent[0]) + CRLF;
    for (int64_t q = 0; q < r; ++q) {
      const TProxySplineNode Node = Item.SplineNodes[static_cast<size_t>(q)];
      // Node is still a packed record, so its position is converted to a temporary TAffineVector;
      // the other fields go to functions that take their argument by value.
      Text += "      " + Int2(q + 1) + "/" + Int2(r) + ") Up: " + std::to_string(Node.Up) +
              " Position: " + FormatVector(TAffineVector(Node.Position)) + CRLF;
      Text += "        Rotation: " + Fix("%.5f", Node.Rotation) +
              " Scale: " + Fix("%.5f", Node.Scale1) + " " + Fix("%.5f", Node.Scale2) + CRLF;
    }
  }
}

}  // namespace

void VisibilityText(bool Visible, std::string& Text) {
  Text = Visible ? "Visible" : "Invisible";
}

void ModelStatisticsReport(const TMeshAs& Model, std::string& Text) {
  Text.clear();
  const int64_t n = static_cast<int64_t>(Model.size());
  Text += "Mesh Count: " + std::to_string(n) + CRLF;

  // Collects the bounds of the meshes that have points; it means something only once
  // ModelHasPoints is true.
  TBounds<3> ModelBounds;
  bool ModelHasPoints = false;
  int64_t Groups = 0, Points = 0, TexCoords = 0, Triangles = 0;
  std::string Word;
  for (int64_t i = 0; i < n; ++i) {
    const TMeshA& Mesh = Model[static_cast<size_t>(i)];
    VisibilityText(Mesh.Visible, Word);
    Text += "Mesh " + Int2(i + 1) + "/" + Int2(n) + ") " + Quoted(Mesh.Name) + " " + Word +
            "  Type: " + MeshTypeName(Mesh.MeshType) + CRLF;
    Text += "  Morph Animation Name: " + Quoted(Mesh.MorphName) + CRLF;
    Text += "  Points ) Count: " + std::to_string(Mesh.Points.size()) + CRLF;
    if (!Mesh.Points.empty()) {
      TBounds<3> B;
      for (const TPointA& P : Mesh.Points) B.Add({P.X, P.Y, P.Z});
      BoundsLines(Text, B, "    ");
      // Joined inside the test for points, because the untouched start values of an empty mesh
      // would spoil the model's bounds.
      ModelBounds.Join(B);
      ModelHasPoints = true;
    }
    // The number of weight slots, then the entry count of each slot. A mesh without slots shows 0
    // and no sizes.
    Text += "    BonesPerVertex: " + std::to_string(Mesh.BoneWeights.size()) + "  ";
    for (const TVertexBoneWeightAs& Slot : Mesh.BoneWeights)
      Text += " " + std::to_string(Slot.size());
    Text += CRLF;

    // Only layer 0 is reported and counted in the totals; layer 1 does not appear.
    const TTexturPoints& Tx = Mesh.Textr1[0];
    Text += "  Texture Coord ) Count: " + std::to_string(Tx.size()) + CRLF;
    if (!Tx.empty()) {
      TBounds<2> B;
      for (const TTexturPoint& T : Tx) B.Add({T.U, T.V});
      BoundsLines(Text, B, "    ");
    }

    // Summed in a loop of its own because the total is printed ahead of the face groups.
    int64_t MeshTriangles = 0;
    for (const TFaceA& Face : Mesh.FaceG) MeshTriangles += static_cast<int64_t>(Face.FgTrig.size());
    Text += "  Triangles All ) Count: " + std::to_string(MeshTriangles) + CRLF;
    const int64_t m = static_cast<int64_t>(Mesh.FaceG.size());
    Text += "  FaceGroup Count: " + std::to_string(m) + CRLF;
    for (int64_t j = 0; j < m; ++j) {
      const TFaceA& Face = Mesh.FaceG[static_cast<size_t>(j)];
      VisibilityText(Face.Visible, Word);
      Text += "    FaceGroup " + Int2(j + 1) + "/" + Int2(m) + ") " + Quoted(Face.Name) + " " +
              Word + CRLF;
      Text += "      Material : " + Quoted(Face.Material) + CRLF;
      Text += "      Material2: " + Quoted(Face.Material2) + CRLF;
      Text += "      Triangles: " + std::to_string(Face.FgTrig.size()) + CRLF;
    }
    Text += "  Proxy) Count: " + std::to_string(Mesh.Proxies.Items.size()) +
            "  SelProxy: " + std::to_string(Mesh.Proxies.SelProxy) +
            " ProxyInd: " + std::to_string(Mesh.ProxyInd) + CRLF;
    ProxyLines(Text, Mesh.Proxies);

    Groups += m;
    Points += static_cast<int64_t>(Mesh.Points.size());
    TexCoords += static_cast<int64_t>(Tx.size());
    Triangles += MeshTriangles;
  }

  Text += "-------\r\n\r\nModel :\r\n\r\n  Mesh count     : " + std::to_string(n) + CRLF;
  Text += "  FaceGroup count: " + std::to_string(Groups) + CRLF;
  // Without points the bounds still hold their start values, so the block is left out. The point,
  // texture-coordinate and triangle totals go with it; the mesh and face-group counts above are
  // printed regardless.
  if (ModelHasPoints) {
    Text += CRLF;
    BoundsLines(Text, ModelBounds, "  ");
    Text += CRLF;
    Text += "  Points        : " + std::to_string(Points) + CRLF;
    Text += "  Texture Coord : " + std::to_string(TexCoords) + CRLF;
    Text += "  Triangles     : " + std::to_string(Triangles) + CRLF;
  }
}

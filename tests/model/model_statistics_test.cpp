/*
 * Compares the text of the model statistics report with expected lines, covering a complete
 * report, empty and extreme models, and proxy items. Triangle supplies a small mesh whose bounds
 * are easy to work out by hand. The complete report is compared as a whole, so blanks and line
 * ends count; the later tests mostly search for single lines.
 */
#include "model/model_statistics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The points are (0, 0, 0), (1, 0, 0) and (0, 2, 0). The report's Scale is maximum minus minimum,
// here (1, 2, 0), and its Center is halfway, (0.5, 1, 0).
TMeshA Triangle() {
  TMeshA m;
  m.Name = "Tri";
  m.Visible = true;
  m.Points.resize(3);
  m.Points[1].X = 1;
  m.Points[2].Y = 2;
  m.Textr1[0].resize(3);
  m.Textr1[0][1].U = 1;
  m.Textr1[0][2].V = 1;
  TFaceA g;
  g.Name = "G";
  // Visible is not set on the group, so the report calls it Invisible although the mesh is
  // Visible.
  g.Material = "M";
  g.FgTrig.resize(1);
  g.FgTrig[0].P1 = 1;
  g.FgTrig[0].P2 = 2;
  m.FaceG.push_back(g);
  return m;
}

TEST(ModelStatistics, WholeReportOfOneMesh) {
  std::string text;
  ModelStatisticsReport({Triangle()}, text);
  EXPECT_EQ(text,
            "Mesh Count: 1\r\n"
            "Mesh  1/ 1) 'Tri' Visible  Type: mtMesh\r\n"
            "  Morph Animation Name: ''\r\n"
            "  Points ) Count: 3\r\n"
            "    Center:    0.5000   1.0000   0.0000\r\n"
            "    Scale :    1.0000   2.0000   0.0000\r\n"
            "    Min   :    0.0000   0.0000   0.0000\r\n"
            "    Max   :    1.0000   2.0000   0.0000\r\n"
            "    BonesPerVertex: 0  \r\n"
            "  Texture Coord ) Count: 3\r\n"
            "    Center:    0.5000   0.5000\r\n"
            "    Scale :    1.0000   1.0000\r\n"
            "    Min   :    0.0000   0.0000\r\n"
            "    Max   :    1.0000   1.0000\r\n"
            "  Triangles All ) Count: 1\r\n"
            "  FaceGroup Count: 1\r\n"
            "    FaceGroup  1/ 1) 'G' Invisible\r\n"
            "      Material : 'M'\r\n"
            "      Material2: ''\r\n"
            "      Triangles: 1\r\n"
            "  Proxy) Count: 0  SelProxy: 0 ProxyInd: 0\r\n"
            "-------\r\n\r\nModel :\r\n\r\n"
            "  Mesh count     : 1\r\n"
            "  FaceGroup count: 1\r\n"
            "\r\n"
            "  Center:    0.5000   1.0000   0.0000\r\n"
            "  Scale :    1.0000   2.0000   0.0000\r\n"
            "  Min   :    0.0000   0.0000   0.0000\r\n"
            "  Max   :    1.0000   2.0000   0.0000\r\n"
            "\r\n"
            "  Points        : 3\r\n"
            "  Texture Coord : 3\r\n"
            "  Triangles     : 1\r\n");
}

TEST(ModelStatistics, EdgeCases) {
  std::string text;
  ModelStatisticsReport({}, text);
  EXPECT_EQ(text,
            "Mesh Count: 0\r\n-------\r\n\r\nModel :\r\n\r\n  Mesh count     : 0\r\n"
            "  FaceGroup count: 0\r\n");

  // Meshes without points: no bounds and no totals block.
  TMeshA empty;
  empty.Name = "Empty";
  ModelStatisticsReport({empty}, text);
  EXPECT_EQ(text.find("Center"), std::string::npos);
  EXPECT_EQ(text.find("Points        :"), std::string::npos);
  EXPECT_NE(text.find("Mesh  1/ 1) 'Empty' Invisible  Type: mtMesh\r\n"), std::string::npos);

  // Minima start at 1000000, so points beyond it report that value.
  TMeshA far = Triangle();
  // The minimum of X stays at its start value because 2000000 is never below it. The number is
  // wider than its column and is printed in full, which shifts the rest of the line.
  for (TPointA& p : far.Points) p.X = 2000000;
  ModelStatisticsReport({far}, text);
  EXPECT_NE(text.find("    Min   :  1000000.0000   0.0000   0.0000\r\n"), std::string::npos)
      << text;

  // Face groups are counted per mesh and together.
  TMeshA a = Triangle(), b = Triangle();
  // Three and two groups: the second mesh must report its own 2, and the model the sum 5.
  a.FaceG.resize(3);
  b.FaceG.resize(2);
  b.FaceG[1].Name = "Second";
  ModelStatisticsReport({a, b}, text);
  // The searches for the second mesh start here, so lines of the first mesh cannot satisfy them.
  // The search is case-sensitive, which separates a mesh's "FaceGroup Count" from the model's
  // "FaceGroup count".
  const size_t second = text.find("Mesh  2/ 2)");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(text.find("  FaceGroup Count: 2\r\n", second), std::string::npos);
  EXPECT_NE(text.find("    FaceGroup  2/ 2) 'Second' Invisible\r\n", second), std::string::npos);
  EXPECT_NE(text.find("  FaceGroup count: 5\r\n"), std::string::npos);
}

TEST(ModelStatistics, ProxyLines) {
  TMeshA m;
  m.Name = "Fence";
  m.MeshType = mtProxy;
  m.ProxyInd = -1;
  TProxyItem item;
  item.Name = "Rail";
  item.MeshName = "Post";
  item.MeshIndex = 3;
  item.Visible = true;
  item.Matrix = IdentityHmgMatrix;
  // The fractional and negative values show the matrix format: numbers without trailing zeros,
  // separated by semicolons, where the indent has four decimals and the rotation five.
  item.Matrix[3] = {1.5f, 0, -2, 1};
  item.ProxyType = ptSpline;
  item.SplineMeshCount = 4;
  // The expected Indent line holds just the first of these three numbers.
  item.SplineIndent = {0.25f, 0, 0};
  TProxySplineNode node;
  node.Position = TAffineVector{1, 2, 3};
  node.Up = 2;
  node.Rotation = 15;
  node.Scale1 = 1;
  node.Scale2 = 0.5f;
  item.SplineNodes = {node};
  m.Proxies.Items = {item};
  m.Proxies.SelProxy = 0;
  std::string text;
  ModelStatisticsReport({m}, text);
  // Each line is searched for on its own, so this loop checks content and spacing but not the
  // order of the lines.
  for (const char* line :
       {"  Proxy) Count: 1  SelProxy: 0 ProxyInd: -1\r\n", "   1/ 1) 'Rail' Visible: true\r\n",
        "    ParentName: '' MeshName: 'Post' MeshIndex: 3\r\n", "    Matrix[0]: (1; 0; 0; 0)\r\n",
        "    Matrix[3]: (1.5; 0; -2; 1)\r\n", "    Spline) Count: 1  ProxyType: ptSpline\r\n",
        "      MeshCount: 4  Indent: 0.2500\r\n", "       1/ 1) Up: 2 Position: (1; 2; 3)\r\n",
        "        Rotation: 15.00000 Scale: 1.00000 0.50000\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  std::string word;
  VisibilityText(false, word);
  EXPECT_EQ(word, "Invisible");
}

}  // namespace

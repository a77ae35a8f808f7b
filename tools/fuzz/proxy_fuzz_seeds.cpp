// Writes the seed corpus of proxy_clipboard_fuzz: the clipboard text of a nested tree with a
// spline item, of one plain item, and a hand-written text with the reader's looser forms.
// Usage: proxy_fuzz_seeds <folder>

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "meshedit/proxy_clipboard.h"

namespace {

// The first byte picks the item the paste goes under.
void Save(const std::string& File, char Target, const std::string& Text) {
  std::ofstream out(File, std::ios::binary);
  out << Target << Text;
}

TProxyItem Item(const std::string& Name, const std::string& Parent) {
  TProxyItem item;
  item.Name = Name;
  item.ParentName = Parent;
  item.Visible = true;
  item.Matrix = IdentityHmgMatrix;
  item.SplineMeshCount = 1;
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: proxy_fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  TProxyList list;
  list.Items = {Item("Door", ""), Item("Knob", "Door"), Item("Rail", ""), Item("Lid", "Door")};
  TProxyItem& rail = list.Items[2];
  rail.ProxyType = ptSpline;
  rail.SplineMeshCount = 4;
  rail.SplineIndent = {1, 0.5f, 0.25f};
  rail.Matrix[3] = {1.5f, -2, 1e-7f, 1};
  rail.SplineNodes.resize(3);
  for (std::size_t k = 0; k < 3; ++k) {
    rail.SplineNodes[k].Position = TAffineVector{0, static_cast<float>(k), 0};
    rail.SplineNodes[k].Scale1 = 1;
    rail.SplineNodes[k].Up = static_cast<int32_t>(k);
  }
  rail.SplineNodes[1].Bend = 1;
  Save(dir + "/tree", 0, ProxyTreeToText(list, -1));
  Save(dir + "/subtree", 1, ProxyTreeToText(list, 0));
  Save(dir + "/loose", 2,
       "proxyitemstree\nbegin\n  name = Door\nparentname=\nvisible=7\nmatrix=(1;0;0;0;0;1;0;0;0;"
       "0;1;0;0;0;0;1;)\nSplineNode2= 1; 2; 3;\nSplineNodesCount=2\nSplineNode2= 1; 2; 3;\n"
       "SplineMeshCount=0\nend\nbegin\nName=Door\nParentName=door\nend\n");
  return 0;
}

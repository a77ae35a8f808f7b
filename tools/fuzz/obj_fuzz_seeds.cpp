// Writes the seed corpora of obj_reader_fuzz and mtl_reader_fuzz: OBJ files written by the
// OBJ export from a few models, hand-made OBJ texts with the rarer lines and with long runs of
// plain lines (which the reader takes in pieces on several threads when they are long), and the
// material files of the export. Further OBJ folders (obj_threads_fuzz's) get the same OBJ files.
// Usage: obj_fuzz_seeds <obj folder> <mtl folder> [<obj folder>...]

#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>

#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/obj_export.h"

namespace {

TMeshA Grid(const std::string& Name, int Columns, int Rows, int Groups) {
  TMeshA m;
  m.Name = Name;
  for (int y = 0; y <= Rows; ++y)
    for (int x = 0; x <= Columns; ++x) {
      TPointA p;
      p.SetPosition({float(x), float(y), 0.25f * float((x * y) % 3)});
      m.Points.push_back(p);
      m.Textr1[0].push_back({float(x) / float(Columns), float(y) / float(Rows), 0});
    }
  m.FaceG.resize(static_cast<size_t>(Groups));
  for (int g = 0; g < Groups; ++g)
    m.FaceG[static_cast<size_t>(g)].Material = "mat" + std::to_string(g);
  for (int y = 0; y < Rows; ++y)
    for (int x = 0; x < Columns; ++x) {
      const int a = y * (Columns + 1) + x, b = a + 1, c = a + Columns + 1, d = c + 1;
      for (auto [p, q, r] : {std::array{a, b, d}, std::array{a, d, c}}) {
        TTrigA t;
        t.P0 = t.TexInd[0][0] = p;
        t.P1 = t.TexInd[0][1] = q;
        t.P2 = t.TexInd[0][2] = r;
        t.SmoothGroups = static_cast<uint32_t>(1u << ((x + y) % 3)) | (x % 4 == 3 ? 6u : 0u);
        m.FaceG[static_cast<size_t>((x + y) % Groups)].FgTrig.push_back(t);
      }
    }
  return m;
}

void Write(const std::string& Name, const std::string& Text) {
  TBinaryWriter w;
  w.WriteChars(Text);
  w.SaveToFile(Name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: obj_fuzz_seeds <obj folder> <mtl folder> [<obj folder>...]\n", stderr);
    return 2;
  }
  const std::string objDir = argv[1], mtlDir = argv[2];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(QString::fromLocal8Bit(argv[2]));
  TGLMaterialLibrary library;
  for (int g = 0; g < 3; ++g) {
    TGLLibMaterial* m = library.Add("mat" + std::to_string(g));
    m->FrontProperties.Diffuse = {0.25f * float(g), 0.5f, 1, g == 2 ? 0.5f : 1.0f};
    m->FrontProperties.SetShininess(40 * g);
  }
  const TMeshAs models[] = {{Grid("One", 1, 1, 1)}, {Grid("A", 4, 3, 3), Grid("B", 2, 2, 2)}};
  int n = 0;
  for (const TMeshAs& model : models) {
    const std::string obj = objDir + "/seed" + std::to_string(n) + ".obj";
    const std::string mtl = mtlDir + "/seed" + std::to_string(n) + ".mtl";
    if (!ExportModelObjMtl(obj, mtl, model, &library, [](const std::string& name) {
          return name == "mat1" ? std::string("wood.bmp") : std::string();
        })) {
      std::fputs("export failed\n", stderr);
      return 1;
    }
    ++n;
  }
  Write(objDir + "/rare.obj",
        "# rare lines\r\nmtllib rare.mtl\r\nv 1 2 3 1\nv -1e2 2.e1 +3.1e-2\nv 0 1 0\nv 1 1 0\n"
        "vt 0.5\nvt 0.25 0.75 0\nvn 0 0 1\no obj\ng A B\nusemtl M\ns 3\nf 1/1/1 2/2/1 3/1/1 4/2/1\n"
        "g A\nusemtl N\ns off\nf -4//1 -3//1 -2//1\nt 1 2 3\nq 4/1 1/2\nf 1 2 3\ns 40\nf 2 3 4\nf\n"
        "$ dollar\n");
  // Faces before their vertices, numbers of texture coordinates and normals the file lacks, and
  // material lines after faces, whose group names grow.
  std::string forward = "f 1 2 3\nf 3/9/9 2/-7 1//2\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n";
  for (int i = 0; i < 80; ++i) forward += i % 2 ? "usemtl M\nf 1 2 3\n" : "usemtl N\nf 3 2 1\n";
  Write(objDir + "/forward.obj", forward);
  // Polygons with repeated corners: at one point, at another point in the same place, and the
  // last at the first.
  Write(objDir + "/repeated.obj",
        "v 0 0 0\nv 2 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nvt 0 0\nvt 1 1\n"
        "f 1/1 2/2 3/1 4/2 5/1 5/2 6/1 7/2 1/1\nf 1 2 3 4\nf 1 1 2 2 1\n");
  // Runs of plain lines: vertices, texture coordinates and normals with both line ends, blank
  // lines and comments, then faces naming them from the start and counted back from the end, and
  // small objects that name their own points counted back.
  std::string runs = "g runs\n";
  for (int i = 0; i < 60; ++i) {
    const std::string end = i % 3 == 0 ? "\r\n" : "\n";
    runs += "v " + std::to_string(i % 7) + "." + std::to_string(i) + " " + std::to_string(-i) +
            " 0.5e-1" + end;
    runs += "vt 0." + std::to_string(i % 10) + " 1" + end;
    if (i % 5 == 0) runs += "vn 0 0 1\n# a comment\n\n";
  }
  for (int i = 1; i + 3 <= 60; ++i)
    runs += i % 4 == 0 ? "f -1/-1 -2/-2 -3/-3 -4/-4\n"
                       : "f " + std::to_string(i) + "/" + std::to_string(i) + "/1 " +
                             std::to_string(i + 1) + "/" + std::to_string(i + 1) + "/1 " +
                             std::to_string(i + 2) + "/" + std::to_string(i + 2) + "/1\n";
  for (int i = 0; i < 40; ++i)
    runs += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 1 0\nv " +
            std::to_string(i) + " 1 1\nf -3 -2 -1\n";
  Write(objDir + "/runs.obj", runs);
  Write(
      mtlDir + "/rare.mtl",
      "# rare material lines\nnewmtl M\n\tKa 0.1, 0.2, 0.3\nKd 1\nd 0.25\nillum 2\nKs 1 1 1 1\n"
      "Ns 500\nmap_Kd ..\\textures\\Wood.PNG\nnewmtl N\nillum 5\nNs 0.5\n$ x\nnewmtl O\nillum 0\n");
  for (int i = 3; i < argc; ++i) {
    QDir().mkpath(QString::fromLocal8Bit(argv[i]));
    const QDir from(QString::fromLocal8Bit(argv[1]));
    for (const QString& name : from.entryList(QDir::Files)) {
      const QString to = QDir(QString::fromLocal8Bit(argv[i])).filePath(name);
      QFile::remove(to);
      if (!QFile::copy(from.filePath(name), to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(to));
        return 1;
      }
    }
  }
  return 0;
}

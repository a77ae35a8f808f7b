#include "formats/x_file.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "common/core_routines.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "formats/format_numbers.h"
#include "formats/text_slices.h"
#include "model/smooth_normals.h"
#include "texture/material_file_names.h"
#include "vxmfile/model_to_engine.h"

namespace {

constexpr const char* LineEnd = "\r\n";

// The split state of one point: its texture coordinate and the copies made of it.
struct TTxNew {
  float U = 0;
  float V = 0;
  uint8_t Selected = 0;
  bool Set = false;
  std::vector<int32_t> Copies;
};
using TTxNews = std::vector<TTxNew>;

void AppendFixed(std::string& Out, double Value) {
  AppendFixedNumber(Out, Value, 6);
}

// The lines of the text, each at its indent, gathered in blocks for the memory stream or the
// file.
class TXText {
 public:
  explicit TXText(TBinaryWriter& Stream)
      : FOut([&Stream](std::string_view Block) { Stream.WriteChars(Block); }) {}
  explicit TXText(QIODevice& File)
      : FOut([&File](std::string_view Block) {
          WriteAllBytes(File, Block.data(), static_cast<int64_t>(Block.size()));
        }) {}
  TTextBlockWriter& Out() { return FOut; }
  std::string& Text() { return FOut.Text(); }
  void Line(int32_t Indent, std::string_view S) {
    std::string& text = FOut.Text();
    text.append(static_cast<size_t>(Indent), ' ');
    text.append(S);
    text += LineEnd;
    FOut.Written();
  }
  void Flush() { FOut.Flush(); }

 private:
  TTextBlockWriter FOut;
};

// A model name as an X identifier, which other readers take as one token: letters, digits and
// "_" only, not starting with a digit ("2 - Default" gives "_2___Default"). Empty stays empty
// (an unnamed object).
std::string XName(const std::string& Name) {
  std::string out;
  out.reserve(Name.size() + 1);
  if (!Name.empty() && Name[0] >= '0' && Name[0] <= '9') out += '_';
  for (const char c : Name) {
    const bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += word ? c : '_';
  }
  return out;
}

// A list item's separator: "," between items, ";" after the last.
const char* Separator(bool Last) {
  return Last ? ";" : ",";
}

void WriteMaterial(TXText& X, const TFaceA& Face, const TGLMaterialLibrary* Library,
                   const TMatFileNames* TextureNames) {
  const TGLLibMaterial* m = Library ? Library->LibMaterialByName(Face.Material) : nullptr;
  std::string s;
  if (m) {
    const TGLFaceProperties& f = m->FrontProperties;
    X.Line(8, "Material " + XName(Face.Material) + " {");
    for (int i = 0; i < 4; ++i) {
      AppendFixed(s, f.Diffuse[static_cast<size_t>(i)]);
      s += ';';
    }
    X.Line(10, s + ";");
    X.Line(10, "0.000000;");
    for (const TVector* c : {&f.Specular, &f.Emission}) {
      s.clear();
      for (int i = 0; i < 3; ++i) {
        AppendFixed(s, (*c)[static_cast<size_t>(i)]);
        s += ';';
      }
      X.Line(10, s + ";");
    }
  } else {
    X.Line(8, "Material DefaultMat {");
    X.Line(10, "0.800000;0.800000;0.800000;0.000000;;");
    X.Line(10, "0.000000;");
    X.Line(10, "0.000000;0.000000;0.000000;;");
    X.Line(10, "0.000000;0.000000;0.000000;;");
  }
  X.Line(0, "");
  const std::string texture =
      TextureNames ? TextureNames->GetFileName(Face.Material) : std::string();
  if (!texture.empty()) {
    X.Line(10, "TextureFilename {");
    X.Line(12, "\"" + texture + "\";");
    X.Line(10, "}");
    X.Line(0, "");
  }
  X.Line(8, "}");
  X.Line(0, "");
}

// Lines per slice of a list made on several threads (some 200-300 KiB of text).
constexpr size_t kXSliceLines = 8192;

// Appends the start of an item line at the indent.
void AppendIndent(std::string& Text, int32_t Indent) {
  Text.append(static_cast<size_t>(Indent), ' ');
}

// Appends an item's end: "," between items, ";" after the last, and the line end.
void AppendItemEnd(std::string& Text, size_t Item, size_t Count) {
  Text += Separator(Item + 1 == Count);
  Text += LineEnd;
}

void AppendXInt(std::string& Text, int64_t Value) {
  char digits[24];
  Text.append(digits, std::to_chars(digits, digits + sizeof digits, Value).ptr);
}

// Writes a list of Count item lines at the indent, each made by Item(Index, Text), on several
// threads when it is long.
template <class F>
void XItemLines(TXText& X, int32_t Indent, size_t Count, const F& Item) {
  WriteTextSlices(X.Out(), Count, kXSliceLines, [&](size_t Begin, size_t End, std::string& Text) {
    for (size_t i = Begin; i < End; ++i) {
      AppendIndent(Text, Indent);
      Item(i, Text);
      AppendItemEnd(Text, i, Count);
    }
  });
}

void AppendXyz(std::string& Text, const TAffineVector& V) {
  for (int i = 0; i < 3; ++i) {
    AppendFixed(Text, V[static_cast<size_t>(i)]);
    Text += ';';
  }
}

// The triangles of all face groups in one numbering: where each face group's first one is.
class TXTriangles {
 public:
  explicit TXTriangles(const TMeshA& Mesh) {
    FStarts.reserve(Mesh.FaceG.size() + 1);
    size_t n = 0;
    for (const TFaceA& f : Mesh.FaceG) {
      FStarts.push_back(n);
      n += f.FgTrig.size();
    }
    FStarts.push_back(n);
  }
  size_t Count() const { return FStarts.back(); }
  // Writes the list of one item per triangle, Item(Group, Triangle, Text) making its text.
  template <class F>
  void Lines(TXText& X, int32_t Indent, const F& Item) const {
    WriteTextSlices(X.Out(), Count(), kXSliceLines,
                    [&](size_t Begin, size_t End, std::string& Text) {
                      size_t g = static_cast<size_t>(
                          std::upper_bound(FStarts.begin(), FStarts.end(), Begin) -
                          FStarts.begin() - 1);
                      for (size_t n = Begin; n < End; ++n) {
                        while (n >= FStarts[g + 1]) ++g;
                        AppendIndent(Text, Indent);
                        Item(g, n - FStarts[g], Text);
                        AppendItemEnd(Text, n, Count());
                      }
                    });
  }

 private:
  std::vector<size_t> FStarts;
};

void AppendXTriple(std::string& Text, int32_t A, int32_t B, int32_t C) {
  Text += "3;";
  AppendXInt(Text, A);
  Text += ',';
  AppendXInt(Text, B);
  Text += ',';
  AppendXInt(Text, C);
  Text += ';';
}

void WriteMesh(TXText& X, const TMeshA& Mesh, const TGLMaterialLibrary* Library,
               const TMatFileNames* TextureNames) {
  TSmoothNormalsA normals;
  CalcCornerNormals(normals, Mesh, TCornerNormalsOptions{});
  const TXTriangles triangles(Mesh);
  const std::string totalText = std::to_string(triangles.Count()) + ";";

  X.Line(2, "Frame " + XName(Mesh.Name) + " {");
  X.Line(0, "");
  WriteFrameTransformMatrix(X.Text(), IdentityHmgMatrix, "    ", LineEnd);
  X.Line(4, "Mesh {");
  X.Line(6, std::to_string(Mesh.Points.size()) + ";");
  XItemLines(X, 6, Mesh.Points.size(),
             [&](size_t i, std::string& Text) { AppendXyz(Text, Mesh.Points[i].Position()); });
  X.Line(6, totalText);
  triangles.Lines(X, 6, [&](size_t g, size_t t, std::string& Text) {
    const TTrigA& tr = Mesh.FaceG[g].FgTrig[t];
    AppendXTriple(Text, tr.P0, tr.P1, tr.P2);
  });
  X.Line(8, "// Mesh data end");
  X.Line(0, "");

  X.Line(6, "MeshNormals {");
  X.Line(8, std::to_string(normals.Normals.size()) + ";");
  XItemLines(X, 8, normals.Normals.size(),
             [&](size_t i, std::string& Text) { AppendXyz(Text, normals.Normals[i]); });
  X.Line(8, totalText);
  triangles.Lines(X, 8, [&](size_t g, size_t t, std::string& Text) {
    const std::vector<int32_t>& c = normals.CornerNormals[g];
    AppendXTriple(Text, c[3 * t], c[3 * t + 1], c[3 * t + 2]);
  });
  X.Line(6, "}  // MeshNormals end");
  X.Line(0, "");

  const TTexturPoints& tex = Mesh.Textr1[0];
  X.Line(6, "MeshTextureCoords {");
  X.Line(8, std::to_string(tex.size()) + ";");
  XItemLines(X, 8, tex.size(), [&](size_t i, std::string& Text) {
    AppendFixed(Text, tex[i].U);
    Text += ';';
    AppendFixed(Text, -double{tex[i].V});
    Text += ';';
  });
  X.Line(6, "}  // MeshTextureCoords end");
  X.Line(0, "");

  X.Line(6, "MeshMaterialList {");
  X.Line(8, std::to_string(Mesh.FaceG.size()) + ";");
  X.Line(8, totalText);
  triangles.Lines(X, 8, [](size_t g, size_t, std::string& Text) {
    AppendXInt(Text, static_cast<int64_t>(g));
  });
  X.Line(8, "// MeshMaterialList data end");
  X.Line(0, "");
  for (const TFaceA& face : Mesh.FaceG) WriteMaterial(X, face, Library, TextureNames);
  X.Line(6, "}  // MeshMaterialList end");
  X.Line(0, "");
  X.Line(4, "}  // Mesh end");
  X.Line(0, "");
  X.Line(1, " }  // Frame " + XName(Mesh.Name) + " end");
  X.Line(0, "");
}

}  // namespace

void WriteFrameTransformMatrix(std::string& Text, const TMatrix& Matrix, const std::string& Indent,
                               const std::string& Suffix) {
  Text += Indent + "FrameTransformMatrix {" + LineEnd;
  for (size_t i = 0; i < 4; ++i) {
    Text += Indent + " ";
    for (size_t j = 0; j < 4; ++j) {
      Text += j == 0 ? " " : ", ";
      AppendFixed(Text, Matrix[i][j]);
    }
    Text += i == 3 ? ";;" : ",";
    Text += LineEnd;
  }
  Text += Indent + "}" + LineEnd + Suffix;
}

void SplitPointsByTexture(TMeshAs& Copy, const TMeshAs& Meshes) {
  Copy.assign(Meshes.size(), {});
  for (size_t m = 0; m < Meshes.size(); ++m) {
    TMeshA& mesh = Copy[m];
    CopyMeshA(mesh, Meshes[m]);
    const TTexturPoints& tex = mesh.Textr1[0];
    TTxNews news(mesh.Points.size());
    for (TFaceA& face : mesh.FaceG) {
      for (TTrigA& t : face.FgTrig) {
        for (int c = 0; c < 3; ++c) {
          const int32_t p = t.Corner(c);
          const int32_t ti = t.TexInd[0][c];
          if (p < 0 || static_cast<size_t>(p) >= news.size())
            throw std::out_of_range("Triangle names a missing point");
          // A missing texture point counts as (0, 0).
          const TTexturPoint tp = ti >= 0 && static_cast<size_t>(ti) < tex.size()
                                      ? tex[static_cast<size_t>(ti)]
                                      : TTexturPoint{};
          TTxNew& e = news[static_cast<size_t>(p)];
          if (!e.Set) {
            e.U = tp.U;
            e.V = tp.V;
            e.Selected = tp.Selected;
            e.Set = true;
            e.Copies.clear();
            continue;
          }
          if (e.U == tp.U && e.V == tp.V) continue;
          int32_t found = -1;
          for (const int32_t copy : e.Copies) {
            const TTxNew& ce = news[static_cast<size_t>(copy)];
            if (ce.U == tp.U && ce.V == tp.V) {
              found = copy;
              break;
            }
          }
          if (found < 0) {
            found = static_cast<int32_t>(mesh.Points.size());
            const TPointA point = mesh.Points[static_cast<size_t>(p)];
            mesh.Points.push_back(point);
            TTxNew added;
            added.U = tp.U;
            added.V = tp.V;
            added.Selected = tp.Selected;
            added.Set = true;
            news.push_back(std::move(added));
            news[static_cast<size_t>(p)].Copies.push_back(found);
          }
          t.SetCorner(c, found);
        }
        for (int c = 0; c < 3; ++c) t.TexInd[0][c] = t.Corner(c);
      }
    }
    TTexturPoints layer(news.size());
    for (size_t i = 0; i < news.size(); ++i)
      layer[i] =
          news[i].Set ? TTexturPoint{news[i].U, news[i].V, news[i].Selected} : TTexturPoint{};
    mesh.Textr1[0] = std::move(layer);
  }
}

namespace {

bool WriteXText(TXText& x, const TMeshAs& Meshes, const TGLMaterialLibrary* Library,
                const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage) {
  try {
    TMeshAs copy;
    SplitPointsByTexture(copy, Meshes);
    x.Text() += "xof 0302txt 0032";
    x.Text() += LineEnd;
    x.Text() += LineEnd;
    x.Line(2, "// *.x-file exported by Vexmo3D Freeware 3D-models Editor.");
    x.Line(2, "// Exporter - beta version.");
    x.Line(0, "");
    x.Line(0, "");
    x.Line(0, "Frame Scene_Root {");
    x.Line(0, "");
    WriteFrameTransformMatrix(x.Text(), IdentityHmgMatrix, "  ", LineEnd);
    for (const TMeshA& mesh : copy) {
      if (mesh.Textr1[0].size() != mesh.Points.size()) {
        Beep();
        if (OnMessage) OnMessage("Length(MeshAs2[mo1].Textr1[0]) <> Length(MeshAs2[mo1].Points)");
      }
      WriteMesh(x, mesh, Library, TextureNames);
    }
    x.Line(0, "}  // Frame Scene_Root end");
    x.Flush();
    return true;
  } catch (const EFileError&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool ExportXFile(TBinaryWriter& Stream, const TMeshAs& Meshes, const TGLMaterialLibrary* Library,
                 const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage) {
  TXText x(Stream);
  return WriteXText(x, Meshes, Library, TextureNames, OnMessage);
}

bool ExportXFile(QIODevice& File, const TMeshAs& Meshes, const TGLMaterialLibrary* Library,
                 const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage) {
  TXText x(File);
  return WriteXText(x, Meshes, Library, TextureNames, OnMessage);
}


bool SaveAsXFile(const std::string& FileName, const TMeshAs& Meshes,
                 const TGLMaterialLibrary* Library, bool RefuseEmpty,
                 const TMatFileNames* TextureNames, const TXMessageEvent& OnMessage) {
  if (RefuseEmpty && Meshes.empty()) return false;
  TBinaryWriter writer;
  if (!ExportXFile(writer, Meshes, Library, TextureNames, OnMessage)) return false;
  try {
    writer.SaveToFile(FileName);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

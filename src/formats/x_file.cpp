#include "formats/x_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/core_routines.h"
#include "common/parallel_ranges.h"
#include "engine/binary_stream.h"
#include "engine/material_library.h"
#include "engine/vector_file.h"
#include "formats/format_numbers.h"
#include "formats/text_slices.h"
#include "model/smooth_normals.h"
#include "texture/material_file_names.h"
#include "vxmfile/model_to_engine.h"

namespace {

constexpr const char* LineEnd = "\r\n";

void AppendFixed(std::string& Out, double Value) {
  AppendFixedNumber(Out, Value, 6);
}

// The lines of the text, each at its indent, gathered in blocks for the memory stream or the
// file.
class TXText final : public TTextSink {
 public:
  explicit TXText(TBinaryWriter& Stream) : FStream(&Stream), FOut(*this) {}
  explicit TXText(QIODevice& File) : FFile(&File), FOut(*this) {}
  void WriteBlock(std::string_view Block) override {
    if (FStream != nullptr) {
      FStream->WriteChars(Block);
    } else {
      WriteAllBytes(*FFile, Block.data(), static_cast<int64_t>(Block.size()));
    }
  }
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
  TBinaryWriter* FStream = nullptr;
  QIODevice* FFile = nullptr;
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

void WriteMaterial(TXText& X, const TFaceA& Face, const TGLMaterialLibrary* Library,
                   const TMatFileNames* TextureNames) {
  const TGLLibMaterial* m = Library ? Library->LibMaterialByName(Face.Material) : nullptr;
  std::string s;
  if (m) {
    const TGLFaceProperties& f = m->FrontProperties;
    if (!AllFinite(f.Diffuse.data(), 4) || !AllFinite(f.Specular.data(), 3) ||
        !AllFinite(f.Emission.data(), 3))
      throw EInvalidVectorFile(
          NotFiniteNumberText("A colour of the material '" + Face.Material + "'"));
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

// The longest list item line: the indent, three floats with their ";" and the line end.
constexpr size_t kXLineBytes = 16 + 3 * (kFloatFixedBytes + 6 + 1) + 4;

// Makes one item line at the indent (up to 8) in Line: the item's text by Item(Out), which
// returns its end, then "," between items or ";" after the last, and the line end.
template <class F>
void AppendXItemLine(std::string& Text, char (&Line)[kXLineBytes], int32_t Indent, bool Last,
                     const F& Item) {
  char* o = Item(Line + Indent);
  *o++ = Last ? ';' : ',';
  *o++ = '\r';
  *o++ = '\n';
  Text.append(Line, o);
}

// Writes a list of Count item lines at the indent, Item(Index, Out) making each item's text, on
// several threads when it is long.
template <class F>
void XItemLines(TXText& X, int32_t Indent, size_t Count, const F& Item) {
  WriteTextSlices(X.Out(), Count, kXSliceLines, [&](size_t Begin, size_t End, std::string& Text) {
    char line[kXLineBytes];
    std::fill_n(line, Indent, ' ');
    for (size_t i = Begin; i < End; ++i)
      AppendXItemLine(Text, line, Indent, i + 1 == Count, [&](char* Out) { return Item(i, Out); });
  });
}

char* WriteXyz(char* Out, const TAffineVector& V) {
  for (size_t i = 0; i < 3; ++i) {
    Out = WriteFixedFloat(Out, V[i]);
    *Out++ = ';';
  }
  return Out;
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
  // The face group that holds triangle N of the numbering, and where that group starts.
  size_t GroupOf(size_t N) const {
    return static_cast<size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), N) -
                               FStarts.begin() - 1);
  }
  size_t Start(size_t Group) const { return FStarts[Group]; }
  // Calls Work(Group, Triangle, Number) for the triangles [Begin, End) of the numbering.
  template <class F>
  void ForRange(size_t Begin, size_t End, const F& Work) const {
    size_t g = GroupOf(Begin);
    for (size_t n = Begin; n < End; ++n) {
      while (n >= FStarts[g + 1]) ++g;
      Work(g, n - FStarts[g], n);
    }
  }
  // Writes the list of one item per triangle, Item(Group, Triangle, Out) making its text.
  template <class F>
  void Lines(TXText& X, int32_t Indent, const F& Item) const {
    WriteTextSlices(X.Out(), Count(), kXSliceLines,
                    [&](size_t Begin, size_t End, std::string& Text) {
                      char line[kXLineBytes];
                      std::fill_n(line, Indent, ' ');
                      ForRange(Begin, End, [&](size_t g, size_t t, size_t n) {
                        AppendXItemLine(Text, line, Indent, n + 1 == Count(),
                                        [&](char* Out) { return Item(g, t, Out); });
                      });
                    });
  }

 private:
  std::vector<size_t> FStarts;
};

char* WriteXTriple(char* Out, int32_t A, int32_t B, int32_t C) {
  *Out++ = '3';
  *Out++ = ';';
  Out = std::to_chars(Out, Out + 12, A).ptr;
  *Out++ = ',';
  Out = std::to_chars(Out, Out + 12, B).ptr;
  *Out++ = ',';
  Out = std::to_chars(Out, Out + 12, C).ptr;
  *Out++ = ';';
  return Out;
}

// The smooth normals of a mesh, made on a thread of their own while the lists before them are
// written (here, when no thread can be had).
class TXNormalsMaker {
 public:
  explicit TXNormalsMaker(const TMeshA& Mesh) : FMesh(Mesh) {
    try {
      FThread = std::thread([this] { Make(); });
    } catch (const std::system_error&) {
      Make();
    }
  }
  TXNormalsMaker(const TXNormalsMaker&) = delete;
  TXNormalsMaker& operator=(const TXNormalsMaker&) = delete;
  ~TXNormalsMaker() {
    if (FThread.joinable()) FThread.join();
  }
  // The normals, once made; an error of the making is thrown here.
  const TSmoothNormalsA& Normals() {
    if (FThread.joinable()) FThread.join();
    if (FError) std::rethrow_exception(FError);
    return FNormals;
  }

 private:
  void Make() {
    try {
      CalcCornerNormals(FNormals, FMesh, TCornerNormalsOptions{});
    } catch (...) {
      FError = std::current_exception();
    }
  }

  const TMeshA& FMesh;
  TSmoothNormalsA FNormals;
  std::exception_ptr FError;
  std::thread FThread;
};

void WriteMesh(TXText& X, const TMeshA& Mesh, const TGLMaterialLibrary* Library,
               const TMatFileNames* TextureNames) {
  TXNormalsMaker normalsMaker(Mesh);
  const TXTriangles triangles(Mesh);
  const std::string totalText = std::to_string(triangles.Count()) + ";";

  X.Line(2, "Frame " + XName(Mesh.Name) + " {");
  X.Line(0, "");
  WriteFrameTransformMatrix(X.Text(), IdentityHmgMatrix, "    ", LineEnd);
  X.Line(4, "Mesh {");
  X.Line(6, std::to_string(Mesh.Points.size()) + ";");
  // The text holds finite numbers only: "inf" or "nan" is no number to an X reader.
  const auto check = [&Mesh](const float* Values, size_t Count, const char* What) {
    if (!AllFinite(Values, Count))
      throw EInvalidVectorFile(NotFiniteNumberText(What + (" of the mesh '" + Mesh.Name + "'")));
  };
  XItemLines(X, 6, Mesh.Points.size(), [&](size_t i, char* Out) {
    const TAffineVector p = Mesh.Points[i].Position();
    check(p.data(), 3, "A point");
    return WriteXyz(Out, p);
  });
  X.Line(6, totalText);
  triangles.Lines(X, 6, [&](size_t g, size_t t, char* Out) {
    const TTrigA& tr = Mesh.FaceG[g].FgTrig[t];
    return WriteXTriple(Out, tr.P0, tr.P1, tr.P2);
  });
  X.Line(8, "// Mesh data end");
  X.Line(0, "");

  const TSmoothNormalsA& normals = normalsMaker.Normals();
  X.Line(6, "MeshNormals {");
  X.Line(8, std::to_string(normals.Normals.size()) + ";");
  XItemLines(X, 8, normals.Normals.size(),
             [&](size_t i, char* Out) { return WriteXyz(Out, FiniteNormal(normals.Normals[i])); });
  X.Line(8, totalText);
  triangles.Lines(X, 8, [&](size_t g, size_t t, char* Out) {
    const std::vector<int32_t>& c = normals.CornerNormals[g];
    return WriteXTriple(Out, c[3 * t], c[3 * t + 1], c[3 * t + 2]);
  });
  X.Line(6, "}  // MeshNormals end");
  X.Line(0, "");

  const TTexturPoints& tex = Mesh.Textr1[0];
  X.Line(6, "MeshTextureCoords {");
  X.Line(8, std::to_string(tex.size()) + ";");
  XItemLines(X, 8, tex.size(), [&](size_t i, char* Out) {
    const float uv[2] = {tex[i].U, tex[i].V};
    check(uv, 2, "A texture coordinate");
    Out = WriteFixedFloat(Out, tex[i].U);
    *Out++ = ';';
    Out = WriteFixedFloat(Out, -tex[i].V);
    *Out++ = ';';
    return Out;
  });
  X.Line(6, "}  // MeshTextureCoords end");
  X.Line(0, "");

  X.Line(6, "MeshMaterialList {");
  X.Line(8, std::to_string(Mesh.FaceG.size()) + ";");
  X.Line(8, totalText);
  triangles.Lines(X, 8,
                  [](size_t g, size_t, char* Out) { return std::to_chars(Out, Out + 20, g).ptr; });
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

namespace {

// A corner's texture point; a missing one counts as (0, 0).
TTexturPoint XCornerTexture(const TTexturPoints& Tex, int32_t Index) {
  return Index >= 0 && static_cast<size_t>(Index) < Tex.size() ? Tex[static_cast<size_t>(Index)]
                                                               : TTexturPoint{};
}

bool XSameCoordinates(const TTexturPoint& A, const TTexturPoint& B) {
  return A.U == B.U && A.V == B.V;
}

// Gives every point of Mesh one texture point: a point keeps the texture point of its first
// corner (in the order of the face groups and their triangles); each other coordinate met at
// its corners gets a copy of the point, added in the order those corners come. The corners are
// compared with their point's first one on several threads; only the corners that differ are
// taken one by one.
void SplitMeshPointsByTexture(TMeshA& Mesh) {
  const TTexturPoints& tex = Mesh.Textr1[0];
  const size_t points = Mesh.Points.size();
  const TXTriangles numbering(Mesh);
  const size_t total = numbering.Count();
  // Calls Work(Triangle, Number) for the triangles [Begin, End) of the numbering.
  const auto forTriangles = [&](size_t Begin, size_t End, const auto& Work) {
    numbering.ForRange(Begin, End,
                       [&](size_t g, size_t t, size_t n) { Work(Mesh.FaceG[g].FgTrig[t], n); });
  };
  constexpr size_t kMinTriangles = 65536;

  // The first corner of each point (3 * triangle + corner), the lowest number found.
  constexpr uint64_t kNoCorner = std::numeric_limits<uint64_t>::max();
  std::vector<uint64_t> first(points, kNoCorner);
  std::atomic<bool> missingPoint{false};
  ParallelRanges(total, kMinTriangles, [&](size_t Begin, size_t End) {
    forTriangles(Begin, End, [&](const TTrigA& t, size_t n) {
      for (int c = 0; c < 3; ++c) {
        const int32_t p = t.Corner(c);
        if (p < 0 || static_cast<size_t>(p) >= points) {
          missingPoint = true;
          continue;
        }
        std::atomic_ref<uint64_t> slot(first[static_cast<size_t>(p)]);
        const uint64_t corner = 3 * uint64_t{n} + static_cast<uint64_t>(c);
        uint64_t known = slot.load(std::memory_order_relaxed);
        while (corner < known &&
               !slot.compare_exchange_weak(known, corner, std::memory_order_relaxed)) {
        }
      }
    });
  });
  if (missingPoint) throw std::out_of_range("Triangle names a missing point");

  // Each point's texture index, from its first corner.
  std::vector<int32_t> firstTex(points, -1);
  ParallelRanges(points, kMinTriangles, [&](size_t Begin, size_t End) {
    for (size_t p = Begin; p < End; ++p) {
      if (first[p] == kNoCorner) continue;
      const size_t n = static_cast<size_t>(first[p] / 3);
      const size_t g = numbering.GroupOf(n);
      firstTex[p] = Mesh.FaceG[g].FgTrig[n - numbering.Start(g)].TexInd[0][first[p] % 3];
    }
  });

  // Corners whose coordinates differ from their point's first corner, by range in order; the
  // others name their point's texture point.
  std::mutex rangesLock;
  std::vector<std::pair<size_t, std::vector<uint64_t>>> differing;
  ParallelRanges(total, kMinTriangles, [&](size_t Begin, size_t End) {
    std::vector<uint64_t> found;
    forTriangles(Begin, End, [&](TTrigA& t, size_t n) {
      for (int c = 0; c < 3; ++c) {
        const auto p = static_cast<size_t>(t.Corner(c));
        const uint64_t corner = 3 * uint64_t{n} + static_cast<uint64_t>(c);
        if (corner != first[p] && !XSameCoordinates(XCornerTexture(tex, t.TexInd[0][c]),
                                                    XCornerTexture(tex, firstTex[p])))
          found.push_back(corner);
        else
          t.TexInd[0][c] = static_cast<int32_t>(p);
      }
    });
    const std::lock_guard lock(rangesLock);
    differing.emplace_back(Begin, std::move(found));
  });
  std::sort(differing.begin(), differing.end(),
            [](const auto& A, const auto& B) { return A.first < B.first; });

  // The copies, in the order of the corners that need them.
  std::unordered_map<int32_t, std::vector<int32_t>> copies;
  TTexturPoints added;
  for (const auto& range : differing)
    for (const uint64_t corner : range.second) {
      const auto n = static_cast<size_t>(corner / 3);
      const int c = static_cast<int>(corner % 3);
      const size_t g = numbering.GroupOf(n);
      TTrigA& t = Mesh.FaceG[g].FgTrig[n - numbering.Start(g)];
      const int32_t p = t.Corner(c);
      const TTexturPoint tp = XCornerTexture(tex, t.TexInd[0][c]);
      std::vector<int32_t>& pointCopies = copies[p];
      int32_t copy = -1;
      for (const int32_t k : pointCopies)
        if (XSameCoordinates(added[static_cast<size_t>(k) - points], tp)) {
          copy = k;
          break;
        }
      if (copy < 0) {
        copy = static_cast<int32_t>(Mesh.Points.size());
        Mesh.Points.push_back(Mesh.Points[static_cast<size_t>(p)]);
        added.push_back(tp);
        pointCopies.push_back(copy);
      }
      t.SetCorner(c, copy);
      t.TexInd[0][c] = copy;
    }

  TTexturPoints layer(points + added.size());
  ParallelRanges(points, kMinTriangles, [&](size_t Begin, size_t End) {
    for (size_t p = Begin; p < End; ++p)
      if (first[p] != kNoCorner) layer[p] = XCornerTexture(tex, firstTex[p]);
  });
  std::copy(added.begin(), added.end(), layer.begin() + static_cast<std::ptrdiff_t>(points));
  Mesh.Textr1[0] = std::move(layer);
}

}  // namespace

void SplitPointsByTexture(TMeshAs& Copy, const TMeshAs& Meshes) {
  Copy.assign(Meshes.size(), {});
  for (size_t m = 0; m < Meshes.size(); ++m) {
    CopyMeshA(Copy[m], Meshes[m]);
    SplitMeshPointsByTexture(Copy[m]);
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
  } catch (const EInvalidVectorFile&) {
    // A number the file cannot hold: the save says which.
    throw;
  } catch (const std::bad_alloc&) {
    // Out of memory: the save says so, as every other save does.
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
  try {
    TBinaryWriter writer;
    if (!ExportXFile(writer, Meshes, Library, TextureNames, OnMessage)) return false;
    writer.SaveToFile(FileName);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

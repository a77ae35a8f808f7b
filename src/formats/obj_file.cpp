#include "formats/obj_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "common/core_routines.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/large_memory.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "formats/format_numbers.h"

std::vector<TOBJFgNameInd> ObjFaceGroupNames;
TSmooth3DsMeshs ObjSmoothGroups;

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
// Blanks and control characters, skipped in front of every rest.
bool IsSpaceOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimText(std::string_view s) {
  while (!s.empty() && IsSpaceOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpaceOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the first token of Rest (the part before its first blank); Rest becomes the part
// behind that blank without leading blanks and control characters.
std::string_view NextToken(std::string_view& Rest) {
  size_t i = 0;
  while (i < Rest.size() && !IsBlank(Rest[i])) ++i;
  const std::string_view token = Rest.substr(0, i);
  if (i < Rest.size()) ++i;
  while (i < Rest.size() && IsSpaceOrControl(Rest[i])) ++i;
  Rest.remove_prefix(i);
  return token;
}

bool ReadWholeFloat(std::string_view Text, float& Value) {
  // The number must fill the text; ReadLeadingFloat alone would accept a tail.
  float v = 0;
  if (!ReadLeadingFloat(Text, v)) return false;
  size_t i = 0;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
  bool exponent = false;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && !exponent) continue;
    if ((c == 'e' || c == 'E') && !exponent && i + 1 < Text.size()) {
      exponent = true;
      if (Text[i + 1] == '+' || Text[i + 1] == '-') ++i;
      continue;
    }
    return false;
  }
  Value = v;
  return true;
}

// Reads a file beside the model; empty optional-like result (false) when it is missing or
// cannot be read.
bool ReadSideFile(const std::string& Path, int64_t MaxBytes, std::string& Text) {
  std::error_code ec;
  if (Path.empty() || !std::filesystem::is_regular_file(Path, ec)) return false;
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(Path, MaxBytes);
    Text.assign(bytes.begin(), bytes.end());
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

void AppendLine(std::string& Out, std::string_view Line) {
  Out.append(Line);
  Out += "\r\n";
}

void AppendVectorLine(std::string& Out, std::string_view Prefix, const TAffineVector& V, int N) {
  Out.append(Prefix);
  for (int i = 0; i < N; ++i) {
    Out += ' ';
    AppendGeneralNumber(Out, V[static_cast<size_t>(i)]);
  }
  Out += "\r\n";
}

// The first line break (LF or CR) in [P, End), End when there is none. Lines are short, so the
// search goes 16 bytes at a time without a call per line; it never reads past End.
inline const char* FindLineBreak(const char* P, const char* End) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (End - P >= 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr))));
    if (mask != 0) return P + std::countr_zero(mask);
    P += 16;
  }
#endif
  while (P < End && *P != '\n' && *P != '\r') ++P;
  return P;
}

// The end of the token that starts at P: the first blank, or End.
inline const char* TokenEnd(const char* P, const char* End) {
  while (P < End && !IsBlank(*P)) ++P;
  return P;
}

// Past the blank behind a token and the blanks and control characters after it, as NextToken
// leaves the rest.
inline const char* SkipToNextToken(const char* P, const char* End) {
  if (P < End) ++P;
  while (P < End && IsSpaceOrControl(*P)) ++P;
  return P;
}

// The leading number of [P, End) when it is a plain decimal (sign, digits, point, digits; no
// exponent) whose digits make at most 2^24 with at most 10 behind the point: the quotient of
// two floats that hold those values exactly is the correctly rounded number, as
// ReadLeadingFloat gives it. False, Value untouched, for anything else, which ReadLeadingFloat
// is left to read.
inline bool ReadShortDecimal(const char* P, const char* End, float& Value) {
  static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  bool negative = false;
  if (P < End && (*P == '+' || *P == '-')) negative = *P++ == '-';
  uint32_t m = 0;
  int digits = 0;
  int fraction = 0;
  const auto digit = [&](char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
  };
  for (; P < End && digit(*P) <= 9; ++P, ++digits) {
    if (digits == 9) return false;
    m = m * 10 + digit(*P);
  }
  if (P < End && *P == '.') {
    for (++P; P < End && digit(*P) <= 9; ++P, ++digits, ++fraction) {
      if (digits == 9) return false;
      m = m * 10 + digit(*P);
    }
  }
  if (digits == 0 || (P < End && (*P == 'e' || *P == 'E'))) return false;
  if (m > (uint32_t{1} << 24) || fraction > 10) return false;
  const float v = static_cast<float>(m) / powers[fraction];
  Value = negative ? -v : v;
  return true;
}

// The number of decimal digits at the start of the 8 bytes in Chunk (first byte lowest), 0..8.
inline int LeadingDigits(uint64_t Chunk) {
  constexpr uint64_t high = 0x8080808080808080u;
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
  // Per byte, with no carry between bytes: the high bit tells whether the byte is >= '0', <= '9'
  // and below 0x80.
  const uint64_t atLeast0 = ((Chunk & low7) | high) - 0x3030303030303030u;
  const uint64_t atMost9 = (0x3939393939393939u | high) - (Chunk & low7);
  const uint64_t other = ~(atLeast0 & atMost9 & ~Chunk) & high;
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The value of the first Count (1..8) digits of Chunk, the first digit the most significant.
inline uint32_t DigitsValue(uint64_t Chunk, int Count) {
  const uint64_t keep = Count == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * Count)) - 1;
  // The digits' values in the top Count bytes, zeros in front of them.
  uint64_t v = ((Chunk & keep) - (0x3030303030303030u & keep)) << (8 * (8 - Count));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32))) +
       (((v >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32)))) >>
      32;
  return static_cast<uint32_t>(v);
}

// Reads one part of a face corner from P: an optional sign and decimal digits, up to the next
// "/", blank or End, where P is left. True when the whole part is a 32-bit integer (the form
// ReadWholeInt takes); false for an empty part, a part with other characters, or one beyond the
// 32-bit range. Bytes up to Limit (at or behind End, within the same text) may be looked at,
// eight at a time; the digits end at End all the same.
inline bool ReadCornerPart(const char*& P, const char* End, const char* Limit, int32_t& Value) {
  constexpr int64_t limit = int64_t{1} << 31;
  bool negative = false;
  if (P < End && (*P == '+' || *P == '-')) negative = *P++ == '-';
  const char* digits = P;
  int64_t v = 0;
  int count = 8;
  if (Limit - P >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, P, 8);
    count = std::min(LeadingDigits(chunk), static_cast<int>(std::min<ptrdiff_t>(End - P, 8)));
    if (count < 8) {
      if (count > 0) v = DigitsValue(chunk, count);
      P += count;
    }
  }
  if (count == 8) {
    while (P < End) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*P) - '0');
      if (digit > 9) break;
      v = std::min(v * 10 + digit, limit + 1);
      ++P;
    }
  }
  bool whole = P > digits && v <= (negative ? limit : limit - 1);
  if (P < End && *P != '/' && !IsBlank(*P)) {
    whole = false;
    while (P < End && *P != '/' && !IsBlank(*P)) ++P;
  }
  if (whole) Value = static_cast<int32_t>(negative ? -v : v);
  return whole;
}

// Lines of the text by their command, to size the lists before reading: vertices, texture
// coordinates, normals and face lines.
struct TObjLineCounts {
  size_t Vertices = 0, TexCoords = 0, Normals = 0, Faces = 0;
};

TObjLineCounts CountObjLines(std::string_view Text) {
  TObjLineCounts n;
  const char* p = Text.data();
  const char* end = p + Text.size();
  while (p < end) {
    const char c = LowerAscii(*p);
    if (c == 'v' && p + 1 < end) {
      const char d = LowerAscii(p[1]);
      n.Vertices += IsBlank(p[1]);
      n.TexCoords += d == 't';
      n.Normals += d == 'n';
    } else if (c == 'f') {
      ++n.Faces;
    }
    p = FindLineBreak(p, end);
    if (p == end) break;
    ++p;
  }
  return n;
}

}  // namespace

// ---- Errors, paths, smoothing values ----

EGLOBJFileError::EGLOBJFileError(const std::string& Message, int32_t LineNumber)
    : std::runtime_error(Message + " (line " + std::to_string(LineNumber) + ")"),
      LineNumber(LineNumber),
      FMessage(Message) {}

std::string SafeSideFileName(std::string_view Name) {
  std::string name(TrimText(Name));
  std::replace(name.begin(), name.end(), '\\', '/');
  bool unsafe = !name.empty() && name.front() == '/';
  // A drive letter ("C:...") is absolute too.
  if (name.size() >= 2 && name[1] == ':') unsafe = true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) unsafe = true;
    start = end + 1;
  }
  if (unsafe) {
    const size_t slash = name.find_last_of("/:");
    name = slash == std::string::npos ? name : name.substr(slash + 1);
  }
  while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
  return name == "." || name == ".." ? std::string() : name;
}

std::string FileFolderOf(std::string_view FileName) {
  const size_t slash = FileName.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string()
                                         : std::string(FileName.substr(0, slash + 1));
}

uint32_t ObjTextToSmoothBits(std::string_view Text) {
  std::string_view rest = TrimText(Text);
  const std::string_view token = NextToken(rest);
  int64_t n = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return 0;  // "off" and anything else: no smoothing
    n = n * 10 + (c - '0');
    if (n > int64_t{0xFFFFFFFF} + 32) return 0;
  }
  if (n <= 0) return 0;
  if (n <= 32) return SmoothGroupBit(static_cast<int>(n));
  return static_cast<uint32_t>(n - 32);
}

std::string SmoothBitsToObjText(uint32_t Bits) {
  if (Bits == 0) return "off";
  if ((Bits & (Bits - 1)) == 0) return std::to_string(std::countr_zero(Bits) + 1);
  return std::to_string(int64_t{Bits} + 32);
}

// ---- The reader's face group ----

void TOBJFGVertexNormalTexIndexList::SetGroupMode(TOBJGroupMode Mode) {
  if (Mode == FGroupMode) return;
  FGroupMode = Mode;
  PolygonSizes.Clear();
  PolygonSmoothBits.clear();
}

void TOBJFGVertexNormalTexIndexList::FinishPolygon(uint32_t SmoothBits) {
  PolygonSizes.Add(OpenCornerCount);
  PolygonSmoothBits.push_back(SmoothBits);
  OpenCornerCount = 0;
}

int32_t TOBJFGVertexNormalTexIndexList::PolygonTriangleCount() const {
  if (FGroupMode == ogmTriangleStrip) return std::max(VertexIndices.Count() - 2, 0);
  int32_t n = 0;
  for (const int32_t s : PolygonSizes) n += std::max(s - 2, 0);
  return n;
}

// ---- MTL files ----

void TGLMTLFile::SetText(std::string_view Text) {
  Lines.clear();
  FOriginal.clear();
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = Text.size();
    Lines.emplace_back(Text.substr(start, end - start));
    start = end + 1;
  }
}

void TGLMTLFile::PrepareLines() {
  std::vector<std::string> prepared;
  std::vector<std::string> original;
  for (const std::string& line : Lines) {
    std::string text(TrimText(line));
    if (text.empty() || text.front() == '#' || text.front() == '$') continue;
    const size_t tab = text.find('\t');
    if (tab != std::string::npos) text[tab] = ' ';
    original.push_back(text);
    prepared.push_back(UpperAsciiText(text));
  }
  Lines = std::move(prepared);
  FOriginal = std::move(original);
}

std::string TGLMTLFile::GetMaterialText(std::string_view Material, std::string_view Key) const {
  const std::string head = "NEWMTL " + UpperAsciiText(Material);
  const std::string key = UpperAsciiText(Key) + " ";
  const auto it = std::find(Lines.begin(), Lines.end(), head);
  if (it == Lines.end()) return {};
  for (size_t i = static_cast<size_t>(it - Lines.begin()) + 1; i < Lines.size(); ++i) {
    const std::string& line = Lines[i];
    if (line.compare(0, 7, "NEWMTL ") == 0) break;
    if (line.compare(0, key.size(), key) == 0) {
      const std::string& text = i < FOriginal.size() ? FOriginal[i] : line;
      return text.substr(key.size());
    }
  }
  return {};
}

TVector TGLMTLFile::GetMaterialColor(std::string_view Material, std::string_view Key,
                                     const TVector& Default) const {
  const std::string text = GetMaterialText(Material, Key);
  TVector result{0, 0, 0, 0};
  size_t count = 0;
  size_t i = 0;
  const auto separator = [](char c) { return c == ',' || IsSpaceOrControl(c); };
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    if (i >= text.size()) break;
    size_t end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    float v = 0;
    if (count < 4)
      result[count] = ReadWholeFloat(std::string_view(text).substr(i, end - i), v) ? v : 0;
    ++count;
    i = end;
  }
  return count == 0 ? Default : result;
}

void SetMaterialFromMtl(const TGLMTLFile& Mtl, TGLLibMaterial& M, TGLMaterialLibrary& Library) {
  const std::string& name = M.Name;
  TGLFaceProperties& front = M.FrontProperties;
  front.Ambient = Mtl.GetMaterialColor(name, "Ka", {0.2f, 0.2f, 0.2f, 1});
  front.Diffuse = Mtl.GetMaterialColor(name, "Kd", {0.8f, 0.8f, 0.8f, 1});

  // Each text is kept while views of it are read.
  const std::string dText = Mtl.GetMaterialText(name, "d");
  float alpha = 1;
  if (!ReadWholeFloat(TrimText(dText), alpha)) alpha = 1;
  front.Diffuse[3] = alpha;
  if (alpha < 1) M.BlendingMode = bmTransparency;

  int32_t illum = 1;
  const std::string illumText = Mtl.GetMaterialText(name, "illum");
  if (!ReadWholeInt(TrimText(illumText), illum)) illum = 1;
  if (illum == 0) {
    M.MaterialOptions |= moNoLighting;
  } else if (illum == 2) {
    front.Specular = Mtl.GetMaterialColor(name, "Ks", {0, 0, 0, 0});
  } else if (illum != 1) {
    M.MaterialOptions |= moNoLighting;
    front.Diffuse = {0.8f, 0.8f, 0.8f, 1};
  }

  // Shininess lies in 0..128 here. Other tools write the exponent (often up to 1000, clamped);
  // our own export writes it as a fraction of 128 ("0.500000" for 64), which is read back as
  // such, so that a material survives its own export.
  const std::string nsText = Mtl.GetMaterialText(name, "Ns");
  const std::string_view ns = TrimText(nsText);
  int32_t whole = 0;
  float value = 0;
  if (ReadWholeInt(ns, whole)) {
    front.SetShininess(ClampInt(whole, 0, 128));
  } else if (ReadWholeFloat(ns, value)) {
    const bool fraction = value >= 0 && value <= 1;
    front.SetShininess(ClampInt(RoundToInt(fraction ? value * 128.0L : value), 0, 128));
  } else {
    front.SetShininess(1);
  }

  const std::string map = std::string(TrimText(Mtl.GetMaterialText(name, "map_Kd")));
  if (!map.empty()) {
    const std::string file = SafeSideFileName(map);
    if (!file.empty()) Library.LoadTexture(M, file);
    M.Texture.SetEnabled(true);
    M.Texture.TextureMode = tmModulate;
  }
}

// ---- The reader ----

namespace {

class TObjReader {
 public:
  TObjReader(TGLOBJVectorFile& File, std::string_view Text)
      : FFile(File), FText(Text), FLibrary(File.Owner() ? File.Owner()->MaterialLibrary : nullptr) {
    // A byte-order mark in front of the first line is no command.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  void Read();

 private:
  [[noreturn]] void Fail(const std::string& Message) const {
    throw EGLOBJFileError(Message, FLineNumber);
  }
  bool NextLine(std::string_view& Line);
  void ReadNumbers(std::string_view Rest, int Count, float* Values);
  void AddCorners(std::string_view Rest, bool FinishPolygon);
  void SetCurrentGroup(const std::string& Name, const std::string& Material);
  TOBJFGVertexNormalTexIndexList* NewGroup();
  std::string FindOrLoadMaterial(const std::string& Material);
  const TGLMTLFile* MtlFile();
  void SortGroupsByMaterial();
  void CalcMissingCornerNormals();
  void ConvertObjFaceGroups();

  TGLOBJVectorFile& FFile;
  std::string_view FText;
  size_t FPos = 0;
  int32_t FLineNumber = 0;

  TGLMaterialLibrary* FLibrary;
  TMeshObject* FMesh = nullptr;
  TOBJFGVertexNormalTexIndexList* FCurrent = nullptr;
  std::vector<TOBJFGVertexNormalTexIndexList*> FGroups;
  // Most recent group per name, compared without regard to case.
  std::unordered_map<std::string, TOBJFGVertexNormalTexIndexList*> FKnown;
  std::string FMtlFileName;
  std::string FMaterial;
  uint32_t FSmoothBits = 0;
  bool FHasSmoothing = false;
  std::map<std::string, std::unique_ptr<TGLMTLFile>> FMtlFiles;
  // Corners expected from the face lines; the first group to take corners is given room for
  // them all, since most files keep their faces in one group.
  size_t FExpectedCorners = 0;
  TOBJFGVertexNormalTexIndexList* FReservedGroup = nullptr;
  std::vector<TOBJFgNameInd> FNames;
  TSmooth3DsMeshs FSmooth;
};

bool TObjReader::NextLine(std::string_view& Line) {
  if (FPos >= FText.size()) return false;
  const char* begin = FText.data();
  const char* end = begin + FText.size();
  const char* lineEnd = FindLineBreak(begin + FPos, end);
  Line = std::string_view(begin + FPos, static_cast<size_t>(lineEnd - (begin + FPos)));
  FPos = static_cast<size_t>(lineEnd - begin);
  if (FPos < FText.size()) {
    ++FPos;
    // One more break character directly behind belongs to the same break (CR LF, LF CR, and
    // doubled breaks alike).
    if (FPos < FText.size() && (FText[FPos] == '\n' || FText[FPos] == '\r')) ++FPos;
  }
  ++FLineNumber;
  return true;
}

void TObjReader::ReadNumbers(std::string_view Rest, int Count, float* Values) {
  for (int i = 0; i < Count; ++i) Values[i] = 0;
  const char* p = Rest.data();
  const char* end = p + Rest.size();
  for (int i = 0; i < Count && p < end; ++i) {
    const char* tokenEnd = TokenEnd(p, end);
    const std::string_view token(p, static_cast<size_t>(tokenEnd - p));
    if (!ReadShortDecimal(p, tokenEnd, Values[i]) && !ReadLeadingFloat(token, Values[i]))
      Fail("'" + std::string(token) + "' is not a valid floating-point constant.");
    p = SkipToNextToken(tokenEnd, end);
  }
}

// The index a corner part names: -1 for a missing part (empty, 0 or no whole integer), else
// counted from 1, or back from the end of the list for a negative value; it may lie outside
// 0..Count-1 (-2 for a negative value beyond the start).
inline int32_t ResolveIndex(bool Whole, int32_t Value, int32_t Count) {
  if (!Whole || Value == 0) return -1;
  if (Value > 0) return Value - 1;
  return Value < -Count ? -2 : Count + Value;
}

void TObjReader::AddCorners(std::string_view Rest, bool FinishPolygon) {
  const int32_t counts[3] = {FMesh->Vertices.Count(), FMesh->TexCoords.Count(),
                             FMesh->Normals.Count()};
  if (!FReservedGroup && FExpectedCorners > 0) {
    FReservedGroup = FCurrent;
    ReserveLarge(FCurrent->VertexIndices.Data, FExpectedCorners);
    ReserveLarge(FCurrent->TexCoordIndices.Data, FExpectedCorners);
    ReserveLarge(FCurrent->NormalIndices.Data, FExpectedCorners);
    ReserveLarge(FCurrent->PolygonSizes.Data, FExpectedCorners / 3);
    ReserveLarge(FCurrent->PolygonSmoothBits, FExpectedCorners / 3);
  }
  const char* p = Rest.data();
  const char* end = p + Rest.size();
  const char* textEnd = FText.data() + FText.size();
  while (p < end) {
    // A corner is a token of up to three parts split at "/": vertex, texture coordinate,
    // normal. A missing part is empty; a fourth part is ignored.
    int32_t index[3] = {-1, -1, -1};
    const char* q = p;
    for (int k = 0; k < 3; ++k) {
      int32_t value = 0;
      const bool whole = ReadCornerPart(q, end, textEnd, value);
      index[k] = ResolveIndex(whole, value, counts[k]);
      if (q == end || *q != '/') break;
      ++q;
    }
    const char* tokenEnd = TokenEnd(q, end);
    const bool badVertex = index[0] < 0 || index[0] >= counts[0];
    const bool badTexCoord = index[1] < -1 || index[1] >= counts[1];
    const bool badNormal = index[2] < -1 || index[2] >= counts[2];
    if (badVertex || badTexCoord || badNormal) {
      const char* what = badVertex ? "vertex" : badTexCoord ? "texture coordinate" : "normal";
      Fail("Face corner '" + std::string(p, tokenEnd) + "' refers to a missing " + what + ".");
    }
    FCurrent->AddCorner(index[0], index[1], index[2]);
    p = SkipToNextToken(tokenEnd, end);
  }
  if (FinishPolygon) FCurrent->FinishPolygon(FSmoothBits);
}

TOBJFGVertexNormalTexIndexList* TObjReader::NewGroup() {
  auto* g = FMesh->FaceGroups.Add<TOBJFGVertexNormalTexIndexList>();
  FGroups.push_back(g);
  return g;
}

void TObjReader::SetCurrentGroup(const std::string& Name, const std::string& Material) {
  const auto lookup = [&](const std::string& n) -> TOBJFGVertexNormalTexIndexList* {
    const auto it = FKnown.find(LowerAsciiText(n));
    return it == FKnown.end() ? nullptr : it->second;
  };
  std::string name = Name;
  TOBJFGVertexNormalTexIndexList* candidate = lookup(name);
  if (!candidate) {
    candidate = FCurrent;
  } else if (candidate->MaterialName != Material) {
    name = Name + "-" + Material;
    if (TOBJFGVertexNormalTexIndexList* second = lookup(name))
      candidate = second->MaterialName == Material ? second : nullptr;
  }
  if (candidate && candidate->GroupMode() == ogmPolygons && candidate->GroupName == name &&
      candidate->PolygonSizes.Empty() && candidate->MaterialName == Material) {
    FCurrent = candidate;
    return;
  }
  TOBJFGVertexNormalTexIndexList* g = NewGroup();
  g->GroupName = name;
  g->SetGroupMode(ogmPolygons);
  g->MaterialName = Material;
  FKnown[LowerAsciiText(name)] = g;
  FCurrent = g;
}

const TGLMTLFile* TObjReader::MtlFile() {
  if (FMtlFileName.empty()) return nullptr;
  auto [it, added] = FMtlFiles.try_emplace(FMtlFileName);
  if (added) {
    const std::string name = SafeSideFileName(FMtlFileName);
    std::string text;
    if (!name.empty() &&
        ReadSideFile(FileFolderOf(FFile.ResourceName) + name, MaxMtlFileBytes, text)) {
      it->second = std::make_unique<TGLMTLFile>();
      it->second->SetText(text);
      it->second->PrepareLines();
    }
  }
  return it->second.get();
}

std::string TObjReader::FindOrLoadMaterial(const std::string& Material) {
  if (!FLibrary) return {};
  if (FLibrary->IndexOfName(Material) >= 0) return Material;
  TGLLibMaterial* m = FLibrary->Add(Material);
  if (const TGLMTLFile* mtl = MtlFile()) SetMaterialFromMtl(*mtl, *m, *FLibrary);
  return Material;
}

void TObjReader::SortGroupsByMaterial() {
  const auto blended = [&](const TFaceGroup* g) {
    const TGLLibMaterial* m = FLibrary ? FLibrary->LibMaterialByName(g->MaterialName) : nullptr;
    return m && m->BlendingMode != bmOpaque && m->BlendingMode != bmAlphaTest50 &&
           m->BlendingMode != bmAlphaTest100;
  };
  std::vector<std::unique_ptr<TFaceGroup>> groups;
  while (!FMesh->FaceGroups.Empty()) groups.push_back(FMesh->FaceGroups.Extract(0));
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    const bool ba = blended(a.get()), bb = blended(b.get());
    if (ba != bb) return !ba;
    if (a->MaterialName != b->MaterialName) return a->MaterialName < b->MaterialName;
    return a->LightMapIndex < b->LightMapIndex;
  });
  FGroups.clear();
  for (auto& g : groups) {
    FGroups.push_back(static_cast<TOBJFGVertexNormalTexIndexList*>(g.get()));
    FMesh->FaceGroups.Add(std::move(g));
  }
}

void TObjReader::CalcMissingCornerNormals() {
  const TAffineVectorList& v = FMesh->Vertices;
  for (TOBJFGVertexNormalTexIndexList* g : FGroups) {
    if (g->GroupMode() != ogmPolygons) continue;
    int32_t pos = 0;
    for (const int32_t n : g->PolygonSizes) {
      for (int32_t k = 0; k < n; ++k) {
        int32_t& normal = g->NormalIndices[pos + k];
        if (normal >= 0) continue;
        const TAffineVector& p = v[g->VertexIndices[pos + (k + n - 1) % n]];
        const TAffineVector& c = v[g->VertexIndices[pos + k]];
        const TAffineVector& q = v[g->VertexIndices[pos + (k + 1) % n]];
        const TAffineVector a{c[0] - p[0], c[1] - p[1], c[2] - p[2]};
        const TAffineVector b{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        TAffineVector cross{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                            a[0] * b[1] - a[1] * b[0]};
        const float len =
            std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
        if (len > 0)
          for (float& x : cross) x /= len;
        normal = FMesh->Normals.Add(cross);
      }
      pos += n;
    }
  }
}

void TObjReader::ConvertObjFaceGroups() {
  if (FMesh->Normals.Empty()) FMesh->Normals.Add(0, 1, 0);
  if (FMesh->TexCoords.Empty()) FMesh->TexCoords.Add(0, 1, 0);
  TSmooth3DsMesh& smooth = FSmooth.Items.emplace_back();
  int32_t converted = 0;
  for (TOBJFGVertexNormalTexIndexList* g : FGroups) {
    if (g->PolygonTriangleCount() == 0) continue;
    auto* out = FMesh->FaceGroups.Add<TFGVertexNormalTexIndexList>();
    out->MaterialName = g->MaterialName;
    out->Mode = fgmmTriangles;
    std::vector<uint32_t>& bits = smooth.Items.emplace_back().Items;
    const bool allTriangles = g->GroupMode() == ogmPolygons &&
                              std::all_of(g->PolygonSizes.begin(), g->PolygonSizes.end(),
                                          [](int32_t s) { return s == 3; }) &&
                              g->OpenCornerCount == 0;
    if (allTriangles) {
      out->VertexIndices = std::move(g->VertexIndices);
      out->NormalIndices = std::move(g->NormalIndices);
      out->TexCoordIndices = std::move(g->TexCoordIndices);
      // The room given for every face of the file is returned when this group took few.
      if (g == FReservedGroup &&
          out->VertexIndices.Data.capacity() > 2 * out->VertexIndices.Data.size() + 1024) {
        out->VertexIndices.Data.shrink_to_fit();
        out->NormalIndices.Data.shrink_to_fit();
        out->TexCoordIndices.Data.shrink_to_fit();
      }
      bits = std::move(g->PolygonSmoothBits);
    } else {
      TIntegerList corners;
      if (g->GroupMode() == ogmTriangleStrip) {
        corners = FaceGroupTriangleCorners(fgmmTriangleStrip, g->VertexIndices.Count());
        bits.assign(static_cast<size_t>(corners.Count() / 3),
                    g->PolygonSmoothBits.empty() ? 0 : g->PolygonSmoothBits.front());
      } else {
        int32_t pos = 0;
        for (int32_t p = 0; p < g->PolygonSizes.Count(); ++p) {
          const int32_t n = g->PolygonSizes[p];
          for (int32_t k = 2; k < n; ++k) {
            corners.Add(pos);
            corners.Add(pos + k - 1);
            corners.Add(pos + k);
            bits.push_back(g->PolygonSmoothBits[static_cast<size_t>(p)]);
          }
          pos += n;
        }
      }
      const auto count = static_cast<size_t>(corners.Count());
      ReserveLarge(out->VertexIndices.Data, count);
      ReserveLarge(out->NormalIndices.Data, count);
      ReserveLarge(out->TexCoordIndices.Data, count);
      for (const int32_t c : corners) {
        out->VertexIndices.Add(g->VertexIndices[c]);
        out->NormalIndices.Add(g->NormalIndices[c]);
        out->TexCoordIndices.Add(g->TexCoordIndices[c]);
      }
    }
    // A corner without normal or texture coordinate takes the first one.
    for (int32_t& i : out->NormalIndices) i = std::max(i, 0);
    for (int32_t& i : out->TexCoordIndices) i = std::max(i, 0);
    if (g->GroupMode() == ogmPolygons) FNames.push_back({converted, g->GroupName});
    ++converted;
  }
  // The reader's own groups go, last first; the converted ones follow them in the list.
  for (int32_t i = static_cast<int32_t>(FGroups.size()) - 1; i >= 0; --i)
    FMesh->FaceGroups.Delete(i);
  FGroups.clear();
}

void TObjReader::Read() {
  TGLBaseMesh* owner = FFile.Owner();
  if (!owner) throw EInvalidVectorFile("OBJ reader without a mesh holder");
  FMesh = owner->MeshObjects.Add<TMeshObject>();
  FMesh->Mode = momFaceGroups;
  const TObjLineCounts counts = CountObjLines(FText);
  ReserveLarge(FMesh->Vertices.Data, counts.Vertices);
  ReserveLarge(FMesh->TexCoords.Data, counts.TexCoords);
  ReserveLarge(FMesh->Normals.Data, counts.Normals);
  FExpectedCorners = counts.Faces * 3;

  std::string_view line;
  while (NextLine(line)) {
    if (line.empty() || line.front() == '#' || line.front() == '$') continue;
    // Other tools leave lines of blanks behind; they are empty too.
    if (IsSpaceOrControl(line.front()) && TrimText(line).empty()) continue;
    std::string_view rest = line;
    const std::string_view token = NextToken(rest);
    // The commands of nearly every line are told by their one or two letters.
    const size_t length = token.size();
    const char c0 = length > 0 ? UpperAscii(token[0]) : '\0';
    const char c1 = length > 1 ? UpperAscii(token[1]) : '\0';
    if (length == 1 && c0 == 'V') {
      float xyzw[4];
      ReadNumbers(rest, 4, xyzw);
      FMesh->Vertices.Add(xyzw[0], xyzw[1], xyzw[2]);
      continue;
    }
    if (length == 1 && c0 == 'F') {
      if (rest.empty()) continue;
      if (!FCurrent || FCurrent->GroupMode() != ogmPolygons) SetCurrentGroup({}, FMaterial);
      AddCorners(rest, true);
      continue;
    }
    if (length == 2 && c0 == 'V' && c1 == 'T') {
      float uvw[3];
      ReadNumbers(rest, 3, uvw);
      FMesh->TexCoords.Add(uvw[0], uvw[1], 0);
      continue;
    }
    if (length == 2 && c0 == 'V' && c1 == 'N') {
      float n[3];
      ReadNumbers(rest, 3, n);
      FMesh->Normals.Add(n[0], n[1], n[2]);
      continue;
    }
    char command[8] = {};
    const size_t shown = std::min<size_t>(length, sizeof command - 1);
    for (size_t i = 0; i < shown; ++i) command[i] = UpperAscii(token[i]);
    const std::string_view cmd =
        length < sizeof command ? std::string_view(command, shown) : std::string_view();
    if (cmd == "S") {
      FSmoothBits = ObjTextToSmoothBits(rest);
      FHasSmoothing = true;
    } else if (cmd == "VP" || cmd == "O") {
    } else if (cmd == "G") {
      SetCurrentGroup(std::string(NextToken(rest)), FMaterial);
    } else if (cmd == "MTLLIB") {
      FMtlFileName = std::string(NextToken(rest));
    } else if (cmd == "USEMTL") {
      FMaterial = FindOrLoadMaterial(std::string(NextToken(rest)));
      SetCurrentGroup(FCurrent ? FCurrent->GroupName : std::string(), FMaterial);
    } else if (cmd == "T") {
      FCurrent = NewGroup();
      AddCorners(rest, false);
      FCurrent->PolygonSmoothBits.assign(1, FSmoothBits);
    } else if (cmd == "Q") {
      if (!FCurrent) Fail("q-line without preceding t-line.");
      AddCorners(rest, false);
    } else {
      Fail("Unsupported Command '" + UpperAsciiText(token) + "'");
    }
  }
  if (FMesh->Vertices.Empty()) Fail("The file holds no vertices.");

  SortGroupsByMaterial();
  CalcMissingCornerNormals();
  ConvertObjFaceGroups();
  if (!FHasSmoothing) FSmooth.Items.clear();
  ObjFaceGroupNames = std::move(FNames);
  ObjSmoothGroups = std::move(FSmooth);
}

}  // namespace

void TGLOBJVectorFile::LoadFromStream(TBinaryReader& Stream) {
  const std::string_view text(reinterpret_cast<const char*>(Stream.Rest().data()),
                              static_cast<size_t>(Stream.Remaining()));
  Stream.Skip(Stream.Remaining());

  TGLMaterialLibrary* library = Owner() ? Owner()->MaterialLibrary : nullptr;
  const int32_t materials = library ? library->Count() : 0;
  const std::string paths = library ? library->TexturePaths : std::string();
  // Textures are looked up in the model's folder first.
  const std::string folder = FileFolderOf(ResourceName);
  if (library && !folder.empty()) library->TexturePaths = folder + ";" + paths;
  try {
    TObjReader(*this, text).Read();
  } catch (...) {
    if (library) {
      library->TexturePaths = paths;
      while (library->Count() > materials) library->Delete(library->Count() - 1);
    }
    throw;
  }
  if (library) library->TexturePaths = paths;
}

// ---- The writer ----

void TGLOBJVectorFile::SaveToStream(TBinaryWriter& Stream) {
  const TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("OBJ writer without a mesh holder");
  const TMeshObjectList& objects = owner->MeshObjects;
  std::string out;
  AppendLine(out, "# OBJ-File exported by GLScene");
  AppendLine(out, "");

  const auto section = [&](const char* title, const char* prefix, int n,
                           const TAffineVectorList TMeshObject::*list) {
    int64_t total = 0;
    for (const auto& o : objects) total += (o.get()->*list).Count();
    const std::string head = "# " + std::to_string(total) + " " + title;
    AppendLine(out, head);
    for (int32_t i = 0; i < objects.Count(); ++i) {
      AppendLine(out, "# Mesh " + std::to_string(i + 1));
      for (const TAffineVector& v : objects[i]->*list) AppendVectorLine(out, prefix, v, n);
    }
    AppendLine(out, head);
    AppendLine(out, "");
  };
  section("Vertices", "v", 3, &TMeshObject::Vertices);
  section("Normals", "vn", 3, &TMeshObject::Normals);
  section("Texture-Coordinates", "vt", 2, &TMeshObject::TexCoords);

  int64_t vertexBase = 0;
  int64_t texBase = 0;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    const TMeshObject& o = *objects[i];
    const int32_t vertices = o.Vertices.Count();
    const int32_t texCoords = o.TexCoords.Count();
    for (int32_t j = 0; j < o.FaceGroups.Count(); ++j) {
      AppendLine(out, "g Mesh" + std::to_string(i + 1) + "-Group" + std::to_string(j + 1));
      const auto* g = dynamic_cast<const TFGVertexIndexList*>(o.FaceGroups[j]);
      if (!g) continue;
      const TIntegerList& vi = g->VertexIndices;
      const auto* vnt = dynamic_cast<const TFGVertexNormalTexIndexList*>(g);
      const bool ownTex = vnt && !vnt->TexCoordIndices.Empty();
      if (ownTex && vnt->TexCoordIndices.Count() != vi.Count())
        throw EInvalidVectorFile("Face group with a texture index list of another length");
      for (const int32_t v : vi)
        if (v < 0 || v >= vertices)
          throw EInvalidVectorFile("Face group vertex index out of range");
      // Texture numbers only where every corner has a texture coordinate to refer to.
      bool withTex = texCoords > 0;
      for (int32_t c = 0; c < vi.Count() && withTex; ++c) {
        const int32_t t = ownTex ? vnt->TexCoordIndices[c] : vi[c];
        withTex = t >= 0 && t < texCoords;
      }
      const std::vector<uint32_t>* bits = nullptr;
      if (SmoothBits && static_cast<size_t>(i) < SmoothBits->size() &&
          static_cast<size_t>(j) < (*SmoothBits)[static_cast<size_t>(i)].size())
        bits = &(*SmoothBits)[static_cast<size_t>(i)][static_cast<size_t>(j)];
      bool smoothWritten = false;
      uint32_t lastBits = 0;
      const auto smoothLine = [&](int32_t triangle) {
        if (!bits) return;
        const uint32_t b = static_cast<size_t>(triangle) < bits->size()
                               ? (*bits)[static_cast<size_t>(triangle)]
                               : 0;
        if (smoothWritten && b == lastBits) return;
        AppendLine(out, "s " + SmoothBitsToObjText(b));
        smoothWritten = true;
        lastBits = b;
      };
      const auto corner = [&](int32_t c) {
        out += ' ';
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, vi[c] + 1 + vertexBase);
        out.append(buf, r.ptr);
        if (!withTex) return;
        out += '/';
        r = std::to_chars(
            buf, buf + sizeof buf,
            (ownTex ? vnt->TexCoordIndices[c] : vi[c]) + 1 + (ownTex ? texBase : vertexBase));
        out.append(buf, r.ptr);
      };
      if (g->Mode == fgmmTriangleFan) {
        const std::string head = "# " + std::to_string(std::max(vi.Count() - 2, 0)) + " Faces";
        AppendLine(out, head);
        smoothLine(0);
        out += 'f';
        for (int32_t c = 0; c < vi.Count(); ++c) corner(c);
        out += "\r\n";
        AppendLine(out, head);
        continue;
      }
      // Strips alternate their winding and quads split, as the engine draws them.
      const TIntegerList corners = g->TriangleCorners();
      const std::string head = "# " + std::to_string(corners.Count() / 3) + " Faces";
      AppendLine(out, head);
      for (int32_t t = 0; t + 2 < corners.Count(); t += 3) {
        smoothLine(t / 3);
        out += 'f';
        for (int k = 0; k < 3; ++k) corner(corners[t + k]);
        out += "\r\n";
      }
      AppendLine(out, head);
    }
    vertexBase += vertices;
    texBase += texCoords;
  }
  Stream.WriteChars(out);
}

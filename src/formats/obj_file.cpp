#include "formats/obj_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <unordered_map>

#include "common/core_routines.h"
#include "common/parallel_ranges.h"
#include "engine/ascii_text.h"
#include "engine/base_mesh.h"
#include "engine/large_memory.h"
#include "engine/material_library.h"
#include "engine/mesh_objects.h"
#include "engine/message_text.h"
#include "engine/worker_threads.h"
#include "formats/ear_clipping.h"
#include "formats/format_numbers.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
// Blanks and control characters, skipped in front of every rest.
bool IsSpaceOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Hash and equality of names without regard to the case of ASCII letters, for look-ups by a
// view without making a lower-case copy.
struct TNoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    uint64_t h = 0xcbf29ce484222325u;  // FNV-1a
    for (const char c : s) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001b3u;
    return static_cast<size_t>(h);
  }
};
struct TNoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameTextAscii(a, b); }
};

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

// Text as a whole as a decimal number: an optional sign, digits with at most one point (a digit
// on either side), an optional exponent with digits. Anything behind the number ("1.5x",
// "1.2.3") makes the text no number; so does a number beyond the float range, which sets
// BeyondRange (when given).
bool ReadWholeFloat(std::string_view Text, float& Value, bool* BeyondRange = nullptr) {
  if (BeyondRange) *BeyondRange = false;
  const auto digits = [&](size_t& i) {
    const size_t from = i;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') ++i;
    return i > from;
  };
  size_t i = 0;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
  bool mantissa = digits(i);
  if (i < Text.size() && Text[i] == '.') {
    ++i;
    mantissa = digits(i) || mantissa;
  }
  if (!mantissa) return false;
  if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
    if (!digits(i)) return false;
  }
  float v = 0;
  if (i != Text.size() || !ReadLeadingFloat(Text, v, BeyondRange)) return false;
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

// A line of the prefix (up to 2 characters) and the first N (up to 3) numbers of V.
void AppendVectorLine(std::string& Out, std::string_view Prefix, const TAffineVector& V, int N) {
  char line[4 + 3 * (kNumberTextBytes + 1) + 2];
  char* o = std::copy_n(Prefix.data(), std::min<size_t>(Prefix.size(), 4), line);
  for (int i = 0; i < std::min(N, 3); ++i) {
    *o++ = ' ';
    o = WriteGeneralNumber(o, V[static_cast<size_t>(i)]);
  }
  *o++ = '\r';
  *o++ = '\n';
  Out.append(line, o);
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

// [P, End) as a whole when it is a plain decimal (sign, digits, point, digits; no exponent)
// whose digits make at most 2^24 with at most 10 behind the point: the quotient of two floats
// that hold those values exactly is the correctly rounded number, as ReadLeadingFloat gives it.
// False, Value untouched, for anything else, which ReadWholeFloat is left to read or refuse.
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
  if (digits == 0 || P != End) return false;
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

// The index a corner part names: -1 for a missing part (empty, 0 or no whole integer), else
// counted from 1, or back from the end of the list for a negative value; it may lie outside
// 0..Count-1 (-2 for a negative value beyond the start).
inline int32_t ResolveIndex(bool Whole, int32_t Value, int32_t Count) {
  if (!Whole || Value == 0) return -1;
  if (Value > 0) return Value - 1;
  return Value < -Count ? -2 : Count + Value;
}

// One corner of a face line, starting at P: a token of up to three parts split at "/" (vertex,
// texture coordinate, normal; a missing part is empty, a fourth part is ignored), each resolved
// against the list counts so far. Returns the token's end; CountedBack is set when a part counts
// back from the end of its list.
inline const char* ReadObjCorner(const char* P, const char* End, const char* Limit,
                                 const int32_t (&Counts)[3], int32_t (&Index)[3],
                                 bool* CountedBack = nullptr) {
  Index[0] = Index[1] = Index[2] = -1;
  for (size_t k = 0; k < 3; ++k) {
    int32_t value = 0;
    const bool whole = ReadCornerPart(P, End, Limit, value);
    if (CountedBack && whole && value < 0) *CountedBack = true;
    Index[k] = ResolveIndex(whole, value, Counts[k]);
    if (P == End || *P != '/') break;
    ++P;
  }
  return TokenEnd(P, End);
}

// ---- Runs of plain lines ----
// Most of a big file is long runs of vertex, texture-coordinate, normal and face lines, which
// the reader takes in pieces on several threads: each piece is read once into lists of its own,
// which are then copied into their places in the mesh's lists. The lines are read as the
// line-by-line reader reads them.

enum class TObjRunLine { Skip, Vertex, TexCoord, Normal, Face, Other };

// The end of the line that starts at P (its first break), and in Next the start of the next
// line, as TObjReader::NextLine steps: one more break character behind belongs to the same break.
inline const char* ObjRunLineEnd(const char* P, const char* End, const char*& Next) {
  const char* e = FindLineBreak(P, End);
  Next = e;
  if (Next < End) {
    ++Next;
    if (Next < End && (*Next == '\n' || *Next == '\r')) ++Next;
  }
  return e;
}

// The kind of the line [P, E) for a run: lines the line-by-line reader skips, the four plain
// commands followed by a blank (Rest: where NextToken leaves the rest), or any other line.
inline TObjRunLine ClassifyObjRunLine(const char* P, const char* E, const char*& Rest) {
  if (P == E || *P == '#' || *P == '$') return TObjRunLine::Skip;
  if (IsSpaceOrControl(*P)) {
    for (const char* q = P; q < E; ++q)
      if (!IsSpaceOrControl(*q)) return TObjRunLine::Other;
    return TObjRunLine::Skip;
  }
  const char c0 = LowerAscii(*P);
  const char c1 = E - P >= 2 ? LowerAscii(P[1]) : '\0';
  TObjRunLine kind = TObjRunLine::Other;
  const char* blank = nullptr;
  if ((c0 == 'f' || c0 == 'v') && E - P >= 2 && IsBlank(P[1])) {
    kind = c0 == 'f' ? TObjRunLine::Face : TObjRunLine::Vertex;
    blank = P + 1;
  } else if (c0 == 'v' && (c1 == 't' || c1 == 'n') && E - P >= 3 && IsBlank(P[2])) {
    kind = c1 == 't' ? TObjRunLine::TexCoord : TObjRunLine::Normal;
    blank = P + 2;
  } else {
    return TObjRunLine::Other;
  }
  Rest = SkipToNextToken(blank, E);
  return kind;
}

// Count numbers of the rest [P, End), zeros for the missing ones; false for a token that is no
// number (TObjReader::ReadNumbers names it).
inline bool ReadObjRunNumbers(const char* P, const char* End, int Count, float* Values) {
  for (int i = 0; i < Count; ++i) Values[i] = 0;
  for (int i = 0; i < Count && P < End; ++i) {
    const char* tokenEnd = TokenEnd(P, End);
    if (!ReadShortDecimal(P, tokenEnd, Values[i]) &&
        !ReadWholeFloat(std::string_view(P, static_cast<size_t>(tokenEnd - P)), Values[i]))
      return false;
    P = SkipToNextToken(tokenEnd, End);
  }
  return true;
}

// Items gathered in blocks of a fixed size, so that a list of unknown length grows without moving
// what it holds; copied out into their place once the length of every list is known.
template <class T>
class TObjBlockList {
 public:
  void Add(const T& Item) {
    if (FNext == FBlockEnd) NewBlock();
    *FNext++ = Item;
  }
  int64_t Count() const {
    if (FBlocks.empty()) return 0;
    return static_cast<int64_t>((FBlocks.size() - 1) * kBlockItems) +
           (FNext - FBlocks.back().get());
  }
  // Copies the items to Out, which has room for Count() of them.
  void CopyTo(T* Out) const {
    for (size_t b = 0; b < FBlocks.size(); ++b) {
      const T* block = FBlocks[b].get();
      const size_t count =
          b + 1 < FBlocks.size() ? kBlockItems : static_cast<size_t>(FNext - block);
      std::copy(block, block + count, Out);
      Out += count;
    }
  }
  void Clear() {
    FBlocks.clear();
    FNext = FBlockEnd = nullptr;
  }

 private:
  static constexpr size_t kBlockItems = size_t{1} << 15;
  void NewBlock() {
    FBlocks.push_back(std::make_unique_for_overwrite<T[]>(kBlockItems));
    FNext = FBlocks.back().get();
    FBlockEnd = FNext + kBlockItems;
  }
  std::vector<std::unique_ptr<T[]>> FBlocks;
  T* FNext = nullptr;
  T* FBlockEnd = nullptr;
};

// One piece of a run: its text, how far it was read, and what it holds. Each piece is read on a
// thread of its own into lists of its own, as soon as the pieces are cut: a piece does not know
// how many vertices, texture coordinates and normals the pieces in front of it list, so it reads
// with the counts in Bases, and one whose corners count back from the end of a list is read
// again once the counts are known.
struct TObjRunPiece {
  const char* Begin = nullptr;
  const char* Limit = nullptr;  // the end of the piece's text
  const char* End = nullptr;    // where the read stopped: Limit, or the line that stopped it
  bool Stopped = false;         // a line the run does not take ends the piece at End
  bool Failed = false;          // the line at End is one the line-by-line reader reports
  // A corner counted back from the end of a list: its index depends on Bases.
  bool CountedBack = false;
  // The counts of the lists in front of the piece that the read assumed, and whether they are
  // the true ones: until then a corner counted back beyond the start of the vertices is no fault
  // yet.
  int64_t Bases[3] = {};
  bool BasesKnown = false;
  int64_t Lines = 0;
  TObjBlockList<TAffineVector> Vertices, TexCoords, Normals;
  TObjBlockList<int32_t> VertexIndices, TexCoordIndices, NormalIndices, PolygonSizes;
  // Corners naming a vertex beyond the count the read assumed, each a higher one than every
  // earlier one; with the true count in front of the piece some of them may name a listed one.
  struct TForward {
    int32_t Index;
    int64_t Count;  // the vertex count the corner was read against
    int64_t Line;   // counted from the piece's first line, 0
    const char* Corner;
    size_t Length;
  };
  std::vector<TForward> Forward;
};

// Reads the piece's lines into its lists, against the counts in Piece.Bases, until its text ends,
// a line the run does not take (Stopped) or a line the line-by-line reader reports (Failed).
// Reading again starts afresh. FirstStopped is the lowest Index of the pieces read at the same
// time that stopped: the run ends there, so a piece behind it stops too, unread.
void ReadObjRunPiece(TObjRunPiece& Piece, const char* TextEnd, std::atomic<size_t>& FirstStopped,
                     size_t Index) {
  Piece.Stopped = Piece.Failed = Piece.CountedBack = false;
  Piece.Lines = 0;
  for (TObjBlockList<TAffineVector>* list : {&Piece.Vertices, &Piece.TexCoords, &Piece.Normals})
    list->Clear();
  for (TObjBlockList<int32_t>* list :
       {&Piece.VertexIndices, &Piece.TexCoordIndices, &Piece.NormalIndices, &Piece.PolygonSizes})
    list->Clear();
  Piece.Forward.clear();
  const auto countOf = [&](int k, const TObjBlockList<TAffineVector>& List) {
    return static_cast<int32_t>(
        std::min<int64_t>(Piece.Bases[k] + List.Count(), std::numeric_limits<int32_t>::max()));
  };
  const char* p = Piece.Begin;
  const auto stop = [&](bool Failed) {
    Piece.End = p;
    (Failed ? Piece.Failed : Piece.Stopped) = true;
    if (Failed) return;
    size_t first = FirstStopped.load(std::memory_order_relaxed);
    while (Index < first && !FirstStopped.compare_exchange_weak(first, Index)) {
    }
  };
  while (p < Piece.Limit) {
    if ((Piece.Lines & 1023) == 0 && FirstStopped.load(std::memory_order_relaxed) < Index)
      return stop(false);
    const char* next;
    const char* e = ObjRunLineEnd(p, TextEnd, next);
    const char* rest = nullptr;
    float values[4];
    switch (ClassifyObjRunLine(p, e, rest)) {
      case TObjRunLine::Vertex:
        if (!ReadObjRunNumbers(rest, e, 4, values)) return stop(true);
        Piece.Vertices.Add({values[0], values[1], values[2]});
        break;
      case TObjRunLine::TexCoord:
        if (!ReadObjRunNumbers(rest, e, 3, values)) return stop(true);
        Piece.TexCoords.Add({values[0], values[1], 0});
        break;
      case TObjRunLine::Normal:
        if (!ReadObjRunNumbers(rest, e, 3, values)) return stop(true);
        Piece.Normals.Add({values[0], values[1], values[2]});
        break;
      case TObjRunLine::Face: {
        // As TObjReader::AddCorners reads a face line.
        const int32_t counts[3] = {countOf(0, Piece.Vertices), countOf(1, Piece.TexCoords),
                                   countOf(2, Piece.Normals)};
        int32_t corners = 0;
        for (const char* q = rest; q < e;) {
          int32_t index[3];
          const char* tokenEnd = ReadObjCorner(q, e, TextEnd, counts, index, &Piece.CountedBack);
          if (index[0] == -1 || (index[0] < 0 && Piece.BasesKnown)) return stop(true);
          if (index[0] >= counts[0] &&
              (Piece.Forward.empty() || index[0] > Piece.Forward.back().Index))
            Piece.Forward.push_back(
                {index[0], counts[0], Piece.Lines, q, static_cast<size_t>(tokenEnd - q)});
          Piece.VertexIndices.Add(index[0]);
          Piece.TexCoordIndices.Add(index[1]);
          Piece.NormalIndices.Add(index[2]);
          ++corners;
          q = SkipToNextToken(tokenEnd, e);
        }
        if (corners > 0) Piece.PolygonSizes.Add(corners);
        break;
      }
      case TObjRunLine::Skip:
        break;
      case TObjRunLine::Other:
        return stop(false);
    }
    ++Piece.Lines;
    p = next;
  }
  Piece.End = Piece.Limit;
}

// The first line start at or after P (P > the text's start): behind a single break that follows
// a character of a line, so that the line-by-line reader starts a line there too. End when there
// is none.
const char* ObjRunPieceStart(const char* P, const char* End) {
  const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  for (; P + 1 < End; ++P)
    if (isBreak(*P) && !isBreak(P[-1]) && !isBreak(P[1])) return P + 1;
  return End;
}

// Cuts Text into up to MaxPieces pieces of about PieceBytes or more, each starting a line.
std::vector<std::string_view> ObjTextPieces(std::string_view Text, size_t PieceBytes,
                                            size_t MaxPieces) {
  const char* start = Text.data();
  const char* end = start + Text.size();
  const size_t count = std::clamp<size_t>(Text.size() / PieceBytes, 1, MaxPieces);
  std::vector<std::string_view> pieces;
  const char* begin = start;
  for (size_t i = 1; i <= count && begin < end; ++i) {
    const char* stop =
        i < count ? ObjRunPieceStart(std::max(start + Text.size() * i / count, begin + 1), end)
                  : end;
    pieces.emplace_back(begin, static_cast<size_t>(stop - begin));
    begin = stop;
  }
  return pieces;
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
  FIndexed = false;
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
  // Every material is looked up by its block, so that a file of many blocks is read once.
  FBlocks.clear();
  FIndexed = true;
  for (size_t i = 0; i < Lines.size(); ++i)
    if (Lines[i].starts_with("NEWMTL ")) FBlocks.try_emplace(Lines[i], i);
}

std::string TGLMTLFile::GetMaterialText(std::string_view Material, std::string_view Key) const {
  const std::string head = "NEWMTL " + UpperAsciiText(Material);
  const std::string key = UpperAsciiText(Key) + " ";
  size_t block = 0;
  if (FIndexed) {
    const auto found = FBlocks.find(head);
    if (found == FBlocks.end()) return {};
    block = found->second;
  } else {
    const auto it = std::find(Lines.begin(), Lines.end(), head);
    if (it == Lines.end()) return {};
    block = static_cast<size_t>(it - Lines.begin());
  }
  for (size_t i = block + 1; i < Lines.size(); ++i) {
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
                                     const TVector& Default, bool* BeyondRange) const {
  if (BeyondRange) *BeyondRange = false;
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
    bool beyond = false;
    if (count < 4)
      result[count] = ReadWholeFloat(std::string_view(text).substr(i, end - i), v, &beyond) ? v : 0;
    if (BeyondRange && beyond) *BeyondRange = true;
    ++count;
    i = end;
  }
  return count == 0 ? Default : result;
}

std::string SetMaterialFromMtl(const TGLMTLFile& Mtl, TGLLibMaterial& M,
                               TGLMaterialLibrary& Library) {
  const std::string& name = M.Name;
  TGLFaceProperties& front = M.FrontProperties;
  // The keys whose numbers no float holds.
  std::string beyondRange;
  const auto note = [&](bool Beyond, const char* Key) {
    if (Beyond) beyondRange += (beyondRange.empty() ? "" : ", ") + std::string(Key);
  };
  bool beyond = false;
  front.Ambient = Mtl.GetMaterialColor(name, "Ka", {0.2f, 0.2f, 0.2f, 1}, &beyond);
  note(beyond, "Ka");
  front.Diffuse = Mtl.GetMaterialColor(name, "Kd", {0.8f, 0.8f, 0.8f, 1}, &beyond);
  note(beyond, "Kd");

  // Each text is kept while views of it are read.
  const std::string dText = Mtl.GetMaterialText(name, "d");
  float alpha = 1;
  if (!ReadWholeFloat(TrimText(dText), alpha, &beyond)) alpha = 1;
  note(beyond, "d");
  front.Diffuse[3] = alpha;
  if (alpha < 1) M.BlendingMode = bmTransparency;

  int32_t illum = 1;
  const std::string illumText = Mtl.GetMaterialText(name, "illum");
  if (!ReadWholeInt(TrimText(illumText), illum)) illum = 1;
  if (illum == 0) {
    M.MaterialOptions |= moNoLighting;
  } else if (illum == 2) {
    front.Specular = Mtl.GetMaterialColor(name, "Ks", {0, 0, 0, 0}, &beyond);
    note(beyond, "Ks");
  } else if (illum != 1) {
    M.MaterialOptions |= moNoLighting;
    front.Diffuse = {0.8f, 0.8f, 0.8f, 1};
  }

  // Shininess lies in 0..128 here. Other tools write the exponent (often up to 1000, clamped);
  // our own export writes it as a fraction of 128 ("0.500000" for 64, "1.000000" for 128). A
  // value from 0 to 1 is read as such a fraction, whether it is written "1" or "1.0".
  const std::string nsText = Mtl.GetMaterialText(name, "Ns");
  float value = 0;
  if (ReadWholeFloat(TrimText(nsText), value, &beyond)) {
    const long double exponent = value >= 0 && value <= 1 ? value * 128.0L : value;
    front.SetShininess(RoundToInt(std::clamp(exponent, 0.0L, 128.0L)));
  } else if (beyond) {
    // An exponent beyond the float range lies beyond the range of exponents, as any above 128.
    front.SetShininess(TrimText(nsText).starts_with('-') ? 0 : 128);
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
  return beyondRange;
}

// ---- The reader ----

namespace {

class TObjReader {
 public:
  TObjReader(TGLOBJVectorFile& File, std::string_view Text)
      : FFile(File), FText(Text), FLibrary(File.Owner() ? File.Owner()->MaterialLibrary : nullptr) {
    // A byte-order mark in front of the first line is no command.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
    // The library's materials by name, the first of equal names as the library finds it.
    if (FLibrary)
      for (int32_t i = 0; i < FLibrary->Count(); ++i)
        FMaterials.try_emplace(FLibrary->Items(i).Name, &FLibrary->Items(i));
  }

  TVectorFileSideData Read();

 private:
  [[noreturn]] void Fail(const std::string& Message) const {
    throw EGLOBJFileError(Message, FLineNumber);
  }
  [[noreturn]] static void FailCorner(std::string_view Corner, const char* What, int32_t Line) {
    throw EGLOBJFileError(
        "Face corner '" + PrintableBytes(Corner) + "' refers to a missing " + What + ".", Line);
  }
  bool NextLine(std::string_view& Line);
  void ReadNumbers(std::string_view Rest, int Count, float* Values);
  void AddCorners(std::string_view Rest, bool FinishPolygon);
  bool ReadRun();
  void CheckForwardVertices() const;
  std::string GroupNameWithMaterial(const std::string& Name, const std::string& Material);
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
  std::unordered_map<std::string, TGLLibMaterial*> FMaterials;
  TMeshObject* FMesh = nullptr;
  TOBJFGVertexNormalTexIndexList* FCurrent = nullptr;
  std::vector<TOBJFGVertexNormalTexIndexList*> FGroups;
  // The reader's groups once they left the mesh object for sorting; freed with the reader.
  std::vector<std::unique_ptr<TFaceGroup>> FSortedGroups;
  // Most recent group per name, compared without regard to case; the keys are views of the
  // groups' own names.
  std::unordered_map<std::string_view, TOBJFGVertexNormalTexIndexList*, TNoCaseHash, TNoCaseEqual>
      FKnown;
  // Names made from a group and a material that grew too long, numbered from 1.
  int32_t FLongNames = 0;
  std::string FMtlFileName;
  std::string FMaterial;
  uint32_t FSmoothBits = 0;
  bool FHasSmoothing = false;
  std::map<std::string, std::unique_ptr<TGLMTLFile>> FMtlFiles;
  // What the read reports and goes on past.
  std::vector<std::string> FMessages;
  // Normals listed by the file (computed ones follow them).
  int32_t FFileNormals = 0;
  // Corners naming vertices that were not listed yet, which the lines further down may list:
  // each entry names a higher vertex than every earlier one, so the first entry beyond the
  // file's final count is the first corner naming a vertex the file does not have.
  struct TForwardVertex {
    int32_t Index;
    int32_t Line;
    size_t Offset, Length;  // the corner in the text
  };
  std::vector<TForwardVertex> FForwardVertices;
  // Text before this offset is read line by line: a run that could not be read in pieces (a
  // line it leaves to the line reader, or a fault to report) is not tried again.
  size_t FLineByLineUntil = 0;
  std::vector<TOBJFgNameInd> FNames;
  TSmooth3DsMeshs FSmooth;
  // Splits the polygons of more than three corners.
  TEarClipper FClipper;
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
    bool beyondRange = false;
    if (!ReadShortDecimal(p, tokenEnd, Values[i]) &&
        !ReadWholeFloat(token, Values[i], &beyondRange))
      Fail("'" + PrintableBytes(token) +
           (beyondRange ? "' is beyond the range of a 32-bit float."
                        : "' is not a valid floating-point constant."));
    p = SkipToNextToken(tokenEnd, end);
  }
}

void TObjReader::AddCorners(std::string_view Rest, bool FinishPolygon) {
  const int32_t counts[3] = {FMesh->Vertices.Count(), FMesh->TexCoords.Count(),
                             FMesh->Normals.Count()};
  const char* p = Rest.data();
  const char* end = p + Rest.size();
  const char* textEnd = FText.data() + FText.size();
  while (p < end) {
    int32_t index[3];
    const char* tokenEnd = ReadObjCorner(p, end, textEnd, counts, index);
    // Texture coordinates and normals the file does not have are clamped at the end of the
    // read; a vertex must exist, though it may be listed further down.
    if (index[0] < 0) FailCorner(std::string_view(p, tokenEnd), "vertex", FLineNumber);
    if (index[0] >= counts[0] &&
        (FForwardVertices.empty() || index[0] > FForwardVertices.back().Index))
      FForwardVertices.push_back({index[0], FLineNumber, static_cast<size_t>(p - FText.data()),
                                  static_cast<size_t>(tokenEnd - p)});
    FCurrent->AddCorner(index[0], index[1], index[2]);
    p = SkipToNextToken(tokenEnd, end);
  }
  if (FinishPolygon) FCurrent->FinishPolygon(FSmoothBits);
}

// Whether each of the Count indices lies in [0, Limit); a long list is checked on several threads.
bool ObjIndicesWithin(const int32_t* Indices, size_t Count, int32_t Limit) {
  std::atomic<bool> within{true};
  ParallelRanges(Count, size_t{1} << 18, [&](size_t Begin, size_t End) {
    bool inside = true;
    for (size_t i = Begin; i < End; ++i)
      inside &= static_cast<uint32_t>(Indices[i]) < static_cast<uint32_t>(Limit);
    if (!inside) within = false;
  });
  return within;
}

// Clamps each index of List into [0, Last], a long list on several threads.
void ClampObjIndices(std::vector<int32_t>& List, int32_t Last) {
  int32_t* indices = List.data();
  ParallelRanges(List.size(), size_t{1} << 18, [&](size_t Begin, size_t End) {
    for (size_t i = Begin; i < End; ++i) indices[i] = std::clamp(indices[i], 0, Last);
  });
}

// Room for More items behind the items of List, for a run's pieces to copy theirs into; returns
// the first one's index. A list grows by half at least, so that a file of many runs does not copy
// its lists once per run; the fresh pages are cleared on several threads before the items are
// set.
template <class T>
size_t GrowObjRunList(std::vector<T>& List, int64_t More) {
  const size_t size = List.size();
  const size_t wanted = size + static_cast<size_t>(More);
  if (List.capacity() < wanted) ReserveLarge(List, std::max(wanted, List.capacity() * 3 / 2));
  PopulateLargeBlock(List.data() + size, static_cast<size_t>(More) * sizeof(T));
  List.resize(wanted);
  return size;
}

bool TObjReader::ReadRun() {
  // Shorter runs, and the text of small files, are read line by line.
  const size_t kRunBytes = ThreadedWorkSize(size_t{1} << 20);
  const size_t kPieceBytes = ThreadedWorkSize(size_t{256} << 10);
  const char* text = FText.data();
  const char* textEnd = text + FText.size();
  const char* start = text + FPos;
  if (static_cast<size_t>(textEnd - start) < 2 * kRunBytes) {
    FLineByLineUntil = FText.size();
    return false;
  }
  for (const char* p = start; p < start + kRunBytes;) {
    const char* next;
    const char* e = ObjRunLineEnd(p, textEnd, next);
    const char* rest;
    if (ClassifyObjRunLine(p, e, rest) == TObjRunLine::Other) {
      // That line is read line by line; the run may start behind it.
      FLineByLineUntil = static_cast<size_t>(p - text) + 1;
      return false;
    }
    p = next;
  }

  // The pieces: several per thread, at line starts, each read at once as if the pieces in front
  // of it listed nothing. The threads take them in order, so that a run that ends early is read
  // by all of them; the pieces behind its end are left unread.
  const int64_t listed[3] = {FMesh->Vertices.Count(), FMesh->TexCoords.Count(),
                             FMesh->Normals.Count()};
  const std::vector<std::string_view> parts =
      ObjTextPieces(FText.substr(FPos), kPieceBytes, 8 * WorkerThreads());
  std::vector<TObjRunPiece> pieces(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    pieces[i].Begin = parts[i].data();
    pieces[i].Limit = parts[i].data() + parts[i].size();
    std::copy(std::begin(listed), std::end(listed), pieces[i].Bases);
  }
  pieces.front().BasesKnown = true;
  std::atomic<size_t> firstStopped = pieces.size();
  RunOnThreads(pieces.size(), WorkerThreads(),
               [&](size_t i) { ReadObjRunPiece(pieces[i], textEnd, firstStopped, i); });
  // The run ends at the first piece that stopped, at a line the run does not take or one to
  // report; neither depends on the counts in front of the piece, so the pieces in front of it
  // hold all their items. The pieces with corners counted back from the end of a list are read
  // again, all at once, with the counts in front of them; then only a corner counted back beyond
  // the start of the vertices may end the run earlier.
  size_t kept = 0;
  for (;;) {
    std::vector<size_t> again;
    int64_t bases[3];
    std::copy(std::begin(listed), std::end(listed), bases);
    for (kept = 0; kept < pieces.size();) {
      TObjRunPiece& piece = pieces[kept++];
      if (piece.CountedBack && !(piece.BasesKnown && std::equal(bases, bases + 3, piece.Bases))) {
        std::copy(bases, bases + 3, piece.Bases);
        piece.BasesKnown = true;
        again.push_back(kept - 1);
      }
      if (piece.Stopped || piece.Failed) break;
      bases[0] += piece.Vertices.Count();
      bases[1] += piece.TexCoords.Count();
      bases[2] += piece.Normals.Count();
    }
    if (again.empty()) break;
    RunOnThreads(again.size(), WorkerThreads(), [&](size_t i) {
      ReadObjRunPiece(pieces[again[i]], textEnd, firstStopped, again[i]);
    });
  }
  pieces.resize(kept);
  const size_t runEnd = static_cast<size_t>(pieces.back().End - text);
  const auto lineByLine = [&](size_t Until) {
    FLineByLineUntil = Until;
    return false;
  };
  // The line-by-line reader reports the line.
  if (pieces.back().Failed) return lineByLine(runEnd + 1);

  struct TTotal {
    int64_t Lines = 0, Vertices = 0, TexCoords = 0, Normals = 0, Faces = 0, Corners = 0;
    void Add(const TObjRunPiece& Piece) {
      Lines += Piece.Lines;
      Vertices += Piece.Vertices.Count();
      TexCoords += Piece.TexCoords.Count();
      Normals += Piece.Normals.Count();
      Faces += Piece.PolygonSizes.Count();
      Corners += Piece.VertexIndices.Count();
    }
  };
  TTotal total;
  for (const TObjRunPiece& piece : pieces) total.Add(piece);
  constexpr int64_t limit = std::numeric_limits<int32_t>::max();
  if (listed[0] + total.Vertices > limit || listed[1] + total.TexCoords > limit ||
      listed[2] + total.Normals > limit || FLineNumber + total.Lines > limit)
    return lineByLine(runEnd);
  if (total.Faces > 0) {
    // As the run's first face line would.
    if (!FCurrent || FCurrent->GroupMode() != ogmPolygons) SetCurrentGroup({}, FMaterial);
    if (FCurrent->OpenCornerCount != 0 || FCurrent->VertexIndices.Count() + total.Corners > limit)
      return lineByLine(runEnd);
  }

  // Room for the run in every list, its fresh pages cleared on several threads; each piece then
  // copies its items into its place.
  std::vector<TAffineVector>& vertices = FMesh->Vertices.Data;
  std::vector<TAffineVector>& texCoords = FMesh->TexCoords.Data;
  std::vector<TAffineVector>& normals = FMesh->Normals.Data;
  const size_t v0 = GrowObjRunList(vertices, total.Vertices);
  const size_t t0 = GrowObjRunList(texCoords, total.TexCoords);
  const size_t n0 = GrowObjRunList(normals, total.Normals);
  size_t c0 = 0, f0 = 0;
  if (total.Faces > 0) {
    c0 = GrowObjRunList(FCurrent->VertexIndices.Data, total.Corners);
    GrowObjRunList(FCurrent->TexCoordIndices.Data, total.Corners);
    GrowObjRunList(FCurrent->NormalIndices.Data, total.Corners);
    f0 = GrowObjRunList(FCurrent->PolygonSizes.Data, total.Faces);
    GrowObjRunList(FCurrent->PolygonSmoothBits, total.Faces);
  }
  std::vector<TTotal> before(pieces.size());
  for (size_t i = 1; i < pieces.size(); ++i) {
    before[i] = before[i - 1];
    before[i].Add(pieces[i - 1]);
  }
  const uint32_t smoothBits = FSmoothBits;
  RunOnThreads(pieces.size(), WorkerThreads(), [&](size_t i) {
    TObjRunPiece& piece = pieces[i];
    const TTotal& at = before[i];
    const auto offset = [](size_t First, int64_t Offset) {
      return First + static_cast<size_t>(Offset);
    };
    piece.Vertices.CopyTo(vertices.data() + offset(v0, at.Vertices));
    piece.TexCoords.CopyTo(texCoords.data() + offset(t0, at.TexCoords));
    piece.Normals.CopyTo(normals.data() + offset(n0, at.Normals));
    if (total.Faces > 0) {
      piece.VertexIndices.CopyTo(FCurrent->VertexIndices.Data.data() + offset(c0, at.Corners));
      piece.TexCoordIndices.CopyTo(FCurrent->TexCoordIndices.Data.data() + offset(c0, at.Corners));
      piece.NormalIndices.CopyTo(FCurrent->NormalIndices.Data.data() + offset(c0, at.Corners));
      piece.PolygonSizes.CopyTo(FCurrent->PolygonSizes.Data.data() + offset(f0, at.Faces));
      uint32_t* bits = FCurrent->PolygonSmoothBits.data() + offset(f0, at.Faces);
      std::fill(bits, bits + piece.PolygonSizes.Count(), smoothBits);
    }
    // The piece's own lists go on the thread that made them.
    for (TObjBlockList<TAffineVector>* list : {&piece.Vertices, &piece.TexCoords, &piece.Normals})
      list->Clear();
    for (TObjBlockList<int32_t>* list :
         {&piece.VertexIndices, &piece.TexCoordIndices, &piece.NormalIndices, &piece.PolygonSizes})
      list->Clear();
  });
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The count in front of the piece was at least the one it read against.
    const int64_t shift = static_cast<int64_t>(v0) + before[i].Vertices - pieces[i].Bases[0];
    for (const TObjRunPiece::TForward& f : pieces[i].Forward)
      if (f.Index >= f.Count + shift &&
          (FForwardVertices.empty() || f.Index > FForwardVertices.back().Index))
        FForwardVertices.push_back(
            {f.Index, static_cast<int32_t>(FLineNumber + 1 + before[i].Lines + f.Line),
             static_cast<size_t>(f.Corner - text), f.Length});
  }
  FLineNumber += static_cast<int32_t>(total.Lines);
  FPos = runEnd;
  return true;
}

void TObjReader::CheckForwardVertices() const {
  const int32_t count = FMesh->Vertices.Count();
  for (const TForwardVertex& f : FForwardVertices)
    if (f.Index >= count) FailCorner(FText.substr(f.Offset, f.Length), "vertex", f.Line);
}

TOBJFGVertexNormalTexIndexList* TObjReader::NewGroup() {
  auto* g = FMesh->FaceGroups.Add<TOBJFGVertexNormalTexIndexList>();
  FGroups.push_back(g);
  return g;
}

// Name + "-" + Material while that stays short. Each material line after faces makes such a
// name from the last one, so a file of many material lines would make names as long as the
// file; past the limit the name is cut and ends in a number of its own instead.
std::string TObjReader::GroupNameWithMaterial(const std::string& Name,
                                              const std::string& Material) {
  constexpr size_t maxLength = 255;
  std::string name;
  name.reserve(std::min(Name.size() + 1 + Material.size(), maxLength));
  if (Name.size() + 1 + Material.size() <= maxLength) {
    name.append(Name).append("-").append(Material);
    return name;
  }
  char number[16] = "-";
  const auto end = std::to_chars(number + 1, number + sizeof number, ++FLongNames).ptr;
  const size_t room = maxLength - static_cast<size_t>(end - number);
  name.append(Name, 0, std::min(Name.size(), room));
  if (name.size() < room) name.append("-").append(Material, 0, room - name.size());
  // Not in the middle of a UTF-8 character: an incomplete last character goes.
  size_t start = name.size();
  while (start > 0 && (static_cast<unsigned char>(name[start - 1]) & 0xC0) == 0x80) --start;
  if (start > 0) {
    const auto lead = static_cast<unsigned char>(name[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (name.size() - (start - 1) < length) name.resize(start - 1);
  }
  name.append(number, end);
  return name;
}

void TObjReader::SetCurrentGroup(const std::string& Name, const std::string& Material) {
  const auto lookup = [&](const std::string& n) -> TOBJFGVertexNormalTexIndexList* {
    const auto it = FKnown.find(std::string_view(n));
    return it == FKnown.end() ? nullptr : it->second;
  };
  std::string name = Name;
  TOBJFGVertexNormalTexIndexList* candidate = lookup(name);
  if (!candidate) {
    candidate = FCurrent;
  } else if (candidate->MaterialName != Material) {
    name = GroupNameWithMaterial(Name, Material);
    if (TOBJFGVertexNormalTexIndexList* second = lookup(name))
      candidate = second->MaterialName == Material ? second : nullptr;
  }
  if (candidate && candidate->GroupMode() == ogmPolygons && candidate->GroupName == name &&
      candidate->PolygonSizes.Empty() && candidate->MaterialName == Material) {
    FCurrent = candidate;
    return;
  }
  TOBJFGVertexNormalTexIndexList* g = NewGroup();
  g->GroupName = std::move(name);
  g->SetGroupMode(ogmPolygons);
  g->MaterialName = Material;
  FKnown.insert_or_assign(std::string_view(g->GroupName), g);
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
  if (FMaterials.contains(Material)) return Material;
  TGLLibMaterial* m = FLibrary->Add(Material);
  FMaterials.emplace(Material, m);
  if (const TGLMTLFile* mtl = MtlFile()) {
    const std::string beyondRange = SetMaterialFromMtl(*mtl, *m, *FLibrary);
    // The open goes on without the material file's numbers no float holds, and says so.
    if (!beyondRange.empty())
      FMessages.push_back("The material file '" + PrintableBytes(FMtlFileName) +
                          "' gives the material '" + PrintableBytes(Material) + "' numbers (" +
                          beyondRange +
                          ") beyond the range of a 32-bit float; they were read as no numbers.");
  }
  return Material;
}

void TObjReader::SortGroupsByMaterial() {
  struct TEntry {
    bool Blended;
    std::unique_ptr<TFaceGroup> Group;
  };
  // The groups leave the mesh object last first (each step takes constant time) and each
  // material is looked up once.
  std::vector<TEntry> groups;
  groups.reserve(static_cast<size_t>(FMesh->FaceGroups.Count()));
  for (int32_t i = FMesh->FaceGroups.Count() - 1; i >= 0; --i) {
    std::unique_ptr<TFaceGroup> g = FMesh->FaceGroups.Extract(i);
    const auto it = FMaterials.find(g->MaterialName);
    const TGLLibMaterial* m = it == FMaterials.end() ? nullptr : it->second;
    const bool blended = m && m->BlendingMode != bmOpaque && m->BlendingMode != bmAlphaTest50 &&
                         m->BlendingMode != bmAlphaTest100;
    groups.push_back({blended, std::move(g)});
  }
  std::reverse(groups.begin(), groups.end());
  std::stable_sort(groups.begin(), groups.end(), [](const TEntry& a, const TEntry& b) {
    if (a.Blended != b.Blended) return !a.Blended;
    if (a.Group->MaterialName != b.Group->MaterialName)
      return a.Group->MaterialName < b.Group->MaterialName;
    return a.Group->LightMapIndex < b.Group->LightMapIndex;
  });
  FGroups.clear();
  FSortedGroups.clear();
  for (TEntry& e : groups) {
    FGroups.push_back(static_cast<TOBJFGVertexNormalTexIndexList*>(e.Group.get()));
    FSortedGroups.push_back(std::move(e.Group));
  }
}

void TObjReader::CalcMissingCornerNormals() {
  const TAffineVectorList& v = FMesh->Vertices;
  for (TOBJFGVertexNormalTexIndexList* g : FGroups) {
    if (g->GroupMode() != ogmPolygons) continue;
    // Most files name one of their own normals at every corner.
    if (ObjIndicesWithin(g->NormalIndices.List(), g->NormalIndices.Data.size(), FFileNormals))
      continue;
    int32_t pos = 0;
    for (const int32_t n : g->PolygonSizes) {
      for (int32_t k = 0; k < n; ++k) {
        int32_t& normal = g->NormalIndices[pos + k];
        if (normal >= 0 && normal < FFileNormals) continue;
        // A normal beyond the file's list takes its last one; with no list it is computed as
        // a missing one is.
        if (normal >= 0 && FFileNormals > 0) {
          normal = FFileNormals - 1;
          continue;
        }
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
  // The group names move on to the names list.
  FKnown.clear();
  if (FMesh->Normals.Empty()) FMesh->Normals.Add(0, 1, 0);
  if (FMesh->TexCoords.Empty()) FMesh->TexCoords.Add(0, 1, 0);
  // Indices outside the lists are clamped into them (a missing one, -1, becomes 0); the normals
  // of polygons are all set by now, those of strips not.
  const int32_t lastNormal = FMesh->Normals.Count() - 1;
  const int32_t lastTexCoord = FMesh->TexCoords.Count() - 1;
  TSmooth3DsMesh& smooth = FSmooth.Items.emplace_back();
  int32_t converted = 0, fanned = 0;
  TIntegerList corners;
  for (TOBJFGVertexNormalTexIndexList* g : FGroups) {
    if (g->PolygonTriangleCount() == 0) continue;
    const bool allTriangles = g->GroupMode() == ogmPolygons &&
                              std::all_of(g->PolygonSizes.begin(), g->PolygonSizes.end(),
                                          [](int32_t s) { return s == 3; }) &&
                              g->OpenCornerCount == 0;
    std::vector<uint32_t> bits;
    corners.Clear();
    if (allTriangles) {
      bits = std::move(g->PolygonSmoothBits);
    } else if (g->GroupMode() == ogmTriangleStrip) {
      corners = FaceGroupTriangleCorners(fgmmTriangleStrip, g->VertexIndices.Count());
      bits.assign(static_cast<size_t>(corners.Count() / 3),
                  g->PolygonSmoothBits.empty() ? 0 : g->PolygonSmoothBits.front());
    } else {
      int32_t pos = 0;
      for (int32_t p = 0; p < g->PolygonSizes.Count(); ++p) {
        const int32_t n = g->PolygonSizes[p];
        // Polygons of more than three corners may be concave: a fan from the first corner would
        // cover the outside. One that cannot be split so (crossing itself, without area or of
        // too many corners) keeps the fan, counted in a warning. Repeated corners are left out
        // first.
        const int32_t first = corners.Count();
        if (n >= 3 &&
            !FClipper.SplitPolygon(FMesh->Vertices.Data,
                                   {g->VertexIndices.Data.data() + pos, static_cast<size_t>(n)},
                                   corners, true))
          ++fanned;
        for (auto c = corners.Data.begin() + first; c != corners.Data.end(); ++c) *c += pos;
        bits.insert(bits.end(), static_cast<size_t>((corners.Count() - first) / 3),
                    g->PolygonSmoothBits[static_cast<size_t>(p)]);
        pos += n;
      }
      // A group whose polygons all came down to fewer than three corners gives no face group.
      if (corners.Empty()) continue;
    }
    auto* out = FMesh->FaceGroups.Add<TFGVertexNormalTexIndexList>();
    out->MaterialName = g->MaterialName;
    out->Mode = fgmmTriangles;
    smooth.Items.emplace_back().Items = std::move(bits);
    if (allTriangles) {
      out->VertexIndices = std::move(g->VertexIndices);
      out->NormalIndices = std::move(g->NormalIndices);
      out->TexCoordIndices = std::move(g->TexCoordIndices);
    } else {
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
    ClampObjIndices(out->NormalIndices.Data, lastNormal);
    ClampObjIndices(out->TexCoordIndices.Data, lastTexCoord);
    if (g->GroupMode() == ogmPolygons) FNames.push_back({converted, std::move(g->GroupName)});
    ++converted;
  }
  // The reader's own groups go; only the converted ones stay in the mesh object.
  FGroups.clear();
  FSortedGroups.clear();
  if (fanned > 0) FMessages.push_back(FannedPolygonsMessage(fanned));
}

TVectorFileSideData TObjReader::Read() {
  TGLBaseMesh* owner = FFile.Owner();
  if (!owner) throw EInvalidVectorFile("OBJ reader without a mesh holder");
  FMesh = owner->MeshObjects.Add<TMeshObject>();
  FMesh->Mode = momFaceGroups;

  std::string_view line;
  for (;;) {
    if (FPos >= FLineByLineUntil && ReadRun()) continue;
    if (!NextLine(line)) break;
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
      Fail("Unsupported Command '" + PrintableBytes(UpperAsciiText(token)) + "'");
    }
  }
  CheckForwardVertices();
  if (FMesh->Vertices.Empty()) Fail("The file holds no vertices.");
  FFileNormals = FMesh->Normals.Count();

  SortGroupsByMaterial();
  CalcMissingCornerNormals();
  ConvertObjFaceGroups();
  if (!FHasSmoothing) FSmooth.Items.clear();
  TVectorFileSideData side;
  side.FaceGroupNames = std::move(FNames);
  side.SmoothGroups = std::move(FSmooth);
  side.DefaultMaterialName = "material1";
  side.Messages = std::move(FMessages);
  return side;
}

}  // namespace

TVectorFileSideData TGLOBJVectorFile::LoadFromStream(TBinaryReader& Stream) {
  const std::string_view text(reinterpret_cast<const char*>(Stream.Rest().data()),
                              static_cast<size_t>(Stream.Remaining()));
  Stream.Skip(Stream.Remaining());

  TGLMaterialLibrary* library = Owner() ? Owner()->MaterialLibrary : nullptr;
  const int32_t materials = library ? library->Count() : 0;
  const std::string paths = library ? library->TexturePaths : std::string();
  // Textures are looked up in the model's folder first.
  const std::string folder = FileFolderOf(ResourceName);
  if (library && !folder.empty()) library->TexturePaths = folder + ";" + paths;
  TVectorFileSideData side;
  try {
    side = TObjReader(*this, text).Read();
  } catch (...) {
    if (library) {
      library->TexturePaths = paths;
      while (library->Count() > materials) library->Delete(library->Count() - 1);
    }
    throw;
  }
  if (library) library->TexturePaths = paths;
  return side;
}

// ---- The writer ----

namespace {

void AppendInt(std::string& Out, int64_t Value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  Out.append(buf, r.ptr);
}

// Lines per slice of a list made on several threads (some 300 KiB of text).
constexpr size_t kObjSliceLines = 8192;
// The longest text of one face corner: " vertex/texture" of two 64-bit numbers.
constexpr size_t kObjCornerBytes = 2 + 2 * 20;

void WriteFaceGroup(TTextBlockWriter& Out, const TFGVertexIndexList& G, int32_t Vertices,
                    int32_t TexCoords, int64_t VertexBase, int64_t TexBase,
                    const std::vector<uint32_t>* Bits) {
  const TIntegerList& vi = G.VertexIndices;
  const auto* vnt = dynamic_cast<const TFGVertexNormalTexIndexList*>(&G);
  const bool ownTex = vnt && !vnt->TexCoordIndices.Empty();
  if (ownTex && vnt->TexCoordIndices.Count() != vi.Count())
    throw EInvalidVectorFile("Face group with a texture index list of another length");
  for (const int32_t v : vi)
    if (v < 0 || v >= Vertices) throw EInvalidVectorFile("Face group vertex index out of range");
  const TIntegerList& ti = ownTex ? vnt->TexCoordIndices : vi;
  // Texture numbers only where every corner has a texture coordinate to refer to.
  bool withTex = TexCoords > 0;
  for (int32_t c = 0; c < vi.Count() && withTex; ++c) withTex = ti[c] >= 0 && ti[c] < TexCoords;
  const int64_t texBase = ownTex ? TexBase : VertexBase;

  const auto bitsOf = [&](size_t triangle) {
    return triangle < Bits->size() ? (*Bits)[triangle] : 0u;
  };
  const auto smoothLine = [](std::string& out, uint32_t b) {
    out += "s ";
    out += SmoothBitsToObjText(b);
    out += "\r\n";
  };
  // Writes " vertex" or " vertex/texture" at Out (room for kObjCornerBytes); returns its end.
  const auto corner = [&](char* Out, int32_t c) {
    *Out++ = ' ';
    Out = std::to_chars(Out, Out + 20, vi[c] + 1 + VertexBase).ptr;
    if (!withTex) return Out;
    *Out++ = '/';
    return std::to_chars(Out, Out + 20, ti[c] + 1 + texBase).ptr;
  };
  const auto facesLine = [&](int32_t faces) {
    std::string& out = Out.Text();
    out += "# ";
    AppendInt(out, faces);
    out += " Faces\r\n";
    Out.Written();
  };
  if (G.Mode == fgmmTriangleFan) {
    facesLine(std::max(vi.Count() - 2, 0));
    if (Bits) smoothLine(Out.Text(), bitsOf(0));
    Out.Text() += 'f';
    for (int32_t c = 0; c < vi.Count(); ++c) {
      char text[kObjCornerBytes];
      Out.Text().append(text, corner(text, c));
      Out.Written();
    }
    Out.Text() += "\r\n";
    facesLine(std::max(vi.Count() - 2, 0));
    return;
  }
  // Strips alternate their winding and quads split, as the engine draws them; plain triangles
  // need no list of corners.
  const bool plain = G.Mode == fgmmTriangles || G.Mode == fgmmFlatTriangles;
  const TIntegerList corners = plain ? TIntegerList() : G.TriangleCorners();
  const int32_t triangles = plain ? vi.Count() / 3 : corners.Count() / 3;
  facesLine(triangles);
  // An "s" line before the first face and wherever the bits change from the face before.
  WriteTextSlices(Out, static_cast<size_t>(triangles), kObjSliceLines,
                  [&](size_t Begin, size_t End, std::string& Text) {
                    for (size_t t = Begin; t < End; ++t) {
                      if (Bits && (t == 0 || bitsOf(t) != bitsOf(t - 1)))
                        smoothLine(Text, bitsOf(t));
                      char line[1 + 3 * kObjCornerBytes + 2];
                      char* o = line;
                      *o++ = 'f';
                      const auto first = static_cast<int32_t>(3 * t);
                      for (int32_t k = 0; k < 3; ++k)
                        o = corner(o, plain ? first + k : corners[first + k]);
                      *o++ = '\r';
                      *o++ = '\n';
                      Text.append(line, o);
                    }
                  });
  facesLine(triangles);
}

// The lines of a list of vectors. Turning numbers into text is most of a big file's writing, so
// a long list is made in slices on several threads. What names the list in the message that
// refuses a number the reader would refuse ("INF", "NAN"); normals are written as FiniteNormal
// gives them instead.
void WriteObjVectorLines(TTextBlockWriter& Out, std::string_view Prefix, int N,
                         const std::vector<TAffineVector>& Items, const std::string& What,
                         bool Normals) {
  WriteTextSlices(Out, Items.size(), kObjSliceLines,
                  [&](size_t Begin, size_t End, std::string& Text) {
                    for (size_t k = Begin; k < End; ++k) {
                      if (Normals) {
                        AppendVectorLine(Text, Prefix, FiniteNormal(Items[k]), N);
                        continue;
                      }
                      if (!AllFinite(Items[k].data(), static_cast<size_t>(N)))
                        throw EInvalidVectorFile(NotFiniteNumberText(What));
                      AppendVectorLine(Text, Prefix, Items[k], N);
                    }
                  });
}

}  // namespace

void WriteObjText(const TGLBaseMesh& Mesh, const TObjWriteOptions& Options, TTextBlockWriter& Out) {
  const TMeshObjectList& objects = Mesh.MeshObjects;
  Out.Text() += Options.Header;
  Out.Line("");

  const auto section = [&](const char* title, const char* prefix, int n,
                           const TAffineVectorList TMeshObject::*list, const char* what) {
    int64_t total = 0;
    for (const auto& o : objects) total += (o.get()->*list).Count();
    const std::string head = "# " + std::to_string(total) + " " + title;
    Out.Line(head);
    for (int32_t i = 0; i < objects.Count(); ++i) {
      Out.Line("# Mesh " + std::to_string(i + 1));
      WriteObjVectorLines(Out, prefix, n, (objects[i]->*list).Data,
                          std::string(what) + " of the mesh '" + objects[i]->Name + "'",
                          list == &TMeshObject::Normals);
    }
    Out.Line(head);
    Out.Line("");
  };
  section("Vertices", "v", 3, &TMeshObject::Vertices, "A point");
  section("Normals", "vn", 3, &TMeshObject::Normals, "");
  section("Texture-Coordinates", "vt", 2, &TMeshObject::TexCoords, "A texture coordinate");

  int64_t vertexBase = 0;
  int64_t texBase = 0;
  const TNormalsMhsA* smooth = Options.SmoothBits;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    const TMeshObject& o = *objects[i];
    for (int32_t j = 0; j < o.FaceGroups.Count(); ++j) {
      Out.Line("g Mesh" + std::to_string(i + 1) + "-Group" + std::to_string(j + 1));
      if (Options.UseMtlFor)
        if (const auto m = Options.UseMtlFor->find(o.FaceGroups[j]->MaterialName);
            m != Options.UseMtlFor->end())
          Out.Line("usemtl " + m->second);
      const auto* g = dynamic_cast<const TFGVertexIndexList*>(o.FaceGroups[j]);
      if (!g) continue;
      const std::vector<uint32_t>* bits = nullptr;
      if (smooth && static_cast<size_t>(i) < smooth->size() &&
          static_cast<size_t>(j) < (*smooth)[static_cast<size_t>(i)].size())
        bits = &(*smooth)[static_cast<size_t>(i)][static_cast<size_t>(j)];
      WriteFaceGroup(Out, *g, o.Vertices.Count(), o.TexCoords.Count(), vertexBase, texBase, bits);
    }
    vertexBase += o.Vertices.Count();
    texBase += o.TexCoords.Count();
  }
}

void TGLOBJVectorFile::SaveToStream(TBinaryWriter& Stream) {
  const TGLBaseMesh* owner = Owner();
  if (!owner) throw EInvalidVectorFile("OBJ writer without a mesh holder");
  TTextSinkOf sink([&](std::string_view block) { Stream.WriteChars(block); });
  TTextBlockWriter out(sink);
  TObjWriteOptions options;
  options.SmoothBits = SmoothBits;
  WriteObjText(*owner, options, out);
  out.Flush();
}

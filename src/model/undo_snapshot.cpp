#include "model/undo_snapshot.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/parallel_ranges.h"
#include "common/same_bytes.h"

namespace {

// One field of an array of records: Count fields of sizeof(T) bytes, Stride bytes apart.
struct TFieldView {
  const std::byte* Base = nullptr;
  size_t Stride = 0;
  size_t Count = 0;
};

template <class R>
TFieldView FieldOf(const std::vector<R>& Records, size_t Offset) {
  static_assert(std::is_trivially_copyable_v<R>);
  return {reinterpret_cast<const std::byte*>(Records.data()) + Offset, sizeof(R), Records.size()};
}

// How many leading records of one field hold the same bytes as Prev: Same, once the records
// were scanned; Open when Prev has as many entries as there are records. A field kept as one
// value while all records hold it (Uniform set) is compared with *Uniform while Prev is null.
template <class T>
struct TFieldScan {
  const TUndoColumn<T>& Prev;
  size_t Offset;
  const T* Uniform = nullptr;
  size_t Same = 0;
  bool Open = false;
  // The lowest record index found to differ so far (the record count while none does).
  std::atomic<size_t> FirstDiff{0};

  void Start(size_t n) {
    Open = Prev ? Prev->size() == n : Uniform != nullptr;
    FirstDiff.store(Open ? n : 0, std::memory_order_relaxed);
  }
  // Compares record i; false once the field needs no more records compared from here on.
  bool Step(const std::byte* Record, size_t i) {
    size_t Known = FirstDiff.load(std::memory_order_relaxed);
    if (i >= Known) return false;
    if (std::memcmp(Record + Offset, Prev ? &(*Prev)[i] : Uniform, sizeof(T)) == 0) return true;
    while (i < Known && !FirstDiff.compare_exchange_weak(Known, i, std::memory_order_relaxed)) {
    }
    return false;
  }
  void Finish() { Same = FirstDiff.load(); }
  bool AllSame(size_t n) const { return Open && Same == n; }
};

// Compares several fields of the records with their previous columns in one pass over the
// records, which is what a snapshot of a big, mostly unchanged array costs; a big array is
// compared on several threads, each over its own range of records.
template <class R, class... T>
void ScanFields(const std::vector<R>& Records, TFieldScan<T>&... Fields) {
  static_assert(std::is_trivially_copyable_v<R>);
  const size_t n = Records.size();
  (Fields.Start(n), ...);
  if ((Fields.Open || ...)) {
    const auto* base = reinterpret_cast<const std::byte*>(Records.data());
    ParallelRanges(n, size_t{1} << 17, [&](size_t Begin, size_t End) {
      const std::byte* r = base + Begin * sizeof(R);
      for (size_t i = Begin; i < End; ++i, r += sizeof(R))
        if (!(Fields.Step(r, i) | ...)) break;
    });
  }
  (Fields.Finish(), ...);
}

// A new column of the field: the first Same entries from Prev, the rest gathered from Src.
template <class T>
TUndoColumn<T> TakeColumn(const TFieldView& Src, const TUndoColumn<T>& Prev, size_t Same,
                          size_t& Added) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::shared_ptr<std::vector<T>> column;
  if (Src.Stride == sizeof(T)) {
    // Built from the range: the new pages are written once, not cleared first.
    const auto* first = reinterpret_cast<const T*>(Src.Base);
    column = std::make_shared<std::vector<T>>(first, first + Src.Count);
  } else {
    column = std::make_shared<std::vector<T>>(Src.Count);
    auto* dst = reinterpret_cast<std::byte*>(column->data());
    if (Same > 0) std::memcpy(dst, Prev->data(), Same * sizeof(T));
    const std::byte* s = Src.Base + Same * Src.Stride;
    for (size_t i = Same; i < Src.Count; ++i, s += Src.Stride)
      std::memcpy(dst + i * sizeof(T), s, sizeof(T));
  }
  Added += Src.Count * sizeof(T);
  return column;
}

// Prev when the scanned field holds its bytes (null when it holds the uniform value throughout),
// else a new column.
template <class R, class T>
TUndoColumn<T> ShareOrTake(const std::vector<R>& Records, const TFieldScan<T>& Scan,
                           size_t& Added) {
  const size_t n = Records.size();
  if (n == 0) return nullptr;
  if (Scan.AllSame(n)) return Scan.Prev;
  const TFieldView field = FieldOf(Records, Scan.Offset);
  if (Scan.Prev && Scan.Uniform) {
    // A change that left one value throughout needs no column either.
    const std::byte* r = field.Base;
    size_t i = 0;
    while (i < n && std::memcmp(r, Scan.Uniform, sizeof(T)) == 0) ++i, r += field.Stride;
    if (i == n) return nullptr;
  }
  return TakeColumn(field, Scan.Prev, Scan.Prev ? Scan.Same : 0, Added);
}

// The value a field kept as one value holds throughout when its column is left null: the
// first record's (0 without records).
template <class R, class T>
T UniformCandidate(const std::vector<R>& Records, size_t Offset) {
  T value{};
  if (!Records.empty())
    std::memcpy(&value, reinterpret_cast<const std::byte*>(Records.data()) + Offset, sizeof(T));
  return value;
}

// The same for a dense array (a field that is the whole record).
template <class T>
TUndoColumn<T> ShareOrTakeDense(const T* Data, size_t Count, const TUndoColumn<T>& Prev,
                                size_t& Added) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (Count == 0) return nullptr;
  if (Prev && Prev->size() == Count && std::memcmp(Data, Prev->data(), Count * sizeof(T)) == 0)
    return Prev;
  return TakeColumn(TFieldView{reinterpret_cast<const std::byte*>(Data), sizeof(T), Count}, Prev, 0,
                    Added);
}

// One column to write into a field of the records; the null column of a field kept as one
// value (Uniform set) writes that value, and leaves the count to the others.
template <class T>
struct TFieldPut {
  const TUndoColumn<T>& Column;
  size_t Offset;
  const T* Uniform = nullptr;

  size_t Count() const {
    return !Column && Uniform ? std::numeric_limits<size_t>::max() : ColumnSize(Column);
  }
  void Put(std::byte* Record, size_t i) const {
    std::memcpy(Record + Offset, Column ? &(*Column)[i] : Uniform, sizeof(T));
  }
};

// Makes the records what the columns hold, writing every record once. The columns of one
// record array always have the same length; the shortest one counts all the same.
template <class R, class... T>
void PutFields(std::vector<R>& Records, const TFieldPut<T>&... Fields) {
  static_assert(std::is_trivially_copyable_v<R>);
  const size_t n = std::min({Fields.Count()...});
  Records.resize(n);
  auto* r = reinterpret_cast<std::byte*>(Records.data());
  for (size_t i = 0; i < n; ++i, r += sizeof(R)) (Fields.Put(r, i), ...);
}

template <class T>
void PutDense(std::vector<T>& Records, const TUndoColumn<T>& Column) {
  if (Column)
    Records.assign(Column->begin(), Column->end());
  else
    Records.clear();
}

template <class T>
const T* At(const std::vector<T>* List, size_t i) {
  return List && i < List->size() ? &(*List)[i] : nullptr;
}

TUndoFaceG TakeUndoFaceG(const TFaceA& Face, const TUndoFaceG* Prev, size_t& Added) {
  static const TUndoFaceG kNone;
  const TUndoFaceG& prev = Prev ? *Prev : kNone;
  TUndoFaceG s;
  const auto& trigs = Face.FgTrig;
  static constexpr TTrigTexIndices kNoTexIndices{};
  s.SelectedAll = UniformCandidate<TTrigA, uint8_t>(trigs, offsetof(TTrigA, Selected));
  s.SmoothGroupsAll = UniformCandidate<TTrigA, uint32_t>(trigs, offsetof(TTrigA, SmoothGroups));
  TFieldScan<TTrigCorners> corners{prev.Corners, offsetof(TTrigA, P0)};
  // Texture indices are kept as one value only while all are 0 (no texture coordinates).
  TFieldScan<TTrigTexIndices> texIndices{prev.TexIndices, offsetof(TTrigA, TexInd),
                                         &kNoTexIndices};
  TFieldScan<uint8_t> selected{prev.Selected, offsetof(TTrigA, Selected), &s.SelectedAll};
  TFieldScan<uint32_t> smooth{prev.SmoothGroups, offsetof(TTrigA, SmoothGroups),
                              &s.SmoothGroupsAll};
  ScanFields(trigs, corners, texIndices, selected, smooth);
  s.Corners = ShareOrTake(trigs, corners, Added);
  s.TexIndices = ShareOrTake(trigs, texIndices, Added);
  s.Selected = ShareOrTake(trigs, selected, Added);
  s.SmoothGroups = ShareOrTake(trigs, smooth, Added);
  s.Name = Face.Name;
  s.Material = Face.Material;
  s.Material2 = Face.Material2;
  s.Visible = Face.Visible;
  return s;
}

}  // namespace

static_assert(offsetof(TTrigA, P0) == 0 && offsetof(TTrigA, TexInd) == sizeof(TTrigCorners) &&
              offsetof(TTrigA, Selected) == sizeof(TTrigCorners) + sizeof(TTrigTexIndices));
static_assert(offsetof(TPointA, X) == 0 && offsetof(TPointA, Z) == 8);
static_assert(offsetof(TTexturPoint, U) == 0 && offsetof(TTexturPoint, V) == 4);

TUndoMesh TakeUndoMesh(const TMeshA& Mesh, const TAffineVector* Positions, const TUndoMesh* Prev,
                       size_t& AddedBytes) {
  static const TUndoMesh kNone;
  const TUndoMesh& prev = Prev ? *Prev : kNone;
  TUndoMesh s;
  s.Name = Mesh.Name;
  const auto& points = Mesh.Points;
  s.SelectedAll = UniformCandidate<TPointA, uint8_t>(points, offsetof(TPointA, Selected));
  s.BonesAll = UniformCandidate<TPointA, int16_t>(points, offsetof(TPointA, Bone));
  TFieldScan<TAffineVector> positions{prev.Positions, offsetof(TPointA, X)};
  TFieldScan<uint8_t> selected{prev.Selected, offsetof(TPointA, Selected), &s.SelectedAll};
  TFieldScan<int16_t> bones{prev.Bones, offsetof(TPointA, Bone), &s.BonesAll};
  if (Positions) {
    ScanFields(points, selected, bones);
    s.Positions = ShareOrTakeDense(Positions, points.size(), prev.Positions, AddedBytes);
  } else {
    ScanFields(points, positions, selected, bones);
    s.Positions = ShareOrTake(points, positions, AddedBytes);
  }
  s.Selected = ShareOrTake(points, selected, AddedBytes);
  s.Bones = ShareOrTake(points, bones, AddedBytes);
  for (size_t l = 0; l < s.Textr1.size(); ++l) {
    const auto& tex = Mesh.Textr1[l];
    TFieldScan<TTexUV> uv{prev.Textr1[l].UV, offsetof(TTexturPoint, U)};
    TFieldScan<uint8_t> texSelected{prev.Textr1[l].Selected, offsetof(TTexturPoint, Selected)};
    ScanFields(tex, uv, texSelected);
    s.Textr1[l].UV = ShareOrTake(tex, uv, AddedBytes);
    s.Textr1[l].Selected = ShareOrTake(tex, texSelected, AddedBytes);
  }
  s.FaceG.reserve(Mesh.FaceG.size());
  for (size_t g = 0; g < Mesh.FaceG.size(); ++g)
    s.FaceG.push_back(TakeUndoFaceG(Mesh.FaceG[g], At(&prev.FaceG, g), AddedBytes));
  s.Visible = Mesh.Visible;
  s.BoneWeights.reserve(Mesh.BoneWeights.size());
  for (size_t w = 0; w < Mesh.BoneWeights.size(); ++w) {
    const auto* prevSlot = At(&prev.BoneWeights, w);
    const TVertexBoneWeightAs& slot = Mesh.BoneWeights[w];
    s.BoneWeights.push_back(
        ShareOrTakeDense(slot.data(), slot.size(), prevSlot ? *prevSlot : nullptr, AddedBytes));
  }
  s.MeshType = Mesh.MeshType;
  s.Proxies = Mesh.Proxies;
  s.ProxyInd = Mesh.ProxyInd;
  s.VertexAnim = Mesh.VertexAnim;
  s.MorphName = Mesh.MorphName;
  s.MAnims.resize(Mesh.MAnims.size());
  for (size_t a = 0; a < Mesh.MAnims.size(); ++a) {
    const auto* prevAnim = At(&prev.MAnims, a);
    const TMAnim& anim = Mesh.MAnims[a];
    s.MAnims[a].reserve(anim.size());
    for (size_t f = 0; f < anim.size(); ++f) {
      const auto* prevFrame = At(prevAnim, f);
      s.MAnims[a].push_back(ShareOrTakeDense(anim[f].data(), anim[f].size(),
                                             prevFrame ? *prevFrame : nullptr, AddedBytes));
    }
  }
  return s;
}

void RestoreUndoMesh(TMeshA& Mesh, const TUndoMesh& S) {
  Mesh.Name = S.Name;
  PutFields(Mesh.Points, TFieldPut<TAffineVector>{S.Positions, offsetof(TPointA, X)},
            TFieldPut<uint8_t>{S.Selected, offsetof(TPointA, Selected), &S.SelectedAll},
            TFieldPut<int16_t>{S.Bones, offsetof(TPointA, Bone), &S.BonesAll});
  for (size_t l = 0; l < S.Textr1.size(); ++l)
    PutFields(Mesh.Textr1[l], TFieldPut<TTexUV>{S.Textr1[l].UV, offsetof(TTexturPoint, U)},
              TFieldPut<uint8_t>{S.Textr1[l].Selected, offsetof(TTexturPoint, Selected)});
  Mesh.FaceG.resize(S.FaceG.size());
  for (size_t g = 0; g < S.FaceG.size(); ++g) {
    const TUndoFaceG& sg = S.FaceG[g];
    TFaceA& face = Mesh.FaceG[g];
    static constexpr TTrigTexIndices kNoTexIndices{};
    PutFields(face.FgTrig, TFieldPut<TTrigCorners>{sg.Corners, offsetof(TTrigA, P0)},
              TFieldPut<TTrigTexIndices>{sg.TexIndices, offsetof(TTrigA, TexInd), &kNoTexIndices},
              TFieldPut<uint8_t>{sg.Selected, offsetof(TTrigA, Selected), &sg.SelectedAll},
              TFieldPut<uint32_t>{sg.SmoothGroups, offsetof(TTrigA, SmoothGroups),
                                  &sg.SmoothGroupsAll});
    face.Name = sg.Name;
    face.Material = sg.Material;
    face.Material2 = sg.Material2;
    face.Visible = sg.Visible;
  }
  Mesh.Visible = S.Visible;
  Mesh.BoneWeights.resize(S.BoneWeights.size());
  for (size_t w = 0; w < S.BoneWeights.size(); ++w) PutDense(Mesh.BoneWeights[w], S.BoneWeights[w]);
  Mesh.MeshType = S.MeshType;
  Mesh.Proxies = S.Proxies;
  Mesh.ProxyInd = S.ProxyInd;
  Mesh.VertexAnim = S.VertexAnim;
  Mesh.MorphName = S.MorphName;
  Mesh.MAnims.resize(S.MAnims.size());
  for (size_t a = 0; a < S.MAnims.size(); ++a) {
    TMAnim& anim = Mesh.MAnims[a];
    anim.resize(S.MAnims[a].size());
    for (size_t f = 0; f < anim.size(); ++f) PutDense(anim[f], S.MAnims[a][f]);
  }
}

namespace {

bool SameMorphAnim(const TMorphAnim& a, const TMorphAnim& b) {
  if (a.Name != b.Name || a.FramesCount != b.FramesCount || a.Mode != b.Mode ||
      a.Interval != b.Interval || a.Bones.size() != b.Bones.size() ||
      !SameArrayBytes(a.Colliders, b.Colliders))
    return false;
  for (size_t i = 0; i < a.Bones.size(); ++i)
    if (!SameArrayBytes(a.Bones[i], b.Bones[i])) return false;
  return true;
}

bool SameMorphCol(const TMorphCol& a, const TMorphCol& b) {
  if (a.Name != b.Name || a.BonesCount != b.BonesCount || a.ParentName != b.ParentName ||
      a.ParentBone != b.ParentBone || a.IsProxy != b.IsProxy || a.ProxyName != b.ProxyName ||
      a.SelAnim != b.SelAnim || a.SelFrame != b.SelFrame || a.SelThird != b.SelThird ||
      a.Flag != b.Flag || a.ColliderName != b.ColliderName || a.Anims.size() != b.Anims.size() ||
      a.BonesNames.size() != b.BonesNames.size())
    return false;
  for (size_t i = 0; i < a.Anims.size(); ++i)
    if (!SameMorphAnim(a.Anims[i], b.Anims[i])) return false;
  for (size_t i = 0; i < a.BonesNames.size(); ++i) {
    const TMorphBoneNames& x = a.BonesNames[i];
    const TMorphBoneNames& y = b.BonesNames[i];
    if (x.Name != y.Name || x.ParentName != y.ParentName || x.ParentIndex != y.ParentIndex)
      return false;
  }
  return true;
}

}  // namespace

bool SameSkelAnims(const TSkelAnims& A, const TSkelAnims& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    const TSkelAnim& a = A[i];
    const TSkelAnim& b = B[i];
    if (a.Name != b.Name || a.Mode != b.Mode || a.Interval != b.Interval ||
        a.Frames.size() != b.Frames.size())
      return false;
    for (size_t f = 0; f < a.Frames.size(); ++f)
      if (!SameArrayBytes(a.Frames[f], b.Frames[f])) return false;
  }
  return true;
}

size_t SkelAnimsBytes(const TSkelAnims& Anims) {
  size_t bytes = 0;
  for (const TSkelAnim& a : Anims)
    for (const TAniFrames& f : a.Frames) bytes += f.size() * sizeof(TAniFrame);
  return bytes;
}

bool SameMorphCols(const TMorphCols& A, const TMorphCols& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (!SameMorphCol(A[i], B[i])) return false;
  return true;
}

size_t MorphColsBytes(const TMorphCols& Cols) {
  size_t bytes = 0;
  for (const TMorphCol& c : Cols)
    for (const TMorphAnim& a : c.Anims) {
      bytes += a.Colliders.size() * sizeof(TMorphColl);
      for (const TMorphBone& b : a.Bones) bytes += b.size() * sizeof(TMatrix);
    }
  return bytes;
}

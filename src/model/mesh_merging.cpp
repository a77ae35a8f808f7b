/*
 * Finds and makes mesh names, and appends one mesh to another while keeping the target's parallel
 * arrays in step. The append first predicts the resulting size and throws if a count would not
 * fit, then adds points, weights, frame positions, texture points and triangles in turn. Points
 * come first because the weight and frame steps read the grown point array, and the former counts
 * become the offsets of the copied indices. By default the refusal check also weighs free memory,
 * which the append itself leaves out.
 */
#include "model/mesh_merging.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "common/core_routines.h"
#include "common/large_lists.h"
#include "common/string_toolkit.h"
#include "engine/checked_index.h"
#include "engine/large_memory.h"

namespace {

// A count at this limit still has its highest index, one less, within int32_t.
constexpr int64_t MaxIndexCount = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t FindMeshByName(const TMeshAs& Meshes, const std::string& Name) {
  for (size_t i = 0; i < Meshes.size(); ++i)
    if (SameTextAscii(Meshes[i].Name, Name)) return static_cast<int32_t>(i);
  return -1;
}

// Gaps are reused: with Mesh1 and Mesh3 taken, base Mesh gives Mesh2.
void MakeUniqueMeshName(const TMeshAs& Meshes, const std::string& Base, std::string& Name) {
  // At most as many numbers as names are taken, so the loop ends by then. The result is made
  // aside: Name may be one of the names searched.
  for (size_t n = 1;; ++n) {
    std::string Candidate = Base + std::to_string(n);
    if (FindMeshByName(Meshes, Candidate) < 0) {
      Name = std::move(Candidate);
      return;
    }
  }
}

void JoinMeshNames(const TMeshAs& Meshes, const std::string& Separator, std::string& Text) {
  // Text is emptied before the names are read, so it must not be Separator or the Name of one of
  // these meshes.
  Text.clear();
  for (const TMeshA& m : Meshes) {
    Text += m.Name;
    Text += Separator;
  }
}

void FitBoneWeightListsToPoints(TMeshAs& Meshes, int32_t Index) {
  if (!ValidIndex(Meshes, Index)) return;
  TMeshA& Mesh = Meshes[static_cast<size_t>(Index)];
  const size_t n = Mesh.Points.size();
  for (size_t k = 0; k < Mesh.BoneWeights.size(); ++k)
    Mesh.BoneWeights[k].resize(n, TVertexBoneWeightA{0, k == 0 ? 1.0f : 0.0f});
}

void MatchBoneWeightLists(TMeshAs& Meshes, int32_t Source, int32_t Target) {
  if (!ValidIndex(Meshes, Source) || !ValidIndex(Meshes, Target)) return;
  const size_t Want = Meshes[static_cast<size_t>(Source)].BoneWeights.size();
  TMeshA& T = Meshes[static_cast<size_t>(Target)];
  // Has to be noted before the loop, which may add the first list.
  const bool HadNone = T.BoneWeights.empty();
  while (T.BoneWeights.size() < Want) {
    const size_t Entries = T.BoneWeights.empty() ? T.Points.size() : T.BoneWeights.back().size();
    // Weight 0 keeps the added lists from changing how the existing ones bind a point.
    T.BoneWeights.emplace_back(Entries, TVertexBoneWeightA{0, 0.0f});
  }
  // For a target of 5 points without lists and a source with 3, the loop makes three lists of 5
  // entries, and the first is then rebound here. If the source has none either, there is nothing
  // to fill.
  if (HadNone && !T.BoneWeights.empty()) {
    TVertexBoneWeightAs& First = T.BoneWeights[0];
    for (size_t i = 0; i < First.size(); ++i) First[i] = {T.Points[i].Bone, 1.0f};
  }
}

bool AppendMeshToMesh(int32_t Source, int32_t Target, TMeshAs& Meshes, bool RefuseProxies,
                      uint8_t Mirror) {
  // A mesh appended to itself would read the arrays it grows.
  if (!ValidIndex(Meshes, Source) || !ValidIndex(Meshes, Target) || Source == Target) return false;
  // Meshes itself gains and loses no element here, so both references hold through the helper
  // calls that take Meshes and an index.
  const TMeshA& S = Meshes[static_cast<size_t>(Source)];
  TMeshA& D = Meshes[static_cast<size_t>(Target)];
  if (RefuseProxies && (S.MeshType == mtProxy || D.MeshType == mtProxy)) return false;

  TMeshGrowth Size = MeshSizeOf(D);
  AddAppendedSize(Size, S);
  // With the largest value as Available the memory test cannot refuse, so only the counts decide.
  // This has to stay ahead of the first change so that a throw leaves the target as it was.
  if (const std::string Refusal = MeshGrowthRefusal(Size, std::numeric_limits<int64_t>::max());
      !Refusal.empty())
    throw std::length_error(Refusal);

  const size_t nT = D.Points.size(), nS = S.Points.size();
  const int32_t PointShift = static_cast<int32_t>(nT);
  GrowLarge(D.Points, nS);
  D.Points.insert(D.Points.end(), S.Points.begin(), S.Points.end());
  if (Mirror != 0) {
    const int Axis = Mirror == 1 ? 0 : Mirror == 2 ? 1 : 2;
    for (size_t i = nT; i < D.Points.size(); ++i) {
      TAffineVector p = D.Points[i].Position();
      p[static_cast<size_t>(Axis)] = -p[static_cast<size_t>(Axis)];
      D.Points[i].SetPosition(p);
    }
  }

  if (!S.BoneWeights.empty() || !D.BoneWeights.empty()) {
    for (TVertexBoneWeightAs& List : D.BoneWeights)
      if (List.size() < D.Points.size()) GrowLarge(List, D.Points.size() - List.size());
    // Fitting comes before matching because an added list copies the length of the list before it.
    // The copies below write from entry nT on and need every list to cover the appended points.
    FitBoneWeightListsToPoints(Meshes, Target);
    MatchBoneWeightLists(Meshes, Source, Target);
    // A source without lists binds each point to its own Bone; lists or entries the source
    // lacks keep the fill of FitBoneWeightListsToPoints.
    const size_t SourceLists = S.BoneWeights.size();
    for (size_t j = 0; j < D.BoneWeights.size(); ++j) {
      TVertexBoneWeightAs& To = D.BoneWeights[j];
      if (j < SourceLists) {
        const TVertexBoneWeightAs& From = S.BoneWeights[j];
        std::copy_n(From.begin(), std::min(nS, From.size()),
                    To.begin() + static_cast<ptrdiff_t>(nT));
      } else if (SourceLists == 0 && j == 0) {
        // The target has lists but the source has none, so the fill's bone 0 is replaced by each
        // point's own bone.
        for (size_t i = 0; i < nS; ++i) To[nT + i] = {S.Points[i].Bone, 1.0f};
      }
    }
  }

  if (D.VertexAnim) {
    // Frames keep one position per point; a new entry shows its point where it stands, as the
    // display would lengthen the frame.
    for (TMAnim& Anim : D.MAnims)
      for (TMFrame& Frame : Anim) {
        // A frame may already be shorter than the old point count. With 10 old points, 4 appended
        // and a frame of 8, entries 8 to 13 are filled.
        const size_t Had = std::min(Frame.size(), D.Points.size());
        Frame.resize(D.Points.size());
        for (size_t i = Had; i < Frame.size(); ++i) Frame[i] = D.Points[i].Position();
      }
  }

  std::array<int32_t, 2> TexShift{};
  for (size_t l = 0; l < 2; ++l) {
    // Taken before the insertion, so it is the index that the source's first texture point gets in
    // the target.
    TexShift[l] = static_cast<int32_t>(D.Textr1[l].size());
    GrowLarge(D.Textr1[l], S.Textr1[l].size());
    D.Textr1[l].insert(D.Textr1[l].end(), S.Textr1[l].begin(), S.Textr1[l].end());
  }

  for (const TFaceA& sf : S.FaceG) {
    // The search covers groups added earlier in this loop, so two source groups with equal
    // materials and visibility end up in one target group.
    auto It = std::find_if(D.FaceG.begin(), D.FaceG.end(), [&](const TFaceA& f) {
      return SameTextAscii(f.Material, sf.Material) && SameTextAscii(f.Material2, sf.Material2) &&
             f.Visible == sf.Visible;
    });
    if (It == D.FaceG.end()) {
      TFaceA f;
      if (sf.Name.empty())
        MakeUniqueFaceGroupName(D, "Group", f.Name);
      else if (FindFaceGroupByName(D, sf.Name) >= 0)
        MakeUniqueFaceGroupName(D, sf.Name, f.Name);
      else
        f.Name = sf.Name;
      f.Material = sf.Material;
      f.Material2 = sf.Material2;
      f.Visible = sf.Visible;
      D.FaceG.push_back(std::move(f));
      // The iterator is taken anew because push_back may have moved the groups.
      It = D.FaceG.end() - 1;
    }
    std::vector<TTrigA>& To = It->FgTrig;
    GrowLarge(To, sf.FgTrig.size());
    for (const TTrigA& s : sf.FgTrig) {
      TTrigA t = s;
      for (int c = 0; c < 3; ++c) {
        // Mirrored copies keep their front side by reversing the corner order.
        const int From = Mirror != 0 ? 2 - c : c;
        // With 10 former points, source corners 0, 1, 2 become 10, 11, 12, or 12, 11, 10 when
        // mirrored. The texture indices use the same From, so each stays with its point.
        t.SetCorner(c, s.Corner(From) + PointShift);
        t.TexInd[0][c] = s.TexInd[0][From] + TexShift[0];
        // -1 is "no lightmap coordinate"; 0 is the source's first one like any other index.
        const int32_t L = s.TexInd[1][From];
        t.TexInd[1][c] = L == -1 ? -1 : L + TexShift[1];
      }
      To.push_back(t);
    }
  }
  // A source without points still passes on its texture points and face groups, so false here does
  // not mean that nothing changed.
  return nS > 0;
}

TMeshGrowth MeshSizeOf(const TMeshA& Mesh) {
  TMeshGrowth g;
  g.Points = static_cast<int64_t>(Mesh.Points.size());
  for (size_t l = 0; l < 2; ++l) g.TexturePoints[l] = static_cast<int64_t>(Mesh.Textr1[l].size());
  for (const TFaceA& f : Mesh.FaceG) g.Triangles += static_cast<int64_t>(f.FgTrig.size());
  g.WeightLists = static_cast<int64_t>(Mesh.BoneWeights.size());
  // Frames count only while VertexAnim is set, the same condition under which the append lengthens
  // them.
  if (Mesh.VertexAnim)
    for (const TMAnim& a : Mesh.MAnims) g.Frames += static_cast<int64_t>(a.size());
  return g;
}

void AddAppendedSize(TMeshGrowth& Size, const TMeshA& Source, int64_t Copies) {
  const TMeshGrowth s = MeshSizeOf(Source);
  Size.Points += s.Points * Copies;
  Size.Triangles += s.Triangles * Copies;
  for (size_t l = 0; l < 2; ++l) Size.TexturePoints[l] += s.TexturePoints[l];
  // The append tops up the target to the larger number of lists instead of adding the two. Frames
  // stay out because the source's are not copied.
  Size.WeightLists = std::max(Size.WeightLists, s.WeightLists);
}

int64_t AvailableMemoryBytes() {
  std::ifstream Info("/proc/meminfo");
  for (std::string Line; std::getline(Info, Line);) {
    std::istringstream Fields(Line);
    std::string Key;
    int64_t KiB = 0;
    // The key is read with its colon, as one word up to the blank. The value is in KiB, and one
    // too large for the byte count is capped instead of overflowing.
    if (Fields >> Key >> KiB && Key == "MemAvailable:" && KiB >= 0)
      return KiB > std::numeric_limits<int64_t>::max() / 1024 ? std::numeric_limits<int64_t>::max()
                                                              : KiB * 1024;
  }
  // Without a usable entry the largest value makes the memory test pass, leaving the decision to
  // the counts.
  return std::numeric_limits<int64_t>::max();
}

std::string MeshGrowthRefusal(const TMeshGrowth& Size, int64_t Available) {
  // The counts are tested first because the byte sum below relies on them fitting 32 bits.
  if (Size.Points > MaxIndexCount || Size.Triangles > MaxIndexCount ||
      Size.TexturePoints[0] > MaxIndexCount || Size.TexturePoints[1] > MaxIndexCount)
    return "Error! The result is too big: " + std::to_string(Size.Points) + " points, " +
           std::to_string(Size.Triangles) + " triangles and " +
           std::to_string(std::max(Size.TexturePoints[0], Size.TexturePoints[1])) +
           " texture points; a mesh holds at most " + std::to_string(MaxIndexCount) + " of each.";
  // The counts fit 32 bits, so the sum fits 64 bits however many lists and frames there are,
  // as long as those stay below 2^24 each.
  const int64_t PerPoint =
      static_cast<int64_t>(sizeof(TPointA)) +
      std::min<int64_t>(Size.WeightLists, 1 << 24) *
          static_cast<int64_t>(sizeof(TVertexBoneWeightA)) +
      std::min<int64_t>(Size.Frames, 1 << 24) * static_cast<int64_t>(sizeof(TAffineVector));
  const int64_t Bytes =
      Size.Points * PerPoint + Size.Triangles * static_cast<int64_t>(sizeof(TTrigA)) +
      (Size.TexturePoints[0] + Size.TexturePoints[1]) * static_cast<int64_t>(sizeof(TTexturPoint));
  if (Bytes > Available) {
    const int64_t MiB = 1 << 20;
    // The need is rounded up and the free memory down, so the two figures differ even when the gap
    // is one byte: 1048577 bytes against 1048576 reads as 2 MB against 1.
    return "Error! The result would need about " + std::to_string((Bytes + MiB - 1) / MiB) +
           " MB of memory, more than the " + std::to_string(Available / MiB) + " MB free.";
  }
  return {};
}

// A skeleton saved in a native file and opened again: whatever order and numbering the file
// gives its bones, every pose, weight and parent stays on its bone, also through the bone
// commands that renumber the bones, a delete and the next save.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../fake_host.h"
#include "../model/mesh_fixtures.h"
#include "app/file_dispatch.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "skeleton/skel_list.h"
#include "skeleton/skel_view.h"

using namespace fixtures;

namespace {

// What must stay on each bone, told by names: the parent the tree shows it under, its
// elements over every frame of every animation, and per mesh the bone of each point (in a mesh
// without weight layers, where it is the point's bone) and the (bone, weight) entries of each
// point, in any order (a save puts a point's heaviest first). "-" names no bone.
struct TBoneFacts {
  std::map<std::string, std::string> Parent;
  std::map<std::string, std::vector<TAniFrame>> Poses;
  std::vector<std::vector<std::string>> PointBones;
  using TEntries = std::vector<std::pair<std::string, float>>;
  std::vector<std::vector<TEntries>> Weights;

  void SortEntries() {
    for (auto& points : Weights)
      for (TEntries& e : points) std::sort(e.begin(), e.end());
  }
};

bool SameElement(const TAniFrame& A, const TAniFrame& B) {
  return A.Position == B.Position && A.Rotation == B.Rotation;
}

// The facts of a model whose bone list is in normal form (checked first): bone i is numbered
// i, its parent stands before it, and element i of every track is its own.
TBoneFacts FactsOf(const TModelState& M) {
  TBoneFacts f;
  const TSkelBones& bones = M.SkelBones;
  for (size_t i = 0; i < bones.size(); ++i) {
    EXPECT_EQ(bones[i].ID, static_cast<int32_t>(i)) << bones[i].Name;
    EXPECT_LT(bones[i].Parent, static_cast<int32_t>(i)) << bones[i].Name;
  }
  const std::vector<int32_t> treeParents = BoneTreeParents(bones);
  const auto nameOf = [&](int32_t id) {
    const auto it =
        std::find_if(bones.begin(), bones.end(), [&](const TSkelBone& b) { return b.ID == id; });
    return it == bones.end() ? std::string("-") : it->Name;
  };
  for (size_t i = 0; i < bones.size(); ++i) {
    const int32_t p = treeParents[i];
    f.Parent[bones[i].Name] = p < 0 ? "-" : bones[static_cast<size_t>(p)].Name;
    std::vector<TAniFrame>& poses = f.Poses[bones[i].Name];
    for (const TSkelAnim& a : M.SkelAnims)
      for (const TAniFrames& t : a.Frames) {
        EXPECT_EQ(t.size(), bones.size()) << a.Name;
        poses.push_back(i < t.size() ? t[i] : TAniFrame{});
      }
  }
  for (const TMeshA& m : M.MeshA1) {
    std::vector<std::string>& points = f.PointBones.emplace_back();
    if (m.BoneWeights.empty())
      for (const TPointA& p : m.Points) points.push_back(nameOf(p.Bone));
    auto& entries = f.Weights.emplace_back(m.BoneWeights.empty() ? 0 : m.Points.size());
    for (const TVertexBoneWeightAs& layer : m.BoneWeights)
      for (size_t i = 0; i < layer.size() && i < entries.size(); ++i)
        entries[i].emplace_back(nameOf(layer[i].BoneID), layer[i].Weight);
  }
  f.SortEntries();
  return f;
}

std::vector<std::string> NamesOf(const TSkelBones& Bones) {
  std::vector<std::string> names;
  for (const TSkelBone& b : Bones) names.push_back(b.Name);
  return names;
}

void ExpectSameFacts(const TBoneFacts& Want, const TBoneFacts& Got) {
  EXPECT_EQ(Got.Parent, Want.Parent);
  ASSERT_EQ(Got.Poses.size(), Want.Poses.size());
  for (const auto& [name, poses] : Want.Poses) {
    const auto it = Got.Poses.find(name);
    ASSERT_NE(it, Got.Poses.end()) << name;
    ASSERT_EQ(it->second.size(), poses.size()) << name;
    for (size_t k = 0; k < poses.size(); ++k)
      EXPECT_TRUE(SameElement(it->second[k], poses[k]))
          << name << " frame " << k << ": X " << it->second[k].Position[0] << ", wanted "
          << poses[k].Position[0];
  }
  EXPECT_EQ(Got.PointBones, Want.PointBones);
  EXPECT_EQ(Got.Weights, Want.Weights);
}

// A random tree as the user builds it with "+": bone k hangs under an earlier bone, now and
// then under the top node; two animations; a mesh of single-bone points and one of two weight
// layers. Every value is exact in a float and in the file.
struct TRandomSkeleton {
  struct TNode {
    std::string Name;
    int32_t Parent = -1;  // key of the parent
  };
  std::vector<TNode> Nodes;
  std::vector<std::vector<TAniFrames>> Anims;  // [anim][frame][key]
  std::vector<int32_t> PointKeys;
  std::vector<std::array<int32_t, 2>> WeightKeys;

  explicit TRandomSkeleton(uint32_t Seed) {
    std::mt19937 rng(Seed);
    const auto below = [&](int32_t n) {
      return static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
    };
    const int32_t n = 3 + below(8);
    for (int32_t k = 0; k < n; ++k)
      Nodes.push_back({"N" + std::to_string(k), k == 0 || below(6) == 0 ? -1 : below(k)});
    for (int a = 0; a < 2; ++a) {
      std::vector<TAniFrames>& frames = Anims.emplace_back();
      for (int f = 0; f < 2 + a; ++f) {
        TAniFrames& t = frames.emplace_back(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
          const auto kf = static_cast<float>(k);
          t[static_cast<size_t>(k)].Position = {kf + 0.25f * static_cast<float>(f),
                                                static_cast<float>(a), 0.5f};
          t[static_cast<size_t>(k)].Rotation = {0.125f * kf, 0.0625f * static_cast<float>(f),
                                                0.5f * static_cast<float>(a)};
        }
      }
    }
    for (int i = 0; i < 6; ++i) PointKeys.push_back(below(n));
    for (int i = 0; i < 6; ++i) WeightKeys.push_back({below(n), below(n)});
  }

  // The model that the file is saved from. IDs[k] numbers bone k, Order lists the keys in the
  // list's order; each track holds a bone's element at its ID, as the file keeps it.
  void Build(TModelState& M, const std::vector<int32_t>& IDs,
             const std::vector<int32_t>& Order) const {
    const auto n = static_cast<int32_t>(Nodes.size());
    const auto id16 = [&](int32_t key) {
      return static_cast<int16_t>(IDs[static_cast<size_t>(key)]);
    };
    M.SkelBones.clear();
    for (const int32_t k : Order) {
      const TNode& node = Nodes[static_cast<size_t>(k)];
      M.SkelBones.push_back(
          Bone(node.Name, id16(k), static_cast<int16_t>(node.Parent < 0 ? -1 : id16(node.Parent))));
    }
    M.SkelAnims.clear();
    for (size_t a = 0; a < Anims.size(); ++a) {
      TSkelAnim anim = NewSkelAnim(a == 0 ? "Main" : "Walk");
      for (const TAniFrames& byKey : Anims[a]) {
        TAniFrames& t = anim.Frames.emplace_back(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
          t[static_cast<size_t>(IDs[static_cast<size_t>(k)])] = byKey[static_cast<size_t>(k)];
      }
      M.SkelAnims.push_back(std::move(anim));
    }
    std::vector<TPointA> points;
    for (size_t i = 0; i < PointKeys.size(); ++i)
      points.push_back(
          Point(static_cast<float>(i), static_cast<float>(i % 2), 0, id16(PointKeys[i])));
    TMeshA skin = TexturedMesh(points, {Trig(0, 1, 2), Trig(3, 4, 5)});
    skin.Name = "Skin";
    TMeshA blend = TexturedMesh(points, {Trig(0, 1, 2), Trig(3, 4, 5)});
    blend.Name = "Blend";
    blend.BoneWeights.assign(2, TVertexBoneWeightAs(points.size()));
    for (size_t i = 0; i < WeightKeys.size(); ++i) {
      blend.BoneWeights[0][i] = {id16(WeightKeys[i][0]), 0.75f};
      blend.BoneWeights[1][i] = {id16(WeightKeys[i][1]), 0.25f};
    }
    M.MeshA1 = {skin, blend};
    M.MeshCur = 0;
  }

  TBoneFacts Facts() const {
    TBoneFacts f;
    const auto name = [&](int32_t key) { return Nodes[static_cast<size_t>(key)].Name; };
    for (size_t k = 0; k < Nodes.size(); ++k) {
      f.Parent[Nodes[k].Name] = Nodes[k].Parent < 0 ? "-" : name(Nodes[k].Parent);
      std::vector<TAniFrame>& poses = f.Poses[Nodes[k].Name];
      for (const auto& frames : Anims)
        for (const TAniFrames& t : frames) poses.push_back(t[k]);
    }
    std::vector<std::string> points;
    for (const int32_t k : PointKeys) points.push_back(name(k));
    f.PointBones = {points, {}};
    std::vector<TBoneFacts::TEntries> entries;
    for (const auto& keys : WeightKeys)
      entries.push_back({{name(keys[0]), 0.75f}, {name(keys[1]), 0.25f}});
    f.Weights = {{}, entries};
    f.SortEntries();
    return f;
  }

  // The bone and every bone under it.
  std::vector<std::string> Subtree(int32_t Key) const {
    std::vector<std::string> names{Nodes[static_cast<size_t>(Key)].Name};
    for (size_t k = 0; k < Nodes.size(); ++k)
      if (Nodes[k].Parent == Key)
        for (const std::string& s : Subtree(static_cast<int32_t>(k))) names.push_back(s);
    return names;
  }
};

// The facts after a delete: the bones gone, their points on no bone, and their weight entries
// emptied as the main window does it (the first bone, weight 0).
TBoneFacts WithoutBones(TBoneFacts F, const std::vector<std::string>& Gone,
                        const std::string& FirstBone) {
  const auto gone = [&](const std::string& n) {
    return std::find(Gone.begin(), Gone.end(), n) != Gone.end();
  };
  for (const std::string& n : Gone) {
    F.Parent.erase(n);
    F.Poses.erase(n);
  }
  for (auto& points : F.PointBones)
    for (std::string& p : points)
      if (gone(p)) p = "-";
  for (auto& points : F.Weights)
    for (auto& entries : points)
      for (auto& e : entries)
        if (gone(e.first)) e = {FirstBone, 0.0f};
  F.SortEntries();
  return F;
}

// A document with the skeleton editor over it, as the skeleton page holds them.
struct TEditedDocument {
  TDocument Doc;
  TFakeHost Quiet;
  TSkelListA Skel{Doc.Model(), &Quiet};
  TBoneTreeRows TreeRows;
  TSkelRows Anims, Frames;
  TSkelModeRows Modes;
  TSkelViewA View{Doc, Skel, Quiet, TreeRows, Anims, Frames, Modes};
};

struct BonesReopened : ::testing::Test {
  QTemporaryDir dir;
  TFakeHost host;
  std::string File(const std::string& name) const {
    return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  void Save(TDocument& doc, const std::string& file) {
    TFileDispatch save(doc, host);
    ASSERT_TRUE(save.SaveToFile(file)) << save.LastError;
  }
  void Open(TDocument& doc, const std::string& file) {
    TFileDispatch open(doc, host);
    ASSERT_TRUE(open.OpenFile1(file, false, "", false)) << open.LastError;
  }
};

// The bones in the order the "+" button leaves them (IDs their places, parents before their
// children, but not in the pre-order the file gives them back in), and bones numbered and
// listed in any order as another program may have written them.
TEST_F(BonesReopened, EveryPoseWeightAndParentStaysOnItsBone) {
  ASSERT_TRUE(dir.isValid());
  for (const bool anyOrder : {false, true})
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE((anyOrder ? "any order, seed " : "as added, seed ") + std::to_string(seed));
      const TRandomSkeleton tree(seed);
      const auto n = static_cast<int32_t>(tree.Nodes.size());
      std::vector<int32_t> ids(static_cast<size_t>(n)), order(static_cast<size_t>(n));
      for (int32_t k = 0; k < n; ++k)
        ids[static_cast<size_t>(k)] = order[static_cast<size_t>(k)] = k;
      std::mt19937 rng(seed * 7919u);
      if (anyOrder) {
        std::shuffle(ids.begin(), ids.end(), rng);
        std::shuffle(order.begin(), order.end(), rng);
      }
      TDocument written;
      tree.Build(written, ids, order);
      ASSERT_NO_FATAL_FAILURE(Save(written, File("written.vxm")));

      TEditedDocument edited;
      TDocument& doc = edited.Doc;
      TSkelListA& skel = edited.Skel;
      TBoneTreeRows& treeRows = edited.TreeRows;
      TSkelViewA& view = edited.View;
      ASSERT_NO_FATAL_FAILURE(Open(doc, File("written.vxm")));
      {
        SCOPED_TRACE("opened");
        ExpectSameFacts(tree.Facts(), FactsOf(doc));
        // A list in normal form comes back as it was saved.
        if (!anyOrder) {
          EXPECT_EQ(NamesOf(doc.SkelBones), NamesOf(written.SkelBones));
        }
      }
      // "Upd" on the bone tree renumbers the bones.
      view.UpdateBones();
      {
        SCOPED_TRACE("renumbered");
        ExpectSameFacts(tree.Facts(), FactsOf(doc));
      }

      // A bone whose subtree is not the whole skeleton goes.
      const int32_t key = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(n - 1));
      const std::vector<std::string> gone = tree.Subtree(key);
      ASSERT_LT(gone.size(), static_cast<size_t>(n));
      const std::string& goneName = tree.Nodes[static_cast<size_t>(key)].Name;
      treeRows.Fill(doc.SkelBones);
      ASSERT_TRUE(treeRows.SelectData(
          doc.SkelBones[static_cast<size_t>(skel.IndexOfBoneName(goneName))].ID));
      ASSERT_TRUE(view.DeleteBone());
      for (TMeshA& m : doc.MeshA1)
        ClearInvalidBoneWeights(m, static_cast<int32_t>(doc.SkelBones.size()) - 1);
      const TBoneFacts afterDelete = WithoutBones(tree.Facts(), gone, doc.SkelBones[0].Name);
      {
        SCOPED_TRACE("bone " + goneName + " deleted");
        ExpectSameFacts(afterDelete, FactsOf(doc));
      }

      // The save writes a point on no bone as the first bone's.
      ASSERT_NO_FATAL_FAILURE(Save(doc, File("again.vxm")));
      TDocument again;
      ASSERT_NO_FATAL_FAILURE(Open(again, File("again.vxm")));
      TBoneFacts saved = afterDelete;
      for (auto& points : saved.PointBones)
        for (std::string& p : points)
          if (p == "-") p = doc.SkelBones[0].Name;
      SCOPED_TRACE("saved and opened again");
      ExpectSameFacts(saved, FactsOf(again));
      EXPECT_EQ(NamesOf(again.SkelBones), NamesOf(doc.SkelBones));
    }
}

// One SMD node: its ID, name and its parent's place in the table (-1 for a root).
struct TSmdNode {
  int32_t ID;
  std::string Name;
  int32_t Parent;
};

// An SMD model of the nodes in their order: two frames, bone j at (j + 1, f, 0.5) turned 0.125 j
// about X; per bone a triangle of a point on it alone, a point three quarters on it and a quarter
// on the next bone, and a point on the next bone alone. The points lie at x = j.
std::string SmdOf(const std::vector<TSmdNode>& Nodes) {
  const auto id = [&](size_t j) { return std::to_string(Nodes[j % Nodes.size()].ID); };
  std::string text = "version 1\nnodes\n";
  for (const TSmdNode& n : Nodes)
    text += std::to_string(n.ID) + " \"" + n.Name + "\" " +
            (n.Parent < 0 ? "-1" : std::to_string(Nodes[static_cast<size_t>(n.Parent)].ID)) + "\n";
  text += "end\nskeleton\n";
  for (int f = 0; f < 2; ++f) {
    text += "time " + std::to_string(f) + "\n";
    for (size_t j = 0; j < Nodes.size(); ++j)
      text += id(j) + " " + std::to_string(j + 1) + " " + std::to_string(f) + " 0.5 " +
              std::to_string(0.125 * static_cast<double>(j)) + " 0 0\n";
  }
  text += "end\ntriangles\n";
  for (size_t j = 0; j < Nodes.size(); ++j) {
    const std::string x = std::to_string(j);
    text += "m.bmp\n" + id(j) + " " + x + " 0 0 0 0 1 0 0\n" + id(j) + " " + x +
            " 1 0 0 0 1 0 0 2 " + id(j) + " 0.75 " + id(j + 1) + " 0.25\n" + id(j + 1) + " " + x +
            " 0 1 0 0 1 0 0\n";
  }
  return text + "end\n";
}

// Per point of every mesh the names of the bones that move it (weight above 0), sorted.
std::vector<std::vector<std::string>> MovingBones(const TBoneFacts& F) {
  std::vector<std::vector<std::string>> out;
  for (size_t m = 0; m < F.Weights.size(); ++m) {
    for (const std::string& b : F.PointBones[m]) out.push_back({b});
    for (const TBoneFacts::TEntries& entries : F.Weights[m]) {
      std::vector<std::string>& names = out.emplace_back();
      for (const auto& [name, weight] : entries)
        if (weight > 0) names.push_back(name);
      std::sort(names.begin(), names.end());
    }
  }
  return out;
}

// An SMD whose bones come in any order with gaps in their IDs opens in normal form; a bone
// deleted, the model saved as SMD and as a native file and opened again: the same bones under
// the same parents, the same bones moving each point, and the same poses (the SMD keeps the
// model's first frame).
TEST_F(BonesReopened, AnSmdOfBonesInAnyOrderKeepsThemThroughADeleteAndBothSaves) {
  ASSERT_TRUE(dir.isValid());
  RegisterVectorFileFormats();
  std::vector<TSmdNode> against;
  for (int32_t k = 0; k < 24; ++k)
    against.push_back({3 * (23 - k) + 2, "b" + std::to_string(k), k == 0 ? -1 : (k - 1) / 2});
  const struct {
    const char* Tag;
    std::vector<TSmdNode> Nodes;
    std::string Deleted;
  } cases[] = {
      {"parents after children, gaps",
       {{9, "hand", 1}, {4, "arm", 2}, {0, "root", -1}, {30, "foot", 4}, {7, "leg", 2}},
       "leg"},
      {"24 bones numbered against the tree", against, "b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    TEditedDocument edited;
    TDocument& doc = edited.Doc;
    TSkelListA& skel = edited.Skel;
    TBoneTreeRows& treeRows = edited.TreeRows;
    TSkelViewA& view = edited.View;
    const std::string smd = File("model.smd");
    std::ofstream(smd, std::ios::binary) << SmdOf(c.Nodes);
    ASSERT_NO_FATAL_FAILURE(Open(doc, smd));
    const TBoneFacts opened = FactsOf(doc);
    for (size_t j = 0; j < c.Nodes.size(); ++j) {
      const TSmdNode& n = c.Nodes[j];
      EXPECT_EQ(opened.Parent.at(n.Name),
                n.Parent < 0 ? "-" : c.Nodes[static_cast<size_t>(n.Parent)].Name);
      const TAniFrame& pose = opened.Poses.at(n.Name).at(1);
      EXPECT_EQ(pose.Position, (TAffineVector{static_cast<float>(j + 1), 1, 0.5f})) << n.Name;
    }

    // The bone and its subtree go, as the bone command and the main window remove them.
    std::vector<std::string> gone{c.Deleted};
    for (size_t g = 0; g < gone.size(); ++g)
      for (const auto& [name, parent] : opened.Parent)
        if (parent == gone[g]) gone.push_back(name);
    treeRows.Fill(doc.SkelBones);
    ASSERT_TRUE(treeRows.SelectData(skel.IndexOfBoneName(c.Deleted)));
    ASSERT_TRUE(view.DeleteBone());
    for (TMeshA& m : doc.MeshA1)
      ClearInvalidBoneWeights(m, static_cast<int32_t>(doc.SkelBones.size()) - 1);
    const TBoneFacts deleted = WithoutBones(opened, gone, doc.SkelBones[0].Name);
    ExpectSameFacts(deleted, FactsOf(doc));
    // The SMD writes a point moved by one bone on that bone alone, and a point that no bone
    // moves any longer on the first bone.
    const std::vector<std::vector<std::string>> moving = MovingBones(deleted);
    std::vector<std::vector<std::string>> smdMoving = moving;
    for (std::vector<std::string>& names : smdMoving)
      if (names.empty()) names = {doc.SkelBones[0].Name};

    for (const std::string name : {"saved.vxm", "saved.smd"}) {
      SCOPED_TRACE(name);
      const bool smdSave = name == "saved.smd";
      if (smdSave) host.Answers.push_back({});  // what the SMD holds: the model
      ASSERT_NO_FATAL_FAILURE(Save(doc, File(name)));
      TDocument again;
      ASSERT_NO_FATAL_FAILURE(Open(again, File(name)));
      const TBoneFacts got = FactsOf(again);
      EXPECT_EQ(got.Parent, deleted.Parent);
      EXPECT_EQ(MovingBones(got), smdSave ? smdMoving : moving);
      for (const auto& [bone, poses] : deleted.Poses) {
        const std::vector<TAniFrame>& back = got.Poses.at(bone);
        // The SMD holds the model's first frame.
        ASSERT_EQ(back.size(), smdSave ? 1u : poses.size()) << bone;
        for (size_t f = 0; f < back.size(); ++f)
          for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(back[f].Position[k], poses[f].Position[k], 1e-5f) << bone << " " << f;
            EXPECT_NEAR(back[f].Rotation[k], poses[f].Rotation[k], 1e-5f) << bone << " " << f;
          }
      }
    }
  }
}

}  // namespace

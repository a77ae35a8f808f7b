#include "engine/skeleton.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "engine/base_mesh.h"
#include "engine/vector_geometry.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

void ExpectNear(const TAffineVector& a, const TAffineVector& b, float eps = 1e-5f) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], eps) << k;
}

TEST(Skeleton, FindsBonesByIdAndNameAnywhereInTheTree) {
  TSkeleton sk;
  TSkeletonBone* root = sk.RootBones.Add(0, "root");
  sk.RootBones.Add(100, "second root");
  TSkeletonBone* b = root;
  for (int i = 1; i <= 20; ++i) b = b->Add(i, "b" + std::to_string(i));
  root->Add(50, "side")->Add(51, "leaf");

  EXPECT_EQ(sk.BoneCount(), 24);
  EXPECT_EQ(sk.BoneByID(20), b);
  EXPECT_EQ(sk.BoneByName("b20"), b);
  EXPECT_EQ(sk.BoneByID(51)->Name, "leaf");
  EXPECT_EQ(sk.BoneByID(51)->Parent()->BoneID, 50);
  EXPECT_EQ(sk.BoneByName("second root")->Parent(), nullptr);
  EXPECT_EQ(sk.BoneByID(999), nullptr);
  EXPECT_EQ(sk.BoneByName("B20"), nullptr);  // names are exact
  EXPECT_EQ(root->BoneByID(100), nullptr);   // a bone searches its own subtree only
  EXPECT_EQ(b->Skeleton(), &sk);
  EXPECT_EQ(sk.AllBones().size(), 24u);
}

// A chain of three bones along X, each one unit from its parent; every bone turns 90 degrees
// about Z in the frame.
TEST(Skeleton, GlobalMatricesOfAChain) {
  TSkeleton sk;
  sk.RootBones.Add(0, "a")->Add(1, "b")->Add(2, "c");
  TSkeletonFrame* f = sk.Frames.Add("pose");
  f->Position = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  f->Rotation = {{0, 0, kHalfPi}, {0, 0, kHalfPi}, {0, 0, 0}};
  sk.SetCurrentFrame(0);
  sk.PrepareGlobalMatrices();
  // Bone b sits at a's +X turned by 90 degrees: (0, 1); c at b's +X turned by 180: (-1, 1).
  const TAffineVector origin{0, 0, 0};
  ExpectNear(VectorTransform(origin, sk.BoneByID(1)->GlobalMatrix), {0, 1, 0});
  ExpectNear(VectorTransform(origin, sk.BoneByID(2)->GlobalMatrix), {-1, 1, 0});
  ExpectNear(VectorTransform(TAffineVector{1, 0, 0}, sk.BoneByID(2)->GlobalMatrix), {-2, 1, 0});

  // The same frame in quaternions gives the same matrices.
  f->ConvertRotationsToQuaternions(false);
  EXPECT_EQ(f->TransformMode, sftQuaternion);
  sk.SetCurrentFrame(0);
  sk.PrepareGlobalMatrices();
  ExpectNear(VectorTransform(origin, sk.BoneByID(2)->GlobalMatrix), {-1, 1, 0});
  f->ConvertQuaternionsToRotations();
  ExpectNear(f->Rotation[0], {0, 0, kHalfPi});
}

TEST(Skeleton, BlendTakesTheShorterWayRound) {
  TSkeletonFrame a, b;
  a.Position = {{0, 0, 0}};
  b.Position = {{2, 0, 0}};
  a.Rotation = {{3.0f, 0, 0}};
  b.Rotation = {{-3.0f, 0, 0}};  // 0.28 rad away through pi, not 6 through 0
  const TSkeletonFrame m = BlendSkeletonFrames(a, b, 0.5f);
  ExpectNear(m.Position[0], {1, 0, 0});
  EXPECT_NEAR(std::abs(m.Rotation[0][0]), std::numbers::pi_v<float>, 1e-5f);
}

// Two bones along Y; a strip of four vertices: two on bone 0 (weight 1), two halfway
// (0.5 / 0.5). Bone 1 turns 90 degrees about Z in frame 1.
class SkinnedStrip : public testing::Test {
 protected:
  void SetUp() override {
    TSkeleton& sk = ff.Skeleton;
    sk.RootBones.Add(0, "lower")->Add(1, "upper");
    TSkeletonFrame* rest = sk.Frames.Add("rest");
    rest->Position = {{0, 0, 0}, {0, 1, 0}};
    rest->Rotation = {{0, 0, 0}, {0, 0, 0}};
    TSkeletonFrame* bent = sk.Frames.Add("bent");
    bent->Position = rest->Position;
    bent->Rotation = {{0, 0, 0}, {0, 0, kHalfPi}};

    mo = ff.MeshObjects.Add<TSkeletonMeshObject>();
    mo->SetBonesPerVertex(2);
    mo->Vertices = {{-1, 0, 0}, {1, 0, 0}, {-1, 2, 0}, {1, 2, 0}};
    mo->Normals = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    mo->AddWeightedBone(0, 1);
    mo->AddWeightedBone(0, 1);
    mo->AddWeightedBones({{0, 0.5f}, {1, 0.5f}});
    mo->AddWeightedBones({{0, 0.5f}, {1, 0.5f}});
    sk.SetCurrentFrame(0);
    sk.PrepareGlobalMatrices();
    mo->PrepareBoneMatrixInvertedMeshes();
  }

  TGLFreeForm ff;
  TSkeletonMeshObject* mo = nullptr;
};

TEST_F(SkinnedStrip, RestPoseKeepsTheMesh) {
  ff.Skeleton.ApplyFrame(0);
  ExpectNear(mo->Vertices[3], {1, 2, 0});
  ExpectNear(mo->Normals[2], {1, 0, 0});
}

TEST_F(SkinnedStrip, BentPoseBlendsTheWeights) {
  ff.Skeleton.ApplyFrame(1);
  // Weight 1 on the unmoved lower bone.
  ExpectNear(mo->Vertices[0], {-1, 0, 0});
  // (-1, 2) relative to bone 1 is (-1, 1); turned: (-1, -1), plus (0, 1) -> (-1, 0).
  // Half of that plus half of the rest position (-1, 2): (-1, 1).
  ExpectNear(mo->Vertices[2], {-1, 1, 0});
  // (1, 2) -> relative (1, 1) -> turned (-1, 1) -> (-1, 2); blended with (1, 2): (0, 2).
  ExpectNear(mo->Vertices[3], {0, 2, 0});
  // Normal (1, 0, 0): half unturned, half turned to (0, 1, 0), renormalised.
  ExpectNear(mo->Normals[3], {0.70710678f, 0.70710678f, 0});

  // A vertex whose weights are all 0 keeps its rest position.
  mo->VerticesBonesWeights(1, 0).Weight = 0;
  ff.Skeleton.ApplyFrame(1);
  ExpectNear(mo->Vertices[1], {1, 0, 0});
}

TEST_F(SkinnedStrip, BlendOfTwoFramesIsHalfwayForThePositionsOfRigidPoints) {
  ff.Skeleton.ApplyBlendedFrames(0, 1, 0.5f);
  // Bone 1 turned by 45 degrees: (1, 2) relative (1, 1) turns to (0, 1.41421), so the
  // vertex is the average of (0, 2.41421) and (1, 2).
  ExpectNear(mo->Vertices[3], {0.5f, 2.2071068f, 0});
}

}  // namespace

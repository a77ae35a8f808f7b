#include "app/editing_guards.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

TEST(TestEnter, GrantsOnlyIndexesInsideTheListsAndMovesFaceCur) {
  struct Case {
    bool NeedMesh, NeedFace;
    int MeshIndex, MeshCount, FaceIndex, FaceCount;
    bool Expected;
    int FaceCurAfter;
  };
  const std::vector<Case> Cases = {
      {false, false, -1, 0, -1, 0, true, 7},  // nothing needed: true even with an empty model
      {true, false, 0, 1, -1, 0, true, 7},   {true, false, -1, 3, 0, 1, false, 7},
      {true, false, 3, 3, 0, 1, false, 7},   {true, true, 1, 3, 2, 3, true, 2},
      {true, true, 1, 3, 3, 3, false, 7},    {false, true, -1, 0, 0, 2, true, 0},
      {true, true, 5, 3, 1, 2, false, 7},  // the mesh test fails first: FaceCur untouched
  };
  for (const Case& C : Cases) {
    int32_t FaceCur = 7;
    EXPECT_EQ(TestEnterGuard(C.NeedMesh, C.NeedFace, C.MeshIndex, C.MeshCount, C.FaceIndex,
                             C.FaceCount, FaceCur),
              C.Expected);
    EXPECT_EQ(FaceCur, C.FaceCurAfter);
  }
}

TEST(MeshKind, ProxyAndOrdinaryMeshTestsNeedAValidCurrentMesh) {
  TMeshAs Meshes(2);
  Meshes[1].MeshType = mtProxy;
  struct Case {
    int32_t Cur;
    bool Proxy, Mesh;
  };
  for (const Case& C : std::vector<Case>{
           {-1, false, false}, {0, false, true}, {1, true, false}, {2, false, false}}) {
    EXPECT_EQ(isProxyMesh(Meshes, C.Cur), C.Proxy) << C.Cur;
    EXPECT_EQ(isMeshMesh(Meshes, C.Cur), C.Mesh) << C.Cur;
  }
  EXPECT_FALSE(isProxyMesh(TMeshAs{}, 0));
  EXPECT_FALSE(isMeshMesh(TMeshAs{}, -1));
}

TEST(EditScope, TagsAreKeptWithinTheThreeScopes) {
  EXPECT_EQ(EditScopeFromTag(0), esVisiblePoints);
  EXPECT_EQ(EditScopeFromTag(1), esVisibleMeshes);
  EXPECT_EQ(EditScopeFromTag(5), esAllMeshes);
  EXPECT_EQ(EditScopeFromTag(-3), esVisiblePoints);
}

TEST(TypedKeys, WordsRunOnTheirLastLetterAndEmptyTheBuffer) {
  TTypedKeys Keys;
  TTypedKeys::TWord Last = TTypedKeys::twNone;
  for (QChar C : QString("xsnorm")) Last = Keys.KeyPress(C);
  EXPECT_EQ(Last, TTypedKeys::twSnorm);
  EXPECT_TRUE(Keys.Text().isEmpty());
  EXPECT_EQ(Keys.KeyPress('o'), TTypedKeys::twNone);
  EXPECT_EQ(Keys.Text(), "o");
  // Upper case and the Russian layout count as the same keys.
  for (QChar C : QString::fromUtf8("HOCTR")) Last = Keys.KeyPress(C);
  EXPECT_EQ(Last, TTypedKeys::twHoctr);
  for (QChar C : QString::fromUtf8("ыдькфн")) Last = Keys.KeyPress(C);  // "slmray"
  EXPECT_EQ(Last, TTypedKeys::twSlmray);
  // Only the last nine keys count.
  for (QChar C : QString("abcdefghijkl")) Keys.KeyPress(C);
  EXPECT_EQ(Keys.Text(), "defghijkl");
}

TEST(PrimitiveScripts, NamesAreAppendedAfterTheBuiltInOnesKeepingTheSelection) {
  QStringList BuiltIn;
  for (int I = 0; I < BuiltInPrimitiveCount; ++I) BuiltIn << QString("Prim%1").arg(I);
  // Short list: nothing deleted; the index stays.
  auto R = MergePrimitiveScriptNames({"A", "B"}, 1, {"s1.pas"});
  EXPECT_EQ(R.Items, (QStringList{"A", "B", "s1.pas"}));
  EXPECT_EQ(R.ItemIndex, 1);
  // Old script names are replaced; the selected one stays selected by its text.
  auto Second = MergePrimitiveScriptNames(BuiltIn + QStringList{"old.pas", "keep.pas"}, 42,
                                          {"keep.pas", "new.pas"});
  EXPECT_EQ(Second.Items.size(), BuiltInPrimitiveCount + 2);
  EXPECT_EQ(Second.ItemIndex, BuiltInPrimitiveCount);
  // A vanished selection keeps its index, limited to the list.
  auto Third = MergePrimitiveScriptNames(BuiltIn + QStringList{"a", "b", "c"}, 43, {});
  EXPECT_EQ(Third.ItemIndex, BuiltInPrimitiveCount - 1);
}

TEST(PrimitiveScripts, FindsPasFilesInSubfoldersSorted) {
  QTemporaryDir Dir;
  ASSERT_TRUE(QDir(Dir.path()).mkpath("sub"));
  ASSERT_TRUE(QDir(Dir.path()).mkpath("Mid/deep"));
  for (const char* Name :
       {"z.pas", "sub/b.pas", "a.pas", "notes.txt", "B.pas", "Mid/deep/c.pas", "Mid/x.pas"}) {
    QFile File(Dir.filePath(Name));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  }
  // One order for the whole list, letter case aside: subfolders' files do not come first.
  EXPECT_EQ(PrimitiveScriptNames(Dir.path()),
            (QStringList{"a.pas", "B.pas", "Mid/deep/c.pas", "Mid/x.pas", "sub/b.pas", "z.pas"}));
  EXPECT_TRUE(PrimitiveScriptNames(Dir.filePath("missing")).isEmpty());
}

}  // namespace

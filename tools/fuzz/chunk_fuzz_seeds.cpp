// Writes the seed corpora of physics_chunk_fuzz, collider_chunk_fuzz, man1_chunk_fuzz,
// mmd1_chunk_fuzz and scenario_chunk_fuzz from the test fixtures: the physics body in both
// layouts, each collider list's body, the morph fixture's collections and vertex animations,
// and the scenario bodies.
// Usage: chunk_fuzz_seeds <physics> <collider> <MAN1> <MMD1> <scenario folder>

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/vxmfile/vxm_fixtures.h"
#include "vxmfile/morph_chunks.h"

namespace {

// Puts the count in front of the body, where the harness expects it: `first` alone, or followed by
// `extraFirst` as a second byte. Only a negative `extraFirst` leaves that byte out; a zero is
// still written.
void Save(const std::string& file, uint8_t first, const std::vector<uint8_t>& body,
          int extraFirst = -1) {
  TBinaryWriter w;
  w.WriteByte(first);
  if (extraFirst >= 0) w.WriteByte(static_cast<uint8_t>(extraFirst));
  w.WriteBytes(body);
  w.SaveToFile(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: chunk_fuzz_seeds <physics> <collider> <MAN1> <MMD1> <scenario folder>\n",
               stderr);
    return 2;
  }
  const std::string phs = argv[1], col = argv[2], man = argv[3], mmd = argv[4];
  // Makes all five folders, missing parents included, before the first seed is saved; a folder
  // that already exists is kept.
  for (int i = 1; i < 6; ++i) QDir().mkpath(QString::fromLocal8Bit(argv[i]));
  const TPhysicsDescription p = vxmfixtures::TestPhysics("A", "B");
  TBinaryWriter w;
  WritePhysicsChunk(w, "A\r\nB\r\n", p.Bodies, p.Joints);
  Save(phs + "/current", 0, w.Data());
  TBinaryWriter empty;
  // The smallest physics body: no names, bodies or joints.
  WritePhysicsChunk(empty, "", TBodyAList{}, TJointsAList{});
  Save(phs + "/empty", 0, empty.Data());
  int n = 0;
  for (const TSkelColliders& list : vxmfixtures::TestColliders()) {
    TBinaryWriter c;
    WriteCollidersChunk(c, list);
    // The collider harness takes its count from two bytes, low one first, so the high byte must be
    // written even when it is zero. 3 colliders give 03 00, and 300 would give 2C 01.
    const auto count = static_cast<uint16_t>(list.Colliders.size());
    Save(col + "/list" + std::to_string(n++), static_cast<uint8_t>(count & 0xff), c.Data(),
         count >> 8);
  }

  vxmfixtures::TVXMModel morph;
  vxmfixtures::AddMorph(morph);
  TBinaryWriter m;
  // The writer's result goes into the single byte before the body, so it is kept whole only up to
  // 255.
  const int32_t cols = WriteMorphCollectionsChunk(m, morph.MorphCols);
  Save(man + "/collections", static_cast<uint8_t>(cols), m.Data());
  TGLFreeForm holder;
  ModelToLightMapMeshes(morph.Meshes, holder, false);
  TMAinmNs anims;
  // Each entry keeps the mesh's index in morph.Meshes, and meshes without a vertex animation are
  // skipped without renumbering: if only meshes 0 and 2 had one, the entries would carry 0 and 2.
  for (size_t i = 0; i < morph.Meshes.size(); ++i) {
    const TMeshA& mesh = morph.Meshes[i];
    if (mesh.VertexAnim) anims.push_back({mesh.MorphName, mesh.MAnims, static_cast<int32_t>(i)});
  }
  TBinaryWriter v;
  const int32_t records = WriteVertexAnimsChunk(v, holder, anims);
  Save(mmd + "/animations", static_cast<uint8_t>(records), v.Data());

  const std::string scn = argv[5];
  const TSceneBs all = vxmfixtures::TestScenarios();
  // Seed k holds the first k scenarios with k as its leading byte, so count and body agree.
  // Starting at 1 leaves out the empty list and gives each scenario a turn as the last one.
  for (std::size_t k = 1; k <= all.size(); ++k) {
    const TSceneBs some(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k));
    Save(scn + "/scenarios" + std::to_string(k), static_cast<uint8_t>(k),
         vxmfixtures::ScenarioBytes(some));
  }
  return 0;
}

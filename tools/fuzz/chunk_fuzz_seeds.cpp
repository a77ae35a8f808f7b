// Writes the seed corpora of physics_chunk_fuzz, collider_chunk_fuzz and scenario_chunk_fuzz
// from the test fixtures: the physics body in both layouts, each collider list's body, and the
// scenario bodies.
// Usage: chunk_fuzz_seeds <physics folder> <collider folder> [<scenario folder>]

#include <QDir>
#include <cstdio>
#include <string>

#include "../../tests/vxmfile/vxm_fixtures.h"

namespace {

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
  if (argc != 3 && argc != 4) {
    std::fputs("usage: chunk_fuzz_seeds <physics folder> <collider folder> [<scenario folder>]\n",
               stderr);
    return 2;
  }
  const std::string phs = argv[1], col = argv[2];
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(QString::fromLocal8Bit(argv[2]));
  const TPhysicsDescription p = vxmfixtures::TestPhysics("A", "B");
  TBinaryWriter w;
  WritePhysicsChunk(w, "A\r\nB\r\n", p.Bodies, p.Joints);
  Save(phs + "/current", 0, w.Data());
  TBinaryWriter empty;
  WritePhysicsChunk(empty, "", TBodyAList{}, TJointsAList{});
  Save(phs + "/empty", 0, empty.Data());
  int n = 0;
  for (const TSkelColliders& list : vxmfixtures::TestColliders()) {
    TBinaryWriter c;
    WriteCollidersChunk(c, list);
    const auto count = static_cast<uint16_t>(list.Colliders.size());
    Save(col + "/list" + std::to_string(n++), static_cast<uint8_t>(count & 0xff), c.Data(),
         count >> 8);
  }
  if (argc == 4) {
    const std::string scn = argv[3];
    QDir().mkpath(QString::fromLocal8Bit(argv[3]));
    const TSceneBs all = vxmfixtures::TestScenarios();
    for (std::size_t n = 1; n <= all.size(); ++n) {
      const TSceneBs some(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
      Save(scn + "/scenarios" + std::to_string(n), static_cast<uint8_t>(n),
           vxmfixtures::ScenarioBytes(some));
    }
  }
  return 0;
}

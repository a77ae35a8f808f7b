/*
 * Writes and reads the SCN1 chunk: scenarios, their scenes, and each scene's entries, one main
 * entry plus parts. The data lies level by level: a type byte, a record per scenario, an entry
 * count per scene, a fixed record per entry, and last the strings. Writer and reader walk the
 * scenarios in this same order, so a change to one pass needs the matching change in the other.
 * The reader passes counts through CheckCount before it allocates for them, and hands over its
 * result only when the whole chunk was read.
 */
#include "vxmfile/scenario_chunk.h"

#include <limits>
#include <string>
#include <vector>

#include "common/core_routines.h"

namespace {

// Record sizes in bytes: a scenario has three 32-bit fields, an entry three lengths and the option
// bits. The old entry lacks the Extra length and is 4 bytes shorter. CheckCount relies on these,
// so they must change together with the reads.
constexpr int64_t kScenarioHeaderSize = 12;
constexpr int64_t kEntryRecordSize = 16;
constexpr int64_t kEntryRecordSizeOld = 12;

// The file holds sizes as signed 32-bit numbers and the reader refuses negative ones, so a larger
// size throws here instead of wrapping.
int32_t Checked32(size_t N, const char* What) {
  if (N > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EStreamError(std::string("SCN1. ") + What + " does not fit the file");
  return static_cast<int32_t>(N);
}

uint32_t OptionBits(const TSCColAnim& E) {
  return (E.StartSmooth ? ScnOptStartSmooth : 0u) | (E.BreakOnEnd ? ScnOptBreakOnEnd : 0u) |
         (E.SetPosition ? ScnOptPosition : 0u) | (E.Focus ? ScnOptFocus : 0u) |
         (E.PlayOnce ? ScnOptPlayOnce : 0u);
}

// Without HasPlayOnce the flag stays off whatever the bit says; the reader passes false for the
// old type and in strict mode.
void SetOptions(TSCColAnim& E, uint32_t Bits, bool HasPlayOnce) {
  E.StartSmooth = (Bits & ScnOptStartSmooth) != 0;
  E.BreakOnEnd = (Bits & ScnOptBreakOnEnd) != 0;
  E.SetPosition = (Bits & ScnOptPosition) != 0;
  E.Focus = (Bits & ScnOptFocus) != 0;
  E.PlayOnce = HasPlayOnce && (Bits & ScnOptPlayOnce) != 0;
}

// Main first, then Parts: lengths and strings are paired by this order alone, and the reader
// repeats it by hand.
template <class F>
void ForEachEntryOf(const TSceneBItem& Scene, F&& Visit) {
  Visit(Scene.Main);
  for (const TSCColAnim& Part : Scene.Parts) Visit(Part);
}

// One entry's three string lengths as read, before the names are.
struct TEntryLengths {
  int32_t Col = 0, Anim = 0, Extra = 0;
};

}  // namespace

// The scenario count is not part of the bytes written here. It is returned because the reader
// needs it back as its Count argument.
int32_t WriteScenariosChunk(TBinaryWriter& Stream, const TSceneBs& Scenarios) {
  const int32_t Count = Checked32(Scenarios.size(), "The scenario count");
  Stream.WriteByte(ScenarioChunkType);
  for (const TSceneB& S : Scenarios) {
    Stream.WriteInt32(Checked32(S.Name.size(), "A scenario name"));
    Stream.WriteInt32(Checked32(S.Scenes.size(), "A scene count"));
    // The reader skips this third field, but it has to be present to fill the 12-byte record.
    Stream.WriteInt32(0);
  }
  // The stored number includes Main: a scene with 2 parts is written as 3, and the reader sizes
  // Parts to 3 - 1 = 2.
  for (const TSceneB& S : Scenarios)
    for (const TSceneBItem& Scene : S.Scenes)
      Stream.WriteInt32(Checked32(Scene.Parts.size() + 1, "A part count"));
  for (const TSceneB& S : Scenarios) {
    for (const TSceneBItem& Scene : S.Scenes) {
      ForEachEntryOf(Scene, [&](const TSCColAnim& E) {
        Stream.WriteInt32(Checked32(E.ColName.size(), "A collection name"));
        Stream.WriteInt32(Checked32(E.AnimName.size(), "An animation name"));
        Stream.WriteInt32(Checked32(E.Extra.size(), "A scene text"));
        Stream.WriteUInt32(OptionBits(E));
      });
    }
  }
  for (const TSceneB& S : Scenarios) {
    Stream.WriteChars(S.Name);
    for (const TSceneBItem& Scene : S.Scenes) {
      ForEachEntryOf(Scene, [&](const TSCColAnim& E) {
        Stream.WriteChars(E.ColName);
        Stream.WriteChars(E.AnimName);
        Stream.WriteChars(E.Extra);
      });
    }
  }
  return Count;
}

// A refused type or a scene without entries gives a message and false in both modes. A stream
// error is rethrown in strict mode and otherwise becomes a message and false.
bool ReadScenariosChunk(TBinaryReader& Body, TSceneBs& Scenarios, int32_t Count,
                        TChunkMessages* Messages, const TScenarioReadRules& Rules) {
  // Everything is read into Read first, so that a failed chunk leaves nothing behind.
  try {
    const uint8_t Type = Body.ReadByte();
    if (Rules.Strict && (Type == 1 || Type == ScenarioChunkTypeOld)) {
      AddChunkMessage(Messages, "SCN1",
                      "Error Wrong scenario type: " + std::to_string(Type) + " Update the loader");
      return false;
    }
    if (!Rules.Strict && Type != ScenarioChunkType && Type != ScenarioChunkTypeOld) {
      AddChunkMessage(Messages, "SCN1",
                      "Error Wrong scenario type: " + std::to_string(Type) + " Update the program");
      return false;
    }
    // Never true in strict mode, because the old type was refused above.
    const bool Old = Type == ScenarioChunkTypeOld;

    Body.CheckCount(Count, kScenarioHeaderSize);
    TSceneBs Read(static_cast<size_t>(Count));
    std::vector<int32_t> NameLengths(static_cast<size_t>(Count));
    int64_t SceneTotal = 0;
    for (size_t s = 0; s < Read.size(); ++s) {
      NameLengths[s] = Body.ReadInt32();
      const int32_t Scenes = Body.ReadInt32();
      Body.ReadInt32();
      if (NameLengths[s] < 0 || Scenes < 0)
        throw EReadError("SCN1. A negative name length or scene count", Body.AbsolutePosition());
      // The running total is checked rather than the single count, since many plausible counts
      // could together claim more scenes than the data holds. 64 bits keep the sum from
      // overflowing.
      SceneTotal += Scenes;
      // Every scene takes at least its entry count's 4 bytes.
      Body.CheckCount(SceneTotal, 4);
      Read[s].Scenes.resize(static_cast<size_t>(Scenes));
    }

    int64_t EntryTotal = 0;
    const int64_t RecordSize = Old ? kEntryRecordSizeOld : kEntryRecordSize;
    for (TSceneB& S : Read) {
      for (TSceneBItem& Scene : S.Scenes) {
        const int32_t Entries = Body.ReadInt32();
        // Main is always stored, so a count below 1 is no valid scene, and Entries - 1 would
        // become a huge size in the resize below. The message gives the count without Main, so a
        // stored 0 shows as -1.
        if (Entries < 1) {
          if (Rules.Strict) Beep();
          AddChunkMessage(
              Messages, "SCN1",
              "Error 1 in scenario ! Scenes count: " + std::to_string(int64_t{Entries} - 1));
          return false;
        }
        EntryTotal += Entries;
        Body.CheckCount(EntryTotal, RecordSize);
        Scene.Parts.resize(static_cast<size_t>(Entries - 1));
      }
    }

    std::vector<TEntryLengths> Lengths;
    Lengths.reserve(static_cast<size_t>(EntryTotal));
    int64_t NameBytes = 0;
    for (int32_t L : NameLengths) NameBytes += L;
    for (TSceneB& S : Read) {
      for (TSceneBItem& Scene : S.Scenes) {
        const auto ReadRecord = [&](TSCColAnim& E) {
          TEntryLengths L;
          L.Col = Body.ReadInt32();
          L.Anim = Body.ReadInt32();
          // The old record has no such field; a length of 0 makes the later string read ask for
          // nothing.
          L.Extra = Old ? 0 : Body.ReadInt32();
          SetOptions(E, Body.ReadUInt32(), !Old && !Rules.Strict);
          if (L.Col < 0 || L.Anim < 0 || L.Extra < 0)
            throw EReadError("SCN1. A negative name length", Body.AbsolutePosition());
          NameBytes += int64_t{L.Col} + L.Anim + L.Extra;
          Lengths.push_back(L);
        };
        ReadRecord(Scene.Main);
        for (TSCColAnim& Part : Scene.Parts) ReadRecord(Part);
      }
    }

    // All string lengths are checked as one sum before the first string is read.
    Body.CheckCount(NameBytes, 1);
    size_t Next = 0;
    for (size_t s = 0; s < Read.size(); ++s) {
      Read[s].Name = Body.ReadChars(NameLengths[s]);
      for (TSceneBItem& Scene : Read[s].Scenes) {
        const auto ReadNames = [&](TSCColAnim& E) {
          // Next runs on across all scenes, so entries must be visited exactly as ReadRecord
          // pushed them, or names would be cut with another entry's lengths.
          const TEntryLengths& L = Lengths[Next++];
          E.ColName = Body.ReadChars(L.Col);
          E.AnimName = Body.ReadChars(L.Anim);
          E.Extra = Body.ReadChars(L.Extra);
        };
        ReadNames(Scene.Main);
        for (TSCColAnim& Part : Scene.Parts) ReadNames(Part);
      }
    }
    Scenarios = std::move(Read);
    return true;
  } catch (const EStreamError& E) {
    if (Rules.Strict) throw;
    AddChunkMessage(Messages, "SCN1", std::string("The scenarios were not read: ") + E.what());
    return false;
  }
}

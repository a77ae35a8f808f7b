/*
 * Saves a model, with its side data, as a signature and one container of tagged chunks, and loads
 * such a file back into an actor. Saving writes to a memory buffer and counts the top-level chunks
 * as it goes, since the container's count is filled in at the end. Loading walks the container in
 * file order and hands materials, skeleton, meshes and animations to one reader object that
 * remembers what came before. Chunk order therefore matters: the skeleton goes before its
 * colliders, meshes and animations. The thumbnail functions walk the same container but decode
 * just the picture.
 */
#include "vxmfile/vxm_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <limits>

#include "engine/actor.h"
#include "engine/base_mesh.h"
#include "engine/material_library.h"
#include "engine/message_text.h"
#include "engine/picture_files.h"
#include "meshedit/proxy_block.h"
#include "texture/light_schemes.h"
#include "vxmfile/collider_chunk.h"
#include "vxmfile/material_chunks.h"
#include "vxmfile/mesh_chunks.h"
#include "vxmfile/morph_chunks.h"
#include "vxmfile/physics_chunk.h"
#include "vxmfile/scenario_chunk.h"
#include "vxmfile/skeleton_chunks.h"

namespace {

// The smallest chunk: a header with an empty payload. Counts of sub-chunks are checked
// against it before anything is sized by them.
constexpr int64_t kMinChunkBytes = ChunkHeaderSize;

// A picture's header may claim any size: decode only what its stored bytes can plausibly
// hold (JPEG rarely compresses photographs beyond 1:100), with room for small pictures.
bool PictureSizeFits(const QSize& size, int64_t storedBytes) {
  // The decoded size is taken as 4 bytes a pixel and may reach 16 MiB or 256 times the stored
  // bytes, whichever is more. For 100,000 stored bytes the limit is 25,600,000: a 3000 x 2000
  // picture needs 24,000,000 and passes, a 4000 x 3000 one needs 48,000,000 and is refused. The
  // side limit comes first, and the 64-bit product cannot overflow under it.
  constexpr int64_t kMaxSide = 16384;
  constexpr int64_t kFreeBytes = int64_t{16} << 20;
  const int64_t w = size.width(), h = size.height();
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  return w * h * 4 <= std::max(kFreeBytes, storedBytes * 256);
}

// About the size of the file the holder gives, so that the writer's buffer grows once.
int64_t EstimatedFileBytes(const TGLBaseMesh& holder) {
  // 1,000 vertices with as many normals and texture coordinates, no light map and 2,000 triangles
  // give 65,536 + 36,000 + 104,000 = 205,536 bytes. Embedded textures and the picture are not
  // counted, so the result is just a size to reserve, never a limit.
  int64_t bytes = int64_t{1} << 16;
  for (int32_t i = 0; i < holder.MeshObjects.Count(); ++i) {
    const TMeshObject& m = *holder.MeshObjects[i];
    bytes += 12 * (int64_t{m.Vertices.Count()} + m.Normals.Count() + m.TexCoords.Count() +
                   m.LightMapTexCoords.Count());
    // Four indices of up to 4 bytes per corner, and the smoothing bits.
    bytes += int64_t{m.TriangleCount()} * (3 * 16 + 4);
    // Skinned meshes add 8 bytes for each bone slot of a vertex: 1,000 weighted vertices with 4
    // bones each add 32,000.
    if (const auto* s = dynamic_cast<const TSkeletonMeshObject*>(&m)) {
      bytes += int64_t{s->VerticeBoneWeightCount()} * s->BonesPerVertex() * 8;
    }
  }
  return bytes;
}

// Every tag the loader reads at the top level; others are skipped with a warning.
constexpr std::array<std::string_view, 15> kTopLevelTags = {"INF1", "PHS1", "MAL1", "TXTL", "SHDL",
                                                            "SKL1", "CLL1", "MSL1", "PXL1", "MAN1",
                                                            "MMD1", "SCN1", "ANS1", "LGS1", "IMG1"};

bool IsVXMTopLevelTag(const TChunkHeader& h) {
  const std::string_view tag(h.Tag.data(), h.Tag.size());
  return std::find(kTopLevelTags.begin(), kTopLevelTags.end(), tag) != kTopLevelTags.end();
}

// A chunk the loader passed over: the data it holds is missing from the model.
void SkippedChunkMessage(TChunkMessages* messages, const TChunkHeader& h, const std::string& why) {
  AddChunkMessage(
      messages, h.TagText(),
      "Chunk " + why + " skipped: its " + std::to_string(h.Size) + " bytes were not read");
}

// Reads the container header (its tag is not compared) and returns its payload. A negative
// size or count comes from no writer: the file is damaged and refused, since reading nothing
// would pass an empty model off as the file's content. A file cut short is refused too.
TChunk ReadContainer(TBinaryReader& stream) {
  // Taken before the header is read, so that the error below points to the start of the container
  // and not past it.
  const int64_t at = stream.AbsolutePosition();
  TChunk c;
  try {
    c = NextChunk(stream);
  } catch (const EStreamError& e) {
    throw EStreamError(std::string("The file is damaged or cut short: ") + e.what());
  }
  // A count of zero passes: the walk then reads no chunk, and bytes left in the container are
  // reported by LoadFromStream.
  if (c.Header.Count < 0) {
    throw EReadError("The file is damaged: chunk " + c.Header.TagText() +
                         " has a negative chunk count (" + std::to_string(c.Header.Count) + ")",
                     at);
  }
  return c;
}

bool SameSignature(std::string_view s) {
  return s.size() == VXMSignature.size() && SameTextAscii(s, VXMSignature);
}

// A morph chunk that cannot be read is left out with its message; the rest of the file loads.
// The reader leaves its output as it was when it fails.
template <class F>
void ReadMorphChunk(const TChunkHeader& h, TBinaryReader& body, TChunkMessages* messages,
                    F&& read) {
  // Stream errors alone are turned into a message. Any other exception, such as a failed
  // allocation, goes on to the load's outer handler and ends the load.
  try {
    read(body);
  } catch (const EStreamError& e) {
    SkippedChunkMessage(messages, h, std::string("of damaged data (") + e.what() + ")");
  }
}

void WriteProxyLists(TBinaryWriter& w, const TProxyListAs& lists) {
  const int64_t start = BeginChunk(w, "PXL1", static_cast<int32_t>(lists.size()));
  for (const TProxyListA& list : lists) {
    // The count field of a PXI2 chunk carries the index of the mesh the list belongs to, not a
    // number of items. ReadProxyLists takes it back from there.
    const int64_t sub = BeginChunk(w, "PXI2", list.MeshIndex);
    std::string error;
    // A block that cannot be written ends the whole save: the exception is caught in SaveToStream,
    // which returns false with this text.
    if (!WriteProxyBlock(w, list, ProxyBlockLayoutPXI2, &error)) throw EStreamError(error);
    EndChunk(w, sub);
  }
  EndChunk(w, start);
}

void ReadProxyLists(TBinaryReader& body, int32_t count, TProxyListAs& lists,
                    TChunkMessages* messages) {
  // The count comes from the file, so it is checked against the bytes left before the list is
  // sized by it. The lists read here replace those the caller had.
  body.CheckCount(count, kMinChunkBytes);
  lists.assign(static_cast<std::size_t>(count), TProxyListA{});
  for (TProxyListA& list : lists) {
    // An entry with an unexpected tag keeps the index -1 and an empty list. It still takes its
    // place, so the later lists keep their positions in the file.
    list.MeshIndex = -1;
    const TChunk sub = NextChunk(body);
    const bool old = sub.Header.HasTag("PXI1");
    if (!old && !sub.Header.HasTag("PXI2")) continue;
    list.MeshIndex = sub.Header.Count;
    TBinaryReader block = sub.Body;
    std::string error;
    // A refused block gives a message and the loop goes on: NextChunk has already moved body past
    // this entry, so the next header is found however much of the block was read.
    if (!ReadProxyBlock(block, list, old ? ProxyBlockLayoutPXI1 : ProxyBlockLayoutPXI2, &error)) {
      AddChunkMessage(messages, sub.Header.TagText(), error);
    }
  }
}

void WriteLightSchemeList(TBinaryWriter& w, const TLightOptAss& schemes) {
  const int64_t start = BeginChunk(w, "LGS1", static_cast<int32_t>(schemes.size()));
  for (const TLightOptAs& s : schemes) {
    // A refused scheme ends the save. Its name goes through PrintableBytes because it becomes part
    // of a message.
    if (!WriteLightScheme(w, s))
      throw EStreamError("Light scheme \"" + PrintableBytes(s.Name) + "\" too long");
  }
  EndChunk(w, start);
}

// False when a record is refused, which ends the load.
bool ReadLightSchemeList(TBinaryReader& body, int32_t count, TLightOptAss& schemes,
                         std::string& error) {
  body.CheckCount(count, kMinChunkBytes);
  schemes.resize(static_cast<std::size_t>(count));
  for (TLightOptAs& s : schemes) {
    if (!ReadLightScheme(body, s, &error)) return false;
  }
  return true;
}

// The chunks of the engine holder: materials, textures, shaders, skeleton, meshes and
// animations, in the order the writer puts them.
class TVXMEngineChunkWriter {
 public:
  TVXMEngineChunkWriter(TBinaryWriter& w, const TGLBaseMesh& holder, const TVXMSaveOptions& options,
                        const std::function<std::string(const std::string&)>& fileNameNeeded,
                        TChunkMessages* messages)
      : W(w),
        Holder(holder),
        Actor(dynamic_cast<const TGLActor*>(&holder)),
        Options(options),
        FileNameNeeded(fileNameNeeded),
        Messages(messages) {}

  // True just for an actor with at least one bone. WriteSkeleton and WriteAnimations use Actor
  // without a null check, so they may be called only when this is true.
  bool WritesSkeleton() const { return Actor && Actor->Skeleton.BoneCount() > 0; }

  void WriteMaterials(int32_t& counter) {
    const TGLMaterialLibrary* lib = Holder.MaterialLibrary;
    // A holder without a library still gets its MAL1 chunk, written from this empty one.
    TGLMaterialLibrary empty;
    const TGLMaterialLibrary& library = lib ? *lib : empty;
    const int64_t mal = BeginChunk(W, "MAL1", 1);
    // The number of materials is known only once they are written, so the chunk begins with -1 and
    // EndChunk is given the real count.
    const int64_t mat = BeginChunk(W, "MAT1", -1);
    // This call must come before the texture and shader parts: it is handed SaveList, which both
    // then use to tell what belongs in the file.
    const int32_t n =
        WriteMaterialsChunk(W, library, Holder.MeshObjects, FileNameNeeded, MaterialChunkVersion,
                            Options.SaveUnusedMaterials, SaveList);
    EndChunk(W, mat, n);
    EndChunk(W, mal);
    // Counts top-level chunks alone. MAT1 lies inside MAL1 and adds nothing; a wrong total would
    // make the loader stop early or look for chunks that are not there.
    ++counter;

    if (Options.SaveTextures && CountTexturesToEmbed(library, SaveList) > 0) {
      const int64_t txtl = BeginChunk(W, "TXTL", 1);
      const int64_t txtr = BeginChunk(W, "TXTR", -1);
      // The argument is evaluated before EndChunk runs, so the textures are written first and the
      // chunk is then closed with their count.
      EndChunk(W, txtr, WriteTexturesChunk(W, library, 0, SaveList));
      EndChunk(W, txtl);
      ++counter;
    }
    if (CountShadersToWrite(library, SaveList) > 0) {
      const int64_t shdl = BeginChunk(W, "SHDL", 1);
      const int64_t shdr = BeginChunk(W, "SHDR", -1);
      EndChunk(W, shdr, WriteShadersChunk(W, library, 0, SaveList));
      EndChunk(W, shdl);
      ++counter;
    }
  }

  void WriteSkeleton(int32_t& counter) {
    ++counter;
    WriteChunk(W, "SKL1", Actor->Skeleton.BoneCount(),
               [&](TBinaryWriter& w) { WriteSkeletonChunk(w, *Actor); });
  }

  void WriteMeshes(const TVXMGroupsExss& groups, TNormalsMhsA& smoothing, int32_t& counter) {
    ++counter;
    const int32_t meshCount = Holder.MeshObjects.Count();
    // Without a skeleton the value is 1; with 30 bones it is 31.
    const int32_t boneCountPlus1 = WritesSkeleton() ? Actor->Skeleton.BoneCount() + 1 : 1;
    const int64_t msl = BeginChunk(W, "MSL1", meshCount);
    for (int32_t i = 0; i < meshCount; ++i) {
      const TMeshObject& mesh = *Holder.MeshObjects[i];
      const int32_t groupCount = mesh.FaceGroups.Count();
      const int64_t msh = BeginChunk(W, "MSH1", groupCount);
      // The caller's smoothing list is grown here to one entry per mesh and one element per face
      // group, so that the chunk writer gets a list that matches the mesh. This is why saving
      // takes its data as non-const.
      if (smoothing.size() < static_cast<std::size_t>(i) + 1) smoothing.resize(i + 1);
      TNormalsMhA& bits = smoothing[static_cast<std::size_t>(i)];
      if (bits.size() != static_cast<std::size_t>(groupCount)) bits.resize(groupCount);
      TVXMGroupsExs generated;
      // Meshes beyond the end of the group list get made-up names, all visible: a mesh with two
      // face groups gets "Group0" and "Group1". The caller's list is not extended with them.
      if (static_cast<std::size_t>(i) >= groups.size()) {
        for (int32_t k = 0; k < groupCount; ++k)
          generated.push_back({"Group" + std::to_string(k), 1});
      }
      const TVXMGroupsExs& names = static_cast<std::size_t>(i) < groups.size()
                                       ? groups[static_cast<std::size_t>(i)]
                                       : generated;
      WriteMeshesChunk(W, mesh, names, bits, Options.SaveNormals, Options.SkeletonOn,
                       boneCountPlus1, Options.SaveSmoothGroups, Messages);
      EndChunk(W, msh);
    }
    EndChunk(W, msl);
  }

  void WriteAnimations(const TVXMAnimExDatas1& extras, int32_t& counter) {
    const int32_t count = Actor->Animations.Count();
    const int64_t ans = BeginChunk(W, "ANS1", count);
    for (int32_t i = 0; i < count; ++i) {
      const TVXMAnimExData1 extra = AnimExDataAt(extras, static_cast<std::size_t>(i));
      // The chunk's count field holds the animation's number of frames, which the reader needs to
      // take the body apart.
      WriteChunk(W, "ANM1", SkelAnimFrameCount(*Actor, i), [&](TBinaryWriter& w) {
        WriteSkelAnimsChunk(w, *Actor, i, extra.Interval, extra.Mode);
      });
    }
    EndChunk(W, ans);
    ++counter;
  }

 private:
  TBinaryWriter& W;
  const TGLBaseMesh& Holder;
  const TGLActor* Actor;
  const TVXMSaveOptions& Options;
  const std::function<std::string(const std::string&)>& FileNameNeeded;
  TChunkMessages* Messages;
  TMaterialSaveRecAs SaveList;
};

// Reads the chunks of the engine holder, in whatever order the file has them, keeping the
// state that shapes later chunks: meshes read (a later skeleton is skipped), skeleton loaded
// (animations are read only after it) and its bone count.
class TVXMEngineChunkReader {
 public:
  TVXMEngineChunkReader(TGLActor& target, TVXMFileData& data, TChunkMessages* messages)
      : Target(target), Data(data), Messages(messages), FirstNewMesh(target.MeshObjects.Count()) {}

  // Chunks of other tags are left unread (skipped by their size).
  void ReadChunk(const TChunkHeader& h, TBinaryReader& body) {
    if (h.HasTag("SKL1")) {
      // Meshes are read according to whether a skeleton is loaded and how many bones it has, so
      // one that comes after them is too late and is passed over with a message.
      if (MeshesRead) return SkippedChunkMessage(Messages, h, "after the meshes");
      // Kept for the meshes and animations that follow, whose readers are given this count.
      BoneCount = h.Count;
      ReadSkeletonChunk(body, Target, h.Count, Messages);
      Data.SkeletonLoaded = true;
    } else if (h.HasTag("ANS1")) {
      if (!Data.SkeletonLoaded)
        return SkippedChunkMessage(Messages, h, "without a skeleton before it");
      body.CheckCount(h.Count, kMinChunkBytes);
      // The extras are replaced by one default entry per animation before the loop fills them, so
      // the entry at position i belongs to the file's animation i.
      Data.AnimExtras.assign(static_cast<std::size_t>(h.Count), TVXMAnimExData1{});
      for (TVXMAnimExData1& extra : Data.AnimExtras) {
        TChunk anm = NextChunk(body);
        // The index passed is the number of animations the target has now, one past the last. With
        // two already present, the first one read gets index 2.
        ReadSkelAnimsChunk(anm.Body, Target, Target.Animations.Count(), anm.Header.Count, BoneCount,
                           extra, Messages);
      }
    } else if (h.HasTag("MAL1")) {
      TChunk mat = NextChunk(body);
      ReadMaterialsChunk(mat.Body, Library(), Messages);
    } else if (h.HasTag("SHDL")) {
      const TChunkHeader sub = ReadChunkHeader(body);
      TryReadChunkBody(
          body, sub,
          [&](TBinaryReader& r) {
            return ReadShadersChunk(r, Library(), sub.Count, Data.BumpShaders, Messages);
          },
          Messages);
    } else if (h.HasTag("TXTL")) {
      const TChunkHeader sub = ReadChunkHeader(body);
      TryReadChunkBody(
          body, sub,
          [&](TBinaryReader& r) { return ReadTexturesChunk(r, Library(), sub.Count, Messages); },
          Messages);
    } else if (h.HasTag("MSL1")) {
      // Set before the first mesh is read, so that a skeleton further on is refused even if the
      // mesh list is empty.
      MeshesRead = true;
      Data.Groups.clear();
      Data.Smoothing.clear();
      body.CheckCount(h.Count, kMinChunkBytes);
      for (int32_t i = 0; i < h.Count; ++i) {
        TChunk msh = NextChunk(body);
        TVXMGroupsExs groups;
        TNormalsMhA bits;
        // Groups and smoothing are stored together and just for meshes that were accepted, which
        // keeps the two lists the same length. A refused mesh adds to neither, and the walk goes
        // on with the next one.
        if (ReadMeshesChunk(msh.Body, Target.MeshObjects, groups, Data.SkeletonLoaded, bits,
                            Data.SkeletonLoaded ? BoneCount : 0, Messages)) {
          Data.Groups.push_back(std::move(groups));
          Data.Smoothing.push_back(std::move(bits));
        }
      }
    }
  }

  // Bind the skinned meshes read by this load to the skeleton's rest pose.
  void Finish() {
    // Must run after the chunk walk, when both skeleton and meshes are in place. Without a
    // skeleton from this load there is nothing to bind to.
    if (!Data.SkeletonLoaded) return;
    // The global bone matrices come first, as the inverted bone matrices of the meshes are built
    // from them.
    Target.Skeleton.PrepareGlobalMatrices();
    for (int32_t i = FirstNewMesh; i < Target.MeshObjects.Count(); ++i) {
      if (auto* skinned = dynamic_cast<TSkeletonMeshObject*>(Target.MeshObjects[i])) {
        skinned->PrepareBoneMatrixInvertedMeshes();
      }
    }
  }

 private:
  // The library is asked for by the chunks that need it, so a file without materials, textures or
  // shaders can load into a target that has none.
  TGLMaterialLibrary& Library() {
    if (!Target.MaterialLibrary) throw EStreamError("The target has no material library");
    return *Target.MaterialLibrary;
  }

  TGLActor& Target;
  TVXMFileData& Data;
  TChunkMessages* Messages;
  // The number of meshes the target had before this load. Those below it were there already and
  // are left alone by Finish.
  const int32_t FirstNewMesh;
  bool MeshesRead = false;
  int32_t BoneCount = 0;
};

}  // namespace

// ---- Screenshot ----

void WriteScreenshotChunk(TBinaryWriter& Stream, const QImage& Picture) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // The picture is encoded before the chunk begins because the length of the JPEG data goes in
  // front of it. RGB888 has no alpha channel, so transparency is not kept.
  if (!Picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG")) {
    throw EStreamError("IMG1. The picture cannot be stored as JPEG");
  }
  const int64_t start = BeginChunk(Stream, "IMG1", 1);
  // The payload is three integers (type 0, length of the extension, length of the data), then the
  // extension and the data. A JPEG of 20,000 bytes makes a payload of 12 + 4 + 20,000 = 20,016
  // bytes.
  Stream.WriteInt32(0);
  Stream.WriteInt32(4);
  Stream.WriteInt32(static_cast<int32_t>(jpeg.size()));
  Stream.WriteChars(".jpg");
  Stream.WriteBuffer(jpeg.constData(), jpeg.size());
  EndChunk(Stream, start);
}

bool ReadScreenshotChunk(TBinaryReader& Body, QImage& Picture, int32_t Count,
                         TChunkMessages* Messages) {
  // Cleared first, so that any refusal below, by false or by an exception, leaves a null picture
  // and not the one from before.
  Picture = QImage();
  if (Count != 1) {
    AddChunkMessage(Messages, "IMG1", "Error Screenshot number. 1 <> " + std::to_string(Count));
    return false;
  }
  const int32_t type = Body.ReadInt32();
  if (type != 0) {
    AddChunkMessage(Messages, "IMG1", "Error Screenshot type. " + std::to_string(type));
    return false;
  }
  const int32_t extLength = Body.ReadInt32();
  const int32_t dataLength = Body.ReadInt32();
  Body.CheckCount(extLength, 1);
  const std::string ext = Body.ReadChars(extLength);
  const bool bmp = SameTextAscii(ext, ".bmp");
  if (!bmp && !SameTextAscii(ext, ".jpg")) {
    AddChunkMessage(Messages, "IMG1", "Error Screenshot type is " + PrintableBytes(ext));
    return false;
  }
  // This check must stay ahead of the next line: first() needs a length no greater than what is
  // left, and a negative length would become a huge one in the cast.
  Body.CheckCount(dataLength, 1);
  const auto data = Body.Rest().first(static_cast<std::size_t>(dataLength));
  Body.Skip(dataLength);
  // fromRawData does not copy, so the bytes under Body must stay in place until the picture is
  // decoded.
  QByteArray encoded = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, bmp ? "BMP" : "JPG");
  // The size comes from the picture's header without decoding the pixels, so an oversized claim is
  // refused before memory is taken for it.
  const QSize size = reader.size();
  if (!size.isValid() || !PictureSizeFits(size, dataLength)) {
    AddChunkMessage(Messages, "IMG1",
                    "Error Screenshot size " + std::to_string(size.width()) + " x " +
                        std::to_string(size.height()) + " does not fit its " +
                        std::to_string(dataLength) + " bytes");
    return false;
  }
  QImage image = ReadClearedImage(reader);
  if (image.isNull()) {
    AddChunkMessage(Messages, "IMG1", "Error Screenshot picture cannot be decoded");
    return false;
  }
  Picture = std::move(image);
  return true;
}

// ---- Save ----

bool TVXMSave2::SaveToStream(TBinaryWriter& Stream, const TGLBaseMesh* Holder, TVXMFileData& Data,
                             const TVXMSaveOptions& Options) {
  // Both are reset at the start, so after the call they tell about this save alone.
  Messages.clear();
  ErrorText.clear();
  if (!Holder) {
    ErrorText = "Nothing to save: no mesh holder";
    return false;
  }
  try {
    Stream.Reserve(Stream.Size() + EstimatedFileBytes(*Holder));
    Stream.WriteChars(VXMSignature);
    // The count given here is provisional; EndChunk puts the final counter in its place. A plain
    // mesh without side data ends with 2, for MAL1 and MSL1.
    const int64_t container = BeginChunk(Stream, "VXM1", 2);
    int32_t counter = 0;

    if (!Data.Info.empty()) {
      // Chunk sizes are 32-bit, so the length is checked before the cast below could turn it into
      // a wrong number.
      if (Data.Info.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throw EStreamError("INF1. The info text is too long");
      }
      // The size is known beforehand, so the header is written directly. The count field holds the
      // version 1, the one the loader accepts.
      WriteChunkHeader(Stream, "INF1", static_cast<int32_t>(Data.Info.size()), 1);
      Stream.WriteChars(Data.Info);
      ++counter;
    }
    if (!Data.Physics.Empty()) {
      // The count field holds the layout of the chunk, by which the loader chooses how to read it,
      // and not the number of bodies.
      const int64_t start = BeginChunk(Stream, "PHS1", PhysicsLayoutCurrent);
      WritePhysicsChunk(Stream, Data.Physics.MeshNames, Data.Physics.Bodies, Data.Physics.Joints);
      EndChunk(Stream, start);
      ++counter;
    }

    TVXMEngineChunkWriter engine(Stream, *Holder, Options, OnMaterialFileNameNeeded, &Messages);
    engine.WriteMaterials(counter);
    const bool skeleton = engine.WritesSkeleton();
    if (skeleton) {
      engine.WriteSkeleton(counter);
      // Colliders are written only with a skeleton and right after it, because the loader skips
      // them when no skeleton came before.
      if (!Data.Colliders.empty()) {
        WriteCollidersListChunk(Stream, Data.Colliders);
        ++counter;
      }
    }
    engine.WriteMeshes(Data.Groups, Data.Smoothing, counter);

    if (!Data.Proxies.empty()) {
      WriteProxyLists(Stream, Data.Proxies);
      ++counter;
    }
    if (!Data.MorphCols.empty()) {
      const int64_t start = BeginChunk(Stream, "MAN1");
      EndChunk(Stream, start, WriteMorphCollectionsChunk(Stream, Data.MorphCols));
      ++counter;
    }
    // Entries without animations do not count: if every one is empty, no chunk is written.
    if (std::any_of(Data.VertexAnims.begin(), Data.VertexAnims.end(),
                    [](const TMAnimN& e) { return !e.Anims.empty(); })) {
      const int64_t start = BeginChunk(Stream, "MMD1");
      EndChunk(Stream, start, WriteVertexAnimsChunk(Stream, *Holder, Data.VertexAnims));
      ++counter;
    }
    if (!Data.Scenarios.empty()) {
      // The lambda returns the number of scenarios written, which takes the place of the -1.
      WriteChunk(Stream, "SCN1", -1,
                 [&](TBinaryWriter& w) { return WriteScenariosChunk(w, Data.Scenarios); });
      ++counter;
    }
    if (skeleton) engine.WriteAnimations(Data.AnimExtras, counter);
    if (!Data.Schemes.empty()) {
      WriteLightSchemeList(Stream, Data.Schemes);
      ++counter;
    }
    if (!Data.Picture.isNull()) {
      WriteScreenshotChunk(Stream, Data.Picture);
      ++counter;
    }
    EndChunk(Stream, container, counter);
    return true;
  } catch (const std::exception& e) {
    // The writer keeps what was written up to the failure, so its content must not be used when
    // false is returned.
    ErrorText = ExceptionText(e);
    return false;
  }
}

bool TVXMSave2::SaveToFile(const std::string& FileName, const TGLBaseMesh* Holder,
                           TVXMFileData& Data, const TVXMSaveOptions& Options) {
  TBinaryWriter w;
  // The whole file is built in memory first, so a failed save never gets as far as touching the
  // disk.
  if (!SaveToStream(w, Holder, Data, Options)) return false;
  try {
    w.SaveToFile(FileName);
    return true;
  } catch (const EStreamError& e) {
    ErrorText = e.what();
    return false;
  }
}

// ---- Load ----

bool TVXMSave2::LoadFromStream(TBinaryReader& Stream, TGLActor* Target, TVXMFileData& Data,
                               bool Add) {
  Messages.clear();
  ErrorText.clear();
  // Reset before any check, so that they show what this load brought even when it fails early. A
  // failed load does not undo what earlier chunks have already put into Target and Data.
  Data.SkeletonLoaded = false;
  Data.PhysicsLoaded = false;
  if (!Target) {
    ErrorText = "No target to load into";
    return false;
  }
  // This read stands outside the try block, so the length is checked first to keep a very short
  // stream from throwing out of the function.
  if (Stream.Remaining() < static_cast<int64_t>(VXMSignature.size()) ||
      !SameSignature(Stream.ReadChars(static_cast<int64_t>(VXMSignature.size())))) {
    ErrorText = "Not a Vexmo3D file: the signature \"Vexmo3D1\" is missing";
    return false;
  }
  try {
    const TChunk container = ReadContainer(Stream);
    TBinaryReader chunks = container.Body;
    TVXMEngineChunkReader engine(*Target, Data, &Messages);
    // The mesh count before the walk, which tells the vertex animation reader where the meshes of
    // this file begin: 3 if the target held three.
    const int32_t FirstNewMesh = Target->MeshObjects.Count();
    // Vertex animations take their frames from the collections and their vertex counts from
    // the meshes, so they are read once all chunks were seen.
    std::vector<TChunk> VertexAnimChunks;
    const auto Skipped = [this](const TChunkHeader& h, const std::string& why) {
      SkippedChunkMessage(&Messages, h, why);
    };
    int32_t i = 0;
    // The walk ends at the stated count or at the end of the container, whichever comes first. The
    // index lives outside the loop because the message after it needs the number of chunks walked.
    for (; i < container.Header.Count && !chunks.Eof(); ++i) {
      const TChunkHeader h = ReadChunkHeader(chunks);
      // The body is a reader of its own and the walk already stands at the next header, so a chunk
      // may be left half read or skipped with continue.
      TBinaryReader body = ChunkBody(chunks, h);
      if (!IsVXMTopLevelTag(h)) {
        Skipped(h, "of an unknown or damaged tag");
        continue;
      }
      try {
        if (h.HasTag("LGS1")) {
          std::string error;
          if (!ReadLightSchemeList(body, h.Count, Data.Schemes, error)) {
            ErrorText = "LGS1. " + error;
            // Ends the load at once: the later chunks, Finish and the vertex animations are not
            // reached.
            return false;
          }
        } else if (h.HasTag("PHS1")) {
          // The count field is the layout number here, and it must be known before any byte of the
          // body can be interpreted.
          if (h.Count != PhysicsLayoutOld && h.Count != PhysicsLayoutCurrent) {
            Skipped(h, "of an unknown layout " + std::to_string(h.Count));
            continue;
          }
          // Read whole before the description changes, so a damaged chunk changes nothing.
          TPhysicsDescription Read;
          if (!ReadPhysicsChunk(body, Read.Bodies, Read.Joints, h.Count, false)) {
            Skipped(h, "of an unknown version");
            continue;
          }
          // Bodies and joints are replaced; MeshNames is not touched.
          Data.Physics.Bodies = std::move(Read.Bodies);
          Data.Physics.Joints = std::move(Read.Joints);
          Data.PhysicsLoaded = true;
        } else if (h.HasTag("CLL1")) {
          if (!Data.SkeletonLoaded) {
            Skipped(h, "without a skeleton before it");
            continue;
          }
          TSkelCollidersList Lists = ReadCollidersListChunk(body, h.Count);
          // The bone names are filled in from the skeleton just loaded, which is why the chunk is
          // refused without one. The new colliders are then added behind those already there.
          SetColliderBoneNames(Lists, Target->Skeleton);
          Data.Colliders.insert(Data.Colliders.end(), std::make_move_iterator(Lists.begin()),
                                std::make_move_iterator(Lists.end()));
        } else if (h.HasTag("SCN1")) {
          // A damaged chunk leaves the scenarios as they were, with its message.
          ReadScenariosChunk(body, Data.Scenarios, h.Count, &Messages);
        } else if (h.HasTag("MAN1")) {
          ReadMorphChunk(h, body, &Messages, [&](TBinaryReader& r) {
            return ReadMorphCollectionsChunk(r, Data.MorphCols, h.Count, &Messages);
          });
        } else if (h.HasTag("MMD1")) {
          // Put aside with a copy of its reader, still at the start of the body, and read after
          // the walk.
          VertexAnimChunks.push_back({h, body});
        } else if (h.HasTag("INF1")) {
          if (h.Count == 1) {
            Data.Info = std::string(body.Text());
          } else {
            Skipped(h, "of an unknown version " + std::to_string(h.Count));
          }
        } else if (h.HasTag("PXL1")) {
          ReadProxyLists(body, h.Count, Data.Proxies, &Messages);
        } else if (h.HasTag("IMG1")) {
          // When adding to a model, its present picture is kept.
          if (Add) continue;
          // A damaged picture does not end the load, unlike a stream error in most other chunks:
          // it leaves a null picture and a message.
          try {
            ReadScreenshotChunk(body, Data.Picture, h.Count, &Messages);
          } catch (const EStreamError& e) {
            Data.Picture = QImage();
            AddChunkMessage(&Messages, "IMG1", e.what());
          }
        } else {
          engine.ReadChunk(h, body);
        }
      } catch (const EStreamError& e) {
        // The reason alone does not tell which of the model's data is damaged.
        throw EStreamError("The file is damaged: chunk " + h.TagText() + ". " + e.what());
      }
    }
    // If the file counts 5 chunks and holds 7, the walk stops after the fifth and the bytes of the
    // last two are reported here, without failing the load.
    if (!chunks.Eof()) {
      AddChunkMessage(&Messages, "VXM1",
                      std::to_string(chunks.Remaining()) + " bytes after the " + std::to_string(i) +
                          " chunks that the file counts were skipped");
    }
    engine.Finish();
    for (TChunk& c : VertexAnimChunks)
      ReadMorphChunk(c.Header, c.Body, &Messages, [&](TBinaryReader& r) {
        return ReadVertexAnimsChunk(r, *Target, FirstNewMesh, Data.VertexAnims, Data.MorphCols,
                                    c.Header.Count, &Messages);
      });
    return true;
  } catch (const std::exception& e) {
    ErrorText = ExceptionText(e);
    return false;
  }
}

bool TVXMSave2::LoadFromFile(const std::string& FileName, TGLActor* Target, TVXMFileData& Data,
                             bool Add) {
  TLargeBuffer bytes;
  try {
    bytes = ReadFileBuffer(FileName);
  } catch (const EStreamError& e) {
    // LoadFromStream, which normally clears the messages, is not reached here. Data and Target
    // stay unchanged.
    Messages.clear();
    ErrorText = e.what();
    return false;
  }
  // The reader works on the buffer in bytes, which must therefore outlive the load.
  TBinaryReader r(bytes);
  return LoadFromStream(r, Target, Data, Add);
}

// ---- Thumbnail ----

QImage ReadVXMThumbnailFromStream(TBinaryReader& Stream) {
  try {
    if (Stream.Remaining() < static_cast<int64_t>(VXMSignature.size()) ||
        !SameSignature(Stream.ReadChars(static_cast<int64_t>(VXMSignature.size())))) {
      return {};
    }
    // A negative count is not reported here: the loop does not run and the result is a null image.
    const TChunk container = NextChunk(Stream);
    TBinaryReader chunks = container.Body;
    for (int32_t i = 0; i < container.Header.Count && !chunks.Eof(); ++i) {
      TChunk chunk = NextChunk(chunks);
      if (!chunk.Header.HasTag("IMG1")) continue;
      QImage picture;
      // The first IMG1 chunk decides. If it cannot be read the result is null, and no later one is
      // tried.
      if (!ReadScreenshotChunk(chunk.Body, picture, chunk.Header.Count, nullptr)) return {};
      return picture.convertToFormat(QImage::Format_RGB888);
    }
  } catch (const std::exception&) {
  }
  return {};
}

QImage ReadVXMThumbnail(const std::string& FileName) {
  QFile f(QFile::decodeName(QByteArray(FileName.data(), static_cast<qsizetype>(FileName.size()))));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Mapped, so that only the headers walked past and the picture are read from disk.
  if (uchar* p = f.map(0, f.size())) {
    TBinaryReader r(p, f.size());
    QImage picture = ReadVXMThumbnailFromStream(r);
    // Unmapping is in order here because the decoded picture has its own pixels. The stream
    // function catches standard exceptions itself, so this line is reached after a damaged file
    // too.
    f.unmap(p);
    return picture;
  }
  // Reached when the file cannot be mapped; the whole file is then read into memory.
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(FileName);
    TBinaryReader r(bytes);
    return ReadVXMThumbnailFromStream(r);
  } catch (const std::exception&) {
    return {};
  }
}

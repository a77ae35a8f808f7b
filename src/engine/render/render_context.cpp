/*
 * Skips redundant depth-state calls and frees GL names only while a context that shares them is
 * current. CurrentGroup gives a share group its number on first sight and hooks its destruction;
 * the other functions work from that number. A delete request goes straight to GL when its group
 * is current, otherwise it waits in the group's entry until CollectGarbage runs in that group. The
 * registry they share has no lock, so calls must not overlap between threads.
 */
#include "engine/render/render_context.h"

#include <QObject>
#include <QOpenGLContext>
#include <map>

#include "engine/render/gl_headers.h"

void TGLStateCache::SetDepthTest(bool On) {
  if (FKnown && On == FDepthTest) return;
  if (On) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  FDepthTest = On;
  FKnown = true;
}

void TGLStateCache::SetDepthWriteMask(bool On) {
  if (FKnown && On == FDepthWrite) return;
  glDepthMask(On ? GL_TRUE : GL_FALSE);
  FDepthWrite = On;
}

void TGLStateCache::Reset() {
  FKnown = false;
}

namespace GLResources {
namespace {

struct TGroupEntry {
  uint64_t Id = 0;
  std::vector<uint32_t> PendingBuffers;
  std::vector<uint32_t> PendingTextures;
};

struct TRegistry {
  std::map<const QOpenGLContextGroup*, TGroupEntry> Groups;
  // Starts at 1 because 0 means that no context is current.
  uint64_t NextId = 1;
  std::vector<std::function<void(uint64_t)>> GoneHandlers;

  TGroupEntry* FindId(uint64_t Id) {
    for (auto& [Group, Entry] : Groups) {
      if (Entry.Id == Id) return &Entry;
    }
    return nullptr;
  }
};

// Kept for the life of the process: share groups may go after static objects are destroyed.
TRegistry& Registry() {
  static TRegistry* R = new TRegistry;
  return *R;
}

}  // namespace

uint64_t CurrentGroup() {
  QOpenGLContext* Context = QOpenGLContext::currentContext();
  if (Context == nullptr) return 0;
  QOpenGLContextGroup* Group = Context->shareGroup();
  TRegistry& R = Registry();
  auto It = R.Groups.find(Group);
  if (It != R.Groups.end()) return It->second.Id;
  const uint64_t Id = R.NextId++;
  R.Groups[Group].Id = Id;
  // The number is captured because the entry is erased before the handlers run, so GroupAlive is
  // already false for it inside them. Erasing also makes a later group at the same address get a
  // new number instead of taking over this one.
  QObject::connect(Group, &QObject::destroyed, [Group, Id] {
    TRegistry& Reg = Registry();
    Reg.Groups.erase(Group);
    for (const auto& Handler : Reg.GoneHandlers) Handler(Id);
  });
  return Id;
}

bool GroupAlive(uint64_t Group) {
  return Group != 0 && Registry().FindId(Group) != nullptr;
}

namespace {

void Delete(uint64_t Group, const std::vector<uint32_t>& Names, bool Textures) {
  if (Names.empty()) return;
  // CurrentGroup below may add an entry, but a std::map does not move its elements, so this
  // pointer stays good.
  TGroupEntry* Entry = Registry().FindId(Group);
  if (Entry == nullptr) return;
  if (CurrentGroup() == Group) {
    if (Textures) {
      glDeleteTextures(static_cast<GLsizei>(Names.size()), Names.data());
    } else {
      glDeleteBuffers(static_cast<GLsizei>(Names.size()), Names.data());
    }
    return;
  }
  auto& Pending = Textures ? Entry->PendingTextures : Entry->PendingBuffers;
  Pending.insert(Pending.end(), Names.begin(), Names.end());
}

}  // namespace

void DeleteBuffers(uint64_t Group, const std::vector<uint32_t>& Names) {
  Delete(Group, Names, false);
}

void DeleteTextures(uint64_t Group, const std::vector<uint32_t>& Names) {
  Delete(Group, Names, true);
}

void CollectGarbage() {
  const uint64_t Group = CurrentGroup();
  // Without a current context the number is 0, which no entry has, so nothing is freed.
  TGroupEntry* Entry = Registry().FindId(Group);
  if (Entry == nullptr) return;
  if (!Entry->PendingBuffers.empty()) {
    glDeleteBuffers(static_cast<GLsizei>(Entry->PendingBuffers.size()),
                    Entry->PendingBuffers.data());
    Entry->PendingBuffers.clear();
  }
  if (!Entry->PendingTextures.empty()) {
    glDeleteTextures(static_cast<GLsizei>(Entry->PendingTextures.size()),
                     Entry->PendingTextures.data());
    Entry->PendingTextures.clear();
  }
}

void AddGroupGoneHandler(std::function<void(uint64_t)> Handler) {
  Registry().GoneHandlers.push_back(std::move(Handler));
}

}  // namespace GLResources

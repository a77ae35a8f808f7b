#pragma once

// One undo point per coalesced edit of the proxy page: a run of changes of one control of one
// item (spinning a value, dragging a rotation bar) undoes in one step, and its point is taken
// before the run's first change, so that Undo returns to the values before the run.

#include <cstdint>
#include <string>

class TProxyEditHost;

// The controls whose runs of changes coalesce.
enum class TProxyControl : uint8_t {
  Visible,
  ChildsVisible,
  SourceMesh,
  Mirror,
  Position,
  Scale,
  Rotation,
  Type,
  Count,
  Indent0,
  Indent1,
  Indent2,
  NodeUp,
  NodeRotation,
  NodeScale0,
  NodeScale1,
  NodePosition,
  NodeBend,
};

class TProxyEditUndo {
 public:
  // Called before a change of Control on Item: adds the undo point under Caption unless the
  // change continues the last run, that is the same item and control, with no undo point,
  // undo or redo since the run's point.
  void BeforeChange(TProxyEditHost& Host, int32_t Item, TProxyControl Control,
                    const std::string& Caption);
  // The next change starts a new run (another list is edited).
  void Forget() { FValid = false; }

 private:
  bool FValid = false;
  int32_t FItem = -1;
  TProxyControl FControl = TProxyControl::Visible;
  uint64_t FUndoState = 0;
};

#pragma once

// What the proxy editor asks of the window that shows it: undo points, redraws, the camera and
// the proxy marker. The main window implements it; tests fake it.

#include <cstdint>
#include <string>

#include "engine/vector_types.h"

struct TProxyList;

// The body of one of the page's commands.
class TProxyCommand {
 public:
  virtual void Run() = 0;

 protected:
  ~TProxyCommand() = default;
};

class TProxyEditHost {
 public:
  virtual ~TProxyEditHost() = default;

  // Runs a command of the page as one command of the window: a body that throws is reported
  // and its changes are undone. Without a window the body just runs.
  virtual void ProxyRunCommand(TProxyCommand& Body) { Body.Run(); }

  // An undo point of the model under Caption, taken before the change it names.
  virtual void ProxyAddUndo(const std::string& Caption) = 0;
  // A number for the undo history's state: it changes with every undo point, undo and redo, so
  // that a coalesced edit knows when its undo point is no longer the newest.
  virtual uint64_t ProxyUndoState() const = 0;
  // The current mesh's display is rebuilt at once.
  virtual void ProxyRequestRedraw() = 0;
  // The edited list is the current mesh's.
  virtual bool IsProxyListOfCurrentMesh(const TProxyList& List) const = 0;
  // The camera's target moves to Point, the camera keeping its offset from it.
  virtual void FocusCameraOnPoint(const TAffineVector& Point) = 0;
  // The marker of the selected item at Matrix, with its point at Point in the item's space; or
  // hidden.
  virtual void ShowProxyMarker(const TMatrix& Matrix, const TAffineVector& Point, bool Hide) = 0;
  // The status bar and the user's attention, for repairs and refusals.
  virtual void ProxyStatusText(const std::string& Text) = 0;
  virtual void ProxyBeep() = 0;
  virtual void ProxyMessage(const std::string& Text) = 0;
};

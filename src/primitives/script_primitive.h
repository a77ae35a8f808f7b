#pragma once

// "Create" for a script type of the primitive page: the script's "VXMPCreatePrimitive" runs into
// the scratch mesh, and only a successful run enters the model, under one undo point
// "Create primitive '<name>'", placed by the primitive box except where the script asked to be
// left unmoved, unscaled or unturned.

#include <string>

#include "primitives/primitive_create.h"

class TDWSPrim;
class TMsEdit;

struct TScriptCreateRequest {
  // The script's name relative to the scripts folder (the type list's item text).
  std::string ScriptName;
  TPrimPlacement Placement;
  bool NewFaceGroup = true;
  bool SelectPoints = false;
  bool SelectTriangles = false;
  std::string FaceGroupName = "Group";
};

// The box placement with the steps the script switched off (the bridge's placement flags)
// left out.
TPrimPlacement ScriptPlacement(const TPrimPlacement& Box, const TDWSPrim& Bridge);

// The body of "Create" for a script, run inside the command runner; the caller has copied the
// controls' values into the bridge's controls. False when a guard refused (the user was told)
// or the script failed: then Msg holds the script's message and the model is unchanged. On
// success Msg holds the run's counts text.
bool CreateScriptPrimitive(const TScriptCreateRequest& Request, TMsEdit& Ed, TDWSPrim& Bridge,
                           std::string& Msg);

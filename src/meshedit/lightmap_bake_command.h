#pragma once

// "Start" of the lightmap generator window as one command: the current face group (or every
// face group of the current mesh) gets lightmap coordinates in texture layer 1 and a "LightMap"
// material drawn on texture unit 1, baked with the given light scheme; one undo point "Add
// Lightmap". Progress, log lines, errors and "Cancel" go through Calls; the radiosity passes
// render through Gather. The shadows are cast against the three display copies.

#include "texture/lightmap_gather.h"
#include "texture/lightmap_options.h"

class TCommandRunner;
class TDocument;
class TEditorHost;
class TDisplayCopies;
struct TLightOptAs;

// Scheme: the light scheme in use (the light-scheme window's active page and its selection);
// nullptr when none is selected there. Host receives the report in status panel 3. False when
// the command failed (an exception; the model is then as it was); an error logged through
// Calls, or "Cancel", is not a failure: what was done before stays, with its undo point.
bool BakeLightMapCommand(TCommandRunner& Runner, TDocument& Doc, TEditorHost& Host,
                         TDisplayCopies& Displays, const TLightMapOptions& Options,
                         TLightMapCalls& Calls, const TLightOptAs* Scheme,
                         TLightmapGatherService& Gather);

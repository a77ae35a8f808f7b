/*
 * Runs the lightmap bake inside the command runner, passing it the document's current mesh and
 * face group and the display copies as shadow casters. The outcome comes back as a set of changes
 * to mark and an end state that decides whether a report is shown.
 */
#include "meshedit/lightmap_bake_command.h"

#include "meshedit/command_runner.h"
#include "meshedit/display_copies.h"
#include "model/document.h"
#include "model/editor_host.h"
#include "model/undo_history.h"
#include "texture/lightmap_baking.h"

bool BakeLightMapCommand(TCommandRunner& Runner, TDocument& Doc, TEditorHost& Host,
                         TDisplayCopies& Displays, const TLightMapOptions& Options,
                         TLightMapCalls& Calls, const TLightOptAs* Scheme,
                         TLightmapGatherService& Gather) {
  return Runner.Run([&] {
    // The shadows fall from what the viewports show: the current mesh's display first.
    const std::vector<const TGLBaseMesh*> Shadows{Displays.Current, Displays.Lower, Displays.Upper};
    TUndoPointOnce Undo(&Doc.Undo, "Add Lightmap");
    const TLightmapBakeOutcome Out =
        BakeLightMap(Doc, Doc.MeshCur, Doc.FaceCur, Options, Scheme, Doc.GLMaterialLibrary, Calls,
                     Gather, Shadows, Undo);
    // Marked for every way the bake can end, since work done before an error or a cancel stays in
    // the model.
    Doc.Mark(Out.Changes);
    if (Out.End != TLightmapBakeEnd::Ended) Host.StatusText(3, Out.Report);
  });
}

#pragma once

// What a click on a plug-in's menu item does. Entry 0 writes the model to the exchange file,
// reads it back and reports any difference; entry 1 takes a plug-in's result back from that
// file as one command with one undo point; any other entry only reports that the plug-in is
// ready, since no program is started: the exchange file is the whole interface.

#include <cstdint>
#include <string>

#include "vxmfile/plugin_exchange.h"
#include "vxmfile/plugin_list.h"

class TCommandRunner;
class TDocument;
class TEditorHost;
class TFileDispatch;

struct TPluginStartContext {
  TDocument& Doc;
  TFileDispatch& Files;
  TCommandRunner& Runner;
  TEditorHost& Host;
  // The exchange file's full path (in the user's folder).
  std::string ExchangeFile;
  bool BeepEnabled = true;
};

// The model parts of the document and the dispatch that the exchange passes.
TPluginModelParts PluginModelParts(TDocument& Doc, TFileDispatch& Files);

void OnPluginStartClick(TPluginStartContext& Context, const TPlugMenuItems& Items, int32_t Index);

#pragma once

// Edit > Undo and Edit > Redo: restore a snapshot of the whole model and tell the views that
// everything they show changed. In the texture painting mode both work on the texture images
// instead.

#include <string>

class TDocument;
class TEditorHost;
class TUndoTx;

class TUndoRedoCommands {
 public:
  TUndoRedoCommands(TDocument& Doc, TEditorHost& Host) : FDoc(Doc), FHost(Host) {}

  // The texture images' history; may be null.
  TUndoTx* UndoTx = nullptr;

  void Undo1Click() { Step(false); }
  void Redo1Click() { Step(true); }
  // Edit > "Add custom undo".
  void Createcustomundo1Click();
  // The skeleton editor's undo points.
  void OnSkelUndoAdd(const std::string& Caption);

 private:
  void Step(bool Redo);

  TDocument& FDoc;
  TEditorHost& FHost;
};

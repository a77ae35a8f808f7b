#pragma once

// The primitive page's commands on a document: one mesh, current with its face group 0, the
// generator recording on the document's history, and the command runner they run in.

#include <gtest/gtest.h>

#include <utility>

#include "../fake_host.h"
#include "meshedit/command_runner.h"
#include "meshedit/mesh_edit.h"
#include "model/document.h"
#include "primitives/vexmo_elements.h"

class PrimitiveCommandTest : public ::testing::Test {
 public:
  explicit PrimitiveCommandTest(TMeshA Start) {
    Doc.MeshA1.push_back(std::move(Start));
    Doc.MeshCur = 0;
    Doc.FaceCur = 0;
    Elements.Undo = &Doc.Undo;
    Elements.Host = &Host;
  }
  TMeshA& Mesh() { return Doc.MeshA1[0]; }

  TDocument Doc;
  TFakeHost Host;
  TMsEdit Ed{Doc, Host};
  TCommandRunner Runner{Doc, Host};
  TVexmoElements Elements;
  TMeshA Scratch;
};

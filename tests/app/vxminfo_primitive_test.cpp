// vxminfo --primitive: each shape built into a new model and saved, read back through the open
// dispatch with the counts of the build; bad arguments and refused shapes fail with a reason.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "../fake_host.h"
#include "app/file_dispatch.h"
#include "engine/material_library.h"
#include "formats/format_registry.h"
#include "model/document.h"
#include "vxminfo_run.h"

namespace {

struct TPrimitiveRun {
  QStringList Args;
  size_t Points;
  size_t Triangles;
};

TEST(VxmInfoPrimitive, SavedShapesOpenWithTheirCounts) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  RegisterVectorFileFormats();
  const TPrimitiveRun Runs[] = {
      {{"0"}, 8, 12},
      {{"Cylinder"}, 92, 180},
      // A cone cap at latitude 60 down to the south pole.
      {{"sphere", "i5=1,f2=60"}, 16 * 16 + 1 + 1, 16 + 2 * 16 * 16 - 16},
      {{"3", "c1=1,i1=2"}, 33, 48},
      {{"Steps", "i0=3,i1=2"}, 14, 20},
      {{"Torus", "i0=8,i1=6", "--z-up"}, 7 * 8, 6 * 16},
      {{"Dodecahedron"}, 20, 36},
      // From the data file the editor reads, in the program's data folder.
      {{"25", "i0=20"}, 20, 36},
  };
  int n = 0;
  for (const TPrimitiveRun& Run : Runs) {
    SCOPED_TRACE(Run.Args.join(' ').toStdString());
    for (const char* Extension : {".vxm", ".obj"}) {
      const QString File = Dir.filePath(QString::number(n++) + QLatin1String(Extension));
      const TToolRun r =
          RunTool(QStringList{"--primitive"} + Run.Args + QStringList{"--save", File});
      ASSERT_FALSE(r.Crashed);
      ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
      EXPECT_TRUE(r.Out.contains(
          QString::fromStdString("Triangles     : " + std::to_string(Run.Triangles))))
          << r.Out.toStdString();
      TDocument Doc;
      TFakeHost Host;
      TFileDispatch Files(Doc, Host);
      ASSERT_TRUE(Files.OpenFile1(File.toStdString(), false, std::string(), false))
          << Files.LastError;
      ASSERT_EQ(Doc.MeshA1.size(), 1u);
      size_t Triangles = 0;
      for (const TFaceA& g : Doc.MeshA1[0].FaceG) Triangles += g.FgTrig.size();
      EXPECT_EQ(Triangles, Run.Triangles);
      // The OBJ file splits points by texture point and normal; the native file keeps them.
      if (QLatin1String(Extension) == QLatin1String(".vxm")) {
        EXPECT_EQ(Doc.MeshA1[0].Points.size(), Run.Points);
        EXPECT_FALSE(Doc.MeshA1[0].Textr1[0].empty());
      }
    }
  }
}

// A shape given a picture with --texture and saved in another folder opens with that picture,
// also when the picture's own folder is gone: the save names it and puts a copy beside the file.
TEST(VxmInfoPrimitive, ATexturedShapeSavedElsewhereOpensWithItsPicture) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  RegisterVectorFileFormats();
  ASSERT_TRUE(QDir(Dir.path()).mkpath("pictures") && QDir(Dir.path()).mkpath("models"));
  QImage Picture(8, 4, QImage::Format_RGB32);
  Picture.fill(qRgb(200, 30, 10));
  ASSERT_TRUE(Picture.save(Dir.filePath("pictures/stone.png")));
  for (const char* Extension : {".vxm", ".obj", ".3ds"}) {
    SCOPED_TRACE(Extension);
    const QString File = Dir.filePath(QLatin1String("models/box") + QLatin1String(Extension));
    const TToolRun r = RunTool(
        {"--primitive", "Box", "--texture", Dir.filePath("pictures/stone.png"), "--save", File});
    ASSERT_FALSE(r.Crashed);
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  }
  ASSERT_TRUE(QDir(Dir.path()).rename("pictures", "gone"));
  for (const char* Extension : {".vxm", ".obj", ".3ds"}) {
    SCOPED_TRACE(Extension);
    TDocument Doc;
    TFakeHost Host;
    TFileDispatch Files(Doc, Host);
    const std::string File =
        Dir.filePath(QLatin1String("models/box") + QLatin1String(Extension)).toStdString();
    ASSERT_TRUE(Files.OpenFile1(File, false, std::string(), false)) << Files.LastError;
    ASSERT_EQ(Doc.MeshA1.size(), 1u);
    ASSERT_FALSE(Doc.MeshA1[0].FaceG.empty());
    const TGLLibMaterial* M =
        Doc.GLMaterialLibrary.LibMaterialByName(Doc.MeshA1[0].FaceG[0].Material);
    ASSERT_NE(M, nullptr) << Doc.MeshA1[0].FaceG[0].Material;
    ASSERT_EQ(M->Texture.Image.size(), Picture.size());
    EXPECT_EQ(M->Texture.Image.pixel(3, 2), Picture.pixel(3, 2));
  }
}

TEST(VxmInfoPrimitive, BadArgumentsAndRefusedShapesFailWithAReason) {
  const std::pair<QStringList, const char*> Cases[] = {
      {{"--primitive", "nope"}, "unknown primitive type"},
      {{"--primitive", "41"}, "unknown primitive type"},
      {{"--primitive", "Box", "i12=1"}, "bad primitive parameter"},
      {{"--primitive", "Box", "c0=2"}, "bad primitive parameter"},
      {{"--primitive", "Box", "f0=1.5x"}, "bad primitive parameter"},
      {{"--primitive", "Box", "i0=1,"}, "bad primitive parameter"},
      {{"--primitive", "Sphere", "f1=inf"}, "is not a finite number"},
      {{"--primitive", "Cylinder", "i0=32767,i1=32767"}, "more than 20000000"},
      {{"--primitive", "26"}, "is not built here"},
      {{"--primitive", "Box", "i0=1", "i1=1"}, "usage"},
      {{"Box.vxm", "--primitive", "Box"}, "usage"},
  };
  for (const auto& [Args, Reason] : Cases) {
    const TToolRun r = RunTool(Args);
    EXPECT_FALSE(r.Crashed) << Args.join(' ').toStdString();
    EXPECT_EQ(r.Code, 1) << Args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(QLatin1String(Reason))) << r.Err.toStdString();
  }
}

// Without the geosphere's data file the tool says so and fails: an empty model is no result.
TEST(VxmInfoPrimitive, AGeosphereWithoutItsDataFails) {
  QTemporaryDir Empty;
  ASSERT_TRUE(Empty.isValid());
  qputenv("VEXMO3D_DATA", Empty.path().toUtf8());
  const TToolRun r = RunTool({"--primitive", "Geosphere"});
  qunsetenv("VEXMO3D_DATA");
  EXPECT_FALSE(r.Crashed);
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains(QLatin1String("File 'VXMdata1.dll' is not found.")))
      << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(QLatin1String("has no triangles"))) << r.Err.toStdString();
  EXPECT_FALSE(r.Out.contains(QLatin1String("Mesh Count")));
}

TEST(VxmInfo, HelpPrintsEveryFormAndSucceeds) {
  const TToolRun r = RunTool({"--help"});
  ASSERT_FALSE(r.Crashed);
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
  for (const char* Form : {"usage: vxminfo FILE [--save OUT]", "--primitive TYPE", "--script FILE",
                           "--engine FILE", "--codec FILE"})
    EXPECT_TRUE(r.Out.contains(QLatin1String(Form))) << Form << "\n" << r.Out.toStdString();
}

}  // namespace

// The impostor's photographs off screen: a cube with a colour per face (its half on each
// camera's right brighter) photographed from the six sides of a box twice its size.

#include "primitives/ui/lod_impostor_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh_scene_objects.h"
#include "engine/render/scene_viewer.h"
#include "engine/vector_geometry.h"

namespace {

// Builds six flat cube faces in a scene, has PhotographImpostor picture them through an off-screen
// viewer, and checks the result. The fixture takes its view directions from ImpostorCameras, so
// index k means the same side in the views, the colours and the layout's pieces. One test samples
// pixels to catch swapped, mirrored or wrongly scaled pieces; the other compares the camera before
// and after. Both skip where no off-screen GL exists.
bool Near(QRgb C, const QColor& Want, int Tol = 40) {
  return std::abs(qRed(C) - Want.red()) <= Tol && std::abs(qGreen(C) - Want.green()) <= Tol &&
         std::abs(qBlue(C) - Want.blue()) <= Tol;
}

const QColor kFaces[6] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};

// Halving turns a full channel of 255 into 127, a gap far wider than Near's tolerance of 40, so a
// mirrored face cannot pass.
QColor Dark(const QColor& C) {
  return QColor(C.red() / 2, C.green() / 2, C.blue() / 2);
}

// GoogleTest builds a new fixture for each test, so camera changes in one cannot reach the other.
class ImpostorPhotographs : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera = Scene.Objects().AddNewChild<TGLCamera>();
    Target = Scene.Objects().AddNewChild<TGLDummyCube>();
    Camera->SetPosition(0, 3, 9);
    Camera->SetTargetObject(Target);
    // The cube (-0.5, -1, -1.5)..(0.5, 1, 1.5): the face each view looks at, split along the
    // view's right into a dark and a bright half, facing the camera.
    const TAffineVector Half{0.5f, 1, 1.5f};
    const auto Views = ImpostorCameras({-1, -2, -3}, {1, 2, 3});
    for (size_t k = 0; k < 6; ++k) {
      const TAffineVector d = Views[k].Direction, u = Views[k].Up;
      // Direction cross up gives the camera's right: (0,0,-1) and (0,1,0) give (1,0,0).
      const TAffineVector r = VectorCrossProduct(d, u);
      // For an axis-aligned unit vector this picks the half size along that axis, whatever its
      // sign: (0,-1,0) gives 1.
      const auto Extent = [&](const TAffineVector& Axis) {
        return std::abs(Axis[0]) * Half[0] + std::abs(Axis[1]) * Half[1] +
               std::abs(Axis[2]) * Half[2];
      };
      // The direction points away from the camera, so the minus sign puts the face on the near
      // side: (0,0,-1) gives z = 1.5.
      const TAffineVector Centre = VectorScale(d, -Extent(d));
      const float Hr = Extent(r), Hu = Extent(u);
      for (int Side = 0; Side < 2; ++Side) {
        auto* Form = Scene.Objects().AddNewChild<TGLSceneFreeForm>();
        const QColor C = Side ? kFaces[k] : Dark(kFaces[k]);
        Form->Material.FrontProperties.Diffuse = {static_cast<float>(C.redF()),
                                                  static_cast<float>(C.greenF()),
                                                  static_cast<float>(C.blueF()), 1};
        // Without lighting the pixels can be compared with the diffuse colour directly; the mesh
        // gets no normals.
        Form->Material.MaterialOptions = moNoLighting;
        TMeshObject* O = Form->MeshObjects.Add();
        O->Mode = momTriangles;
        const float x0 = Side ? 0 : -Hr, x1 = Side ? Hr : 0;
        const auto P = [&](float x, float y) {
          return VectorAdd(Centre, VectorAdd(VectorScale(r, x), VectorScale(u, y)));
        };
        // Two triangles, both counter-clockwise as this view's camera sees them.
        for (const TAffineVector& v :
             {P(x0, -Hu), P(x1, -Hu), P(x1, Hu), P(x0, -Hu), P(x1, Hu), P(x0, Hu)})
          O->Vertices.Add(v);
        Form->StructureChanged();
      }
    }
  }

  TGLScene Scene;
  TGLCamera* Camera = nullptr;
  TGLDummyCube* Target = nullptr;
};

TEST_F(ImpostorPhotographs, EachViewShowsItsFaceUprightAndToScale) {
  TGLMemoryViewer Viewer(256, 256);
  if (!Viewer.Valid()) GTEST_SKIP() << "no off-screen GL";
  Viewer.Buffer.Lighting = false;
  const QColor Back(10, 20, 30);
  Viewer.Buffer.BackgroundColor = {10 / 255.f, 20 / 255.f, 30 / 255.f, 1};
  TImpostorPicture Picture;
  ASSERT_TRUE(
      PhotographImpostor(Viewer, *Camera, {-1, -2, -3}, {1, 2, 3}, true, true, Back, Picture));
  // Side views 85 + 85 + 171 + 171 pixels wide, the top and bottom views 256 each.
  EXPECT_EQ(Picture.Image.size(), QSize(512, 512));
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const TImpostorPiece& p = Picture.Layout.Pieces[k];
    // The first four pieces share the upper row; the top and bottom views start one row height
    // lower.
    const int W = p.Right - p.Left, Top = k < 4 ? 0 : Picture.Layout.RowHeight;
    const int cx = (p.Left + p.Right) / 2, cy = Top + 128;
    const auto Pixel = [&](int x, int y) { return Picture.Image.pixel(x, y); };
    // The cube is half the box: its face fills the middle half of the piece each way.
    EXPECT_TRUE(Near(Pixel(cx + W * 3 / 20, cy), kFaces[k])) << std::hex << Pixel(cx + W / 8, cy);
    EXPECT_TRUE(Near(Pixel(cx - W * 3 / 20, cy), Dark(kFaces[k])))
        << std::hex << Pixel(cx - W / 8, cy);
    // The face reaches 64 pixels above the centre of a 256-pixel row, so 50 is still inside it.
    EXPECT_TRUE(Near(Pixel(cx + W * 3 / 20, cy - 50), kFaces[k]));
    // These points lie near the piece's four edges, well outside the middle half, so an enlarged
    // or shifted face would cover one.
    for (const auto& [x, y] : {std::pair{cx, Top + 8}, std::pair{cx, Top + 248},
                               std::pair{p.Left + W / 20, cy}, std::pair{p.Right - W / 20, cy}})
      EXPECT_TRUE(Near(Pixel(x, y), Back)) << x << "," << y << " " << std::hex << Pixel(x, y);
  }
}

TEST_F(ImpostorPhotographs, TheCameraComesBackAsItWas) {
  TGLMemoryViewer Viewer(64, 64);
  if (!Viewer.Valid()) GTEST_SKIP() << "no off-screen GL";
  for (TGLCameraStyle Style : {csPerspective, csOrthogonal}) {
    Camera->CameraStyle = Style;
    Camera->FocalLength = 35;
    Camera->NearPlaneBias = 0.5f;
    // Copied after the target is set, since the photographs need other directions than this
    // slanted one.
    const TAffineVector Position = Camera->Position, Direction = Camera->Direction, Up = Camera->Up;
    TImpostorPicture Picture;
    ASSERT_TRUE(PhotographImpostor(Viewer, *Camera, {-1, -2, -3}, {1, 2, 3}, true, false, Qt::black,
                                   Picture));
    // With the second flag false there is just the row of side views: 21 + 21 + 43 + 43 = 128
    // wide, 64 high.
    EXPECT_EQ(Picture.Image.size(), QSize(128, 64));
    EXPECT_EQ(Camera->CameraStyle, Style);
    EXPECT_EQ(Camera->FocalLength, 35);
    EXPECT_EQ(Camera->NearPlaneBias, 0.5f);
    EXPECT_EQ(Camera->TargetObject(), Target);
    EXPECT_EQ(Camera->Position, Position);
    EXPECT_EQ(Camera->Direction, Direction);
    EXPECT_EQ(Camera->Up, Up);
  }
}

}  // namespace

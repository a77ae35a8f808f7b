/*
 * Works out how six views of a box are photographed, packed into one texture and mapped onto
 * simple geometry. ImpostorCameras gives each view its extents A and B, PackImpostor turns those
 * and the snapshot sizes into crops, places and texture entries, ComposeImpostorImage draws by
 * that layout, and BuildImpostorGeometry builds a cube or crossed planes from the same entries.
 * The view number 0..5 and the four entries per view tie the steps together, so their order must
 * match in all of them.
 */
#include "primitives/lod_impostor.h"

#include <QPainter>
#include <algorithm>

#include "common/core_routines.h"
#include "model/model_records.h"
#include "primitives/vexmo_elements.h"

// Each camera stands one unit outside its box face, and its focal length is 1 over the larger
// visible extent. A box of 2 x 4 x 3 around the origin puts view 0 at (0, -3, 0) with focal length
// 1/3, A = 2 and B = 3. Views 4 and 5 look along Z, so they take X as up and show Y across.
std::array<TImpostorCamera, 6> ImpostorCameras(const TAffineVector& Min, const TAffineVector& Max) {
  TAffineVector C{}, S{};
  for (size_t a = 0; a < 3; ++a) {
    C[a] = (Min[a] + Max[a]) / 2;
    S[a] = Max[a] - Min[a];
  }
  const float X = C[0], Y = C[1], Z = C[2];
  const float Sx = S[0], Sy = S[1], Sz = S[2];
  const TAffineVector ZUp{0, 0, 1}, XUp{1, 0, 0};
  return {{
      {{X, Y - Sy / 2 - 1, Z}, {0, 1, 0}, ZUp, 1 / std::max(Sz, Sx), Sx, Sz},
      {{X, Y + Sy / 2 + 1, Z}, {0, -1, 0}, ZUp, 1 / std::max(Sz, Sx), Sx, Sz},
      {{X - Sx / 2 - 1, Y, Z}, {1, 0, 0}, ZUp, 1 / std::max(Sz, Sy), Sy, Sz},
      {{X + Sx / 2 + 1, Y, Z}, {-1, 0, 0}, ZUp, 1 / std::max(Sz, Sy), Sy, Sz},
      {{X, Y, Z - Sz / 2 - 1}, {0, 0, 1}, XUp, 1 / std::max(Sy, Sx), Sy, Sx},
      {{X, Y, Z + Sz / 2 + 1}, {0, 0, -1}, XUp, 1 / std::max(Sy, Sx), Sy, Sx},
  }};
}

// Comparing with N / 2 instead of doubling first keeps P from overflowing for large N. For N =
// 100, P = 32 is still doubled to 64, and 64 > 50 ends the loop.
int32_t PowerOfTwoFloor(int32_t N) {
  int32_t P = 1;
  while (P <= N / 2) P *= 2;
  return P;
}

int32_t ImpostorSnapshotSide(int32_t Quality, int32_t CurrentSide) {
  return Quality >= 0 && Quality <= 5 ? 1 << (Quality + 3) : CurrentSide;
}

namespace {

// Crops views First..First+2 (exclusive Last) into one row; the row's width and height.
void PackRow(const std::array<TImpostorCamera, 6>& Cameras,
             const std::array<std::array<int32_t, 2>, 6>& Sizes, size_t First, size_t Last,
             std::array<TImpostorPiece, 6>& Pieces, int32_t& RowWidth, int32_t& RowHeight) {
  // The running left edge: each piece starts exactly where the one before it ends.
  int32_t X = 0;
  RowHeight = 0;
  for (size_t k = First; k < Last; ++k) {
    TImpostorPiece& p = Pieces[k];
    p.Width = Sizes[k][0];
    p.Height = Sizes[k][1];
    const double W = p.Width, H = p.Height, A = Cameras[k].A, B = Cameras[k].B;
    p.Left = X;
    p.CropLeft = 0;
    p.CropTop = 0;
    p.CropRight = p.Width;
    p.CropBottom = p.Height;
    if (A > B) {
      // Wider than high: the whole width, a centred band of the height.
      const double Band = H * B / A;
      X += p.Width;
      p.CropTop = RoundToInt((H - Band) / 2);
      p.CropBottom = RoundToInt(Band + (H - Band) / 2);
    } else {
      // A 256 x 256 snapshot with A = 2 and B = 3 has a band of 170.67: the piece takes 171 pixels
      // in the row and the crop runs from 43 to 213. Crop and place are rounded separately and can
      // differ by a pixel, which the drawing stretches away. Equal extents also come here and keep
      // the whole width.
      const double Band = W * A / B;
      X += RoundToInt(Band);
      p.CropLeft = RoundToInt((W - Band) / 2);
      p.CropRight = RoundToInt(Band + (W - Band) / 2);
    }
    p.Right = X;
    // The full snapshot height counts even when only a band of it is cropped, because the band is
    // stretched to that height when drawn.
    RowHeight = std::max(RowHeight, p.Height);
  }
  RowWidth = X;
}

// Neighbours hold the same number for their common edge, so rounding it with the same factor keeps
// them touching without gap or overlap.
void ScaleEdges(std::array<TImpostorPiece, 6>& Pieces, size_t First, size_t Last, double Factor) {
  for (size_t k = First; k < Last; ++k) {
    Pieces[k].Left = RoundToInt(Pieces[k].Left * Factor);
    Pieces[k].Right = RoundToInt(Pieces[k].Right * Factor);
  }
}

}  // namespace

TImpostorLayout PackImpostor(const std::array<TImpostorCamera, 6>& Cameras,
                             const std::array<std::array<int32_t, 2>, 6>& Sizes, bool UpAxis) {
  TImpostorLayout L;
  int32_t SideWidth = 0, TopWidth = 0;
  PackRow(Cameras, Sizes, 0, 4, L.Pieces, SideWidth, L.RowHeight);
  PackRow(Cameras, Sizes, 4, 6, L.Pieces, TopWidth, L.TopRowHeight);
  // The two pieces stay packed; only their claim to room is dropped, so their texture entries can
  // still be computed below.
  if (!UpAxis) {
    TopWidth = 0;
    L.TopRowHeight = 0;
  }
  const int32_t Wt = std::max(SideWidth, TopWidth);
  const int32_t Ht = L.RowHeight + L.TopRowHeight;
  L.Width = PowerOfTwoFloor(Wt);
  L.Height = PowerOfTwoFloor(Ht);
  // Four side views taking 171, 171, 256 and 256 pixels need 854, which is cut to 512. With the
  // factor 512 / 854 their right edges 171, 342, 598 and 854 become 103, 205, 359 and 512. A
  // second row that already fits keeps its edges.
  if (L.Width < Wt) {
    const double Factor = static_cast<double>(L.Width) / Wt;
    ScaleEdges(L.Pieces, 0, 4, Factor);
    if (L.Width < TopWidth) ScaleEdges(L.Pieces, 4, 6, Factor);
  }

  const float Bw = static_cast<float>(L.Width), Bh = static_cast<float>(L.Height);
  for (size_t k = 0; k < 6; ++k) {
    const TImpostorPiece& p = L.Pieces[k];
    const float Lu = static_cast<float>(p.Left) / Bw, Ru = static_cast<float>(p.Right) / Bw;
    // Side views fill the image's upper row, the others its lower one (v grows upwards).
    const float Hi = k < 4 ? 1.0f : 0.0f;
    // For views 4 and 5 Hi is the bottom of the picture, 0, and Lo the top of their row, the
    // reverse of the side views. With both rows 256 high the side views span 0.5..1; without the
    // up axis they span 0..1.
    const float Lo =
        k < 4 ? static_cast<float>(L.TopRowHeight) / Bh : static_cast<float>(p.Height) / Bh;
    // The order left Hi, left Lo, right Hi, right Lo is what the face tables in
    // BuildImpostorGeometry index, so view k owns entries 4k to 4k + 3.
    L.Entries[4 * k] = {Lu, Hi};
    L.Entries[4 * k + 1] = {Lu, Lo};
    L.Entries[4 * k + 2] = {Ru, Hi};
    L.Entries[4 * k + 3] = {Ru, Lo};
  }
  return L;
}

QImage ComposeImpostorImage(const TImpostorLayout& Layout, const std::array<QImage, 6>& Snapshots,
                            const QColor& BackColor, bool UpAxis) {
  QImage Image(Layout.Width, Layout.Height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the fill is needed wherever no snapshot is drawn,
  // including the place of a null one.
  Image.fill(BackColor);
  QPainter Painter(&Image);
  for (size_t k = 0; k < (UpAxis ? 6u : 4u); ++k) {
    const TImpostorPiece& p = Layout.Pieces[k];
    const QImage& Shot = Snapshots[k];
    if (Shot.isNull()) continue;
    const int32_t Top = k < 4 ? 0 : Layout.RowHeight;
    // The target is the full snapshot height while the source may be a lower band, so a wide view
    // is stretched vertically to fill its row.
    Painter.drawImage(
        QRect(p.Left, Top, p.Right - p.Left, Shot.height()), Shot,
        QRect(p.CropLeft, p.CropTop, p.CropRight - p.CropLeft, p.CropBottom - p.CropTop));
  }
  return Image;
}

void TVexmoElements::BuildImpostorGeometry(const TAffineVector& Min, const TAffineVector& Max,
                                           const TImpostorTexEntries& Entries, bool AsCube,
                                           bool UpAxis) {
  AddUndoPoint("Create LOD");
  std::array<int32_t, 24> T{};
  // All 24 are made even without the up axis, so an entry's number is also its place in T.
  for (size_t i = 0; i < T.size(); ++i) T[i] = TexPoint(Entries[i].U, Entries[i].V);

  // Corners count from the first point added and Tex indexes T. Each face has a Smooth bit of its
  // own, shared by its two triangles but by no other face.
  struct TFace {
    bool Horizontal;
    int32_t Corners[6];
    size_t Tex[6];
    uint32_t Smooth;
  };
  // The tables list a triangle's texture entries against its corners in reverse order: entry
  // j belongs to corner 2 - j. Built that way round, every face looks outwards, towards the
  // camera that photographed it, and each corner keeps one place in the picture.
  const auto AddFaces = [&](int32_t First, const TFace(&Faces)[6]) {
    // The box row {4, 1, 0} with {1, 3, 0} is added as corners 0, 1, 4 with entries 1, 3, 0: lower
    // left, lower right and upper left of view 0, facing -Y.
    for (const TFace& f : Faces) {
      if (f.Horizontal && !UpAxis) continue;
      for (int t = 0; t < 2; ++t)
        AddTriangle(First + f.Corners[3 * t + 2], First + f.Corners[3 * t + 1],
                    First + f.Corners[3 * t], T[f.Tex[3 * t]], T[f.Tex[3 * t + 1]],
                    T[f.Tex[3 * t + 2]], f.Smooth);
    }
  };

  if (AsCube) {
    const int32_t First = static_cast<int32_t>(Mesh->Points.size());
    // The bits of n choose the maximum for x, y and z, so corner 5 is (Max x, Min y, Max z). The
    // table below relies on this numbering.
    for (int n = 0; n < 8; ++n)
      AddPoint(n & 1 ? Max[0] : Min[0], n & 2 ? Max[1] : Min[1], n & 4 ? Max[2] : Min[2]);
    static constexpr TFace Box[6] = {
        {true, {0, 1, 2, 1, 3, 2}, {18, 17, 16, 18, 19, 17}, 1},
        {false, {4, 1, 0, 4, 5, 1}, {1, 3, 0, 3, 2, 0}, 2},
        {false, {2, 4, 0, 2, 6, 4}, {11, 10, 9, 10, 8, 9}, 4},
        {true, {6, 5, 4, 6, 7, 5}, {22, 23, 20, 23, 21, 20}, 8},
        {false, {5, 3, 1, 5, 7, 3}, {13, 15, 12, 15, 14, 12}, 16},
        {false, {3, 7, 6, 6, 2, 3}, {6, 4, 5, 5, 7, 6}, 32},
    };
    AddFaces(First, Box);
    return;
  }

  const float Mx = (Min[0] + Max[0]) / 2, My = (Min[1] + Max[1]) / 2, Mz = (Min[2] + Max[2]) / 2;
  const TAffineVector Q[12] = {
      {Min[0], Min[1], Mz}, {Max[0], Min[1], Mz}, {Min[0], Max[1], Mz}, {Max[0], Max[1], Mz},
      {Min[0], My, Max[2]}, {Max[0], My, Max[2]}, {Min[0], My, Min[2]}, {Max[0], My, Min[2]},
      {Mx, Min[1], Min[2]}, {Mx, Max[1], Min[2]}, {Mx, Min[1], Max[2]}, {Mx, Max[1], Max[2]},
  };
  // Twice: each side of a plane has its own points (Q'n is 12 + n).
  const int32_t First = static_cast<int32_t>(Mesh->Points.size());
  // Both copies are added in full even when the horizontal faces are left out, which keeps the
  // table's point numbers valid.
  for (int Copy = 0; Copy < 2; ++Copy)
    for (const TAffineVector& q : Q) AddPoint(q[0], q[1], q[2]);
  static constexpr TFace Planes[6] = {
      {true, {2, 1, 0, 2, 3, 1}, {22, 23, 20, 23, 21, 20}, 1},
      {true, {12, 13, 14, 13, 15, 14}, {18, 17, 16, 18, 19, 17}, 2},
      {false, {4, 7, 6, 4, 5, 7}, {1, 3, 0, 3, 2, 0}, 4},
      {false, {19, 17, 16, 16, 18, 19}, {6, 4, 5, 5, 7, 6}, 8},
      {false, {9, 10, 8, 9, 11, 10}, {11, 10, 9, 10, 8, 9}, 16},
      {false, {22, 21, 20, 22, 23, 21}, {13, 15, 12, 15, 14, 12}, 32},
  };
  AddFaces(First, Planes);
}

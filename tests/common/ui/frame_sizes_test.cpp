// The edit frames in a layout: each asks for its designed size, gets no less than it needs, and
// its right-hand parts follow the width it is given, also a width given while it was hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "common/ui/calc_edit.h"
#include "common/ui/color_editor_frame.h"
#include "common/ui/float_edit_frame.h"
#include "common/ui/rotation_edit_frame.h"
#include "common/ui/transform_entry_panel.h"
#include "common/ui/vector_edit_frame.h"

namespace {

struct TFrameCase {
  const char* Name;
  std::function<QWidget*()> Make;
  QSize Designed;
  // Pixels between the rightmost part and the frame's right edge; -1 for a frame whose parts
  // stay where they were designed.
  int RightMargin;
};

// The rightmost edge of the frame's shown parts.
int PartsRight(const QWidget& Frame) {
  int Right = -1;
  for (const QWidget* Part : Frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!Part->isHidden()) Right = std::max(Right, Part->geometry().right());
  }
  return Right;
}

TEST(FrameSizes, LayoutsGiveEachFrameItsRoom) {
  const TFrameCase Cases[] = {
      {"TFFloatEdit", [] { return new TFFloatEdit; }, {128, 21}, 0},
      {"TAFVEdit", [] { return new TAFVEdit; }, {128, 66}, 0},
      {"TRotateFrame1", [] { return new TRotateFrame1; }, {191, 61}, 6},
      {"TAllEditPanel1", [] { return new TAllEditPanel1; }, {200, 28}, -1},
      {"TRColorEditor", [] { return new TRColorEditor; }, {289, 95}, -1},
  };
  for (const TFrameCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    QWidget Host;
    auto* Layout = new QVBoxLayout(&Host);
    QWidget* Frame = C.Make();
    Layout->addWidget(Frame);
    Layout->addStretch();
    QSize Designed = C.Designed;
    // The colour frame widens by what its captions need in this font.
    if (const auto* Colour = qobject_cast<TRColorEditor*>(Frame))
      Designed.rwidth() += Colour->CaptionShift();
    EXPECT_EQ(Frame->sizeHint(), Designed);

    // A window as small as it can be: the frame keeps its height and its least width.
    Host.resize(1, 1);
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    EXPECT_EQ(Frame->height(), Designed.height());
    EXPECT_GE(Frame->width(), Frame->minimumSizeHint().width());
    EXPECT_GT(Frame->minimumSizeHint().width(), 0);
    EXPECT_LE(PartsRight(*Frame), Frame->width() - 1);

    // Widened while hidden, then shown: the right-hand parts reach the new right edge.
    Host.hide();
    Host.resize(520, 300);
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    EXPECT_EQ(Frame->height(), Designed.height());
    if (C.RightMargin >= 0) {
      EXPECT_EQ(PartsRight(*Frame), Frame->width() - 1 - C.RightMargin);
    }
    // And narrowed again while shown.
    const int Narrow = Host.minimumSizeHint().width();
    Host.resize(Narrow, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Host.width() == Narrow; }, 10000)) << Host.width();
    // The frame's layout follows the new width at the next turn of the event loop.
    QApplication::processEvents();
    if (C.RightMargin >= 0) {
      EXPECT_EQ(PartsRight(*Frame), Frame->width() - 1 - C.RightMargin);
    }
  }
}

TEST(FrameSizes, LongAxisCaptionsMoveTheEditsInsteadOfBeingCut) {
  TAFVEdit Frame;
  const TAffineVector Before = Frame.GetVector();
  Frame.SetLabels(QStringLiteral("Image brightness"), QStringLiteral("Image gamma"),
                  QStringLiteral("Normal map scale"));
  for (int I = 0; I < 3; ++I) {
    const QLabel* L = Frame.Labels[static_cast<size_t>(I)];
    EXPECT_GE(L->width(), L->fontMetrics().horizontalAdvance(L->text())) << I;
    EXPECT_GT(Frame.Edits[static_cast<size_t>(I)]->x(), L->geometry().right()) << I;
  }
  // The frame asks for the extra room, so the edits keep their least width.
  EXPECT_GE(Frame.minimumSizeHint().width() - Frame.Edits[0]->x(), 70 - 12);
  EXPECT_EQ(Frame.GetVector(), Before);
}

}  // namespace

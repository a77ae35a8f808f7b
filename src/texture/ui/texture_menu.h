#pragma once

// The texture menu of the material page (23 items, built from a table) behind a tool button,
// and the font button of its "Text" command. The items report their Tag; the main window
// hands it to the texture editor.

#include <QWidget>
#include <cstdint>

class QMenu;
class QToolButton;

struct TTextureMenuItem {
  const char* Name;
  const char* Caption;
  int32_t Tag;
};
inline constexpr TTextureMenuItem TextureMenuItems[] = {
    {"Newtexture1", "Random texture 128x128", 0},
    {"Randomtexture1", "Random texture Custom size", 1},
    {"Fillwithcolor1", "Fill with color", 2},
    {"FillwithcolorStyle1", "Fill with color Custom style", 3},
    {"Blur1", "Blur", 4},
    {"Noise1", "Noise", 5},
    {"invertcolors1", "Invert colors", 6},
    {"ogray1", "To gray", 7},
    {"Sharpen1", "Sharpen", 8},
    {"Gamma1", "Gamma", 9},
    {"Crop1", "Crop", 10},
    {"Resize1", "Resize picture", 11},
    {"aext1", "Text", 12},
    {"Ellipse1", "Ellipse", 13},
    {"RoundRect1", "Round rect", 14},
    {"Chessboard1", "Chess-board", 15},
    {"Exchangechannels1", "Exchange channels", 16},
    {"Enlargerect1", "Enlarge rect", 17},
    {"Invert1", "Invert rect", 18},
    {"Cropandreposittxcoords1", "Crop and reposit TxCoords", 19},
    {"Resizecanvas1", "Resize canvas", 20},
    {"Quake1palette1", "Quake 1 palette", 21},
    {"Vexmopicture1", "Vexmo logo", 22},
};

class TTextureMenuPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TTextureMenuPanel(QWidget* Parent = nullptr);

  QToolButton* TextureMenuButton = nullptr;  // opens the texture menu
  QMenu* TextureMenu = nullptr;
  QToolButton* ToolButton135 = nullptr;  // "Select font ..."

 signals:
  // A texture menu item was clicked; the Shift key is read by the command.
  void TextureMenuClicked(int32_t Tag);
  void FontClicked();
};

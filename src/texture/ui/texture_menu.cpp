/*
 * Builds the panel's menu button and the font button next to it, and does no texture work itself.
 * A chosen item leaves as TextureMenuClicked with its Tag from TextureMenuItems, a font click as
 * FontClicked.
 */
#include "texture/ui/texture_menu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

TTextureMenuPanel::TTextureMenuPanel(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("TextureMenuPanel"));
  TextureMenu = new QMenu(this);
  TextureMenu->setObjectName(QStringLiteral("TextureMenu"));
  for (const TTextureMenuItem& I : TextureMenuItems) {
    QAction* A = TextureMenu->addAction(QString::fromLatin1(I.Caption));
    A->setObjectName(QString::fromLatin1(I.Name));
    A->setData(I.Tag);
    // One handler for every item, told apart by the Tag.
    const int32_t Tag = I.Tag;
    // Captures the Tag by value, because the loop variables are gone by the time an item is
    // clicked.
    connect(A, &QAction::triggered, this, [this, Tag] { emit TextureMenuClicked(Tag); });
  }

  TextureMenuButton = new QToolButton(this);
  TextureMenuButton->setObjectName(QStringLiteral("TextureMenuButton"));
  TextureMenuButton->setText(QStringLiteral("Texture"));
  TextureMenuButton->setToolTip(
      QStringLiteral("Texture image commands (with Shift: on the whole picture)"));
  TextureMenuButton->setMenu(TextureMenu);
  // The button's own click is connected to nothing here, so a press opens the menu at once.
  TextureMenuButton->setPopupMode(QToolButton::InstantPopup);

  ToolButton135 = new QToolButton(this);
  ToolButton135->setObjectName(QStringLiteral("ToolButton135"));
  ToolButton135->setText(QStringLiteral("Font"));
  ToolButton135->setToolTip(QStringLiteral("Select font ..."));
  connect(ToolButton135, &QToolButton::clicked, this, [this] { emit FontClicked(); });

  auto* L = new QHBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(TextureMenuButton);
  L->addWidget(ToolButton135);
  // The stretch takes the spare width and keeps both buttons together at the start of the row.
  L->addStretch();
}

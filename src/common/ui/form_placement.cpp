#include "common/ui/form_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "common/form_storage_helpers.h"
#include "common/ui/control_helpers.h"

namespace {

std::optional<int32_t> StoredInteger(const TFormStorage& Storage, const QString& Name) {
  int32_t N;
  if (Name.isEmpty() || !TryParseStoredInteger(Storage.StoredValue(Name), N)) return std::nullopt;
  return N;
}

}  // namespace

void RestoreFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                          const QString& TopName, const QString& WidthName,
                          const QString& HeightName, int32_t MinWidth, int32_t MinHeight) {
  if (!Form || !Storage) return;
  const QScreen* Screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
  const QSize ScreenSize = Screen ? Screen->geometry().size() : QSize(1024, 768);
  const QRect G = Form->geometry();
  const TFormGeometry P =
      PlaceFormOnScreen({G.left(), G.top(), G.width(), G.height()},
                        StoredInteger(*Storage, LeftName), StoredInteger(*Storage, TopName),
                        StoredInteger(*Storage, WidthName), StoredInteger(*Storage, HeightName),
                        MinWidth, MinHeight, ScreenSize.width(), ScreenSize.height());
  Form->resize(P.Width, P.Height);
  if (P.Left != G.left() || P.Top != G.top()) {
    // Keep the restored position instead of letting the window system place the window.
    Form->setAttribute(Qt::WA_Moved);
    Form->move(P.Left, P.Top);
  }
}

void SaveFormPlacement(QWidget* Form, TFormStorage* Storage, const QString& LeftName,
                       const QString& TopName, const QString& WidthName,
                       const QString& HeightName) {
  if (!Form || !Storage) return;
  const QRect G = Form->geometry();
  const std::pair<const QString&, int32_t> Items[] = {
      {WidthName, G.width()}, {HeightName, G.height()}, {LeftName, G.left()}, {TopName, G.top()}};
  for (const auto& [Name, Value] : Items)
    if (!Name.isEmpty()) Storage->WriteStoredInteger(Name, Value);
}

void InstallFormStorageMessages() {
  // A stored value that cannot be read is a failure to report.
  SetFormStorageMessageHandler([](const QString& Text) { ShowErrorMessage(Text); });
}

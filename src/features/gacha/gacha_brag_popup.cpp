#include "features/gacha/gacha_brag_popup.h"

#include "base/not_yet.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr float kOneCardDepth = -240;  // a single hero stands nearer
constexpr float kFlight = 0.2f;
constexpr float kFlightDelay = 0.1f;

}  // namespace

void GachaBragPopup::Apply(const List<Handle<MenuCardViewer>>& views) {
  cards = views.Take(gridSpacer.Count());
  for (int i = 0; i < gridSpacer.Count(); ++i) gridSpacer[i]->SetActive(i < cards.Count());
  if (grid) grid->Reposition();
  if (cards.Count() == 1) {
    const Vec3 at = gridSpacer[0]->LocalPosition();
    gridSpacer[0]->SetLocalPosition({at.x, at.y, kOneCardDepth});
  }
  for (int i = 0; i < cards.Count(); ++i) {
    cards[i]->SetSort("Default", maxSortOrder + 1);
    Tween::MoveWorld(cards[i], gridSpacer[i]->WorldPosition(), kFlight).Eased(Ease::InQuad).Delay(kFlightDelay);
  }
}

// Where a brag is told is not settled yet: no screen opens this pop-up so far.
void GachaBragPopup::Brag() { NotYet("the brag of a summon"); }

void GachaBragPopup::No() {
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("NO_SOCIAL_PURCHASE_GIFT"), this,
                                BindWeak([this] { Close(); }));
}

void GachaBragPopup::Close() {
  for (const Handle<MenuCardViewer>& card : cards) {
    if (card) Tween::Move(card, {0, 0, 0}, kFlight).Eased(Ease::InCubic);
  }
  After(kFlight, [this] { ScenePopupController::Close(); });
}

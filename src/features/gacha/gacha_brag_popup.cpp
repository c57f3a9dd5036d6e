/*
 * Borrows card views from the screen that opened it, flies them to the places here and hands them
 * back on closing. Apply notes each card's old parent and sorting before it moves the card, so
 * homes and cards share an index until Close has used the notes and cleared them. Brag closes the
 * pop-up once the server has accepted, while No asks in a yes/no box first.
 */
#include "features/gacha/gacha_brag_popup.h"

#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr float kOneCardDepth = -240;  // a single hero stands nearer
constexpr float kFlight = 0.2f;
constexpr float kFlightDelay = 0.1f;

}  // namespace

void GachaBragPopup::Apply(const List<Handle<MenuCardViewer>>& views) {
  // Views past the last place are not touched: with three places and five views, the first three
  // are taken.
  cards = views.Take(gridSpacer.Count());
  for (int i = 0; i < gridSpacer.Count(); ++i) gridSpacer[i]->SetActive(i < cards.Count());
  if (grid) grid->Reposition();
  if (cards.Count() == 1) {
    const Vec3 at = gridSpacer[0]->LocalPosition();
    gridSpacer[0]->SetLocalPosition({at.x, at.y, kOneCardDepth});
  }
  homes.Clear();
  for (int i = 0; i < cards.Count(); ++i) {
    // A card is drawn with the screen it belongs to: it joins this one for as long as it is shown here, and goes home
    // as it came.
    const Handle<Node> card = cards[i]->GetNode();
    // Has to be read before SetParent and SetSort overwrite it. A card without a panel gets an
    // entry too, which keeps the indices aligned.
    homes.Add({card->Parent(), cards[i]->panel ? cards[i]->panel->sortingLayer : "Default",
               cards[i]->panel ? cards[i]->panel->sortingOrder : 0});
    card->SetParent(gridSpacer[i], Keep::WorldPose);
    cards[i]->SetSort("Default", maxSortOrder + 1);
    Tween::MoveWorld(cards[i], gridSpacer[i]->WorldPosition(), kFlight).Eased(Ease::InQuad).Delay(kFlightDelay);
  }
}

void GachaBragPopup::Brag() {
  if (!user) return;
  const Handle<GachaBragPopup> self(this);
  user->CallCloudFunction("AddSocialAction_Gacha", {}, [self](const CloudResult& result) {
    // The reply may come after the pop-up has gone, hence the handle tested here. A refusal shows
    // its text and leaves the pop-up open.
    if (!self) return;
    if (!result.Succeeded()) return self->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
    self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("POSTING_SUCCESS")});
    if (self->onTold) self->onTold();
    self->Close();
  });
}

void GachaBragPopup::No() {
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("NO_SOCIAL_PURCHASE_GIFT"), this,
                                BindWeak([this] { Close(); }));
}

void GachaBragPopup::Close() {
  for (int i = 0; i < cards.Count() && i < homes.Count(); ++i) {
    const Handle<MenuCardViewer>& card = cards[i];
    if (!card || !homes[i].parent) continue;
    card->GetNode()->SetParent(homes[i].parent, Keep::WorldPose);
    card->SetSort(homes[i].sortingLayer, homes[i].sortingOrder);
    Tween::Move(card, {0, 0, 0}, kFlight).Eased(Ease::InCubic);
  }
  homes.Clear();
  // The base close waits out the 0.2 s flight home started above.
  After(kFlight, [this] { ScenePopupController::Close(); });
}

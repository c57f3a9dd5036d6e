/*
 * Fills whichever account labels and hero pictures a screen has wired up from the player's data.
 * Enabling draws once from the current user and subscribes to updates, each of which runs the same
 * full redraw; disabling ends the subscription. The texts are set first and don't depend on the
 * portrait, which needs its own widgets and the hero's card.
 */
#include "ui/widgets/simple_account_info.h"

#include "battle/model/card_info.h"
#include "core/client_util.h"
#include "core/radio_station.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

void Show(const Handle<Label>& label, const std::string& text) {
  if (label) label->SetText(text);
}

}  // namespace

void SimpleAccountInfo::OnEnable() {
  // Drawn at once, without waiting for an update; with no current user the widgets stay as they
  // are until one comes.
  if (const Ref<UserInfo> user = AppServices::CurrentUser()) UpdateInfo(user);
  RadioStation::OnUserDataUpdated.Subscribe(this, &SimpleAccountInfo::UpdateInfo);
}

void SimpleAccountInfo::OnDisable() {
  RadioStation::OnUserDataUpdated.Unsubscribe(this, &SimpleAccountInfo::UpdateInfo);
}

void SimpleAccountInfo::UpdateInfo(const Ref<UserInfo>& user) {
  if (!user) return;
  const std::string level = ClientUtil::GetLocalStr("CODE_LV", false, user->Level);
  const std::string name = user->GetFullname(kTagColor);
  Show(userLevel, level);
  Show(nicknameOnly, name);
  Show(nickname, level + " " + name);
  Show(fireGem, ToText(user->FireGem));
  Show(earthGem, ToText(user->EarthGem));
  Show(waterGem, ToText(user->WaterGem));
  Show(superGem, ToText(user->SuperGem));
  Show(mileage, ToText(user->Mileage));
  Show(friendPoint, ToText(user->FriendPoint));
  Show(soulStone, Format("{0} / {1}", user->SoulStone, MasterTable::Const()->MaxSoulStone));

  // These three go together: with one of them missing, the tooltip is not set either, even if it
  // is wired.
  if (!repCard || !repCardShadow || !repAttb) return;
  // A representative hero the player no longer holds leaves the picture as it was.
  const Ref<CardInfo> card = user->GetCardInfo(user->RepresentCardID);
  // A card without a master record is treated like a hero no longer held.
  const Ref<MasterCard> master = card ? card->GetMasterCard() : nullptr;
  if (!master) return;
  CardViewerBase::SetCardImage(card->GetCardImageString(), master->ImageScale, repCard, repCardShadow);
  repAttb->SetSprite("CardInner_" + master->Element);
  if (repCardTooltip) {
    repCardTooltip->TOOLTIP_STRING = ClientUtil::GetLocalStr("TOOLTIP_REP_CARD", false, card->Level, master->GetName());
  }
}

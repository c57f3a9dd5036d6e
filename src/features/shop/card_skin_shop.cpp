/*
 * Shows the packages of one skin group and marks them for the player. Each row is filled in two
 * steps: Apply sets what depends on the package alone, then UpdateUserInfo sets the hero's name,
 * the sold mark and the tooltip. The popup runs the second step after filling the list and again
 * whenever the player's data changes. Buying only sends the product's ID to the listener.
 */
#include "features/shop/card_skin_shop.h"

#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/clip.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

constexpr Color kLacked{0.5f, 0.5f, 0.5f, 1};

// The first reward of type "CardSkin" decides the look of the whole package; null when it holds
// none.
Ref<PackageInnerItem> FirstSkin(const MasterTimeLimitShopItem& package) {
  return package.Rewards.Find(
      [](const Ref<PackageInnerItem>& reward) { return reward && reward->RewardType == "CardSkin"; });
}

}  // namespace

// The sold mark is cleared here because the row may have shown another package; UpdateUserInfo
// sets it again for the player.
void UIListItemCardSkinShopItem::Apply(const Ref<MasterTimeLimitShopItem>& package) {
  UIListItem::Apply(package);
  soldOut->SetActive(false);
  const MasterTable& tables = MasterTable::Instance();
  // Each step feeds the next: the reward's value is the skin's ID, and the skin's CardID leads to
  // the hero. A gap in the chain leaves the later ones null, and the code below tests for that.
  const Ref<PackageInnerItem> look = FirstSkin(*package);
  skinInfo = look ? tables.MasterCardSkin.GetOr(look->RewardValue) : nullptr;
  cardInfo = skinInfo ? tables.MasterCard.GetOr(skinInfo->CardID) : nullptr;
  skinName->SetText(skinInfo ? skinInfo->GetName() : std::string());

  // The store's price, as the store tells it.
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  if (listener) listener->Send(EPopupMsg::GetIapPriceString, {package->MarketItemID, answer});

  if (illustration && skinInfo && skinInfo->Illustration) {
    illustration->Apply(skinInfo->Illustration, false, IllustrationInfo::ImageType::Default);
    // The row shows the skin's picture at rest: an animated form holds its first pose.
    if (const Handle<ClipPlayer> clip = illustration->GetInChildren<ClipPlayer>()) clip->Stop();
  }
  // The first outline is handed over together with the main picture, so the loop starts at 1.
  // Without outlines an empty handle is passed.
  if (skinInfo && cardInfo) {
    CardViewerBase::SetCardImage(skinInfo->Img, cardInfo->ImageScale, skinImage,
                                 skinOutlines.GetOr(0, Handle<Picture>()));
    for (int i = 1; i < skinOutlines.Count(); ++i)
      CardCharacterImageHelper::ApplyCardImage(skinOutlines[i], skinInfo->Img, false);
  }

  const List<Ref<PackageInnerItem>> shown =
      package->Rewards.Where([](const Ref<PackageInnerItem>& reward) { return reward && !reward->Hidden; });
  // Visible rewards fill the boxes from the front and spare boxes are hidden: with four boxes and
  // three rewards, one of them hidden, two boxes show. Rewards beyond the last box are not shown.
  for (int i = 0; i < rewardList.Count(); ++i) {
    if (!rewardList[i]) continue;
    rewardList[i]->SetActive(i < shown.Count());
    if (i < shown.Count()) rewardList[i]->SetBox(shown[i]);
  }
}

void UIListItemCardSkinShopItem::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!data) return;
  // Owning the hero and having bought the package are separate: the first greys the name and
  // extends the tooltip, the second sets the sold mark.
  const bool owns =
      cardInfo && player->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == cardInfo->ID; });
  const std::string hero = cardInfo ? ClientUtil::GetLocalStr(cardInfo->Name) : std::string();
  cardName->SetText(hero);
  cardName->SetColor(owns ? Color{1, 1, 1, 1} : kLacked);
  soldOut->SetActive(player->TimeLimitShopHistory.Contains(data->ID));
  if (!tooltip) return;
  std::string text = data->GetTooltip();
  const Value lacking = data->ExtraInfos.GetOr("NoCardTooltip");
  // The package may name a text key for players without the hero; it is added below the usual
  // tooltip with the hero's name filled in.
  if (!owns && !lacking.IsNone()) text += "\n\n" + ClientUtil::GetLocalStr(lacking.ToString(), false, hero);
  tooltip->TOOLTIP_STRING = text;
}

void UIListItemCardSkinShopItem::Buy() {
  if (data && listener) listener->Send(EPopupMsg::PurchaseProduct, {data->MarketItemID});
}

List<Ref<MasterTimeLimitShopItem>> CardSkinBuyPopup::PackagesOf(const std::string& skinGroup) {
  return MasterTable::Instance().TimeLimitShop.Where([&](const Ref<MasterTimeLimitShopItem>& package) {
    // The test for a skin keeps out packages of the group that would give a row no look to show.
    return package && package->Enabled && package->ExtraInfos.GetOr("SkinGroup").ToString() == skinGroup &&
           FirstSkin(*package);
  });
}

void CardSkinBuyPopup::Init(const std::string& skinGroup, const Ref<UserInfo>& player) {
  group = skinGroup;
  user = player;
  itemList->Apply(PackagesOf(group), user, this);
  // Apply leaves the name, its colour and the tooltip unset, so this pass must follow the filling.
  for (const Handle<UIListItemCardSkinShopItem>& row : itemList->GetAllItems<UIListItemCardSkinShopItem>()) {
    row->UpdateUserInfo(user);
  }
}

void CardSkinBuyPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The message can arrive before Init has given a player. The rows are redrawn from the player
  // kept by Init, not from the message's parameters.
  if (msg != EPopupMsg::UserInfoUpdated || !user) return;
  for (const Handle<UIListItemCardSkinShopItem>& row : itemList->GetAllItems<UIListItemCardSkinShopItem>()) {
    row->UpdateUserInfo(user);
  }
}

/*
 * Fills one hero's set in the shop from its skin record: texts, two prices, a preview card and an
 * optional illustration. Init stores the record first, because UpdateUserInfo and OnLocalize
 * return early without it. UpdateUserInfo can run again with newer user data to refresh what is
 * sold out or on offer. The tap handlers decide nothing themselves; they find the enclosing
 * ShopPage_CardSkinSet and pass it this item.
 */
#include "features/cards/skins/card_skin_set_item.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/general_reward.h"
#include "data/master/master_card_skin.h"
#include "data/player/user_info.h"
#include "features/shop/card_skin_set_page.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/card_viewer_simple.h"

using ClientUtil::GetLocalStr;

namespace {

// A null reward returns before the icon or label is touched, so both keep what they showed.
void ShowPrice(const Ref<GeneralReward>& reward, const Handle<Sprite>& icon, const Handle<Label>& amount) {
  if (!reward) return;
  icon->SetSprite(reward->RewardType);
  amount->SetText(ToText(reward->RewardValue));
}

}  // namespace

void CardSkinSetItem::Init(const Ref<MasterCardSkin>& skin, const Ref<UserInfo>& user) {
  info = skin;
  GetNode()->SetName(Format("skinSet{0}", skin->ID));
  title->SetText(skin->GetSetName());
  desc->SetText(skin->GetSetDesc());
  cardSkinBtnTitle->SetText(GetLocalStr(skin->Img.empty() ? "BUY_ONLY_CARD_SKIN2" : "BUY_ONLY_CARD_SKIN"));
  ShowPrice(skin->SetPrice, priceIcon, price);
  ShowPrice(skin->Price, cardSkinPriceIcon, cardSkinPrice);
  // Built from the skin's own ids rather than from the player's cards, so the preview also works
  // for a hero the player lacks.
  ci = CardInfo::CreateMockCardInfo(-1, skin->CardID, 1, 0, true, false, skin->ID, -1, true);
  cardViewer->Apply(ci);
  if (illustration) illustration->Apply(skin->Illustration, true, CardIllustration::ImageType::Default);
  UpdateUserInfo(user);
  OnLocalize();
}

void CardSkinSetItem::UpdateUserInfo(const Ref<UserInfo>& user) {
  if (!info || !user) return;
  const bool owned = Util::ConvertBitArray(user->CardSkinList).Contains(info->ID);
  soldOut->SetActive(owned);
  // A player with neither the skin nor the hero sees no sold-out mark and no look-only button.
  const bool hasHero =
      user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == info->CardID; });
  cardSkinBuyBtn->SetActive(!owned && hasHero);
}

void CardSkinSetItem::OnLocalize() {
  if (!info || !tooltip) return;
  tooltip->SetDesc(Format("[FFD766]{0}[-]\n{1}\n\n * {2}\n * {3}\n * {4}", info->GetSetName(), info->GetSetDesc(),
                          GetLocalStr("GACHA_CARD_VIEWER_DESC"), GetLocalStr("TOOLTIP_HOW_TO_USE_CARD_SKIN"),
                          GetLocalStr("TOOLTIP_ILLUSTRATION_ONLY")));
}

void CardSkinSetItem::OnShowCard() {
  if (const auto page = GetInParents<ShopPage_CardSkinSet>()) page->ShowCard(Handle<CardSkinSetItem>(this));
}

void CardSkinSetItem::OnBuyCardSkin() {
  if (const auto page = GetInParents<ShopPage_CardSkinSet>()) page->BuyCardSkin(Handle<CardSkinSetItem>(this));
}

void CardSkinSetItem::OnBuyCardSkinSet() {
  if (const auto page = GetInParents<ShopPage_CardSkinSet>()) page->BuyCardSkinSet(Handle<CardSkinSetItem>(this));
}

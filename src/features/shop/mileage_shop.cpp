/*
 * Sells goods for the player's mileage. The page picks and sorts the goods on sale, makes a box
 * for each from a hidden template, and turns a press on a box into a popup for the count and then
 * a cloud call. A box fills itself from its good, counts down if the good belongs to an event, and
 * has the layouts above it arranged again when its height or visibility changes. The outcome of a
 * purchase goes to the screen as messages, so it does not depend on the page still being there.
 */
#include "features/shop/mileage_shop.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/shop_banner.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/shop_box.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"

// ---- a box ----

void MileageBuyBox::OnCreate() {
  if (timer) timer->SetActive(false);
  // Gathers every layout above the box, nearest first. This is done once, so a box moved to
  // another parent later would still arrange the old ones.
  for (Handle<Node> node = GetNode()->Parent(); node; node = node->Parent()) {
    if (const Handle<LayoutContainer> table = node->Get<LayoutContainer>()) parentTables.Add(table);
  }
}

void MileageBuyBox::Apply(const Ref<MasterMileageShopItem>& item, const Ref<UserInfo>& user, int) {
  mmsi = item;
  // The good must have a reward; the page's Init leaves out those without. The first one stands
  // for the whole good in count, fallback icon and tooltip.
  const Ref<GeneralReward> shown = item->ExtraReward.First();
  if (itemName) itemName->SetText(item->GetName());
  if (itemDesc2) itemDesc2->SetText(ClientUtil::GetRewardsInfoStr(item->ExtraReward, false));
  // RewardValue is an amount only for types that add up. For cards and runes it is an id, which
  // would make no sense as a count.
  if (itemCount) itemCount->SetText(Format("{0}", shown->IsAddableType() ? shown->RewardValue : 1));
  LoadBackground(*item);
  itemPrice->SetText(Format("{0}", item->CurrencyAmount));
  ShowPicture(*item, *shown);
  if (!item->UIInfos.Empty()) ClientUtil::ApplyUIInfos(Handle<Component>(this), item->UIInfos, parentTables);
  ShowTooltip(*shown, *user);
  if (item->IsEvent && timer) {
    timer->SetActive(true);
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// A box with a background of its own takes that picture's proportions.
void MileageBuyBox::LoadBackground(const MasterMileageShopItem& item) {
  if (!bgTexture || item.BGImg.empty()) return;
  StartRoutine(ClientUtil::LoadTexture(
      ClientUtil::ReplaceCDN(item.BGImg), BindWeak([this](const Ref<Texture>& texture) {
        if (!texture) return;
        bgTexture->SetTexture(texture);
        // The width stays and the height follows: a 600 by 200 picture has an aspect of 3, so a
        // texture 330 wide becomes 110 high. Without the casts the division would drop the
        // fraction.
        const float aspect = static_cast<float>(texture->Width()) / static_cast<float>(texture->Height());
        root->SetHeight(std::trunc(bgTexture->Width() / aspect));
        bgTexture->SetHeight(root->Height());
        bgTexture->SetActive(true);
        // The plain background goes only once the picture is there, so a failed load leaves it in
        // place.
        if (bg) bg->SetActive(false);
        RepositionParentTables();
      })));
}

void MileageBuyBox::ShowPicture(const MasterMileageShopItem& item, const GeneralReward& shown) {
  bool pictured = false;
  if (itemImg) {
    // The shop icon is set first and stays unless a case below replaces it, as when a card is not
    // in the master table.
    ClientUtil::SetTexture(itemImg, "ShopIcon", item.Img);
    const auto rewardOf = [&](const char* type) {
      return item.ExtraReward.Find([&](const Ref<GeneralReward>& reward) { return reward->RewardType == type; });
    };
    // Tested before the reward types, so such a good keeps its shop icon even if it holds a card
    // or a rune. The icon becomes a square: a height of 105 gives 136.5, cut to 136.
    if (item.Img == "legendcard") {
      const float side = std::trunc(itemImg->Height() * 1.3f);
      itemImg->SetSize({side, side});
    } else if (rewardOf("Rune")) {
      ClientUtil::SetTexture(itemImg, "MasteryAtlas", item.Img);
    } else if (const Ref<GeneralReward> card = rewardOf("Card")) {
      if (const auto master = MasterTable::Instance().MasterCard.GetOr(card->RewardValue)) {
        itemImg->SetTexture(CharacterManager::Instance()->LoadCharacterTexture(master->Img));
        itemImg->MakePixelPerfect();
      }
    }
    // Looks at the texture that was really set, so a picture that could not be found falls back to
    // the sprite named after the reward's type.
    pictured = itemImg->GetTexture() != nullptr;
  }
  if (itemImgSprite) {
    itemImgSprite->SetActive(!pictured);
    if (!pictured) itemImgSprite->SetSprite(shown.RewardType);
  }
}

// A card says whether the player owns it; anything else shows its reward's tooltip where it has one.
void MileageBuyBox::ShowTooltip(const GeneralReward& shown, const UserInfo& user) {
  if (shown.RewardType == "Card") {
    if (const auto card = MasterTable::Instance().MasterCard.GetOr(shown.RewardValue)) {
      tooltip->Apply(card);
      tooltip->SetEnabled(true);
      tooltip->descTextOverride = false;
      const bool owned = user.allCards.Any([&](const auto& each) { return each->MasterCardID == card->ID; });
      // Apply has to come first, because the ownership line is put in front of the description
      // already in the tooltip. The inner brackets are shown around the word; the outer ones are
      // colour markup, green for owned and red for not.
      tooltip->SetDesc((owned ? "[00CC00][" + ClientUtil::GetLocalStr("KINGDOMSHOP_TOOLTIP_HAVE")
                              : "[FF1212][" + ClientUtil::GetLocalStr("LABEL_NOT_HAVE")) +
                       "][-]\n" + tooltip->desc);
    }
  } else {
    std::string key = shown.GetTooltipKey();
    if (shown.RewardType == "Rune") {
      const auto rune = MasterTable::Instance().MasterRune.GetOr(shown.RewardValue);
      if (rune && rune->IsArtificialRune()) key = "TOOLTIP_ARTIFICIALRUNE";
    }
    const std::string text = ClientUtil::GetLocalStr(key);
    // A key that comes back unchanged has no text, so the tooltip is switched off rather than
    // showing the raw key.
    tooltip->SetEnabled(text != key);
    if (text != key) tooltip->SetDesc(text);
  }
}

Routine MileageBuyBox::UpdateTimer() {
  // The good is still shown at the very moment it ends; the first check after that leaves the loop
  // and hides the box.
  while (Util::GetServerTime() <= mmsi->EndDate.ToServerTime()) {
    timer->SetText(ClientUtil::GetRemainTimeStr(mmsi->EndDate.ToServerTime() - Util::GetServerTime()));
    co_await Seconds(1);
  }
  Hide();
}

void MileageBuyBox::Hide() {
  SetActive(false);
  // Comes after the box is switched off, so that the layouts can close the gap.
  RepositionParentTables();
}

void MileageBuyBox::RepositionParentTables() {
  for (const Handle<LayoutContainer>& table : parentTables) {
    if (table) table->RepositionLater();
  }
}

void MileageBuyBox::OnBuy() {
  // The page is looked up on each press; a box outside such a page does nothing.
  if (const auto page = GetInParents<ShopPage_Mileage>()) page->Buy(Handle<MileageBuyBox>(this));
}

// ---- the player's mileage ----

void MileageInfoBox::Apply(const Ref<UserInfo>& user) {
  const auto show = [](const Handle<Label>& label, const std::string& format, int amount) {
    if (!label) return;
    // Without a format the bare number is shown; otherwise the format is a text key that takes the
    // amount.
    label->SetText(format.empty() ? Format("{0}", amount) : FormatLocal(format, amount));
  };
  show(totalMileage, totalMileageFormat, user->GainMileage);
  show(remainMileage, remainMileageFormat, user->Mileage);
}

// ---- the page ----

void ShopPage_Mileage::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
  // The template is only copied from; Init switches each copy on.
  shopBoxTemplate->SetActive(false);
}

void ShopPage_Mileage::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  const DateTime now = Util::GetServerTime();
  List<Ref<MasterMileageShopItem>> items =
      MasterTable::Instance().MileageShop.Where([&](const Ref<MasterMileageShopItem>& item) {
        // Goods without rewards are left out because the box and the purchase popup both read the
        // first one.
        return item->IsSellable(player, now) && !item->ExtraReward.Empty();
      });
  items.Sort([](const auto& a, const auto& b) {
    // Higher priority first, then lower ID: priorities 5, 9, 5 for IDs 1, 2, 3 give the order 2,
    // 1, 3. The ID settles ties, so the order is the same each time.
    return a->UIPriority != b->UIPriority ? a->UIPriority > b->UIPriority : a->ID < b->ID;
  });
  for (int i = 0; i < items.Count(); ++i) {
    const Handle<MileageBuyBox> box = Instantiate(shopBoxTemplate, grid->GetNode());
    box->GetNode()->SetName(Format("mileageItem{0}", i));
    box->SetActive(true);
    box->Apply(items[i], player, i);
  }
  // From the inside out: the grid takes its size from the new boxes, the spacer moves below it,
  // and only then is the table around them arranged.
  grid->Reposition();
  if (bottomSpacer) bottomSpacer->MoveToLast();
  if (scrollViewTable) scrollViewTable->Reposition();
  if (infoBox) infoBox->Apply(player);
}

void ShopPage_Mileage::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  if (infoBox) infoBox->Apply(player);
}

void ShopPage_Mileage::Buy(const Handle<MileageBuyBox>& box) {
  const Ref<MasterMileageShopItem> item = box->mmsi;
  // A good without a price is not for sale: how many the mileage buys could not be told.
  if (item->CurrencyAmount <= 0) {
    if (listener) listener->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("SHOP_ITEM_NOT_FOR_SALE")});
    return;
  }
  if (!user->OnUsing("Mileage", item->CurrencyAmount, {.listener = listener.Lock()})) return;
  // The fraction is dropped, so the popup never offers more than the mileage covers: 1250 at a
  // price of 300 gives 4. The check above keeps the price from being zero here.
  const int most = static_cast<int>(user->GetCurrency("Mileage") / item->CurrencyAmount);
  // The callbacks hold these copies and not the page, which may be gone when the reply comes.
  const Handle<ScenePopupController> screen = listener;
  const Ref<UserInfo> player = user;
  const auto onBuy = [screen, player, item](int count) {
    screen->Send(EPopupMsg::WaitBoxOn);
    const Dict parameters{{"ShopItemID", item->ID}, {"BuyCount", count}};
    player->CallCloudFunction("BuyMileageItem", parameters, [screen, player](const CloudResult& result) {
      // The screen can close while the call runs, and then there is nothing left to tell.
      if (!screen) return;
      // Sent before the result is looked at, so a refusal also takes the wait box away.
      screen->Send(EPopupMsg::WaitBoxOff);
      if (!result.Succeeded()) return screen->Toast(RefusalText(result));
      const Value rewards = result.reply.GetOr("Rewards");
      if (rewards.IsList() && rewards.AsList().Count() >= 2) {
        // With several rewards the news of the player's state is handed to the reward popup as a
        // callback instead of being sent right away.
        const Callback refresh = [screen, player] {
          if (screen) screen->Send(EPopupMsg::NewUserInfoReceived, {player});
        };
        screen->StartRoutine(ClientUtil::ShowRewardPopup(screen, rewards.AsList(), {}, {}, refresh));
        return;
      }
      // One reward shows on its own, and the player's state follows at once. A reply without it still opens the box,
      // which, given nothing, closes.
      const Value reward = result.reply.GetOr("Reward");
      screen->StartRoutine(ClientUtil::ShowRewardPopup(screen, reward.IsMap() ? List<Value>{reward} : List<Value>{}));
      screen->Send(EPopupMsg::NewUserInfoReceived, {player});
    });
  };
  ClientUtil::LoadScene<ReqBuyItemPopup>(
      "ReqBuyItemPopup",
      [player, item, most, onBuy](Handle<ReqBuyItemPopup> popup) {
        popup->Init(player, item->ExtraReward.First(), "Mileage", item->CurrencyAmount, most, onBuy);
      },
      screen);
}

#include "features/shop/purchase_popups.h"

#include "battle/model/card_info.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

bool OwnsEveryLegend(const UserInfo& user) {
  return !MasterTable::Instance().MasterCard.Any([&](const Ref<MasterCard>& card) {
    return card && card->isEnabled && card->Gachable && card->Tier == 3 &&
           !user.allCards.Any([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == card->ID; });
  });
}

void ReqBuyItemPopup::Init(const Ref<UserInfo>& player, const Ref<GeneralReward>& unit, const std::string& currency,
                           int unitPrice, int purchaseMax, std::function<void(int)> onBuyFunc) {
  onBuy = std::move(onBuyFunc);
  user = player;
  rewardData = unit;
  CurrencyType = currency;
  CurrencyValue = unitPrice;
  buyLimit = std::min(kLargestCount, purchaseMax);
  amountInput->SetText(ToText(reqAmount), false);
  title->SetText(unit->GetName());
  currencyIcon->SetSprite(currency);
  UpdateUI();
}

void ReqBuyItemPopup::SetTitle(const std::string& text) { title->SetText(text); }

void ReqBuyItemPopup::UpdateUI() {
  const auto shown = New<GeneralReward>(rewardData->RewardType, reqAmount * rewardData->RewardValue, rewardData->Extra);
  shown->OverrideImg = rewardData->OverrideImg;
  if (shown->IsAddableType()) {
    reward->SetBox(shown);
  } else {
    reward->SetBox(rewardData);
    (reward->itemLabel ? reward->itemLabel : reward->gemNum)->SetText(ToText(reqAmount));
  }
  price->SetText(Format("{0:#,##0}", static_cast<int64_t>(reqAmount) * CurrencyValue));
  priceTable->Reposition();
  buyBtn->SetInteractable(reqAmount > 0);
}

// A number is held to 0..buyLimit while the input keeps what was typed; anything else puts the count back.
void ReqBuyItemPopup::InputValueChanged(const std::string& text) {
  if (text.empty()) {
    reqAmount = 0;
  } else if (const std::optional<int> typed = Text::TryParseInt(text)) {
    reqAmount = std::clamp(*typed, 0, std::max(buyLimit, 0));
  } else {
    amountInput->SetText(ToText(reqAmount), false);
  }
  UpdateUI();
}

void ReqBuyItemPopup::Show(int amount) {
  reqAmount = amount;
  amountInput->SetText(ToText(reqAmount), false);
  UpdateUI();
}

void ReqBuyItemPopup::Plus() { Show(std::min(reqAmount + 1, buyLimit)); }
void ReqBuyItemPopup::Minus() { Show(std::max(reqAmount - 1, 0)); }
void ReqBuyItemPopup::Max() { Show(std::max(buyLimit, 0)); }
void ReqBuyItemPopup::Min() { Show(1); }

void ReqBuyItemPopup::ReqBuy() {
  if (reqAmount < 1) return UpdateUI();
  if (onBuy) onBuy(reqAmount);
  ReqClose();
}

void ShopBuyAdSuggestPopup::Apply(const Ref<UserInfo>& player, const std::string& currencyType, int,
                                  const std::string& productType, int productValue, Callback afterAd, Callback noAd) {
  user = player;
  afterShowAd = std::move(afterAd);
  noAdAct = std::move(noAd);
  if (currencyType != "None") return ReqClose();
  if (player->IsDoubleMember()) {
    if (afterShowAd) afterShowAd();
    SendToFather(EPopupMsg::ShowAdRemovedToast, {"ShopMultiply"});
    return ReqClose();
  }
  const int multiplier = MasterTable::Const()->ShopMultiplierByAd;
  desc->SetText(FormatLocal("SUGGEST_AD_DESC", multiplier));
  defaultReward->SetBox(productType, productValue, 0);
  AdReward->SetBox(productType, productValue * multiplier, 0);
}

void ShopBuyAdSuggestPopup::ShowAd() {
  const Handle<ShopBuyAdSuggestPopup> self(this);
  AdManager::Instance().ShowAd(
      "ShopMultiply",
      [self] {
        if (!self) return;
        if (self->afterShowAd) self->afterShowAd();
        self->ReqClose();
      },
      [self] { ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("NO_MORE_ADS"), self); });
}

void ShopBuyAdSuggestPopup::NoAd() {
  if (noAdAct) noAdAct();
  ReqClose();
}

void HighRankBragPopup::Apply(const Ref<UserInfo>& player, int rank, Callback closed) {
  first->SetActive(rank == 1);
  second->SetActive(rank == 2);
  third->SetActive(rank == 3);
  other->SetActive(rank < 1 || rank > 3);
  other->SetText(ToText(rank));
  user = player;
  onClose = std::move(closed);
}

void HighRankBragPopup::Brag() {
  const Handle<HighRankBragPopup> self(this);
  user->CallCloudFunction("AddSocialAction_RankGift", {}, [self](const CloudResult& result) {
    if (!self) return;
    if (!result.Succeeded()) {
      const std::string reason = result.failed ? result.error : result.ErrNo();
      return self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(reason)});
    }
    self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("POSTING_SUCCESS")});
    self->Close();
  });
}

void HighRankBragPopup::No() {
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("NO_SOCIAL_PURCHASE_GIFT"), this,
                                BindWeak([this] { Close(); }));
}

void HighRankBragPopup::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
}

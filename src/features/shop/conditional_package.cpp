/*
 * Shows conditional packages, either one as an offer of its own or all sellable ones as rows of a
 * list, and passes purchases on as PurchaseProduct messages. The offer and the rows draw the same
 * art and ask for the store's price with GetIapPriceString, whose answer comes through a callback
 * that rewrites the label. UserInfoUpdated makes the offer and the list test again what can be
 * sold, and each closes once nothing is left. A countdown runs in the offer and in each active row
 * for as long as ConditionalPackageView::Runs allows.
 */
#include "features/shop/conditional_package.h"

#include "core/server_clock.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/master_iap_package.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

constexpr float kSettleSeconds = 0.5f;  // before the back key may close the offer
constexpr std::string_view kBattleScene = "Battle2";

// The package's rewards as the table lists them, but for those it keeps out of the contents display.
List<Ref<GeneralReward>> ShownRewards(const MasterConditionalPackageShopItem& package) {
  List<Ref<GeneralReward>> shown;
  for (const Ref<PackageInnerItem>& item : package.Rewards) {
    if (item && !item->Hidden) shown.Add(item);
  }
  return shown;
}

}  // namespace

// ---- what the offer and the row share ----

void ConditionalPackageView::ShowCharacter(const MasterConditionalPackageShopItem& package,
                                           const Handle<Picture>& charImg, const Handle<Picture>& shadow,
                                           const Handle<Picture>& charBG) {
  // Hidden first, because a reused row may still show the last package's hero; a package without
  // art leaves it hidden.
  if (charImg) charImg->SetActive(false);
  if (!package.CharImg.empty() && charImg) {
    CardCharacterImageHelper::ApplyCharacterImage(charImg, package.CharImg);
    CardCharacterImageHelper::ApplyCharacterImage(shadow, package.CharImg);
    charImg->SetActive(true);
  }
  if (!package.CharBackground.empty() && charBG) ClientUtil::LoadTexture("Map/" + package.CharBackground, charBG);
}

std::string ConditionalPackageView::PriceText(const MasterConditionalPackageShopItem& package,
                                              const std::string& answered) {
  // MarketPriceWon only decides whether the package is free. The amount on the label is the
  // store's own text, not this number.
  return package.MarketPriceWon == 0 ? ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE") : answered;
}

bool ConditionalPackageView::Runs(const Ref<UserInfo>& user, const ConditionalPackageInfo& offer, DateTime now) {
  const Ref<MasterConditionalPackageShopItem> package = offer.GetMasterData();
  // The package is tested for null before it is asked, as the table may not have it. IsSellable
  // can end the countdown before the end date does.
  return now < offer.EndDate.ToServerTime() && package && package->IsSellable(user, now);
}

// ---- the offer ----

// Over the hub the offer leaves its closing to the hub's back button, which it asks to stand over it once settled. A
// battle's screen puts the hub's interface away, and that button with it: there the offer's own close stands in for
// the back key.
void ConditionalPackagePopup::OnCreate() {
  customClose = Scenes::Loaded().Any([](const Ref<Scene>& scene) { return scene->Name() == kBattleScene; });
  if (closeBtn) closeBtn->SetActive(customClose);
  StartRoutine(Settle(), "Settle");
}

Routine ConditionalPackagePopup::Settle() {
  // CanClose stays false during this pause, so a press of the offer's own close button in the
  // first half second is dropped, not kept for later.
  co_await Seconds(kSettleSeconds);
  Send(EPopupMsg::ShowBackBtnUILayer, {Ref<Object>(this)});
  canClose = true;
}

void ConditionalPackagePopup::Init(const Ref<UserInfo>& player, const Ref<ConditionalPackageInfo>& target) {
  user = player;
  curItem = target;
  shopItem = target->GetMasterData();
  // A package that the table does not have closes the offer at once. shopItem stays null, and
  // UpdateUI and Buy then do nothing.
  if (!shopItem) return ReqClose();
  title->SetText(shopItem->GetName());
  ConditionalPackageView::ShowCharacter(*shopItem, charImg, shadow, charBG);
  rewards->Apply(ShownRewards(*shopItem), player);
  ClientUtil::ApplyUIInfos(Handle<Component>(this), shopItem->UIInfos);
  UpdateUI();
  RestartRoutine(Countdown(), "Countdown");
}

void ConditionalPackagePopup::UpdateUI() {
  if (!shopItem || sceneClosed) return;
  const bool sellable = shopItem->IsSellable(user, Util::GetServerTime());
  purchaseBtn->SetInteractable(sellable);
  const Ref<MasterConditionalPackageShopItem> package = shopItem;
  // The label's present text is passed as the answer, so a price already shown stays until the
  // store replies, while a free package gets its text at once.
  price->SetText(ConditionalPackageView::PriceText(*package, price->GetText()));
  // The store may reply after the offer has closed, hence the weak binding and the test of
  // sceneClosed. The package is captured, so the reply is matched to the one that was asked about.
  const CallbackObject<std::string> answer = BindWeak([this, package](const std::string& text) {
    if (!sceneClosed) price->SetText(ConditionalPackageView::PriceText(*package, text));
  });
  Send(EPopupMsg::GetIapPriceString, {package->MarketItemID, answer});
  if (!sellable) ReqClose();
}

Routine ConditionalPackagePopup::Countdown() {
  // The end of the countdown does not close the offer; UpdateUI does that when it finds the
  // package no longer sellable. Only Init starts the countdown again.
  while (curItem && ConditionalPackageView::Runs(user, *curItem, Util::GetServerTime())) {
    timer->SetText(ClientUtil::GetRemainTimeStr(curItem->EndDate.ToServerTime() - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}

void ConditionalPackagePopup::OnCloseBtn() {
  if (CanClose()) ReqClose();
}

void ConditionalPackagePopup::Buy() {
  // This only asks for the purchase. The offer stays open until a player update shows that the
  // package can no longer be sold.
  if (shopItem) Send(EPopupMsg::PurchaseProduct, {shopItem->MarketItemID});
}

void ConditionalPackagePopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
}

// ---- a row of the list ----

void UIListItem_ConditionalPackShopItem::Apply(const Ref<ConditionalPackageInfo>& offer) {
  UIListItem::Apply(offer);
  shopItem = offer->GetMasterData();
  // A row without a package hides itself and skips the rest, and the null shopItem turns its later
  // calls for price, name and purchase into no-ops.
  if (!shopItem) return SetActive(false);
  ConditionalPackageView::ShowCharacter(*shopItem, charImg, shadow, charBG);
  if (charRoot) PlaceFigures();
  rewards->Apply(ShownRewards(*shopItem), _userInfo);
  ClientUtil::ApplyUIInfos(Handle<Component>(this), shopItem->ShopUIInfos);
  // Called here although the player is unchanged, because the price can be requested only once
  // shopItem is set.
  UserInfoUpdated(_userInfo);
  OnLocalize();
  RestartCountdown();
}

// The package's figures stand in the row in their listed order, each at the panel's sorting plus its own order.
void UIListItem_ConditionalPackShopItem::PlaceFigures() {
  const Handle<CharacterManager> pool = CharacterManager::Instance();
  // The last package's figures go back to the pool first, or a reused row would show both sets.
  // Handles that are no longer alive are passed over.
  for (const Handle<SpriteAnimation>& made : figures) {
    if (pool && made) pool->TakeBack(made);
  }
  figures.Clear();
  // Without a panel the figures are created with an empty layer name and a base order of 0.
  const auto [layer, order] = charPanel ? charPanel->DrawnSorting() : std::pair<std::string, int>{};
  for (const Ref<SceneCharInfo>& info : shopItem->CharInfos) {
    // Creation can yield nothing; only real figures are kept, since this list is what the next
    // call hands back to the pool.
    if (const Handle<SpriteAnimation> figure = CreateSceneCharacter(*info, charRoot, order, layer)) figures.Add(figure);
  }
}

void UIListItem_ConditionalPackShopItem::UserInfoUpdated(const Ref<UserInfo>& player) {
  // The player is stored before the test, so that the countdown has it even while the listener or
  // the package is still lacking.
  _userInfo = player;
  if (!listener || !shopItem) return;
  const Ref<MasterConditionalPackageShopItem> package = shopItem;
  price->SetText(ConditionalPackageView::PriceText(*package, price->GetText()));
  const CallbackObject<std::string> answer = BindWeak(
      [this, package](const std::string& text) { price->SetText(ConditionalPackageView::PriceText(*package, text)); });
  listener->Send(EPopupMsg::GetIapPriceString, {package->MarketItemID, answer});
}

void UIListItem_ConditionalPackShopItem::OnLocalize() {
  if (!shopItem) return;
  title->SetText(shopItem->GetName());
  UpdateTooltip();
}

void UIListItem_ConditionalPackShopItem::UpdateTooltip() {
  if (tooltipBtn && shopItem) tooltipBtn->SetDesc(shopItem->GetTooltip());
}

void UIListItem_ConditionalPackShopItem::Buy() {
  if (shopItem && listener) listener->Send(EPopupMsg::PurchaseProduct, {shopItem->MarketItemID});
}

void UIListItem_ConditionalPackShopItem::OnEnable() {
  UIListItem::OnEnable();
  RestartCountdown();
}

void UIListItem_ConditionalPackShopItem::RestartCountdown() {
  // Apply and OnEnable both lead here, and either may come first. Whichever finds the offer, the
  // player and an active row starts the countdown; the other returns without effect.
  if (!data || !_userInfo || !IsActiveInScene()) return;
  RestartRoutine(Countdown(), "Countdown");
}

Routine UIListItem_ConditionalPackShopItem::Countdown() {
  // RestartCountdown has already tested the offer and the player, so the loop reads them directly.
  while (ConditionalPackageView::Runs(_userInfo, *data, Util::GetServerTime())) {
    timer->SetText(ClientUtil::GetRemainTimeStr(data->EndDate.ToServerTime() - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}

// ---- the list ----

List<Ref<ConditionalPackageInfo>> ConditionalPackageList::OnSale(const Ref<UserInfo>& player) {
  // No player gives an empty list, which makes UpdateUserInfo close the screen.
  if (!player) return {};
  return player->CurConditionalPackages.Where(
      [&](const Ref<ConditionalPackageInfo>& offer) { return offer->IsSellable(player); });
}

void ConditionalPackageList::Init(const Ref<UserInfo>& player) {
  user = player;
  UpdateUserInfo();
}

void ConditionalPackageList::UpdateUserInfo() {
  // The offers are filtered anew each time, so a package that has been bought or has run out loses
  // its row on the next update.
  const List<Ref<ConditionalPackageInfo>> offers = OnSale(user);
  packList->Apply(offers, user, Handle<ScenePopupController>(this));
  if (offers.Empty()) Close();
}

void ConditionalPackageList::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Tested after the base has handled the message, so that a closed list is neither filled nor
  // closed again.
  if (sceneClosed) return;
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUserInfo();
}

/*
 * Drives the shop screen over the hub. Init hands the player to the page tree and picks the policy
 * notice by country; Open and Close tell the hub which of its own parts to hide or bring back.
 * While the shop is up, OnMessage turns hub messages into refreshes of the page tree, which passes
 * them down to the pages. The remaining methods are entry points that load a further scene on top,
 * each filling it in a callback with the player or text captured at the call.
 */
#include "features/shop/shop_menu.h"

#include "data/master/general_reward.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/gacha/card_growth_pass.h"
#include "features/shop/cash_charge.h"
#include "features/shop/charging_station.h"
#include "features/shop/shop_pages.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kBlurBrightness = 0.4f;
// The withdrawal policy in small type with airy lines; Japan's two notices are long, set wider and closer, in the
// smallest type that still reads.
constexpr float kPolicyFontSize = 14;
constexpr float kPolicyWidth = 330;
constexpr float kPolicyLineSpacing = 8;
constexpr float kJapanFontSize = 14;
constexpr float kJapanWidth = 350;
constexpr float kJapanLineSpacing = 2;
constexpr float kRemainCashFontSize = 14;

}  // namespace

void ShopMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  // Init has to come first, as it builds the tree and may drop pages from it. The update that
  // follows then reaches the pages left: the shown ones at once, the hidden ones through a flag
  // they act on when they are next shown.
  pageRoot->Init(player, Handle<ScenePopupController>(this));
  pageRoot->UpdateUserInfo(player);
  const std::string& nation = player->NationCode;
  if (policyRoot) policyRoot->SetActive(nation == "KR" || nation == "JP");
  if (policyDesc && nation == "KR") policyDesc->SetTextKey("IAP_ITEM_WITHRAWAL_OF_SUBSCRIPTION");
  if (policyDesc && nation == "JP") policyDesc->SetTextKey("JAPAN_IAP_POLICY");
  if (policyButton) policyButton->SetActive(nation != "JP");
  if (policyButtonJP) policyButtonJP->SetActive(nation == "JP");
}

void ShopMenu::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  pageRoot->UpdateUserInfo(player);
}

void ShopMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true, kBlurBrightness));
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  List<Value> currencies;
  // The hub gets one flag and then one nested list of names, so the names must stay wrapped in a
  // single list value.
  for (const std::string& currency : GetTabBarCurrencies()) currencies.Add(currency);
  SendToFather(EPopupMsg::TopBarExtra, {true, currencies});
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void ShopMenu::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  SendToFather(EPopupMsg::TopBarExtra, {false});
  SendToFather(EPopupMsg::ShowMyHomeUI, {true});
}

void ShopMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      // The message may come without a player; the pages are then refreshed with the one already
      // held. A new player is kept even after the scene has closed, but the pages are no longer
      // touched.
      if (!param.Empty()) user = param[0].As<Ref<UserInfo>>();
      if (!sceneClosed) pageRoot->UpdateUserInfo(user);
      break;
    case EPopupMsg::ShopPurchased:
      if (!param.Empty() && param[0].IsList()) {
        // The request for fresh player data sits in the callback handed to the reward popup and is
        // not sent from here.
        StartRoutine(ClientUtil::ShowRewardPopup(this, param[0].AsList(), {}, {},
                                                 Bind([this] { Send(EPopupMsg::NewUserInfoReceived); }), false, {},
                                                 kUnchanged, kUnchanged));
      }
      break;
    case EPopupMsg::PriceLocalizationLoaded:
      if (!sceneClosed) pageRoot->UpdatePrice();
      break;
    case EPopupMsg::Opened:
    case EPopupMsg::Closed: {
      // The shop steps aside for this one popup, known by its node name: hidden when it opens,
      // back when it closes. The pages are updated after the shop is active again, because an
      // inactive page is only flagged and not refreshed.
      if (!sender || sender->GetName() != "TLInfoPopup" || sceneClosed) break;
      SetActive(msg == EPopupMsg::Closed);
      if (msg == EPopupMsg::Closed) pageRoot->UpdateUserInfo(user);
      break;
    }
    case EPopupMsg::UISkinPreviewState: {
      // A message with no parameter counts as the end of the preview. The camera request goes out
      // even when the scene is closed, so the camera still returns to its default place.
      const bool previewing = param.GetOr(0, false).To<bool>();
      if (!sceneClosed) SetActive(!previewing);
      Request(New<CameraRequest>(previewing ? CamPos::CardTable : CamPos::Default, 0.5f, true));
      break;
    }
    case EPopupMsg::TradeShopRefreshed:
      // The loop walks a copy of the list, so a popup that leaves the list on closing cannot upset
      // the iteration.
      for (const Handle<IPopup>& popup : List<Handle<IPopup>>(GetPopups())) {
        if (popup && popup->GetName() == "ShopBuyAdSuggestPopup") popup->Close();
      }
      break;
    default: break;
  }
}

void ShopMenu::Purchase(const std::string& marketItemId) { Send(EPopupMsg::PurchaseProduct, {marketItemId}); }

void ShopMenu::OpenChargingStation(const std::string& targetType) {
  ClientUtil::LoadScene<ChargingStationPopup>(
      "ChargingStationPopup",
      [targetType, player = user](Handle<ChargingStationPopup> station) { station->Apply(targetType, player); }, this);
}

void ShopMenu::OpenCashChargingStation() {
  ClientUtil::LoadScene<CashChargingStation>(
      "CashChargingStation", [player = user](Handle<CashChargingStation> station) { station->Init(player, true); },
      this);
}

// The policies' long texts, left-aligned in small type.
void ShopMenu::ShowPolicyBox(const std::string& text, float fontSize, float width, float lineSpacing) {
  ClientUtil::LoadScene<OkPopupBox>(
      "PopupBox",
      [text, fontSize, width, lineSpacing](Handle<OkPopupBox> box) {
        box->label->fontSize = fontSize;
        box->label->SetWidth(width);
        box->label->spacingY = lineSpacing;
        box->SetText(text);
        box->SetAlignment(TextAlignment::Left);
      },
      this);
}

void ShopMenu::ShowPolicyDetail() {
  ShowPolicyBox(ClientUtil::GetLocalStr("WITHRAWAL_OF_SUBSCRIPTION_DETAIL"), kPolicyFontSize, kPolicyWidth,
                kPolicyLineSpacing);
}

void ShopMenu::ShowPolicyDetailJP1() {
  // The second number is what remains of the total: with Cash 500 and HardCash 120 the text gets
  // 120 and 380.
  ShowPolicyBox(FormatLocal("JAPAN_IAP_POLICY_DETAIL2", user->HardCash, user->Cash - user->HardCash), kJapanFontSize,
                kJapanWidth, kJapanLineSpacing);
}

void ShopMenu::ShowPolicyDetailJP2() {
  ShowPolicyBox(FormatLocal("JAPAN_IAP_POLICY_DETAIL", user->HardCash, user->Cash - user->HardCash), kJapanFontSize,
                kJapanWidth, kJapanLineSpacing);
}

void ShopMenu::ShowRemainCash() {
  const std::string text = FormatLocal("REMAIN_CASH_POPUP", user->HardCash, user->Cash - user->HardCash);
  ClientUtil::LoadScene<OkPopupBox>(
      "PopupBox",
      [text](Handle<OkPopupBox> box) {
        box->label->fontSize = kRemainCashFontSize;
        box->SetText(text);
      },
      this);
}

void ShopMenu::ShowCardGrowthPass(const Handle<UIListItemCardGrowthPass>& item) {
  // A row not yet bound to a pass opens nothing. The pass itself is captured rather than the row,
  // so the popup does not depend on the row still being there when it loads.
  if (!item || !item->data) return;
  ClientUtil::LoadScene<CardGrowthPassPopup>(
      "CardGrowthPassPopup",
      [player = user, pass = item->data](Handle<CardGrowthPassPopup> popup) { popup->Init(player, pass); }, this);
}

void ShopMenu::OnLink(const List<std::string>& path) { pageRoot->OnLink(path); }

void ShopMenu::OnWillSaveScene() {
  // Each page prepares its own subtree before it is hidden. Only the root's direct pages are put
  // away; SelectTab shows one again at the next Init.
  for (const Handle<ShopPageBase>& page : pageRoot->tabPages) {
    page->OnWillSaveScene();
    page->SetActive(false);
  }
}

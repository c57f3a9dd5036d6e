/*
 * Fills a page with one row per skin given to Init, counts down to the end date of the first, and
 * sells from the rows after a yes/no box. A purchase goes either to the listener as a store
 * product or through Buy, which calls the server and reports back to the screen. The badge lives
 * in two preference keys: InitNewNotiData raises it, IsShowNoti reads it, and RefreshNotiData puts
 * it out and remembers the end date, so that the remembered date does not raise it again.
 */
#include "features/shop/card_skin_set_page.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/skins/card_skin_set_item.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

using ClientUtil::GetLocalStr;

namespace {

// The short end date of the set to announce; the presence of the key alone lights the badge. The
// key below keeps the date already seen.
constexpr std::string_view kNewKey = "NewCardSkinSet";
constexpr std::string_view kLastKey = "LastCardSkinSet";

}  // namespace

void ShopPage_CardSkinSet::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
  itemTemplate->SetActive(false);
}

// Rows are added to createdItems and none are removed, so this expects a page that has not been
// filled yet.
void ShopPage_CardSkinSet::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
                                const List<Ref<MasterCardSkin>>& skins) {
  ShopPageBase::Init(player, screen);
  for (const Ref<MasterCardSkin>& skin : skins) {
    const Handle<CardSkinSetItem> row = Instantiate(itemTemplate, grid->GetNode());
    row->SetActive(true);
    row->Init(skin, player);
    createdItems.Add(row);
  }
  // The countdown follows this one set, whatever the end dates of the other rows. An empty list
  // leaves it null, and UpdateByTime then ends at once.
  firstItemInfo = skins.Empty() ? nullptr : skins[0];
  grid->Reposition();
  // OnEnable may have run before firstItemInfo was set, and its countdown has then already ended,
  // so it is started again here. An inactive page gets its countdown from OnEnable.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateByTime(), "UpdateByTime");
  }
}

void ShopPage_CardSkinSet::OnEnable() {
  ShopPageBase::OnEnable();
  RestartRoutine(UpdateByTime(), "UpdateByTime");
}

Routine ShopPage_CardSkinSet::UpdateByTime() {
  if (!firstItemInfo) co_return;
  while (true) {
    // The server's time is read on each pass, so the one-second waits add up no error. The text is
    // set before the end is tested: with 0.4 s left the next pass finds about -0.6 s, writes zero
    // and stops.
    const TimeSpan remaining = DateTime(firstItemInfo->SetEndDate) - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining < TimeSpan() ? TimeSpan() : remaining));
    if (remaining < TimeSpan()) co_return;
    co_await Seconds(1);
  }
}

void ShopPage_CardSkinSet::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  for (const Handle<CardSkinSetItem>& row : createdItems) row->UpdateUserInfo(player);
}

void ShopPage_CardSkinSet::ShowCard(const Handle<CardSkinSetItem>& row) {
  // The values are taken from the row now, so that the callback does not need the row once the
  // scene has loaded.
  const Ref<UserInfo> player = user;
  const Ref<CardInfo> card = row->ci;
  const Handle<Node> origin = row->cardViewer->GetNode();
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu", [player, card, origin](Handle<CardMenu> menu) { menu->Open(player, card, origin, 0, {}, -1); },
      listener);
}

void ShopPage_CardSkinSet::BuyCardSkin(const Handle<CardSkinSetItem>& row) {
  const Ref<MasterCardSkin> skin = row->info;
  const std::string name =
      GetLocalStr("CODE_CARDSKIN_NAME", false, skin->GetName(), GetLocalStr(row->ci->GetMasterCard()->Name));
  const Handle<ShopPage_CardSkinSet> page(this);
  // The box can outlive the page, so the callback holds a handle and tests it on the answer. A
  // skin with a MarketItemID is sold by the store; one without is paid for at its Price through
  // Buy.
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("BUY_CONFIRM", false, name), listener, [page, skin] {
    if (!page) return;
    if (!skin->MarketItemID.empty()) {
      page->listener->Send(EPopupMsg::PurchaseProduct, {skin->MarketItemID});
      return;
    }
    page->Buy("BuyCardSkin", skin, skin->Price);
  });
}

void ShopPage_CardSkinSet::BuyCardSkinSet(const Handle<CardSkinSetItem>& row) {
  const Ref<MasterCardSkin> skin = row->info;
  const Handle<ShopPage_CardSkinSet> page(this);
  // The whole set has no store branch: it goes to the server at SetPrice.
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("BUY_CONFIRM", false, skin->GetSetName() + "\n" + skin->GetSetDesc() + "\n"), listener, [page, skin] {
        if (page) page->Buy("BuyCardSkinSet", skin, skin->SetPrice);
      });
}

void ShopPage_CardSkinSet::Buy(const std::string& function, const Ref<MasterCardSkin>& skin,
                               const Ref<GeneralReward>& cost) {
  // Without a cost, or when OnUsing returns false, nothing is sent and the wait box never appears.
  if (!cost || !user->OnUsing(cost->RewardType, cost->RewardValue, {.listener = listener.Lock()})) return;
  const Handle<ScenePopupController> screen = listener;
  screen->Send(EPopupMsg::WaitBoxOn);
  // The callback keeps the screen and not the page, since the screen's wait box must go off even
  // if the page is gone by then. That happens before the result is examined, so a refusal releases
  // it too.
  user->CallCloudFunction(function, {{"SkinID", skin->ID}}, [screen](const CloudResult& result) {
    if (!screen) return;
    screen->Send(EPopupMsg::WaitBoxOff);
    // The refusal's message goes to the toast as the server gave it, not looked up.
    if (!result.Succeeded()) return screen->Toast(result.failed ? result.error : result.ErrNo());
    const Value rewards = result.reply.GetOr("Rewards");
    // A reply without a list of rewards shows no popup, but the screen is still told of the new
    // player data.
    if (rewards.IsList()) screen->StartRoutine(ClientUtil::ShowRewardPopup(screen, rewards.AsList()));
    screen->Send(EPopupMsg::NewUserInfoReceived);
  });
}

// ---- the badge ----

bool ShopPage_CardSkinSet::IsShowNoti() { return Preferences::HasKey(kNewKey); }

void ShopPage_CardSkinSet::RefreshNotiData() {
  // The date is copied before its key is deleted; the other order would lose it.
  Preferences::SetString(kLastKey, Preferences::GetString(kNewKey));
  Preferences::DeleteKey(kNewKey);
}

// A static of the page tree, kept here beside the set page's two keys that it writes.
void ShopPageBase::InitNewNotiData(const Ref<UserInfo>& player) {
  const DateTime now = Util::GetServerTime();
  const List<int> owned = Util::ConvertBitArray(player->CardSkinList);
  // The first match in the table's order wins. A set counts from its begin date up to, but not
  // including, its end date, and one with either date unset is passed over.
  const Ref<MasterCardSkin> first = MasterTable::Instance().MasterCardSkin.Find([&](const Ref<MasterCardSkin>& skin) {
    return skin && skin->SetBeginDate != ServerDateTime() && skin->SetEndDate != ServerDateTime() &&
           DateTime(skin->SetBeginDate) <= now && now < DateTime(skin->SetEndDate) && !owned.Contains(skin->ID);
  });
  if (!first) return Preferences::DeleteKey(kNewKey);
  const std::string end = first->SetEndDate.ToShortDateString();
  // Only the day is compared, so a second set ending on the day already seen raises no new badge.
  if (Preferences::GetString(kLastKey) != end) Preferences::SetString(kNewKey, end);
}

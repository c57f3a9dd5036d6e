/*
 * Fills the ranking, task and shop pages of the season's menu and sends their claims and
 * purchases. Each page's Apply takes the user, rebuilds its lists and leaves the single rows to
 * derive their look from their record and the server's time. Actions go from a row up to its page,
 * which raises the wait box, calls the server, and lowers the box before it handles the answer.
 * After a task claim or a purchase, the reward popup's callback tells the hub that the user's data
 * changed. Season-wide limits rest on an item's position in the full shop list.
 */
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "data/player/refusal_text.h"
#include "features/shop/shop_box.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/event_shop_item.h"
#include "data/master/general_reward.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_shop.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/shop/purchase_popups.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr const char* kAbyssToken = "AbyssToken";
constexpr int kLegendTicket = 69;  // the summon ticket of a legendary hero

}  // namespace

// Goes through the whole table and keeps the last band that fits, so where bands overlap the later
// row wins. Null when no band fits.
Ref<MasterAbyssCrackRankReward> AbyssRankRewardOf(const Ref<AbyssCrackRankRecord>& record) {
  Ref<MasterAbyssCrackRankReward> last;
  for (const auto& row : MasterTable::Instance().MasterAbyssCrackRankReward) {
    if (row && row->IsTargetReward(record, AbyssCrackRanks::TotalRecordCnt)) last = row;
  }
  return last;
}

// ---- A ranked record ----

void UIListItem_AbyssCrackRecord::OnCreate() {
  // The badge's own sprite and colour are saved before any record changes them; Apply passes them
  // on each time, since a row can show different records in turn.
  if (!userLevelBG) return;
  oriLevelBGName = userLevelBG->SpriteName();
  oriLVBGColor = userLevelBG->GetColor();
}

void UIListItem_AbyssCrackRecord::Apply(const Ref<AbyssCrackRankRecord>& record) {
  UIListItem::Apply(record);
  const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
  // A record from another season, or none at all, shows the empty face of the row, and the rest is
  // left untouched.
  const bool shown = season && record && record->MasterID == season->ID;
  empty->SetActive(!shown);
  main->SetActive(shown);
  if (!shown) return;
  nickName->SetText(record->Nickname);
  score->SetText(ToText(record->HighestScore));
  level->SetText(ToText(record->Level));
  ShowTitleBadge(userLevelBG, ShowUserTitle(userTitle, record->UserTitleID), oriLevelBGName, oriLVBGColor);
  if (nameTable) nameTable->Reposition();
  recordTypeIcon->SetSprite(record->IsBossRecord ? "icon_Boss_AbyssEnter" : "icon_AbyssEnter");
  // A boss record shows its level as it is; a floor record counts from zero, so index 4 reads as
  // 5, matching the numbers in the floor list.
  recordValue->SetText(ToText(record->IsBossRecord ? record->BossLevel : record->DungeonIdx + 1));
  const bool unranked = record->Rank == kUnranked;
  // Rank 2 hides the plain number and lights the second coloured label; rank 4 hides all the
  // coloured ones and shows a plain 4. With fewer than three coloured labels the plain number
  // serves for the top ranks too.
  const bool podium = !unranked && record->Rank >= 1 && record->Rank <= 3 && colorRankNum.Count() >= 3;
  rankNum->SetText(unranked ? "-" : ToText(record->Rank));
  rankNum->SetActive(!podium);
  for (int i = 0; i < colorRankNum.Count(); ++i) {
    colorRankNum[i]->SetActive(podium && i == record->Rank - 1);
    colorRankNum[i]->SetText(ToText(i + 1));
  }
  if (cardViewer) {
    cardViewer->Apply(CardInfo::CreateMockCardInfo(-1, record->RepresentCardID, record->RepresentCardLevel,
                                                   record->RepresentCardGrade, false, record->RepresentCardIsTr,
                                                   record->RepresentCardSkinID, -1, true));
  }
  const Ref<MasterAbyssCrackRankReward> bracket = AbyssRankRewardOf(record);
  // Only the first reward of the band is shown, and a record without a band, or a band without
  // rewards, gets no icon and an empty value.
  const Ref<GeneralReward> first = bracket ? bracket->Rewards.GetOr(0) : nullptr;
  if (rewardIcon) {
    rewardIcon->SetActive(first != nullptr);
    if (first) rewardIcon->SetSprite(first->RewardType);
  }
  if (rewardValue) rewardValue->SetText(first ? ToText(first->RewardValue) : "");
}

void UIListItem_AbyssCrackRecord::ShowDetail() {
  if (const Handle<AbyssCrackMenu> menu = listener.As<AbyssCrackMenu>()) menu->ShowRecordDetail(data);
}

// ---- The rank page ----

void AbyssCrackRankMenu::Apply(const Ref<UserInfo>& player, const Handle<AbyssCrackMenu>& menu) {
  user = player;
  mom = menu;
  // Fill comes first because it decides whether the wait for the count is showing, which is what
  // the check below reads. Any earlier countdown is stopped in between, so the page never runs
  // two.
  Fill();
  StopRoutine("UpdateTimer");
  // Only the wait for the count has a countdown; once it is over the page has filled itself again.
  if (waitForCalcRank->IsActive() && GetNode()->IsActiveInScene()) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void AbyssCrackRankMenu::Fill() {
  // The player's own row is filled directly and not through a list, so it must be given the user
  // and the listener by hand; ShowDetail finds the menu through that listener.
  myRank->_userInfo = user;
  myRank->listener = mom;
  myRank->Apply(user->LastAbyssCrackRecord);
  topRank->Apply(AbyssCrackRanks::AbyssCrackTopInfos, user, mom);
  if (myRankItem) {
    const std::string& mine = user->LastAbyssCrackRecord->objectId;
    Handle<Node> target;
    for (const auto& row : topRank->GetAllItems<UIListItem_AbyssCrackRecord>()) {
      // An empty ID is ruled out first, or a player without a stored record would match any listed
      // record that lacks an ID too.
      if (!mine.empty() && row->data && row->data->objectId == mine) target = row->GetNode();
    }
    myRankItem->targetObj = target;
  }
  mac = AbyssSeasonOf(user);
  calcRankEndDate = user->CurAbyssCrack->GetCalcEndDate();
  if (scroll) scroll->ResetPosition();
  const DateTime now = Util::GetServerTime();
  // The wait shows between the floors' end and the end of the count. With 10:00 and 10:30 it
  // appears at 10:00 and is gone at 10:30.
  waitForCalcRank->SetActive(calcRankEndDate > now && user->CurAbyssCrack->DungeonEndDate <= now);
}

void AbyssCrackRankMenu::ShowRankRewards() {
  if (mom) mom->ShowRankRewards();
}

Routine AbyssCrackRankMenu::UpdateTimer() {
  while (calcRankEndDate > Util::GetServerTime()) {
    calcRankTimer->SetText(ClientUtil::GetRemainTimeStr(calcRankEndDate - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
  // Fill and not Apply, since Apply would stop the very routine that is running here. The end date
  // has passed by now, so Fill also hides the wait.
  Fill();  // the counted ranks
  // The reward can be due from this moment on, so a player who stays on the page need not reopen
  // the menu to receive it.
  if (mom) mom->ReqRankReward();
}

// ---- A task ----

void UIListItem_AbyssCrackQuest::Apply(const Ref<AbyssCrackQuestInfo>& quest) {
  UIListItem::Apply(quest);
  macq = quest->GetMasterAbyssCrackQuest();
  if (!macq) return;
  // Seconds until the task starts: 90 means it opens in a minute and a half, while zero or less
  // means it has started. Before that the row shows only the waiting face and its blocker.
  const double wait = (quest->StartedAt.ToServerTime() - Util::GetServerTime()).TotalSeconds();
  const bool started = wait <= 0;
  const bool done = quest->Count >= macq->Repeat;
  waitForStart->SetActive(!started);
  blocker->SetActive(!started || (done && quest->IsRewarded));
  desc->SetActive(started);
  progress->SetActive(started);
  progressLB->SetActive(started);
  // A task with a link offers its button in place of the progress mark.
  onProgress->SetActive(started && !done && macq->Link.empty());
  if (linkBtn) linkBtn->SetActive(started && !macq->Link.empty());
  reqRewardBtn->SetActive(done && !quest->IsRewarded);
  // ReqQuestReward switches the button off when a claim is sent. The row may now show another
  // task, so it has to be usable again.
  if (const Handle<Button> button = reqRewardBtn->Get<Button>()) button->SetInteractable(true);
  onFinished->SetActive(done && quest->IsRewarded);
  const Ref<GeneralReward> first = macq->Rewards.GetOr(0);
  if (first) reward->SetBox(first);
  reward->SetActive(started && first);
  if (!started) return;
  std::string text;
  if (!macq->DescPrefix.empty()) text = ClientUtil::GetLocalStr(macq->DescPrefix) + "\n";
  desc->SetText(text + macq->GetDesc(macq->Desc));
  // With a target of 5 and a count of 7, an ordinary task reads 5 / 5, while a repeatable one
  // keeps its true count and reads 7 / 5.
  const int64_t shown = macq->Repeatable ? quest->Count : std::min<int64_t>(quest->Count, macq->Repeat);
  // A target of zero would leave the gauge without a scale, so only the text is written then.
  if (macq->Repeat > 0) progress->SetGauge(static_cast<double>(shown), static_cast<double>(macq->Repeat), true);
  progressLB->SetText(Format("{0} / {1}", shown, macq->Repeat));
  if (timer && GetNode()->IsActiveInScene()) {
    RestartRoutine(ResetTimer(), "ResetTimer");
  }
}

bool UIListItem_AbyssCrackQuest::RefreshesAt() const {
  // A date no later than the start of 2001 stands for a task without a refresh time.
  return data && data->NextRefreshDate.ToServerTime() > DateTime(2001, 1, 1);
}

void UIListItem_AbyssCrackQuest::OnEnable() {
  if (timer && RefreshesAt()) RestartRoutine(ResetTimer(), "ResetTimer");
}

Routine UIListItem_AbyssCrackQuest::ResetTimer() {
  // Counts to the task's own refresh if it has one, and otherwise to the end of the season's
  // floors.
  const DateTime target =
      RefreshesAt() ? data->NextRefreshDate.ToServerTime()
                    : (_userInfo && _userInfo->CurAbyssCrack ? _userInfo->CurAbyssCrack->DungeonEndDate : DateTime());
  // The time is read anew on each pass, so the text follows the clock even if a wait runs long.
  // The routine ends by itself once the target is reached.
  while (target > Util::GetServerTime()) {
    timer->SetText(ClientUtil::GetRemainTimeStr(target - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}

void UIListItem_AbyssCrackQuest::ReqQuestReward() {
  if (const auto page = GetInParents<AbyssCrackQuestMenu>()) page->ReqQuestReward(this);
}

// ---- The task page ----

void AbyssCrackQuestMenu::Apply(const Ref<UserInfo>& user) {
  userInfo = user;
  const List<Ref<AbyssCrackQuestInfo>>& quests = user->CurAbyssCrackQuests;
  // Claimed tasks go last; each group keeps the server's order.
  List<Ref<AbyssCrackQuestInfo>> ordered = quests.Where([](const auto& quest) { return !quest->IsRewarded; });
  ordered.AddRange(quests.Where([](const auto& quest) { return quest->IsRewarded; }));
  questList->Apply(ordered, user, mom);
  if (scroll) scroll->ResetPosition();
}

void AbyssCrackQuestMenu::ReqQuestReward(const Handle<UIListItem_AbyssCrackQuest>& row) {
  if (!row || !row->data || !row->macq) return;
  // Switched off before the request so that a second press cannot send the same claim while the
  // first is under way. A refusal switches it back on; after a success it waits for the row to be
  // filled again.
  if (const Handle<Button> button = row->reqRewardBtn->Get<Button>()) button->SetInteractable(false);
  mom->Send(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackQuestMenu> self = this;
  const Ref<MasterAbyssCrackQuest> quest = row->macq;
  // a claim sent again after a lost answer is answered as the first was
  userInfo->CallCloudFunction("ReqAbyssCrackQuestReward", {{"QuestID", row->data->MasterAbyssCrackQuestID}},
                              [self, row, quest](const CloudResult& result) {
                                if (!self || !self->mom) return;
                                self->mom->Send(EPopupMsg::WaitBoxOff, {});
                                if (!result.Succeeded()) {
                                  if (row) {
                                    if (const Handle<Button> button = row->reqRewardBtn->Get<Button>())
                                      button->SetInteractable(true);
                                  }
                                  return self->mom->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                                }
                                // the task's own text, its heading run straight into it
                                const std::string title = quest->GetDesc();
                                const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
                                // The popup's callback holds the menu and not the page, because it
                                // is the menu that passes the news on to the hub.
                                const Handle<AbyssCrackMenu> menu = self->mom;
                                self->StartRoutine(ClientUtil::ShowRewardPopup(menu, rewards, title, {}, [menu] {
                                  if (menu) menu->SendToFather(EPopupMsg::NewUserInfoReceived, {menu->user});
                                }));
                              });
}

// ---- A shop item ----

void UIListItem_AbyssCrackShopTab::Select() {
  if (const auto page = GetInParents<AbyssCrackShopMenu>()) page->OnTabSelected(data);
}

// ---- The shop page ----

void AbyssCrackShopMenu::Apply(const Ref<UserInfo>& user) {
  userInfo = user;
  eventInfo = AbyssSeasonOf(user);
  if (!eventInfo) return;
  const Ref<AbyssCrackInfo> record = eventInfo->GetEventInfo(user);
  int maxPage = 0;
  // Tabs run without gaps from 0 to the highest page in use: items on pages 0 and 2 alone still
  // give three tabs.
  for (const auto& item : eventInfo->Shop) maxPage = std::max(maxPage, item->ShopPage);
  List<int> pages;
  for (int page = 0; page <= maxPage; ++page) pages.Add(page);
  tabList->Apply(pages, user, listener);
  const Value names = eventInfo->SettingParams.GetOr("ShopTabNames");
  for (const auto& tab : tabList->GetAllItems<UIListItemToggleBtn>()) {
    // The season may name its tabs in a map keyed by the page number as text, such as "1" for the
    // second page; a page without a name falls back to the common label.
    const Value name = names.IsMap() ? names.AsMap().GetOr(ToText(tab->data)) : Value();
    tab->SetTabLabel(name.IsText() ? name.AsText() : "CODE_STEP");
    const Ref<EventShopItemBase> highlight = eventInfo->Shop.Find([&](const Ref<EventShopItemBase>& item) {
      const int index = eventInfo->Shop.IndexOf(item);
      // ShopHistory is indexed like the full Shop list and may be shorter than it, so the index is
      // checked before the read. An item counts as used up only if its SellCount is above zero;
      // zero never runs out here.
      const bool usedUp = record && index < record->ShopHistory.Count() &&
                          record->ShopHistory[index] >= item->SellCount && item->SellCount > 0;
      return item->Highlight && item->ShopPage == tab->data && !usedUp;
    });
    if (highlight) tab->SetHighlightReward(highlight->ProductType, highlight->ProductValue);
  }
  for (int page = 0; page <= maxPage; ++page) {
    // Opens on the first page that still has something to sell, so a player who emptied page 0
    // lands on page 1.
    if (!eventInfo->PageSoldOut(record, page)) return OnTabSelected(page);
  }
}

void AbyssCrackShopMenu::OnTabSelected(int idx) {
  curPage = idx;
  // Brings every tab into line with the chosen page, also when Apply makes the choice and no tab
  // was pressed.
  for (const auto& tab : tabList->GetAllItems<UIListItemToggleBtn>()) tab->OnClick(idx);
  List<Ref<EventShopItemBase>> items;
  for (const Ref<EventShopItemBase>& item : eventInfo->Shop) {
    if (item->ShopPage == idx) items.Add(item);
  }
  shopItemList->Apply(items, userInfo, listener);
  const Ref<AbyssCrackInfo> record = eventInfo->GetEventInfo(userInfo);
  const List<int> history = record ? record->ShopHistory : List<int>{};
  for (const auto& row : shopItemList->GetAllItems<UIListItem_EventShopItem>()) {
    // The index is looked up in the whole Shop and not in the filtered page, because the purchase
    // history and the server's ItemIdx both count that way.
    row->Init(userInfo, eventInfo->ID, eventInfo->Shop.IndexOf(row->data), history,
              eventInfo->IsLockedItem(record, row->data));
    row->onBuy = BindWeak([this](const Handle<UIListItem_EventShopItem>& bought) { BuyItem(bought); });
  }
  // Each page after the first stays locked until the one before it is sold out; page 0 has none
  // before it and is never locked.
  lockRoot->SetActive(curPage >= 1 && !eventInfo->PageSoldOut(record, curPage - 1));
}

void AbyssCrackShopMenu::BuyItem(const Handle<UIListItem_EventShopItem>& row) {
  const Ref<EventShopItemBase> item = row ? row->data : nullptr;
  if (!item || !eventInfo) return;
  const bool inTokens = item->CurrencyType == kAbyssToken;
  const Ref<AbyssCrackInfo> record = eventInfo->GetEventInfo(userInfo);
  // Tokens are kept in the season's record, every other currency with the user; without a record
  // the player has no tokens.
  const int have = inTokens ? (record ? record->Token : 0) : userInfo->GetCurrency(item->CurrencyType);
  if (inTokens && have < item->CurrencyAmount) {
    // Names the missing amount and not the price: at a price of 30 with 12 in hand it asks for 18
    // more.
    return ClientUtil::ShowPopupBox(FormatLocal("SHORTAGE_ABYSSTOKEN", item->CurrencyAmount - have), listener);
  }
  if (!inTokens && !userInfo->OnUsing(item->CurrencyType, item->CurrencyAmount, {.listener = listener.Lock()})) return;
  const Handle<AbyssCrackShopMenu> self = this;
  // One of a kind, or a hero drawn at random: asked for by name, and bought one at a time.
  if (item->SellCount == 1 || item->ProductType == "RandomCard") {
    ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", row->title->GetText()), listener, [self, row] {
      // The page or the row may be gone by the time the player answers, so both are tested here
      // and again in buyOne, which may wait for a second question.
      if (!self || !row) return;
      const auto buyOne = [self, row] {
        if (self && row) self->Buy(row, 1);
      };
      const EventShopItemBase& chosen = *row->data;
      // A player who already has every legendary hero is asked once more before this ticket is
      // bought; either way the purchase itself goes through buyOne.
      if (chosen.ProductType == "GachaTicket" && chosen.ProductValue == kLegendTicket &&
          OwnsEveryLegend(*self->userInfo)) {
        return ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("buy_item_HasAllLegendCards"), self->listener,
                                             buyOne);
      }
      buyOne();
    });
    return;
  }
  // The most that the player can pay for; the server refuses a count beyond what is left.
  const int most = item->CurrencyAmount > 0 ? have / item->CurrencyAmount : ReqBuyItemPopup::kLargestCount;
  // The limit is a whole-number division: 100 in hand at a price of 30 allows 3. A free item takes
  // the popup's largest count instead, which also avoids dividing by zero.
  ClientUtil::LoadScene<ReqBuyItemPopup>(
      "ReqBuyItemPopup",
      [self, row, most, player = userInfo](Handle<ReqBuyItemPopup> popup) {
        if (!row) return popup->Close();
        const EventShopItemBase& chosen = *row->data;
        popup->Init(player, New<GeneralReward>(chosen.ProductType, chosen.ProductValue), chosen.CurrencyType,
                    chosen.CurrencyAmount, most, [self, row](int count) {
                      if (self && row) self->Buy(row, count);
                    });
      },
      listener);
}

void AbyssCrackShopMenu::Buy(const Handle<UIListItem_EventShopItem>& row, int count) {
  // The index and the item are taken before the call, because the row may be showing something
  // else when the answer comes.
  const int index = eventInfo->Shop.IndexOf(row->data);
  const Ref<EventShopItemBase> item = row->data;
  listener->Send(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackShopMenu> self = this;
  userInfo->CallCloudFunction(
      "BuyAbyssCrackShopItem", {{"ItemIdx", index}, {"BuyCount", count}},
      [self, row, index, item](const CloudResult& result) {
        if (!self || !self->listener) return;
        self->listener->Send(EPopupMsg::WaitBoxOff, {});
        if (!result.Succeeded()) {
          return self->listener->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        }
        // Sold out arrives as a successful reply with this result, so it needs its own check. The
        // shop is then filled again, since what it showed no longer holds.
        if (result.reply.GetOr("Result").ToString() == "KINGDOM_SHOP_SOLDOUT") {
          self->listener->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("KINGDOM_SHOP_SOLDOUT")});
          return self->Apply(self->userInfo);
        }
        const Ref<AbyssCrackInfo> record = self->eventInfo->GetEventInfo(self->userInfo);
        // The history is read only after the reply, and a history too short for this index counts
        // as nothing bought. The row is marked straight away, without waiting for the whole page
        // to be refilled.
        if (row && record && record->ShopHistory.GetOr(index, 0) >= item->SellCount && item->SellCount > 0) {
          row->SoldOut();
        }
        const Handle<AbyssCrackMenu> menu = self->listener;
        const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
        self->StartRoutine(ClientUtil::ShowRewardPopup(menu, rewards, {}, {}, [menu] {
          if (menu) menu->SendToFather(EPopupMsg::NewUserInfoReceived, {menu->user});
        }));
      });
}

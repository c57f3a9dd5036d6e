/*
 * Fills and refreshes the ranking tab from standings that outlive the screen, since they sit in
 * static members. FetchRankRecord asks the server for them and stores the reply, and its callback
 * then redraws through UpdateRankPage. UpdateRecord folds the player's newest numbers into the
 * same stored ranking. The tab opens only after one full reply has been stored, and the sub-tab
 * index decides which standings are drawn.
 */
#include "features/meta/events/board_dice_popup.h"

#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/ranks/rank_widgets.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_zudu_zorede.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

// The board's ranking tab: the player's place, the guild's and the friends', as the server ranks them.

Ref<UserEventRankInfo> ZuduZoredeEventPopup::ZuduZoredeRankInfo;
Ref<UserEventRankInfo> ZuduZoredeEventPopup::GuildRankInfo;
List<Ref<UserEventRankRecord>> ZuduZoredeEventPopup::FriendsRankInfos;
// Turns true once a reply holding both the players' and the guilds' maps has been stored; until
// then ShowRankTab doesn't open the page.
bool ZuduZoredeEventPopup::firstFetch = false;

void ZuduZoredeEventPopup::ShowRankTab() {
  if (!canClose) return;
  // Before the first stored reply a press shows a toast and starts the request, leaving the
  // current tab up. The reply doesn't switch tabs, so the player has to press again.
  if (!firstFetch) {
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("LABEL_USER_EVENT_RANK_NOT_LOADED")});
    return FetchRankRecord();
  }
  eventTab->SetActive(false);
  rankTab->SetActive(true);
  for (const Handle<ToggleBtnBase>& button : tabBtns) button->OnClicked(button->Idx == 1);
  ShowRankSubTab(curRankTypeIdx);
}

void ZuduZoredeEventPopup::ShowRankSubTab(int idx) {
  // With the three default kinds, 0 to 2 pass, and -1 or 3 changes nothing. UpdateRankPage reads 1
  // as the friends and 2 as the guilds.
  if (idx < 0 || idx >= MarbleRankTypeList.Count()) return;
  for (const Handle<ToggleBtnBase>& button : rankSubTabBtns) button->OnClicked(button->Idx == idx);
  curRankTypeIdx = idx;
  UpdateRankPage();
}

void ZuduZoredeEventPopup::FetchRankRecord() {
  const Ref<ZuduZoredeEventInfo>& board = user->CurZuduZoredeEvent;
  // One request runs at a time, and none is sent without an event or once its end has been reached
  // on the server's clock.
  if (isFetching || !board || board->RealEndDate <= Util::GetServerTime()) return;
  const Ref<MasterZuduZorede> master = board->GetMasterData();
  if (!master) return;
  isFetching = true;
  const Handle<ZuduZoredeEventPopup> self = this;
  // Taken now, so that the reply is filed under the event that was asked about.
  const int masterID = master->ID;
  user->CallCloudFunction("GetZuduZoredeRankInfo", {}, [self, masterID](const CloudResult& result) {
    // Cleared before the result is checked, so a failed call doesn't block the next one. The
    // screen may be gone by now; the static rankings are filled either way.
    if (self) self->isFetching = false;
    if (!result.Succeeded()) return;
    if (!ZuduZoredeRankInfo) ZuduZoredeRankInfo = New<UserEventRankInfo>();
    if (!GuildRankInfo) GuildRankInfo = New<UserEventRankInfo>();
    const Value users = result.reply.GetOr("UserRankInfo");
    const Value guilds = result.reply.GetOr("GuildRankInfo");
    if (!users.IsMap() || !guilds.IsMap()) return;
    ZuduZoredeRankInfo->SetData(masterID, users.AsMap());
    GuildRankInfo->SetData(masterID, guilds.AsMap());
    // Emptied even when the reply brings no friends, so an older list isn't left standing.
    FriendsRankInfos.Clear();
    if (const Value friends = result.reply.GetOr("FriendsRank"); friends.IsList()) {
      UserEventRankInfo::SetRankList(masterID, friends.AsList(), FriendsRankInfos);
    }
    firstFetch = true;
    if (self) self->UpdateRankPage();
  });
}

// Needs the player's current event to be set. "NewRankData" carries the new place as a number,
// "NewRecords" a map whose values are copied by name; either may be missing.
void ZuduZoredeEventPopup::UpdateRecord(const Dict& reply) {
  if (!ZuduZoredeRankInfo) ZuduZoredeRankInfo = New<UserEventRankInfo>();
  const int masterID = user->CurZuduZoredeEvent->MasterID;
  if (const Value ranks = reply.GetOr("NewRankData"); ranks.IsMap() && ranks.AsMap().Contains("CycleCnt")) {
    ZuduZoredeRankInfo->MyRank = ranks["CycleCnt"].To<int>();
    ZuduZoredeRankInfo->ReCalcRank(masterID);
  }
  if (const Value records = reply.GetOr("NewRecords"); records.IsMap() && records.AsMap().Contains("CycleCnt")) {
    Util::CopySameNameValues(records["CycleCnt"].AsMap(), ZuduZoredeRankInfo->myRecord);
    ZuduZoredeRankInfo->ReCalcRank(masterID);
    // The reply updates the player's own entry only, so the full standings are requested again.
    FetchRankRecord();
  }
}

// The players' standings, the friends' or the guilds', with the player's own row (or their guild's) held level with
// its place in the list while that is in view.
void ZuduZoredeEventPopup::UpdateRankPage() {
  // With nothing stored yet the list is emptied and a request sent. A good reply calls this method
  // again; a failed one doesn't, so requests don't loop.
  if (!ZuduZoredeRankInfo) {
    rankList->Apply(List<Ref<UserEventRankRecord>>(), user, this);
    return FetchRankRecord();
  }
  const bool guildPage = curRankTypeIdx == 2;
  const Ref<UserEventRankInfo> ranking = guildPage ? GuildRankInfo : ZuduZoredeRankInfo;
  // A named list, because `rows` is a reference and needs something that lives as long as it does.
  const List<Ref<UserEventRankRecord>> none;
  const List<Ref<UserEventRankRecord>>& rows = curRankTypeIdx == 1 ? FriendsRankInfos
                                               : ranking           ? ranking->TopInfos
                                                                   : none;
  const Handle<UIList> list = guildPage && guildRankList ? guildRankList : rankList;
  const Handle<UIListItem_UserEventRank> own = guildPage && myGuildRank ? myGuildRank : myRank;
  const Handle<TrackListItem> tracker = guildPage && trackMyGuildRank ? trackMyGuildRank : trackMyRank;
  if (guildRankList) {
    rankList->SetActive(!guildPage);
    guildRankList->SetActive(guildPage);
  }
  if (trackMyRank && trackMyGuildRank) {
    trackMyRank->SetActive(!guildPage);
    trackMyGuildRank->SetActive(guildPage);
  }
  list->Apply(rows, user, this);
  // Cleared first, so that the tracker doesn't keep following a row from the previous page when no
  // row matches below.
  if (tracker) tracker->targetObj = nullptr;
  const Ref<UserEventRankRecord> mine = ranking ? ranking->myRecord : nullptr;
  // A record left from another event has a different MasterID and counts as unranked.
  const bool ranked = mine && masterData && mine->MasterID == masterData->ID;
  own->SetActive(ranked);
  myRankEmpty->SetActive(!ranked);
  if (ranked) {
    own->Apply(mine);
    const auto isMine = [&](const Ref<UserEventRankRecord>& record) {
      return guildPage ? record->GuildUID == mine->GuildUID : record->OwnerID == mine->OwnerID;
    };
    for (const auto& row : list->GetAllItems<UIListItem_UserEventRank>()) {
      if (!row->data || !isMine(row->data)) continue;
      // Takes the place from the list's row, so the pinned row and the list show the same number.
      own->rank->Apply(row->data->Rank);
      if (tracker) tracker->targetObj = row->GetNode();
      break;
    }
  }
  if (rankScrollView) rankScrollView->ResetPosition();
}

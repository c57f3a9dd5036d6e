/*
 * Lists the winners of settled rank events, one page for each series, and opens the final ranking
 * of a chosen event. Init asks the server for the winners, ReadWinners sorts out the usable ones
 * and the series, and ShowPage fills the list from them. A click on a winner's row reaches
 * OpenRankRecordView, which hands that winner to a single record view; the view fetches the
 * ranking and keeps it by event. Closing the record popup comes back as a message, and only there
 * are the list and arrows restored.
 */
#include "features/modes/rank/rank_menu.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/sound_manager.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/popup_controller.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kSpacerFromRank = 101;  // the own row is not among the leaders and needs room below them

// The event's ranks are settled (and its winner final) once the wait after its close has passed.
bool Settled(const MasterRank& event, DateTime now) {
  // The comparison is strict: with a close at 12:00 and a wait of 30 minutes, the event is settled
  // just after 12:30, not at 12:30 itself.
  return now > event.CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
}

}  // namespace

// ---- A past event's row ----

void UIListItemRankRecord::Apply(const Ref<FiddleRankUserInfo>& info) {
  UIListItemRank::Apply(info);
  // Without a winner the id is -1, so no earlier event's id lingers in the row.
  rankId = info ? info->RankID : -1;
  if (loadingIndicator) loadingIndicator->SetActive(false);
  rankRecordView->SetActive(false);
  if (rankRecordBackground && background) rankRecordBackground->SetColor(background->GetColor());
  myRankRecord->user = user;
  myRankRecord->mom = mom;
}

void UIListItemRankRecord::OnLateFrame() {
  if (!rankRecordView->IsActive()) return;
  // The scroll position is followed only while the view is open and the kept ranking holds an
  // entry for the player.
  const Ref<FiddleRankInfo> kept = dicRankRecord.GetOr(rankId);
  if (kept && kept->MyRank) myRankRecord->UpdateScrollPos();
}

void UIListItemRankRecord::ShowRankRecordView() {
  rankRecordView->SetActive(true);
  // The list, own row and spacer are hidden first, so the ranking of the event shown before cannot
  // be seen while the new one loads.
  myRankRecord->SetActive(false);
  rankRecordList->GetNode()->SetActive(false);
  rankRecordSpacer->SetActive(false);
  if (const Ref<FiddleRankInfo> kept = dicRankRecord.GetOr(rankId)) return UpdateRankRecord(kept);
  if (!user) return;
  if (loadingIndicator) loadingIndicator->SetActive(true);
  const Handle<UIListItemRankRecord> self = this;
  // The row may be applied to another event before the answer comes, so the id asked for is held
  // separately. If event 3 was asked for and the row now stands for event 5, the answer is kept
  // under 3 and not drawn.
  const int asked = rankId;
  user->CallCloudFunction("FetchRankInfo", {{"RankID", asked}}, [self, asked](const CloudResult& result) {
    if (!self) return;
    if (self->loadingIndicator) self->loadingIndicator->SetActive(false);
    const Value* info = result.failed ? nullptr : result.reply.Find("RankInfo");
    if (!info || !info->IsMap()) return;  // nothing is kept, so opening the view again asks again
    const auto fetched = New<FiddleRankInfo>();
    Util::CopySameNameValues(info->AsMap(), fetched);
    // The ranking enters the map only after a complete answer, which makes an entry in the map
    // proof that it can be drawn without asking again.
    fetched->timeStamp = static_cast<float>(FrameClock::UnscaledNow());
    ReRankByScore(fetched->TopRanks, 1);
    self->dicRankRecord.Set(asked, fetched);
    if (self->rankId == asked && self->rankRecordView->IsActive()) self->UpdateRankRecord(fetched);
  });
}

void UIListItemRankRecord::UpdateRankRecord(const Ref<FiddleRankInfo>& record) {
  const Ref<FiddleRankUserInfo> mine = record->MyRank;
  const bool ownIsFirst = mine && mine->Rank == 1;
  List<Ref<FiddleRankUserInfo>> shown = record->TopRanks;
  // With leaders ranked 1, 2 and 3 and the player second, hiding the winner leaves 2 and 3. If the
  // player is first, all three stay.
  if (hideWinner && !ownIsFirst)
    shown = shown.Where([](const Ref<FiddleRankUserInfo>& entry) { return entry->Rank != 1; });
  rankRecordList->GetNode()->SetActive(true);
  rankRecordList->Apply(shown, user, mom);
  for (const Handle<UIListItemRank>& row : rankRecordList->GetNode()->GetAllInChildren<UIListItemRank>()) {
    // The rows need the player and the popup before they are drawn, so both are set and the row's
    // data is applied once more. Rows that hold no data are passed over.
    row->user = user;
    row->mom = mom;
    if (row->data) row->Apply(row->data);
  }
  const bool hasOwn = mine && mine->HasRecord();
  myRankRecord->SetActive(!hideWinner || ownIsFirst || hasOwn);
  if (hasOwn) myRankRecord->Apply(mine);
  // A player ranked 100 gets no spacer; one ranked 101 does, and it is moved behind the rows
  // before the grid is laid out.
  const bool spacer = hasOwn && mine->Rank >= kSpacerFromRank;
  rankRecordSpacer->SetActive(spacer);
  if (spacer) rankRecordSpacer->MoveToLast();
  rankRecordList->RePositionGrid();
}

void UIListItemRankRecord::HideRankRecordView() {
  scrollView->SetScroll({0, 0});
  rankRecordView->SetActive(false);
}

// ---- The past events ----

void RankWinnerRow::OnOpenRecord() {
  // The row has no link to the menu and looks for it among its parents; outside a RankMenu the
  // click does nothing.
  if (const Handle<RankMenu> menu = GetNode()->GetInParents<RankMenu>()) menu->OpenRankRecordView(this);
}

void RankMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  Init(player);
}

// Enough by itself to set up the menu, and the entry screen calls it directly; the longer Init
// adds the base menu's own setup before it.
void RankMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  rankInfoTemplate->user = user;
  rankInfoTemplate->mom = this;
  rankRecordView->user = user;
  rankRecordView->mom = this;
  // The arrows stay hidden until ShowPage has a page, so an empty or failed answer leaves none to
  // press.
  for (const Handle<Node>& arrow : {arrowLeft, arrowRight, arrowBtns}) arrow->SetActive(false);
  FetchAllTopRankInfo();
  if (!bgmRankClipName.empty()) {
    // The playing clip's name must be read before the menu's music replaces it. Close plays it
    // again, and an empty name tells Close to leave the music alone.
    bgmOriginClipName = SoundManager::Instance()->GetCurMusicClipName();
    SoundManager::Instance()->PlayMusic(bgmRankClipName, true);
  }
}

int RankMenu::ReadWinners(const List<Value>& entries, DateTime now, List<Ref<FiddleRankUserInfo>>& winners,
                          List<std::string>& series) {
  winners.Clear();
  int page = 0;
  for (const Value& entry : entries) {
    if (!entry.IsMap()) continue;
    const auto winner = New<FiddleRankUserInfo>();
    Util::CopySameNameValues(entry.AsMap(), winner);
    const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(winner->RankID);
    // Winners of events unknown to the master table or not yet settled are dropped before their
    // series is noted, so no page arises from them alone.
    if (!event || !Settled(*event, now)) continue;
    // The page moves only when a new series appears. Entries of series A, B, A give the series A
    // and B and return 1, the page of B, although the last entry belongs to A.
    if (!series.Contains(event->Type)) {
      series.Add(event->Type);
      page = series.Count() - 1;
    }
    winner->Rank = 1;
    winners.Add(winner);
  }
  return page;
}

List<Ref<FiddleRankUserInfo>> RankMenu::PageOf(const List<Ref<FiddleRankUserInfo>>& winners, const std::string& type) {
  List<Ref<FiddleRankUserInfo>> page;
  // Walking backwards puts the winner received last at the top of the page.
  for (int index = winners.Count() - 1; index >= 0; --index) {
    const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(winners[index]->RankID);
    if (event && event->Type == type) page.Add(winners[index]);
  }
  return page;
}

void RankMenu::FetchAllTopRankInfo() {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<RankMenu> self = this;
  GameServerClient::Instance().CallCloudFunc<Value>(
      "GetTopRankUserInfos",
      [self](const Value& reply) {
        // If the menu is gone, it can no longer pass the message on, so the wait box it raised is
        // taken down through the application services.
        if (!self) return AppServices::Get().WaitBoxOff();
        const Value* winners = reply.IsMap() ? reply.AsMap().Find("TopRankUserInfos") : nullptr;
        if (winners && winners->IsList()) {
          self->pageSelected =
              ReadWinners(winners->AsList(), Util::GetServerTime(), self->topRankInfos, self->rankType);
          // Before any event has finished there is no page to show.
          if (!self->rankType.Empty()) self->ShowPage(self->pageSelected);
        }
        self->SendToFather(EPopupMsg::WaitBoxOff, {});
      },
      [self](const std::string&) {
        if (!self) return AppServices::Get().WaitBoxOff();
        // A failed request lowers the wait box and then closes the menu, since there is nothing to
        // list.
        self->SendToFather(EPopupMsg::WaitBoxOff, {});
        self->Close();
      });
}

void RankMenu::ShowPage(int page) {
  // A page outside the known series changes nothing, neither the list nor the selected page.
  if (!rankType.HasIndex(page)) return;
  arrowBtns->SetActive(true);
  arrowLeft->SetActive(page > 0);
  arrowRight->SetActive(page < rankType.Count() - 1);
  rankList->Apply(PageOf(topRankInfos, rankType[page]), user, this);
  for (const Handle<UIListItemRank>& row : rankList->GetNode()->GetAllInChildren<UIListItemRank>()) {
    row->user = user;
    row->mom = this;
    if (row->data) row->Apply(row->data);
  }
  rankInfoBottomSpacer->MoveToLast();
  rankList->RePositionGrid();
  const std::string& type = rankType[page];
  // The title comes from the series' last row in the master table, which may be an event that has
  // not finished and has no winner listed.
  if (const Ref<MasterRank> last = MasterTable::Instance().MasterRank.FindLast(
          [&](const Ref<MasterRank>& row) { return row && row->Type == type; })) {
    title->SetText(last->GetName());
  }
  // Colours repeat by remainder: with three colours, page 4 takes index 1.
  if (!titleColor.Empty()) title->SetColor(titleColor[page % titleColor.Count()]);
  pageSelected = page;
  scrollView->SetScroll({0, 0});
}

void RankMenu::ShowNextPage() {
  // On the last page the call ends before the sound, and with no series at all the count of 0
  // stops it too.
  if (pageSelected >= rankType.Count() - 1) return;
  ShowPage(pageSelected + 1);
  if (soundMovePage) SoundManager::Instance()->PlaySfx(soundMovePage);
}

void RankMenu::ShowPrePage() {
  if (pageSelected <= 0) return;
  ShowPage(pageSelected - 1);
  if (soundMovePage) SoundManager::Instance()->PlaySfx(soundMovePage);
}

void RankMenu::OpenRankRecordView(const Handle<UIListItemRank>& row) {
  if (!row) return;
  const int event = row->GetRankId();
  // The record view needs the winner's own entry, so the row's event id is looked up among the
  // received winners; an id not found opens nothing.
  const Ref<FiddleRankUserInfo> winner =
      topRankInfos.Find([event](const Ref<FiddleRankUserInfo>& entry) { return entry->RankID == event; });
  if (!winner) return;
  // The list and arrows give way to the record popup. OnMessage brings them back when that popup
  // reports that it has closed.
  scrollView->SetActive(false);
  arrowBtns->SetActive(false);
  rankRecordPopup->Open(this);
  rankRecordView->user = user;
  rankRecordView->mom = this;
  rankRecordView->Apply(winner);
  rankRecordView->ShowRankRecordView();
}

// Only asks the popup to close; folding the view and restoring the list happen when its Closed
// message arrives.
void RankMenu::CloseRankRecordView() { rankRecordPopup->Close(); }

void RankMenu::Open(const PopupListener& listener) {
  GameModMenu::Open(listener);
  SendToFather(EPopupMsg::EmersiveOn, {});
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Handle<RankMenu>(this)});
}

void RankMenu::Close() {
  if (!bgmOriginClipName.empty()) SoundManager::Instance()->PlayMusic(bgmOriginClipName, true);
  SendToFather(EPopupMsg::EmersiveOff, {});
  GameModMenu::Close();
}

void RankMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  // The menu hides under a battle and returns after it, unless it was itself closed in the
  // meantime.
  if (senderName == "Battle2" && msg == EPopupMsg::Opened) GetNode()->SetActive(false);
  if (senderName == "Battle2" && msg == EPopupMsg::Closed && !sceneClosed) GetNode()->SetActive(true);
  if (senderName == "RankRecordPopup" && msg == EPopupMsg::Closed) {
    arrowBtns->SetActive(true);
    scrollView->SetActive(true);
    rankRecordView->HideRankRecordView();
  }
}

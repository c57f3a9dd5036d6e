#include "features/online/pvp/arena/pvp_arena_page.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/const_value.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/arena_deck.h"
#include "data/player/battle_setting.h"
#include "data/player/pvp_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/mastery/mastery_menu.h"
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"
#include "features/online/pvp/arena/pvp_arena_reward_popup.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_popups.h"
#include "platform/scene/tween.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/mastery_viewer.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

constexpr const char* kLobby = "ArenaLobby";
constexpr const char* kMode = "PvPArena";

DateTime Now() { return Util::GetServerTime(); }

bool HasDeck(const Ref<PvPArenaDeckInfo>& run) { return run && run->Deck.Count() == ArenaDeck::kDeckSize; }

int Sum(const List<int>& levels) {
  int sum = 0;
  for (const int level : levels) sum += level;
  return sum;
}

}  // namespace

void PvPArenaPage::OnCreate() {
  infoRootPosY = infoMoveRoot->LocalPosition().y;
  for (const Handle<Node>& part : {idleState, deckbuildingState, readyToPlayState, resultState, searchingState}) {
    part->SetActive(false);
  }
  openDeckBg->SetActive(false);
  cardTemplate->GetNode()->SetActive(false);
  discardCardRoot->SetActive(false);
  discardCardSelectRoot->SetActive(false);
  ticketRoot->SetActive(false);
  for (const Handle<Node>& badge : {masteryBtnNoti, cardBtnNoti, freeStartNoti}) badge->SetActive(false);
  for (const Handle<Node>& mark : selectMarks) mark->SetActive(false);
  wins->SetText("0");
  userStatViewer->ResetStat();
  List<int> zeros;
  for (int i = 0; i < masteryViewer->viewers.Count(); ++i) zeros.Add(0);
  masteryViewer->Apply(zeros);
}

void PvPArenaPage::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  if (initialized) return UpdateMatchBtn();
  user = player;
  father = menu;
  initialized = true;
  if (const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo) {
    Apply(run);
  } else if (father) {
    // The page shows no state until the hub has fetched the run: a start offered before then could be for a player
    // whose run the server already holds.
    father->Send(EPopupMsg::ReqPvPArenaInfo);
  }
}

int PvPArenaPage::GetFreeStartCount(const UserInfo& player) {
  const int free = MasterTable::Const()->PvPArenaFreeCreateDeckCount;
  if (!Util::IsSameWeek(player.LastPvPArenaCreateDeckDate, Now())) return free;
  return std::max(0, free - player.LastPvPArenaCreateDeckCount);
}

int PvPArenaPage::MasteryBudget() const {
  return dummy ? dummy->GetTotalMasteryStat() + dummy->GetTotalBaseMasteryStat() : 0;
}

bool PvPArenaPage::InSelectMode() const { return discardCardSelectRoot->IsActive(); }

void PvPArenaPage::Apply(const Ref<PvPArenaDeckInfo>& run) {
  searchingState->SetActive(false);
  hideOnMatchingRoot->SetActive(true);
  rewardBtnWin->SetActive(false);
  rewardBtnLose->SetActive(false);
  masteryBtnNoti->SetActive(false);
  cardBtnNoti->SetActive(false);
  dummy = nullptr;
  if (!run) {
    ShowNoRun();
  } else if (!HasDeck(run)) {
    ShowDrafting(*run);
  } else {
    ShowRun(*run);
  }
  ShowEntry();
  UpdateMatchBtn();
  if (deckOpend) {
    if (InSelectMode()) CancelDiscardCardSelectMode();
    CloseDeck();
  }
}

void PvPArenaPage::ShowOnly(const Handle<Node>& shown) {
  for (const Handle<Node>& state : {idleState, deckbuildingState, readyToPlayState, resultState}) {
    state->SetActive(state == shown);
  }
}

void PvPArenaPage::HideCards() {
  for (const Handle<CardViewerSimple>& view : cardInstances) view->GetNode()->SetActive(false);
}

void PvPArenaPage::ShowRecord(const PvPArenaDeckInfo& run) {
  wins->SetText(ToText(run.Win));
  for (int i = 0; i < loses.Count(); ++i) loses[i]->SetActive(i < run.Lose);
}

// No run: the page stands idle, with nothing in its counters.
void PvPArenaPage::ShowNoRun() {
  deckOpenBtn->SetInteractable(false);
  masteryBtn->SetInteractable(false);
  ShowOnly(idleState);
  HideCards();
  userStatViewer->ResetStat();
  List<int> zeros;
  for (int i = 0; i < masteryViewer->viewers.Count(); ++i) zeros.Add(0);
  masteryViewer->Apply(zeros);
  masteryViewer->ShowMasteryLevel(false);
  wins->SetText("0");
  for (int i = 0; i < loses.Count(); ++i) loses[i]->SetActive(false);
}

// A run whose deck is still being drafted.
void PvPArenaPage::ShowDrafting(const PvPArenaDeckInfo& run) {
  deckOpenBtn->SetInteractable(false);
  masteryBtn->SetInteractable(false);
  ShowOnly(deckbuildingState);
  HideCards();
  // The totals wait for the whole deck; the draft itself shows those of the heroes drafted so far.
  userStatViewer->ResetStat();
  masteryViewer->Apply(run.Mastery);
  masteryViewer->ShowMasteryLevel(false);
  ShowRecord(run);
}

// A run with its whole deck: ready to play, refilling after a discard, or finished.
void PvPArenaPage::ShowRun(const PvPArenaDeckInfo& run) {
  const auto tuning = MasterTable::Const();
  deckOpenBtn->SetInteractable(true);
  masteryBtn->SetInteractable(true);
  const bool finished = ArenaDeck::Finished(run);
  const int filled = ArenaDeck::Filled(run);
  ShowOnly(filled < ArenaDeck::kDeckSize ? deckbuildingState : finished ? resultState : readyToPlayState);
  rewardBtnWin->SetActive(run.Win >= tuning->PvPArenaMaxWin);
  rewardBtnLose->SetActive(run.Lose >= tuning->PvPArenaMaxLose);
  ShowRecord(run);

  dummy = ArenaDeck::PlayingUser(*user, run);
  dummy->BattleSetting[0]->CardList = dummy->BattleSetting[0]->CardList.Where([](int id) { return id >= 0; });
  CreateDeck(dummy);
  masteryViewer->Apply(run.Mastery);
  masteryViewer->ShowMasteryLevel(true);
  userStatViewer->useTeamBonus = true;
  userStatViewer->Apply(dummy->BattleSetting[0], dummy, false);
  cardBtnNoti->SetActive(!finished && run.DiscardCount < run.Lose && !ArenaDeck::Refilling(run));
  masteryBtnNoti->SetActive(!finished && Sum(run.Mastery) < MasteryBudget());
  if (LobbyConnection::Searching()) ShowSearching(true);
}

// What a new run costs: a ticket, diamonds, or one of the week's free starts.
void PvPArenaPage::ShowEntry() {
  const bool ticket = user->PvPArenaTicket > 0;
  price->SetText(ticket ? "1" : ToText(MasterTable::Const()->PvPArenaCreateDeckPrice));
  priceIcon->SetSprite(ticket ? "PvPArenaTicket" : "Cash");
  ticketCount->SetText(ToText(user->PvPArenaTicket));
  ticketRoot->SetActive(true);
  const int free = GetFreeStartCount(*user);
  freeEnterBtn->SetActive(free > 0);
  enterBtn->SetActive(free < 1);
  freeStartNoti->SetActive(freeEnterBtn->IsActiveInScene());
  freeStartNotiNum->SetText(ToText(free));
}

void PvPArenaPage::ShowSearching(bool searching) {
  readyToPlayState->SetActive(!searching && HasDeck(user->PvPArenaDeckInfo) &&
                              !ArenaDeck::Finished(*user->PvPArenaDeckInfo) &&
                              !ArenaDeck::Refilling(*user->PvPArenaDeckInfo));
  searchingState->SetActive(searching);
  hideOnMatchingRoot->SetActive(!searching);
  if (const Handle<PvPMenu> menu = father.As<PvPMenu>(); menu && menu->tabButtonRoot) {
    menu->tabButtonRoot->SetActive(!searching);
  }
  const bool deckShown = HasDeck(user->PvPArenaDeckInfo);
  deckOpenBtn->SetInteractable(!searching && deckShown);
  masteryBtn->SetInteractable(!searching && deckShown);
}

void PvPArenaPage::Toast(const std::string& text, float height, float seconds) {
  if (father) father->Send(EPopupMsg::RequireToastMsg, {text, height, seconds});
}

// ---- Starting and drafting ----

void PvPArenaPage::MakeDeck() {
  if (user->PvPArenaDeckInfo) return OpenDeckMaker();
  const auto tuning = MasterTable::Const();
  if (Util::IsSameWeek(user->LastPvPArenaCreateDeckDate, Now()) &&
      user->LastPvPArenaCreateDeckCount >= tuning->PvPArenaWeeklyStartLimit) {
    return Toast(ClientUtil::GetLocalStr("PVP_ARENA_START_LIMIT"));
  }
  if (GetFreeStartCount(*user) < 1 && user->PvPArenaTicket < 1 &&
      !user->OnUsing("Cash", tuning->PvPArenaCreateDeckPrice, {.listener = father.Get()})) {
    return;
  }
  if (father) father->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("CreateArenaDeck", Dict(), BindWeak([this](const CloudResult& result) {
                            if (father) father->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            if (father) father->Send(EPopupMsg::NewUserInfoReceived, {user});
                            OpenDeckMaker(result.reply.GetOr("Data"));
                          }));
}

// A new run is the player's once the deck maker has loaded, which drafts it.
void PvPArenaPage::OpenDeckMaker(const Value& newRun) {
  if (!father) return;
  const Ref<UserInfo> player = user;
  const Handle<ScenePopupController> menu = father;
  ClientUtil::LoadScene<PvPArenaDeckMaker>(
      "PvPArenaDeckMaker",
      [player, menu, newRun](Handle<PvPArenaDeckMaker> maker) {
        if (newRun.IsMap()) player->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(newRun);
        maker->Init(player);
        const Handle<PvPArenaDeckMaker> opened = maker;
        menu->Send(EPopupMsg::MoveWorldMapCamera, {280.f, 800.f, 0.5f, Callback([opened] {
                                                     if (opened) opened->Open();
                                                   })});
      },
      father);
}

// ---- Matches ----

void PvPArenaPage::ReqBattle() {
  const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
  if (!HasDeck(run)) return;
  if (user->GetPvPMatchPenaltyEndDate() > Now()) {
    return Toast(ClientUtil::GetLocalStr("Toast_Alert_PvPMatchIgnorePenalty"), 110, 3.5f);
  }
  if (ArenaDeck::Finished(*run)) {
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("PVP_ARENA_FINISHED"), father);
  }
  if (!masteryWarning && Sum(run->Mastery) < MasteryBudget()) {
    masteryWarning = true;
    return Toast(ClientUtil::GetLocalStr("TOAST_REMAIN_MASTERY_PT"), -80);
  }
  if (!discardWarning && run->DiscardCount < run->Lose) {
    discardWarning = true;
    return Toast(ClientUtil::GetLocalStr("TOAST_REMAIN_DISCARD_CARD"), -80);
  }
  if (father) father->Send(EPopupMsg::ReqJoinLobby, {kLobby, 0.0f, 0, Dict{{"objectId", user->objectId}}});
  masteryWarning = false;
  discardWarning = false;
}

void PvPArenaPage::MatchCancel() {
  if (father) father->Send(EPopupMsg::ReqLeaveLobby, {kLobby, false});
}

void PvPArenaPage::UpdateMatchBtn() {
  LBStartMatchBtn->SetText(ClientUtil::GetLocalStr("LABEL_REQ_PVP"));
  if (user && user->GetPvPMatchPenaltyEndDate() > Now()) {
    if (GetNode()->IsActiveInScene()) RestartRoutine(UpdatePenaltyText(), "Penalty");
  }
}

Routine PvPArenaPage::UpdatePenaltyText() {
  const DateTime end = user->GetPvPMatchPenaltyEndDate();
  while (end > Now()) {
    LBStartMatchBtn->SetText(ClientUtil::GetRemainTimeStr(end - Now(), false, true));
    co_await RealSeconds(1);
  }
  LBStartMatchBtn->SetText(ClientUtil::GetLocalStr("LABEL_REQ_PVP"));
}

// ---- Mastery ----

void PvPArenaPage::OpenMastery() {
  if (!dummy || !father) return;
  if (masteryOpenBG) masteryOpenBG->SetActive(true);
  Tween::MoveY(infoMoveRoot, 460, 0.3f).Delay(0.1f);
  father->Send(EPopupMsg::ShowGachaBroadcaster, {false});
  const Ref<UserInfo> model = dummy;
  ClientUtil::LoadScene<MasteryMenu>("MasteryMenu", BindWeak([this, model](Handle<MasteryMenu> menu) {
                                       myMastery = menu;
                                       menu->Init(model, 0, false);
                                       menu->ApplyUISkin(BattleSetting::kDefaultUISkin);
                                     }),
                                     father, BindWeak([this] {
                                       if (father) father->Send(EPopupMsg::ShowGachaBroadcaster, {true});
                                     }));
}

void PvPArenaPage::SaveMastery(const List<int>& levels) {
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  if (!run) return;
  run->Mastery = levels;
  user->CallCloudFunction(
      "PvPArenaSaveMastery", {{"Mastery", levels}}, BindWeak([this, levels](const CloudResult& result) {
        if (!result.Succeeded()) return Toast(RefusalText(result));
        if (const Ref<PvPArenaDeckInfo>& now = user->PvPArenaDeckInfo) now->Mastery = levels;
        if (dummy) dummy->BattleSetting[0]->Mastery = levels;
        masteryViewer->Apply(levels);
        masteryViewer->ShowMasteryLevel(true);
        if (father) {
          for (const Handle<IPopup>& open : father->GetPopups()) {
            if (const auto listener = open.As<IPopupMsgListener>()) {
              listener->OnMessage(Ref<IPopup>(), EPopupMsg::UserInfoUpdated, {dummy});
            }
          }
        }
        masteryBtnNoti->SetActive(Sum(levels) < MasteryBudget());
        // The editor's last preview left its arrows: a preview of the saved levels clears them.
        if (father && !user->BattleSetting.Empty()) {
          father->Send(EPopupMsg::TopBarUserStat, {"Preview", user->BattleSetting[0], levels, Value(), Value(), -1});
        }
      }));
}

// ---- Rewards ----

void PvPArenaPage::ClaimReward() {
  const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
  if (!run || !ArenaDeck::Finished(*run)) {
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("PVP_ARENA_FINISHED"), father);
  }
  if (father) father->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ClaimPvPArenaReward", Dict(), BindWeak([this](const CloudResult& result) {
                            if (father) father->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            user->PvPArenaDeckInfo = nullptr;
                            Apply(nullptr);
                            const Value rewards = result.reply.GetOr("Rewards");
                            const List<Value> list = rewards.IsList() ? rewards.AsList() : List<Value>{};
                            const int win = Text::TryParseInt(result.reply.GetOr("Win").ToString()).value_or(0);
                            ClientUtil::LoadScene<PvPArenaRewardPopup>(
                                "PvPArenaRewardPopup",
                                [win, list](Handle<PvPArenaRewardPopup> popup) { popup->Apply(win, list); }, father);
                          }));
}

// ---- Information ----

void PvPArenaPage::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("PVP_ARENA_RULE_DESC", 1), father);
}

void PvPArenaPage::OpenMonsterInfoBox() {
  ClientUtil::LoadScene<PvPMonsterInfoPopup>(
      "PvPMonsterInfoPopup", [](Handle<PvPMonsterInfoPopup> popup) { popup->OnOpen(); }, father);
}

void PvPArenaPage::ShowRankRewardInfo() {
  List<Ref<PvPArenaReward>> rows =
      MasterTable::Instance().PvPArenaReward.Where([](const Ref<PvPArenaReward>& row) { return bool(row); });
  rows.SortBy([](const Ref<PvPArenaReward>& row) { return -row->Win; });
  const int win = user->PvPArenaDeckInfo ? user->PvPArenaDeckInfo->Win : 0;
  const Ref<PvPArenaReward> mine = rows.Find([win](const Ref<PvPArenaReward>& row) { return row->Win == win; });
  ClientUtil::LoadScene<RankRewardListPopup>(
      "RankRewardListPopup",
      [rows, mine](Handle<RankRewardListPopup> popup) {
        popup->Init("LABEL_PVP_ARENA_REWARD", "LABEL_WIN", rows, mine);
      },
      father);
}

void PvPArenaPage::ReqPvPArenaInfo() {
  user->CallCloudFunction("FetchPvPArenaInfo", Dict(), BindWeak([this](const CloudResult& result) {
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            if (const Value data = result.reply.GetOr("Data"); data.IsMap()) {
                              user->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(data);
                              return Apply(user->PvPArenaDeckInfo);
                            }
                            Apply(nullptr);
                          }));
}

// ---- The menu's messages ----

bool PvPArenaPage::ProcessMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
    case EPopupMsg::NewUserInfoReceived: {
      if (!user) return false;
      const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
      // A run without its deck would be fetched again on every update: a run always has one.
      Apply(run);
      return false;
    }
    case EPopupMsg::LobbyConnected:
      if (father) father->Send(EPopupMsg::PvPSearchOpponentStart, {kMode});
      ShowSearching(true);
      return false;
    case EPopupMsg::LobbyDisconnected:
      if (father) father->Send(EPopupMsg::PvPSearchOpponentCancel, {kMode});
      ShowSearching(false);
      return false;
    case EPopupMsg::Closed:
      if (sender && myMastery && sender.Get() == static_cast<IPopup*>(myMastery.Get())) {
        myMastery = {};
        Tween::MoveY(infoMoveRoot, infoRootPosY, 0.1f);
        if (masteryOpenBG) masteryOpenBG->SetActive(false);
      } else if (sender && sender->GetName() == "PvPArenaDeckMaker") {
        Apply(user->PvPArenaDeckInfo);
        if (father) father->Send(EPopupMsg::MoveWorldMapCamera, {300.f, 1000.f, 0.5f});
      }
      return false;
    case EPopupMsg::TopBarUserStat: {
      if (param.Empty() || param[0].ToString() != "Preview" || !dummy) return true;
      const Ref<BattleSetting> old = dummy->BattleSetting[0];
      const Ref<BattleSetting> preview = Util::DeepCopy(old);
      if (param.Count() > 2 && param[2].IsList()) preview->Mastery = param[2].As<List<int>>();
      if (param.Count() > 3 && param[3].IsList()) preview->RuneSetting = param[3].As<List<std::string>>();
      if (param.Count() > 4 && param[4].IsList()) preview->CardList = param[4].As<List<int>>();
      if (param.Count() > 5 && param[5].IsNumber() && param[5].As<int>() != -1) preview->MythCard = param[5].As<int>();
      userStatViewer->Preview(old, preview, dummy, false);
      return true;
    }
    case EPopupMsg::ReqMasterySave:
      if (param.Count() > 1) SaveMastery(param[1].As<List<int>>());
      return true;
    default: return false;
  }
}

bool PvPArenaPage::ReqClose() {
  if (!deckOpend) return false;
  if (InSelectMode()) {
    CancelDiscardCardSelectMode();
  } else {
    CloseDeck();
  }
  return true;
}

void PvPArenaPage::OnClose() {
  if (searchingState->IsActive() && father) father->Send(EPopupMsg::PvPMenuMinify, {kMode});
}

#include "features/online/pvp/arena/pvp_arena_page.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/sound_manager.h"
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
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/mastery_viewer.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

constexpr const char* kLobby = "ArenaLobby";
constexpr const char* kMode = "PvPArena";
constexpr int kDiscardCount = 3;

DateTime Now() { return Util::GetServerTime(); }

bool HasDeck(const Ref<PvPArenaDeckInfo>& run) { return run && run->Deck.Count() == ArenaDeck::kDeckSize; }

int Sum(const List<int>& levels) {
  int sum = 0;
  for (const int level : levels) sum += level;
  return sum;
}

float Random01() { return static_cast<float>(Util::RandomUnit()); }

// A card chosen for a trade rocks on its face, each at a pace of its own.
constexpr float kWobbleDegrees = 2.5f;
constexpr float kWobbleSeconds = 0.2f;

void AddWobble(const Handle<Node>& face) {
  const Handle<RotationTweener> wobble = face->Add<RotationTweener>();
  wobble->from = Vec3(0, 0, -kWobbleDegrees);
  wobble->to = Vec3(0, 0, kWobbleDegrees);
  wobble->duration = kWobbleSeconds;
  wobble->ease = Ease::InOutSine;
  wobble->repeat = TweenStyle::PingPong;
  wobble->SetEnabled(false);
}

void StillFace(const Handle<Node>& face) {
  face->SetLocalEuler(Vec3(0));
  face->SetLocalPosition(Vec3(0));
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
  const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
  if (run) {
    Apply(run);
  } else {
    Apply(nullptr);  // the page stands empty until the hub has fetched the run
    if (father) father->Send(EPopupMsg::ReqPvPArenaInfo);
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
  const auto tuning = MasterTable::Const();
  const auto hideCards = [this] {
    for (const Handle<CardViewerSimple>& view : cardInstances) view->GetNode()->SetActive(false);
  };
  const auto showOnly = [this](const Handle<Node>& shown) {
    for (const Handle<Node>& state : {idleState, deckbuildingState, readyToPlayState, resultState}) {
      state->SetActive(state == shown);
    }
  };
  searchingState->SetActive(false);
  hideOnMatchingRoot->SetActive(true);
  rewardBtnWin->SetActive(false);
  rewardBtnLose->SetActive(false);
  masteryBtnNoti->SetActive(false);
  cardBtnNoti->SetActive(false);
  dummy = nullptr;
  if (!run) {
    deckOpenBtn->SetInteractable(false);
    masteryBtn->SetInteractable(false);
    showOnly(idleState);
    hideCards();
    userStatViewer->ResetStat();
    List<int> zeros;
    for (int i = 0; i < masteryViewer->viewers.Count(); ++i) zeros.Add(0);
    masteryViewer->Apply(zeros);
    masteryViewer->ShowMasteryLevel(false);
    wins->SetText("0");
    for (int i = 0; i < loses.Count(); ++i) loses[i]->SetActive(false);
  } else if (!HasDeck(run)) {
    deckOpenBtn->SetInteractable(false);
    masteryBtn->SetInteractable(false);
    showOnly(deckbuildingState);
    hideCards();
    userStatViewer->ResetStat();
    masteryViewer->Apply(run->Mastery);
    masteryViewer->ShowMasteryLevel(false);
    wins->SetText(ToText(run->Win));
    for (int i = 0; i < loses.Count(); ++i) loses[i]->SetActive(i < run->Lose);
  } else {
    deckOpenBtn->SetInteractable(true);
    masteryBtn->SetInteractable(true);
    const bool finished = ArenaDeck::Finished(*run);
    const int filled = ArenaDeck::Filled(*run);
    showOnly(filled < ArenaDeck::kDeckSize ? deckbuildingState : finished ? resultState : readyToPlayState);
    rewardBtnWin->SetActive(run->Win >= tuning->PvPArenaMaxWin);
    rewardBtnLose->SetActive(run->Lose >= tuning->PvPArenaMaxLose);
    wins->SetText(ToText(run->Win));
    for (int i = 0; i < loses.Count(); ++i) loses[i]->SetActive(i < run->Lose);

    dummy = ArenaDeck::PlayingUser(*user, *run);
    dummy->BattleSetting[0]->CardList = dummy->BattleSetting[0]->CardList.Where([](int id) { return id >= 0; });
    CreateDeck(dummy);
    masteryViewer->Apply(run->Mastery);
    masteryViewer->ShowMasteryLevel(true);
    userStatViewer->useTeamBonus = true;
    userStatViewer->Apply(dummy->BattleSetting[0], dummy, false);
    cardBtnNoti->SetActive(!finished && run->DiscardCount < run->Lose && !ArenaDeck::Refilling(*run));
    masteryBtnNoti->SetActive(!finished && Sum(run->Mastery) < MasteryBudget());
    if (LobbyConnection::Searching() && LobbyConnection::IsArena()) ShowSearching(true);
  }

  const bool ticket = user->PvPArenaTicket > 0;
  price->SetText(ticket ? "1" : ToText(tuning->PvPArenaCreateDeckPrice));
  priceIcon->SetSprite(ticket ? "PvPArenaTicket" : "Cash");
  ticketCount->SetText(ToText(user->PvPArenaTicket));
  ticketRoot->SetActive(true);
  const int free = GetFreeStartCount(*user);
  freeEnterBtn->SetActive(free > 0);
  enterBtn->SetActive(free < 1);
  freeStartNoti->SetActive(freeEnterBtn->IsActiveInScene());
  freeStartNotiNum->SetText(ToText(free));
  UpdateMatchBtn();
  if (deckOpend) {
    if (InSelectMode()) CancelDiscardCardSelectMode();
    CloseDeck();
  }
}

void PvPArenaPage::CreateDeck(const Ref<UserInfo>& model) {
  const List<int> starting = [] {
    List<int> all;
    for (int slot = 0; slot < ArenaDeck::kDeckSize; ++slot) all.Add(slot);
    return all;
  }();
  for (int i = 0; i < model->allCards.Count(); ++i) {
    if (i >= cardInstances.Count()) {
      const Handle<CardViewerSimple> made = Instantiate(cardTemplate, deck);
      if (made->frontSide) AddWobble(made->frontSide);
      cardInstances.Add(made);
      cardButtonScales.Add(made->Get<Button>());
    }
    const Handle<CardViewerSimple> view = cardInstances[i];
    view->GetNode()->SetActive(false);
    view->Apply(model->allCards[i], starting);
    view->GetNode()->SetParent(deck, Keep::LocalPose);
    view->GetNode()->SetLocalPosition({0, 0.5f * i, 0});
    view->GetNode()->SetLocalScale(cardTemplate->GetNode()->LocalScale());
    if (const Handle<Button>& press = cardButtonScales[i]) press->SetEnabled(false);
    if (view->frontSide) {
      for (const Handle<Tweener>& tween : view->frontSide->GetAll<Tweener>()) {
        tween->SetEnabled(false);
        tween->duration *= 0.9f + 0.2f * Random01();
        if (!cardTweeners.Contains(tween)) cardTweeners.Add(tween);
      }
      StillFace(view->frontSide);
    }
    view->ImmidateFlip(false);
  }
  for (int i = model->allCards.Count(); i < cardInstances.Count(); ++i) cardInstances[i]->GetNode()->SetActive(false);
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
                            if (const Value data = result.reply.GetOr("Data"); data.IsMap()) {
                              user->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(data);
                            }
                            OpenDeckMaker();
                          }));
}

void PvPArenaPage::OpenDeckMaker() {
  if (!father) return;
  const Ref<UserInfo> player = user;
  const Handle<ScenePopupController> menu = father;
  ClientUtil::LoadScene<PvPArenaDeckMaker>(
      "PvPArenaDeckMaker",
      [player, menu](Handle<PvPArenaDeckMaker> maker) {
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
    StopRoutine("Penalty");
    if (GetNode()->IsActiveInScene()) StartRoutine(UpdatePenaltyText(), "Penalty");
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

// ---- The deck's view ----

void PvPArenaPage::ShowCardInfo(bool pressed, const Handle<CardViewerSimple>& view) {
  if (!father || !view) return;
  if (pressed && !InSelectMode()) {
    father->Send(EPopupMsg::ShowCardInfoBox, {view->ci, view->GetNode()->WorldPosition()});
  } else {
    father->Send(EPopupMsg::HideCardInfoBox);
  }
}

void PvPArenaPage::OpenDeck() {
  const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
  if (!HasDeck(run) || !dummy) return;
  deckOpend = true;
  openDeckBg->SetActive(true);
  if (shuffleSound) SoundManager::Instance()->PlaySfx(shuffleSound);
  for (int i = 0; i < dummy->allCards.Count() && i < cardInstances.Count(); ++i) {
    const Handle<CardViewerSimple> view = cardInstances[i];
    const int slot = run->Deck.IndexOf(view->ci->MasterCardID);
    if (slot < 0 || slot >= deckOpenPoss.Count()) continue;
    view->GetNode()->SetParent(deckOpenPoss[slot], Keep::LocalPose);
    view->GetNode()->SetActive(true);
    view->GetNode()->SetLocalScale(0);
    Tween::CancelAll(view);
    const float seconds = 0.4f + 0.2f * Random01();
    const float delay = 0.1f + 0.1f * Random01();
    Tween::Move(view, Vec3(0), seconds).Eased(Ease::InOutQuad).Delay(delay);
    Tween::Scale(view, cardTemplate->GetNode()->LocalScale(), seconds).Eased(Ease::InOutQuad).Delay(delay);
    view->StartFlip(true, 0, delay);
    view->onPressed = BindWeak([this, view](bool down, Handle<Node>) { ShowCardInfo(down, view); });
    view->onDrag = BindWeak([this](Vec2 step, Handle<Node>) {
      if (step.x * step.x + step.y * step.y > 2 && father) father->Send(EPopupMsg::HideCardInfoBox);
    });
    view->onClick = BindWeak([this, slot] {
      if (InSelectMode()) OnSelectDiscardCard(slot);
    });
  }
  discardCardRoot->SetActive(!ArenaDeck::Finished(*run) && run->DiscardCount < run->Lose);
  discardCardBtn->SetInteractable(!ArenaDeck::Refilling(*run));
  discardCardSelectRoot->SetActive(false);
}

void PvPArenaPage::CloseDeck() {
  if (father) father->Send(EPopupMsg::HideCardInfoBox);
  if (shuffleSound) SoundManager::Instance()->PlaySfx(shuffleSound);
  for (int i = 0; i < cardInstances.Count(); ++i) {
    const Handle<CardViewerSimple> view = cardInstances[i];
    view->onPressed = nullptr;
    view->onDrag = nullptr;
    view->onClick = nullptr;
    if (!view->GetNode()->IsActive()) continue;
    view->GetNode()->SetParent(deck, Keep::WorldPose);
    Tween::CancelAll(view);
    const float seconds = 0.2f + 0.1f * Random01();
    const float delay = 0.1f + 0.1f * Random01();
    const Handle<Node> node = view->GetNode();
    Tween::Move(view, Vec3(0, 0.5f * i, -0.5f * i), seconds).Eased(Ease::InOutQuad).Delay(delay).OnComplete([node] {
      if (node) node->SetActive(false);
    });
    Tween::Scale(view, 0, seconds).Eased(Ease::InOutQuad).Delay(delay);
    view->StartFlip(false, 0, 0.1f);
  }
  openDeckBg->SetActive(false);
  deckOpend = false;
}

// ---- Discards ----

void PvPArenaPage::DiscardCardSelectMode() {
  discardCardRoot->SetActive(false);
  discardCardSelectRoot->SetActive(true);
  discardCardConfirmBtn->SetInteractable(false);
  for (const Handle<Node>& mark : selectMarks) mark->SetActive(false);
  discardCardSelectList.Clear();
  discardSelectedCount->SetText(Format("({0} / {1})", 0, kDiscardCount));
  for (const Handle<Button>& press : cardButtonScales) {
    if (press) press->SetEnabled(true);
  }
  for (const Handle<Tweener>& wobble : cardTweeners) {
    if (wobble) wobble->PlayForward();
  }
}

void PvPArenaPage::OnSelectDiscardCard(int slot) {
  if (!InSelectMode() || slot < 0 || slot >= selectMarks.Count()) return;
  if (discardCardSelectList.Contains(slot)) {
    discardCardSelectList.Remove(slot);
    selectMarks[slot]->SetActive(false);
  } else if (discardCardSelectList.Count() >= kDiscardCount) {
    Toast(ClientUtil::GetLocalStr("MAX_SELECT_RAID_CARD"));
  } else {
    discardCardSelectList.Add(slot);
    selectMarks[slot]->SetActive(true);
  }
  discardSelectedCount->SetText(Format("({0} / {1})", discardCardSelectList.Count(), kDiscardCount));
  discardCardConfirmBtn->SetInteractable(discardCardSelectList.Count() == kDiscardCount);
}

void PvPArenaPage::CancelDiscardCardSelectMode() {
  discardCardRoot->SetActive(true);
  discardCardSelectRoot->SetActive(false);
  for (const Handle<Node>& mark : selectMarks) mark->SetActive(false);
  discardCardSelectList.Clear();
  for (const Handle<Button>& press : cardButtonScales) {
    if (press) press->SetEnabled(false);
  }
  for (const Handle<Tweener>& wobble : cardTweeners) {
    if (!wobble) continue;
    wobble->SetEnabled(false);
    StillFace(wobble->GetNode());
  }
}

void PvPArenaPage::DiscardCardConfirm() {
  if (discardCardSelectList.Count() < kDiscardCount) return;
  const List<int> slots = discardCardSelectList;
  if (father) father->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("PvPArenaDiscardCards", {{"DiscardCards", slots}},
                          BindWeak([this](const CloudResult& result) {
                            if (father) father->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            CancelDiscardCardSelectMode();
                            CloseDeck();
                            if (const Value data = result.reply.GetOr("Data"); data.IsMap()) {
                              user->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(data);
                            }
                            Apply(user->PvPArenaDeckInfo);
                            MakeDeck();
                          }));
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
  user->CallCloudFunction("PvPArenaSaveMastery", {{"Mastery", levels}},
                          BindWeak([this, levels](const CloudResult& result) {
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
                            if (dummy) userStatViewer->Apply(dummy->BattleSetting[0], dummy, false);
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
  ClientUtil::ShowPopupBox(PvPPage::GetCombinedText("PVP_ARENA_RULE_DESC", 1), father);
}

void PvPArenaPage::OpenMonsterInfoBox() {
  ClientUtil::LoadScene<PvPMonsterInfoPopup>(
      "PvPMonsterInfoPopup", [](Handle<PvPMonsterInfoPopup> popup) { popup->OnOpen(); }, father);
}

void PvPArenaPage::ShowRankRewardInfo() {
  List<Ref<PvPArenaReward>> rows =
      MasterTable::Instance().PvPArenaReward.Where([](const Ref<PvPArenaReward>& row) { return row && row->Enabled; });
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
      if (!LobbyConnection::IsArena()) return false;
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

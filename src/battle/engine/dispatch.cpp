// From a user action to its verb, and on to the battle's next resting point.

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"

using namespace EngineSupport;

namespace {

constexpr std::string_view kBattleEndVerb = "ActBattleEnd";

struct Verb {
  std::string_view name;
  Ref<GameMessage> (GameMaster::*run)(const Ref<UserAction>&);
};

// Actions come from saved logs and from peers, so they reach these operations and no others.
constexpr Verb kVerbs[] = {
    {"Attack", &GameMaster::Attack},
    {"SwapCard", &GameMaster::SwapCard},
    {"SwapCardInField", &GameMaster::SwapCardInField},
    {"SwapCardInHand", &GameMaster::SwapCardInHand},
    {"SetFirstTarget", &GameMaster::SetFirstTarget},
    {"Discard", &GameMaster::Discard},
    {"SuperSwap", &GameMaster::SuperSwap},
    {"SuperDiscard", &GameMaster::SuperDiscard},
    {"ThreeDiscardTrick", &GameMaster::ThreeDiscardTrick},
    {"FlipTop", &GameMaster::FlipTop},
    {"DropMythCardInHand", &GameMaster::DropMythCardInHand},
    {"DropMythCardInField", &GameMaster::DropMythCardInField},
    {"ExtraCardMulligan", &GameMaster::ExtraCardMulligan},
    {"PickExtraCard", &GameMaster::PickExtraCard},
    {"GameStart", &GameMaster::GameStart},
    {"GameResume", &GameMaster::GameResume},
    {"Resurrect", &GameMaster::Resurrect},
    {"PassMyTurn", &GameMaster::PassMyTurn},
    {"OnMyTurn", &GameMaster::OnMyTurn},
    {"AddHand", &GameMaster::AddHand},
    {"CheatUseCard", &GameMaster::CheatUseCard},
    {kBattleEndVerb, &GameMaster::ActBattleEnd},
};

void OpenReservedPopup(GameMaster& engine, const Ref<GameMessage>& gm) {
  const auto state = engine.battleStatus;
  if (state->currentPopupBox || state->reservedPopupBoxes.Empty()) return;
  const auto box = state->reservedPopupBoxes.RemoveAt(0);
  gm->Add(box->OnOpen(engine));
  state->currentPopupBox = box;
}

void RefillEmptySlots(GameMaster& engine, const Ref<GameMessage>& gm) {
  if (engine.battleStatus->field.Contains(EMPTY_ID)) gm->Add(engine.GiveField());
  if (engine.battleStatus->hand.Contains(EMPTY_ID)) gm->Add(engine.GiveHand());
}

bool ContinuesOrEnds(const UserAction& act) {
  return act.Action == GameMaster::actionCodeResurrect || act.Action == kBattleEndVerb;
}

// A fallen player comes back, ends the battle, or answers a box that waits for the fallen (giving up in the mine).
// Whatever else they send is refused as it comes, so that play and its replay take the same actions.
bool HeardFromTheFallen(const GameMaster& engine, const UserAction& act) {
  if (engine.IsUserAlive() || ContinuesOrEnds(act)) return true;
  const auto& box = engine.battleStatus->currentPopupBox;
  return box && box->HearsTheFallen();
}

Ref<GameMessage> ReplayOne(GameMaster& engine, const Ref<UserAction>& action) {
  if (const auto relay = action.As<MiddleManAction>()) return engine.MiddleManAction(relay);
  return engine.Action(action);
}

// Answers that open a turn belong to its start, so a travel to that turn keeps them.
bool ComesBeforeTurn(const Ref<UserAction>& action, int turn) {
  if (action->GetTurn() != turn) return action->GetTurn() < turn;
  return action->Action == GameMaster::actionCodeResurrect || action->Action == "NextMonsterSelect";
}

}  // namespace

Ref<GameMessage> GameMaster::Action(const Ref<UserAction>& act) {
  const auto endsBattle = [](const Ref<UserAction>& action) { return action->Action == kBattleEndVerb; };
  if (endsBattle(act) && battleStatus->userActions.Any(endsBattle)) return nullptr;

  const auto root = DispatchAndRecord(act);
  if (!root) return nullptr;
  if (battleStatus->GetState() == BattleSnapShot::eState::Idle) IdlePostProcess(root);
  ProcessTimeTravel(root);
  if (blocked) UnblockUserInput(root);
  return root;
}

Ref<GameMessage> GameMaster::DispatchAndRecord(const Ref<UserAction>& act) {
  if (!HeardFromTheFallen(*this, *act)) return nullptr;
  blocked = false;
  attackedCardId.Clear();
  curAttackedMonIDs.Clear();
  forceAttackCardId.Clear();
  healedCardId.Clear();
  _currentUserAction = act;
  act->SetTurn(battleStatus->turn);

  Ref<GameMessage> root;
  switch (battleStatus->GetState()) {
    case BattleSnapShot::eState::PopupWaiting: root = OnPopupWaiting(act); break;
    case BattleSnapShot::eState::Idle: root = OnIdleState(act); break;
    default: root = OnEtcState(act);
  }
  if (!root) return nullptr;
  OpenReservedPopup(*this, root);
  battleStatus->userActions.Add(act);
  return root;
}

Ref<GameMessage> GameMaster::RunVerb(const Ref<UserAction>& act) {
  for (const Verb& verb : kVerbs) {
    if (verb.name == act->Action) return (this->*verb.run)(act);
  }
  return nullptr;
}

Ref<GameMessage> GameMaster::OnIdleState(const Ref<UserAction>& act) {
  activatedSkills.Clear();
  activatedIllustration.Clear();
  return RunVerb(act);
}

Ref<GameMessage> GameMaster::OnPopupWaiting(const Ref<UserAction>& act) {
  const auto box = battleStatus->currentPopupBox;
  if (act->Action == kBattleEndVerb) {
    const auto end = ActBattleEnd(act);
    end->Add(box->OnClose(*this));
    return end;
  }
  if (act->Param2 != 0 && act->Param2 != box->ID) return nullptr;

  bool close = false;
  const auto answer = box->OnMessage(*this, act, close);
  if (!answer || !close) return answer;
  const auto root = NewMessage();
  root->Add(answer);
  root->Add(box->OnClose(*this));
  battleStatus->currentPopupBox = nullptr;
  return root;
}

Ref<GameMessage> GameMaster::OnEtcState(const Ref<UserAction>&) { return NewMessage(); }

// A relay from the other engine of a live match runs its verb as it comes: no look at the state, no reserved box, no
// post-processing and no time travel, which only the acting player's own actions resolve. The other side plays the
// answer unchanged.
Ref<GameMessage> GameMaster::MiddleManAction(const Ref<::MiddleManAction>& act) {
  activatedSkills.Clear();
  activatedIllustration.Clear();
  act->SetTurn(battleStatus->turn);
  const auto root = act->Action == "PvpAddMonster" ? PvpAddMonster(act) : RunVerb(act);
  battleStatus->userActions.Add(act);
  return root;
}

int GameMaster::HandleActions(const List<Ref<UserAction>>& actions) {
  const auto quiet = Unwatch();
  int taken = 0;
  // A copy, because the list may be this battle's own log, which grows meanwhile.
  for (const auto& action : List<Ref<UserAction>>(actions)) {
    // The player's own actions meet the rule for the fallen in DispatchAndRecord. A relay passes it by as it comes
    // and in a travel back; a replay of the log gives it the rule that it has always given it, which stored logs keep.
    const bool relayUnheard = action.Is<::MiddleManAction>() && !IsUserAlive() && !ContinuesOrEnds(*action);
    if (!relayUnheard && ReplayOne(*this, action)) ++taken;
  }
  return taken;
}

Ref<UserAction> GameMaster::GetCurrentUserAction() const { return _currentUserAction; }

void GameMaster::BlockUserInput(const Ref<GameMessage>& gm, bool exceptFlipTop) {
  gm->Add(ScreenMessage(MessageType::BlockUserAction))->Numbers(exceptFlipTop ? 1 : 0);
  blocked = true;
}

void GameMaster::UnblockUserInput(const Ref<GameMessage>& gm) {
  gm->Add(ScreenMessage(MessageType::UnBlockUserAction));
  blocked = false;
}

void GameMaster::IdlePostProcess(const Ref<GameMessage>& gm) {
  battleStatus->combos.Clear();
  if (!battleStatus->Started) StartBattle(gm);

  const auto stage = CurrentStage();
  if (IsUserAlive() && !battleStatus->Clear) {
    SettleBoard(gm);
    if (stage) CheckStageStateInIdlePostProcess(gm, stage);
  }
  for (int round = 0; !IsUserAlive() && !User()->Dead; ++round) {
    CheckRound(round);
    gm->Add(UserDie());
    RefillEmptySlots(*this, gm);
    if (IsUserAlive() && stage && !battleStatus->Clear) CheckStageStateInIdlePostProcess(gm, stage);
  }

  User()->RemoveDestroyedCards();
  OpenReservedPopup(*this, gm);
  OnUserEvent(gm, "Wait");
}

void GameMaster::StartBattle(const Ref<GameMessage>& gm) {
  battleStatus->Started = true;
  for (const auto& buff : List<Ref<UserBuff>>(User()->userBuffList)) gm->Add(ActivateUserBuff(buff, false));
  battleStatus->DungeonInfo->currentStage = std::max(battleStatus->DungeonInfo->currentStage, 0);
  battleStatus->turn = 0;
  battleStatus->oldTurn = 0;
  OnUserEvent(gm, "OnGameStart");
  RunUserSkills(*this, "OnGameStart", gm);
  ActivateEach(*this, User()->cardinfos.Select(&CardInfoInBattle::ID), "OnGameStart", gm);
  gm->Add(EnterStage());
}

// Deals, lets the waiting cards' skills fire and works out the combinations.
void GameMaster::SettleBoard(const Ref<GameMessage>& gm) {
  IdlePostProcessBeforeGiveField(gm);
  gm->Add(GiveField());
  gm->Add(GiveHand());

  // Cards dealt by the second refill below wait for the next action.
  List<int> waiting = FieldAndHand();
  waiting.Add(battleStatus->myth);
  DropSkillsOfEveryCard(*battleStatus->User, [](const auto& skill) { return !skill->permanent; });
  gm->Add(UpdateUserBuff(false, false));
  ActivateEach(*this, waiting, "Wait", gm);
  RefillEmptySlots(*this, gm);

  CardsSkillActivate(waiting, "WaitBeforeCombi", gm);
  UpdateCombination();
  // Worked out again only after skills that may have changed it: where no card waited for the timing, the battle is
  // as it was, and the combination the same, with no stat map to show.
  if (CardsSkillActivate(waiting, "WaitAfterCombi", gm)) UpdateCombination();
  const bool changed = CardsSkillActivate(waiting, "AfterUpdateCombinationFinished", gm);
  gm->Add(changed ? UpdateCombination() : CombinationMessage());
  OnUserEvent(gm, "WaitAfterCombi");
}

void GameMaster::IdlePostProcessBeforeGiveField(const Ref<GameMessage>&) {}

void GameMaster::CheckStageStateInIdlePostProcess(const Ref<GameMessage>& gm, const Ref<StageInfo>& stage) {
  if (CurrentStage()->IsClear()) {
    if (IsUserAlive() && !battleStatus->droppedItems.Empty()) gm->Add(SweepItems());
    OnStageClear(gm);
  } else if (stage->Monsters.All(&MonsterInfo::treated)) {
    OnUserEvent(gm, "OnStageEmpty");
  }
}

bool GameMaster::ProcessTimeTravel(const Ref<GameMessage>& m) {
  // No message of the type made since the engine began: the walk of every message would find none.
  if (GameMessage::TimeTravelsMade() == timeTravelsBefore_) return false;
  if (m->Is(MessageType::TimeTravel)) {
    TravelBack(m);
    return true;
  }
  for (int i = 0; i < m->children.Count(); ++i) {
    if (!ProcessTimeTravel(m->children[i])) continue;
    // What came after the travel never happened.
    m->children = m->children.Take(i + 1);
    if (m->Is(MessageType::TurnPassed)) m->Param1 = battleStatus->turn;
    return true;
  }
  return false;
}

void GameMaster::TravelBack(const Ref<GameMessage>& m) {
  const DepthGuard guard(*this);
  const int targetTurn = std::max(0, battleStatus->turn - m->Param1 - 1);
  const List<Ref<UserAction>> log = battleStatus->userActions;

  // An engine whose states were set by hand has no start of its own yet.
  if (!startOfPlay) startOfPlay = battleOrigin->PreviewCopy();
  battleStatus = Clone(startOfPlay);
  {
    // The replayed actions' messages are dropped: the screen is shown the world that they make.
    const auto quiet = Unwatch();
    for (const auto& action : log) {
      if (!ComesBeforeTurn(action, targetTurn)) break;
      ReplayOne(*this, action);
    }
  }
  for (const auto& card : User()->cardinfos) card->RemoveSkills(m->ExtraIntParams);
  // The undone actions stay in the log, so that a replay travels back at the same place.
  battleStatus->userActions = log;

  m->Show("World", battleStatus)->Show("Origin", battleOrigin);
  CardSkillActivate(m->CardID, "AfterTimeTravel", m);
}

#include "battle/engine/game_master.h"

#include "battle/engine/engine_support.h"
#include "battle/model/endless_rule_error.h"

using namespace EngineSupport;

GameMaster::GameMaster() : Object(OneThread{}), timeTravelsBefore_(GameMessage::TimeTravelsMade()) {}

GameMaster::GameMaster(const Ref<BattleSnapShot>& origin)
    : Object(OneThread{}),
      battleOrigin(origin),
      startOfPlay(origin->PreviewCopy()),
      timeTravelsBefore_(GameMessage::TimeTravelsMade()) {
  battleStatus = Clone(startOfPlay);
}

void GameMaster::RestartFromOrigin() {
  startOfPlay = battleOrigin->PreviewCopy();
  battleStatus = Clone(startOfPlay);
  playTime = 0;
  currentLeaderCardID = 0;
  lastTarget = -1;
  for (List<int>* scratch : {&attackedCardId, &forceAttackCardId, &healedCardId, &onAppliedCardID, &curAttackedMonIDs,
                             &activatedSkills, &activatedIllustration}) {
    scratch->Clear();
  }
  activatedSkillInTurnCount.Clear();
}

Ref<GameMaster> GameMaster::Preview(const BattleSnapShot& battle) {
  // The copy is the preview's alone, so its working state may share with it: that saves a copy at every hover.
  const auto preview = New<GameMaster>();
  preview->battleOrigin = battle.PreviewCopy();
  preview->battleStatus = Clone(preview->battleOrigin);
  return preview;
}

GameMaster::~GameMaster() = default;

Ref<BattleUser> GameMaster::User() const { return battleStatus->User; }

Ref<BattleUser> GameMaster::ShownUser() const {
  // Between two moves nearly every card stays as it was: those are shown by the clones already made of them.
  shownUser_ = CloneAfter(User(), shownUser_);
  return shownUser_;
}

Ref<CardInfoInBattle> GameMaster::ShownCard(const Ref<CardInfoInBattle>& card) const {
  // A card that moves is mostly as it was when the player was last shown. One whose mark of writes moved since is
  // cloned anew without a comparison, even where the write was undone: a clone made now reads as that one would.
  static const ClassInfo& clonable = ClassOf<CCClonable>();
  if (shownUser_) {
    const Ref<CardInfoInBattle>& shown = User()->FindCardIn(*shownUser_, card->ID);
    if (shown && shown->FieldsMark() == card->FieldsMark() && StillReadsAsClone(*card, *shown, clonable)) return shown;
  }
  return Clone(card);
}

bool GameMaster::IsUserAlive() const { return battleStatus->User->currentHP > 0; }

Ref<CardInfoInBattle> GameMaster::GetBCB(int cardID) const {
  return cardID == EMPTY_ID ? nullptr : battleStatus->GetBCB(cardID);
}

Ref<StageInfo> GameMaster::CurrentStage() const { return battleStatus->DungeonInfo->GetCurrentStage(); }

List<Ref<MonsterInfo>> GameMaster::UntreatedMonsters() const {
  const auto stage = CurrentStage();
  if (!stage) return {};
  List<Ref<MonsterInfo>> inPlay;
  inPlay.Reserve(stage->Monsters.Count());
  for (const Ref<MonsterInfo>& monster : stage->Monsters.Items()) {
    if (!monster->treated) inPlay.Add(monster);
  }
  return inPlay;
}

List<int> GameMaster::GetMonsterOrder() const {
  const auto stage = CurrentStage();
  List<int> order;
  order.Reserve(stage->Monsters.Count());
  for (const Ref<MonsterInfo>& monster : stage->Monsters.Items()) {
    if (monster->IsLiving()) order.Add(monster->ID);
  }
  return order;
}

List<int> GameMaster::FieldAndHand() const { return Concat(battleStatus->field, battleStatus->hand); }

List<Ref<UserBuff>> GameMaster::BuffsOfType(BuffType type) const {
  return battleStatus->User->userBuffList.Where([type](const auto& buff) { return buff->buffType == type; });
}

Ref<GameMessage> GameMaster::NewMessage(MessageType type) const { return New<GameMessage>(*this, type); }

Ref<GameMessage> GameMaster::ScreenMessage(MessageType type) const {
  // Left out of a replay, a type that some rule finds again would be missed there and the battle would part.
  if (RulesReadBack(type)) {
    throw ArgumentError(
        Format("{0} is read back by the rules: it cannot be a leaf that only the screen reads", EnumName(type)));
  }
  if (!unwatched_) {
    Ref<GameMessage> leaf = NewMessage(type);
    leaf->leaf_ = true;
    return leaf;
  }
  if (!unwatchedLeaf_) {
    // Made once, and outside the battle: it has no place in the log.
    unwatchedLeaf_ = GameMessage::UnwatchedLeaf();
  }
  return unwatchedLeaf_;
}

int GameMaster::RandomRange(int min, int max) { return battleStatus->RandomRange(min, max); }

double GameMaster::RandomValue() { return battleStatus->RandomValue(); }

List<int> GameMaster::RandomRangeDiffNums(int min, int max, int cnt) {
  return battleStatus->RandomRangeDiffNums(min, max, cnt);
}

void GameMaster::ShuffleList(List<int>& list) { battleStatus->ShuffleList(list); }

GameMaster::DepthGuard::DepthGuard(GameMaster& engine) : engine_(engine) {
  constexpr int kMaxDepth = 256;
  if (engine_.depth_ >= kMaxDepth) throw EndlessRuleError("Battle rules call each other without end");
  ++engine_.depth_;
}

GameMaster::DepthGuard::~DepthGuard() { --engine_.depth_; }

GameMaster::Trial::Trial(GameMaster& engine) : engine_(engine), realState_(engine.battleStatus) {
  // Each trial tries every monster, so trials that call for trials multiply their work at every step: a skill whose
  // trial fires the skill again would take longer than any battle lasts before the depth guard stops it.
  constexpr int kMostNestedTrials = 8;
  if (engine_.trials_ >= kMostNestedTrials) throw EndlessRuleError("A skill's trial calls for trials without end");
  ++engine_.trials_;
  engine_.battleStatus = Clone(realState_);
}

GameMaster::Trial::~Trial() {
  engine_.battleStatus = realState_;
  --engine_.trials_;
}

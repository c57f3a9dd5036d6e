// The monster row gains and loses monsters: summons by a monster, by a card or by the mode, a monster that splits, one
// or all that retreat, and a monster sealed into another and released again. Each message brings the row's new order,
// from which the row is laid out again.
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/node_util.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_table.h"
#include "platform/scene/spring.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/boxes/talk_balloon.h"

namespace {

const RoutineRows rows{
    {MessageType::Summon, &GameView::Summon},
    {MessageType::SummonByMonster, &GameView::SummonByMonster},
    {MessageType::SummonMonster, &GameView::SummonMonster},
    {MessageType::MonsterSplit, &GameView::MonsterSplit},
    {MessageType::RetreatMonster, &GameView::RetreatMonster},
    {MessageType::RetreatAllMonster, &GameView::RetreatAllMonster},
    {MessageType::SealMonster, &GameView::SealMonster},
    {MessageType::UnsealMonster, &GameView::UnsealMonster},
};

using SummonType = GameMaster::SummonType;

constexpr float kRowSeconds = 0.3f;
constexpr float kSlotStrength = 10;
constexpr float kOutOfSummonerStrength = 8;
constexpr float kOffBoard = 5000;
constexpr float kChildGap = 0.03f;
constexpr const char* kRetreatEffect = "ParticleEffect/MonsterSkillRetreatEff";
constexpr const char* kSealEffect = "ParticleEffect/MonsterSkillPharaohEff02";

bool Names(const std::string& text) { return !text.empty() && text != "None"; }

void RefreshSkillPanel(const GameView& view) {
  if (view.userInfo && view.userInfo->monsterSkillView) view.userInfo->monsterSkillView->Apply(false);
}

// The new monsters and the row they join: their views are made, and the row takes its new size.
struct Row {
  List<Ref<MonsterInfo>> summoned;
  List<int> order;

  bool IsNew(int id) const {
    return summoned.Any([id](const Ref<MonsterInfo>& monster) { return monster->ID == id; });
  }
};

Row Rebuild(GameView& view, const Ref<GameMessage>& message) {
  Row row{message->Get<List<Ref<MonsterInfo>>>("Summoned"), message->Get<List<int>>("Order")};
  for (const Ref<MonsterInfo> monster : row.summoned) view.CreateMonster(monster);
  view.MonsterFieldScale(row.order.Count(), kRowSeconds, false);
  return row;
}

// Puts the view straight under the row at `at`, its own transform reset.
void Stand(GameView& view, const Handle<MonsterViewer>& monster, Vec3 at) {
  const Handle<Node> node = monster->GetNode();
  node->SetParent(view.monsterPos);
  ClientUtil::InitTransform(node);
  node->SetLocalPosition(at);
}

void LiftOffBoard(const Handle<MonsterViewer>& monster) {
  const Handle<Node> node = monster->GetNode();
  const Vec3 at = node->LocalPosition();
  node->SetLocalPosition({at.x, kOffBoard, at.z});
}

// The views that are still on the board, in the order the monsters entered.
List<Handle<MonsterViewer>> Living(const GameView& view) {
  List<Handle<MonsterViewer>> living;
  for (const auto& [id, monster] : view.monsterMap) {
    if (monster && monster->GetNode()->IsActive()) living.Add(monster);
  }
  return living;
}

// Plays the children beside one another, each started a moment after the last; a card's seal-ready step is played
// out before the next begins when `serialSeal`. Then the list is emptied, so that none plays twice.
Routine PlayChildren(GameView& view, Ref<GameMessage> message, bool serialSeal) {
  List<RoutineHandle> started;
  for (int i = 0; i < message->children.Count(); ++i) {
    const Ref<GameMessage> child = message->children[i];
    if (!child) continue;
    if (serialSeal && child->Type == MessageType::SealCardReady) {
      co_await view.HandleMessage(child);
      continue;
    }
    started.Add(view.StartRoutine(view.HandleMessage(child)));
    co_await Seconds(kChildGap);
  }
  for (const RoutineHandle& running : started) co_await running;
  message->children.Clear();
}

}  // namespace

Routine GameView::Summon(Ref<GameMessage> message) {
  const Row row = Rebuild(*this, message);
  for (int i = 0; i < row.order.Count(); ++i) {
    MonsterReposition(row.order[i], i, row.IsNew(row.order[i]), false, kSlotStrength);
  }
  co_await Seconds(0.5f);
  co_await PlayChildren(*this, message, false);
}

Routine GameView::SummonByMonster(Ref<GameMessage> message) {
  const Row row = Rebuild(*this, message);
  const auto type = message->Get<SummonType>("SummonType");
  const Handle<MonsterViewer> summoner = monsterMap[message->GetInt("Summoner")];
  float strength = kSlotStrength;
  for (int i = 0; i < row.order.Count(); ++i) {
    const int id = row.order[i];
    const bool added = row.IsNew(id);
    switch (type) {
      case SummonType::Copy:
        // The copies come out of their summoner, and from the first copy on the row springs more softly.
        if (added) {
          Stand(*this, monsterMap[id], summoner->GetNode()->LocalPosition());
          strength = kOutOfSummonerStrength;
        }
        MonsterReposition(id, i, false, false, strength);
        break;
      case SummonType::Magic: MonsterReposition(id, i, added, false, kSlotStrength); break;
      case SummonType::Call: MonsterReposition(id, i, added, true, kSlotStrength); break;
    }
  }
  if (type == SummonType::Call) {
    co_await Seconds(0.5f);
    for (const Ref<MonsterInfo> monster : row.summoned) MonsterAppear(monster);
    co_await Seconds(0.5f);
  } else {
    co_await NextFrame();
    const Ref<MasterMonsterSkill> skill = MasterTable::Instance().MasterMonsterSkill[message->GetInt("CausedSkillID")];
    for (const Ref<MonsterInfo> monster : row.summoned) MonsterSummon(monster->ID, skill->Particle2);
    co_await Seconds(0.5f);
  }
  co_await PlayChildren(*this, message, true);
}

Routine GameView::SummonMonster(Ref<GameMessage> message) {
  const Row row = Rebuild(*this, message);
  const bool call = message->Get<SummonType>("SummonType") == SummonType::Call;
  for (int i = 0; i < row.order.Count(); ++i) {
    MonsterReposition(row.order[i], i, row.IsNew(row.order[i]), call, kSlotStrength);
  }
  if (!call) {
    co_await NextFrame();
    co_return;
  }
  co_await Seconds(0.5f);
  for (const Ref<MonsterInfo> monster : row.summoned) MonsterAppear(monster);
  const std::string effect = message->GetString("SummonEff", "");
  if (!Names(effect)) co_return;
  co_await Seconds(0.15f);
  for (const Ref<MonsterInfo> monster : row.summoned) MonsterSummon(monster->ID, effect);
}

Routine GameView::MonsterSplit(Ref<GameMessage> message) {
  // A trait at the start of a battle splits a monster before the row has come: its entry brings the copies too.
  const Handle<MonsterViewer> summoner = monsterMap.GetOr(message->GetInt("Summoner"));
  if (!summoner) co_return;
  const Row row = Rebuild(*this, message);
  const Vec3 from = summoner->GetNode()->LocalPosition();
  float strength = kSlotStrength;
  for (int i = 0; i < row.order.Count(); ++i) {
    // The row still names a monster that fell earlier in the turn, whose death has taken its view off the board.
    const Handle<MonsterViewer> view = monsterMap.GetOr(row.order[i]);
    if (!view) continue;
    if (row.IsNew(row.order[i])) {
      ClientUtil::InitTransform(view->GetNode());
      view->GetNode()->SetLocalPosition(from);
      strength = kOutOfSummonerStrength;
    }
    Spring::Move(view, GetMonsterPos(i), strength);
  }
  co_await Seconds(0.5f);
}

Routine GameView::RetreatMonster(Ref<GameMessage> message) {
  LiftOffBoard(monsterMap[message->Param1]);
  co_await Seconds(0.5f);
  const auto order = message->Get<List<int>>("Order");
  MonsterFieldScale(order.Count(), kRowSeconds, false);
  for (int i = 0; i < order.Count(); ++i) MonsterReposition(order[i], i, false, false, kSlotStrength);
  RefreshSkillPanel(*this);
}

Routine GameView::RetreatAllMonster(Ref<GameMessage>) {
  // The row is looked at again at each step: a death may take a view out of it meanwhile.
  Handle<TalkBalloon> lastBalloon;
  bool spoke = false;
  for (const Handle<MonsterViewer> view : Living(*this)) {
    if (!view) continue;
    const std::string farewell = view->Monster()->GetMasterMonster()->RetreatTalk;
    if (!Names(farewell)) continue;
    // A balloon that could not be made neither holds the row nor counts as spoken.
    if (const Handle<TalkBalloon> balloon = AddTalk(view->GetNode(), {farewell}, -1, 0.9f, 10, 50)) {
      lastBalloon = balloon;
      spoke = true;
    }
    co_await NextFrame();
  }
  if (spoke) {
    while (lastBalloon && lastBalloon->GetNode()->IsActive()) co_await NextFrame();
    co_await Seconds(0.5f);
  }
  for (const Handle<MonsterViewer> view : Living(*this)) {
    if (!view) continue;
    AddEffect(view->particlePivot, kRetreatEffect, 1);
    co_await NextFrame();
  }
  co_await Seconds(0.6f);
  for (const Handle<MonsterViewer> view : Living(*this)) {
    if (!view) continue;
    LiftOffBoard(view);
    co_await NextFrame();
  }
  RefreshSkillPanel(*this);
  co_await Seconds(0.75f);
}

Routine GameView::SealMonster(Ref<GameMessage> message) {
  const Handle<MonsterViewer> sealed = monsterMap[message->GetInt("SealedMonsterID")];
  const Handle<MonsterViewer> seal = CreateMonster(message->Get<Ref<MonsterInfo>>("Summoned"));
  Stand(*this, seal, sealed->GetNode()->LocalPosition());
  AddEffect(seal->GetNode(), kSealEffect, 1);
  sealed->GetNode()->SetActive(false);
  RefreshSkillPanel(*this);
  co_return;
}

Routine GameView::UnsealMonster(Ref<GameMessage> message) {
  const Ref<MasterMonsterSkill> skill = MasterTable::Instance().MasterMonsterSkill[message->Param1];
  const Handle<MonsterViewer> caster = monsterMap[message->GetInt("CasterMonsterID")];
  AddEffect(caster->GetNode(), skill->Particle2, 1);
  co_await Seconds(0.01f);
  caster->HideOutline();
  if (caster->hpBar) caster->hpBar->GetNode()->SetActive(false);
  if (caster->attackTimeBar) caster->attackTimeBar->GetNode()->SetActive(false);
  co_await Seconds(0.05f);
  const Handle<MonsterViewer> released = CreateMonster(message->Get<Ref<MonsterInfo>>("UnsealedMonster"));
  Stand(*this, released, caster->GetNode()->LocalPosition());
  released->GetNode()->SetActive(true);
  co_await Seconds(0.1f);
  RefreshSkillPanel(*this);
}

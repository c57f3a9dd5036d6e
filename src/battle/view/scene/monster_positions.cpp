#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "platform/scene/clip.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr float kDropStrength = 10;

}  // namespace

Handle<MonsterViewer> GameView::CreateMonster(Ref<MonsterInfo> monster) {
  const Handle<Node> node = Instantiate(monsterPrefab, monsterPos);
  const Handle<MonsterViewer> view = node->Get<MonsterViewer>();
  view->dead = false;
  view->SetMonsterInfo(monster);
  view->Initialize(Handle<BattleBoard>(this), true);
  node->SetParent(monsterPos);
  TakeIn(node);  // its bars over its figure, on a battle raised over the screen it was opened from
  if (view->animViewer) {
    view->animViewer->SetDirection(monster->LookRight);
    const std::string& shader = master->battleStatus->DefualtMonsterShader;
    if (!shader.empty()) view->animViewer->SetDefaultShader(shader);
  }
  monsterMap.Set(monster->ID, view);
  if (!monstersMade_.Contains(monster->ID)) monstersMade_.Add(monster->ID);
  if (monster->HasSkill(SkillType::Regen)) UpdateTurnText(-1, view);
  return view;
}

bool GameView::AwaitsEntry(const GameMessage& message) const {
  // The messages that bring a monster in name it in their record, and those are left to play.
  if (message.Type == MessageType::MonsterAppear || message.Type == MessageType::MineStoneStart) return false;
  // Some name it only by its record (a regeneration, say).
  // A retreat names its monster in the first number.
  const int named = message.Type == MessageType::RetreatMonster ? message.Param1 : message.TargetMonID;
  int id = named > 0 ? named : message.GetInt("MonID", 0);
  if (id <= 0 && message.Has("MonsterInfo")) {
    const Value record = message.Get("MonsterInfo");
    if (record.IsRecord()) id = record.As<Ref<MonsterInfo>>()->ID;
  }
  return id > 0 && !monsterMap.Contains(id) && !monstersMade_.Contains(id);
}

// The rule lives with the board, whose pop-ups lay out monster rows too.
Vec3 GameView::GetMonsterPos(int index) { return GetMonsterPos(index, totalMonsterCntOnStage); }

float GameView::GetFieldScale() {
  return GetFieldScale(totalMonsterCntOnStage, master->battleStatus->DungeonInfo->MaxFieldScale);
}

void GameView::MonsterFieldScale(int count, float time, bool onTurnPassed) {
  totalMonsterCntOnStage = count;
  const float scale = GetFieldScale();
  // The row shrinks as soon as monsters come, but grows back only when a turn has passed.
  if (!(scale < prevFieldScale) && !onTurnPassed) return;
  const float background = 1 + (scale - 1) / 4;
  if (time <= 0) {
    monsterPos->SetLocalScale(scale);
    if (backGroundImg) backGroundImg->GetNode()->SetLocalScale(background);
  } else {
    Tween::Scale(monsterPos, scale, time);
    if (backGroundImg) Tween::Scale(backGroundImg, background, time);
  }
  prevFieldScale = scale;
}

void GameView::MonsterReposition(int monsterID, int index, bool immediately, bool appear, float strength) {
  // A row may name a monster that has no view here: one that a summon nested in another's appearance brings in, whose
  // own message lays the row out again once it has made the view, or one whose death has already taken its view away.
  const Handle<MonsterViewer> view = monsterMap.GetOr(monsterID);
  if (!view) return;
  const Vec3 slot = GetMonsterPos(index);
  if (!immediately) return MoveMonster(view, monsterPos, slot, strength);
  const Handle<Node> node = view->GetNode();
  node->SetParent(monsterPos);
  ClientUtil::InitTransform(node);
  node->SetLocalPosition(appear ? Vec3{slot.x, slot.y + APPEAR_HEIGHT, slot.z} : slot);
}

void GameView::MonsterAppear(Ref<MonsterInfo> monster) {
  const Handle<MonsterViewer> view = monsterMap[monster->ID];
  const Handle<Node> node = view->GetNode();
  const Vec3 at = node->LocalPosition();
  node->SetLocalPosition({at.x, APPEAR_HEIGHT, at.z});
  MoveMonster(view, monsterPos, {at.x, 0, at.z}, kDropStrength);
  if (userInfo && userInfo->monsterSkillView) userInfo->monsterSkillView->Apply(false);
}

void GameView::AnimateMonsterAppear(Handle<MonsterViewer> view, Handle<Node> parent, Handle<StateController> anim,
                                    bool isDrop) {
  view->GetNode()->SetParent(parent);
  const Handle<StateController> animator = view->GetOrAdd<StateController>();
  animator->SetEnabled(true);
  if (anim) animator->CopyFrom(*anim, CopyMap{});
  animator->SetBool("isDrop", isDrop);
}

// The view goes under `parent` where it stands now, and springs from there to `localPosition`.
void GameView::MoveMonster(Handle<MonsterViewer> view, Handle<Node> parent, Vec3 localPosition, float strength) {
  view->GetNode()->SetParent(parent, Keep::WorldPose);
  Spring::Move(view, localPosition, strength);
}

void GameView::MoveMonster(Handle<Node> moved, Handle<Node> reference, Vec3 offset, float strength) {
  Spring::MoveWorld(moved, reference->ToWorld(offset), strength);
}

void GameView::MoveTransformLocally(Handle<Node> node, Vec3 localPosition, float strength) {
  Spring::Move(node, localPosition, strength);
}

void GameView::SetMonsterPos(Handle<MonsterViewer> view, Handle<Node> parent, Vec3 localPosition, int) {
  const Handle<Node> node = view->GetNode();
  node->SetParent(parent);
  ClientUtil::InitTransform(node);
  node->SetLocalPosition(localPosition);
  node->SetLocalEuler({0, 0, 0});
}

bool GameView::IsMonsterPlaced(int monsterID) { return monsterMap[monsterID]->GetNode()->Parent() == monsterPos; }

bool GameView::InitMonsterPos(int monsterID) {
  if (IsMonsterPlaced(monsterID)) return false;
  const Handle<MonsterViewer> view = monsterMap[monsterID];
  // The slot of its place among the monsters of the stage that are still in play; the last slot for a stranger.
  const List<Ref<MonsterInfo>> monsters = master->UntreatedMonsters();
  int index = monsters.Count() - 1;
  for (int i = 0; i < monsters.Count(); ++i) {
    if (monsters[i]->ID == monsterID) index = i;
  }
  const Handle<Node> node = view->GetNode();
  node->SetActive(true);
  node->SetParent(monsterPos);
  ClientUtil::InitTransform(node);
  node->SetLocalPosition(GetMonsterPos(std::max(index, 0), std::max(monsters.Count(), 1)));
  return true;
}

void GameView::UpdateTaunt(int monsterID, bool tween, float time) { monsterMap[monsterID]->UpdateTaunt(tween, time); }

void GameView::MonsterSummon(int monsterID, const std::string& effect) {
  const Handle<Node> pivot = monsterMap[monsterID]->particlePivot;
  AddEffect_(pivot, pivot, effect, 1);
}

void GameView::ShowFirstTarget(int monsterID) {
  const Handle<MonsterViewer> view = monsterMap[monsterID];
  firstTargetMark->SetParent(view, Keep::LocalPose);
  firstTargetMark->SetActive(true);
  ClientUtil::InitTransform(firstTargetMark);
}

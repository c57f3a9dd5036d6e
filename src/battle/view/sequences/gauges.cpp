// Displays that belong to a monster or a mode rather than to card play: a monster's extra gauge under its hit-point
// bar, the mine's stones and its stronger monsters, snowmen gaining weight, and what fallen monsters drop and the bag
// collects at the end of the turn.
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/drop_item.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/node_util.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_table.h"
#include "platform/render/renderers.h"
#include "ui/framework/counters/count.h"

namespace {

// Plays messages about monsters, the mine, snowmen and dropped items on the GameView. Most
// routines look up a viewer by ID and do without it when it is missing, so a message about
// something no longer on screen does no harm. Drops pass through the shared dropItemMap: ItemDrop
// scatters objects and stores them under the item's ID, and SweepItems later finds them by that ID
// and sends them to the bag. A drop therefore has to be played before its sweep. The table at the
// end ties message types to routines.
constexpr int kWhiteNumber = 5;  // the number kind drawn white, neither damage nor heal

// How many objects a drop scatters: gold in heaps of the mode's size (none for a heap of 0), an addable kind one per
// unit, anything else one.
int DropObjectCount(const GeneralReward& reward, const std::string& mod) {
  // Only full heaps count: at 100 gold per heap, 250 gold gives 2 objects and 99 gives none.
  if (reward.RewardType == "Gold") {
    const Ref<ConstValue> constants = MasterTable::Const();
    const int perDrop = !constants ? 0 : mod == "Mine" ? constants->MineGoldPerDrop : constants->NormalGoldPerDrop;
    // Covers both a missing constants table and a heap size of 0, and keeps the division below
    // from dividing by zero.
    if (perDrop == 0) return 0;
    const float heaps = static_cast<float>(reward.RewardValue) / static_cast<float>(perDrop);
    return ToInt32(std::floor(heaps));
  }
  // An addable reward with a value of 3 scatters three objects; any other kind with that value
  // scatters one.
  return reward.IsAddableType() ? reward.RewardValue : 1;
}

Routine SetActiveExtraGauge(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> monster = screen.monsterMap.GetOr(message->TargetMonID);
  if (!monster) co_return;
  if (monster->damageGauge) monster->damageGauge->GetNode()->SetActive(message->GetBool("Active"));
  // Runs after the gauge has been switched, and also for a monster that has no gauge.
  monster->UpdateBarPos(0.2f);
}

Routine UpdateExtraGauge(GameView& screen, Ref<GameMessage> message) {
  const Handle<MonsterViewer> monster = screen.monsterMap.GetOr(message->TargetMonID);
  if (!monster) co_return;
  const int64_t current = message->GetInt64("Curr");
  monster->currentDamageGaugeValue = current;
  const Ref<MonsterInfo> info = monster->Monster();
  // The new values are stored in the monster's info before drawing, since the gauge below is drawn
  // from the info and not from the message. Without an info the viewer keeps the current value but
  // nothing is drawn.
  if (info) {
    info->damageGaugeValue = current;
    info->oriDamageGaugeValue = message->GetInt64("Max");
  }
  if (monster->damageGauge && info) {
    monster->damageGauge->SetGauge(static_cast<double>(info->damageGaugeValue),
                                   static_cast<double>(info->oriDamageGaugeValue));
  }
}

Routine StartDamageGauge(GameView& screen, Ref<GameMessage> message) {
  if (const Handle<MonsterViewer> monster = screen.monsterMap.GetOr(message->GetInt("MonID"))) {
    monster->StartBossChargeGauge(message->GetInt64("CurValue"), message->GetInt64("MaxValue"));
  }
  // Makes the function a coroutine, as nothing else in it awaits.
  co_return;
}

Routine MineStoneStart(GameView& screen, Ref<GameMessage> message) {
  if (const Handle<MonsterViewer> stone = screen.CreateMonster(message->Get<Ref<MonsterInfo>>("MonsterInfo"))) {
    const Handle<Node> node = stone->GetNode();
    node->SetActive(true);
    // The parent is set before the transform is initialised, so that the initialisation applies to
    // the stone's place under monsterPos.
    node->SetParent(screen.monsterPos);
    ClientUtil::InitTransform(node);
  }
  if (screen.userInfo && screen.userInfo->monsterSkillView) screen.userInfo->monsterSkillView->Apply(false);
  // The pause is for messages that follow as children; without any, the sequence goes straight on.
  if (!message->children.Empty()) co_await Seconds(1);
}

Routine StatUpForMine(GameView& screen, Ref<GameMessage> message) {
  const auto changed = message->Get<List<Ref<MonsterInfo>>>("ChangeMonsters");
  const std::string particle = message->GetString("Particle", "");
  for (const Ref<MonsterInfo> monster : changed) {
    const Handle<MonsterViewer> view = screen.monsterMap.GetOr(monster->ID);
    if (!view) continue;
    // The new info has to be in place before UpdateInfo, or the refresh would work from the old
    // one.
    view->SetMonsterInfo(monster);
    view->UpdateInfo(true);
    if (!particle.empty()) screen.AddEffect(view->particlePivot ? view->particlePivot : view->GetNode(), particle, 1);
  }
  // One wait for the whole list: three changed monsters take 0.75 seconds together, not 2.25.
  if (!changed.Empty()) co_await Seconds(0.75f);
}

Routine GainSnowmanWeight(GameView& screen, Ref<GameMessage> message) {
  co_await Seconds(0.1f);
  const Handle<CardViewer> snowman = screen.cardMap.GetOr(message->CardID);
  if (!snowman) co_return;
  screen.AddNumEffect(snowman->GetNode(), static_cast<int64_t>(message->Param2), 0, true, kWhiteNumber);
  co_await Seconds(0.1f);
  // The card may have gone during the wait, so the handle is tested a second time before the name
  // is updated.
  if (snowman) snowman->UpdateCardName(message->Get<Ref<CardInfoInBattle>>("CardInfoInBattle"));
}

Routine ItemDrop(GameView& screen, Ref<GameMessage> message) {
  const auto item = message->Get<Ref<DroppedItem>>("Item");
  // A message without a MonsterID falls back to -1. When no viewer is found, no objects are made,
  // but the item is still recorded below.
  const Handle<MonsterViewer> monster = screen.monsterMap.GetOr(message->GetInt("MonsterID", -1));
  List<Handle<DropItem>> objects;
  if (monster && screen.dropItemPrefab && item->Reward) {
    const int count = DropObjectCount(*item->Reward, screen.master->battleStatus->Mod);
    const Handle<Node> layer = screen.dropItemPrefab->Parent() ? screen.dropItemPrefab->Parent() : screen.overlayLayer;
    const Handle<Node> from = monster->shadow ? monster->shadow->GetNode() : monster->GetNode();
    for (int i = 0; i < count; ++i) {
      // The copy starts under the monster, is initialised there and then moves to the drop layer.
      // The world position comes last, so the change of parent cannot shift it away from the
      // shadow, or from the monster itself if it has no shadow.
      const Handle<Node> copy = Instantiate(screen.dropItemPrefab, monster->GetNode());
      ClientUtil::InitTransform(copy);
      copy->SetParent(layer);
      copy->SetWorldPosition(from->WorldPosition());
      const Handle<DropItem> drop = copy->Get<DropItem>();
      drop->Drop(item->Reward);
      objects.Add(drop);
    }
  }
  // Stored even when the list is empty, in which case a later sweep finds the ID but has nothing
  // to send.
  screen.dropItemMap.Set(item->ID, objects);
  if (monster) {
    if (const Ref<MonsterInfo> info = monster->Monster(); info && info->HasSkill(SkillType::Regen)) {
      screen.OnEvent("RegenMonster_DropItem", 1, 1, std::to_string(info->MasterMonsterID));
    }
  }
  if (screen.bagBtn) screen.bagBtn->SetActive(true);
  co_return;
}

Routine SweepItems(GameView& screen, Ref<GameMessage> message) {
  bool sent = false;
  for (const int id : message->Get<List<int>>("TakenIds")) {
    const List<Handle<DropItem>>* objects = screen.dropItemMap.Find(id);
    // An ID that was never recorded is skipped, and so is an object that has since been destroyed.
    if (!objects) continue;
    for (const Handle<DropItem>& drop : *objects) {
      if (!drop) continue;
      // For looks only: not the battle's own random draws.
      drop->Gather(screen.bagTarget, static_cast<float>(Util::RandomUnit()) * 0.3f);
      sent = true;
    }
  }
  // Waits even if nothing was sent. The 1.2 seconds outlast the random value of up to 0.3 given to
  // each object, and the bag is brought up to date afterwards.
  co_await Seconds(1.2f);
  if (!screen.bagBtn) co_return;
  // A hidden button appears only if at least one object was sent; a visible one gets its tooltip
  // refreshed either way.
  if (!screen.bagBtn->IsActive() && sent) screen.bagBtn->SetActive(true);
  if (screen.bagBtn->IsActive()) screen.UpdateBagTooltip();
}

// Updates the bag without any animation or wait. An empty list does not hide a button that is
// already showing; it just refreshes the tooltip.
Routine TakenItemChange(GameView& screen, Ref<GameMessage> message) {
  if (!screen.bagBtn) co_return;
  if (!screen.bagBtn->IsActive() && !message->Get<List<Ref<DroppedItem>>>("TakenItems").Empty())
    screen.bagBtn->SetActive(true);
  if (screen.bagBtn->IsActive()) screen.UpdateBagTooltip();
}

// These rows are keyed by message type, whereas rules with a display of their own are keyed by
// component type.
const RoutineRows rows{
    {MessageType::SetActiveExtraGauge, &GameView::Play<&SetActiveExtraGauge>},
    {MessageType::UpdateExtraGauge, &GameView::Play<&UpdateExtraGauge>},
    {MessageType::StartDamageGauge, &GameView::Play<&StartDamageGauge>},
    {MessageType::MineStoneStart, &GameView::Play<&MineStoneStart>},
    {MessageType::StatUpForMine, &GameView::Play<&StatUpForMine>},
    {MessageType::GainSnowmanWeight, &GameView::Play<&GainSnowmanWeight>},
    {MessageType::ItemDrop, &GameView::Play<&ItemDrop>},
    {MessageType::SweepItems, &GameView::Play<&SweepItems>},
    {MessageType::TakenItemChange, &GameView::Play<&TakenItemChange>},
};

}  // namespace

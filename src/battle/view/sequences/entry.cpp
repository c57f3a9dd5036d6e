// How a battle opens, how a resumed battle comes back on the board, and how the board moves from stage to stage.
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/monster_viewer.h"
#include "core/services/sound_manager.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster_skill.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"

namespace {

// The routines read the battle's state from master->battleStatus and the event's own values from
// the message, then drive the background, the stage banner, the music, the reward bars and the
// monster views. OnStageClear and EnterStage form a pair: the first slides the background away and
// raises the blocker over it, the second starts it from an offset, clears the blocker and slides
// it back to oriBgPos. Scene parts such as the blocker and the banner are optional, and steps on
// an absent one are skipped while the waits mostly remain.
const RoutineRows rows{
    {MessageType::GameResume, &GameView::GameResume},
    {MessageType::ArenaStart, &GameView::ArenaStart},
    {MessageType::EnterStage, &GameView::EnterStage},
    {MessageType::StageEntered, &GameView::StageEntered},
    {MessageType::OnStageClear, &GameView::OnStageClear},
    {MessageType::UpdateMonsterAction, &GameView::UpdateMonsterAction},
    {MessageType::UpdateMonsterDebuffs, &GameView::UpdateMonsterDebuffs},
};

// Used when neither the monster's own skills nor the activatable ones name an icon.
constexpr const char* kDefaultActionIcon = "mobskill_icon04";
// Choosing this icon hides the action text, even where the skills would allow it.
constexpr const char* kSilentActionIcon = "mobskill_icon18";

// The modes whose stages share one board: no background change, no stage banner, no stage music.
bool KeepsOneBoard(const std::string& mod) { return mod == "Mine" || mod == "Rank" || mod == "PvP"; }

// A list shorter than the dungeon has no reward for its later stages: the bar is left as it is.
void ShowReward(const Handle<RewardBar>& bar, const List<Ref<GeneralReward>>& rewards, int stage) {
  // The stage counts from 0, so a list of three serves stages 0 to 2. An empty entry is treated
  // like a missing one.
  if (stage < 0 || stage >= rewards.Count() || !rewards[stage]) return;
  SequenceLinks::ShowReservedReward(bar, stage, rewards[stage]->ToDictionary());
}

}  // namespace

Routine GameView::GameResume(Ref<GameMessage> message) {
  const auto monsters = message->Get<List<Ref<MonsterInfo>>>("Monsters");
  bool placed = false;
  for (const Ref<MonsterInfo> monster : monsters) {
    // Passes over monsters that are already dealt with, have no view or stand on the board, so
    // nothing is placed twice.
    if (monster->treated || !monsterMap.Contains(monster->ID) || IsMonsterPlaced(monster->ID)) continue;
    // The call stands on the left of the || so that it runs for every monster that gets here. With
    // placed first, the first success would keep the rest from being placed.
    placed = InitMonsterPos(monster->ID) || placed;
  }
  // Scaled for the whole list, including the monsters skipped above, and only if something new was
  // placed.
  if (placed) MonsterFieldScale(monsters.Count(), 0.2f, false);

  const Ref<BattleSnapShot> state = master->battleStatus;
  if (state->Mod == "Arena" || state->Mod == "LegendArena") {
    const int stage = state->DungeonInfo->currentStage;
    const Ref<BattleUser> player = master->User();
    ShowReward(arenaStageReward, player->reservedRewards, stage);
    ShowReward(arenaCoinReward, player->coinRewards, stage);
    UpdateTurnText(-1);
  }
  co_return;
}

Routine GameView::ArenaStart(Ref<GameMessage> message) {
  SoundManager::Instance()->PlayMusic(GetBGMClipName("ArenaCardSelect", false), true);
  // Cleared before loading, so that the loop below waits for the new starter and does not go on
  // with an earlier one.
  arenaStarter = nullptr;
  // Leaving here matters: if no load has begun, the loop below could wait for a starter that does
  // not come.
  if (!SequenceLinks::LoadArenaStarter(*this)) co_return;
  while (!arenaStarter) co_await NextFrame();
  co_await SequenceLinks::ShowArenaStarter(*this, !master->Replaying);
  SequenceLinks::CloseArenaStarter(*this);
}

// Takes 0.5 + 1 + 0.5 = 2 s in most modes. The modes that keep one board skip the middle part and
// take 1 s.
Routine GameView::EnterStage(Ref<GameMessage> message) {
  co_await Seconds(0.5f);
  const Ref<BattleSnapShot> state = master->battleStatus;
  if (!KeepsOneBoard(state->Mod)) {
    const Ref<DungeonInfo> dungeon = state->DungeonInfo;
    // Stage 0 has no stage before it to slide away from, so the background moves only from stage 1
    // on.
    if (existBGPart && dungeon->currentStage > 0 && backGroundImg) {
      if (backGroundPart01 && dungeon->IsOnLastStage()) {
        // The last stage has its own picture; if it does not load, the present one stays.
        if (const Ref<Texture> last = Texture::Load("Map/" + dungeon->Img + "_part03")) {
          backGroundPart01->SetTexture(last);
        }
      }
      // Undoes the move to y = 80 that OnStageClear gave this part.
      if (backGroundPart01) backGroundPart01->GetNode()->SetLocalPosition({0, 0, 0});
      const Handle<Node> background = backGroundImg->GetNode();
      // Measured from the stored home position, not from where OnStageClear left the background,
      // so offsets do not add up over the stages.
      background->SetLocalPosition(oriBgPos + Vec3{0, 50, 80});
      if (bgBlocker) Tween::Alpha(bgBlocker, 0, 0.2f);
      Tween::Move(background, oriBgPos, 0.3f);
    }
    if (stageIndicator) {
      stageIndicator->stageNum = message->Param1;
      stageIndicator->totalStageNum = message->Param2;
      // Shown anew, it replays its tweens and names the stage.
      stageIndicator->SetActive(false);
      stageIndicator->SetActive(true);
    }
    // Param1 counts from 0 and Param2 is the total: stage 4 of 5 gives 4 + 1 >= 5, so the final
    // music plays.
    const bool finalStage = message->Param1 + 1 >= message->Param2;
    SoundManager::Instance()->PlayMusic(GetBGMClipName(GetBGMType(state), finalStage), true);
    co_await Seconds(1);
  }
  UpdateTurnText(-1);
  MonsterFieldScale(message->GetInt("TotalMonCnt"), 0.2f, false);
  co_await Seconds(0.5f);
}

// A pause only; nothing on the board changes here.
Routine GameView::StageEntered(Ref<GameMessage> message) { co_await Seconds(0.5f); }

Routine GameView::OnStageClear(Ref<GameMessage> message) {
  if (message->Has("Events")) {
    for (const auto& [name, count] : message->Get<Dict>("Events")) OnEvent(name, count.As<int64_t>(), 0, "");
  }
  // Once the whole battle is cleared there is no next stage to move to, so the background stays
  // where it is.
  if (existBGPart && !master->battleStatus->Clear && backGroundImg) {
    if (backGroundPart01) Tween::Move(backGroundPart01, {0, 80, 0}, 0.4f);
    co_await Seconds(0.4f);
    const Handle<Node> background = backGroundImg->GetNode();
    Tween::Move(background, {background->LocalPosition().x, 60, -100}, MoveDuration).Eased(Ease::OutSine);
    // The slide runs on during these waits. The blocker starts to darken alphaDelay seconds after
    // the slide begins, and the routine waits for that fade rather than for MoveDuration.
    co_await Seconds(alphaDelay);
    if (bgBlocker) Tween::Alpha(bgBlocker, 1, alphaDuration);
    co_await Seconds(alphaDuration);
  }
  co_await NextFrame();
}

Routine GameView::UpdateMonsterAction(Ref<GameMessage> message) {
  const Handle<MonsterViewer> view = monsterMap.GetOr(message->TargetMonID);
  if (!view) co_return;
  const auto monster = message->Get<Ref<MonsterInfo>>("MonsterInfo");
  // A TurnToAtk below 1 means no countdown to show. Otherwise the flag is true only when one turn
  // is left.
  if (monster->TurnToAtk < 1) {
    view->HideAction();
  } else {
    view->ShowAction(monster->currentTurnToAtk == 1);
  }

  std::string icon;
  // The first usable icon wins. The monster's own skills come before the activatable ones, which
  // are searched only if this loop finds nothing.
  for (const Ref<MasterMonsterSkill> skill : monster->GetSkills()) {
    if (skill && SequenceLinks::Names(skill->ActionIcon)) {
      icon = skill->ActionIcon;
      break;
    }
  }
  bool showText = monster->TurnToAtk > 0;
  if (message->Has("ActivatableSkills")) {
    const auto waiting = message->Get<List<Ref<::MonsterSkill>>>("ActivatableSkills");
    if (icon.empty()) {
      for (const Ref<::MonsterSkill> skill : waiting) {
        if (skill && !skill->ActionIcon.empty()) {
          icon = skill->ActionIcon;
          break;
        }
      }
    }
    // A single waiting skill with ShowActionText off hides the text for the monster; an empty
    // entry does not count against it.
    showText =
        showText && waiting.All([](const Ref<::MonsterSkill>& skill) { return !skill || skill->ShowActionText; });
  }
  if (icon.empty()) icon = kDefaultActionIcon;

  if (view->actionText) view->actionText->SetActive(showText && icon != kSilentActionIcon);
  if (view->actionIcon) view->actionIcon->SetSprite(icon);
  view->ApplySetActionIconSkill(monster);
}

Routine GameView::UpdateMonsterDebuffs(Ref<GameMessage> message) {
  const int monsterID = message->GetInt("MonID");
  const Handle<MonsterViewer> view = SequenceLinks::MonsterOf(*this, monsterID);
  // Must come first, because the updates below are passed no info of their own. The clone keeps
  // the view from sharing the message's object.
  view->SetMonsterInfo(Clone(message->Get<Ref<MonsterInfo>>("MonsterInfo")));
  view->UpdateDebuffEff();
  view->UpdateStat(false);
  UpdateTaunt(monsterID, true, 0.2f);
  co_return;
}

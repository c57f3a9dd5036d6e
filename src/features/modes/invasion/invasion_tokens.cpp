/*
 * Draws the invasion's tokens: the one on the world map, and the normal dungeons and the boss on
 * the invasion's own map. A refresh reads the player's CurInvasionInfo and the tables, decides
 * whether the token shows, gets its figure from InvasionFigures and sets badge and lock. On the
 * invasion's map a tap reads the lock back from lockedRoot, so Init has to run before OpenDungeon.
 * The world and boss tokens share CountDown, which is started by a refresh while they are visible
 * and by OnEnable when they appear later.
 */
#include "features/modes/invasion/invasion_menu.h"

#include "core/math_util.h"
#include "core/server_clock.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/engine.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/screen.h"

namespace {

// A token's timer: to the end of the invasion's dungeons while they are open, then to the invasion's own end, and
// hidden once that has passed.
Routine CountDown(Ref<MasterInvasion> invasion, Handle<Label> timer) {
  // Both handles are tested on each pass, so the routine ends by itself once the label is gone.
  while (invasion && timer) {
    const DateTime now = Util::GetServerTime();
    const DateTime dungeonEnd = invasion->DungeonEndDate.ToServerTime();
    // Chosen anew each second, so the switch needs no restart. With dungeons ending at 12:00 and
    // the invasion at 18:00, the label shows one hour at 11:00 and, at 12:00, six hours.
    const DateTime end = dungeonEnd > now ? dungeonEnd : invasion->EndDate.ToServerTime();
    if (end <= now) {
      timer->SetActive(false);
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(end - now));
    co_await Seconds(1);
  }
}

}  // namespace

// ---- The pictures of the invasion's monsters ----

namespace InvasionFigures {

// The old figure goes back to the pool before a new one is asked for, so the caller must replace
// its handle with the result. The result is empty if no figure could be made.
Handle<SpriteAnimation> Show(const Handle<Node>& root, const MasterMonster& monster, Handle<SpriteAnimation> old) {
  const Handle<CharacterManager> characters = CharacterManager::Instance();
  if (old) characters->TakeBack(old);
  const Handle<SpriteAnimation> figure = characters->CreateCharacter(monster.Img, true);
  if (!figure) return figure;
  figure->GetNode()->SetParent(root);
  // Runs after SetParent, so the transform is set relative to the new root.
  ClientUtil::InitTransform(figure->GetNode());
  figure->GetNode()->SetLayerWithChildren(root->Layer());
  figure->PlayIdle("stand");
  if (const auto idle = figure->GetCurAnimState()) {
    // A random speed from 0.9 to 1.1 keeps neighbouring figures from moving in step.
    idle->SetSpeed(Lerp(0.9f, 1.1f, static_cast<float>(Util::RandomUnit())));
  }
  figure->ShowOutline({0, 0, 0, 1});
  return figure;
}

void FitPicture(Component& owner, const Handle<Node>& root, const MasterMonster& monster,
                const Handle<Widget>& buttonWidget, const Handle<Picture>& still, float scale) {
  // Read now and not when the picture arrives, so a later move of the root does not change the
  // height.
  const float rootY = root->LocalPosition().y;
  owner.StartRoutine(ClientUtil::LoadTexture(
      "CharImg/" + monster.Img, [buttonWidget, still, scale, rootY](const Ref<Texture>& picture) {
        if (!picture) return;
        const Vec2 size = picture->Size();
        if (buttonWidget) {
          // With rootY 20, a picture of 100 by 120 and scale 1.5, the touch area is (20 + 240) *
          // 1.5 = 390 high and the still picture 150 by 180.
          buttonWidget->SetHeight(static_cast<float>(RoundHalfEven((rootY + 2 * size.y) * scale)));
        }
        if (still) {
          still->SetTexture(picture);
          still->SetSize(
              {static_cast<float>(RoundHalfEven(size.x * scale)), static_cast<float>(RoundHalfEven(size.y * scale))});
        }
      }));
}

Ref<MasterMonster> Toughest(int dungeonID) {
  const Ref<MasterOutpostDungeon> dungeon = MasterTable::Instance().MasterOutpostDungeon.GetOr(dungeonID);
  if (!dungeon) return nullptr;
  Ref<MasterMonster> toughest;
  for (const Ref<MasterMonster>& monster : dungeon->GetMonsterList()) {
    // Health is compared by HPPerLevel. The strict comparison keeps the first of equals: of 50, 80
    // and 80 the second is returned. A dungeon without monsters gives null.
    if (monster && (!toughest || monster->HPPerLevel > toughest->HPPerLevel)) toughest = monster;
  }
  return toughest;
}

}  // namespace InvasionFigures

// ---- The world map's token ----

Ref<MasterInvasion> InvasionToken::Running(DateTime now) {
  for (const Ref<MasterInvasion>& invasion : MasterTable::Instance().MasterInvasion) {
    // The begin counts as running and the end does not, so of two invasions that meet at one
    // moment only the later one runs then.
    if (invasion && invasion->BeginDate.ToServerTime() <= now && now < invasion->EndDate.ToServerTime()) {
      return invasion;
    }
  }
  return nullptr;
}

bool InvasionToken::HasRewardsWaiting(const UserInfo& player, const MasterInvasion& invasion, DateTime now) {
  const Ref<InvasionInfo> info = player.CurInvasionInfo;
  if (!info || now >= invasion.DungeonEndDate.ToServerTime()) return false;
  // The normal dungeons are compared by number alone: with five dealt and four in the history, one
  // first win still waits.
  return !info->DailyBossReward || info->NormalBattleRewardHistory.Count() < info->NormalDungeonIDs.Count();
}

void InvasionToken::UpdateUserData(const Ref<UserInfo>& player) {
  const DateTime now = Util::GetServerTime();
  mi = Running(now);
  user = player;
  GameContentToken::UpdateUserData(player);
  if (!mi) return SetActive(false);
  if (title) title->SetText(mi->GetTokenTitle());
  const Ref<MasterMonster> figure = MasterTable::Instance().MasterMonster.GetOr(mi->BossTokenID);
  if (IsActive()) {
    // The figure is made once and kept over later refreshes; only a token without one gets here.
    if (!spriteAni && figure && monsterRoot) {
      spriteAni = InvasionFigures::Show(monsterRoot, *figure, {});
      // Loaded on the engine's host, so that a picture asked for while the map is hidden still arrives.
      InvasionFigures::FitPicture(Engine::Current().Host(), monsterRoot, *figure, buttonWidget, lockedMosnter, 1);
    }
    if (IsActiveInScene()) {
      RestartRoutine(UpdateTimer(), "UpdateTimer");
    }
  } else if (spriteAni) {
    CharacterManager::Instance()->TakeBack(spriteAni);
    spriteAni = {};
  }
  SetActive(true);
  // A locked token shows no badge and swaps its moving figure for the still picture.
  if (newNoti) newNoti->SetActive(!IsLocked() && HasRewardsWaiting(*player, *mi, now));
  if (monsterRoot) monsterRoot->SetActive(!IsLocked());
  if (lockedMosnter) lockedMosnter->SetActive(IsLocked());
  if (timer && timer->IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void InvasionToken::OnEnable() {
  // Covers a token that was refreshed while hidden, when no countdown could be started. After the
  // invasion's end none is started.
  if (timer && timer->IsActive() && mi && Util::GetServerTime() < mi->EndDate.ToServerTime()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

Routine InvasionToken::UpdateTimer() { return CountDown(mi, timer); }

// ---- The tokens of the invasion's map ----

void InvasionNormalDungeonToken::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& owner) {
  father = owner;
  // A menu named in the scene wins over the owner.
  if (!menu) menu = owner.As<InvasionMenu>();
  const Ref<InvasionInfo> info = player->CurInvasionInfo;
  if (idx < 0 || !info || idx >= info->NormalDungeonIDs.Count()) return;
  user = player;
  // idx is a place among the dealt dungeons; this turns it into the table's ID.
  const int id = info->NormalDungeonIDs[idx];
  // A disabled dungeon counts as missing, which leaves no monster and hides the token.
  const Ref<MasterOutpostDungeon> dungeon = MasterTable::Instance().MasterOutpostDungeon.Find(
      [id](const Ref<MasterOutpostDungeon>& row) { return row && row->Enabled && row->ID == id; });
  const Ref<MasterMonster> monster = dungeon ? InvasionFigures::Toughest(dungeon->ID) : nullptr;
  if (!monster) return SetActive(false);
  spriteAni = InvasionFigures::Show(monsterRoot, *monster, spriteAni);
  // Loaded on the engine's host, so that a picture asked for while the map is hidden still arrives.
  InvasionFigures::FitPicture(Engine::Current().Host(), monsterRoot, *monster, buttonWidget, lockedMosnter, 1);
  title->SetText(monster->GetName());
  SetActive(true);
  newNoti->SetActive(!info->NormalBattleRewardHistory.Contains(idx));
  // Only the number of cleared dungeons counts. The token at idx 2 opens after two clears, and the
  // one at idx 0 is open from the start.
  const bool locked = info->NormalBattleClearHistory.Count() < idx;
  lockedRoot->SetActive(locked);
  monsterRoot->SetActive(!locked);
}

void InvasionNormalDungeonToken::OpenDungeon() {
  // The lock's visible state, set by Init, is the only record of whether the dungeon is open.
  if (!lockedRoot->IsActive()) {
    if (menu) menu->ShowNormalDungeonMenu(idx);
    return;
  }
  if (father) father->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("LABLE_INVASION_DUNGEON_LOCKED")});
}

void InvasionBossDungeonToken::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& owner) {
  user = player;
  father = owner;
  if (!menu) menu = owner.As<InvasionMenu>();
  const Ref<InvasionInfo> info = player->CurInvasionInfo;
  const Ref<MasterInvasion> invasion = info ? info->GetMasterInvasion() : nullptr;
  // Tested against the invasion's end and not the dungeons' end, so the boss stays on the map
  // after the battles have closed.
  if (!invasion || invasion->EndDate.ToServerTime() <= Util::GetServerTime()) return SetActive(false);
  const Ref<MasterMonster> monster = MasterTable::Instance().MasterMonster.GetOr(invasion->BossTokenID);
  if (!monster) return SetActive(false);
  spriteAni = InvasionFigures::Show(monsterRoot, *monster, spriteAni);
  // Show places the figure anew on each Init, so the factor has to be applied again after it.
  // FitPicture gets the same factor, so that touch area and still picture match the figure.
  if (spriteAni) spriteAni->GetNode()->SetLocalScale(spriteAni->GetNode()->LocalScale() * invasion->BossTokenScale);
  InvasionFigures::FitPicture(Engine::Current().Host(), monsterRoot, *monster, buttonWidget, lockedMosnter,
                              invasion->BossTokenScale);
  title->SetText("Boss - " + monster->GetName());
  SetActive(true);
  newNoti->SetActive(!info->DailyBossReward);
  // With two dungeons cleared the boss is locked; the third opens it.
  const bool locked = info->NormalBattleClearHistory.Count() < kOpensAfter;
  lockedRoot->SetActive(locked);
  monsterRoot->SetActive(!locked);
  // A token that is not yet visible gets its countdown from OnEnable instead.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void InvasionBossDungeonToken::OnEnable() {
  const Ref<InvasionInfo> info = user ? user->CurInvasionInfo : nullptr;
  const Ref<MasterInvasion> invasion = info ? info->GetMasterInvasion() : nullptr;
  if (timer && timer->IsActive() && invasion && Util::GetServerTime() < invasion->EndDate.ToServerTime()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// Needs user and its invasion info to be set: Init stores them first, and OnEnable tests them
// before starting the routine.
Routine InvasionBossDungeonToken::UpdateTimer() { return CountDown(user->CurInvasionInfo->GetMasterInvasion(), timer); }

void InvasionBossDungeonToken::OpenDungeon() {
  if (!lockedRoot->IsActive()) {
    if (menu) menu->ShowBossDungeonMenu();
    return;
  }
  if (father) father->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("LABLE_INVASION_DUNGEON_LOCKED")});
}

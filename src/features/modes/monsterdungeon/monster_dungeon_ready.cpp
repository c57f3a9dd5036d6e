/*
 * Fills the entry screen for one battle and walks a start request through its checks. Open must
 * come first, because it sets the user and dungeon that the later steps read. A start then passes
 * from OnGameStart_ through the deck, helper, stamina and staff checks to the soul stone question,
 * the booster step and at last the start packet. A step that needs an answer passes on a callback
 * holding a handle to this screen, and the chain goes on from there.
 */
#include "features/modes/monsterdungeon/monster_dungeon_ready.h"

#include "battle/engine/game_master.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "features/modes/stages/stamina_station.h"
#include "features/online/friends/friend_selector.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// Keys the star and clear records, the skip menu and the battle start, so they must all use this
// same text.
constexpr const char* kMode = "MonsterDungeon";
constexpr int kThreeStars = 3;

}  // namespace

void MonsterDungeonReady::Open(const Ref<UserInfo>& player, const Ref<MasterMonsterDungeonDungeon>& battle) {
  user = player;
  dungeon = battle;
  enterPrice->SetText(Format("{0}", dungeon->Stamina));
  SetActive(true);

  // The deck selector is filled before the friend selector, which is handed it below.
  battleSettingSelector->Apply(user, this, ModeEntry::OpeningDeck(MonsterDungeonMenu::selectedBattleSettingIndex));

  const auto& tables = MasterTable::Instance();
  const Ref<MasterMonsterDungeon> lair = tables.MasterMonsterDungeon[dungeon->MonsterDungeonID];
  // A battle may name its own boss; a negative DungeonBossID falls back to the lair's. With
  // DungeonBossID -1 and a lair BossID of 40, row 40 is looked up.
  const Ref<MasterMonster> boss =
      tables.MasterMonster.GetOr(dungeon->DungeonBossID >= 0 ? dungeon->DungeonBossID : lair->BossID);
  friendSelector->Apply(user, battleSettingSelector, ModeEntry::ElementAgainst(boss.Get()));

  const int stars = user->GetModStarRecord(kMode, dungeon->ID);
  dungeonPreviewPanel->SetDungeonName(lair->GetName() + " - " + dungeon->GetName(), "");
  dungeonPreviewPanel->SetBackground(lair->Img);
  dungeonPreviewPanel->SetBestScore(user->GetModClearRecord(kMode, dungeon->ID), "CODE_BESTRECORD");
  dungeonPreviewPanel->SetStar(user, kMode, dungeon->ID, dungeon->TurnToStar);
  const List<Ref<MasterMonster>> monsters = dungeon->GetMonsterList();
  dungeonPreviewPanel->SetMonsters(monsters, boss, true, true, "", false, "");
  dungeonPreviewPanel->ShowDungeonDetailInfo();
  if (const Handle<DungeonDetailInfo> details = dungeonPreviewPanel->dungeonDetailInfo) {
    details->SetBasicReward(dungeon->CardExp, dungeon->Gold);
    details->SetThreeStarReward(dungeon->ThreeStarReward, stars == kThreeStars);
    details->SetMonsterInfo(user, monsters);
    // Only the first card of the piece list is shown. An empty list, or a card that is not found,
    // leaves the piece reward unset.
    const Ref<MasterCard> card =
        dungeon->RewardCardPiece.Empty() ? nullptr : tables.MasterCard.GetOr(dungeon->RewardCardPiece.First());
    if (card) details->SetCardPieceReward(card, dungeon->RewardPieceMin, dungeon->RewardPieceMax);
  }

  // Skip and booster both need three stars, but each has an unlock of its own, so one can show
  // without the other.
  const bool skippable = stars >= kThreeStars && user->CheckOpen("DungeonSkip");
  skipMenu->SetActive(skippable);
  if (skipButton) skipButton->SetActive(skippable);
  if (skippable) skipMenu->Init(user, kMode, dungeon->ID, this, battleSettingSelector);
  boosterBtn->SetActive(stars >= kThreeStars && user->CheckOpen("StaminaBooster"));
  // Must agree with the doubled cost tested in OnGameStart_.
  boosterEnterPrice->SetText(Format("[00FF00]{0}[-]", dungeon->Stamina * 2));
  adIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", "button_icon_13"));
}

// A failed check ends the start here. With a Stamina of 8 the booster needs 16, so a player
// holding 15 gets the charging station instead of a battle.
void MonsterDungeonReady::OnGameStart_(bool booster) {
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  if (!ModeEntry::HelperChosen(*this, *friendSelector)) return;
  if (user->CurStamina() < dungeon->Stamina * (booster ? 2 : 1)) return OpenStaminaChargingStation(user, this);
  const Handle<MonsterDungeonReady> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self, booster] { self->StartMonsterDungeon(booster); });
}

// Below the soul stone cap the battle goes straight on; at the cap or above it the player is asked
// first. The screen may have closed before the answer comes, hence the test in the callback.
void MonsterDungeonReady::StartMonsterDungeon(bool booster) {
  if (user->SoulStone < MasterTable::Const()->MaxSoulStone) return SendBattle(booster);
  const Handle<MonsterDungeonReady> self = this;
  ClientUtil::ShowConfirmDungeonPopup(user, this, "SoulStone", [self, booster] {
    if (self && !self->sceneClosed) self->SendBattle(booster);
  });
}

// The packet carries the flag that SendBoosted hands back, not the one that was passed in.
void MonsterDungeonReady::SendBattle(bool booster) {
  const Handle<MonsterDungeonReady> self = this;
  ModeEntry::SendBoosted(*this, *user, booster, [self](bool boosted) { self->SendBattleStartPacket(boosted); });
}

void MonsterDungeonReady::SendBattleStartPacket(bool booster) {
  const Dict params{{"DungeonID", dungeon->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex},
                    {"StaminaBooster", booster}};
  const Handle<MonsterDungeonReady> self = this;
  // The callback keeps the lender of the helper in lastSelectedFriend and has no use for the
  // engine it is given.
  ModeEntry::StartWithHelper(
      *this, user, kMode, dungeon->ID, params, *friendSelector,
      [self](const Ref<UserBase>& lender, const Ref<GameMaster>&) { self->lastSelectedFriend = lender; });
}

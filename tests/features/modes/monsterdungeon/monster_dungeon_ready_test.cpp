#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "core/json_binding.h"
#include "core/server_clock.h"
#include "data/master/master_card.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// A battle of a lair costs its stamina: short by one, the start opens the charging station and asks nothing of the
// server; with exactly the price, the start is asked for.
TEST_F(ScreenTest, ALairBattleShortOfStaminaOpensTheChargingStationAndExactlyEnoughStarts) {
  const Ref<MasterMonsterDungeonDungeon> battle = MasterTable::Instance().MasterMonsterDungeonDungeon.First();
  const Handle<MonsterDungeonReady> ready = Open<MonsterDungeonReady>(
      "MonsterDungeonReady", [&](Handle<MonsterDungeonReady> screen) { screen->Open(user, battle); });
  ASSERT_TRUE(ready);
  user->LastStaminaSpent = Util::GetServerTime();
  driver->Tap("helper#1");
  user->Stamina = battle->Stamina - 1;
  driver->Tap("dungeonStart");
  Settle();
  EXPECT_TRUE(TakeNotYetRequests().Contains("the screen StaminaChargingStation") ||
              Top()->GetName() == "StaminaChargingStation");
  EXPECT_TRUE(offline->calls.Empty()) << "nothing is asked of the server";
  if (Top() != ready) Top()->Close();
  Settle();

  user->Stamina = battle->Stamina;
  driver->Tap("dungeonStart");
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().function, "MonsterDungeonStart");
}

// A lair that drops the pieces of a hero who is not a myth shows them on the card menu, at their best and with the
// transcended look to be seen.
TEST_F(ScreenTest, ALairsDroppedHeroesShowOnTheCardMenuWithTheirTranscendedLook) {
  const auto lair = Util::DeepCopy(MasterTable::Instance().MasterMonsterDungeon.First());
  lair->DropPieces = {MasterTable::Instance().MasterCard.First()->ID};
  const Handle<MonsterDungeonMenu> menu =
      Open<MonsterDungeonMenu>("MonsterDungeon", [&](Handle<MonsterDungeonMenu> screen) { screen->Init(user, lair); });
  ASSERT_TRUE(menu);
  menu->ShowMonsterCard();
  Settle();
  const Handle<CardMenu> cards = Scenes::Find<CardMenu>();
  ASSERT_TRUE(cards);
  EXPECT_TRUE(cards->showTRPreviewBtn);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// What a lair's battle gives is in its details, the pieces of the hero it drops among them: that hero's picture and
// how many pieces a win brings.
TEST_F(ScreenTest, ALairBattlesDetailsShowTheHeroWhosePiecesDrop) {
  const Ref<MasterMonsterDungeonDungeon> battle = MasterTable::Instance().MasterMonsterDungeonDungeon.First();
  ASSERT_FALSE(battle->RewardCardPiece.Empty());
  const Handle<MonsterDungeonReady> ready = Open<MonsterDungeonReady>(
      "MonsterDungeonReady", [&](Handle<MonsterDungeonReady> screen) { screen->Open(user, battle); });
  ASSERT_TRUE(ready);
  Settle();
  Shot("lair-ready-details");
  const Handle<DungeonDetailInfo> details = ready->dungeonPreviewPanel->dungeonDetailInfo;
  ASSERT_TRUE(details->cardPieceRoot);
  EXPECT_TRUE(details->cardPieceRoot->IsActiveInScene());
  EXPECT_EQ(details->cardPieceCnt->GetText(), Format("{0}~{1}", battle->RewardPieceMin, battle->RewardPieceMax));
  ASSERT_TRUE(details->cardPieceImg->GetTexture());
  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[battle->RewardCardPiece.First()];
  EXPECT_EQ(details->cardPieceImg->GetTexture(), CharacterManager::Instance()->LoadCharacterTexture(hero->Img))
      << "the hero of the lair's pieces";
}

// A battle that the tables lack leaves its place on the lair's map empty; the battles after it keep their own
// places and tokens.
// A quest of the lairs marks each battle of a lair and lists itself there; a player with no such quest sees no mark.
TEST_F(ScreenTest, ALairsQuestMarksItsBattlesAndNoQuestMarksNone) {
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon.First();
  const auto open = [&] {
    return Open<MonsterDungeonMenu>("MonsterDungeon",
                                    [&](Handle<MonsterDungeonMenu> screen) { screen->Init(user, lair); });
  };
  const auto marks = [](const Handle<MonsterDungeonMenu>& menu) {
    return menu->dungeonTokens
        .Where([](const Handle<MonsterDungeonDungeonToken>& token) {
          return token->questIcon->GetNode()->IsActiveInScene();
        })
        .Count();
  };
  Handle<MonsterDungeonMenu> menu = open();
  ASSERT_GE(menu->dungeonTokens.Count(), 2);
  EXPECT_EQ(marks(menu), 0);
  menu->Close();
  Settle();

  auto& quests = MasterTable::Instance().MasterQuest;
  const auto quest = New<MasterQuest>();
  quest->ID = quests.Count();
  quest->Enabled = true;
  quest->CheckType = "MonsterDungeonClear";
  quest->Desc = "QUEST_SWAP_CARDS";
  quest->Repeat = 3;
  quest->CharacterScale = 1;
  quests.Add(quest);
  const auto progress = New<UserQuestInfo>();
  progress->MasterQuestID = quest->ID;
  progress->Count = 1;
  user->CurQuests = {progress};
  menu = open();
  Shot("lair-quest");
  EXPECT_EQ(marks(menu), menu->dungeonTokens.Count());
  const Handle<TooltipBtn> mark = menu->dungeonTokens[0]->questIcon;
  EXPECT_TRUE(Text::Contains(mark->TOOLTIP_STRING, " - " + quest->GetDesc()));
  // The quest's giver looks out of the mark, inside its disc.
  const Handle<Picture> giver = mark->GetInChildren<Picture>();
  ASSERT_TRUE(giver && giver->GetTexture());
  const Rect disc = mark->Get<Widget>()->BoundsIn(mark->GetNode());
  EXPECT_LE(giver->BoundsIn(mark->GetNode()).width, disc.width);
}

TEST_F(ScreenTest, ALairBattleMissingFromTheTablesLeavesItsPlaceEmpty) {
  const auto lair = Util::DeepCopy(MasterTable::Instance().MasterMonsterDungeon.First());
  ASSERT_GE(lair->Dungeons.Count(), 2);
  const int first = lair->Dungeons[0];
  const int second = lair->Dungeons[1];
  lair->Dungeons = {first, -12345, second};
  const Handle<MonsterDungeonMenu> menu =
      Open<MonsterDungeonMenu>("MonsterDungeon", [&](Handle<MonsterDungeonMenu> screen) { screen->Init(user, lair); });
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->dungeonTokens.Count(), 3);
  EXPECT_EQ(menu->dungeonTokens[0]->dungeon->ID, first);
  EXPECT_FALSE(menu->dungeonTokens[1]->IsActive());
  EXPECT_TRUE(menu->dungeonTokens[2]->IsActive());
  EXPECT_EQ(menu->dungeonTokens[2]->dungeon->ID, second);
}

}  // namespace

#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_monster.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/modes/reddragon/red_dragon_menu.h"
#include "features/modes/reddragon/red_dragon_result.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"

namespace {

bool MenuIsUp() { return Scenes::Find<RedDragonMenu>() && !Scenes::Find<GameView>(); }

// The dragon is fought only with a monster hero and a devil hero in the deck. A newcomer starts with no devil:
// play would have drawn one, and put it in the deck in the place of its element and job.
class RedDragonRoad : public ModeRoad {
 protected:
  void SeedADevilInTheDeck() {
    constexpr int kDevil = 29;
    const std::string player = Player()->objectId;
    int id = 0;
    for (const Ref<CardInfo>& card : Player()->allCards) id = std::max(id, card->ID + 1);
    const auto shape = CardInfo::CreateMockCardInfo(-1, kDevil, 1, 0);
    const int slot = static_cast<int>(shape->atb) * JOB_COUNT + static_cast<int>(shape->job);
    {
      Database store(serverFolder.Path() + "/vorendal.sqlite");
      const Dict devil{{"objectId", "seededDevil"}, {"ID", id}, {"MasterCardID", kDevil}, {"Level", 1}};
      store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(id), ToJson(Value(devil)));
    }
    SeedPlayer([&](Dict& profile) { profile["BattleSetting"][0].AsMap()["CardList"].AsList()[slot] = id; });
    Launch();
    WaitForHub();
  }

  // The dragon's health as the battle on screen leaves it, which the server's replay must come to as well.
  static int64_t HealthLeftOnScreen() {
    const GameMaster& battle = *Battle()->master;
    return battle.battleOrigin->DungeonInfo->Stages[0]->Monsters[0]->CurrentHP - battle.GetTotalDamage();
  }
};

TEST_F(RedDragonRoad, TheDragonKeepsItsWoundsFromBattleToBattleAndAfterARestart) {
  FirstStart();
  SeedADevilInTheDeck();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MonsterDungeon");
  driver->WaitFor("dragon");
  driver->Wait(0.5f);
  Shot("dragon-list");
  Tap("dragon");
  driver->WaitUntil(MenuIsUp, "the dragon");
  driver->Wait(0.5f);
  Shot("dragon-menu");
  {
    // Its gauge wears the dragon's element.
    const Handle<Gauge> hp = Scenes::Find<RedDragonMenu>()->hp;
    EXPECT_EQ(hp->bar->foreground.As<Sprite>()->SpriteName(), "monster_HP_" + RedDragonMenu::GetBossInfo()->Element);
  }
  // The lists of the cards that the dragon counts open over the menu and close back to it.
  for (const char* list : {"monsterCards", "devilCards"}) {
    Tap(list);
    driver->WaitFor("RelativeCardPopup/title");
    driver->Wait(0.5f);
    Shot(Format("dragon-{0}", list));
    const Handle<RelativeCardPopup> popup = Scenes::Find<RelativeCardPopup>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->created.Count([](const Handle<RelativeCardElt>& card) { return card && card->IsActiveInScene(); }),
              3)
        << "the three heroes of " << list << " that the dragon counts";
    CloseByTheHubsBackButton("RelativeCardPopup");
    driver->WaitUntil(MenuIsUp, "the dragon again");
  }
  // The hero whose pieces the dragon drops opens as a card to look at.
  Tap("bossCard");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the dragon's card");
  driver->Wait(0.5f);
  Shot("dragon-card");
  EXPECT_EQ(Scenes::Find<CardMenu>()->SelectedCard()->MasterCardID, RedDragonMenu::GetBossInfo()->DropCardPieceID);
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>() && MenuIsUp(); }, "the dragon again");

  // A battle wounds the dragon and pays its share of the gold.
  const int gold = Player()->Gold;
  Tap("start");
  PlayBattle(BestCombinationBot);
  const int64_t left = HealthLeftOnScreen();
  driver->WaitUntil([] { return bool(Scenes::Find<RedDragonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("btnRetry"); });
  Shot("dragon-result");
  const int64_t wounded = Player()->RedDragonHP;
  EXPECT_GT(wounded, 0) << "the dragon lives on, wounded";
  EXPECT_EQ(wounded, left) << "the wounds that the battle showed";
  EXPECT_GT(Player()->Gold, gold);
  Tap("btnRetry");
  driver->WaitUntil(MenuIsUp, "the dragon again");

  // The next one starts where the last left it, and survives a restart in the middle.
  Tap("start");
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  EXPECT_TRUE(Scenes::Find<RedDragonMenu>(Search::WithInactive)) << "the battle stands over the dragon's menu";
  PlayBattle(BestCombinationBot);
  const int64_t leftAfterResume = HealthLeftOnScreen();
  driver->WaitUntil([] { return bool(Scenes::Find<RedDragonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("btnMenu"); });
  EXPECT_LT(Player()->RedDragonHP, wounded);
  // The second battle may slay it: the next dragon comes whole.
  EXPECT_EQ(Player()->RedDragonHP, leftAfterResume > 0 ? leftAfterResume : -1);
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<RedDragonMenu>(Search::WithInactive); }, "the map");
  ExpectNoNotYet("the dragon");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace

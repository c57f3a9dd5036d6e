/*
 * Plays event dungeons and uses their skips, shop, tickets and snowman entries against master
 * tables that the fixture writes itself. Start asks the server for a battle and builds a local
 * engine from the seed in the answer; the test acts on that engine, and End reports its final
 * state for the server to pay. Both share the field game, so an accepted Start must come before
 * End. What was paid is then read from the player, and requests repeated under one press name
 * check that nothing is paid twice.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "data/master/const_value.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// A running event of two dungeons against a monster that dies of one hit and drops three tokens, with a shop of two
// pages; an event whose dungeons have closed but whose shop is open, with free gold and a free rune summon; ticket
// offers for the first.
class DungeonEventTest : public ServiceTest {
 protected:
  // All tables are written before Restart at the end, so that the server comes up with the whole
  // set.
  DungeonEventTest() {
    WriteMasteries();
    // Events are addressed by their position in Rows: event 0 has dungeons 0 and 1, event 1 has
    // dungeon 2 and event 2 has dungeon 3. The EventID of each dungeon row below has to agree with
    // these lists. A SellCount of -1 sets no limit, which the test of rune summons relies on when
    // it buys three.
    content.Write("master/MasterDungeonEvent.json", R"({'Defaults': {'Enabled': true}, 'Rows': [
        {'BeginDate': '2030-05-01T00:00:00Z', 'EndDate': '2030-05-10T00:00:00Z',
         'ExtraShopDate': '2030-05-12T00:00:00Z', 'Dungeons': [0, 1], 'Shop': [
           {'ProductType': 'Gold', 'ProductValue': 100, 'CurrencyType': 'DungeonEventToken', 'CurrencyAmount': 2,
            'SellCount': 2, 'ShopPage': 0},
           {'ProductType': 'Cash', 'ProductValue': 5, 'CurrencyType': 'DungeonEventToken', 'CurrencyAmount': 1,
            'SellCount': 1, 'ShopPage': 1}]},
        {'BeginDate': '2030-04-01T00:00:00Z', 'EndDate': '2030-05-01T00:00:00Z',
         'ExtraShopDate': '2030-05-20T00:00:00Z', 'Dungeons': [2], 'Shop': [
           {'ProductType': 'Gold', 'ProductValue': 10, 'CurrencyType': 'Gold', 'CurrencyAmount': 0,
            'SellCount': -1, 'ShopPage': 0},
           {'ProductType': 'RuneGacha', 'ProductValue': 0, 'CurrencyType': 'Gold', 'CurrencyAmount': 0,
            'SellCount': -1, 'ShopPage': 0}]},
        {'BeginDate': '2030-05-01T00:00:00Z', 'EndDate': '2030-05-10T00:00:00Z',
         'ExtraShopDate': '2030-05-10T00:00:00Z', 'Dungeons': [3]}]})");
    // Rows take from Defaults what they leave out. Dungeon 0 thus costs 5 stamina, pays 7 Cash on
    // the first clear and drops 3 tokens; dungeon 1 pays picture piece 29 in place of the Cash;
    // dungeon 3 costs no stamina and drops 200 gold.
    content.Write("master/MasterDungeonEventDungeon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5,
        'OpenDate': '2030-05-01T00:00:00Z', 'FirstClearReward': {'RewardType': 'Cash', 'RewardValue': 7},
        'DropInfos': [{'MonsterIDs': [0], 'EventType': 'Die', 'RewardType': 'DungeonEventToken',
                       'RewardValue': 3, 'Chance': 1, 'Extra': -1}]},
        'Rows': [{'EventID': 0, 'Stages': [0]},
                 {'EventID': 0, 'Stages': [0], 'FirstClearReward': {'RewardType': 'EventCardPiece',
                  'RewardValue': 29, 'Extra': 0, 'ArrayValues': [29]}},
                 {'EventID': 1, 'Stages': [0]},
                 {'EventID': 2, 'Stages': [0], 'Stamina': 0, 'SettingParams': {'SnowmanEntry': true},
                  'DropInfos': [{'MonsterIDs': [0], 'EventType': 'Die', 'RewardType': 'Gold', 'RewardValue': 200,
                                 'Chance': 1, 'Extra': -1}]}]})");
    // A quest of the pieces that the server counts.
    content.Write("master/MasterQuest.json", R"({'Defaults': {'Enabled': true}, 'Rows': [{'ID': 0, 'Type': 'Event',
        'CheckOnServer': true, 'CheckType': 'GainEventCardPiece', 'Condition': 'EventCardPiece', 'Repeat': 3,
        'Rewards': [{'RewardType': 'Gold', 'RewardValue': 10}]}]})");
    // The one stage is shared by all four dungeons, so a change here alters every battle in these
    // tests.
    content.Write("master/MasterDungeonEventStage.json", R"([{'Enabled': true, 'Monsters': [0],
        'MonsterLookDirection': [false], 'AttackDeltaRatio': 1, 'HealthDeltaRatio': 1}])");
    // One rune and one box tier of chance 1 leave a summon no choice of which rune comes out.
    content.Write("master/MasterRune.json", "[{'Enabled': true, 'Gachable': true, 'ReqLv': 1}]");
    content.Write("master/GachaChance.json", "[{'Type': 'Box', 'Tier': 0, 'Chance': 1}]");
    content.Write("master/GachaTable.json",
                  "[{'Enabled': true, 'Count': 1, 'RuneLevelMin': 1, 'RuneLevelMax': 10, 'ChanceType': 'Box'}]");
    content.Write("master/MasterEventDungeonTicketShop.json", R"([{'Enabled': true, 'DungeonID': 0,
        'CurrencyType': 'Cash', 'CurrencyValue': 10, 'CurrencyIncRatio': 1.5,
        'Reward': {'RewardType': 'DungeonEventTicket', 'RewardValue': 2, 'Extra': 0}}])");
    // Adds keys to the constants already there and keeps the rest. The last closing brace ends the
    // outer object, so the text goes in just before it, and its leading comma needs at least one
    // key ahead of it.
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'), R"(, "DungeonEventTicketAmountChargeByAd": 3, "SnowmanFreeEnterCount": 1,
        "SnowmanAdEnterCount": 1, "SnowmanEnterPriceBase": 50, "SnowmanEnterPriceInc": 10)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  // Without a snowmanEntry the parameter is left out altogether, which is how a test sends an
  // entry that names no kind.
  Answer Start(int dungeon, const std::string& snowmanEntry = "") {
    Dict params{
        {"DungeonID", dungeon}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}};
    if (!snowmanEntry.empty()) params.Set("SnowmanEntry", snowmanEntry);
    const Answer answer = Call("DungeonEventDungeonStart", params);
    // A refused start leaves game as it was, so the engine of an earlier battle stays in place.
    if (answer.status == 200) {
      game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  // Reports the battle in game without changing it, so calling End twice sends the same result
  // again and stands for a lost answer. A won battle reports the number of all its stages, a lost
  // one the stage it had reached.
  Value End() {
    const Ref<BattleSnapShot> end = game->battleStatus;
    Dict params = BattleEndParams(*end, end->Clear,
                                  end->Clear ? end->DungeonInfo->Stages.Count() : end->DungeonInfo->currentStage, 2.5);
    params.Set("FreeMulligan", true);
    params.Set("Rejected", List<int>());
    params.Set("ByAd", false);
    return SendEnd("DungeonEventDungeonEnd", params, CallRoad::Blocking).result;
  }

  // Callers use the result unchecked, so the player must already have a record of that event.
  Ref<DungeonEventInfo> Record(int eventID) {
    return BootedUser()->DungeonEvent.Find([&](const auto& one) { return one->ID == eventID; });
  }

  // The press name is what tells a retry from a new purchase: the same name is answered without
  // paying again, a new one is judged afresh.
  Answer Buy(int event, int item, int count, const std::string& press) {
    return Press(press, "BuyDungeonEventShopItem", {{"DungeonEventID", event}, {"ItemIdx", item}, {"BuyCount", count}});
  }

  // A failed ASSERT in a helper only returns from the helper, so the test that called Win goes on
  // after reporting the failure.
  void Win(int dungeon) {
    ASSERT_EQ(Start(dungeon).status, 200);
    game->Action(New<UserAction>("Attack"));
    ASSERT_EQ(End()["ErrNo"], "0");
  }

  // Gives -1 when the player does not have the quest, to keep that apart from a count of 0.
  int64_t QuestCount() {
    const Ref<UserQuestInfo> quest =
        BootedUser()->CurQuests.Find([](const auto& one) { return one->MasterQuestID == 0; });
    return quest ? quest->Count : -1;
  }

  // The engine of the last accepted Start. It is empty before the first one, so neither an action
  // nor End may come earlier.
  Ref<GameMaster> game;
};

TEST_F(DungeonEventTest, DungeonsOpenInOrderInsideTheWindowAndAWinPaysDropsAndTheFirstClearOnce) {
  EXPECT_EQ(Start(1).error, "DUNGEON_LOCKED") << "the second dungeon waits for the first";
  EXPECT_EQ(Start(2).error, "EVENT_DUNGEON_CLOSED") << "an event whose end has passed";
  ASSERT_EQ(Start(0).status, 200);
  // One hit kills the only monster of the only stage, so a single action wins the dungeon.
  game->Action(New<UserAction>("Attack"));
  ASSERT_TRUE(game->battleStatus->Clear);
  // Read after the battle but before End, because the reward is paid when the end is reported.
  const int cash = BootedUser()->Cash;
  const Value reply = End();
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  // The drop row has an Extra of -1, and the reward comes back with the ID of the event, 0. Since
  // the JSON is compared as text, the order of its keys counts too.
  EXPECT_TRUE(Text::Contains(ToJson(reply["Rewards"]),
                             R"({"Name":"DungeonEventToken0","DungeonEventToken":3,"Extra":0,"DungeonEventID":0})"))
      << ToJson(reply);
  EXPECT_TRUE(Text::Contains(ToJson(reply["Rewards"]), R"("Name":"FirstClearReward")")) << "a stage's first clear";
  EXPECT_FALSE(Text::Contains(ToJson(reply["Rewards"]), "ChapterClearReward")) << "no chapter was cleared";
  EXPECT_EQ(Record(0)->Token, 3);
  EXPECT_EQ(Record(0)->ClearHistory, List<int>{0});
  EXPECT_EQ(BootedUser()->Cash, cash + 7);
  EXPECT_EQ(ToJson(End()["Rewards"]), ToJson(reply["Rewards"])) << "a lost answer, repeated unpaid";
  EXPECT_EQ(Record(0)->Token, 3);
  EXPECT_EQ(BootedUser()->Cash, cash + 7);

  ASSERT_EQ(Start(0).status, 200) << "a cleared dungeon may be played again";
  game->Action(New<UserAction>("Attack"));
  const Value again = End();
  // The second win drops 3 more tokens on top of the first 3.
  EXPECT_EQ(Record(0)->Token, 6);
  EXPECT_EQ(BootedUser()->Cash, cash + 7) << "the first clear pays once";
  EXPECT_FALSE(Text::Contains(ToJson(again["Rewards"]), "FirstClearReward"));
  EXPECT_EQ(Start(1).status, 200) << "now the second opens";
}

// A won dungeon of an event that allows skip tickets is skipped: every clear's stamina and basic reward, without its
// drops or a second first clear, and a lost answer is answered again unpaid.
TEST_F(DungeonEventTest, AWonDungeonOfAnEventThatAllowsSkipTicketsIsSkippedAndPaidOnce) {
  // Carries no press name of its own, so a test that wants a retry has to call NextCallIsPress
  // before each call.
  const auto skip = [&](int dungeon, int count) {
    return Call("DungeonEventDungeonSkipStart",
                {{"DungeonID", dungeon}, {"BattleSettingIndex", 0}, {"SkipCount", count}, {"HardLevel", 0}});
  };
  // The press name is fixed, so the second use of this lambda in a test is a retry of the first.
  const auto end = [&] {
    return Press("end", "DungeonEventDungeonSkipEnd",
                 {{"FreeMulligan", true}, {"Rejected", List<int>()}, {"ByAd", false}});
  };
  // Set on the loaded tables directly, so these limits apply without another restart.
  MasterTable::Const()->MaxSkipCountOnce = 10;
  MasterTable::Const()->FreeSkipCount = 1;
  Win(0);
  EXPECT_EQ(skip(0, 1).error, "SKIP_NOT_ALLOWED");
  // Only event 0 gets the permission. Dungeon 2 belongs to event 1, which lacks it, and is still
  // refused as closed, so the dates are checked before the permission.
  MasterTable::Instance().MasterDungeonEvent[0]->CanUseSkipTicket = true;
  EXPECT_EQ(skip(1, 1).error, "NEED_CLEAR") << "a dungeon not yet won";
  EXPECT_EQ(skip(2, 1).error, "EVENT_DUNGEON_CLOSED");
  // Round amounts make the costs plain: two clears take 2 * 5 of 50 stamina and leave 40, and with
  // one free skip a day only one of the 5 tickets goes.
  RunAsFunction([](CloudCall& call) {
    call.user()->SkipTicket = 5;
    call.user()->Stamina = 50;
  });
  // Taken after the amounts are set and before the skip, so the expected reward and the gold
  // compared below share one starting point.
  const Ref<UserInfo> before = BootedUser();
  const DungeonEventRules::BasicReward basic =
      DungeonEventRules::BasicRewardOf(*before, *MasterTable::Instance().MasterDungeonEventDungeon[0]);
  // With a basic reward of 0 the later check of the gold would pass even if nothing were paid.
  ASSERT_GT(basic.gold, 0);
  NextCallIsPress("skip");
  ASSERT_EQ(skip(0, 2).status, 200);
  NextCallIsPress("skip");
  EXPECT_EQ(skip(0, 2).status, 200) << "the same start again, after a lost answer";
  Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Stamina, 40) << "the stamina of both clears, once";
  EXPECT_EQ(user->SkipTicket, 4) << "the day's free skip and one ticket";
  EXPECT_EQ(user->SkipInfo->Mod, "DungeonEventDungeon");

  const Answer paid = end();
  ASSERT_EQ(paid.status, 200) << paid.error;
  user = BootedUser();
  EXPECT_EQ(user->Gold, before->Gold + 2 * basic.gold);
  // These 3 tokens come from the battle in Win.
  EXPECT_EQ(Record(0)->Token, 3) << "a skip takes no drops";
  EXPECT_EQ(Record(0)->ClearHistory, List<int>{0});
  EXPECT_EQ(ToJson(end().result["Rewards"]), ToJson(paid.result["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, user->Gold) << "a lost answer, repeated unpaid";
}

// A piece of the event's picture is kept on its record once, and counts for the quests of pieces once.
TEST_F(DungeonEventTest, APieceOfTheEventsPictureIsKeptOnceAndCountsOnceForItsQuests) {
  // Dungeon 1, whose first clear pays the piece, opens only after dungeon 0 is won.
  Win(0);
  ASSERT_EQ(Start(1).status, 200);
  game->Action(New<UserAction>("Attack"));
  const Value reply = End();
  EXPECT_TRUE(
      Text::Contains(ToJson(reply["Rewards"]), R"("EventCardPiece":29,"EventCardPieceID":29,"DungeonEventID":0)"))
      << ToJson(reply);
  EXPECT_EQ(Record(0)->EventCardPieces, List<int>{29});
  EXPECT_EQ(QuestCount(), 1);
  // Grants the pieces without a battle. Piece 29 is already on the record and adds nothing, while
  // 31 is new and takes the quest from 1 to 2.
  RunAsFunction([](CloudCall& call) {
    Grant(call, GeneralReward("EventCardPiece", 29, 0));  // the same piece again
    Grant(call, GeneralReward("EventCardPiece", 31, 0));
  });
  // The parentheses keep the comma inside the list from splitting the macro's arguments.
  EXPECT_EQ(Record(0)->EventCardPieces, (List<int>{29, 31}));
  EXPECT_EQ(QuestCount(), 2);
}

TEST_F(DungeonEventTest, TheShopSellsForTokensWithinItsLimitsAndPagesUntilItsOwnDate) {
  RunAsFunction([](CloudCall& call) {
    // The ID is not set and stays at its default, under which Record(0) finds the record later.
    const auto record = New<DungeonEventInfo>();
    record->Token = 5;
    call.user()->DungeonEvent.Add(record);
  });
  EXPECT_EQ(Buy(0, 1, 1, "a").error, "SHOP_ITEM_LOCKED") << "the second page waits for the first to sell out";
  // This refusal is read from Result in the answer's body, unlike the error text of the locked
  // item above.
  EXPECT_EQ(Buy(0, 0, 3, "b").result["Result"], "KINGDOM_SHOP_SOLDOUT") << "more than its limit";
  const int gold = BootedUser()->Gold;
  // Two units at 2 tokens each take 4 of the 5 tokens and pay 2 * 100 gold, which also uses up the
  // item's limit of 2.
  ASSERT_EQ(Buy(0, 0, 2, "c").status, 200);
  EXPECT_EQ(Record(0)->Token, 1);
  EXPECT_EQ(BootedUser()->Gold, gold + 200);
  EXPECT_EQ(Buy(0, 0, 2, "c").status, 200) << "the same press, whose answer was lost";
  EXPECT_EQ(Record(0)->Token, 1);
  EXPECT_EQ(BootedUser()->Gold, gold + 200);
  // A new press is no retry, so the used-up limit applies.
  EXPECT_EQ(Buy(0, 0, 1, "d").result["Result"], "KINGDOM_SHOP_SOLDOUT");
  // The last token is just enough for the one item of the second page.
  ASSERT_EQ(Buy(0, 1, 1, "e").status, 200) << "the first page sold out opens the second";
  EXPECT_EQ(Record(0)->Token, 0);
  EXPECT_EQ(Buy(1, 0, 1, "f").status, 200) << "a shop stays open after its event's dungeons have closed";
  // The item is sold out already, yet the error is about the count, so the size of the order is
  // checked first.
  EXPECT_EQ(Buy(0, 0, 100, "g").error, "INVALID_BUY_COUNT");
}

// A rune summon bought several at a time is that many summons of its row, each drawing its rune, and not one summon
// of a row whose number the count multiplied.
TEST_F(DungeonEventTest, RuneSummonsBoughtThreeAtATimeDrawThreeRunes) {
  MasterTable::Const()->EquipmentMaxCount = 10;
  // Item 1 of event 1 is the rune summon. Its ProductValue is 0, and 0 * 3 is still 0, so
  // multiplying it would name the same row and draw once; the number of rewards tells the two
  // apart.
  const Answer bought = Buy(1, 1, 3, "a");
  ASSERT_EQ(bought.error, "");
  const List<Value>& rewards = bought.result["Rewards"].AsList();
  ASSERT_EQ(rewards.Count(), 3) << ToJson(bought.result["Rewards"]);
  EXPECT_TRUE(rewards.All([](const Value& entry) { return entry.AsMap().Contains("Rune"); }));
  // The answer alone would not show that the runes were kept, so the player is read as well.
  EXPECT_EQ(BootedUser()->allRunes.Count(), 3);
}

TEST_F(DungeonEventTest, TicketsComeFreeOnceADayAndCostMoreWithEachDiamondPurchase) {
  ASSERT_EQ(Press("a", "ChargeDungeonEventTicketByAd", {{"EventID", 0}}).status, 200);
  EXPECT_EQ(BootedUser()->GetCurrency("DungeonEventTicket0"), 3);
  EXPECT_EQ(Press("a", "ChargeDungeonEventTicketByAd", {{"EventID", 0}}).status, 200)
      << "a repeat is answered from the first";
  // The different press name makes this a second request on the same day.
  EXPECT_EQ(Press("b", "ChargeDungeonEventTicketByAd", {{"EventID", 0}}).error, "ALREADY_RECEIVED_TODAY");
  EXPECT_EQ(BootedUser()->GetCurrency("DungeonEventTicket0"), 3);
  // Event 1 still has an open shop, but tickets follow the dates of its dungeons.
  EXPECT_EQ(Press("c", "ChargeDungeonEventTicketByAd", {{"EventID", 1}}).error, "EVENT_DUNGEON_CLOSED");

  RunAsFunction([](CloudCall& call) { call.user()->Cash = 100; });
  // Each purchase raises the price by half: 10, then 15, then 22.5, which is charged as 22.
  for (const auto& [press, price] : List<std::pair<std::string, int>>{{"d", 10}, {"e", 15}, {"f", 22}}) {
    const int before = BootedUser()->Cash;
    ASSERT_EQ(Press(press, "ChargeDungeonEventTicket", {{"ShopItemID", 0}}).status, 200);
    EXPECT_EQ(before - BootedUser()->Cash, price) << press;
  }
  Press("f", "ChargeDungeonEventTicket", {{"ShopItemID", 0}});
  // The three purchases cost 10 + 15 + 22 = 47.
  EXPECT_EQ(BootedUser()->Cash, 100 - 47) << "a repeat pays nothing";
  // Three tickets came from the advert and two from each of the three purchases.
  EXPECT_EQ(BootedUser()->GetCurrency("DungeonEventTicket0"), 3 + 6);
}

// The snowman's hill: a day's free entry, then one after an advert, then diamonds at a price rising by ten; the game
// names the kind it offered, and an entry of another kind than the server counts is refused unpaid.
TEST_F(DungeonEventTest, TheSnowmansEntriesAreCountedByTheServersDayFreeThenByAdvertThenForRisingDiamonds) {
  // Enough for both paid entries, 50 + 60 = 110, so no start in the loop fails for lack of
  // diamonds.
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 200; });
  const int gold = BootedUser()->Gold;
  EXPECT_FALSE(Start(3).error.empty()) << "an entry that names no kind";
  // The free entry is still unused, so an offer to pay does not match what the server counts.
  EXPECT_EQ(Start(3, "Cash").error, "SNOWMAN_ENTRY_CHANGED");
  struct Entry {
    const char* kind;
    int price;
  };
  // The order matters, since the server expects one free entry, one by advert and then paid ones.
  // The first paid entry costs the base of 50 and the next 10 more.
  for (const Entry& entry : {Entry{"Free", 0}, Entry{"Ad", 0}, Entry{"Cash", 50}, Entry{"Cash", 60}}) {
    const int cash = BootedUser()->Cash;
    ASSERT_EQ(Start(3, entry.kind).status, 200) << entry.kind;
    EXPECT_EQ(cash - BootedUser()->Cash, entry.price) << entry.kind;
    game->Action(New<UserAction>("Attack"));
    ASSERT_EQ(End()["ErrNo"], "0");
  }
  // Free and advert entries count as well as paid ones.
  EXPECT_EQ(BootedUser()->SnowmanEnterCount, 4);
  EXPECT_EQ(BootedUser()->Gold, gold + 4 * 200) << "each climb pays the gold its snowmen drop, as gold";
  EXPECT_EQ(Start(3, "Free").error, "SNOWMAN_ENTRY_CHANGED") << "the day's free entry is used";
  // The third paid entry would cost 50 + 2 * 10 = 70, so 10 diamonds cannot cover it.
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 10; });
  EXPECT_FALSE(Start(3, "Cash").error.empty()) << "seventy diamonds are not there";
  EXPECT_EQ(BootedUser()->Cash, 10);
  EXPECT_EQ(BootedUser()->SnowmanEnterCount, 4) << "a refused entry is not counted";

  // One second past midnight is enough to begin a new day, and the event itself runs until 10 May.
  now = DateTime(2030, 5, 7, 0, 0, 1);  // the next server day
  EXPECT_EQ(Start(3, "Free").status, 200);
  // The count starts again, so this entry is number 1 and not 5.
  EXPECT_EQ(BootedUser()->SnowmanEnterCount, 1);
  // The stored date is the start of the following day, not of the day the entry was made.
  EXPECT_EQ(BootedUser()->SnowmanEnterInitDate, DateTime(2030, 5, 8));
}

}  // namespace

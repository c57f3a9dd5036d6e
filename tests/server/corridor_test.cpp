#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "data/player/battle_setting.h"
#include "data/player/mode_records.h"
#include "server/calls/mail_box.h"
#include "server/service_fixture.h"

namespace {

// The season runs from 1 May; its battles and decks until the 10th, its ranking until the 14th. Hero 0 is its target
// card; the player adds two heroes of tier 1, and hero 5 is banned. Every distance is one monster that dies of one hit.
// A win pays 10 gold at distances 0 to 5 and scores 100 and half of that more for each distance; the corridor then
// rests 30 minutes.
class CorridorTest : public ServiceTest {
 protected:
  CorridorTest() {
    content.Write("master/MasterCorridor.json", R"([{'BeginDate': '2030-05-01T00:00:00Z',
        'DungeonEndDate': '2030-05-10T00:00:00Z', 'EndDate': '2030-05-14T00:00:00Z', 'TargetCards': [0],
        'BannedCards': [5], 'AdditionalCardCnt': [0, 2], 'StagePattern': [1], 'TargetCardStartLevel': 1,
        'RetryCoolTimeM': 30, 'ScoreBase': 100, 'ScoreCoef': 0.5, 'BuffRatio': 0.01, 'InitManaMax': 3,
        'RewardPattern': [[{'RewardType': 'Gold', 'RewardValue': 10}]], 'LastRewardFloor': 5,
        'LimitSkillGroupList': [], 'LimitSkillCnts': []}])");
    content.Write("master/MasterMonster.json", R"([{'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3,
        'Score': 1}])");
    content.Write("master/MasterCorridorMonster.json",
                  "[{'MasterID': 0, 'Distance': 0}, {'MasterID': 0, 'Distance': 0, 'IsBoss': true}]");
    content.Write("master/MasterCorridorMonsterSkill.json", "[{'Distance': 0, 'MasterSkillID': -1, 'Skills': []}]");
    Restart();
  }

  Answer Save(const List<int>& cards, const Dict& skills = {}) {
    return Call("SaveCorridorDungeonDeck", {{"BSIdx", 0}, {"AdditionalCards", cards}, {"CardTrSkillIdxList", skills}});
  }

  Answer Start(const List<int>& cards) {
    // As the corridor's menu asks: the deck's companions and its settings, without the tables' stamp.
    const Answer answer = Call("CorridorDungeonStart", {{"AdditionalCardIDs", cards}, {"BattleSettingIndex", 0}});
    if (answer.status == 200 && answer.result.Get("BattleSeed").IsMap()) {
      seed = Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap());
      game = New<GameMaster>(GameMaster::GenerateCorridorDungeonBattleStatus(seed));
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  Answer End(bool win) {
    for (int blow = 0; win && blow < 20 && !game->battleStatus->IsOver; ++blow) {
      game->Action(New<UserAction>("Attack"));
    }
    if (!game->battleStatus->IsOver) game->Action(New<UserAction>("ActBattleEnd"));
    const Ref<BattleSnapShot> end = game->battleStatus;
    return SendEnd("CorridorDungeonEnd", BattleEndParams(*end, end->Clear, end->DungeonInfo->currentStage));
  }

  // The id of the player's card of a hero.
  int CardOf(int masterCardID) {
    return BootedUser()->allCards.Find([&](const auto& card) { return card->MasterCardID == masterCardID; })->ID;
  }

  Ref<CorridorDungeonInfo> State() { return BootedUser()->CurCorridorDungeonInfo; }

  Ref<BattleSeed> seed;
  Ref<GameMaster> game;
};

TEST_F(CorridorTest, ADeckThatBreaksTheSeasonsRulesIsRefusedWhenSavedAndAtTheStart) {
  ASSERT_EQ(State()->MasterID, 0) << "the boot joins the running season";
  const int target = CardOf(0), banned = CardOf(5), one = CardOf(1), two = CardOf(2), three = CardOf(3);
  const struct {
    List<int> cards;
    Dict skills;
    const char* error;
  } broken[] = {
      {{999}, {}, "CORRIDOR_CARD_NOT_OWNED"},
      {{target}, {}, "CORRIDOR_TARGET_CARD"},
      {{banned}, {}, "CORRIDOR_BANNED_CARD"},
      {{one, one}, {}, "CORRIDOR_SAME_CARD"},
      {{one, two, three}, {}, "CORRIDOR_TIER_FULL"},
      {{one}, {{ToText(one), 1}}, "CORRIDOR_TRSKILL_INVALID"},
      {List<int>::Filled(100, 999), {}, "CORRIDOR_CARD_NOT_OWNED"},  // a long list is judged card by card
  };
  for (const auto& deck : broken) {
    EXPECT_EQ(Save(deck.cards, deck.skills).error, deck.error) << ToJson(deck.cards) << ToJson(deck.skills);
    EXPECT_EQ(Start(deck.cards).error, deck.skills.Empty() ? deck.error : "") << ToJson(deck.cards);
  }
  EXPECT_TRUE(State()->AdditionalCards.Empty()) << "nothing broken was kept";

  // A choice made for a card that has since left the deck is sent along, and only left out, however many the pop-up
  // gathered while it was open.
  Dict choices{{ToText(one), 0}, {ToText(three), 0}};
  for (int gone = 1000; gone < 1100; ++gone) choices.Set(ToText(gone), 0);
  ASSERT_EQ(Save({one, two}, choices).status, 200);
  const Ref<CorridorDungeonInfo> saved = State();
  EXPECT_EQ(saved->AdditionalCards, (List<int>{one, two}));
  EXPECT_TRUE(saved->CardTrSkillIdxList.Contains(ToText(one)));
  EXPECT_FALSE(saved->CardTrSkillIdxList.Contains(ToText(three)));

  now = DateTime(2030, 5, 10, 1);
  EXPECT_EQ(Save({one}).error, "Toast_DungeonClosed");
}

TEST_F(CorridorTest, AWinWalksOnPaysItsDistanceAndRanksAndEveryBattleRests) {
  const List<int> mine = {CardOf(1), CardOf(2)};
  ASSERT_EQ(Save(mine).status, 200);
  ASSERT_EQ(Start(mine).status, 200);
  EXPECT_EQ(seed->battleSetting->CardList, (List<int>{CardOf(0), mine[0], mine[1]}))
      << "the season's card, then the player's";
  const Answer won = End(true);
  ASSERT_EQ(won.status, 200) << won.error;
  ASSERT_TRUE(won.result["Win"].To<bool>());
  const int turns = game->battleStatus->turn;
  EXPECT_EQ(won.result["Score"].ToString(), ToText(100 - std::min(50, 10 * turns)));
  EXPECT_EQ(won.result["AddDistance"].To<int>(), 1);
  ASSERT_EQ(won.result["Rewards"].AsList().Count(), 1);
  EXPECT_EQ(won.result["Rewards"][0]["Distance"].To<int>(), 0);
  EXPECT_EQ(won.result["NewRank"].To<int>(), 1);
  EXPECT_EQ(BootedUser()->Gold, 1000 + 10);
  EXPECT_EQ(State()->Distance, 1);

  EXPECT_EQ(Start(mine).error, "DungeonNotOpended_ByCoolTime");
  now = now.AddMinutes(30);
  ASSERT_EQ(Start(mine).status, 200);
  const Answer lost = End(false);
  ASSERT_EQ(lost.status, 200) << lost.error;
  EXPECT_FALSE(lost.result["Win"].To<bool>());
  EXPECT_EQ(lost.result["Score"], won.result["Score"]);
  EXPECT_EQ(State()->Distance, 1) << "a loss walks nowhere";
  EXPECT_EQ(BootedUser()->Gold, 1000 + 10);

  const Answer ranks = Call("GetCorridorDungeonRankInfo");
  EXPECT_EQ(ranks.result["MyRank"].ToString(), "1");
  EXPECT_EQ(ranks.result["MyRankInfo"]["Score"].ToString(), won.result["Score"].ToString());
  const Answer records = Call("GetCorridorDungeonRecord", {{"Distance", 0}});
  ASSERT_GE(records.result["Records"].AsList().Count(), 2);
  EXPECT_EQ(records.result["Records"][0]["ClearCnt"].To<int>(), 1);
  EXPECT_GT(records.result["Records"][0]["TotalLevel"].To<int>(), 0);
  EXPECT_EQ(records.result["Records"][1]["ClearCnt"].To<int>(), 0);
}

// Once the walking is over the ranks stand: the band of the player's rank pays by mail, its title too, once. A band
// by rank is tried before a band by share.
TEST_F(CorridorTest, TheRankPaysByMailOnceTheWalkingIsOver) {
  content.Write("master/MasterCorridorRankReward.json", R"([
      {'MinRank': -1, 'MaxRank': -1, 'MinRankRatio': 0, 'MaxRankRatio': 1, 'Title': -1,
       'Rewards': [{'RewardType': 'Gold', 'RewardValue': 5}]},
      {'MinRank': 1, 'MaxRank': 1, 'MinRankRatio': -1, 'MaxRankRatio': -1, 'Title': 7,
       'Rewards': [{'RewardType': 'Cash', 'RewardValue': 9}]}])");
  Restart();
  const List<int> mine = {CardOf(1), CardOf(2)};
  ASSERT_EQ(Save(mine).status, 200);
  ASSERT_EQ(Start(mine).status, 200);
  ASSERT_EQ(End(true).status, 200);
  const auto mails = [&] {
    List<std::string> shown;
    RunAsFunction([&](CloudCall& call) {
      shown = MailBox(call.service, call.user()->objectId).FromGame().Select([](const Dict& mail) {
        return ToJson(mail["Rewards"]);
      });
    });
    return shown;
  };
  now = DateTime(2030, 5, 9, 23);
  Call("GameBoot");
  EXPECT_TRUE(mails().Empty()) << "the walking goes on";
  now = DateTime(2030, 5, 10, 1);
  Call("GameBoot");
  Call("GetCorridorDungeonRankInfo");
  const List<std::string> paid = mails();
  ASSERT_EQ(paid.Count(), 1) << "once";
  EXPECT_NE(paid[0].find(R"("RewardType":"Cash","RewardValue":9)"), std::string::npos) << paid[0];
  EXPECT_NE(paid[0].find(R"("RewardType":"UserTitle","RewardValue":7)"), std::string::npos) << paid[0];
}

}  // namespace

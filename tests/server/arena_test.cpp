/*
 * Plays arena runs the way a game client does and checks what the service answers, charges, pays
 * and tells friends. Start asks the service for a battle seed and builds a local engine from it,
 * Play drives that engine with a bot, and EndParams turns the finished state into the report that
 * SendEnd delivers. The fixture keeps the current engine and the last start between these steps,
 * so a successful start has to come before Play, and Play before EndParams. Tests of the legend
 * arena, the seasonal cup and the friend gift call the service directly where no fight is needed.
 */
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_mail.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"
#include "server/calls/social_graph.h"
#include "server/service_fixture.h"

namespace {

// The shipped arenas: grade 0 of five stages, the first run of a day free, then 20 Cash and 10 more each time.
class ArenaTest : public ServiceTest {
 protected:
  ArenaTest() : ServiceTest(Paths::SourceDir() + "/content") {}

  // A start as the game sends it, from the arena that its count of runs names. A repeat after a lost answer sends the
  // same again.
  Answer Start(int grade = 0) {
    // The count is read before the start raises it: 0 runs so far gives arena 0, 1 gives arena 1,
    // 2 gives arena 0 again.
    lastStart = {{"ArenaID", BootedUser()->ArenaPlayedCount % 2},
                 {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                 {"GradeID", grade}};
    // A fresh name for each start ("start-1", "start-2") makes it a new press; Repeat sends the
    // same name and parameters, which is what marks it as the same one.
    lastPress = Format("start-{0}", ++starts);
    return Repeat();
  }
  // The last start sent again, as after a lost answer.
  Answer Repeat() {
    const Answer answer = Press(lastPress, "ArenaStart", lastStart);
    // A refused start leaves `game` untouched, so the run opened before it can still be played and
    // ended.
    if (answer.status == 200 && answer.result.Get("BattleSeedArena").IsMap()) {
      const auto seed = Util::RecordFrom<BattleSeedArena>(answer.result["BattleSeedArena"].AsMap());
      // The engine is built anew on each successful answer, repeats included, so anything already
      // played in `game` is gone after Repeat.
      game = New<GMArena>(GameMaster::GenerateArenaStatus(seed));
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  // Drafts the first three candidates of each offer and plays the run; before stage `stopAt` is fought the player
  // stops and keeps what they took.
  void Play(int stopAt) {
    // The step limit keeps a run that never finishes from hanging the test. Play then returns
    // without a failure of its own, so callers check the outcome themselves. The ASSERT lines
    // below likewise leave only Play, not the test that called it.
    for (int step = 0; step < 2000 && !game->battleStatus->IsOver; ++step) {
      const Ref<InGamePopupBox> box = game->battleStatus->currentPopupBox;
      if (const auto offer = box.As<IGPB_BigCardSelector>()) {
        // The same index is sent as the chosen candidate and as Param3: with a PickCnt of 3 the
        // pairs are 0/0, 1/1 and 2/2. One Confirm then closes the box.
        for (int slot = 0; slot < offer->data->PickCnt; ++slot) {
          auto place = New<UserAction>("Selected", slot, box->ID);
          place->Param3 = slot;
          ASSERT_TRUE(game->Action(place));
        }
        ASSERT_TRUE(game->Action(New<UserAction>("Confirm", 0, box->ID)));
      } else if (const auto offer = box.As<IGPB_ArenaContinue>()) {
        // Stages count from 0 here. Play(2) goes on at the offer for stage 1 and stops at the one
        // for stage 2, having fought stages 0 and 1; Play(99) meets no such stage and fights to
        // the end.
        const bool stop = offer->data->StageNum >= stopAt;
        ASSERT_TRUE(game->Action(New<UserAction>(stop ? "Stop" : "Go", stop ? 0 : 1, box->ID)));
      } else if (!game->IsUserAlive()) {
        // Reached only with neither of the two boxes open and the player dead: the bot has no move
        // to make then, and this action closes the lost run.
        ASSERT_TRUE(game->Action(New<UserAction>("ActBattleEnd")));
      } else {
        const Ref<UserAction> move = BestCombinationBot(*game->battleStatus);
        // A missing move fails at once instead of spending the remaining steps on nothing.
        ASSERT_TRUE(move && game->Action(move));
      }
    }
  }

  // Reads the engine as it stands, so it belongs after Play. Nothing in it changes between two
  // calls on a finished run, which lets a test send the same end twice.
  Dict EndParams() const {
    const Ref<BattleSnapShot> end = game->battleStatus;
    // Clear is also true for a run that the player stopped between stages, so Win does not mean
    // that the last stage was beaten.
    return {{"Win", end->Clear},
            {"Turn", end->turn},
            {"UserActions", ToJson(end->userActions)},
            {"MasterTableStamp", MasterTable::Instance().TimeStamp},
            {"GMVersion", "3.5.49"},
            {"PlayTime", 12.5},
            {"ClientLastStatus", "{}"}};
  }

  // Empty until the first successful start.
  Ref<GameMaster> game;
  Dict lastStart;
  std::string lastPress;
  int starts = 0;
};

TEST_F(ArenaTest, TheDaysFirstRunIsFreeEachFurtherCostsMoreAndTheNextDayIsFreeAgain) {
  // The purse covers both paid starts: 100 after the free run, 80 after the second, 50 after the
  // third.
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 100; });
  const Dict first = Start().result["BattleSeedArena"].AsMap();
  EXPECT_EQ(ToJson(Repeat().result["BattleSeedArena"]), ToJson(first)) << "a lost answer gets the same run";
  EXPECT_EQ(BootedUser()->Cash, 100);
  EXPECT_EQ(BootedUser()->ArenaPlayedCount, 1);
  Play(1);
  ASSERT_EQ(SendEnd("ArenaEnd", EndParams()).status, 200);
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Cash, 100 - 20);
  Play(1);
  ASSERT_EQ(SendEnd("ArenaEnd", EndParams()).status, 200);
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Cash, 100 - 20 - 30);
  // This refusal leaves the third run in `game`; it is that run which Play finishes after the
  // clock has moved on a day.
  EXPECT_EQ(Start(1).error, "DUNGEON_LOCKED") << "grade 1 opens once grade 0 is cleared";
  now = now.AddDays(1);
  Play(1);
  ASSERT_EQ(SendEnd("ArenaEnd", EndParams()).status, 200);
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Cash, 100 - 20 - 30) << "a new server day";
  // Start can only name arena 0 or 1, so an arena outside them has to be asked for by hand.
  EXPECT_EQ(Call("ArenaStart", {{"ArenaID", 5}, {"GradeID", 0}}).error, "INVALID_BATTLE_INFO");
}

TEST_F(ArenaTest, AStoppedRunIsPaidWhatTheReplayTookOnceAndAForgedOneNothing) {
  ASSERT_EQ(Start().status, 200);
  Play(2);
  ASSERT_TRUE(game->battleStatus->Clear) << "stopping ends the run as won";
  // Counted on the local engine, to be compared with what the service finds by itself. The service
  // may split the items between Rewards and DroppedRewards, so only the sum of both must match.
  const int taken = game->battleStatus->takenItems.Count();
  ASSERT_GT(taken, 0);
  const int gold = BootedUser()->Gold;

  Dict forged = EndParams();
  auto log = game->battleStatus->userActions;
  // One input too many near the start of the log, with the claimed outcome left as it was. The
  // refusal must not close the run either, since the honest end is sent right after it and has to
  // be paid.
  log.Insert(3, New<UserAction>("ActBattleEnd", 1));
  forged.Set("UserActions", ToJson(log));
  EXPECT_EQ(SendEnd("ArenaEnd", forged).error, "INVALID_BATTLE_INFO");

  const Answer end = SendEnd("ArenaEnd", EndParams());
  ASSERT_EQ(end.status, 200) << end.error;
  EXPECT_TRUE(end.result["Win"].To<bool>());
  EXPECT_EQ(end.result["Rewards"].AsList().Count() + end.result["DroppedRewards"].AsList().Count(), taken);
  // The result names a stage's gold by its stage and the arena coins by their own name, as the offer to go on does.
  int coins = 0;
  for (const Value& reward : end.result["Rewards"].AsList()) {
    const Dict& entry = reward.AsMap();
    // Adds 1 for each entry that holds coins, not the amount of coins in it.
    coins += entry.Contains("ArenaContentCoin");
    EXPECT_EQ(entry.GetOr("Name").ToString(), entry.Contains("Gold") ? "ArenaReward" : "") << ToJson(reward);
  }
  EXPECT_GT(coins, 0) << "the stages' coins are paid with their gold";
  const int paid = BootedUser()->Gold;
  EXPECT_EQ(paid, gold + 150 + 300) << "the gold of the two stages fought";
  EXPECT_EQ(ToJson(SendEnd("ArenaEnd", EndParams()).result["Rewards"]), ToJson(end.result["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, paid) << "the repeat pays nothing";
  EXPECT_TRUE(BootedUser()->ModClearRecord->Arena.Empty()) << "a stopped run opens no grade";
}

// A run won to its last stage is told to the friends once, with the run to watch again; a stopped one is not.
TEST_F(ArenaTest, ARunWonToItsEndIsToldOnceWithTheRunToWatchAndAStoppedOneIsNot) {
  ASSERT_EQ(Start().status, 200);
  Play(2);
  ASSERT_EQ(SendEnd("ArenaEnd", EndParams()).status, 200);
  EXPECT_TRUE(FeedPosts("ArenaClear").Empty()) << "a run stopped between stages";

  // The new day makes the second start free, so the test needs no Cash.
  now = now.AddDays(1);
  const Value seed = Start().result["BattleSeedArena"];
  Play(99);
  // Clear alone would also hold for a stopped run, so the dungeon itself is asked as well.
  ASSERT_TRUE(game->battleStatus->Clear && game->battleStatus->DungeonInfo->IsClear());
  // Taken once and sent twice, so that the second end is the same report and must add no second
  // post.
  const Dict params = EndParams();
  ASSERT_EQ(SendEnd("ArenaEnd", params).status, 200);
  ASSERT_EQ(SendEnd("ArenaEnd", params).status, 200) << "an answer lost and asked again";
  const List<Dict> told = FeedPosts("ArenaClear");
  ASSERT_EQ(told.Count(), 1);
  EXPECT_EQ(told[0]["author"], Value(playerId));
  EXPECT_TRUE(FeedPosts("LegendArenaClear").Empty());
  const Value record = told[0]["param"];
  for (const char* key : {"objectId", "seed", "ModID", "GradeID"}) EXPECT_EQ(record["Seed"][key], seed[key]) << key;
  // Unlike Repeat, this sends no GameStart by hand: the told actions have to be the complete
  // input, from the first one on.
  auto replay = New<GMArena>(GameMaster::GenerateArenaStatus(Util::RecordFrom<BattleSeedArena>(record["Seed"])));
  for (const Value& action : record["Actions"].AsList()) replay->Action(Util::RecordFrom<UserAction>(action));
  EXPECT_TRUE(replay->battleStatus->Clear && replay->battleStatus->DungeonInfo->IsClear())
      << "the told inputs clear the run again on the told seed";
}

// A game killed in a run that it had not saved starts the run over, and the server counts that, as for any battle.
TEST_F(ArenaTest, ARunCutOffBeforeItsFirstSaveIsStartedOverAndCounted) {
  const Dict seed = Start().result["BattleSeedArena"].AsMap();
  EXPECT_EQ(ToJson(Call("GetLastBattleSeed", {{"BattleLoadable", true}}).result), ToJson(seed));
  // Each request that cannot load the battle raises the count by one, to 1 and then 2, while the
  // objectId stays that of the same run.
  for (const int time : {1, 2}) {
    const Answer again = Call("GetLastBattleSeed", {{"BattleLoadable", false}});
    ASSERT_EQ(again.status, 200) << again.error;
    EXPECT_EQ(again.result["ResumeFromBeginning"], time);
    EXPECT_EQ(again.result["objectId"], seed["objectId"]);
  }
}

TEST_F(ArenaTest, TheLegendArenaTakesATicket) {
  EXPECT_EQ(Call("LegendArenaStart", {{"LegendArenaID", 0}}).error, "SHORTAGE_LEGENDARENATICKET");
  RunAsFunction([](CloudCall& call) { call.user()->LegendArenaTicket = 1; });
  const Answer start = Call("LegendArenaStart", {{"LegendArenaID", 0}});
  ASSERT_EQ(start.status, 200) << start.error;
  EXPECT_EQ(BootedUser()->LegendArenaTicket, 0);
  EXPECT_EQ(start.result["BattleSeedArena"]["Mod"].AsText(), "LegendArena");
}

// The seasonal cup's sign-up is only heard: from its own token, inside the token's window, for nothing.
TEST_F(ArenaTest, TheSeasonalCupsSignUpIsHeardOnlyFromItsOwnTokenInsideItsWindow) {
  // Found by its start scene, so the test does not depend on the token's ID.
  const Ref<MasterWorldMapToken> cup =
      FindRow(MasterTable::Instance().MasterWorldMapToken,
              [](const MasterWorldMapToken& token) { return token.StartScene == "EnterChocoArena"; });
  ASSERT_TRUE(cup);
  const auto signUp = [&](int token) {
    // On the blocking road a refusal arrives as ErrNo inside the result, where the other calls
    // here show it in the answer's error.
    return Call("NormalChocoStart", {{"ChapterID", token}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}},
                CallRoad::Blocking);
  };
  EXPECT_EQ(signUp(cup->ID).result["ErrNo"], "CONTENT_LOCKED") << "outside its window";
  // The window is moved in the loaded master table itself, around the test's clock, and the
  // service sees it without a restart.
  cup->OpenTime = ServerDateTime::FromServerTime(now.AddDays(-1));
  cup->CloseTime = ServerDateTime::FromServerTime(now.AddDays(1));
  // Read before the accepted sign-up and compared after the refused ones too, so none of them may
  // cost anything.
  const Ref<UserInfo> before = BootedUser();
  EXPECT_EQ(signUp(cup->ID).result["ErrNo"], "0");
  EXPECT_EQ(signUp(12).result["ErrNo"], "CONTENT_LOCKED") << "the arena's own token";
  EXPECT_EQ(signUp(9999).result["ErrNo"], "CONTENT_LOCKED");
  const Ref<UserInfo> after = BootedUser();
  EXPECT_EQ(std::tuple(after->Cash, after->Gold, after->Stamina),
            std::tuple(before->Cash, before->Gold, before->Stamina));
}

// A ticket mail pays for one legend run: it is used up by the start, a repeat after a lost answer finds the same run,
// and no other mail nor a used one opens another.
TEST_F(ArenaTest, ATicketMailOpensOneLegendRunInPlaceOfATicket) {
  const auto deliver = [&](const std::string& type, bool expired = false) {
    const auto mail = New<UserMail>();
    mail->Type = type;
    RunAsFunction([&](CloudCall& call) {
      // The expiry is set before delivery, a day behind the service's own clock.
      if (expired) mail->ExpireAt = call.now.AddDays(-1);
      MailBox(call.service, playerId).Deliver(*mail);
    });
    return mail->objectId;
  };
  // Sent without a press name, so asking again with a used ticket is judged afresh and not
  // answered as a repeat.
  const auto start = [&](const std::string& mailId) {
    return Call("LegendArenaStartByDT", {{"LegendArenaID", BootedUser()->LegendArenaPlayedCount % 2},
                                         {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                         {"DirectTicketID", mailId}});
  };
  // The good ticket lies in the mail box during the three refusals below, which shows that the
  // named mail is what counts, not merely owning some ticket.
  const std::string ticket = deliver("LegendArenaDirectTicket");
  EXPECT_EQ(start(deliver("")).error, "MAIL_NOT_FOUND") << "a mail of another kind";
  EXPECT_EQ(start("no-such-mail").error, "MAIL_NOT_FOUND");
  EXPECT_EQ(start(deliver("LegendArenaDirectTicket", true)).error, "MAIL_EXPIRED");

  // Kept in one place so that both presses are identical. Arena 0 fits because the refused starts
  // have not raised the count of legend runs.
  const Dict pressed{
      {"LegendArenaID", 0}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"DirectTicketID", ticket}};
  const Answer first = Press("ticket-start", "LegendArenaStartByDT", pressed);
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_EQ(first.result["BattleSeedArena"]["Mod"].AsText(), "LegendArena");
  EXPECT_EQ(BootedUser()->LegendArenaPlayedCount, 1);
  EXPECT_EQ(BootedUser()->LegendArenaTicket, 0) << "no ticket of the purse is taken";
  RunAsFunction([&](CloudCall& call) { EXPECT_EQ(MailBox(call.service, playerId).Find(ticket), nullptr); });

  const Answer again = Press("ticket-start", "LegendArenaStartByDT", pressed);
  EXPECT_EQ(ToJson(again.result["BattleSeedArena"]), ToJson(first.result["BattleSeedArena"])) << "the lost answer";
  EXPECT_EQ(BootedUser()->LegendArenaPlayedCount, 1);
  EXPECT_EQ(start(ticket).error, "MAIL_NOT_FOUND") << "the used ticket opens nothing more";
}

// A won run offers a gift to the player's friends, once a server day: each friend is mailed friend points and the
// sender gets some back. A gift asked for again after a lost answer is answered as the first and sent once.
TEST_F(ArenaTest, AWonRunOffersAGiftToFriendsThatIsSentOnceADay) {
  const std::string me = playerId;
  const std::string myToken = token;
  ASSERT_EQ(Start().status, 200);
  Play(1);
  const Answer alone = SendEnd("ArenaEnd", EndParams());
  ASSERT_EQ(alone.status, 200) << alone.error;
  EXPECT_FALSE(alone.result.Contains("FriendGiftFunc")) << "a player without friends is not asked";

  const std::string pal = SignUpPlayer("pal");
  const std::string other = SignUpPlayer("other");
  // Signing up the two friends changes the session in use, so the player's own token is put back
  // before the next run.
  token = myToken;
  RunAsFunction([&](CloudCall& call) {
    SocialGraph(call).Befriend(me, pal);
    SocialGraph(call).Befriend(me, other);
  });
  // Counts by title, so other mail from the game in the same box does not disturb the number.
  const auto giftMails = [&](const std::string& who) {
    int count = 0;
    RunAsFunction([&](CloudCall& call) {
      count = MailBox(call.service, who).FromGame().Count([](const Dict& mail) {
        return mail.GetOr("Title") == Value("MAIL_FRIEND_GIFT_TITLE");
      });
    });
    return count;
  };
  // With a press name, a second send stands for the same press after a lost answer; without one,
  // each send is a new press.
  const auto send = [&](int chapter, const std::string& press = "") {
    return press.empty() ? Call("SendFriendGift", {{"ChapterID", chapter}}, CallRoad::Blocking).result
                         : Press(press, "SendFriendGift", {{"ChapterID", chapter}}, CallRoad::Blocking).result;
  };

  // The second and third runs of this day cost 20 and 30 Cash, paid from what the fixture's player
  // already holds.
  ASSERT_EQ(Start().status, 200);
  Play(1);
  // The first run made no offer, as the player had no friends then, and the second has not ended
  // yet.
  EXPECT_EQ(send(12)["ErrNo"], "FRIEND_GIFT_NOT_OFFERED") << "before a run offered one";
  const Answer won = SendEnd("ArenaEnd", EndParams());
  ASSERT_EQ(won.status, 200) << won.error;
  EXPECT_EQ(won.result["FriendGiftFunc"], "SendFriendGift");
  EXPECT_EQ(won.result["ChapterID"], 12) << "the arena's token";
  EXPECT_EQ(ToJson(SendEnd("ArenaEnd", EndParams()).result["FriendGiftFunc"]), ToJson(won.result["FriendGiftFunc"]))
      << "a repeated end offers it again";
  EXPECT_EQ(send(27)["ErrNo"], "FRIEND_GIFT_NOT_OFFERED") << "another chapter";

  const int points = BootedUser()->FriendPoint;
  const Value sent = send(12, "gift");
  ASSERT_EQ(sent["ErrNo"], "0");
  EXPECT_EQ(sent["FriendCount"], 2);
  EXPECT_EQ(ToJson(sent["Reward"]), R"([{"RewardType":"FriendPoint","RewardValue":4,"Extra":-1}])");
  EXPECT_EQ(BootedUser()->FriendPoint, points + 4);
  EXPECT_EQ(giftMails(pal), 1);
  EXPECT_EQ(giftMails(other), 1);

  const Value again = send(12, "gift");
  EXPECT_EQ(again["ErrNo"], "0") << "the lost answer";
  EXPECT_EQ(ToJson(again["Reward"]), ToJson(sent["Reward"]));
  EXPECT_EQ(send(12)["ErrNo"], "FRIEND_GIFT_NOT_OFFERED") << "a new press of the sent gift";
  EXPECT_EQ(BootedUser()->FriendPoint, points + 4) << "paid once";
  EXPECT_EQ(giftMails(pal), 1) << "sent once";

  ASSERT_EQ(Start().status, 200);
  Play(1);
  EXPECT_FALSE(SendEnd("ArenaEnd", EndParams()).result.Contains("FriendGiftFunc")) << "today's gift is sent";
  now = now.AddDays(1);
  ASSERT_EQ(Start().status, 200);
  Play(1);
  ASSERT_TRUE(SendEnd("ArenaEnd", EndParams()).result.Contains("FriendGiftFunc")) << "a new server day";
  // Friends gone since the offer: nothing is sent, and the day's gift stays to be sent.
  RunAsFunction([&](CloudCall& call) {
    // The friends leave between the offer and the sending, so the gift has to go by who is a
    // friend when it is sent.
    SocialGraph(call).Unfriend(me, pal);
    SocialGraph(call).Unfriend(me, other);
  });
  const Value none = send(12);
  EXPECT_EQ(none["ErrNo"], "0");
  EXPECT_EQ(none["FriendCount"], 0);
  EXPECT_TRUE(none["Reward"].AsList().Empty());
  EXPECT_EQ(BootedUser()->FriendPoint, points + 4);
  EXPECT_EQ(giftMails(pal), 1);
}

}  // namespace

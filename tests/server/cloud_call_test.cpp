/*
 * Runs the server's calls from end to end: a test changes a player inside RunAsFunction or sends a
 * request, then looks at the answer and at the player that a new boot loads. A call is one unit,
 * so a refusal or a fault must leave nothing of it behind. Steps within a test build on each
 * other, and amounts further down include what earlier calls left. Where a test restarts the
 * server before its last checks, it looks at what was saved and not at what was held in memory.
 */
#include "battle/model/card_info.h"
#include "data/master/general_reward.h"
#include "data/player/user_title.h"
#include "server/calls/mail_box.h"
#include "server/calls/wallet.h"
#include "server/players/player_store.h"
#include "server/service_fixture.h"

namespace {

using CloudCallTest = ServiceTest;

// The player is there without this CreateUser, as other tests boot without it, so the call must
// not hand out the starting things again: the count stays at 27 cards.
TEST_F(CloudCallTest, ANewPlayerComesFromTheMasterDataAndOnlyOnce) {
  Call("CreateUser");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->objectId, playerId);
  EXPECT_EQ((List<int>{user->Level, user->Stamina, user->Gold, user->CardCount}), (List<int>{1, 50, 1000, 27}));
  const auto deck = user->BattleSetting[0];
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
    EXPECT_EQ(deck->CardList[slot], slot);
    // The card ids run up from 0 while the master ids run down from 26: slot 0 holds card 0 of
    // master 26, slot 1 holds card 1 of master 25.
    EXPECT_EQ(user->GetCardInfo(slot)->MasterCardID, 26 - slot);
  }
  EXPECT_EQ(user->GetEquips(deck->EquippedItems.Take(2)).Select(&EquipmentInfo::MasterID), (List<int>{1, 2}));
  EXPECT_EQ(user->RepresentCard->MasterCardID, 26);
}

TEST_F(CloudCallTest, BootsCountLoginDays) {
  // The hours add up, since the clock moves on from where it stood: the boots come 0, 1, 13 and 61
  // hours after the start. The third falls on the next day and makes the run 2; the last has
  // skipped a day, so a new run begins at 1.
  for (const auto& [hoursLater, chain] : {std::pair{0, 1}, {1, 1}, {12, 2}, {48, 1}}) {
    now = now.AddHours(hoursLater);
    EXPECT_EQ(BootedUser()->ChainLogin, chain);
  }
  // The length of the run that was broken off is kept.
  EXPECT_EQ(BootedUser()->LastChainLogin, 2);
}

// A player still in the game after midnight takes the new day's gift without a new start: that day counts too, once.
TEST_F(CloudCallTest, TheNewDaysLoginGiftCountsTheDayOfAPlayerWhoPlayedOnPastMidnight) {
  now = DateTime(2030, 5, 6, 23);
  EXPECT_EQ(BootedUser()->ChainLogin, 1);
  ASSERT_EQ(Call("ReqTodayChainLoginReward").error, "");
  now = DateTime(2030, 5, 7, 0, 30);
  // No boot lies between the two gifts, so this call itself has to count the new day.
  const Answer nextDay = Call("ReqTodayChainLoginReward");
  ASSERT_EQ(nextDay.error, "");
  EXPECT_EQ(nextDay.result["GameUser"]["ChainLogin"].To<int>(), 2) << "the reply carries the run that the board shows";
  now = DateTime(2030, 5, 7, 9);
  EXPECT_EQ(BootedUser()->ChainLogin, 2) << "a start later that day adds nothing";
}

TEST_F(CloudCallTest, EachRoadGetsTheChangesUnderItsOwnKeys) {
  // Touches several kinds of things that the answers report. It runs twice, first by the queue and
  // then as a blocking call, so the later amounts hold both runs.
  const auto change = [](CloudCall& call) {
    const Ref<UserInfo> user = call.user();
    Charge(call, "Gold", 10);
    user->GetCardInfo(3)->Level += 1;
    user->allEquipItems[0]->Level += 1;
    AddEquipment(*user, 0);
    AddRune(*user, 1);
    AddCurrency(*user, "Acorn", 2);
    user->CardBackList.Add(user->CardBackList.Count());
  };
  const Value queued = RunAsFunction(change, CallRoad::Queue).result;
  EXPECT_EQ(queued.AsMap().Keys(),
            (List<std::string>{"ErrNo", "GameUser", "AddedCards", "AddedRunes", "AddedEquipments", "UpdatedEquipments",
                               "AddedInventoryItems", "AddedCardBack", "ServerTime"}));
  EXPECT_EQ(queued["GameUser"]["Gold"], 990);
  // Cash was not touched and so is not sent, while gold went from 1000 to 990.
  EXPECT_FALSE(queued["GameUser"].Contains("Cash"));
  // The card was changed, not added, yet the queue reports it under this key.
  EXPECT_EQ(queued["AddedCards"].AsList().Count(), 1);

  const Value blocking = RunAsFunction(change, CallRoad::Blocking).result;
  EXPECT_EQ(blocking.AsMap().Keys(), (List<std::string>{"ErrNo", "GameUser", "UpdatedCards", "Runes", "Equipments",
                                                        "BlockContents", "ServerTime"}));
  // 2 from the queued run and 2 from this one.
  EXPECT_EQ(blocking["GameUser"]["Inventory"][0]["Amount"], 4);
  EXPECT_EQ(blocking["GameUser"]["allEquipItems"].AsList().Count(), 3);  // the fourth comes in "Equipments"

  // Removing the second of four leaves three: the first was raised twice, from level 1 to 3, and
  // the two added ones are still at 1. The restart shows that the removal was saved too.
  RunAsFunction([](CloudCall& call) { call.user()->allEquipItems.RemoveAt(1); });
  Restart();
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->GetCardInfo(3)->Level, 3);
  EXPECT_EQ(user->allRunes.Count([](const Ref<RuneInfo>& rune) { return rune->MasterID == 1; }), 2);  // one record each
  EXPECT_EQ(user->allEquipItems.Select(&EquipmentInfo::Level), (List<int>{3, 1, 1}));
}

TEST_F(CloudCallTest, ARefusalOrAFaultUndoesTheWholeCall) {
  // The first charge leaves 400 of the 1000 gold, so the second is refused when a card has been
  // added and 600 gold taken already. Both have to be undone.
  const auto overspend = [](CloudCall& call) {
    AddCard(*call.user(), 27);
    Charge(call, "Gold", 600);
    Charge(call, "Gold", 600);
  };
  EXPECT_EQ(RunAsFunction(overspend, CallRoad::Queue).error, "SHORTAGE_GOLD");
  // A blocking call's refusal comes as a result with ErrNo, along with the player as they stand,
  // so the gold reads 1000 again.
  const Value declined = RunAsFunction(overspend, CallRoad::Blocking).result;
  EXPECT_EQ(declined["ErrNo"], "SHORTAGE_GOLD");
  EXPECT_EQ(declined["GameUser"]["Gold"], 1000);
  // Charging a negative amount would give gold, so it is turned down as bad input.
  EXPECT_EQ(RunAsFunction([](CloudCall& call) { Charge(call, "Gold", -5); }).status, 400);
  {
    // Takes the log only while the crash runs, which must write exactly one entry.
    Log::Capture log;
    const auto crash = [](CloudCall& call) {
      call.user()->Gold = 7;
      // Index 99 is far past the 27 cards, so the call fails after the gold was set.
      call.user()->allCards[99]->Level = 2;
    };
    EXPECT_EQ(RunAsFunction(crash).status, 500);
    EXPECT_EQ(log.entries.Count(), 1);
  }
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 1000);
  EXPECT_EQ(user->allCards.Count(), 27);
}

// A call that names its changes of the cards in place saves those, and what it added and dropped, without looking at
// the rest; where checks are on, a change that it left unnamed fails the call and nothing of it is kept.
TEST_F(CloudCallTest, ACallThatNamesItsChangesSavesThemAndIsCaughtLeavingOneOut) {
  const bool checked = StoredPlayer::ChecksUnnamed();
  // The setting is static and outlives the test, so it is put back even when an ASSERT leaves
  // early.
  const ScopeExit restore([checked] { StoredPlayer::CheckUnnamed(checked); });
  StoredPlayer::CheckUnnamed(true);
  // Promises for the running call that changes to cards in allCards will be named one by one. The
  // promise has to be made anew in the next call.
  const auto naming = [](CloudCall& call) {
    const Ref<StoredPlayer> stored = call.StoredIfOwn(call.user());
    stored->NamesChangesOf("allCards");
    return stored;
  };
  const Answer named = RunAsFunction([&](CloudCall& call) {
    const Ref<StoredPlayer> stored = naming(call);
    const Ref<CardInfo> card = call.user()->GetCardInfo(3);
    // Card 3 goes from level 1 to 5 and has to be named below; the added card needs no naming.
    card->Level += 4;
    stored->Changed(*card);
    AddCard(*call.user(), 27);
  });
  ASSERT_EQ(named.status, 200);
  EXPECT_EQ(named.result["AddedCards"].AsList().Count(), 2);  // the queue's key for new and changed cards
  const Answer moved = RunAsFunction([&](CloudCall& call) {
    naming(call);
    call.user()->allCards.RemoveAt(5);
  });
  EXPECT_EQ(moved.status, 200);
  {
    Log::Capture log;
    const Answer unnamed = RunAsFunction([&](CloudCall& call) {
      naming(call);
      call.user()->GetCardInfo(4)->Level += 1;
      // The promise covers only the cards, but the gold falls with the failed call: 1000 is
      // expected at the end.
      call.user()->Gold = 7;
    });
    EXPECT_EQ(unnamed.status, 500);
    EXPECT_EQ(log.entries.Count(), 1);
  }
  Restart();
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->GetCardInfo(3)->Level, 5);
  EXPECT_EQ(user->GetCardInfo(4)->Level, 1);
  EXPECT_EQ(user->Gold, 1000);
  EXPECT_EQ(user->allCards.Count(), 27);  // one came and one went
  EXPECT_FALSE(user->GetCardInfo(5));
}

// Where checks are off, as players run the server, a call that names its changes has only those looked at: they are
// saved and answered in the list's order, and the sums of the cards that the profile and the quests count follow them,
// as they follow a call that names nothing and one that adds a card.
TEST_F(CloudCallTest, WithChecksOffTheNamedCardsAreSavedAndTheirSumsFollow) {
  const bool checked = StoredPlayer::ChecksUnnamed();
  const ScopeExit restore([checked] { StoredPlayer::CheckUnnamed(checked); });
  StoredPlayer::CheckUnnamed(false);
  // Works out the sums from scratch over the whole list, as the measure for those that
  // StoredPlayer gives.
  const auto walked = [](const UserInfo& user) {
    StoredPlayer::CardTotals totals;
    for (const Ref<CardInfo>& card : user.allCards) {
      totals.levels += card->Level;
      // A TrGrade of -1 or less adds nothing here, while 0 adds 1. A card with Grade 1 and TrGrade
      // 1 gives 3 grades, 2 stars and 2 trStars.
      totals.grades += card->Grade + std::max(card->TrGrade, -1) + 1;
      totals.stars += card->Grade + 1;
      totals.trStars += card->TrGrade + 1;
    }
    return totals;
  };
  const struct {
    bool names;
    bool adds;
  } calls[] = {{true, false}, {false, false}, {true, true}, {true, false}};
  // The order of the calls matters: a call that names its changes comes first and again last,
  // after one that names nothing and one that adds, so it must start from the right sums whatever
  // ran before it.
  for (const auto& [names, adds] : calls) {
    const Answer answer = RunAsFunction([&](CloudCall& call) {
      const Ref<StoredPlayer> stored = call.StoredIfOwn(call.user());
      // Taken before the changes: the sums that the previous call left must fit the list as it is
      // now.
      EXPECT_EQ(stored->SavedCardTotals(), walked(*call.user()));
      if (names) stored->NamesChangesOf("allCards");
      // Changed as 9 and then 2, against the list's order, so that the answer's 2, 9 shows whose
      // order it follows.
      for (const int id : {9, 2}) {
        const Ref<CardInfo> card = call.user()->GetCardInfo(id);
        card->Level += 3;
        card->Grade += 1;
        card->TrGrade = card->Grade;
        call.ChangedInPlace(*card);
      }
      if (adds) AddCard(*call.user(), 27);
      // The sums must follow inside the call already, before its changes are saved.
      EXPECT_EQ(stored->CardTotalsNow(), walked(*call.user())) << names << adds;
    });
    ASSERT_EQ(answer.status, 200) << answer.error;
    const List<int> changed =
        answer.result["AddedCards"].AsList().Select([](const Value& card) { return card["ID"].As<int>(); });
    EXPECT_EQ(changed, adds ? (List<int>{27, 2, 9}) : (List<int>{2, 9})) << names << adds;  // new ones first
  }
  Restart();
  const Ref<UserInfo> user = BootedUser();
  // Four calls of 3 levels each on top of level 1: 1 + 12 = 13.
  EXPECT_EQ(user->GetCardInfo(9)->Level, 13);
  const StoredPlayer::CardTotals totals = walked(*user);
  EXPECT_EQ((List<int64_t>{user->StarCount, user->TrStarCount}), (List<int64_t>{totals.stars, totals.trStars}));
}

TEST_F(CloudCallTest, StaminaKeepsItsPartlyRechargedPoint) {
  const auto spend = [&](int amount) { RunAsFunction([=](CloudCall& call) { Charge(call, "Stamina", amount); }); };
  now = now.AddHours(5);  // time spent full recharges nothing
  spend(20);
  // These 450 seconds bring one point: 30 + 1 - 1 leaves 30. The 150 seconds further down are
  // enough for the next, so the spend in between must carry over the unused part of the 450 and
  // not start the count again.
  now = now.AddSeconds(450);
  spend(1);
  EXPECT_EQ(BootedUser()->CurStamina(), 30);
  now = now.AddSeconds(150);
  EXPECT_EQ(BootedUser()->CurStamina(), 31);
}

TEST_F(CloudCallTest, RewardsAreGivenAndDescribed) {
  // Gives a reward in a call of its own and returns Grant's description of it as the answer.
  const auto grant = [&](const char* type, int value, int extra = -1) {
    return RunAsFunction([=](CloudCall& call) { call.Return(Grant(call, GeneralReward(type, value, extra), "Why")); });
  };
  EXPECT_EQ(ToJson(grant("Gold", 5).result), R"({"Name":"Why","Gold":5})")
      << "the label first, so that rows name the gold";
  EXPECT_EQ(grant("Card", 27).result["NewCard"]["ID"], 27);
  // The card is held by now, so a second grant changes its HeroPiece instead of adding another
  // card.
  EXPECT_EQ(grant("Card", 27, 2).result["UpdatedCard"]["HeroPiece"], 10);
  // 130 passes the 100 that the first level takes and leaves 30.
  grant("UserExp", 130);
  EXPECT_EQ(BootedUser()->CurrentExp, 30);
  // Far more than the levels take: the player ends at level 3 with 100 exp and not the surplus,
  // and the level-ups bring the stamina from 50 to 70.
  grant("UserExp", 5000);
  grant("Cash", std::numeric_limits<int>::max());
  EXPECT_EQ(grant("RandomCard", 1).error, "NOT_AVAILABLE_YET");

  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ((List<int>{user->Gold, user->Level, user->CurrentExp, user->Stamina}), (List<int>{1005, 3, 100, 70}));
  // Cash stops at the largest int and must not wrap round to a negative amount, whatever was held
  // before the grant.
  EXPECT_EQ(user->Cash, std::numeric_limits<int>::max());
}

// A title for a time runs its days from the grant, on from where a held one still runs, and from the grant again once
// it has run out; the one in use runs on with it. A lasting title is only held, and an unknown one is nothing.
TEST_F(CloudCallTest, ATitleForATimeRunsOnFromWhereItEnds) {
  content.Write("master/MasterUserTitle.json", R"([{'ID': 7, 'Name': 'T', 'Enabled': true, 'Duration': 14},
      {'ID': 8, 'Name': 'L', 'Enabled': true}])");
  Restart();
  const auto grant = [&](int id) {
    return RunAsFunction([=](CloudCall& call) { call.Return(Grant(call, GeneralReward("UserTitle", id))); });
  };
  const auto ends = [&] {
    return BootedUser()->TemporaryTitleList.Select([](const auto& held) { return held->EndDate.ToServerTime(); });
  };
  const DateTime start = now;
  EXPECT_EQ(ToJson(grant(7).result), R"({"UserTitle":7})");
  EXPECT_EQ(ends(), List<DateTime>{start.AddDays(14)});
  ASSERT_EQ(Call("SetCurrentUserTitle", {{"ID", 7}}).error, "");
  now = start.AddDays(3);
  // Granted on day 3 while the first 14 days still run: the end moves from day 14 to day 28, not
  // to day 17.
  grant(7);
  EXPECT_EQ(ends(), List<DateTime>{start.AddDays(28)});
  EXPECT_EQ(BootedUser()->CurrentTitle->EndDate.ToServerTime(), start.AddDays(28));
  // Day 29 is past the end on day 28, so the new term counts from now and ends on day 43.
  now = start.AddDays(29);
  grant(7);
  EXPECT_EQ(ends(), List<DateTime>{now.AddDays(14)});

  EXPECT_EQ(grant(8).status, 200);
  // An unknown title is no error: the call succeeds and leaves nothing in the history.
  EXPECT_EQ(grant(99).status, 200);
  const Ref<UserInfo> user = BootedUser();
  EXPECT_TRUE(user->CheckUserTitleHistory(7) && user->CheckUserTitleHistory(8));
  EXPECT_FALSE(user->CheckUserTitleHistory(99));
  EXPECT_EQ(user->TemporaryTitleList.Count(), 1) << "a lasting title has no end";
}

TEST_F(CloudCallTest, BadInputGetsAClearErrorAndChangesNothing) {
  // The first boot may itself change the player, as a day's first login does, so the answer to
  // compare with is taken from the second.
  Call("GameBoot");
  const std::string before = ToJson(Call("GameBoot").result);
  // The other two lists are valid and empty, so that a refusal comes from the achievements.
  const auto report = [](const char* achievements) {
    return ToJson(
        Dict{{"QuestProgress", "[]"}, {"SeasonPassQuestProgress", "[]"}, {"AchievementProgress", achievements}});
  };
  // A row holds a request, the status it must get and a part of the error text. CardID 27 is the
  // first id that a new player lacks, since theirs are 0 to 26. The 100,000 open brackets must end
  // as a JSON error rather than run the parser out of stack. A content path that climbs out is
  // refused whether its dots are plain or percent-encoded, and a directory counts as no file.
  const struct {
    std::string method, path, body;
    int status;
    const char* says;
  } cases[] = {
      {"POST", "/backend/functions/SetRepresentCard", "{\"CardID\": ", 400, "JSON"},
      {"POST", "/backend/functions/SetRepresentCard", "[1]", 400, "JSON"},
      {"POST", "/backend/functions/SetRepresentCard", std::string(100'000, '['), 400, "JSON"},
      {"POST", "/backend/functions/SetRepresentCard", R"({"CardID": {"__type": "Date"}})", 400, "JSON"},
      {"POST", "/backend/functions/SetRepresentCard", R"({"CardID": 1.5})", 400, "CardID"},
      {"POST", "/backend/functions/SetRepresentCard", R"({"CardID": 27})", 400, "owned"},
      {"POST", "/backend/functions/SetRepresentCard", R"({"CardID": 1, "TrSlotIdx": -1})", 400, "TrSlotIdx"},
      {"POST", "/backend/functions/SetPushSettings", R"({"PushSettings": {"Raid": 1}})", 400, "PushSettings"},
      {"POST", "/backend/functions/ReportLocalUserData", report(R"([{"Key":0,"Value":9},{"Key":1,"Value":-1}])"), 400,
       "negative"},
      {"POST", "/backend/functions/ReportLocalUserData", report("{"), 400, "AchievementProgress"},
      {"POST", "/backend/functions/ReuseFriend", R"({"FriendInfoID": "x", "IsAd": false})", 400, "FRIEND"},
      {"POST", "/backend/functions/Nonsense\xff", "{}", 404, "Nonsense"},
      {"GET", "/backend/functions/GameBoot", "", 405, "POST"},
      {"POST", "/backend/nonsense", "{}", 404, "route"},
      {"GET", "/content/../server/new_player.json", "", 400, "leaves"},
      {"GET", "/content/Music/%2e%2e/%2E%2E/server/new_player.json", "", 400, "leaves"},
      {"GET", "/content//etc/passwd", "", 400, "leaves"},
      {"GET", "/content/Music", "", 404, "no such file"},
  };
  for (const auto& [method, path, body, status, says] : cases) {
    const Answer answer = Send({.method = method, .path = path, .body = body});
    // The body is cut short in the failure text, since one of them is 100,000 characters long.
    EXPECT_EQ(answer.status, status) << path << " " << body.substr(0, 60);
    EXPECT_THAT(answer.error, testing::HasSubstr(says));
  }
  // Handed to the service directly and not through Send, so the request carries nothing but its
  // path.
  EXPECT_EQ(service->Handle({.path = "/backend/config"}).status, 403);  // no application id
  EXPECT_EQ(ToJson(Call("GameBoot").result), before);
  // The path checks must still let an ordinary file under content be read.
  EXPECT_EQ(Send({.method = "GET", .path = "/content/Music/theme.ogg"}).result, "la la");
}

TEST_F(CloudCallTest, APlayerSeesTheirOwnMailsAndOnlyTheProfilesOfOthers) {
  RunAsFunction([](CloudCall& call) { call.user()->Nickname = "Ann#1"; });
  const std::string reader = SignUpPlayer("second");
  // Runs as the second player, since signing up moved the token to them. So the private mail is
  // written by the reader, yet lies in the first player's box.
  RunAsFunction([&](CloudCall& call) {
    const auto deliver = [&](const std::string& to, const char* title, DateTime expiry, const Ref<UserBase>& from) {
      const auto mail = New<UserMail>();
      mail->Title = title;
      mail->ExpireAt = expiry;
      mail->From = from;
      MailBox(call.service, to).Deliver(*mail);
    };
    // An empty expiry keeps the mail for good; one equal to call.now, as on the next line, has run
    // out already.
    deliver(reader, "gift", {}, nullptr);
    deliver(reader, "stale", call.now, nullptr);
    deliver(reader, "hello", call.now.AddDays(1), call.OtherUser(playerId));
    deliver(playerId, "private", {}, call.user());
  });
  const Value mails = Call("FetchUserMail", {{"TimeZoneOffset", 60.0}}).result["Mails"];
  // Of the three mails to the reader, "stale" has run out and "hello" comes from a player, which
  // puts it in the userMails query below instead of here.
  ASSERT_EQ(mails.AsList().Count(), 1);
  EXPECT_EQ(mails[0]["Title"], "gift");

  const auto query = [&](const std::string& id) {
    return Send({.path = "/graphql/", .body = ToJson(Dict{{"query", "{ userMails(to: " + id + ") }"}})});
  };
  const Value edges = query(reader).envelope["data"]["userMails"]["edges"];
  ASSERT_EQ(edges.AsList().Count(), 1);
  EXPECT_EQ(edges[0]["node"]["From"]["Nickname"], "Ann#1");
  // Asking for another player's box is refused, even though the reader wrote the mail in it.
  EXPECT_EQ(query(playerId).status, 403);

  const Value others = Call("FetchRecommendedFriendsInfo").result["RecommendedFriends"];
  ASSERT_EQ(others.AsList().Count(), 1);
  EXPECT_EQ(others[0]["objectId"], playerId);
  // The keys must be absent from another player's profile, not merely empty.
  EXPECT_FALSE(others[0].Contains("Gold") || others[0].Contains("backendUserObjectId"));
  token = "";
  // The query that worked above now fails for want of a token: 401 means that nobody is signed in,
  // 403 that the box is another player's.
  EXPECT_EQ(query(reader).status, 401);
}

}  // namespace

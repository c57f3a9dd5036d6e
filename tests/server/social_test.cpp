/*
 * Plays several accounts against one service to check friends, mail, memos, titles, player search
 * and computer-run house players. The fixture signs up two players and keeps a token for each; As
 * switches the player that later calls speak for, and the helpers act for whoever is current.
 * Limits and prices are set on the master tables in memory, so they have to be set again after a
 * restart. Tests prepare state that calls cannot easily reach through RunAsFunction, then check
 * answers and the booted user.
 */
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_token_shop.h"
#include "data/player/user_mail.h"
#include "data/player/user_title.h"
#include "server/calls/mail_box.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// Extra stays at -1 for plain rewards; the mails with a selection box pass 0 there, the ID of the
// box that the tests set up.
Ref<GeneralReward> Reward(const std::string& type, int value, int extra = -1) {
  const auto reward = New<GeneralReward>();
  reward->RewardType = type;
  reward->RewardValue = value;
  reward->Extra = extra;
  return reward;
}

// The current player is the pair of token and playerId. Calls are sent with the token, while
// Requests and Deliver go by playerId, so the two must change together.
class SocialTest : public ServiceTest {
 protected:
  // Signing up replaces the token, so the first player's is saved before the second signs up, and
  // As(first) puts it back at the end.
  SocialTest() {
    Tune();
    first = playerId;
    firstToken = token;
    second = SignUpPlayer("second");
    secondToken = token;
    As(first);
  }

  // Small numbers that a test can reach in a few calls: two friends fill a list, and one deletion
  // uses up the day.
  void Tune() {
    const Ref<ConstValue> tunables = MasterTable::Const();
    tunables->BaseMaxFriendCount = 2;
    tunables->IncMaxFriendCountLevel = 100;
    tunables->MaxFriendDeleteCount = 1;
    tunables->FriendDisableDays = 7;
    tunables->MaxExtraFriendSlot = 2;
    tunables->ExtraFriendSlotPriceRatio = 2;
    tunables->MaxExtraFriendSlotPrice = 3;
  }
  // Use this in place of Restart where a test relies on these limits.
  void RestartTuned() {
    Restart();
    Tune();
  }

  // Takes the first two players or one made by NewPlayer, whose token is looked up in the map.
  void As(const std::string& who) {
    token = who == first ? firstToken : who == second ? secondToken : tokens[who];
    playerId = who;
  }
  // Leaves the new player's token in use, so call As, or Befriend, before going on as anybody.
  std::string NewPlayer(const std::string& name) {
    const std::string id = SignUpPlayer(name);
    tokens.Set(id, token);
    return id;
  }

  // The friend requests in the logged-in player's mail box, as the game reads them.
  List<Value> Requests() {
    const Value answer =
        Send({.path = "/graphql/", .body = ToJson(Dict{{"query", "{ userMails(to: \"" + playerId + "\") }"}})})
            .envelope;
    return answer["data"]["userMails"]["edges"].AsList();
  }
  List<std::string> Friends() {
    return Call("FetchMyFriends").result["FriendList"].AsList().Select([](const Value& friendInfo) {
      return friendInfo["objectId"].AsText();
    });
  }
  // Ends with the other player logged in, so a test that goes on as the first calls As again. A
  // failed ASSERT leaves this helper but not the test that called it.
  void Befriend(const std::string& one, const std::string& other) {
    As(one);
    ASSERT_EQ(Call("FriendRequest", {{"ObjId", other}}).error, "");
    As(other);
    const List<Value> requests = Requests();
    ASSERT_FALSE(requests.Empty());
    // Earlier requests may still lie in the box; the one just sent is the last.
    ASSERT_EQ(Call("AcceptFriend", {{"MailObjectId", requests.Last()["node"]["objectId"]}}).error, "");
  }
  // Puts the mail straight into the current player's box. The mail has its objectId only after
  // delivery, so the ID is read afterwards.
  std::string Deliver(const Ref<UserMail>& mail) {
    const Answer answer = RunAsFunction([&](CloudCall& call) { MailBox(call.service, playerId).Deliver(*mail); });
    // An ASSERT cannot stand in a function that returns a value, so this check is an EXPECT.
    EXPECT_EQ(answer.error, "");
    return mail->objectId;
  }

  std::string first, second, firstToken, secondToken;
  // Tokens of the players made by NewPlayer, by player ID; the first two have fields of their own.
  Map<std::string, std::string> tokens;
};

}  // namespace

// Both players ask each other here, so that one acceptance has two open requests to settle.
TEST_F(SocialTest, ARequestIsSentOnceAndItsAcceptanceBefriendsBothPlayers) {
  As(first);
  EXPECT_EQ(Call("FriendRequest", {{"ObjId", first}}).error, "CAN_NOT_REQUEST_SELF");
  EXPECT_EQ(Call("FriendRequest", {{"ObjId", "nobody"}}).error, "USER_NOT_FOUND");
  EXPECT_EQ(Call("FriendRequest", {{"ObjId", second}}).error, "");
  EXPECT_EQ(Call("FriendRequest", {{"ObjId", second}}).error, "ALREADY_SENT");

  As(second);
  const List<Value> requests = Requests();
  ASSERT_EQ(requests.Count(), 1);
  EXPECT_EQ(requests[0]["node"]["From"]["objectId"].AsText(), first);
  EXPECT_EQ(requests[0]["node"]["Type"].AsText(), "FriendRequest");
  // The other's request is answered by the acceptance too.
  ASSERT_EQ(Call("FriendRequest", {{"ObjId", first}}).error, "");
  const Value accepted = Call("AcceptFriend", {{"MailObjectId", requests[0]["node"]["objectId"]}}).result;
  EXPECT_EQ(accepted["objectId"].AsText(), first);
  // The answer already counts the new friendship.
  EXPECT_EQ(accepted["FriendCnt"].To<int>(), 1);
  EXPECT_TRUE(Requests().Empty());
  EXPECT_EQ(Friends(), List<std::string>{first});

  As(first);
  EXPECT_TRUE(Requests().Empty()) << "the crossing request went with the acceptance";
  EXPECT_EQ(Friends(), List<std::string>{second});
  EXPECT_EQ(Call("FriendRequest", {{"ObjId", second}}).error, "ALREADY_FRIEND");
  // The count has gone up on the other side too, though that player accepted nothing.
  EXPECT_EQ(Call("GetUserProfileInfo", {{"gameUserObjID", second}}).result["UserInfo"]["FriendCnt"].To<int>(), 1);
}

TEST_F(SocialTest, AFullFriendListRefusesAndTheSendersFullListKeepsTheRequest) {
  const std::string third = NewPlayer("third"), fourth = NewPlayer("fourth");
  // The third and fourth players are only needed to fill the first one's list, and later to send
  // requests of their own.
  Befriend(first, third);
  Befriend(first, fourth);  // the first player's list is full at 2

  // A full list does not stop a player from asking; it matters when the request is accepted.
  As(first);
  ASSERT_EQ(Call("FriendRequest", {{"ObjId", second}}).error, "");
  As(second);
  const Value request = Requests()[0]["node"]["objectId"];
  const Value answer = Call("AcceptFriend", {{"MailObjectId", request}}).result;
  // The reason comes in the result as Msg and not as an error, unlike the case where the accepting
  // player's own list is full.
  EXPECT_EQ(answer["Msg"].AsText(), "FRIEND_LIST_OF_OTHER_FULL");
  EXPECT_EQ(Requests().Count(), 1) << "kept for when the sender has room";
  EXPECT_TRUE(Friends().Empty());

  As(third);
  ASSERT_EQ(Call("FriendRequest", {{"ObjId", second}}).error, "");
  As(fourth);
  ASSERT_EQ(Call("FriendRequest", {{"ObjId", second}}).error, "");
  As(second);
  // The base of 2 friends and -2 extra slots make a limit of 0.
  RunAsFunction([](CloudCall& call) { call.user()->ExtraFriendSlot = -2; });  // room for none
  // The first player's request was kept and still has place 0, so the third player's is at 1.
  const Value fromThird = Requests()[1]["node"]["objectId"];
  EXPECT_EQ(Call("AcceptFriend", {{"MailObjectId", fromThird}}).error, "MAX_FRIEND_CNT_EXCEEDED");
  EXPECT_EQ(Call("AcceptFriend", {{"MailObjectId", "someone else's"}}).error, "MAIL_NOT_FOUND");
}

TEST_F(SocialTest, ADayAllowsOneDeletionOfAnActiveFriendButAnyNumberOfInactiveOnes) {
  const std::string third = NewPlayer("third");
  Befriend(first, second);
  Befriend(first, third);
  As(third);
  Call("FetchUserMail", {{"TimeZoneOffset", 0}});  // seen now; the second player never was
  // Exactly the 7 days of FriendDisableDays, so the limit itself already counts as inactive.
  RunAsFunction([&](CloudCall& call) { call.OtherUser(second)->LastMailFetch = call.now.AddDays(-7); });

  As(first);
  // The day's one deletion is marked as used, so from here only inactive friends can be deleted.
  RunAsFunction([](CloudCall& call) { call.user()->DailyFriendDeleteCount = 1; });
  EXPECT_EQ(Call("DeleteFriend", {{"objectId", third}}).error, "TOAST_CAN_NOT_DELETE_TODAY");
  // Goes through although the day's number is used up, as the second player has been away for long
  // enough.
  EXPECT_EQ(Call("DeleteFriend", {{"objectId", second}}).error, "");
  EXPECT_EQ(Friends(), List<std::string>{third});
  EXPECT_EQ(Call("DeleteFriend", {{"objectId", second}}).error, "NOT_FRIEND");
  As(second);
  EXPECT_TRUE(Friends().Empty()) << "a friendship ends for both";
}

// A memo and a status message are kept exactly as typed, however long, whatever letters they hold; only a friend
// takes a memo, and an empty memo is none.
TEST_F(SocialTest, MemosAndStatusMessagesAreKeptAsTyped) {
  Befriend(first, second);
  As(first);
  // Spaces at both ends, a colour code and a line break would each show up as a difference if the
  // text were trimmed or filtered.
  const std::string memo = " [ff0000]from the market, " + std::string(60, 'a') + "\nand the mines ";
  ASSERT_EQ(Call("AddFriendMemo", {{"memoText", memo}, {"friObjId", second}}).error, "");
  EXPECT_EQ(BootedUser()->Memo[second].AsText(), memo);
  ASSERT_EQ(Call("AddFriendMemo", {{"memoText", ""}, {"friObjId", second}}).error, "");
  // The entry itself is gone, rather than kept with an empty text.
  EXPECT_FALSE(BootedUser()->Memo.Contains(second));
  EXPECT_EQ(Call("AddFriendMemo", {{"memoText", "hi"}, {"friObjId", "nobody"}}).error, "NOT_FRIEND");

  const std::string status = " Off to the mines " + std::string(61, 'b');
  ASSERT_EQ(Call("SetStatusMsg", {{"msgText", status}}).error, "");
  As(second);
  EXPECT_EQ(Call("GetUserProfileInfo", {{"gameUserObjID", first}}).result["UserInfo"]["StatusMsg"].AsText(), status);
}

TEST_F(SocialTest, FriendSlotsCostWhatThePlayerWasShownAndARepeatedPurchasePaysOnce) {
  // One more than the fixture allows, so that a third slot can be bought at the capped price.
  MasterTable::Const()->MaxExtraFriendSlot = 3;
  RunAsFunction([](CloudCall& call) { AddCurrency(*call.user(), "Cash", 10); });
  // The call carries the number of slots and the price that the player's screen showed, and both
  // have to match what the server has. The press name tells a repeat from a new purchase.
  const auto buy = [&](const char* press, int known, int price) {
    return Press(press, "AddFriendSlot", {{"FriendSlotCount", known}, {"Price", price}}).error;
  };
  // Slots cost 2, then 3 and 3 again, as no slot costs more than 3. Each purchase is sent twice, as after a lost
  // answer; a press from a screen behind the slots is refused.
  const std::tuple<const char*, int, int, std::string> calls[] = {
      {"a", 0, 1, "PRICE_CHANGED"},
      {"b", 0, 2, ""},
      {"b", 0, 2, ""},
      {"c", 1, 3, ""},
      {"c", 1, 3, ""},
      {"d", 0, 2, "PRICE_CHANGED"},
      {"e", 2, 3, ""},
      {"e", 2, 3, ""},
      {"f", 3, 3, "MAX_FRIEND_SLOT"},
  };
  // The calls depend on each other and run in table order. For example, press d claims no slots at
  // price 2 when two are already bought, so it is refused although that price was once right.
  for (const auto& [press, known, price, error] : calls) {
    EXPECT_EQ(buy(press, known, price), error) << known << " at " << price;
  }
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->ExtraFriendSlot, 3);
  // The starting 3 and the added 10, less one payment for each of the presses b, c and e, which
  // leaves 5.
  EXPECT_EQ(user->Cash, 3 + 10 - 2 - 3 - 3);
  // At the limit the answer is the same for a call that names no slot count.
  EXPECT_EQ(Call("AddFriendSlot", {{"Price", 3}}).error, "MAX_FRIEND_SLOT");
}

// A resting helper is taken again for 1 cash, or for an advert, which the game can only claim to have shown: the server
// counts those by its day, a repeat after a lost answer once, and refuses them past the day's allowance.
TEST_F(SocialTest, AHelperIsTakenAgainForCashOrForSoManyAdvertsAServerDay) {
  // Counted in hours: a helper borrowed 61 hours ago is free again, and one borrowed an hour ago
  // still rests.
  MasterTable::Const()->FriendUseCooltime = 60;
  MasterTable::Const()->FriendReuseAdCount = 2;
  RunAsFunction([](CloudCall& call) { AddCurrency(*call.user(), "Cash", 10); });
  // Records a loan in the past, as a pair of the helper's ID and the time.
  const auto rest = [&](const std::string& helper, double hoursAgo) {
    RunAsFunction([&](CloudCall& call) {
      call.user()->LastFriendUsedTime.Add(List<Value>{helper, Value(call.now.AddHours(-hoursAgo))});
    });
  };
  // This function reports its outcome in the result's ErrNo, where "0" means that the helper was
  // taken.
  const auto reuse = [&](const std::string& press, const std::string& helper, bool ad) {
    return Press(press, "ReuseFriend", {{"FriendInfoID", helper}, {"IsAd", ad}}, CallRoad::Blocking)
        .result["ErrNo"]
        .AsText();
  };
  // Read after the 10 cash were added, so the later checks show just what the helpers cost.
  const int cash = BootedUser()->Cash;
  rest("rested", 61);
  EXPECT_EQ(reuse("a", "rested", false), "FRIEND_NOT_IN_COOLTIME") << "its rest is over";
  EXPECT_EQ(reuse("b", "stranger", true), "FRIEND_NOT_IN_COOLTIME") << "never borrowed";
  // Four resting helpers: two for the day's adverts, one for the refusal and then cash, and one
  // for the next day.
  for (const char* helper : {"one", "two", "three", "four"}) rest(helper, 1);
  EXPECT_EQ(reuse("c", "one", true), "0");
  EXPECT_EQ(reuse("c", "one", true), "0") << "its answer was lost";
  EXPECT_EQ(reuse("d", "two", true), "0") << "the repeat counted once";
  // Helpers one and two used up the allowance of 2, and the refusal leaves the third resting for
  // the cash purchase below.
  EXPECT_EQ(reuse("e", "three", true), "NO_MORE_ADS");
  EXPECT_EQ(BootedUser()->Cash, cash) << "adverts cost nothing";
  EXPECT_EQ(reuse("f", "three", false), "0") << "cash still serves";
  EXPECT_EQ(reuse("f", "three", false), "0");
  EXPECT_EQ(BootedUser()->Cash, cash - 1) << "paid once";
  // A day later the fourth helper has rested for 25 of its 60 hours, so it still needs an advert.
  now = now.AddDays(1);
  EXPECT_EQ(reuse("g", "four", true), "0") << "a new server day";
  const List<List<Value>> resting = BootedUser()->LastFriendUsedTime;
  // Taking a helper again removes its record; the one whose rest was over was refused and keeps
  // its own.
  ASSERT_EQ(resting.Count(), 1);
  EXPECT_EQ(resting[0][0], "rested");
}

TEST_F(SocialTest, TheSearchFindsPartsOfNamesInAnyCaseAndTakesWildcardsLiterally) {
  As(first);
  Call("SetNickname", {{"Nickname", "Ember_Fox"}});
  As(second);
  Call("SetNickname", {{"Nickname", "Emberly"}});
  const auto found = [&](const std::string& wanted) {
    return Call("SearchUser", {{"Nickname", wanted}}).result["FriendInfos"].AsList().Count();
  };
  EXPECT_EQ(found("ember"), 2);
  // Lies in the middle of "Ember_Fox" and is written in another case.
  EXPECT_EQ(found("R_F"), 1);
  // As an SQL wildcard this would match both players; taken as a letter it is in neither name.
  EXPECT_EQ(found("%"), 0);
  // A search for nothing but a space is refused with a text key that asks for input.
  EXPECT_EQ(Call("SearchUser", {{"Nickname", " "}}).error, "LABEL_SEARCH_INPUT_DESC");
  std::string letters;  // as many as the search field takes, of four bytes each
  for (int i = 0; i < 20; ++i) letters += "\U0001F525";
  // The 20 characters make 80 bytes, so a limit counted in bytes could refuse what the field lets
  // a player type.
  EXPECT_EQ(Call("SearchUser", {{"Nickname", letters}}).error, "") << "a long search is answered, not refused";
  EXPECT_FALSE(Call("FetchGuildInfo", {{"gameUserObjID", first}}).result.Contains("GuildInfo"));
}

TEST_F(SocialTest, AMailPaysOnceAndASelectionBoxPaysWhatWasChosen) {
  const auto selectBox = New<MasterRewardSelectBox>();
  selectBox->ID = 0;
  selectBox->Enabled = true;
  // Two picks out of two rewards. SelectList holds places in the list of rewards, so 0 is the gold
  // and 1 the cash.
  selectBox->RewardSelectCount = 2;
  selectBox->Rewards = {Reward("Gold", 5), Reward("Cash", 7)};
  MasterTable::Instance().MasterRewardSelectBox = {selectBox};

  const auto plain = New<UserMail>();
  plain->Rewards = {Reward("Gold", 100)};
  const std::string plainId = Deliver(plain);
  const auto boxMail = New<UserMail>();
  boxMail->Type = "RewardSelectBox";
  boxMail->Rewards = {Reward("RewardSelectBox", 1, 0)};
  const std::string boxId = Deliver(boxMail);

  // A reward mail has to be claimed before it can be deleted, or its reward would be lost.
  EXPECT_EQ(Call("DeleteUserMail", {{"objID", plainId}}).error, "MAIL_NOT_CLAIMED");
  // A box needs a choice, so its mail is claimed through ClaimRewardSelectBox alone.
  EXPECT_EQ(Call("ClaimMailReward", {{"objID", boxId}}).error, "NOT_A_REWARD_MAIL");
  EXPECT_EQ(Call("ClaimMailReward", {{"objID", plainId}}).result["Rewards"][0]["Gold"].To<int>(), 100);
  EXPECT_EQ(Call("ClaimMailReward", {{"objID", plainId}}).error, "AlreadyClaimed");

  const auto choose = [&](List<int> places) {
    return Call("ClaimRewardSelectBox", {{"BoxID", 0}, {"MailID", boxId}, {"SelectList", places}});
  };
  // A refused choice leaves the box unclaimed, so the valid one below still works.
  EXPECT_NE(choose({1}).error, "") << "one short";
  EXPECT_NE(choose({1, 2}).error, "") << "no third reward";
  // The same place may be chosen twice, which pays the 7 cash two times.
  EXPECT_EQ(choose({1, 1}).result["Rewards"].AsList().Count(), 2);
  // This choice would be valid, but the box has been paid out.
  EXPECT_EQ(choose({0, 0}).error, "AlreadyClaimed");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 1000 + 100);
  EXPECT_EQ(user->Cash, 3 + 14);
  const List<Value> mails = Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList();
  // Claimed mails stay in the box until the player deletes them.
  ASSERT_EQ(mails.Count(), 2);
  EXPECT_TRUE(mails.All([](const Value& mail) { return mail["Claimed"].To<bool>(); }));

  EXPECT_EQ(Call("DeleteUserMail", {{"objID", plainId}}).error, "");
  EXPECT_EQ(Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList().Count(), 1);
}

// A choice of pieces of equipment that the store cannot hold is refused as a plain mail's would be, and the box waits.
TEST_F(SocialTest, ASelectionBoxIsClaimedOnlyWhenTheChosenEquipmentFits) {
  const auto selectBox = New<MasterRewardSelectBox>();
  selectBox->ID = 0;
  selectBox->Enabled = true;
  selectBox->RewardSelectCount = 2;
  selectBox->Rewards = {Reward("Equipment", 0), Reward("Gold", 5)};
  MasterTable::Instance().MasterRewardSelectBox = {selectBox};
  // Leaves room for exactly one more piece, so that one chosen piece fits and two do not.
  MasterTable::Const()->EquipmentMaxCount = BootedUser()->allEquipItems.Count() + 1;
  const auto boxMail = New<UserMail>();
  boxMail->Type = "RewardSelectBox";
  boxMail->Rewards = {Reward("RewardSelectBox", 1, 0)};
  const std::string boxId = Deliver(boxMail);
  const auto choose = [&](List<int> places) {
    return Call("ClaimRewardSelectBox", {{"BoxID", 0}, {"MailID", boxId}, {"SelectList", places}}).error;
  };
  // Both counts are taken before the refused claim, to show that it changed neither the store nor
  // the mail box.
  const int pieces = BootedUser()->allEquipItems.Count();
  const int mails = Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList().Count();
  EXPECT_EQ(choose({0, 0}), "MAX_EQUIP_COUNT");
  EXPECT_EQ(BootedUser()->allEquipItems.Count(), pieces);
  EXPECT_EQ(Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList().Count(), mails)
      << "no piece was sent on to wait in the mail box";
  // One piece and the gold fit, and the box is still there to be claimed after the refusal.
  EXPECT_EQ(choose({0, 1}), "");
  EXPECT_EQ(BootedUser()->allEquipItems.Count(), pieces + 1);
}

TEST_F(SocialTest, OnlyARequestIsDeletedWithTheRequests) {
  As(second);
  ASSERT_EQ(Call("FriendRequest", {{"ObjId", first}}).error, "");
  As(first);
  const auto reward = New<UserMail>();
  reward->Rewards = {Reward("Gold", 1)};
  const std::string rewardId = Deliver(reward);
  const Value request = Requests()[0]["node"]["objectId"];
  // Both IDs are sent and the call succeeds, but the reward mail is passed over, so its unclaimed
  // gold is kept.
  ASSERT_EQ(Call("DeleteUserFriendRequestMails", {{"objIDs", List<Value>{request, rewardId}}}).error, "");
  EXPECT_TRUE(Requests().Empty());
  EXPECT_EQ(Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList().Count(), 1);
}

TEST_F(SocialTest, OnlyAHeldTitleIsShownAndATimedOneUntilItRunsOut) {
  // A duration of 0 makes a title that does not run out.
  const auto title = [](int id, int duration) {
    const auto row = New<MasterUserTitle>();
    row->ID = id;
    row->Enabled = true;
    row->Duration = duration;
    return row;
  };
  // Rows stand in the order of their IDs, 0 to 2.
  MasterTable::Instance().MasterUserTitle = {title(0, 0), title(1, 0), title(2, 24)};
  EXPECT_EQ(Call("SetCurrentUserTitle", {{"ID", 1}}).error, "TITLE_NOT_GAINED");
  RunAsFunction([](CloudCall& call) {
    AddToBitSet(call.user()->GainedTitleHistory, 1);
    // Title 2 is in the history as gained, but its timed entry ended a day ago, so it is refused
    // as timed out and not as never gained.
    AddToBitSet(call.user()->GainedTitleHistory, 2);
    const auto ended = New<TemporaryUserTitle>();
    ended->MasterTitleID = 2;
    ended->EndDate = ServerDateTime::FromServerTime(call.now.AddDays(-1));
    call.user()->TemporaryTitleList = {ended};
  });
  EXPECT_EQ(Call("SetCurrentUserTitle", {{"ID", 2}}).error, "TITLE_TIMED_OUT");
  ASSERT_EQ(Call("SetCurrentUserTitle", {{"ID", 1}}).error, "");
  // Kept from before the title is put away, to stand for the copy that a running game holds.
  const Ref<UserInfo> game = BootedUser();
  EXPECT_EQ(game->CurrentTitle->MasterTitleID, 1);
  const Answer unset = Call("UnsetCurrentUserTitle");
  ASSERT_EQ(unset.error, "");
  EXPECT_EQ(BootedUser()->CurrentTitle, nullptr);
  // The game's own copy hears of the title put away from the answer alone.
  game->ApplyUserDiff(unset.result.AsMap());
  EXPECT_EQ(game->CurrentTitle, nullptr);
}

TEST_F(SocialTest, HousePlayersAskWhoeverPlaysOnceAndAcceptWhoeverAsksThem) {
  // Two house players, of whom only Bramble sends requests himself.
  content.Write("server/house_players.json",
                R"({'Players': [{'Name': 'Bramble', 'StatusMsg': 'Hello', 'Befriends': true},
      {'Name': 'Tamsin', 'Befriends': false}]})");
  RestartTuned();
  // Fetching the mail is what sets the house players to work, both to send their own requests and
  // to answer the player's, so each step below is followed by a fetch.
  const auto seeMail = [&] { ASSERT_EQ(Call("FetchUserMail", {{"TimeZoneOffset", 0}}).error, ""); };
  seeMail();
  List<Value> requests = Requests();
  ASSERT_EQ(requests.Count(), 1);
  // The name is followed by "#" and more, so the check stops after the first eight characters.
  EXPECT_EQ(requests[0]["node"]["From"]["Nickname"].AsText().substr(0, 8), "Bramble#");
  EXPECT_EQ(requests[0]["node"]["From"]["StatusMsg"].AsText(), "Hello");

  // Tamsin sends no request, so the search is how the player finds her.
  const List<Value> found = Call("SearchUser", {{"Nickname", "tamsin"}}).result["FriendInfos"].AsList();
  ASSERT_EQ(found.Count(), 1);
  const std::string tamsin = found[0]["objectId"].AsText();
  ASSERT_EQ(Call("FriendRequest", {{"ObjId", tamsin}}).error, "");
  // Deleting the mail refuses Bramble's request; unlike a reward mail, it needs no claim first.
  ASSERT_EQ(Call("DeleteUserMail", {{"objID", requests[0]["node"]["objectId"]}}).error, "");
  seeMail();
  EXPECT_EQ(Friends(), List<std::string>{tamsin}) << "the request was answered";
  seeMail();
  EXPECT_TRUE(Requests().Empty()) << "a refused request is not sent again";
  // Shows that the refusal is remembered in the store and not merely by the running service.
  RestartTuned();
  seeMail();
  EXPECT_TRUE(Requests().Empty()) << "nor after a restart";
}

#include "core/record_copy.h"
#include "data/master/enchant_event.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "server/service_fixture.h"

TEST_F(ServiceTest, AnOperatorsNoticeNeedsNoRestart) {
  EXPECT_TRUE(Call("FetchAdminDataV2").result["NoticeInGame"].AsList().Empty());
  File::WriteAtomic(data.Path() + "/admin_data.json", R"({"NoticeInGame": [{"objectId": "hello"}]})");
  const Value reply = Call("FetchAdminDataV2").result;
  EXPECT_EQ(reply["NoticeInGame"][0]["objectId"].AsText(), "hello");
  EXPECT_TRUE(reply["AdminEvent"].AsList().Empty());
}

TEST_F(ServiceTest, TheFriendListLeavesOutPlayersWhoAreGone) {
  const std::string first = playerId;
  SignUpPlayer("second");
  RunAsFunction([&](CloudCall& call) { call.notes().Set("Friends", List<std::string>{"gone", first}); });
  const Value friends = Call("FetchMyFriends").result["FriendList"];
  ASSERT_EQ(friends.AsList().Count(), 1);
  EXPECT_EQ(friends[0]["objectId"].AsText(), first);
}

namespace {

// A combo event of the master data in event set `eventSet`. The operators' switch of that set gives its combo set.
void AddComboEvent(int eventSet, Dict param = {}) {
  const Ref<EnchantEvent> event = New<EnchantEvent>();
  event->Action = "EventComboSet";
  event->SetID = eventSet;
  event->Param = std::move(param);
  event->DayOfWeek = -1;
  MasterTable::Instance().EnchantEvent.Add(event);
}

// The switch as the game reads it too: the event set, the combo set as the events' Param2, and the window.
Value Switch(int eventSet, int comboSet, bool activated = true) {
  return Dict{{"Activated", activated},
              {"SetID", eventSet},
              {"Param", comboSet},
              {"StartDate", "2030-05-01T00:00:00Z"},
              {"EndDate", "2030-06-01T00:00:00Z"}};
}

}  // namespace

TEST_F(ServiceTest, ComboSetsOpenWhileTheirEventIsSwitchedOnAndAFollowerWaitsForItsForerunner) {
  AddComboEvent(40);
  AddComboEvent(41, Dict{{"RequireEndedEventSet", 7}, {"StartDelay", "2"}});
  const auto sets = [&] { return BootedUser()->ActivatedEventSetID; };
  const auto switches = [&](List<Value> given) {
    File::WriteAtomic(data.Path() + "/admin_data.json", ToJson(Dict{{"AdminEvent", std::move(given)}}));
  };
  switches({Switch(40, 7, false)});
  Call("FetchEventCombo");
  EXPECT_TRUE(sets().Empty()) << "the switch is off";

  switches({Switch(40, 7), Switch(41, 8)});
  Call("FetchEventCombo");
  ASSERT_EQ(sets().Count(), 1);
  EXPECT_EQ(sets()[0]->SetID, 7);
  EXPECT_EQ(sets()[0]->EndDate.ToServerTime(), DateTime(2030, 6, 1));
  Call("FetchEventCombo");
  EXPECT_EQ(sets().Count(), 1) << "a running set is not opened twice";

  // Set 7 ended three days ago: set 8 may follow after its two days' delay, and set 7 opens again.
  RunAsFunction(
      [&](CloudCall& call) { call.user()->ActivatedEventSetID[0]->EndDate = ServerDateTime(now.AddDays(-3)); });
  Call("FetchEventCombo");
  EXPECT_EQ(sets().Select([](const auto& set) { return set->SetID; }), (List<int>{7, 8}));
}

TEST_F(ServiceTest, PvPCallsOfTheHub) {
  EXPECT_FALSE(Call("FetchPvPArenaInfo").result.AsMap().Contains("Data")) << "no run built yet";
  RunAsFunction([](CloudCall& call) { call.user()->PvPArenaDeckInfo = New<PvPArenaDeckInfo>(); });
  EXPECT_TRUE(Call("FetchPvPArenaInfo").result.AsMap().Contains("Data"));

  Call("IgnorePvPMatching");
  Call("IgnorePvPMatching");
  EXPECT_EQ(BootedUser()->PvPMatchIgnoreCnt, 2);
  EXPECT_EQ(BootedUser()->LastPvPMatchIgnoreDate, now);
}

// Their callers read no "ErrNo", so a refusal must fail the call.
TEST_F(ServiceTest, CallsForWhatTheServerLacksFail) {
  const Answer post = Call("GetStaminaPostProgress", {{"StaminaPostId", ""}});
  EXPECT_EQ(post.result["Max"], 0);
  EXPECT_EQ(post.result["Cur"], 0);
  EXPECT_EQ(Call("GetStaminaPostProgress", {{"StaminaPostId", "someone else's"}}).error, "INVALID_STAMINA_POST");
  EXPECT_EQ(Call("GetPvPBattleAddress").error, "ROOMS_NOT_RUNNING");  // this server was started without its rooms
}

TEST_F(ServiceTest, TheMerchantsVisitIsTheStoredOne) {
  RunAsFunction([&](CloudCall& call) {
    call.user()->PackManShop->AppearCount = 3;
    call.user()->PackManShop->EndDate = ServerDateTime(now.AddHours(2));
  });
  const Value visit = Call("FetchPackManShop").result;
  EXPECT_EQ(visit["AppearCount"], 3);
  EXPECT_TRUE(visit["SellList"].AsList().Empty());
  const Ref<PackManShopInfo> copied = New<PackManShopInfo>();
  Util::CopySameNameValues(visit.AsMap(), copied);
  EXPECT_EQ(copied->EndDate.ToServerTime(), now.AddHours(2));
}

// The operators switch a feature off in the games without a restart, and every answer on the road whose replies the
// game reads for it carries the switch, so that a game learns of it, and of its end, at its next such call.
TEST_F(ServiceTest, EveryAnswerTellsTheGameWhichFeaturesAreSwitchedOff) {
  const auto blocked = [&](const std::string& function) {
    return Call(function, {}, CallRoad::Blocking).result.Get("BlockContents").To<List<std::string>>();
  };
  EXPECT_EQ(blocked("FetchAdminDataV2"), List<std::string>()) << "nothing is switched off as the game is shipped";

  File::WriteAtomic(data.Path() + "/admin_data.json", R"({"BlockContents": ["Rune", "AllContents"]})");
  EXPECT_EQ(blocked("FetchMyFriends"), (List<std::string>{"Rune", "AllContents"}));
  EXPECT_FALSE(Call("FetchMyFriends").result.Contains("BlockContents")) << "the player's queue does not read it";
  File::WriteAtomic(data.Path() + "/admin_data.json", R"({"BlockContents": []})");
  EXPECT_EQ(blocked("FetchAdminDataV2"), List<std::string>());

  // A slip in the file leaves the games as they were, and the calls answered.
  const Log::Capture log;
  File::WriteAtomic(data.Path() + "/admin_data.json", R"({"BlockContents": "Rune"})");
  const Answer answer = Call("FetchMyFriends", {}, CallRoad::Blocking);
  EXPECT_TRUE(answer.result.Contains("FriendList"));
  EXPECT_FALSE(answer.result.Contains("BlockContents"));
  EXPECT_EQ(log.entries.Count(), 1);
}

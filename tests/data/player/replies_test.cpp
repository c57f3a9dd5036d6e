/*
 * Checks how the player's data follows the server's replies and what the device keeps between
 * them. A boot reply fills a whole player, later replies change parts of the existing one, and
 * progress counted on the device is laid over what they bring until a report has carried it to the
 * server. The fixture's device records cloud calls without answering them, so a test decides with
 * finish when and how a call ends. What must outlive a restart is read back from the device's
 * preferences.
 */
#include "data/player/quest_records.h"
#include "player_fixture.h"

namespace {

using RepliesTest = PlayerTest;

TEST_F(RepliesTest, BootFillsAPlayerWithoutADeviceAndNeedsAllItsKeys) {
  PlayerHost::Install(nullptr);
  // The cards come in the order 2, 1 and end up sorted by ID, the setting that names only its
  // cards gets three guild skills, and the friend entry without a time, odd, is dropped.
  Dict boot = Json(
                  "{'GameUser': {'Gold': 5, 'BattleSetting': [{'CardList': [2]}], 'ModClearRecord': {'Arena': [3]},"
                  "  'LastFriendUsedTime': [['ann', '2024-03-01T00:00:00Z'], ['odd']]},"
                  " 'MyCards': [{'ID': 2}, {'ID': 1}], 'MyRunes': [], 'MyEquipments': [], 'MyTitles': [],"
                  " 'MyInventory': [{'ItemType': 'Cash', 'Amount': 9}], 'GuildInfo': null}")
                  .AsMap();
  const auto booted = New<UserInfo>();
  booted->Apply(boot);
  EXPECT_EQ(booted->allCards.Select(&CardInfo::ID), (List<int>{1, 2}));
  EXPECT_EQ(booted->BattleSetting[0]->GuildSkills.Count(), 3);
  EXPECT_EQ(booted->dicLastFriendUsedTime, (Map<std::string, DateTime>{{"ann", DateTime(2024, 3, 1)}}));
  EXPECT_EQ(booted->GetModClearRecord("Arena", 0), 3);
  EXPECT_EQ(booted->GetModStarRecord("Arena", 0), -1);
  EXPECT_EQ(booted->GetCurrency("Gold"), 5);
  EXPECT_EQ(booted->GetCurrency("Cash"), 9);
  booted->AddNewTitle(1);

  boot.Remove("MyTitles");
  EXPECT_THROW(New<UserInfo>()->Apply(boot), KeyError);
}

TEST_F(RepliesTest, OnlyNewThingsGetBadgesAndTheyOutliveARestart) {
  const int master = AddMasterCard()->ID;
  // The dungeon asks for the new master card, so gaining card 50 below also opens it and earns it
  // a badge of its own.
  AddRow(Tables().MasterStoryDungeon, Format("'ReqCardIDs': [{0}]", master));
  const Ref<CardInfo> owned = user->GetCardInfo(1);
  // Card 1 is owned already: the same object takes the new skin and gets no badge. Card 50 is new.
  Reply(Format("{{'AddedCards': [{{'ID': 1, 'SkinID': 2}}, {{'ID': 50, 'Level': 1, 'MasterCardID': {0}}}]}}", master));
  // The update of r is written ahead of its addition, yet r ends with a count of 2. An update for
  // gone, a rune the player lacks, must not upset the reply. The title with an EndDate goes to the
  // temporary ones.
  Reply(
      "{'AddedTitles': [{'MasterTitleID': 4}, {'MasterTitleID': 4, 'EndDate': '2030-01-01T00:00:00Z'}],"
      " 'UpdatedRunes': [{'objectId': 'r', 'Count': 2}, {'objectId': 'gone'}], 'AddedRunes': [{'objectId': 'r'}],"
      " 'AddedEquipments': [{'objectId': 'e'}], 'UpdatedEquipments': [{'objectId': 'e', 'MasterID': 1}],"
      " 'AddedCardBack': [7]}");
  EXPECT_EQ(owned->SkinID, 2);
  EXPECT_EQ(user->GetCardInfo(50)->attack(), 100);
  EXPECT_EQ(user->GetRuneInfo("r")->Count, 2);
  EXPECT_EQ(user->TemporaryTitleList[0]->EndDate.ToServerTime(), DateTime(2030, 1, 1));

  user->LoadNotiData();
  EXPECT_EQ(user->NotiData->NewCards.Select(&CardInfo::ID), List<int>{50});
  EXPECT_EQ(user->NotiData->NewOpenedStoryDungeon, List<int>{0});
  EXPECT_EQ(user->NotiData->NewEquips.Select(&EquipmentInfo::MasterID), List<int>{1});
  EXPECT_EQ(user->NotiData->NewTempUserTitles.Count(), 1);

  user->DeleteRune({"r"});
  // A badge must not outlast its thing: this drops the one for the rune just deleted.
  user->ClearOldNotiData();
  EXPECT_TRUE(user->NotiData->NewRunes.Empty());
  EXPECT_TRUE(user->NotiData->NewCardBack.Empty());
}

TEST_F(RepliesTest, ThePlayersGuildEntryFollowsTheirOwnRecord) {
  Fill(user, "'GuildInfo': {'Members': [{'Owner': {'objectId': 'me'}}]}");
  Reply("{'GameUser': {'Level': 8}, 'GuildUser': {'Role': 'Master'}, 'Guild': {'Money': 3}}");
  EXPECT_EQ(user->GuildInfo->GetGuildMaster()->Owner->Level, 8);
  EXPECT_EQ(user->GuildInfo->Money, 3);
  EXPECT_TRUE(user->CheckGuildRole({"Master"}));
  // A member marked as temporary does not count as having a guild, though GuildInfo is still
  // there.
  user->GuildInfo->Members[0]->TempUser = true;
  EXPECT_FALSE(user->HasGuild());
}

TEST_F(RepliesTest, UnreportedProgressWinsAndDamagedPreferencesCountAsEmpty) {
  // Two of the texts do not parse at all. The other two hold damaged entries, a null, a key of -1
  // and an entry without a value, and the good entries beside them must survive.
  device.preferences = {
      {"LOCAL_QUEST_PROGRESSme", JsonText("[{'Key': 3, 'Value': 5}, null]")},
      {"LOCAL_ACHIEVEMENT_PROGRESSme", JsonText("[{'Key': -1, 'Value': 1}, {'Key': 0, 'Value': 2}, {'Key': 1}]")},
      {"LOCAL_SEASONPASS_QUEST_PROGRESSme", "[{"},
      {"NotiDatame", "oops"}};
  Log::Capture quiet;
  user->InitLocalData();
  user->LoadNotiData();
  // The device's 5 replaces the server's 7 for quest 3. Key 0 changes the first achievement from 9
  // to 2, while keys -1 and 1 fall outside that one-entry list.
  Reply("{'GameUser': {'CurQuests': [{'MasterQuestID': 3, 'Count': 7}], 'AchievementProgress': [9]}}");
  EXPECT_EQ(user->CurQuests[0]->Count, 5);
  EXPECT_EQ(user->AchievementProgress, List<int64_t>{2});
  EXPECT_FALSE(NotiData::IsUserTitleNoti(user));
}

// The pass's errands count on the device too: a reply that brings the server's count from before the last report keeps
// what the device counted, and a count of the server's that is further on stands.
TEST_F(RepliesTest, APassErrandsUnreportedCountOutlivesAnOlderReplyAndTheServersFurtherCountStands) {
  device.preferences = {
      {"LOCAL_SEASONPASS_QUEST_PROGRESSme", JsonText("[{'Key': 2, 'Value': 5}, {'Key': 4, 'Value': 1}]")}};
  user->InitLocalData();
  // Errand 2 stands at 5 on the device against 0 here, errand 4 at 1 against 3, so the larger
  // count wins in both directions.
  Reply(
      "{'GameUser': {'CurSeasonPassQuests': [{'MasterSeasonPassQuestID': 2, 'Count': 0}, "
      "{'MasterSeasonPassQuestID': 4, 'Count': 3}]}}");
  ASSERT_EQ(user->CurSeasonPassQuests.Count(), 2);
  EXPECT_EQ(user->CurSeasonPassQuests[0]->Count, 5) << "the monsters felled since the report";
  EXPECT_EQ(user->CurSeasonPassQuests[1]->Count, 3);
}

TEST_F(RepliesTest, AReportClearsOnlyWhatItCarried) {
  user->ReportLocalDataToServer();
  EXPECT_TRUE(device.calls.Empty());
  List<Ref<LocalData>>& quests = user->localInfo->QuestProgress;
  quests = {New<LocalData>(1, 1), New<LocalData>(2, 1)};

  Log::Capture log;
  user->ReportLocalDataToServer();
  // A failed report clears nothing, so the next one sends again; the one after that finds a call
  // still open and sends none, which leaves two calls.
  device.calls[0].finish({.failed = true});
  user->ReportLocalDataToServer();
  user->ReportLocalDataToServer();
  ASSERT_EQ(device.calls.Count(), 2);
  // Changed after the call was sent. On success quest 1 goes, quest 2 stays with its whole count
  // of 2, and quest 3, which the report did not carry, stays as well.
  quests[1]->Value = 2;
  quests.Add(New<LocalData>(3, 1));
  device.calls[1].finish({});
  EXPECT_EQ(device.preferences["LOCAL_QUEST_PROGRESSme"], JsonText("[{'Key':2,'Value':2},{'Key':3,'Value':1}]"));
}

TEST_F(RepliesTest, PushSettingsAreSentWhenTheyDifferAndOnlyByTheLocalPlayer) {
  device.preferences.Set("PUSH_MESSAGE_GUILD", "0");
  user->ReportPushSettings();
  // Plays the server that has stored what was sent: with equal settings the second report makes no
  // call.
  user->PushSettings = device.calls[0].parameters["PushSettings"].AsMap();
  EXPECT_EQ(user->PushSettings.Count(), 7);
  EXPECT_EQ(user->PushSettings["Guild"], "0");
  user->ReportPushSettings();

  Log::Capture log;
  device.login = "other";
  user->CallCloudFunction("Anything");
  EXPECT_EQ(device.calls.Count(), 1);
  EXPECT_EQ(log.entries[0].message, "No authorized user");
}

TEST_F(RepliesTest, MailsComeFromTheCloudAndThenFromOtherPlayers) {
  Tune("'FetchMyMailGraphQL': 'to GAMEUSER_OBJECT_ID'");
  // The title QUERY comes back as the query that was sent, which shows the player's id filled into
  // it. The mail without a From is dropped, and the cloud's mail without a title reads Untitle.
  device.graphAnswer = JsonText(
      "{'data': {'userMails': {'edges': [{'node': {'Title': 'QUERY', 'From': {}}}, {'node': {'Title': 'nobody'}}]}}}");
  List<std::string> titles;
  user->FetchMails([&](const List<Ref<UserMail>>& mails) { titles = mails.Select(&UserMail::GetTitle); });
  device.calls[0].finish({.reply = Json("{'Mails': [{'createdAt': '2024-03-01T00:00:00Z'}]}").AsMap()});
  EXPECT_EQ(titles, (List<std::string>{"Untitle", "to me"}));
  EXPECT_TRUE(NotiData::IsMailNoti(user));
}

TEST_F(RepliesTest, PlayersMailsAreAppendedAsTheyComeAndOnlyAnAnswerCallsBack) {
  Tune("'FetchMyMailGraphQL': 'mails'");
  // Runs one fetch and returns the ids the callback got, or nullopt if it was not called. The
  // callback writes to a local by reference, so it must not run after this returns.
  const auto fetch = [&](const std::string& graphAnswer, bool cloudFails) {
    device.graphAnswer = graphAnswer.empty() ? "" : JsonText(graphAnswer);
    std::optional<List<std::string>> ids;
    user->FetchMails([&](const List<Ref<UserMail>>& mails) { ids = mails.Select(&UserMail::objectId); });
    device.calls.Last().finish(cloudFails ? CloudResult{.failed = true, .error = "LOST"}
                                          : CloudResult{.reply = Json("{'Mails': [{'objectId': 'game'}]}").AsMap()});
    return ids;
  };
  const std::string request = "{'node': {'objectId': 'ask', 'From': {'objectId': 'friend'}}}";
  const std::string other = "{'node': {'objectId': 'ask2', 'From': {'objectId': 'friend2'}}}";
  const std::string both = "{'data': {'userMails': {'edges': [" + request + ", " + other + "]}}}";
  using Ids = std::optional<List<std::string>>;
  EXPECT_EQ(fetch(both, false), (Ids{{"game", "ask", "ask2"}}));
  // The failed cloud call leaves the three old mails in place and the two from players are added
  // again: 3 + 2 = 5.
  EXPECT_EQ(fetch(both, true), (Ids{{"game", "ask", "ask2", "ask", "ask2"}})) << "the old list keeps the last answer";
  EXPECT_EQ(fetch("", false), std::nullopt) << "a failed query never calls back";
  EXPECT_EQ(user->mails.Select(&UserMail::objectId), (List<std::string>{"game"})) << "but the cloud's list is taken";
  EXPECT_EQ(fetch("{'data': {'userMails': {}}}", false), std::nullopt);
  const std::string one = "{'data': {'userMails': {'edges': [" + other + "]}}}";
  EXPECT_EQ(fetch(one, false), (Ids{{"game", "ask2"}}));
}

}  // namespace

// The guild battle's room as the referee: what it refuses, what securing a tile takes, how actions are counted, and
// how a match that nobody entered ends.
#include <mutex>

#include "base/json.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "data/player/guild_battle_rules.h"
#include "server/rooms/guild_battle_room_fixture.h"
#include "server/rooms/scripted_client.h"

namespace {

using namespace GuildBattleRules;

// The room takes the end of a tile battle only as its own replay of the log against the seed it dealt; it refuses
// moves out of reach, without actions or from the dead; it passes on every ping to the sender's guild; and the battle
// goes on for the others.
TEST_F(GuildBattleRoomTest, RefusesForgedWinsAndMovesItCannotAllowPassesEveryPingAndTheBattleGoesOn) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto bob = Enter("bob", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  const Ref<GuildBattleState> start = Typed(*ann);
  const Ref<Tile> near = InReachOf(*start, "lanterns");
  ASSERT_TRUE(near);
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  EXPECT_EQ(ErrorOf(*ann), "GB_NO_DECK");
  ann->Send("RegisterBattleSettingIndex", 0);
  ann->Send("RegisterBattleSettingIndex", 1);
  EXPECT_EQ(ErrorOf(*ann), "GB_DECK_ALREADY_REGISTERED");
  // The far side of the embers' ring lies out of the lanterns' reach.
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", TileAt(*start, 3, -3)->objectId}});
  EXPECT_EQ(ErrorOf(*ann), "GB_OUT_OF_REACH");

  // A win claimed with a log that wins nothing: the tile stays free, the player falls and the error says why.
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  EXPECT_EQ(TileOf(*Typed(*ann), near->objectId)->status, "playingBy:ann");
  // The battle so far reaches those who watch the tile, however long it has grown.
  List<Value> sofar;
  for (int i = 0; i < 2'500; ++i) sofar.Add(Dict{{"Action", "SetFirstTarget"}, {"Param1", 0}, {"Index", i}});
  ann->Send("ReportTileBattleUserActions", Value(sofar));
  ASSERT_TRUE(WaitFor(*bob, [&](const GuildBattleState& battle) {
    return TileOf(battle, near->objectId)->userActions.Count() == 2'500;
  }));
  const List<Ref<UserAction>> forged{New<UserAction>("GameStart")};
  ann->Send("TileBattleEnd", Dict{{"BattleSeedJson", Typed(*ann)->players["ann"]->battleData},
                                  {"Win", true},
                                  {"Quit", false},
                                  {"UserActions", Util::SerializeJson(forged)}});
  EXPECT_EQ(ErrorOf(*ann), "INVALID_BATTLE_INFO");
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return Of(battle, "ann")->status == "die"; }));
  const Ref<GuildBattleState> afterForgery = Typed(*ann);
  const Ref<Tile> stillFree = TileOf(*afterForgery, near->objectId);
  EXPECT_EQ(stillFree->owner, "");
  EXPECT_EQ(stillFree->status, "idle");
  EXPECT_EQ(afterForgery->Score, 0);
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  EXPECT_EQ(ErrorOf(*ann), "GB_DEAD");
  // Fallen, she still signals to her guild.
  ann->Send("SendPing", Dict{{"TileID", near->objectId}, {"PingType", "Warning"}});
  const auto warned = bob->Message("ShowPingOnTile");
  ASSERT_TRUE(warned);
  EXPECT_EQ(warned->Get("Sender"), "ann");

  // Bob plays the same tile honestly: the replay shows the win, and the tile is the lanterns' own.
  bob->Send("RegisterBattleSettingIndex", 0);
  artifact = 2;
  bob->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near->objectId}});
  ASSERT_TRUE(WaitFor(*bob, [](const GuildBattleState& battle) { return !Of(battle, "bob")->battleData.empty(); }));
  bool won = false;
  const std::string log = PlayHonestly(won);
  ASSERT_TRUE(won) << "the soak's bot lost the battle it was meant to win";
  bob->Send("TileBattleEnd", Dict{{"Win", true}, {"Quit", false}, {"UserActions", log}});
  ASSERT_TRUE(WaitFor(
      *bob, [&](const GuildBattleState& battle) { return TileOf(battle, near->objectId)->owner == "lanterns"; }));
  EXPECT_EQ(Typed(*bob)->Score, near->Point);
  EXPECT_EQ(Typed(*bob)->players["bob"]->TileClearCount, 1);
  EXPECT_EQ(Typed(*bob)->ArtifactIDs, List<int>{2});
  ASSERT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) { return battle.otherGuildScore == near->Point; }));
  EXPECT_TRUE(Typed(*eve)->ArtifactIDs.Empty()) << "the artifact is the lanterns' alone";
  // Both guilds hear the news of the artifact taken, naming who took it.
  for (ScriptedClient* heard : {bob.get(), eve.get()}) {
    const auto news = heard->Message("SystemCommand");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->Get("command"), "Toast_Artifact");
    EXPECT_EQ(news->Get("data").Get("Msg"), "Toast_GetGuildBattleArtifact");
    EXPECT_EQ(news->Get("data").Get("PlayerID"), "bob");
    EXPECT_EQ(news->Get("data").Get("ArtifactID").To<int>(), 2);
  }

  // Bob's one action is spent: the next attack is refused however near the tile.
  const Ref<Tile> next = InReachOf(*Typed(*bob), "lanterns");
  ASSERT_TRUE(next);
  bob->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", next->objectId}});
  EXPECT_EQ(ErrorOf(*bob), "SHORTAGE_ACTIONCOUNT");

  // Every ping of a burst is passed on, however quick; only bob's own guild hears them, and none on a start.
  for (int ping = 0; ping < 6; ++ping) bob->Send("SendPing", Dict{{"TileID", next->objectId}, {"PingType", "Help"}});
  for (int ping = 0; ping < 6; ++ping) {
    const auto said = bob->Until([](const Value& any) { return any.Contains("message"); });
    ASSERT_TRUE(said);
    EXPECT_EQ(said->Get("message").AsText(), "ShowPingOnTile") << ToJson(*said);
  }
  EXPECT_FALSE(eve->Message("ShowPingOnTile", 0.3));
  const Ref<Tile> home = start->tileMap.Find([](const Ref<Tile>& tile) { return tile->type == "StartingPoint"; });
  ASSERT_TRUE(home);
  bob->Send("SendPing", Dict{{"TileID", home->objectId}, {"PingType", "Help"}});
  EXPECT_EQ(ErrorOf(*bob), "GB_NO_SUCH_TILE");

  // The embers go on meanwhile: eve's attack near her own land is dealt.
  eve->Send("RegisterBattleSettingIndex", 0);
  const Ref<Tile> hers = InReachOf(*Typed(*eve), "embers");
  ASSERT_TRUE(hers);
  eve->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", hers->objectId}});
  ASSERT_TRUE(WaitFor(*eve, [](const GuildBattleState& battle) { return !Of(battle, "eve")->battleData.empty(); }));
  const std::lock_guard lock(mutex);
  EXPECT_EQ(dealt, (List<std::string>{"ann@" + near->objectId, "bob@" + near->objectId, "eve@" + hers->objectId}));
}

// Taking a tile of the other guild without a fight costs its price in actions, and is refused to a player without a
// deck, to the fallen, for a tile out of reach or just taken, and to a player short of actions, however quickly asked.
TEST_F(GuildBattleRoomTest, ForceSecuringIsRefusedAsTheRulesSayAndTakesTheTileOtherwise) {
  const std::string match = OpenAnother("f", TimeSpan::FromHours(3), TimeSpan::FromHours(1));  // four actions each
  const auto ann = Enter("ann", "lanterns", 0, match);
  const auto eve = Enter("eve", "embers", 1, match);
  const Ref<GuildBattleState> start = Typed(*eve);
  const std::string middle = TileAt(*start, 1, 0)->objectId;  // between both guilds' rings
  const std::string far = TileAt(*start, 2, -1)->objectId;    // beyond it, next to the embers' ring
  eve->Send("RegisterBattleSettingIndex", 0);
  WinTile(*eve, "eve", middle, "embers");
  const auto secure = [&](const std::string& tile) {
    ann->Send("ForceSecureTile", Dict{{"tileId", tile}});
    return ErrorOf(*ann);
  };
  EXPECT_EQ(secure(middle), "GB_NO_DECK");
  ann->Send("RegisterBattleSettingIndex", 0);
  EXPECT_EQ(secure(middle), "GB_OUT_OF_REACH") << "a tile just taken is locked a while";
  EXPECT_EQ(secure(TileAt(*start, 1, -1)->objectId), "GB_CANNOT_FORCE_SECURE") << "a guild's ring is never taken so";
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  WinTile(*eve, "eve", far, "embers");
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  EXPECT_EQ(secure(far), "GB_OUT_OF_REACH");

  // However quickly they come, every ask is judged by the rules alone.
  MoveClock(5);
  for (int ask = 0; ask < 6; ++ask) ann->Send("ForceSecureTile", Dict{{"tileId", far}});
  List<std::string> answers;
  for (int ask = 0; ask < 6; ++ask) answers.Add(ErrorOf(*ann));
  EXPECT_EQ(answers.Count([](const std::string& answer) { return answer == "GB_OUT_OF_REACH"; }), 6) << ToJson(answers);

  // Fallen by a forged win, ann may not; once back on her feet she takes the embers' middle tile for two actions.
  MoveClock(5);
  const std::string near = TileAt(*start, -1, 0)->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", near}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return !Of(battle, "ann")->battleData.empty(); }));
  ann->Send("TileBattleEnd", Dict{{"Win", true}, {"UserActions", Util::SerializeJson(List<Ref<UserAction>>{})}});
  EXPECT_EQ(ErrorOf(*ann), "INVALID_BATTLE_INFO");
  EXPECT_EQ(secure(middle), "GB_DEAD");
  MoveClock(GuildBattleMatch::kReviveSeconds + 1);
  const int embersBefore = Typed(*eve)->Score;
  ann->Send("ForceSecureTile", Dict{{"tileId", middle}});
  ASSERT_TRUE(WaitFor(*ann, [&](const GuildBattleState& battle) {
    return TileOf(battle, middle)->owner == "lanterns";
  })) << ErrorOf(*ann);
  const Ref<GuildBattleState> after = Typed(*ann);
  EXPECT_EQ(after->players["ann"]->UsedActionCount, 1 + 2);  // the forged attack and the price
  EXPECT_EQ(after->Score, TileOf(*after, middle)->Point);
  ASSERT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) {
    return battle.Score == embersBefore - TileOf(*after, middle)->Point;
  }));
  // One action is left, and the far tile, now next to ann's land, costs two.
  MoveClock(GuildBattleMatch::kLockSeconds + 1);
  EXPECT_EQ(secure(far), "SHORTAGE_ACTIONCOUNT");
}

// Every line a member writes reaches the log of the writer's guild, however quickly the lines come and however long
// they are; a blank one is refused, and the other guild reads none of them.
TEST_F(GuildBattleRoomTest, EveryChatLineReachesTheWritersGuildHoweverQuicklyTheyCome) {
  const auto ann = Enter("ann", "lanterns", 0);
  const auto eve = Enter("eve", "embers", 1);
  ann->Send("UserChat", "   ");
  EXPECT_EQ(ErrorOf(*ann), "GB_CHAT_REFUSED");
  List<std::string> sent;
  for (int line = 0; line < 8; ++line) sent.Add("line " + std::to_string(line));
  std::string full;  // as many letters as the chat field takes, of three bytes each
  for (int letter = 0; letter < 100; ++letter) full += "\uAC00";
  sent.Add(full);
  for (const std::string& line : sent) ann->Send("UserChat", line);
  const auto chat = [](const GuildBattleState& battle) {
    List<std::string> lines;
    for (const Ref<TextLog>& log : battle.textLogs) {
      if (log->type == "UserChat") lines.Add(log->from + ": " + log->value);
    }
    return lines;
  };
  List<std::string> expected;
  for (const std::string& line : sent) expected.Add("ann: " + line);
  EXPECT_TRUE(WaitFor(*ann, [&](const GuildBattleState& battle) { return chat(battle) == expected; }))
      << ToJson(chat(*Typed(*ann)));
  eve->Send("UserChat", "hello");
  ASSERT_TRUE(WaitFor(*eve, [&](const GuildBattleState& battle) { return !chat(battle).Empty(); }));
  EXPECT_EQ(chat(*Typed(*eve)), (List<std::string>{"eve: hello"}));
}

// A match that nobody came to is decided by its rooms all the same: opened after its end, at once, by its scores.
TEST_F(GuildBattleRoomTest, AMatchNobodyEnteredIsDecidedByItsScoresAtItsEnd) {
  const std::string match = OpenAnother("e", TimeSpan::FromHours(2), TimeSpan::FromHours(-1));
  const auto decided = [&] {
    const std::lock_guard lock(mutex);
    return recorded.Any([&](const GuildBattleOutcome& outcome) { return outcome.matchId == match; });
  };
  for (int wait = 0; wait < 50 && !decided(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::lock_guard lock(mutex);
  const int at = recorded.FindIndex([&](const GuildBattleOutcome& one) { return one.matchId == match; });
  ASSERT_GE(at, 0) << "never decided";
  const GuildBattleOutcome* outcome = &recorded[at];
  EXPECT_EQ(outcome->winner, "lanterns,embers");  // nothing taken: a draw
  EXPECT_EQ(outcome->scores.GetOr("lanterns", -1), 0);
  EXPECT_EQ(outcome->scores.GetOr("embers", -1), 0);
  EXPECT_TRUE(outcome->players.Empty());
  EXPECT_EQ(recorded.Count([&](const GuildBattleOutcome& one) { return one.matchId == match; }), 1);
}

// Actions come back only up to the maximum: a player who has waited long past it has the maximum and no more, and
// what they spend comes off it.
TEST_F(GuildBattleRoomTest, ActionsWaitedForPastTheMaximumAreDiscardedNotBanked) {
  // Eleven actions regenerated by now, of which five may be held.
  const std::string match = OpenAnother("w", TimeSpan::FromHours(10), TimeSpan::FromHours(1));
  const auto ann = Enter("ann", "lanterns", 0, match);
  ann->Send("RegisterBattleSettingIndex", 0);
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) {
    return Of(battle, "ann")->DiscardedActionCount == 6;
  })) << ToJson(ann->state);
  const std::string tile = InReachOf(*Typed(*ann), "lanterns")->objectId;
  ann->Send("UserAction", Dict{{"type", "Attack"}, {"tileId", tile}});
  ASSERT_TRUE(WaitFor(*ann, [](const GuildBattleState& battle) { return Of(battle, "ann")->UsedActionCount == 1; }))
      << ErrorOf(*ann);
  const Ref<GuildBattleState> after = Typed(*ann);
  EXPECT_EQ(GetActionCount(*after, *after->players["ann"], DateTime::UtcNow()), 4);
  EXPECT_EQ(after->players["ann"]->DiscardedActionCount, 6);
}

}  // namespace

#include "core/rooms/room_schema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json.h"
#include "core/rooms/room_states.h"

namespace {

// The server's side: a typed state, changed and then sent as the patch from what was sent before.
struct Server {
  Ref<BattleRoomState> state = New<BattleRoomState>();
  Value sent = RoomSchema::Encode(*state);

  List<Value> Patch() {
    Value now = RoomSchema::Encode(*state);
    List<Value> changes = RoomSchema::Diff(sent, now);
    sent = now;
    return changes;
  }

  Ref<PlayerState> Seat(const std::string& id) {
    const auto player = New<PlayerState>();
    player->objectId = id;
    state->players.Set(id, player);
    return player;
  }

  void Act(const std::string& id, const std::string& verb, int param1 = 0) {
    const auto action = New<UserActionPvp>();
    action->UserId = id;
    action->Action = verb;
    action->Param1 = param1;
    state->userActions.Add(action);
  }
};

// What the game heard, one line a notification.
struct Heard {
  explicit Heard(RoomStateSync& sync) {
    sync.onStateChange = [this](bool first) { lines.Add(first ? "state first" : "state"); };
    sync.onFieldChanges = [this](const auto& fields) {
      for (const auto& [name, value] : fields)
        lines.Add("field " + name + (value.IsText() ? "=" + value.AsText() : ""));
    };
    sync.onMapChange = [this](const std::string& field, const std::string& key, const Ref<Object>& entry,
                              RoomMapChange change) {
      const char* kinds[] = {"added", "changed", "removed"};
      lines.Add(Format("{0}[{1}] {2}{3}", field, key, kinds[static_cast<int>(change)], entry ? "" : " (none)"));
    };
    sync.onArrayAdd = [this](const std::string& field, int index, const Value&) {
      lines.Add(Format("{0}+{1}", field, index));
    };
  }

  List<std::string> Take() { return std::exchange(lines, {}); }

  List<std::string> lines;
};

TEST(RoomSchemaTest, TheFirstStateAndEachPatchLeaveTheGameWithTheServersStateAndTellWhatChanged) {
  Server server;
  server.state->status = "waiting";
  server.state->seedObjectJson = "{}";
  server.Seat("ann")->battleSettingIndex = 2.5f;
  server.Act("ann", "GameStart");
  server.Patch();

  RoomStateSync sync(New<BattleRoomState>());
  Heard heard(sync);
  sync.ApplyFull(server.sent);
  const auto state = sync.As<BattleRoomState>();
  EXPECT_EQ(heard.Take(),
            (List<std::string>{"state first", "field status=waiting", "field players", "field userActions",
                               "field seedObjectJson={}", "players[ann] added", "userActions+0"}));
  EXPECT_EQ(state->players["ann"]->battleSettingIndex, 2.5f);
  EXPECT_EQ(state->resultInfoJson, "");  // never set: the initial value

  const Ref<PlayerState> ann = state->players["ann"];
  server.state->players["ann"]->actionTimeLimit = 123456789012;
  server.Seat("bob");
  server.Act("ann", "Attack", 3);
  server.Act("bob", "EndTurn");
  server.state->status = "playing";
  sync.ApplyPatch(server.Patch());
  EXPECT_EQ(heard.Take(),
            (List<std::string>{"state", "field status=playing", "field players", "field userActions",
                               "players[ann] changed", "players[bob] added", "userActions+1", "userActions+2"}));
  EXPECT_EQ(state->players["ann"], ann) << "a record held by the game stays the state's";
  EXPECT_EQ(ann->actionTimeLimit, 123456789012);
  EXPECT_EQ(state->userActions[1]->Param1, 3);

  server.state->players.Remove("bob");
  server.state->userActions.RemoveAt(2);
  server.state->userActions[0]->ExtraBool = true;
  sync.ApplyPatch(server.Patch());
  EXPECT_EQ(heard.Take(),
            (List<std::string>{"state", "field players", "field userActions", "players[bob] removed (none)"}));
  EXPECT_EQ(ToJson(RoomSchema::Encode(*state)), ToJson(server.sent));
}

// The encoded copy that the test clients keep: each patch laid on it leaves it as the server's state encodes, and a
// change that leads nowhere is refused without touching it.
TEST(RoomSchemaTest, APatchLaidOnAnEncodedCopyLeavesItAsTheServersState) {
  Server server;
  server.Seat("ann");
  server.Act("ann", "GameStart");
  server.Patch();
  Value copy = ParseJson(ToJson(server.sent));
  const auto lay = [&] {
    for (const Value& change : server.Patch()) RoomSchema::Lay(copy, change);
    EXPECT_EQ(ToJson(copy), ToJson(server.sent));
  };
  server.Seat("bob")->status = "ready";
  server.Act("bob", "Attack", 2);
  server.state->status = "playing";
  lay();
  server.state->players.Remove("ann");
  server.state->userActions.RemoveAt(1);
  server.state->userActions[0]->Param1 = 7;
  lay();

  const std::string before = ToJson(copy);
  for (const char* change :
       {R"({"v": 1})", R"({"p": [3, 5], "v": []})", R"({"p": [1, "eve", 0], "v": 1})", R"({"p": [3, 0, 9], "v": 1})"}) {
    SCOPED_TRACE(change);
    EXPECT_THROW(RoomSchema::Lay(copy, ParseJson(change)), FormatError);
    EXPECT_EQ(ToJson(copy), before);
  }
}

TEST(RoomSchemaTest, AChangeThatDoesNotFitTheSchemaIsRefused) {
  Server server;
  server.Seat("ann");
  RoomStateSync sync(New<BattleRoomState>());
  sync.ApplyFull(RoomSchema::Encode(*server.state));
  const auto change = [](const char* json) { return List<Value>{ParseJson(json)}; };
  for (const char* json : {R"({"p": [], "v": 1})", R"({"p": [7], "v": 1})", R"({"p": [1, "bob", 0], "v": "x"})",
                           R"({"p": [3, 5], "v": []})", R"({"p": [3, 0], "d": true})", R"({"p": [0], "v": [1]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(sync.ApplyPatch(change(json)), Error);
  }
}

// Found by fuzzing the game's reader of room frames: a first state or a patch that does not fit is refused as the
// wire's fault, and the patches that fit still apply after it.
TEST(RoomSchemaTest, AFrameThatDoesNotFitIsAFormatErrorAndTheNextPatchStillApplies) {
  Server server;
  server.Seat("ann");
  RoomStateSync sync(New<BattleRoomState>());
  EXPECT_THROW(sync.ApplyFull(ParseJson("[]")), FormatError) << "a state without its fields";
  sync.ApplyFull(RoomSchema::Encode(*server.state));
  server.sent = RoomSchema::Encode(*server.state);
  for (const char* json : {R"([{"p": [0], "d": true}])", R"([{"p": [3], "v": {}}, {"p": [3, "k"], "v": 1}])",
                           R"([{"p": [1], "v": []}, {"p": [1, 0], "v": 1}])", R"([{"p": [3], "v": 5}])"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(sync.ApplyPatch(ParseJson(json).AsList()), FormatError);
  }
  server.Act("ann", "Attack", 2);
  server.state->status = "playing";
  sync.ApplyPatch(server.Patch());
  const Ref<BattleRoomState> held = sync.As<BattleRoomState>();
  EXPECT_EQ(held->status, "playing");
  ASSERT_EQ(held->userActions.Count(), 1);
  EXPECT_EQ(held->userActions[0]->Action, "Attack");
  EXPECT_EQ(ToJson(RoomSchema::Encode(*held)), ToJson(RoomSchema::Encode(*server.state)));
}

// The guild battle's records travel by the places that the room server fills: a field nobody reads still holds its
// place, so those after it land where they belong.
TEST(RoomSchemaTest, TheGuildBattlesRecordsHoldEveryFieldInItsPlace) {
  GuildBattleState battle;
  const auto action = New<GuildUserAction>();
  action->type = "Attack";
  battle.userActions.Add(action);
  battle.width = 7;
  const auto tile = New<Tile>();
  tile->level = 1.5f;
  tile->DistFromCenter = 2;
  tile->EnterableDate = "soon";
  const auto standing = New<TilePlayerState>();
  standing->RepCardTRGrade = 4;
  standing->battleData = "seed";
  tile->players.Add(standing);
  battle.tileMap.Add(tile);
  battle.RemainArtifactCnt = 3;
  Guild guild;
  guild.symbol = "lantern";

  const List<Value> wire = RoomSchema::Encode(battle).AsList();
  ASSERT_EQ(wire.Count(), 23);
  EXPECT_EQ(wire[3].AsList()[0].AsList()[1], Value("Attack"));
  EXPECT_EQ(wire[5], Value(7));
  EXPECT_EQ(wire[22], Value(3));
  const List<Value> placed = wire[4].AsList()[0].AsList();
  ASSERT_EQ(placed.Count(), 30);
  EXPECT_EQ(placed[8].As<float>(), 1.5f);
  EXPECT_EQ(placed[16], Value(2));
  EXPECT_EQ(placed[29], Value("soon"));
  const List<Value> player = placed[21].AsList()[0].AsList();
  ASSERT_EQ(player.Count(), 11);
  EXPECT_EQ(player[8], Value(4));
  EXPECT_EQ(player[10], Value("seed"));
  EXPECT_EQ(RoomSchema::Encode(guild).AsList()[3], Value("lantern"));
}

// The server patches its state where it lies, and must say exactly what the whole state encoded again and compared
// says, leaving what it sent equal to that encoding: through seats that come, change, go and come back, a seat that
// is none for a while, actions taken and taken back, texts of the same length that differ, and steps that change
// nothing.
// Every form of the patch, the values, their JSON as the walk writes it, and that JSON with a shadow of the state
// kept from patch to patch, is the JSON of what encoding the whole state again gives, and each leaves what was sent as
// encoding it again would.
struct Patched {
  explicit Patched(const Object& state)
      : sent(RoomSchema::Encode(state)),
        sentAsText(RoomSchema::Encode(state)),
        sentShadowed(RoomSchema::Encode(state)) {}
  Value sent;
  Value sentAsText;
  Value sentShadowed;
  RoomSchema::Shadow shadow;
};

void ExpectPatchOf(Server& server, Patched& patched, uint64_t settled, int step) {
  const std::string expected = ToJson(Value(server.Patch()));
  const std::string expectedText = expected == "[]" ? "" : expected;
  EXPECT_EQ(ToJson(Value(RoomSchema::Patch(*server.state, patched.sent, settled))), expected) << step;
  EXPECT_EQ(RoomSchema::PatchJson(*server.state, patched.sentAsText, settled), expectedText) << step;
  EXPECT_EQ(RoomSchema::PatchJson(*server.state, patched.sentShadowed, settled, &patched.shadow), expectedText) << step;
  EXPECT_EQ(ToJson(patched.sent), ToJson(server.sent)) << step;
  EXPECT_EQ(ToJson(patched.sentAsText), ToJson(server.sent)) << step;
  EXPECT_EQ(ToJson(patched.sentShadowed), ToJson(server.sent)) << step;
}

TEST(RoomSchemaTest, APatchWhereTheStateLiesSaysWhatEncodingItAgainSays) {
  Server server;
  Patched patched(*server.state);
  BattleRoomState& state = *server.state;
  const std::function<void()> steps[] = {
      [] {},
      [&] { state.status = "waiting"; },
      [&] {
        server.Seat("ann");
        server.Seat("bob");
      },
      [&] { state.players["bob"]->pressState = 3; },
      [&] { state.players["ann"]->battleSettingIndex = 2.5f; },
      [&] { state.players.Set("bob", nullptr); },
      [&] { server.Seat("bob")->status = "back"; },
      [&] {
        state.players.Remove("ann");
        server.Seat("cy");
        server.Seat("ann");
      },
      [&] { state.seedObjectJson = std::string(5000, 'a'); },
      [&] { state.seedObjectJson.back() = 'b'; },
      [&] {
        for (int i = 0; i < 5; ++i) server.Act("ann", "Attack", i);
      },
      [&] { state.userActions[2]->Param2 = 7; },
      [&] {
        state.userActions.RemoveAt(state.userActions.Count() - 1);
        state.userActions.RemoveAt(0);
      },
      [&] { state.startedAt = 1234567890123; },
      [&] {  // changed and changed back between two patches: nothing to send
        state.status = "playing";
        state.status = "waiting";
        state.players["bob"]->pressState = 4;
        state.players["bob"]->pressState = 3;
      },
      [&] {
        state.startedAt = 1;
        state.status = "a longer status";
      },
      [&] { state.startedAt = 2; },
      [&] { state.startedAt = 1; },  // back to what two patches ago read
      [&] {
        // a seat's record given again as an equal copy
        const auto copy = New<PlayerState>(*state.players["bob"]);
        state.players.Set("bob", copy);
      },
      [&] { state.players["ann"]->battleSettingIndex = std::nanf(""); },  // never equal to itself: sent each time
      [] {},
      [&] { state.players["ann"]->battleSettingIndex = 1.0f; },
      [&] { state.resultInfoJson = std::string(300, 'r'); },  // too long to lay out: compared where it lies
      [&] { state.resultInfoJson.back() = 's'; },
      [&] {  // the same seats in another order
        const Ref<PlayerState> ann = state.players["ann"];
        state.players.Remove("ann");
        state.players.Set("ann", ann);
      },
      // Within a field that changed, a text of another length before a leaf that changed, in one record and in two
      [&] {
        state.players["bob"]->status = "a much longer status than before";
        state.players["bob"]->actionTimeLimit = 77;
      },
      [&] {
        state.players["cy"]->status = "";
        state.players["ann"]->popupTimeLimit = 5;
      },
      [&] {
        state.userActions[0]->Action = "AVerbLongerThanAnyBefore";
        state.userActions[2]->Param2 = 8;
      },
      [&] {  // a seat that is none, before and after seats that change
        state.players.Set("cy", nullptr);
        state.players["bob"]->hoverState = 2;
        state.players["ann"]->popupTimeLimit = 6;
      },
      [&] {  // another key in a place, and a seat after it that changes
        state.players.Remove("cy");
        server.Seat("dan");
        state.players["ann"]->popupTimeLimit = 7;
      },
      [&] {
        const auto eve = server.Seat("eve");
        eve->battleSettingIndex = 2.5f;
      },
      [&] {  // a text four bytes longer, and the number after it now what the one after that was (0)
        state.players["eve"]->status = "abcd";
        state.players["eve"]->battleSettingIndex = 0;
      },
      [&] {  // an action more, and one before it that changes
        server.Act("bob", "Attack", 3);
        state.userActions[1]->Param3 = 9;
      },
      [&] {  // another key in the last place, and a seat before it that changes: the removal still comes first
        state.players["bob"]->hoverState = 3;
        state.players.Remove("eve");
        server.Seat("fay");
      },
      [&] { server.Seat("d\"\\é\n")->status = "a \"quoted\" word"; },  // a key and a text that need escapes
      [&] { state.players.Remove("d\"\\é\n"); },
      [&] {  // an action of every kind of leaf (texts to escape or mend, a flag, numbers below zero), and none
        server.Act("d\"\\é\n", "Attack \"x\"\xff", -12);
        state.userActions.Last()->ExtraBool = true;
        state.userActions.Last()->Param3 = std::numeric_limits<int>::min();
        state.userActions.Add(nullptr);
      },
      [] {},
  };
  for (int step = 0; const auto& change : steps) {
    change();
    ExpectPatchOf(server, patched, 0, step++);
  }
}

// The seeds and the list of actions as a live match settles them: what it vouches for is not looked at again, and the
// patch is still the very one that encoding the whole state again gives, through actions added, dropped at the end and
// added again, and the other fields changing beside them.
TEST(RoomSchemaTest, APatchOfSettledFieldsSaysWhatEncodingItAgainSays) {
  constexpr uint64_t kSettled = 1 << 3 | 1 << 4;  // userActions, seedObjectJson
  Server server;
  BattleRoomState& state = *server.state;
  state.seedObjectJson = std::string(5000, 's');
  server.Patch();
  Patched patched(state);
  const std::function<void()> steps[] = {
      [] {},
      [&] { server.Seat("ann"); },
      [&] {
        server.Act("ann", "GameStart");
        state.status = "playing";
      },
      [&] {
        for (int i = 0; i < 3; ++i) server.Act("ann", "Attack", i);
        state.players["ann"]->actionTimeLimit = 99;
      },
      [&] {
        state.userActions.RemoveAt(state.userActions.Count() - 1);
        state.userActions.RemoveAt(state.userActions.Count() - 1);
      },
      [&] { server.Act("ann", "EndTurn"); },
      [&] {  // an action of every kind of leaf, and none
        server.Act("d\"\\é\n", "Attack \"x\"\xff", -12);
        state.userActions.Last()->ExtraBool = true;
        state.userActions.Last()->Param3 = std::numeric_limits<int>::min();
        state.userActions.Add(nullptr);
      },
      [&] { server.Act("ann", "EndTurn"); },
      [&] { state.resultInfoJson = "{}"; },
  };
  for (int step = 0; const auto& change : steps) {
    change();
    ExpectPatchOf(server, patched, kSettled, step++);
  }
}

// Where checks are on, a settled field that changed all the same is caught before anything is patched.
TEST(RoomSchemaTest, ASettledFieldThatChangedAllTheSameIsCaughtWhereChecksAreOn) {
#ifdef NDEBUG
  GTEST_SKIP() << "a build without checks trusts the caller";
#endif
  const std::function<void(BattleRoomState&)> breaks[] = {
      [](BattleRoomState& state) { state.seedObjectJson = "other"; },
      [](BattleRoomState& state) { state.userActions[0]->Param1 = 1; },
      [](BattleRoomState& state) { state.userActions[1] = New<UserActionPvp>(); },
  };
  for (const auto& change : breaks) {
    Server server;
    server.state->seedObjectJson = "seeds";
    server.Act("ann", "GameStart");
    server.Act("bob", "GameStart");
    Value sent = RoomSchema::Encode(*server.state);
    const std::string before = ToJson(sent);
    change(*server.state);
    server.state->status = "playing";
    EXPECT_THROW(RoomSchema::Patch(*server.state, sent, 1 << 3 | 1 << 4), RoomSchema::UnsettledField);
    EXPECT_EQ(ToJson(sent), before) << "nothing patched";
  }
}

}  // namespace

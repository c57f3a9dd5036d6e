#include "features/guild_battle/guild_battle.h"

#include <tuple>

#include "features/guild_battle/guild_battle_hud.h"

#include "core/rooms/room_states.h"
#include "data/master/master_fixture.h"
#include "data/player/battle_setting_packet.h"
#include "platform/device/app_folders.h"

// What the guild battle's screen shows of the room's log, and where it keeps the registered deck.
namespace {

int Characters(const std::string& text) {
  int count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

class GuildBattleScreenTest : public MasterDataTest {
 protected:
  GuildBattleScreenTest() {
    const auto ann = New<GuildPlayerState>();
    ann->objectId = "ann";
    ann->nickname = "[FF0000]Ann#1234";
    battle.players.Set("ann", ann);
  }

  static Ref<TextLog> Line(const std::string& type, const std::string& value) {
    const auto line = New<TextLog>();
    line->type = type;
    line->from = "ann";
    line->value = value;
    return line;
  }

  GuildBattleState battle;
};

TEST_F(GuildBattleScreenTest, AMembersChatIsPlainTextWhileTheBattlesOwnLinesAreColoured) {
  const auto chat = UIListItemTextLog::TextOf(*Line("UserChat", "[00FF00]green[-] words"), "[FF0000]Ann");
  EXPECT_FALSE(chat.markup) << "nobody colours or breaks the log with codes of their own";
  EXPECT_EQ(chat.text, "[[FF0000]Ann] : [00FF00]green[-] words");

  // A key without a text reads as itself, and every "[Nick]" in it becomes the speaker's name as it is.
  const auto system =
      UIListItemTextLog::TextOf(*Line("System", "[Nick] takes a tile from [Nick]."), "Ann of the Lanterns");
  EXPECT_TRUE(system.markup);
  EXPECT_TRUE(system.grey);
  EXPECT_EQ(system.text, "Ann of the Lanterns takes a tile from Ann of the Lanterns.");
}

// Over a battle a line of the log comes up in a balloon of a fixed width: a longer one is cut, whole characters at a
// time, and ends in "...".
TEST_F(GuildBattleScreenTest, TheBalloonCutsALongLineToItsWidthByWholeCharacters) {
  const auto measure = [](const std::string& text) { return static_cast<float>(Characters(text)) * 10; };
  EXPECT_EQ(GuildBattle::FitBalloonText("short words", 280, measure), "short words");
  const std::string fitted = GuildBattle::FitBalloonText(std::string(40, 'a'), 280, measure);
  EXPECT_EQ(fitted, std::string(25, 'a') + "...");
  // Two bytes a character: none is split.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  const std::string cut = GuildBattle::FitBalloonText(accents, 280, measure);
  EXPECT_EQ(Characters(cut), 28);
  EXPECT_TRUE(cut.ends_with("\xC3\xA9..."));
}

// A tile's change redraws only the tiles that may show it: itself and those less than three steps away.
TEST_F(GuildBattleScreenTest, ATilesChangeRedrawsOnlyTheTilesUpToTwoStepsAway) {
  for (const auto& [x, y, z] : {std::tuple{0, 0, 0}, {1, -1, 0}, {2, -2, 0}, {3, -3, 0}, {0, 2, -2}, {-1, 3, -2}}) {
    const auto tile = New<Tile>();
    tile->x = x;
    tile->y = y;
    tile->z = z;
    battle.tileMap.Add(tile);
  }
  EXPECT_EQ(GuildBattle::TilesNear(battle, 0), (List<int>{0, 1, 2, 4}));
  EXPECT_EQ(GuildBattle::TilesNear(battle, 3), (List<int>{1, 2, 3}));
  EXPECT_TRUE(GuildBattle::TilesNear(battle, 9).Empty());
}

// A ping's effect is found by its kind, whatever order the scene lists them in; a kind without one shows nothing.
TEST_F(GuildBattleScreenTest, APingsEffectIsTheFirstOfItsKind) {
  using Kind = GuidBattlePingItem::GBPingType;
  const auto effect = [](Kind kind) {
    const auto made = New<GuildBattle::PingEffect>();
    made->PingType = kind;
    return made;
  };
  const List<Ref<GuildBattle::PingEffect>> effects{effect(Kind::Help), effect(Kind::Warning), effect(Kind::Help)};
  EXPECT_EQ(GuildBattle::FindPingEffect(effects, static_cast<int>(Kind::Warning)), effects[1]);
  EXPECT_EQ(GuildBattle::FindPingEffect(effects, static_cast<int>(Kind::Help)), effects[0]);
  EXPECT_FALSE(GuildBattle::FindPingEffect({effects[0]}, static_cast<int>(Kind::Warning)));
}

// The member list counts the battle's fighters of both guilds, guests left out, online ones first, and says who fights
// or is down.
TEST_F(GuildBattleScreenTest, TheMemberListShowsTheBattlesFightersOnlineFirst) {
  battle.guildId = "lanterns";
  const DateTime now = DateTime::ParseUtc("2027-01-09T20:30:00Z");
  const auto member = [&](const std::string& id, const std::string& guild, bool online, const std::string& status,
                          bool guest = false) {
    const auto player = New<GuildPlayerState>();
    player->objectId = id;
    player->nickname = id;
    player->guildId = guild;
    player->online = online;
    player->status = status;
    player->IsGuest = guest;
    player->reviveTime = "2027-01-09T20:31:00Z";
    battle.players.Set(id, player);
  };
  battle.players.Clear();
  member("gone", "lanterns", false, "idle");
  member("ann", "lanterns", true, "playing:tile_0_0_0");
  member("bob", "lanterns", true, "die");
  member("cid", "lanterns", true, "idle");
  member("guest", "lanterns", true, "idle", true);
  member("eve", "embers", true, "idle");
  const GuildBattle::MemberList list = GuildBattle::MembersOf(battle, now);
  EXPECT_EQ(list.count, 5) << "the guest is left out";
  const List<std::string> lines = Text::Split(list.tooltip, '\n');
  ASSERT_EQ(lines.Count(), 6) << list.tooltip;
  EXPECT_TRUE(lines[0].starts_with("[80FF40]")) << lines[0];
  EXPECT_EQ(lines[1], "[FFCC77] - ann (Label_InBattle)[-]");
  EXPECT_EQ(lines[2], "[FFCC77] - bob (GBPlayerState_Die)[-]");
  EXPECT_EQ(lines[3], "[FFCC77] - cid[-]");
  EXPECT_EQ(lines[4], "[FFCC77] - eve[-]") << "the other guild's fighter in the room's order";
  EXPECT_EQ(lines[5], "[999999] - gone[-]");
}

TEST_F(GuildBattleScreenTest, TheDeckCacheStaysInItsFolderWhateverTheIds) {
  const std::string kept = GuildBattle::DeckCachePath("match7", "ann");
  EXPECT_EQ(kept, AppFolders::Cache() + "/GuildBattle/match7_ann.bytes");
  for (const auto& [match, player] :
       {std::pair{"..", "ann"}, {"match7", "../../secrets"}, {"a/b", "ann"}, {"", "ann"}, {"match7", "/etc/passwd"}}) {
    EXPECT_EQ(GuildBattle::DeckCachePath(match, player), "") << match << " " << player;
  }
}

// The kept deck is outside input: a file of the code's letters that does not read as a deck, here one whose every
// place names the same hero, is passed over.
TEST_F(GuildBattleScreenTest, AKeptDeckThatDoesNotReadBackIsPassedOver) {
  const std::string foreign(BattleSettingPacket::CODE_LENGTH, BattleSettingPacket::CHAR_LIST()[20]);
  ASSERT_TRUE(BattleSettingPacket::IsValidCode(foreign));
  EXPECT_FALSE(GuildBattle::ReadDeckCode(Value(foreign)));
  EXPECT_FALSE(GuildBattle::ReadDeckCode(Value(std::string(40, 'a'))));
  EXPECT_FALSE(GuildBattle::ReadDeckCode(Value()));
}

}  // namespace

/*
 * Checks the mark for newly opened monster dungeons on the red dragon's token, which rests on two
 * preference strings: the list open now and the list last seen. The fixture edits rows of the
 * shared master tables, so it saves their fields first and writes them back in its destructor. The
 * test takes one token through a first look, an opening and a visit to the list, calling
 * UpdateUserData after each change.
 */
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "features/modes/reddragon/red_dragon_menu.h"
#include "platform/device/preferences.h"
#include "ui/screen_fixture.h"

namespace {

// The two monster dungeons of the content, open whenever they are enabled; the second one starts shut.
class RedDragonTokenTest : public ScreenTest {
 protected:
  RedDragonTokenTest() {
    for (const Ref<MasterMonsterDungeon>& lair : Lairs()) {
      // Saved before the change and in table order, as the destructor matches the entries by
      // index.
      saved.Add({lair->Enabled, lair->OverrideOC});
      lair->OverrideOC = -1;
    }
    Lairs()[1]->Enabled = false;
    token = Show<RedDragonToken>(R"(
      <Button component="RedDragonToken" size="130 130">
        <Plate id="newMonsterNoti" style="badge" size="22" active="false"/>
      </Button>)");
    token->gameMod = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->Mod == "MonsterDungeon"; });
  }
  ~RedDragonTokenTest() override {
    for (int i = 0; i < saved.Count(); ++i) std::tie(Lairs()[i]->Enabled, Lairs()[i]->OverrideOC) = saved[i];
  }
  static List<Ref<MasterMonsterDungeon>>& Lairs() { return MasterTable::Instance().MasterMonsterDungeon; }

  List<std::pair<bool, int>> saved;
  Handle<RedDragonToken> token;
};

TEST_F(RedDragonTokenTest, AMonsterDungeonOpenedSinceTheListWasLastOpenedIsMarkedUntilItIs) {
  ASSERT_TRUE(token->gameMod);
  ASSERT_GE(Lairs().Count(), 2);
  token->UpdateUserData(user);
  EXPECT_EQ(Preferences::GetString("CUR_MONSTER_DUNGEON_LIST"), "0");
  EXPECT_EQ(Preferences::GetString("LAST_MONSTER_DUNGEON_LIST"), "0") << "the first look remembers what it saw";
  EXPECT_FALSE(token->newMonsterNoti->IsActive());

  Lairs()[1]->Enabled = true;
  token->UpdateUserData(user);
  // The open dungeons are joined by commas, so "0" has become "0,1" while the list last seen is
  // still "0"; that difference raises the mark.
  EXPECT_EQ(Preferences::GetString("CUR_MONSTER_DUNGEON_LIST"), "0,1");
  EXPECT_TRUE(token->newMonsterNoti->IsActive()) << "the second opened since";

  // Opening the list takes the current one as seen.
  Preferences::SetString("LAST_MONSTER_DUNGEON_LIST", Preferences::GetString("CUR_MONSTER_DUNGEON_LIST"));
  token->UpdateUserData(user);
  EXPECT_FALSE(token->newMonsterNoti->IsActive());
}

}  // namespace

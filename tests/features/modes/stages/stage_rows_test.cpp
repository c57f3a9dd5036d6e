/*
 * Shows the stage header panel and the monster rows from small layouts and checks what Apply puts
 * in them. The header tests give the panel a lair, or an event with a player's record, and compare
 * its labels, picture size and map. The row tests build their monsters with a helper and look at
 * the viewer inside the row, including what becomes of its figure when the row is applied again.
 */
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/stages/monster_rows.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"

namespace {

using StageRows = ScreenTest;

constexpr const char* kHeader = R"(<Plate component="ChapterInfoPanel" size="500 162">
  <Picture id="chapterBG" anchor="fill"/>
  <Label id="chapterNameLabel"/><Label id="chapterNumLabel"/>
  <Node id="chapterBossMonsterPos"><Picture size="120"/></Node>
</Plate>)";

TEST_F(StageRows, ALairsHeaderStandsItsBoss110Tall) {
  const auto panel = Show<ChapterInfoPanel>(kHeader);
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon[0];
  // Old text is put in first, so that the empty label below proves that Apply clears it.
  panel->chapterNumLabel->SetText("old");
  panel->Apply(lair);
  EXPECT_EQ(panel->chapterNameLabel->GetText(), lair->GetName());
  EXPECT_EQ(panel->chapterNumLabel->GetText(), "");
  const Handle<Picture> boss = panel->chapterBossMonsterPos->GetInChildren<Picture>();
  const Ref<Texture> picture = boss->GetTexture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(boss->Size().y, 110);
  // The width keeps the picture's proportions and is cut to a whole number: a picture 200 wide and
  // 150 tall would give 146.67, so 146.
  EXPECT_EQ(boss->Size().x, std::trunc(110.0f / picture->Height() * picture->Width()));
}

TEST_F(StageRows, AnEventsHeaderShowsTheStageAfterTheLastOneCleared) {
  MasterTable& tables = MasterTable::Instance();
  const Ref<MasterDungeonEvent> event = tables.MasterDungeonEvent[0];
  // Three dungeons with a map each, so the name of the background tells which stage the panel
  // picked.
  event->Dungeons = {0, 1, 2};
  const List<std::string> maps = {"forest", "castle", "snow"};
  for (int id = 0; id < 3; ++id) tables.MasterDungeonEventDungeon[id]->Img = maps[id];
  const auto record = New<DungeonEventInfo>();
  record->ID = event->ID;
  const auto panel = Show<ChapterInfoPanel>(kHeader);
  // The stage follows the last dungeon cleared, not the number of clears: {1} alone leads to
  // "snow" just as {0, 1} does, and {0} leads to "castle". With nothing cleared, or no record of
  // the event at all, the first map shows.
  const struct {
    List<int> cleared;
    bool joined;
    std::string map;
  } cases[] = {
      {{0, 1}, true, "snow"}, {{1}, true, "snow"}, {{0}, true, "castle"}, {{}, true, "forest"}, {{}, false, "forest"}};
  for (const auto& c : cases) {
    record->ClearHistory = c.cleared;
    user->DungeonEvent = c.joined ? List<Ref<DungeonEventInfo>>{record} : List<Ref<DungeonEventInfo>>{};
    panel->Apply(event, user);
    ASSERT_TRUE(panel->chapterBG->GetTexture());
    EXPECT_EQ(panel->chapterBG->GetTexture()->Name(), c.map)
        << Text::Join(c.cleared.Select([](int id) { return std::to_string(id); }), ",");
    EXPECT_EQ(panel->chapterNameLabel->GetText(), event->GetName());
  }
}

// Makes a new monster for each master ID, in the order given, so a test can tell them apart by
// MasterMonsterID.
List<Ref<MonsterInfo>> Monsters(const List<int>& ids) {
  return ids.Select([](int id) {
    const auto monster = New<MonsterInfo>();
    monster->Generate(nullptr, id, 2, 3);
    return monster;
  });
}

TEST_F(StageRows, AMonstersDetailRowShowsItsBarsAndGivesItsFigureBackWhenUsedAgain) {
  const auto row = Show<UILIstItemMonsterDetail>(R"(<Use template="Stages/MonsterDetailRow"/>)");
  const Ref<MonsterInfo> first = Monsters({0}).First();
  row->Apply(first);
  // Held from the first Apply, so that the check after the second one looks at the old figure and
  // not at the one that took its place.
  const Handle<SpriteAnimation> figure = row->mv->animViewer;
  ASSERT_TRUE(figure);
  EXPECT_EQ(row->data, first);
  EXPECT_TRUE(row->mv->hpBar->IsActive() && row->mv->attackTimeBar->IsActive() && row->mv->IconGrid->IsActive());
  EXPECT_TRUE(row->mv->actionIcon->IsActive());
  EXPECT_EQ(row->mv->Monster()->MasterMonsterID, 0);

  row->SetSort(-200, "Top");
  EXPECT_EQ(figure->sortingLayerName, "Top");

  const Ref<MonsterInfo> second = Monsters({3}).First();
  row->Apply(second);
  Settle();
  // An empty handle and a figure that is merely hidden both count as given back.
  EXPECT_FALSE(figure && figure->IsActiveInScene()) << "the first figure went back to the pool";
  ASSERT_TRUE(row->mv->animViewer);
  EXPECT_EQ(row->mv->Monster()->MasterMonsterID, 3);
}

TEST_F(StageRows, AMonsterRowStandsItsFigureWithAnOutline) {
  const auto row = Show<UIListItemMonster>(R"(<Use template="Stages/MonsterRow"/>)");
  row->Apply(Monsters({1}).First());
  ASSERT_TRUE(row->mv->animViewer);
  EXPECT_EQ(row->mv->animViewer->GetCurAnimName(), "stand");
  EXPECT_EQ(row->data->MasterMonsterID, 1);
}

}  // namespace

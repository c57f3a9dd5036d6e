/*
 * Builds a lone token from inline markup, feeds it a world map row and the player's data, then
 * compares its figure and touch height with values worked out from the master tables and the
 * boss's picture.
 */
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "platform/render/texture.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/screen_fixture.h"

namespace {

// A monster dungeon's token carries the boss of its monster dungeon, idling and outlined, with a touch area as tall as
// the figure stands; a hidden token gives its figure back.
TEST_F(ScreenTest, AMonsterDungeonsTokenCarriesItsBossWhileItShows) {
  const Handle<MonsterDungeonToken> token = Show<MonsterDungeonToken>(R"(
    <Button component="MonsterDungeonToken" size="130 130" monDunID="0">
      <Widget id="buttonWidget" size="130 130" anchor="bottom"/>
      <Node id="monsterRoot" pos="-48 -2" scale="0.36"/>
      <Node id="lockObj"/>
    </Button>)");
  ASSERT_TRUE(token);
  // The markup sets only monDunID, so the row is assigned by hand, before the update that brings
  // in the figure.
  token->gameMod = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row->Mod == "MonsterDungeon"; });
  ASSERT_TRUE(token->gameMod);
  token->UpdateUserData(user);
  Settle();
  ASSERT_TRUE(token->spriteAni);
  // The expected boss is looked up in two steps: monDunID 0 picks the monster dungeon, whose
  // BossID picks the monster.
  const Ref<MasterMonster> boss =
      MasterTable::Instance().MasterMonster[MasterTable::Instance().MasterMonsterDungeon[token->monDunID]->BossID];
  EXPECT_EQ(token->spriteAni->GetNode()->Parent(), token->monsterRoot);
  EXPECT_TRUE(token->spriteAni->ani->IsPlayingClip("stand"));
  EXPECT_TRUE(token->spriteAni->simpleShadow) << "the figure stands on its shadow";
  const Ref<Texture> picture = Texture::Load("CharImg/" + boss->Img);
  ASSERT_TRUE(picture);
  // Twice the picture's height plus the root's y offset, rounded: at y -2, a picture 64 high gives
  // 126.
  EXPECT_EQ(token->buttonWidget->Height(),
            static_cast<float>(RoundHalfEven(token->monsterRoot->LocalPosition().y + 2 * picture->Size().y)));

  token->SetActive(false);
  token->UpdateUserData(user);
  // No Settle comes before this check, so the handle must be empty as soon as the update returns.
  EXPECT_FALSE(token->spriteAni);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace

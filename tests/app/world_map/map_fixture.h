/*
 * Builds the world map from scene text over the test hub and gives tests short ways to set
 * progress, open the chapter list and read the map's state. The constructor links map and hub
 * through lambdas, then initialises and settles, so a test body starts on the overview. Progress
 * goes straight into the user's records, so a test must tell the map afterwards, for example with
 * UserInfoUpdated.
 */
#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "ui/screen_fixture.h"

// The real map behind the stand-in hub, as start-up leaves it.
class WorldMapTest : public ScreenTest {
 protected:
  WorldMapTest() {
    hub->GetInChildren<Plate>()->SetActive(false);
    map = Scenes::LoadText(R"(<Scene name="World"><Use template="WorldMap/Map">
        <Camera orthographic="false" background="ink" layers="WorldMap WorldMapInteractable WorldMapHighlight"/>
        <WorldMapNPC slot="npcs" name="pedlar" npcName="hero_cole" uiTemplate="WorldMap/NpcBox" CharScale="0.6286"
                     pos="0 -200"/>
      </Use></Scene>)")
              ->Find<WorldMap>();
    // The lambdas capture the fixture, so a test sees backButton change and can swap mapMusic
    // between calls.
    map->hubLink = {.isBusy = [] { return false; },
                    .showBackButton = [this](bool shown) { backButton = shown; },
                    .worldMapMusic = [this] { return mapMusic; },
                    .defaultWorldMapMusic = [] { return std::string("BGM_NEW_WORLDMAP"); },
                    .tellHome = [](auto&&...) {}};
    map->Init(user, hub);
    map->camHolder->SetLocalPosition({0, 1100, 0});
    map->ShowContents();
    map->Apply(user, MasterTable::Instance());
    map->UpdateGameModTokens();
    Settle();
  }

  // Six entries a chapter: a count of 2 writes twelve threes to both records, replacing earlier
  // progress.
  void ClearChapters(int count) {
    const List<int> won = List<int>::Filled(count * 6, 3);
    user->ModStarRecord->Outpost = won;
    user->ModClearRecord->Outpost = won;
  }
  void OpenChapterList() {
    driver->Tap("OutpostList");
    engine->StepFor(4);
  }
  // Ids count from zero: Chapter(0) is the node Outpost1.
  Handle<OutpostToken> Chapter(int id) { return map->FindToken("Outpost", id).As<OutpostToken>(); }
  bool AvatarIsAt(int id) {
    return (map->userCharacter->GetNode()->WorldPosition() - Chapter(id)->GetNode()->WorldPosition()).Length() < 1e-3f;
  }
  // Turns the terrain's clip value back into a count of areas, 2 after two cleared chapters.
  float RevealedAreas() { return map->mesh->material->GetFloat("_Clip") / WorldMap::kAreaStep; }
  bool TakesInput() {
    return map->cam->receivesInput && map->cam->Sees(Layers::Find("WorldMapInteractable")) && !map->IsProcessing();
  }

  Handle<WorldMap> map;
  bool backButton = true;
  std::string mapMusic = "BGM_NEW_WORLDMAP";  // the hub's choice of track
};

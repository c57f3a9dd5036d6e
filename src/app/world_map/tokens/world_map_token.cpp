/*
 * Opens the scene named by the token's GUID and keeps the map informed. The map is hidden only
 * once the screen is there to be filled, and closing and failing share one callback, so either way
 * it comes back.
 */
#include "app/world_map/tokens/world_map_token.h"

#include "app/world_map/world_map.h"
#include "data/player/user_info.h"
#include "ui/framework/load_scene.h"

void WorldMapToken::OnClick() {
  const Handle<WorldMap> map = mom;
  const bool hides = hideWorldMap;
  const auto restore = [map, hides] {
    if (hides) map->SetActive(true);
    map->OnChildSceneClose();
  };
  const auto fill = [map, hides](Handle<ScenePopupController> screen) {
    screen->GetNode()->CallByName("Init", {map->user});
    if (hides) map->SetActive(false);
  };
  map->OnChildSceneOpen();
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<ScenePopupController>(GUID, fill, map);
  request.closeCallback = restore;
  request.failCallback = restore;
  ClientUtil::OpenScreen(std::move(request));
}

/*
 * Colours the ground, clouds and token icons and shows or hides map objects to suit the running
 * "WorldMap" events and the chosen hard level. UpdateWorldMapEnv works out each wanted colour,
 * compares it with the one chosen last and changes only what differs, so it can be called as often
 * as needed. UpdateEventObjects remembers how an object stood before its event and puts it back
 * once the event is gone.
 */
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "core/colors.h"
#include "data/master/enchant_event.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr float kFadeSeconds = 0.4f;

Ref<MasterHardOutpost> SelectedHardLevel() {
  // Level 0 or below matches no row, which gives null and so no hard colours.
  const int level = RulesHost::Get().SelectedOutpostHardLevel();
  return MasterTable::Instance().MasterHardOutpost.Find(
      [level](const Ref<MasterHardOutpost>& row) { return level > 0 && row->Enabled && row->HardLevel == level; });
}

void Fade(const NodeLike& holder, Color from, Color to, std::function<void(Color)> apply) {
  // One node carries the fade for a whole list, so cancelling on that node stops the former fade
  // of every item in it.
  Tween::CancelAll(holder);
  Tween::Number(holder, 0, 1, kFadeSeconds, [=](float share) { apply(Lerp(from, to, share)); });
}

}  // namespace

// A hard level counts only while `outpostList` is set, so callers must set or clear that handle
// before they call this.
void WorldMap::UpdateWorldMapEnv() {
  const List<Ref<EnchantEvent>> events =
      RulesHost::Get().GetCurrEvent().Where([](const Ref<EnchantEvent>& event) { return event->Atb == "WorldMap"; });
  UpdateEventObjects(events);

  // An event beats the hard level, which beats white.
  const Ref<MasterHardOutpost> hard = outpostList ? SelectedHardLevel() : nullptr;
  // The member pointer names the column to read from the hard level's row. Among the events, the
  // first with the action decides.
  const auto wanted = [&](std::string_view action, std::string MasterHardOutpost::* hardColor) {
    const auto event = events.Find([action](const Ref<EnchantEvent>& running) { return running->Action == action; });
    return event  ? ClientUtil::ParseHexColor(event->Param1)
           : hard ? ClientUtil::ParseHexColor((*hard).*hardColor)
                  : Color{};
  };

  const Color ground = wanted("ChangeWorldMapColor", &MasterHardOutpost::WorldMapColor);
  if (!ClientUtil::SameColor(ground, zoomOutMeshColor)) {
    // The close view is brighter by 1 / 0.825, about 1.21: a ground of 0.825 in the overview
    // becomes 1 from close by.
    constexpr float kBoost = 1 / zoomOutColorRGB;
    zoomOutMeshColor = ground;
    zoomInMeshColor = ground * Color{kBoost, kBoost, kBoost, kBoost};
    for (const Handle<Sprite>& billboard : billboardList) billboard->SetColor(ground);
    TintTerrain(zoomIn ? zoomInMeshColor : zoomOutMeshColor, kFadeSeconds);
  }

  // A colour within rounding of the one chosen last leaves it as it is.
  const Color clouds = wanted("ChangeCloudColor", &MasterHardOutpost::CloudColor);
  if (!ClientUtil::SameColor(clouds, cloudColor)) {
    const Color former = std::exchange(cloudColor, clouds);
    if (!cloudRootList.Empty()) {
      Fade(cloudRootList.First(), former, cloudColor, [list = cloudRootList](Color color) {
        for (const Handle<Sprite>& cloud : list) cloud->SetColor(color);
      });
    }
  }

  const Color tokens = wanted("ChangeModTokenColor", &MasterHardOutpost::TokenColor);
  if (!ClientUtil::SameColor(tokens, tokenColor)) {
    const Color former = std::exchange(tokenColor, tokens);
    if (!modTokens.Empty()) {
      // Taken by reference, so the node created below stays with the first token and the next fade
      // finds it. Being a node of its own, it lets a fade be cancelled without stopping other
      // tweens on the token.
      Handle<Node>& holder = modTokens.First()->colorChanger;
      if (!holder) holder = Node::Create("ColorChanger", modTokens.First());
      Fade(holder, former, tokenColor, [list = modTokens](Color color) {
        for (const Handle<GameContentToken>& token : list) token->UpdateIconColor(color);
      });
    }
  }
}

void WorldMap::UpdateEventObjects(const List<Ref<EnchantEvent>>& events) {
  List<std::string> running;
  for (const Ref<EnchantEvent>& event : events) {
    const bool shows = event->Action == "ShowWorldMapObj";
    if (!shows && event->Action != "HideWorldMapObj") continue;
    running.Add(event->Action + "_" + event->Param1);
    const Handle<Node> object = GetNode()->Find(event->Param1);
    // An object already on record is left alone; recording it again would save the state that the
    // event gave it as the one to restore.
    if (!object || worldmapObjState.Contains(running.Last())) continue;
    worldmapObjState.Add(running.Last(), object->IsActive());
    object->SetActive(shows);
  }
  for (const std::string& key : worldmapObjState.Keys()) {
    if (running.Contains(key)) continue;
    // Cuts at the first underscore, and neither action has one, so a name may contain more:
    // "HideWorldMapObj_old_bridge" gives "old_bridge".
    if (const Handle<Node> object = GetNode()->Find(key.substr(key.find('_') + 1))) {
      object->SetActive(worldmapObjState[key]);
    }
    worldmapObjState.Remove(key);
  }
}

/*
 * Decides which characters stand on the map and runs the visit to one. ShowNpcFuncPopup hides the
 * map, lifts the character out in front through FocusNpc, opens its screen and flies the camera
 * there. ReturnFromNpc is the way back, for a closed screen and for one that failed to open.
 * `targetNpc` marks the character in front, which UpdateNPC leaves untouched meanwhile.
 */
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "ui/framework/boxes/npc_func.h"
#include "ui/framework/load_scene.h"

namespace {

constexpr float kBlurBrightness = 0.4f;
constexpr float kReturnSeconds = 0.25f;

}  // namespace

void WorldMap::UpdateNPC(const Ref<UserInfo>& player) {
  // Everyone is hidden first and only those whose record is open and showable come back, so a
  // character whose condition has lapsed disappears.
  for (const Handle<WorldMapNPC>& npc : dicNpcs.Values()) {
    if (npc != targetNpc) npc->SetActive(false);
  }
  for (const Ref<MasterNpcToken>& record : MasterTable::Instance().MasterNpcToken) {
    if (!record->IsOpen(player)) continue;
    const Handle<WorldMapNPC> npc = dicNpcs.GetOr(record->GUID);
    // Checked before showability, so an open record without a character on the map is reported
    // even if it would not be shown now.
    if (!npc) {
      Log::Error("월드맵에 설치되어 있지 않은 NPC입니다 ({0})", record->GUID);
    } else if (record->IsShowable(player) && npc != targetNpc) {
      npc->Apply(record, player);
      npc->SetActive(true);
    }
  }
}

// Finds a hidden character as well; GetShownNPC asks for an active one.
Handle<WorldMapNPC> WorldMap::GetNPC(const std::string& func) const {
  return dicNpcs.Values().Find([&func](const Handle<WorldMapNPC>& npc) { return npc->HasFunc(func); });
}

Handle<WorldMapNPC> WorldMap::GetShownNPC(const std::string& showCondition) const {
  return dicNpcs.Values().Find([&showCondition](const Handle<WorldMapNPC>& npc) {
    return npc && npc->IsActive() && npc->ShowsUnder(showCondition);
  });
}

void WorldMap::FocusNpc(const Handle<WorldMapNPC>& npc) {
  // Puts an earlier character back before its parent and layer are overwritten below; they are its
  // only record of where it belongs.
  RollBackNpc();
  targetNpc = npc;
  targetNpcParent = npc->GetNode()->Parent();
  targetNpcLayer = npc->GetNode()->Layer();
  npc->GetNode()->SetParent(userCharacter->GetNode()->Parent());  // outside `contents`, which is hidden meanwhile
  npc->ShowInFront(true, Layers::Find("WorldMapHighlight"));
}

void WorldMap::RollBackNpc() {
  // The target is cleared as it is taken, so a second call does nothing and callers need not ask
  // whether one is in front.
  const Handle<WorldMapNPC> npc = std::exchange(targetNpc, nullptr);
  if (!npc) return;
  npc->GetNode()->SetParent(targetNpcParent);
  npc->ShowInFront(false, targetNpcLayer);
}

Routine WorldMap::ShowNpcFuncPopup(Handle<WorldMapNPC> npc, std::string call, NpcScreenCallback callback) {
  const List<std::string> words = Text::Split(call, '|');
  // A day-progress event is the player's own, not the character's: its screen opens over the map as the hub's does,
  // for the event that the character names ("DayProgressQuestPopup|0").
  if (words[0] == "DayProgressQuestPopup") {
    // "DayProgressQuestPopup" without a number, or with a word that is none, gives no id and ends
    // in the log entry below.
    const std::optional<int> id = words.Count() > 1 ? Text::TryParseInt(words[1]) : std::nullopt;
    const Ref<MasterDayProgressEvent> event =
        id ? MasterTable::Instance().MasterDayProgressEvent.GetOr(*id) : Ref<MasterDayProgressEvent>();
    if (!event) co_return Log::Error("{0} names no day-progress event", call);
    const Ref<UserInfo> player = user;
    const std::string type = event->Type;
    ClientUtil::LoadScene<ScenePopupController>(
        "DayProgressQuestPopup",
        [player, type](Handle<ScenePopupController> screen) { screen->GetNode()->CallByName("Init", {player, type}); },
        this);
    co_return;
  }

  processing = true;
  ShowAllContents(false);
  FocusNpc(npc);
  // Shared with the callback, because the screen can fail or close before this routine wakes
  // again.
  const auto over = New<bool>(false);
  const Callback comeBack = Bind([this, npc, over] {
    *over = true;
    processing = false;
    ReturnFromNpc(npc);
  });
  // The hub lifts the blur by itself when the screen closes.
  const auto fill = Bind([this, npc, comeBack, callback, words](Handle<NpcFuncPopup> screen) {
    if (!screen) return;
    // Runs however this function is left, so the map is not kept busy if filling the screen goes
    // wrong.
    const ScopeExit done([this] { processing = false; });
    screen->Request(New<CameraBlurRequest>(true, kBlurBrightness));
    screen->Request(New<HighlightCameraRequest>(true, "WorldMapHighlight"));
    screen->Init(user, comeBack, npc);
    // An event's screens are told their event after the character's part: "DungeonEventPopup|3".
    if (Text::Contains(words[0], "DungeonEvent") && words.Count() > 1) {
      // "DungeonEventPopup|3" calls Init with 3; a DungeonEvent screen outside the four names
      // below gets InitByNpcToken with the same number.
      const int eventID = Text::ParseInt(words[1]);
      const char* method = words[0] == "DungeonEventPopup" || words[0] == "DirectDungeonEventMenu" ||
                                   words[0] == "SnowmanDungeonEvent" || words[0] == "DungeonEventShop"
                               ? "Init"
                               : "InitByNpcToken";
      if (!screen->GetNode()->CallByName(method, {eventID})) Log::Error("{0} takes no event", words[0]);
    }
    if (callback) callback(screen);
  });
  auto request = ClientUtil::ScreenRequest::For<NpcFuncPopup>(words[0], fill, this);
  request.failCallback = comeBack;
  ClientUtil::OpenScreen(std::move(request));

  // One frame is left for an early failure. The way back is then already under way, and a flight
  // to the character would cancel it.
  co_await NextFrame();
  if (*over) co_return;
  RememberCameraPlace();
  MoveCamera(npc);
  while (processing) co_await NextFrame();
}

void WorldMap::ReturnFromNpc(const Handle<WorldMapNPC>& npc) {
  RememberCameraPlace();  // the flight may not have begun
  // The character stays in front until the camera has landed. If a token is clicked before that,
  // this callback never runs, so LoadGameStartScene calls RollBackNpc itself, and the remembered
  // place stays valid for the next return.
  MoveCamera(GetInboundCamPos(backupCamPos), CameraSetting(), kReturnSeconds, BindWeak([this, npc] {
               backupCamPos = {};
               RollBackNpc();
               npc->UpdateUI();
             }));
  ShowAllContents(true);
  UpdateGameModTokens();
}

#include "app/hub/resume_battle.h"

#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/dungeon_name.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rank.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/master_world_map_token.h"
#include "data/player/user_info.h"
#include "features/meta/events/direct_dungeon_event.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/modes/mode_battle.h"
#include "features/modes/raid/enter_raid.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kFadeSeconds = 0.15f;
constexpr float kCoverSeconds = 0.5f;
constexpr int kAllChapters = -1;  // the campaign's token on the map, which opens the chapter list
// What the map may take to open a menu. It may be busy for ever, or the token locked.
constexpr int kMenuWaitFrames = 600;
// The typed call's failure when the server was never reached: the battle is not given up for that.
constexpr std::string_view kNoConnection = "UNABLE_TO_CONNECT_CHECK_NETWORK";

bool IsArena(const std::string& mod) { return mod == "Arena" || mod == "LegendArena"; }

// The map's character that offers a direct event, as its master row names it: the row's call, or none.
Ref<MasterNpcToken> DirectEventCharacterOf(int eventID) {
  const std::string id = std::to_string(eventID);
  return MasterTable::Instance().MasterNpcToken.Find([&](const Ref<MasterNpcToken>& npc) {
    if (!npc || !npc->Func.starts_with("ShowPopup:DirectDungeonEvent")) return false;
    const List<std::string> parts = Text::Split(npc->Func, '|');
    return parts.Count() > 1 && parts[1] == id;
  });
}

int EventOf(int modID) {
  const Ref<MasterDungeonEventDungeon> dungeon = MasterTable::Instance().MasterDungeonEventDungeon.GetOr(modID);
  return dungeon ? dungeon->EventID : -1;
}

// The end that the battle's screen sets on it, as its start would have. A direct event's battle ends as its character's
// pop-up ends it, whether it goes on over that pop-up or over the hub; any other event's battle goes on over the hub,
// and still ends on the result scene that its dungeon names, which is what claims the win.
std::function<void(const Handle<GameView>&)> OwnEndOf(const ParameterBase& seed) {
  if (seed.Mod != "DungeonEventDungeon") return {};
  const Ref<MasterDungeonEventDungeon> dungeon =
      MasterTable::Instance().MasterDungeonEventDungeon.GetOr(seed.GetIntModID());
  if (!dungeon) return {};
  if (DirectEventCharacterOf(dungeon->EventID)) {
    return [](const Handle<GameView>& view) { DirectDungeonEventMenu::SetBattleEnd(view); };
  }
  if (dungeon->ResultScene.empty()) return {};
  return [scene = dungeon->ResultScene](const Handle<GameView>& view) {
    view->overrideBattleEnd = DungeonEventDungeon::OwnResultEnd(view, scene);
  };
}

// The token that opens the battle's mode menu, or none.
Handle<GameContentToken> TokenOf(const WorldMap& map, const ParameterBase& seed) {
  const std::string& mod = seed.Mod;
  const int modID = seed.GetIntModID();
  const MasterTable& tables = MasterTable::Instance();
  if (mod == "Outpost") {
    const Ref<MasterOutpostDungeon> dungeon = tables.MasterOutpostDungeon.GetOr(modID);
    return dungeon ? map.FindToken("Outpost", dungeon->OutpostID) : nullptr;
  }
  if (mod == "StoryDungeon") {
    const Ref<MasterStoryDungeonDungeon> stage = tables.MasterStoryDungeonDungeon.GetOr(modID);
    return stage ? map.FindToken("StoryDungeon", stage->DungeonID) : nullptr;
  }
  if (mod == "AbyssCrackDungeon" || mod == "AbyssCrackBossDungeon") return map.FindToken("AbyssCrack");
  if (mod == "RedDragon" || mod == "MonsterDungeon") return map.FindToken("MonsterDungeon");
  if (mod == "LegendArena") return map.FindToken("Arena");
  if (mod.starts_with("Invasion")) return map.FindToken("Invasion");
  return map.FindToken(mod);
}

// Waits a frame at a time while `waiting` holds, for a bounded time. False when the time ran out.
Routine WaitWhile(std::function<bool()> waiting, Ref<bool> done) {
  for (int frame = 0; frame < kMenuWaitFrames; ++frame) {
    if (!waiting()) {
      *done = true;
      co_return;
    }
    co_await NextFrame();
  }
  *done = !waiting();
}

// The battle is not offered again from here: the cover goes and the reason is logged.
void GiveUpWaiting(const Handle<MainMenu>& hub, const std::string& what) {
  Log::Error("The interrupted battle cannot go on: {0}", what);
  hub->HideBattleLoading();
}

// A direct event's battle goes on over the pop-up of the event's character, as a tap on it would open it; every
// other event's battle, and one whose character is not on the map, over the hub.
Routine OpenEventDungeon(Handle<MainMenu> hub, Handle<WorldMap> map, int modID, ResumeBattle::StartAction start) {
  const Ref<MasterNpcToken> row = DirectEventCharacterOf(EventOf(modID));
  const Handle<WorldMapNPC> npc = row ? map->GetNPC(row->Func) : nullptr;
  if (!npc) co_return start(hub);
  const std::string& func = row->Func;  // "ShowPopup:" and the call that the character's tap makes
  const size_t colon = func.find(':');
  const size_t end = func.find(':', colon + 1);
  const std::string call = func.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
  const auto screen = New<Handle<ScenePopupController>>();
  map->StartRoutine(map->ShowNpcFuncPopup(npc, call, [screen](Handle<NpcFuncPopup> opened) { *screen = opened; }));
  const auto done = New<bool>(false);
  co_await hub->StartRoutine(WaitWhile([screen] { return !*screen; }, done));
  if (!*done) co_return GiveUpWaiting(hub, "the event's pop-up did not open");
  if (const Handle<DirectDungeonEventMenu> direct = screen->As<DirectDungeonEventMenu>())
    direct->SetMasterDungeon(modID);
  start(*screen);
}

}  // namespace

void ResumeBattle::Open(const Ref<UserInfo>& player, const Handle<MainMenu>& hub) {
  user = player;
  mainMenu = hub;
  GetNode()->SetActive(true);
  widget->SetActive(false);
  blocker->SetActive(true);
  userActions = GameManager::Instance()->GetBattleLoadable(user->LastBattleSeed);
  waitBox->SetActive(true);
  GameServerClient::Instance().CallCloudFunc<Value>("GetLastBattleSeed", BindWeak(&ResumeBattle::OnSeed),
                                                    BindWeak(&ResumeBattle::OnSeedFailed),
                                                    {{"BattleLoadable", userActions.has_value()}});
}

void ResumeBattle::OnSeedFailed(const std::string& message) {
  // Unreached, the server still holds the battle and the device its save: both wait for the next start.
  if (message == kNoConnection) {
    Close();
  } else {
    No();
  }
  waitBox->SetActive(false);
}

void ResumeBattle::Close() { GetNode()->SetActive(false); }

bool ResumeBattle::IsOpen() const { return GetNode()->IsActive(); }

void ResumeBattle::OnSeed(const Value& reply) {
  if (!reply.IsMap()) {
    Log::Error("The last battle's seed is no record");
    return No();
  }
  dicBattleSeed = reply.AsMap();
  param = New<ParameterBase>();
  Util::CopySameNameValues(dicBattleSeed, param);
  const Ref<ConstValue> constants = MasterTable::Const();
  if (constants->RankMods.Contains(param->Mod) && param->ResumeFromBeginning > constants->MaxResumeFromBeginning) {
    return No();
  }
  if (param->Mod != "Raid") return ShowOffer();
  GameServerClient::Instance().CallCloudFunc("CheckRaidContinue",
                                             BindWeak([this](bool success, Dict&) { success ? ShowOffer() : No(); }),
                                             {{"RaidObjectID", param->ModID}});
}

std::string ResumeBattle::OfferedName() const {
  return Text::Replace(GetDungeonName(param->Mod, param->ModID, param->SubID, param->EventID), "\n", " - ");
}

void ResumeBattle::ShowOffer() {
  widget->SetActive(true);
  widget->SetAlpha(0);
  Tween::Alpha(widget, 1, kFadeSeconds).Eased(Ease::OutQuad);
  dungeonName->SetText(OfferedName());
  waitBox->SetActive(false);
}

void ResumeBattle::Yes() {
  if (param->Mod == "TrialTower") {
    const Ref<MasterTrialTower> tower = MasterTrialTower::GetCurTrialTowerInfo();
    if (!tower || tower->ID != param->GetIntModID()) {
      No();
      ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("TRIAL_TOWER_SEASON_ALREADY_FINISHED_2"), mainMenu);
      return;
    }
  }
  // The hub owns the routine, so that it outlives the offer.
  mainMenu->StartRoutine(OpenMenu(this, param, Bind(&ResumeBattle::StartBattle)), "ResumeBattle");
}

void ResumeBattle::No() {
  if (mainMenu) mainMenu->HideBattleLoading();
  GameManager::Instance()->ClearBattleProgress();
  Close();
  GameServerClient::Instance().CallCloudFuncNonBlock("ClearPlayStatus", [](bool, Dict&) {});
}

// The raid may have ended while the offer stood: the server is asked again before the raid's page opens.
void ResumeBattle::ContinueRaid(const Handle<EnterRaid>& raids, const StartAction& start) {
  const std::string raidID = param->ModID;
  const std::string name = OfferedName();
  GameServerClient::Instance().CallCloudFunc(
      "CheckRaidContinue", BindWeak([this, raids, raidID, name, start](bool success, Dict&) {
        if (!raids) return No();
        if (success) return raids->ShowRaidDetail(raidID, false, true, start);
        No();
        ClientUtil::ShowPopupBox(Format(ClientUtil::GetLocalStr("CAN_NOT_RESUME_RAID_BATTLE"), name), mainMenu,
                                 [raids] {
                                   if (raids) raids->OnMessage(nullptr, EPopupMsg::GoToRaidMain, {});
                                 });
      }),
      {{"RaidObjectID", raidID}});
}

// A rank battle counts until the ranks are settled, a while after the event closes; later it is given up.
void ResumeBattle::ContinueRank(const Handle<ScenePopupController>& menu, int modID, const StartAction& start) {
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(modID);
  const int waitMinutes = MasterTable::Const()->RankClaimRewardWaitTimeMinute;
  if (event && Util::GetServerTime() < event->CloseTime.ToServerTime().AddMinutes(waitMinutes)) return start(menu);
  No();
  ClientUtil::ShowPopupBox(Format(ClientUtil::GetLocalStr("CAN_NOT_RESUME_RAID_BATTLE"), OfferedName()), mainMenu,
                           [menu] {
                             if (menu) menu->OnMessage(nullptr, EPopupMsg::GoToWorldMap, {});
                           });
}

// Any other mode resumes on the very engine that its start made, which the server's replay starts from as well.
Ref<GameMaster> ResumeBattle::MakeEngine(const std::string& mod, const Dict& seed) {
  if (!IsArena(mod)) return ModeBattle::MakeEngine(seed);
  const auto arena = New<BattleSeedArena>();
  Util::CopySameNameValues(seed, arena);
  const auto engine = New<GMArena>();
  engine->battleOrigin =
      mod == "Arena" ? GameMaster::GenerateArenaStatus(arena) : GameMaster::GenerateLegendArenaStatus(arena);
  engine->battleStatus = Util::DeepCopy(engine->battleOrigin);
  return engine;
}

void ResumeBattle::StartBattle(Handle<ScenePopupController> father) {
  const std::string mod = param->Mod;
  Ref<GameMaster> engine;
  try {
    engine = MakeEngine(mod, dicBattleSeed);
  } catch (const Error& error) {
    Log::Exception(error);
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("INVALID_BATTLE_INFO"), mainMenu);
    return No();
  }
  const bool loaded = GameManager::Instance()->LoadBattleProgress(*engine, userActions);
  // A replay that failed half-way has changed the state: the battle starts again from its untouched seed.
  if (!loaded && userActions) engine = MakeEngine(mod, dicBattleSeed);
  if (mod != "Mine") return OpenBattleOver(father, engine, loaded);
  // The mine's menu opens between the mine list and the battle. A mine that has left the list is told of; the offer
  // stays, its No leads out.
  const Handle<ResumeBattle> self = this;
  const ModeBattle::EntryOpener openMine = ModeBattle::ResumeEntry(mod);
  if (father && openMine &&
      openMine(father, param->GetIntModID(), [self, engine, loaded](Handle<ScenePopupController> mine) {
        if (self) self->OpenBattleOver(mine, engine, loaded);
      })) {
    return;
  }
  ClientUtil::ShowPopupBox(Format(ClientUtil::GetLocalStr("CAN_NOT_FOUND_RAID_RECORD"), OfferedName()), mainMenu);
  GiveUpWaiting(mainMenu, "the mine list has no such mine");
}

void ResumeBattle::OpenBattleOver(const Handle<ScenePopupController>& father, const Ref<GameMaster>& engine,
                                  bool loaded) {
  ModeBattle::OpenBattle(engine, father ? father : Handle<ScenePopupController>(mainMenu), loaded, OwnEndOf(*param));
  Close();
}

Routine ResumeBattle::OpenMenu(Handle<ResumeBattle> self, Ref<ParameterBase> seed, StartAction start) {
  const Handle<MainMenu> hub = self->mainMenu;
  const int modID = seed->GetIntModID();
  const std::string mod = seed->Mod;
  hub->ShowBattleLoading(self->user->Level, mod, modID);
  co_await Seconds(kCoverSeconds);

  const Handle<WorldMap> map = WorldMap::Instance;
  if (mod == "Outpost") {
    if (const Handle<GameContentToken> chapters = map->FindToken("Outpost", kAllChapters)) {
      map->ShowOutpostList(chapters);
    }
    const auto done = New<bool>(false);
    co_await hub->StartRoutine(WaitWhile([map] { return !map->outpostList; }, done));
    if (!*done) co_return GiveUpWaiting(hub, "the chapter list did not open");
  }
  if (mod == "DungeonEventDungeon") {
    co_await OpenEventDungeon(hub, map, modID, start);
  } else {
    co_await OpenModeMenu(self, map, seed, start);
  }
}

// The menu of the mode that the battle's token opens, and in it the entry of the battle's dungeon.
Routine ResumeBattle::OpenModeMenu(Handle<ResumeBattle> self, Handle<WorldMap> map, Ref<ParameterBase> seed,
                                   StartAction start) {
  const Handle<MainMenu> hub = self->mainMenu;
  const int modID = seed->GetIntModID();
  const std::string mod = seed->Mod;
  const Handle<GameContentToken> token = TokenOf(*map, *seed);
  if (!token) {
    Log::Error("token is null (Mod : {0}, ModId : {1}", mod, modID);
    hub->HideBattleLoading();  // the offer stays, and its No leads out
    co_return;
  }
  const auto menu = New<Handle<ScenePopupController>>();
  const auto opened = New<bool>(false);
  map->OnClick(token, [menu, opened](Handle<ScenePopupController> loaded) {
    *menu = loaded;
    *opened = true;
  });
  const auto done = New<bool>(false);
  co_await hub->StartRoutine(WaitWhile([opened] { return !*opened; }, done));
  if (!*done || !*menu) co_return GiveUpWaiting(hub, "the mode's menu did not open");

  if (mod == "Raid") {
    const Handle<EnterRaid> raids = menu->As<EnterRaid>();
    if (!raids) co_return GiveUpWaiting(hub, "the raid menu did not open");
    // The raid's page reads the raids that the menu fetches as it opens.
    const auto listed = New<bool>(false);
    co_await hub->StartRoutine(WaitWhile([] { return RaidCache::Instance().lastGetRaidTimeStamp == -1; }, listed));
    if (!*listed) co_return GiveUpWaiting(hub, "the raids were never fetched");
    co_return self->ContinueRaid(raids, start);
  }
  if (mod == "Rank") co_return self->ContinueRank(*menu, modID, start);
  // The mine list hands its mine's menu over only once the battle has been rebuilt.
  const ModeBattle::EntryOpener openDungeon = mod == "Mine" ? nullptr : ModeBattle::ResumeEntry(mod);
  if (openDungeon) {
    if (!openDungeon(*menu, modID, start)) GiveUpWaiting(hub, "the mode's menu has no such dungeon");
  } else {
    // A mode without an entry screen of its own fights over its menu.
    start(*menu);
  }
}

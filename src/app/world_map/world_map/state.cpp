/*
 * Runs the world map's life: it gathers the tokens from the scene, ties them to the player and the
 * master table, and shows, hides and refreshes them. OnCreate must come first, since Init builds
 * the road graph from the tokens it collects. Init stores the user and the hub that later updates
 * and messages rely on. The terrain and particles exist apart from the rest: Hide destroys them
 * and UnHide spawns them again. Raid and merchant data are fetched from the server only when the
 * held copy is missing or too old.
 */
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "core/util.h"
#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rankings/rank_event_cache.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene/resources.h"
#include "ui/framework/parts/blur_control.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kRaidListSeconds = 300;

void RevealUpTo(MeshRenderer& terrain, float area) {
  terrain.OwnMaterial().SetFloat("_Clip", area);
  terrain.OwnMaterial().SetFloat("_CurrentArea", area);
}

}  // namespace

void WorldMap::OnCreate() {
  Instance = Handle<WorldMap>(this);
  if (!cam) cam = camHolder->GetInChildren<Camera>(Search::WithInactive);
  // Depends on the line above: the blur is looked up on the camera, so the camera has to be found
  // first.
  if (!blur && cam) blur = cam->Get<BlurControl>();
  // Inactive tokens are included because Apply looks its records up in this list and switches the
  // matching tokens on.
  gameModTokens = contents->GetAllInChildren<GameContentToken>(Search::WithInactive);
  modTokens = modRoot->GetAllInChildren<GameContentToken>(Search::WithInactive);
  outpostTokens = outpostRoot->GetAllInChildren<OutpostToken>(Search::WithInactive);
  for (const Handle<GameContentToken>& token : gameModTokens) token->SetUp();
  for (const Handle<WorldMapNPC>& npc : npcRoot->GetAllInChildren<WorldMapNPC>(Search::WithInactive)) {
    dicNpcs.Add(npc->GetNode()->Name(), npc);
  }
  billboardList = billboardRoot->GetAllInChildren<Sprite>(Search::WithInactive);
  cloudRootList = cloudRoot->GetAllInChildren<Sprite>(Search::WithInactive);
  outpostRoot->SetActive(false);
  roadRoot->SetActive(false);
  userCharacter->SetActive(false);
  ShowParticles(false);
  // A starting value until UpdateWorldMapProgress sets the area from the player's own progress.
  RevealUpTo(*mesh, 1);
}

void WorldMap::OnEnable() {
  // Before Init there is no user to fetch or update for; Init makes both of these calls itself.
  if (!initialized) return;
  FetchPackManShop();
  UpdateWorldMapEnv();
}

void WorldMap::OnDestroy() {
  // Another map may have taken over Instance since this one was created, and then it must keep it.
  if (Instance == Handle<WorldMap>(this)) Instance = nullptr;
  father = nullptr;
  hubLink = {};
}

void WorldMap::Init(const Ref<UserInfo>& player, const PopupListener& hub) {
  initialized = true;
  user = player;
  father = hub;
  camAngle->SetLocalEuler({CameraSetting()->camAngle, 0, 0});
  viewDistance = CameraSetting()->camDist;
  // Needs the tokens from OnCreate, and has to be done before FindPath is called, which reads the
  // graph without a check.
  BuildGraph();
  UpdateWorldMapProgress(user);
  userCharacter->Initialize(user);
  userCharacter->SetInitPos(FindToken(GameModType::StartingPoint)->GetNode()->WorldPosition());
  UpdateNPC(user);
  UpdateWorldMapEnv();
  RankMenuCache::FetchMyRank(user, {});
  PvPPage::FetchPvPRankInfo(user);
  TrialTowerRanks::FetchTrialTowerRankInfo(user);
  AbyssCrackRanks::FetchAbyssCrackRankInfo(user);
  FetchPackManShop();
  UpdateOutpostGuide();
}

void WorldMap::Apply(const Ref<UserInfo>& player, const MasterTable& table) {
  for (const Ref<MasterWorldMapToken>& record : table.MasterWorldMapToken) {
    // A skipped record leaves its token as it stands: nothing here switches a token off.
    if (!record->Enabled || record->Mod.empty()) continue;
    const Handle<GameContentToken> token =
        gameModTokens.Find([&](const Handle<GameContentToken>& candidate) { return candidate->GUID == record->GUID; });
    if (!token) {
      Log::Error("존재하지 않는 토큰 - {0}", record->GUID);
      continue;
    }
    token->SetActive(true);
    token->mom = Handle<WorldMap>(this);
    token->Init(player, record, this);
  }
  userCharacter->Apply(player);
}

void WorldMap::ShowAllContents(bool isShow) {
  contents->SetActive(isShow);
  // Being shown is not enough for the character, which also needs the map zoomed in. The particles
  // below further require that the blur is off, and a map without a blur control counts as not
  // blurred.
  userCharacter->SetActive(isShow && zoomIn);
  cameraDraggableTarget->SetEnabled(isShow);
  cam->receivesInput = isShow;
  SendToFather(EPopupMsg::ShowWorldMapUI, {isShow});
  ShowParticles(zoomIn && !(blur && blur->isOn));
}

void WorldMap::ShowParticles(bool shown) {
  if (particles) particles->SetActive(shown);
}

void WorldMap::UpdateGameModTokens() {
  // The same flag stops UpdateWorldMapProgress, so while it is set the tokens' user data and the
  // revealed area both stay as they were.
  if (holdUpdateGameModTokens) return;
  for (const Handle<GameContentToken>& token : gameModTokens) token->UpdateUserData(user);
}

void WorldMap::UpdateWorldMapProgress(const Ref<UserInfo>& player) {
  // The mesh is null between Hide and UnHide; UnHide calls this again once it has spawned a new
  // one.
  if (holdUpdateGameModTokens || !mesh) return;
  const int last = player->GetLastOutpostID(0, true);
  const int finalDungeon = MasterTable::Instance().MasterOutpost[last]->Dungeons.Last();
  // A star in the last dungeon of the last outpost opens one area more. If that outpost is 5, the
  // terrain is revealed to 6 * kAreaStep with a star and to 5 * kAreaStep without.
  const int progress = player->GetModStarRecord("Outpost", finalDungeon) > 0 ? last + 1 : last;
  RevealUpTo(*mesh, progress * kAreaStep);
}

void WorldMap::UpdateOutpostGuide() {
  // Evaluated only when called, so a change of the user's progress or of the hub link shows after
  // the next call.
  outpostGuide->SetActive(user && user->GetLastOutpostID(0, true) < OUTPOST_GUIDE_ID && !hubLink.isBusy());
}

void WorldMap::UpdateQuestPlace(const Ref<UserInfo>& player) {
  for (const Handle<GameContentToken>& token : gameModTokens) token->UpdateQuestPlace(player);
}

void WorldMap::UpdateUserCharacter(const Ref<UserInfo>& player) { userCharacter->Apply(player); }

void WorldMap::Hide() {
  SetActive(false);
  // The member is emptied as its node is destroyed, so UnHide sees that it must spawn another. The
  // mesh is a component and its node has to go, while the particles are held as a node already.
  if (mesh) Destroy(std::exchange(mesh, nullptr)->GetNode());
  if (particles) Destroy(std::exchange(particles, nullptr));
}

void WorldMap::UnHide() {
  SetActive(true);
  const auto spawn = [this](const char* path) {
    const Handle<Node> node = Resources::Spawn(path, meshRoot);
    // Spawned nodes and their children take over the layer of the root they hang under.
    node->SetLayerWithChildren(meshRoot->Layer());
    return node;
  };
  if (!mesh) mesh = spawn("WorldMap/WorldMapMesh")->Get<MeshRenderer>();
  // A newly spawned mesh knows neither the zoom colour nor the player's progress, so both are set
  // again here, whether or not the mesh was just made.
  mesh->OwnMaterial().SetColor("_Color", outpostList ? zoomInMeshColor : zoomOutMeshColor);
  if (user) UpdateWorldMapProgress(user);
  if (!particles) particles = spawn("WorldMap/WorldMapParticles");
  ShowParticles(outpostList && !(blur && blur->isOn));
}

// The chapters' tokens under a hidden root are named again here; a shown root's tokens see the change themselves.
void WorldMap::OnLocalize() {
  if (outpostRoot->IsActive()) return;
  for (const Handle<OutpostToken>& token : outpostTokens) {
    if (token->IsActive() && token->mom) token->OnLocalize();
  }
}

void WorldMap::FetchRaidList() {
  const float stamp = RaidCache::Instance().lastGetRaidTimeStamp;
  // A stamp of -1 means that no list has been received, and the request goes out at once.
  // Otherwise the list is kept for 300 seconds: with a stamp of 1000, a call at 1300 returns and
  // one at 1301 asks again.
  if (stamp != -1 && FrameClock::UnscaledNow() <= stamp + kRaidListSeconds) return;
  user->CallCloudFunction("GetRaidList", {}, BindWeak([this](const CloudResult& result) {
                            // The stamp is left alone on failure, so the next call is not held
                            // back by this attempt.
                            if (result.failed) return;
                            RaidCache::Instance().lastGetRaidTimeStamp = static_cast<float>(FrameClock::UnscaledNow());
                            RaidCache::Instance().ApplyRaidInfo(result.reply, user);
                            if (const auto raid = FindToken(GameModType::Raid)) raid->UpdateUserData(user);
                          }));
}

void WorldMap::FetchPackManShop() {
  if (!user || !GameServerClient::Instance().initialized()) return;  // without a server there is no merchant to ask for
  const Ref<MasterNpcToken> merchant = MasterTable::Instance().MasterNpcToken.Find(
      [](const Ref<MasterNpcToken>& row) { return Text::Contains(row->Func, "PackManShop"); });
  if (!merchant || !merchant->IsOpen(user)) return;
  const Ref<PackManShopInfo> shop = user->PackManShop;
  // Stock is kept until NextAppearMinutes after its end date. If it ended at 12:00 and that number
  // is 30, a call at 12:30 still returns and one at 12:31 fetches. An empty list is fetched
  // whatever its date.
  if (!shop->SellList.Empty() &&
      shop->EndDate.ToServerTime() >= Util::GetServerTime().AddMinutes(-shop->NextAppearMinutes)) {
    return;
  }
  const auto stock = BindWeak([this](const Value& reply) {
    // The reply is written into the user's existing shop by field name, before the NPCs and the
    // hub are told, so that both find the new stock.
    Util::CopySameNameValues(reply.AsMap(), *user->PackManShop);
    UpdateNPC(user);
    SendToFather(EPopupMsg::NewUserInfoReceived);
  });
  // A failure only shows a message. The shop is not touched, so the same test lets a later call
  // try again.
  const auto complain = BindWeak([this](const std::string& message) {
    SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(message)});
  });
  GameServerClient::Instance().CallCloudFunc<Value>("FetchPackManShop", stock, complain);
}

Handle<Node> WorldMap::GetModTokenTransform(const std::string& guid) const {
  // Searches the tokens under modRoot, not the gameModTokens that the FindToken methods use. An
  // unknown GUID gives null.
  const auto token = modTokens.Find([&](const Handle<GameContentToken>& candidate) { return candidate->GUID == guid; });
  return token ? token->GetNode() : nullptr;
}

Handle<GameContentToken> WorldMap::FindToken(GameModType type) const {
  return gameModTokens.Find([type](const Handle<GameContentToken>& token) { return token->modType == type; });
}

Handle<GameContentToken> WorldMap::FindToken(const std::string& mod, std::optional<int> modID) const {
  return gameModTokens.Find([&](const Handle<GameContentToken>& token) {
    // Without a modID, the name of the mod alone decides.
    return token->gameMod->Mod == mod && (!modID || token->gameMod->ModID == *modID);
  });
}

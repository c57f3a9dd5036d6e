/*
 * Fills the panel over one tile and turns its buttons into requests to the room. Apply stores the
 * tile and builds name, background and monsters, then calls UpdateUI for the banners and UpdateBtn
 * for buttons and prices; a later change of the same tile runs only those two again. Both read the
 * room's state afresh through listener, so listener and its state must be there before Apply. The
 * two request paths check that state again at the click, since it may have moved on since the last
 * drawing, and then pass the tile on or refuse.
 */
#include "features/guild_battle/guild_battle_tile_info.h"

#include "battle/rules/monsters/monster_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "features/modes/stages/monster_rows.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/widgets/panel.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr int kMonsterSort = -200;

}  // namespace

void GuildBattleTileInfoPopup::Apply(const Ref<Tile>& shown) {
  tile = shown;
  const MasterTable& tables = MasterTable::Instance();
  const auto master = FindByID(tables.MasterGuildBattleTile, tile->MasterTileID);
  title->SetText(master ? master->GetName() : "");
  if (background && master && !master->BattleBG.empty()) ClientUtil::LoadTexture("Map/" + master->BattleBG, background);
  // The bosses' tiles scale their monsters by deltas of their own.
  const bool boss = tile->type.find("Boss") != std::string::npos;
  // Stays empty for a tile without a stage and is still handed to the list. The monsters take the
  // tile's deltas of this moment, as TileInfoUpdated does not build the rows again.
  List<Ref<MonsterInfo>> standing;
  if (const Ref<MasterGuildBattleStage> stage = GuildBattleRules::StageOf(*tile)) {
    for (int id : stage->Monsters) {
      const auto monster = New<MonsterInfo>();
      monster->Generate(nullptr, id, boss ? tile->BossHthDelta : tile->HthDelta,
                        boss ? tile->BossAtkDelta : tile->AtkDelta);
      standing.Add(monster);
    }
  }
  monList->Apply(standing);
  for (const Handle<UILIstItemMonsterDetail>& row : monList->GetAllItems<UILIstItemMonsterDetail>()) {
    row->SetSort(kMonsterSort, "Top");
    // The bars and the attack's figure have drawing places of their own, which must stand over the figure.
    for (const Handle<Panel>& panel : row->GetAllInChildren<Panel>(Search::WithInactive)) panel->sortingLayer = "Top";
  }
  UpdateUI();
  UpdateBtn();
}

void GuildBattleTileInfoPopup::TileInfoUpdated(const Ref<Tile>& changed) {
  // Changes of other tiles are ignored, and so is every change while no tile is shown, as after
  // ClearTileData.
  if (!tile || changed->objectId != tile->objectId) return;
  tile = changed;
  UpdateUI();
  UpdateBtn();
}

std::string GuildBattleTileInfoPopup::GetTileDataID() const { return tile ? tile->objectId : ""; }

void GuildBattleTileInfoPopup::UpdateUI() {
  const Ref<GuildBattleState> battle = listener->State();
  const std::string& own = battle->guildId;
  // The first three banners follow the owner, the last two the fight, so they can show together:
  // an own tile with a status starting "playingBy" shows both ourAreaRoot and attackedAreaRoot.
  neutralAreaRoot->SetActive(tile->owner.empty());
  ourAreaRoot->SetActive(tile->owner == own);
  opponentAreaRoot->SetActive(!tile->owner.empty() && tile->owner != own);
  attackedAreaRoot->SetActive(tile->owner == own && tile->status.starts_with("playingBy"));
  pvpAreaRoot->SetActive(tile->status.starts_with("conflict"));
}

void GuildBattleTileInfoPopup::UpdateBtn() {
  const Ref<GuildBattleState> battle = listener->State();
  const Ref<GuildPlayerState> player = listener->Me();
  const DateTime now = Util::GetServerTime();
  // Me() may be null; testing it first keeps the rules from being given a null player.
  const bool usable =
      player && GuildBattleRules::IsAlive(*player, now) && GuildBattleRules::EnterableTile(*battle, *tile);
  const std::string& own = battle->guildId;
  for (const Handle<Button>& button : {enterBtn, pvpBtn, forceSecureBtn}) button->SetInteractable(usable);
  forceSecurePrice->SetText(ToText(battle->ForceSecureTileActionCount));
  // Offered only for another guild's "NormalBattle" tile, and only while the price is at least 1:
  // a price of 0 hides the button.
  const bool securable = battle->ForceSecureTileActionCount >= 1 && tile->type == "NormalBattle" &&
                         !tile->owner.empty() && tile->owner != own;
  forceSecureBtn->SetActive(securable);
  LBAtkFirstOrSecond->SetText(
      ClientUtil::GetLocalStr(tile->owner == own ? "LABEL_GB_ATTACK_FIRST" : "LABEL_GB_ATTACK_SECOND"));
  // Who fights first on the tile: of the player's guild or not; nobody yet, neither.
  const Ref<UserInfo> me = listener->Player();
  const std::string ownGuild = me && me->GuildInfo ? me->GuildInfo->objectId : own;
  const bool enemyFights = !tile->players.Empty() && tile->players[0]->guildId != ownGuild;
  const bool allyFights = !tile->players.Empty() && tile->players[0]->guildId == ownGuild;
  // A status other than these three kinds leaves the grids as last set. Watching a duel does not
  // depend on usable, so a player who cannot enter may still watch.
  if (tile->status.starts_with("conflict:")) {
    enterGrid->SetActive(false);
    pvpGrid->SetActive(false);
    showPlayBtn->SetActive(true);
    showPlayBtn->SetInteractable(true);
    allyPlayingBtn->SetActive(false);
  } else if (tile->status.starts_with("playingBy:")) {
    enterGrid->SetActive(false);
    // An enemy as first fighter opens the duel's grid, a guild mate shows allyPlayingBtn instead;
    // with nobody listed both stay hidden.
    pvpGrid->SetActive(enemyFights);
    watchPVEBtn->SetActive(MasterTable::Const()->GBAllowWatchSinglePlay && tile->owner == own);
    showPlayBtn->SetActive(false);
    allyPlayingBtn->SetActive(allyFights);
  } else if (tile->status == "idle") {
    enterGrid->SetActive(true);
    pvpGrid->SetActive(false);
    showPlayBtn->SetActive(false);
    allyPlayingBtn->SetActive(false);
  }
  const int count =
      player ? GuildBattleRules::GetActionCount(*battle, *player, now) : GuildBattleRules::kGuestActionCount;
  // With 2 points, a price of 3 turns red while actionCountText, which needs just 1, stays white.
  forceSecurePrice->SetColor(count >= battle->ForceSecureTileActionCount ? kWhite : kRed);
  for (const Handle<Label>& label : actionCountText) label->SetColor(count >= 1 ? kWhite : kRed);
  // Must come after the loop that sets pvpBtn, whose new state decides the colour.
  for (const Handle<Label>& label : btnText) label->SetColor(pvpBtn->IsInteractable() ? kWhite : kGrey);
  const int price = GuildBattleRules::AttackPrice(*tile, own);
  pvpEnterPrice->SetText(ToText(price));
  pvpEnterPrice->SetColor(count >= price ? kWhite : kRed);
}

void GuildBattleTileInfoPopup::ReqTileBattle() {
  const Ref<GuildPlayerState> player = listener->Me();
  if (!player || !GetNode()->IsActiveInScene()) return;
  const Ref<GuildBattleState> battle = listener->State();
  if (!battle->WinnerGuild.empty()) return listener->Toast(ClientUtil::GetLocalStr("Already_GulidBattle_Finished"));
  const DateTime now = Util::GetServerTime();
  // An own idle tile holds nobody to fight and is refused; an own tile under attack passes, so a
  // guild member can meet the attacker.
  const bool ownIdle = tile->owner == battle->guildId && tile->status == "idle";
  if (!GuildBattleRules::IsAlive(*player, now) || ownIdle) {
    UpdateUI();
    return UpdateBtn();
  }
  if (GuildBattleRules::GetActionCount(*battle, *player, now) < GuildBattleRules::AttackPrice(*tile, battle->guildId)) {
    listener->Toast(ClientUtil::GetLocalStr("SHORTAGE_ACTIONCOUNT"));
    UpdateUI();
    return UpdateBtn();
  }
  // Switched off before the request goes out, so that a second press cannot send it twice. The
  // next UpdateBtn sets them by the rules again.
  enterBtn->SetInteractable(false);
  pvpBtn->SetInteractable(false);
  listener->Attack(tile);
}

void GuildBattleTileInfoPopup::ObserveTile() { listener->ObserveTile(tile); }

void GuildBattleTileInfoPopup::ReqForceSecureTile() {
  const Ref<GuildBattleState> battle = listener->State();
  // The text shows the price at the moment of asking; _ReqForceSecureTile reads the state anew
  // once the player agrees.
  ClientUtil::ShowYesNoPopupBox(
      Format(ClientUtil::GetLocalStr("PopDesc_Force_Secure_Tile"), battle->ForceSecureTileActionCount), listener,
      BindWeak([this] { _ReqForceSecureTile(); }));
}

void GuildBattleTileInfoPopup::_ReqForceSecureTile() {
  // The room runs on while the question stands, so the panel may have closed, the battle been won
  // or the tile changed hands; hence all the checks here.
  const Ref<GuildPlayerState> player = listener->Me();
  if (!player || !GetNode()->IsActiveInScene()) return;
  const Ref<GuildBattleState> now = listener->State();
  if (!now->WinnerGuild.empty()) return listener->Toast(ClientUtil::GetLocalStr("Already_GulidBattle_Finished"));
  const bool takeable = tile->status == "idle" && !tile->owner.empty() && tile->owner != now->guildId &&
                        GuildBattleRules::IsAlive(*player, Util::GetServerTime());
  if (takeable &&
      GuildBattleRules::GetActionCount(*now, *player, Util::GetServerTime()) >= now->ForceSecureTileActionCount) {
    for (const Handle<Button>& button : {enterBtn, pvpBtn, forceSecureBtn}) button->SetInteractable(false);
    return listener->ForceSecure(tile);
  }
  // Only a shortage of points gets a message; a tile that can no longer be taken is simply redrawn
  // in its present state.
  if (takeable) listener->Toast(ClientUtil::GetLocalStr("SHORTAGE_ACTIONCOUNT"));
  UpdateUI();
  UpdateBtn();
}

// Watches the duel on the tile from its own room, as one more spectator.
void GuildBattleTileInfoPopup::ObservePvPTile() {
  // The text is split at slashes: "host:80/r7" gives the address "host:80" and the room "r7", and
  // further parts are ignored. With fewer than two parts nothing opens.
  const List<std::string> parts = Text::Split(tile->PvPURL, '/');
  if (parts.Count() < 2 || !listener) return;
  const auto info = New<PvPRoomInfo>();
  info->address = parts[0];
  info->roomId = parts[1];
  info->scheme = listener->RoomScheme();
  const Handle<ScenePopupController> father = GetNode()->GetInParents<ScenePopupController>();
  // The panel goes once the duel's screen stands over the map, and stays when that screen could not open.
  ClientUtil::LoadScene<PvPScene>(
      "PvPScene",
      [user = listener->Player(), info, hide = BindWeak([this] { SetActive(false); })](Handle<PvPScene> scene) {
        // Runs once the scene is there, so it uses the captured user and info instead of reading
        // the panel's fields.
        scene->InitForObserver(user, CardInfo::StatReviseType::Normal, info, false);
        hide();
      },
      father);
}

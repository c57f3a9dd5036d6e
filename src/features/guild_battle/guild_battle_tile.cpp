/*
 * Draws one tile of the guild battle map and passes its input on to the battle screen. Init sets
 * the place, sprites and depths once and has to come first; after that Apply takes each new state
 * of the tile and UpdateUI redraws from it. UpdateUI works out whether the tile is revealed and
 * can be entered, and hands this to the Show helpers. The last values seen are kept, so effects,
 * edge pointers and timers react to a change and not to each redraw. While a lock or a coming boss
 * is shown, named repeating calls refresh the countdowns.
 */
#include "features/guild_battle/guild_battle_tile.h"

#include "battle/model/card_info.h"
#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/master_artifact.h"
#include "data/master/master_card.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "platform/render/particle_system.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

using GuildBattleRules::ParseDate;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kUnownedPoint{0.5f, 0.5f, 0.5f, 1};
constexpr int kBotOpponentCard = 610;  // a bot's figure, by the colour of its name
constexpr int kBotAllyCard = 614;
constexpr const char* kPingTypes[] = {"Warning", "Help"};

bool IsBattleType(const std::string& type) {
  return type == "NormalBattle" || type == "MiddleBossBattle" || type == "BossBattle";
}

// The announced boss's time: the start plus the minutes of its entry of "BossAppearTimes", when there is one.
std::optional<DateTime> BossAppearDate(DateTime start, int bossAppear) {
  // bossAppear counts from 1: a value of 2 reads the second entry, and if that entry is 15 the
  // boss comes 15 minutes after the start. Values below 1 or past the end of the list give no
  // date.
  const Value times = MasterTable::Instance().GetGBConstValue("BossAppearTimes");
  if (bossAppear < 1 || !times.IsList() || times.AsList().Count() < bossAppear) return std::nullopt;
  return start.AddMinutes(times.AsList()[bossAppear - 1].To<double>());
}

std::string MinutesAndSeconds(TimeSpan left) {
  // A time already past shows as zero and not as a negative countdown.
  if (left < TimeSpan()) return "00:00";
  return Format("{0:D2}:{1:D2}", left.Minutes(), left.Seconds());
}

}  // namespace

// --- a player on a tile ---

void GuildBattleTileUser::Show(const TilePlayerState& player, Color nameColor) {
  SetActive(true);
  nickname->SetText(player.nickname.substr(0, player.nickname.find('#')));
  nickname->SetColor(nameColor);
  const MasterTable& tables = MasterTable::Instance();
  Ref<MasterCard> master = FindByID(tables.MasterCard, player.RepCardMID);
  bool transcended = player.RepCardIsTr;
  // Bots are known by "_bot" in their id, and their side is read off the name colour: more red
  // than blue means an opponent. Callers must therefore pass the side's name colour, and a change
  // to those colours must keep this relation. A bot's figure is never the transcended one.
  if (player.objectId.find("_bot") != std::string::npos) {
    // A bot wears its side's card, where the game has one; else its own.
    if (const Ref<MasterCard> side =
            FindByID(tables.MasterCard, nameColor.r > nameColor.b ? kBotOpponentCard : kBotAllyCard)) {
      master = side;
    }
    transcended = false;
  }
  // Without a master card only the figure is hidden; the name stays.
  if (!master) return img->SetActive(false);
  img->SetActive(true);
  CardViewerBase::SetCardImage(CardInfo::GetCardImageString(master, transcended, 0), master->ImageScale, img, shadow);
}

void GuildBattleTileUser::Hide() { SetActive(false); }

// --- the tile ---

Handle<GuildBattle> GuildBattleTile::Screen() const { return mom ? mom : GetNode()->GetInParents<GuildBattle>(); }

int GuildBattleTile::TileDepth() const { return baseDepth_; }

void GuildBattleTile::Init(const Ref<Tile>& tile, const GuildBattleState& battle) {
  data = tile;
  oldType = tile->type;
  GetNode()->ResetLocalPose();
  x = tile->x;
  y = tile->y;
  z = tile->z;
  Vec3 place = PlaceOf(x, y, z);
  if (!tile->owner.empty()) place.y -= kSunk;
  GetNode()->SetLocalPosition(place);
  // Nearer rows stand over farther ones, and the contents of every tile over every tile's ground.
  baseDepth_ = -static_cast<int>(place.y);
  const Ref<MasterGuildBattleTile> master = FindByID(MasterTable::Instance().MasterGuildBattleTile, tile->MasterTileID);
  if (master && !master->TileImg.empty()) {
    tileImg->SetSprite(master->TileImg);
    tileImg->MakePixelPerfect();
  }
  tileImg->depth = baseDepth_;
  // The decoration and its flip depend on the tile's Seed alone, so the tile looks the same each
  // time it is set up. An even seed such as 4 is mirrored, an odd one such as 7 is not. Without a
  // master row there is no decoration.
  const std::string decoName = master ? master->GetDeco(tile->Seed) : "";
  deco->SetActive(!decoName.empty());
  if (!decoName.empty()) {
    deco->SetSprite(decoName);
    deco->MakePixelPerfect();
    deco->flip = tile->Seed % 2 == 0 ? Flip::Horizontally : Flip::Nothing;
  }
  // The offsets stack the contents above the ground. For a tile at y = -300 the base is 300, which
  // puts the decoration at 5302, the points at 5303 and the balloon at 5305. This holds while the
  // bases of any two tiles differ by less than about 5000.
  deco->depth = baseDepth_ + 5002;
  contentIconRoot->depth = contentIconRootDepth_ = baseDepth_ + 5005;
  contentIcon->depth = 1;  // over its balloon
  // This and the next line add to the depth the widget already has, so Init must run only once for
  // each tile object. The order counts too: capturedColor builds on the ground's depth set above,
  // and lockedBG on capturedColor.
  outline->depth += baseDepth_ + 5000;
  capturedColor->depth += tileImg->depth;
  if (lockedBG) lockedBG->depth = capturedColor->depth + 1;
  tilePoint->depth = baseDepth_ + 5003;
  tilePoint->SetText(Format("x{0}", tile->Point));
  // Whether the points are shown is settled here for good; ShowColours only tints the label if it
  // is active. A tile worth a single point shows none.
  tilePoint->SetActive(tile->Occupiable && tile->Point > 1);
  GetNode()->SetName(tile->type);
  lastOwner = tile->owner;  // the first drawing plays no capture
  startDate = ParseDate(battle.StartDate);
  bossAppearRoot->SetActive(false);
}

void GuildBattleTile::Apply(const Ref<Tile>& tile, const GuildBattleState& battle) {
  data = tile;
  UpdateUI(battle);
  // oldType is still the kind before this update and is replaced just below. The effect plays only
  // when a normal battle turns into a boss.
  if (oldType == "NormalBattle" && tile->type == "BossBattle") PlayCopy(bossResetEff);
  oldType = tile->type;
}

bool GuildBattleTile::EnterableTile(const GuildBattleState& battle) const {
  return GuildBattleRules::InReach(battle, *data, battle.guildId, Util::GetServerTime());
}

TimeSpan GuildBattleTile::RemainLockTime() const {
  // Without a date the result is zero, and after the date it is negative. Callers have to ask
  // whether it is greater than zero.
  if (!data || data->EnterableDate.empty()) return TimeSpan();
  return ParseDate(data->EnterableDate) - Util::GetServerTime();
}

bool GuildBattleTile::IsMyTeam(const GuildBattleState& battle, const std::string& guildId) const {
  return battle.guildId == guildId;
}

Color GuildBattleTile::GetTeamColor(const std::string& ownGuildId, const std::string& playerGuildId) {
  // An empty guild id is nobody's and gives white, even if the own id were empty as well.
  if (playerGuildId.empty()) return kWhite;
  return ownGuildId == playerGuildId ? BLUE : RED;
}

// The colour belongs to the guild's index and not to the viewer's side: 2 is green, 1 is blue, and
// the rest are red, matching the castles in ShowContent. Land that is not Reachable gets the
// dimmer shade. White means no owner, or an owner the screen does not know.
Color GuildBattleTile::GetCapturedColor() const {
  const Handle<GuildBattle> screen = Screen();
  const Ref<SimpleGuildInfo> guild = screen && !data->owner.empty() ? screen->GetGuildInfo(data->owner) : nullptr;
  if (!guild) return kWhite;
  const bool on = data->Reachable;
  if (guild->GuildIdx == 2) return on ? GREEN : GREEN_DISABLED;
  if (guild->GuildIdx == 1) return on ? BLUE : BLUE_DISABLED;
  return on ? RED : RED_DISABLED;
}

bool GuildBattleTile::CanSendPing() const { return data && data->Occupiable && data->type != "StartingPoint"; }

bool GuildBattleTile::IsCloudShown() const { return cloudRoot && cloudRoot->IsActive(); }

void GuildBattleTile::OnPingDrop(int pingType) {
  const Handle<GuildBattle> screen = Screen();
  if (!screen) return;
  if (const Ref<JoinedRoom> room = screen->GetRoom()) {
    Dict ping;
    ping.Set("TileID", data->objectId);
    // Type 1 is sent as "Help", any other as "Warning"; the screen's "ShowPingOnTile" handler
    // turns the words back into these numbers.
    ping.Set("PingType", kPingTypes[pingType == 1 ? 1 : 0]);
    room->Send("SendPing", Value(std::move(ping)));
  }
  screen->SetPingCoolTime();
  // Drawn here at once, because the screen ignores the player's own ping when the room sends it
  // round.
  screen->ShowPingEffOnTile(GetNode()->Get<GuildBattleTile>(), pingType);
}

// The steps depend on their order. canEnterNow_ must be set before the height and the content are
// drawn, and the cloud must be settled before the capture effect looks at it. That effect also has
// to come before UpdatePointers, which overwrites lastOwner.
void GuildBattleTile::UpdateUI(const GuildBattleState& battle) {
  if (!data) return;
  const Handle<GuildBattle> screen = Screen();
  const std::string& own = battle.guildId;
  const bool preview = screen && screen->IsPreview();
  List<Ref<Tile>> neighbours;
  for (const Ref<Tile>& other : battle.tileMap) {
    // A distance below 2 takes in the adjoining tiles and also this tile itself. So a reachable
    // tile of the own guild counts as next to its own land, and a boss reveals its own tile.
    if (GuildBattleRules::Distance(*other, *data) < 2) neighbours.Add(other);
  }
  const bool ownPlayerOnTile =
      data->players.Any([&](const Ref<TilePlayerState>& player) { return player->guildId == own; });
  // A preview is never enterable, which also keeps its tiles from rising.
  const bool enterable = EnterableTile(battle) && !preview;
  const bool nextToOwn =
      !preview && neighbours.Any([&](const Ref<Tile>& tile) { return tile->owner == own && tile->Reachable; });
  const bool revealed = IsRevealed(battle, neighbours);
  revealed_ = revealed;
  const bool decided = screen && (screen->IsBattleSettingSelected() || screen->IsGuest());
  // Being in reach is not enough: the tile must also be uncovered and border the guild's reachable
  // land, and the player must have chosen a battle setting or be a guest.
  canEnterNow_ = enterable && nextToOwn && decided && revealed;
  // A boss counts as captured even without an owner, so that ShowColours can tint its tile yellow.
  const bool captured = (data->Occupiable && !data->owner.empty()) || data->type == "BossBattle";
  const bool showContent = enterable || data->type == "StartingPoint" || data->type == "BossBattle" ||
                           data->bossAppear > 0 || data->ArtifactID != -1 || ownPlayerOnTile;

  // 1. A tile that can be entered now stands up out of the map.
  GetNode()->SetLocalY(PlaceOf(x, y, z).y - (canEnterNow_ ? 0 : kSunk));

  ShowCloud(revealed);

  // 3. The tile is named by its kind.
  GetNode()->SetName(data->type);

  ShowContent(screen, showContent);

  // 5. The owner's colour.
  capturedColor->SetActive(captured && revealed);

  ShowFighters(own, nextToOwn);

  ShowArtifactName();

  ShowColours(own, nextToOwn);

  // 11. The capture, seen only where the tile can be seen.
  if (data->owner != lastOwner && GetNode()->IsActiveInScene() && !cloudRoot->IsActive()) {
    // The owner has changed since the last redraw. UpdatePointers stores the new one a few steps
    // on, so the effect does not repeat at the next redraw.
    PlayCopy(data->owner == own ? occupyBlue : occupyRed);
  }

  // 12. The arrows at the edge of the view.
  UpdatePointers();

  // 13. The minimap's cell.
  if (minimapTile) minimapTile->UpdateUI(GetNode()->Get<GuildBattleTile>(), battle);

  ShowTimers(revealed);
}

// A tile is seen within the cloud's distance of a tile the player's guild has entered, and next to a boss, a boss to
// come or a starting point; a map without a distance hides nothing.
bool GuildBattleTile::IsRevealed(const GuildBattleState& battle, const List<Ref<Tile>>& neighbours) const {
  const int hideDist = MasterTable::Const()->GBHideCloudDist;
  if (hideDist < 0) return true;
  const bool entered = battle.tileMap.Any([&](const Ref<Tile>& tile) {
    // With a distance of 1, for instance, a tile the guild has entered uncovers itself and the
    // tiles touching it.
    return GuildBattleRules::Distance(*tile, *data) <= hideDist && tile->EnteredGuildIDs.Contains(battle.guildId);
  });
  return entered || neighbours.Any([](const Ref<Tile>& tile) {
    return tile->type == "BossBattle" || tile->bossAppear > 0 || tile->type == "StartingPoint";
  });
}

// 2. The cloud, and which of its shapes.
void GuildBattleTile::ShowCloud(bool revealed) {
  // forceHideCloud takes away only the picture of the cloud. The tile still counts as unrevealed,
  // so it cannot be entered and shows no lock.
  cloudRoot->SetActive(!revealed && !forceHideCloud);
  const int cloudCount = Clouds.Count();
  // The remainder picks one shape for good: seed 7 with three clouds takes index 1. With no clouds
  // the shape is -1, which also avoids dividing by zero.
  const int shape = cloudCount > 0 ? data->DecoSeed % cloudCount : -1;
  for (int i = 0; i < cloudCount; ++i) Clouds[i]->SetActive(i == shape);
}

// 4. The content: a balloon with its icon over a battle, the guild's castle on a start.
void GuildBattleTile::ShowContent(const Handle<GuildBattle>& screen, bool showContent) {
  if (IsBattleType(data->type) || data->ArtifactID != -1) {
    contentIconRoot->SetSprite("Balloon_01");
    contentIconRoot->MakePixelPerfect();
    contentIcon->SetActive(true);
    // An artifact shows as a chest whatever the battle, except on a boss's tile, which keeps the
    // boss's icon.
    contentIcon->SetSprite(data->ArtifactID != -1 && data->type != "BossBattle" ? "Icon_ChestBox"
                                                                                : "Icon_" + data->type);
    contentIcon->MakePixelPerfect();
    // A tile can change its kind during the battle, so both branches set the sprite, position and
    // depth anew. Leaving one out would keep the value of the former kind. The fixed size below is
    // undone here by MakePixelPerfect.
    contentIconRoot->GetNode()->SetLocalPosition({0, -50, 0});
    contentIconRoot->depth = contentIconRootDepth_;
    contentBtn->SetActive(canEnterNow_);
    outline->SetActive(canEnterNow_);
    contentIconRoot->SetActive(showContent);
    return;
  }
  std::string sprite = data->type;
  if (data->type == "StartingPoint") {
    const Ref<SimpleGuildInfo> guild = screen ? screen->GetGuildInfo(data->owner) : nullptr;
    // The suffix follows the guild's index, so index 1 gives "StartingPoint_B". If the guild is
    // not found, the plain name is used.
    if (guild) sprite += guild->GuildIdx == 0 ? "_R" : guild->GuildIdx == 1 ? "_B" : "_G";
  }
  contentIconRoot->SetSprite(sprite);
  contentIcon->SetActive(false);
  contentIconRoot->GetNode()->SetLocalPosition({0, -65, 0});
  contentIconRoot->SetSize({250, 250});
  contentIconRoot->depth = contentIconRootDepth_ + 1000;
  // Tiles beside a start never show content, a button or an outline, even when they can be
  // entered.
  const bool neighbour = data->type == "StartingNeighbor";
  contentBtn->SetActive(canEnterNow_ && !neighbour);
  outline->SetActive(canEnterNow_ && !neighbour);
  contentIconRoot->SetActive(showContent && !neighbour);
}

// 6. Who fights here: both duellists, or the one fighter whom the player's guild can see.
void GuildBattleTile::ShowFighters(const std::string& own, bool nextToOwn) {
  const auto nameColor = [&](const Ref<TilePlayerState>& player) {
    return player->guildId == own ? BLUE_NAME : RED_NAME;
  };
  if (data->status.starts_with("conflict:")) {
    // Both duellists are shown to everyone, however far away the player's guild is.
    if (data->players.Count() >= 1) pvpUser1->Show(*data->players[0], nameColor(data->players[0]));
    if (data->players.Count() >= 2) pvpUser2->Show(*data->players[1], nameColor(data->players[1]));
    pveUser->Hide();
    conflictIcon->SetActive(true);
    huntingIcon->SetActive(false);
    outline->SetColor(DARK_OUTLINE);
  } else if (data->status.starts_with("playingBy:")) {
    const Ref<TilePlayerState> first = data->players.Empty() ? nullptr : data->players[0];
    const bool ours = first && first->guildId == own;
    // A lone fighter is named only if they are of the own guild or fight beside its land.
    // Otherwise the hunting icon alone tells that the tile is busy.
    if (first && (nextToOwn || ours)) {
      pveUser->Show(*first, nameColor(first));
    } else {
      pveUser->Hide();
    }
    pvpUser1->Hide();
    pvpUser2->Hide();
    huntingIcon->SetActive(true);
    conflictIcon->SetActive(false);
    outline->SetColor(ours ? DARK_OUTLINE : kWhite);
  } else if (data->status == "idle") {
    pveUser->Hide();
    pvpUser1->Hide();
    pvpUser2->Hide();
    huntingIcon->SetActive(false);
    conflictIcon->SetActive(false);
    outline->SetColor(kWhite);
  }
}

// 7. The artifact's name, which a boss's tile keeps to itself.
void GuildBattleTile::ShowArtifactName() {
  std::string artifact;
  if (data->ArtifactID != -1 && data->type != "BossBattle") {
    const auto master = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, data->ArtifactID);
    if (master) artifact = master->GetName();
  }
  artiName->SetText(artifact);
}

// 8, 9, 10. Colours: the owner's, the points', and the ground's, lit where the player's guild holds or reaches it.
void GuildBattleTile::ShowColours(const std::string& own, bool nextToOwn) {
  capturedColor->SetColor(data->type == "BossBattle" ? YELLOW : GetCapturedColor());
  if (tilePoint->IsActive()) {
    tilePoint->SetColor(data->owner.empty() ? kUnownedPoint : data->owner == own ? BLUE_NAME : RED_NAME);
  }
  // Full light needs land that is both owned and Reachable. Owned land that is cut off is light
  // gray if it touches reachable own land, and dark gray otherwise.
  const Color ground = data->owner == own && data->Reachable ? kWhite : nextToOwn ? LIGHT_GRAY : DARK_GRAY;
  tileImg->SetColor(ground);
  deco->SetColor(ground);
}

void GuildBattleTile::ShowTimers(bool revealed) {
  // 14. The boss to come.
  const bool boss = data->bossAppear > 0;
  bossAppearRoot->SetActive(boss);
  if (boss && !bossShown_) {
    // Started only when the boss is newly announced. UpdateUI runs often, and without the
    // bossShown_ test each redraw would add another repeating call. The name lets CancelCalls find
    // it again.
    Every(0.01f, 1, [this] { UpdateBossAppearTimer(); }).Named("bossAppear");
    if (bossReadyEff) bossReadyEff->Play();
  } else if (!boss && bossShown_) {
    CancelCalls("bossAppear");
  }
  bossShown_ = boss;

  // 15. The lock.
  const bool locked = revealed && RemainLockTime() > TimeSpan();
  lockedRoot->SetActive(locked);
  if (locked && !lockShown_) {
    Every(0.01f, 1, [this] { UpdateLockedTimer(); }).Named("locked");
  } else if (!locked) {
    CancelCalls("locked");
  }
  lockShown_ = locked;
}

void GuildBattleTile::UpdatePointers() {
  const Handle<GuildBattle> screen = Screen();
  const Handle<GuildBattleTile> self = GetNode()->Get<GuildBattleTile>();
  using Type = GuildBattleOuterTilePointer::PointerType;
  // Targets are added or removed only when the value differs from the last redraw, so an unchanged
  // tile does not register twice.
  if (screen && data->ArtifactID != lastArtifactID) {
    if (data->ArtifactID == -1) {
      screen->RemovePointerTarget(self, Type::Artifact);
    } else {
      screen->AddPointerTarget(self, Type::Artifact, std::nullopt);
    }
  }
  if (screen && data->bossAppear != lastBossAppear) {
    if (data->bossAppear < 1) {
      screen->RemovePointerTarget(self, Type::BossAlert);
    } else if (const std::optional<DateTime> end = BossAppearDate(startDate, data->bossAppear)) {
      // The pointer gets the time the boss is due. If the table has no entry for it, no pointer is
      // added.
      screen->AddPointerTarget(self, Type::BossAlert, end);
    }
  }
  if (screen && data->type != lastType) {
    if (data->type == "BossBattle") {
      screen->AddPointerTarget(self, Type::Boss, std::nullopt);
    } else if (lastType == "BossBattle") {
      screen->RemovePointerTarget(self, Type::Boss);
    }
  }
  // Stored at the end, once all comparisons are done. lastOwner is not used in this method but
  // serves the capture check in UpdateUI.
  lastArtifactID = data->ArtifactID;
  lastBossAppear = data->bossAppear;
  lastType = data->type;
  lastOwner = data->owner;
}

void GuildBattleTile::UpdateBossAppearTimer() {
  if (!data || data->bossAppear < 1) return;
  const std::optional<DateTime> appears = BossAppearDate(startDate, data->bossAppear);
  if (!appears) return;
  bossAppearTimer->SetText(MinutesAndSeconds(*appears - Util::GetServerTime()));
}

void GuildBattleTile::UpdateLockedTimer() {
  const TimeSpan left = RemainLockTime();
  if (left <= TimeSpan()) {
    // The lock is cleared and its repeating call cancelled before the redraw, so UpdateUI starts
    // from an unlocked tile. The redraw is needed because the lock runs out by the clock, with no
    // new state from the room to trigger one.
    lockedRoot->SetActive(false);
    lockShown_ = false;
    CancelCalls("locked");
    const Handle<GuildBattle> screen = Screen();
    if (screen && screen->GetRoom()) UpdateUI(*screen->State());
    return;
  }
  lockedTimer->SetText(Format("{0:D2}:{1:D2}", left.Minutes(), left.Seconds()));
}

void GuildBattleTile::PlayCopy(const Handle<Node>& effect) {
  if (!effect) return;
  // The effect itself stays untouched as a template. Each play gets a fresh copy on this tile, so
  // one can start while an earlier one is still running.
  const Handle<Node> copy = Instantiate(effect, GetNode());
  copy->ResetLocalPose();
  copy->SetActive(true);
}

void GuildBattleTile::TilePress() {
  if (const Handle<GuildBattle> screen = Screen()) screen->HideTileInfoPopup(data);
}

void GuildBattleTile::TileClick() {
  // What a click means depends on the whole battle, so the tile only passes its current record to
  // the screen.
  if (const Handle<GuildBattle> screen = Screen()) screen->OnClick(data);
}

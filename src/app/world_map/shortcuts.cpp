/*
 * Decides from the player's data and the server time which shortcut buttons the map shows, fits
 * them into a scrolling column and passes their presses on to the map's tokens and NPCs. `Init`
 * supplies the player and the map that the press handlers rely on, so it comes first. Each refresh
 * switches the buttons on or off before the column is laid out, since the layout depends on how
 * many are active. A separate routine plays the opening dive of the camera.
 */
#include "app/world_map/shortcuts.h"

#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "core/util.h"
#include "data/client/rankings/rank_event_cache.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/screen.h"

void WorldMapShortcutRank::Apply(const Ref<UserInfo>& user, const Ref<MasterRank>& rank,
                                 const Ref<FiddleRankUserInfo>& mine) {
  if (!user || !rank || !mine || !user->CheckOpen("Rank")) return SetActive(false);
  const DateTime now = Util::GetServerTime();
  // The reward waits only after a pause behind the closing time. With a pause of 30 minutes and a
  // close at 12:00 it shows after 12:30, and until then the shortcut is hidden altogether. A score
  // of 0 earns the box, one of -1 does not.
  const bool rewardWaits =
      now > rank->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute) &&
      !mine->RewardTaken && mine->Score > -1;
  // Calendar dates are compared, not elapsed hours, so a play late one evening does not block the
  // next morning.
  const bool playable = now.Date() != mine->FreePlayedDate.ToLocalTime().Date() &&
                        rank->OpenTime.ToServerTime() <= now && now <= rank->CloseTime.ToServerTime();
  box->SetActive(playable && !rewardWaits);
  boxReward->SetActive(rewardWaits);
  SetActive(playable || rewardWaits);
}

void WorldMapShortcut::Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map) {
  user = player;
  worldMap = map;
  UpdateNpcShortcut(user);
}

void WorldMapShortcut::UpdateNpcShortcut(const Ref<UserInfo>& player) {
  if (!worldMap) return;
  const MasterTable& tables = MasterTable::Instance();
  const DateTime now = Util::GetServerTime();
  dailyReward->SetActive(false);

  const PackManShopInfo& merchant = *player->PackManShop;
  // Hidden once the stored count equals the merchant's present one, and shown again when that
  // count changes. An empty stock or a passed end date hides it too.
  packmanShop->SetActive(Preferences::GetInt("LAST_PACKMAN_APPEAR_COUNT") != merchant.AppearCount &&
                         !merchant.SellList.Empty() && now < merchant.EndDate.ToServerTime());
  const Ref<MasterNpcToken> trader =
      tables.MasterNpcToken.Find([](const Ref<MasterNpcToken>& row) { return Text::Contains(row->Func, "TradeShop"); });
  tradeShop->SetActive(trader && trader->IsOpen(player) && HasFreeTrade(*player));

  // The search reaches past the closing time so that an ended event can still offer its reward.
  // With a claim wait of 10 minutes and a claim end of 60, the reward can show from just after
  // minute 10 up to minute 60. If several rows match, the last in the table wins.
  const Ref<MasterRank> rank = tables.MasterRank.FindLast([now](const Ref<MasterRank>& row) {
    return row->Enabled && row->OpenTime.ToServerTime() <= now &&
           now <= row->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardEndTimeMinute);
  });
  // Remembered before it is applied, even when null: `OnFrame` compares against it and would
  // otherwise refresh on every frame.
  rankShown = RankMenuCache::myRankInfo;
  shortcutRank->Apply(player, rank, rankShown);  // none until it has been fetched
  // While hidden the layout is left alone, as `OnEnable` does it when the column appears.
  if (IsActiveInScene()) UpdateScrollView();
}

void WorldMapShortcut::OnCreate() {
  const Handle<Widget> room = Get<Widget>();
  if (room) room->anchors.bottom = {true, 0.5f, roomEndAboveMiddle};
}

void WorldMapShortcut::OnFrame() {
  // The map asks for the player's rank record as it starts and waits for nothing: the box is told once it comes.
  if (user && RankMenuCache::myRankInfo != rankShown) UpdateNpcShortcut(user);
  // Compared with the height of the last layout, so a resize leads to one refit and the player's
  // scrolling is otherwise left alone.
  if (questScrollView->Height() != fittedHeight) UpdateScrollView();
}

void WorldMapShortcut::UpdateScrollView() {
  fittedHeight = questScrollView->Height();
  const int entries = grid->GetNode()->Children().Count([](const Handle<Node>& entry) { return entry->IsActive(); });
  // Up to four shortcuts stand at the bottom of the column; from the fifth on it is read from the top and scrolled.
  grid->anchors = Anchors::Parse(entries < 5 ? "bottom" : "top");
  grid->ResetToAnchors();
  // Comes after the grid has taken its new anchors, so that the scroll restarts from the new
  // layout.
  questScrollView->ResetPosition();
  questScrollHelper->SetActive(entries > 4);
}

void WorldMapShortcut::ShowNpcScreen(const std::string& scene) {
  if (isOut) return;
  // The map finds the NPC by its whole function text, such as "ShowPopup:TradeShop", while the
  // popup takes only the scene name. Without such an NPC the press does nothing.
  if (const Handle<WorldMapNPC> npc = worldMap->GetNPC("ShowPopup:" + scene)) npc->ShowNpcFuncPopup(scene);
}

void WorldMapShortcut::GoToLastOutpost() {
  if (isOut) return;
  const int id = user->GetLastOutpostID(0, true);
  const Handle<GameContentToken> token = worldMap->FindToken("Outpost", id);
  // Calls the map's handler directly, so the lock check and toast in the token's own `OnClick` are
  // not passed through.
  token ? worldMap->OnClick(token) : Log::Error("Last Outpost Token is null (OutpostID: {0})", id);
}

void WorldMapShortcut::GoToMode(const std::string& mod) {
  if (isOut) return;
  const Handle<GameContentToken> token = worldMap->FindToken(mod);
  token ? worldMap->OnClick(token) : Log::Error("{0} Token is null", mod);
}

void WorldMapShortcut::SlideInOut(bool out) {
  // The new state is stored at once, so buttons stop reacting as the slide out begins, not when it
  // ends. A repeated call in the same direction leaves the running slide alone.
  if (std::exchange(isOut, out) == out) return;
  Tween::CancelAll(emmersiveRight);
  Tween::MoveX(emmersiveRight, out ? 220 : 0, 0.2f);
}

void WorldMapSkyDive::DiveNow() { RestartRoutine(Dive(), "Dive"); }

// The camera is lifted and the clouds are reset before the first wait, so the map does not show up
// close beforehand. With a start delay of 1, a zoom delay of 0.5 and a duration of 1, the node
// hides itself after about 2.5 seconds, whether or not the clouds have finished.
Routine WorldMapSkyDive::Dive() {
  const Handle<WorldMap> map = GetInParents<WorldMap>();
  if (!map) co_return Log::Error("Can not found WorldMap in parent.");
  const List<Handle<Tweener>> curtains{twRightCloud, twLeftCloud, twAlpha};
  map->cam->GetNode()->SetLocalPosition({0, 0, zoomInStartPosOffsetZ});
  for (const Handle<Tweener>& curtain : curtains) curtain->ResetToBeginning();
  co_await RealSeconds(startDelay);

  for (const Handle<Tweener>& curtain : curtains) curtain->SetEnabled(true);
  if (diveSound) SoundManager::Instance()->PlaySfx(diveSound);
  co_await RealSeconds(zoomInDelay);

  // Drops any move begun on the camera during the waits, which would pull against the dive.
  Tween::CancelAll(map->cam);
  // The goal is the local origin, undoing the offset set at the start. Unscaled time matches the
  // real-time waits above.
  co_await Tween::Move(map->cam, {}, zoomInDuration).Eased(zoomInCurve).Unscaled();
  SetActive(false);
}

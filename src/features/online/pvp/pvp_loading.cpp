/*
 * Runs the screen before a match, from the wait for the room to the report that the loading show
 * is over. The routine Versus sets the order: it waits for the room and its seeds, fills a viewer
 * for each player in turn, plays the versus and shows the banned cards. OnFrame runs beside it and
 * only drives the join timer. The turn notice and the list of waiting monsters are separate
 * widgets that Versus does not use.
 */
#include "features/online/pvp/pvp_loading.h"

#include "battle/model/battle_seed.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/colors.h"
#include "core/json_binding.h"
#include "core/rooms/room_states.h"
#include "core/util.h"
#include "data/client/rooms/room_client.h"
#include "data/master/illustration_info.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/battle_setting.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr float kAfterAnimSeconds = 0.5f;
constexpr float kBannedShownSeconds = 1.25f;
constexpr float kGlideSeconds = 0.25f;  // of the waiting monsters, when the first leaves

// The rank of a record among the cached top rankers, as the hub knows it: -1 when it is not among them.
void AskRank(ScenePopupController& screen, const Ref<PvPRankRecord>& record, std::function<void()> then) {
  // The hub answers with a position counted from zero, so 0 becomes rank 1, while -1 leaves the
  // record's rank as it was. The continuation runs in both cases, since Versus waits for it.
  screen.Send(EPopupMsg::ReqPvPRank, {record, CallbackObject<int>([record, then](int position) {
                                        if (record && position != -1) record->Rank = position + 1;
                                        then();
                                      })});
}

}  // namespace

void PvPTurnPassUI::Show(const std::string& displayName) {
  GetNode()->SetActive(true);
  nickname->SetText(displayName);
  // A second call while the notice is up drops the pending hide, which would otherwise cut the new
  // name short.
  CancelCalls("Hide");
  After(kShownSeconds, [this] { GetNode()->SetActive(false); }).Named("Hide");
}

void PvpMonListView::OnCreate() { monTemplate->SetActive(false); }

// A null monster, or one without a master record, still gets an entry. It keeps the template's
// look and is counted like the others.
Handle<Node> PvpMonListView::AddMon(const Ref<MonsterInfo>& monster) {
  const Handle<Node> entry = Instantiate(monTemplate, grid->GetNode());
  entry->SetActive(true);
  const Ref<MasterMonster> master = monster ? monster->GetMasterMonster() : Ref<MasterMonster>();
  // Every picture of the icon shows the monster; those inside it take the colour of its element.
  for (const Handle<Picture>& picture : entry->GetAllInChildren<Picture>(Search::WithInactive)) {
    if (master) CardCharacterImageHelper::ApplyCharacterImage(picture, master->Img);
    if (master && picture->GetNode() != entry) {
      picture->SetColor(ClientUtil::GetAttributeColor(static_cast<CardAttribute>(Util::GetAtb(master->Element))));
    }
  }
  if (master) entry->SetLocalScale(master->ScaleOnGameView);
  entry->SetLayerWithChildren(GetNode()->Layer());
  Relayout();
  return entry;
}

void PvpMonListView::RemoveOne() {
  const Handle<Node> first = FirstEntry();
  if (!first) return;
  // Out of the grid before it is destroyed, so the walk and the layout below deal only with the
  // entries that remain.
  first->SetParent(grid->GetNode()->Parent());
  DestroyNow(first);
  List<std::pair<Handle<Node>, Vec3>> before;
  for (const Handle<Node>& child : grid->GetNode()->Children()) {
    if (child != monTemplate) before.Add({child, child->LocalPosition()});
  }
  Relayout();
  for (const auto& [child, from] : before) {
    const Vec3 to = child->LocalPosition();
    // The layout has already put the entry in its new place, so it is set back and glides from
    // there. One that moves from x 100 to x 50 is returned to 100 and slides to 50.
    child->SetLocalPosition(from);
    Tween::Move(child, to, kGlideSeconds).Eased(Ease::OutQuad);
  }
}

void PvpMonListView::Clear() {
  for (const Handle<Node>& child : grid->GetNode()->Children()) {
    if (child != monTemplate) DestroyNow(child);
  }
  Relayout();
}

int PvpMonListView::Count() const {
  int entries = 0;
  // The comparison adds 1 for each child except the template, which is no entry.
  for (const Handle<Node>& child : grid->GetNode()->Children()) entries += child != monTemplate;
  return entries;
}

Handle<Node> PvpMonListView::FirstEntry() const {
  for (const Handle<Node>& child : grid->GetNode()->Children()) {
    if (child != monTemplate) return child;
  }
  // With no entry left the handle is empty, and RemoveOne then does nothing.
  return {};
}

void PvpMonListView::Relayout() { grid->UpdateLayout(); }

void PvPUserViewer::OnCreate() {
  if (levelBG) {
    // Kept because Apply overwrites both: a player without a title icon gets the scene's own
    // colour and sprite back.
    oriLevelBGColor = levelBG->color;
    oriSpriteName = levelBG->SpriteName();
  }
  ShowContent(false);
}

void PvPUserViewer::ShowContent(bool shown) {
  const Handle<Node> node = GetNode();
  for (int i = 0; i < node->ChildCount(); ++i) {
    const Handle<Node> child = node->Child(i);
    // The ready mark is left alone, so one set by SetReady before the seed arrives is not lost
    // when the content appears.
    if (child != readyObj) child->SetActive(shown);
  }
}

void PvPUserViewer::Apply(const Ref<BattleSeed>& seed) {
  ShowContent(true);
  const Ref<UserInfo> player = seed->userInfo;
  if (const Ref<CardInfo>& card = player->RepresentCard) {
    card->UpdateBasicInfo(card->RepresentTRSlotIdx);
    // The player's own hero reads as their card menu shows it; the opponent's as their seed says.
    const Ref<UserInfo> me = RulesHost::Get().CurrentUser();
    // The empty id is ruled out first, or a current user without an id would match a seed that has
    // none either.
    if (me && !me->objectId.empty() && player->objectId == me->objectId) card->CalcTeamBonusIfOwnedBy(me);
    cardViewer->Apply(card);
  }
  level->SetText(ToText(player->Level));
  const std::string title = player->GetTitle(true);
  userTitle->SetText(title);
  userTitle->GetNode()->SetActive(!title.empty());
  nickname->SetText(player->GetNickname());
  if (nickNameGrid) nickNameGrid->UpdateLayout();
  wins->SetText(ToText(player->PvPWin));
  // A player without a season record is shown a fresh one, so the rank widget is never handed
  // null.
  rankInfo->Apply(player->LastPvPSeasonRecord ? player->LastPvPSeasonRecord : New<PvPRankRecord>());
  if (userStat) userStat->Apply(seed);
  if (levelBG) {
    const std::string icon = player->GetTitleIconName();
    // White leaves the icon's own colours untinted.
    levelBG->color = icon.empty() ? oriLevelBGColor : Color{1, 1, 1, 1};
    levelBG->SetSprite(icon.empty() ? oriSpriteName : icon);
  }
  // Wins and rank exclude each other: a "PvP" seed shows the rank, and a seed of another mode
  // shows the wins.
  wins->GetNode()->SetActive(seed->Mod != "PvP");
  rankInfo->GetNode()->SetActive(seed->Mod == "PvP");
}

void PvPUserViewer::SetReady(bool ready) {
  if (readyObj) readyObj->SetActive(ready);
}

void PvPLoading::OnCreate() {
  ScenePopupController::OnCreate();
  anim->SetActive(false);
  bannedCardList->GetNode()->SetActive(false);
  timerRoot->SetActive(false);
  VSEff->SetActive(false);
}

void PvPLoading::Init(const Ref<UserInfo>& player, CardInfo::StatReviseType revise) {
  user = player;
  // Set before the routine starts, because Versus passes it to each card of each seed.
  reviseType = revise;
  SoundManager::Instance()->PlaySfx(battleEntranceClip);
  StartRoutine(Versus(), "Versus");
}

// Ten seconds from the room's first join, on the room's clock.
void PvPLoading::OnFrame() {
  // Zero or less means that the room's clock is not known yet. Once it is, the time advances here
  // frame by frame, with the delta turned from seconds into milliseconds.
  if (serverTime <= 0) return;
  serverTime += FrameClock::UnscaledDelta() * 1000.0;
  if (!room || !timer) return;
  const double joinedAt = static_cast<double>(room->State<BattleRoomState>()->joinedAt);
  // The bar runs from full to empty: 4 seconds after the join, 6 of the 10 are left and the fill
  // is 0.6. The clamp holds it at 0 once the wait is over.
  timer->fillAmount = static_cast<float>(std::clamp((joinedAt + kJoinWaitMs - serverTime) / kJoinWaitMs, 0.0, 1.0));
}

Routine PvPLoading::Versus() {
  // A missing background animation counts as one that has ended.
  co_await Until([this] { return !backgroundAnim || !backgroundAnim->IsEnabled(); });
  co_await Until([this] { return bool(room); });
  timerRoot->SetActive(true);
  // The room is tested again on each pass, since its handle may empty during the wait. The timer
  // shows only while the seeds are awaited.
  co_await Until([this] { return room && !room->State<BattleRoomState>()->seedObjectJson.empty(); });
  timerRoot->SetActive(false);
  const auto packet = Util::DeserializeJson<PvPInfoPacket>(room->State<BattleRoomState>()->seedObjectJson);
  if (!packet) co_return;
  // Stops at the shorter list, so a seed without a viewer is skipped.
  for (int i = 0; i < packet->BattleSeeds.Count() && i < userViewers.Count(); ++i) {
    const Ref<BattleSeed> seed = packet->BattleSeeds[i];
    for (const Ref<CardInfo>& card : seed->userInfo->allCards) {
      card->SetReviseType(reviseType);
      card->Clear();
      // A seed without battle settings gives each card skill index 0.
      card->UpdateBasicInfo(seed->battleSetting ? seed->battleSetting->GetCardTrSkillIdx(card->ID) : 0, false);
    }
    // The hub may answer after this screen has gone: the flag outlives the wait.
    const auto answered = std::make_shared<bool>(false);
    const Handle<PvPUserViewer> viewer = userViewers[i];
    AskRank(*this, seed->userInfo->LastPvPSeasonRecord, [answered, viewer, seed] {
      if (viewer) viewer->Apply(seed);
      *answered = true;
    });
    // The players are filled one after the other: the next rank is asked for only when this one's
    // answer has come.
    co_await Until([answered] { return *answered; });
  }
  // The versus plays out as its scene made it, and the effect comes when it has.
  anim->SetActive(true);
  const Handle<Tweener> versus = anim->Get<Tweener>();
  // The tweener is first checked a frame after its node is switched on, not in the same frame.
  co_await NextFrame();
  co_await Until([versus] { return !versus || !versus->IsEnabled(); });
  VSEff->SetActive(true);
  co_await Seconds(kAfterAnimSeconds);
  // Only the first seed's ban list is read, and a missing list counts as empty.
  const Ref<BattleSeed> first = packet->BattleSeeds.Empty() ? nullptr : packet->BattleSeeds[0];
  const List<int> banned = first ? first->BannedCardList.value_or(List<int>()) : List<int>();
  // An id of -1 is an empty slot: {-1, -1} skips the list and its pause, while {-1, 512} shows it.
  if (banned.Any([](int id) { return id != -1; })) {
    bannedCardList->Apply(banned, user);
    bannedCardList->GetNode()->SetActive(true);
    co_await Seconds(kBannedShownSeconds);
  }
  // Set before the message goes out, so a listener that checks the flag on receipt finds it true.
  finished = true;
  Send(EPopupMsg::PvPLoadingShowFinished);
}

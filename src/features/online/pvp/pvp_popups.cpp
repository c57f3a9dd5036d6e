/*
 * Shows the windows around the ranked season: the tier a new season starts with, the result of a
 * settled one, the ladder of tiers, the top rankers and the inhibitors' monsters. The two season
 * windows ask the server first and then play a timed routine, which brings the OK button and sets
 * canClose at its end; a failed call sets canClose at once. Both switch FFMode on in Init and off
 * in Close. The other windows fill lists from the tables or from records handed in, and a
 * monster's row builds a match view whose numbers it replaces with words.
 */
#include "features/online/pvp/pvp_popups.h"

#include "app/world_map/world_map.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_monster.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/rank_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/rank/rank_rows.h"
#include "features/online/pvp/pvp_menu.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/scene/spring.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kHealthFill{0.55f, 0.4f, 0.75f, 1};
constexpr double kMatchDelta = 100;
constexpr float kFigureHeight = 80;      // design units a monster's figure may stand in its row
constexpr int kWordsSort = 200;          // over the figure's parts
constexpr float kDefenceWordWidth = 76;  // design units
constexpr float kDefenceWordX = 14;      // from the middle of its mark

// The tier with Order 0 is the bottom of the ladder, from which a season's result is counted up.
// Null rows in the table are passed over.
Ref<MasterPvPRankTier> FirstTier() {
  return MasterTable::Instance().MasterPvPRankTier.Find(
      [](const Ref<MasterPvPRankTier>& tier) { return tier && tier->Order == 0; });
}

// Does nothing for a missing tier, a missing node or a tier that names no particle, so callers
// need not check.
void SpawnTierEffect(const Ref<MasterPvPRankTier>& tier, const Handle<Node>& at) {
  if (tier && at && !tier->TierUpParticle.empty()) Resources::Spawn("ParticleEffect/" + tier->TierUpParticle, at);
}

}  // namespace

// ---- A new season ----

void PvPNewSeasonPopup::OnCreate() {
  ScenePopupController::OnCreate();
  // Everything starts hidden: Init brings back the old tier if there was one, and ShowNewPvPTier
  // reveals the rest in turn once the reply is in.
  oldRankItem->GetNode()->SetActive(false);
  newRankItem->GetNode()->SetActive(false);
  arraow->SetActive(false);
  newRankBG->SetActive(false);
  okBtn->SetActive(false);
}

void PvPNewSeasonPopup::Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map) {
  user = player;
  worldMap = map;
  SendToFather(EPopupMsg::FFMode, {true});
  const Ref<PvPRankRecord> last = user->LastPvPSeasonRecord;
  // A record whose Season is -99 counts as having none. The old badge then stays hidden, and
  // ShowNewPvPTier takes its shorter course.
  const bool hadOne = last && last->Season != -99;
  oldRankItem->GetNode()->SetActive(hadOne);
  if (hadOne) {
    oldRankItem->Apply(last);
    oldRankPosTween->ResetToBeginning();
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqCurrentSeasonRecord", {}, BindWeak([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              // No OK button without the new record; the back key still leads out.
                              canClose = true;
                              return Toast(RefusalText(result));
                            }
                            if (const Value* rank = result.reply.Find("MyRank")) {
                              // A rank that does not parse leaves MyRank as it was; the
                              // recalculation runs either way once the reply holds the entry.
                              if (const auto parsed = Text::TryParseInt(rank->ToString())) PvPPage::MyRank = *parsed;
                              PvPPage::ReCalcPvPRank(user);
                            }
                            // A reply that comes after the window has closed still updates the
                            // rank and the player's data, but starts no show. The record is read
                            // from the user again here, because the one held in Init was taken
                            // before the call.
                            if (!sceneClosed) StartRoutine(ShowNewPvPTier(user->LastPvPSeasonRecord), "Show");
                            SendToFather(EPopupMsg::NewUserInfoReceived);
                          }));
  SendToFather(EPopupMsg::HideBackBtnUILayer);
}

Routine PvPNewSeasonPopup::ShowNewPvPTier(Ref<PvPRankRecord> record) {
  // Without a record a fresh one stands in, so the badge and the tier lookup at the end have
  // something to work on.
  if (!record) record = New<PvPRankRecord>();
  newRankItem->Apply(record);
  const Handle<Node> badge = newRankItem->GetNode();
  // Init left the old badge active only if there was an earlier record, so its state picks the
  // course. With it the OK button comes after 0.5 + 0.5 + 1 + 0.5 + 0.2 = 2.7 seconds, without it
  // after 0.5 + 0.2 = 0.7.
  if (oldRankItem->GetNode()->IsActive()) {
    // The old tier steps aside, the arrow and the new tier come beside it, and the new one takes the middle.
    oldRankPosTween->PlayForward();
    co_await Seconds(0.5f);
    arraow->SetActive(true);
    co_await Seconds(0.5f);
    // Both tweens are set back before the badge is switched on, so it appears at their starting
    // pose and does not jump there.
    newRankPosTween->ResetToBeginning();
    newRankScaleTween->ResetToBeginning();
    badge->SetActive(true);
    co_await Seconds(1);
    oldRankAlphaTween->PlayForward();
    arrowAlphaTween->PlayReverse();
    newRankPosTween->PlayForward();
    newRankScaleTween->PlayForward();
    co_await Seconds(0.5f);
  } else {
    // With no old tier to step aside, the new badge is put straight in the middle and its position
    // tween is not played.
    badge->SetLocalPosition({0, 0, 0});
    newRankScaleTween->ResetToBeginning();
    badge->SetActive(true);
    newRankScaleTween->PlayForward();
    co_await Seconds(0.5f);
  }
  // The burst sits on the large icon where the badge has one, and on the badge itself otherwise.
  SpawnTierEffect(record->GetPvPTier(), newRankItem->mainIconBig ? newRankItem->mainIconBig->GetNode() : badge);
  co_await Seconds(0.2f);
  okBtn->SetActive(true);
  canClose = true;
}

void PvPNewSeasonPopup::Close() {
  // Close may be called more than once; this keeps FFMode from being switched off a second time.
  if (sceneClosed) return;
  SendToFather(EPopupMsg::FFMode, {false});
  ScenePopupController::Close();
}

// ---- A settled season ----

void PvPSeasonResultPopup::OnCreate() {
  ScenePopupController::OnCreate();
  okBtn->SetActive(false);
  seasonResultItem->GetNode()->SetActive(false);
  if (seasonResultItem->mainIconBig) seasonResultItem->mainIconBig->GetNode()->SetActive(false);
  if (seasonResultItem->pvpPointLabel) seasonResultItem->pvpPointLabel->SetSound(pointUpSound, false);
  if (tierResultEffect) tierResultEffect->SetActive(false);
}

void PvPSeasonResultPopup::Init(const Ref<UserInfo>& player, const Ref<PvPSeasonInfo>& season) {
  user = player;
  curSeason = season;
  SendToFather(EPopupMsg::FFMode, {true});
  const Ref<PvPRankRecord> record = user->LastPvPSeasonRecord;
  // The result is shown only for the season asked about. If the player's record is missing or of
  // another season, the window closes at once without calling the server, and Close switches off
  // the FFMode set just above.
  if (!record || !curSeason || record->Season != curSeason->Season) {
    canClose = true;
    return Close();
  }
  SendToFather(EPopupMsg::UpdateBackBtn);
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqPvPSeasonRewards", {}, BindWeak([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              canClose = true;  // as the new season's: out by the back key
                              return Toast(RefusalText(result));
                            }
                            SendToFather(EPopupMsg::NewUserInfoReceived);
                            SendToFather(EPopupMsg::ReCalcPvPRank);
                            if (!sceneClosed) StartRoutine(ShowSeasonResult_(result.reply), "Show");
                          }));
}

// The reply is taken by value because the routine outlives the callback that starts it: the
// coroutine keeps its own copy across the waits.
Routine PvPSeasonResultPopup::ShowSeasonResult_(Dict reply) {
  const Handle<Node> bigIcon = seasonResultItem->mainIconBig ? seasonResultItem->mainIconBig->GetNode() : nullptr;
  seasonResultItem->GetNode()->SetActive(false);
  if (bigIcon) bigIcon->SetActive(false);
  if (seasonResultItem->pvpPointLabel) seasonResultItem->pvpPointLabel->SetSound(pointUpSound, false);
  seasonResultItem->Apply(FirstTier());  // the count starts from the bottom
  co_await Seconds(waitSeasonEndMusic);
  seasonResultItem->GetNode()->SetActive(true);
  if (rankShadow) rankShadow->SetActive(true);
  // The item still holds the first tier from Apply above, so this update is what carries it from
  // the bottom to the player's own record.
  seasonResultItem->UpdateRecord(user->LastPvPSeasonRecord);
  co_await Seconds(waitPvPPointAnim);
  if (tierResultEffect) {
    // A copy is played and destroyed after a second; the original stays hidden as the template.
    const Handle<Node> burst = Instantiate(tierResultEffect, seasonResultItem->GetNode());
    burst->SetActive(true);
    DestroyAfter(burst, 1);
  }
  co_await Seconds(showTierIconDelay);
  if (bigIcon) bigIcon->SetActive(true);
  if (rankShadow) rankShadow->SetActive(false);
  co_await Seconds(waitTierUpParticle);
  // An entry that is absent or not a list is skipped. The season's rewards and the inhibitors'
  // rewards are awaited in turn, so their pop-ups do not open on top of each other.
  if (const Value* rewards = reply.Find("Rewards"); rewards && rewards->IsList()) {
    co_await ClientUtil::ShowRewardPopup(this, rewards->AsList(), "", "");
  }
  if (const Value* rewards = reply.Find("InhibiRewards"); rewards && rewards->IsList()) {
    co_await ClientUtil::ShowRewardPopup(
        this, rewards->AsList(), "",
        FormatLocal("DestroyInhitorCnt_Form", user->LastPvPSeasonRecord->InhibitorDestroyCount));
  }
  // Set after the last reward has been awaited, so the player cannot leave halfway through the
  // show.
  canClose = true;
  okBtn->SetActive(true);
}

void PvPSeasonResultPopup::Close() {
  if (sceneClosed) return;
  SendToFather(EPopupMsg::FFMode, {false});
  ScenePopupController::Close();
}

// ---- The tiers ----

void PvPRankInfoPopup::Init(const Ref<MasterPvPRankTier>& start) {
  // Null rows are dropped first, because the sort and the rows read the tier without a check.
  List<Ref<MasterPvPRankTier>> tiers =
      MasterTable::Instance().MasterPvPRankTier.Where([](const Ref<MasterPvPRankTier>& tier) { return bool(tier); });
  // The negated order puts the highest tier on top: orders 0, 1, 2 give keys 0, -1, -2 and are
  // listed as 2, 1, 0.
  tiers.SortBy([](const Ref<MasterPvPRankTier>& tier) { return -tier->Order; });
  rankInfoList->Apply(tiers.Select([](const Ref<MasterPvPRankTier>& tier) { return Ref<Object>(tier); }));
  const List<Handle<UIListItemPvPRank>> rows = rankInfoList->GetAllItems<UIListItemPvPRank>();
  for (const Handle<UIListItemPvPRank>& row : rows) row->UpdateAfterInit(rankInfoList->GetNode());
  // Added before the list is centred below, so that a centring reported by that very call also
  // fills the reward boxes.
  centerOnChild->onCenter.Add(BindWeak(&PvPRankInfoPopup::OnRowCentered));
  // Rows were made from the sorted tiers, so an index in one serves for the other. A missing or
  // unknown start gives -1, which no row has, and the list opens on its first row, the highest
  // tier.
  const int at = start ? tiers.IndexOf(start) : -1;
  if (rows.HasIndex(at)) {
    centerOnChild->CenterOn(rows[at]->GetNode(), true);
  } else if (!rows.Empty()) {
    centerOnChild->CenterOn(rows.First()->GetNode(), true);
  }
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<IPopup>(this))});
}

void PvPRankInfoPopup::OnRowCentered(Handle<Node> row) {
  const Handle<UIListItemPvPRank> item = row ? row->Get<UIListItemPvPRank>() : nullptr;
  if (item) UpdateUI(item->data);
}

void PvPRankInfoPopup::UpdateUI(const Ref<MasterPvPRankTier>& tier) {
  shownTier = tier;
  const List<Ref<GeneralReward>> paid = tier ? tier->Rewards : List<Ref<GeneralReward>>();
  for (int i = 0; i < rewardBoxs.Count(); ++i) {
    if (!rewardBoxs[i]) continue;
    // Boxes beyond the tier's rewards are hidden: two rewards in four boxes leave the last two
    // off. Without a tier the list is empty and every box goes. The table is laid out afterwards,
    // when it is settled which boxes show.
    const bool has = paid.HasIndex(i) && paid[i];
    rewardBoxs[i]->SetActive(has);
    if (has) rewardBoxs[i]->SetBox(paid[i]);
  }
  rewardTable->UpdateLayout();
}

void PvPRankerPopup::Apply(const Ref<PvPRankRecord>& mine, const List<Ref<PvPRankRecord>>& top) {
  const Ref<PvPSeasonInfo> season = PvPPage::GetCurPvPSeason();
  const DateTime now = Util::GetServerTime();
  // Without a record the owner is empty, and inTop below is then false, so a ranker with no owner
  // is not mistaken for the player.
  const std::string owner = mine ? mine->Owner : "";
  const bool inTop =
      !owner.empty() && top.Any([&](const Ref<PvPRankRecord>& record) { return record->Owner == owner; });
  const bool ofSeason = mine && mine->Season == season->Season;
  if (topOffset) topOffset->SetActive(!season->IsDuaringSeason());
  // Room at the bottom is needed only when the player's own row is shown and has no place among
  // the top rows to lie over.
  if (bottomOffset) bottomOffset->SetActive(ofSeason && !inTop);
  topRankList->Apply(top.Select([](const Ref<PvPRankRecord>& record) { return Ref<Object>(record); }));
  if (ofSeason) myRankItem->Apply(mine);
  myRankItem->GetNode()->SetActive(ofSeason);
  // The notice appears when the player is the only one in the list.
  if (empty) empty->SetActive(inTop && top.Count() == 1);
  // The list keeps where the player left it, held within the rows it now has.
  if (scrollView) scrollView->RestrictWithinBounds();
  // A player among the top has their own row pinned over their place in the list. Otherwise this
  // stays null, and the bottom offset is moved behind the rows just made, with the grid laid out
  // again to match.
  Handle<Node> pinnedOver;
  if (inTop) {
    for (const Handle<UIListITemPvPRanker>& row : topRankList->GetAllItems<UIListITemPvPRanker>()) {
      if (row->data && row->data->Owner == owner) pinnedOver = row->GetNode();
    }
  } else if (bottomOffset) {
    bottomOffset->MoveToLast();
    topRankList->RePositionGrid();
  }
  trackMyRank->targetObj = pinnedOver;
  // Called right after the target changes, so the row does not keep following a target from an
  // earlier Apply.
  trackMyRank->Track();
  // The rest between seasons runs from the real end, included, to the next start, excluded.
  if (waitingSeasonRoot)
    waitingSeasonRoot->SetActive(season->GetRealEndDate() <= now && now < season->GetNextSeasonStartDate());
}

// ---- The inhibitors' monsters ----

List<int> PvPMonsterInfoPopup::MonsterIds() {
  List<int> ids;
  for (const Ref<MasterInhibitor>& set : MasterTable::Instance().MasterInhibitor) {
    if (!set) continue;
    for (const int id : set->Monsters) {
      // Several inhibitor sets may hold the same monster; it is listed once.
      if (!ids.Contains(id)) ids.Add(id);
    }
  }
  const auto key = [](int id) {
    const Ref<MasterMonster> monster = MasterTable::Instance().MasterMonster.GetOr(id);
    // Sorts by tier, then by id, as long as ids stay below 100000: tier 2 with id 345 gives
    // 200345, after tier 1 with id 99999 at 199999. A monster missing from the table counts as
    // tier 0. The sum is made in 64 bits, so a large tier does not overflow.
    return static_cast<int64_t>(id) + static_cast<int64_t>(monster ? monster->Tier : 0) * 100000;
  };
  ids.SortBy(key);  // a stable sort: ties keep their order
  return ids;
}

void PvPMonsterInfoPopup::OnOpen() { grid->Apply(MonsterIds()); }

std::string PvPMonsterInfoEntity::GetMonStatRatingStr(const List<int>& thresholds, int64_t value) {
  const List<std::string>& words = MasterTable::Const()->PvPMonsterRatingStr;
  if (thresholds.Empty() || words.Empty()) return "";
  for (int i = 0; i < thresholds.Count(); ++i) {
    // Each threshold is the highest value its word covers, and -1 covers whatever is left. With
    // 10, 20, -1, a value of 10 takes the first word, 11 the second and 500 the third. If there
    // are fewer words than thresholds, the last word serves for the rest.
    if (thresholds[i] == -1 || thresholds[i] >= value) return ClientUtil::GetLocalStr(words.GetOr(i, words.Last()));
  }
  // Reached when the value lies above every threshold and none is -1: the last threshold's word is
  // used.
  return ClientUtil::GetLocalStr(words.GetOr(thresholds.Count() - 1, words.Last()));
}

void PvPMonsterInfoEntity::OnCreate() {
  UIListItem<int>::OnCreate();
  // Both templates stay hidden; Apply and MakePicture switch on the copies they make.
  if (monsterTemplate) monsterTemplate->SetActive(false);
  if (pictureTemplate) pictureTemplate->SetActive(false);
}

Ref<MonsterInfo> PvPMonsterInfoEntity::MatchMonster(int monsterID) {
  const auto monster = New<MonsterInfo>();
  monster->Generate(nullptr, monsterID, kMatchDelta, kMatchDelta);
  // Set after Generate, so the monster is Wild whatever attribute Generate gave it.
  monster->atb = CardAttribute::Wild;
  return monster;
}

void PvPMonsterInfoEntity::Apply(const int& monsterID) {
  UIListItem<int>::Apply(monsterID);
  const Ref<MasterMonster> row = MasterTable::Instance().MasterMonster.GetOr(monsterID);
  // An id missing from the table leaves the row's words and view as they were.
  if (!row) return;
  labelName->SetText(row->GetName());
  labelName->SetColor(GetTierColor(row->Tier));
  const std::string skills = row->GetAllSkillDesc();
  desc->SetText(skills.empty() ? ClientUtil::GetLocalStr("PVP_MON_NO_SKILL") : skills);
  desc->SetColor(skills.empty() ? kGrey : Color{1, 1, 1, 1});

  // A row used again gives its last view back before it makes the next.
  if (monsterView) {
    // The figure is handed back before the view is destroyed, since afterwards the view could no
    // longer be asked for it.
    if (monsterView->animViewer) CharacterManager::Instance()->TakeBack(monsterView->animViewer);
    Destroy(monsterView->GetNode());
  }
  // The old pictures went with the old view. Were they kept, imgs.First() below would fit one of
  // them and not the new picture.
  imgs.Clear();
  monsterView = Instantiate(monsterTemplate, monsterRoot)->Get<MonsterViewer>();
  const Handle<MonsterViewer> view = monsterView;
  view->GetNode()->ResetLocalPose();
  view->SetActive(true);
  if (view->ExtraInfo && view->ExtraInfo->GetNode()->Parent()) view->ExtraInfo->GetNode()->Parent()->SetActive(false);
  MakePicture(*view, *row);
  const Ref<MonsterInfo> monster = MatchMonster(monsterID);
  view->SetMonsterInfo(monster);
  view->Initialize({}, false);  // the flat picture stands in for the moving figure
  view->ShowAction(true);
  view->hpBar->SetActive(true);
  view->attackTimeBar->SetActive(true);
  view->IconGrid->SetActive(true);
  // The fill is tinted only if the bar has one and it is a sprite; any other kind keeps its
  // colour.
  if (const Handle<Sprite> fill = view->hpBar->bar ? view->hpBar->bar->foreground.As<Sprite>() : nullptr)
    fill->color = kHealthFill;

  // Comes after SetMonsterInfo and Initialize, so any numbers those put in the labels are replaced
  // by the words.
  ShowRatings(*view, *monster);
  if (!imgs.Empty()) FitFigure(*view, imgs.First());
  // Standing still in a list, the view neither springs back to a board place nor takes a match's touch.
  if (const Handle<Spring> spring = view->Get<Spring>()) Destroy(spring);
  if (const Handle<Button> first = view->GetInChildren<Button>(Search::WithInactive)) first->SetActive(false);
  // Done last, so that the view, its picture and everything else added above share the row's
  // layer.
  view->GetNode()->SetLayerWithChildren(GetNode()->Layer());
}

// The monster's flat picture under the view's image root; every picture inside it but the main one is a backing in
// the colour of Wild, the element a match gives its inhibitor monsters.
void PvPMonsterInfoEntity::MakePicture(MonsterViewer& view, const MasterMonster& row) {
  if (!pictureTemplate) return;
  const Handle<Picture> picture = Instantiate(pictureTemplate, view.imageRoot)->Get<Picture>();
  picture->SetActive(true);
  imgs.Add(picture);
  // The search takes in the picture itself as well as the parts inside it, which is why each part
  // is compared with it to find the main one.
  for (const Handle<Picture>& part : picture->GetAllInChildren<Picture>(Search::WithInactive)) {
    const bool main = part == picture;
    CardCharacterImageHelper::ApplyCardImage(part, row.Img, main);
    if (!main) part->color = ClientUtil::GetAttributeColor(CardAttribute::Wild);
  }
}

// Words, not numbers: how hard it hits, holds and lasts among the match's monsters.
void PvPMonsterInfoEntity::ShowRatings(MonsterViewer& view, const MonsterInfo& monster) {
  const Ref<ConstValue> values = MasterTable::Const();
  view.actionText->SetText(GetMonStatRatingStr(values->PvPMonsterAtkRating, monster.attack));
  if (view.shieldLabel) view.shieldLabel->SetText(GetMonStatRatingStr(values->PvPMonsterDefRating, monster.defence));
  // The bar is filled to 1 of 1 for every monster, because the word on it, and not its length,
  // tells the health.
  view.hpBar->SetGauge(1, 1, true);
  view.hpBar->SetEnabled(false);  // the bar keeps the word
  if (view.hpBar->text) view.hpBar->text->SetText(GetMonStatRatingStr(values->PvPMonsterHthRating, monster.health));
  if (view.maxDamageIcon) view.maxDamageIcon->SetActive(false);
  view.IconGrid->Reposition();
}

// A tall picture is brought down to the row's height, and stands under its words and bars as in a match.
void PvPMonsterInfoEntity::FitFigure(MonsterViewer& view, const Handle<Picture>& picture) {
  const float height = (picture->Height() - 20) * view.imageRoot->LocalScale().y;
  // A picture 180 high under a root scaled 0.8 gives (180 - 20) * 0.8 = 128, so it is scaled by 80
  // / 128 = 0.625. One of 80 or less keeps its scale.
  if (height > kFigureHeight) picture->GetNode()->SetLocalScale(kFigureHeight / height);
  // Its words and bars stand over the figure, as they stand over a monster in a match.
  for (const Handle<Panel>& panel : view.GetAllInChildren<Panel>(Search::WithInactive)) {
    panel->sortingLayer = "Top";
    // Adding the same amount keeps the panels' order among themselves: 1 and 3 become 201 and 203.
    // The view is a fresh copy for each Apply, so the raise does not pile up when a row is used
    // again.
    panel->sortingOrder += kWordsSort;
  }
  // A defence's word is longer than the number a match shows under its mark: it stands beside the mark.
  if (view.shieldLabel) {
    view.shieldLabel->maxWidth = kDefenceWordWidth;
    // Held by its left edge, the word grows to the right from the mark, from 14 to at most 14 + 76
    // = 90 units from its middle.
    view.shieldLabel->SetPivot(Pivot::Left);
    view.shieldLabel->GetNode()->SetLocalPosition({kDefenceWordX, 0, 0});
  }
}

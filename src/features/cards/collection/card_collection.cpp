/*
 * Fills a screen of two pages, collectable cards by job category and card groups with steps to
 * claim, from the user's records. Init sets the user, the sorted cards and the group rows first.
 * ShowCards then puts one category into a reused pool of viewers and asks the server for its
 * new-card reward by itself, while a group's step waits for its button. UpdateUserInfo redraws
 * tints, badges and bonus texts; sorting and claim badges read the widget states that it leaves,
 * so they come after it.
 */
#include "features/cards/collection/card_collection.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/colors.h"
#include "core/services/game_settings.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/home_table_cover.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kCategories = 3;  // Sword, Magic, Faith
// Badges stop here: 120 new cards read as 99.
constexpr int kShownBadgeMax = 99;
// Used for the totals only: a group of 5 cards has 60 stars to give, which at 10 stars a step
// makes 6 steps.
constexpr int kStarsPerCard = 12;
constexpr double kBonusFloor = 1e-9;  // a bonus of nothing still reads as one
const Color kWhite{1, 1, 1, 1};
const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kStepReached{0, 1, 0, 1};
// Indexed by category, so the order has to stay that of the tabs: cards collected in category 1
// raise IncreaseAtkRatio.
const char* const kCategoryMagic[kCategories] = {"IncreaseHthRatio", "IncreaseAtkRatio", "IncreaseRcvRatio"};

// Builds a throwaway ability on "All" and lets it describe itself, so that a collection bonus is
// worded by the same code as an ability.
std::string BonusText(const std::string& magic, double value) {
  ExtraAbility ability;
  ability.Target = "All";
  ability.Magic = magic;
  ability.Param1 = value;
  return ability.GetDesc();
}

// Takes the first copy of the hero in allCards, or else a mock with NOT_OWNED_ID, so that a hero
// the user lacks still has a face to draw.
Ref<CardInfo> ShownCardOf(const Ref<UserInfo>& user, int masterCardID) {
  if (const Ref<CardInfo> own =
          user->allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; }))
    return own;
  return CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, masterCardID, -1, -1, -1, false, 0, -1, true);
}

// A face of the player's own hero reads what the hero brings to a battle, its family's share counted, as the card
// menu and a deck's places read it: the records may carry the share or not, as the last count left them.
void ShowFace(const Handle<CardViewerSimple>& viewer, const Ref<CardInfo>& card, const Ref<UserInfo>& user) {
  // A mock card is left out: it belongs to no team, and its ID is the mark by which it is known.
  if (user && card && card->ID != CardInfo::NOT_OWNED_ID) card->CalcTeamBonus(user);
  viewer->Apply(card);
}

// Caps the number for a badge from above only; zero is written as 0, and the callers hide the
// badge then.
std::string Capped(int count) { return ToText(std::min(count, kShownBadgeMax)); }

Ref<MasterCardGroup> GroupOf(const Handle<CardGroupCollectionItem>& row) { return row ? row->GetInfo() : nullptr; }

}  // namespace

// Progress.

CardGroupProgress CardGroupProgress::Of(const MasterCardGroup& group, const List<Ref<CardInfo>>& cards,
                                        const List<int>& claimedSteps) {
  CardGroupProgress p;
  p.claimed = claimedSteps.HasIndex(group.ID) ? claimedSteps[group.ID] : 0;
  for (const Ref<CardInfo>& card : cards) {
    // Null entries and cards with a negative ID give no stars. An owned card gives at least 2 when
    // both its grades are 0; Grade 3 with TrGrade 1 gives 6.
    if (card && card->ID >= 0) p.stars += card->Grade + card->TrGrade + 2;
  }
  // At least 1, as the lines below divide by it.
  const int stepStars = std::max(1, MasterTable::Const()->CardGroupCollectionStepStar);
  p.reached = p.stars / stepStars;
  // Rounds up to a whole step, and an exact multiple stays as it is: 23 becomes 30, 20 stays 20.
  p.next = (p.stars + stepStars - 1) / stepStars * stepStars;
  p.last = group.Cards.Count() * kStarsPerCard / stepStars;
  // An exact multiple whose steps are all claimed would show a full bar with nothing to take, so
  // the goal moves on: 20 stars with 2 claimed aim at 30. With 1 claimed the goal stays 20, and
  // the bar is full while the reward waits. After the last step it no longer moves.
  if (p.claimed >= p.reached && p.stars == p.next && p.claimed < p.last) p.next = p.stars + stepStars;
  return p;
}

// Colours a face by `in`, whose meaning the caller chooses: ownership in a group row, a place in
// the collection on the card page. Out of it, the picture turns black and keeps its alpha, which
// leaves a silhouette. It reads viewer->ci, so the face has to be applied first.
void TintCollected(const Handle<CardViewerSimple>& viewer, bool in) {
  if (!viewer) return;
  if (viewer->cardImage) viewer->cardImage->SetColor(in ? kWhite : Color{0, 0, 0, 1});
  if (viewer->jobIcon) viewer->jobIcon->SetColor(in ? kWhite : kGrey);
  if (viewer->frame) viewer->frame->SetColor(in ? kWhite : kGrey);
  if (viewer->color) {
    // In colour-blind mode Earth keeps its own shade, halved in all four channels when not collected; every other
    // background is white or grey.
    const bool ownShade = GameSettings::ColorBlindMode && viewer->ci && viewer->ci->atb == CardAttribute::Earth;
    if (ownShade) {
      // The full shade is set again before it is scaled. Otherwise each refresh would halve the
      // shade left by the one before, from 0.8 to 0.4 and then 0.2.
      MenuCardViewer::SetColor(viewer->color, CardAttribute::Earth);  // its sprite and shade
      const Color shade = viewer->color->color;
      const float f = in ? 1.f : 0.5f;
      viewer->color->SetColor({shade.r * f, shade.g * f, shade.b * f, shade.a * f});
    } else {
      viewer->color->SetColor(in ? kWhite : kGrey);
    }
  }
}

// The group row.

void CardGroupCollectionItem::OnCreate() { cardTemplate->GetNode()->SetActive(false); }

// Builds the row's faces and its lower-case search names. It adds viewers without dropping earlier
// ones, so a row is initialised once, and before UpdateUserInfo, which returns early while `info`
// is null.
void CardGroupCollectionItem::Init(const Ref<MasterCardGroup>& group, const Ref<UserInfo>& user) {
  info = group;
  cardNames.Clear();
  groupNameStr = Text::ToLower(group->GetName());
  for (const int id : group->Cards) {
    const Handle<CardViewerSimple> viewer = Instantiate(cardTemplate, grid);
    viewer->GetNode()->SetActive(true);
    const Ref<CardInfo> card = ShownCardOf(user, id);
    ShowFace(viewer, card, user);
    if (const Ref<MasterCard> mc = card->GetMasterCard()) cardNames.Add(Text::ToLower(GetLocalStr(mc->Name)));
    if (const Handle<TooltipBtn> tooltip = viewer->GetNode()->Get<TooltipBtn>()) {
      tooltip->Apply(card->GetMasterCard());
      const std::string mark = card->ID != CardInfo::NOT_OWNED_ID
                                   ? "[00CC00][" + GetLocalStr("KINGDOMSHOP_TOOLTIP_HAVE") + "][-]\n"
                                   : "[FF1212][" + GetLocalStr("LABEL_NOT_HAVE") + "][-]\n";
      // Comes after Apply, because the owned or not owned mark is put in front of the description
      // the tooltip holds by then.
      tooltip->SetDesc(mark + tooltip->desc);
    }
    createdCardViewers.Add(viewer);
  }
  grid->Reposition();
  const int perLine = std::max(1, grid->maxPerLine);
  // Rounds up to whole lines: 7 cards at 3 per line give 6 / 3 + 1 = 3 lines. An empty group gives
  // 1 or 0, and neither makes the row taller.
  const int lines = (group->Cards.Count() - 1) / perLine + 1;
  // A negative baseHeight means not measured yet. The height is kept from before the row grows, so
  // that the growth is added to the single-line height.
  if (baseHeight < 0) baseHeight = rowWidget->Height();
  // One line is already in the base height, so 3 lines of 40 on a base of 100 make 180.
  if (lines > 1) rowWidget->SetHeight(std::nearbyint(baseHeight + grid->cellHeight * static_cast<float>(lines - 1)));
}

// Gives one entry per viewer, null where the viewer is gone; CardGroupProgress::Of skips those.
List<Ref<CardInfo>> CardGroupCollectionItem::ShownCards() const {
  List<Ref<CardInfo>> cards;
  for (const auto& viewer : createdCardViewers) cards.Add(viewer ? viewer->ci : nullptr);
  return cards;
}

// Redraws the row from two sources: the stars come from the cards on its faces, the claimed steps
// from the user's records. It also sets the button and the `max` mark, which CanClaim and
// IsComplete read back.
void CardGroupCollectionItem::UpdateUserInfo(const Ref<UserInfo>& user) {
  if (!info) return;
  const Ref<ConstValue> tunables = MasterTable::Const();
  const CardGroupProgress p = CardGroupProgress::Of(*info, ShownCards(), user->CardGroupCollection);
  for (const auto& viewer : createdCardViewers) {
    const bool own = viewer->ci && viewer->ci->ID >= 0;
    TintCollected(viewer, own);
    if (viewer->grade) viewer->grade->GetNode()->SetActive(own);
  }
  groupName->SetText(Format("{0} ({1}/{2})", info->GetName(), p.claimed, p.last));
  step->SetText(GetLocalStr("CARD_GROUP_STEP", false, p.claimed));
  nextStep->GetNode()->SetActive(p.Open());
  if (p.Claimable()) {
    nextStep->SetColor(kStepReached);
    nextStep->fontSize = step->fontSize + 2;
    // Offers all waiting steps at once: with 1 claimed and 3 reached it names step 3 and the bonus
    // of 2 steps.
    nextStep->SetText(Format("{0} ({1:+0.##%})", GetLocalStr("CARD_GROUP_STEP", false, p.reached),
                             tunables->CardGroupCollectionBuffValue * (p.reached - p.claimed)));
  } else {
    nextStep->SetColor(kGrey);
    nextStep->fontSize = step->fontSize;
    // With nothing to claim it previews just the step after the claimed one, with the bonus of a
    // single step.
    nextStep->SetText(Format("{0} ({1:+0.##%})", GetLocalStr("CARD_GROUP_STEP", false, p.claimed + 1),
                             tunables->CardGroupCollectionBuffValue));
  }
  progress->SetText(Format("{0} / {1}", p.stars, p.next));
  // `next` can be 0 when the group has no steps and no stars, so the gauge's maximum is kept at 1
  // or more.
  progressBar->SetGauge(p.stars, std::max(1, p.next));
  // Shows how many rewards one press brings, and 1 when none waits, as a preview of the next step.
  rewardCount->SetText(ToText(p.reached - p.claimed >= 2 ? p.reached - p.claimed : 1));
  curBuff->SetText(BonusText(info->Magic, kBonusFloor + tunables->CardGroupCollectionBuffValue * p.claimed));
  const Color lit = p.claimed < 1 ? kGrey : kWhite;
  if (nextStepArrow) nextStepArrow->SetColor(lit);
  curBuff->SetColor(lit);
  step->SetColor(lit);
  rewardBtn->SetInteractable(p.Claimable());
  rewardBtn->GetNode()->SetActive(p.Open());
  max->SetActive(!p.Open());
}

// Redraws the face of one changed card. The match is by the card's own ID, so another copy of the
// same hero doesn't replace the one shown. Stars and steps stay as they are until UpdateUserInfo
// runs.
void CardGroupCollectionItem::UpdateCardInfo(const Ref<CardInfo>& card, const Ref<UserInfo>& user) {
  if (!card || !info || !info->Cards.Contains(card->MasterCardID)) return;
  for (const auto& viewer : createdCardViewers) {
    if (viewer->ci && viewer->ci->ID == card->ID) ShowFace(viewer, card, user);
  }
}

// Lists IDs in the order of the faces, with NOT_OWNED_ID holding the place of a hero the user
// lacks. ClaimCardGroup sends this list with the claim.
List<int> CardGroupCollectionItem::GetCardIDs() const {
  List<int> ids;
  for (const auto& viewer : createdCardViewers) ids.Add(viewer->ci ? viewer->ci->ID : CardInfo::NOT_OWNED_ID);
  return ids;
}

// Shows the row if the text, in any case, is part of the group's name or of one of its cards'
// names. Both were lowered in Init, so only the wanted text is lowered here. An empty text shows
// the row.
void CardGroupCollectionItem::ApplyGroupSearch(const std::string& text) {
  if (text.empty()) return GetNode()->SetActive(true);
  const std::string wanted = Text::ToLower(text);
  const bool found = Text::Contains(groupNameStr, wanted) ||
                     cardNames.Any([&](const std::string& name) { return Text::Contains(name, wanted); });
  GetNode()->SetActive(found);
}

// Reads the answer from the button, so it holds only what the last UpdateUserInfo set.
bool CardGroupCollectionItem::CanClaim() const {
  return rewardBtn->GetNode()->IsActive() && rewardBtn->IsInteractable();
}
bool CardGroupCollectionItem::IsComplete() const { return max->IsActive(); }

// The row knows its screen only as an ICardGroupClaimer, so any screen that implements it can host
// rows. On another screen the press does nothing.
void CardGroupCollectionItem::OnReward() {
  const Handle<ScenePopupController> screen = GetInParents<ScenePopupController>();
  if (auto* claimer = dynamic_cast<ICardGroupClaimer*>(screen.Get())) claimer->ReqCardGroupCollectionReward(this);
}

// Makes one row per group in order of Sort, with ties left in the order given. Init has to run
// before UpdateUserInfo, which counts the faces that Init makes, and a row is switched on once it
// is filled.
List<Handle<CardGroupCollectionItem>> MakeGroupRows(List<Ref<MasterCardGroup>> groups,
                                                    const Handle<CardGroupCollectionItem>& templ,
                                                    const Handle<LayoutContainer>& grid, const Ref<UserInfo>& user) {
  std::stable_sort(groups.Items().begin(), groups.Items().end(),
                   [](const auto& x, const auto& y) { return x->Sort < y->Sort; });
  List<Handle<CardGroupCollectionItem>> rows;
  for (const Ref<MasterCardGroup>& group : groups) {
    const Handle<CardGroupCollectionItem> row = Instantiate(templ, grid);
    row->Init(group, user);
    row->UpdateUserInfo(user);
    row->GetNode()->SetActive(true);
    rows.Add(row);
  }
  return rows;
}

// Puts claimable rows first and complete ones last by moving their nodes; `rows` itself keeps its
// order. Rows of neither kind aren't moved, so they stay in the order their nodes have at that
// moment.
void SortGroupRows(const Handle<LayoutContainer>& grid, const List<Handle<CardGroupCollectionItem>>& rows) {
  // Runs backwards because each move goes to the very front: with A and C claimable among A, B, C,
  // C moves first and then A, which gives A, C, B. The loop below runs forwards for the same
  // reason.
  for (int i = rows.Count() - 1; i >= 0; --i) {
    if (rows[i]->CanClaim()) rows[i]->GetNode()->MoveToFirst();
  }
  for (const auto& row : rows) {
    if (row->IsComplete()) row->GetNode()->MoveToLast();
  }
  grid->Reposition();
}

// Sends the claim for a row's group and shows the rewards. `done` is handed to the reward popup,
// so it doesn't run after a refusal or a reply without "Rewards". It must not be empty, as it is
// called unchecked.
void ClaimCardGroup(const Handle<ScenePopupController>& screen, const Ref<UserInfo>& user,
                    const Handle<CardGroupCollectionItem>& row, std::function<void()> done) {
  const Ref<MasterCardGroup> group = GroupOf(row);
  if (!group) return;
  screen->SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqCardGroupCollectionReward",
                          {{"GroupID", group->ID}, {"CardIDs", Value(row->GetCardIDs())}},
                          [screen, done = std::move(done)](const CloudResult& result) {
                            // The screen may be gone by the time the reply comes. The wait box
                            // goes off before the other checks, so that no outcome leaves it up.
                            if (!screen) return;
                            screen->SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return screen->Toast(RefusalText(result));
                            if (!result.reply.Contains("Rewards")) return;
                            screen->StartRoutine(ClientUtil::ShowRewardPopup(
                                screen, result.reply["Rewards"].As<List<Value>>(), {}, {}, [done] { done(); }));
                          });
}

// The collection screen.

Map<int, List<Ref<MasterCard>>> CardCollection::CollectableCards() {
  List<Ref<MasterCard>> cards = MasterTable::Instance().MasterCard.Where(
      [](const Ref<MasterCard>& row) { return row && row->isEnabled && row->Collectable; });
  const auto key = [](const Ref<MasterCard>& card) {
    // Compared from left to right: element, job, tier, Sort, and the ID last, which settles cards
    // equal in all the others.
    return std::tuple(static_cast<int>(ParseEnum<CardAttribute>(card->Element)),
                      static_cast<int>(ParseEnum<Job>(card->Job)), card->Tier, card->Sort, card->ID);
  };
  std::stable_sort(cards.Items().begin(), cards.Items().end(),
                   [&](const auto& x, const auto& y) { return key(x) < key(y); });
  Map<int, List<Ref<MasterCard>>> byCategory;
  // Each category gets a list up front, so a tab without cards finds an empty one.
  for (int category = 0; category < kCategories; ++category) byCategory.Set(category, {});
  for (const Ref<MasterCard>& card : cards) {
    const int category = static_cast<int>(CardInfo::GetJobCategory(card->Job));
    // Cards of a category beyond the three tabs are left out, and so they don't count in Init's
    // total either.
    if (category < kCategories) byCategory[category].Add(card);
  }
  return byCategory;
}

void CardCollection::OnCreate() {
  ScenePopupController::OnCreate();
  cardTemplate->GetNode()->SetActive(false);
  groupTemplate->GetNode()->SetActive(false);
  clearSearchGroupInputBtn->SetActive(false);
}

// The order matters: ShowCards needs the user and the sorted cards, and UpdateUserInfo needs the
// rows. As ShowCards also claims, opening the screen may already send a request for category 0.
void CardCollection::Init(const Ref<UserInfo>& player) {
  user = player;
  collactableCardInfos = CollectableCards();
  int total = 0;
  for (const auto& [category, cards] : collactableCardInfos) total += cards.Count();
  cardCount->SetText(ToText(total));
  List<Ref<MasterCardGroup>> groups =
      MasterTable::Instance().MasterCardGroup.Where([](const auto& group) { return group && group->Enabled; });
  cardGroupCount->SetText(ToText(groups.Count()));
  createdCardGroups.AddRange(MakeGroupRows(std::move(groups), groupTemplate, groupGrid, user));
  ShowCardPage();
  ShowCards(0);
  UpdateUserInfo();
  collectionBuffTooltip->SetDesc(
      GetLocalStr("TOOLTIP_CARD_COLLECTION_BUFF", false, MasterTable::Const()->CardCollectionBuffValue));
}

void CardCollection::ShowCardPage() {
  cardPage->SetActive(true);
  cardGroupPage->SetActive(false);
}

void CardCollection::ShowCardGroupPage() {
  cardPage->SetActive(false);
  cardGroupPage->SetActive(true);
  groupGrid->Reposition();
}

// The number passed on is at once the index of the tab, the key of the card list and the place in
// kCategoryMagic; the two methods below follow suit.
void CardCollection::ShowSwordCard() {
  ShowCards(0);
  UpdateUserInfo();
}
void CardCollection::ShowMagicCard() {
  ShowCards(1);
  UpdateUserInfo();
}
void CardCollection::ShowFaithCard() {
  ShowCards(2);
  UpdateUserInfo();
}

// Shows one category and claims the reward for its new cards. jobCategory is set first, because
// UpdateUserInfo picks the bonus text by it.
void CardCollection::ShowCards(int category) {
  jobCategory = category;
  for (int i = 0; i < tabs.Count(); ++i) {
    if (const Handle<Node> on = tabs[i]->Find("On")) on->SetActive(i == category);
    // Inactive labels are searched too, since those under an "On" node just switched off need
    // their gradient cleared.
    for (Handle<Label> label : tabs[i]->GetAllInChildren<Label>(Search::WithInactive))
      label->applyGradient = i == category;
  }
  const List<Ref<MasterCard>>& cards = collactableCardInfos[category];
  // The pool only grows: after a tab of 40 cards, one of 25 reuses the first 25 viewers and hides
  // the other 15.
  while (createdCardViewers.Count() < cards.Count()) {
    const Handle<CardViewerSimple> viewer = Instantiate(cardTemplate, grid);
    // The click keeps the index and looks the viewer up when pressed, so it opens the card that
    // the viewer shows then, whichever tab filled it last.
    viewer->onClick = BindWeak([this, index = createdCardViewers.Count()] {
      if (createdCardViewers.HasIndex(index)) ShowCardMenu(createdCardViewers[index]);
    });
    createdCardViewers.Add(viewer);
  }
  for (int i = 0; i < cards.Count(); ++i) {
    const Handle<CardViewerSimple>& viewer = createdCardViewers[i];
    viewer->GetNode()->SetActive(true);
    const int id = cards[i]->ID;
    // A card is looked up once per hero and kept for later visits to the tab.
    if (!cardInfoMap.Contains(id)) cardInfoMap.Set(id, ShownCardOf(user, id));
    ShowFace(viewer, cardInfoMap[id], user);
    viewer->GetNode()->SetName("card" + ToText(id));
  }
  for (int i = cards.Count(); i < createdCardViewers.Count(); ++i) createdCardViewers[i]->GetNode()->SetActive(false);
  grid->Reposition();
  scrollView->ResetPosition();
  // Runs after the faces are applied, as the tints go by each viewer's card.
  UpdateUserInfo();

  const List<int> ids = GetRewardCardIDs();
  // With nothing new there is no request and no wait box.
  if (ids.Empty()) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<CardCollection> self = this;
  user->CallCloudFunction("ReqCardCollectionReward", {{"CardIDs", Value(ids)}},
                          [self, category, count = ids.Count()](const CloudResult& result) {
                            if (!self) return;
                            self->SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return self->Toast(RefusalText(result));
                            if (!result.reply.Contains("Rewards")) return;
                            const std::string desc =
                                GetLocalStr("CODE_COLLECTION_REWARD_DESC", false,
                                            GetLocalStr(Format("CARD_CATEGORY_{0}", category)), count);
                            self->StartRoutine(ClientUtil::ShowRewardPopup(
                                self, result.reply["Rewards"].As<List<Value>>(), {}, desc, [self] {
                                  if (!self) return;
                                  self->Send(EPopupMsg::NewUserInfoReceived);
                                  self->Send(EPopupMsg::CollectionChanged);
                                }));
                          });
}

// Collects the IDs to claim: one copy for each hero that is owned but not yet in the collection.
// If copies 51 and 80 of one hero are owned, in that order, just 51 is sent.
List<int> CardCollection::GetRewardCardIDs() const {
  Map<int, int> first;
  for (const Ref<CardInfo>& card : user->allCards) {
    if (!first.Contains(card->MasterCardID)) first.Set(card->MasterCardID, card->ID);
  }
  const List<int> collected = Util::ConvertBitArray(user->CardCollection);
  List<int> ids;
  for (const auto& viewer : createdCardViewers) {
    if (!viewer->ci) continue;
    const int master = viewer->ci->MasterCardID;
    if (first.Contains(master) && !collected.Contains(master) && !ids.Contains(first[master])) ids.Add(first[master]);
  }
  return ids;
}

// Redraws both pages from the user's records, whichever is open. It sends nothing, so it may be
// called as often as needed.
void CardCollection::UpdateUserInfo() {
  if (!user) return;
  const List<int> collected = Util::ConvertBitArray(user->CardCollection);
  List<int> owned;
  for (const Ref<CardInfo>& card : user->allCards) owned.Add(card->MasterCardID);
  int newCards = 0;
  for (int i = 0; i < kCategories; ++i) {
    const List<Ref<MasterCard>>& cards = collactableCardInfos[i];
    // Counts heroes, not copies: with heroes 3, 3 and 5 owned and 5 collected, one is new.
    const int fresh = cards.Count([&](const auto& c) { return owned.Contains(c->ID) && !collected.Contains(c->ID); });
    newCards += fresh;
    if (categoryNotis.HasIndex(i)) categoryNotis[i]->SetActive(fresh > 0);
    if (categoryNotiNums.HasIndex(i)) categoryNotiNums[i]->SetText(Capped(fresh));
    const int in = cards.Count([&](const auto& c) { return collected.Contains(c->ID); });
    if (countLabels.HasIndex(i)) countLabels[i]->SetText(Format("{0} / {1}", in, cards.Count()));
    if (i == jobCategory) {
      collectionBuff->SetText(
          GetLocalStr("CODE_COLLECTION_BONUS", false,
                      BonusText(kCategoryMagic[i], MasterTable::Const()->CardCollectionBuffValue * in)));
    }
  }
  cardNoti->SetActive(newCards > 0);
  cardNotiNum->SetText(Capped(newCards));
  for (const auto& viewer : createdCardViewers) {
    // Goes by the collection and not by ownership, so a new hero stays dark until its reward is
    // claimed and the records say so.
    TintCollected(viewer, viewer->ci && collected.Contains(viewer->ci->MasterCardID));
  }

  // The rows come first, because the sorting and the count of claimable rows below read their
  // buttons.
  for (const auto& row : createdCardGroups) row->UpdateUserInfo(user);
  UpdateCardGroupGrid();
  const int claimable = createdCardGroups.Count([](const auto& row) { return row->CanClaim(); });
  cardGroupNoti->SetActive(claimable > 0);
  cardGroupNotiNum->SetText(Capped(claimable));

  const auto& groups = MasterTable::Instance().MasterCardGroup;
  int claimed = 0;
  for (const int steps : user->CardGroupCollection) claimed += steps;
  int groupCards = 0;
  for (const auto& group : groups) {
    if (group && group->Enabled) groupCards += group->Cards.Count();
  }
  const int stepStars = std::max(1, MasterTable::Const()->CardGroupCollectionStepStar);
  cardGroupProgress->SetText(Format("{0} / {1}", claimed, groupCards * kStarsPerCard / stepStars));

  // The three basic bonuses are there from the start, so their lines appear in this order even
  // before any step is claimed.
  List<std::pair<std::string, double>> bonus = {
      {"IncreaseAtkRatio", kBonusFloor}, {"IncreaseHthRatio", kBonusFloor}, {"IncreaseRcvRatio", kBonusFloor}};
  // `g` is a group's ID and also its place in the master table, so both lists have to be indexed
  // alike. Places without a group, disabled groups and groups without steps add nothing.
  for (int g = 0; g < user->CardGroupCollection.Count(); ++g) {
    const int steps = user->CardGroupCollection[g];
    if (steps <= 0 || !groups.HasIndex(g) || !groups[g] || !groups[g]->Enabled) continue;
    const double value = MasterTable::Const()->CardGroupCollectionBuffValue * steps;
    const int at = bonus.FindIndex([&](const auto& entry) { return entry.first == groups[g]->Magic; });
    if (at >= 0) {
      // Groups with the same magic share a line: 2 steps in one and 3 in another at 0.01 each add
      // up to 0.05. A magic not yet listed gets its own line at the end.
      bonus[at].second += value;
    } else {
      bonus.Add({groups[g]->Magic, value});
    }
  }
  std::string lines;
  for (const auto& [magic, value] : bonus) lines += "\n" + BonusText(magic, value);
  groupCollectionBuff->SetText(GetLocalStr("CODE_COLLECTION_BONUS", false, lines));
}

void CardCollection::UpdateCardGroupGrid() { SortGroupRows(groupGrid, createdCardGroups); }

// Filters the rows before the grid is laid out again, then scrolls back to the start, since the
// list may have become shorter.
void CardCollection::SearchGroup(std::string text) {
  for (const auto& row : createdCardGroups) row->ApplyGroupSearch(text);
  clearSearchGroupInputBtn->SetActive(!text.empty());
  UpdateCardGroupGrid();
  scrollView_CardGroup->ResetPosition();
}

// Empties the field and then runs the search with an empty text, which shows the rows again and
// hides the clear button.
void CardCollection::ClearSearchGroup() {
  searchGroup->SetText("", false);
  searchGroup->SetFocused(false);
  SearchGroup("");
}

// Opens the menu of the card on a viewer, with this screen as its listener. An empty viewer does
// nothing.
void CardCollection::ShowCardMenu(const Handle<CardViewerSimple>& viewer) {
  if (!viewer || !viewer->ci) return;
  // Held by its own reference, since the viewer may be given another card before the menu has
  // loaded.
  const Ref<CardInfo> card = viewer->ci;
  // The menu opens from the "PopPos" node if the viewer has one, else from the picture, else from
  // the viewer itself.
  const Handle<Node> target = viewer->GetNode()->Find("PopPos") ? viewer->GetNode()->Find("PopPos")
                              : viewer->cardImage               ? viewer->cardImage->GetNode()
                                                                : viewer->GetNode();
  if (card->tier() > 3) {
    ClientUtil::LoadScene<MythCardMenu>("MythCardMenu", BindWeak([this, card, target](Handle<MythCardMenu> menu) {
                                          menu->Open(user, card, target);
                                          menu->ShowBackground();
                                        }),
                                        this);
    return;
  }
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu", BindWeak([this, card, target](Handle<CardMenu> menu) { menu->Open(user, card, target, 0); }), this);
}

// Called by a row's button through ICardGroupClaimer. The two messages go out from the reward
// popup's callback, and only if the screen still exists.
void CardCollection::ReqCardGroupCollectionReward(const Handle<CardGroupCollectionItem>& row) {
  const Handle<CardCollection> self = this;
  ClaimCardGroup(this, user, row, [self] {
    if (!self) return;
    self->Send(EPopupMsg::NewUserInfoReceived);
    self->Send(EPopupMsg::CollectionChanged);
  });
}

// The cover put over the home table here is taken off again in Close, so the two calls have to
// stay paired.
void CardCollection::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true));
  Request(New<HighlightCameraRequest>(false, "CardOnTable"));
  CoverHomeTable(*this);
}

void CardCollection::Close() {
  ScenePopupController::Close();
  UncoverHomeTable(*this);
}

// Switches both pages off; ShowCardPage, called from Init, brings the card page back.
void CardCollection::OnWillSaveScene() {
  cardPage->SetActive(false);
  cardGroupPage->SetActive(false);
}

void CardCollection::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Checked after the base class has handled the message, so that a closed screen doesn't touch
  // its widgets.
  if (sceneClosed) return;
  if (msg == EPopupMsg::CardInfoUpdated) {
    const auto card = param.GetOr(0).As<Ref<CardInfo>>();
    // Each row gets the card and ignores it if its group doesn't hold that hero.
    for (const auto& row : createdCardGroups) row->UpdateCardInfo(card, user);
  } else if (msg == EPopupMsg::UserInfoUpdated) {
    UpdateUserInfo();
  }
}

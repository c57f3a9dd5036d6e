// The panels of the card screens: the stats, the card's information, the before-and-after box, the skills and the
// page wheel.

#include "features/cards/card_menu/card_panels.h"

#include <cmath>
#include <numbers>

#include "base/scope_exit.h"
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/services/sound_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// Fills the panels of a card screen and moves them. CardInfoViewer keeps the card on view in `ci`
// and hands its stats to the CardDetailStat rows; during an experience count it raises that same
// card level by level until the finished card replaces it. CardUpgradeResult lists old and new
// values side by side and reports back when its node goes inactive. CardSkillMenu reuses a pool of
// skill boxes, and CardManageBoxSpinner turns a wheel of pages, keeping the buttons of pages
// turned away from the player dead.
constexpr float kStatSlide = 0.15f;
constexpr float kTeamLabelRoom = 12;
constexpr float kOpenedSpread = 8;

// Gives 5 as "+5", -3 as "-3" and zero as a plain "0".
std::string Signed(int value) { return FormatValue(value, "+#;-#;0"); }

void Write(const Handle<Label>& label, const std::string& text) { WriteIfBound(label, text); }

}  // namespace

// One stat.

void CardDetailStat::OnCreate() {
  if (detail) detail->SetAlpha(0);
  // The laid-out places must be read before the labels are moved to the middle below, because the
  // row opens back to them.
  oriBaseStatPos = baseStat->GetNode()->LocalPosition();
  if (plusStat) oriPlusStatPos = plusStat->GetNode()->LocalPosition();
  if (etcStat) oriEtcStatPos = etcStat->GetNode()->LocalPosition();
  if (totalStat) oriTotalStatPos = totalStat->GetNode()->LocalPosition();
  // They start hidden behind the middle and come out when the row opens.
  if (plusStat) plusStat->GetNode()->SetLocalPosition({});
  if (etcStat) etcStat->GetNode()->SetLocalPosition({});
}

void CardDetailStat::Apply(const Ref<CardStat>& stat, int i) {
  const int base = stat->baseStat[i];
  // The team's share is capped by the base stat and never negative: base 100 with a bonus of 150
  // gives 100, and base -5 gives 0.
  const int team = std::min(std::max(base, 0), stat->teamBonus[i]);
  const int total = stat->GetStat(i);
  baseStat->SetText(ToText(base));
  if (totalStat) {
    totalStat->SetText(ToText(total));
    totalStat->color = ViewColor::kWhite;
  }
  Write(addStat, Signed(total - base));
  Write(plusStat, Signed(stat->plusStat[i]));
  Write(teamStat, Signed(team));
  Write(etcStat, Signed(stat->GetExtraStat(i)));
  if (MasterTable::Const()->TeamBonusRatio <= 0) {
    ShowIfBound(teamStat, false);
  } else if (!changed) {
    // Apply runs again for later cards, so `changed` lets the opened places move apart once;
    // without it the labels would drift another 12 units outward each time.
    oriPlusStatPos.x -= kTeamLabelRoom;
    oriEtcStatPos.x += kTeamLabelRoom;
    changed = true;
  }
}

void CardDetailStat::ShowDetailStat() {
  if (addStat) Tween::Alpha(addStat, 0, kStatSlide);
  if (detail) Tween::Alpha(detail, 1, kStatSlide);
  if (plusStat) Tween::Move(plusStat, oriPlusStatPos, kStatSlide);
  if (etcStat) Tween::Move(etcStat, oriEtcStatPos, kStatSlide);
  Tween::Move(baseStat, oriBaseStatPos - Vec3{kOpenedSpread, 0, 0}, kStatSlide);
  if (totalStat) Tween::Move(totalStat, oriTotalStatPos + Vec3{kOpenedSpread, 0, 0}, kStatSlide);
}

void CardDetailStat::HideDetailStat() {
  if (addStat) Tween::Alpha(addStat, 1, kStatSlide);
  if (detail) Tween::Alpha(detail, 0, kStatSlide);
  if (plusStat) Tween::Move(plusStat, Vec3{}, kStatSlide);
  if (etcStat) Tween::Move(etcStat, Vec3{}, kStatSlide);
  Tween::Move(baseStat, oriBaseStatPos, kStatSlide);
  if (totalStat) Tween::Move(totalStat, oriTotalStatPos, kStatSlide);
}

// The card's information.

void CardInfoViewer::OnCreate() { ShowIfBound(thumb, false); }

// An extra cost of -1 adds "(-1)", where the number brings its own sign, 2 adds "(+2)", and 0 adds
// nothing.
std::string CardInfoViewer::CostText(int originalCost, int extraCost) {
  std::string text = GetLocalStr("COST_IN_CARDINFO", false, originalCost);
  if (extraCost < 0) text += "(" + ToText(extraCost) + ")";
  if (extraCost > 0) text += "(+" + ToText(extraCost) + ")";
  return text;
}

void CardInfoViewer::UpdateCardLevelText(const Ref<CardInfo>& card) {
  MenuCardViewer::SetCardLevel(card, level, btLevel, true, "CODE_LV");
}

void CardInfoViewer::Apply(const Ref<CardInfo>& card, int trSkillIdx) {
  ci = card;
  TrSkillIdx = trSkillIdx;
  UpdateCardLevelText(ci);
  UpdateName();
  const int req = ci->GetReqExp(ci->level());
  expText->SetText(Format("{0} : {1} / {2}", GetLocalStr("CODE_EXP"), ci->currentExp(), req));
  // The text shows the requirement as it is, but the bar gets a length of at least 1, so a
  // requirement of 0 does not leave it without a range.
  expBar->SetGauge(ci->currentExp(), std::max(req, 1), true);
  ShowIfBound(thumb, false);
  for (int i = 0; i < cardDetailStat.Count() && i < CardStat::COUNT; ++i) cardDetailStat[i]->Apply(ci->cardStat, i);
  if (costText) {
    const int extra = ci->GetExtraCost();
    costText->SetText(CostText(ci->GetOriginalCost(), extra));
    costText->color = extra != 0 ? ViewColor::kModified : ViewColor::kWhite;
  }
}

// The parts are joined as tier, job and type, each with its own colour code in front. A Wild job
// and an empty or "none" type are left out together with their slash.
void CardInfoViewer::UpdateName() {
  const std::string colour = GetTierColorHTML(ci->tier());
  std::string text = "[" + colour + "]" + ci->GetTierString();
  if (ci->job != Job::Wild) text += "[" + colour + "] / " + ci->GetJobText();
  const std::string& type = ci->GetMasterCard()->Type;
  if (!Util::IsNullOrEmptyOrNone(type)) text += "[4EFF00] / " + GetLocalStr("CardType_" + type);
  cardName->SetText(text);
  if (heroName) heroName->SetText("[" + colour + "]" + ci->GetName());
}

void ShowStatGain(const Handle<Node>& prefab, const Handle<Node>& parent, int diff, const std::string& icon) {
  // No gain or a loss shows nothing, so a level that raises only attack makes a single effect.
  if (diff < 1 || !prefab || !parent) return;
  const Handle<Node> made = Instantiate(prefab, parent);
  made->SetActive(true);
  ClientUtil::InitTransform(made);
  if (const auto gain = made->Get<StatUpEff>()) {
    gain->SetIcon(icon);
    gain->SetValue(diff);
  }
}

void CardInfoViewer::StatEffect(int diff, const std::string& icon) {
  ShowStatGain(statEffectPrefab, statEffectPos, diff, icon);
}

Routine CardInfoViewer::ShowLevelUpEffect() {
  SoundManager::Instance()->PlaySfx(soundLevelUp);
  if (!statEffectPrefab) co_return;
  // Level and grade are taken before the pauses, because the count may raise the card again while
  // the three effects are still coming out.
  const int atLevel = ci->level();
  const int atGrade = ci->grade();
  StatEffect(GetDiffAP(atLevel, atGrade), "Attack");
  co_await Seconds(0.05f);
  StatEffect(GetDiffRP(atLevel, atGrade), "Heal");
  co_await Seconds(0.05f);
  StatEffect(GetDiffHP(atLevel, atGrade), "Health");
}

// Each level that the count gains rolls the bar a little faster; once quick enough, a level starts just below full.
// Every stretch of the bar holds half a second, so a count reads level by level.
Routine CardInfoViewer::UpdateExpBar(Ref<CardInfo> newci, Callback onLevelUp) {
  constexpr float kSpeedStep = 0.175f;  // added to the bar's speed at each level gained
  constexpr float kQuick = 0.8f;        // from this speed on a level starts just below full
  constexpr float kPause = 0.5f;        // after each stretch of the bar
  expBar->GetNode()->SetActive(true);
  levelUpAction = std::move(onLevelUp);
  expBar->onFull.Clear();
  expBar->onFull.Add(BindWeak(&CardInfoViewer::BarFilled));
  // A card applied to the panel meanwhile (an update of the card from elsewhere, another card in the middle) sets the
  // bar to its own experience, short of full: the run ends there instead of waiting for a fill that never comes, and
  // another card keeps the panel.
  const Ref<CardInfo> running = ci;
  const auto headsForFull = [this] { return expBar->getTargetValue() >= expBar->mMax; };
  co_await Seconds(0.7f);
  const float origin = expBar->aniSpeed;
  // Restores the bar's speed however the routine ends, and holds the bar by handle because it may
  // be gone by then.
  const ScopeExit restore([bar = expBar, origin] {
    if (bar) bar->aniSpeed = origin;
  });
  while (ci == running) {
    ShowIfBound(thumb, true);
    isFull = false;
    const int req = ci->GetReqExp(ci->level());
    if (req <= 0) break;  // a bar without a length never fills
    int acq = newci->currentExp();
    if (ci->level() < newci->level()) {
      // A level still to be gained fills the whole bar; the last stretch stops at the new card's
      // experience and runs at the original speed.
      acq = req;
      expBar->aniSpeed += kSpeedStep;
    } else {
      expBar->aniSpeed = origin;
    }
    // The start is kept at least one point short of full so that there is a fill to report. From a
    // speed of 0.3 the gained levels run at 0.475, 0.65 and 0.825, so the third is the first to
    // start at req - 1.
    ci->SetCurrentExp(expBar->aniSpeed < kQuick ? std::min(ci->currentExp(), req - 1) : req - 1);
    expBar->SetGauge(ci->currentExp(), req, true);
    expBar->SetGauge(acq, req);
    SoundManager::Instance()->PlaySfx(soundEnchant);
    // The wait also ends when the bar's target drops below full, which is how another Apply shows
    // itself here.
    if (acq >= req && !isFull) co_await Until([this, headsForFull] { return isFull || !headsForFull(); });
    co_await Seconds(kPause);
    // Without a fill this was the last stretch, or the panel was given other values; either way
    // the count is over.
    if (!isFull) break;
  }
  co_await Seconds(kPause);
  ShowIfBound(thumb, false);
  // The stepped card has served its purpose, so the finished one takes over, unless the panel has
  // moved on to another card.
  if (ci == running) ci = newci;
  expBar->onFull.Clear();
  levelUpAction = {};
}

void CardInfoViewer::BarFilled() { StartRoutine(OnLevelUp(levelUpAction)); }

// Raises the card on view in place and sets its experience to 0, which is where the next turn of
// UpdateExpBar's loop starts. The callback runs after the raise, so it sees the new level.
Routine CardInfoViewer::OnLevelUp(Callback onLevelUp) {
  isFull = true;
  ci->SetLevel(ci->level() + 1);
  ci->SetCurrentExp(0);
  if (onLevelUp) onLevelUp();
  ShowIfBound(thumb, false);
  if (expBarFullEff && expBarFront) {
    const Handle<Node> made = Instantiate(expBarFullEff, expBarFront);
    ClientUtil::InitTransform(made);
    made->SetActive(true);
    DestroyAfter(made, 2);
  }
  if (level) {
    UpdateCardLevelText(ci);
    // The basic stats and then the team bonus are worked out before the rows read cardStat. The
    // bonus needs the player, found through the enclosing CardMenu; under another screen that step
    // is skipped.
    ci->UpdateBasicInfo(TrSkillIdx, false);
    if (const Handle<CardMenu> menu = GetInParents<CardMenu>()) ci->CalcTeamBonus(menu->user);
    for (int i = 0; i < cardDetailStat.Count() && i < CardStat::COUNT; ++i) cardDetailStat[i]->Apply(ci->cardStat, i);
  }
  co_await ShowLevelUpEffect();
}

// The gain of the level just reached, so the card must already be raised: 108 at level 5 and 100
// at level 4 give 8.
int CardInfoViewer::GetDiffAP(int atLevel, int atGrade) const {
  const auto mc = ci->GetMasterCard();
  return mc->GetAttack(atLevel, atGrade, ci->IsTr) - mc->GetAttack(atLevel - 1, atGrade, ci->IsTr);
}
int CardInfoViewer::GetDiffRP(int atLevel, int atGrade) const {
  const auto mc = ci->GetMasterCard();
  return mc->GetRecover(atLevel, atGrade, ci->IsTr) - mc->GetRecover(atLevel - 1, atGrade, ci->IsTr);
}
int CardInfoViewer::GetDiffHP(int atLevel, int atGrade) const {
  const auto mc = ci->GetMasterCard();
  return mc->GetHealth(atLevel, atGrade, ci->IsTr) - mc->GetHealth(atLevel - 1, atGrade, ci->IsTr);
}

// Before and after.

std::string CardUpgradeResult::DiffValueText(int before, int after) {
  // From 5 to 8 gives "(+3)", from 8 to 5 "(-3)", and equal values an empty text.
  return before == after ? "" : FormatValue(after - before, "(+#);(-#);");
}

// The loop follows `before`, so `after` must be at least as long; both callers pass four values
// each. An unchanged value still adds an empty line to the differences, which keeps the three
// columns level with one another.
void CardUpgradeResult::Fill(const std::string& titleKey, const List<int>& before, const List<int>& after,
                             Callback closed) {
  onClose = std::move(closed);
  GetNode()->SetActive(true);
  resultTitle->SetText(GetLocalStr(titleKey));
  List<std::string> olds, news, diffs;
  for (int i = 0; i < before.Count(); ++i) {
    olds.Add(ToText(before[i]));
    news.Add(ToText(after[i]));
    diffs.Add(DiffValueText(before[i], after[i]));
  }
  oldStat->SetText(Text::Join(olds, "\n"));
  newStat->SetText(Text::Join(news, "\n"));
  diffStat->SetText(Text::Join(diffs, "\n"));
}

void CardUpgradeResult::Show(const std::string& titleKey, const Ref<CardInfo>& before, const Ref<CardInfo>& after,
                             Callback closed) {
  const auto lines = [](const Ref<CardInfo>& card) {
    return List<int>{card->level(), card->GetBaseStat(StatType::Atk), card->GetBaseStat(StatType::Hth),
                     card->GetBaseStat(StatType::Rcv)};
  };
  Fill(titleKey, lines(before), lines(after), std::move(closed));
  ShowIfBound(evolveSuccess, titleKey == "EVOLVE_RESULT_TITLE");
}

void CardUpgradeResult::Show_BTAddLevel(const std::string& titleKey, const Ref<CardInfo>& before,
                                        const Ref<CardInfo>& after, Callback closed) {
  const auto lines = [](const Ref<CardInfo>& card) {
    const auto mc = card->GetMasterCard();
    return List<int>{card->BTAddLevel, mc->GetBTStat(StatType::Atk, card->BTAddLevel),
                     mc->GetBTStat(StatType::Hth, card->BTAddLevel), mc->GetBTStat(StatType::Rcv, card->BTAddLevel)};
  };
  Fill(titleKey, lines(before), lines(after), std::move(closed));
  ShowIfBound(evolveSuccess, false);
}

void CardUpgradeResult::Hide() { GetNode()->SetActive(false); }

// Runs the callback whenever the node goes inactive, so hiding a parent of the result reports the
// close just as Hide does.
void CardUpgradeResult::OnDisable() {
  if (onClose) onClose();
}

// Skills.

void CardSkillMenu::UpdateSelectedCardInfo(const Ref<CardInfo>& card, int trSkillIdx, bool isMy) {
  for (const auto& box : skillBoxes) box->GetNode()->SetActive(false);
  // Boxes are made until there is one more than SKILL_COUNT and are then reused, so later cards
  // refill them instead of making new ones.
  while (skillBoxes.Count() < CardInfo::SKILL_COUNT + 1) {
    const Handle<SkillBox> made = Instantiate(skillBoxPrefab, grid);
    ClientUtil::InitTransform(made);
    skillBoxes.Add(made);
  }
  for (int i = 0; i < skillBoxes.Count(); ++i) {
    skillBoxes[i]->GetNode()->SetActive(true);
    skillBoxes[i]->Apply(card, i, false, showTrDescBtn);
    skillBoxes[i]->GetNode()->SetName("SkillBox" + ToText(i));
    if (!isMy && skillBoxes[i]->upgradeBtn) skillBoxes[i]->upgradeBtn->GetNode()->SetActive(false);
  }
  if (trDescBtn) {
    const Ref<TrSkill> skill = card->GetTrSkill(trSkillIdx);
    // Shown when the chosen slot holds no skill, which is either a null or an ID of -1.
    trDescBtn->SetActive(!skill || skill->ID == -1);
    // Newly made boxes join the grid behind the button, so it is moved to the end again before the
    // grid is laid out.
    if (trDescBtn->IsActive()) trDescBtn->MoveToLast();
  }
  grid->Reposition();
}

// The page wheel.

void CardManageBoxSpinner::OnCreate() {
  buttonOffed.Clear();
  for (int i = 0; i < boxList.Count(); ++i) buttonOffed.Add({});
}

void CardManageBoxSpinner::OnEnable() {
  // DisableButtons indexes the remembered lists by page, so they must exist before the loop below.
  if (buttonOffed.Count() < boxList.Count()) OnCreate();
  targetTransform->SetLocalEuler({});
  for (int page = 1; page < boxList.Count(); ++page) DisableButtons(page);
}

void CardManageBoxSpinner::OnDisable() {
  // Gives the buttons back, so that the next OnEnable finds them usable and can remember them
  // again.
  for (int page = 0; page < boxList.Count(); ++page) EnableButtons(page);
}

void CardManageBoxSpinner::DisableButtons(int page) {
  for (const auto& button : boxList[page]->GetAllInChildren<Button>(Search::WithInactive)) {
    // Buttons that were already dead are not remembered, so EnableButtons does not wake one that
    // the screen had switched off for its own reasons.
    if (button->IsInteractable()) buttonOffed[page].Add(button);
  }
  for (const auto& button : buttonOffed[page]) button->SetInteractable(false);
}

void CardManageBoxSpinner::EnableButtons(int page) {
  for (const auto& button : buttonOffed[page]) {
    // A remembered button may have been destroyed while its page was turned away.
    if (!button) continue;
    // Off and on again, so that the button starts over as an enabled one.
    const bool shown = button->GetNode()->IsActive();
    button->SetInteractable(true);
    button->GetNode()->SetActive(false);
    button->GetNode()->SetActive(shown);
  }
  buttonOffed[page].Clear();
}

void CardManageBoxSpinner::MovePage(PageType page) {
  if (page == curPage) return;
  if (page == PageType::Transcendence || curPage == PageType::Transcendence) {
    // Moves to or from this page also bring out the enchant and evolve pages; OnFrame hides what
    // is not current once the wheel stands still.
    boxList[static_cast<int>(PageType::Enchant)]->SetActive(true);
    boxList[static_cast<int>(PageType::Evolve)]->SetActive(true);
  }
  DisableButtons(static_cast<int>(curPage));
  curPage = page;
  EnableButtons(static_cast<int>(curPage));
  // A quarter turn per page: page 2 faces the player at -180 degrees.
  target = static_cast<float>(page) * -90;
  boxList[static_cast<int>(page)]->SetActive(true);
  SoundManager::Instance()->PlaySfx(spinSound);
}

namespace {

// How far up a page stands from the wheel's axle once the wheel has turned it to face the player.
float FacingHeight(const Node& page) {
  // Turns the page's place back by its own angle: a page at 90 degrees with y 0 and z 100 stands
  // 100 up when it faces the player.
  const float turn = page.LocalEuler().x * std::numbers::pi_v<float> / 180;
  return page.LocalPosition().y * std::cos(turn) + page.LocalPosition().z * std::sin(turn);
}

// Moves the page so that it stands `height` up from the axle when it faces the player.
void SetFacingHeight(Node& page, float height) {
  const float turn = page.LocalEuler().x * std::numbers::pi_v<float> / 180;
  // The shift runs along the page's own upward direction, so its distance from the axle in depth
  // stays the same.
  const float by = height - FacingHeight(page);
  const Vec3 at = page.LocalPosition();
  page.SetLocalPosition({at.x, at.y + by * std::cos(turn), at.z + by * std::sin(turn)});
}

}  // namespace

void CardManageBoxSpinner::FitPagesToTheBox() {
  const Widget* box = Widget::On(*GetNode());
  if (!box) return;
  const float boxBottom = box->LocalRect().Bottom();
  // The sizes as made are measured once and kept, since measuring a page already stretched would
  // make it grow from frame to frame.
  if (pageDesigns.Count() != boxList.Count()) {
    pageDesigns.Clear();
    for (const Handle<Node>& page : boxList) {
      const Widget* face = page ? Widget::On(*page) : nullptr;
      if (!face || face->anchors != Anchors{}) {
        // A page without a widget, or with anchors of its own, is not fitted; the empty entry
        // keeps the indexes in step with boxList.
        pageDesigns.Add(std::nullopt);
        continue;
      }
      const float up = FacingHeight(*page);
      pageDesigns.Add(PageDesign{up + face->LocalRect().Top(), up + face->LocalRect().Bottom(), face->Height()});
    }
  }
  for (int index = 0; index < boxList.Count(); ++index) {
    Widget* face = boxList[index] ? Widget::On(*boxList[index]) : nullptr;
    if (!face || !pageDesigns[index]) continue;
    const PageDesign& design = *pageDesigns[index];
    // Never shorter than it was made, and never below the box.
    const float height = design.height + std::max(0.f, design.bottom - boxBottom);
    if (std::abs(face->Height() - height) < 0.5f) continue;
    face->SetHeight(height);
    // The height must be set first, because the rectangle's top is read afterwards to keep the
    // page's upper edge where it was made.
    SetFacingHeight(*boxList[index], design.top - face->LocalRect().Top());
  }
}

void CardManageBoxSpinner::OnFrame() {
  FitPagesToTheBox();
  if (!target) return;
  // Blended as rotations, so the wheel takes the shorter way round: from the first page to the last it turns one
  // face back, not three forward.
  const Quat goal = Quat::FromEuler({*target, 0, 0});
  const Quat turned = Quat::Lerp(targetTransform->LocalRotation(), goal, rotSpeed * FrameClock::Delta());
  targetTransform->SetLocalRotation(turned);
  // The blend covers a share of what is left per frame, so the last hundredth of a degree is
  // closed by setting the angle outright.
  if (Quat::Angle(turned, goal) >= 0.01f) return;
  targetTransform->SetLocalEuler({*target, 0, 0});
  target.reset();
  // Pages stay visible during the turn and are hidden here, at rest, so that the face being left
  // does not vanish midway.
  for (int i = 0; i < boxList.Count(); ++i) boxList[i]->SetActive(i == static_cast<int>(curPage));
}

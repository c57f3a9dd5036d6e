/*
 * Draws the transcendence pop-ups: an icon list of the skills on offer at a grade, a table of
 * their chances, and a box that spends tickets. In the first two, Apply sets the hero and the
 * starting grade, the plus and minus handlers move the grade, and UpdateUI redraws from a buffer
 * keyed by grade that is filled when a grade is first shown. Icons report press and release
 * through mom to the list, which owns the one skill box. The ticket box works out its cost in
 * Apply, and Use spends by that figure, so Apply must come first.
 */
#include "features/cards/growth/tr_info_popups.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

const Color kUnseenFrame{0.3f, 0.3f, 0.3f, 1};
const Color kStarOff{0, 0, 0, 120 / 255.f};

// The grade counts from zero and its own star is included: grade 0 lights one star, grade 2 lights
// three.
void LightStars(const List<Handle<Sprite>>& stars, int grade, Color off) {
  for (int i = 0; i < stars.Count(); ++i) stars[i]->SetColor(i <= grade ? Color{1, 1, 1, 1} : off);
}

}  // namespace

// The skill list.

// A skill of the list.

void TrSkillSimpleViewer::Apply(const Ref<MasterTR>& skill, int idx) {
  trSkill = skill;
  index = idx;
  const Ref<UserInfo> user = AppServices::CurrentUser();
  // A null skill leaves this false, which also keeps the background line below from reading the
  // tier of a null skill.
  isDetected = skill && user && user->CheckTRHistory(skill->ID);
  icon->SetColor(isDetected ? Color{1, 1, 1, 1} : DarkGray);
  background->SetColor(isDetected ? GetTierColor(skill->Tier) : kUnseenFrame);
  if (skill) ClientUtil::SetTexture(icon, "SkillIcon", skill->Img);
  ShowIfBound(selectedMark, false);
}

void TrSkillSimpleViewer::OnClicked() {
  if (mom) mom->ShowClickedSkill(trSkill, GetNode(), isDetected);
  ShowIfBound(selectedMark, true);
}

void TrSkillSimpleViewer::OnReleased() {
  if (mom) mom->OffSkillBox();
  ShowIfBound(selectedMark, false);
}

// The skill list.

void TrSkillPopup::OnCreate() {
  ScenePopupController::OnCreate();
  iconTemplate->GetNode()->SetActive(false);
  skillBox->GetNode()->SetActive(false);
}

void TrSkillPopup::OnEnable() {
  ScenePopupController::OnEnable();
  if (grid) grid->Reposition();
  if (scrollView) scrollView->ResetPosition();
}

void TrSkillPopup::OnDisable() {
  ScenePopupController::OnDisable();
  for (const Handle<Sprite>& star : stars) star->SetColor(kStarOff);
  // The lists are keyed by grade alone, with no hero in the key, so they are dropped on hiding and
  // built afresh at the next showing.
  skillListBuffer.Clear();
}

void TrSkillPopup::Apply(const Ref<CardInfo>& card) {
  ci = card;
  // A card whose TrGrade is negative is shown from grade 0, the lowest the list can stand at.
  currentGrade = std::max(card->TrGrade, 0);
  WriteIfBound(cardName, card->GetCharacterName());
  UpdateUI();
}

void TrSkillPopup::OnPlusBtnClicked() {
  if (currentGrade < kTopGrade) ++currentGrade;
  UpdateUI();
}

void TrSkillPopup::OnMinusBtnClicked() {
  if (currentGrade > 0) --currentGrade;
  UpdateUI();
}

// The result refers into the buffer and holds only until the buffer changes; UpdateUI takes a copy
// of it.
const List<Ref<MasterTR>>& TrSkillPopup::GetTrSkillsInBuffer() {
  if (!skillListBuffer.Contains(currentGrade)) skillListBuffer.Set(currentGrade, TrSkillsOffered(ci, currentGrade));
  return skillListBuffer[currentGrade];
}

void TrSkillPopup::ShowClickedSkill(const Ref<MasterTR>& skill, const Handle<Node>& pressed, bool) {
  if (!skill) return;
  skillBox->GetNode()->SetWorldPosition({0, pressed->WorldPosition().y, 0});
  skillBox->Apply(skill, true);
  skillBox->GetNode()->SetActive(true);
}

void TrSkillPopup::OffSkillBox() { skillBox->GetNode()->SetActive(false); }

// Icons are reused by position and made only when the list is longer than any before it. This only
// switches icons on and adds to currentDetectedSkillCount, so UpdateUI must hide the old icons and
// zero the count before the two calls. With no parent bound, nothing is shown or counted.
void TrSkillPopup::ShowIcons(const List<Ref<MasterTR>>& skills, const Handle<Grid>& parent,
                             List<Handle<TrSkillSimpleViewer>>& viewers) {
  if (!parent) return;
  for (int i = 0; i < skills.Count(); ++i) {
    if (!viewers.HasIndex(i)) {
      const Handle<TrSkillSimpleViewer> made = Instantiate(iconTemplate, parent);
      made->mom = this;
      viewers.Add(made);
    }
    const Handle<TrSkillSimpleViewer>& viewer = viewers[i];
    viewer->GetNode()->SetActive(true);
    viewer->GetNode()->SetName("trSkill" + ToText(skills[i]->ID));
    viewer->Apply(skills[i], i);
    if (viewer->isDetected) ++currentDetectedSkillCount;
  }
  parent->Reposition();
}

void TrSkillPopup::UpdateUI() {
  plusBtn->SetInteractable(currentGrade >= 0 && currentGrade < kTopGrade);
  minusBtn->SetInteractable(currentGrade >= 1 && currentGrade <= kTopGrade);
  const List<Ref<MasterTR>> skills = GetTrSkillsInBuffer();
  for (const auto* viewers : {&trSkillViewerList, &trExclusiveSkillViewerList}) {
    // A grade with fewer skills than the last one would otherwise leave the extra icons of that
    // grade on screen.
    for (const Handle<TrSkillSimpleViewer>& viewer : *viewers) viewer->GetNode()->SetActive(false);
  }
  const List<Ref<MasterTR>> exclusive = skills.Where([](const auto& row) { return row->ExclusiveSkill; });
  const List<Ref<MasterTR>> ordinary = skills.Where([](const auto& row) { return !row->ExclusiveSkill; });
  exclusiveSkillRoot->SetActive(!exclusive.Empty());
  currentDetectedSkillCount = 0;
  ShowIcons(ordinary, grid, trSkillViewerList);
  ShowIcons(exclusive, exclusiveGrid, trExclusiveSkillViewerList);
  WriteIfBound(countSkill, GetLocalStr("ARENA_TIER_COUNT", false, currentDetectedSkillCount, skills.Count()));
  LightStars(stars, currentGrade, kStarOff);
  if (scrollView) scrollView->ResetPosition();
}

// The chances.

List<TRSkillChancePopup::Row> TRSkillChancePopup::GetTrSkillChanceData(const Ref<CardInfo>& card, int grade) {
  List<Ref<MasterTR>> skills = MasterTable::Instance().MasterTR.Where(
      [&](const Ref<MasterTR>& row) { return row && row->Chance > 0 && row->ShowAble(card, grade); });
  // Lower tiers first and the larger chance first within a tier. A key of tier x 100 - chance would put a tier's
  // skill of chance over 100 before the tier below it.
  std::stable_sort(skills.Items().begin(), skills.Items().end(), [](const auto& x, const auto& y) {
    return x->Tier != y->Tier ? x->Tier < y->Tier : x->Chance > y->Chance;
  });
  // Chances are weights, not percentages: a skill of 30 among skills that sum to 120 gets a share
  // of 0.25. The filter keeps only chances above zero, so the total is positive whenever there is
  // a row to divide.
  double total = 0;
  for (const auto& skill : skills) total += skill->Chance;
  List<Row> rows;
  for (const auto& skill : skills) {
    const std::string colour = "[" + GetTierColorHTML(skill->Tier) + "]";
    rows.Add({colour + skill->GetName(), colour + GetLocalStr("SCNDT_Tier" + ToText(skill->Tier)) + "[-]",
              ToText(skill->Rareness), Format("{0:0.0000%}", skill->Chance / total)});
  }
  return rows;
}

void TRSkillChancePopup::Apply(const Ref<CardInfo>& card) {
  // AddGrade and SubGrade write to TrGrade, so they work on a copy and the caller's card keeps its
  // real grade.
  ci = Util::DeepCopy(card);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Ref<Object>(this)});
  title->SetText(GetLocalStr("LABEL_TR_SKILL_CHANCE_TITLE", false, GetLocalStr(card->GetMasterCard()->Name)));
  UpdateUI();
}

void TRSkillChancePopup::AddGrade() {
  // May step past the top; UpdateUI clamps it. From grade 5 this gives 6, which is clamped back to
  // 5 and, being the grade last drawn, causes no redraw.
  ++ci->TrGrade;
  UpdateUI();
}

void TRSkillChancePopup::SubGrade() {
  --ci->TrGrade;
  UpdateUI();
}

void TRSkillChancePopup::UpdateUI() {
  ci->TrGrade = std::clamp(ci->TrGrade, 0, TrSkillPopup::kTopGrade);
  const int grade = ci->TrGrade;
  // lastUpdateGrade starts at -1, which no clamped grade can equal, so the first call draws.
  if (grade == lastUpdateGrade) return;
  LightStars(stars, grade, starOffColor);
  if (!dataListBuffer.Contains(grade)) dataListBuffer.Set(grade, GetTrSkillChanceData(ci, grade));
  chanceUIList->Apply(dataListBuffer[grade].Select(
      [](const Row& row) { return List<std::string>{row.name, row.tier, row.rareness, row.chance}; }));
  scrollView->ResetPosition();
  lastUpdateGrade = grade;
}

// The tickets.

void TicketUsePopup::Apply(const Ref<UserInfo>& player, const Ref<CardInfo>& card, Callback yes) {
  user = player;
  ci = card;
  yesAction = std::move(yes);
  const Ref<MasterCard> master = card->GetMasterCard();
  cardName->SetText(master->GetName());
  const std::string ticket = evolveTicket ? "TREvolveTicket" : "TRTicket";
  if (!evolveTicket) {
    oldLv->SetText(ToText(card->Level));
    newLv->SetText(ToText(master->MaxLv));
    EvolveMenu::SetGrade(curGrade, card->Grade, false, false);
    // The target grade is the number of level limits: a hero with six limits is shown going to
    // grade 6.
    EvolveMenu::SetGrade(nextGrade, master->LvLimit.Count(), false, false);
    useCount = master->TRTicketRatio;
  } else {
    oldLv->SetText(ToText(card->TrLevel));
    // Takes the limit at index TrGrade, or MaxLv when the list has no such entry, and never shows
    // less than the present level: with a limit of 40 and a TrLevel of 45 the label reads 45.
    newLv->SetText(ToText(std::max(master->LvLimit.GetOr(card->TrGrade, master->MaxLv), card->TrLevel)));
    const auto show = [](const Handle<Node>& row, int last) {
      const List<Handle<Node>> stars = row->Children();
      // Stars count from zero here too, so TrGrade 1 shows two stars and the next row three.
      for (int i = 0; i < stars.Count(); ++i) stars[i]->SetActive(i <= last);
    };
    show(curGrade, card->TrGrade);
    show(nextGrade, card->TrGrade + 1);
    // The cost grows with the grade: a ratio of 10 at TrGrade 2 asks for 30 tickets, while the
    // other ticket's cost is the plain ratio.
    useCount = master->TRTicketRatio * (card->TrGrade + 1);
  }
  const Handle<Label> requirement = RequirementLabel();
  requirement->SetText(GetLocalStr(evolveTicket ? "LABEL_EVOLVE_MATERIAL" : "LABEL_TR_MATERIAL") + " : " +
                       GetLocalStr("ItemCountFormat", false, GetLocalStr(ticket), useCount));
  // Red warns that the player holds too few; it does not block the button, as the check is made in
  // Use.
  requirement->SetColor(user->GetCurrency(ticket) >= useCount ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1});
}

void TicketUsePopup::Use() {
  // When OnUsing refuses, the box stays open and yesAction is not run.
  if (!user->OnUsing(evolveTicket ? "TREvolveTicket" : "TRTicket", useCount, {.listener = Ref<Object>(this)})) return;
  if (yesAction) yesAction();
  Close();
}

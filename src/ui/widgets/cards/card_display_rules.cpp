/*
 * Holds the rules by which a card's job, colour, grade and level become sprites, stars and text.
 * The level's colour depends on IsRed, and a bonus level may then replace that colour. The icon,
 * colour and star setters accept an unbound widget and do nothing.
 */
#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "ui/framework/rewards/record_pictures.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

void SetGradient(Label& label, Color top, Color bottom) {
  label.gradientTop = top;
  label.gradientBottom = bottom;
}

void ColorLevel(const Ref<CardInfo>& card, Label& label) {
  const bool full = MenuCardViewer::IsRed(card);
  // A card that IsRed gets a gradient only at MaxUpgrade and is otherwise kWorse; any other card
  // gets the awake gradient if IsTr, or else plain grey.
  label.applyGradient = full ? card->MaxUpgrade() : card->IsTr;
  if (!label.applyGradient) {
    label.color = full ? ViewColor::kWorse : Color::Rgb(0xD0D0D0);
    return;
  }
  label.color = ViewColor::kWhite;
  if (full) {
    SetGradient(label, Color::Rgb(0xFFED00), Color::Rgb(0xFBA100));
  } else {
    SetGradient(label, MenuCardViewer::awakeUpper, MenuCardViewer::awakeLower);
  }
}

}  // namespace

void MenuCardViewer::SetJobIcon(const Handle<Sprite>& sprite, Job job) {
  if (!sprite) return;
  const int number = static_cast<int>(job);
  // Job 0 gives "JobIcon1". Values from JOB_COUNT up count from zero again in "ClassIcon_", except
  // Wolf, which stays with the job icons.
  const bool single = number < JOB_COUNT || job == Job::Wolf;
  sprite->SetSprite(single ? Format("JobIcon{0}", number + 1) : Format("ClassIcon_{0}", number - JOB_COUNT));
}

void MenuCardViewer::SetColor(const Handle<Sprite>& sprite, CardAttribute attribute) {
  if (sprite) SetCardInnerColor(sprite, attribute);
}

void MenuCardViewer::SetCardGrade(const Ref<CardInfo>& card, const Handle<Grid>& grid) {
  SetCardGrade(card->Grade, card->TrGrade, card->IsTr, grid);
}

void MenuCardViewer::SetCardGrade(int grade, int trGrade, bool isTr, const Handle<Grid>& grid) {
  if (!grid) return;
  int index = 0;
  // Inactive stars are included, or those switched off for a lower grade could never come back.
  // Grades count from zero: grade 2 lights three stars.
  for (const Handle<Sprite>& star : grid->GetAllInChildren<Sprite>(Search::WithInactive)) {
    star->SetActive(index++ <= (isTr ? trGrade : grade));
    star->SetSprite(isTr ? "grade_icon4" : "grade_icon2");
    star->GetNode()->SetLocalScale(isTr ? 1.25f : 1);
  }
  grid->Reposition();
}

bool MenuCardViewer::IsRed(const Ref<CardInfo>& card) {
  if (card->level() >= card->maxLevel() && !card->IsTr && card->TrGrade >= 0) return false;
  // One point short is enough: with 1000 needed for the top level, 999 counts.
  return card->exp() >= card->GetAccExp(card->maxLevel()) - 1;
}

void MenuCardViewer::SetCardLevel(const Ref<CardInfo>& card, const Handle<Label>& label, const Handle<Label>& btLabel,
                                  bool detail, const std::string& formatKey) {
  ColorLevel(card, *label);
  int shownLevel = card->level();
  if (btLabel) {
    const int added = card->BTAddLevel;
    // For level 60 with 5 added, a card at MaxUpgrade shows "65" in one label; otherwise the
    // labels show 60 and "+5", or "(+5)" in detail. Without btLabel the bonus is not shown at all.
    const bool foldedIn = added > 0 && card->MaxUpgrade() && !detail;
    btLabel->SetText(added < 1 || foldedIn ? "" : Format(detail ? "(+{0})" : "+{0}", added));
    if (foldedIn) {
      shownLevel += added;
      SetGradient(*label, BT_LEVEL_COLOR_TOP, BT_LEVEL_COLOR_BOTTOM);
    }
  }
  std::string text = GetLocalStr(formatKey, false, shownLevel);
  if (detail) text += Format(" / {0}", card->GetMasterCard()->GetMaxLv(card->grade()));
  label->SetText(text);
}

/*
 * Fills a compact card view from a CardInfo: Apply stores the card in ci and draws grade, level,
 * element, job, frame, ownership text and picture from it, leaving the rules for grade, level and
 * job icon to the static functions of MenuCardViewer. The private steps read ci, so it has to be
 * set before they run. Both kinds of flip record the wanted side in showFrontSide, and OnFlipped
 * swaps the two sides by it. Next to the card stand a list row that wraps one, the face of an
 * empty deck slot and a stat box that can be pushed back inside its panel.
 */
#include "ui/widgets/cards/card_viewer_simple.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/tier_color.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

void CardViewerSimple::Apply(const Ref<CardInfo>& card, const List<int>& startingCards) {
  ci = card;
  const bool isOwned = ci->ID != CardInfo::NOT_OWNED_ID;
  MenuCardViewer::SetCardGrade(ci, grade);
  ShowIfBound(grade, !hideGrade);
  if (level) ShowLevel();
  // In simple mode the bonus stands apart as "+5" until the card is fully upgraded; then ShowLevel
  // adds it to the number, so a level of 60 changes from "60" and "+5" to "65" alone. The empty
  // text clears what an earlier card left in the label.
  if (simpleLevel) WriteIfBound(btLevel, ci->BTAddLevel > 0 && !ci->MaxUpgrade() ? Format("+{0}", ci->BTAddLevel) : "");
  ShowElementAndJob(startingCards);
  if (marks) marks->ShowStats(*ci);
  OnLocalize();
  if (frame) {
    frame->SetSprite(frameNameOverride.empty() ? ci->GetCardFrameSpriteName()
                                               : Format(frameNameOverride, ci->tier(), ci->subTier()));
  }
  ShowPlus(*ci);
  if (owned) {
    owned->SetText(isOwned ? WithColorTag("4EFF00", GetLocalStr("LABEL_HAVE"))
                           : WithColorTag("b4b4b4", GetLocalStr("LABEL_NOT_HAVE")));
  }
  UpdateCardImage(ci, true, isOwned ? ViewColor::kWhite : notOwnedCardColor);
}

void CardViewerSimple::ShowLevel() {
  if (simpleLevel) {
    const bool foldedIn = ci->MaxUpgrade() && ci->BTAddLevel > 0;
    level->SetText(ToText(ci->level() + (foldedIn ? ci->BTAddLevel : 0)));
    level->gradientTop = foldedIn ? MenuCardViewer::BT_LEVEL_COLOR_TOP : MenuCardViewer::awakeUpper;
    level->gradientBottom = foldedIn ? MenuCardViewer::BT_LEVEL_COLOR_BOTTOM : MenuCardViewer::awakeLower;
    level->applyGradient = ci->IsTr;
    level->color = ViewColor::kWhite;
  } else {
    MenuCardViewer::SetCardLevel(ci, level, btLevel, false, "CODE_LV");
  }
  // Comes after the level's colours are set, since the white given in simple mode would overwrite
  // a grey set earlier.
  GreyLevelIfNotOwned(*ci);
  level->SetActive(!hideLv);
}

void CardViewerSimple::ShowElementAndJob(const List<int>& startingCards) {
  Job job = UseMasterCardJob ? ParseEnum<Job>(ci->GetMasterCard()->Job) : ci->job;
  CardAttribute element = UseMasterCardAtb ? ParseEnum<CardAttribute>(ci->GetMasterCard()->Element) : ci->atb;
  // A card among the starting cards takes job and element from its slot, which counts all jobs of
  // one element before the next element: with four jobs, slot 6 is job 2 of element 1. A negative
  // slot leaves the card's own values, or the master's where a flag asks for them.
  if (const int slot = DeckSlotOf(*ci, startingCards); slot >= 0) {
    job = static_cast<Job>(slot % JOB_COUNT);
    element = static_cast<CardAttribute>(slot / JOB_COUNT);
  }
  MenuCardViewer::SetJobIcon(jobIcon, job);
  ShowElement(element);
}

void CardViewerSimple::SetColor(Color tint) {
  if (cardImage) cardImage->color = tint;
  SetLevelColor(tint);
}

void CardViewerSimple::SetLevelColor(Color tint) {
  if (level && !hideLv) level->color = tint;
}

void CardViewerSimple::SetLevel(int value) {
  if (!hideLv) WriteIfBound(level, GetLocalStr("CODE_LV", false, value));
}

void CardViewerSimple::OnLocalize() {
  if (ci && cardName) cardName->SetText(ci->GetName());
}

void CardViewerSimple::StartFlip(bool toFront, float range, float delay) {
  showFrontSide = toFront;
  // A swap still waiting from an earlier flip would come at that flip's time and change sides too
  // early in this one.
  CancelCalls("OnFlipped");
  if (CardFlip::IsTurned(*GetNode(), toFront)) return;
  const float seconds = toFront ? 0.3f : 0.225f;
  Tween::Rotate(this, CardFlip::TargetAngles(toFront, range), seconds).Delay(delay);
  // The sides swap halfway through the turn: a flip to the front with a delay of 0.1 s turns for
  // 0.3 s and swaps at 0.25 s.
  After(delay + seconds / 2, &CardViewerSimple::OnFlipped).Named("OnFlipped");
}

void CardViewerSimple::ImmidateFlip(bool toFront) {
  showFrontSide = toFront;
  OnFlipped();
  CardFlip::TurnAtOnce(*GetNode(), toFront);
}

void CardViewerSimple::OnFlipped() {
  frontSide->SetActive(showFrontSide);
  ShowIfBound(backSide, !showFrontSide);
}

void CardViewerSimple::OnPress(bool down) {
  if (onPressed) onPressed(down, GetNode());
}

void CardViewerSimple::OnDrag(Vec2 delta) {
  if (onDrag) onDrag(delta, GetNode());
}

void CardViewerSimple::OnClick() {
  if (onClick) onClick();
}

void CardViewerSimple::OnDestroy() {
  onPressed = nullptr;
  onDrag = nullptr;
  onClick = nullptr;
}

void UIListItemCardViewer::Apply(const Ref<CardInfo>& card) {
  UIListItem::Apply(card);
  cardViewer->Apply(card);
}

void EmptyCardPlace::Apply(CardAttribute attribute, Job slotJob) {
  // Both fields are set first, because the colour search compares with atb and OnLocalize builds
  // its text keys from the two. The attribute needs an entry in atbColorGroups.
  atb = attribute;
  job = slotJob;
  const Ref<AtbColorGroup> colors = atbColorGroups.Find([&](const auto& group) { return group->attribute == atb; });
  jobIcon->color = jobLabel->color = atbLabel->color = colors->innerColor;
  background->color = colors->backgroundColor;
  jobIcon->SetSprite(Format("JobIconEff_{0}", static_cast<int>(job) + 1));
  OnLocalize();
}

void EmptyCardPlace::OnLocalize() {
  atbLabel->SetText(GetLocalStr("FILTER_" + Text::ToUpper(EnumName(atb))));
  jobLabel->SetText(GetLocalStr(Format("CODE_JOB{0}", static_cast<int>(job) + 1)));
}

void CardStatViewer::OnCreate() {
  oriPos = GetNode()->LocalPosition();
  parentPanel = GetInParents<Panel>();
}

void CardStatViewer::Apply(const Ref<CardInfo>& card) {
  attack->SetText(FormatValue(card->BaseATK(), "0"));
  recover->SetText(FormatValue(card->BaseRCV(), "0"));
  health->SetText(FormatValue(card->BaseHTH(), "0"));
}

void CardStatViewer::ConstrainWithinPanel() {
  // Starts again from the place noted on creation, so that repeated calls don't add one shift to
  // another.
  GetNode()->SetLocalPosition(oriPos);
  parentPanel->KeepInside(this);
}

/*
 * Draws the large card and runs its animations. Apply stores the card in ci and fills figure,
 * texts, frame, grade and experience bar from it; the figure comes from CharacterManager by image
 * name, and SortFigure keeps it just above its panel on every late frame. The experience animation
 * changes ci itself: UpdateExpBar runs the gauge, a full gauge starts OnLevelUp, and that raises
 * the level and sets isFull, which sends UpdateExpBar into another round. Flips turn the node
 * while a delayed call swaps the sides. The stat gains that pop up on a new level are small
 * objects that destroy themselves.
 */
#include "ui/widgets/cards/menu_card_viewer.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/radio_station.h"
#include "core/services/cdn.h"
#include "data/master/master_records.h"
#include "data/master/tier_color.h"
#include "platform/physics/physics.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr std::string_view kFlipCall = "OnFlipped";

std::string TierLine(const CardInfo& card) {
  std::string line =
      Format("[{0}]{1} / {2}", GetTierColorHTML(card.tier()), card.GetTierString(), card.GetCharacterName());
  // A type that is empty or "None" adds nothing to the line; another is looked up under
  // "CardType_" plus its name and follows in its own colour.
  const std::string type = card.GetMasterCard()->Type;
  if (!type.empty() && type != "None") line += "[4EFF00] / " + GetLocalStr("CardType_" + type);
  return line;
}

// The stat is read from the master at the given level and at the one below, with the same grade,
// so 120 attack at level 10 against 112 at level 9 gives 8. The member pointer lets the three
// stats share this.
int Gain(const CardInfo& card, int (MasterCard::*stat)(int, int, bool) const, int level, int grade) {
  const MasterCard& master = *card.GetMasterCard();
  return (master.*stat)(level, grade, card.IsTr) - (master.*stat)(level - 1, grade, card.IsTr);
}

}  // namespace

void MenuCardViewer::OnCreate() {
  RadioStation::OnColorBlindModeChanged.Subscribe(this, &MenuCardViewer::UpdateColor_);
}

void MenuCardViewer::OnDestroy() {
  RadioStation::OnColorBlindModeChanged.Unsubscribe(this, &MenuCardViewer::UpdateColor_);
  onPressed = nullptr;
  onDrag = nullptr;
  onCardLevelUp = nullptr;
}

void MenuCardViewer::OnFirstFrame() {
  ShowIfBound(thumb, false);
  ShowIfBound(expFullEffect, false);
}

void MenuCardViewer::Apply(const Ref<CardInfo>& card, int trSkillIdx, const List<int>& startingCards) {
  ci = card;
  TrSkillIdx = trSkillIdx;
  // SetCharAni takes the figure's scale and the ownership from ci, so ci must already be the new
  // card.
  SetCharAni(ci->GetCardImageString());
  // The slot's number holds element and job together: the remainder by JOB_COUNT is the job, the
  // quotient the element. A card outside the starting cards has a negative slot and keeps its own
  // values.
  const int slot = DeckSlotOf(*ci, startingCards);
  currentJob = slot < 0 ? ci->job : static_cast<Job>(slot % JOB_COUNT);
  SetJobIcon(jobIcon, currentJob);
  ShowTexts();
  if (frame) frame->SetSprite(ci->GetCardFrameSpriteName());
  SetCardGrade(ci, grade);
  if (marks) marks->ShowStats(*ci);
  if (expBar) {
    ShowIfBound(thumb, false);
    expBar->Init();
    expBar->SetGauge(ci->currentExp(), ci->GetReqExp(ci->level()), true);
  }
  UpdateColor(slot < 0 ? ci->atb : static_cast<CardAttribute>(slot / JOB_COUNT));
}

void MenuCardViewer::ShowTexts() {
  WriteIfBound(job, ci->GetJobText());
  const std::string levelPrefix =
      showLvWithName ? "[ffffff]" + GetLocalStr("CODE_LV", false, ci->level()) + "[-] " : "";
  WriteIfBound(cardName, levelPrefix + ci->GetName());
  UpdateCardLevelText(ci);
  GreyLevelIfNotOwned(*ci);
  ShowPlus(*ci);
  if (tierText) tierText->SetText(TierLine(*ci));
  if (costText) {
    const int extra = ci->GetExtraCost();
    // A surcharge needs its plus sign written out, while a negative number brings its own minus: 2
    // gives "(+2)" and -2 gives "(-2)".
    const std::string change = extra == 0 ? "" : Format(extra > 0 ? "(+{0})" : "({0})", extra);
    costText->SetText(GetLocalStr("COST_IN_CARDINFO", false, ci->GetCost()) + change);
    costText->color = extra == 0 ? ViewColor::kWhite : ViewColor::kModified;
  }
}

void MenuCardViewer::SetCharAni(const std::string& imageName) {
  // The figure's node carries the image name it was made for, so a call with the same image keeps
  // the figure and a call with another hands it back to the manager first.
  if (charAni && charAni->GetNode()->Name() != imageName) {
    charAni->GetNode()->SetLocalScale(0);
    CharacterManager::Instance()->TakeBack(charAni);
    charAni = nullptr;
  }
  if (!charAni && frontSide) {
    charAni = CharacterManager::Instance()->CreateCharacter(imageName);
    // Without a figure charAni stays null, and the next call tries to create one again.
    if (!charAni) return;
    const Handle<Node> figure = charAni->GetNode();
    figure->SetName(imageName);
    figure->SetParent(charRoot ? charRoot : frontSide, Keep::LocalPose);
    charAni->ShadowOn();
    figure->SetLayerWithChildren(GetNode()->Layer());
    figure->ResetLocalPose();
    figure->SetLocalY(-21);
    figure->SetLocalScale(ci->GetMasterCard()->ImageScale);
    charAni->PlayIdle("stand");
    // The order remembered here was set on the former figure. Forgetting it makes SortFigure sort
    // the new one even if the panel's order is unchanged.
    figureOrder_.reset();
    SortFigure();
  }
  // A kept or pooled figure may have stood for a card of the other kind.
  if (charAni) charAni->SetColor(ci->ID == CardInfo::NOT_OWNED_ID ? ViewColor::kBlack : ViewColor::kWhite);
}

// Screens are lifted after they have been filled, so the figure has to follow its panel: to the order at which the card
// is drawn, which is that of the screen around it while the card is a part of that screen. A screen lifted onto another
// sorting layer takes the card along, and the figure with it.
void MenuCardViewer::SortFigure() {
  if (!charAni || !panel) return;
  const auto [layer, drawnOrder] = panel->DrawnSorting();
  const int order = drawnOrder + 1;
  // The exchange stores the new order while comparing the old one, so SetSort runs only when order
  // or layer differs, although this is called every late frame. For a panel drawn at 10 the figure
  // gets 11; if its highest part then lies at 14, overFigure goes to 15.
  if (std::exchange(figureOrder_, order) != order || charAni->sortingLayerName != layer) charAni->SetSort(order, layer);
  // The marks that lie on the figure's place stand in front of every part of it.
  if (overFigure) {
    int front = order;
    for (const Handle<SpriteRenderer>& part : charAni->parts) front = std::max(front, part->sortingOrder);
    overFigure->sortingLayer = layer;
    overFigure->sortingOrder = front + 1;
  }
}

void MenuCardViewer::SetSortingOrder(int order) {
  if (panel) panel->sortingOrder = order;
  // Here the figure is placed by the order passed in, not by the one its panel is drawn at; with
  // the remembered order gone, the next SortFigure sets it anew.
  figureOrder_.reset();
  if (charAni) charAni->SetSort(order + 1);
}

void MenuCardViewer::SetSort(const std::string& layerName, int order) {
  // A screen that moves the card to another layer only passes its mark for an order left as it is: the card keeps the
  // order of its panel, and the figure stands one above it.
  if (order == ScenePopupController::kUnchanged) {
    // With no panel there is no order to keep for the card, so the figure holds on to its own
    // lowest order and changes only its layer.
    if (!panel) {
      if (charAni) charAni->SetSort(charAni->minSortOrder, layerName);
      return;
    }
    order = panel->sortingOrder;
  }
  if (panel) panel->sortingLayer = layerName;
  if (charAni) charAni->SetSort(order + 1, layerName);
  SetSortingOrder(order);
}

void MenuCardViewer::PreviewCardSkin(const Ref<MasterCardSkin>& skin) {
  // The stored skin also decides what GetIllustrationInfo returns, so passing null brings back the
  // card's own illustration while the figure stays as it is.
  previewSkinInfo = skin;
  if (skin) SetCharAni(CardInfo::GetCardImageString(ci->GetMasterCard(), ci, skin->ID));
}

Ref<IllustrationInfo> MenuCardViewer::GetIllustrationInfo() const {
  return previewSkinInfo ? CardInfo::GetIllustrationInfo(ci->GetMasterCard(), previewSkinInfo->ID)
                         : ci->GetIllustrationInfo();
}

void MenuCardViewer::UpdateCardLevelText(const Ref<CardInfo>& card) {
  if (level) SetCardLevel(card, level, btLevel, showLvDetail, "CODE_LV");
}

void MenuCardViewer::UpdateColor(CardAttribute attribute) {
  currentAtb = attribute;
  ShowElement(attribute);
}

void MenuCardViewer::UpdateColor_() {
  // The colour-blind mode can change before a first Apply, when there is no card yet.
  if (ci) UpdateColor(ci->atb);
}

void MenuCardViewer::UpdateInfo() { Log::Error("MenuCardViewer.UpddateInfo is deprecated. Please use 'Apply'"); }

void MenuCardViewer::StartFlip(bool toFront, float range) {
  if (CardFlip::IsTurned(*GetNode(), toFront)) return;
  // One factor scales delay, turn and swap alike, which keeps the swap at the middle of the turn:
  // to the front 0.1 s + 0.15 s = 0.25 s, to the back 0.075 s + 0.1125 s = 0.1875 s.
  const float pace = toFront ? 1 : 0.75f;
  Tween::Rotate(this, CardFlip::TargetAngles(toFront, range), 0.3f * pace).Delay(0.1f * pace);
  showFrontSide = toFront;
  CancelCalls(kFlipCall);
  After(0.25f * pace, &MenuCardViewer::OnFlipped).Named(std::string(kFlipCall));
}

void MenuCardViewer::ImmidateFlip(bool toFront) {
  ShowSide(toFront);
  CardFlip::TurnAtOnce(*GetNode(), toFront);
}

void MenuCardViewer::ShowSide(bool front) {
  // The figure is paused while its side is still active, and resumed only once that side is active
  // again.
  if (!front) PauseAnimation();
  frontSide->SetActive(front);
  ShowIfBound(backSide, !front);
  if (front) ResumeAnimation();
}

void MenuCardViewer::PauseAnimation() {
  if (charAni) charAni->PauseAnimation();
}

void MenuCardViewer::ResumeAnimation() {
  if (charAni) charAni->ResumeAnimation();
}

void MenuCardViewer::PlayAnimation(const std::string& clipName) {
  if (charAni) charAni->PlayAnimation(clipName);
}

void MenuCardViewer::SetCardBack(int cardBackID) {
  // Textures arrive later and perhaps out of order, so the latest wish is noted: if back 3 is
  // asked for and then back 5, a late texture for 3 is dropped in ShowCardBack.
  wantedCardBack_ = cardBackID;
  const std::string image = ClientUtil::ReplaceCDN(MasterTable::Instance().MasterCardBack[cardBackID]->Img);
  StartRoutine(
      ClientUtil::LoadTexture(image, BindWeak(&MenuCardViewer::ShowCardBack, cardBackID), FilterMode::Bilinear));
}

void MenuCardViewer::ShowCardBack(int cardBackID, const Ref<Texture>& texture) {
  // The back side is usually hidden while the front shows, so the search has to include inactive
  // nodes.
  if (cardBackID == wantedCardBack_) backSide->GetInChildren<Picture>(Search::WithInactive)->SetTexture(texture);
}

void MenuCardViewer::SetCardInputable(bool enable) {
  if (const Handle<Button> button = Get<Button>()) button->SetEnabled(enable);
}

void MenuCardViewer::OnPress(bool down) {
  if (onPressed) onPressed(down, GetNode());
}

void MenuCardViewer::OnDrag(Vec2 delta) {
  if (onDrag) onDrag(delta, GetNode());
}

Routine MenuCardViewer::UpdateExpBar(Ref<CardInfo> newState) {
  expBar->onFull.Clear();
  expBar->onFull.Add(BindWeak(&MenuCardViewer::expBarFull));
  co_await Seconds(0.7f);
  // The more levels there are to gain, the faster the bar runs: going from level 3 to 5 gives a
  // speed of 2.2.
  expBar->aniSpeed = 2 + static_cast<float>(newState->level() - ci->level()) * 0.1f;
  expBar->SetActive(true);
  do {
    ShowIfBound(thumb, true);
    // Cleared before the gauge starts, because OnLevelUp sets it during the run and both loops
    // below read it.
    isFull = false;
    const int required = ci->GetReqExp(ci->level());
    if (required <= 0) break;  // such a bar could never fill
    // Below the final level the bar runs to its full length; on the final level it stops at the
    // experience of newState. From level 3 to 5 that makes two full bars and a last partial one.
    const int target = ci->level() < newState->level() ? required : newState->currentExp();
    // Keeps the start at least one point short of full, so that the bar still has a way to run.
    ci->SetCurrentExp(std::min(ci->currentExp(), required - 1));
    expBar->SetGauge(ci->currentExp(), required, true);
    expBar->SetGauge(target, required);
    SoundManager::Instance()->PlaySfx(soundEnchant);
    // The last stretch of a card at its limit may end on a full bar, which is no further level.
    if (ci->level() >= newState->level()) expBar->onFull.Clear();
    while (target >= required && ci->level() < newState->level() && !isFull) co_await NextFrame();
    // On the last stretch onFull has been emptied, so isFull stays false and the outer loop ends
    // after this pause.
    co_await Seconds(0.5f);
  } while (isFull);
  co_await Seconds(0.5f);
  ShowIfBound(thumb, false);
  // The old card was raised step by step for show; from here on the view holds the new state
  // itself.
  ci = newState;
  expBar->onFull.Clear();
}

void MenuCardViewer::expBarFull() { StartRoutine(OnLevelUp()); }

Routine MenuCardViewer::OnLevelUp() {
  isFull = true;
  // With the level raised and its experience at zero, the next round in UpdateExpBar starts from
  // an empty bar and the new level's requirement.
  ci->SetLevel(ci->level() + 1);
  ci->SetCurrentExp(0);
  ShowIfBound(thumb, false);
  if (expFullEffect) {
    const Handle<Node> effect = Instantiate(expFullEffect, expBarFront);
    effect->SetActive(true);
    ClientUtil::InitTransform(effect);
    DestroyAfter(effect, 2);
  }
  if (level) {
    UpdateCardLevelText(ci);
    // The marks draw from ci, so its figures are renewed for the new level before they are shown.
    ci->UpdateBasicInfo(TrSkillIdx);
    if (marks) marks->ShowStats(*ci);
  }
  SoundManager::Instance()->PlaySfx(soundLevelUp);
  if (statUpTemplate) {
    // The level has already been raised, so these gains are those from the former level to this
    // one. The pops follow each other by 0.05 s, and onCardLevelUp is called after the last.
    StatEffect(GetDiffAP(ci->level(), ci->grade()), "Attack");
    co_await Seconds(0.05f);
    StatEffect(GetDiffRP(ci->level(), ci->grade()), "Heal");
    co_await Seconds(0.05f);
    StatEffect(GetDiffHP(ci->level(), ci->grade()), "Health");
  }
  if (onCardLevelUp) onCardLevelUp();
}

int MenuCardViewer::GetDiffAP(int atLevel, int atGrade) const {
  return Gain(*ci, &MasterCard::GetAttack, atLevel, atGrade);
}
int MenuCardViewer::GetDiffRP(int atLevel, int atGrade) const {
  return Gain(*ci, &MasterCard::GetRecover, atLevel, atGrade);
}
int MenuCardViewer::GetDiffHP(int atLevel, int atGrade) const {
  return Gain(*ci, &MasterCard::GetHealth, atLevel, atGrade);
}

void MenuCardViewer::StatEffect(int gain, const std::string& iconName) {
  // A stat that didn't grow gets no pop.
  if (gain < 1) return;
  const Handle<Node> popup = Instantiate(statUpTemplate, statEffectPos);
  popup->CallByName("SetIcon", {iconName});
  popup->CallByName("SetValue", {gain});
  ClientUtil::InitTransform(popup);
  // Activated last, when icon and number are already in place.
  popup->SetActive(true);
}

void MenuCardViewerCaptured::OnFirstFrame() {
  MenuCardViewer::OnFirstFrame();
  frontSide_Captured->SetActive(false);
}

void StatUpEff::SetIcon(const std::string& statName) {
  const int row = List<std::string>{"Attack", "Heal", "Health"}.IndexOf(statName);
  icon->SetSprite(Format("main_stat_{0}", row + 1));
}

void StatUpEff::SetValue(int gain) {
  if (txt) txt->SetText(ToText(gain));
}

void StatUpEff::SetText(const std::string& text) {
  if (!txt) return;
  txt->fontSize = 30;
  txt->SetText(text);
}

void StatUpEff::SetColor(float r, float g, float b, float a) {
  if (txt) txt->SetColor({r, g, b, a});
}

void StatUpEff::OnCreate() {
  if (txt) txt->GetNode()->SetActive(false);
  DestroyAfter(GetNode(), 0.9f);
}

void StatUpEff::OnFirstFrame() {
  if (!body) return;
  // A random point on the unit sphere, by its height and its turn about the upward axis.
  const double height = 2 * Util::RandomUnit() - 1;
  const double turn = 2 * std::numbers::pi * Util::RandomUnit();
  const double across = std::sqrt(1 - height * height);
  // Adding 2 to the height keeps the upward part between 1 and 3, so the pop flies upwards
  // whatever point was drawn, at most 30 degrees off the vertical.
  Vec3 direction = Vec3{0, 2, 0} + Vec3{static_cast<float>(across * std::cos(turn)), static_cast<float>(height),
                                        static_cast<float>(across * std::sin(turn))};
  const float length = direction.Length();
  direction = length <= 1e-5f ? Vec3{} : direction / length;
  // The depth is dropped after the length was made 1, so a direction that leans into the depth
  // flies a little slower than initSpeed. Height 0 and turn 0 give (1, 2, 0), and at speed 10 a
  // velocity of about (4.47, 8.94).
  body->velocity = Vec3{direction.x, direction.y, 0} * initSpeed;
}

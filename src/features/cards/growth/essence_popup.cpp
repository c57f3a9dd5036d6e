/*
 * Trades a card's copies against its essence, one direction at a time. Apply loads the card, the
 * held amount and the two limits; the sliders then set currFeed or currPoop, and UpdateUI redraws
 * the screen from those counts, of which at most one is above zero. The plus and minus buttons
 * only move a slider, whose handler does the counting. Confirming passes a limit check and a
 * question, then Trade asks the server, plays the effect and calls Apply again.
 */
#include "features/cards/growth/essence_popup.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr double kSliderSoundGap = 0.09;
constexpr float kShowSeconds = 2;
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kWhite{1, 1, 1, 1};

}  // namespace

// Undoes the division that places a slider: 3 of 7 copies is held as about 0.42857, and times 7
// that rounds back to 3, where cutting off the fraction could give 2.
int EssencePopup::StepOf(float value, int steps) {
  if (value <= 0) return 0;
  return static_cast<int>(std::nearbyint(static_cast<double>(value) * steps));  // the default rounding: halves to even
}

void EssencePopup::OnCreate() {
  ScenePopupController::OnCreate();
  blocker->SetActive(false);
}

// Trade calls this again with the popup's own members; closed is taken by value, so onClose can be
// handed back to it. A card without an essence row leaves dust null, and Lost then stops the
// handlers.
void EssencePopup::Apply(const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer, Callback closed,
                         const Handle<CardMenu>& menu) {
  user = player;
  cardViewer = viewer;
  onClose = std::move(closed);
  cardMenu = menu;
  const Ref<CardInfo> card = viewer->ci;
  dust = card->GetMasterCard()->GetMasterDust();
  if (!dust) return;
  essenceIcon->SetSprite(dust->Type);
  essenceName->SetText(GetLocalStr(dust->Type));
  tooltip->SetDesc(GetLocalStr("TOOLTIP_" + Text::ToUpper(dust->Type)));
  userDustAmount = dust->Type == "EliteEssence" ? user->EliteEssence : user->HeroEssence;
  myHeroEssence->SetText(ToText(userDustAmount));
  maxPoop = card->Plus;
  currFeed = currPoop = 0;
  // A limit of 0 becomes 1 for the slider, which keeps the divisions by maxPoopUI and maxFeedUI
  // valid and leaves one step to drag to. The true limit stays 0, and Extract and Inject refuse by
  // it.
  maxPoopUI = std::max(maxPoop, 1);
  // Whole copies only: 250 essence at a requirement of 100 gives 2.
  maxFeed = dust->Requirement > 0 ? userDustAmount / dust->Requirement : 0;
  maxFeedUI = std::max(maxFeed, 1);
  // A slider that a trade left elsewhere runs its handler, with its sound, as it goes back to 0.
  feedSlider->SetValue(0);
  poopSlider->SetValue(0);
  UpdateUI();
  if (viewer->plus) viewer->plus->GetNode()->SetActive(false);
}

// The card view belongs to the card screen beneath: without it there is nothing to trade.
bool EssencePopup::Lost() { return !(cardViewer && cardViewer->ci && dust); }

void EssencePopup::UpdateUI() {
  if (Lost()) return;
  const Ref<CardInfo> card = cardViewer->ci;
  feedBtn->SetActive(currFeed >= 1);
  poopBtn->SetActive(currPoop >= 1);
  // The copies after the trade: with 3 held, extracting 2 shows +1 in red and injecting 2 shows +5
  // in green. With none held, the extraction slider's single step shows -1.
  const int n = currFeed + card->Plus - currPoop;
  newPlus->SetText(n >= 0 ? Format("+{0}", n) : ToText(n));
  newPlus->SetColor(n < card->Plus ? kRed : n > card->Plus ? kGreen : kWhite);
  feedAmount->SetText(currFeed >= 1 ? ToText(int64_t{currFeed} * dust->Requirement) : "");
  poopAmount->SetText(currPoop >= 1 ? ToText(int64_t{currPoop} * dust->ProductionAmount) : "");
  // Until this flag drops, both slider handlers return at once. Changing steps and positions below
  // could otherwise run one, which would clear a count and enter UpdateUI again.
  settingSliders = true;
  poopSlider->numberOfSteps = maxPoopUI + 1;
  feedSlider->numberOfSteps = maxFeedUI + 1;
  poopSlider->SetInteractable(true);
  feedSlider->SetInteractable(true);
  int64_t shown = userDustAmount;
  if (currFeed >= 1) {
    // May go below zero: with 60 held and a requirement of 100, the single step shows -40 in red.
    shown = userDustAmount - int64_t{currFeed} * dust->Requirement;
    feedAmount->SetText(Format("[{0}]{1}[-]", shown < 0 ? "ff0000" : "ffffff", feedAmount->ShownText()));
    poopSlider->SetValue(0, false);
  } else if (currPoop >= 1) {
    shown = userDustAmount + int64_t{currPoop} * dust->ProductionAmount;
    poopAmount->SetText(Format("[{0}]{1}[-]", maxPoop < 1 ? "ff0000" : "ffffff", poopAmount->ShownText()));
    feedSlider->SetValue(0, false);
  } else {
    feedSlider->SetValue(0, false);
    poopSlider->SetValue(0, false);
  }
  settingSliders = false;
  myHeroEssence->SetText(ToText(shown));
  myHeroEssence->SetColor(shown < 0 ? kRed : kWhite);
  for (const auto& set : dustEffectList) {
    ShowIfBound(set->standEffect, set->type == dust->Type);
    ShowIfBound(set->feedReadyEffect, set->type == dust->Type && currFeed >= 1);
  }
  ShowIfBound(poopReadyEffect, currPoop > 0);
}

// Drops a sound that comes within 0.09 seconds of the last accepted one. The starting time of -1
// lets the first through.
void EssencePopup::PlaySliderSound() {
  const double now = FrameClock::RealNow();
  if (lastScrollSoundTime >= 0 && now - lastScrollSoundTime <= kSliderSoundGap) return;
  lastScrollSoundTime = now;
  if (sliderSound) SoundManager::Instance()->PlaySfx(sliderSound);
}

// The opposite count is cleared before the redraw, so that UpdateUI sees one direction and moves
// the other slider back to zero.
void EssencePopup::OnFeedSlider() {
  if (settingSliders || Lost()) return;
  currPoop = 0;
  currFeed = StepOf(feedSlider->GetValue(), maxFeedUI);
  UpdateUI();
  PlaySliderSound();
}

void EssencePopup::OnPoopSlider() {
  if (settingSliders || Lost()) return;
  currFeed = 0;
  currPoop = StepOf(poopSlider->GetValue(), maxPoopUI);
  UpdateUI();
  PlaySliderSound();
}

// The other slider goes back first, since its handler clears currFeed and would undo a step
// already made. The new position is a fraction: from 1 of 4 it becomes 0.5, which OnFeedSlider
// reads as 2. The cap at 1 holds a press at the limit.
void EssencePopup::OnFeedPlus() {
  if (Lost()) return;
  poopSlider->SetValue(0);
  feedSlider->SetValue(std::min(static_cast<float>(currFeed + 1) / maxFeedUI, 1.f));
}
void EssencePopup::OnFeedMinus() {
  if (Lost()) return;
  poopSlider->SetValue(0);
  feedSlider->SetValue(std::max(static_cast<float>(currFeed - 1) / maxFeedUI, 0.f));
}
void EssencePopup::OnPoopPlus() {
  if (Lost()) return;
  feedSlider->SetValue(0);
  poopSlider->SetValue(std::min(static_cast<float>(currPoop + 1) / maxPoopUI, 1.f));
}
void EssencePopup::OnPoopMinus() {
  if (Lost()) return;
  feedSlider->SetValue(0);
  poopSlider->SetValue(std::max(static_cast<float>(currPoop - 1) / maxPoopUI, 0.f));
}

void EssencePopup::OnConfirm() {
  if (Lost()) return;
  if (poopSlider->GetValue() > 0) return Extract();
  if (feedSlider->GetValue() > 0) return Inject();
}

void EssencePopup::Extract() {
  if (maxPoop < 1) return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("EXTRACT_ERROR_SHORTAGE_PLUS")});
  const Ref<CardInfo> card = cardViewer->ci;
  const std::string essence = GetLocalStr(dust->Type);
  const std::string question = GetLocalStr("LABEL_EXTRACT_CONFIRM_DESC", false, card->GetCharacterName(), essence,
                                           int64_t{currPoop} * dust->ProductionAmount, currPoop);
  // The answer comes later, so the number named in the question is copied and the trade uses that
  // one.
  const int amount = currPoop;
  ClientUtil::ShowYesNoPopupBox(question, this,
                                BindWeak([this, amount] { Trade("ExtractCard", "UsePlusAmount", amount, true); }));
}

void EssencePopup::Inject() {
  if (maxFeed < 1) {
    return SendToFather(EPopupMsg::RequireToastMsg,
                        {GetLocalStr("ShortageHeroEssence", false, GetLocalStr(dust->Type), dust->Requirement)});
  }
  const Ref<CardInfo> card = cardViewer->ci;
  const std::string question = GetLocalStr("LABEL_INJECT_CONFIRM_DESC", false, card->GetCharacterName(),
                                           GetLocalStr(dust->Type), int64_t{currFeed} * dust->Requirement, currFeed);
  const int amount = currFeed;
  ClientUtil::ShowYesNoPopupBox(question, this,
                                BindWeak([this, amount] { Trade("InjectCard", "ReqPlusAmount", amount, false); }));
}

// While working is set, CanClose returns false, so each path that finishes the trade has to clear
// it together with the blocker. The extract flag picks the effect and whether a reward screen may
// follow.
void EssencePopup::Trade(const std::string& function, const std::string& amountKey, int amount, bool extract) {
  working = true;
  blocker->SetActive(true);
  SendToFather(EPopupMsg::WaitBoxOn);
  const Ref<CardInfo> card = cardViewer->ci;
  const std::string objectId = card->objectId;
  const int trSlot = cardViewer->TrSkillIdx;
  // The copies that the player saw: the server refuses a card that has moved on since.
  user->CallCloudFunction(function, {{"CardObjectID", objectId}, {amountKey, amount}, {"Plus", card->Plus}},
                          BindWeak([this, objectId, trSlot, extract](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              working = false;
                              blocker->SetActive(false);
                              return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            const Ref<CardInfo> own =
                                user->allCards.Find([&](const auto& each) { return each->objectId == objectId; });
                            if (own && result.reply.Contains("UpdatedCard")) {
                              Util::CopySameNameValues(result.reply["UpdatedCard"], own);
                              own->UpdateBasicInfo(trSlot, false);
                              user->ApplyUpdatedCard(own);
                              if (cardMenu) cardMenu->UpdateSelectedCard(own);
                            }
                            // Extraction plays poopEffect. Injection takes the feedEffect of the
                            // set for this essence, which may be unset, and keeps poopEffect when
                            // no set matches.
                            Handle<Node> effect = poopEffect;
                            if (!extract) {
                              for (const auto& set : dustEffectList) {
                                if (set->type == dust->Type) effect = set->feedEffect;
                              }
                            }
                            if (effect) Instantiate(effect, GetNode())->SetActive(true);
                            // Copied out of the reply, because the delayed step below runs after
                            // this callback and its result reference have ended.
                            const Value reward = result.reply.GetOr("Reward");
                            After(kShowSeconds, BindWeak([this, extract, reward] {
                                    if (!extract && cardViewer) cardViewer->PlayAnimation("win");
                                    if (cardViewer) Apply(user, cardViewer, onClose, cardMenu);
                                    if (extract && reward.IsMap()) {
                                      List<Value> rewards;
                                      // Each map entry becomes one row: HeroEssence with 200 turns
                                      // into RewardType HeroEssence and RewardValue 200.
                                      for (const auto& [kind, amount] : reward.AsMap()) {
                                        rewards.Add(Value(Dict{{"RewardType", kind}, {"RewardValue", amount}}));
                                      }
                                      // The extraction works on until its reward screen has been filled.
                                      return ClientUtil::LoadScene<IRewardPopup>(
                                          "RewardPopup", BindWeak([this, rewards](Handle<IRewardPopup> box) {
                                            box->SetData(rewards, "", "", {});
                                            working = false;
                                            blocker->SetActive(false);
                                          }),
                                          this);
                                    }
                                    working = false;
                                    blocker->SetActive(false);
                                  }));
                          }));
}

void EssencePopup::Close() {
  if (cardViewer && cardViewer->plus) cardViewer->plus->GetNode()->SetActive(true);
  ScenePopupController::Close();
  if (onClose) {
    // Moved to a local and emptied before the call, so that a second Close doesn't run it again,
    // and a change to onClose during the call can't destroy the function that is running.
    const Callback closed = std::move(onClose);
    onClose = {};
    closed();
  }
}

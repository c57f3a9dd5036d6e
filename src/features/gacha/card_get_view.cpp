/*
 * Stages the reveal of one card, from its fall to the closing of the screen. CardGetView clones a
 * card area and hands it the card; the falling body reports its first contact to the area, which
 * answers with shake, sound and effects. A touch found by ray, or a request to close, then flips
 * the card, and the screen's own routine waits for that flip before it offers the way out. The
 * flipped flag lets the flip run once, and the waiting flag holds the screen open during a picture
 * or title popup. Physics gravity is global, so the screen replaces it while enabled and puts it
 * back afterwards.
 */
#include "features/gacha/card_get_view.h"

#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/card_reveal.h"

#include "battle/model/card_info.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "platform/audio/audio_clip.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// Indexed by the attribute value that ElementPick casts to int, so the order here must follow that
// enum.
constexpr const char* kElementNames[] = {"Fire", "Water", "Earth", "Wild", "None"};
// A tilt of about 11.4 degrees about the view axis.
const Quat kTilt = Quat{0, 0, 0.1f, 1}.Normalized();
constexpr int kCardMenuDepth = 100;

// The size test comes first because the unsigned subtraction would wrap for a shorter text. An
// empty end matches every text.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// ---- GachaCardArea

void GachaCardArea::OnCreate() {
  resultCard->ImmidateFlip(false);
  ShowIfBound(cardIllustration, false);
  // The card falls onto its own ground and nothing else: the screen below a reveal may have ground of its own, as the
  // battle has for its dropped rewards, on which the card would stop halfway. Only these two nodes change layer;
  // what is drawn below them keeps its own.
  const int layer = Layers::Find("Gacha");
  for (const Handle<Node>& node : {dropable->GetNode(), groundPos}) {
    node->SetLayer(layer);
    for (const Handle<Collider2D>& collider : node->GetAll<Collider2D>()) collider->collidesWith = Layers::Bit(layer);
  }
}

void GachaCardArea::OnEnable() {
  for (const Handle<Node>& page : pages) {
    // Inactive buttons are included, so one that appears later is off as well.
    for (const Handle<Button>& button : page->GetAllInChildren<Button>(Search::WithInactive)) {
      button->SetInteractable(false);
    }
  }
}

int GachaCardArea::Tier() const { return resultCard->ci->tier(); }

// The -1 makes GetEffTemplate go by tier instead, so a tier 4 card looks for a name ending in
// "Tier4".
int GachaCardArea::ElementPick() const {
  const Ref<CardInfo>& ci = resultCard->ci;
  return Tier() == 3 && ci->atb != CardAttribute::Wild ? static_cast<int>(ci->atb) : -1;
}

void GachaCardArea::Apply(const Ref<CardInfo>& ci, int overlapCnt) {
  // Set before anything else, since Tier() reads the card from here.
  resultCard->ci = ci;
  resultCard->SetSort("Card", 0);
  resultCard->Apply(ci);
  resultCard->ImmidateFlip(false);
  flipped = false;
  dropable->body->isKinematic = false;
  dropable->mom = this;
  dropable->SetRigid(Tier());
  // Low tiers fall tilted and start 17 units to the left, with the ground moved back by as much.
  // Both shifts are relative to the present position, so they count on one Apply per clone, as
  // ShowAll does it.
  if (Tier() <= 1) {
    GetNode()->SetLocalX(GetNode()->LocalPosition().x - 17);
    groundPos->SetLocalX(groundPos->LocalPosition().x + 17);
  }
  resultCard->SetSort("Default", 0);
  const int piece = ci->GetMasterCard()->HeroPiece;
  heroPieceIcon->SetSprite(ci->GetHeroPieceSpriteName());
  // The count covers all copies: 10 pieces a card and an overlap of 3 give "x30". A card without
  // pieces gets no text, and its group is hidden below.
  heroPieceCnt->SetText(piece >= 1 ? Format("x{0}", overlapCnt * piece) : "");
  heroPieceTable->Reposition();
  getHeroPiece->SetActive(piece >= 1 && ci->Plus > 0);
}

void GachaCardArea::ShakeScreen(float shakeTime, float amount, float delay) {
  if (!mom) return;
  // The strength goes to the screen at once and only the shake waits, so another call within the
  // delay also changes the shake still pending.
  mom->shakeInput = shakeTime;
  mom->shakeAmount = shakeScale * amount;
  After(delay, &GachaCardArea::SetShakeEffect);
}

void GachaCardArea::SetShakeEffect() {
  // Tested again because the screen may have gone during the delay.
  if (mom) mom->ShakeCamera();
}

void GachaCardArea::ShakeSound() {
  CreateEffect(dropTemplates, Tier(), -1, groundPos);
  if (soundDrop) SoundManager::Instance()->PlaySfx(soundDrop);
  // Named so that a flip can cancel it. Otherwise a card touched within 0.2 seconds of landing
  // would get its face-down effects after the flip had cleared them.
  After(0.2f, &GachaCardArea::ShowBeforeFlipEff).Named("beforeFlip");
}

void GachaCardArea::ShowBeforeFlipEff() {
  CreateEffect(beforeFlipTemplates, Tier(), -1);
  CreateEffect(groundCircleTemplates, Tier(), -1, groundPos);
}

void GachaCardArea::FlipCard() {
  if (flipped) return;
  // Set before any animation starts: ShowAll waits for this flag, and further touches or close
  // requests must not flip the card twice.
  flipped = true;
  touchArea->SetEnabled(false);
  if (resultCard->ci->GetMasterCard()->Illustration && cardIllustration) {
    // The illustrated path does its own flip, sounds and effects, so nothing below may run for it.
    StartRoutine(IllustrationReveal(), "IllustrationReveal");
    return;
  }
  resultCard->StartFlip(true);
  StartRoutine(CardAnimation(), "CardAnimation");
  CancelCalls("beforeFlip");
  // Must come before the new effects are made, because it destroys everything CreateEffect has
  // recorded so far.
  ClearEffect();
  if (soundFlip) SoundManager::Instance()->PlaySfx(soundFlip);
  const int tier = Tier();
  if (tier == 1) {
    ShakeScreen(0.03f, 7, shakeDelay);
  } else if (tier == 2 || tier == 3) {
    ShakeScreen(0.05f, 15, shakeDelay);
  }
  CreateEffect(flipTemplates, tier, -1);
  CreateEffect(groundCircleTemplates, tier, ElementPick(), groundPos);
  CreateEffect(afterFlipTemplates, tier, ElementPick());
  if (mom) mom->SetCardTierLabel(GetLocalStr("GET_CARD_TIRE_" + ToText(tier)));
}

Routine GachaCardArea::CardAnimation() {
  co_await Seconds(0.6f);
  CardGachaGetView::PlayAnimation(resultCard);
  co_await Seconds(0.75f);
  // The title comes 0.6 + 0.75 = 1.35 seconds after the flip starts.
  co_await ShowTitle();
}

// A hero that brings a title the first time it comes shows it.
Routine GachaCardArea::ShowTitle() {
  const Ref<CardInfo> ci = resultCard->ci;
  const Ref<MasterCard> master = ci->GetMasterCard();
  if (master->TitleInfo && master->TitleInfo->Type == "NewCard" && ci->Plus == 0 && mom) {
    // Makes ReqClose do nothing while the popup is open, so the screen that owns it stays.
    waiting = true;
    co_await ClientUtil::ShowRewardPopup(mom, New<GeneralReward>("UserTitle", master->TitleInfo->ID), master->Name);
    waiting = false;
  }
}

// An illustrated hero turns under its full picture, which comes out of the dark with its voice and stays until a
// touch.
Routine GachaCardArea::IllustrationReveal() {
  // Held until the title is done too. The card counts as flipped from the start, so the close
  // group can appear during the picture, and only this flag keeps ReqClose from closing the
  // screen.
  waiting = true;
  const Ref<MasterCard> master = resultCard->ci->GetMasterCard();
  const int tier = Tier();
  cardIllustration->SetActive(true);
  cardIllustration->Apply(master, false, IllustrationInfo::ImageType::Default);
  cardIllustration->GachaReady();
  co_await NextFrame();

  if (cardFlipEff) {
    // A tier above 3 takes the myth flash if one is bound, else the common one.
    const Handle<Node> flash = Instantiate(master->Tier > 3 && mythCardFlipEff ? mythCardFlipEff : cardFlipEff, this);
    flash->SetLayerWithChildren(GetNode()->Layer());
    flash->SetActive(true);
  }
  resultCard->StartFlip(true);
  CancelCalls("beforeFlip");
  ClearEffect();
  if (soundFlip) SoundManager::Instance()->PlaySfx(soundFlip);
  // Sent straight to the parent without the delay of ShakeScreen, and growing with the tier: tier
  // 3 gives 0.004 + 0.021 = 0.025.
  if (mom) mom->SendToFather(EPopupMsg::ShakeCamera, {0.004f + 0.007f * tier});
  CreateEffect(illustrationCardFlipEff, tier, -1);
  CreateEffect(groundCircleTemplates, tier, ElementPick(), groundPos);
  CreateEffect(afterFlipTemplates, tier, ElementPick());
  if (mom) mom->SetCardTierLabel(GetLocalStr("GET_CARD_TIRE_" + ToText(tier)));
  co_await Seconds(0.3f);
  cardIllustration->root->SetActive(true);
  co_await Seconds(0.5f);
  Handle<Node> after;
  // Chosen by the card's element name. If no effect name ends with it, the picture is shown
  // without one.
  if (const Handle<Node> original = illustrationAfterFlipTemplates.Find(
          [&](const Handle<Node>& effect) { return effect && EndsWith(effect->Name(), master->Element); })) {
    after = Instantiate(original, cardIllustration->atb->GetNode()->Parent());
    after->SetActive(true);
  }
  co_await Seconds(0.3f);
  cardIllustration->FadeIn();
  co_await Seconds(0.2f);
  // By now 0.3 + 0.5 + 0.3 + 0.2 = 1.3 seconds have passed since the flip, and touches are looked
  // for only after this, so an earlier tap does not dismiss the picture.
  const Ref<AudioClip> voice = AudioClip::Load("Voice/Gacha_" + master->Img);
  if (voice) SoundManager::Instance()->PlaySfx(voice);
  while (!Input::WentDown() && !Input::BackPressed()) co_await NextFrame();
  cardIllustration->SetActive(false);
  if (after) Destroy(after);
  // The voice may be longer than the look at the picture, so it is cut off here.
  if (voice) SoundManager::Instance()->StopSfxOneShot(true);
  while (Input::IsDown()) co_await NextFrame();
  // The finger has been lifted by now, so the touch that dismissed the picture is not still held
  // when the title popup opens.
  co_await ShowTitle();
  waiting = false;
}

// An element in range wins over the tier, and with neither the first template is taken. Element 1
// looks for a name ending in "Water", while tier 2 with element -1 looks for "Tier2". Without a
// match the result is empty, and CreateEffect then makes nothing.
Handle<Node> GachaCardArea::GetEffTemplate(const List<Handle<Node>>& templates, int tier, int atb) {
  if (templates.Empty()) return {};
  std::string end;
  if (atb >= 0 && atb < static_cast<int>(std::size(kElementNames))) {
    end = kElementNames[atb];
  } else if (tier != -1) {
    end = Format("Tier{0}", tier);
  } else {
    return templates[0];
  }
  return templates.Find([&end](const Handle<Node>& effect) { return effect && EndsWith(effect->Name(), end); });
}

Handle<Node> GachaCardArea::CreateEffect(const List<Handle<Node>>& templates, int tier, int atb, Handle<Node> parent) {
  const Handle<Node> original = GetEffTemplate(templates, tier, atb);
  if (!original) return {};
  const Handle<Node> effect = Instantiate(original, parent ? parent : effectRoot);
  effect->SetActive(true);
  effect->SetLocalPosition({});
  effect->SetLocalRotation(Quat{});
  effect->SetLocalScale(Vec3{1, 1, 1});
  effect->SetLayerWithChildren(GetNode()->Layer());
  // Recorded so that ClearEffect can remove it at the flip or when the area is disabled.
  createdEffect.Add(effect);
  return effect;
}

void GachaCardArea::ClearEffect() {
  for (const Handle<Node>& effect : createdEffect) {
    if (effect) Destroy(effect);
  }
  createdEffect.Clear();
}

// ---- DropCard

void DropCard::SetRigid(int tier) {
  GetNode()->SetLocalRotation(tier <= 1 ? kTilt : Quat{});
  // Tiers up to 2 fall under a scale of 1.5; higher ones use the field, which at its default of 3
  // pulls twice as hard.
  body->gravityScale = tier <= 2 ? 1.5f : gravity;
}

void DropCard::OnContactBegin(const Collision&) {
  // Only the first contact counts, so a bounce does not repeat the landing. Enabling the body arms
  // it again.
  if (detected || !mom) return;
  detected = true;
  const int tier = mom->resultCard->ci->tier();
  if (tier == 1) {
    mom->ShakeScreen(0.03f, 7, 0);
  } else if (tier >= 2) {
    mom->ShakeScreen(0.05f, 15, 0);
  }
  mom->ShakeSound();
}

// ---- CardGetView

void CardGetView::OnEnable() {
  label->SetActive(false);
  closeGroup->SetActive(false);
  // A card left from an earlier showing is removed before the screen is used again.
  if (createdCardArea) {
    Destroy(createdCardArea->GetNode());
    createdCardArea = {};
  }
  oriGravity = Physics::Gravity();
  Physics::SetGravity({0, -9.81f, 0});
}

void CardGetView::OnDisable() { Physics::SetGravity(oriGravity); }

void CardGetView::Show(const Ref<CardInfo>& card, std::function<void()> close, int overlapCnt) {
  onClose = std::move(close);
  StartRoutine(ShowAll(card, overlapCnt));
}

Routine CardGetView::ShowAll(Ref<CardInfo> card, int overlapCnt) {
  SendToFather(EPopupMsg::HideBackBtnUILayer);
  const Handle<GachaCardArea> area = Instantiate(singleArea, this);
  area->GetNode()->SetLocalRotation(Quat{});
  area->GetNode()->SetLocalScale(Vec3{1, 1, 1});
  area->GetNode()->SetLocalPosition({});
  area->SetActive(true);
  createdCardArea = area;
  // Without its screen the area would skip the shakes, the tier label and the title popup.
  area->mom = this;
  area->Apply(card, overlapCnt);
  // The button can be pressed from the start, but OpenCardMenu ignores it until the close group is
  // shown.
  if (const auto button = area->GetInChildren<Button>()) button->onClick.Add([this] { OpenCardMenu(); });
  while (area && !area->flipped) co_await NextFrame();
  // The wait before this also ends when the area is destroyed, so the routine does not hang on a
  // card that is gone.
  co_await Seconds(0.5f);
  if (soundFirework) SoundManager::Instance()->PlaySfx(soundFirework);
  // This opens both ways on: ReqClose may now close the screen, and OpenCardMenu may open the
  // details.
  closeGroup->SetActive(true);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {this});
  SendToFather(EPopupMsg::CardInfoUpdated, {card});
}

void CardGetView::OpenCardMenu() {
  if (!closeGroup->IsActive() || !createdCardArea) return;
  const Ref<CardInfo> card = createdCardArea->resultCard->ci;
  createdCardArea->effectRoot->SetActive(false);
  // The card's detail screens open over the reveal; they tell it with Closed when they go.
  const Handle<CardGetView> self = this;
  const int layer = GetNode()->Layer();
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<ScenePopupController>(
      card->tier() < 4 ? "CardMenu" : "MythCardMenu",
      [layer, card, self](Handle<ScenePopupController> menu) {
        menu->ApplySceneSortAndDepth("", ScenePopupController::kUnchanged, kCardMenuDepth, layer);
        const Handle<Node> from = self && self->createdCardArea ? self->createdCardArea->resultCard->GetNode()
                                                                : Handle<Node>(menu->GetNode());
        // The type of the opened screen decides here, not the tier that chose its name.
        if (const Handle<MythCardMenu> myth = menu.As<MythCardMenu>()) {
          myth->Open(AppServices::CurrentUser(), card, from);
          return myth->ShowBackground();
        }
        const Handle<CardMenu> cardMenu = menu.As<CardMenu>();
        if (!cardMenu) return;
        cardMenu->Open(AppServices::CurrentUser(), card, from, 0);  // a reward card opens on its first skill
      },
      this);
  // A menu that never opens sends no Closed: the card's effects come back at once.
  request.failCallback = [self] {
    if (self && self->createdCardArea) self->createdCardArea->effectRoot->SetActive(true);
  };
  ClientUtil::OpenScreen(std::move(request));
}

void CardGetView::OnFrame() {
  // A click may go down and up between two frames: it counts as much as a held finger.
  if (!createdCardArea || createdCardArea->flipped || !(Input::IsDown() || Input::WentDown())) return;
  const Handle<Camera> camera = Camera::Interface();
  if (!camera) return;
  // The ray collects every hit because other colliders may lie in front of the card; the first
  // unflipped area among them is turned.
  for (const RayHit& hit : Physics::CastRayAll(camera->ScreenRay(Input::Position()))) {
    const Handle<GachaCardArea> area = hit.collider->GetInParents<GachaCardArea>();
    if (area && !area->flipped) {
      area->FlipCard();
      return;
    }
  }
}

void CardGetView::SetCardTierLabel(const std::string& text) {
  if (const auto tween = label->Get<Tweener>()) {
    // Rewound first, so that the label animates from its start each time.
    tween->ResetToBeginning();
    tween->PlayForward();
  }
  label->SetText(text);
  label->SetActive(true);
}

void CardGetView::ShakeCamera() { SendToFather(EPopupMsg::ShakeCamera, {shakeInput}); }

// Works in steps: the first request turns a face-down card, and a later one closes the screen once
// the close group is up. While a picture or title is on show it does nothing.
void CardGetView::ReqClose() {
  if (!createdCardArea) {
    if (closeGroup->IsActive()) Close();
    return;
  }
  if (createdCardArea->waiting) return;
  if (!createdCardArea->flipped) {
    createdCardArea->FlipCard();
  } else if (closeGroup->IsActive()) {
    Close();
  }
}

void CardGetView::Close() {
  // The callback is taken out of the field before it runs, so it is called once even if it leads
  // back into Close.
  if (onClose) std::exchange(onClose, {})();
  ScenePopupController::Close();
}

void CardGetView::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg != EPopupMsg::Closed || !sender || !createdCardArea) return;
  const std::string name = sender->GetName();
  // These names must match the ones OpenCardMenu asks for, or the effects it hid would stay hidden
  // after the menu closes.
  if (name == "CardMenu" || name == "MythCardMenu") createdCardArea->effectRoot->SetActive(true);
}

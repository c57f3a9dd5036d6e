#include "battle/model/card_info.h"
#include "data/master/enchant_event.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/card_get_view.h"
#include "features/gacha/card_reveal.h"
#include "features/gacha/card_reveal_shared.h"
#include "platform/audio/audio_clip.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/widgets/input.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using namespace CardReveal;
using ClientUtil::GetLocalStr;

bool CardGachaGetView::IsHighlightCard(const Handle<UIListItemGachaCard>& row) const {
  const Ref<CardInfo>& card = row->data->ci;
  return card->GetMasterCard()->Illustration || (card->tier() >= kLegendTier && card->Plus == 0);
}

void CardGachaGetView::OnFrame() {
  // A drag over the cards turns every card it passes; once all is shown, a touch opens a card's details. The touch
  // that turned the last card is not taken for one that asks for them.
  const bool shownBefore = endShownLastFrame;
  endShownLastFrame = closeGroup->IsActive() && !Input::IsDown();
  if (discarding || !(Input::IsDown() || Input::WentDown())) return;
  // A touch that a box or a screen over the reveal takes is not a touch on its cards.
  const Handle<Node> pressed = Input::Pressed();
  if (pressed && pressed->GetScene() != GetNode()->GetScene()) return;
  const Handle<Camera> camera = Camera::Interface();
  if (!camera) return;
  for (const RayHit& hit : Physics::CastRayAll(camera->ScreenRay(Input::Position()))) {
    const Handle<UIListItemGachaCard> row = hit.collider->GetInParents<UIListItemGachaCard>();
    if (!row) continue;
    if (closeGroup->IsActive()) {
      if (Input::WentDown() && shownBefore) OnClick(row);
      return;
    }
    if (!waiting && !row->flipped && !flipCards.Contains(row->GetIndex())) StartRoutine(FlipCardRoutine(row));
  }
}

Routine CardGachaGetView::FlipCardRoutine(Handle<UIListItemGachaCard> row) {
  if (flipCards.Contains(row->GetIndex())) co_return;
  flipCards.Add(row->GetIndex());
  const Ref<CardInfo> card = row->data->ci;
  if (card->tier() == kLegendTier && card->subTier() == 1) {
    if (flipEliteLegendTemplate) Instantiate(flipEliteLegendTemplate, row->effRoot)->SetActive(true);
    co_await Seconds(1.2f);
  }
  if (IsHighlightCard(row)) {
    co_await Highlight(row);
  } else {
    TurnRow(row);
  }
}

void CardGachaGetView::TurnRow(const Handle<UIListItemGachaCard>& row) {
  if (cardIllustration && cardIllustration->IsActive()) {
    row->FlipIllustrationCard();
  } else {
    row->FlipCard();
  }
  SendToFather(EPopupMsg::ShakeCamera, {0.004f + row->Tier() * 0.007f});
}

// The panel beside a card shown alone: its illustration, or its name and skills.
void CardGachaGetView::ShowAloneFace(const Ref<CardInfo>& card, bool illustrated) {
  const Ref<MasterCard> master = card->GetMasterCard();
  if (illustrated) {
    cardIllustration->SetActive(true);
    cardIllustration->Apply(master, false, IllustrationInfo::ImageType::Default);
    cardIllustration->GachaReady();
  } else {
    ShowIfBound(newCardRoot, true);
    const int skillIDs[] = {master->Skill1, master->Skill2};
    for (int i = 0; i < createdSkillBoxes.Count(); ++i) {
      const Handle<SkillBox> box = createdSkillBoxes[i];
      const bool shown = skillIDs[i] > 0 && FindByID(Tables().MasterSkill, skillIDs[i]);
      box->SetActive(shown);
      if (shown) box->Apply(card, i, false, true);
    }
    newCardSkills->Reposition();
  }
}

// A card shown alone goes back to its place among the others, at the size it took alone, and the panels beside it go.
void CardGachaGetView::PutBack(const Handle<UIListItemGachaCard>& row, const Handle<Node>& oldParent, int sibling) {
  row->GetNode()->SetParent(oldParent);
  row->GetNode()->SetSiblingIndex(sibling);
  Tween::CancelAll(row);
  Tween::Move(row, cardPosMap.GetOr(row->GetIndex()), 0.15f).Eased(Ease::OutQuad).Delay(0.33f).OnComplete([row] {
    if (row) row->SetSort(kCardLayer, kCardOrder);
  });
  for (const auto& node : {highlightRoot, newCardRoot}) ShowIfBound(node, false);
  ShowIfBound(newCardSkills, false);
  ShowIfBound(cardIllustration, false);
  row->ShowName(false);  // among the others a card is named on its card menu
}

// The effect that an illustrated card raises beside its picture once it has turned: its tier's, else its element's.
Handle<Node> CardGachaGetView::AfterFlipTemplate(const MasterCard& master) const {
  const auto named = [&](const std::string& end) {
    return illustrationAfterFlipTemplates.Find([&](const Handle<Node>& effect) {
      return effect && !end.empty() && std::string_view(effect->Name()).ends_with(end);
    });
  };
  const Handle<Node> byTier = named(Format("Tier{0}", master.Tier));
  return byTier ? byTier : named(master.Element);
}

Routine CardGachaGetView::Highlight(Handle<UIListItemGachaCard> row) {
  waiting = true;
  const Ref<CardInfo> card = row->data->ci;
  const Ref<MasterCard> master = card->GetMasterCard();
  const bool illustrated = master->Illustration && cardIllustration;
  ShowIfBound(highlightRoot, true);
  const Handle<Node> oldParent = row->GetNode()->Parent();
  const int sibling = row->GetNode()->SiblingIndex();
  row->GetNode()->SetParent(highlightRoot);
  row->SetSort(kCardLayer, kHighlightOrder);  // above the highlight's own panel
  ShowIfBound(row->reasonRoot, false);
  ShowAloneFace(card, illustrated);
  co_await NextFrame();

  Tween::CancelAll(row);
  Tween::Scale(row, cardList->GetNode()->LocalScale().x, 0.2f);
  co_await Tween::Move(row, highlightRoot->ToLocal(illustrationCardPos->WorldPosition()), 0.45f)
      .Eased(Ease::OutQuart)
      .Delay(0.2f);
  if (cardFlipEff) {
    const Handle<Node> flash = Instantiate(master->Tier > 3 && mythCardFlipEff ? mythCardFlipEff : cardFlipEff, row);
    flash->SetActive(true);
  }
  TurnRow(row);
  co_await Seconds(0.3f);
  Ref<AudioClip> voice;
  Handle<Node> afterFlip;
  if (illustrated) {
    cardIllustration->root->SetActive(true);
    row->SetSort(kCardLayer, kIllustratedOrder);
    co_await Seconds(0.5f);
    if (const Handle<Node> original = AfterFlipTemplate(*master)) {
      afterFlip = Instantiate(original, cardIllustration->atb->GetNode()->Parent());
      afterFlip->SetActive(true);
    }
    co_await Seconds(0.3f);
    cardIllustration->FadeIn();
    co_await Seconds(0.2f);
    voice = AudioClip::Load("Voice/Gacha_" + master->Img);
    if (voice) SoundManager::Instance()->PlaySfx(voice);
  } else if (card->Plus == 0) {
    ShowIfBound(row->newCardObj, true);
    row->ShowName(true);  // as a card drawn alone is named; an illustration names its hero itself
    ShowIfBound(newCardSkills, true);
    Tween::MoveY(row, row->GetNode()->LocalPosition().y + 30, 0.4f).Eased(Ease::OutSine).Delay(0.9f);
  }
  // Shown until the next touch.
  while (!Input::WentDown() && !Input::BackPressed()) co_await NextFrame();

  PutBack(row, oldParent, sibling);
  if (afterFlip) Destroy(afterFlip);
  if (voice) SoundManager::Instance()->StopSfxOneShot(true);
  while (Input::IsDown()) co_await NextFrame();
  waiting = false;
}

void CardGachaGetView::FlipAll() {
  if (waiting || isSummoning) return;
  List<Handle<UIListItemGachaCard>> highlights;
  for (const Handle<UIListItemGachaCard>& row : Rows()) {
    if (row->flipped || flipCards.Contains(row->GetIndex())) continue;
    if (IsHighlightCard(row)) {
      highlights.Add(row);
    } else {
      StartRoutine(FlipCardRoutine(row));
    }
  }
  if (!highlights.Empty()) StartRoutine(FlipAllHighlight(highlights));
}

Routine CardGachaGetView::FlipAllHighlight(List<Handle<UIListItemGachaCard>> rows) {
  for (const Handle<UIListItemGachaCard>& row : rows) {
    if (row) co_await FlipCardRoutine(row);
  }
}

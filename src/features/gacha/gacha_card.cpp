#include "features/gacha/gacha_card.h"
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/card_get_view.h"
#include "features/gacha/card_reveal_shared.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using namespace CardReveal;
using ClientUtil::GetLocalStr;

namespace {

// A card's effects are drawn as a part of its row, just under the card, wherever the card sorts: they follow it to
// the top when it is shown alone and back, and need no sorting order of their own.
// A card's effects are placed at 35 times their size, under a root that the row's template scales down by as much.
constexpr float kEffectScale = 35;

}  // namespace

Ref<MasterCard> CardGachaResultInfo::GetMasterData() const { return FindByID(Tables().MasterCard, MasterID); }

std::string CardGachaResultInfo::GetName() const {
  const Ref<MasterCard> card = GetMasterData();
  if (!card) return "";
  const std::string name = GetLocalStr(card->Name);
  return Count < 2 ? name : name + Format("[{0}]x{1}[-]", GetTierColorHTML(card->Tier), Count);
}

// ---- UIListItemGachaCard

void UIListItemGachaCard::OnCreate() { ShowIfBound(newCardObj, false); }

int UIListItemGachaCard::Tier() const { return data->ci->tier(); }

int UIListItemGachaCard::ElementPick() const {
  return Tier() == kLegendTier && data->ci->atb != CardAttribute::Wild ? static_cast<int>(data->ci->atb) : -1;
}

void UIListItemGachaCard::Apply(const Ref<GachaCardInfo>& info) {
  UIListItem::Apply(info);
  flipped = false;
  SetSort(kCardLayer, kCardOrder);
  cardViewer->Apply(info->ci);
  cardViewer->ImmidateFlip(false);
  // Each card drifts on its own: a reach and a start of its own, up or down first.
  const float reach =
      floatReach * static_cast<float>(0.9 + 0.2 * Util::RandomUnit()) * (Util::RandomUnit() < 0.5 ? -1.0f : 1.0f);
  const auto drift = [node = floating](float y) {
    if (node) node->SetLocalPosition({0, y, 0});
  };
  Tween::CancelAll(floating);
  drift(-reach);
  Tween::Number(floating, -reach, reach, 1.4f, drift)
      .Eased(Ease::InOutSine)
      .Delay(static_cast<float>(0.25 * Util::RandomUnit()))
      .PingPong();
  ShowIfBound(reasonRoot, !info->reason.empty());
  if (!info->reason.empty()) reason->SetText(GetLocalStr(info->reason));
  ShowIfBound(sameCount, false);
  ShowName(false);
  const Ref<MasterCard> master = info->ci->GetMasterCard();
  heroPieceIcon->SetSprite(info->ci->GetHeroPieceSpriteName());
  heroPieceCnt->SetText(master->HeroPiece >= 1 ? Format("x{0}", master->HeroPiece) : "");
  heroPieceTable->Reposition();
  ShowIfBound(getHeroPiece, false);
  if (heroPieceTooltip) heroPieceTooltip->desc = master->GetHeroPieceTooltip(info->user);
}

void UIListItemGachaCard::SetSort(const std::string& layer, int order) {
  const Handle<Panel> sheet = GetNode()->Get<Panel>();
  if (sheet) {
    sheet->sortingLayer = layer;
    sheet->sortingOrder = order;
  }
  cardViewer->SetSort(layer, order);
  // The hero-piece mark hangs below the card, where the next row's cards begin: it is drawn in front of them all, in
  // their order, so that a box over the cards still covers it.
  const Handle<Panel> mark = getHeroPiece ? getHeroPiece->GetInParents<Panel>() : nullptr;
  if (mark && mark != sheet) {
    mark->sortingLayer = layer;
    mark->sortingOrder = order;
    mark->depth = (sheet ? sheet->depth : 0) + kMarkAboveCards;
  }
}

void UIListItemGachaCard::OnTap() {
  if (const auto view = GetInParents<CardGachaGetView>()) view->OnClick(this);
}

void UIListItemGachaCard::StopFloating() {
  Tween::CancelAll(floating);
  Tween::CancelMoves(floating);
  floating->SetLocalPosition({});
}

void UIListItemGachaCard::CreateEffect(const List<Handle<Node>>& templates, int tier, int atb, float angle) {
  const Handle<Node> original = GachaCardArea::GetEffTemplate(templates, tier, atb);
  if (!original) return;
  const Handle<Node> effect = Instantiate(original, effRoot);
  effect->SetActive(true);
  effect->SetLocalPosition({});
  effect->SetLocalRotation(Quat::FromEuler({0, angle, 0}));
  effect->SetLocalScale(Vec3{kEffectScale, kEffectScale, kEffectScale});
  effect->SetLayerWithChildren(GetNode()->Layer());
}

void UIListItemGachaCard::CreateBeforeFlipEffect() { CreateEffect(beforeFlipTemplates, Tier(), -1, 180); }

void UIListItemGachaCard::RemoveEffect() {
  for (const Handle<Node>& child : effRoot->Children()) Destroy(child);
}

void UIListItemGachaCard::FlipCard() { FlipCard(flipTemplates, true); }
void UIListItemGachaCard::FlipIllustrationCard() { FlipCard(illustrationCardFlipEff, false); }

void UIListItemGachaCard::FlipCard(const List<Handle<Node>>& templates, bool playCardAnimation) {
  if (flipped) return;
  RemoveEffect();
  ShowIfBound(reasonRoot, false);
  cardViewer->StartFlip(true);
  CreateEffect(templates, Tier(), -1, 0);
  CreateAfterFlipEffect();
  if (playCardAnimation) {
    After(0.6f, [viewer = cardViewer] {
      if (viewer) CardGachaGetView::PlayAnimation(viewer);
    });
  }
  flipped = true;
}

void UIListItemGachaCard::CreateAfterFlipEffect() { CreateEffect(afterFlipTemplates, Tier(), ElementPick(), 0); }

void UIListItemGachaCard::ShowSameCount(const Ref<GachaBonus>& bonus) {
  sameCount->SetActive(true);
  sameCount->SetText(GetLocalStr(Format("SAME_CARD_BONUS_{0}", bonus->Count)));
  if (!sameCountColor.Empty()) {
    sameCount->gradientBottom = sameCountColor[std::min(bonus->Count - 1, sameCountColor.Count() - 1)];
  }
  if (sameCardEffectTemplate) {
    const Handle<Node> effect = Instantiate(sameCardEffectTemplate, floating);
    effect->ResetLocalPose();
    effect->SetActive(true);
  }
  cardViewer->PlayAnimation("win");
}

// A card drawn alone says who came on its face's name line: a draw of many names each card on its card menu.
void UIListItemGachaCard::ShowName(bool shown) { ShowIfBound(cardViewer->cardName, shown); }

void UIListItemGachaCard::ShowHeroPiece() {
  getHeroPiece->SetActive(data->ci->Plus >= 1 && !heroPieceCnt->GetText().empty());
}

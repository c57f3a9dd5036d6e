#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/card_get_view.h"
#include "features/gacha/gacha_brag_popup.h"
#include "features/gacha/gacha_screens.h"
#include "features/gacha/summon_stage.h"
#include "platform/audio/audio_clip.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr float kDimmed = 0.33f;
constexpr int kMusicFadeFrames = 33;
constexpr int kLegendTier = 3;
constexpr float kHighlightDepth = 5;
// The cards sort on their own layer: in the list, shown alone, and shown alone on an illustration.
constexpr const char* kCardLayer = "Gacha";
constexpr int kCardOrder = 10;
constexpr int kHighlightOrder = 200;
constexpr int kIllustratedOrder = 100;
// A card's effects are drawn as a part of its row, just under the card, wherever the card sorts: they follow it to
// the top when it is shown alone and back, and need no sorting order of their own.
// A card's effects are as large as the card. Their templates are made in the card's own screen units, so the scale
// that puts them on a card row is one: the 35 of effects made in units of a thirty-fifth of a card.
constexpr float kEffectScale = 1;

// The card layout and the scale of each card, by the number of cards.
struct Layout {
  int root;
  float scale;
};
Layout LayoutOf(int count) {
  switch (count) {
    case 1: return {0, 1};
    case 2: return {1, 1.17f};
    case 10: return {3, 1};
    case 11: return {4, 0.95f};
    case 12: return {5, 0.95f};
    default: return {2, 1};
  }
}

int HighestTier(const List<Ref<GachaCardInfo>>& cards) {
  int tier = 0;
  for (const Ref<GachaCardInfo>& card : cards) tier = std::max(tier, card->ci->tier());
  return tier;
}

// A price in its own currency shows white; a ticket or another stand-in takes part in green.
void ShowPrice(const Handle<Label>& label, const Handle<Sprite>& icon, const Ref<GachaShopPrice>& shop, GachaType type,
               const List<Ref<GeneralReward>>& price) {
  label->SetText(Format("{0:#,##0}", price[0]->RewardValue));
  label->color = price.Count() == 1 && price[0]->RewardType == shop->GetGachaCurrencyType(type) ? kWhite : kGreen;
  icon->SetSprite(price[0]->RewardType);
}

// The draw's extra rewards that the reveal shows, one pop-up each; the card pieces together; the event's pieces.
Routine ShowDrawRewards(PopupListener father, List<Value> rewards, List<Value> pieces,
                        std::optional<List<Value>> eventPieces) {
  for (const Value& entry : rewards) {
    if (!entry.IsMap()) continue;
    if (entry.AsMap().Contains("MythGachaCounter") || entry.AsMap().Contains("DungeonEventToken")) {
      co_await ClientUtil::ShowRewardPopup(father, List<Value>{entry});
    }
  }
  if (!pieces.Empty()) co_await ClientUtil::ShowRewardPopup(father, pieces);
  if (eventPieces && !eventPieces->Empty()) {
    co_await ClientUtil::ShowRewardPopup(father, *eventPieces, GetLocalStr("TITLE_FOUND_IT"));
  }
}

// The title that a hero brings the first time it comes.
Routine ShowNewTitle(PopupListener father, Ref<MasterCard> card) {
  co_await ClientUtil::ShowRewardPopup(father, New<GeneralReward>("UserTitle", card->TitleInfo->ID),
                                       GetLocalStr(card->Name));
}

bool BringsTitle(const MasterCard& card) { return card.TitleInfo && card.TitleInfo->Type == "NewCard"; }

}  // namespace

// ---- CardGachaResultInfo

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
  // Each card drifts on its own: a reach and a start of its own, up or down first. It goes in whole units, so that
  // its picture changes only when it has gone one, not in every frame by a sliver of a pixel.
  const float reach =
      floatReach * static_cast<float>(0.9 + 0.2 * Util::RandomUnit()) * (Util::RandomUnit() < 0.5 ? -1.0f : 1.0f);
  const auto drift = [node = floating](float y) {
    if (node) node->SetLocalPosition({0, std::round(y), 0});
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
  const Ref<MasterCard> master = info->ci->GetMasterCard();
  heroPieceIcon->SetSprite(info->ci->GetHeroPieceSpriteName());
  heroPieceCnt->SetText(master->HeroPiece >= 1 ? Format("x{0}", master->HeroPiece) : "");
  ShowIfBound(getHeroPiece, false);
  if (heroPieceTooltip) heroPieceTooltip->desc = master->GetHeroPieceTooltip(info->user);
}

void UIListItemGachaCard::SetSort(const std::string& layer, int order) {
  if (const Handle<Panel> sheet = GetNode()->Get<Panel>()) {
    sheet->sortingLayer = layer;
    sheet->sortingOrder = order;
  }
  cardViewer->SetSort(layer, order);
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

void UIListItemGachaCard::ShowHeroPiece() {
  getHeroPiece->SetActive(data->ci->Plus >= 1 && !heroPieceCnt->GetText().empty());
}

// ---- CardGachaGetView

void CardGachaGetView::OnCreate() {
  for (const Handle<Node>& root : resultPos) ShowIfBound(root, false);
  ShowIfBound(freeGachaAgainBtn, false);
  ShowIfBound(skillTemplate, false);
  for (int i = 0; i < 2; ++i) createdSkillBoxes.Add(Instantiate(skillTemplate, newCardSkills));
  newCardSkills->Reposition();
  for (const auto& node : {closeGroup, flipAllGroup, highlightRoot, newCardRoot}) ShowIfBound(node, false);
  ShowIfBound(newCardSkills, false);
  ShowIfBound(cardIllustration, false);
}

void CardGachaGetView::OnDestroy() {
  SummonStage* stage = SummonStage::Current();
  if (stage && holdsStage) stage->HoldStill(false);
  if (stage && !endedStage && !discarding) stage->OnEnd();
}

void CardGachaGetView::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, GachaType type) {
  user = player;
  msi = shop;
  gachaType = type;
  ShowIfBound(gachaAgainBtn, msi && msi->CurrencyType1 != "Time" && msi->CurrencyType10 != "Time");
  StartRoutine(ShowTime(), "ShowTime");
  SendToFather(EPopupMsg::HideBackBtn);
  SendToFather(EPopupMsg::EmersiveOn);
  Request(New<CameraBlurRequest>(false));
  Request(New<HighlightCameraRequest>(true, "MainCardTableHighlight", kHighlightDepth));
}

void CardGachaGetView::Apply(List<Ref<GachaCardInfo>> drawn, bool bonus, List<Value> pieces, List<Value> extra,
                             std::optional<List<Value>> eventPieces) {
  if (msi && msi->CurrencyType1 == "Time") {
    if (freeGachaIcon) freeGachaIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", ""));
    const int left = msi->GetRemainFreeGachaCount(user);
    ShowIfBound(freeGachaAgainBtn, left > 0);
    freeGachaCount->SetText(ToText(left));
  }
  cards = std::move(drawn);
  matchingBonus = bonus;
  cardPieces = std::move(pieces);
  rewards = std::move(extra);
  eventCardPieces = std::move(eventPieces);
}

Handle<Node> CardGachaGetView::LayoutFor(int count) const { return resultPos[LayoutOf(count).root]; }

List<Handle<UIListItemGachaCard>> CardGachaGetView::Rows() const {
  return cardList->GetAllItems<UIListItemGachaCard>().Where(
      [](const Handle<UIListItemGachaCard>& row) { return row->IsActive(); });
}

void CardGachaGetView::SetDimmer(float alpha) { blockerWidget->SetAlpha(alpha); }

Routine CardGachaGetView::ShowTime() {
  isSummoning = true;
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  SetDimmer(0.01f);
  for (const auto& node : {closeGroup, flipAllGroup, highlightRoot, newCardRoot}) ShowIfBound(node, false);
  ShowIfBound(cardIllustration, false);
  SummonStage* stage = useStage ? SummonStage::Current() : nullptr;
  if (stage) stage->EffectOff();
  co_await Seconds(0.5f);
  while (cards.Empty()) co_await NextFrame();

  const int highest = HighestTier(cards);
  if ((stage = useStage ? SummonStage::Current() : nullptr)) co_await stage->SummonStart(cards.Count(), highest);
  if (!soundSummonByTier.Empty()) {
    SoundManager::Instance()->PlaySfx(soundSummonByTier[std::min(highest, soundSummonByTier.Count() - 1)]);
  }
  cardList->Apply(cards);
  cardPosMap.Clear();
  const Layout layout = LayoutOf(cards.Count());
  const Handle<Node> root = resultPos[layout.root];
  const List<Handle<UIListItemGachaCard>> rows = Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<UIListItemGachaCard>& row = rows[i];
    row->CreateBeforeFlipEffect();
    const Handle<Node> slot = root->Children().GetOr(i);
    const Vec3 place = slot ? slot->WorldPosition() : root->WorldPosition();
    const Vec3 local = row->GetNode()->Parent()->ToLocal(place);
    const float scale = rows.Count() == 1 ? row->GetNode()->LocalScale().x : layout.scale;
    if (rows.Count() == 1) {
      // A single card keeps its size and glides to its place.
      Tween::Move(row, local, 1).Delay(0.33f);
      if (row->heroPieceTooltip) row->heroPieceTooltip->GetNode()->SetLocalScale(Vec3{0.55f, 0.55f, 1});
    } else {
      const float delay = 0.25f + static_cast<float>(Util::RandomUnit() * 0.05 - 0.025);
      Tween::Move(row, local, 0.25f).Eased(Ease::OutBack).Delay(delay);
      row->GetNode()->SetLocalScale(Vec3{scale / 2, scale / 2, 1});
      Tween::Scale(row, scale, 0.25f).Eased(Ease::OutBack).Delay(delay);
      if (layout.scale > 1 && row->heroPieceTooltip) {
        row->heroPieceTooltip->GetNode()->SetLocalScale(Vec3{1 / layout.scale, 1 / layout.scale, 1});
      }
    }
    cardScaleMap.Set(row->GetIndex(), scale);
    cardPosMap.Set(row->GetIndex(), local);
  }
  co_await Seconds(0.33f);

  isSummoning = false;
  if ((stage = useStage ? SummonStage::Current() : nullptr)) {
    stage->HoldStill(true);  // the table stands still under the cards until the screen goes
    holdsStage = true;
  }
  Tween::Number(this, 0, 1, 1, [this](float value) { SetDimmer(value * kDimmed); });
  if (rows.Count() == 1) Request(New<CameraRequest>(CamPos::GachaOne, 1));
  ShowIfBound(flipAllGroup, true);
  while (waiting || Rows().Any([](const Handle<UIListItemGachaCard>& row) { return !row->flipped; })) {
    co_await NextFrame();
  }
  ShowIfBound(flipAllGroup, false);

  // The bonus for the same hero drawn more than once.
  Map<int, int> copies;
  for (const Handle<UIListItemGachaCard>& row : Rows()) copies.GetOrAdd(row->data->ci->MasterCardID) += 1;
  const bool anySame = copies.Values().Any([](int count) { return count >= 2; });
  if (matchingBonus && anySame) {
    for (const Handle<UIListItemGachaCard>& row : Rows()) {
      if (row->button) row->button->SetInteractable(false);
    }
    co_await Seconds(0.75f);
    List<int> handled;
    for (const Handle<UIListItemGachaCard>& row : Rows()) {
      const int master = row->data->ci->MasterCardID;
      const int count = copies.GetOr(master);
      if (count < 2 || handled.Contains(master)) continue;
      handled.Add(master);
      const Ref<GachaBonus> bonus = Tables().GachaBonus.Find([&](const Ref<GachaBonus>& candidate) {
        return candidate->Tier == row->Tier() && candidate->Count == count;
      });
      if (!bonus) continue;
      for (const Handle<UIListItemGachaCard>& same : Rows()) {
        if (same->data->ci->MasterCardID == master) same->ShowSameCount(bonus);
      }
      co_await Seconds(1);
      co_await ClientUtil::ShowRewardPopup(
          this, bonus->Reward.Select([](const Ref<GeneralReward>& reward) { return Value(reward); }),
          FormatLocal("POPUP_SAME_CARD_REWARD", GetLocalStr(Format("SCNDT_Tier{0}", row->Tier())), count));
      co_await NextFrame();
    }
    for (const Handle<UIListItemGachaCard>& row : Rows()) {
      if (row->button) row->button->SetInteractable(true);
    }
  } else {
    co_await Seconds(0.75f);
  }
  for (const Handle<UIListItemGachaCard>& row : Rows()) row->ShowHeroPiece();
  co_await ShowDrawRewards(this, rewards, cardPieces, eventCardPieces);
  for (const Ref<GachaCardInfo>& card : cards) {
    const Ref<MasterCard> master = card->ci->GetMasterCard();
    if (card->ci->Plus == 0 && BringsTitle(*master)) co_await ShowNewTitle(this, master);
  }
  co_await EndPanel();
}

Routine CardGachaGetView::EndPanel() {
  const bool selection = msi && msi->ChanceType == "SelectionGacha";
  if (selection) {
    Tween::Scale(rootPanel, 0.9f, 0.5f);
    ShowIfBound(gachaAgainBtn, false);
    blockerWidget->touchable = false;
    SendToFather(EPopupMsg::SelectionGachaFinished);
  } else {
    customClose = false;
    SendToFather(EPopupMsg::UpdateBackBtn);
  }
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::EmersiveOff);
  ShowIfBound(bragBtn, tellable && !selection && !BraggedCards().Empty());
  ShowIfBound(closeGroup, true);
  for (const Ref<GachaCardInfo>& card : cards) SendToFather(EPopupMsg::CardInfoUpdated, {card->ci});

  if (msi) {
    price = user->GetGachaPrice(msi, gachaType);
    const bool priced = !price.Empty();
    ShowIfBound(gachaPrice, priced);
    ShowIfBound(gachaPriceIcon, priced);
    ShowIfBound(gachaAgainSummonText, !priced);
    if (!priced) {
      gachaAgainTitle->SetText(gachaType == GachaType::Single ? GetLocalStr("CARD_GACHA_SINGLE_NAME")
                                                              : FormatLocal("CODE_SUMMON_COUNT_MULTI", cards.Count()));
    } else {
      ShowPrice(gachaPrice, gachaPriceIcon, msi, gachaType, price);
      gachaAgainTitle->SetText(GetLocalStr(msi->GetGachaCountTitle(gachaType)));
    }
    if (msi->ChanceType == "EventGacha" && user->EventGacha) {
      const int left = user->EventGacha->GetRemainCount(user);
      ShowIfBound(gachaAgainCount, left > 0);
      gachaAgainCountNum->SetText(ToText(std::min(left / 10, 99)));
      if (left < 1) ShowIfBound(gachaAgainBtn, false);
    } else {
      ShowIfBound(gachaAgainCount, false);
    }
    const ConstValue& rules = *MasterTable::Const();
    const auto overlap = [this](int count, int goal) {
      ShowIfBound(avoidOverlapRoot, goal > 0);
      legendAvoidOverlap->SetText(count < goal ? Format("{0}/{1}", count, goal) : "MAX");
      ShowIfBound(legendAvoidOverlapFull, count >= goal);
    };
    const auto gauge = [this](int count, int goal) {
      legendGaurentee->SetText(Format("{0} / {1}", count, goal));
      legendGaurenteeGauge->SetValue(goal > 0 ? static_cast<float>(count) / goal : 0, false);
    };
    if (msi->LegendGuarentee) {
      gaurenteeTooltip->TOOLTIP_STRING = "LEGEND_GUARANTEE_DESC";
      if (avoidOverlapTooltip) avoidOverlapTooltip->TOOLTIP_STRING = "NEW_LEGEND_GUARANTEE_DESC_2";
      overlap(user->LegendAvoidOverlapCount, user->TargetLegendAvoidOverlapCount);
      gauge(user->LegendGuaranteeCount, msi->LegendGuaranteeGoal());
      ShowIfBound(pickupGaurantee, false);
      ShowIfBound(gachaDesc, true);
      ShowIfBound(gaurenteeRoot, true);
    } else if (msi->ChanceType == "Pickup") {
      gaurenteeTooltip->TOOLTIP_STRING = "LEGEND_GUARANTEE_PICKUP_DESC";
      if (avoidOverlapTooltip) avoidOverlapTooltip->TOOLTIP_STRING = "PICKUP_LEGEND_GUARANTEE_DESC";
      overlap(user->PickupAvoidOverlapCount, rules.MaxPickupAvoidOverlapCount);
      gauge(user->LegendGuaranteeCountForPickup, rules.LegendGuarenteeStandardForPickup);
      const bool due = rules.PickupGuarenteeStandard > 0 && user->PickupGuaranteeCount >= rules.PickupGuarenteeStandard;
      ShowIfBound(pickupGaurantee, due);
      ShowIfBound(gachaDesc, !due);
      ShowIfBound(gaurenteeRoot, true);
    } else {
      ShowIfBound(pickupGaurantee, false);
      ShowIfBound(gachaDesc, true);
      ShowIfBound(gaurenteeRoot, false);
      // Without the guarantee the offer stands in the middle, where the row of closing controls already keeps it
      // beside the close button: moved to the row's own middle, it would lie over that button.
    }
  }
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
  co_return;
}

bool CardGachaGetView::IsFinished() const { return closeGroup->IsActive(); }

bool CardGachaGetView::IsHighlightCard(const Handle<UIListItemGachaCard>& row) const {
  const Ref<CardInfo>& card = row->data->ci;
  return card->GetMasterCard()->Illustration || (card->tier() >= kLegendTier && card->Plus == 0);
}

void CardGachaGetView::OnFrame() {
  // A drag over the cards turns every card it passes; once all is shown, a touch opens a card's details. The touch
  // that turned the last card is not taken for one that asks for them.
  const bool shownBefore = endShownLastFrame;
  endShownLastFrame = closeGroup->IsActive() && !Input::IsDown();
  if (isSummoning || discarding || !(Input::IsDown() || Input::WentDown())) return;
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
  if (card->tier() == kLegendTier && card->subTier() == 1 && flipEliteLegendTemplate) {
    const Handle<Node> effect = Instantiate(flipEliteLegendTemplate, row->effRoot);
    effect->SetActive(true);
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
  if (illustrated) {
    cardIllustration->SetActive(true);
    cardIllustration->Apply(master, false, IllustrationInfo::ImageType::Default);
    cardIllustration->GachaReady();
  } else {
    ShowIfBound(newCardRoot, true);
    newCardName->SetText(card->GetName());
    const int skillIDs[] = {master->Skill1, master->Skill2};
    for (int i = 0; i < createdSkillBoxes.Count(); ++i) {
      const Handle<SkillBox> box = createdSkillBoxes[i];
      const bool shown = skillIDs[i] > 0 && FindByID(Tables().MasterSkill, skillIDs[i]);
      box->SetActive(shown);
      if (shown) box->Apply(card, i, false, true);
    }
    newCardSkills->Reposition();
  }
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
    const std::string tier = Format("Tier{0}", master->Tier);
    const auto named = [&](const std::string& end) {
      return illustrationAfterFlipTemplates.Find([&](const Handle<Node>& effect) {
        return effect && !end.empty() && std::string_view(effect->Name()).ends_with(end);
      });
    };
    Handle<Node> original = named(tier);
    if (!original) original = named(master->Element);
    if (original) {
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
    ShowIfBound(newCardSkills, true);
    Tween::MoveY(row, row->GetNode()->LocalPosition().y + 30, 0.4f).Eased(Ease::OutSine).Delay(0.9f);
  }
  // Shown until the next touch.
  while (!Input::WentDown() && !Input::BackPressed()) co_await NextFrame();

  row->GetNode()->SetParent(oldParent);
  row->GetNode()->SetSiblingIndex(sibling);
  Tween::CancelAll(row);
  Tween::Scale(row, cardScaleMap.GetOr(row->GetIndex(), 1.0f), 0.15f).Delay(0.33f);
  Tween::Move(row, cardPosMap.GetOr(row->GetIndex()), 0.15f).Eased(Ease::OutQuad).Delay(0.33f).OnComplete([row] {
    if (row) row->SetSort(kCardLayer, kCardOrder);
  });
  for (const auto& node : {highlightRoot, newCardRoot}) ShowIfBound(node, false);
  ShowIfBound(newCardSkills, false);
  ShowIfBound(cardIllustration, false);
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

List<Handle<MenuCardViewer>> CardGachaGetView::BraggedCards() const {
  List<Handle<MenuCardViewer>> views;
  for (const Handle<UIListItemGachaCard>& row : Rows()) {
    if (row->data && row->data->ci->tier() > 2 && row->cardViewer) views.Add(row->cardViewer);
  }
  return views;
}

void CardGachaGetView::OnBrag() {
  const List<Handle<MenuCardViewer>> views = BraggedCards();
  if (views.Empty()) return;
  const Ref<UserInfo> player = user;
  const Handle<CardGachaGetView> self(this);
  ClientUtil::LoadScene<GachaBragPopup>(
      "GachaBragPopup",
      [player, views, self](Handle<GachaBragPopup> popup) {
        popup->user = player;
        popup->onTold = [self] {
          if (self) ::ShowIfBound(self->bragBtn, false);
        };
        popup->Apply(views);
      },
      this);
}

Routine CardGachaGetView::FlipAllHighlight(List<Handle<UIListItemGachaCard>> rows) {
  for (const Handle<UIListItemGachaCard>& row : rows) {
    if (row) co_await FlipCardRoutine(row);
  }
}

void CardGachaGetView::ReqClose() {
  const bool faceDown = Rows().Any([](const Handle<UIListItemGachaCard>& row) { return !row->flipped; });
  if (faceDown && !waiting && !isSummoning && !cards.Empty()) return FlipAll();
  if (closeGroup->IsActive()) ScenePopupController::ReqClose();
}

void CardGachaGetView::Close() {
  ScenePopupController::Close();
  SoundManager::Instance()->BGMFadeIn(kMusicFadeFrames);
}

void CardGachaGetView::OnClick(const Handle<UIListItemGachaCard>& row) {
  if (!closeGroup->IsActive() || !row) return;
  const Ref<CardInfo> card = row->data->ci;
  const Ref<UserInfo> player = user;
  const Handle<Node> from = row->cardViewer->GetNode();
  const int sort = minSortOrder + 100;
  if (card->tier() >= 4) {
    ClientUtil::LoadScene<MythCardMenu>(
        "MythCardMenu",
        [player, card, from, sort](Handle<MythCardMenu> menu) {
          menu->SetSort(sort);
          menu->Open(player, card, from);
          menu->ShowBackground();
        },
        this);
    return;
  }
  ClientUtil::LoadScene<ScenePopupController>(
      "CardMenu",
      [player, card, from, sort](Handle<ScenePopupController> menu) {
        menu->SetSort(sort);
        menu->GetNode()->CallByName("Open", {player, card, from, 0});
      },
      this);
}

void CardGachaGetView::OnGachaAgain() {
  if (price.Empty()) return;
  ShortagePrompt prompt{.listener = Handle<CardGachaGetView>(this).Lock(), .fromGacha = true};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  if (!user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  Send(EPopupMsg::GachaAgain, {gachaType});
  Close();
}

void CardGachaGetView::OnGachaFree() {
  Send(EPopupMsg::FreeGachaAgain, {gachaType});
  Close();
}

void CardGachaGetView::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (sender && sender->GetName() == "ShopMenu") {
    if (msg == EPopupMsg::Opened) GetNode()->SetActive(false);
    if (msg == EPopupMsg::Closed) GetNode()->SetActive(true);
  }
  ScenePopupController::OnMessage(sender, msg, param);
}

void CardGachaGetView::ShowSelectionGachaResult(const Ref<UserInfo>& player, List<Ref<GachaCardInfo>> offered) {
  user = player;
  StopRoutine("ShowTime");
  isSummoning = false;
  cards = std::move(offered);
  cardList->Apply(cards);
  cardPosMap.Clear();
  const Handle<Node> root = resultPos[LayoutOf(10).root];
  cardScaleMap.Clear();
  const List<Handle<UIListItemGachaCard>> rows = Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<UIListItemGachaCard>& row = rows[i];
    row->cardViewer->ImmidateFlip(true);
    row->flipped = true;
    flipCards.Add(row->GetIndex());
    row->CreateAfterFlipEffect();
    const Handle<Node> slot = root->Children().GetOr(i);
    const Vec3 local = row->GetNode()->Parent()->ToLocal(slot ? slot->WorldPosition() : root->WorldPosition());
    row->GetNode()->SetLocalPosition(local);
    cardPosMap.Set(row->GetIndex(), local);
  }
  ShowIfBound(closeGroup, true);
  for (const auto& node : {pickupGaurantee, gaurenteeRoot, flipAllGroup, gachaAgainBtn}) ShowIfBound(node, false);
  rootPanel->SetLocalScale(Vec3{0.9f, 0.9f, 1});
  blockerWidget->touchable = false;
  SetDimmer(kDimmed);
  SendToFather(EPopupMsg::SelectionGachaFinished);
}

void CardGachaGetView::DiscardAllCards() {
  discarding = true;
  // The next summon's screen plays the table's build-up now.
  if (SummonStage* stage = SummonStage::Current(); stage && holdsStage) stage->HoldStill(false);
  holdsStage = false;
  StartRoutine(Discard(), "Discard");
}

Routine CardGachaGetView::Discard() {
  ShowIfBound(closeGroup, false);
  blockerWidget->touchable = true;
  SendToFather(EPopupMsg::HideBackBtn);
  Tween::Number(this, 1, 0, 0.25f, [this](float value) { SetDimmer(value * kDimmed); });
  for (const Handle<UIListItemGachaCard>& row : Rows()) {
    const float delay = static_cast<float>(Util::RandomUnit() * 0.075);
    Tween::Move(row, row->GetNode()->Parent()->ToLocal(discardPos->WorldPosition()), 0.5f)
        .Eased(Ease::InBack)
        .Delay(delay + 0.2f);
    After(delay, [row] {
      if (!row) return;
      row->StopFloating();
      row->cardViewer->StartFlip(false);
      row->RemoveEffect();
    });
  }
  co_await Seconds(0.7f);
  if (discardEffTemplate) {
    const Handle<Node> effect = Instantiate(discardEffTemplate, discardPos);
    effect->SetActive(true);
  }
  co_await Seconds(0.1f);
  for (const Handle<UIListItemGachaCard>& row : Rows()) row->SetActive(false);
  co_await Seconds(1.5f);
  Close();
}

void CardGachaGetView::PlayAnimation(const Handle<MenuCardViewer>& viewer) {
  const Ref<CardInfo>& card = viewer->ci;
  if (!card) return;
  const Ref<CharacterData> character = FindByID(Tables().Character, card->GetMasterCard()->CharacterID);
  std::string clip = "skill";
  if (!character || !character->IsMonster) {
    switch (static_cast<int>(card->jobCatagory())) {
      case 0: clip = "attack"; break;
      case 2: clip = "defence"; break;
      default: clip = "skill"; break;
    }
  }
  viewer->PlayAnimation(clip);
}

// ---- The list of a hundred cards

void UIList_CardSummonResultBar::OnCreate() { ActiveRoot->SetActive(false); }

void UIList_CardSummonResultBar::Apply(const Ref<CardGachaResultInfo>& info) {
  UIListItem::Apply(info);
  newEff->Apply("New");
  newEff->SetActive(info->IsNew);
  LBName->SetText(info->GetName());
  const Ref<MasterCard> card = info->GetMasterData();
  rewardRoot->SetActive(card && (!info->IsNew || info->Count > 1));
  if (card) {
    rewardIcon->SetSprite(card->HeroPieceSpriteName());
    SetRewardValue(card->HeroPiece * (info->IsNew ? info->Count - 1 : info->Count));
  }
  // A list filled again shows its rows in their turn, as the first filling did.
  ActiveRoot->SetActive(false);
}

void UIList_CardSummonResultBar::Show() {
  ActiveRoot->SetActive(true);
  ActiveRoot->SetLocalScale(Vec3{1.15f, 1.15f, 1});
  Tween::Scale(ActiveRoot, 1, 0.2f).Eased(Ease::OutBack);
}

void UIList_CardSummonResultBar::SetRewardValue(int pieces) { rewardValue->SetText(Format("x{0}", pieces)); }

void CardGachaGetListView::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, GachaType type) {
  user = player;
  msi = shop;
  gachaType = type;
  title->SetText(GetLocalStr("CARD_GACHA_" + Text::ToUpper(EnumName(type)) + "_TITLE"));
  ShowIfBound(gachaAgainBtn, msi && msi->CurrencyType1 != "Time" && msi->CurrencyType10 != "Time");
  StartRoutine(ShowTime(), "ShowTime");
  SendToFather(EPopupMsg::HideBackBtn);
  SendToFather(EPopupMsg::EmersiveOn);
  Request(New<CameraBlurRequest>(false));
  Request(New<HighlightCameraRequest>(true, "MainCardTableHighlight", kHighlightDepth));
}

void CardGachaGetListView::Apply(List<Ref<GachaCardInfo>> drawn, List<Value> pieces, List<Value> extra,
                                 std::optional<List<Value>> eventPieces) {
  List<Ref<CardGachaResultInfo>> list;
  for (const Ref<GachaCardInfo>& card : drawn) {
    const int master = card->ci->MasterCardID;
    if (list.Any([&](const Ref<CardGachaResultInfo>& entry) { return entry->MasterID == master; })) continue;
    const auto entry = New<CardGachaResultInfo>();
    entry->MasterID = master;
    entry->Count = drawn.Count([&](const Ref<GachaCardInfo>& one) { return one->ci->MasterCardID == master; });
    entry->IsNew =
        drawn.Any([&](const Ref<GachaCardInfo>& one) { return one->ci->MasterCardID == master && one->ci->Plus == 0; });
    list.Add(entry);
  }
  cards = std::move(drawn);
  cardPieces = std::move(pieces);
  rewards = std::move(extra);
  eventCardPieces = std::move(eventPieces);
  infoList = std::move(list);
}

Routine CardGachaGetListView::ShowTime() {
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  blockerWidget->SetAlpha(0.01f);
  for (const auto& node : {closeGroup, titleRoot, topUIRoot, bottomLine}) ShowIfBound(node, false);
  scrollView->SetActive(false);
  if (SummonStage* stage = SummonStage::Current()) stage->EffectOff();
  co_await Seconds(0.5f);
  while (infoList.Empty()) co_await NextFrame();
  int highest = 0;
  for (const Ref<GachaCardInfo>& card : cards) highest = std::max(highest, card->ci->tier());
  if (SummonStage* stage = SummonStage::Current()) co_await stage->SummonStart(cards.Count(), highest);
  for (const auto& node : {titleRoot, topUIRoot, bottomLine}) ShowIfBound(node, true);
  if (!soundSummonByTier.Empty()) {
    SoundManager::Instance()->PlaySfx(soundSummonByTier[std::min(highest, soundSummonByTier.Count() - 1)]);
  }
  cardList->Apply(infoList);
  Tween::Number(this, 0, 1, 1, [this](float value) { blockerWidget->SetAlpha(value * kDimmed); });
  scrollView->SetActive(true);
  co_await ShowRows(false);
  co_await Seconds(0.75f);
  co_await ShowDrawRewards(this, rewards, cardPieces, eventCardPieces);
  for (const Ref<CardGachaResultInfo>& entry : infoList) {
    const Ref<MasterCard> master = entry->GetMasterData();
    if (master && entry->IsNew && BringsTitle(*master)) co_await ShowNewTitle(this, master);
  }
  canClose = true;
  customClose = false;
  SendToFather(EPopupMsg::UpdateBackBtn);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::EmersiveOff);
  ShowIfBound(closeGroup, true);
  List<Value> updated;
  for (const Ref<CardGachaResultInfo>& entry : infoList) {
    const Ref<GachaCardInfo> last =
        cards.FindLast([&](const Ref<GachaCardInfo>& one) { return one->ci->MasterCardID == entry->MasterID; });
    user->ApplyUpdatedCard(last->ci);
    updated.Add(last->ci);
  }
  SendToFather(EPopupMsg::ManyCardInfoUpdated, {Value(updated)});  // the list is the message's one parameter
  if (msi) {
    price = user->GetGachaPrice(msi, gachaType);
    ShowIfBound(gachaPrice, !price.Empty());
    ShowIfBound(gachaPriceIcon, !price.Empty());
    ShowIfBound(gachaAgainSummonText, price.Empty());
    if (!price.Empty()) ShowPrice(gachaPrice, gachaPriceIcon, msi, gachaType, price);
    gachaAgainTitle->SetText(GetLocalStr(msi->GetGachaCountTitle(gachaType)));
    const bool guarded = msi->LegendGuarentee;
    ShowIfBound(gaurenteeRoot, guarded);
    if (guarded) {
      const int goal = msi->LegendGuaranteeGoal();
      legendGaurentee->SetText(Format("{0} / {1}", user->LegendGuaranteeCount, goal));
      legendGaurenteeGauge->SetValue(goal > 0 ? static_cast<float>(user->LegendGuaranteeCount) / goal : 0, false);
      gaurenteeTooltip->TOOLTIP_STRING = "LEGEND_GUARANTEE_DESC";
    }
  }
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
  SendToFather(EPopupMsg::NewUserInfoReceived);
}

Routine CardGachaGetListView::ShowRows(bool synthesis) {
  scrollView->draggable = false;
  // Each row's content waits hidden, to be shown in its turn.
  const List<Handle<UIList_CardSummonResultBar>> rows =
      cardList->GetAllItems<UIList_CardSummonResultBar>().Take(infoList.Count());
  float delay = 0.33f;
  for (int i = 0; i < rows.Count(); ++i) {
    if (synthesis) rows[i]->SetRewardValue(infoList[i]->Count);
    rows[i]->Show();
    if (i > 10) scrollView->SetScrollFraction({0, 1});  // the newest rows stay in view
    co_await Seconds(delay);
    if (delay > 0.05f) delay *= 0.95f;
  }
  scrollView->draggable = rows.Count() > 10;
  if (synthesis) ShowIfBound(synthesisCloseBtn, true);
}

void CardGachaGetListView::ShowSynthesisResult(List<Ref<CardGachaResultInfo>> results) {
  StopRoutine("ShowTime");
  title->SetText(GetLocalStr("DESC_GET_HEROPIECE"));
  if (summonTitle) summonTitle->SetText(GetLocalStr("RuneCompose"));
  ShowIfBound(closeGroup, false);
  for (const auto& node : {titleRoot, topUIRoot, bottomLine}) ShowIfBound(node, true);
  scrollView->SetActive(true);
  infoList = std::move(results);
  cardList->Apply(infoList);
  StartRoutine(ShowRows(true));
}

void CardGachaGetListView::ReqClose() {
  if (canClose) ScenePopupController::ReqClose();
}

void CardGachaGetListView::OnGachaAgain() {
  if (price.Empty()) return;
  ShortagePrompt prompt{.listener = Handle<CardGachaGetListView>(this).Lock()};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  if (!user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  Send(EPopupMsg::GachaAgain, {gachaType});
  Close();
}

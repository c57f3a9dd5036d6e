/*
 * Fills the rows of drawn equipment and runes and runs the reveal of such a draw from box to
 * redraw offer. Init starts the timed routine before the result is known; the routine then waits
 * until SetRewards has stored at least one entry, so Init must come first and SetRewards may come
 * later. Both kinds of draw share this path, and the runes flag picks the list, the places, the
 * counts and the messages. The active state of closeGroup marks the end: until it is shown,
 * ReqClose does nothing. The redraw handlers send the request on and close this view, so a further
 * draw is not played here.
 */
#include "base/numbers.h"
#include "core/math_util.h"
#include "core/services/textures.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr int kMusicFadeFrames = 33;

// Goes through text, so the entry may hold the ID as a number or as a string.
int IdOf(const Dict& entry, const char* key) { return Text::ParseInt(entry.GetOr(key).ToString()); }

// The tier is used directly as the index into the effects: with three bound, tiers 0 to 2 have
// one. A negative tier, one past the end or an unbound slot adds nothing, so the row still shows
// without an effect.
void AddTierEffect(const List<Handle<Node>>& effects, int tier, const Handle<Node>& under) {
  if (tier < 0 || tier >= effects.Count() || !effects[tier]) return;
  const Handle<Node> effect = Instantiate(effects[tier], under);
  effect->ResetLocalPose();
  effect->SetActive(true);
}

}  // namespace

// ---- Rows

void UIListItemGachaEquip::Apply(const Dict& entry) {
  UIListItem::Apply(entry);
  const int id = IdOf(entry, "Equipment");
  const Ref<MasterEquipment> equipment = FindByID(Tables().MasterEquipment, id);
  if (!equipment) return;
  ClientUtil::SetTexture(tex, "MasteryAtlas", equipment->Img);
  equipName->SetText(equipment->GetNameWithTierColor());
  // Each row floats at a pace of its own, so that a draw's icons do not bob in step.
  if (tweenFloating) tweenFloating->duration *= static_cast<float>(0.9 + 0.2 * Util::RandomUnit());
  ItemBox::SetRewardTooltip(tooltip, "Equipment", id, -1);
  AddTierEffect(tierEff, equipment->Tier, tex->GetNode());
}

// An ID without a master record leaves the box and the effect as they were, after the base class
// has taken the entry. The effect goes under the box's first picture if it has one, else under the
// box itself.
void UIListItemGachaRune::Apply(const Dict& entry) {
  UIListItem::Apply(entry);
  const int id = IdOf(entry, "Rune");
  const Ref<MasterRune> rune = FindByID(Tables().MasterRune, id);
  if (!rune) return;
  itemBox->SetBox("Rune", id, -1);
  AddTierEffect(tierEff, rune->Tier, itemBox->tex1 ? itemBox->tex1->GetNode() : itemBox->GetNode());
}

// ---- The reveal

void ItemGachaGetView::OnCreate() {
  for (const auto& place : {posOne, posTwo, posTen}) ShowIfBound(place, false);
  ShowIfBound(freeGachaAgainGroup, false);
}

// Sets up everything that does not depend on the result. The player and the gacha kept here are
// read by SetRewards, by the price and by the inventory check.
void ItemGachaGetView::Init(const Ref<UserInfo>& player, const Ref<GachaShopPrice>& gacha, GachaType type) {
  user = player;
  info = gacha;
  gachaType = type;
  ShowIfBound(boxRoot, true);
  ShowIfBound(closeGroup, false);
  // A gacha with "Time" as the currency of either its single or its ten draw gets no paid offer to
  // draw again; its free draws are offered by SetRewards.
  ShowIfBound(gachaAgainGroup, info->CurrencyType1 != "Time" && info->CurrencyType10 != "Time");
  bool guarded = false;
  if (const auto equip = info.As<EquipGacha>()) guarded = equip->LegendGuarantee;
  if (const auto rune = info.As<RuneGacha>()) guarded = rune->LegendGuarantee;
  ShowIfBound(legendGuaranteeGroup, guarded);
  if (guaranteeTooltip) {
    guaranteeTooltip->desc =
        runes ? FormatLocal("LEGEND_RUNE_GUARANTEE_DESC", MasterTable::Const()->RuneLegendGuaranteeStandard)
              : GachaDetailMenu::GetEquipGuaranteeTooltip();
  }
  StartRoutine(ShowTime(), "ShowTime");
  SendToFather(EPopupMsg::HideBackBtn);
  SendToFather(EPopupMsg::EmersiveOn);
}

// Hands the result to the waiting routine. Entries that are not maps are dropped, and the list is
// stored last, once the free draw's label and icon are filled. An empty list does not end the
// wait.
void ItemGachaGetView::SetRewards(const List<Value>& entries) {
  const int left = info->GetRemainFreeGachaCount(user);
  ShowIfBound(freeGachaAgainGroup, info->CurrencyType1 == "Time" && left > 0);
  freeGachaCount->SetText(ToText(left));
  if (freeGachaIcon) freeGachaIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", ""));
  List<Dict> dicts;
  for (const Value& entry : entries) {
    if (entry.IsMap()) dicts.Add(entry.AsMap());
  }
  rewards = dicts;
}

bool ItemGachaGetView::IsFinished() const { return closeGroup->IsActive(); }

Routine ItemGachaGetView::ShowTime() {
  SoundManager::Instance()->BGMFadeOut(kMusicFadeFrames);
  ShowIfBound(closeGroup, false);
  co_await Seconds(0.5f);
  while (!rewards || rewards->Empty()) co_await NextFrame();
  // The effect hangs on the box's parent, not on the box, so that it plays on when the box is
  // hidden below.
  if (effTemplate) {
    const Handle<Node> effect = Instantiate(effTemplate, boxRoot->Parent());
    effect->SetWorldPosition(boxRoot->WorldPosition());
    effect->SetActive(true);
  }
  co_await Seconds(1.2f);

  ShowIfBound(boxRoot, false);
  // Entries of other kinds, such as event tokens, get no row and do not count towards the choice
  // of places; the full list is gone through again for the tokens.
  const List<Dict> items = rewards->Where([this](const Dict& entry) { return entry.Contains(ItemKey()); });
  const Handle<UIList>& itemList = ItemList();
  itemList->Apply(items);
  const int n = items.Count();
  // Runes take the ten places for any count above two; equipment only for ten, and the single place otherwise.
  const Handle<Node> places = n == 2 ? posTwo : runes ? (n == 1 ? posOne : posTen) : (n == 10 ? posTen : posOne);
  const List<Handle<UIListItemBase>> rows = itemList->GetAllItems<UIListItemBase>();
  const Vec3 box = boxRoot->WorldPosition();
  for (int i = 0; i < rows.Count() && i < n; ++i) {
    // If the chosen group has no child for this index, the row stands at the group's own position.
    const Handle<Node> place = places->Children().GetOr(i);
    rows[i]->GetNode()->SetWorldPosition(place ? place->WorldPosition() : places->WorldPosition());
    // Each item flies from the box to its place: a rune's box itself, a piece of equipment's icon root.
    const Handle<Node> icon =
        runes ? rows[i].As<UIListItemGachaRune>()->itemBox->GetNode() : rows[i].As<UIListItemGachaEquip>()->iconRoot;
    icon->SetWorldPosition(box);
    // The row already stands at its place, so the icon's target is the zero offset within it. The
    // small random delay keeps the items from leaving the box all at once.
    Tween::Move(icon, Vec3{}, 0.22f).Eased(Ease::OutSine).Delay(static_cast<float>(Util::RandomUnit() * 0.08));
  }
  // A single rune stands larger, its count too.
  if (runes && n == 1) {
    const Handle<ItemBox> single = rows[0].As<UIListItemGachaRune>()->itemBox;
    if (single->tex2) single->tex2->GetNode()->SetLocalScale(single->tex2->GetNode()->LocalScale() * 1.2f);
    // Rounded to a whole size: 22 gives 26.4 and so 26. The minimum is raised to the same value.
    single->gemNum->fontSize = static_cast<float>(ToInt32(RoundHalfAway(single->gemNum->fontSize * 1.2)));
    single->gemNum->minFontSize = single->gemNum->fontSize;
  }
  co_await Seconds(afterDelay);
  // Awaited one by one, so that two token popups are not open together and the closing buttons
  // wait for the last.
  for (const Dict& entry : *rewards) {
    if (entry.Contains("DungeonEventToken")) co_await ClientUtil::ShowRewardPopup(this, List<Value>{Value(entry)});
  }

  customClose = false;
  SendToFather(EPopupMsg::UpdateBackBtn);
  SendToFather(EPopupMsg::EmersiveOff);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  price = user->GetGachaPrice(info, gachaType);
  if (!price.Empty()) {
    gachaPrice->SetText(Format("{0}", price[0]->RewardValue));
    // White means that the price is a single entry in the draw's own currency; another currency or
    // several entries turn it green.
    gachaPrice->color =
        price.Count() == 1 && price[0]->RewardType == info->GetGachaCurrencyType(gachaType) ? kWhite : kGreen;
    gachaPriceIcon->SetSprite(price[0]->RewardType);
  }
  // The group's active state carries Init's decision, so the gauge is filled just for gachas with
  // a guarantee.
  if (legendGuaranteeGroup->IsActive()) {
    const int count = runes ? user->RuneLegendGuaranteeCount : user->EquipLegendGuaranteeCount;
    const int goal =
        runes ? MasterTable::Const()->RuneLegendGuaranteeStandard : MasterTable::Const()->EquipLegendGuaranteeStandard;
    legendGuaranteeLabel->SetText(Format("{0} / {1}", count, goal));
    // A count of 30 towards a goal of 120 fills a quarter. A goal of zero gives an empty gauge
    // instead of a division by zero.
    legendGuaranteeGauge->SetValue(goal > 0 ? static_cast<float>(count) / goal : 0, false);
  }
  ShowIfBound(closeGroup, true);
  SendToFather(EPopupMsg::ShowLeftSideButton, {true});
}

// Reaching the limit exactly is allowed: with a limit of 300, a ten draw passes at 290 held and is
// refused with a toast at 291. Runes are measured against the same limit as equipment, each by its
// own count.
bool ItemGachaGetView::IsInvenMax() {
  const int added = gachaType == GachaType::Single ? 1 : 10;
  const int held = runes ? user->allRunes.Count() : user->allEquipItems.Count();
  if (held + added <= MasterTable::Const()->EquipmentMaxCount) return false;
  SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr(runes ? "MAX_RUNE_COUNT" : "MAX_EQUIP_COUNT")});
  return true;
}

// The price is empty until the reveal has worked it out, so an earlier press does nothing. When
// OnUsing answers false, the view stays open and no draw is requested.
void ItemGachaGetView::OnGachaAgain() {
  if (IsInvenMax() || price.Empty()) return;
  ShortagePrompt prompt{.listener = Handle<ItemGachaGetView>(this).Lock(), .fromGacha = true};
  prompt.sortingOrder = prompt.depth = prompt.layer = kUnchanged;
  if (!user->OnUsing(price[0]->RewardType, price[0]->RewardValue, prompt)) return;
  Send(runes ? EPopupMsg::RuneGachaAgain : EPopupMsg::EquipGachaAgain, {gachaType});
  Close();
}

void ItemGachaGetView::OnGachaFree() {
  if (IsInvenMax()) return;
  Send(EPopupMsg::FreeGachaAgain, {gachaType});
  Close();
}

void ItemGachaGetView::ReqClose() {
  if (closeGroup->IsActive()) ScenePopupController::ReqClose();
}

// Brings back the music that the reveal faded out.
void ItemGachaGetView::Close() {
  ScenePopupController::Close();
  SoundManager::Instance()->BGMFadeIn(kMusicFadeFrames);
  // Once the view's own pictures have gone with its scene.
  Scenes::AfterUnload(ClientUtil::ReleaseUnusedPictures);
}

// The shop hides this view while it is open; the message still reaches the base class in either
// case.
void ItemGachaGetView::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (sender && sender->GetName() == "ShopMenu") {
    if (msg == EPopupMsg::Opened) GetNode()->SetActive(false);
    if (msg == EPopupMsg::Closed) GetNode()->SetActive(true);
  }
  ScenePopupController::OnMessage(sender, msg, param);
}

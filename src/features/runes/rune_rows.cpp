/*
 * Runs the rune rows of the inventories, the sale list and the composition's odds, and works out
 * which runes would set the collection back if spent. A draggable row is filled by Apply and then
 * marked by UpdateUserInfo and UpdateUsingMark; IsDraggable reads those marks back, so the marks
 * are the row's state as well as its look. A drag passes through OnPress, TakesDrag, OnDragStart
 * and OnDrag, and ends in the release half of OnPress, which drops the stone and sends it home.
 * The flags taken_ and dragging_ tell a drag of the row from one that scrolls the list.
 */
#include "features/runes/rune_rows.h"
#include "core/bit_set.h"
#include "core/text_util.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/runes/rune_chance.h"
#include "features/runes/rune_compose.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_sell.h"
#include "platform/render/camera.h"
#include "platform/scene/clock.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kTapSeconds = 0.2f;
constexpr float kTooltipDelay = 0.15f;
constexpr float kLift = 25;  // how far a held stone rises
constexpr float kDisabledAlpha = 0.33f;
constexpr int kRunesToCollect = 3;
constexpr int kLastCollectableType = 4;

// Replaces the whole colour, alpha included, so a picture tinted here is opaque again.
void Tint(const Handle<Picture>& picture, float grey) { picture->color = Color{grey, grey, grey, 1}; }

// A smaller slack accepts a flatter drag. With 0.66 a move of (3, 2.1) passes, as 1.98 < 2.1, and
// (3, 1.9) does not; with 0.25 even (4, 1.1) passes.
bool MostlyUpward(Vec2 direction, float slack) {
  return direction.y > 0 && std::abs(direction.x) * slack < std::abs(direction.y);
}

}  // namespace

Value RuneIdsValue(const List<std::string>& ids) {
  return Value(ids.Select([](const std::string& id) { return Value(id); }));
}

std::string RuneNames(const List<Ref<MasterRune>>& masters) {
  return Text::Join(masters.Select([](const Ref<MasterRune>& m) { return m->GetName(); }), ", ");
}

List<int> CollectedRuneIds(const UserInfo& user) { return Util::ConvertBitArray(user.RuneCollection); }

// Example: of three owned copies of an uncollected rune, spending one leaves two, so its master is
// listed; of five, spending two leaves three, and it is not. Empty entries of `spent` are skipped.
List<Ref<MasterRune>> NotCollectedRunes(const UserInfo& user, const List<Ref<RuneInfo>>& spent) {
  const List<int> collected = CollectedRuneIds(user);
  List<Ref<MasterRune>> names;
  for (const Ref<RuneInfo>& rune : spent) {
    const Ref<MasterRune> master = rune ? rune->GetMasterRune() : nullptr;
    if (!master || collected.Contains(master->ID) || master->Type > kLastCollectableType) continue;
    // Copies of one rune share a MasterID, so the spent ones are told from the kept ones by
    // objectId.
    const int kept = user.allRunes.Count([&](const Ref<RuneInfo>& owned) {
      return owned->MasterID == master->ID &&
             !spent.Any([&](const auto& s) { return s && s->objectId == owned->objectId; });
    });
    // Several spent copies of one master still give one entry, so the question names it once.
    if (kept < kRunesToCollect && !names.Contains(master)) names.Add(master);
  }
  return names;
}

// The draggable row.

void UIListItemDragRune::Apply(const Ref<RuneInfo>& item) {
  UIListItem::Apply(item);
  runeInfo->SetActive(item != nullptr);
  dragTarget->SetActive(item != nullptr);
  // The pictures wait for Activate; clearing the flag makes a reused row load those of its new
  // rune instead of keeping the old ones.
  setted_ = false;
  if (!item) {
    usingMark->SetActive(false);
    unusingMark->SetActive(false);
    preUsingMark->SetActive(false);
    return;
  }
  const Ref<MasterRune> master = item->GetMasterRune();
  if (runeName) runeName->SetText(RuneNameWithCount(*item));
  if (newBlinker) newBlinker->SetActive(false);
  lockIcon->SetActive(false);
  if (checkedObj) checkedObj->SetActive(false);
  // With a rune, the in-use marks and the level mark still hold what the row showed before. This
  // answer is therefore provisional until UpdateUsingMark and UpdateUserInfo have run for the new
  // rune.
  UpdateDraggable();
}

void UIListItemDragRune::OnLocalize() {
  if (data && runeName) runeName->SetText(RuneNameWithCount(*data));
}

// Loads the pictures once after each Apply, when the row is first activated; later activations
// find setted_ true and load nothing.
bool UIListItemDragRune::Activate() {
  if (data && !setted_) SetTextures();
  return UIListItem::Activate();
}

void UIListItemDragRune::SetTextures() {
  const Ref<MasterRune> master = data->GetMasterRune();
  ClientUtil::SetTexture(stone, "MasteryAtlas", master->StoneImg());
  ClientUtil::SetTexture(rune, "MasteryAtlas", master->Img);
  setted_ = true;
}

// `press` is skipped while the row is highlighted, but `release` runs on each release of a row
// that holds a rune, so the two need not come in pairs.
void UIListItemDragRune::SetCallback(std::function<void()> press, std::function<void()> release) {
  onPress = std::move(press);
  onRelease = std::move(release);
}

bool UIListItemDragRune::IsExpRune() const { return data && data->GetMasterRune()->IsExpRune(); }
bool UIListItemDragRune::IsArtificialRune() const { return data && data->GetMasterRune()->IsArtificialRune(); }
bool UIListItemDragRune::IsSellableRune() const { return data && data->GetMasterRune()->SellPrice > 0; }

bool UIListItemDragRune::IsDraggable() const {
  if (!data || dragLock || highlight || disabled_) return false;
  if (IsExpRune() && (manageType == RuneManageType::Compose || manageType == RuneManageType::Mount)) return false;
  if (IsArtificialRune() && manageType == RuneManageType::Compose) return false;
  if (!IsSellableRune() && manageType == RuneManageType::Sell) return false;
  // UpdateUserInfo sets `collected`, so a collection rune stays put until that call has found its
  // master in the player's collection.
  if (data->IsCollectionRune() && !collected) return false;
  // The flag picks which marks count. When true, only the level mark holds the rune back, and a
  // locked or used rune can still be dragged; when false, the lock and the in-use mark hold it and
  // the level is not looked at.
  if (drag_Lock_or_Using) return !notEnoughLv->IsActive();
  if (lockIcon->IsActive()) return false;
  return !usingMark->IsActive();
}

void UIListItemDragRune::UpdateDraggable() {
  const bool draggable = data && IsDraggable();
  if (cantDrag) cantDrag->SetActive(data && !draggable);
  // The tween is switched only on a change, so repeated updates do not disturb a running hint.
  // When it stops, its node goes back to zero, or the row would stay shifted wherever the hint had
  // left it.
  if (draggableTween && draggableTween->IsEnabled() != draggable) {
    draggableTween->SetEnabled(draggable);
    if (!draggable) draggableTween->GetNode()->SetLocalPosition({});
  }
}

// Compares the rune's place in both lists, not only its presence. With saved [A, B] and edited [A,
// C], A is in use, B is being taken out and C is about to be used. With edited [B, A] both count
// as about to be used, since their places changed.
void UIListItemDragRune::UpdateUsingMark(const List<std::string>& edited, const List<std::string>& saved) {
  if (!data) return;
  const int e = edited.IndexOf(data->objectId);
  const int s = saved.IndexOf(data->objectId);
  usingMark->SetActive(s != -1 && e == s);
  unusingMark->SetActive(e == -1 && s != -1);
  preUsingMark->SetActive(!(s != -1 && e == s) && !(e == -1 && s != -1) && e != -1);
  UpdateDraggable();
}

// Touches only the in-use mark; the two marks of an edited deck keep their state. An empty row has
// the mark switched off.
void UIListItemDragRune::UpdateUsingMark(const List<Ref<BattleSetting>>& decks) {
  usingMark->SetActive(data && decks.Any([&](const auto& deck) { return deck->RuneSetting.Contains(data->objectId); }));
  UpdateDraggable();
}

void UIListItemDragRune::UpdateUserInfo(const Ref<UserInfo>& player, const List<int>& collectedIds) {
  user = player;
  if (newBlinker) {
    newBlinker->SetActive(data && user->CheckOpen("Rune") && user->NotiData && user->NotiData->IsNewRune(data));
  }
  notEnoughLv->SetActive(false);
  if (data && data->IsCollectionRune()) {
    collected = collectedIds.Contains(data->MasterID);
    const int n = user->allRunes.Count([&](const Ref<RuneInfo>& rune) { return rune->MasterID == data->MasterID; });
    // For an uncollected rune the greys follow the copies owned. None: stone and rune are black.
    // One: the rune is at half, the stone still black. Two: both at half. Three or more: both
    // full, and `collectable` comes on.
    const float stoneGrey = collected || n > 2 ? 1 : n == 2 ? 0.5f : 0;
    const float runeGrey = collected || n > 2 ? 1 : n >= 1 ? 0.5f : 0;
    Tint(stone, stoneGrey);
    Tint(rune, runeGrey);
    if (runeName) runeName->color = collected || n > 2 ? ViewColor::kWhite : ViewColor::kGrey;
    if (collectable) collectable->SetActive(n > 2 && !collected);
    if (collectedMark) collectedMark->SetActive(collected);
    if (collectedRuneObj) collectedRuneObj->SetActive(false);
  } else {
    Tint(stone, 1);
    Tint(rune, 1);
    if (runeName) runeName->color = ViewColor::kWhite;
    if (collectable) collectable->SetActive(false);
    if (collectedMark) collectedMark->SetActive(false);
    if (collectedRuneObj) collectedRuneObj->SetActive(data && collectedIds.Contains(data->MasterID));
    // A rune with a limited number of uses and none left goes grey. This has to follow the white
    // tint above, which would undo it.
    if (data && data->GetMasterRune()->UseCount > 0 && data->Count < 1) {
      Tint(stone, 0.5f);
      Tint(rune, 0.5f);
    }
  }
  // Comes after `collected` and the level mark are set, because IsDraggable reads both.
  UpdateDraggable();
  if (bookmark) {
    bookmark->SetActive(data && !collectedIds.Contains(data->MasterID) &&
                        user->RuneCombinationBookMark.Any([&](int id) {
                          // The bookmarked number is used as a position in the table, and HasIndex
                          // keeps one outside the table from being read.
                          const auto& all = MasterTable::Instance().MasterRuneCombination;
                          return all.HasIndex(id) && all[id]->Combination.Contains(data->MasterID);
                        }));
  }
}

// Tints the same two pictures as UpdateUserInfo, so whichever of the two runs last decides the
// grey.
void UIListItemDragRune::UpdateCount() {
  if (!data) return;
  if (runeName) runeName->SetText(Format("{0}({1})", data->GetMasterRune()->GetName(), data->Count));
  const float grey = data->Count < 1 ? 0.5f : 1;
  Tint(stone, grey);
  Tint(rune, grey);
}

void UIListItemDragRune::UpdateChecked(bool checked) {
  if (checkedObj) checkedObj->SetActive(checked);
}

// Stops taps and drags as well as fading the row. Apply does not lift it: the row stays disabled,
// even with another rune, until EnableItem.
void UIListItemDragRune::DisableItem() {
  disabled_ = true;
  runeInfo->Get<Widget>()->SetAlpha(kDisabledAlpha);
  UpdateDraggable();
}

void UIListItemDragRune::EnableItem() {
  disabled_ = false;
  runeInfo->Get<Widget>()->SetAlpha(1);
  UpdateDraggable();
}

// A tier of -1 lets every tier through. With tier 3, a free rune of tier 3 is left alone, while
// one of tier 2, an experience rune, or a locked or used one is disabled. It only disables, so
// rows faded by an earlier choice need EnableItem first.
void UIListItemDragRune::DisableUnTouchableItem(int tier) {
  if (!data) return;
  const bool free = !lockIcon->IsActive() && !usingMark->IsActive();
  const bool fits = tier == -1 || (tier == data->GetMasterRune()->Tier && !IsExpRune());
  if (!(free && fits)) DisableItem();
}

void UIListItemDragRune::SetHighlight(bool on) {
  highlight = on;
  // The press is counted from the end of the highlight, so the time spent highlighted does not
  // make the next release too long for a tap.
  if (!on) pressedTime = FrameClock::RealNow();
}

// Zero while highlighted, so OnClick's time limit never refuses a highlighted row, however long it
// is held.
double UIListItemDragRune::GetPressTime() const { return highlight ? 0 : FrameClock::RealNow() - pressedTime; }

void UIListItemDragRune::OnPress(bool down) {
  if (!data) return;
  draggingMark->SetActive(down && IsDraggable());
  if (newBlinker && newBlinker->IsActive()) {
    newBlinker->SetActive(false);
    if (listener) listener->Send(EPopupMsg::NewRuneTouched, {data->objectId});
  }
  // A rise still running would go on lifting the stone after ReturnHome has put it back at zero.
  Tween::CancelAll(stone->GetNode());
  if (down) {
    if (!highlight) {
      if (onPress) onPress();
      pressedTime = FrameClock::RealNow();
      // A rune that can be dragged waits a moment: a quick drag needs no details.
      CancelCalls("showTooltip");
      if (IsDraggable()) {
        // The name lets OnDragStart and ReturnHome call off details that have not opened yet.
        After(kTooltipDelay, [this] { ShowTooltip(); }).Named("showTooltip");
      } else {
        ShowTooltip();
      }
    }
    SoundManager::Instance()->PlaySfx(soundPress);
  } else {
    // The release drops the rune on the target under its stone before the stone goes home.
    if (onRelease) onRelease();
    // The target is found before hoverObj_ is cleared, and `dragging_` is cleared before the drop,
    // so the target meets a row that is no longer dragging. A press without a drag drops nothing.
    // ReturnHome has to come last: RuneSellArea::OnRuneDrop reads where the stone was let go.
    const Handle<IRuneDrop> target = hoverObj_ ? hoverObj_->GetInParents<IRuneDrop>() : nullptr;
    hoverObj_ = nullptr;
    taken_ = false;
    if (std::exchange(dragging_, false) && target) target->OnRuneDrop(*this);
    ReturnHome();
  }
}

// The details stand on the top of the stone, halfway towards the middle of the screen, where the stone will be once
// it has risen; the stone rises if it can go.
void UIListItemDragRune::ShowTooltip() {
  if (tooltip && data && user) {
    const Handle<Node> at = stone->GetNode();
    const float middle = listener ? listener->GetNode()->WorldPosition().x : at->WorldPosition().x;
    // Measured from the stone before it rises: a stone 80 high gives 40 + 25 = 65 above its middle
    // if it can go, and 40 if it can't. Without a listener `middle` is the stone's own x, and the
    // details stand straight above it.
    Vec3 place = at->ToWorld(Vec3{0, stone->Height() / 2 + (IsDraggable() ? kLift : 0), 0});
    place.x = (at->WorldPosition().x + middle) / 2;
    tooltip->GetNode()->SetWorldPosition(place);
    tooltip->Open(this, user, nullptr);
  }
  if (IsDraggable()) Tween::Move(stone->GetNode(), Vec3{0, kLift, 0}, 0.1f).Eased(Ease::OutQuad);
}

// The rows share the screen's one panel; the check on `target` keeps a row from closing details
// that another row has opened.
void UIListItemDragRune::HideTooltip() {
  if (tooltip && tooltip->target == this && tooltip->IsShown()) tooltip->Close();
}

void UIListItemDragRune::OnClick() {
  // A press held longer than 0.2 seconds was for the details, not a tap, and opens nothing.
  if (!data || disabled_ || GetPressTime() > kTapSeconds) return;
  if (const auto owner = GetInParents<IRuneRowOwner>()) owner->OnInvenItemClicked(this);
}

// The stone leaves the list upward; any other drag is the list's. A rune that may not go says why, when the finger
// went its way: upward out of a list, or anywhere outside one.
bool UIListItemDragRune::TakesDrag(Vec2 direction) {
  taken_ = false;
  if (!data || disabled_) return false;
  // The answer is kept in taken_, because OnDragStart and OnDrag also run for a drag that the list
  // takes.
  if (IsDraggable()) return taken_ = MostlyUpward(direction, 0.66f);
  const bool inList = GetInParents<ScrollView>() != nullptr;
  const Handle<ScenePopupController> screen = GetInParents<ScenePopupController>();
  // The looser 0.25 lets a fairly flat pull still count as an attempt to take the rune out. A row
  // under dragLock stays silent.
  if ((!inList || MostlyUpward(direction, 0.25f)) && !dragLock && screen) {
    const std::string reason = WhyNotDraggable();
    if (!reason.empty()) screen->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {GetLocalStr(reason), 150});
  }
  return false;
}

// The first of the row's own reasons, as the player sees them on it: its lock before what kind of rune it is.
std::string UIListItemDragRune::WhyNotDraggable() const {
  // Reads `data` unchecked: TakesDrag, which calls this, has already returned for an empty row.
  if (data->IsCollectionRune() && !collected) return "ERR_NOT_COLLECTED_RUNE";
  if (manageType == RuneManageType::Sell && !IsSellableRune()) return "ERR_INVALID_RUNE_SELL";
  if (lockIcon->IsActive()) return "ERR_LOCKED_RUNE";
  if (IsExpRune()) return "ERR_EXP_RUNE";
  if (IsArtificialRune()) return "ERR_ARTIFICIAL_RUNE";
  if (usingMark->IsActive()) return "ERR_USING_RUNE";
  if (notEnoughLv->IsActive()) return "NOT_ENOUGH_USER_LEVEL";
  // No reason of the row's own applies, as when only a highlight holds it; TakesDrag then shows no
  // toast.
  return "";
}

// A drag the list takes ends the row's press as far as the row goes: the stone stays down and no details come. A drag
// the row takes carries the image above the list; the stone, risen as it was pressed or rising still, goes with it.
// The image moves above the list as the drag starts, not as the row is pressed: a drag the list takes scrolls the
// image with the row.
void UIListItemDragRune::OnDragStart() {
  if (!taken_) {
    CancelCalls("showTooltip");
    Tween::CancelAll(stone->GetNode());
    stone->GetNode()->SetLocalPosition({});
    HideTooltip();
    return;
  }
  dragging_ = true;
  if (dragPanel) dragTarget->SetParent(dragPanel);
  // Read after the change of parent, since the local position is measured from the new one.
  fingerPos_ = dragTarget->LocalPosition();
  HideTooltip();
}

void UIListItemDragRune::OnDrag(Vec2 delta) {
  if (!dragging_) return HideTooltip();
  // The finger's path is summed apart from the node, because a magnet moves the node. Adding the
  // moves to the node's own position would lose the finger as soon as a target drew the stone in.
  fingerPos_ += Vec3{delta.x, delta.y, 0};
  // Going back to the finger before the hit test frees the stone from a magnet; tested where the
  // magnet holds it, the stone would keep finding that same target and could not be pulled away.
  dragTarget->SetLocalPosition(fingerPos_);
  // The target is the one under the stone where it follows the finger, held above it, not the one under the finger.
  Vec2 point = Input::Position();
  if (const Handle<Camera> camera = Input::PressCamera()) {
    const Vec3 stoneOnScreen = camera->WorldToScreen(stone->GetNode()->WorldPosition());
    point = {stoneOnScreen.x, stoneOnScreen.y};
  }
  const Handle<Node> hit = Input::HitTest(point);
  const Handle<IRuneDrop> target = hit ? hit->GetInParents<IRuneDrop>() : nullptr;
  IRuneDrop* drop = target ? target.operator->() : nullptr;
  // The cast reaches the node of the component behind the interface. A target that is no Component
  // gives no node, so it can't act as a magnet.
  const auto* component = dynamic_cast<Component*>(drop);
  const Handle<Node> node = component ? component->GetNode() : nullptr;
  Hover(drop, node);
  // A target that draws the stone in holds it on its middle while the finger is over it.
  if (drop && node && drop->IsMagnet()) {
    // The stone stands above the node that carries it. If it has risen by 25, the carrier goes 25
    // below the target's middle, and the stone itself lands on it.
    const Vec3 offset = stone->GetNode()->WorldPosition() - dragTarget->WorldPosition();
    dragTarget->SetWorldPosition(node->WorldPosition() - offset);
  }
  // Details that came up while the stone was carried go at the next move.
  HideTooltip();
}

// Speaks to the targets only on a change: going from A to B, A hears the leave before B hears the
// hover. Moving about over one target sends nothing.
void UIListItemDragRune::Hover(IRuneDrop* target, const Handle<Node>& node) {
  const Handle<IRuneDrop> previous = hoverObj_ ? hoverObj_->GetInParents<IRuneDrop>() : nullptr;
  IRuneDrop* before = previous ? previous.operator->() : nullptr;
  if (before != target) {
    if (before) before->OnRuneLeave(*this);
    hoverObj_ = node;
    if (target) target->OnRuneHover(*this);
  }
}

void UIListItemDragRune::ReturnHome() {
  dragTarget->SetParent(runePos, Keep::LocalPose);
  // Both nodes are reset, since the drag moved the carrier and the press raised the stone within
  // it.
  for (const Handle<Node>& node : {dragTarget, stone->GetNode()}) {
    node->SetLocalPosition({});
    node->SetLocalRotation({});
    node->SetLocalScale({1, 1, 1});
  }
  // Without this, details still waiting for their delay would open after the finger has gone.
  CancelCalls("showTooltip");
  HideTooltip();
  draggingMark->SetActive(false);
  UpdateDraggable();
  dragTarget->SetActive(false);
  dragTarget->SetActive(data != nullptr);
}

void UIListItemDragRune::OnDestroy() {
  onPress = nullptr;
  onRelease = nullptr;
  // A carrier still hanging under dragPanel is no longer a child of the row and would outlive it,
  // so it is destroyed by hand.
  if (dragTarget && runePos && dragTarget->Parent() != runePos) Destroy(dragTarget);
}

// The plain row.

void UIListItemRune::Apply(const Ref<RuneInfo>& item) {
  UIListItem::Apply(item);
  runeInfo->SetActive(item != nullptr);
  // An empty row is only hidden; its pictures and labels keep the last rune's values.
  if (!item) return;
  const Ref<MasterRune> master = item->GetMasterRune();
  ClientUtil::SetTexture(stone, "MasteryAtlas", master->StoneImg());
  ClientUtil::SetTexture(rune, "MasteryAtlas", master->Img);
  if (runeName) runeName->SetText(master->GetName());
  if (sellPrice) sellPrice->SetText(Format("{0}", master->SellPrice));
  if (reqLevel) reqLevel->SetText(FormatLocal("RUNE_ABILITY_LV", master->ReqLv));
}

// Within a sale a tap takes the rune back out of it; in a row with no sale area above it a tap
// does nothing.
void UIListItemRune::OnTap() {
  if (const auto area = GetInParents<RuneSellArea>(); area && data) area->RemoveItemByID(data->objectId);
}

// A candidate of the composition.

void UIListItemRuneChanceItem::OnPressed() {
  // The same row serves the composition area and the odds popup, so both are looked for and the
  // one that holds the row opens its details.
  if (const auto area = GetInParents<RuneComposeArea>()) area->ShowRuneTooltip(this);
  if (const auto odds = GetInParents<RuneChancePopup>()) odds->ShowRuneTooltip(this);
}

void UIListItemRuneChanceItem::OnReleased() {
  if (const auto area = GetInParents<RuneComposeArea>()) area->CloseRuneTooltip();
  if (const auto odds = GetInParents<RuneChancePopup>()) odds->CloseRuneTooltip();
}

void PlaceRuneTooltip(const Handle<RuneInfoViewer>& panel, const Handle<UIListItemRuneChanceItem>& row,
                      std::optional<float> limitY) {
  const Handle<Node> at = row->GetNode();
  const float half = row->rune->Height() / 2;
  const float middle = panel->GetNode()->Parent()->WorldPosition().x;
  Vec3 place = at->ToWorld(Vec3{0, half, 0});
  place.x = (at->WorldPosition().x + middle) / 2;
  // The way under the rune drops by the board's height plus half the rune: with 200 and 50 the
  // panel goes 250 below the rune's middle, which leaves room for the board beneath the rune's
  // lower edge. Only y changes; x stays halfway.
  if (limitY && place.y > *limitY) {
    const float boardHeight = panel->board ? panel->board->Height() : 0;
    place.y = at->ToWorld(Vec3{0, -(boardHeight + half), 0}).y;
  }
  panel->GetNode()->SetWorldPosition(place);
}

void UIListItemRuneChanceItem::Apply(const int& masterId) {
  UIListItem::Apply(masterId);
  const Ref<MasterRune> master = FindByID(MasterTable::Instance().MasterRune, masterId);
  // An unknown id leaves the labels and pictures as they were.
  if (!master) return;
  runeName->SetText(master->GetName());
  ClientUtil::SetTexture(stone, "MasteryAtlas", master->StoneImg());
  ClientUtil::SetTexture(rune, "MasteryAtlas", master->Img);
  if (searched) searched->SetActive(false);
  const Ref<UserInfo> player = _userInfo;
  if (count) {
    const int owned = player ? player->allRunes.Count([&](const auto& r) { return r->MasterID == masterId; }) : 0;
    // No copies gives an empty label rather than a zero.
    count->SetText(owned > 0 ? Format("{0}", owned) : "");
  }
  if (collected) collected->SetActive(player && CollectedRuneIds(*player).Contains(masterId));
  // The qualified call takes the MasterData version of the name directly; an override in
  // MasterRune would not reach the search text.
  forSearchRuneName = Util::ToForSearchString(master->MasterData::GetName());
}

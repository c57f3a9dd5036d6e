/*
 * Lets the player lay three runes of one tier into slots, choose a compose level, see the price
 * and odds, and send the composition to the server. targetRuneInfos holds the choice, with null
 * for an empty slot, and the methods that change it go on to UpdateUI, which derives the state,
 * buttons, odds and candidates from it. Hovering a slot shows a preview without changing the
 * choice. A confirmed composition goes from Compose to SandCompose, then through the animation in
 * RuneCompose::Compose, which calls Finish shortly before it ends.
 */
#include <cmath>

#include "core/text_util.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/runes/rune_compose.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_rows.h"
#include "platform/render/particle_system.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kSlots = 3;

// Empty slots are skipped, so the result can be shorter than the slots and its indexes are not
// slot numbers.
List<Ref<MasterRune>> Masters(const List<Ref<RuneInfo>>& slots) {
  List<Ref<MasterRune>> masters;
  for (const Ref<RuneInfo>& rune : slots) {
    if (rune) masters.Add(rune->GetMasterRune());
  }
  return masters;
}

}  // namespace

// The figures, the same ones the server charges and draws by.

Ref<MasterRuneCompose> RuneComposeArea::GetComposeInfo(const List<Ref<RuneInfo>>& slots, int level) {
  // The first filled slot decides the tier. The result is null when no rune is laid in, and
  // callers have to allow for that.
  const List<Ref<MasterRune>> masters = Masters(slots);
  return masters.Empty() ? nullptr : RuneComposing::Row(masters[0]->Tier, level);
}

double RuneComposeArea::GetResultLevel(const List<Ref<RuneInfo>>& slots) {
  return RuneComposing::ResultLevel(Masters(slots));
}

int RuneComposeArea::GetPrice(const List<Ref<RuneInfo>>& slots, int level) {
  return RuneComposing::Price(Masters(slots), level);
}

std::string RuneComposeArea::GetChanceByTierString(const List<double>& chances) {
  double sum = 0;
  for (const double chance : chances) sum += chance;
  List<std::string> parts;
  for (int tier = 0; tier < chances.Count(); ++tier) {
    // Shares are taken of the sum, so the input need not add up to 1: {1, 3} gives 25% and 75%. A
    // sum of zero gives 0% for each tier instead of a division by zero.
    const double share = sum > 0 ? chances[tier] / sum : 0;
    std::string colour = GetTierColorHTML(tier);
    // A tier that cannot come out keeps its six colour digits but gets 80 as the last two, much
    // like the 0.5 alpha that ShowExpectation gives its label. Colours of another length stay as
    // they are.
    if (share <= 0 && colour.size() == 8) colour = colour.substr(0, 6) + "80";
    parts.Add(
        Format("[{0}]{1}[-] [{2}]{3:0.00%}[-]", colour, GetLocalStr(Format("SCNDT_Tier{0}", tier)), colour, share));
  }
  return Text::Join(parts, "  ");
}

// The composition area.

void RuneComposeArea::OnCreate() {
  targetRuneInfos = {nullptr, nullptr, nullptr};
  ShowIfBound(priceUp, false);
  ShowIfBound(composeLevelEff, false);
  runeCompose->GetNode()->SetActive(false);
  RuneDropArea::OnCreate();
}

// The slots are filled up with nulls to three, because drops address them by index and OnRuneDrop
// refuses an index that is not in the list.
void RuneComposeArea::Apply(const Ref<UserInfo>& player) {
  RuneDropArea::Apply(player);
  while (targetRuneInfos.Count() < kSlots) targetRuneInfos.Add(nullptr);
  UpdateUI();
}

List<Ref<RuneInfo>> RuneComposeArea::Filled() const {
  return targetRuneInfos.Where([](const Ref<RuneInfo>& rune) { return rune != nullptr; });
}

// There is no separate flag: the node is switched on at the start of RuneCompose::Compose and off
// at its end, and OnCreate starts with it off.
bool RuneComposeArea::IsBusy() const { return runeCompose->GetNode()->IsActive(); }

bool RuneComposeArea::TakeRune(const Ref<RuneInfo>& rune) {
  // Comes before the checks, so that the highlight goes out for a refused rune too.
  hover->SetActive(false);
  if (!rune || !runeManageMenu->CheckValidTarget(rune, RuneManageType::Compose)) return false;
  if (const List<Ref<RuneInfo>> filled = Filled();
      !filled.Empty() && filled[0]->GetMasterRune()->Tier != rune->GetMasterRune()->Tier) {
    return false;  // three of one tier: the other tiers' rows are blocked, and a rune of one refused changes nothing
  }
  // A rune already laid in is lifted out first, so it can never fill two slots. It then goes to
  // the first empty slot: with only slot 2 filled, taking that same rune again moves it to slot 0.
  for (Ref<RuneInfo>& slot : targetRuneInfos.Items()) {
    if (slot && slot->objectId == rune->objectId) slot = nullptr;
  }
  for (Ref<RuneInfo>& slot : targetRuneInfos.Items()) {
    if (!slot) {
      slot = rune;
      break;
    }
  }
  UpdateUI();
  runeManageMenu->runeInfoViewer->Close();
  return true;
}

bool RuneComposeArea::OnRuneDrop(const Ref<RuneInfo>& rune, int slot) {
  if (!rune || !targetRuneInfos.HasIndex(slot) || !runeManageMenu->CheckValidTarget(rune, RuneManageType::Compose)) {
    return false;
  }
  // The rune it replaces goes back; the others stay, and all three are of one tier.
  const Ref<RuneInfo> replaced = targetRuneInfos[slot];
  // The rune being replaced and the dropped rune itself do not count. If slot 0 alone holds a tier
  // 2 rune, a tier 4 rune passes this test on slot 0 but not on slot 1.
  const bool sameTier = Filled().All([&](const Ref<RuneInfo>& held) {
    return held == replaced || held->objectId == rune->objectId ||
           held->GetMasterRune()->Tier == rune->GetMasterRune()->Tier;
  });
  if (!sameTier) return false;
  // The old place is cleared before the new one is set; the other way round, the loop would wipe
  // the rune just laid in. With {A, B, C}, dropping A on slot 2 gives {null, B, A}.
  for (Ref<RuneInfo>& held : targetRuneInfos.Items()) {
    if (held && held->objectId == rune->objectId) held = nullptr;
  }
  targetRuneInfos[slot] = rune;
  UpdateUI();
  return true;
}

// Shows the slots as they would be after the drop, moving a rune that is already laid in rather
// than doubling it. ChangeState is not called here, and UpdateUI undoes the preview by applying
// targetRuneInfos again, as OnRuneLeave does.
void RuneComposeArea::Preview(const Ref<RuneInfo>& rune, int slot) {
  List<Ref<RuneInfo>> preview = targetRuneInfos;
  for (Ref<RuneInfo>& held : preview.Items()) {
    if (held && rune && held->objectId == rune->objectId) held = nullptr;
  }
  if (preview.HasIndex(slot)) preview[slot] = rune;
  targetRuneList->Apply(preview, user);
  // The buttons and the candidates stay those of the runes laid in.
  if (preview.Any([](const Ref<RuneInfo>& r) { return r != nullptr; })) ShowExpectation(preview, false, false);
}

void RuneComposeArea::RemoveItem(const Handle<UIListItemRuneComposeSlot>& row) {
  if (row && row->data) RemoveItemByID(row->data->objectId);
}

// The slot stays as a gap and the other runes do not move up; TakeRune later fills the first gap.
// An id that is not laid in only refreshes the display.
void RuneComposeArea::RemoveItemByID(const std::string& objectId) {
  for (Ref<RuneInfo>& slot : targetRuneInfos.Items()) {
    if (slot && slot->objectId == objectId) slot = nullptr;
  }
  UpdateUI();
}

void RuneComposeArea::RemoveAllItem() {
  targetRuneInfos = {nullptr, nullptr, nullptr};
  UpdateUI();
}

void RuneComposeArea::ChangeState(EState state) {
  // Blocking the area drops the choice. UpdateUI passes only Ready or Use, so its own calls never
  // clear the slots.
  if (state == EState::Block) targetRuneInfos = {nullptr, nullptr, nullptr};
  RuneDropArea::ChangeState(state);
}

void RuneComposeArea::UpdateUI(bool animate) {
  // Kept from before the ChangeState calls below, since both the reset of the compose level and
  // the report to the menu depend on the state at entry.
  const EState before = curState;
  targetRuneList->Apply(targetRuneInfos, user);
  const List<Ref<RuneInfo>> filled = Filled();
  int tier = -1;
  if (filled.Empty()) {
    ChangeState(EState::Ready);
    runeChanceList->GetNode()->SetActive(false);
    // An empty area takes a rune of any tier: no slot keeps the tier of the last composition.
    for (const auto& slot : targetRuneList->GetAllItems<UIListItemRuneComposeSlot>()) slot->SetTierStr("");
  } else {
    tier = filled[0]->GetMasterRune()->Tier;
    // The level starts again at 1 only when the area enters Use. Without this test, the UpdateUI
    // call in Gold_Plus would set the level just raised back to 1.
    if (before != EState::Use) {
      curComposeLevel = 1;
      maxComposeLevel = std::max(1, RuneComposing::HighestLevel(tier));
      for (const auto& slot : targetRuneList->GetAllItems<UIListItemRuneComposeSlot>()) {
        slot->SetTierStr(FormatLocal(Format("RandomRune{0}", tier)));
      }
    }
    ChangeState(EState::Use);
    for (const auto& group : moreRuneGroup) group->SetActive(filled.Count() < kSlots);
    for (const auto& group : completeGroup) group->SetActive(filled.Count() == kSlots);
    // Has to follow the reset of curComposeLevel, which the odds, the price and the button text
    // are taken from.
    ShowExpectation(targetRuneInfos, animate, true);
  }
  if (filled.Empty()) {
    for (const auto& group : moreRuneGroup) group->SetActive(true);
    for (const auto& group : completeGroup) group->SetActive(false);
  }
  const bool full = filled.Count() == kSlots;
  // The level can be changed only with all three slots filled, and each button goes dead at its
  // end of the range from 1 to maxComposeLevel.
  plusBtn->SetInteractable(full && curComposeLevel < maxComposeLevel);
  minusBtn->SetInteractable(full && curComposeLevel > 1);
  composeBtn->SetInteractable(full);
  // The menu hears only of a change of state, not of each rune added. The tier is -1 when the area
  // has become empty.
  if (before != curState && runeManageMenu) runeManageMenu->OnMenuStateChanged(before, curState, tier);
  if (runeManageMenu) runeManageMenu->UpdateInvenChecked();
}

// Shows the level, odds and price for the given slots, which may be a preview. With animate the
// odds glide from curChances to the new ones, otherwise they jump; with candidates false the list
// of possible runes is left untouched.
void RuneComposeArea::ShowExpectation(const List<Ref<RuneInfo>>& slots, bool animate, bool candidates) {
  const Ref<MasterRuneCompose> row = GetComposeInfo(slots, curComposeLevel);
  const double level = GetResultLevel(slots);
  expectLevel->SetText(FormatLocal("RUNE_ABILITY_LV", Format("{0:0.##}", level)));
  const List<double> target = row ? row->Chances : List<double>{};
  // A glide still running would go on pulling curChances towards the odds of the previous level,
  // so it is stopped before the new target is used.
  Tween::CancelAll(GetNode());
  const auto showTiers = [this, target] {
    for (int tier = 0; tier < expectChances.Count() && tier < target.Count(); ++tier) {
      expectChances[tier]->SetText(Format("{0:0.00%}", target[tier]));
      expectChances[tier]->SetAlpha(target[tier] > 0 ? 1.0f : 0.5f);
    }
  };
  if (!animate) {
    showTiers();
    curChances = target;
  } else {
    // Each share closes the given part of what is left of its way, so that it slows as it nears the new odds. The
    // tiers' own labels wait for the end: they would otherwise go on showing the odds of the level left.
    while (curChances.Count() < target.Count()) curChances.Add(0);
    Tween::Number(GetNode(), 0, 1, 0.5f, [this, target](float t) {
      // For example, a share of 0.2 on its way to 0.6 moves to 0.4 at t = 0.5, and a next step at
      // t = 0.75 takes it to 0.55. At t = 1 it lands exactly on the target.
      for (int i = 0; i < curChances.Count() && i < target.Count(); ++i) {
        curChances[i] += t * (target[i] - curChances[i]);
      }
      expectChanceLabel->SetText(GetChanceByTierString(curChances));
    }).OnComplete(showTiers);
  }
  btnText->SetText(Format("Lv {0} ", curComposeLevel) + ClientUtil::GetLocalSkillStr("TITLE_RUNE_COMPOSE"));
  const int cost = GetPrice(slots, curComposeLevel);
  price->SetGauge(cost, 1, !animate);
  // Too little gold outweighs the other cases. If the gold suffices, level 1 is shown in white and
  // any higher level in the better colour.
  price->text->color = user->GetCurrency("Gold") < cost ? ViewColor::kWorse
                       : curComposeLevel == 1           ? ViewColor::kWhite
                                                        : ViewColor::kBetter;
  priceIcon->SetSprite("Gold");
  expectChanceLabel->SetText(GetChanceByTierString(curChances));
  if (!candidates) return;
  // Counts the runes really laid in, not those in slots.
  if (Filled().Count() == kSlots) {
    FillCandidates(row, level);
  } else {
    runeChanceList->GetNode()->SetActive(false);
  }
}

void RuneComposeArea::FillCandidates(const Ref<MasterRuneCompose>& row, double level) {
  runeChanceList->GetNode()->SetActive(true);
  const List<RuneComposing::Odds> odds = RuneComposing::Candidates(row, level);
  runeChanceList->Apply(odds.Select([](const RuneComposing::Odds& o) { return o.rune->ID; }), user);
  const auto rows = runeChanceList->GetAllItems<UIListItemRuneChanceItem>();
  // Chances are matched to rows by position, so the list has to keep the order of the ids it was
  // given.
  for (int i = 0; i < rows.Count() && i < odds.Count(); ++i) {
    rows[i]->chance->SetText(Format("{0:0.###%}", odds[i].chance));
  }
  runeChanceScrollView->ResetPosition();  // back to the first candidate
}

void RuneComposeArea::Gold_Plus() {
  if (curComposeLevel >= maxComposeLevel) return;
  ++curComposeLevel;
  // The area is already in Use, so UpdateUI keeps the new level, glides to its odds and disables
  // the button once the limit is reached.
  UpdateUI(true);
}

void RuneComposeArea::Gold_Minus() {
  if (curComposeLevel <= 1) return;
  --curComposeLevel;
  UpdateUI(true);
}

// Checks the slots and the gold before asking anything. Both questions lead to SandCompose, so
// nothing is sent to the server from here.
void RuneComposeArea::Compose() {
  if (Filled().Count() < kSlots) return;
  const int cost = GetPrice(targetRuneInfos, curComposeLevel);
  const List<Ref<MasterRune>> uncollected = NotCollectedRunes(*user, targetRuneInfos);
  if (!user->OnUsing("Gold", cost, {.listener = runeManageMenu.Lock()})) return;
  if (!uncollected.Empty() && reqUseNonCollectedRune) {
    const std::string question = FormatLocal("LABEL_CONFIRM_USE_NOTCOLLECTED_RUNE", RuneNames(uncollected)) + "\n\n" +
                                 GetLocalStr("LABEL_CONFIRM_COMPOSE");
    // Ticking the box clears reqUseNonCollectedRune, after which later compositions get the plain
    // question even with uncollected runes.
    ClientUtil::ShowYesNoPopupWithCheckBox(question, runeManageMenu, BindWeak(&RuneComposeArea::SandCompose),
                                           BindWeak([this](bool ticked) { reqUseNonCollectedRune = !ticked; }));
    return;
  }
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("LABEL_CONFIRM_COMPOSE"), runeManageMenu,
                                BindWeak(&RuneComposeArea::SandCompose));
}

void RuneComposeArea::SandCompose() {
  // Each slot is dereferenced here, so all three must be filled; Compose checks this before it
  // asks. The ids and the tier are taken now, so that the reply is handled for the runes that were
  // sent.
  const List<std::string> ids = targetRuneInfos.Select([](const Ref<RuneInfo>& r) { return r->objectId; });
  const int tier = targetRuneInfos[0]->GetMasterRune()->Tier;
  runeManageMenu->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ComposeRune", {{"RuneIDs", RuneIdsValue(ids)}, {"ComposeLevel", curComposeLevel}},
                          BindWeak([this, ids, tier](const CloudResult& result) {
                            // Comes before the check for failure, so that a refusal takes the wait
                            // box away too.
                            runeManageMenu->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return runeManageMenu->Toast(RefusalText(result));
                            // Only the stone pictures are hidden, as the animation shows its own
                            // copies in their place. The rows must stay active, because
                            // RuneCompose::Compose skips inactive ones; a slot's Apply shows the
                            // stone again.
                            for (const auto& slot : targetRuneList->GetAllItems<UIListItemRuneComposeSlot>()) {
                              slot->stone->GetNode()->SetActive(false);
                            }
                            // The animation goes on after this callback has returned, so the reply
                            // is captured by value rather than reached through result.
                            const Dict reply = result.reply;
                            StartRoutine(runeCompose->Compose(runeManageMenu, targetRuneList, tier,
                                                              BindWeak([this, reply, ids] { Finish(reply, ids); })));
                          }));
}

void RuneComposeArea::ShowRuneTooltip(const Handle<UIListItemRuneChanceItem>& row) {
  PlaceRuneTooltip(runeTooltip, row);
  runeTooltip->Open(row->data, user);
}

void RuneComposeArea::CloseRuneTooltip() { runeTooltip->Close(); }

// The show of a composition.

void RuneCompose::OnCreate() {
  readyEff->SetActive(false);
  for (const Handle<Node>& effect : tierEff) effect->SetActive(false);
}

namespace {

void Play(const Handle<Node>& effect) {
  effect->SetActive(true);
  if (const auto particles = effect->GetInChildren<ParticleSystem>()) particles->Play();
}

}  // namespace

// The parameters are taken by value because the routine outlives the call that starts it, and a
// reference could dangle after the first wait. FFMode is switched on first and off last, around
// the whole animation.
Routine RuneCompose::Compose(Handle<RuneManageMenu> listener, Handle<UIList> slots, int tier, Callback finish) {
  listener->Send(EPopupMsg::FFMode, {true});
  GetNode()->SetActive(true);
  backgroundTween->PlayForward();
  const List<float> delays = Util::Randomize(List<float>{0.1f, 0.2f, 0.3f});
  const auto rows = slots->GetAllItems<UIListItemRuneComposeSlot>().Where(
      [](const Handle<UIListItemRuneComposeSlot>& row) { return row->GetNode()->IsActive(); });
  // Pictures left from an earlier run are hidden first. Only those given a rune below become
  // active again, and the flight to the centre skips the rest.
  for (int k = 0; k < runes.Count(); ++k) runes[k]->GetNode()->SetActive(false);
  for (int k = 0; k < rows.Count() && k < runes.Count(); ++k) {
    const Handle<RuneImg> image = runes[k];
    image->stone->SetTexture(rows[k]->stone->GetTexture());
    image->stone->uvRect = rows[k]->stone->uvRect;
    image->rune->SetTexture(rows[k]->rune->GetTexture());
    image->rune->uvRect = rows[k]->rune->uvRect;
    image->GetNode()->SetActive(true);
    image->GetNode()->SetWorldPosition(rows[k]->stone->GetNode()->WorldPosition());
    Tween::Move(image, Vec3{1, 1, 1}, 0.45f).Eased(Ease::OutCubic).Delay(0.6f + delays[k % delays.Count()]);
  }
  // Covers the slowest picture: 0.6 s plus a delay of 0.3 s plus 0.45 s of movement makes 1.35 s.
  co_await Seconds(1.5f);
  Play(readyEff);
  if (tierEff.HasIndex(tier)) Play(tierEff[tier]);
  // A tier with no entry in tierWait gets the plain 1.2 s.
  co_await Seconds(tierWait.GetOr(tier, 0.0f) + 1.2f);
  for (const Handle<RuneImg>& image : runes) {
    if (!image->GetNode()->IsActive()) continue;
    Tween::MoveWorld(image, centerPos->WorldPosition(), 0.35f).Eased(Ease::InOutBack).OnComplete([image] {
      if (image) image->GetNode()->SetActive(false);
    });
  }
  // Slightly shorter than the 0.35 s flight, so the shake and finish begin just before the
  // pictures arrive.
  co_await Seconds(0.3f);
  // The shake grows with the tier: 0.004 for tier 0, 0.025 for tier 3.
  listener->Send(EPopupMsg::ShakeCamera, {0.004f + 0.007f * tier});
  // Called while the node is still active, so IsBusy is still true while Finish runs.
  if (finish) finish();
  backgroundTween->PlayReverse();
  // The node is switched off only after the background has played back; doing it earlier would cut
  // the fade short.
  co_await Seconds(backgroundTween->duration);
  readyEff->SetActive(false);
  for (const Handle<Node>& effect : tierEff) effect->SetActive(false);
  GetNode()->SetActive(false);
  listener->Send(EPopupMsg::FFMode, {false});
}

// Spent is called with the ids that were sent, whether or not the reply holds rewards.
void RuneComposeArea::Finish(const Dict& reply, const List<std::string>& ids) {
  if (const Value* rewards = reply.Find("Rewards")) {
    runeManageMenu->StartRoutine(
        ClientUtil::ShowRewardPopup(runeManageMenu.Lock(), rewards->AsList(), GetLocalStr("RuneCompose"), ""));
  }
  Spent(ids);
}

// A slot of the composition.

Handle<RuneComposeArea> UIListItemRuneComposeSlot::Area() const { return GetInParents<RuneComposeArea>(); }

// The highlight is left alone when a rune is laid in: a hovered slot shows the rune it would take, and stays lit.
void UIListItemRuneComposeSlot::OnCreate() { hover->SetActive(false); }

void UIListItemRuneComposeSlot::Apply(const Ref<RuneInfo>& item) {
  UIListItemRune::Apply(item);
  // The tier text stands in for the rune, so it shows only while the slot is empty.
  tier->GetNode()->SetActive(!item);
  if (!item) return;
  // SandCompose may have hidden the stone for the animation, so a slot that is filled again has to
  // turn it back on.
  stone->GetNode()->SetActive(true);
  rune->GetNode()->SetActive(true);
  // A rune with a use count shows its Count as the remaining life in the level label.
  if (reqLevel && item->GetMasterRune()->UseCount > 0) reqLevel->SetText(FormatLocal("RUNE_Remain_Life", item->Count));
}

void UIListItemRuneComposeSlot::SetTierStr(const std::string& text) { tier->SetText(text); }

void UIListItemRuneComposeSlot::OnTap() {
  if (const auto area = Area()) area->RemoveItem(this);
}

bool UIListItemRuneComposeSlot::OnRuneDrop(IDraggedRune& row) {
  hover->SetActive(false);
  const auto area = Area();
  // The row's index serves as the slot number, as the list is filled from targetRuneInfos in
  // order.
  return area && area->OnRuneDrop(row.DraggedRune(), GetIndex());
}

void UIListItemRuneComposeSlot::OnRuneHover(IDraggedRune& row) {
  // The dragged picture gives way to the preview in the slot; OnRuneLeave brings it back and
  // restores the real choice through UpdateUI.
  row.DragTarget()->SetActive(false);
  hover->SetActive(true);
  if (const auto area = Area()) area->Preview(row.DraggedRune(), GetIndex());
}

void UIListItemRuneComposeSlot::OnRuneLeave(IDraggedRune& row) {
  row.DragTarget()->SetActive(true);
  hover->SetActive(false);
  if (const auto area = Area()) area->UpdateUI();
}

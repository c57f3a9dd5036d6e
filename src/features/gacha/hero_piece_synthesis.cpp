/*
 * Lets a player put in hero pieces of one tier and subtier and exchange them for results drawn by
 * the server. The menu groups the player's cards by a key of tier and subtier, and each tab fills
 * the list with one group. Each row holds its own InputCount and reports changes to the menu,
 * which sums the rows and updates the outputs, the price and the gauge's target. OnFrame then
 * moves the gauge towards that total. A summon goes from ReqSynthesis through a question to
 * Synthesise, which trims the inputs and calls the server, and ends in ShowResult, which rebuilds
 * the list.
 */
#include "features/gacha/hero_piece_synthesis.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/scene/clip.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/parts/search_input_field.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kEffectSeconds = 1;
// The shortest time in seconds between two bursts of the output effects, so that a held button
// does not pile them up.
constexpr float kOutputEffectGap = 0.3f;
constexpr float kStepGrowth = 1.1f;
constexpr float kImageScale = 0.8f;  // of a row's hero picture
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};

template <class T>
void Show(const Handle<T>& node, bool shown) {
  if (node) node->SetActive(shown);
}

// Packs both tiers into one number: tier 3 with subtier 1 gives 31, which the menu unpacks as 31 /
// 10 and 31 % 10. This holds for subtiers 0 to 9.
int GroupKey(const CardInfo& card) { return card.tier() * 10 + card.subTier(); }

int Required() { return MasterTable::Const()->RequireHeroPieceSynthesisCount; }

std::string PriceCurrency() { return MasterTable::Const()->HeroPieceSynthesisPrice.GetOr("CurrencyType").ToString(); }

// Copies a template, shows it and puts it at the world position of another node. A missing
// template gives an empty handle, which callers test. The copy does not remove itself, so the
// caller must arrange for its destruction.
Handle<Node> PlayAt(const Handle<Node>& original, const NodeLike& parent, const NodeLike& at) {
  if (!original) return {};
  const Handle<Node> copy = Instantiate(original, parent);
  copy->SetActive(true);
  copy->SetWorldPosition(at->GetNode()->WorldPosition());
  return copy;
}

}  // namespace

// ---- A row

void UIListItemHeroPieceSynthesis::Apply(const Ref<CardInfo>& card) {
  UIListItem::Apply(card);
  const int available = Available();
  // The count is cleared without telling the menu. SetCardList recomputes the totals once after it
  // has applied the whole list.
  InputCount = 0;
  cardName->SetText(card->GetName());
  levelLabel->SetText(ToText(card->Level));
  btLevelLabel->SetText(Format("+{0}", card->BTAddLevel));
  inputCountLabel->SetText(Format("{0}/{1}", 0, available));
  heroPieceSprite->SetSprite(card->GetHeroPieceSpriteName());
  if (isInit) heroPieceSprite->ResetToAnchors();
  buttonCollider->touchable = available > 0;
  Show(blocker, available < 1);
  const Color tint = available < 1 ? kGrey : kWhite;
  for (const Handle<Label>& label : {cardName, inputCountLabel, levelLabel, btLevelLabel}) label->SetColor(tint);
  Show(onSynthesisTargetRoot, false);
  NameForSearch = Util::ToForSearchString(GetLocalStr(card->GetMasterCard()->Name));
  CardViewerBase::SetCardImage(card->GetCardImageString(), kImageScale, cardImage, shadowImage);
  cardImage->color = tint;
  isInit = true;
}

int UIListItemHeroPieceSynthesis::Available() const { return data ? data->GetHeroPieceCnt(_userInfo) : 0; }

// Limits the count to 0 through the pieces available and returns false if nothing changes, which
// is how Repeat learns that it has reached an end. InputCount is stored before the menu is called,
// because the menu sums that field over its rows.
bool UIListItemHeroPieceSynthesis::SetOutputCount(int count) {
  const int available = Available();
  count = std::clamp(count, 0, std::max(available, 0));
  if (count == InputCount) return false;
  InputCount = count;
  heroPieceSprite->ResetToAnchors();
  if (mom) mom->OnChangeExtractValue(false);
  inputCountLabel->SetText(Format("[{0}]{1}[-]/{2}", count > 0 ? "00FF00" : "FFFFFF", count, available));
  Show(onSynthesisTargetRoot, count > 0);
  return true;
}

// Repeats while a button is held, halving the wait at each step down to MIN_DELAY and growing the
// amount by a tenth. When adding, the first eight steps are 1 each, since 1.1 to the seventh power
// is 1.95 and is floored; the ninth, at 2.14, adds 2. It ends by itself when the count can go no
// further, or through StopRepeats.
Routine UIListItemHeroPieceSynthesis::Repeat(float amount) {
  float delay = START_DELAY;
  co_await Seconds(START_DELAY);
  while (true) {
    delay = std::max(delay * 0.5f, MIN_DELAY);
    if (!SetOutputCount(InputCount + static_cast<int>(std::floor(amount)))) co_return;
    co_await Seconds(delay);
    amount *= kStepGrowth;
  }
}

void UIListItemHeroPieceSynthesis::OnPressAdd() {
  // A repeat still running is stopped first, so that two of them never change the count together.
  StopRepeats();
  StartRoutine(Repeat(1), "Repeat");
}

void UIListItemHeroPieceSynthesis::OnPressRemove() {
  StopRepeats();
  StartRoutine(Repeat(-1), "Repeat");
}

void UIListItemHeroPieceSynthesis::StopRepeats() { StopRoutine("Repeat"); }

// ---- A tab

void HeroPieceSynthesisTabBtn::Init(int groupKey, int tier, int subTier) {
  key = groupKey;
  pieceSprite->SetSprite(MasterCard::GetHeroPieceSpriteName(tier, subTier));
}

void HeroPieceSynthesisTabBtn::OnTap() {
  if (menu) menu->OnSelectTabBtn(this);
}

// ---- Hidden during a summon

void HideWhenGacha::StartGacha() {
  for (const Handle<Node>& node : objs) Show(node, false);
}

// Shows every listed node, whether or not it was visible before StartGacha.
void HideWhenGacha::EndGacha() {
  for (const Handle<Node>& node : objs) Show(node, true);
}

// ---- The mechanic

void LabFixAnim::OnEnable() {
  moveRoot->SetLocalPosition({});
  prevPoint = {};
  curPoint = {};
  MoveAndFix();
}

void LabFixAnim::Face(bool left) { image->flip = left ? Flip::Horizontally : Flip::Nothing; }

// Starts one round: choose a point, slide there, play the repair clip, then begin again from
// Arrived. The tween and the two named calls of an earlier round are cancelled first, so enabling
// the node again does not leave two rounds running.
void LabFixAnim::MoveAndFix() {
  Tween::CancelAll(moveRoot);
  CancelCalls("turn");
  CancelCalls("fix");
  // The current point and the one before it are left out, so the figure does not step back and
  // forth between two places. It takes at least three points to keep going; with two it stops
  // after the second move.
  const List<Handle<Node>> choices =
      points.Where([&](const Handle<Node>& point) { return point != curPoint && point != prevPoint; });
  if (choices.Empty()) return;
  const Handle<Node> next = choices[Util::RandomInt() % choices.Count()];
  prevPoint = curPoint;
  curPoint = next;
  Face(next->LocalPosition().x > moveRoot->LocalPosition().x);
  // While sliding, the figure is turned by its direction of travel. After turnSeconds it takes the
  // facing stored in the point, where a negative x scale means flipped.
  After(turnSeconds, [this] {
    if (curPoint) Face(curPoint->LocalScale().x < 0);
  }).Named("turn");
  Tween::Move(moveRoot, next->LocalPosition(), moveSeconds).Eased(Ease::OutQuart).OnComplete([this] { Arrived(); });
}

void LabFixAnim::Arrived() {
  // The random unit runs from 0 to 1, so the clip plays at 0.85 to 1.15 times its normal speed.
  // Without a clip the length stays 0 and the next round starts after 0.25 seconds.
  const float speed = 0.85f + 0.3f * static_cast<float>(Util::RandomUnit());
  float length = 0;
  if (fix) {
    if (const Handle<ClipPlayer> player = fix->Get<ClipPlayer>()) {
      const List<std::string> clips = player->ClipNames();
      if (!clips.Empty()) {
        player->SetSpeed(clips[0], speed);
        player->Stop();
        player->Rewind();
        player->Play(clips[0]);
        length = player->Length(clips[0]);
      }
    }
  }
  After(0.25f + speed * length, [this] { MoveAndFix(); }).Named("fix");
}

// ---- The menu

void HeroPieceSynthesisMenu::Init(const Ref<UserInfo>& player) {
  // Closing here leaves user unset, and OnFrame does nothing without a user.
  if (!player->CheckOpen("HeroPieceSynthesis")) return Close();
  user = player;
  if (const auto row = targetCardUIList->itemTemplate.Lock().Cast<UIListItemHeroPieceSynthesis>()) {
    Handle<UIListItemHeroPieceSynthesis>(row)->mom = this;
  }
  // The hub's back button stands over the laboratory and closes it.
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {this});
  synthesisGaugeBar->SetGauge(0, Required(), true);
  // The groups must exist before the tabs, because InitTabBtns selects the first tab at once and
  // that fills the list from its group.
  GroupCards();
  InitTabBtns();
  priceIcon->SetSprite(PriceCurrency());
}

void HeroPieceSynthesisMenu::GroupCards() {
  cardInfobyTier.Clear();
  // Each tab's key gets a group even if the player has no card for it, so its tab shows an empty
  // list. Cards whose key has no tab are still grouped, but no tab displays them.
  for (const int key : tierKeyList) cardInfobyTier.Set(key, {});
  for (const Ref<CardInfo>& card : user->allCards) {
    if (!card->GetMasterCard() || !card->GetMasterCard()->HeroPieceSynthesisEnable) continue;
    if (!cardInfobyTier.Contains(GroupKey(*card))) cardInfobyTier.Set(GroupKey(*card), {});
    cardInfobyTier[GroupKey(*card)].Add(card);
  }
}

void HeroPieceSynthesisMenu::InitTabBtns() {
  tabBtnTemplate->GetNode()->SetActive(false);
  const float width = tabBtnWidget->Width() / static_cast<float>(tierKeyList.Count());
  // The template gets its width before it is copied, and the grid's cells are set to the same
  // width below, so the tabs together span tabBtnWidget.
  tabBtnTemplate->btnWidget->SetWidth(width);
  for (const int key : tierKeyList) {
    const Handle<HeroPieceSynthesisTabBtn> tab = Instantiate(tabBtnTemplate, tabBtnGrid);
    tab->menu = this;
    tab->Init(key, key / 10, key % 10);
    tab->GetNode()->SetActive(true);
    tabBtnList.Add(tab);
  }
  tabBtnGrid->cellWidth = width;
  tabBtnGrid->Reposition();
  if (!tabBtnList.Empty()) OnSelectTabBtn(tabBtnList[0]);
}

bool HeroPieceSynthesisMenu::AnyInput() const {
  return allItemList.Any([](const auto& row) { return row && row->InputCount > 0; });
}

void HeroPieceSynthesisMenu::OnSelectTabBtn(const Handle<HeroPieceSynthesisTabBtn>& tab) {
  if (tab == curSubTabBtn) return;
  // Changing the tab rebuilds the rows and loses the counts entered, so the player is asked first.
  // The choice is made in the callback, and a refusal leaves the current tab as it is.
  if (curSubTabBtn && AnyInput()) {
    ClientUtil::ShowYesNoPopupBox(GetLocalStr("CONFIRM_SYNTHESIS_SELECT_TAB"), this,
                                  BindWeak([this, tab] { SelectTab(tab); }), {}, maxSortOrder + 10);
    return;
  }
  SelectTab(tab);
}

void HeroPieceSynthesisMenu::SelectTab(const Handle<HeroPieceSynthesisTabBtn>& tab) {
  curSubTabBtn = tab;
  for (const auto& each : tabBtnList) Show(each->selectedRoot, each == tab);
  SetCardList(tab->key);
}

void HeroPieceSynthesisMenu::SetCardList(int key) {
  lastSelectedKey = key;
  // Key 31 looks up "Amount31". An entry that is not a number makes the price 0.
  const Value price = MasterTable::Const()->HeroPieceSynthesisPrice.GetOr(Format("Amount{0}{1}", key / 10, key % 10));
  synthesisPrice = price.IsNumber() ? price.As<int>() : 0;
  const List<Ref<CardInfo>> cards = cardInfobyTier.GetOr(key, {});
  targetCardUIList->Apply(cards, user);
  allItemList = targetCardUIList->GetAllItems<UIListItemHeroPieceSynthesis>();
  for (const auto& row : allItemList) row->mom = this;
  if (scrollViewBottomSpacer) {
    scrollViewBottomSpacer->SetLocalPosition(allItemList.Empty() ? Vec3{}
                                                                 : allItemList.Last()->GetNode()->LocalPosition());
  }
  // Called after allItemList has been replaced, so the totals, the price and the gauge's target
  // come from the new rows and not from the previous tab's.
  OnChangeExtractValue(false);
  cardListScrollView->ResetPosition();
  mainHeroPieceIcon->SetSprite(MasterCard::GetHeroPieceSpriteName(key / 10, key % 10));
  inputHeroPieceIcon->SetSprite(MasterCard::GetHeroPieceSpriteName(key / 10, key % 10));
  // The new rows must also pass the search text already entered. The scroll position has just been
  // reset, so it is not reset again.
  FilterCard(false);
}

void HeroPieceSynthesisMenu::SetGaugeLabel(int pieces) {
  synthesisGaugeLabel->SetText(Format("{0} / {1}", pieces, Required()));
}

// Recomputes everything that depends on the sum of the rows. With 10 pieces for an output, 37
// pieces give 3 outputs, a gauge label of 7 / 10 and three times the price of one. The lower bound
// of 1 on the required count avoids a division by zero.
void HeroPieceSynthesisMenu::OnChangeExtractValue(bool) {
  const int required = std::max(Required(), 1);
  const int total = allItemList.Sum([](const auto& row) { return row ? row->InputCount : 0; });
  const int outputs = total / required;
  SetGaugeLabel(total % required);
  inputCountLabel->SetText(ToText(total));
  outputCountLabel->SetText(ToText(outputs));
  mainOutputCountLabel->SetText(Format("x{0}", outputs));
  Show(canSynthesisRoot, outputs > 0);
  Show(canNotSynthesisRoot, outputs < 1);
  const float now = FrameClock::Now();
  // The effects play just when the outputs rise and the last burst is old enough. A rise inside
  // the gap is skipped, not saved up, since lastOutputCount is updated below either way.
  if (outputs > lastOutputCount && now - lastIncreaseOutputEffTime > kOutputEffectGap) {
    const Handle<Label> plus = Instantiate(outputIncreaseCountEffTemplate, outputIncreaseCountEffRoot);
    plus->GetNode()->SetActive(true);
    plus->SetText(Format("+{0}", outputs - lastOutputCount));
    DestroyAfter(plus->GetNode(), kEffectSeconds);
    if (const Handle<Node> effect =
            PlayAt(mainHeroPieceIconEffTemplate, mainHeroPieceIcon->GetNode()->Parent(), mainHeroPieceIcon)) {
      DestroyAfter(effect, kEffectSeconds);
    }
    mainOutputCountScaleEffect->IncreaseScale();
    if (const Handle<Node> effect = PlayAt(outputIconEffTemplate, outputIconEffRoot, outputIconEffRoot)) {
      DestroyAfter(effect, kEffectSeconds);
    }
    lastIncreaseOutputEffTime = now;
  }
  // The direction changes only with the total, so a call that leaves the total alone does not
  // disturb a gauge on its way. The last values are stored after this, because the comparisons
  // above need the old ones.
  if (total != lastTotalInput) isGaugeUp = lastTotalInput < total;
  priceLabel->SetText(Format("{0}", outputs * synthesisPrice));
  lastOutputCount = outputs;
  lastTotalInput = total;
}

// The gauge follows the total a frame at a time: across an output it fills up and empties (or drains and refills)
// before it rolls to the remainder.
void HeroPieceSynthesisMenu::OnFrame() {
  if (!user || !synthesisGaugeBar) return;
  const int required = std::max(Required(), 1);
  const int total = lastTotalInput;
  const int now = total / required;
  // gaugeShown is the total that the bar stands for so far. With 10 pieces for an output, a change
  // from 8 to 12 gives shown 0 and now 1: the bar fills, is emptied with gaugeShown at 10, and a
  // later frame rolls it to 2. A jump over several outputs, such as 8 to 35, also fills it just
  // once and then rolls to 5.
  const int shown = gaugeShown / required;
  const float bar = synthesisGaugeBar->bar ? synthesisGaugeBar->bar->GetValue() : 0;
  if (!gaugePlaying) {
    if (shown < now) {
      synthesisGaugeBar->SetGauge(required, required);
      SetGaugeLabel(required);
      if (const Handle<Node> effect = PlayAt(gaugeUpEffTemplate, synthesisGaugeBar, synthesisGaugeBar)) {
        DestroyAfter(effect, kEffectSeconds);
      }
      gaugePlaying = true;
    } else if (now < shown) {
      synthesisGaugeBar->SetGauge(0, required);
      gaugePlaying = true;
    } else if (total != gaugeShown) {
      synthesisGaugeBar->SetGauge(total - now * required, required);
      SetGaugeLabel(total % required);
      gaugeShown = total;
    }
  } else if (isGaugeUp) {
    if (bar < 1) return;
    if (synthesisGaugeBar->bar) synthesisGaugeBar->bar->SetValue(0);
    synthesisGaugeBar->mValue = 0;
    synthesisGaugeBar->mTarget = 0;
    SetGaugeLabel(0);
    gaugePlaying = false;
    gaugeShown = now * required;
  } else {
    if (bar > 0) return;
    // Going from 12 down to 8, the drained bar is set full with gaugeShown at 0, and a later frame
    // rolls it to 8. Without a remainder it stays empty, as gaugeShown then equals the total.
    if (total % required != 0) {
      if (synthesisGaugeBar->bar) synthesisGaugeBar->bar->SetValue(1);
      synthesisGaugeBar->mValue = 1;
      synthesisGaugeBar->mTarget = required;
    }
    gaugePlaying = false;
    gaugeShown = now * required;
  }
}

void HeroPieceSynthesisMenu::FilterCard(bool resetScrollViewPosition) {
  int shown = 0;
  for (const auto& row : allItemList) {
    const bool visible = searchCard->IsSearched(row->NameForSearch);
    row->GetNode()->SetActive(visible);
    shown += visible ? 1 : 0;
  }
  // This also covers a tab with no cards, where the loop does not run and the count stays 0.
  Show(emptyCard, shown == 0);
  targetCardUIList->RePositionGrid();
  if (resetScrollViewPosition) cardListScrollView->ResetPosition();
}

void HeroPieceSynthesisMenu::ShowSynthesisChancePopup() {
  const List<Ref<CardInfo>> cards = cardInfobyTier.GetOr(lastSelectedKey, {});
  if (cards.Empty()) return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("EMPTY_CARD_BOOK")});
  // Each card of the tab is equally likely: 8 cards give 12.5000% each.
  const double chance = 1.0 / cards.Count();
  List<List<std::string>> rows;
  for (const Ref<CardInfo>& card : cards) {
    const Ref<MasterCard> master = card->GetMasterCard();
    const std::string colour = "[" + GetTierColorHTML(master->Tier) + "]";
    rows.Add({colour + GetLocalStr(master->Name), colour + GetLocalStr("SCNDT_Tier" + ToText(master->Tier)),
              Format("{0:0.0000%}", chance)});
  }
  ClientUtil::LoadScene<GachaChancePopup>("CardGachaChancePopup",
                                          BindWeak([this, rows](Handle<GachaChancePopup> popup) {
                                            popup->SetDepth(maxDepth + 10);
                                            popup->SetSort(maxSortOrder + 10);
                                            popup->ApplySynthesisChance(rows);
                                          }),
                                          this);
}

// The questions of leaving and of synthesising stand at the menu's own top order and depth.
void HeroPieceSynthesisMenu::Ask(const std::string& question, Callback yes) {
  // The order and depth are read now and captured by value, so the loaded box uses those of the
  // moment when the question was asked.
  const int sortOrder = maxSortOrder;
  const int depth = maxDepth;
  ClientUtil::LoadScene<YesNoPopupBox>(
      "YesNoPopupBox",
      [question, yes, sortOrder, depth](Handle<YesNoPopupBox> box) {
        box->SetSort(sortOrder);
        box->SetDepth(depth);
        box->Apply(question, yes, {});
        box->SetAlignment(TextAlignment::Automatic);
      },
      this);
}

void HeroPieceSynthesisMenu::ReqClose() {
  if (!AnyInput()) return ScenePopupController::ReqClose();
  Ask(GetLocalStr("CONFIRM_SYNTHESIS_CLOSE_POPUP"), BindWeak([this] { Close(); }));
}

void HeroPieceSynthesisMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg != EPopupMsg::CardInfoUpdated || param.Empty()) return;
  const Ref<CardInfo> card = param[0].As<Ref<CardInfo>>();
  if (!card || !card->GetMasterCard()) return;
  List<Ref<CardInfo>>* group = cardInfobyTier.Find(GroupKey(*card));
  if (!group) return;
  // The group takes the updated card in place of the one with the same ID. The rows on display are
  // not rebuilt here.
  for (int i = 0; i < group->Count(); ++i) {
    if ((*group)[i]->ID == card->ID) (*group)[i] = card;
  }
}

// Removes the pieces that do not make up a full output, starting from the last row. With counts 9,
// 3 and 1 and 10 required, the sum of 13 leaves 3 over: the last row gives 1 and the middle one 2,
// which leaves 9, 1 and 0.
List<int> HeroPieceSynthesisMenu::TrimmedInputs(List<int> counts, int required) {
  int leftover = counts.Sum() % std::max(required, 1);
  for (int i = counts.Count() - 1; i >= 0 && leftover > 0; --i) {
    const int taken = std::min(leftover, counts[i]);
    counts[i] -= taken;
    leftover -= taken;
  }
  return counts;
}

void HeroPieceSynthesisMenu::ReqSynthesis() {
  const List<Handle<UIListItemHeroPieceSynthesis>> targets =
      allItemList.Where([](const auto& row) { return row && row->InputCount > 0; });
  const int required = Required();
  const int total = targets.Sum([](const auto& row) { return row->InputCount; });
  if (required < 1 || total < required) return;
  ShortagePrompt prompt{.listener = Handle<HeroPieceSynthesisMenu>(this).Lock()};
  prompt.sortingOrder = maxSortOrder;
  prompt.depth = maxDepth;
  prompt.layer = std::numeric_limits<int>::min();
  // The price of one result: a player short of the rest learns it from the server's refusal.
  if (!user->OnUsing(PriceCurrency(), synthesisPrice, prompt)) return;
  // The question names the pieces that will be used, not those entered: 37 at 10 each asks about
  // 30 pieces for 3 results.
  const int outputs = total / required;
  Ask(FormatLocal("CONFIRM_HERO_PIECE_SYNTHESIS", outputs * required, outputs),
      BindWeak([this, targets] { Synthesise(targets); }));
}

void HeroPieceSynthesisMenu::Synthesise(List<Handle<UIListItemHeroPieceSynthesis>> targets) {
  // Rows may have gone while the question was open. They are dropped before the trimming, so that
  // the trimmed counts and the targets keep the same indices.
  targets = targets.Where([](const auto& row) { return bool(row); });
  const List<int> trimmed = TrimmedInputs(targets.Select([](const auto& row) { return row->InputCount; }), Required());
  Dict input;
  for (int i = 0; i < targets.Count(); ++i) {
    // The count goes through the row, which limits it to the pieces available and updates the
    // menu. The request then takes InputCount from the row, so it matches what the player sees.
    targets[i]->SetOutputCount(trimmed[i]);
    input.Set(ToText(targets[i]->data->ID), targets[i]->InputCount);
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  const Dict params{{"InputInfo", input}, {"Tier", lastSelectedKey / 10}, {"SubTier", lastSelectedKey % 10}};
  user->CallCloudFunction("SynthesisHeroPiece", params, BindWeak([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            // The wait box is taken down before this test, so it does not stay up
                            // when the menu was closed during the call.
                            if (sceneClosed) return;
                            if (!result.Succeeded()) {
                              return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            const Value rewards = result.reply.GetOr("Rewards");
                            StartRoutine(ShowResult(rewards.IsList() ? rewards.AsList() : List<Value>{}));
                          }));
}

Routine HeroPieceSynthesisMenu::ShowResult(List<Value> rewards) {
  List<Ref<CardGachaResultInfo>> results;
  for (const Value& entry : rewards) {
    // Entries other than hero pieces are skipped. A count that cannot be parsed becomes 0 and an
    // ID that cannot be parsed becomes -1.
    if (!entry.IsMap() || !entry.AsMap().Contains("HeroPiece")) continue;
    const auto result = New<CardGachaResultInfo>();
    result->Count = Text::TryParseInt(entry["HeroPiece"].ToString()).value_or(0);
    result->MasterID = Text::TryParseInt(entry["Extra"].ToString()).value_or(-1);
    results.Add(result);
  }
  const Ref<SynthesisEffSet> effect =
      synthesisEffList.Find([&](const Ref<SynthesisEffSet>& set) { return set && set->key == lastSelectedKey; });
  if (effect) {
    if (const Handle<Node> shown =
            PlayAt(effect->effTemplate, mainHeroPieceIcon->GetNode()->Parent(), mainHeroPieceIcon)) {
      DestroyAfter(shown, resultDelay + kEffectSeconds);
    }
  }
  co_await Seconds(resultDelay);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  ClientUtil::LoadScene<CardGachaGetListView>(
      "GachaGetListView", BindWeak([this, results](Handle<CardGachaGetListView> view) {
        // Over the menu, in the cards' sorting layer.
        view->ApplySceneSortAndDepth("Card", kUnchanged, maxDepth + 1, Layers::Find("UI"));
        view->ShowSynthesisResult(results);
      }),
      this);
  // The groups are rebuilt from the player's cards before the list, which reads them. Applying the
  // rows again also clears the inputs that were just spent and shows the pieces now available.
  GroupCards();
  SetCardList(lastSelectedKey);
}

/*
 * Runs the enchant panel, where runes are fed to a myth card for experience, and a small evolve
 * panel that holds its card and player. Apply binds a card and resets the panel; filling the slots
 * then leads through UpdateUI, which sums the runes into totalExp and previews the resulting
 * level. Enchant asks for confirmation, SendEnchant makes the server call, and on success the card
 * menu takes over with the reply. StartEnchant and FeedExp are the animations of the result, and
 * ReqClose either resets the panel for another round or closes it. The slots are the one record of
 * what is being fed: the total, the confirmation and the request read them afresh.
 */
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/delayed_actions.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/scene/tween.h"
#include "platform/widgets/widget.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kGaugeRollSeconds = 1;
constexpr float kBlinkAlpha = 0.33f;
constexpr float kBlinkSeconds = 0.5f;
constexpr float kTotalExpDrop = -15;   // where the total waits while it is fed in
constexpr float kPressSeconds = 0.2f;  // a longer press shows the rune's tooltip instead

// Limits what the automatic choice may take: experience runes, or runes already in the collection.
// Runes picked by hand aren't held to this; Enchant warns about uncollected ones instead.
bool Eligible(const MasterRune& rune, const List<int>& collection) {
  return rune.IsExpRune() || collection.Contains(rune.ID);
}

}  // namespace

// The enchant panel.

List<Ref<RuneInfo>> MythEnchantMenu::OfferedRunes(const UserInfo& user) {
  const List<int> collection = Util::ConvertBitArray(user.RuneCollection);
  List<Ref<RuneInfo>> runes = user.allRunes.Where([](const auto& rune) { return rune && rune->GetMasterRune(); });
  // Tuples compare from left to right and false sorts before true, so the negated tests put new
  // runes first, then experience runes, then collected ones. After that the minus signs put higher
  // use counts, tiers and IDs first. A new ordinary rune thus comes before an experience rune that
  // isn't new.
  const auto key = [&](const Ref<RuneInfo>& rune) {
    const Ref<MasterRune> m = rune->GetMasterRune();
    const bool fresh = user.NotiData && user.NotiData->IsNewRune(rune);
    return std::tuple(!fresh, !m->IsExpRune(), !collection.Contains(m->ID), -m->UseCount, -m->Tier, -(m->ID + 1),
                      -m->ID);
  };
  std::stable_sort(runes.Items().begin(), runes.Items().end(),
                   [&](const auto& x, const auto& y) { return key(x) < key(y); });
  return runes;
}

void MythEnchantMenu::OnCreate() { addExpText->GetNode()->SetActive(false); }

void MythEnchantMenu::Apply(const Handle<MenuCardViewer>& viewer, const Ref<UserInfo>& player) {
  cardViewer = viewer;
  user = player;
  // -1 marks that nothing has been previewed yet, so the UpdateUI below sets the bar at once
  // instead of rolling it from the previous card's value.
  lastExpectLevel = -1;
  addExpText->GetNode()->SetActive(false);
  // ReqClose calls this again after an enchant, when FeedExp has hidden the bar and StartEnchant
  // has enlarged it. A scale tween still running would undo the reset.
  Tween::CancelAll(expRoot);
  expRoot->SetLocalScale(1.f);
  expRoot->SetActive(true);
  enchantBtn->SetActive(true);
  runeInven->SetActive(true);
  // The slots are emptied before UpdateUI, which would otherwise count the runes of the last
  // round.
  for (const auto& slot : slots) slot->Init();
  UpdateRuneInven();
  UpdateUI();
  UpdatePriceUI();
  // Brings back what StartEnchant faded out, and below it the total that was moved down.
  for (const Handle<Widget>& faded : {buttonUI, magicStar, magicCircle}) faded->SetAlpha(1);
  totalExpText->GetNode()->SetLocalPosition({});
  // Stopping first keeps a repeated Apply from leaving two clocks running.
  clock.Stop();
  clock = StartRoutine(UpdateByTime());
}

void MythEnchantMenu::UpdateRuneInven() {
  const List<int> collection = Util::ConvertBitArray(user->RuneCollection);
  runeInvenList->Apply(OfferedRunes(*user), user);
  const auto rows = runeInvenList->GetAllItems<UIListItemDragRune>();
  for (int i = 0; i < rows.Count(); ++i) {
    const auto& row = rows[i];
    row->manageType = RuneManageType::MythEnchant;
    row->GetNode()->SetName(Format("MythEnchantInvenRune{0}", i));
    row->listener = cardMenu;
    row->drag_Lock_or_Using = false;
    // Has to come before the test below, which reads the mark to disable runes already in use.
    row->UpdateUsingMark(user->BattleSetting);
    row->UpdateUserInfo(user, collection);
    if (row->IsArtificialRune() || row->usingMark->IsActive()) {
      row->DisableItem();
    } else {
      row->EnableItem();
    }
  }
}

// Answers from the flag left by the last ShowExpectedLevel. The rune that crosses the top is still
// taken: with 900 of 1000 and 80 fed, another 80 is accepted, and only then does this turn false.
bool MythEnchantMenu::Takes(const Ref<RuneInfo>&) const { return !fullExp; }

void MythEnchantMenu::UpdateUI() {
  // Sets totalExp, which ShowExpectedLevel reads, so the order matters.
  ShowFedTotal();
  ShowExpectedLevel(*cardViewer->ci);
}

// The runes in the feed places add up; the enchant button waits for one, or the automatic choice offers them.
void MythEnchantMenu::ShowFedTotal() {
  totalExp = 0;
  bool anyFilled = false;
  for (const auto& slot : slots) {
    if (const Ref<RuneInfo> rune = slot->Rune()) {
      totalExp += rune->GetMasterRune()->Exp;
      anyFilled = true;
    }
  }
  totalExpText->SetText(Format("{0} +{1}", GetLocalStr("CODE_EXP"), totalExp));
  const List<int> collection = Util::ConvertBitArray(user->RuneCollection);
  const bool ownsEligible = user->allRunes.Any(
      [&](const auto& rune) { return rune->GetMasterRune() && Eligible(*rune->GetMasterRune(), collection); });
  // With a rune fed, the enchant button shows and can be pressed. With none fed, the automatic
  // choice takes its place if the player owns an eligible rune; otherwise the enchant button shows
  // but can't be pressed.
  enchantBtn->SetActive(anyFilled || !ownsEligible);
  if (const Handle<Button> button = enchantBtn->Get<Button>()) button->SetInteractable(anyFilled);
  autoSelectBtn->SetActive(!anyFilled && ownsEligible);
}

// The level the fed runes would bring, red past the card's top and green below it, and the bar rolled to it.
void MythEnchantMenu::ShowExpectedLevel(const CardInfo& card) {
  const int e = card.exp();
  const int m = card.GetAccExp(card.maxLevel());
  fullExp = e + totalExp >= m;
  const std::string colour = fullExp ? "FF0000" : totalExp > 0 ? "00FF00" : "FFFFFF";
  // Works on experience counted from the first level. If the levels before the card's took 300 and
  // it holds 50, feeding 120 gives 470; should the next level begin at 450, the preview is that
  // level with 20 on its bar.
  const int target = card.GetAccExp(card.level() - 1) + card.currentExp() + totalExp;
  // At the level cap the surplus stays in expectExp, which may then exceed the requirement and is
  // shown in red.
  const int level = std::min(card.GetLevelFromExp(target), card.GetMasterCard()->MaxLv);
  const int expectExp = target - card.GetAccExp(level - 1);
  // At least 1, because the bar's share is divided by it.
  const int expectReqExp = std::max(1, card.GetReqExp(level));
  if (cardViewer->level) {
    cardViewer->level->SetText("[" + colour + "]" + GetLocalStr("CODE_LV", false, level) + "[-]");
  }
  RollExpGauge(level, expectExp, expectReqExp);
  lastExpectLevel = level;
  // A blink already running is left alone, so feeding a further rune doesn't restart it.
  if (totalExp > 0 && cardViewer->level && !levelTweener.IsRunning()) {
    cardViewer->level->SetAlpha(1);
    levelTweener = Tween::Alpha(cardViewer->level, kBlinkAlpha, kBlinkSeconds).Eased(Ease::InQuad).PingPong();
  } else if (totalExp == 0 && levelTweener.IsRunning()) {
    StopLevelBlink();
  }
}

void MythEnchantMenu::RollExpGauge(int level, int expectExp, int expectReqExp) {
  const auto expLine = [expectReqExp](int shown) {
    return shown > expectReqExp ? Format("[FF0000]{0}[-] / {1}", shown, expectReqExp)
                                : Format("{0} / {1}", shown, expectReqExp);
  };
  const float end = static_cast<float>(expectExp) / static_cast<float>(expectReqExp);
  // Two rolls at once would both write to the bar. The new one starts from the bar's present value
  // when the level is unchanged, so an interrupted roll carries on without a jump.
  gaugeRoll.Cancel();
  if (lastExpectLevel == -1) {
    expText->SetText(expLine(expectExp));
    expGauge->SetGauge(expectExp, expectReqExp, true);
  } else {
    // A level gained starts the bar from empty, one lost from full: the bar shows the previewed level's share.
    const float start = level > lastExpectLevel   ? 0.f
                        : level < lastExpectLevel ? 1.f
                                                  : static_cast<float>(expGauge->mValue);
    const Handle<MythEnchantMenu> self = this;
    gaugeRoll = Tween::Number(GetNode(), start, end, kGaugeRollSeconds,
                              [self, expLine, expectReqExp](float v) {
                                if (!self) return;
                                self->expGauge->SetGauge(v * expectReqExp, expectReqExp, true);
                                self->expText->SetText(expLine(static_cast<int>(std::floor(v * expectReqExp))));
                              })
                    .Eased(Ease::OutQuad)
                    .OnComplete([self, expLine, expectExp] {
                      // Writes the exact figure at the end, as rounding down a float product can
                      // land one short.
                      if (self) self->expText->SetText(expLine(expectExp));
                    });
  }
}

void MythEnchantMenu::StopLevelBlink() {
  levelTweener.Cancel();
  levelTweener = {};
  // Close gets here without checking that a card was ever bound.
  if (!cardViewer || !cardViewer->level || !cardViewer->ci) return;
  cardViewer->level->SetAlpha(1);
  cardViewer->level->SetText(GetLocalStr("CODE_LV", false, cardViewer->ci->level()));
}

void MythEnchantMenu::Close() {
  PopupController::Close();
  StopLevelBlink();
}

void MythEnchantMenu::UpdatePriceUI() {
  // Without a card the price counts as 0, which shows the panel as free.
  const int price = cardViewer && cardViewer->ci ? cardViewer->ci->GetEnchantMythPrice() : 0;
  priceLabel->SetText(ToText(price));
  freeRoot->SetActive(price < 1);
  mythFreeEnchant1->SetActive(price < 1);
  mythFreeEnchant2->SetActive(price < 1);
  priceRoot->SetActive(price > 0);
}

// Never ends by itself; it runs until the clock is stopped. Reading the price again every second
// lets a change show while the panel is open.
Routine MythEnchantMenu::UpdateByTime() {
  while (true) {
    UpdatePriceUI();
    if (tooltip && priceRoot->IsActive()) {
      const DateTime now = Util::GetServerTime();
      // Cutting the server time down to its date and adding a day gives the next midnight: at
      // 21:30 the tooltip counts down from 2 hours 30 minutes.
      const DateTime midnight = DateTime(now.Year(), now.Month(), now.Day()).AddDays(1);
      tooltip->SetDesc(GetLocalStr("TOOLTIP_MYTH_ENCHANT_PRICE", false, ClientUtil::GetRemainTimeStr(midnight - now)));
    }
    co_await Seconds(1);
  }
}

void MythEnchantMenu::ShowAddExp(int exp) {
  addExpText->GetNode()->SetActive(false);
  addExpText->GetNode()->SetActive(true);
  // Anything below 1 is treated as a loss, zero included: red, without a plus sign, and moving the
  // other way.
  addExpText->SetColor(exp < 1 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
  addExpText->SetText(Format("{0} {1}{2}", GetLocalStr("CODE_EXP"), exp >= 1 ? "+" : "", exp));
  // Taking the absolute value first makes the direction independent of the previous call: 30
  // becomes -30 for a loss and 30 again for the next gain.
  addExpTweener->to.y = exp < 1 ? -std::abs(addExpTweener->to.y) : std::abs(addExpTweener->to.y);
  addExpTweener->Replay();
}

void MythEnchantMenu::OnInvenItemClicked(const Handle<UIListItemDragRune>& row) {
  if (row->GetPressTime() > kPressSeconds) return;
  // A rune already in a slot is taken out by the same click that would put another one in.
  if (slots.Any([&](const auto& slot) { return slot->selectedItem == row; })) return UnselectInvenRune(row);
  OnClickInvenRune(row);
}

void MythEnchantMenu::OnClickInvenRune(const Handle<UIListItemDragRune>& row) {
  if (row->GetPressTime() > kPressSeconds) return;
  // With the slots full, the click does nothing.
  if (const auto free = slots.Find([](const auto& slot) { return !slot->selectedItem; })) free->OnRuneDrop(row, true);
}

void MythEnchantMenu::UnselectInvenRune(const Handle<UIListItemDragRune>& row) {
  if (const auto holder = slots.Find([&](const auto& slot) { return slot->selectedItem == row; })) holder->OnClick();
}

void MythEnchantMenu::AutoSelectRune() {
  const Ref<CardInfo> card = cardViewer->ci;
  const List<int> collection = Util::ConvertBitArray(user->RuneCollection);
  const int e = card->exp();
  const int m = card->GetAccExp(card->maxLevel());
  List<Handle<UIListItemDragRune>> chosen;
  int sum = 0;
  for (const auto& row : runeInvenList->GetAllItems<UIListItemDragRune>()) {
    // The test comes before a rune is added, so the last one may overshoot. From 900 of 1000 with
    // runes worth 60, two are chosen: 960 is still short, 1020 stops the loop.
    if (e + sum >= m || chosen.Count() >= slots.Count()) break;
    if (row->usingMark->IsActive() || row->IsArtificialRune()) continue;
    const Ref<MasterRune> master = row->GetData()->GetMasterRune();
    if (!Eligible(*master, collection)) continue;
    chosen.Add(row);
    sum += master->Exp;
  }
  // Fills from the first slot on; ShowFedTotal offers the automatic choice only while the slots
  // are empty.
  for (int i = 0; i < chosen.Count() && i < slots.Count(); ++i) slots[i]->OnRuneDrop(chosen[i], false);
  ShowAddExp(sum);
  UpdateUI();
}

void MythEnchantMenu::Enchant() {
  mythFreeEnchant1->SetActive(false);
  mythFreeEnchant2->SetActive(false);
  const Ref<CardInfo> card = cardViewer->ci;
  const int price = card->GetEnchantMythPrice();
  // Free enchants skip the payment check; if it refuses, nothing is asked or sent.
  if (price >= 1 && !user->OnUsing("Cash", price, {.listener = Ref<Object>(this)})) return;
  List<std::string> names;
  List<Ref<RuneInfo>> fed;
  for (const auto& slot : slots) {
    if (const Ref<RuneInfo> rune = slot->Rune()) {
      names.Add(rune->GetMasterRune()->GetName());
      fed.Add(rune);
    }
  }
  std::string body = Text::Join(names, ", ");
  if (price > 0) body += "\n" + ClientUtil::GetRewardsInfoStr({New<GeneralReward>("Cash", price)});
  const List<Ref<MasterRune>> warned = NotCollectedRunes(*user, fed);
  if (!warned.Empty() && reqUseNonCollectedRune) {
    List<std::string> warnedNames;
    for (const auto& rune : warned) {
      // Two copies of a rune are named once in the warning, though the list of fed runes above
      // names both.
      if (!warnedNames.Contains(rune->GetName())) warnedNames.Add(rune->GetName());
    }
    body += "\n\n" + GetLocalStr("LABEL_CONFIRM_USE_NOTCOLLECTED_RUNE", false, Text::Join(warnedNames, ", "));
  }
  std::string message = GetLocalStr("POPUP_ENCHANT_MYTH", false, body);
  if (fed.Count() < slots.Count()) message += "\n" + GetLocalStr("WARNING_ENCHANT_RUNE_COUNT");
  if (!warned.Empty() && reqUseNonCollectedRune) {
    // Ticking the box clears reqUseNonCollectedRune, so later enchants take the plain popup below.
    // The last callback turns the warning back on, whatever was ticked.
    ClientUtil::ShowYesNoPopupWithCheckBox(message, this, BindWeak([this] { SendEnchant(); }),
                                           BindWeak([this](bool checked) { reqUseNonCollectedRune = !checked; }),
                                           BindWeak([this] { reqUseNonCollectedRune = true; }));
    return;
  }
  ClientUtil::ShowYesNoPopupBox(message, this, BindWeak([this] { SendEnchant(); }));
}

void MythEnchantMenu::SendEnchant() {
  const Ref<CardInfo> card = cardViewer->ci;
  List<std::string> ids;
  for (const auto& slot : slots) {
    if (const Ref<RuneInfo> rune = slot->Rune()) ids.Add(rune->objectId);
  }
  // A running clock would bring back the free marks that StartEnchant hides. A failed call starts
  // it again.
  clock.Stop();
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  // Copied before the call, so the old level and experience stay available whatever happens to the
  // card's record afterwards.
  cardMenu->cardBeforeUpgrade = Util::DeepCopy(card);
  user->CallCloudFunction("EnchantMyth",
                          {{"UserCardID", card->ID}, {"CardObjectID", card->objectId}, {"Runes", Value(ids)}},
                          BindWeak([this, ids](const CloudResult& result) {
                            cardMenu->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              clock = StartRoutine(UpdateByTime());
                              return cardMenu->Send(EPopupMsg::RequireToastMsg, {result.ErrNo()});
                            }
                            // A refused enchant is a failed call, so a reply here is the server's enchant.
                            user->DeleteRune(ids);
                            runeInven->SetActive(false);
                            StopLevelBlink();
                            cardMenu->Send(EPopupMsg::MythCardEnchanted);
                            cardMenu->StartRoutine(cardMenu->OnUpgradeComplete(result.reply, "Enchant"));
                          }));
}

Routine MythEnchantMenu::StartEnchant() {
  const Ref<CardInfo> card = cardViewer->ci;
  mythFreeEnchant1->SetActive(false);
  mythFreeEnchant2->SetActive(false);
  // Replaces the previewed figures with the card's own before the animation begins.
  const int req = std::max(1, card->GetReqExp(card->level()));
  expText->SetText(Format("{0} / {1}", card->currentExp(), req));
  expGauge->SetGauge(card->currentExp(), req, true);
  const Handle<Node> circle = magicCircle->GetNode();
  const Handle<Node> row = slotRoot ? slotRoot : circle;
  const auto burst = [](const Handle<Node>& templ, const Handle<Node>& parent) {
    const Handle<Node> made = Instantiate(templ, parent);
    ClientUtil::InitTransform(made);
    made->SetActive(true);
    DestroyAfter(made, 3);
  };
  burst(startEnchantEff, row);
  burst(startEnchantEff2, circle);
  co_await Seconds(0.33f);
  for (const auto& slot : slots) {
    // Empty slots vanish at once; filled ones fly to the origin and are hidden on arrival.
    if (!slot->selectedItem) {
      slot->GetNode()->SetActive(false);
      continue;
    }
    slot->ShowEnchantEff();
    const Handle<Node> place = slot->GetNode();
    Tween::Move(place, {}, 0.6f).Eased(Ease::InBack).OnComplete([place] {
      if (place) place->SetActive(false);
    });
  }
  // The flash half a second in, while the panel fades and the card and the bar come forward, each on its own delay.
  StartRoutine(ClientUtil::DelayAction(0.5f, [burst, row, this] { burst(enchantEff, row); }));
  for (const Handle<Widget>& faded : {buttonUI, magicStar, magicCircle}) {
    Tween::Alpha(faded, 0, 0.5f).Eased(Ease::OutSine).Delay(0.3f);
  }
  Tween::Scale(cardViewer->GetNode(), 1.f, 0.5f).Eased(Ease::OutSine).Delay(0.4f);
  Tween::Scale(expRoot, 1.3333f, 0.5f).Eased(Ease::OutSine).Delay(0.4f);
  Tween::MoveY(totalExpText->GetNode(), kTotalExpDrop, 0.5f).Eased(Ease::OutSine).Delay(0.4f);
  // Outlasts the tweens above, the last of which ends after 0.9 seconds, so the caller goes on
  // with the scene at rest.
  co_await Seconds(1.3f);
}

Routine MythEnchantMenu::FeedExp(Ref<CardInfo> oldCard, Ref<CardInfo> newCard, Callback onLevelUp) {
  const int gained = std::max(0, newCard->level() - oldCard->level());
  // Grows more slowly than the levels gained: none takes 0.4 seconds, one takes 1, four take about
  // 2.3. Those four are split over five bars of about 0.46 seconds.
  const float seconds = gained < 1 ? 0.4f : std::pow(static_cast<float>(gained), 0.6f);
  const Handle<MythEnchantMenu> self = this;
  Tween::Number(GetNode(), static_cast<float>(totalExp), 0, seconds, [self](float v) {
    if (self) self->totalExpText->SetText(Format("{0} +{1}", GetLocalStr("CODE_EXP"), static_cast<int>(std::floor(v))));
  });
  // The bar fills each level in turn, over an equal share of the time; a level passed is shown as it fills.
  const auto roll = [self](float from, float to, float duration, int req) {
    Tween::Number(self->GetNode(), from, to, duration, [self, req](float v) {
      if (!self) return;
      self->expGauge->SetGauge(v * req, req, true);
      self->expText->SetText(Format("{0} / {1}", static_cast<int>(std::floor(v * req)), req));
    }).Eased(Ease::OutQuad);
  };
  const int oldLevel = oldCard->level();
  const float step = seconds / static_cast<float>(gained + 1);
  if (gained > 0) {
    // The view counts the levels up on a copy, so that the player's own record never holds a level it passed.
    cardViewer->ci = Util::DeepCopy(cardViewer->ci);
  }
  // Runs once more than the levels gained. From level 3 to 5 it fills the rest of 3, the whole of
  // 4, then 5 up to the new card's current experience.
  for (int i = 0; i <= gained; ++i) {
    const int req = std::max(1, newCard->GetReqExp(oldLevel + i));
    const float from = i > 0        ? 0.f
                       : gained > 0 ? static_cast<float>(expGauge->mValue)
                                    : static_cast<float>(oldCard->currentExp()) / static_cast<float>(req);
    const float to = i == gained ? static_cast<float>(newCard->currentExp()) / static_cast<float>(req) : 1.f;
    roll(from, to, step, req);
    // Waits out the roll just started, so that two of them don't drive the bar together.
    co_await Seconds(step);
    if (i == gained) break;
    cardViewer->ci->SetLevel(oldLevel + i + 1);
    if (cardViewer->level) cardViewer->level->SetText(GetLocalStr("CODE_LV", false, oldLevel + i + 1));
    if (onLevelUp) onLevelUp();
  }
  expRoot->SetActive(false);
  enchantBtn->SetActive(false);
  co_await Seconds(0.5f);
}

// Ignored while an enchant is running. With the result on show, the first request dismisses it
// and, if the enchant group is still active, resets the panel instead of closing it.
void MythEnchantMenu::ReqClose() {
  if (cardMenu->enchanting) return;
  if (cardMenu->upgradeResult->GetNode()->IsActive()) {
    cardMenu->CloseUpgradeResult();
    if (cardMenu->enchantGroup->IsActive()) {  // another enchant, on the same card
      Apply(cardViewer, user);
      // StartEnchant brought the card up to full scale; this returns it to its size beside the
      // panel.
      Tween::Scale(cardViewer->GetNode(), 0.75f, 0.5f).Eased(Ease::OutSine);
      return;
    }
  }
  PopupController::ReqClose();
}

// Only stores the card and the player; extraUI follows the panel's opening and closing instead.
void MythEvolveMenu::Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player) {
  ci = card;
  user = player;
}

void MythEvolveMenu::OnOpen() { extraUI->SetActive(true); }
void MythEvolveMenu::OnClose() { extraUI->SetActive(false); }

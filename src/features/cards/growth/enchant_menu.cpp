// The pages on which experience items are fed to a card: the boxes of the items, the choice and its preview, and the
// enchant page of the card menu.

#include "features/cards/growth/enchant_menu.h"

#include "battle/model/card_info.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// A held button waits this long before its first repeat, and the later delays are halved from it.
constexpr float kFirstRepeat = 0.25f;
constexpr float kFastestRepeat = 0.05f;
constexpr float kStepGrowth = 0.2f;
constexpr float kBlinkPeriod = 0.5f;
constexpr float kBlinkAlpha = 0.33f;
constexpr Color kUnderColor{0.85f, 0.75f, 0.16f, 1};
constexpr Color kFullColor{0.85f, 0, 0, 1};
constexpr int kAboveScreen = 10;  // what the breakthrough page opens stands this far above its screen

// White for nothing chosen, green while some stock is left, red once all of it is chosen: with 5
// owned, 0 is white, 4 green and 5 red.
const char* UseColour(int useCount, int maxCount) {
  if (useCount < 1) return "FFFFFF";
  return useCount < maxCount ? "00FF00" : "FF0000";
}

}  // namespace

// One kind of item.

void CardExpItem::Init(const Ref<UserInfo>& player, const Ref<CardExpItemInfo>& kind) {
  user = player;
  info = kind;
  icon->SetSprite(info->Type);
  if (frame) frame->SetSprite(Format("equip_{0:00}", info->Tier + 1));
  GetNode()->SetName("expItem" + ToText(info->Tier));
}

// Rereads the stock only; the chosen count stays, and it is for the page to set it anew.
void CardExpItem::UpdateUserInfo() {
  maxCount = user->GetCurrency(info->Type);
  icon->gray = maxCount < 1;
  if (frame) frame->gray = maxCount < 1;
  UpdateUI();
}

void CardExpItem::UpdateUI() {
  ShowIfBound(usingRoot, useCount > 0);
  count->SetText(Format("[{0}]{1}[-] / {2}", UseColour(useCount, maxCount), useCount, maxCount));
  // A box with something chosen stays bright even when no more can be added, so that the choice
  // remains readable.
  const float shade = (interactable && maxCount > 0) || useCount > 0 ? 1.f : 0.5f;
  icon->shade = shade;
  count->shade = shade;
  button->SetInteractable(interactable && maxCount >= 1 && useCount < maxCount);
}

// For changes made by the player. The page then recalculates the whole choice, and may lower this
// box's count again if it overflows.
void CardExpItem::Changed() {
  UpdateUI();
  if (page) page->ExpItemChanged();
}

void CardExpItem::Add(int n) {
  if (useCount >= maxCount) return;
  useCount = std::min(useCount + n, maxCount);
  Changed();
}

void CardExpItem::Remove(int n) {
  if (useCount < 1) return;
  useCount = std::max(0, useCount - n);
  Changed();
}

// Repeats while the button is held. The waits run 0.25, 0.125, 0.0625 and then 0.05 seconds, while
// the step grows by 0.2 and is cut to a whole number, so the first five repeats move one item each
// and later ones two or more.
Routine CardExpItem::Repeat(bool adding) {
  float delay = kFirstRepeat;
  float step = 1;
  co_await Seconds(kFirstRepeat);
  while (true) {
    delay = std::max(delay * 0.5f, kFastestRepeat);
    if (adding)
      Add(static_cast<int>(step));
    else
      Remove(static_cast<int>(step));
    step += kStepGrowth;
    // Read after the page has had its say, so the count tested here is the corrected one.
    if (adding ? useCount >= maxCount : useCount <= 0) co_return;
    co_await Seconds(delay);
  }
}

void CardExpItem::OnPressAdd() { StartRoutine(Repeat(true), "Addddddd"); }
void CardExpItem::OnReleaseAdd() { StopRoutine("Addddddd"); }
void CardExpItem::OnPressRemove() { StartRoutine(Repeat(false), "Removeeeeee"); }
void CardExpItem::OnReleaseRemove() { StopRoutine("Removeeeeee"); }

// Deliberately does not tell the page: ExpItemChanged writes its corrected counts through here,
// and a call back to it would recurse without end.
void CardExpItem::SetUseCount(int n) {
  useCount = n;
  UpdateUI();
}

int CardExpItem::GetExp() const { return useCount * info->Exp; }

void CardExpItem::SetInteractable(bool value) {
  interactable = value;
  UpdateUI();
  // Ends a running hold as well, so that a button held when the page becomes full does not go on
  // adding.
  if (!value) {
    StopRoutine("Addddddd");
    StopRoutine("Removeeeeee");
  }
}

// The page.

void ExpFeedPage::OnCreate() { itemTemplate->GetNode()->SetActive(false); }

// Sets the page up for a card, and can be called again for another one. The stock, the viewer and
// maxExp have to be in place before RemoveAll, because the recalculation it starts reads all
// three.
void ExpFeedPage::Prepare(const Ref<CardInfo>& card, const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer,
                          int mostExp, int topLevel) {
  ci = card;
  user = player;
  // The preview raises the level of this copy, which keeps the real card untouched.
  newCi = Util::DeepCopy(card);
  if (expBarForeground) expBarForeground->SetAlpha(1);
  expFeedBar->GetNode()->SetActive(false);
  // The boxes are made once and reused by later calls, which is why the user is handed to them
  // again below.
  if (createdItems.Empty()) {
    for (const Ref<CardExpItemInfo>& kind : MasterTable::Const()->CardExpItems) {
      const Handle<CardExpItem> box = Instantiate(itemTemplate, grid);
      box->GetNode()->SetActive(true);
      box->page = this;
      box->Init(user, kind);
      createdItems.Add(box);
    }
    grid->Reposition();
  }
  for (const auto& box : createdItems) box->user = user;
  UpdateUserInfo();
  cardViewer = viewer;
  maxExp = mostExp;
  maxLevel->SetText(GetLocalStr("CODE_LV", false, topLevel));
  expBar->SetGauge(0, maxExp, true);
  expFeedBar->SetGauge(0, maxExp, true);
  RemoveAll();
  ExpItemChanged();
}

void ExpFeedPage::UpdateUserInfo() {
  for (const auto& box : createdItems) box->UpdateUserInfo();
}

int ExpFeedPage::GetTotalExp() const {
  int total = 0;
  for (const auto& box : createdItems) total += box->GetExp();
  return total;
}

void ExpFeedPage::RemoveAll() {
  for (const auto& box : createdItems) box->SetUseCount(0);
  ExpItemChanged();
}

// Unlike RemoveAll, this leaves the totals, price and preview as they are until the next
// ExpItemChanged.
void ExpFeedPage::ResetExpUseCount() {
  for (const auto& box : createdItems) box->SetUseCount(0);
}

ExpItemChoice ExpFeedPage::GetItemSelctInfoList() const {
  ExpItemChoice choice;
  choice.maxExp = maxExp;
  for (const auto& box : createdItems) choice.rows.Add({box->GetInfo(), box->GetUseCount(), box->GetMaxCount()});
  return choice;
}

// Rows and boxes are matched by index, so the choice must come from GetItemSelctInfoList with its
// rows still in the same order.
void ExpFeedPage::ApplyChoice(const ExpItemChoice& choice) {
  for (int i = 0; i < createdItems.Count(); ++i) createdItems[i]->SetUseCount(choice.rows[i].useCount);
}

void ExpFeedPage::AutoSelect() {
  ExpItemChoice choice = GetItemSelctInfoList();
  choice.RemoveAll();
  choice.AutoSelect();
  ApplyChoice(choice);
  ExpItemChanged();
}

Handle<Label> ExpFeedPage::BlinkingLabel() const { return LevelLabel(); }

// The tweener is created at the first blink and afterwards only switched on and off. Switching it
// off also restores the full alpha, as it may stop halfway through a fade.
void ExpFeedPage::Blink(bool on) {
  const Handle<Label> label = BlinkingLabel();
  if (!label) return;
  if (on) {
    if (!levelTweener) {
      label->SetAlpha(1);
      const auto tween = label->GetNode()->Add<AlphaTweener>();
      tween->from = 1;
      tween->to = kBlinkAlpha;
      tween->duration = kBlinkPeriod;
      tween->ease = Ease::InQuad;
      tween->repeat = TweenStyle::PingPong;
      levelTweener = tween;
    }
    levelTweener->SetEnabled(true);
  } else if (levelTweener) {
    label->SetAlpha(1);
    levelTweener->SetEnabled(false);
  }
}

// Every change of the choice ends here. The overflow is cut and written back to the boxes first,
// so that the price, bar, level and preview below all describe the same corrected counts.
void ExpFeedPage::ExpItemChanged() {
  ExpItemChoice choice = GetItemSelctInfoList();
  const bool owned = choice.rows.Any([](const auto& row) { return row.maxCount > 0; });
  int total = choice.RemoveOverflow();
  ApplyChoice(choice);
  const bool none = total < 1;
  enchantBtn->SetInteractable(!none);
  // One of three buttons fits the state: buy when no item is owned, auto select when items are
  // owned but none is chosen, remove all once something is chosen.
  buyBtn->GetNode()->SetActive(!owned);
  autoSelectBtn->GetNode()->SetActive(owned && none);
  removeAllBtn->GetNode()->SetActive(!none);

  const int price = choice.Price(PriceRatio());
  enchantCost->SetText(ToText(price));
  // A price beyond the player's gold only turns red; the button stays usable, and FeedChosen asks
  // for the gold when it is pressed.
  enchantCost->color = price > user->Gold ? ViewColor::kWorse : ViewColor::kWhite;

  // With maxExp at 0 even an empty choice counts as full: the bar takes its full colour and the
  // boxes are locked.
  const bool under = total < maxExp;
  if (expBarForeground) {
    expBarForeground->color = under ? kUnderColor : kFullColor;
    expBarForeground->SetSprite(under ? "exp_bar_6" : "exp_bar_7");
  }
  const int expected = ExpectedLevel(total);
  const std::string colour = under ? "00FF00" : "FF0000";
  ShowExpectedOnCard(expected, none, colour);
  // Remembered for OnClose, since a choice too small to gain a level colours the card's label
  // without making it blink.
  previewOnCard = !none;
  Blink(expected != ShownLevel());
  for (const auto& box : createdItems) box->SetInteractable(under);
  expText->SetText(Format("{0} / {1}", total, maxExp));
  expText->color = under ? ViewColor::kWhite : ViewColor::kWorse;
  expBar->SetGauge(total, maxExp);
  const int returned = choice.ReturnedExp();
  returnExp->GetNode()->SetActive(returned > 0);
  if (returned > 0) returnExp->SetText(GetLocalStr("CODE_RETURN_CARD_EXP_ITEM", false, returned));
  ShowPreview(expected);
}

void ExpFeedPage::OnOpen() { extraUI->SetActive(true); }

// The feed's bar fills with what was chosen while the card's level counts up: a second for one level, and less for
// each more. Gives the seconds that the levels take.
float ExpFeedPage::StartFeed(int levels) {
  // One level takes 1 second, four take about 2.3, or 0.57 each. A negative difference is raised
  // to 0, as its fractional power would not be a number.
  const float totalTime = std::pow(static_cast<float>(std::max(levels, 0)), 0.6f);
  expText->SetText("");
  expText->color = ViewColor::kWhite;
  // The blink has to stop before the alpha is reset, or it would go on changing it.
  if (levelTweener) levelTweener->SetEnabled(false);
  if (const auto label = LevelLabel()) label->SetAlpha(1);
  expFeedBar->GetNode()->SetActive(true);
  if (expBarForeground) expBarForeground->SetAlpha(0.5f);
  // Read from the boxes, so their use counts must not be reset before the feed starts. Experience
  // beyond maxExp is not shown on the bar.
  const int fed = std::min(GetTotalExp(), maxExp);
  // The extra 0.3 seconds let the bar move even when no level is gained.
  Tween::Number(this, 0, static_cast<float>(fed), totalTime + 0.3f,
                [this](float value) { expFeedBar->SetGauge(value, maxExp, true); });
  return totalTime;
}

void ExpFeedPage::OnClose() {
  extraUI->SetActive(false);
  const bool blinked = static_cast<bool>(levelTweener);
  if (blinked) {
    levelTweener->SetEnabled(false);
    Destroy(levelTweener);
    levelTweener = nullptr;
    if (const auto label = BlinkingLabel()) label->SetAlpha(1);
  }
  // A preview that reached no other level never blinked, yet its colour is on the card's level: it goes with the page.
  if ((blinked || previewOnCard) && cardViewer && ci) cardViewer->UpdateCardLevelText(ci);
  previewOnCard = false;
  // Set by FeedChosen after a successful feed; a negative value leaves the stored preference
  // alone.
  if (lastFeedID >= 0) Preferences::SetInt("LastFeedCardID", lastFeedID);
}

void ExpFeedPage::OpenChargingStation() {
  const Ref<UserInfo> player = user;
  const Handle<ScenePopupController> screen = Screen();
  ClientUtil::ScreenRequest request =
      ClientUtil::ScreenRequest::For<ScenePopupController>("ChargingStationPopup", {}, screen);
  const bool over = StationOverScreen();
  const int layer = GetNode()->Layer();
  // The callback captures copies of what it needs rather than the page itself, so it does not
  // depend on the page when the station is filled.
  request.fill = [player, screen, over, layer](Handle<ScenePopupController> station) {
    if (over && screen) {
      station->ApplySceneSortAndDepth("Top", screen->maxSortOrder + kAboveScreen, screen->maxDepth + kAboveScreen,
                                      layer);
    }
    station->GetNode()->CallByName("Apply", {"CardExp", player});
  };
  ClientUtil::OpenScreen(std::move(request));
}

// The enchant page.

Handle<ScenePopupController> EnchantMenu::Screen() const { return cardMenu; }
double EnchantMenu::PriceRatio() const { return MasterTable::Const()->EnchantPriceRatio; }
Handle<Label> EnchantMenu::LevelLabel() const { return cardViewer ? cardViewer->level : nullptr; }
// Falls back to the page's own card while the viewer has none to show.
int EnchantMenu::ShownLevel() const { return cardViewer && cardViewer->ci ? cardViewer->ci->level() : ci->level(); }

void EnchantMenu::Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player) {
  // The last point is held back: if GetAccExp gives 1000 and the card has 400, then 599 can be fed
  // and the card ends at 999.
  Prepare(card, player, cardMenu->GetSelectedCardViewer(), card->GetAccExp(card->maxLevel()) - card->exp() - 1,
          card->maxLevel());
}

int EnchantMenu::ExpectedLevel(int total) const {
  // The total can exceed maxExp by part of an item, so the level is capped.
  return std::min(ci->maxLevel(), ci->GetLevelFromExp(ci->exp() + total));
}

void EnchantMenu::ShowExpectedOnCard(int expected, bool none, const std::string& colour) {
  const std::string text = GetLocalStr("CODE_LV", false, expected);
  const std::string marked = none ? text : "[" + colour + "]" + text + "[-]";
  expectLevel->SetText(marked);
  expectLevel->GetNode()->SetActive(!none);
  if (const auto label = LevelLabel()) label->SetText(marked);
}

std::string ExpFeedPage::RefusalWords(const CloudResult& result) const { return result.ErrNo(); }
std::string EnchantMenu::RefusalWords(const CloudResult& result) const { return RefusalText(result); }

void EnchantMenu::ShowPreview(int expected) {
  newCi->SetLevel(expected);
  newCi->UpdateBasicInfo(0, false);
  enchantPreview->Show("TITLE_ENCHANT_PREVIEW", ci, newCi);
}

template <class Menu>
void ExpFeedPage::FeedChosen(const Handle<Menu>& menu, FeedCall feed, const ShortagePrompt& prompt) {
  // The shared path of both feeding screens. An empty choice or a failed gold check ends it before
  // the wait box appears or anything is sent.
  const ExpItemChoice choice = GetItemSelctInfoList();
  if (choice.TotalExp() < 1) return;
  if (!user->OnUsing("Gold", choice.Price(PriceRatio()), prompt)) return;
  menu->Send(EPopupMsg::WaitBoxOn);
  // Copied before the call, because the answer replaces the player's card before the callback runs
  // and the effects need the old state.
  menu->cardBeforeUpgrade = Util::DeepCopy(ci);
  // Kept by value, as the page may show another card by the time the answer arrives.
  const int cardID = ci->ID;
  feed(user, ci, choice.UseCounts(),
       Bind([this, menu, cardID](const CloudResult& result, const Ref<CardInfo>& updated) {
         // Comes before the early returns, so that a refusal or a closed screen does not leave the
         // wait box up.
         menu->Send(EPopupMsg::WaitBoxOff);
         if (!updated) return menu->Toast(RefusalWords(result));
         if (menu->sceneClosed) return;
         menu->StartRoutine(menu->OnUpgradeComplete(result.reply, "Enchant"));
         lastFeedID = cardID;
       }));
}
// The template's body is in this source file, so each menu type used from another one needs its
// explicit instantiation here.
template void ExpFeedPage::FeedChosen(const Handle<CardMenu>&, FeedCall, const ShortagePrompt&);
template void ExpFeedPage::FeedChosen(const Handle<CardBTMenu>&, FeedCall, const ShortagePrompt&);

void EnchantMenu::Enchant() { FeedChosen(cardMenu, CardGrowthCalls::Enchant, {.listener = cardMenu.Lock()}); }

void EnchantMenu::OnClose() { ExpFeedPage::OnClose(); }

Routine EnchantMenu::FeedExp(Ref<CardInfo> oldCardInfo, Ref<CardInfo> newCardInfo, std::function<void()> onLevelUp) {
  const int diffLevel = newCardInfo->level() - oldCardInfo->level();
  const float totalTime = StartFeed(diffLevel);
  // From level 10 to 13 the label shows 11, 12 and 13, about 0.64 seconds apart. With no level
  // gained the loop is skipped, which also avoids dividing by zero.
  for (int i = 0; i < diffLevel; ++i) {
    co_await Seconds(totalTime / diffLevel);
    // Tested again after each wait, as the viewer or its card may have gone in the meantime.
    if (cardViewer && cardViewer->ci) {
      cardViewer->ci->SetLevel(oldCardInfo->level() + i + 1);
      if (const auto label = LevelLabel()) label->SetText(GetLocalStr("CODE_LV", false, oldCardInfo->level() + i + 1));
    }
    if (onLevelUp) onLevelUp();
  }
  if (const auto label = LevelLabel()) label->SetText(GetLocalStr("CODE_LV", false, ci->level()));
  // The bar runs 0.3 seconds longer than the levels, so this wait lets it finish before the
  // routine ends.
  co_await Seconds(0.5f);
}

/*
 * Carries out the actions that a tutorial row can name: waiting for touches, buttons, cards and
 * screens, showing words, moving things into view and keeping small records. FindStepFunction
 * turns the name into a member coroutine, and the runner awaits it with the row's parameter, so a
 * step holds the player for as long as its coroutine runs. Steps hand state on through the
 * runner's fields: BlockAllCard has to come before WaitCardClick, which searches the cards it
 * locked. Steps that hold the table or a button while they wait leave enough there for
 * StopTutorial to free them when a lesson ends midway.
 */
#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"
#include "app/tutorial/tutorial_params.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "core/text_util.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/scene/main_queue.h"
#include "platform/scene/resources.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/screen.h"

// The routines that the rows of a tutorial name in `Func`. Each takes the row's whole `FuncParam`; one that cannot
// read it logs the parameter and ends at once, so that a wrong row never holds a player on a step.
namespace {

using namespace TutorialParams;

// With the game held still the scaled frame time is 0, and a countdown fed with it would never
// end. The choice is made anew on each call, so one wait can span a pause.
float FrameSeconds() { return IsGamePaused() ? FrameClock::UnscaledDelta() : FrameClock::Delta(); }

// A card's place in the deck: the table card that stands for it.
int SlotOf(const CardInfo& card) {
  int atb = static_cast<int>(card.atb);
  // Wild has no stretch of slots of its own: it shares that of attribute 0.
  if (card.atb == CardAttribute::Wild) atb = 0;
  int job = static_cast<int>(card.job);
  // These four have no slot of their own either; each borrows that of one job, and Wild shares the
  // Knight with Sword.
  switch (card.job) {
    case Job::Sword: job = static_cast<int>(Job::Knight); break;
    case Job::Magic: job = static_cast<int>(Job::Shaman); break;
    case Job::Faith: job = static_cast<int>(Job::Monk); break;
    case Job::Wild: job = static_cast<int>(Job::Knight); break;
    default: break;
  }
  // Slots run attribute by attribute, JOB_COUNT to each: were JOB_COUNT 9, attribute 2 with job 4
  // would give 2 * 9 + 4 = 22.
  return atb * JOB_COUNT + job;
}

// The line-up keeps a page for each kind of job: swords on page 2, magic on page 1, faith on page 0, and the wild jobs
// with the swords.
int PageOf(const CardInfo& card) {
  // Counting down from 2 turns category 0 into page 2, 1 into page 1 and 2 into page 0. Wild is
  // caught first, so its number never enters the subtraction.
  const JobCategory category = card.jobCatagory();
  return category == JobCategory::Wild ? 2 : 2 - static_cast<int>(category);
}

// The first card past the starting ones that is not a myth.
Ref<CardInfo> FirstNewCard(const UserInfo& user) {
  // Goes by the order of allCards, not by the lowest ID. Null when the player has no such card,
  // which both callers check.
  return user.allCards.Find([](const Ref<CardInfo>& card) { return card->ID >= 27 && card->tier() < MYTH_TIER; });
}

}  // namespace

// Gives null for a name that is not listed; CallStepFunction logs that and lets the step pass. The
// map is built on the first call and kept. A new step function needs its line here, and must take
// one string and return a Routine to fit StepFunction. ShowText has two overloads, and the map's
// value type picks the one that takes a string.
TutorialSystem::StepFunction TutorialSystem::FindStepFunction(const std::string& name) {
  static const Map<std::string, StepFunction> functions = {
      {"WaitTouch", &TutorialSystem::WaitTouch},
      {"WaitForSeconds", &TutorialSystem::WaitForSeconds},
      {"WaitTouchForSeconds", &TutorialSystem::WaitTouchForSeconds},
      {"WaitButtonClick", &TutorialSystem::WaitButtonClick},
      {"BlockAllCard", &TutorialSystem::BlockAllCard},
      {"WaitCardClick", &TutorialSystem::WaitCardClick},
      {"DragCardList", &TutorialSystem::DragCardList},
      {"SetCardPageIndex", &TutorialSystem::SetCardPageIndex},
      {"UseCard", &TutorialSystem::UseCard},
      {"AddHand", &TutorialSystem::AddHand},
      {"BlockMessage", &TutorialSystem::BlockMessage},
      {"UnblockMessage", &TutorialSystem::UnblockMessage},
      {"BlockUsedClick", &TutorialSystem::BlockUsedClick},
      {"BlockDeckClick", &TutorialSystem::BlockDeckClick},
      {"PauseWorld", &TutorialSystem::PauseWorld},
      {"ResumeWorld", &TutorialSystem::ResumeWorld},
      {"WaitMessage", &TutorialSystem::WaitMessage},
      {"WaitEvent", &TutorialSystem::WaitEvent},
      {"CheckMultiplier", &TutorialSystem::CheckMultiplier},
      {"WaitTopPopup", &TutorialSystem::WaitTopPopup},
      {"WaitForFindObject", &TutorialSystem::WaitForFindObject},
      {"ShowText", &TutorialSystem::ShowText},
      {"HideText", &TutorialSystem::HideText},
      {"ChangeBlackAlpha", &TutorialSystem::ChangeBlackAlpha},
      {"FreePlay", &TutorialSystem::FreePlay},
      {"ShowVideo", &TutorialSystem::ShowVideo},
      {"SetVideoTexture", &TutorialSystem::SetVideoTexture},
      {"HideVideo", &TutorialSystem::HideVideo},
      {"HighlightCardByVideoTime", &TutorialSystem::HighlightCardByVideoTime},
      {"HideMainMenuButtons", &TutorialSystem::HideMainMenuButtons},
      {"HideLeftSlideButtons", &TutorialSystem::HideLeftSlideButtons},
      {"ShowDiaryMenu", &TutorialSystem::ShowDiaryMenu},
      {"MoveObject", &TutorialSystem::MoveObject},
      {"MoveObjectY", &TutorialSystem::MoveObjectY},
      {"ChangeScale", &TutorialSystem::ChangeScale},
      {"ToFirstSibling", &TutorialSystem::ToFirstSibling},
      {"SetInteractable", &TutorialSystem::SetInteractable},
      {"ClaimEasterEggReward", &TutorialSystem::ClaimEasterEggReward},
      {"SaveDynamoLog", &TutorialSystem::SaveDynamoLog},
      {"UserActionAnalyzerCustomEvent", &TutorialSystem::UserActionAnalyzerCustomEvent},
      {"SaveLocalPrefs", &TutorialSystem::SaveLocalPrefs},
      {"DeleteLocalPrefs", &TutorialSystem::DeleteLocalPrefs},
      {"LinkTutorialGroup", &TutorialSystem::LinkTutorialGroup},
      {"ClearNewRuneNotiData", &TutorialSystem::ClearNewRuneNotiData},
      {"UpdateMythEnchantRuneInven", &TutorialSystem::UpdateMythEnchantRuneInven},
      {"WaitMailFetch", &TutorialSystem::WaitMailFetch},
      {"ShowSkipButton", &TutorialSystem::ShowSkipButton},
      {"StartIntroBattle", &TutorialSystem::StartIntroBattle},
      {"ShowBattleLoading", &TutorialSystem::ShowBattleLoading},
      {"WaitBattleLoadingOff", &TutorialSystem::WaitBattleLoadingOff},
      {"BattleLoadingFinished", &TutorialSystem::BattleLoadingFinished},
      {"EndIntroBattle", &TutorialSystem::EndIntroBattle},
      {"SetDiscardAreaDropable", &TutorialSystem::SetDiscardAreaDropable},
      {"WaitLeaderSkillBox", &TutorialSystem::WaitLeaderSkillBox},
      {"WaitScouterOn", &TutorialSystem::WaitScouterOn},
      {"MonsterTalk", &TutorialSystem::MonsterTalk},
      {"CardTalk", &TutorialSystem::CardTalk},
      {"WaitTitleOff", &TutorialSystem::WaitTitleOff},
      {"WaitFriendSelected", &TutorialSystem::WaitFriendSelected},
      {"WaitRuneEquipped", &TutorialSystem::WaitRuneEquipped},
      {"WaitCardEnchanting", &TutorialSystem::WaitCardEnchanting},
      {"WaitCardSummoning", &TutorialSystem::WaitCardSummoning},
      {"WaitAddCardBatchExtractCard", &TutorialSystem::WaitAddCardBatchExtractCard},
      {"WaitExtractCardLock", &TutorialSystem::WaitExtractCardLock},
      {"WaitWorldMapButtonClick", &TutorialSystem::WaitWorldMapButtonClick},
      {"HideBeforeInitNicknameObjects", &TutorialSystem::HideBeforeInitNicknameObjects},
      {"ShowGuidePopup", &TutorialSystem::ShowGuidePopup},
      {"CardMenuHead", &TutorialSystem::CardMenuHead},
      {"MoveScroll", &TutorialSystem::MoveScroll},
      {"SpringScroll", &TutorialSystem::SpringScroll},
      {"MoveWorldMapCameraY", &TutorialSystem::MoveWorldMapCameraY},
      {"SetLastSelectedOutpostID", &TutorialSystem::SetLastSelectedOutpostID},
      {"HighlightCard", &TutorialSystem::HighlightCard},
      {"AddCardHighlight", &TutorialSystem::AddCardHighlight},
      {"ClearCardHighlight", &TutorialSystem::ClearCardHighlight},
      {"HighlightClone", &TutorialSystem::HighlightClone},
  };
  return functions.GetOr(name, nullptr);
}

Handle<GameView> TutorialSystem::Battle() const { return gameView.As<GameView>(); }

void TutorialSystem::FadeBlackOut() { TweenBlackAlpha(0, kFadeSeconds, 0); }

// ---- Touches and buttons ----

Routine TutorialSystem::WaitTouch(std::string) {
  // The marker stands for as long as the touch is awaited; StopTutorial hides it if the lesson
  // ends in between.
  next->SetActive(true);
  co_await WaitPressAndRelease();
  next->SetActive(false);
}

Routine TutorialSystem::WaitForSeconds(std::string seconds) {
  const std::optional<float> read = ReadFloat(seconds);
  if (!read) co_return Log::Error("Invalid parameter (WaitForSeconds - {0})", seconds);
  // A touch cuts the rest short, but its frame is still waited out, so the next step does not take
  // the same touch for a new one. With 0 or less the step ends without a frame passing.
  for (float left = *read; left > 0; left -= FrameSeconds()) {
    if (Input::WentDown()) left = 0;
    co_await NextFrame();
  }
}

Routine TutorialSystem::WaitTouchForSeconds(std::string seconds) {
  FadeBlackOut();
  // Runs on the real clock, so a held game does not stretch it. A parameter that is no number
  // counts as 0, and the deadline has then passed at the first check.
  const double until = FrameClock::RealNow() + ReadDouble(seconds).value_or(0);
  co_await Until([until] { return FrameClock::RealNow() >= until || Input::WentDown(); });
}

Routine TutorialSystem::WaitButtonClick(std::string path) {
  const List<Handle<Node>> found = FindObject(path);
  const Handle<Button> button = found.Empty() ? Handle<Button>() : found[0]->Get<Button>();
  if (found.Empty()) {
    Log::Error("Can not found Object ({0})", path);
  } else if (!button) {
    Log::Error("Can not found UIButton ({0})", path);
  } else if (!button->IsEnabled() || !button->IsInteractable()) {
    // A button that is there but switched off is not treated as a mistake in the row, so it is
    // only noted.
    Log::Info("Skip WaitButtonClick");
  }
  if (!button || !button->IsEnabled() || !button->IsInteractable()) {
    // A lesson whose next step waits for the screen that this button opens would wait for it for good, under a cover
    // that takes every touch, as it did under a screen that had come over the hub and hidden the button. When that
    // screen is on top already, the lesson goes on there.
    const Ref<TutorialStep> next = NextStepOfGroup();
    // The next row may name several screens, and one of them on top is enough to go on. Otherwise
    // EndUnfinished has the lesson stopped and does not come back here.
    if (next && next->Func == "WaitTopPopup" && !IsTopPopupOneOf(next->FuncParam)) {
      Log::Warning("The lesson of group {0} ends: {1} is not there to open {2}", curGroupID, path, next->FuncParam);
      co_await EndUnfinished();
    }
    // With words still up, the step turns into a plain touch to go on, so that they can be read
    // first.
    if (text->IsActive()) co_await WaitTouch({});
    co_return;
  }
  TweenBlackAlpha(blackAlphaWhenWaitButtonClick, kFadeSeconds, 0);
  // Added last, so the button does what it always does before the step ends.
  auto wait = std::make_shared<bool>(true);
  // The listeners are kept before the step adds its own, so that putting them back drops it. Both
  // fields belong to the runner because StopTutorial does the same for a lesson that ends while
  // the click is awaited.
  targetBtn = button;
  targetBtnOriEvents = button->onClick;
  // The flag is shared, so a listener that outlives this routine still has something to write to.
  button->onClick.Add([wait] { *wait = false; });
  co_await Until([wait] { return !*wait; });
  // The click may have taken the button away together with its screen, hence the check.
  if (targetBtn) targetBtn->onClick = targetBtnOriEvents;
  targetBtn = {};
  targetBtnOriEvents = {};
}

// ---- The home table ----

Routine TutorialSystem::BlockAllCard(std::string) {
  // Locks the cards of the home table and remembers them in blockedCards, the only place where
  // WaitCardClick looks. They stay locked over the following rows until StopTutorial frees them.
  const Handle<MainCardTable> table = MainCardTable::Instance;
  if (!table) co_return;
  blockedCards = table->GetAllCards();
  for (const Handle<CardOnTable>& card : blockedCards) card->interactable = false;
}

// Lets one locked card be touched and waits for its menu. The parameter is #MythCard,
// #FirstNewCard or a slot number as SlotOf counts them. A myth card is told by its tier and opens
// a menu of its own, hence the other screen name.
Routine TutorialSystem::WaitCardClick(std::string which) {
  std::string screen = "CardMenu";
  Handle<CardOnTable> card;
  if (which == "#MythCard") {
    card = blockedCards.Find([](const Handle<CardOnTable>& each) { return each->cardTier == MYTH_TIER; });
    if (!card) co_return Log::Error("Can not found blocked card (MythCard)");
    screen = "MythCardMenu";
  } else {
    std::optional<int> slot;
    if (which == "#FirstNewCard") {
      if (const Ref<CardInfo> fresh = user ? FirstNewCard(*user) : nullptr) slot = SlotOf(*fresh);
    } else {
      slot = Text::TryParseInt(Text::Trim(which));
      if (!slot) co_return Log::Error("Invalid parameter (WaitCardClick - {0})", which);
    }
    // Without a new card the slot stays empty, no card matches, and the log shows -1 in its place.
    card = blockedCards.Find([&](const Handle<CardOnTable>& each) { return slot && each->cardIndex == *slot; });
    if (!card) co_return Log::Error("Can not found blocked card (CardIndex: {0})", slot.value_or(-1));
  }
  const Handle<MainCardTable> table = MainCardTable::Instance;
  FadeBlackOut();
  // Three settings work together: the card is unlocked, its tap is let through the blocker, and
  // dragging is off, so the line-up cannot slide away from under the guide.
  card->interactable = true;
  table->forceCardClick = true;
  table->dragCard->SetEnabled(false);
  PlaceTouchGuide(card->GetNode(), table->dragCard->cam, {0, -25, 0});
  const Handle<Node> touch = guideRoot->Find("TouchGuide");
  // The step ends when the menu is on top, not at the tap, so the next row finds it open.
  co_await Until([this, screen] { return mainMenu && mainMenu->CheckTopPopupName(screen); });
  // Locked again as BlockAllCard left it, so that a later row opens only the card it names. If the
  // lesson stops before this point, StopTutorial and FreeCardTable do the resetting.
  if (card) card->interactable = false;
  table->forceCardClick = false;
  table->dragCard->SetEnabled(true);
  if (touch) touch->SetActive(false);
}

Routine TutorialSystem::DragCardList(std::string direction) {
  const Handle<MainCardTable> table = MainCardTable::Instance;
  if (!table) co_return;
  // The place at the start is the measure: from 1, "Right" ends once selected is above 1 and
  // "Left" once it is below. Any other direction waits for nothing and goes straight to the reset.
  const int start = table->dragCard->GetSelectedIndex();
  FadeBlackOut();
  table->dragCard->SetDragDirection(direction);
  table->dragCard->SetForceDrag(true);
  if (direction == "Right") co_await Until([&] { return table->dragCard->selected > start; });
  if (direction == "Left") co_await Until([&] { return table->dragCard->selected < start; });
  // FreeCardTable makes the same reset for a lesson stopped during the drag; here the drag still
  // in hand is cancelled as well.
  table->dragCard->SetDragDirection("All");
  table->dragCard->SetForceDrag(false);
  table->dragCard->CancelDrag();
}

Routine TutorialSystem::SetCardPageIndex(std::string page) {
  // Takes a page number or #FirstNewCardPage. PageOf then works from the same card that
  // WaitCardClick finds under #FirstNewCard, so the page and the card fit together. With no such
  // card the index stays empty, and the step logs and ends.
  std::optional<int> index;
  if (page == "#FirstNewCardPage") {
    if (const Ref<CardInfo> fresh = user ? FirstNewCard(*user) : nullptr) index = PageOf(*fresh);
  } else {
    index = Text::TryParseInt(Text::Trim(page));
  }
  if (!index) co_return Log::Error("Invalid parameter (SetCardPageIndex - {0})", page);
  if (MainCardTable::Instance) MainCardTable::Instance->dragCard->selected = *index;
}

// ---- Screens ----

Routine TutorialSystem::WaitTopPopup(std::string names) {
  // There is no time limit: if the screen never comes, the wait lasts until the lesson is stopped.
  // That is why WaitButtonClick looks ahead for this step.
  co_await Until([this, names] { return IsTopPopupOneOf(names); });
}

Routine TutorialSystem::WaitForFindObject(std::string path) {
  // The search below runs about ten times a second instead of each frame. Its clock is chosen anew
  // for every round, since game seconds stand still in a held game.
  FadeBlackOut();
  while (FindObject(path).Empty()) co_await (IsGamePaused() ? RealSeconds(0.1f) : Seconds(0.1f));
}

// ---- Text and overlay ----

Routine TutorialSystem::ShowText(std::string param) {
  // The parameter is a text key and, if wanted, a height, as in "SomeKey,120"; without one the
  // height is 0. Unlike the overload for a row's own text, this one does not wait for the typing:
  // WaitTypeEff runs on as a separate routine and the step ends at once. A row without text leaves
  // these words up, so they last until HideText, the end of a row with words of its own, or the
  // stop.
  const List<std::string> parts = Text::Split(param, ',');
  float height = 0;
  if (parts.Count() > 1) {
    const std::optional<float> read = ReadFloat(parts[1]);
    if (!read) co_return Log::Error("Invalid parameter (ShowText - {0})", param);
    height = *read;
  }
  text->SetActive(true);
  text->SetText(ClientUtil::GetLocalStr(parts[0]));
  text->GetNode()->SetLocalPosition({0, height, 0});
  SoundManager::Instance()->PlaySfx(typeSound, false);
  // In a held game the letters would not advance on game time. This is settled once, as the text
  // starts.
  typeEff->ignoreTimeScale = IsGamePaused();
  typeEff->ResetToBeginning();
  StartRoutine(WaitTypeEff(false));
}

Routine TutorialSystem::HideText(std::string) {
  text->SetActive(false);
  co_return;
}

Routine TutorialSystem::ChangeBlackAlpha(std::string alpha) {
  const std::optional<float> read = ReadFloat(alpha);
  if (!read) co_return Log::Error("Invalid parameter (ChangeBlackAlpha - {0})", alpha);
  TweenBlackAlpha(*read, kFadeSeconds, 0);
}

// With the blocker off the player's taps reach the game; the runner's own panels step back so as not to cover it.
Routine TutorialSystem::FreePlay(std::string on) {
  // Any other word counts as off. While the blocker is off PlayStep leaves out its dimming, so
  // free play carries over to later rows until one of them ends it.
  if (Text::EqualsIgnoreCase(on, "true")) {  // the word alone: no spaces about it
    blocker->SetActive(false);
    TweenBlackAlpha(0, kFadeSeconds, 0);
    // The words and the guides come down among the game's effects: above the board, below its pop-ups. On "temp"
    // they are drawn also while the scouter greys the rest of the screen.
    const int temp = Layers::Find("temp");
    for (const Ref<TutorialPanel>& own : OwnPanels()) {
      own->ChangeSortingLayerName("Effect");
      own->ChangeDepth(1);
      // A negative number means that there is no such layer, and the panels then keep theirs.
      if (temp >= 0) own->ChangeLayer(temp);
    }
  } else {
    blocker->SetActive(true);
    TweenBlackAlpha(0.5f, kFadeSeconds, 0);
    // Back to what TutorialPanel::Init recorded in OnCreate.
    for (const Ref<TutorialPanel>& own : OwnPanels()) own->Rollback();
  }
  co_return;
}

Routine TutorialSystem::HideMainMenuButtons(std::string) {
  // They stay hidden over the following rows; RestoreHub shows them again when the lesson stops.
  for (const Handle<Node>& button : mainMenuButtons) button->SetActive(false);
  co_return;
}

Routine TutorialSystem::HideLeftSlideButtons(std::string) {
  if (!mainMenu) co_return;
  // RestoreHub lowers the flag and brings the buttons back, the chat's only for a player who has a
  // nickname.
  mainMenu->hideLeftSlideButton = true;
  for (const Handle<SlidePanelMenu>& menu : {mainMenu->diaryMenu, mainMenu->chatMenu, mainMenu->passMenu}) {
    if (!menu) continue;
    menu->ShowButton(false);
    if (menu->menuBtn) menu->menuBtn->GetNode()->SetActive(false);
  }
}

Routine TutorialSystem::ShowDiaryMenu(std::string) {
  // Does not wait for the diary to be closed. A group started while it is open does, at the top of
  // StartTutorialStep.
  if (mainMenu && mainMenu->diaryMenu) mainMenu->diaryMenu->slider->Open();
  co_return;
}

// ---- Moving things into view ----

Routine TutorialSystem::MoveObject(std::string param) {
  // The parts are a node path, x, y, z and, if wanted, seconds: "Top/List,0,-80,0,0.5" glides
  // there in half a second, and without the fifth part the node jumps. A coordinate that cannot be
  // read counts as 0. The glide is not awaited, so the next row may start while it still runs.
  const List<std::string> parts = Text::Split(param, ',');
  const Handle<Node> node = parts.Empty() ? Handle<Node>() : Scenes::FindNode(Text::Trim(parts[0]));
  if (!node || parts.Count() < 4) co_return Log::Error("Invalid parameter (MoveObject - {0})", param);
  const Vec3 to{ReadFloat(parts[1]).value_or(0), ReadFloat(parts[2]).value_or(0), ReadFloat(parts[3]).value_or(0)};
  const float seconds = parts.Count() > 4 ? ReadFloat(parts[4]).value_or(0) : 0;
  if (seconds > 0) {
    Tween::Move(node, to, seconds).Eased(Ease::OutSine);
  } else {
    node->SetLocalPosition(to);
  }
}

Routine TutorialSystem::MoveObjectY(std::string param) {
  const List<std::string> parts = Text::Split(param, ',');
  const Handle<Node> node = parts.Empty() ? Handle<Node>() : Scenes::FindNode(Text::Trim(parts[0]));
  if (!node || parts.Count() < 2) co_return Log::Error("Invalid parameter (MoveObjectY - {0})", param);
  // Starts from where the node stands, which keeps x and z; a height that cannot be read leaves y
  // alone too. "Top/List,-80" jumps, "Top/List,-80,0.3" takes 0.3 seconds.
  Vec3 to = node->LocalPosition();
  to.y = ReadFloat(parts[1]).value_or(to.y);
  const float seconds = parts.Count() > 2 ? ReadFloat(parts[2]).value_or(0) : 0;
  if (seconds > 0) {
    Tween::Move(node, to, seconds).Eased(Ease::OutSine);
  } else {
    node->SetLocalPosition(to);
  }
}

Routine TutorialSystem::ChangeScale(std::string param) {
  const List<std::string> parts = Text::Split(param, ',');
  const Handle<Node> node = parts.Empty() ? Handle<Node>() : Scenes::FindNode(Text::Trim(parts[0]));
  if (!node || parts.Count() < 2) co_return Log::Error("Invalid parameter (ChangeScale - {0})", param);
  // A scale that cannot be read counts as 1. The third part is again the seconds, and 0 or none
  // sets the scale at once.
  const float scale = ReadFloat(parts[1]).value_or(1);
  const float seconds = parts.Count() > 2 ? ReadFloat(parts[2]).value_or(0) : 0;
  if (seconds > 0) {
    Tween::Scale(node, scale, seconds).Eased(Ease::OutSine);
  } else {
    node->SetLocalScale(scale);
  }
}

Routine TutorialSystem::ToFirstSibling(std::string path) {
  const List<Handle<Node>> found = FindObject(path);
  if (found.Empty()) co_return Log::Error("Can not found Object ({0})", path);
  // Each node in turn goes to the front, so among siblings the order found is reversed: A, B, C
  // end up as C, B, A.
  for (const Handle<Node>& node : found) node->MoveToFirst();
  // The nearest grid that holds the first of them, itself included, lays its rows out again.
  if (const Handle<LayoutContainer> grid = found[0]->GetInParents<LayoutContainer>()) grid->Reposition();
}

Routine TutorialSystem::SetInteractable(std::string param) {
  const List<std::string> parts = Text::Split(param, ',');
  if (parts.Count() < 2) co_return;
  // Here the switch comes first and the path second, as in "false,Top/Close". Matches that have no
  // Button themselves are passed over.
  for (const Handle<Node>& node : FindObject(Text::Trim(parts[1]))) {
    if (const Handle<Button> button = node->Get<Button>()) button->SetInteractable(IsTrue(parts[0]));
  }
}

// ---- Bookkeeping ----

Routine TutorialSystem::ClaimEasterEggReward(std::string type) {
  // The reply arrives while the routine is already waiting, so the two share a flag. Each branch
  // of the callback has to lower it, or the lesson would stand still.
  auto waiting = std::make_shared<bool>(true);
  user->CallCloudFunction(
      "ClaimEasterEggReward", {{"EasterEggRewardType", type}}, [this, waiting](const CloudResult& result) {
        const Value* rewards = result.reply.Find("Rewards");
        if (!result.Succeeded()) {
          // A refusal is told to the player, and the lesson goes on without the reward.
          if (mainMenu) mainMenu->Toast(RefusalText(result), 110, 1.5f);
          *waiting = false;
        } else if (rewards && rewards->IsList() && mainMenu) {
          // The reward pop-up needs the player's taps, so the dimming and the blocker go while it
          // is up. The flag falls only when the pop-up reports back.
          FadeBlackOut();
          blocker->SetActive(false);
          StartRoutine(ClientUtil::ShowRewardPopup(mainMenu.Lock(), rewards->AsList(), {}, {}, [this, waiting] {
            *waiting = false;
            if (mainMenu) mainMenu->Send(EPopupMsg::NewUserInfoReceived);
          }));
        } else {
          *waiting = false;
        }
      });
  co_await Until([waiting] { return !*waiting; });
  // Needed after the reward branch, which turned it off; after the others it changes nothing if
  // the blocker was on.
  blocker->SetActive(true);
}

Routine TutorialSystem::SaveDynamoLog(std::string code) {
  // Sent without a callback: the row ends at once and does not learn how the call went.
  user->CallCloudFunction("SaveDynamoLog", {{"eventCode", code}});
  co_return;
}

Routine TutorialSystem::UserActionAnalyzerCustomEvent(std::string name) {
  UserActionAnalyzer::Instance().OnCustomEvent(name);
  co_return;
}

Routine TutorialSystem::SaveLocalPrefs(std::string key) {
  // Counts the runs of this step: a missing key reads as 0, so the first run stores 1 and the
  // second 2.
  Preferences::SetInt(key, Preferences::GetInt(key, 0) + 1);
  co_return;
}

Routine TutorialSystem::DeleteLocalPrefs(std::string key) {
  // The next SaveLocalPrefs on this key counts from 1 again.
  Preferences::DeleteKey(key);
  co_return;
}

// The linked group runs on in the same battle, at the same speed; the stop ends this step too.
Routine TutorialSystem::LinkTutorialGroup(std::string group) {
  const std::optional<int> id = Text::TryParseInt(Text::Trim(group));
  if (!id) co_return Log::Error("Invalid parameter (LinkTutorialGroup - {0})", group);
  // Both are read now and set again after the stop. StopTutorial ends the runner's routines, this
  // one among them, so it is posted to the main queue instead of being called from here.
  const Handle<Component> battle = gameView;
  const bool stopsWithBattle = stopWhenBattleEnd;
  MainQueue::Post([self = Handle<TutorialSystem>(this), battle, stopsWithBattle, groupID = *id] {
    if (!self) return;
    self->StopTutorial();
    self->gameView = battle;
    self->stopWhenBattleEnd = stopsWithBattle;
    self->StartRoutine(self->StartTutorialStep(groupID));
  });
  // Keeps the old group's next row from starting before the posted stop comes.
  co_await Until([] { return false; });
}

// The myth hero's enchant lists its runes again, which names its rows anew for the lesson's next steps.
Routine TutorialSystem::UpdateMythEnchantRuneInven(std::string) {
  if (const Handle<MythEnchantMenu> enchant = Scenes::Find<MythEnchantMenu>()) enchant->UpdateRuneInven();
  co_return;
}

Routine TutorialSystem::ClearNewRuneNotiData(std::string) {
  if (user && user->NotiData) user->NotiData->NewRunes.Clear();
  co_return;
}

Routine TutorialSystem::WaitMailFetch(std::string) {
  // Only raises a flag and ends at once, whatever the name suggests. StopTutorial lowers it, so it
  // does not reach into the next lesson.
  waitMailFetch = true;
  co_return;
}

// ---- The intro battle ----

Routine TutorialSystem::ShowSkipButton(std::string) {
  // The presence of the key decides, not its number. StartTutorialStep hides the button, so each
  // group that wants it needs this row.
  if (introSkip) introSkip->SetActive(Preferences::HasKey("CanIntroBattleSkip"));
  co_return;
}

// The group of the skip keeps the battle, to end it itself, and does not end with it. It holds the battle from its
// start on: its first steps run as it starts, and one of them ends the battle.
void TutorialSystem::SkipIntroBattle() {
  // The tag marks one row, but its whole group is played from the start. With no such row the
  // running lesson is left as it is.
  const Ref<TutorialStep> first =
      FindRow(MasterTable::Instance().TutorialStep, [](const TutorialStep& step) { return step.Tag == "IntroEnd"; });
  if (!first) return Log::Error("Can not found TutorialStep (Tag: IntroEnd)");
  // The last argument has to be given: without it, a lesson that is handed a battle stops with
  // that battle.
  StartTutorial(first->GroupID, gameView, false);
}

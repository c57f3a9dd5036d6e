#include "app/hub/main_menu.h"
#include "app/live_game.h"
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/record_copy.h"
#include "core/services/game_settings.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/user_info.h"
#include "dev/bots.h"
#include "features/cards/decks/battle_setting_selector_popup.h"
#include "features/cards/decks/deck_builder.h"
#include "features/cards/decks/deck_screens.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_result.h"
#include "platform/device/app_folders.h"
#include "platform/device/desktop.h"
#include "platform/driver/shot_fixture.h"
#include "platform/render/image.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "testing.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/decks/battle_setting_picker.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/mastery_viewer.h"

namespace {

// As long as the name field takes, to see that every screen has room for it.
constexpr const char* kLongName = "Warriors of the West";

// A newcomer keeps a second deck by touch alone, against a real server process, and finds it after a restart.
class DeckRoad : public LiveGameTest {
 protected:
  DeckRoad() { TakeNotYetRequests(); }

  void Tap(const std::string& target) override {
    LiveGameTest::Tap(target);
    for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << target << ": " << feature;
  }
  // A tall phone among them, and the usual size last, for the rest of the road.
  void Shot(const std::string& name) override {
    ShotAtSizes(*driver, "decks-" + name, {{768, 1024}, {540, 1260}, {540, 960}}, [&] { driver->Wait(0.1f); });
  }

  static Ref<BattleSetting> Deck(int index) { return Player()->BattleSetting[index]; }
  static Handle<BattleSettingListPopup> DeckList() { return Scenes::Find<BattleSettingListPopup>(); }
  // Until the server's answer has shown.
  void Answered(const std::function<bool()>& done, const std::string& what) {
    driver->WaitUntil(done, what);
    driver->Wait(0.5f);
  }
  // An action of the deck list's "More" menu, then the yes of its question.
  void FromTheMenu(const std::string& action) {
    Tap("more");
    Tap(action);
  }
  void Confirm(const std::function<bool()>& done, const std::string& what) {
    Tap("YesNoPopupBox/yes");
    Answered(done, what);
  }
  void ShowDeck(int index) {
    while (DeckList()->selectedIndex != index) {
      Tap(DeckList()->selectedIndex < index ? "arrowNext" : "arrowPrev");
      driver->Wait(0.6f);
    }
  }

  // Plays the battle on the screen to its end, each move of the bot dragged as a player would.
  void PlayBattle() {
    const auto battle = [] { return Scenes::Find<GameView>(); };
    driver->WaitUntil([&] { return battle() && battle()->master; }, "the battle screen");
    const Ref<GameMaster> engine = battle()->master;
    driver->WaitUntil([] { return !MainMenu::Instance->IsBattleLoadingShown(); }, "the cover to lift");
    PlayBattleLessons();
    if (GameSettings::GameSpeed < static_cast<float>(GameView::MaxBattleSpeed)) Tap("speed");
    for (int move = 0; move < 200 && !engine->battleStatus->IsOver; ++move) {
      driver->WaitUntil(
          [&] {
            return engine->battleStatus->IsOver ||
                   (!battle()->waitingForProcess && battle()->singlePlayMsgQueue.Empty() &&
                    driver->IsVisible("field0"));
          },
          "the battle to wait for the player");
      if (engine->battleStatus->IsOver) break;
      const Ref<UserAction> act = BestCombinationBot(*engine->battleStatus);
      ASSERT_TRUE(act);
      const int before = engine->battleStatus->userActions.Count();
      if (act->Action == "SwapCard") {
        driver->Drag(Format("HandPlace{0}", act->Param2), Format("field{0}", act->Param1));
      } else if (act->Action == "Attack") {
        driver->Drag(Format("field{0}", act->Param1), "attackArea");
      } else {
        driver->Drag(Format("field{0}", act->Param1), "discardArea");
      }
      driver->WaitUntil([&] { return engine->battleStatus->userActions.Count() > before; }, act->Action);
    }
    ASSERT_TRUE(engine->battleStatus->IsOver);
  }

  void OpensTheDeckList();
  void BuysASecondSlot();
  void BuildsTheNewDeckInTheEditor();
  void NamesItInPlace();
  void SwapsItWithTheFirst();
  void CopiesOverTheSecondAndResetsIt();
  void PastesItsCodeIntoTheResetSlot();
  void WinsWithItOnTheCampaign();
  void FindsItAfterARestart();
  void KeepsAPictureOfIt();
  void ShowsEveryDeckWithItsMastery();

  List<int> firstCards;     // the newcomer's deck as it came
  Ref<BattleSetting> kept;  // the first deck as it should outlive the restart
};

void DeckRoad::OpensTheDeckList() {
  FirstStart();
  Tap("homeBtn");
  driver->Wait(10);
  Tap("decks");
  driver->WaitFor("BattleSettingListPopup/buy");
  Shot("list");
  firstCards = Deck(0)->CardList;
}

// A slot for what the newcomer brought along, at the master data's price.
void DeckRoad::BuysASecondSlot() {
  const int cash = Player()->Cash;
  Tap("buy");
  Confirm([] { return Player()->BattleSetting.Count() == 2; }, "the new slot");
  EXPECT_EQ(Player()->Cash, cash - MasterTable::Const()->BattleSettingUnlockPrice[1]);
  EXPECT_EQ(DeckList()->selectedIndex, 1) << "the new deck is shown";
  Shot("bought");
}

// Put in use and built in the table's editor: the builder takes one hero after another, and the editor keeps the
// deck when it closes. Then the first deck is in use again.
void DeckRoad::BuildsTheNewDeckInTheEditor() {
  Tap("use");
  driver->WaitUntil([] { return !DeckList(); }, "the deck list to close");
  driver->Wait(2);
  Tap("editDeck");
  driver->WaitFor("DeckEditor/builder");
  Tap("builder");
  driver->WaitFor("DeckBuilder/saveDeck");
  Shot("builder-empty");
  const auto builder = Scenes::Find<DeckBuilder>();
  // One element at a time, so that its heroes fit the list.
  for (int element = 0; element < 3; ++element) {
    Tap(Format("atb{0}", element));
    const int shown = builder->cardInvenList->GetAllItems().Count();
    for (int row = 1; row <= shown; ++row) Tap(Format("hero#{0}", row));
  }
  ASSERT_FALSE(builder->cardList.Contains(-1));
  Shot("builder-full");
  ExpectTheHubsBackButtonAlone(builder->GetNode(), "the deck builder");
  Tap("saveDeck");
  Shot("editor-built");
  Tap("backBtn");
  Answered([] { return !Deck(1)->CardList.Contains(-1); }, "the server to keep the built deck");
  Tap("decks");
  driver->WaitFor("BattleSettingListPopup/buy");
  ShowDeck(0);
  Tap("use");
  driver->WaitUntil([] { return !DeckList(); }, "the deck list to close");
  driver->Wait(2);
  Tap("decks");
  driver->WaitFor("BattleSettingListPopup/buy");
  ShowDeck(1);
}

// Named in place: the keyboard's enter key keeps the name.
void DeckRoad::NamesItInPlace() {
  Tap("viewer/deckName");
  driver->Type(kLongName);
  Input::InjectKey(Key::Enter);
  Answered([] { return Deck(1)->CardDeckName == kLongName; }, "the name");
}

// Swapped with the first: the new deck comes first. The menu opens clear of the hub's back button.
void DeckRoad::SwapsItWithTheFirst() {
  Tap("more");
  driver->Wait(0.3f);
  ExpectTheHubsBackButtonAlone(DeckList()->GetNode(), "the deck list's menu");
  Shot("menu");
  Tap("swap");
  Tap("deck#1");
  driver->WaitFor("YesNoPopupBox/yes");
  Shot("swap-question");
  Confirm([] { return Deck(0)->CardDeckName == kLongName; }, "the swap");
  EXPECT_EQ(Deck(1)->CardDeckName, "");
  EXPECT_EQ(Deck(1)->CardList, firstCards);
}

// Copied over the second, which keeps its name, then reset.
void DeckRoad::CopiesOverTheSecondAndResetsIt() {
  Deck(1)->CardList[0] = -2;  // until the answer brings the copy
  FromTheMenu("load");
  Tap("deck#1");
  Confirm([] { return Deck(1)->CardList == Deck(0)->CardList; }, "the copy");
  EXPECT_EQ(Deck(1)->CardDeckName, "");
  FromTheMenu("reset");
  Confirm([] { return Deck(1)->CardList == List<int>::Filled(DECK_SLOT_COUNT, -1); }, "the reset");
  Shot("reset");
}

// Its code, pasted into the slot that was reset.
void DeckRoad::PastesItsCodeIntoTheResetSlot() {
  ShowDeck(0);
  Tap("copyCode");
  const std::string code = Clipboard::GetText();
  EXPECT_TRUE(BattleSettingPacket::IsValidCode(code));
  ShowDeck(1);
  FromTheMenu("load");
  driver->WaitFor("pasteCode");
  Shot("picker");
  // With no deck's code on the clipboard the paste waits for one in a box of the picker's own. The hub's back button
  // stands over it and puts it away, leaving the picker open.
  Clipboard::SetText("no deck here");
  Tap("pasteCode");
  const Handle<SimpleBattleSettingSelector> picker = Scenes::Find<SimpleBattleSettingSelector>();
  driver->WaitUntil([&] { return picker->inputPop->IsOpen(); }, "the wait for a code");
  driver->WaitUntil([&] { return !picker->inputPopWaiting->GetText().empty(); }, "the wait's words");
  EXPECT_FALSE(picker->inputPop->GetNode()->FindDeep("cancelPaste")) << "no close of its own";
  ExpectTheHubsBackButtonAlone(picker->inputPop->GetNode(), "the wait for a code");
  Shot("picker-waits");
  Tap("backBtn");
  driver->WaitUntil([&] { return !picker->inputPop->IsOpen(); }, "the wait for a code to close");
  EXPECT_TRUE(picker && !picker->sceneClosed) << "the picker stays";
  Clipboard::SetText(code);
  // The picker has no close of its own: the hub's back button, over the dimmed screen, closes it.
  CloseByTheHubsBackButton("SimpleBattleSettingSelectPop");
  FromTheMenu("load");
  driver->WaitFor("pasteCode");
  Tap("pasteCode");
  driver->WaitFor("ReqSaveBattleSettingPopup/yes");
  driver->Wait(0.5f);
  Shot("paste");
  Tap("ReqSaveBattleSettingPopup/yes");
  Answered([] { return Deck(1)->CardList == Deck(0)->CardList; }, "the pasted deck");
  EXPECT_EQ(Deck(1)->CardDeckName, "") << "the place keeps its own name";
  kept = Util::DeepCopy(Deck(0));
  // The list has no bar of its own: the hub's back button closes it, standing clear of the deck and the buttons.
  CloseByTheHubsBackButton("BattleSettingListPopup");
  driver->Wait(1);
}

// Chosen on the campaign's entry screen, it wins.
void DeckRoad::WinsWithItOnTheCampaign() {
  Tap("mapBtn");
  driver->Wait(2);
  Tap("OutpostList");
  Tap("chapter#1");
  TapOnceStill("OutpostDungeonToken0/btn");
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()); }, "the entry screen");
  const auto ready = Scenes::Find<OutpostReady>();
  driver->Wait(1);
  Tap("helper#1");
  Tap("arrowNext");
  driver->WaitUntil([&] { return ready->battleSettingSelector->battleSettingIndex == 1; }, "the pasted deck");
  driver->Wait(0.5f);
  Shot("entry");
  Tap("start");
  // The built deck has no staff nor book yet, and the screen asks whether to fight without them.
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  PlayBattle();
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostResult>()); }, "the result");
  driver->Expect("winLose", "VICTORY");
  ClaimThePick();
  driver->WaitUntil(
      [&] {
        for (const char* button : {"RewardPopup/button", "UserLevelUpPopup/close", "GetSingleCardPopup/close"}) {
          if (driver->IsVisible(button)) {
            driver->TapWhenFree(button);
            return false;
          }
        }
        return driver->IsVisible("btnNext") || driver->IsVisible("btnRetry");
      },
      "the way on");
  EXPECT_GE(Player()->GetModStarRecord("Outpost", 0), 1) << "the server took the win";
}

// All of it outlives a restart. Meanwhile the player has spent a mastery point on the first deck.
void DeckRoad::FindsItAfterARestart() {
  const List<int> mastery = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  SeedPlayer([&](Dict& profile) { profile["BattleSetting"][0].AsMap().Set("Mastery", mastery); });
  kept->Mastery = mastery;
  Launch();
  WaitForHub();
  ASSERT_EQ(Player()->BattleSetting.Count(), 2);
  EXPECT_EQ(Deck(0)->Fingerprint(), kept->Fingerprint());
  EXPECT_EQ(Deck(1)->CardList, kept->CardList);
  Tap("homeBtn");
  driver->Wait(10);
  Tap("decks");
  driver->WaitFor("BattleSettingListPopup/buy");
  Shot("after-restart");
}

// A picture of it: this desktop has no chooser to hand it to, so it is kept and the player told where.
void DeckRoad::KeepsAPictureOfIt() {
  const std::string picture = AppFolders::Pictures() + "/BattleSetting.jpeg";
  FromTheMenu("sharePicture");
  driver->WaitUntil([&] { return File::Exists(picture); }, "the deck's picture");
  driver->Wait(0.3f);
  Shot("picture-kept");
  EXPECT_EQ(DecodeImage(File::Read(picture)).width, 556);
  driver->Wait(2);  // the toast has gone
}

// The decks side by side: no screen of the game opens them yet, so the road opens them over the hub as an opener
// would.
void DeckRoad::ShowsEveryDeckWithItsMastery() {
  CloseByTheHubsBackButton("BattleSettingListPopup");
  ClientUtil::LoadScene<BattleSettingSelectorPopup>(
      "BattleSettingSelectorPopup",
      [](Handle<BattleSettingSelectorPopup> all) { all->Apply(Player(), false, 0.92f, "CACHED_BATTLE_SETTING_INDEX"); },
      MainMenu::Instance);
  driver->WaitFor("BattleSettingSelectorPopup/usingObj");
  driver->Wait(2);  // the cards have flown out
  Shot("all-decks");
  const auto rows = Scenes::Find<BattleSettingSelectorPopup>()->popList->GetAllItems();
  ASSERT_EQ(rows.Count(), 3) << "two decks and the slot to buy";
  const auto first = rows[0].As<BattleSettingListItem>();
  EXPECT_TRUE(first->allMasteryViewer->IsActiveInScene()) << "the first deck's card shows its mastery";
  EXPECT_EQ(first->allMasteryViewer->viewers[0]->levelText->GetText(), "1");
  EXPECT_FALSE(rows[1].As<BattleSettingListItem>()->allMasteryViewer->IsActiveInScene()) << "the second has none";
  // A deck's name is its input: a tap on the second deck's name edits it, and what is typed is kept once the server
  // has it.
  EXPECT_FALSE(driver->IsVisible("BattleSettingSelectorPopup/renameRow")) << "no button of its own";
  const auto second = rows[1].As<BattleSettingListItem>();
  Tap("BattleSettingSelectorPopup/deckName#2");
  driver->WaitUntil([&] { return second->input->IsFocused(); }, "the name's input");
  driver->Type("Dawn guard");
  driver->Enter();
  driver->WaitUntil([] { return Deck(1)->CardDeckName == "Dawn guard"; }, "the saved name");
  driver->Wait(0.5f);
  EXPECT_EQ(second->textName->GetText(), "Dawn guard");
  Shot("all-decks-renamed");
  CloseByTheHubsBackButton("BattleSettingSelectorPopup");
  for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << feature;
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

TEST_F(DeckRoad, ASecondDeckIsBoughtBuiltNamedSwappedCopiedResetPastedAndPlayedAndOutlivesARestart) {
  OpensTheDeckList();
  BuysASecondSlot();
  ASSERT_NO_FATAL_FAILURE(BuildsTheNewDeckInTheEditor());
  NamesItInPlace();
  SwapsItWithTheFirst();
  CopiesOverTheSecondAndResetsIt();
  PastesItsCodeIntoTheResetSlot();
  WinsWithItOnTheCampaign();
  ASSERT_NO_FATAL_FAILURE(FindsItAfterARestart());
  KeepsAPictureOfIt();
  ASSERT_NO_FATAL_FAILURE(ShowsEveryDeckWithItsMastery());
}

}  // namespace

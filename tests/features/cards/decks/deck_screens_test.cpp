#include "features/cards/decks/deck_screens.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/view/widgets/card_controller.h"
#include "core/colors.h"
#include "core/services/textures.h"
#include "core/text_util.h"
#include "core/util.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/deck_slots.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/decks/battle_setting_selector_popup.h"
#include "features/cards/decks/deck_builder.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/cards/decks/select_card_popup.h"
#include "platform/device/app_folders.h"
#include "platform/device/outside_services.h"
#include "platform/physics/physics.h"
#include "platform/render/image.h"
#include "platform/render/renderers.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/parts/search_input_field.h"
#include "ui/framework/popup_controller.h"
#include "ui/game_data_fixture.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_picker.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"
#include "ui/widgets/decks/mastery_viewer.h"

namespace {

using DeckScreens = ScreenTest;

// The name window refuses the text code's own marks before anything is sent (in the player's words), keeps a name that
// the server refuses off the deck with the server's text as it came, and keeps an accepted one, an empty name too.
TEST_F(DeckScreens, TheNameWindowSendsOnlyANewNameWithoutTheCodesOwnMarks) {
  Connect();
  user->BattleSetting[0]->CardDeckName = "Meadow";
  const auto window = Open<DeckNameWindow>("DeckNameWindow", [&](auto opened) { opened->Apply(user, 0); });
  struct Case {
    std::string typed;
    bool enabled;
    std::string refusal;  // empty when the name is kept
    bool looked = true;   // the window's own refusal is in the player's words, the server's comes as it is
  };
  for (const Case& test : {Case{"  Meadow ", false, "-"}, Case{"Me#dow", true, "TOAST_INVALID_NICKNAME"},
                           Case{"[ff0000]Meadow", true, "TOAST_INVALID_NICKNAME"},
                           Case{"gamemaster", true, "DECK_NAME_FORBIDDEN", false}, Case{"", true, ""}}) {
    SCOPED_TRACE(test.typed);
    hub->toasts.Clear();
    window->inputBox->SetText(test.typed);
    window->OnChange();
    EXPECT_EQ(window->okBtn->IsInteractable(), test.enabled);
    window->OnSummit();
    if (test.refusal == "-") continue;
    if (!test.refusal.empty()) {
      WaitFor([&] { return !hub->toasts.Empty(); });
      EXPECT_EQ(hub->toasts.Last(), test.looked ? ClientUtil::GetLocalStr(test.refusal) : test.refusal);
      EXPECT_EQ(user->BattleSetting[0]->CardDeckName, "Meadow");
      EXPECT_FALSE(window->sceneClosed);
      continue;
    }
    WaitFor([&] { return hub->heard.Contains("DeckName DeckNameWindow 0 "); });
    EXPECT_EQ(user->BattleSetting[0]->CardDeckName, "");
    EXPECT_TRUE(hub->toasts.Empty());
  }
}

TEST_F(DeckScreens, ADecksPictureIsKeptAmongThePlayersPicturesWhereTheDeviceCannotShareIt) {
  user->BattleSetting[0]->CardDeckName = "WWWWWWWWWWWWWWWWWWWW";
  for (const Ref<CardInfo>& card : user->allCards) card->Level = 99;
  const auto list = Open<BattleSettingListPopup>("BattleSettingListPopup",
                                                 [&](auto opened) { opened->Apply(user, 0.5f, "DECK_TEST"); });
  EXPECT_FLOAT_EQ(list->blocker->to, 0.5f) << "the opener's darkness of the background";
  Shot("deck-list-long");
  driver->Tap("more");
  driver->Tap("sharePicture");
  Settle();
  const std::string path = AppFolders::Pictures() + "/BattleSetting.jpeg";
  ASSERT_EQ(hub->toasts.Count(), 1);
  EXPECT_TRUE(Text::Contains(hub->toasts[0], path)) << hub->toasts[0];
  const Image picture = DecodeImage(File::Read(path));
  EXPECT_EQ(std::pair(picture.width, picture.height), std::pair(556, 600));
  // Beside the deck the picture is as its camera cleared it, which a JPEG keeps as black.
  EXPECT_LT(picture.At(2, 2)[2], 20) << "nothing of ours fills the corners";
}

// The "More" menu shades the list; a tap on the shade beside it is swallowed, and the back key puts the menu away
// before it closes the list.
TEST_F(DeckScreens, TheMoreMenuStaysUntilTheBackKeyPutsItAwayAndOnlyThenTheListCloses) {
  const auto list = Open<BattleSettingListPopup>("BattleSettingListPopup",
                                                 [&](auto opened) { opened->Apply(user, 0.5f, "DECK_TEST"); });
  driver->Tap("more");
  ASSERT_TRUE(list->contextMenu->IsActive());
  const Vec2 corner{4, 4};
  const Handle<Node> hit = frontEnd->HitTest(corner);
  ASSERT_TRUE(hit && hit == list->contextMenu) << (hit ? hit->Path() : "nothing");
  frontEnd->InjectPointer(corner, true);
  engine->StepFor(0.05f);
  frontEnd->InjectPointer(corner, false);
  Settle();
  EXPECT_TRUE(list->contextMenu->IsActive()) << "the shade only holds the list back";
  driver->Back();
  EXPECT_FALSE(list->contextMenu->IsActive());
  EXPECT_FALSE(list->sceneClosed);
  driver->Back();
  EXPECT_TRUE(!list || list->sceneClosed);
}

// A deck with one hero in two places has no code: whether the device shares the text or copies it, and from either
// button, the player is told so, and nothing is logged as gone wrong.
TEST_F(DeckScreens, ADeckThatNoCodeCanHoldIsNeitherSharedNorCopiedAndOnlyTheToastSaysSo) {
  struct Silent : ShareSheet {
    int shared = 0;
    void ShareText(const std::string&, const std::string&) override { ++shared; }
    void ShareFile(const std::string&, const std::string&) override { ++shared; }
  };
  const auto sheet = std::make_shared<Silent>();
  user->BattleSetting[0]->CardList[1] = user->BattleSetting[0]->CardList[0];
  Open<BattleSettingListPopup>("BattleSettingListPopup", [&](auto opened) { opened->Apply(user, 0.5f, "DECK_TEST"); });
  for (const bool hasSheet : {false, true}) {
    OutsideServices::Get().shareSheet = hasSheet ? sheet : nullptr;
    for (const bool fromMenu : {true, false}) {
      SCOPED_TRACE(Format("share sheet {0}, {1}", hasSheet, fromMenu ? "menu" : "copy button"));
      hub->toasts.Clear();
      if (fromMenu) driver->Tap("more");
      driver->Tap(fromMenu ? "share" : "copyCode");
      Settle();
      EXPECT_EQ(hub->toasts, List<std::string>{ClientUtil::GetLocalStr("DECK_CODE_NOT_WRITABLE")});
      EXPECT_TRUE(TakeErrors().Empty());
    }
  }
  OutsideServices::Get().shareSheet = nullptr;
  EXPECT_EQ(sheet->shared, 0);
}

// Before a code is saved, each list of the result marks its row k where the hero shown differs from the code's hero of
// that row's place: none while the player holds every hero of the code; once the hero of one place is lacked, the
// rows of its list from that place on (the heroes after it move up a row), and no row of the other lists.
TEST_F(DeckScreens, ThePasteConfirmationMarksTheRowsWhoseHeroDiffersFromTheCodesAtTheRowsPlace) {
  const Ref<BattleSetting> deck = user->BattleSetting[0];
  ASSERT_TRUE(deck->CardList.All([&](int id) { return user->GetCardInfo(id) != nullptr; })) << "a full deck";
  const auto packet = BattleSettingPacket::FromDeck(*user, *deck);
  const auto marked = [](const Handle<ReqSaveBattleSettingPopup>& popup, const Handle<UIList>& list) {
    List<bool> rows;
    for (const auto& row : list->GetAllItems<UIListItemCardViewer>()) {
      rows.Add(row->GetNode()->Children().Any([&](const Handle<Node>& child) {
        return child->IsActive() && child->Name() == popup->cardDiffPrefab->Name();
      }));
    }
    return rows;
  };
  const List<bool> none{false, false, false, false, false, false, false, false, false};
  const auto popup = Open<ReqSaveBattleSettingPopup>("ReqSaveBattleSettingPopup",
                                                     [&](auto opened) { opened->Apply(packet, user, 0, {}); });
  const BattleSettingCardListViewer& viewer = *popup->bsv->cardListViewer;
  for (const auto& list : {viewer.swordList, viewer.magicList, viewer.faithList}) EXPECT_EQ(marked(popup, list), none);

  const int lacked = 12;  // the fourth place of the magic list
  const int lackedMaster = packet->CardList[lacked];
  user->allCards.RemoveAll([&](const Ref<CardInfo>& card) { return card->MasterCardID == lackedMaster; });
  popup->Apply(packet, user, 0, {});
  Shot("paste-confirmation-lacked");
  EXPECT_EQ(marked(popup, viewer.swordList), none);
  EXPECT_EQ(marked(popup, viewer.faithList), none);
  const List<bool> magic = marked(popup, viewer.magicList);
  ASSERT_EQ(magic.Count(), 8);
  for (int k = 0; k < 8; ++k) {
    const bool moved = packet->CardList[k / 3 * 9 + k % 3 + 3] !=
                       viewer.magicList->GetAllItems<UIListItemCardViewer>()[k]->data->MasterCardID;
    EXPECT_EQ(magic[k], k >= 3 && moved) << "row " << k;
  }
  EXPECT_TRUE(magic[3]) << "the lacked hero's row";
}

TEST_F(DeckScreens, AnotherPlayersDeckIsCopiedForAPaste) {
  const auto seed = New<BattleSeed>();
  seed->battleInfo = New<BattleSnapShot>();
  seed->userInfo = MakeNewPlayer("bob");
  seed->userInfo->Nickname = "Bob";
  seed->battleSetting = seed->userInfo->BattleSetting[0];
  const auto popup = Open<UserBattleSettingPopup>("UserBattleSettingPopup", [&](auto opened) { opened->Apply(seed); });
  Shot("other-deck");
  driver->Tap("copyDeck");
  const std::string heard =
      hub->heard.Find([](const std::string& line) { return line.starts_with("CopyBattleSettingOther"); });
  EXPECT_FALSE(heard.empty());
  EXPECT_EQ(hub->toasts.Count(), 1);
}

}  // namespace

namespace {

TEST_F(DeckScreens, TheCardPickerListsBannedCardsLastFiltersAndReportsTheChoice) {
  for (const auto& [entry, tier, subTier, admits] : {std::tuple{1, 1, 0, true},
                                                     {3, 3, 0, true},
                                                     {3, 3, 1, false},
                                                     {4, 3, 1, true},
                                                     {5, 4, 0, true},
                                                     {5, 3, 0, false}}) {
    EXPECT_EQ(SelectCardPopup::TierEntryAdmits(entry, tier, subTier), admits) << entry << " " << tier << "." << subTier;
  }
  const int chosen = user->allCards[0]->MasterCardID;
  const int banned = user->allCards[1]->MasterCardID;
  int saved = -2;
  const auto picker = Open<SelectCardPopup>("SelectCardPopup", [&](Handle<SelectCardPopup> popup) {
    popup->Init(
        "Title_Select_BanCard", user->allCards, chosen, {banned}, [&](int id) { saved = id; }, false, false, true,
        "Test");
  });
  Shot("card-picker");
  // The tiers that none of the set has are written in the empty look.
  const List<Handle<Label>> tiers = picker->tier->grid->GetAllInChildren<Label>(Search::WithInactive);
  for (int entry = 0; entry < tiers.Count(); ++entry) {
    const bool held = user->allCards.Any([&](const Ref<CardInfo>& card) {
      return SelectCardPopup::TierEntryAdmits(entry, card->GetMasterCard()->Tier, card->GetMasterCard()->SubTier);
    });
    EXPECT_EQ(tiers[entry]->applyGradient, !held) << entry;
  }
  picker->tier->Toggle();
  Settle();
  Shot("card-picker-tiers");
  picker->tier->Toggle();
  ASSERT_EQ(picker->allItems.Count(), user->allCards.Count());
  EXPECT_EQ(picker->allItems.Last()->data->MasterCardID, banned);
  EXPECT_TRUE(picker->allItems.Last()->bannedMark->IsActive());
  EXPECT_EQ(picker->selectedCV->data->MasterCardID, chosen);

  picker->job->Init(SelectCardPopup::kWildJobEntry);
  picker->UpdateCardVisible();
  EXPECT_EQ(picker->empty->IsActive(),
            !user->allCards.Any([](const Ref<CardInfo>& card) { return card->IsWildCard(); }));
  picker->job->Init(-1);
  picker->UpdateCardVisible();

  // Typed with blanks and in capitals, the search still finds the hero, and only heroes of that name.
  const auto shownNames = [&] {
    return picker->allItems.Where([](const auto& row) { return row->IsActive(); }).Select([](const auto& row) {
      return row->data->GetName();
    });
  };
  const std::string name = user->allCards[0]->GetName();
  picker->searchCard->input->SetText(" " + Text::ToUpper(name.substr(0, 1)) + " " + name.substr(1) + " ");
  Settle();
  EXPECT_TRUE(picker->searchCard->clearInputButton->IsActive());
  ASSERT_FALSE(shownNames().Empty());
  for (const std::string& shown : shownNames())
    EXPECT_NE(Util::ToForSearchString(shown).find(Util::ToForSearchString(name)), std::string::npos);
  EXPECT_LT(shownNames().Count(), user->allCards.Count());
  picker->searchCard->ClearSearchTxt();
  EXPECT_FALSE(picker->searchCard->clearInputButton->IsActive());
  EXPECT_EQ(shownNames().Count(), user->allCards.Count());

  picker->Select(picker->selectedCV);  // tapped again, it is let go
  EXPECT_FALSE(picker->selectedCV);
  EXPECT_TRUE(picker->selectBtn->IsInteractable());
  picker->ReqClose();
  Settle();
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("Opened YesNoPopupBox"); }));
  picker->Save();
  EXPECT_EQ(saved, -1);
}

}  // namespace

namespace {

TEST_F(DeckScreens, AFamilyShowsWhoIsOwnedAndInTheDeckAndPutsAnOwnedOneInItsPlace) {
  const Ref<CardInfo> outside = user->allCards[0];
  const int slot = user->BattleSetting[0]->CardList.IndexOf(outside->ID);
  ASSERT_GE(slot, 0);
  const auto deck = std::make_shared<List<int>>(user->BattleSetting[0]->CardList);
  (*deck)[slot] = -1;
  const auto popup = Open<RelativeCardPopup>("RelativeCardPopup", [&](Handle<RelativeCardPopup> opened) {
    opened->Apply(user, 0, deck, outside->GetMasterCard());
  });
  Shot("family");
  const auto shown = popup->created.Where([](const Handle<RelativeCardElt>& element) { return element->IsActive(); });
  ASSERT_FALSE(shown.Empty());
  for (int i = 1; i < shown.Count(); ++i) {
    EXPECT_FALSE(
        RelativeCardPopup::ComesBefore(*shown[i]->card->GetMasterCard(), *shown[i - 1]->card->GetMasterCard()));
  }
  const Handle<RelativeCardElt> mine = shown.Find([&](const auto& element) { return element->card == outside; });
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->use->IsActive());
  for (const auto& element : shown) {
    const bool lacked = element->card->ID == CardInfo::NOT_OWNED_ID;
    const bool inDeck = !lacked && deck->Contains(element->card->ID);
    EXPECT_EQ(element->status->GetText(), lacked ? "Not owned" : inDeck ? "In the deck" : element->status->GetText());
  }
  hub->heard.Clear();
  mine->OnUse();
  EXPECT_EQ((*deck)[slot], outside->ID);
  EXPECT_FALSE(mine->use->IsActive());
  EXPECT_EQ(mine->status->GetText(), "In the deck");
  EXPECT_GT(mine->viewer->GetNode()->LocalScale().x, 1.1f) << "the chosen card jumps";
  engine->StepFor(1);
  EXPECT_FLOAT_EQ(mine->viewer->GetNode()->LocalScale().x, 1);
  // The card menu behind takes the changed deck, with the stored deck's myth card.
  const std::string myth = " " + ToText(user->BattleSetting[0]->MythCard);
  EXPECT_TRUE(hub->heard.Any([&](const std::string& line) {
    return line.starts_with("CardListUpdated RelativeCardPopup") && line.ends_with(myth);
  })) << Text::Join(hub->heard, "; ");
}

// The board grows by a row's height for each row past the first, by 430 at most, and scrolls only beyond that; the view
// keeps its size and place, so that every hero of a board that does not scroll stands inside it and on the board.
TEST_F(DeckScreens, AFamilysBoardGrowsWithItsRowsAndScrollsOnlyPastItsTallest) {
  const auto popup = Open<RelativeCardPopup>("RelativeCardPopup", [&](Handle<RelativeCardPopup> opened) {
    opened->Apply(user, 0, nullptr, user->allCards[0]->GetMasterCard());
  });
  const List<Ref<MasterCard>> heroes =
      MasterTable::Instance().MasterCard.Where([](const Ref<MasterCard>& row) { return row->isEnabled; });
  ASSERT_GE(heroes.Count(), 12);
  const float boardHeight = popup->oriBoardHeight, boxHeight = popup->oriInnerBoxHeight;
  const float viewHeight = popup->scrollView->Height();
  const struct {
    int heroes;
    float grown;
    bool scrolls;
  } cases[] = {{1, 0, false},  {3, 0, false},   {4, 226, false}, {6, 226, false},
               {7, 430, true}, {12, 430, true}, {2, 0, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.heroes);
    popup->Apply(user, 0, nullptr, heroes.Take(test.heroes), "Family");
    Settle();
    if (test.heroes == 4 || test.heroes == 12) Shot(Format("family-of-{0}", test.heroes));
    EXPECT_FLOAT_EQ(popup->board->Height(), boardHeight + test.grown);
    EXPECT_FLOAT_EQ(popup->innerBox->Height(), boxHeight + test.grown);
    EXPECT_EQ(popup->scrollView->IsEnabled(), test.scrolls);
    EXPECT_FLOAT_EQ(popup->pos->LocalPosition().y, test.grown * 0.5f - 30);
    EXPECT_FLOAT_EQ(popup->scrollView->Height(), viewHeight);
    EXPECT_EQ(popup->scrollView->GetNode()->LocalPosition(), Vec3(0, -81, 0));
    const Rect view = popup->scrollView->BoundsIn(popup->pos);
    const Rect box = popup->innerBox->BoundsIn(popup->pos);
    const auto shown = popup->created.Where([](const Handle<RelativeCardElt>& hero) { return hero->IsActive(); });
    ASSERT_EQ(shown.Count(), test.heroes);
    if (test.scrolls) continue;
    for (const Handle<RelativeCardElt>& hero : shown) {
      const Rect place = Widget::On(*hero->GetNode())->BoundsIn(popup->pos);
      EXPECT_LE(place.Top(), std::min(view.Top(), box.Top()) + 1);
      EXPECT_GE(place.Bottom(), std::max(view.Bottom(), box.Bottom()) - 1);
    }
  }
}

}  // namespace

namespace {

TEST_F(DeckScreens, ThePopListOffersASlotAtItsEndAndCopiesOnlyOntoAnotherDeck) {
  user->BattleSetting.Add(BattleSetting::NewEmpty(12));
  const auto popup = Open<BattleSettingSelectorPopup>("BattleSettingSelectorPopup", [&](auto opened) {
    opened->Apply(user, false, 0.5f, "CACHED_BATTLE_SETTING_INDEX");
  });
  engine->StepFor(2);  // the cards fly out
  Shot("deck-pop-list");
  ASSERT_EQ(popup->rawData.Count(), 3);
  EXPECT_EQ(popup->rawData.Last()->index, -1);
  const auto rows = popup->popList->GetAllItems();
  ASSERT_EQ(rows.Count(), 3);

  popup->OnCopy();
  EXPECT_FALSE(popup->copyBtn->IsInteractable());
  EXPECT_FALSE(popup->pasteBtn->IsInteractable());
  popup->popList->SetCenter(rows[1]);
  engine->StepFor(1);
  EXPECT_EQ(popup->selectedIndex, 1);
  EXPECT_TRUE(popup->copyBtn->IsInteractable());
  EXPECT_TRUE(popup->pasteBtn->IsInteractable());
  EXPECT_TRUE(popup->useBtn->IsActive());

  popup->popList->SetCenter(rows[2]);
  engine->StepFor(1);
  Shot("deck-pop-list-add");
  EXPECT_TRUE(popup->buyBtn->IsActive());
  EXPECT_FALSE(popup->useBtn->IsActive());
  EXPECT_FALSE(popup->copyAndPasteRoot->IsActive());
  EXPECT_EQ(popup->addPagePrice->GetText(), ToText(BattleSettingSelectorPopup::GetPrice(2)));
}

// The decks move by a drag alone: a tap on a deck beside the middle one leaves the chosen deck where it is.
TEST_F(DeckScreens, ThePopListMovesByADragAndNotByATapOnADeck) {
  user->BattleSetting.Add(BattleSetting::NewEmpty(12));
  const auto popup = Open<BattleSettingSelectorPopup>("BattleSettingSelectorPopup", [&](auto opened) {
    opened->Apply(user, true, 0.5f, "CACHED_BATTLE_SETTING_INDEX");
  });
  engine->StepFor(2);  // the cards fly out
  ASSERT_EQ(popup->selectedIndex, 0);
  driver->Tap("settingNumber#2");
  engine->StepFor(1);
  EXPECT_EQ(popup->selectedIndex, 0) << "a tap centres nothing";
  driver->Drag("settingNumber#2", "settingNumber#1");
  engine->StepFor(1);
  EXPECT_EQ(popup->selectedIndex, 1);
}

// Every row's chart draws with the template's two materials, so that they fade together with the pop-up behind a skin
// preview: late on the way out, at once on the way back.
TEST_F(DeckScreens, ThePopListStepsAsideWithItsChartsWhileASkinIsPreviewed) {
  user->BattleSetting[0]->CardDeckName = "WWWWWWWWWWWWWWWWWWWW";  // as long and as wide as a name may be
  for (const Ref<CardInfo>& card : user->allCards) {
    card->Level = 99;
    card->UpdateBasicInfo();
  }
  user->BattleSetting.Add(Util::DeepCopy(user->BattleSetting[0]));
  const auto popup = Open<BattleSettingSelectorPopup>("BattleSettingSelectorPopup", [&](auto opened) {
    opened->Apply(user, true, 0.5f, "CACHED_BATTLE_SETTING_INDEX");
  });
  engine->StepFor(2);
  const auto rows = popup->popList->GetAllItems<BattleSettingListItem>();
  ASSERT_EQ(rows.Count(), 2);
  const Handle<TotalCardStatViewer> chart = popup->popList->itemTemplate.As<BattleSettingListItem>()->totalCardStat;
  for (const auto& row : rows) {
    EXPECT_EQ(row->totalCardStat->renderer->material, chart->renderer->material);
    EXPECT_EQ(row->totalCardStat->LineRenderer->material, chart->LineRenderer->material);
    EXPECT_GT(row->totalCardStat->tiers[0]->LocalPosition().y, 12) << "the chart shows the deck";
  }
  Shot("deck-pop-list-long");
  const auto meshAlpha = [&] { return chart->renderer->material->GetColor("_Color").a; };
  const auto lineAlpha = [&] { return chart->LineRenderer->material->GetColor("_Color").a; };

  const auto other = Show<PopupController>(R"(<Widget name="RuneMenu" component="PopupController" active="false"/>)");
  popup->OnMessage(other.Lock(), EPopupMsg::Opened, {});
  engine->StepFor(1);
  EXPECT_EQ(popup->widget->GetAlpha(), 1) << "only a skin preview moves it aside";

  const auto preview =
      Show<PopupController>(R"(<Widget name="UISkinSelector" component="PopupController" active="false"/>)");
  popup->OnMessage(preview.Lock(), EPopupMsg::Opened, {});
  engine->StepFor(0.3f);
  EXPECT_EQ(popup->widget->GetAlpha(), 1);
  EXPECT_EQ(meshAlpha(), 1);
  engine->StepFor(0.4f);
  EXPECT_EQ(popup->widget->GetAlpha(), 0);
  EXPECT_EQ(meshAlpha(), 0);
  EXPECT_EQ(lineAlpha(), 0);
  popup->OnMessage(preview.Lock(), EPopupMsg::Closed, {});
  engine->StepFor(0.3f);
  EXPECT_EQ(popup->widget->GetAlpha(), 1);
  EXPECT_EQ(chart->renderer->material->GetColor("_Color"), *popup->oriMeshColor);
  EXPECT_EQ(lineAlpha(), 1);
}

// A deck's row shows each mastery at its level; a deck with nothing spent shows no masteries at all.
TEST_F(DeckScreens, EachDeckRowShowsTheMasteryOfItsDeck) {
  user->BattleSetting[0]->CardDeckName = "WWWWWWWWWWWWWWWWWWWW";
  user->BattleSetting[0]->Mastery = {10, 3, 0, 0, 0, 0, 0, 0, 10, 0, 0, 2};
  user->BattleSetting.Add(Util::DeepCopy(user->BattleSetting[0]));
  user->BattleSetting[1]->Mastery = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto popup = Open<BattleSettingSelectorPopup>("BattleSettingSelectorPopup", [&](auto opened) {
    opened->Apply(user, true, 0.5f, "CACHED_BATTLE_SETTING_INDEX");
  });
  engine->StepFor(2);
  Shot("deck-pop-list-mastery");
  const auto rows = popup->popList->GetAllItems<BattleSettingListItem>();
  ASSERT_EQ(rows.Count(), 2);
  const Handle<AllMasteryViewer> shown = rows[0]->allMasteryViewer;
  ASSERT_TRUE(shown->IsActiveInScene());
  EXPECT_FALSE(rows[1]->allMasteryViewer->IsActiveInScene());
  ASSERT_EQ(shown->viewers.Count(), 12);
  struct Case {
    int slot;
    std::string background, icon, step;
  };
  for (const Case& test : {Case{0, "Double_BG", "Double_10", "10"}, Case{1, "Flush_BG", "Flush_03", "3"},
                           Case{2, "Triple_BG", "Triple_00", "0"}, Case{8, "Attack_BG", "Attack_05", "10"},
                           Case{11, "Trick_BG", "Trick_09", "2"}}) {
    const Handle<MasteryViewer> viewer = shown->viewers[test.slot];
    EXPECT_EQ(viewer->background->GetTexture(), ClientUtil::GetSprite("MasteryAtlas", test.background)) << test.slot;
    EXPECT_EQ(viewer->icon->GetTexture(), ClientUtil::GetSprite("MasteryAtlas", test.icon)) << test.slot;
    EXPECT_EQ(viewer->levelText->GetText(), test.step) << test.slot;
  }
  shown->ShowMasteryLevel(false);
  EXPECT_FALSE(shown->viewers[0]->levelText->IsActive());
}

// The number on a mastery counts the steps of its effect, so levels with the same effect share a number.
TEST_F(DeckScreens, AMasteryCountsTheStepsOfItsEffectNotItsLevels) {
  List<Ref<MasterCardCombination>>& table = MasterTable::Instance().MasterMastery;
  const List<Ref<MasterCardCombination>> saved = table;
  table.Clear();
  for (const auto [level, value] : {std::pair{0, 0.0}, {1, 5.0}, {2, 5.0}, {3, 10.0}}) {
    const auto row = New<MasterCardCombination>();
    row->Type = "Fire";
    row->Level = level;
    row->Value = value;
    table.Add(row);
  }
  const auto viewer = Show<MasteryViewer>(
      R"(<Widget component="MasteryViewer"><Picture id="background"/><Picture id="icon"/><Label id="levelText"/></Widget>)");
  for (const auto [level, step] : {std::pair{0, "0"}, {1, "1"}, {2, "1"}, {3, "2"}, {4, ""}}) {
    viewer->Apply(static_cast<int>(MasteryType::Fire), level);
    EXPECT_EQ(viewer->levelText->GetText(), step) << level;
    EXPECT_EQ(viewer->icon->IsActive(), level < 4) << level;
  }
  table = saved;
}
}  // namespace

namespace {

TEST_F(DeckScreens, ASelectableCardCanBeTouchedOnceItIsSetUp) {
  const auto card = Show<SelectableCardController>(
      R"(<BoxCollider size="128 168 1" enabled="false"><With class="SelectableCardController"/></BoxCollider>)");
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->Get<BoxCollider>()->IsEnabled());
}

}  // namespace

namespace {

// The deck last copied from another player stands under the player's own, named for that player and numbered as none
// of the player's places: it is none of them, and "1" there would read as the player's first deck.
TEST_F(DeckScreens, TheCopiedDeckStandsUnderTheOwnWithoutANumberOfTheirs) {
  const Ref<BattleSettingPacket> copied = BattleSettingPacket::FromDeck(*user, *user->BattleSetting[0]);
  copied->Nickname = "Bob";
  hub->onHeard = [copied](EPopupMsg msg, const List<Value>& param) {
    if (msg == EPopupMsg::ReqGetCopiedBattleSettingOther)
      param[0].As<CallbackObject<Ref<Object>>>()(Ref<Object>(copied));
  };
  const auto picker = Open<SimpleBattleSettingSelector>("SimpleBattleSettingSelectPop", [&](auto opened) {
    opened->Apply(user, {}, 0, "TITLE_SELECT_LOAD_BATTLESETTING");
  });
  ASSERT_TRUE(picker);
  Settle();
  ASSERT_TRUE(picker->copiedSetting->IsActiveInScene());
  EXPECT_EQ(picker->copiedSetting->deckName->GetText(), ClientUtil::GetLocalStr("Format_Deck_Name", false, "Bob"));
  const auto own = picker->battleSettingList->GetAllItems<UIListItemBattleSettingSimple>();
  ASSERT_EQ(own.Count(), user->BattleSetting.Count());
  for (int i = 0; i < own.Count(); ++i) EXPECT_EQ(own[i]->number->GetText(), ToText(i + 1));
  EXPECT_EQ(picker->copiedSetting->number->GetText(), "");
  Shot("picker-copied-deck");
}

// While a deck is being saved into the current one the picker steps away for the wait box; a refusal brings it back
// as it was, with the refusal said, and a saved deck closes it.
TEST_F(DeckScreens, ThePickerStepsAwayWhileADeckIsSavedAndComesBackWhenTheServerRefusesIt) {
  const auto picker = Open<SimpleBattleSettingSelector>("SimpleBattleSettingSelectPop", [&](auto opened) {
    opened->Apply(user, {}, 0, "TITLE_SELECT_LOAD_BATTLESETTING");
  });
  ASSERT_TRUE(picker);
  const Ref<BattleSetting> deck = Util::DeepCopy(user->BattleSetting[0]);
  offline->calls.Clear();

  picker->SaveBattleSetting(deck);
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "SaveBattleSetting");
  EXPECT_FALSE(picker->GetNode()->IsActive()) << "the screen, its dimmed ground too, gives way to the wait box";
  offline->calls[0].finish({.reply = {{"ErrNo", "INVALID_DECK"}}});
  Settle();
  EXPECT_TRUE(picker->GetNode()->IsActive());
  EXPECT_TRUE(picker->body->IsActive());
  EXPECT_EQ(hub->toasts.Count(), 1);

  picker->SaveBattleSetting(deck);
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}}});
  Settle();
  EXPECT_FALSE(picker) << "a saved deck closes the picker";
}

}  // namespace

namespace {

// Three heroes of one job and element, whose records carry no share, as a count of a deck's stats leaves them; the
// figures a face of the first shows once its share is counted, as its card menu shows them.
std::string ShareCountedFace(const Ref<UserInfo>& user, bool inAGroup = false) {
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.Find([&](const Ref<MasterCard>& row) {
    const bool grouped = MasterTable::Instance().MasterCardGroup.Any(
        [&](const Ref<MasterCardGroup>& group) { return group && group->Cards.Contains(row->ID); });
    return row && row->isEnabled && row->Tier < 4 && !row->IsWildCard() && (!inAGroup || grouped) &&
           !user->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == row->ID; });
  });
  for (int id = 801; id <= 803; ++id) {
    const auto card = New<CardInfo>();
    card->ID = id;
    card->MasterCardID = master->ID;
    card->objectId = Format("family{0}", id);
    card->Level = 30;
    card->UpdateBasicInfo();
    user->allCards.Add(card);
  }
  const Ref<CardInfo> first = user->GetCardInfo(801);
  first->CalcTeamBonus(user);
  EXPECT_GT(first->attack(), first->GetBaseStat(StatType::Atk)) << "a family that adds to the hero";
  const std::string face = ToText(first->attack()) + "/" + ToText(first->recover());
  user->ClearCachedCardInfo();
  return face;
}

std::string FaceOf(const Handle<CardViewerSimple>& viewer) {
  return viewer->marks->attack->GetText() + "/" + viewer->marks->recover->GetText();
}

// The heroes beside a card menu and in the deck builder read what they bring to a battle, their share counted, as
// the card menu and the deck's places read it, whatever the last count left on their records.
TEST_F(DeckScreens, AnOwnHerosFaceBesideTheCardMenuAndInTheBuilderCountsItsShare) {
  const std::string counted = ShareCountedFace(user);
  const Ref<MasterCard> master = user->GetCardInfo(801)->GetMasterCard();
  const auto deck = std::make_shared<List<int>>(user->BattleSetting[0]->CardList);
  for (const std::shared_ptr<List<int>>& list : {std::shared_ptr<List<int>>(), deck}) {
    SCOPED_TRACE(list ? "beside a deck" : "without a deck");
    user->ClearCachedCardInfo();
    const auto popup = Open<RelativeCardPopup>(
        "RelativeCardPopup", [&](Handle<RelativeCardPopup> opened) { opened->Apply(user, 0, list, master); });
    ASSERT_TRUE(popup);
    const Handle<RelativeCardElt> mine =
        popup->created.Find([](const auto& element) { return element->IsActive() && element->card->ID == 801; });
    ASSERT_TRUE(mine);
    EXPECT_EQ(FaceOf(mine->viewer), counted);
    popup->Close();
    Settle();
  }

  user->ClearCachedCardInfo();
  const Ref<CardInfo> first = user->GetCardInfo(801);
  const int slot = static_cast<int>(first->GetJob()) + static_cast<int>(first->GetAtb()) * JOB_COUNT;
  List<int>& slots = user->BattleSetting[0]->CardList;
  while (slots.Count() <= slot) slots.Add(BattleSetting::kEmptySlot);
  slots[slot] = 801;
  const auto builder = Open<DeckBuilder>("DeckBuilder", [&](Handle<DeckBuilder> opened) { opened->Apply(user, 0); });
  ASSERT_TRUE(builder);
  Settle();
  const auto inventory = builder->cardInvenList->GetAllItems<UIListItemCardInven>().Where(
      [](const auto& row) { return row->data->ID > 800; });
  ASSERT_EQ(inventory.Count(), 3);
  for (const auto& row : inventory) EXPECT_EQ(FaceOf(row->cardViewer), counted) << row->data->ID;
  const auto placed = builder->startingCards->GetAllItems<UIListItemStartingCard>().Find(
      [](const auto& row) { return row->data == 801; });
  ASSERT_TRUE(placed);
  EXPECT_EQ(FaceOf(placed->cardViewer), counted);
}

// An empty place of the builder shows its element's colour and its job's icon, and nothing to read: at the place's
// size a name would be too small to read.
TEST_F(DeckScreens, AnEmptyPlaceOfTheBuilderShowsItsElementsColourAndItsJobsIcon) {
  user->BattleSetting[0]->CardList = List<int>::Filled(DECK_SLOT_COUNT, BattleSetting::kEmptySlot);
  const auto builder = Open<DeckBuilder>("DeckBuilder", [&](Handle<DeckBuilder> opened) { opened->Apply(user, 0); });
  ASSERT_TRUE(builder);
  Settle();
  const auto rows = builder->startingCards->GetAllItems<UIListItemStartingCard>();
  ASSERT_EQ(rows.Count(), DECK_SLOT_COUNT);
  const struct {
    int slot;
    CardAttribute atb;
    const char* icon;
  } places[] = {{0, CardAttribute::Fire, "JobIconEff_1"},
                {10, CardAttribute::Water, "JobIconEff_2"},
                {26, CardAttribute::Earth, "JobIconEff_9"}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.slot);
    const Handle<UIListItemStartingCard> row = rows[place.slot];
    ASSERT_TRUE(row->emptySlot->IsActiveInScene());
    ASSERT_TRUE(row->slotSprite && row->jobIcon);
    const Color colour = ClientUtil::GetAttributeColor(place.atb);
    EXPECT_TRUE(row->slotSprite->IsActiveInScene());
    EXPECT_EQ(row->slotSprite->GetColor(), colour);
    EXPECT_TRUE(row->jobIcon->IsActiveInScene());
    EXPECT_EQ(row->jobIcon->GetColor(), colour);
    EXPECT_EQ(row->jobIcon->SpriteName(), place.icon);
    EXPECT_TRUE(row->emptySlot->GetAllInChildren<Label>().Empty());
    EXPECT_EQ(row->emptySlot->GetAllInChildren<Plate>().Count(), 1) << "nothing of ours laid behind the job's icon";
  }
  Shot("builder-empty");
}

// The heroes of a card's groups, shown from its card menu, read what they bring to a battle, their share counted, as
// the card menu beneath reads them.
TEST_F(DeckScreens, AnOwnHerosFaceInItsGroupsCountsItsShare) {
  const std::string counted = ShareCountedFace(user, true);
  const Ref<CardInfo> first = user->GetCardInfo(801);
  const auto popup = Open<CardCollectionPopup>(
      "CardCollectionPopup", [&](Handle<CardCollectionPopup> opened) { opened->Init(first->MasterCardID, user); });
  ASSERT_TRUE(popup);
  Settle();
  ASSERT_FALSE(popup->createdCardGroups.Empty());
  for (const Handle<CardGroupCollectionItem>& row : popup->createdCardGroups) {
    const Handle<CardViewerSimple> face = row->createdCardViewers.Find(
        [&](const Handle<CardViewerSimple>& viewer) { return viewer->ci && viewer->ci->ID == 801; });
    ASSERT_TRUE(face) << row->GetInfo()->GetName();
    EXPECT_EQ(FaceOf(face), counted) << row->GetInfo()->GetName();
    user->ClearCachedCardInfo();
    row->UpdateCardInfo(first, user);
    EXPECT_EQ(FaceOf(face), counted) << "shown again after a change, " << row->GetInfo()->GetName();
  }
}

}  // namespace

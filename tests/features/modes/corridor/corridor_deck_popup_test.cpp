/*
 * Tests how a corridor season's deck is put together: the companion places, the skill places, the
 * presets, the banned cards and the close at the season's end. The fixture picks the running
 * season from the master table and ties the player to it, and each test first asserts that one was
 * found. A test then sets up the player's saved state, opens the pop-up or the menu with that
 * player, and calls its handlers directly or taps through the driver. Results are read from the
 * widgets, from the save button's state and from the lines the hub heard.
 */
#include "features/modes/corridor/corridor_deck_popup.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/master_card.h"
#include "data/master/master_corridor.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/modes/corridor/corridor_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

// The deck pop-up of the running season for a new player, whose saved deck holds no companion yet.
class CorridorDeckPopup : public ScreenTest {
 protected:
  // The season is chosen by server time, so the tests follow whichever enabled row is running.
  // With none running, season stays null and the player gets MasterID -1; each test therefore
  // asserts season before it uses it.
  CorridorDeckPopup() {
    const DateTime now = Util::GetServerTime();
    season = FindRow(MasterTable::Instance().MasterCorridor, [&](const MasterCorridor& row) {
      return row.Enabled && IsWithinWindow(row.BeginDate, row.EndDate, now);
    });
    user->CurCorridorDungeonInfo = New<CorridorDungeonInfo>();
    user->CurCorridorDungeonInfo->MasterID = season ? season->ID : -1;
  }

  // Init reads the player, so saved companions and presets have to be in place before this call.
  Handle<CorridorDungeonDeckBuildingPopup> OpenPopup() {
    return Open<CorridorDungeonDeckBuildingPopup>("CorridorDungeonDeckBuildingPopup",
                                                  [this](auto popup) { popup->Init(user); });
  }

  // A hero of the tier that may stand in a companion's place.
  Ref<CardInfo> Companion(int tier) const {
    // Takes the first owned card that fits, or null when there is none. It reads the season
    // without a check, and tests the banned list as it stands at the call, so a test that changes
    // BannedCards must pick its hero first.
    return user->allCards.Find([&](const Ref<CardInfo>& card) {
      const Ref<MasterCard> row = card->GetMasterCard();
      return card->tier() == tier && row && !row->IsWildCard() && !season->TargetCards.Contains(card->MasterCardID) &&
             !season->BannedCards.Contains(card->MasterCardID);
    });
  }

  static Ref<MasterWorldMapToken> CorridorToken() {
    return MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "CorridorDungeon"; });
  }

  // The pop-up's own answer to whether the deck differs from the saved one: the tests read the
  // button instead of comparing decks.
  static bool SaveLive(const Handle<CorridorDungeonDeckBuildingPopup>& popup) {
    return popup->saveBtn->Get<Button>()->IsInteractable();
  }

  Ref<MasterCorridor> season;
};

// Chooses one first-tier companion and compares the whole row order, with each empty place noted
// by its tier and a real card by -1.
TEST_F(CorridorDeckPopup, TheEmptyPlacesComeFirstHighestTierFirstAndTheChosenCompanionAfterThem) {
  ASSERT_TRUE(season);
  const Ref<CardInfo> chosen = Companion(0);
  ASSERT_TRUE(chosen) << "a new player owns a first-tier hero";
  const Handle<CorridorDungeonDeckBuildingPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(SaveLive(popup)) << "nothing changed yet";
  popup->OnSelectCard(chosen->ID);
  List<int> tiers;
  List<Handle<UIListItem_CorridorCard>> rows = popup->extraCardList->GetAllItems<UIListItem_CorridorCard>();
  for (const auto& row : rows) tiers.Add(IsCorridorPlaceholder(row->data) ? row->data->tier() : -1);
  List<int> expected;
  // Builds the expected order from the season's place counts. Tier 0 starts at 1 because the
  // chosen hero fills one of its places: counts of {2, 1, 1} would give 2, 1, 0 and then -1 for
  // the hero.
  for (int tier = season->AdditionalCardCnt.Count() - 1; tier >= 0; --tier) {
    for (int i = tier == 0 ? 1 : 0; i < season->AdditionalCardCnt[tier]; ++i) expected.Add(tier);
  }
  expected.Add(-1);
  // The -1 of the companion counts as a distinct value too, so more than two values means at least
  // two tiers of empty places; with fewer, the order of tiers would not be tested.
  ASSERT_GT(expected.Distinct().Count(), 2) << "empty places of two tiers or more";
  EXPECT_EQ(tiers, expected) << "one place less of the chosen tier, the highest tier's first, the companion last";
  EXPECT_EQ(rows.Last()->data->ID, chosen->ID);
  popup->SettingUpdated();
  EXPECT_TRUE(SaveLive(popup));
}

// Starts from a saved deck that already holds the companion, so that the save button can only come
// alive through a skill place or a preset that differs from the saved one.
TEST_F(CorridorDeckPopup, ASkillPlaceChosenAgainSaysNothingAndTheSavedDeckPresetLeavesNothingToSave) {
  ASSERT_TRUE(season);
  const Ref<CardInfo> card = Companion(0);
  ASSERT_TRUE(card);
  user->CurCorridorDungeonInfo->AdditionalCards = {card->ID};
  // A deep copy keeps the presets separate records with equal content, so picking the second one
  // changes only which preset is chosen.
  user->BattleSetting.Add(Util::DeepCopy(user->BattleSetting.First()));  // a second preset to pick
  const Handle<CorridorDungeonDeckBuildingPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);
  const int toasts = hub->toasts.Count();
  popup->OnTrSlotClicked(card->ID, 0);
  Settle();
  EXPECT_EQ(hub->toasts.Count(), toasts + 1) << "the first choice of a place is told";
  EXPECT_EQ(popup->GetTrSkillIdx(card->ID), 0);
  EXPECT_FALSE(SaveLive(popup)) << "place 0 is what the saved deck uses";
  popup->OnTrSlotClicked(card->ID, 0);
  Settle();
  EXPECT_EQ(hub->toasts.Count(), toasts + 1) << "the same place again is not";

  // The message carries the preset's index. Index 1 differs from the saved choice and makes the
  // deck savable; index 0 takes that difference away again, which shows that the button follows a
  // comparison and not a mere record of having been touched.
  popup->OnMessage(nullptr, EPopupMsg::BattleSettingSelected, {1});
  EXPECT_TRUE(SaveLive(popup));
  popup->OnMessage(nullptr, EPopupMsg::BattleSettingSelected, {0});
  EXPECT_FALSE(SaveLive(popup)) << "back on the saved preset with the saved cards and skills";
}

// A season's own hero that the player holds below the season's start level fights at that level, and its row says so
// in grey; one the player holds higher shows its own level.
TEST_F(CorridorDeckPopup, ASeasonHeroBelowTheStartLevelShowsTheStartLevel) {
  ASSERT_TRUE(season && season->TargetCards.Count() >= 2 && season->TargetCardStartLevel > 1);
  // One hero is held at level 1, below the start level asserted above, and one at 90. The second
  // expectation needs a season whose start level is not over 90. Adding the level to 900 gives the
  // mock cards the separate IDs 901 and 990.
  for (const auto& [hero, level] : {std::pair{season->TargetCards[0], 1}, {season->TargetCards[1], 90}}) {
    const auto card = CardInfo::CreateMockCardInfo(900 + level, hero, level, 1, false, false, 0, 1, false);
    user->allCards.Add(card);
  }
  const Handle<CorridorDungeonMenu> menu =
      Open<CorridorDungeonMenu>("CorridorDungeon", [&](auto screen) { screen->Init(user, CorridorToken(), false); });
  ASSERT_TRUE(menu);
  // Levels are kept by hero, so the check does not depend on the order of the menu's rows; rows
  // without a card are passed over.
  Map<int, std::string> shown;
  for (const auto& row : menu->cardList->GetAllItems<UIListItem_CorridorCard>()) {
    if (row->data) shown.Set(row->data->MasterCardID, row->cv->level->GetText());
  }
  EXPECT_EQ(shown.GetOr(season->TargetCards[0]),
            ClientUtil::GetLocalStr("CODE_LV", false, season->TargetCardStartLevel));
  EXPECT_EQ(shown.GetOr(season->TargetCards[1]), ClientUtil::GetLocalStr("CODE_LV", false, 90));
}

// The banned cards are to be looked at: the heroes on the card menu, the myth heroes, which it does not show, on their
// own screen, at once when they are all there is and else once the card menu has closed.
TEST_F(CorridorDeckPopup, TheBannedHeroesShowOnTheCardMenuAndTheBannedMythHeroesOnTheirOwnScreen) {
  ASSERT_TRUE(season);
  const List<int> myths = MasterTable::Instance()
                              .MasterCard.Where([](const Ref<MasterCard>& row) { return row->Tier >= MYTH_TIER; })
                              .Select([](const Ref<MasterCard>& row) { return row->ID; });
  // Picked before the banned list is replaced below, since Companion leaves out banned cards.
  const Ref<CardInfo> hero = Companion(0);
  ASSERT_TRUE(myths.Count() >= 2 && hero);
  // Goes through the base menu and the base list item, so the same reading serves the card menu
  // and the myth screen.
  const auto shownIDs = [](const Handle<CardMenuBase>& menu) {
    return menu->cardPopList->GetAllItems<UIPopupListItem<Ref<CardInfo>>>().Select(
        [](const auto& row) { return row->GetData()->MasterCardID; });
  };
  const Handle<CorridorDungeonDeckBuildingPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);

  // The list is changed on the season's row while the pop-up stays open, so the tap has to work
  // from the current list and not from one kept at opening.
  season->BannedCards = {myths[0], myths[1]};
  driver->Tap("banned");
  Settle();
  const Handle<MythCardMenu> alone = Top<MythCardMenu>();
  ASSERT_TRUE(alone) << "no card menu first, with nothing to show";
  EXPECT_EQ(shownIDs(alone), season->BannedCards);
  alone->Close();
  engine->StepFor(2);  // the cards fly back first

  // The hero stands between the two myth heroes, so the split by kind has to pick from both sides
  // of it and still keep the myths in their order.
  season->BannedCards = {myths[0], hero->MasterCardID, myths[1]};
  driver->Tap("banned");
  Settle();
  const Handle<CardMenu> heroes = Top<CardMenu>();
  ASSERT_TRUE(heroes);
  EXPECT_EQ(shownIDs(heroes), List<int>{hero->MasterCardID});
  EXPECT_TRUE(heroes->showTRPreviewBtn) << "a banned hero may be seen transcended";
  EXPECT_GT(heroes->GetPanels().First()->sortingOrder, popup->maxSortOrder) << "in front of the pop-up";
  heroes->Close();
  engine->StepFor(2);  // the cards fly back first
  const Handle<MythCardMenu> after = Top<MythCardMenu>();
  ASSERT_TRUE(after);
  EXPECT_EQ(shownIDs(after), (List<int>{myths[0], myths[1]}));
  after->Close();
  engine->StepFor(2);  // the cards fly back first
  // With the pop-up on top again, no further screen was waiting behind the myth heroes.
  EXPECT_TRUE(Top() == popup.Get()) << "each kind is shown once";
}

// A pressed hero shows its card box over the pop-up, an empty place shows none, and the box goes with the pop-up.
TEST_F(CorridorDeckPopup, APressedHeroShowsItsBoxAndTheBoxGoesWithThePopup) {
  ASSERT_TRUE(season);
  const Handle<CorridorDungeonDeckBuildingPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);
  // Matches by the start of the line, as a heard message may carry its arguments after its name.
  const auto heard = [&](const std::string& what) {
    return hub->heard.Count([&](const std::string& line) { return line.starts_with(what); });
  };
  // Empty places come before chosen companions, so the first row is one as long as no companion is
  // saved.
  const Handle<UIListItem_CorridorCard> empty = popup->extraCardList->GetAllItems<UIListItem_CorridorCard>().First();
  ASSERT_TRUE(IsCorridorPlaceholder(empty->data)) << "no companion chosen yet";
  empty->OnPressCard();
  EXPECT_EQ(heard("ShowCardInfoBox"), 0);
  popup->cardList->GetAllItems<UIListItem_CorridorCard>().First()->OnPressCard();
  EXPECT_EQ(heard("ShowCardInfoBox"), 1);
  EXPECT_EQ(heard("HideCardInfoBox"), 0);
  popup->Close();
  Settle();
  EXPECT_EQ(heard("HideCardInfoBox"), 1);
}

// An empty place shows the transcendence slots of its empty card, the first empty and the others locked, and a press
// on one of them records nothing and says nothing.
TEST_F(CorridorDeckPopup, AnEmptyPlacesSlotsShowItsEmptyCardAndTheirPressChangesNothing) {
  ASSERT_TRUE(season);
  const Handle<CorridorDungeonDeckBuildingPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);
  const Handle<UIListItem_CorridorCard> empty = popup->extraCardList->GetAllItems<UIListItem_CorridorCard>().First();
  ASSERT_TRUE(IsCorridorPlaceholder(empty->data)) << "no companion chosen yet";
  // Only slots that are showing are checked and pressed. At least two are needed, so that both the
  // empty first slot and a locked one are covered.
  const List<Handle<TRSlotItem>> slots =
      empty->trSkillSlotItems.Where([](const Handle<TRSlotItem>& slot) { return slot->IsActiveInScene(); });
  ASSERT_GE(slots.Count(), 2);
  for (const Handle<TRSlotItem>& slot : slots) {
    const bool first = slot->TrSkillIdx == 0;
    if (slot->emptyMark) EXPECT_EQ(slot->emptyMark->IsActive(), first) << slot->TrSkillIdx;
    if (slot->lockedIcon) EXPECT_EQ(slot->lockedIcon->IsActive(), !first) << slot->TrSkillIdx;
  }
  // Both counts are taken before the presses and compared afterwards, so whatever opening the
  // pop-up itself left there does not matter.
  const int toasts = hub->heard.Count([](const std::string& line) { return line.starts_with("RequireToastMsg"); });
  const int recorded = popup->cardTrSkillIdxList.Count();
  for (const Handle<TRSlotItem>& slot : slots) slot->OnClick();
  EXPECT_EQ(popup->cardTrSkillIdxList.Count(), recorded);
  EXPECT_EQ(hub->heard.Count([](const std::string& line) { return line.starts_with("RequireToastMsg"); }), toasts);
  Shot("corridor-deck-empty-places");
}

// When the season ends under an open menu, the menu's countdown closes what it opened, and then the menu.
TEST_F(CorridorDeckPopup, AtTheSeasonsEndTheMenuClosesItsDeckPopupAndItself) {
  ASSERT_TRUE(season);
  const Handle<CorridorDungeonMenu> menu =
      Open<CorridorDungeonMenu>("CorridorDungeon", [&](auto screen) { screen->Init(user, CorridorToken(), false); });
  ASSERT_TRUE(menu);
  menu->ShowDeckBuilding();
  Settle();
  const Handle<ScenePopupController> deck = menu->curPop;
  ASSERT_TRUE(deck && deck->GetNode()->IsActiveInScene());

  // One second past the end puts the season over, and the two stepped seconds give the menu's
  // countdown time to notice it.
  Util::SetServerTime(season->EndDate.ToServerTime().AddSeconds(1));
  engine->StepFor(2);
  // A closed screen may be gone or merely hidden; testing the handle first accepts either.
  EXPECT_FALSE(deck && deck->GetNode()->IsActiveInScene()) << "the deck pop-up";
  EXPECT_FALSE(menu && menu->GetNode()->IsActiveInScene()) << "the menu";
  // The shifted clock would otherwise reach later tests, whose fixture picks its season by server
  // time. Only EXPECT checks stand between the shift and this line, because a failed ASSERT would
  // return before the reset.
  Util::ResetServerClock();
}

}  // namespace

/*
 * Checks the widgets that show, choose, rename and picture a player's decks, with the runes,
 * equipment and skills that belong to them. Most tests change the player's record or a master
 * table first, then show a template, call Apply and read the widgets back, since the widgets take
 * their data at that call. The fixture supplies the first deck, owned pieces, runes and further
 * decks. Some tests change tables that are shared through MasterTable and put the old values back
 * before they end. Others reach the server, the hub or a running battle and check what arrived
 * there, or that nothing changed.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_user.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/master_equipment.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_records.h"
#include "data/player/guild_info.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "dev/campaign_trial.h"
#include "platform/device/preferences.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/equipment/equip_stat_viewer.h"
#include "ui/widgets/equipment/user_equip_viewer.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/rune_board.h"
#include "ui/widgets/skill_box_menu_fixture.h"

namespace {

// Builds the player's decks and belongings on top of the screen fixture. The helpers change the
// same player that the widgets are given, so they are called before Apply.
class DeckWidgets : public ScreenTest {
 protected:
  // Gives the player's own first deck and not a copy: what a test writes through it is what the
  // widgets read.
  Ref<BattleSetting> Deck() const { return user->BattleSetting[0]; }

  // Adds a piece of the given master row to the player and returns it. The ID uses the count
  // before the piece is added, so calls in a row get different IDs: with two pieces owned, the
  // next is piece2. The piece is owned but not worn until a test writes its ID into a slot.
  Ref<EquipmentInfo> Own(int masterID) {
    const auto item = New<EquipmentInfo>();
    item->objectId = Format("piece{0}", user->allEquipItems.Count());
    item->MasterID = masterID;
    item->Level = 3;
    user->allEquipItems.Add(item);
    return item;
  }

  // Replaces the first deck's runes with rune0, rune1 and rune2, of master rows 0 to 2. The deck
  // stores IDs alone, so the runes must also join the player's own, where they can be looked up. A
  // second call in one test would add the same IDs to the player again.
  void MountThreeRunes() {
    Deck()->RuneSetting.Clear();
    for (int masterID = 0; masterID < 3; ++masterID) {
      const auto rune = New<RuneInfo>();
      rune->objectId = Format("rune{0}", masterID);
      rune->MasterID = masterID;
      user->allRunes.Add(rune);
      Deck()->RuneSetting.Add(rune->objectId);
    }
  }

  // Copies the first deck until there are enough, and never takes one away. The copies are deep,
  // so a change to the second deck leaves the first alone. They are taken as the deck stands now,
  // so whatever all decks should share has to be set up before this call.
  void MakeDecks(int count) {
    while (user->BattleSetting.Count() < count) user->BattleSetting.Add(Util::DeepCopy(Deck()));
  }
};

// The remembered index 7 lies outside the three decks, so the selector falls back to the first
// one. The arrow that would lead past either end is faded to nothing: the previous one at index 0,
// the next one at index 2.
TEST_F(DeckWidgets, CarouselStepsAndReportsAndMendsAStaleIndex) {
  MakeDecks(3);
  const auto selector = Show<BattleSettingSelector>(R"(<Use template="Decks/Selector"/>)");
  // Written before Apply, which is given the same key to look up the last choice.
  Preferences::SetInt("SOME_MODE", 7);
  selector->Apply(user, hub, "SOME_MODE");
  Settle();
  EXPECT_EQ(selector->GetSelectedIndex(), 0);
  EXPECT_EQ(selector->arrowPrev->GetAlpha(), 0);
  driver->Tap("arrowNext");
  Settle();
  EXPECT_EQ(selector->GetSelectedIndex(), 1);
  EXPECT_TRUE(selector->IsChanged());
  EXPECT_TRUE(hub->heard.Last().starts_with("BattleSettingSelected"));
  selector->SelectImmediately(2);
  Settle();
  EXPECT_EQ(selector->GetSelectedIndex(), 2);
  EXPECT_EQ(selector->arrowNext->GetAlpha(), 0);
}

// The Standard revision raises the stats on the selector's own copy of the player. The attack is
// read beforehand, so that a change leaking into the real card would show.
TEST_F(DeckWidgets, EvenedOutCardsAreACopyOfThePlayers) {
  const int attack = user->allCards[0]->attack();
  const auto selector = Show<BattleSettingSelector>(R"(<Use template="Decks/Selector"/>)");
  selector->Apply(user, hub, 0, CardInfo::StatReviseType::Standard);
  EXPECT_GT(selector->GetUser()->allCards[0]->attack(), attack);
  EXPECT_EQ(user->allCards[0]->attack(), attack);
}

TEST_F(DeckWidgets, BigSelectorShowsTheWholeDeck) {
  // Slots 0 to 5 get a piece each, of the master row with the slot's own number.
  for (int slot = 0; slot < 6; ++slot) Deck()->EquippedItems[slot] = Own(slot)->objectId;
  MountThreeRunes();
  MakeDecks(2);
  user->ComfortLevel = 2;
  user->BattleSetting[1]->CardDeckName = "WWWWWWWWWW WWWWWWWWW";
  // The myth card is a deep copy, so giving it ID 99 does not rename the first card. It must join
  // the player's cards, because the deck refers to it by ID alone.
  const Ref<CardInfo> myth = Util::DeepCopy(user->allCards[0]);
  myth->ID = 99;
  user->allCards.Add(myth);
  user->BattleSetting[1]->MythCard = myth->ID;
  const auto big = Show<BattleSettingBigSelector>(R"(<Use template="Decks/BigSelector"/>)");
  int chosen = -1;
  // The callback is the way the choice comes back; until the select button is tapped, chosen stays
  // at -1.
  big->Open(user, hub, [&](int index) { chosen = index; }, CardInfo::StatReviseType::Normal, true, false);
  driver->Tap("arrowNext");
  Settle();
  Shot("deck");
  // The number shown counts from one while the index handed back counts from zero: the second deck
  // reads "2" and is reported as 1.
  EXPECT_EQ(big->viewer->settingNumber->GetText(), "2");
  EXPECT_TRUE(big->viewer->mythCard->IsActive());
  EXPECT_EQ(big->viewer->cardListViewer->magicList->GetDataListCount(), 9);
  // Holding a card, as against tapping it, asks the hub for the card's info box.
  driver->Hold("faithList/card#2", 0.2f);
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("ShowCardInfoBox"); }));
  driver->Tap("select");
  EXPECT_EQ(chosen, 1);
}

// Where every guild skill counts, they stand listed in the place of the deck's own, with nothing to open first.
TEST_F(DeckWidgets, AViewerOfEveryGuildSkillListsThemWhereTheDecksOwnStand) {
  Deck()->GuildSkills = {0};
  const auto viewer = Show<BattleSettingViewer>(R"(<Use template="Decks/Viewer"/>)");
  // The last argument asks for every guild skill in place of the deck's own.
  viewer->Apply(user, 0, {}, false, true);
  Settle();
  Shot("deck-every-guild-skill");
  EXPECT_FALSE(viewer->selectedGuildSkillRoot->IsActiveInScene());
  ASSERT_TRUE(viewer->guildAllSkillList->GetNode()->IsActiveInScene());
  EXPECT_EQ(viewer->guildAllSkillList->GetNode()->Parent(), viewer->allGuildSkillRoot);
  // The expected length comes from the table, counting enabled rows only. It has to be above one,
  // or the full list could not be told from the deck's own single skill.
  const int enabled = MasterTable::Instance().MasterGuildSkill.Count([](const auto& skill) { return skill->Enabled; });
  EXPECT_GT(enabled, 1);
  EXPECT_EQ(viewer->guildAllSkillList->GetDataListCount(), enabled);
  EXPECT_FALSE(viewer->allGuildSkillRoot->Get<Button>()) << "a list, not a button to a list";

  // The same viewer is filled again without the flag, so the list from the first call has to be
  // put away and the deck's own one brought back.
  viewer->Apply(user, 0);
  EXPECT_FALSE(viewer->allGuildSkillRoot->IsActiveInScene());
  EXPECT_TRUE(viewer->guildSkillList->GetNode()->IsActiveInScene());
  EXPECT_EQ(viewer->guildSkillList->GetDataListCount(), 1);
}

// The name is its own input: a tap on it edits it, and nothing beside it is a button of the viewer's own.
TEST_F(DeckWidgets, RenamingGoesThroughTheServer) {
  // The new name is stored through a call to the server, so the connection must stand before the
  // name is submitted.
  Connect();
  const auto viewer = Show<BattleSettingViewer>(R"(<Use template="Decks/Viewer"/>)");
  viewer->Apply(user, 0);
  EXPECT_FALSE(driver->IsVisible("rename")) << "no pencil button beside the name";
  driver->Tap("\"" + viewer->textName->GetText() + "\"");
  EXPECT_TRUE(viewer->input->IsFocused());
  EXPECT_FALSE(viewer->nameFace->IsActive()) << "the input stands in the name's place";
  driver->Type("Embers");
  viewer->input->Submit();
  // The answer comes some frames later, so the test waits for the label and does not read it at
  // once.
  driver->WaitUntil([&] { return viewer->textName->GetText() == "Embers"; }, "the new name");
  // A name of 21 characters is refused. It goes straight to the handler, past the input field, and
  // the refusal is seen as a toast while the stored name stays as it was.
  viewer->OnNameSubmit(std::string(21, 'x'));
  driver->WaitUntil([&] { return !hub->toasts.Empty(); }, "the refusal");
  EXPECT_EQ(Deck()->CardDeckName, "Embers");
}

// Leaving the name field without submitting saves nothing and puts the shown name back.
TEST_F(DeckWidgets, LeavingTheNameFieldKeepsTheStoredName) {
  const auto viewer = Show<BattleSettingViewer>(R"(<Use template="Decks/Viewer"/>)");
  viewer->Apply(user, 0);
  driver->Tap("deckName");
  driver->Type("Embers");
  // Focus is dropped with text typed but not submitted. The input gives its place back to the
  // name, which still shows the stored one, and no save is among the recorded calls.
  viewer->input->SetFocused(false);
  Settle();
  EXPECT_FALSE(viewer->input->IsActive());
  EXPECT_TRUE(viewer->nameFace->IsActive());
  EXPECT_EQ(viewer->textName->GetText(), Deck()->GetDeckName());
  EXPECT_FALSE(offline->calls.Any([](const auto& call) { return call.function == "SaveCardDeckName"; }));
}

// A guild skill counts as far as the guild allows: the player's level, no higher than the guild's.
TEST_F(DeckWidgets, AGuildSkillShowsTheLevelThatCounts) {
  // The table is cut down to this one skill with ID 0, so that ID, the index into the learnt
  // levels and the index into the guild's levels are all 0.
  const auto skill = New<MasterGuildSkill>();
  skill->ID = 0;
  skill->Enabled = true;
  skill->MaxLevel = 5;
  skill->Values = {1, 2, 3, 4, 5};
  MasterTable::Instance().MasterGuildSkill = {skill};
  const auto member = New<GuildUser>();
  member->Owner = New<UserBase>();
  // The guild lists the player as a member by the same object ID, as a real member would be.
  member->Owner->objectId = user->objectId;
  const auto guild = New<GuildInfo>();
  guild->Members = {member};
  const auto row = Show<UIListItemGuildSkillSimple>(R"(<Use template="Decks/GuildSkills"/>)");
  row->Apply(0);
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  struct Case {
    int learnt, allowed;
    bool inGuild;
    std::string shown;
    Color color;
  };
  // The level that counts is the smaller of the two: 3 of 5 gives 3, and 5 of 2 gives 2 in red,
  // since the guild holds it back. Nothing learnt is grey. Without a guild nothing is allowed, so
  // 4 learnt counts as 0 and is red as well.
  for (const Case& test : {Case{3, 5, true, "Lv 3", Color{}}, Case{5, 2, true, "Lv 2", Color::Rgb(0xFF0000)},
                           Case{0, 4, true, "Lv 0", grey}, Case{4, 0, false, "Lv 0", Color::Rgb(0xFF0000)}}) {
    user->GuildSkillLevels = {test.learnt};
    guild->SkillLevels = {test.allowed};
    user->GuildInfo = test.inGuild ? guild : nullptr;
    row->UpdateUserInfo(user);
    EXPECT_EQ(row->level->GetText(), test.shown) << test.learnt << " of " << test.allowed;
    EXPECT_EQ(row->level->GetColor(), test.color) << test.learnt << " of " << test.allowed;
    // The icon follows the level that counts and not the label's colour: it is grey at level 0
    // whatever the reason.
    EXPECT_EQ(row->icon->GetColor(), test.shown == "Lv 0" ? grey : Color{}) << test.learnt << " of " << test.allowed;
  }
}

// The tooltip speaks once the level is known, and a free slot shows its number in place of a skill.
TEST_F(DeckWidgets, AGuildSkillsTooltipNamesTheLevelThatCountsAndAFreeSlotItsNumber) {
  // Two levels with the values 10 and 20, so the number in the tooltip tells which level it was
  // written for.
  const auto skill = New<MasterGuildSkill>();
  skill->ID = 0;
  skill->Enabled = true;
  skill->Name = "Ember Ward";
  skill->Desc = "Shields {0}";
  skill->MaxLevel = 2;
  skill->Values = {10, 20};
  MasterTable::Instance().MasterGuildSkill = {skill};
  const auto list = Show<UIList>(R"(<Use template="Decks/GuildSkills"/>)");
  // The list takes skill IDs, and -1 stands for a free slot. A free slot shows its place counted
  // from one, so the second row reads "2".
  list->Apply(List<int>{0, -1});
  const auto rows = list->GetAllItems<UIListItemGuildSkillSimple>();
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_FALSE(rows[0]->tooltip->IsEnabled()) << "no level is known without a player";
  EXPECT_TRUE(rows[0]->skillObj->IsActive());
  EXPECT_EQ(rows[0]->index->GetText(), "");
  EXPECT_FALSE(rows[1]->skillObj->IsActive());
  EXPECT_EQ(rows[1]->index->GetText(), "2");

  // Level 2 is learnt, but without a guild the level that counts is 0. The tooltip is then written
  // in grey and with the value of the first level, 10, as a preview.
  user->GuildSkillLevels = {2};
  rows[0]->UpdateUserInfo(user);  // no guild: nothing counts
  EXPECT_TRUE(rows[0]->tooltip->IsEnabled());
  EXPECT_EQ(rows[0]->tooltip->desc, "[999999]Ember Ward\nShields 10");
  // Level 2 given directly reads the second value, 20, and adds the line that names the level.
  rows[0]->ApplyTooltip(2);
  EXPECT_EQ(rows[0]->tooltip->desc,
            "Ember Ward\n" + ClientUtil::GetLocalStr("CODE_LEVEL") + " : 2\n[CCDDFF]Shields 20");
  // The rows are kept and filled anew, so the first one must drop the tooltip of the skill it
  // showed before and take on its own number, "1".
  list->Apply(List<int>{-1, -1});
  EXPECT_FALSE(rows[0]->tooltip->IsEnabled()) << "a reused row forgets the skill";
  EXPECT_EQ(rows[0]->index->GetText(), "1");
}

// Both captures are asked for before a frame has run, so the second comes while the first is still
// under way. It is dropped and its callback does not run, which is why one finish is counted and
// not two.
TEST_F(DeckWidgets, BakeryTakesOnePictureAtATime) {
  const auto bakery = Show<BattleSettingTextureBakery>(R"(<Use template="Decks/Bakery"/>)");
  int finished = 0;
  for (int i = 0; i < 2; ++i) bakery->Capture(user, 0, [&] { ++finished; });
  Settle();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(bakery->bsTex->Size(), (Vec2{556, 600}));
  // The shared picture is put on a widget of its own so that the screenshot can show it.
  Show<Picture>(R"(<Picture size="500 540"/>)")->SetTexture(bakery->bsTex);
  Shot("deck-picture");
  const Image picture = bakery->ReadPicture();
  ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(556, 600));
  // Beside the deck the shared picture is as its camera cleared it, transparent black.
  EXPECT_TRUE(std::ranges::all_of(picture.At(4, 300), picture.At(4, 300) + 4, [](uint8_t c) { return c == 0; }));
}

// Read back, the picture is the frame that was drawn, pixel for pixel: upright, unmirrored, in straight alpha, and
// clear where nothing was drawn.
TEST_F(DeckWidgets, TheBakerysPictureReadsBackAsDrawn) {
  // The deck viewer stays out of this panel's picture, and two plates of known colour take its
  // place. The red one fills the left 200 pixels; the blue one, half clear, covers the top 100 of
  // the other 356. A flip either way, or a mix-up of red and blue, would put a wrong colour
  // somewhere.
  const auto bakery = Show<BattleSettingTextureBakery>(R"(
      <Panel id="panel" component="BattleSettingTextureBakery" layer="Capture" size="556 600">
        <Use template="Decks/Viewer" id="bsv" active="false"/>
        <Plate fill="#ff0000" size="200 600" anchor="left"/>
        <Plate fill="#0000ff 0.5" size="356 100" anchor="top-right"/>
        <Camera id="camForCapture" layers="Capture" orthographicSize="0.625" fitWidth="false" receivesInput="false"
                background="black 0" enabled="false"/>
      </Panel>)");
  bakery->Capture(user, 0, {});
  Settle();
  Image drawn(556, 600);
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      // Rows count from the top, so y below 100 is the upper strip. An alpha of 0.5 reads back as
      // 128 while the blue stays at 255; with the alpha multiplied in, the blue would be about 128
      // too.
      if (x < 200) std::ranges::copy(std::array<uint8_t, 4>{255, 0, 0, 255}, drawn.At(x, y));
      if (x >= 200 && y < 100) std::ranges::copy(std::array<uint8_t, 4>{0, 0, 255, 128}, drawn.At(x, y));
    }
  }
  const Image picture = bakery->ReadPicture();
  ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(drawn.width, drawn.height));
  int wrong = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      if (std::equal(drawn.At(x, y), drawn.At(x, y) + 4, picture.At(x, y))) continue;
      // All the wrong pixels are counted but three at most are printed, for a flipped picture
      // would otherwise fill the log with many thousands of lines.
      if (++wrong <= 3) {
        ADD_FAILURE() << Format("({0}, {1}) is {2} {3} {4} {5}", x, y, picture.At(x, y)[0], picture.At(x, y)[1],
                                picture.At(x, y)[2], picture.At(x, y)[3]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A cost equal to the allowance is still within it: 42 of 40 brings up the warning, 40 of 40 does
// not.
TEST_F(DeckWidgets, WarnsOnlyAboveTheAllowance) {
  const auto view = Show<UserStatViewer>(R"(<Use template="Decks/Stats"/>)");
  for (const auto& [cost, over] : {std::pair{42, true}, {40, false}}) {
    const auto stat = New<TotalUserStat>();
    stat->cost = cost;
    stat->totalCost = 40;
    view->Apply(stat);
    EXPECT_EQ(view->cost->GetText(), Format("{0}/40", cost));
    EXPECT_EQ(view->decreaseStatInfo->IsActive(), over);
  }
}

TEST_F(DeckWidgets, EquipmentStatShowsItsChange) {
  const auto row =
      Show<EquipStatViewer>(R"(<Use template="Equipment/Stat" equipStatType="CombinationMultiplierFire"/>)");
  // The numbers are the old value, the new one and the share added from elsewhere. They are
  // written with two decimals, so 0.009 reads as +0.01.
  row->Apply(1.5, 1.75, 0.009, true);
  Settle();
  EXPECT_EQ(row->value->text->GetText(), "1.75");
  EXPECT_TRUE(Text::Contains(row->tooltip->desc, "[AAAAAA]x1.50 ->[-] [00DD00]x1.75[-] [FFEB04](+0.01)[-]"));
  // 1.5 and 1.504 both read 1.50, and a change that cannot be seen in the number gets no arrow.
  row->Apply(1.5, 1.504, 0, true);
  EXPECT_FALSE(row->updownArrow->IsActive());
}

// Slots 5 and 6 take the same kind of piece, and both are full. A third one could go to either, so
// the viewer waits for a tap on one of them before it calls back with the slot.
TEST_F(DeckWidgets, AThirdRingAsksWhichToReplace) {
  for (const int slot : {5, 6}) Deck()->EquippedItems[slot] = Own(5)->objectId;
  const auto page = Show(R"(<Widget><Use template="Equipment/Viewer"/><Node name="focus"/></Widget>)");
  const auto viewer = page->GetInChildren<UserEquipViewer>();
  viewer->Apply(user, Deck(), user->GetEquips(Deck()->EquippedItems), {}, true, true, false);
  int chosen = -1;
  viewer->FocusItem(Own(5), page->GetNode()->Find("focus"), [&](int slot) { chosen = slot; });
  EXPECT_EQ(chosen, -1);
  // The tap both picks the slot and ends the wait for the other one: slot 5 is back under the
  // equipment's root at once. Slot 6 is checked after EndFocus, which puts back what is still
  // lifted.
  viewer->equipppedItems[6]->OnClick();
  EXPECT_EQ(chosen, 6);
  EXPECT_EQ(viewer->equipppedItems[5]->GetNode()->Parent(), viewer->equipRoot);
  viewer->EndFocus();
  EXPECT_EQ(viewer->equipppedItems[6]->GetNode()->Parent(), viewer->equipRoot);
}

// A slot empty when the viewer was filled answers a tap once the editor has put a piece in it, as the others do.
TEST_F(DeckWidgets, ASlotFilledInTheEditorAnswersATap) {
  // Emptied before Apply, because the test is about a slot that had nothing in it when the tap
  // handler was handed over.
  Deck()->EquippedItems[0] = "";
  const auto viewer = Show<UserEquipViewer>(R"(<Use template="Equipment/Viewer"/>)");
  List<std::string> tapped;
  const auto tap = [&](const Ref<EquipmentInfo>& item) { tapped.Add(item->objectId); };
  viewer->Apply(user, Deck(), user->GetEquips(Deck()->EquippedItems), tap, true, true, false);
  ASSERT_FALSE(viewer->equipppedItems[0]->GetData()) << "the staff's slot starts empty";
  const Ref<EquipmentInfo> staff = Own(0);
  // The viewer learns of the new piece by its ID, so the piece must already be among the player's
  // own.
  viewer->OnEquip(staff->objectId, 0, true);
  // The slot is read after 0.3 s, time for the equipping to play out, and only then tapped.
  engine->StepFor(0.3f);
  ASSERT_EQ(viewer->equipppedItems[0]->GetObjID(), staff->objectId);
  viewer->equipppedItems[0]->OnClick();
  EXPECT_EQ(tapped, List<std::string>{staff->objectId});
}

// The equipment's share and the battle's total of a ratio are summed in different orders; what that leaves behind is
// no bonus from elsewhere, and the row does not show one.
TEST_F(DeckWidgets, AStatSummedInAnotherOrderShowsNoBonusFromElsewhere) {
  // This row belongs to the shared table, so its abilities and its set are kept here to be put
  // back after use.
  const Ref<MasterEquipment> master = FindByID(MasterTable::Instance().MasterEquipment, 0);
  const List<Ref<EquipAbility>> kept = master->Abilities;
  const Ref<SetEquipInfo> keptSet = master->SetEquipInfo;
  master->Abilities.Clear();
  // In doubles 0.1 + 0.2 gives 0.30000000000000004, which is not the 0.3 that the battle's total
  // is set to below. The gap is far too small to be a real bonus.
  for (const double share : {0.1, 0.2}) {
    const auto ability = New<EquipAbility>();
    ability->Magic = "IncreaseAtkRatio";
    ability->Param1 = share;
    master->Abilities.Add(ability);
  }
  master->SetEquipInfo = nullptr;
  const auto battleUser = New<BattleUser>();
  // The viewer reads eight multipliers from the battle, so the list must be filled even though the
  // test looks at the attack ratio alone.
  for (int i = 0; i < 8; ++i) battleUser->BaseMultiplier.Add(1);
  battleUser->AtkRatio = 0.3;
  const auto viewer = Show<UserEquipViewer>(R"(<Use template="Equipment/Viewer"/>)");
  viewer->Apply(battleUser, {Own(0)}, {}, true);
  // Put back before the first ASSERT, which leaves the test when it fails and would otherwise
  // leave the table changed for the tests that follow.
  master->Abilities = kept;
  master->SetEquipInfo = keptSet;
  ASSERT_NE(viewer->oriData["IncreaseAtkRatio"], 0.3) << "the two sums differ in their last place";
  const Handle<EquipStatViewer> attack = viewer->stat.Find([](const Handle<EquipStatViewer>& row) {
    return row->equipStatType == EquipStatViewer::StatType::IncreaseAtkRatio;
  });
  // White is the colour of a value with no bonus from elsewhere.
  EXPECT_EQ(attack->value->text->color, ViewColor::kWhite);
}

// The battle keeps the combination multipliers in an order of its own, in which a triple comes before a straight.
TEST_F(DeckWidgets, EachStatOfTheEquipmentViewerReadsItsOwnTotalOfTheBattle) {
  const auto battleUser = New<BattleUser>();
  // Each multiplier gets a value of its own, 10 to 17 by position, so a stat that reads its
  // neighbour's place shows the wrong number. Triple, at position 2, must give 12, and Straight,
  // at position 3, must give 13.
  for (int i = 0; i < 8; ++i) battleUser->BaseMultiplier.Add(10 + i);
  battleUser->AtkRatio = 0.1;
  battleUser->MaxHPRatio = 0.2;
  battleUser->RcvRatio = 0.3;
  battleUser->TrickPoint = 4;
  const UserEquipViewer::Stats totals = UserEquipViewer::GetFinalStatData(battleUser);
  const List<std::pair<std::string, double>> expected = {{"CombinationMultiplierDouble", 10},
                                                         {"CombinationMultiplierFlush", 11},
                                                         {"CombinationMultiplierTriple", 12},
                                                         {"CombinationMultiplierStraight", 13},
                                                         {"CombinationMultiplierAllElement", 14},
                                                         {"CombinationMultiplierFire", 15},
                                                         {"CombinationMultiplierWater", 16},
                                                         {"CombinationMultiplierEarth", 17},
                                                         {"IncreaseAtkRatio", 0.1},
                                                         {"IncreaseMaxHPRatio", 0.2},
                                                         {"IncreaseRcvRatio", 0.3},
                                                         {"IncreaseTrickPoint", 4}};
  // With the counts equal and each expected name found, the totals can hold no further stat.
  EXPECT_EQ(totals.Count(), expected.Count());
  for (const auto& [name, value] : expected) EXPECT_EQ(totals[name], value) << name;
}

// Three runes that go together bring up the text of their combination. With the middle one gone
// there is no combination, so the board explains the single runes and switches the combination's
// tooltip off.
TEST_F(DeckWidgets, RuneBoardExplainsTheCombinationOrElseTheRunes) {
  MountThreeRunes();
  const auto page = Show(R"(<Widget anchor="fill"><Plate style="backdrop"/>
      <Use template="Runes/Board" info="true" pos="-80 420"/> <Use template="Decks/Chart" pos="180 380"/>
      <Use template="Equipment/Compare" pos="0 -60"/> <Use template="Equipment/StatChange" pos="0 -230"/></Widget>)");
  const auto board = page->GetInChildren<RuneBoard>();
  board->Apply(user, Deck()->RuneSetting);
  EXPECT_TRUE(board->extraInfo->runeCombiInfo->IsActive());
  EXPECT_FALSE(board->extraInfo->runesInfo->IsActive());
  board->Apply(user, {"rune0", "None", "rune2"});
  EXPECT_TRUE(board->extraInfo->runesInfo->IsActive());
  EXPECT_FALSE(board->combiTooltip->IsEnabled());
  // The empty place keeps its box in the column, cleared, on its own backing like the others.
  for (int place = 0; place < 3; ++place) {
    const auto& box = board->extraInfo->infoBoxes[place];
    EXPECT_TRUE(box->IsActive()) << place;
    EXPECT_TRUE(box->GetNode()->GetInChildren<Plate>(Search::WithInactive)->IsActive()) << place;
  }
  EXPECT_EQ(board->extraInfo->infoBoxes[1]->runeRuneName->GetText(), "");
  Settle();
  Shot("runes-one-empty");

  const auto& equipment = MasterTable::Instance().MasterEquipment;
  // The other widgets of the page are filled for the second picture, and nothing more is asserted
  // about them.
  page->GetInChildren<TotalCardStatViewer>()->Apply(Deck(), user);
  page->GetInChildren<EquipComparePopup>()->Init(equipment[0], 2, equipment[6], 1);
  page->GetInChildren<EquipStatChangeViewer>()->Apply(nullptr, equipment[0]->Abilities[0], 4);
  page->GetInChildren<EquipStatChangeViewer>()->Show();
  Settle();
  Shot("runes");
}

// At grade 1 the card has its first skill alone, so the viewer shows one box. The boxes in the
// menu are given their skill numbers directly and so show the locked ones as well: the third is
// grey, cannot be upgraded and carries four grade marks for the grade that opens it.
TEST_F(DeckWidgets, SkillBoxesShowWhatIsLearntAndWhatItTakes) {
  const auto page =
      Show(R"(<Widget anchor="fill"><Plate style="backdrop"/><Use template="Cards/SkillViewer" pos="0 300"/>
      <Column name="menu" gap="6" pos="0 -170"><Use template="Cards/SkillBox" upgrade="true"/>
      <Use template="Cards/SkillBox" upgrade="true"/><Use template="Cards/SkillBox" upgrade="true"/></Column></Widget>)");
  page->Add<StandInCardMenu>()->player = user;
  const Ref<CardInfo> card = user->allCards[0];
  card->Grade = 1;
  const auto viewer = page->GetInChildren<SkillViewer>();
  viewer->Apply(card);
  EXPECT_EQ(viewer->GetAllInChildren<SkillBox>().Count(), 1);
  viewer->Apply(CardInfo::CreateMockCardInfo(900, 50));
  const auto boxes = page->GetNode()->Find("menu")->GetAllInChildren<SkillBox>();
  for (int i = 0; i < boxes.Count(); ++i) boxes[i]->Apply(card, i, false, false);
  Settle();
  Shot("skills");
  // Exactly one of the two marks under the icon says what the skill is: leader, or not.
  ASSERT_TRUE(boxes[0]->md->LeaderSkill && !boxes[1]->md->LeaderSkill);
  for (const auto& box : boxes) {
    const bool leader = box->md->LeaderSkill;
    EXPECT_EQ(box->leaderTip->IsActiveInScene(), leader) << box->md->ID;
    EXPECT_EQ(box->passiveTip->IsActiveInScene(), !leader) << box->md->ID;
    EXPECT_EQ(box->leaderTip->Get<Label>()->GetText(), ClientUtil::GetLocalStr("LABEL_SKILL_LEADER"));
    EXPECT_EQ(box->passiveTip->Get<Label>()->GetText(), ClientUtil::GetLocalStr("LABEL_SKILL_PASSIVE"));
  }
  EXPECT_TRUE(boxes[0]->upgradeBtn->IsActive());
  EXPECT_FALSE(boxes[2]->upgradeBtn->IsActive());
  EXPECT_TRUE(boxes[2]->skillIcon->gray);
  EXPECT_EQ(boxes[2]->reqGradeToUnlock->GetAllInChildren<Sprite>().Count(), 4);
}

TEST_F(DeckWidgets, ASkillBoxSaysItsLimitOnApplyAndOnlyTheSkillAgainInANewLanguage) {
  const auto page = Show(R"(<Use template="Cards/SkillBox" upgrade="true"/>)");
  page->Add<StandInCardMenu>()->player = user;
  const Ref<CardInfo> card = user->allCards[0];
  const auto box = page->GetInChildren<SkillBox>();
  // The first Apply is there to find out which master skill stands in the box, so that the limit
  // can be set for that skill.
  box->Apply(card, 0, false, false);
  const Ref<MasterSkill> skill = box->md;
  ConstValue& constants = *MasterTable::Const();
  const auto groups = constants.DefaultLimitSkillGroupList;
  const auto counts = constants.DefaultLimitSkillCnts;
  // The two lists go by the same index: group 0 holds this skill, and count 0 allows it twice.
  constants.DefaultLimitSkillGroupList = {List<int>{skill->ID}};
  constants.DefaultLimitSkillCnts = {2};
  // The limit is read as the box is filled, so it has to be filled again after the constants
  // change.
  box->Apply(card, 0, false, false);
  const std::string plain = skill->GetDesc(card->GetSkillLevel(0), "", 1, card->GetBTSkillLevel(0));
  const std::string limit = "\n" + ClientUtil::GetLocalStr("Form_Limit_Skill_Remain_Cnt", false, 2);
  EXPECT_EQ(box->skillDesc->GetText(), plain + limit);
  // A change of language writes the skill's own text again without the line about the limit, so
  // the text is now the plain one.
  box->OnLocalize();
  EXPECT_EQ(box->skillDesc->GetText(), plain);
  // The constants are shared with other tests. The checks above are EXPECTs, which let the test
  // run on to this point even when they fail.
  constants.DefaultLimitSkillGroupList = groups;
  constants.DefaultLimitSkillCnts = counts;
}

// The box works out its text from a running battle, for one card on the field and one in the hand.
// The digest of the battle's state is taken before and compared after, so a reading that altered
// anything it covers would be noticed.
TEST_F(DeckWidgets, ReadingSkillsInABattleLeavesItUnchanged) {
  const Ref<GameMaster> battle = StartDungeon(user, *MasterTable::Instance().MasterOutpostDungeon[0], 7);
  const auto box = Show<SkillBox>(R"(<Use template="Cards/SkillBox"/>)");
  const auto before = battle->battleStatus->Digest();
  for (const int cardID : {battle->battleStatus->field[0], battle->battleStatus->hand[0]}) {
    box->Apply(*battle, battle->GetBCB(cardID), 0, {}, 1);
    EXPECT_TRUE(box->IsActive());
    EXPECT_NE(box->skillDesc->GetText(), "");
    // The second skill is not open to these cards yet, so the same box hides itself; the next card
    // has to bring it back.
    box->Apply(*battle, battle->GetBCB(cardID), 1, {}, 1);
    EXPECT_FALSE(box->IsActive()) << "not learnt yet";
  }
  EXPECT_EQ(battle->battleStatus->Digest(), before);
}

}  // namespace

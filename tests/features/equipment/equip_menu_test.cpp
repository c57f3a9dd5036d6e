#include "core/local_text.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "features/meta/achievement_manager.h"
#include "features/runes/rune_screens.h"
#include "platform/device/preferences.h"
#include "platform/render/particle_system.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/value_controller.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/equipment/user_equip_viewer.h"

namespace {

constexpr int kHazelStaff = 0;  // a staff of the shipped content
constexpr int kKeepersNotebook = 1;

void Own(const Ref<UserInfo>& user, const std::string& id, int master) {
  const auto piece = New<EquipmentInfo>();
  piece->objectId = id;
  piece->MasterID = master;
  piece->Level = 1;
  user->allEquipItems.Add(piece);
}

// Before equipment opens for a player, the screen still lets them fill the staff and the book, and then covers itself
// with the level it opens at. The lesson starts for a young player with a piece that fits an empty slot; the hint of
// an empty slot waits for no lesson.
TEST_F(ScreenTest, EquipmentOpensForTheStaffAndTheBookAndOffersItsLessonOrItsHint) {
  const auto condition = New<OpenCondition>();
  condition->Enabled = true;
  condition->GameMod = "Equipment";
  condition->ReqLevel = 12;
  condition->CloseTime.date = DateTime(2999, 1, 1);
  condition->RepeatPeriodDay = -1;
  MasterTable::Instance().OpenCondition.Add(condition);
  user->Level = 5;
  Own(user, "staff", kHazelStaff);
  Own(user, "notebook", kKeepersNotebook);
  Own(user, "spare", kHazelStaff);
  const std::string hint = ClientUtil::GetLocalStr("TOAST_EMPTY_EQUIP_SLOT");

  struct Case {
    std::string label;
    List<std::string> worn;
    bool lessonDone;
    bool locked;
    bool lesson;
    bool otherLessonShowing;
    bool hinted;
  };
  // The stand-in's lesson shows nothing over the screen, so the first case hints as well.
  for (const Case& c : List<Case>{
           {"an empty deck", {}, false, false, true, false, true},
           {"the lesson already played", {}, true, false, false, false, true},
           {"another lesson showing", {}, true, false, false, true, false},
           {"staff and book worn, nothing else fits", {"staff", "notebook"}, false, true, false, false, false}}) {
    user->BattleSetting[0]->EquippedItems = c.worn;
    if (c.lessonDone) Preferences::SetInt("TutorialDone_EquipEquipment", 1);
    if (!c.lessonDone) Preferences::DeleteKey("TutorialDone_EquipEquipment");
    services.tutorialShowing = c.otherLessonShowing;
    services.events.Clear();
    hub->toasts.Clear();
    const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
    Settle();
    EXPECT_EQ(menu->lockRoot->IsActive(), c.locked) << c.label;
    EXPECT_TRUE(menu->reqLevel->GetText().find("12") != std::string::npos) << menu->reqLevel->GetText();
    EXPECT_EQ(services.events.Contains("tutorial EquipEquipment"), c.lesson) << c.label;
    EXPECT_EQ(hub->toasts.Contains(hint), c.hinted) << c.label;
    if (c.locked) Shot("equipment-locked");
    menu->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A slot's mark tells an ability of the highest tier there is from the rest; a slot the tier does not give shows none.
TEST_F(ScreenTest, OnlyAnAbilityOfTheHighestTierMarksItsSlot) {
  constexpr int kTopTierStaff = 9;  // three slots
  constexpr int kTopAbility = 12;   // tier 4, the last of the tier colours
  constexpr int kLowAbility = 3;    // tier 1
  Own(user, "staff", kTopTierStaff);
  user->allEquipItems.Last()->AdditionalAbility = {kLowAbility, kTopAbility};
  const auto popup = Open<EquipAdditionalAbilityPopup>(
      "EquipAdditionalAbilityPopup", [&](auto screen) { screen->Init(user, user->allEquipItems.Last(), {}); });
  Settle();
  ASSERT_GE(popup->abilityList.Count(), 3);
  List<bool> marked;
  for (int i = 0; i < 3; ++i) marked.Add(popup->abilityList[i]->tierMark->IsActive());
  EXPECT_EQ(marked, (List<bool>{false, true, false}));
  for (const auto& slot : popup->abilityList) EXPECT_FALSE(slot->changeEff->IsActive());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A piece's additional abilities show in the colour of their best tier, on its row of the inventory as on the deck's
// slot: a mark for each ability of the last tier, a single one below it, none without abilities, and white where the
// tier's colour is not one. A row filled again with a plain piece shows no marks left from before.
TEST_F(ScreenTest, TheBestAbilityTierColoursTheMarksOfTheRowAndOfTheSlot) {
  MasterTable::Const()->EquipmentTierColors[2] = "not a colour";
  struct Case {
    std::string id;
    int master;  // of its own type, so that the deck can wear them all
    List<int> abilities;
    List<std::string> shown;  // the round mark's colour, then each tier mark's
  };
  const std::string blue = "58A8F0", red = "FF6F7D", white = "FFFFFF";
  const List<Case> cases = {
      {"plain", 0, {}, {}},
      {"tier one twice", 1, {3, 4}, {blue, blue}},
      {"top tier thrice", 2, {12, 13, 14}, {red, red, red, red}},
      {"top tier once beside tier one", 3, {4, 12}, {red, red}},
      {"tier two, no colour", 4, {6}, {white, white}},
  };
  user->allEquipItems.Clear();
  for (const Case& c : cases) {
    Own(user, c.id, c.master);
    user->allEquipItems.Last()->AdditionalAbility = c.abilities;
  }
  user->BattleSetting[0]->EquippedItems = cases.Select([](const Case& c) { return c.id; });
  user->BattleSetting[0]->EquippedItems.AddRange(List<std::string>{"", ""});
  const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
  Settle();
  const auto shown = [](const Handle<Sprite>& round, const List<Handle<Sprite>>& marks) {
    List<Handle<Sprite>> all = {round};
    all.AddRange(marks);
    List<std::string> colors;
    for (const Handle<Sprite>& each : all) {
      if (each->IsActiveInScene()) colors.Add(each->color.ToHex());
    }
    return colors;
  };
  for (const Case& c : cases) {
    const auto row = menu->inven->GetItemWithObjID(c.id);
    ASSERT_TRUE(row) << c.id;
    EXPECT_EQ(shown(row->AditionalAbilityEquipColorFollower->Get<Sprite>(), row->abilityTierMark), c.shown) << c.id;
    EXPECT_FALSE(row->viewer->AdditionalEquip) << "the row's marks are its own";
    const auto slot = menu->userViewer->equipppedItems[c.master];
    EXPECT_EQ(slot->GetObjID(), c.id);
    EXPECT_EQ(shown(slot->AdditionalEquip, slot->abilityTierMark), c.shown) << c.id;
  }
  Shot("equipment-ability-tiers");

  const auto plain = New<EquipmentInfo>(*user->allEquipItems[2]);
  plain->AdditionalAbility.Clear();
  menu->inven->UpdateEquip(plain);
  Settle();
  const auto row = menu->inven->GetItemWithObjID(plain->objectId);
  EXPECT_EQ(shown(row->AditionalAbilityEquipColorFollower->Get<Sprite>(), row->abilityTierMark), List<std::string>{});
  menu->Close();
  Settle();
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Two quick taps on the odds open them once; the ability screen gives way to them, and comes back when they close.
TEST_F(ScreenTest, TheAbilityOddsOpenOnceAndTheScreenGivesWayToThem) {
  Own(user, "staff", 9);
  const auto popup = Open<EquipAdditionalAbilityPopup>(
      "EquipAdditionalAbilityPopup", [&](auto screen) { screen->Init(user, user->allEquipItems.Last(), {}); });
  Settle();
  EXPECT_TRUE(hub->heard.Contains("ShowBackBtnUILayer EquipAdditionalAbilityPopup EquipAdditionalAbilityPopup"));
  Shot("equipment-abilities");
  hub->heard.Clear();
  popup->ShowChancePopup();
  popup->ShowChancePopup();
  Settle();
  popup->ShowChancePopup();
  Settle();
  EXPECT_EQ(hub->heard.Count([](const std::string& each) { return each == "Opened EquipAbilityChancePopup"; }), 1);
  EXPECT_FALSE(popup->GetNode()->IsActive());
  Top<EquipAbilityChancePopup>()->Close();
  Settle();
  EXPECT_TRUE(popup->GetNode()->IsActive());
  popup->ShowChancePopup();
  Settle();
  EXPECT_TRUE(Top<EquipAbilityChancePopup>()) << "again once the first has closed";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The information pop-up shows a slot for each that the piece's tier gives, and shuts the rest.
TEST_F(ScreenTest, ThePieceShowsTheAbilitySlotsOfItsTierAndShutsTheRest) {
  constexpr int kTierThreeStaff = 6;  // two slots
  struct Case {
    std::string label;
    int master;
    List<int> abilities;
    List<bool> shut;
    List<bool> filled;
    bool canAttach;
  };
  for (const Case& c :
       List<Case>{{"a tier without slots", kHazelStaff, {}, {true, true, true}, {}, false},
                  {"two slots, one filled", kTierThreeStaff, {3}, {false, false, true}, {true, false}, true}}) {
    user->allEquipItems.Clear();
    Own(user, "staff", c.master);
    user->allEquipItems.Last()->AdditionalAbility = c.abilities;
    const auto popup = Open<EquipmentInfoPopup>("EquipmentInfoPopup", [&](auto screen) {
      screen->Apply(user, user->allEquipItems.Last(), List<std::string>::Filled(7, ""), {}, 0.55f);
    });
    Settle();
    ASSERT_EQ(popup->AbilitySlots.Count(), 3) << c.label;
    for (int i = 0; i < 3; ++i) {
      const auto& slot = popup->AbilitySlots[i];
      EXPECT_EQ(slot->lockedRoot->IsActive(), c.shut[i]) << c.label << " slot " << i;
      if (i < c.filled.Count()) EXPECT_EQ(slot->desc->IsActive(), c.filled[i]) << c.label << " slot " << i;
    }
    EXPECT_EQ(popup->AttachAbilityEquipmentBtn->IsInteractable(), c.canAttach) << c.label;
    popup->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A piece's details stand over a shade that only holds the screen back: a tap on it leaves them open, and the back
// key closes them.
TEST_F(ScreenTest, APiecesDetailsStayOverTheirShadeUntilTheBackKey) {
  Own(user, "staff", kHazelStaff);
  const auto popup = Open<EquipmentInfoPopup>("EquipmentInfoPopup", [&](auto screen) {
    screen->Apply(user, user->allEquipItems.Last(), List<std::string>::Filled(7, ""), {}, 0.55f);
  });
  Settle();
  const Vec2 corner{4, 4};
  const Handle<Node> hit = frontEnd->HitTest(corner);
  ASSERT_TRUE(hit && hit == popup->blocker->GetNode()) << (hit ? hit->Path() : "nothing");
  frontEnd->InjectPointer(corner, true);
  engine->StepFor(0.05f);
  frontEnd->InjectPointer(corner, false);
  Settle();
  EXPECT_FALSE(popup->sceneClosed) << "the shade closes nothing";
  driver->Back();
  EXPECT_TRUE(!popup || popup->sceneClosed);
}

// A gacha's book shows each of its pieces uncovered, also once the player's state has changed while it is open; the
// whole book covers what the player never had.
TEST_F(ScreenTest, AGachasBookKeepsItsPiecesUncoveredWhenThePlayersStateChanges) {
  user->EquipTakeHistory.clear();
  const List<Ref<MasterEquipment>> offered = {FindByID(MasterTable::Instance().MasterEquipment, kHazelStaff)};
  for (const bool gacha : {true, false}) {
    const auto book = Open<EquipBook>("EquipBook", [&](auto screen) {
      if (gacha) screen->Apply(user, offered);
      if (!gacha) screen->Apply(user);
    });
    Settle();
    book->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {user});
    const auto staff = book->allItems.Find([](const auto& row) { return row->data->ID == kHazelStaff; });
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->blocker->IsActive(), !gacha) << gacha;
    book->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A filter shows the first of what it leaves, however far the list had been scrolled.
TEST_F(ScreenTest, AFilterOfEitherBookScrollsBackToTheTop) {
  const auto scrolledBack = [&](const Handle<UIList>& list, const std::function<void()>& filter) {
    const Handle<ScrollView> scroll = list->GetInParents<ScrollView>();
    if (!scroll) return ::testing::AssertionFailure() << "no scroll view";
    const Vec2 top = scroll->Scroll();
    scroll->SetScroll(top + Vec2{0, 300});
    if (scroll->Scroll() == top) return ::testing::AssertionFailure() << "the list is too short to scroll";
    filter();
    if (scroll->Scroll() != top) return ::testing::AssertionFailure() << "still scrolled";
    return ::testing::AssertionSuccess();
  };
  const auto equipment = Open<EquipBook>("EquipBook", [&](auto book) { book->Apply(user); });
  Settle();
  EXPECT_TRUE(scrolledBack(equipment->bookList, [&] { equipment->OnChangeFilter(); })) << "the equipment book";
  equipment->Close();
  const auto runes = Open<RuneBook>("RuneBook", [&](auto book) { book->Apply(user); });
  Settle();
  EXPECT_TRUE(scrolledBack(runes->bookList, [&] { runes->OnChangeFilter(); })) << "the rune book";
  runes->Close();
  Settle();
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The buttons below the slots come in once the screen has opened, give way while a piece's details show, and come back
// when they close.
TEST_F(ScreenTest, TheButtonsBelowTheSlotsComeInAfterOpeningAndGiveWayToAPiecesDetails) {
  Own(user, "staff", kHazelStaff);
  const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
  const auto shown = [&] { return menu->bottomBtnHideTween->Progress(); };
  EXPECT_LT(shown(), 1.0f) << "not yet in";
  Settle();
  EXPECT_EQ(shown(), 1.0f) << "in after half a second and a quarter";
  menu->ShowEquipInfo_Inven(user->allEquipItems[0]);
  Settle();
  ASSERT_TRUE(Top<EquipmentInfoPopup>());
  EXPECT_EQ(shown(), 0.0f);
  Shot("equipment-info");
  Top<EquipmentInfoPopup>()->Close();
  Settle();
  EXPECT_EQ(shown(), 1.0f);
  EXPECT_FALSE(menu->infoPopIsShowing);
  menu->Close();
  Settle();
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A deck saved with all seven slots filled counts towards the achievement of its lowest tier; one with an empty slot,
// or one that the server refused, does not.
TEST_F(ScreenTest, ASavedDeckOfSevenCountsItsLowestTierTowardsItsAchievement) {
  constexpr int kWellKitted = 11;  // every slot filled with a rare piece or better
  struct Case {
    std::string label;
    int staff;  // master of the staff; the rest are rare
    bool emptyRing, refused;
    int64_t progress;
  };
  for (const Case& c : List<Case>{{"all rare", 7, false, false, 1},
                                  {"a common staff", kHazelStaff, false, false, 0},
                                  {"a ring slot left empty", 7, true, false, 0},
                                  {"refused", 7, false, true, 0}}) {
    user->allEquipItems.Clear();
    user->BattleSetting[0]->EquippedItems = List<std::string>::Filled(7, "");
    user->SetAchieveProgress(kWellKitted, 0);
    AchievementManager::Instance().SetUserInfo(user, {});
    const List<int> masters = {c.staff, 10, 2, 3, 4, 27, 27};
    const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
    for (int slot = 0; slot < 7; ++slot) {
      if (slot == 6 && c.emptyRing) continue;
      Own(user, Format("piece{0}", slot), masters[slot]);
      menu->Equip(Format("piece{0}", slot), slot);
    }
    offline->calls.Clear();
    menu->Save();
    ASSERT_EQ(offline->calls.Count(), 1) << c.label;
    CloudResult answer;
    answer.reply = Dict{{"ErrNo", c.refused ? "INVALID_EQUIPMENT" : "0"}};
    offline->calls[0].finish(answer);
    EXPECT_EQ(user->GetAchieveProgress(kWellKitted), c.progress) << c.label;
    menu->Close();
    Settle();
  }
  AchievementManager::Instance().Clear();
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A screen closed from elsewhere (the hub starting a match, the feed) sends a changed deck as it goes, once, and an
// unchanged one not at all; a refusal still reaches the player, and the deck stays as the server holds it.
TEST_F(ScreenTest, AnEquipmentScreenClosedFromElsewhereSendsItsChangedDeckOnceAndTellsARefusal) {
  Own(user, "staff", kHazelStaff);
  const std::string refusal = "INVALID_EQUIPMENT";
  for (const bool refused : {false, true}) {
    user->BattleSetting[0]->EquippedItems = List<std::string>::Filled(7, "");
    hub->toasts.Clear();
    auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
    offline->calls.Clear();
    menu->Close();
    Settle();
    EXPECT_TRUE(offline->calls.Empty()) << "nothing changed";

    menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
    menu->Equip("staff", 0);
    offline->calls.Clear();
    menu->Close();
    Settle();
    ASSERT_EQ(offline->calls.Count(), 1) << refused;
    EXPECT_EQ(offline->calls[0].function, "SaveEquipmentSetting");
    CloudResult answer;
    answer.reply = Dict{{"ErrNo", refused ? refusal : "0"}};
    offline->calls[0].finish(answer);
    Settle();
    EXPECT_EQ(user->BattleSetting[0]->EquippedItems[0], refused ? "" : "staff");
    EXPECT_EQ(hub->toasts.Contains(ClientUtil::GetLocalStr(refusal)), refused);
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A ring still waiting for a slot when the back button is pressed is let go, and the screen closes at once with the
// same press, its changed deck sent as it goes.
TEST_F(ScreenTest, TheBackButtonLetsGoOfAWaitingRingAndStillClosesTheScreen) {
  constexpr int kCopperBand = 26;
  Own(user, "staff", kHazelStaff);
  Own(user, "band", kCopperBand);
  user->BattleSetting[0]->EquippedItems = List<std::string>::Filled(7, "");
  const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
  menu->Equip("staff", 0);
  menu->userViewer->SelectRingSlot("band", [](int) {});
  offline->calls.Clear();
  menu->ReqClose();
  Settle();
  EXPECT_FALSE(Top<EquipMenu>()) << "no waiting for the server's word, nor for the ring's slot";
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "SaveEquipmentSetting");
  CloudResult answer;
  answer.reply = Dict{{"ErrNo", "0"}};
  offline->calls[0].finish(answer);
  Settle();
  EXPECT_EQ(user->BattleSetting[0]->EquippedItems[0], "staff");
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A save keeps the list that went: a piece put on while it was on its way is still a change, sent at the close.
TEST_F(ScreenTest, ASaveKeepsTheListThatWentAndAChangeMadeMeanwhileIsStillSent) {
  constexpr int kKeepersNotebook = 1;
  Own(user, "staff", kHazelStaff);
  Own(user, "book", kKeepersNotebook);
  ASSERT_EQ(user->allEquipItems.Last()->GetMasterEquip()->EquipType, 1);
  user->BattleSetting[0]->EquippedItems = List<std::string>::Filled(7, "");
  const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
  menu->Equip("staff", 0);
  offline->calls.Clear();
  menu->Save();
  menu->Equip("book", 1);
  ASSERT_EQ(offline->calls.Count(), 1);
  CloudResult answer;
  answer.reply = Dict{{"ErrNo", "0"}};
  offline->calls[0].finish(answer);
  Settle();
  EXPECT_EQ(user->BattleSetting[0]->EquippedItems[0], "staff");
  EXPECT_EQ(user->BattleSetting[0]->EquippedItems[1], "") << "the book had not gone";
  EXPECT_TRUE(menu->IsChanged());
  menu->Close();
  Settle();
  ASSERT_EQ(offline->calls.Count(), 2);
  EXPECT_EQ(offline->calls[1].parameters["EquippedItems"].AsList()[1], Value("book"));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The badge of the composition button follows the pieces the player holds as the player's state changes; a piece
// held offers no upgrade badge of its own, only a slot of the deck does.
TEST_F(ScreenTest, TheCompositionBadgeFollowsThePlayersPieces) {
  user->allEquipItems.Clear();
  Own(user, "staff", kHazelStaff);
  user->EquipEnchantScroll0 = 99;
  user->Gold = 100000;
  ASSERT_TRUE(user->allEquipItems[0]->IsUpgradable(user));
  user->BattleSetting[0]->EquippedItems = List<std::string>::Filled(7, "");
  const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
  Settle();
  EXPECT_FALSE(menu->inven->GetItemWithObjID("staff")->viewer->noti->IsActive());
  ASSERT_TRUE(menu->composeNoti);
  EXPECT_FALSE(menu->composeNoti->IsActive());
  Own(user, "staff2", kHazelStaff);
  Own(user, "staff3", kHazelStaff);
  menu->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_TRUE(menu->composeNoti->IsActive());
  engine->StepFor(2.5f);  // past the hint of an empty slot, which lies over the button
  Shot("equipment-compose-badge");
  user->allEquipItems.RemoveAt(user->allEquipItems.Count() - 1);
  menu->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_FALSE(menu->composeNoti->IsActive());
  menu->Close();
  Settle();
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The enchant costs of one level show at every level, the top one too, where only the button is off; a shortage of
// scrolls reads in red.
TEST_F(ScreenTest, ThePiecesEnchantCostsShowAtEveryLevelAndTheButtonOnlyWhenPaidAndBelowTheTop) {
  struct Case {
    std::string label;
    int level, scrolls;
    bool red, enabled;
  };
  for (const Case& c : List<Case>{{"short of scrolls", 1, 0, true, false},
                                  {"paid for", 1, 99, false, true},
                                  {"at the top level", 10, 99, false, false}}) {
    user->allEquipItems.Clear();
    Own(user, "staff", kHazelStaff);
    const Ref<EquipmentInfo> staff = user->allEquipItems.Last();
    staff->Level = c.level;
    ASSERT_EQ(staff->GetMasterEquip()->MaxLevel, 10);
    user->EquipEnchantScroll0 = c.scrolls;
    const auto popup = Open<EquipmentInfoPopup>("EquipmentInfoPopup", [&](auto screen) {
      screen->Apply(user, staff, List<std::string>::Filled(7, ""), {}, 0.55f);
    });
    Settle();
    EXPECT_EQ(popup->enchantReqText->GetText(), Format("{0}/{1}", c.scrolls, staff->GetEnchantScroll())) << c.label;
    EXPECT_EQ(popup->enchantPrice->GetText(), Format("{0}", staff->GetEnchantPrice())) << c.label;
    EXPECT_EQ(popup->enchantReqText->color == Color(1, 0, 0, 1), c.red) << c.label;
    EXPECT_EQ(popup->enchantBtn->IsInteractable(), c.enabled) << c.label;
    popup->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The book stands in for the equipment screen and its stats while it is open, and a composed piece being revealed
// keeps the hub's back button off the screen.
TEST_F(ScreenTest, TheEquipmentScreenHidesBehindItsBookAndGivesUpTheBackButtonToAComposition) {
  const auto menu = Open<EquipMenu>("EquipMenu", [&](auto screen) { screen->Apply(user, 0); });
  hub->heard.Clear();
  menu->ShowEquipBook();
  Settle();
  ASSERT_TRUE(Top<EquipBook>());
  EXPECT_FALSE(menu->GetNode()->IsActive());
  EXPECT_TRUE(hub->heard.Contains("TopBarUserStat EquipMenu Hide"));
  Top<EquipBook>()->Close();
  Settle();
  EXPECT_TRUE(menu->GetNode()->IsActive());
  EXPECT_TRUE(hub->heard.Contains("TopBarUserStat EquipMenu Show"));

  ClientUtil::LoadScene<EquipComposeResultPopup>("EquipComposeResultPopup", {}, menu);
  Settle();
  EXPECT_TRUE(menu->HaveOwnClose());
  Top<EquipComposeResultPopup>()->Close();
  Settle();
  EXPECT_FALSE(menu->HaveOwnClose());
  menu->Close();
  Settle();
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The set filter keeps only the pieces of that set, across tiers and kinds; every piece without a set goes. A filter
// that leaves no piece says so, of pieces.
TEST_F(ScreenTest, TheBooksSetFilterKeepsOnlyThatSetsPieces) {
  const auto book = Open<EquipBook>("EquipBook", [&](auto screen) { screen->Apply(user); });
  const auto shown = [&] { return book->allItems.Where([](const auto& row) { return row->GetNode()->IsActive(); }); };
  const int all = shown().Count();
  for (const int set : {0, 1}) {
    book->setFilter->Init(set);
    book->OnChangeFilter();
    const auto rows = shown();
    EXPECT_GE(rows.Count(), 4) << "set " << set << " has pieces of two kinds and several tiers";
    for (const auto& row : rows) {
      ASSERT_TRUE(row->data->SetEquipInfo) << row->data->Name;
      EXPECT_EQ(row->data->SetEquipInfo->SetID, set) << row->data->Name;
    }
    EXPECT_GE(rows.Select([](const auto& row) { return row->data->EquipType; }).Distinct().Count(), 2);
    if (set == 0) Shot("equip-book-set");
  }
  book->setFilter->Init(ComboBox::kAll);
  book->OnChangeFilter();
  EXPECT_EQ(shown().Count(), all);
  EXPECT_FALSE(book->empty->IsActive());

  book->searchName->SetText("no such piece");
  book->OnChangeFilter();
  EXPECT_TRUE(shown().Empty());
  EXPECT_TRUE(book->empty->IsActive());
  EXPECT_EQ(book->empty->Get<Label>()->GetText(), "No piece matches.");
  Shot("equip-book-nothing");
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The stepper offers the levels that both the scrolls and the gold pay for, and no more than the piece can take.
TEST_F(ScreenTest, TheUpgradeOffersOnlyTheLevelsThatArePaidForAndThePieceCanTake) {
  struct Case {
    std::string label;
    int level, scrolls, gold, most;
  };
  for (const Case& c : List<Case>{{"scrolls for three levels, gold for two", 1, 4, 600, 2},
                                  {"gold for three levels, scrolls for one", 1, 1, 1'200, 1},
                                  {"one level below the top", 9, 99, 999'999, 1}}) {
    user->allEquipItems.Clear();
    Own(user, "staff", kHazelStaff);
    user->allEquipItems.Last()->Level = c.level;
    user->EquipEnchantScroll0 = c.scrolls;
    user->Gold = c.gold;
    const auto popup = Open<EquipmentUpgradePopup>(
        "EquipmentUpgradePopup", [&](auto screen) { screen->Init(user, user->allEquipItems.Last(), {}); });
    Settle();
    EXPECT_EQ(popup->oriLv->GetText(), Format("Lv. {0}", c.level)) << c.label;
    EXPECT_EQ(popup->previewLv->GetText(), Format("Lv. {0}", c.level + 1)) << c.label;
    popup->valueController->Max();
    EXPECT_EQ(popup->valueController->value(), c.most) << c.label;
    EXPECT_EQ(popup->previewLv->GetText(), Format("Lv. {0}", c.level + c.most)) << c.label;
    EXPECT_EQ(popup->tooltip->TOOLTIP_STRING, "TOOLTIP_EQUIPENCHANTSCROLL0");
    popup->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The upgrade closes by its own button, but not while the effect of a won upgrade plays.
TEST_F(ScreenTest, TheUpgradesCloseButtonWaitsOutTheEffectOfAWonUpgrade) {
  Own(user, "staff", kHazelStaff);
  user->EquipEnchantScroll0 = 99;
  user->Gold = 999'999;
  const auto popup = Open<EquipmentUpgradePopup>(
      "EquipmentUpgradePopup", [&](auto screen) { screen->Init(user, user->allEquipItems.Last(), {}); });
  Settle();
  driver->Tap("EquipmentUpgradePopup/upgrade");
  ASSERT_EQ(offline->calls.Last().function, "EnchantEquipment");
  user->allEquipItems.Last()->Level = 2;
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}}});
  engine->StepFor(0.2f);
  EXPECT_FALSE(popup->canClose);
  driver->Tap("EquipmentUpgradePopup/close");
  engine->StepFor(0.2f);
  EXPECT_TRUE(popup && !popup->sceneClosed) << "closed during the effect";
  engine->StepFor(0.6f);
  driver->Tap("EquipmentUpgradePopup/close");
  Settle();
  EXPECT_TRUE(!popup || popup->sceneClosed);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace

#include "features/runes/rune_menu.h"
#include "base/localization.h"
#include "core/bit_set.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/modes/stages/confirm_dungeon_enter.h"
#include "features/runes/rune_book.h"
#include "features/runes/rune_combination.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_rows.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"

namespace {

// Masters of the shipped content.
constexpr int kEmbers = 0;
constexpr int kCrown = 11;  // of ability level 8
constexpr int kLearning = 12;
constexpr int kClockwork = 158;  // wears out

Ref<RuneInfo> Owned(const Ref<UserInfo>& user, const std::string& id, int master, int count = 1) {
  const auto rune = New<RuneInfo>();
  rune->objectId = id;
  rune->MasterID = master;
  rune->Count = count;
  user->allRunes.Add(rune);
  return rune;
}

TEST_F(ScreenTest, TheBoardMovesAPermanentRuneAndTakesNoRuneOfLearning) {
  user->Level = 1;
  const Ref<RuneInfo> embers = Owned(user, "embers", kEmbers);
  const Ref<RuneInfo> clockwork = Owned(user, "clockwork", kClockwork, 2);
  const Ref<RuneInfo> crown = Owned(user, "crown", kCrown);
  const Ref<RuneInfo> learning = Owned(user, "learning", kLearning);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });

  ASSERT_TRUE(menu->Mount(embers, 0));
  ASSERT_TRUE(menu->Mount(embers, 2));  // it moves
  EXPECT_EQ(menu->editRuneSetting, (List<std::string>{"None", "None", "embers"}));
  ASSERT_TRUE(menu->Mount(clockwork, 0));
  ASSERT_TRUE(menu->Mount(clockwork, 1));  // one that wears out may stand twice, a use for each
  EXPECT_EQ(menu->editRuneSetting, (List<std::string>{"clockwork", "clockwork", "embers"}));
  // A rune's level is the strength of its ability, not a level the player must have.
  ASSERT_TRUE(menu->Mount(crown, 2));
  EXPECT_FALSE(menu->Mount(learning, 2));
  EXPECT_EQ(menu->editRuneSetting, (List<std::string>{"clockwork", "clockwork", "crown"}));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The stone is held above the finger. A slot draws it onto its middle while the stone would stand over it, even with
// the finger below the slot, and lets it follow the finger again once it moves on; let go there, the rune is on the
// board in that slot.
TEST_F(ScreenTest, ASlotDrawsTheHeldStoneOntoItselfAndTakesTheRune) {
  Owned(user, "embers", kEmbers);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> row = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& r) { return r->data && r->data->objectId == "embers"; });
  ASSERT_TRUE(row);
  const Handle<Node> slot = menu->mountedRunes[1]->GetNode();
  const auto stoneToSlot = [&] { return (row->stone->GetNode()->WorldPosition() - slot->WorldPosition()).Length(); };
  Vec2 finger;
  const auto moveTo = [&](Vec2 point) {
    for (int step = 1; step <= 10; ++step) {
      frontEnd->InjectPointer(finger + (point - finger) * (step / 10.0f), true);
      engine->Step();
    }
    finger = point;
    engine->StepFor(0.2f);
  };

  driver->Grab(row->GetNode()->Name());
  driver->MoveTo("runeBook", 0.2f);  // clear of every slot
  finger = Input::Position();
  const Vec2 away = finger;
  const Vec2 aim = *frontEnd->PointOf(*slot) - (*frontEnd->PointOf(*row->stone->GetNode()) - finger);
  const Handle<Node> underFinger = frontEnd->HitTest(aim);
  ASSERT_TRUE(!underFinger || underFinger->GetInParents<MountedRune>() != menu->mountedRunes[1])
      << "the finger itself stands off the slot";
  moveTo(aim);
  EXPECT_LT(stoneToSlot(), 0.001f) << "drawn onto the slot it stood over";
  moveTo(away);
  EXPECT_GT(stoneToSlot(), 0.1f) << "it follows the finger again";
  moveTo(aim);
  frontEnd->InjectPointer(aim, false);
  engine->Step();
  EXPECT_EQ(menu->editRuneSetting, (List<std::string>{"None", "embers", "None"}));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A rune that may not leave its row says why when the finger goes its way: upward out of a list, and any way where no
// list would take the gesture for a scroll.
TEST_F(ScreenTest, ARuneThatMayNotGoSaysWhyWhenTheFingerLeavesItsWay) {
  Owned(user, "learning", kLearning);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> row = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& each) { return each->data && each->data->objectId == "learning"; });
  ASSERT_TRUE(row);
  const std::string why = ClientUtil::GetLocalStr("ERR_EXP_RUNE");
  const auto told = [&](Vec2 direction) {
    hub->toasts.Clear();
    EXPECT_FALSE(row->TakesDrag(direction));
    Settle();
    return hub->toasts.Contains(why);
  };
  EXPECT_FALSE(told({1, 0})) << "sideways in the list is a scroll";
  EXPECT_TRUE(told({0.2f, 1}));
  row->GetNode()->SetParent(menu->GetNode(), Keep::WorldPose);
  EXPECT_TRUE(told({1, 0})) << "outside a list";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The screen closes at once, by its back button or from elsewhere, and the board goes to the server behind it. A rune
// that the server no longer holds (sold on another device) gets the board refused: the player reads why through the
// screen below, and the deck keeps its runes.
TEST_F(ScreenTest, TheScreenClosesAtOnceAndARefusedBoardSaysWhy) {
  Connect();
  const Ref<RuneInfo> gone = Owned(user, "soldElsewhere", kEmbers);
  const std::string why = ClientUtil::GetLocalStr("INVALID_DECK_RUNE");
  for (const bool byBack : {true, false}) {
    hub->toasts.Clear();
    hub->heard.Clear();
    const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
    ASSERT_TRUE(menu->Mount(gone, 1));
    byBack ? menu->ReqClose() : menu->Close();
    // Closed before the answer: the screen has begun to go (it leaves the scene at the frame's end).
    EXPECT_TRUE(!menu || menu->sceneClosed) << "closed before the answer, by back " << byBack;
    EXPECT_FALSE(hub->heard.Any([](const std::string& heard) { return heard.starts_with("WaitBox"); }));
    WaitFor([&] { return hub->toasts.Contains(why); });
    EXPECT_TRUE(Util::IsNullOrEmptyOrNone(user->BattleSetting[0]->RuneSetting[1]));
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The server keeps the board or answers that it did not. One not kept reads as not saved, never as saved, and the deck
// keeps the runes it had; a kept one becomes the deck's. The answer comes after the screen is gone.
TEST_F(ScreenTest, ABoardTheServerDidNotKeepReadsAsNotSaved) {
  const Ref<RuneInfo> embers = Owned(user, "embers", kEmbers);
  const std::string notSaved = ClientUtil::GetLocalStr("RUNE_SETTING_NOT_SAVED");
  for (const bool kept : {false, true}) {
    hub->toasts.Clear();
    offline->calls.Clear();
    const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
    ASSERT_TRUE(menu->Mount(embers, 1));
    menu->Close();
    Settle();
    const int save =
        offline->calls.FindIndex([](const TestPlayerHost::Call& call) { return call.function == "SaveRuneSetting"; });
    ASSERT_GE(save, 0) << "kept " << kept;
    offline->calls[save].finish({.reply = {{"Result", kept}}});
    Settle();
    EXPECT_EQ(hub->toasts.Contains(notSaved), !kept) << "kept " << kept;
    EXPECT_EQ(user->BattleSetting[0]->RuneSetting.GetOr(1, "") == "embers", kept) << "kept " << kept;
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A rune mounted on the board counts among the decks it is on in its details, before the board is saved; one taken off
// there no longer counts.
TEST_F(ScreenTest, ARuneMountedOnTheBoardCountsAmongItsDecksBeforeTheBoardIsSaved) {
  const Ref<RuneInfo> embers = Owned(user, "embers", kEmbers);
  const Ref<BattleSetting> other = Util::DeepCopy(user->BattleSetting[0]);
  other->RuneSetting = {"embers", "None", "None"};  // another deck, saved
  user->BattleSetting.Add(other);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> row = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& one) { return one->data && one->data->objectId == "embers"; });
  ASSERT_TRUE(row);
  ASSERT_TRUE(menu->Mount(embers, 0));
  menu->runeInfoViewer->Open(row, user, menu);
  Settle();
  EXPECT_EQ(menu->runeInfoViewer->usingCount->GetText(), "(2)");
  menu->UnMount(0);
  menu->runeInfoViewer->UpdateButton();
  EXPECT_EQ(menu->runeInfoViewer->usingCount->GetText(), "(1)");
}

// The details cover no more than their board: the bag stays in reach, and a tap on another of its runes shows that
// one's details in their place.
TEST_F(ScreenTest, WhileARunesDetailsShowAnotherRuneOfTheBagIsTappedForItsOwn) {
  Owned(user, "embers", kEmbers);
  Owned(user, "acorn1", 2);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  for (const auto& row : menu->invenList->GetAllItems<UIListItemDragRune>()) {
    if (row->data) row->GetNode()->SetName("bag-" + row->data->objectId);
  }
  driver->Tap("bag-embers");
  Settle();
  ASSERT_TRUE(menu->runeInfoViewer->IsShown());
  EXPECT_EQ(menu->runeInfoViewer->shown->objectId, "embers");
  driver->Tap("bag-acorn1");
  Settle();
  ASSERT_TRUE(menu->runeInfoViewer->IsShown());
  EXPECT_EQ(menu->runeInfoViewer->shown->objectId, "acorn1");
}

// The details of a tapped rune fly its stone up from the list into the panel's own row, and give the stone back when
// they close; a rune of the collection not yet collected makes room on the board for the collect button.
TEST_F(ScreenTest, TheRunesDetailsTakeItsStoneFromTheListAndGrowForTheCollectButton) {
  constexpr int kAcorns = 2;
  Owned(user, "embers", kEmbers);
  Owned(user, "acorn1", kAcorns);
  Owned(user, "acorn2", kAcorns);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<RuneInfoViewer> panel = menu->runeInfoViewer;
  const auto rowOf = [](const Handle<UIList>& list, const std::string& id) {
    return list->GetAllItems<UIListItemDragRune>().Find(
        [&](const auto& row) { return row->data && row->data->objectId == id; });
  };
  const Handle<UIListItemDragRune> embers = rowOf(menu->invenList, "embers");
  ASSERT_TRUE(embers);

  panel->Open(embers, user, menu);
  const Vec3 from = embers->stone->GetNode()->WorldPosition();
  const Handle<Node> flying = panel->rune->stone->GetNode();
  EXPECT_LT((flying->WorldPosition() - from).Length(), 1.0f) << "it starts on the list";
  EXPECT_FALSE(embers->stone->GetNode()->IsActive());
  Settle();
  EXPECT_LT(flying->LocalPosition().Length(), 0.01f) << "and lands in the panel";
  EXPECT_EQ(panel->rune->data, embers->data);
  const int height = panel->oriBoardHeight;
  ASSERT_GT(height, 0);
  EXPECT_EQ(panel->board->Height(), height);
  EXPECT_FALSE(panel->collectBtn->IsActive());
  Shot("rune-details");

  menu->SelectTab(1);
  Settle();
  const Handle<UIListItemDragRune> acorns =
      rowOf(menu->collectionList, Format("{0}{1}", RuneInfo::kCollectionPrefix, kAcorns));
  ASSERT_TRUE(acorns);
  panel->Open(acorns, user, menu);
  Settle();
  EXPECT_TRUE(embers->stone->GetNode()->IsActive()) << "the first row has its stone back";
  EXPECT_EQ(panel->board->Height(), height + RuneInfoViewer::kCollectRoom);
  EXPECT_TRUE(panel->collectBtn->IsActive());
  EXPECT_FALSE(panel->collectBtn->IsInteractable()) << "two of three";
  EXPECT_EQ(panel->collectCount->GetText(), "(2/3)");
  EXPECT_TRUE(panel->sellBtn->IsActiveInScene() && panel->sellBtn->IsInteractable())
      << "a rune on no deck is offered for sale, the collection's too; the server says whether it sells";
  Shot("rune-details-collect");
  panel->Close();
  EXPECT_TRUE(acorns->stone->GetNode()->IsActive());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Taking a rune off every deck ends the same whatever the server answers: the buttons follow the player's state, and a
// refusal adds no word of its own.
TEST_F(ScreenTest, ARuneTakenOffEveryDeckSaysNothingOfARefusal) {
  Owned(user, "embers", kEmbers);
  user->BattleSetting[0]->RuneSetting = {"embers", "", ""};
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> embers = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& row) { return row->data && row->data->objectId == "embers"; });
  ASSERT_TRUE(embers);
  menu->runeInfoViewer->Open(embers, user, menu);
  Settle();
  menu->runeInfoViewer->UnmountAll();
  driver->WaitFor("yes");
  driver->Tap("yes");
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "UnmountRune");
  hub->toasts.Clear();
  offline->calls.Last().finish({.reply = {{"ErrNo", "NOT_A_RUNE"}}});
  Settle();
  EXPECT_TRUE(hub->toasts.Empty());
  EXPECT_FALSE(hub->packetWaitBox->GetNode()->IsActiveInScene());
  EXPECT_TRUE(menu->runeInfoViewer->unmountAllBtn->IsInteractable()) << "still on the deck";
}

// A rune that the server refuses to buy from its details stays, with the panel, and the refusal is told in its own
// words.
TEST_F(ScreenTest, ARuneRefusedFromItsDetailsStaysWithTheReason) {
  Connect();
  const Ref<RuneInfo> gone = Owned(user, "soldElsewhere", kEmbers);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> row =
      menu->invenList->GetAllItems<UIListItemDragRune>().Find([&](const auto& one) { return one->data == gone; });
  ASSERT_TRUE(row);
  menu->runeInfoViewer->Open(row, user, menu);
  Settle();
  hub->toasts.Clear();
  driver->Tap("RuneMenu/sellOne");
  driver->Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return !hub->toasts.Empty(); }, "the refusal");
  Settle();
  EXPECT_TRUE(user->allRunes.Contains(gone));
  ASSERT_EQ(hub->toasts.Count(), 1);
  EXPECT_NE(hub->toasts[0].find(' '), std::string::npos) << "words, not a key: " << hub->toasts[0];
  EXPECT_TRUE(menu->runeInfoViewer->GetNode()->IsActive());
  EXPECT_FALSE(hub->packetWaitBox->GetNode()->IsActiveInScene());
}

// Collected from its details, a rune keeps its place in the collection, where the details stand open on it; the
// count and the bonus move on.
TEST_F(ScreenTest, ACollectedRuneKeepsItsPlaceInTheCollectionWhileItsCountMovesOn) {
  constexpr int kAcorns = 2;
  for (const char* id : {"acorn1", "acorn2", "acorn3"}) Owned(user, id, kAcorns);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  menu->SelectTab(1);
  Settle();
  const auto ids = [&] {
    return menu->collectionList->GetAllItems<UIListItemDragRune>().Select(
        [](const auto& row) { return row->data->objectId; });
  };
  const List<std::string> order = ids();
  ASSERT_EQ(order[0], Format("{0}{1}", RuneInfo::kCollectionPrefix, kAcorns)) << "ready to collect, so first";
  const std::string counted = menu->collectionCount->GetText();

  user->DeleteRune({"acorn1", "acorn2", "acorn3"});
  user->RuneCollection = Util::MakeBitArray({kAcorns});
  menu->OnMessage(nullptr, EPopupMsg::CollectionChanged, {});
  Settle();
  EXPECT_EQ(ids(), order);
  EXPECT_NE(menu->collectionCount->GetText(), counted);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Held, a rune that may go up onto the board sways no longer and waits a moment before its details stand over it, its
// stone lifted; one that may not shows them at once and stays down. Let go, both settle back.
TEST_F(ScreenTest, AHeldRuneShowsItsDetailsOverItsStoneAndOnlyOneThatMayGoRises) {
  Owned(user, "embers", kEmbers);
  Owned(user, "learning", kLearning);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const auto rowOf = [&](const std::string& id) {
    return menu->invenList->GetAllItems<UIListItemDragRune>().Find(
        [&](const auto& row) { return row->data && row->data->objectId == id; });
  };
  const Handle<RuneInfoViewer> tooltip = menu->rowTooltip;
  for (const auto& [id, draggable] : {std::pair{"embers", true}, {"learning", false}}) {
    const Handle<UIListItemDragRune> row = rowOf(id);
    ASSERT_TRUE(row && tooltip) << id;
    EXPECT_EQ(row->draggableTween->IsEnabled(), draggable) << id;
    driver->Grab(row->GetNode()->Name());
    driver->Wait(0.05f);
    EXPECT_EQ(tooltip->IsShown(), !draggable) << id;
    driver->Wait(0.3f);
    ASSERT_TRUE(tooltip->IsShown()) << id;
    EXPECT_EQ(tooltip->shown, row->data);
    EXPECT_NEAR(row->stone->GetNode()->LocalPosition().y, draggable ? 25 : 0, 0.01f) << id;
    EXPECT_NEAR(tooltip->GetNode()->WorldPosition().y,
                row->stone->GetNode()->ToWorld(Vec3{0, row->stone->Height() / 2, 0}).y, 0.5f)
        << id << ": on the top of the stone, risen or not";
    if (draggable) Shot("rune-held");
    driver->LetGo();
    Settle();
    EXPECT_FALSE(tooltip->IsShown()) << id;
    EXPECT_NEAR(row->stone->GetNode()->LocalPosition().y, 0, 0.01f) << id;
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A rune carried upward before its details came up still has them come up once the finger rests, its stone risen
// above the finger; the next move puts them away and the stone stays risen. Let go, it settles back home.
TEST_F(ScreenTest, ACarriedRunesDetailsComeUpWhileTheFingerRestsAndGoWithTheNextMove) {
  Owned(user, "embers", kEmbers);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> row = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& r) { return r->data && r->data->objectId == "embers"; });
  const Handle<RuneInfoViewer> tooltip = menu->rowTooltip;
  ASSERT_TRUE(row && tooltip);
  Vec2 finger = *frontEnd->PointOf(*row->GetNode());
  frontEnd->InjectPointer(finger, true);
  engine->Step();
  for (int step = 0; step < 3; ++step) {  // upward, within a twentieth of a second
    finger = finger + Vec2{0, 12};
    frontEnd->InjectPointer(finger, true);
    engine->Step();
  }
  ASSERT_NE(row->dragTarget->Parent(), row->runePos) << "carried";
  EXPECT_FALSE(tooltip->IsShown());
  frontEnd->InjectPointer(finger, true);
  engine->StepFor(0.3f);
  EXPECT_TRUE(tooltip->IsShown()) << "come up while the finger rests";
  EXPECT_NEAR(row->stone->GetNode()->LocalPosition().y, 25, 0.01f) << "the stone risen above the finger";
  finger = finger + Vec2{0, 12};
  frontEnd->InjectPointer(finger, true);
  engine->Step();
  EXPECT_FALSE(tooltip->IsShown()) << "gone with the next move";
  EXPECT_NEAR(row->stone->GetNode()->LocalPosition().y, 25, 0.01f);
  frontEnd->InjectPointer(finger, false);
  Settle();
  EXPECT_EQ(row->dragTarget->Parent(), row->runePos);
  EXPECT_NEAR(row->stone->GetNode()->LocalPosition().y, 0, 0.01f);
  EXPECT_FALSE(tooltip->IsShown());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A rune's name, and every text of a slot, follow the language; an empty slot names nothing and says so below, and a
// board without a set leaves the set's line empty.
TEST_F(ScreenTest, TheRuneRowsFollowTheLanguageAndAnEmptyBoardNamesNothing) {
  const std::string plain = ClientUtil::GetLocalStr("RUNE_OF_EMBERS");
  Localization::LoadCsv("KEY,English,Korean\nRUNE_OF_EMBERS," + plain + ",Ember Korean", Localization::Load::Merge);
  const std::string english = MasterTable::Instance().MasterRune[kEmbers]->GetName();
  Owned(user, "embers", kEmbers);
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  EXPECT_EQ(menu->mountedRunes[0]->runeName->GetText(), "");
  menu->ShowAbility();
  EXPECT_EQ(menu->mountedRunes[0]->ability->GetText(), ClientUtil::GetLocalStr("EMPTY_GET_ITEM"));
  EXPECT_EQ(menu->runeCombination->ability->GetText(), "");
  menu->ShowRuneName();
  const Handle<UIListItemDragRune> row = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& r) { return r->data && r->data->objectId == "embers"; });
  ASSERT_TRUE(row);
  EXPECT_EQ(row->runeName->GetText(), english);

  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(row->runeName->GetText(), Text::Replace(english, plain, "Ember Korean"));
  Localization::SetLanguage("English");
  Settle();
  EXPECT_EQ(row->runeName->GetText(), english);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A new rune blinks on its row only once runes are open for the player.
TEST_F(ScreenTest, ANewRuneBlinksOnlyOnceRunesAreOpen) {
  const auto shut = New<OpenCondition>();
  shut->Enabled = true;
  shut->GameMod = "Rune";
  shut->ReqLevel = 30;
  shut->CloseTime.date = DateTime(2999, 1, 1);
  shut->RepeatPeriodDay = -1;
  MasterTable::Instance().OpenCondition.Add(shut);
  user->Level = 29;
  user->NotiData->NewRunes.Add(Owned(user, "embers", kEmbers));
  const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
  const Handle<UIListItemDragRune> row = menu->invenList->GetAllItems<UIListItemDragRune>().Find(
      [](const auto& r) { return r->data && r->data->objectId == "embers"; });
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->newBlinker->IsActive());
  user->Level = 30;
  row->UpdateUserInfo(user, {});
  EXPECT_TRUE(row->newBlinker->IsActive());
  MasterTable::Instance().OpenCondition.Remove(shut);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A rune marked new before a restart still leads both rune inventories, with its badge, though the marks read back
// from the device are copies of the runes.
TEST_F(ScreenTest, ARuneMarkedNewBeforeARestartLeadsBothInventoriesWithItsBadge) {
  Owned(user, "embers", kEmbers);
  Owned(user, "crown", kCrown);
  user->NotiData->NewRunes.Add(Owned(user, "learning", kLearning));
  user->SaveNotiData();
  user->LoadNotiData();
  ASSERT_NE(user->NotiData->NewRunes[0], user->GetRuneInfo("learning")) << "the mark is read back as a copy";
  const std::pair<const char*, std::function<List<Handle<UIListItemDragRune>>()>> screens[] = {
      {"RuneMenu",
       [&] {
         return Open<RuneMenu>("RuneMenu", [&](auto s) { s->Apply(user, 0); })
             ->invenList->template GetAllItems<UIListItemDragRune>();
       }},
      {"RuneManageMenu", [&] {
         return Open<RuneManageMenu>("RuneManageMenu", [&](auto s) { s->Apply(user, RuneManageType::Sell); })
             ->AllRows();
       }}};
  for (const auto& [name, open] : screens) {
    SCOPED_TRACE(name);
    const List<Handle<UIListItemDragRune>> rows = open().Where([](const auto& row) { return row->data != nullptr; });
    EXPECT_EQ(rows.Select([](const auto& row) { return row->data->objectId; }),
              (List<std::string>{"learning", "crown", "embers"}));
    EXPECT_EQ(rows.Select([](const auto& row) { return row->newBlinker->IsActive(); }),
              (List<bool>{true, false, false}));
    Top()->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace

// A full rune bag stops a dungeon's entry; the question offers the composition and the sale of runes.
TEST_F(ScreenTest, TheQuestionOfAFullRuneBagOpensTheCompositionAndTheSale) {
  Owned(user, "embers", kEmbers);
  for (const auto& [button, type] : {std::pair{"compose", RuneManageType::Compose}, {"sell", RuneManageType::Sell}}) {
    Open<ConfirmDungeonEnter>("ConfirmDungeonEnter", [&](auto box) { box->Init("Rune", user, {}, ""); });
    driver->Tap(Format("ConfirmDungeonEnter/{0}", button));
    Settle();
    const auto manage = Top<RuneManageMenu>();
    ASSERT_TRUE(manage) << button;
    EXPECT_EQ(manage->manageType, type);
    EXPECT_TRUE(manage->AllRows().Any([](const auto& row) { return row->data && row->data->objectId == "embers"; }));
    // The closed question passes the menu's messages on to the screen that asked it.
    hub->heard.Clear();
    manage->SendToFather(EPopupMsg::NewUserInfoReceived, {user});
    EXPECT_TRUE(hub->heard.Any([](const std::string& heard) { return heard.starts_with("NewUserInfoReceived"); }))
        << button;
    manage->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// The details of a rune on the composition's screen open the sets it belongs to, as on the board's, without the board
// to mount them on.
TEST_F(ScreenTest, TheCompositionsRuneDetailsOpenTheSetsOfTheRune) {
  Owned(user, "embers", kEmbers);
  Open<ConfirmDungeonEnter>("ConfirmDungeonEnter", [&](auto box) { box->Init("Rune", user, {}, ""); });
  driver->Tap("ConfirmDungeonEnter/compose");
  Settle();
  const auto manage = Top<RuneManageMenu>();
  ASSERT_TRUE(manage);
  const Handle<UIListItemDragRune> row =
      manage->AllRows().Find([](const auto& each) { return each->data && each->data->objectId == "embers"; });
  ASSERT_TRUE(row);
  manage->runeInfoViewer->Open(row, user, manage);
  Settle();
  manage->runeInfoViewer->OpenRelativeRuneCombination();
  Settle();
  const auto page = Top<RuneCombinationPage>();
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->runeMenu);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A level range of the book keeps the runes that ask for a level within it, its last level included, and no rune that
// asks for none; a search that finds nothing shows the empty line.
TEST_F(ScreenTest, TheRuneBooksLevelRangeKeepsItsOwnLevelsAndNoRuneWithoutOne) {
  const auto book = Open<RuneBook>("RuneBook", [&](auto screen) { screen->Apply(user); });
  const List<Ref<MasterRune>> runes = book->allItems.Select([](const auto& row) { return row->data; });
  const auto levelled = [](const Ref<MasterRune>& rune) { return rune->ShowReqLevel(); };
  ASSERT_TRUE(runes.Any([&](const auto& rune) { return levelled(rune) && rune->ReqLv == 15; }));
  ASSERT_TRUE(runes.Any([&](const auto& rune) { return !levelled(rune) && rune->ReqLv <= 5; }));
  const auto within = [&](int low, int high) {
    List<int> ids =
        runes.Where([&](const auto& rune) { return levelled(rune) && low <= rune->ReqLv && rune->ReqLv <= high; })
            .Select([](const auto& rune) { return rune->ID; });
    ids.Sort();
    return ids;
  };
  const auto shown = [&](int range) {
    book->levelFilter->Init(range);
    book->OnChangeFilter();
    List<int> ids =
        book->allItems.Where([](const auto& row) { return row->GetNode()->IsActive(); }).Select([](const auto& row) {
          return row->data->ID;
        });
    ids.Sort();
    return ids;
  };

  EXPECT_EQ(shown(2), within(11, 15));
  EXPECT_EQ(shown(0), within(1, 5));
  EXPECT_FALSE(book->empty->IsActive());
  book->searchName->SetText("nosuchrunewhatsoever");
  EXPECT_TRUE(shown(0).Empty());
  EXPECT_TRUE(book->empty->IsActive());
  book->searchName->SetText("");
  book->OnChangeFilter();
  book->levelFilter->Open();
  Settle();
  Shot("rune-book-levels");
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Both rune screens sell the bag's next step: at the cap the rune screen tells the player at once, the management asks
// and shows the server's refusal, and the bag stays; below it the question, then the call with the size the player
// saw, the wait box down and the new places told.
TEST_F(ScreenTest, BothRuneScreensSellTheBagsNextStepAndNothingPastItsCap) {
  const ConstValue& rules = *MasterTable::Const();
  ASSERT_GT(rules.RuneInvenAddingSize, 0);
  user->Cash = 100000;
  const auto heard = [&](const std::string& words) {
    return hub->heard.Any([&](const std::string& line) { return Text::Contains(line, words); });
  };
  const std::pair<const char*, std::function<Handle<ScenePopupController>()>> screens[] = {
      {"RuneMenu",
       [&] { return Handle<ScenePopupController>(Open<RuneMenu>("RuneMenu", [&](auto s) { s->Apply(user, 0); })); }},
      {"RuneManageMenu", [&] {
         return Handle<ScenePopupController>(
             Open<RuneManageMenu>("RuneManageMenu", [&](auto s) { s->Apply(user, RuneManageType::Sell); }));
       }}};
  for (const auto& [name, open] : screens) {
    SCOPED_TRACE(name);
    const Handle<ScenePopupController> screen = open();
    const auto expand = [&] {
      if (const auto menu = screen.As<RuneMenu>()) return menu->ExpandInvenSize();
      screen.As<RuneManageMenu>()->ExpandInvenSize();
    };
    hub->heard.Clear();
    user->RuneInvenSize = rules.EquipmentMaxCount;
    offline->calls.Clear();
    expand();
    Settle();
    if (screen.As<RuneMenu>()) {
      EXPECT_EQ(Top(), screen) << "the rune screen asks nothing at the cap";
    } else {
      // The management asks at any size; the server's refusal tells the player of the cap.
      driver->Tap("YesNoPopupBox/yes");
      Settle();
      ASSERT_EQ(offline->calls.Count(), 1);
      offline->calls[0].finish({.reply = {{"ErrNo", "LIMIT_RUNE_INVEN_SIZE"}}});
      Settle();
    }
    EXPECT_TRUE(heard(ClientUtil::GetLocalStr("LIMIT_RUNE_INVEN_SIZE")));
    EXPECT_EQ(user->RuneInvenSize, rules.EquipmentMaxCount);

    const int size = rules.EquipmentMaxCount - rules.RuneInvenAddingSize;
    user->RuneInvenSize = size;
    offline->calls.Clear();
    expand();
    Settle();
    driver->Tap("YesNoPopupBox/yes");
    Settle();
    ASSERT_EQ(offline->calls.Count(), 1);
    EXPECT_EQ(offline->calls[0].function, "ExpandRuneInven");
    EXPECT_TRUE(offline->calls[0].parameters.Empty()) << "the call sends nothing of its own";
    hub->heard.Clear();
    offline->calls[0].finish({.reply = {{"ErrNo", "0"}}});
    Settle();
    EXPECT_TRUE(heard("WaitBoxOff"));
    EXPECT_TRUE(heard(FormatLocal("EXPAND_RUNE_INVEN", rules.RuneInvenAddingSize)));
    screen->Close();
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Runes shut below their level cover the board with the level asked, unless the deck already holds a rune.
TEST_F(ScreenTest, RunesShutBelowTheirLevelCoverTheBoardUnlessTheDeckHoldsOne) {
  const auto condition = New<OpenCondition>();
  condition->Enabled = true;
  condition->GameMod = "Rune";
  condition->ReqLevel = 30;
  condition->CloseTime.date = DateTime(2999, 1, 1);
  condition->RepeatPeriodDay = -1;
  MasterTable::Instance().OpenCondition.Add(condition);
  Owned(user, "embers", kEmbers);
  struct Case {
    std::string label;
    int level;
    List<std::string> saved;
    bool locked;
  };
  for (const Case& c : List<Case>{{"below the level, nothing saved", 5, {"None", "", "None"}, true},
                                  {"below the level, a rune saved", 5, {"None", "embers", "None"}, false},
                                  {"at the level", 30, {"None", "None", "None"}, false}}) {
    user->Level = c.level;
    user->BattleSetting[0]->RuneSetting = c.saved;
    const auto menu = Open<RuneMenu>("RuneMenu", [&](auto screen) { screen->Apply(user, 0); });
    EXPECT_EQ(menu->lockRoot->IsActive(), c.locked) << c.label;
    EXPECT_EQ(menu->reqLevel->GetText(), FormatLocal("REQ_LEVEL_TO_USE", 30)) << c.label;
    if (c.locked) Shot("runes-locked");
    menu->Close();
    Settle();
  }
  MasterTable::Instance().OpenCondition.Remove(condition);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

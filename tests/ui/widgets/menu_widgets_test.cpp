// The widgets that work together with the menu around them.

#include "battle/model/battle_seed.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/master/tier_color.h"
#include "data/player/player_fixture.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/boxes/ad_boxes.h"
#include "ui/widgets/cards/card_back.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/decks/ui_list_item_deck.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/runes/mounted_rune.h"
#include "ui/widgets/runes/rune_board.h"
#include "ui/widgets/skill_box_menu_fixture.h"

namespace {

using MenuWidgets = ScreenTest;

// Records what slots ask of their menu and changes nothing itself. Unmounting goes into a list of
// its own, so the tests can compare the calls word for word.
class StandInRuneMenu : public Component, public IRuneSlotOwner {
 public:
  List<int> emptied;
  List<std::string> calls;

  List<Handle<MountedRune>> Slots() override { return GetAllInChildren<MountedRune>(); }
  void Preview(const Ref<RuneInfo>& rune, int runePos) override {
    calls.Add(Format("preview {0} at {1}", rune->objectId, runePos));
  }
  void CancelPreview() override { calls.Add("cancel"); }
  void CloseRuneInfo() override { calls.Add("close info"); }
  bool Mount(const Ref<RuneInfo>& rune, int runePos) override {
    calls.Add(Format("mount {0} at {1}", rune->objectId, runePos));
    // The mount is always accepted, so the refusal path of a slot is not exercised with this menu.
    return true;
  }
  void UnMount(int runePos) override { emptied.Add(runePos); }
};

// A rune of the inventory as the finger drags it: it tells the drop target under the finger that it came and went,
// snaps onto a magnet, and is dropped on the last one.
class StandInDraggedRune : public Component, public IDraggedRune, public PointerListener {
 public:
  Ref<RuneInfo> rune;
  Handle<Node> stone;
  List<bool> shownWhileDragged;

  Ref<RuneInfo> DraggedRune() override { return rune; }
  Handle<Node> DragTarget() override { return stone; }

  bool TakesDrag(Vec2) override { return true; }
  void OnDrag(Vec2) override {
    // The hit may be a child deep inside a slot, so the drop target is looked up through its
    // parents. It is null over empty space or over a node with no target above it.
    const Handle<Node> under = Input::HitTest(Input::Position());
    const Handle<IRuneDrop> now = under ? under->GetInParents<IRuneDrop>() : nullptr;
    // The old target hears of the leave before the new one hears of the hover, which puts "cancel"
    // ahead of the next "preview" in the menu's calls. Moving about within one target sends
    // nothing.
    if (now != hover) {
      if (hover) hover->OnRuneLeave(*this);
      if (now) now->OnRuneHover(*this);
      hover = now;
    }
    // Asked only after the hover has been updated, so the stone snaps to the target now under the
    // finger and not to the one just left.
    if (hover && hover->IsMagnet()) stone->SetWorldPosition(hover.As<Component>()->GetNode()->WorldPosition());
    // Noted after the target has been told, so the list holds whether the stone was left visible
    // at each drag step.
    shownWhileDragged.Add(stone->IsActive());
  }
  void OnDragEnd() override {
    // The target is taken out of hover before it is told, so the next drag starts with none. No
    // leave is sent on a drop: whatever ends the preview then comes from the target's own
    // OnRuneDrop.
    if (const Handle<IRuneDrop> target = std::exchange(hover, nullptr)) target->OnRuneDrop(*this);
    // A target may have hidden the stone during the drag and a magnet may have moved it, so both
    // are undone whether or not the rune was dropped on anything.
    stone->SetActive(true);
    stone->SetLocalPosition({});
  }

 private:
  Handle<IRuneDrop> hover;
};

// The objectId follows from the master ID, so Rune(2) appears in the menu's recorded calls as
// "rune2".
Ref<RuneInfo> Rune(int masterID, int count = 0) {
  const auto rune = New<RuneInfo>();
  rune->objectId = Format("rune{0}", masterID);
  rune->MasterID = masterID;
  rune->Count = count;
  return rune;
}

TEST_F(MenuWidgets, RuneSlotsGreyOutBeyondTheUsesLeft) {
  const auto page = Show(R"(<Widget anchor="fill"><Plate style="backdrop"/><Column gap="10">
      <Use template="Runes/DeckButtons"/> <Use template="Runes/Slot" name="first"/>
      <Use template="Runes/Slot" runePos="1" name="second"/> <Use template="Runes/Slot" runePos="2"/>
      <Use template="Runes/Combination"/> <Row><Use template="Runes/Place"/><Use template="Runes/Place"/></Row>
      </Column></Widget>)");
  const auto menu = page->Add<StandInRuneMenu>();
  const auto slots = menu->Slots();
  const auto& table = MasterTable::Instance();
  table.MasterRune[3]->UseCount = 5;
  // Three slots get the same rune with a Count of 2: the second still has its tier colour, the
  // third is grey.
  for (const auto& slot : slots) slot->Apply(Rune(3, 2), nullptr);
  EXPECT_TRUE(slots[1]->runeName->GetText().ends_with("(2)"));
  EXPECT_EQ(slots[1]->ability->color, GetTierColor(1));
  EXPECT_EQ(slots[2]->ability->color, ViewColor::kGrey);
  // The master table is a shared instance, so the limit set above would otherwise stay in force
  // for the steps below.
  table.MasterRune[3]->UseCount = 0;

  slots[0]->ShowRuneName();
  slots[1]->Apply(nullptr, nullptr);
  slots[2]->Preview(Rune(3), Rune(1));
  EXPECT_EQ(slots[2]->ability->color, ViewColor::kBetter);
  // Both slots are tapped, but the second was emptied above, so only position 0 is reported as
  // unmounted.
  driver->Tap("first");
  driver->Tap("second");
  EXPECT_EQ(menu->emptied, List<int>{0});

  // The player owns only the rune with master ID 0, so of the places for runes 0 and 1 just the
  // first has its stone enabled.
  user->allRunes = {Rune(0)};
  const auto places = page->GetAllInChildren<RunePosViewer>();
  for (int i = 0; i < 2; ++i) places[i]->Apply(table.MasterRune[i], user);
  EXPECT_TRUE(places[0]->runeImg->stone->IsEnabled());
  EXPECT_FALSE(places[1]->runeImg->stone->IsEnabled());
  page->GetInChildren<MountedRuneCombination>()->Apply(table.MasterRuneCombination[0], user);
  page->GetInChildren<RuneSlotSelector>()->Apply(user);
  Settle();
  Shot("rune-slots");
}

TEST_F(MenuWidgets, ARuneDraggedOverTheSlotsIsPreviewedAndMountedWhereItIsLetGo) {
  // The second slot has no pos and lies between the row at -300 and the first slot at 200, so a
  // drag up to the first crosses it. The rune is not touchable, so that the hit test under the
  // finger can find the slot and not the stone snapped onto it.
  const auto page = Show(R"(<Widget anchor="fill"><Plate style="backdrop" anchor="fill"/>
      <Use template="Runes/Slot" name="first" pos="0 200"/> <Use template="Runes/Slot" runePos="1" name="second"/>
      <Widget name="aside" size="20" pos="260 110"/>
      <Plate name="row" style="card" size="100 100" pos="0 -300">
        <Node name="stone"><Use template="Runes/Rune" touchable="false"/></Node></Plate></Widget>)");
  // The menu goes on the page itself because Slots searches its own children.
  const auto menu = page->Add<StandInRuneMenu>();
  const auto row = page->GetNode()->FindDeep("row")->Add<StandInDraggedRune>();
  row->stone = page->GetNode()->FindDeep("stone");
  row->rune = Rune(2, 1);
  for (const auto& slot : menu->Slots()) slot->Apply(nullptr, nullptr);

  // Up from the row, over the second slot to the first, and let go there.
  driver->Drag("row", "first");
  // The last "cancel" belongs to the drop: the slot ends its preview and has the rune info closed
  // before it asks for the mount.
  EXPECT_EQ(menu->calls, (List<std::string>{"preview rune2 at 1", "cancel", "preview rune2 at 0", "cancel",
                                            "close info", "mount rune2 at 0"}));
  EXPECT_FALSE(row->shownWhileDragged.Last()) << "the slot shows the rune in the stone's place";
  EXPECT_TRUE(row->stone->IsActive());

  // Over a slot and away again, the rune is only previewed.
  menu->calls.Clear();
  // A straight line to (260, 110) passes the second slot's height at x of about 190, so that slot
  // is hovered and left. At the end there is no target, hence no mount.
  driver->Drag("row", "aside");
  EXPECT_EQ(menu->calls, (List<std::string>{"preview rune2 at 1", "cancel"}));
  EXPECT_TRUE(row->shownWhileDragged.Last());
}

TEST_F(MenuWidgets, SkillUpgradeIsPaidForAndReportsItsOutcome) {
  const auto page = Show(R"(<Widget anchor="fill"><Use template="Fx/Flash" name="effect" active="false"/>
      <Use template="Cards/SkillBox" upgrade="true"/></Widget>)");
  const auto menu = page->Add<StandInCardMenu>();
  menu->Open(hub);
  menu->player = user;
  user->allCards[0]->Grade = 1;
  const auto box = page->GetInChildren<SkillBox>();
  box->Apply(user->allCards[0], 0, false, false);

  // One gold short, the tap must send no request; with the one added below, the exact price is
  // enough.
  user->Gold = box->upgradePriceVal - 1;
  driver->Tap("upgradeBtn");
  EXPECT_TRUE(offline->calls.Empty());
  user->Gold += 1;
  // Failure comes first, so the count of upgrades can be seen to stay at 0 and then rise to 1. It
  // also shows that the button can be tapped again after a failure.
  for (const bool failed : {true, false}) {
    driver->Tap("upgradeBtn");
    // The box was applied with skill index 0, while the request counts from one.
    EXPECT_EQ(offline->calls.Last().parameters["SkillIndex"].As<int>(), 1);
    // ErrNo is the same in both replies, so only the failed flag tells the outcomes apart.
    offline->calls.Last().finish({.failed = failed, .reply = {{"ErrNo", "0"}}});
    EXPECT_EQ(menu->upgrades.Count(), failed ? 0 : 1);
    EXPECT_EQ(!box->upgradeEff, failed);
    Settle();
  }
  // The effect exists only after the success, and its handle turns empty once it has played out.
  engine->StepFor(3);
  EXPECT_FALSE(box->upgradeEff);
}

// A box raises its skill only for a menu that has a player who owns the card: without one it offers no button, and
// a tap that comes all the same, as the menu or the card goes, does nothing.
TEST_F(MenuWidgets, ASkillBoxWithoutItsMenuOrCardOffersNoUpgradeAndATapDoesNothing) {
  const auto page = Show(R"(<Widget anchor="fill"><Use template="Cards/SkillBox" upgrade="true"/></Widget>)");
  const auto box = page->GetInChildren<SkillBox>();
  const Ref<CardInfo> card = user->allCards[0];
  card->Grade = 1;
  user->Gold = 100000;
  // The box is applied anew on each call, since this is where it decides whether to show the
  // button.
  const auto offered = [&] {
    box->Apply(card, 0, false, false);
    return box->upgradeBtn->IsActive();
  };
  // OnUpgrade is called directly because a hidden button could not be tapped through the driver.
  // The recorded calls are cleared so that each check starts from none.
  const auto tapSends = [&] {
    box->OnUpgrade();
    const bool sent = !offline->calls.Empty();
    offline->calls.Clear();
    return sent;
  };
  EXPECT_FALSE(offered()) << "no menu around it";
  EXPECT_FALSE(tapSends());

  const auto menu = page->Add<StandInCardMenu>();
  menu->Open(hub);
  menu->player = user;
  struct Case {
    const char* gone;
    std::function<void()> take, giveBack;
  };
  // Each case takes away one thing the upgrade needs and then puts it back. The menu goes last,
  // because it is destroyed and cannot be given back.
  for (const Case& c : {Case{"the menu's player", [&] { menu->player = nullptr; }, [&] { menu->player = user; }},
                        Case{"the card", [&] { user->allCards.Remove(card); }, [&] { user->allCards.Insert(0, card); }},
                        Case{"the menu", [&] { DestroyNow(menu); }, [] {}}}) {
    // Checked at the start of every case, which also proves that the case before restored what it
    // took.
    ASSERT_TRUE(offered()) << "before " << c.gone << " goes";
    ASSERT_TRUE(tapSends());
    c.take();
    // The tap comes before the box is applied again, so it meets a box that still offers the
    // button although its menu, player or card has gone.
    EXPECT_FALSE(tapSends()) << c.gone;
    EXPECT_FALSE(offered()) << c.gone;
    c.giveBack();
  }
}

TEST_F(MenuWidgets, ViewsOfWhatThePlayerDoesNotOwn) {
  const auto page = Show(R"(<Widget anchor="fill"><Plate style="backdrop"/><Column gap="16">
      <Use template="Decks/PlainSelector"/> <Use template="Cards/CapturedCard"/>
      <Use template="Cards/SkillBox"/> <Use template="Cards/SkillBox"/></Column></Widget>)");
  const auto selector = page->GetInChildren<BattleSettingSelectorNoUserStat>();
  // The second deck is a deep copy, so the selector gets two separate settings, with index 1
  // selected from the start.
  selector->Apply(hub, {user->BattleSetting[0], Util::DeepCopy(user->BattleSetting[0])}, 1, 2.5f);
  page->GetInChildren<MenuCardViewerCaptured>()->Apply(CardInfo::CreateMockCardInfo(900, 50));

  const auto candidate = New<MasterTR>();
  // The skill ID is set before GetMasterSkill is asked for the name and icon copied below.
  candidate->SkillParam1 = static_cast<float>(user->allCards[0]->skillIDs[0]);
  candidate->SkillParam2 = 99;
  candidate->Name = candidate->GetMasterSkill()->Name;
  candidate->Img = candidate->GetMasterSkill()->IconFullName;
  const auto boxes = page->GetAllInChildren<SkillBox>();
  for (const bool detected : {false, true}) boxes[detected]->Apply(candidate, detected);
  Settle();
  Shot("not-owned");
  EXPECT_EQ(selector->GetSelectedIndex(), 1);
  EXPECT_EQ(boxes[0]->skillName->GetText(), "???");
  EXPECT_EQ(boxes[1]->skillCost->GetText(), "Cost 0");
}

TEST_F(MenuWidgets, ViewerShowsAnotherPlayersDeckFromASeed) {
  const auto skill = New<MasterGuildSkill>();
  skill->Icon = "silenceIcon";
  skill->Values = {0.1};
  MasterTable::Instance().MasterGuildSkill = {skill};
  const auto seed = New<BattleSeed>();
  seed->battleInfo = New<BattleSnapShot>();
  // The seed gets a clone, so the new nickname does not reach the test's own user.
  seed->userInfo = Clone(user);
  seed->userInfo->Nickname = "Maren#12";
  seed->battleSetting = seed->userInfo->BattleSetting[0];
  // Entry 0 is the only guild skill in the table and -1 matches no row, yet the list still has two
  // items.
  seed->battleSetting->GuildSkills = {0, -1};
  const auto viewer = Show<BattleSettingViewer>(R"(<Use template="Decks/Viewer"/>)");
  viewer->Apply(seed);
  Settle();
  Shot("deck-seed");
  EXPECT_TRUE(Text::Contains(viewer->textName->GetText(), "Maren"));
  EXPECT_EQ(viewer->guildSkillList->GetDataListCount(), 2);
  viewer->Apply(user, 0);
  EXPECT_EQ(viewer->seed, seed) << "a viewer that showed a seed keeps it";
  // The table is shared beyond this test, so the made-up skill is taken out again.
  MasterTable::Instance().MasterGuildSkill.Clear();
}

TEST_F(MenuWidgets, CardBackEffectEndsWithItsParticlesAndPlaysAgain) {
  const auto holder = Show<CardBackEffect>(R"(<Use template="Cards/BackEffect" CardBackID="99"/>)");
  for (int showing = 0; showing < 2; ++showing) {
    // Needed for the second showing, since the holder has gone inactive by the end of the first.
    holder->SetActive(true);
    engine->StepFrames(3);
    EXPECT_TRUE(holder->inst->IsActiveInScene());
    if (showing == 0) {
      engine->StepFor(0.3f);
      Shot("card-back-effect");
    }
    // Two more seconds outlast the particles in both showings, so the effect itself is inactive
    // each time.
    engine->StepFor(2);
    // The holder follows its effect out the first time only; shown again, it stays for the battle view to hide.
    EXPECT_EQ(holder->IsActive(), showing == 1);
    EXPECT_FALSE(holder->inst->IsActive());
  }
}

TEST_F(MenuWidgets, AdQuestionLeavesClosingToItsActions) {
  const auto box = Show<AskAdsBox>(R"(<Use template="Boxes/AskAds"/>)");
  std::string answers;
  box->Open(hub);
  box->Apply([&] { answers += "ad "; }, [&] { answers += "none "; }, [&] { answers += "skip "; });
  Settle();
  Shot("ask-ads");
  // The second tap on noAds is answered too, which shows that the first left the box open and its
  // button working.
  for (const char* button : {"showAdBtn", "noAds", "noAds"}) driver->Tap(button);
  EXPECT_EQ(answers, "ad none none ");
  EXPECT_TRUE(box->IsOpen());
}

}  // namespace

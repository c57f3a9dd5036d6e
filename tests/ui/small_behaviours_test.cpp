/*
 * Checks small UI parts one at a time. A test describes a little scene in markup, has Show build
 * it, then steps the engine, calls the part or feeds it touches, and looks at positions, sprites
 * and active flags. In the markup an id fills the component's field of the same name, and a value
 * such as #goal points at another node. Animations and timers move with the stepped time, so the
 * waits follow from the durations in the markup. Some parts take up a change of user when
 * RadioStation::UserDataUpdated is sent.
 */
#include "core/radio_station.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "platform/render/screen.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/counters/num_effect.h"
#include "ui/framework/display/empty_components.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/display/texture_loaders.h"
#include "ui/framework/gestures/gestures.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/motion/interact_objects.h"
#include "ui/framework/parts/content_blocker.h"
#include "ui/framework/parts/radio_buttons.h"
#include "ui/framework/parts/show_hide.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/parts/small_controls.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/skins/skin_item_controller.h"
#include "ui/list_probes.h"
#include "ui/screen_fixture.h"

namespace {

using SmallBehaviourTest = ScreenTest;

TEST_F(SmallBehaviourTest, AFloatingNumberRollsAndRisesFromWhereItWasPut) {
  const auto number = Show<NumEffect>(R"(<Label id="count" component="NumEffect Count" style="hero outlined"
      damageCol="alert" healCol="good" indicateMax="false" fixedTime="0.3" active="false">
    <With class="ScaleTweener" id="scaleAnim" from="0.5" to="1" duration="0.2"/>
    <With class="PositionTweener" from="0 0" to="0 60" duration="0.5"/></Label>)");
  // Placed while still inactive, so the rise that the markup gives as 0 to 60 counts from here and
  // ends at 100 + 60 = 160.
  number->GetNode()->SetLocalPosition({30, 100, 0});
  number->SetActive(true);
  // The sign set here lasts through the roll: AnimateNum is given positive amounts, yet the label
  // ends with a minus and in damageCol. The end value of 9,000,000,000 does not fit in 32 bits, so
  // the amount must be carried in a wider type.
  number->SetValue(-35);
  number->StartRoutine(NumEffectStatic::AnimateNum(number, 35, 9'000'000'000));
  engine->StepFor(1);
  EXPECT_EQ(number->label->GetText(), "-9000000000");
  EXPECT_EQ(number->label->color, number->damageCol);
  EXPECT_EQ(number->GetNode()->LocalPosition(), (Vec3{30, 160, 0}));
}

TEST_F(SmallBehaviourTest, ATextIsRevealedFromItsLeftEdge) {
  const auto intro = Show<IntroClippingText>(R"(<IntroClippingText time="1" delay="0.2">
      <Panel id="clipping" clip="true" size="10 60"><Label id="text" style="title" text="The road to Vorendal"/></Panel>
      <Sprite id="thumb" sprite="glow" size="40"/></IntroClippingText>)");
  EXPECT_FALSE(intro->thumb->IsActive());
  // Less the delay of 0.2 s this is 0.6 s into a reveal of 1 s. The window stands partway, its
  // left edge on the text's and its right edge at the thumb, while the text itself must stay
  // centred and not move with the window.
  engine->StepFor(0.8f);
  Shot("intro-text");
  const Rect text = intro->text->BoundsIn(intro);
  const Rect window = intro->clipping->BoundsIn(intro);
  EXPECT_NEAR(text.Center().x, 0, 0.5f);
  EXPECT_NEAR(window.Left(), text.Left(), 0.5f);
  EXPECT_NEAR(window.Right(), intro->thumb->LocalPosition().x, 0.5f);
}

TEST_F(SmallBehaviourTest, ATextureLoaderGivenNoPictureSaysSoAndGoes) {
  // Declared before the listener that writes to it, so that it outlives the listener when the test
  // ends.
  List<std::string> heard;
  const Log::Listener listener([&heard](const LogEntry& entry) { heard.Add(entry.message); });
  const Handle<TextureLoader> loader = Show<Widget>(R"(<Widget size="10"/>)")->Add<TextureLoader>();
  loader->SetTexture("UI/missing", nullptr);
  // The loader takes itself away when it is given no picture; the handle is checked after a step
  // so that the removal has taken effect.
  engine->Step();
  EXPECT_FALSE(loader);
  EXPECT_TRUE(heard.Contains("▶▶▶ UI texture object is null!!"));
}

TEST_F(SmallBehaviourTest, OldPlaceholdersLoadFromASceneAndOnlyTheDummySpeaksOnceAFrame) {
  int spoken = 0;
  const Log::Listener listener(
      [&spoken](const LogEntry& entry) { spoken += entry.message == "Editor causes this Update"; });
  const Handle<Widget> old = Show<Widget>(R"(<Widget size="10" component="BufferLoader CustomSpriteSwapper LevelUpEffect
      MenuCardController IllustrationTemplateFlip RoadToken NewBehaviourScript" spriteName="glow"/>)");
  EXPECT_EQ(old->Get<CustomSpriteSwapper>()->spriteName, "glow");
  EXPECT_TRUE(old->Get<RoadToken>());
  engine->Step();
  EXPECT_EQ(spoken, 0);
  // One message a frame for three frames makes 3, as the frame stepped before Dummy was added gave
  // none.
  old->Add<Dummy>();
  for (int frame = 0; frame < 3; ++frame) engine->Step();
  EXPECT_EQ(spoken, 3);
}

TEST_F(SmallBehaviourTest, TheFingerSlidesToItsTargetAsItsClipSays) {
  const auto root = Show(R"(<Widget><Node name="goal" pos="200 100"/>
    <Node id="anim" component="FingerGuide ClipPlayer"><Node id="root" active="false"><Node id="finger"/></Node>
      <Clip name="Drag" wrap="Once"><Track property="FingerGuide.animating" keys="0: 1"/>
        <Track property="FingerGuide.progress" keys="0: 0; 1: 1"/></Clip></Node></Widget>)");
  const auto guide = root->GetInChildren<FingerGuide>();
  guide->StartDragGuide(root->GetNode()->Find("goal"), {}, "NONE");
  engine->StepFor(0.5f);
  // Halfway through the clip of 1 s progress is 0.5, which is 100 of the 200 to the goal. The
  // slack of 8 equals 0.04 s of movement and allows for the length of a frame.
  EXPECT_NEAR(guide->finger->LocalPosition().x, 100, 8);
}

// The two widgets lie side by side and meet in the middle; the left one has FallThrough. A touch
// at x 100 lands on the left one and a touch at 400 on the right one.
TEST_F(SmallBehaviourTest, ASwipeAlsoCountsOverAWidgetThatLetsTouchesThrough) {
  const auto root = Show(R"(<Widget><CheckGesture><With class="Gesture" type="Up"/></CheckGesture>
      <Widget size="270 900" pos="-135 0" touchable="true" component="FallThrough"/>
      <Widget size="270 900" pos="135 0" touchable="true"/></Widget>)");
  List<float> swipedAt;
  root->GetInChildren<Gesture>()->fucn.Add([&] { swipedAt.Add(Input::Position().x); });
  for (float x : {100, 400}) {
    for (auto [y, down] : {std::pair{300.0f, true}, {600, true}, {600, false}}) {
      Input::InjectPointer({x, y}, down);
      engine->StepFrames(2);
    }
  }
  // The swipe over the right widget stays with that widget and does not reach the gesture.
  EXPECT_THAT(swipedAt.Items(), testing::ElementsAre(100));
}

TEST_F(SmallBehaviourTest, AFollowerArrivesAndLeavesAndACandleGoesOut) {
  const auto root = Show(R"(<Widget><Node name="goal" pos="200 0"/>
      <PositionFollow target="#goal" DieAfterArrive="true"/>
      <InteractCandle><Node id="candleOnEff"/><Node id="candleOffEff"/><Node id="fireSplashEff" active="false"/>
      </InteractCandle></Widget>)");
  const auto follow = root->GetInChildren<PositionFollow>();
  // The node is held separately because DieAfterArrive removes the following component on arrival,
  // while the node stays where it came to rest.
  const Handle<Node> follower = follow->GetNode();
  engine->StepFor(1);
  EXPECT_FALSE(follow);
  EXPECT_NEAR(follower->LocalPosition().x, 200, 5);

  const auto candle = root->GetInChildren<InteractCandle>();
  // A count of 1 bears one touch: the first leaves the flame on, the second puts it out. The last
  // child, fireSplashEff, is shown both times.
  candle->count = 1;
  for (const bool stillLit : {true, false}) {
    candle->Interact({}, {});
    EXPECT_EQ(candle->candleOnEff->IsActive(), stillLit);
    EXPECT_TRUE(candle->GetNode()->Children().Last()->IsActive());
  }
}

TEST_F(SmallBehaviourTest, AClosersFadeEndsHiddenAndAToggleCancelsItsTimer) {
  const auto closer = Show<Closer>(R"(<Widget component="Closer" autoClose="true" closeDelayForAutoClose="1"/>)");
  engine->StepFor(0.6f);
  // The two toggles leave the widget open but cancel the automatic close. After the next step 1.2
  // s have passed, more than the delay of 1 s, and a timer still running would have closed it.
  closer->Toggle();
  closer->Toggle();
  engine->StepFor(0.6f);
  closer->CloseFade();
  // The widget has to stay active while it fades, so it is still on after 0.2 s and is switched
  // off by 0.4 s.
  engine->StepFor(0.2f);
  EXPECT_TRUE(closer->IsActive());
  engine->StepFor(0.2f);
  EXPECT_FALSE(closer->IsActive());
}

TEST_F(SmallBehaviourTest, OffersSwitchOffWhenUsedUpOrOver) {
  MasterTable& tables = MasterTable::Instance();
  // Emptied first, so that the two new rewards stand at places 0 and 1, equal to their ID and
  // Step.
  tables.MasterLvUPPackageReward = {};
  for (int step : {0, 1}) {
    tables.MasterLvUPPackageReward.Add(New<MasterLvUPPackageReward>());
    tables.MasterLvUPPackageReward[step]->ID = tables.MasterLvUPPackageReward[step]->Step = step;
  }
  const auto pack = Show(R"(<Widget component="ContentBlocker" additionalCondition="CheckLevelupPack1"/>)");
  // Pack 1 waits for pack 0. In the first round nothing is claimed and it is hidden; once 0 is
  // claimed it shows; once 1 is claimed it hides again, which is checked after the loop. The
  // broadcast makes the blocker look at user anew.
  for (int claimed : {0, 1}) {
    EXPECT_EQ(pack->IsActive(), claimed == 1);
    user->LevelUpPackRewardRecord.Add(claimed);
    RadioStation::UserDataUpdated(user);
  }
  EXPECT_FALSE(pack->IsActive());

  tables.MasterEventShop = {New<MasterEventShop>()};
  tables.MasterEventShop[0]->EndDate.date = Util::GetServerTime().AddDays(1);
  user->CurEventShop = New<EventShopInfo>();
  user->CurEventShop->MasterEventShopID = 0;
  const auto shop = Show(R"(<Widget component="ContentBlocker" additionalCondition="CheckEventShop"/>)");
  EXPECT_TRUE(shop->IsActive());
  // No broadcast follows this time, so the blocker has to find out by itself within 1.1 s that the
  // shop's one day is over.
  Util::SetServerTime(DateTime::UtcNow().AddDays(2));
  engine->StepFor(1.1f);
  EXPECT_FALSE(shop->IsActive());
}

TEST_F(SmallBehaviourTest, AMarkerWaitsAtTheEdgeUntilItsRowScrollsIn) {
  const auto root = Show(R"(<Widget><ScrollView name="view" size="300 400">
        <Column component="UIList" anchor="top-fill" gap="16">
          <Widget component="UIListItemReward" size="84"><RewardIcon id="itemBox"/></Widget></Column></ScrollView>
      <Sprite component="TrackListItem" scrollView="#view" sprite="icon_back" size="30"/></Widget>)");
  const auto list = root->GetInChildren<UIList>();
  list->Apply(List<Ref<GeneralReward>>::Filled(20, New<GeneralReward>("Gold", 100)));
  // Rows are 84 high with a gap of 16, so this one begins 1,000 below the top of a view that shows
  // 400.
  const auto row = list->GetAllItems<UIListItemReward>()[10];
  const auto marker = root->GetInChildren<TrackListItem>();
  marker->targetObj = row->GetNode();
  Settle();
  // The view's middle is 0 and its lower edge -200, where the marker waits for a row further down.
  // Once the row is scrolled to the middle the marker stands there with it.
  EXPECT_NEAR(marker->GetNode()->LocalPosition().y, -200, 0.5f);
  marker->scrollView->SetScroll(marker->scrollView->ScrollToCenter(row));
  Settle();
  EXPECT_NEAR(marker->GetNode()->LocalPosition().y, 0, 0.5f);
}

TEST_F(SmallBehaviourTest, TabsRadioButtonsAndDotsShowTheOneThatIsChosen) {
  const auto root = Show(R"(<Column gap="30">
    <Row component="UIList" gap="8"><Node component="UIListItemToggleBtn"><Sprite id="btn button" size="150 56"
      component="ToggleBtnBase"><Label id="labelList" style="outlined"/></Sprite></Node></Row>
    <Row component="UIRadioButtonGroup" gap="8">
      <Button name="fire" style="plain" text="Fire" component="UIRadioButton" onClick="Select">
        <Plate id="selected" fill="none" stroke="action" strokeWidth="3" radius="12" anchor="fill -4"/></Button>
      <Button name="water" style="plain" text="Water" component="UIRadioButton" onClick="Select">
        <Plate id="selected" fill="none" stroke="action" strokeWidth="3" radius="12" anchor="fill -4"/></Button></Row>
    <Row id="grid" component="ShowPageDot" gap="8"><Sprite id="dotTemplate" sprite="pagedot_off"/></Row></Column>)");
  const auto tabs = root->GetInChildren<UIList>();
  tabs->Apply(List<int>{0, 1, 2});
  for (const auto& tab : tabs->GetAllItems<UIListItemToggleBtn>()) {
    tab->SetTabLabel("CODE_RANK");
    // Each tab is told that 1 was chosen and compares that with its own data, so the middle tab
    // alone takes the second sprite.
    tab->OnClick(1);
    EXPECT_EQ(tab->btn->button->SpriteName(), tab->data == 1 ? "new_card_btn_2" : "new_card_btn_1");
  }
  driver->Tap("fire");
  driver->Tap("water");
  EXPECT_EQ(root->GetInChildren<UIRadioButtonGroup>()->GetSelectedIdx(), 1);
  EXPECT_FALSE(root->GetInChildren<UIRadioButton>()->selected->IsActive());
  root->GetInChildren<ShowPageDot>()->Init(4);
  Shot("choices");
}

TEST_F(SmallBehaviourTest, ASideMenuShowsItsButtonOnlyToAPlayerWithAName) {
  const auto menu = Show<SlidePanelMenu>(R"(<Widget id="leftWidget" component="BareSideMenu">
      <SlidePanel id="slider"><Node id="slide" pos="-300 0"><Node id="panel"/></Node></SlidePanel>
      <Button id="menuBtn"><Sprite id="menuBtnImage"/><Label id="menuBtnText"/><Widget id="menuBtnCollider"/>
        <Node id="noti"/><Node id="miniNoti"/></Button></Widget>)");
  menu->Init(user, hub);
  EXPECT_EQ(menu->menuBtnCollider->Width(), 46);
  // The first character of the empty name is 0, so *name tells the two cases apart. Without a name
  // the button moves to -90 and the slider ends closed, although Open was called just before.
  for (const char* name : {"Tester", ""}) {
    user->Nickname = name;
    menu->slider->Open();
    menu->ShowButton(true);
    Settle();
    EXPECT_EQ(menu->menuBtn->GetNode()->LocalPosition().x, *name ? 0 : -90);
    EXPECT_EQ(menu->slider->IsOpen(), *name != 0);
  }
}

// An open side menu draws the other panels one step lower, once however often it opens, hidden ones too without
// showing them, and closing gives each its depth back.
TEST_F(SmallBehaviourTest, ASideMenuLowersTheOtherPanelsOnceWhileItIsOpen) {
  const auto menu = Show<SlidePanelMenu>(R"(<Widget id="leftWidget" component="BareSideMenu">
      <SlidePanel id="slider"><Node id="slide" pos="-300 0"><Node id="panel"/></Node></SlidePanel>
      <Button id="menuBtn"><Sprite id="menuBtnImage"/><Label id="menuBtnText"/><Widget id="menuBtnCollider"/>
        <Node id="noti"/><Node id="miniNoti"/></Button>
      <Panel name="shown" depth="4"/><Panel name="hidden" depth="7" active="false"/></Widget>)");
  menu->Init(user, hub);
  // The search has to include inactive nodes, or the hidden panel would be missed.
  const List<Handle<Panel>> panels =
      menu->GetNode()->GetAllInChildren<Panel>(Search::WithInactive).Where([](const Handle<Panel>& panel) {
        return panel->GetNode()->Name() == "shown" || panel->GetNode()->Name() == "hidden";
      });
  ASSERT_EQ(panels.Count(), 2);
  menu->otherPanel = panels;
  // An empty handle stands for a panel that is gone; lowering and raising have to pass over it.
  menu->otherPanel.Add({});
  const auto depths = [&] { return panels.Select([](const Handle<Panel>& panel) { return panel->depth; }); };

  // Called twice, as by a menu that opens again while open. Lowering each time would give 2 and 5
  // in place of 3 and 6.
  menu->LowerOtherPanels();
  menu->LowerOtherPanels();
  EXPECT_EQ(depths(), (List<int>{3, 6}));
  EXPECT_FALSE(panels[1]->IsActive()) << "a hidden panel stays hidden";
  menu->OnClose();
  EXPECT_EQ(depths(), (List<int>{4, 7}));
  menu->OnClose();
  EXPECT_EQ(depths(), (List<int>{4, 7})) << "a second close raises nothing";
}

TEST_F(SmallBehaviourTest, ACarouselsCaptionFadesBetweenRowsAndItsEffectsVanishAtTheEdge) {
  const auto list = Show<UICenterOnList>(R"(<Widget name="list" component="UICenterOnList" maxCardScale="1">
      <Widget component="AlphaBySelectedItem" targetList="#list"/>
      <ScrollView id="scrollView" size="300 100" movement="Horizontal" restrictWithinPanel="false">
        <Grid id="grid" cell="100 100"><Widget component="NumberRow" size="100"><Node id="moveObj"/></Widget></Grid>
      </ScrollView>
      <Widget name="window" size="300 100" component="ClippingChecker"/></Widget>)");
  const auto caption = list->GetInChildren<AlphaBySelectedItem>();
  list->Apply(List<int>{0, 1, 2, 3, 4}, 2, {});
  const auto row = list->GetAllItems<NumberRow>()[1];
  list->GetInChildren<ClippingChecker>()->Add(row->Get<Widget>(), row->moveObj);
  // A shift of 25 is a quarter of a cell and halves the caption's alpha. With row 2 centred, row 1
  // spans -150 to -50 and just fits the window of 300; the shift takes its left edge to -175, past
  // the window, and its moveObj is switched off.
  for (const auto [shift, alpha] : {std::pair{0.0f, 1.0f}, {25, 0.5f}}) {
    list->scrollView->SetScroll(list->scrollView->ScrollToCenter(list->GetAllItems()[2]) + Vec2{shift, 0});
    engine->StepFrames(2);
    EXPECT_NEAR(caption->Get<Widget>()->GetAlpha(), alpha, 0.01f);
    EXPECT_EQ(row->moveObj->IsActive(), shift == 0);
  }
}

TEST_F(SmallBehaviourTest, BoughtItemsAreDroppedOnTheTableOnce) {
  const auto items = Show<SkinItemController>(
      R"(<SkinItemController><Node id="itemPrefabRoot"><Node name="Duck"/></Node><Node id="spawnPos"/></SkinItemController>)");
  user->SkinItems = {New<SkinItemInfo>()};
  user->SkinItems[0]->SkinType = "Skin1";
  // Unknown has no node under itemPrefabRoot, so there is nothing to drop for it and it must be
  // passed over.
  user->SkinItems[0]->Items = {"Duck", "Unknown"};
  engine->StepFrames(95);
  user->SkinItems[0]->Items.Add("Duck");
  RadioStation::UserDataUpdated(user);
  // The player's items now name Duck twice and two lie on the table; dropping the earlier one
  // again would make 3. The template does not count, as it lies one level deeper.
  EXPECT_EQ(items->GetNode()->Children().Count([](const Handle<Node>& child) { return child->Name() == "Duck"; }), 2);
}

TEST_F(SmallBehaviourTest, TheFirstMovementPicksWhichOfTwoViewsScrolls) {
  const auto swap = Show<UISwapDragScrollView>(R"(<ScrollView name="down" size="400 400">
      <Widget anchor="top" size="400 2000"><ScrollView name="across" anchor="top" size="400 400" movement="Horizontal">
        <Widget anchor="left" size="2000 400" component="UISwapDragScrollView" horizontalScrollView="#across"
                verticalScrollView="#down"/></ScrollView></Widget></ScrollView>)");
  const Vec3 before = swap->GetNode()->WorldPosition();
  // The first move goes 40 across and 5 along y, which picks the horizontal view. The next goes
  // 115 along y, yet the choice holds while the finger is down, so the content shifts in x and
  // keeps its y exactly.
  for (Vec2 point : {Vec2{270, 480}, {230, 485}, {200, 600}}) {
    Input::InjectPointer(point, true);
    engine->StepFrames(2);
  }
  EXPECT_LT(swap->GetNode()->WorldPosition().x, before.x);
  EXPECT_EQ(swap->GetNode()->WorldPosition().y, before.y);
}

TEST_F(SmallBehaviourTest, AFillRunsToItsEndAndABackdropKeepsItsWidth) {
  const auto root =
      Show(R"(<Widget><Grid name="cells" cell="50 50" maxPerLine="1"><Widget size="50"/><Widget size="50"/></Grid>
      <Sprite name="back" sprite="white" size="300 10" component="ResizeWithGrid" grid="#cells" onlyHeight="true"
              paddingY="10 10"><With class="FilledTweener" sprite="#back" from="0" to="0.5" duration="0.2"/></Sprite></Widget>)");
  root->GetInChildren<Grid>()->Reposition();  // the backdrop follows the grid's next layout
  Settle();
  const auto back = root->GetInChildren<Sprite>();
  // Two cells of 50 and a padding of 10 at each end make 120; onlyHeight leaves the width at 300.
  // The fill has run its 0.2 s and rests at 0.5.
  EXPECT_EQ(back->Size(), (Vec2{300, 120}));
  EXPECT_EQ(back->fillAmount, 0.5f);
}

// A result's frame on a tall screen: as rows come into its list it grows by what the list runs past its view, never
// past the room it stands in, and gives the height back as rows go; a list that fits leaves it as it was given.
TEST_F(SmallBehaviourTest, AFrameGrowsWithItsScrolledListUpToItsRoom) {
  // The list's margins take 392 + 122 = 514 of the frame's height, which leaves the view 446 in a
  // frame of 960. The margins are fixed, so the view gains as much height as the frame does.
  const auto room = Show<Widget>(R"(<Widget size="540 1260">
      <Widget name="frame" anchor="center" size="540 960" component="GrowWithScroll" scroll="#list">
        <ScrollView name="list" anchor="fill 30 392 30 122" movement="Vertical">
          <Column name="rows" anchor="top" gap="8"/>
        </ScrollView>
      </Widget></Widget>)");
  const Handle<Node> frame = room->GetNode()->Find("frame");
  const Handle<Node> rows = room->GetNode()->Find("frame/list/rows");
  ASSERT_TRUE(frame && rows);
  const auto height = [&] { return frame->Get<Widget>()->Height(); };
  // Adds rows of 80 and steps three frames, so that the column, the list and the frame have taken
  // up the new content before a check.
  const auto addRows = [&](int count) {
    for (int i = 0; i < count; ++i) Node::Create("row", rows)->Add<Widget>()->SetSize({440, 80});
    engine->StepFrames(3);
  };
  addRows(4);  // 4 x 80 + 3 x 8 = 344 of the 446 the view has
  EXPECT_EQ(height(), 960);
  addRows(2);  // 520: 74 past the view
  EXPECT_EQ(height(), 960 + 74);
  const Handle<ScrollView> list = room->GetNode()->Find("frame/list")->Get<ScrollView>();
  EXPECT_FALSE(list->CanScroll()) << "every row stands whole";
  // The rows run 602 past the first view, which would ask for a frame of 1,562. Held to 1,260, the
  // view has 746 and the list still scrolls.
  addRows(6);  // 1,048: the room's 1,260 is the most
  EXPECT_EQ(height(), 1260);
  EXPECT_TRUE(list->CanScroll());
  // The index moves along the first seven children, which counts on Destroy leaving the list of
  // children as it is until a later step. Five rows remain, 5 x 80 + 4 x 8 = 432, which fit into
  // 446.
  for (int i = 0; i < 7; ++i) Destroy(rows->Children()[i]);
  engine->StepFrames(3);
  EXPECT_EQ(height(), 960) << "back to the given height";
}

}  // namespace

#include "app/hub/exit_option_popup.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer.h"
#include "core/colors.h"
#include "core/game_settings.h"
#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "core/util.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/master_achievement.h"
#include "data/master/master_monster.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "features/modes/rank/rank_rows.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_popups.h"
#include "features/online/pvp/pvp_scene.h"
#include "features/online/pvp/sparring/online_user_viewer.h"
#include "platform/render/camera.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "platform/scene/spring.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "testing.h"
#include "ui/framework/app_services.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

using PvPGuardians = ScreenTest;

TEST_F(PvPGuardians, ARatingIsTheWordOfTheFirstThresholdThatHoldsTheValueOrElseOfTheLast) {
  const Ref<ConstValue> values = MasterTable::Const();
  const List<std::string> words = values->PvPMonsterRatingStr;
  values->PvPMonsterRatingStr = {"A", "B", "C"};
  struct Case {
    List<int> thresholds;
    int64_t value;
    std::string word;
  };
  for (const Case& each : List<Case>{{{100, 300, -1}, 100, "A"},
                                     {{100, 300, -1}, 101, "B"},
                                     {{100, 300, -1}, 5000, "C"},
                                     {{100, 300}, 5000, "B"}}) {
    EXPECT_EQ(PvPMonsterInfoEntity::GetMonStatRatingStr(each.thresholds, each.value), each.word)
        << "a value of " << each.value;
  }
  values->PvPMonsterRatingStr = words;
}

TEST_F(PvPGuardians, EachMonsterOfTheInhibitorsComesOnceByTierAndThenById) {
  MasterTable& tables = MasterTable::Instance();
  const List<Ref<MasterInhibitor>> sets = tables.MasterInhibitor;
  List<std::pair<Ref<MasterMonster>, int>> tiers;
  const auto tier = [&](int id, int value) {
    const Ref<MasterMonster> monster = tables.MasterMonster.GetOr(id);
    ASSERT_TRUE(monster) << id;
    tiers.Add({monster, monster->Tier});
    monster->Tier = value;
  };
  tier(7, 2);
  tier(30, 1);
  tier(12, 1);
  const auto first = New<MasterInhibitor>();
  first->Monsters = {7, 30};
  const auto second = New<MasterInhibitor>();
  second->Monsters = {12, 7};
  tables.MasterInhibitor = {first, second};
  EXPECT_EQ(PvPMonsterInfoPopup::MonsterIds(), (List<int>{12, 30, 7}));
  tables.MasterInhibitor = sets;
  for (const auto& [monster, value] : tiers) monster->Tier = value;
}

// Each guardian stands in a match's monster view, as a match fields it (of no element, at the deltas a match starts
// from), its attack, defence and health told in words, which stand over its figure; its bar keeps the word.
TEST_F(PvPGuardians, EachGuardianIsShownAsAMatchFieldsItWithWordsForItsStrengths) {
  const auto popup =
      Open<PvPMonsterInfoPopup>("PvPMonsterInfoPopup", [](Handle<PvPMonsterInfoPopup> opened) { opened->OnOpen(); });
  ASSERT_TRUE(popup);
  Settle();
  Shot("pvp-guardians");
  const List<Handle<PvPMonsterInfoEntity>> rows = popup->grid->GetAllItems<PvPMonsterInfoEntity>();
  ASSERT_EQ(rows.Count(), PvPMonsterInfoPopup::MonsterIds().Count());
  const Ref<ConstValue> values = MasterTable::Const();
  for (const Handle<PvPMonsterInfoEntity>& row : rows) {
    const int id = row->Data().As<int>();
    SCOPED_TRACE(id);
    const Handle<MonsterViewer> view = row->monsterView;
    ASSERT_TRUE(view && view->IsActiveInScene());
    const Ref<MonsterInfo> fielded = PvPMonsterInfoEntity::MatchMonster(id);
    EXPECT_EQ(fielded->atb, CardAttribute::Wild);
    EXPECT_EQ(view->actionText->GetText(),
              PvPMonsterInfoEntity::GetMonStatRatingStr(values->PvPMonsterAtkRating, fielded->attack));
    EXPECT_EQ(view->shieldLabel->GetText(),
              PvPMonsterInfoEntity::GetMonStatRatingStr(values->PvPMonsterDefRating, fielded->defence));
    EXPECT_EQ(view->hpBar->text->GetText(),
              PvPMonsterInfoEntity::GetMonStatRatingStr(values->PvPMonsterHthRating, fielded->health));
    EXPECT_FALSE(view->hpBar->IsEnabled()) << "the bar does not count the word away";
    // The flat picture stands in for the moving figure: the main one of the monster's image, its backing in Wild's
    // colour, brought down to the row's height.
    EXPECT_FALSE(view->animViewer);
    ASSERT_EQ(row->imgs.Count(), 1);
    const Handle<Picture> picture = row->imgs.First();
    EXPECT_EQ(picture->GetNode()->Parent(), view->imageRoot);
    ASSERT_TRUE(picture->GetTexture());
    const List<Handle<Picture>> parts = picture->GetAllInChildren<Picture>(Search::WithInactive);
    ASSERT_GT(parts.Count(), 1);
    for (const Handle<Picture>& part : parts) {
      EXPECT_EQ(part->GetTexture(), picture->GetTexture());
      if (part != picture) EXPECT_EQ(part->color, ClientUtil::GetAttributeColor(CardAttribute::Wild));
    }
    const float height =
        (picture->Height() - 20) * view->imageRoot->LocalScale().y * picture->GetNode()->LocalScale().y;
    EXPECT_LE(height, 80.5f);
    EXPECT_FALSE(view->Get<Spring>()) << "a row does not spring back to a board place";
    EXPECT_FALSE(view->GetInChildren<Button>(Search::WithInactive)->IsActive()) << "nor takes a match's touch";
  }
  // A row filled again keeps one view.
  const Handle<PvPMonsterInfoEntity> first = rows.First();
  first->Apply(first->Data().As<int>());
  Settle();
  EXPECT_EQ(first->monsterRoot->GetAllInChildren<MonsterViewer>(Search::WithInactive).Count(), 1);
}

// The monsters waiting to enter a side: each icon at its monster's own scale, its inner pictures in the element's
// colour; the first to leave goes, and the others glide up to their places.
TEST_F(PvPGuardians, TheWaitingMonstersQueueUpAndTheFirstLeavesFirst) {
  const auto queue = Show<PvpMonListView>(R"(
      <Row component="PvpMonListView" grid="#waiting" monTemplate="#icon">
        <Row id="waiting" gap="4" alignY="Center">
          <Picture id="icon" size="40"><Picture name="element" size="12"/></Picture>
        </Row>
      </Row>)");
  const List<Ref<MasterMonster>>& monsters = MasterTable::Instance().MasterMonster;
  List<Handle<Node>> icons;
  for (const int id : {0, 1, 2}) {
    const auto monster = New<MonsterInfo>();
    monster->MasterMonsterID = id;
    icons.Add(queue->AddMon(monster));
    EXPECT_FLOAT_EQ(icons.Last()->LocalScale().x, monsters[id]->ScaleOnGameView);
    const Handle<Picture> element = icons.Last()->Find("element")->Get<Picture>();
    EXPECT_TRUE(ClientUtil::SameColor(element->GetColor(), ClientUtil::GetAttributeColor(static_cast<CardAttribute>(
                                                               Util::GetAtb(monsters[id]->Element)))));
  }
  ASSERT_EQ(queue->Count(), 3);
  const Vec3 secondPlace = icons[1]->LocalPosition();
  queue->RemoveOne();
  EXPECT_EQ(queue->Count(), 2);
  EXPECT_TRUE(queue->FirstEntry() == icons[1]);
  EXPECT_NEAR((icons[1]->LocalPosition() - secondPlace).Length(), 0, 0.5f) << "it sets out from where it stood";
  engine->StepFor(1);
  const Vec3 arrived = icons[1]->LocalPosition();
  EXPECT_GT((arrived - secondPlace).Length(), 1);
  queue->grid->UpdateLayout();
  EXPECT_NEAR((icons[1]->LocalPosition() - arrived).Length(), 0, 0.5f) << "and glides to its new place in the row";
  queue->Clear();
  EXPECT_EQ(queue->Count(), 0);
}

// A felled monster's effect rises where it fell, and it comes to the other side's list; a waiting one leaves its list
// with an effect at its icon and enters the board with one at the place that the board gave.
TEST_F(PvPGuardians, AMonsterBetweenTheBoardsHasItsEffectsWhereItLeavesAndWhereItEnters) {
  const auto scene = Open<PvPScene>("PvPScene", [](Handle<PvPScene>) {});
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->monListViews.Count(), 2);
  ASSERT_TRUE(scene->monPassEff && scene->monAddEff && scene->monRemoveEff && scene->monArriveEff);
  const Handle<Node> board = Show(R"(<Widget size="200 200"><Widget name="fell" pos="30 40"/></Widget>)")->GetNode();
  const Handle<Node> fell = board->Find("fell");
  const auto monster = New<MonsterInfo>();
  monster->MasterMonsterID = 1;
  const auto newest = [](const Handle<Node>& parent) { return parent->Children().Last(); };

  // No board opened: the sender is taken for the second, so the first side's list takes the monster.
  const Handle<PvpMonListView> taking = scene->monListViews[0];
  scene->OnMessage(nullptr, EPopupMsg::PvPMonPass, {Value(monster), Value(fell)});
  ASSERT_EQ(board->ChildCount(), 2) << "the effect stands beside the fallen monster";
  EXPECT_NEAR((newest(board)->WorldPosition() - fell->WorldPosition()).Length(), 0, 0.01f);
  EXPECT_EQ(taking->Count(), 0) << "the monster is on its way";
  engine->StepFor(0.8f);
  ASSERT_EQ(taking->Count(), 1);
  EXPECT_EQ(taking->FirstEntry()->ChildCount(), 1) << "and it comes to the list with an effect";

  const Handle<PvpMonListView> leaving = scene->monListViews[1];
  const Handle<Node> icon = leaving->AddMon(monster);
  const Handle<Node> listRoot = leaving->grid->GetNode()->Parent();
  const int before = listRoot->ChildCount();
  const int onBoard = board->ChildCount();
  scene->OnMessage(nullptr, EPopupMsg::PvPMonArrive, {Value(board), Value(Vec3{12, -8, 0})});
  ASSERT_EQ(listRoot->ChildCount(), before + 1);
  EXPECT_NEAR((newest(listRoot)->WorldPosition() - icon->WorldPosition()).Length(), 0, 0.01f);
  engine->StepFor(0.2f);
  EXPECT_EQ(leaving->Count(), 0);
  ASSERT_EQ(board->ChildCount(), onBoard + 1) << "the monster enters the board with an effect";
  EXPECT_NEAR((newest(board)->LocalPosition() - Vec3{12, -8, 0}).Length(), 0, 0.01f);
}

// The match's pause menu is the player's: its settings open for them.
TEST_F(PvPGuardians, TheMatchsPauseMenuIsOpenedForThePlayer) {
  const auto scene = Open<PvPScene>("PvPScene", [](Handle<PvPScene>) {});
  ASSERT_TRUE(scene);
  const auto player = New<UserInfo>();
  scene->user = player;
  scene->OnOption();
  Settle();
  const Handle<ExitOptionPopup> menu = Scenes::Find<ExitOptionPopup>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->user.Get(), player.Get());
}

// A game back from a pause catches up fast: twice as fast for half a short pause, four times for a quarter of a long
// one, on the game's clock. A second return schedules its own end of the catch-up; the first one's still comes.
TEST_F(PvPGuardians, AReturnFromAPauseCatchesUpFastUntilItsOwnDelayHasPassed) {
  const auto scene = Open<PvPScene>("PvPScene", [](Handle<PvPScene>) {});
  ASSERT_TRUE(scene);
  constexpr int64_t kSecond = 10'000'000;
  const float speed = GameSettings::GameSpeed;
  const auto awayFor = [&](int64_t seconds) {
    engine->NotifyPause(true);
    scene->pausedTicks -= seconds * kSecond;
    engine->NotifyPause(false);
  };
  awayFor(4);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), speed * 2) << "a short pause: twice as fast";
  EXPECT_TRUE(scene->ff);
  awayFor(12);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), speed * 4) << "a long pause: four times as fast";
  engine->StepFor(0.4f);  // 1.6 s of the game's clock
  EXPECT_FLOAT_EQ(FrameClock::Scale(), speed * 4);
  engine->StepFor(0.2f);  // past the 2 s that the first return gave
  EXPECT_FLOAT_EQ(FrameClock::Scale(), speed) << "the first return's catch-up ends at its own time";
  EXPECT_FALSE(scene->ff);
  FrameClock::SetScale(1);
}

using PvPRankers = ScreenTest;

// The player's row stands over theirs when they are listed, and waits under the list otherwise; the list's `empty`
// speaks when the player is the only one listed; nothing of the player shows without a record of the season.
TEST_F(PvPRankers, ThePlayersOwnRowFollowsTheirPlaceOrWaitsUnderTheList) {
  const auto view = Show<PvPRankerPopup>(R"(
    <Widget component="PvPRankerPopup" size="480 600" myRankItem="#mine" trackMyRank="#track" topRankList="#list"
            empty="#empty" topOffset="#top" bottomOffset="#bottom" scrollView="#scroll">
      <Label id="empty" text="alone" active="false"/>
      <ScrollView id="scroll" anchor="fill" movement="Vertical">
        <Column anchor="top" gap="6">
          <Widget id="top" size="440 40"/>
          <Column id="list" component="UIList" gap="6"><Use template="PvP/RankerRow" name="ranker"/></Column>
          <Widget id="bottom" size="440 60"/>
        </Column>
      </ScrollView>
      <Node><With class="TrackListItem" id="track" scrollView="#scroll"/><Use template="PvP/RankerRow" id="mine"/></Node>
    </Widget>)");
  ASSERT_TRUE(view);
  const int season = PvPPage::GetCurPvPSeason()->Season;
  const auto record = [season](const std::string& owner, int points, int ofSeason = 0) {
    const auto made = New<PvPRankRecord>();
    made->Owner = owner;
    made->Nickname = owner;
    made->PvPPoint = points;
    made->Season = season + ofSeason;
    return made;
  };
  const Ref<PvPRankRecord> me = record("me", 300);
  struct Case {
    const char* what;
    List<Ref<PvPRankRecord>> top;
    Ref<PvPRankRecord> mine;
    bool pinned, empty, bottom, mineShown;
  };
  for (const Case& each : List<Case>{
           {"listed among others", {record("ann", 900), me, record("bob", 100)}, me, true, false, false, true},
           {"the only one listed", {me}, me, true, true, false, true},
           {"not listed", {record("ann", 900)}, me, false, false, true, true},
           {"no record of the season", {record("ann", 900)}, record("me", 50, -1), false, false, false, false}}) {
    SCOPED_TRACE(each.what);
    view->Apply(each.mine, each.top);
    Settle();
    const Handle<Node> target = view->trackMyRank->targetObj;
    EXPECT_EQ(bool(target), each.pinned);
    if (target) EXPECT_EQ(target->Get<UIListITemPvPRanker>()->data->Owner, "me");
    EXPECT_EQ(view->empty->IsActive(), each.empty);
    EXPECT_EQ(view->bottomOffset->IsActive(), each.bottom);
    EXPECT_EQ(view->myRankItem->GetNode()->IsActive(), each.mineShown);
  }
  EXPECT_EQ(view->bottomOffset->SiblingIndex(), 2) << "the room under the list stays under it";

  // Shown again, a long list stays where the player had scrolled it.
  List<Ref<PvPRankRecord>> many;
  for (int i = 0; i < 20; ++i) many.Add(record(Format("p{0}", i), 1000 - i));
  view->Apply(me, many);
  Settle();
  view->scrollView->SetScrollFraction({0, 0.5f});
  Settle();
  const float scrolled = view->scrollView->Scroll().y;
  ASSERT_GT(std::abs(scrolled), 50) << "the list is long enough to scroll";
  view->Apply(me, many);
  Settle();
  EXPECT_NEAR(view->scrollView->Scroll().y, scrolled, 0.5f);
}

using PvPBackgroundTest = ScreenTest;

TEST_F(PvPBackgroundTest, ADragSidewaysPansTheWorldCamerasHolderAgainstTheFinger) {
  ASSERT_TRUE(Show<PvpBackground>(R"(
    <Widget component="PvpBackground" size="500 300">
      <Widget name="from" anchor="left 20" size="60 60"/>
      <Widget name="to" anchor="right 20" size="60 60" pos="0 80"/>
    </Widget>)"));
  // The hub's world camera stands in a holder, which the hub moves about the map.
  const Handle<Node> holder = Node::Create("camHolder");
  AppServices::Get().WorldCamera()->GetNode()->SetParent(holder);
  const Vec3 before = holder->LocalPosition();
  driver->Drag("from", "to");
  const Vec3 after = holder->LocalPosition();
  EXPECT_LT(after.x, before.x - 300) << "moved left by about the drag";
  EXPECT_EQ(after.y, before.y) << "an upward drag moves nothing";
  EXPECT_EQ(after.z, before.z);
}

}  // namespace

namespace {

using SparringRows = ScreenTest;

// A row tells what its player is doing by a picture of its own for each word the lobby sends, and by no words.
TEST_F(SparringRows, EachStatusShowsItsOwnPictureAndNoWords) {
  const auto row = Show<OnlineUserViewer>(R"(<Use template="PvP/OnlineUserRow"/>)");
  const auto record = New<OnlineUserInfo>();
  record->id = "p1";
  record->json = R"({"Nickname": "Rowan#0001", "Level": 30})";
  List<std::string> pictures;
  for (const std::string status : {"idle", "challenging:p2", "challenged:p2", "observe:127.0.0.1,7", "battle:p2"}) {
    record->status = status;
    record->opponentJson = status.starts_with("battle") ? R"({"Nickname": "Isolde", "Level": 12})" : "";
    row->Apply(record);
    Settle();
    const std::string word = status.substr(0, status.find(':'));
    const auto shown = row->statusUI->Children().Where([](const Handle<Node>& child) { return child->IsActive(); });
    ASSERT_EQ(shown.Count(), 1) << status;
    EXPECT_EQ(shown[0]->Name(), word);
    const auto marks = shown[0]->GetAllInChildren<Sprite>().Where(
        [](const Handle<Sprite>& mark) { return mark->SpriteName().starts_with("pvp_status_"); });
    ASSERT_EQ(marks.Count(), 1) << status;
    EXPECT_FALSE(pictures.Contains(marks[0]->SpriteName())) << status << " looks like another status";
    pictures.Add(marks[0]->SpriteName());
    for (const auto& words : shown[0]->GetAllInChildren<Label>()) {
      EXPECT_TRUE(words->GetInParents<Button>() || words->GetInParents<OnlineUserViewer>() != row)
          << status << " says \"" << words->GetText() << "\"";
    }
  }
  Shot("sparring-row-battle");
  EXPECT_EQ(row->opponentViewer->nickname->GetText(), "Isolde");
}

// A leader's card shows its picture above its figures: in the row the plate of attack and recovery keeps below the
// face's middle, and the figures, of the row's card and of the opponent's small one, read at 14 units or more; the
// opponent's card leaves the player's name and title whole.
TEST_F(SparringRows, TheLeadersFiguresLeaveThePictureInSightAndReadAt14) {
  const auto row = Show<OnlineUserViewer>(R"(<Use template="PvP/OnlineUserRow"/>)");
  const auto record = New<OnlineUserInfo>();
  record->id = "p1";
  const std::string leader = R"("RepresentCard": {"MasterCardID": 3, "Level": 60, "Grade": 5})";
  const std::string title = R"("CurrentTitle": {"MasterTitleID": 1, "EndDate": "2099-01-01T00:00:00Z"})";
  record->json = R"({"Nickname": "Rowan#0001", "Level": 60, )" + title + ", " + leader + "}";
  record->status = "battle:p2";
  record->opponentJson = R"({"Nickname": "Isolde", "Level": 12, )" + leader + "}";
  row->Apply(record);
  Settle();
  // The size a text is drawn at on the screen, in the units of the row.
  const float units = row->GetNode()->WorldScale().y;
  const auto drawnAt = [&](const Handle<Label>& figure) {
    return figure->PrintedFontSize() * figure->GetNode()->WorldScale().y / units;
  };
  for (const Handle<OnlineUserViewer>& viewer : {row, row->opponentViewer}) {
    const Handle<CardMarks> marks = viewer->cardViewer->GetNode()->FindDeep("marks")->Get<CardMarks>();
    ASSERT_TRUE(marks);
    for (const Handle<Label>& figure : {marks->attack, marks->recover}) {
      ASSERT_FALSE(figure->GetText().empty());
      EXPECT_GE(drawnAt(figure), 14) << viewer->GetNode()->Name() << ": " << figure->GetText();
      EXPECT_FALSE(figure->IsTruncated()) << figure->GetText();
    }
  }
  const Handle<Node> face = row->cardViewer->GetNode();
  const Rect card = Widget::On(*face)->BoundsIn(row->GetNode());
  const Rect plate = Widget::On(*face->FindDeep("stats")->Children()[0])->BoundsIn(row->GetNode());
  EXPECT_LT(plate.Top(), card.Center().y) << "the figures' plate reaches over the picture's upper half";
  // The opponent's small card stands below the player's name and title.
  const Rect opponent = Widget::On(*row->opponentViewer->cardViewer->GetNode())->BoundsIn(row->GetNode());
  for (const Handle<Label>& words : {row->nickname, row->userTitle}) {
    ASSERT_TRUE(words->IsActiveInScene()) << words->GetText();
    EXPECT_FALSE(words->BoundsIn(row->GetNode()).Overlaps(opponent)) << "the opponent's card over " << words->GetText();
  }
  Shot("sparring-row-leader");
}

}  // namespace

namespace {

using VersusCard = ScreenTest;

// A player's card on the versus screen: the level badge wears the title's icon in white, or its own look without one;
// outside the ranked match the wins stand bare where the ranked match shows the rank badge.
// While the room fills in, a player's panel stands empty: no blank card face, stars or stat marks where the player will
// be; the player, once known, fills it.
TEST_F(VersusCard, APlayersPanelStandsEmptyUntilThePlayerIsKnown) {
  const auto card = Show<PvPUserViewer>(R"(<Use template="PvP/UserViewer"/>)");
  ASSERT_TRUE(card && card->cardViewer && card->userStat);
  const List<Handle<Node>> parts{card->cardViewer->GetNode(), card->nickname->GetNode(), card->userStat->GetNode()};
  for (const Handle<Node>& part : parts) EXPECT_FALSE(part->IsActiveInScene()) << part->Name();
  EXPECT_TRUE(card->GetNode()->IsActiveInScene()) << "the panel keeps its place";
  Shot("versus-card-waiting");
  const auto seed = New<BattleSeed>();
  seed->userInfo = user;
  seed->Mod = "PvP";
  ASSERT_FALSE(user->allCards.Empty());
  user->RepresentCard = user->allCards[0];
  card->userStat = nullptr;  // the deck's totals are the stat viewer's own
  card->Apply(seed);
  Settle();
  for (const Handle<Node>& part : parts) EXPECT_TRUE(part->IsActiveInScene()) << part->Name();
  EXPECT_FALSE(card->readyObj->IsActive()) << "ready only when the player says so";
}

TEST_F(VersusCard, TheLevelBadgeWearsTheTitleIconAndTheWinsStandBareOutsideTheRankedMatch) {
  constexpr int kCrowned = 25;  // a title with an icon
  const auto card = Show<PvPUserViewer>(R"(<Use template="PvP/UserViewer"/>)");
  ASSERT_TRUE(card && card->levelBG);
  const Color designed = card->levelBG->color;
  const std::string badge = card->levelBG->SpriteName();
  card->userStat = nullptr;  // the deck's totals are the stat viewer's own
  const auto seed = New<BattleSeed>();
  seed->userInfo = user;
  user->PvPWin = 1234567;
  ASSERT_FALSE(user->allCards.Empty());
  user->RepresentCard = user->allCards[0];
  const auto crown = New<TemporaryUserTitle>();
  crown->MasterTitleID = kCrowned;
  crown->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(10));

  seed->Mod = "PvPArena";
  user->CurrentTitle = crown;
  card->Apply(seed);
  Settle();
  EXPECT_EQ(
      card->levelBG->SpriteName(),
      MasterTable::Instance().MasterUserTitle.Find([](const auto& title) { return title->ID == kCrowned; })->TitleIcon);
  EXPECT_EQ(card->levelBG->color, (Color{1, 1, 1, 1}));
  EXPECT_TRUE(card->wins->IsActiveInScene());
  EXPECT_EQ(card->wins->GetText(), "1234567");
  EXPECT_FALSE(card->rankInfo->IsActiveInScene());
  for (const auto& picture : card->wins->GetNode()->Parent()->GetAllInChildren<Sprite>()) {
    EXPECT_TRUE(picture->GetInParents<PvPRankItem>()) << "no picture beside the wins: " << picture->SpriteName();
  }
  Shot("versus-card-arena");

  seed->Mod = "PvP";
  user->CurrentTitle = nullptr;
  card->Apply(seed);
  Settle();
  EXPECT_EQ(card->levelBG->SpriteName(), badge);
  EXPECT_EQ(card->levelBG->color, designed);
  EXPECT_FALSE(card->wins->IsActiveInScene());
  EXPECT_TRUE(card->rankInfo->IsActiveInScene());
}

}  // namespace

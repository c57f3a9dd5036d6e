#include "app/hub/home/card_on_table.h"
#include "app/hub/home/deck_editor.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"
#include "app/hub/top_bar.h"
#include "app/road/lesson_road.h"
#include "app/road/top_screen_whole.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "data/master/master_equipment.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/gacha_card.h"
#include "features/gacha/gacha_screens.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/shop/banners.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "testing.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"

namespace {

// A newcomer's first minutes by touch, against a real server process, looked at as they are drawn: what a lesson
// lifts keeps its words in front of its picture and the lesson's own words clear of it, the summon's reveal and the
// card menu make room for the hub's frame around them, and a three-star win shows the item it pays.
class FirstMinutes : public LessonRoad {
 protected:
  static Handle<CardGachaGetView> Reveal() { return Scenes::Find<CardGachaGetView>(); }

  // Where the widgets of that name are drawn, back to front; -1 when none is.
  int DrawnAt(const std::string& node, const Handle<Node>& under) {
    const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
    for (int i = drawn.Count() - 1; i >= 0; --i) {
      for (Handle<Node> at = drawn[i].node; at; at = at->Parent()) {
        if (at == under && drawn[i].node->Name() == node) return i;
      }
    }
    return -1;
  }

  // The screen on top makes room for the hub's frame around it, at each of the three sizes: none of the frame's
  // texts and icons lies on one of its own.
  void ExpectRoomForTheFrame(const std::string& where) {
    for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
      Screen::SetSize(width, height);
      driver->Wait(0.1f);
      ExpectTheTopScreenWholeOver(game->GetFrontEnd(), Format("{0} at {1}x{2}", where, width, height));
    }
  }

  bool FrameDraws(const Handle<Node>& part) {
    for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
      if (!seen.node->Get<Label>() && !seen.node->Get<BasicSprite>()) continue;
      for (Handle<Node> at = seen.node; at; at = at->Parent()) {
        if (at == part) return true;
      }
    }
    return false;
  }

  // The lesson's words, with their backdrop, do not lie over what it asks to be touched.
  void ExpectTheWordsClearOf(const std::string& target) {
    const Handle<Node> words = TutorialSystem::Instance->text->GetNode();
    std::optional<Rect> box;
    std::optional<Rect> asked;
    for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
      for (Handle<Node> at = seen.node; at; at = at->Parent()) {
        if (at == words) box = box ? box->Union(seen.place) : seen.place;
        if (at->Name() == target && at != words) asked = asked ? asked->Union(seen.place) : seen.place;
      }
    }
    ASSERT_TRUE(box && asked) << target;
    EXPECT_FALSE(box->Overlaps(*asked)) << "the lesson's words over " << target;
  }

  // Where the screen draws what lies on and below `root`.
  std::optional<Rect> DrawnPlace(const Handle<Node>& root) {
    std::optional<Rect> place;
    for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
      for (Handle<Node> at = seen.node; at; at = at->Parent()) {
        if (at == root) {
          place = place ? place->Union(seen.place) : seen.place;
          break;
        }
      }
    }
    return place;
  }

  void TurnEveryCard() {
    const auto touch = [&](Vec2 point) {
      Input::InjectPointer(point, true);
      driver->Wait(0.05f);
      Input::InjectPointer(point, false);
    };
    const auto onScreen = [](const Handle<Node>& node) {
      return Camera::Interface()->WorldToScreen(node->WorldPosition()).XY();
    };
    for (int step = 0; step < 400 && !Reveal()->IsFinished(); ++step) {
      if (driver->IsVisible("RewardPopup/button")) {
        driver->Tap("RewardPopup/button");
      } else if (Reveal()->waiting) {
        touch(onScreen(Reveal()->illustrationCardPos));
        driver->Wait(0.6f);
      } else if (const auto row = Reveal()->Rows().Find([](const auto& one) { return !one->flipped; })) {
        touch(onScreen(row->cardViewer->GetNode()));
        driver->Wait(0.4f);
      } else {
        driver->Wait(0.3f);
      }
    }
    ASSERT_TRUE(Reveal()->IsFinished());
  }
};

// The summon's lessons lift the hero summon's banner with its title over its picture, and set their words clear of
// what they point at; the reveal of the free hero makes room for the hub's frame, turned or not, its end brings the
// back button, and the frame is whole once the summon's screens are left.
TEST_F(FirstMinutes, TheSummonsLessonsLiftWhatTheyPointAtWholeAndTheRevealMakesRoomForTheFrame) {
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  PlayIntroLesson();
  NameTheNewcomer();
  TapLesson("summon");
  WaitForLesson("heroSummon");
  driver->Wait(1);
  Shot("lesson-summon-banner");
  const Handle<Node> banner = Scenes::FindNode("heroSummon");
  ASSERT_TRUE(banner);
  EXPECT_GT(DrawnAt("title", banner), DrawnAt("image", banner)) << "the title in front of the banner's picture";
  EXPECT_GT(DrawnAt("freeNoti", banner), DrawnAt("image", banner));
  ExpectTheWordsClearOf("heroSummon");

  Tap("heroSummon");
  WaitForLesson("free");
  driver->Wait(1);
  Shot("lesson-free");
  ExpectTheWordsClearOf("free");

  Tap("free");
  driver->WaitUntil([] { return Reveal() && !Reveal()->IsSummoning() && !Reveal()->Rows().Empty(); },
                    "the free hero's card");
  driver->Wait(1);
  ExpectRoomForTheFrame("over the face-down card");
  // The table under the card keeps its deck's masteries and name, written below them, and the reveal's buttons, the
  // one that turns the cards and those that follow it, stand above the row.
  const Handle<MainCardTable> table = MainCardTable::Instance;
  ASSERT_TRUE(table->mastery->IsActiveInScene() && table->deckName->IsActiveInScene());
  const Handle<Node> row = table->mastery->GetNode();
  const Vec3 rowTop = Camera::ForLayer(row->Layer())->WorldToScreen(row->ToWorld(Vec3{0, 0.18f, 0}));
  const std::optional<Rect> turnAll = DrawnPlace(Reveal()->flipAllBtn->GetNode());
  ASSERT_TRUE(turnAll);
  EXPECT_GT(turnAll->Bottom(), rowTop.y) << "the turning button over the table's masteries";
  TurnEveryCard();
  driver->Wait(1);
  Shot("first-summon-turned");
  ExpectRoomForTheFrame("over the turned card");
  EXPECT_TRUE(FrameDraws(MainMenu::Instance->backBtn)) << "the reveal closes by the back button once it ends";
  const std::optional<Rect> buttons = DrawnPlace(Reveal()->closeButtons->GetNode());
  ASSERT_TRUE(buttons);
  EXPECT_GT(buttons->Bottom(), rowTop.y) << "the reveal's buttons over the table's masteries";
  // The camera on a card drawn alone keeps the masteries clear of the back button below them, at each size.
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.1f);
    const std::optional<Rect> back = DrawnPlace(MainMenu::Instance->backBtn);
    ASSERT_TRUE(back);
    for (const Handle<UIListItemCardTableMastery>& token : table->mastery->masterys) {
      const Handle<SpriteRenderer> picture = token->background;
      if (!picture->IsActiveInScene() || !picture->sprite) continue;
      const Rect local = picture->LocalRect();
      const Handle<Node> at = picture->GetNode();
      const Camera& camera = *Camera::ForLayer(at->Layer());
      const float bottom = std::min(camera.WorldToScreen(at->ToWorld(Vec3{local.Left(), local.Bottom(), 0})).y,
                                    camera.WorldToScreen(at->ToWorld(Vec3{local.Left(), local.Top(), 0})).y);
      const float left = camera.WorldToScreen(at->ToWorld(Vec3{local.Left(), local.Bottom(), 0})).x;
      const float right = camera.WorldToScreen(at->ToWorld(Vec3{local.Right(), local.Bottom(), 0})).x;
      EXPECT_FALSE(back->Top() > bottom && back->Right() > std::min(left, right) &&
                   back->Left() < std::max(left, right))
          << "the back button on a mastery of the table at " << width << "x" << height;
    }
  }
  Tap("GachaGetView/close");
  driver->WaitUntil([] { return !Reveal(); }, "the reveal to close");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the summon lesson's end");
  driver->Back();
  driver->Wait(1);
  driver->Back();
  driver->WaitUntil([] { return MainMenu::Instance->GetPopups().Empty(); }, "the hub");
  driver->Wait(1);
  EXPECT_TRUE(FrameDraws(MainMenu::Instance->emersiveMoveTop)) << "the frame once the summon is left";
}

// A hero's card menu over the deck on the table keeps the frame around it, the bars with the deck's stones, mail and
// settings and the side menus' tabs in their small form, and none of them lies on its own controls.
TEST_F(FirstMinutes, TheCardMenuOverTheDeckMakesRoomForTheFrame) {
  FirstStart();
  Tap("homeBtn");
  driver->Wait(8);
  Shot("home");
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  const Handle<CardOnTable> card = MainCardTable::Instance->GetAllCards().Find([](const Handle<CardOnTable>& each) {
    const Vec3 seen = MainCardTable::Instance->cam->WorldToViewport(each->GetNode()->WorldPosition());
    return each->cardIndex >= 0 && seen.x > 0.2f && seen.x < 0.8f;
  });
  ASSERT_TRUE(card);
  TouchTableCard(*driver, card->GetNode());
  driver->WaitUntil([] { return Scenes::Find<CardMenu>() && !Scenes::Find<CardMenu>()->cardPopList->IsOpening(); },
                    "the card menu");
  driver->Wait(1);
  Shot("card-menu-frame");
  const Handle<MainMenu> hub = MainMenu::Instance;
  EXPECT_TRUE(FrameDraws(hub->topbar->GetNode()));
  EXPECT_TRUE(FrameDraws(hub->sideButtons)) << "mail, settings";
  EXPECT_TRUE(FrameDraws(hub->leftSlidePanelRoot)) << "the side menus' tabs, in their small form";
  ExpectRoomForTheFrame("the card menu");
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the card menu to close");
  driver->Wait(1);
  EXPECT_TRUE(FrameDraws(hub->sideButtons)) << "back over the deck";
}

// Where a piece of the table is seen: the screen's box around the corners of its picture.
Rect SeenOnScreen(const Handle<Node>& at, const Rect& local) {
  const Camera& camera = *Camera::ForLayer(at->Layer());
  std::optional<Rect> box;
  for (const Vec2 corner : {Vec2{local.Left(), local.Bottom()}, Vec2{local.Right(), local.Bottom()},
                            Vec2{local.Left(), local.Top()}, Vec2{local.Right(), local.Top()}}) {
    const Vec3 seen = camera.WorldToScreen(at->ToWorld(Vec3{corner.x, corner.y, 0}));
    const Rect point{seen.x, seen.y, 0, 0};
    box = box ? box->Union(point) : point;
  }
  return *box;
}

// The home's table keeps its deck, runes, masteries and the deck's name clear of the event column, the banners' strip
// and the event buttons under it, at each size.
TEST_F(FirstMinutes, TheEventColumnOnTheHomeLiesOnNoneOfTheTablesCardsAndButtons) {
  FirstStart();
  Tap("homeBtn");
  driver->Wait(8);
  const Handle<MainMenu> hub = MainMenu::Instance;
  const Handle<MainCardTable> table = MainCardTable::Instance;
  List<Handle<Node>> column;
  if (hub->banner->bannerList->IsActiveInScene()) column.Add(hub->banner->GetNode());
  for (const Handle<Node>& button : hub->leftTopBtnGrid->GetNode()->Children()) {
    if (button->IsActiveInScene()) column.Add(button);
  }
  ASSERT_GE(column.Count(), 2) << "a newcomer's banner and welcome gifts at least";
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.5f);
    const std::string size = Format("{0}x{1}", width, height);
    List<std::pair<std::string, Rect>> pieces;
    for (const Handle<Node>& root : {table->runeBoard->GetNode(), table->mastery->GetNode(), table->deckRoot}) {
      for (const Handle<SpriteRenderer>& picture : root->GetAllInChildren<SpriteRenderer>()) {
        if (picture->sprite)
          pieces.Add({picture->GetNode()->Name(), SeenOnScreen(picture->GetNode(), picture->LocalRect())});
      }
    }
    pieces.Add({"deck", SeenOnScreen(table->deckCollider->GetNode(), Rect{-0.375f, -0.495f, 0.75f, 0.99f})});
    pieces.Add({"deckName", SeenOnScreen(table->deckName->GetNode(), table->deckName->PrintedRect())});
    ASSERT_GT(pieces.Count(), 12) << size;
    for (const Handle<Node>& box : column) {
      const std::optional<Rect> drawn = DrawnPlace(box);
      if (!drawn) continue;
      for (const auto& [name, place] : pieces) {
        EXPECT_FALSE(drawn->Overlaps(place))
            << box->Name() << " of the event column on the table's " << name << " at " << size;
      }
    }
  }
  Shot("home-column");
}

// The first outpost's three stars pay a piece of equipment, and its pop-up shows that piece.
TEST_F(FirstMinutes, TheFirstThreeStarWinShowsTheItemItPays) {
  FirstStart();
  const Ref<MasterOutpostDungeon> first = MasterTable::Instance().MasterOutpostDungeon[0];
  ASSERT_EQ(first->ThreeStarReward->RewardType, "Equipment");
  const Ref<MasterEquipment> piece =
      FindByID(MasterTable::Instance().MasterEquipment, first->ThreeStarReward->RewardValue);
  ASSERT_TRUE(piece);
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  bool seen = false;
  for (int tries = 0; !seen && tries < 3; ++tries) {
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()) && Scenes::Find<OutpostReady>()->IsActive(); },
                      "the entry screen");
    Tap("helper#1");
    Tap("start");
    driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle");
    if (tries == 0) {
      driver->WaitFor("stageIndicator");
      driver->Wait(0.4f);
      Shot("stage-banner");
    }
    PlayBattle(BestCombinationBot);
    driver->WaitFor("btnJustClaim");
    ClaimThePick();
    driver->WaitUntil(
        [&] {
          if (const Handle<RewardPopUp> popup = Scenes::Find<RewardPopUp>();
              popup && popup->title->GetText() == ClientUtil::GetLocalStr("ThreeStarReward") &&
              driver->IsVisible("RewardPopup/button")) {
            seen = true;
            return true;
          }
          if (driver->IsVisible("RewardPopup/button")) driver->Tap("RewardPopup/button");
          return driver->IsVisible("btnRetry") && !Scenes::Find<RewardPopUp>();
        },
        "the three-star reward or the result's ways on");
    if (!seen) Tap("btnRetry");
  }
  ASSERT_TRUE(seen) << "three stars in three tries";
  Shot("three-star-reward");
  const Handle<RewardPopUp> popup = Scenes::Find<RewardPopUp>();
  ASSERT_EQ(popup->Tiles().Count(), 1);
  EXPECT_TRUE(popup->Tiles()[0]->itemBox->IsActiveInScene()) << "the piece's box";
  driver->Expect("RewardPopup/grid", piece->GetName());
}

// "Fight" with no helper chosen says why, drawn in front of the entry: on the first outpost's entry after the first
// lessons, and on the second's, where the helper lesson points at "Fight" and ends with that press.
TEST_F(FirstMinutes, AFightWithNoHelperSaysSoInFrontOfTheEntryAfterTheLessons) {
  FirstStart();
  const Handle<Node> toast = MainMenu::Instance->toast->GetNode();
  const auto expectTheToastInFront = [&](const std::string& where) {
    SCOPED_TRACE(where);
    driver->Wait(0.3f);  // inside its 1.5 s, past its fade-in
    const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
    ASSERT_FALSE(drawn.Empty());
    const int at = DrawnAt("label", toast);
    ASSERT_GE(at, 0) << "the toast is not drawn";
    EXPECT_EQ(MainMenu::Instance->toast->label->GetText(), ClientUtil::GetLocalStr("SELECT_FRIEND_FIRST"));
    EXPECT_GT(at, DrawnAt("start", Scenes::Find<OutpostReady>()->GetNode())) << "behind the entry's Fight";
  };
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()) && Scenes::Find<OutpostReady>()->IsActive(); },
                    "the first entry");
  Tap("start");
  expectTheToastInFront("the first outpost");
  Tap("helper#1");
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle");
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << PlayedBattle();
  driver->WaitFor("btnJustClaim");
  ClaimThePick();
  ReadOn([&] { return driver->IsVisible("btnNext"); });
  Tap("btnNext");
  driver->WaitUntil([] { return Shows("FirstOutpostReady1"); }, "the helper lesson");
  driver->Wait(2);  // its words typed out
  Tap("start");
  expectTheToastInFront("the second outpost, under the helper lesson");
  Shot("outpost-helper-lesson-toast");
}

// The day's errand of the diary and the pass's errand that count felled monsters both count every monster of the first
// two outposts: the pass's, counted on the device, is not set back by the battle's reply that brings the server's older
// count.
TEST_F(FirstMinutes, TheDaysErrandsCountEveryMonsterFelledInTheFirstOutposts) {
  FirstStart();
  const auto diaryKills = [] {
    const Ref<UserQuestInfo> errand = Player()->CurQuests.Find([](const Ref<UserQuestInfo>& quest) {
      const Ref<MasterQuest> master = quest->GetMasterQuest();
      return master && master->Type == "Daily" && master->CheckType == "KillMonster";
    });
    return errand ? errand->Count : -1;
  };
  const auto passKills = [] {
    const Ref<SeasonPassQuestInfo> errand =
        Player()->CurSeasonPassQuests.Find([](const Ref<SeasonPassQuestInfo>& quest) {
          const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
          return master && master->Type == "Daily" && master->CheckType == "KillMonster";
        });
    return errand ? errand->Count : -1;
  };
  const int64_t diaryBefore = diaryKills();
  const int64_t passBefore = passKills();
  ASSERT_GE(diaryBefore, 0);
  ASSERT_GE(passBefore, 0);
  int felled = 0;
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  for (int dungeon = 0; dungeon < 2; ++dungeon) {
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()) && Scenes::Find<OutpostReady>()->IsActive(); },
                      "the entry screen");
    Tap("helper#1");
    Tap("start");
    driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle");
    PlayBattle(BestCombinationBot);
    ASSERT_TRUE(Battle()->master->battleStatus->IsOver) << PlayedBattle();
    // A won outpost has felled every monster of its stages.
    const Ref<MasterOutpostDungeon> played = MasterTable::Instance().MasterOutpostDungeon[dungeon];
    for (const List<int>& stage : played->Stage) felled += stage.Count();
    driver->WaitFor("btnJustClaim");
    ClaimThePick();
    ReadOn([&] { return driver->IsVisible("btnNext") || driver->IsVisible("btnRetry"); });
    SCOPED_TRACE(Format("after outpost {0}, {1} felled", dungeon + 1, felled));
    EXPECT_EQ(diaryKills(), diaryBefore + felled);
    EXPECT_EQ(passKills(), passBefore + felled);
    if (dungeon == 0) Tap("btnNext");
  }
  EXPECT_GE(felled, 10) << "two outposts of five monsters";
}

}  // namespace

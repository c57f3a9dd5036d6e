#include "app/hub/hub_fixture.h"
#include "app/hub/profile/user_profile_viewer.h"
#include "app/hub/top_bar.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/world_map.h"
#include "battle/view/results/reward_popup.h"
#include "core/local_text.h"
#include "data/master/gacha_table.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "features/gacha/broadcaster.h"
#include "features/gacha/card_reveal.h"
#include "features/gacha/gacha_card.h"
#include "features/meta/events/event_buttons.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/scene/seen_places.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

// Whether a touch on the middle of the place and on each of its corners reaches the map rather than the hub.
bool ReachesTheMap(FrontEnd& frontEnd, const Rect& place) {
  const Vec2 screen = frontEnd.Size();
  const List<Vec2> points{place.Center(),
                          {place.Left(), place.Bottom()},
                          {place.Right(), place.Bottom()},
                          {place.Left(), place.Top()},
                          {place.Right(), place.Top()}};
  return points.All([&](Vec2 point) {
    if (point.x < 0 || point.y < 0 || point.x > screen.x || point.y > screen.y) return false;
    const Handle<Node> hit = frontEnd.HitTest(point);
    return hit && hit->IsInside(WorldMap::Instance->GetNode());
  });
}

}  // namespace

// The column of shortcuts at the right edge keeps clear of the map's tokens at every size, with every shortcut that a
// veteran may have: its room ends above the middle of the screen, where the map's camera keeps the island, so the
// Mines stay in sight on a short screen too, and no shortcut lies on a token's words, every mark lit and every word
// at its longest, once the map's camera has glided in. Those in the room show whole, captions too; those that it does
// not hold are scrolled to.
TEST_F(HubTest, TheShortcutsAtTheRightEdgeLeaveTheMapsTokensInSight) {
  const Handle<WorldMapShortcut> shortcuts = Scenes::Find<WorldMapShortcut>();
  ASSERT_TRUE(shortcuts);
  engine->StepFor(5);
  for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
    if (IsChapterToken(*token->GetNode())) continue;
    LightTokenMarks(*token->GetNode());
    if (const Handle<Node> timer = token->GetNode()->FindDeep("timer")) {
      timer->SetActive(true);
      timer->Get<Label>()->SetText("12d 23h");
    }
    if (const Handle<Node> notice = token->GetNode()->FindDeep("notiLabel"); notice && notice->IsActiveInScene()) {
      notice->Get<Label>()->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n12d 23h");
    }
  }
  const List<Handle<Node>> entries = shortcuts->grid->GetNode()->Children();
  for (const Handle<Node>& entry : entries) entry->SetActive(true);
  shortcuts->UpdateScrollView();
  engine->StepFrames(2);
  Shot("hub-shortcuts-veteran");
  const auto seen = [&](const Handle<Node>& node) { return SeenPlace(*frontEnd, node); };
  for (const auto& [width, height] :
       {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    shortcuts->questScrollView->ResetPosition();
    engine->StepFrames(2);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const List<Rect> shown = entries.Select(seen).Where([](const Rect& one) { return !one.IsEmpty(); });
    ASSERT_GE(shown.Count(), 3) << "the shortcuts in sight at " << size;
    // A button in sight is in sight whole: the scroll's edge cuts none of them.
    for (const Handle<Node>& entry : entries) {
      const Rect disc = seen(entry);
      if (disc.IsEmpty()) continue;
      EXPECT_NEAR(disc.height, OwnPlace(*frontEnd, entry).height, 1) << entry->Name() << " at " << size;
    }
    int pictures = 0;
    for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
      for (const Handle<Sprite>& icon : token->contentIcons) {
        const Rect whole = seen(icon->GetNode());
        if (whole.IsEmpty()) continue;
        const Rect picture = whole.Grown(-whole.width * 0.1f, -whole.height * 0.1f);  // the art's clear margin
        ++pictures;
        for (const Rect& entry : shown)
          EXPECT_FALSE(entry.Overlaps(picture))
              << "a shortcut lies over " << token->GetNode()->Name() << " at " << size;
      }
    }
    EXPECT_GE(pictures, 10) << size;
    for (const SeenWidget& word : frontEnd->VisibleWidgets()) {
      const Handle<GameContentToken> token = word.node->GetInParents<GameContentToken>();
      if (!token || !word.node->Get<Label>() || Text::Trim(word.text).empty()) continue;
      for (const Rect& entry : shown) {
        EXPECT_FALSE(entry.Overlaps(word.place))
            << "a shortcut lies on " << token->GetNode()->Name() << "'s \"" << word.text << "\" at " << size;
      }
    }

    // From the fifth shortcut on the column points to more; those beyond the room are scrolled into it.
    EXPECT_EQ(shortcuts->questScrollHelper->IsActiveInScene(), entries.Count() > 4)
        << "the pointer to more, at " << size;
    if (shown.Count() < entries.Count()) {
      const Rect first = shown[0];
      for (int step = 0; step <= 10; ++step) {
        frontEnd->InjectPointer(first.Center() + Vec2{0, static_cast<float>(step) * 20}, true);
        engine->Step();
      }
      frontEnd->InjectPointer(first.Center() + Vec2{0, 200}, false);
      engine->StepFor(1);
      EXPECT_FALSE(seen(entries.Last()).IsEmpty()) << "the last shortcut, dragged in at " << size;
    }
  }
}

// Where the hub's columns leave a token of the map under them as it opens, the map's bounds let the player drag every
// token clear of them and of the bars, with a veteran's buttons and shortcuts, at each size: a touch on the middle of
// its picture and near each of its corners then reaches the map, not the hub.
TEST_F(HubTest, EveryTokenOfTheMapCanBeDraggedClearOfTheHubsColumns) {
  const Handle<WorldMapShortcut> shortcuts = Scenes::Find<WorldMapShortcut>();
  ASSERT_TRUE(shortcuts);
  for (const Handle<Node>& entry : shortcuts->grid->GetNode()->Children()) entry->SetActive(true);
  shortcuts->UpdateScrollView();
  hub->Send(EPopupMsg::NewUserInfoReceived);
  for (const Handle<Node>& button : hub->leftTopBtnGrid->GetNode()->Children()) button->SetActive(true);
  hub->eventAttendance->GetNode()->SetActive(false);
  hub->leftTopBtnGrid->Reposition();
  const Handle<DraggableTarget> rig = WorldMap::Instance->cameraDraggableTarget;
  const Vec3 opening = rig->GetNode()->LocalPosition();
  // A token's picture, or for the invasion's monster the glow beneath it.
  const auto in_sight = [&](const Handle<GameContentToken>& token) {
    List<Handle<Node>> pictures =
        token->contentIcons.Select([](const Handle<Sprite>& icon) { return icon->GetNode(); });
    if (pictures.Empty() && token->tokenEff) pictures.Add(token->tokenEff);
    return pictures.Any([&](const Handle<Node>& picture) {
      const Rect whole = SeenPlace(*frontEnd, picture);
      return !whole.IsEmpty() && ReachesTheMap(*frontEnd, whole.Grown(-whole.width * 0.2f, -whole.height * 0.2f));
    });
  };
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    rig->InitSetting();
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const DraggableTarget::Settings& bounds = *rig->currentSetting;
    const List<Handle<GameContentToken>> tokens = Scenes::FindAll<GameContentToken>().Where(
        [](const Handle<GameContentToken>& token) { return token->GetNode()->IsInside(WorldMap::Instance->modRoot); });
    ASSERT_GE(tokens.Count(), 10) << size;
    Map<Handle<GameContentToken>, bool> cleared;
    constexpr int kSteps = 6;
    for (int i = 0; i <= kSteps; ++i) {
      for (int j = 0; j <= kSteps; ++j) {
        const float x = Lerp(bounds.Left(), bounds.Right(), static_cast<float>(i) / kSteps);
        const float y = Lerp(bounds.Bottom(), bounds.Top(), static_cast<float>(j) / kSteps);
        rig->GetNode()->SetLocalPosition({x, y, opening.z});
        engine->StepFrames(2);
        for (const Handle<GameContentToken>& token : tokens)
          if (!cleared.GetOr(token, false) && in_sight(token)) cleared.Set(token, true);
      }
    }
    for (const Handle<GameContentToken>& token : tokens)
      EXPECT_TRUE(cleared.GetOr(token, false)) << token->GetNode()->Name() << " stays under the hub at " << size;
    rig->GetNode()->SetLocalPosition(opening);
  }
}

// The ticker of other players' summons stands under the top bar, between the side columns: it covers none of the
// purses, the level or the buttons at the screen's edges, at each size.
TEST_F(HubTest, TheSummonTickerCoversNeitherThePursesNorTheSideButtons) {
  const Handle<GachaBroadcaster> ticker = hub->gachaBroadcaster;
  ASSERT_TRUE(ticker);
  ticker->GetNode()->SetActive(true);
  ticker->OnFetched(ParseJson(R"({"List": [{"Nickname": "Mirela Voss#5824", "MasterCardID": 3}]})").AsMap());
  engine->StepFor(2);
  for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect shown = SeenPlace(*frontEnd, ticker->GetNode());
    ASSERT_FALSE(shown.IsEmpty()) << width << "x" << height;
    for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
      // The parts of the bar and the columns, not the columns' own stretch of the screen.
      const bool frame = seen.node->IsInside(hub->topbar->GetNode()) ||
                         (seen.node->IsInside(hub->sideButtons) && seen.node != hub->sideButtons);
      if (!frame || !seen.node->IsActiveInScene() || seen.place.IsEmpty()) continue;
      EXPECT_FALSE(shown.Grown(-1, -1).Overlaps(seen.place))
          << seen.node->Path() << " \"" << seen.text << "\" under the ticker at " << width << "x" << height;
    }
  }
  Shot("summon-ticker");
}

// The profile drawer comes down over the ticker as over the rest of the hub: the ticker's words stay behind the drawer
// and its dimming, never across the purse counts of its first rows.
TEST_F(HubTest, TheProfileDrawerCoversTheSummonTicker) {
  const Handle<GachaBroadcaster> ticker = hub->gachaBroadcaster;
  ASSERT_TRUE(ticker);
  ticker->GetNode()->SetActive(true);
  ticker->OnFetched(ParseJson(R"({"List": [{"Nickname": "Linnea#9388", "MasterCardID": 3}]})").AsMap());
  driver->Tap("profile");
  engine->StepFor(2);
  ASSERT_TRUE(hub->topbar->userProfileViewer->slidePanel->IsOpen());
  const List<SeenWidget> seen = frontEnd->VisibleWidgets();  // back to front
  const auto first = [&](const std::string& name) {
    for (int i = 0; i < seen.Count(); ++i)
      if (seen[i].node->IsInside(hub->topbar->userProfileViewer->GetNode()->FindDeep(name))) return i;
    return seen.Count();
  };
  int words = seen.Count();
  for (int i = 0; i < seen.Count(); ++i)
    if (seen[i].node == ticker->label->GetNode()) words = i;
  ASSERT_LT(words, seen.Count()) << "the ticker tells a summon";
  EXPECT_LT(words, first("blocker")) << "the ticker stands over the drawer's dimming";
  EXPECT_LT(words, first("stock")) << "the ticker runs over the drawer's purse counts";
  Shot("profile-over-ticker");
}

// Over the chapter list too the ticker's words stand clear: the list's levels keep below it, at each size.
TEST_F(HubTest, TheChapterListsLevelsStandBelowTheSummonTicker) {
  const Handle<GachaBroadcaster> ticker = hub->gachaBroadcaster;
  ASSERT_TRUE(ticker);
  driver->Tap("OutpostList");
  engine->StepFor(3);
  const Handle<OutpostList> list = WorldMap::Instance->outpostList;
  ASSERT_TRUE(list);
  ticker->GetNode()->SetActive(true);
  ticker->OnFetched(ParseJson(R"({"List": [{"Nickname": "Mirela Voss#5824", "MasterCardID": 3}]})").AsMap());
  engine->StepFor(2);
  for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect shown = SeenPlace(*frontEnd, ticker->label->GetNode());
    ASSERT_FALSE(shown.IsEmpty()) << width << "x" << height;
    for (const std::string level : {"level0", "level1", "level2"}) {
      const Rect button = SeenPlace(*frontEnd, list->GetNode()->FindDeep(level));
      EXPECT_FALSE(button.Overlaps(shown)) << level << " on the ticker at " << width << "x" << height;
    }
  }
  Shot("chapter-list-ticker");
}

// The close view keeps the map's mode tokens in their places, their presses off; the list's levels stand clear of every
// one of them, pictures and notice dots, at each size. At a hard level its panel of effects keeps clear of them too,
// and of the chosen chapter's houses, name and Enter, of the chapter rows and of the levels, and ends above the foot of
// the hub's back button: the second level, whose effects are the most.
TEST_F(HubTest, TheChapterListsLevelsAndHardPanelStandClearOfTheChapterAndTheMapsModeTokens) {
  const List<int> won = List<int>::Filled(5 * 6, 3);  // the fifth chapter cleared opens the first hard level
  user->ModStarRecord->Outpost = won;
  user->ModClearRecord->Outpost = won;
  driver->Tap("OutpostList");
  engine->StepFor(3);
  const Handle<OutpostList> list = WorldMap::Instance->outpostList;
  ASSERT_TRUE(list);
  ASSERT_FALSE(WorldMap::Instance->modTokens.Empty());
  driver->Tap("level1");
  engine->StepFor(2);
  ASSERT_TRUE(list->hardModeDescRoot->IsActiveInScene());
  Preferences::SetInt("OutpostHardLevel", 2);  // as the list shows it once the second level is open
  list->UpdateUI(user, 0);
  engine->StepFrames(3);
  ASSERT_EQ(list->hardModeTitle->GetText(), ClientUtil::GetLocalStr("HardOutpost2"));
  ASSERT_TRUE(list->selectedToken);
  const auto place = [&](const Handle<Node>& node) { return SeenPlace(*frontEnd, node); };
  for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = Format("{0}x{1}", width, height);
    const Rect panel = place(list->hardModeDescRoot);
    ASSERT_FALSE(panel.IsEmpty()) << size;
    EXPECT_GE(panel.Bottom(), place(hub->backBtn).Bottom()) << "the hard panel below the map's foot at " << size;
    List<std::pair<std::string, Rect>> levels;
    for (const std::string level : {"level0", "level1", "level2"}) {
      levels.Add({level, place(list->GetNode()->FindDeep(level))});
      ASSERT_FALSE(levels.Last().second.IsEmpty()) << level << " at " << size;
      EXPECT_FALSE(levels.Last().second.Overlaps(panel)) << "the hard panel over " << level << " at " << size;
    }
    const Handle<Node> chapter = list->selectedToken->GetNode();
    for (const char* part : {"place", "title", "enterBtn"})
      EXPECT_FALSE(place(chapter->FindDeep(part)).Overlaps(panel))
          << "the hard panel over the chapter's " << part << " at " << size;
    for (const Handle<Node>& row : list->chapterList->GetNode()->Children())
      EXPECT_FALSE(place(row).Overlaps(panel)) << "the hard panel over a chapter row at " << size;
    int seenTokens = 0;
    for (const Handle<GameContentToken>& token : WorldMap::Instance->modTokens) {
      if (!token) continue;
      // What the token shows: its picture and its notice marks (its own node is its press's square, off here).
      for (const char* part : {"contentIcons", "notiIcon", "newNoti"}) {
        const Rect shown = place(token->GetNode()->FindDeep(part));
        if (shown.IsEmpty()) continue;
        ++seenTokens;
        const std::string what = Format("the {0} of {1} at {2}", part, token->GetNode()->Name(), size);
        for (const auto& [level, button] : levels) EXPECT_FALSE(button.Overlaps(shown)) << level << " over " << what;
        EXPECT_FALSE(panel.Overlaps(shown)) << "the hard panel over " << what;
      }
    }
    EXPECT_GT(seenTokens, 0) << "some mode token stands in the close view at " << size;
  }
  Shot("chapter-list-tokens");
}

// The bar fades with the words of the summon it tells: no empty bar stands after them, and the next brings it back.
TEST_F(HubTest, TheSummonTickersBarFadesWithItsWords) {
  const Handle<GachaBroadcaster> ticker = hub->gachaBroadcaster;
  ASSERT_TRUE(ticker);
  const auto seen = [&] {
    return frontEnd->VisibleWidgets().Any(
        [&](const SeenWidget& each) { return each.node != ticker->obj && each.node->IsInside(ticker->obj); });
  };
  ticker->GetNode()->SetActive(true);
  // Two summons of a fetch take about 20 s each; the words of each fade at 9 s.
  ticker->OnFetched(ParseJson(R"({"List": [{"Nickname": "Mirela Voss#5824", "MasterCardID": 3},
                                            {"Nickname": "Oren#1102", "MasterCardID": 4}]})")
                        .AsMap());
  engine->StepFor(2);
  EXPECT_TRUE(seen());
  EXPECT_NE(ticker->label->GetText().find("Mirela"), std::string::npos);
  engine->StepFor(10);
  EXPECT_FALSE(seen()) << "no empty bar once the words have faded";
  engine->StepFor(12);
  EXPECT_TRUE(seen());
  EXPECT_NE(ticker->label->GetText().find("Oren"), std::string::npos);
  engine->StepFor(30);
  EXPECT_FALSE(seen()) << "nor after the last";
}

// A summon's reveal ends with the hub's bars back and the ticker running under the top bar: the counters towards a
// sure legend stand below the ticker's words, and no drawn hero, nor its marks and words, lies on them or on another's,
// for one hero and for rows of nine, ten and twelve with copies of held heroes and heroes drawn twice.
TEST_F(HubTest, TheRevealsLegendCountersAndRowsStandClearOfTheSummonTickerAndOfOneAnother) {
  const Handle<GachaBroadcaster> ticker = hub->gachaBroadcaster;
  ASSERT_TRUE(ticker);
  ticker->GetNode()->SetActive(true);
  const Ref<CardGachaShop> heroes = MasterTable::Instance().CardGachaShop.Find([](const auto& row) {
    return row && row->ID == 1;  // the hero summon, with its legend guarantee
  });
  ASSERT_TRUE(heroes);
  // Heroes of tiers whose second copy within a summon pays a bonus, so that the same-card words show.
  const auto masters = MasterTable::Instance().MasterCard.Where([](const Ref<MasterCard>& master) {
    return MasterTable::Instance().GachaBonus.Any(
        [&](const Ref<GachaBonus>& bonus) { return bonus->Tier == master->Tier && bonus->Count == 2; });
  });
  ASSERT_GE(masters.Count(), 12);
  for (const int count : {1, 9, 10, 12}) {
    List<Ref<GachaCardInfo>> drawn;
    for (int i = 0; i < count; ++i) {
      const auto one = New<GachaCardInfo>();
      // Every third hero twice in a row, so that the same-card words stand over cards of every row.
      one->ci = CardInfo::CreateMockCardInfo(-1 - i, masters[i - (i % 3 == 1 ? 1 : 0)]->ID, 1, 0);
      one->ci->Plus = i % 2;  // every other a copy of a held hero, with its mark
      one->user = user;
      drawn.Add(one);
    }
    Handle<CardGachaGetView> view;
    ClientUtil::LoadScene<CardGachaGetView>(
        "GachaGetView",
        [&](Handle<CardGachaGetView> reveal) {
          view = reveal;
          reveal->Init(user, heroes, count == 1 ? GachaType::Single : GachaType::Multi);
          reveal->Apply(drawn, true, {}, {}, std::nullopt);
        },
        hub);
    for (int frame = 0; frame < 3000 && !(view && view->closeGroup->IsActive()); ++frame) {
      if (view && !view->Rows().Empty() && !view->IsSummoning()) view->FlipAll();
      if (Scenes::Find<RewardPopUp>()) Scenes::Find<RewardPopUp>()->ReqClose();
      if (view && view->waiting) {  // a new hero shown alone stays until a touch
        Input::InjectPointer({10, 10}, true);
        engine->StepFor(0.1f);
        Input::InjectPointer({10, 10}, false);
      }
      engine->Step();
    }
    ASSERT_TRUE(view && view->closeGroup->IsActive()) << count;
    ASSERT_TRUE(view->gaurenteeRoot->IsActiveInScene()) << count;
    for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
      Screen::SetSize(width, height);
      // A line of the ticker, shown afresh as the ticker shows each (its words fade after a while).
      ticker->label->SetText("Mirela Voss#5824 summoned Ashka!");
      ticker->obj->SetActive(false);
      ticker->obj->SetActive(true);
      for (const Handle<Tweener>& tween : ticker->obj->GetAllInChildren<Tweener>()) tween->Replay();
      engine->StepFor(1);
      const std::string where = Format("{0} heroes at {1}x{2}", count, width, height);
      const Rect words = SeenPlace(*frontEnd, ticker->label->GetNode());
      const Rect counters = SeenPlace(*frontEnd, view->gaurenteeRoot->GetNode());
      ASSERT_FALSE(words.IsEmpty()) << where;
      EXPECT_FALSE(words.Overlaps(counters)) << "the legend counters over the ticker with " << where;
      List<std::pair<int, Rect>> parts;
      const List<Handle<UIListItemGachaCard>> rows = view->Rows();
      for (int i = 0; i < rows.Count(); ++i) {
        for (const Handle<Node>& node : {rows[i]->cardViewer->GetNode(), rows[i]->getHeroPiece,
                                         rows[i]->sameCount->GetNode(), rows[i]->newCardObj}) {
          const Rect place = node->IsActiveInScene() ? SeenPlace(*frontEnd, node) : Rect{};
          if (!place.IsEmpty()) parts.Add({i, place});
        }
      }
      if (count > 1) EXPECT_GT(parts.Count(), rows.Count() * 3 / 2) << "marks and words to see with " << where;
      for (const auto& [row, place] : parts) {
        EXPECT_FALSE(place.Overlaps(counters)) << "hero " << row << " under the legend counters with " << where;
        for (const auto& [other, otherPlace] : parts) {
          if (other > row)
            EXPECT_FALSE(place.Overlaps(otherPlace)) << "hero " << row << " on " << other << " with " << where;
        }
      }
    }
    Screen::SetSize(540, 960);
    engine->StepFor(1);
    if (count == 10) Shot("reveal-counters-below-ticker");
    view->Close();
    engine->StepFor(1);
  }
}

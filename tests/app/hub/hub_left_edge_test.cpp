#include "app/hub/hub_fixture.h"
#include "app/hub/top_bar.h"
#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "base/json.h"
#include "core/record_copy.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/guild_info.h"
#include "features/gacha/card_reveal.h"
#include "features/gacha/gacha_card.h"
#include "features/meta/events/event_buttons.h"
#include "features/meta/social/chat/chat_menu.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "features/modes/rank/rank_reward_popup.h"
#include "features/shop/banners.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/scene/seen_places.h"
#include "platform/scene/tween.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/parts/slide_panel.h"

namespace {

// The buttons of the event column, without the template that the attendance buttons are made from.
List<Handle<Node>> EventButtons(const MainMenu& hub) {
  return hub.leftTopBtnGrid->GetNode()->Children().Where(
      [&](const Handle<Node>& one) { return one != hub.eventAttendance->GetNode(); });
}

// The first `count` of the buttons show, as many events as a player may have, and the column is laid out again.
void ShowEventButtons(MainMenu& hub, Engine& engine, const List<Handle<Node>>& buttons, int count) {
  hub.Send(EPopupMsg::NewUserInfoReceived);
  for (int i = 0; i < buttons.Count(); ++i) buttons[i]->SetActive(i < count);
  hub.leftTopBtnGrid->Reposition();
  engine.StepFrames(3);
}

// Where each picture and text under one of the roots leaves its mark, with the root's and the widget's names.
List<std::pair<std::string, Rect>> DrawnPieces(FrontEnd& frontEnd, const List<Handle<Node>>& roots) {
  List<std::pair<std::string, Rect>> pieces;
  const List<SeenWidget> widgets = frontEnd.VisibleWidgets();
  for (const SeenWidget& widget : widgets.Items()) {
    if (!widget.node->Get<Label>() && !widget.node->Get<BasicSprite>()) continue;
    const Handle<Node> root = roots.Find([&](const Handle<Node>& one) { return widget.node->IsInside(one); });
    const Rect ink = InkOf(widget);
    if (root && !ink.IsEmpty()) pieces.Add({root->Name() + "/" + widget.node->Name(), ink});
  }
  return pieces;
}

}  // namespace

// With the home open, the chat's tab keeps clear of the home's row of buttons and captions, of the back button and
// of the column of event buttons, at each size.
TEST_F(HubTest, TheChatsTabLeavesTheHomesButtonsAndTheEventColumnFree) {
  driver->Tap("homeBtn");
  engine->StepFor(2);
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    Rect tab;
    List<std::pair<std::string, Rect>> others;
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      const Handle<Node>& node = widget.node;
      if (node->Name() == "chatBtn") tab = widget.place;
      const bool homeRow = node->Parent() && node->Parent()->Name() == "cards";
      if (node->Name() == "cards" || node->Name() == "backBtn" || homeRow || node->IsInside(hub->eventButtonArea))
        others.Add({node->Name(), widget.place});
    }
    ASSERT_FALSE(tab.IsEmpty()) << width << "x" << height;
    ASSERT_GE(others.Count(), 3) << "the home's cards, its caption and the back button";
    for (const auto& [name, place] : others)
      EXPECT_FALSE(tab.Overlaps(place)) << name << " at " << width << "x" << height;
  }
}

// The chapter list asks the frame to make room: the side menus take their small form at the left edge, the top bar
// shows the chapters' currencies, and the list ends above the back button.
TEST_F(HubTest, TheChapterListTucksTheSideMenusAwayShowsItsCurrenciesAndLeavesTheBackButtonFree) {
  const auto placeOf = [&](const std::string& name) {
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      if (widget.node->Name() == name) return widget.place;
    }
    ADD_FAILURE() << name << " is not seen";
    return Rect{};
  };
  const float quests = placeOf("diaryBtn").Center().x;
  user->SkipTicket = 7;
  hub->topbar->Apply(user, hub);

  driver->Tap("OutpostList");
  engine->StepFor(3);
  const Handle<OutpostList> list = WorldMap::Instance->outpostList;
  ASSERT_TRUE(list);
  Shot("hub-chapter-list");
  const Rect back = placeOf("backBtn");
  const float unit = back.width / 56;  // the button is 56 units wide
  EXPECT_NEAR(placeOf("diaryBtn").Center().x, quests - 22 * unit, 1) << "the small form";
  List<std::string> shown;
  for (const Handle<Node>& item : hub->topbar->extraGrid->GetNode()->Children()) {
    if (item->IsActive()) shown.Add(item->Name());
  }
  EXPECT_EQ(shown, (List<std::string>{"SoulStone", "DarkPiece", "SkipTicket"}));
  EXPECT_EQ(hub->topbar->extra->skipTicket->GetText(), "7");
  // A press just inside the button's upper edge is the button's, not the list's.
  for (const float inset : {3.0f, back.height / 2}) {
    const Handle<Node> hit = frontEnd->HitTest({back.Center().x, back.Top() - inset});
    EXPECT_TRUE(hit && (hit->IsInside(hub->backBtn) || hub->backBtn->IsInside(hit)))
        << inset << " below its top: " << (hit ? hit->Name() : std::string("nothing"));
  }

  // The rows stand clear of the small tabs and of what a press on them takes, at every size.
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFor(1);
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    List<Rect> rows;
    List<std::pair<std::string, Rect>> tabs;
    for (const SeenWidget& seen : widgets.Items()) {
      if (seen.node->Name() == "chapter") rows.Add(seen.place);
      const bool tab = hub->SideMenus().Any([&](const Handle<SlidePanelMenu>& menu) {
        return menu->menuBtn && seen.node != menu->menuBtn->GetNode() && seen.node->IsInside(menu->menuBtn->GetNode());
      });
      if (tab) tabs.Add({seen.node->Name(), seen.place});
    }
    ASSERT_FALSE(rows.Empty() || tabs.Empty()) << size.x << "x" << size.y;
    for (const Rect& row : rows.Items()) {
      for (const auto& [name, tab] : tabs.Items())
        EXPECT_FALSE(row.Overlaps(tab)) << name << " of a side tab under a chapter at " << size.x << "x" << size.y;
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFor(1);

  list->Close();
  engine->StepFor(1);
  EXPECT_NEAR(placeOf("diaryBtn").Center().x, quests, 1) << "the full form again";
}

// The social buttons come back one after the other and leave together, and a deck's stats under the top bar stand
// clear of them at every size.
TEST_F(HubTest, TheSocialButtonsComeBackInTurnAndADecksStatsStandClearOfThem) {
  hub->Send(EPopupMsg::ShowSocialBtns, {true});
  engine->StepFor(0.47f);
  EXPECT_EQ(hub->friendBtn->GetNode()->LocalScale().x, 0) << "the friend button waits for the mail";
  engine->StepFor(1);
  ASSERT_GT(hub->friendBtn->GetNode()->LocalScale().x, 0.99f);
  ASSERT_GT(hub->newsFeedBtn->GetNode()->LocalScale().x, 0.99f);
  hub->Send(EPopupMsg::TopBarUserStat, {"Preview", user->BattleSetting[0], {}, {}, {}, -1, {}});
  hub->Send(EPopupMsg::TopBarUserStat, {"Show"});
  engine->StepFor(1);
  EXPECT_GT(hub->friendBtn->GetNode()->LocalScale().x, 0.99f) << "the stats leave the buttons where they are";
  Shot("hub-social-and-stats");
  for (const auto& [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    Rect stats, buttons[3];
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      const std::string& name = widget.node->Name();
      if (name == "userStatViewer") stats = widget.place;
      if (name == "mail") buttons[0] = widget.place;
      if (name == "friendBtn") buttons[1] = widget.place;
      if (name == "newsFeedBtn") buttons[2] = widget.place;
    }
    ASSERT_FALSE(stats.IsEmpty());
    for (const Rect& button : buttons) {
      ASSERT_FALSE(button.IsEmpty());
      EXPECT_FALSE(stats.Overlaps(button)) << width << "x" << height;
    }
  }
  hub->Send(EPopupMsg::ShowSocialBtns, {false});
  engine->StepFor(0.2f);
  EXPECT_EQ(hub->friendBtn->GetNode()->LocalScale().x, 0);
  EXPECT_EQ(hub->newsFeedBtn->GetNode()->LocalScale().x, 0);
}

// A screen that asks for the small form of the side buttons has the left edge to itself: the events' column goes, and
// comes back when the last such screen has closed.
TEST_F(HubTest, TheEventsColumnGivesWayToAScreenThatWantsTheLeftEdge) {
  EXPECT_TRUE(hub->eventButtonArea->IsActive());
  const Ref<IPopup> editor = hub.Lock();
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  EXPECT_FALSE(hub->eventButtonArea->IsActive());
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {false});
  EXPECT_TRUE(hub->eventButtonArea->IsActive());
}

// The small form stands the side tabs partly beyond the screen's left edge: no word of a tab is cut there, each tab's
// picture stands whole on the screen, at every size, and the full form brings the words back.
TEST_F(HubTest, TheSideTabsOfTheSmallFormCutNoWordAtTheEdge) {
  const Ref<IPopup> editor = hub.Lock();
  const auto tabOf = [&](const Handle<Node>& node) {
    return hub->SideMenus().Find([&](const Handle<SlidePanelMenu>& menu) {
      return menu && menu->menuBtn && node->IsInside(menu->menuBtn->GetNode());
    });
  };
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFor(1);
    int pictures = 0;
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& seen : widgets.Items()) {
      const Handle<SlidePanelMenu> tab = tabOf(seen.node);
      if (!tab) continue;
      if (!seen.text.empty()) {
        EXPECT_GE(seen.place.Left(), 0) << '"' << seen.text << "\" is cut at " << size.x << "x" << size.y;
      }
      if (!tab->menuBtnIcon || seen.node != tab->menuBtnIcon->GetNode()) continue;
      ++pictures;
      EXPECT_GE(seen.place.Left(), 0) << seen.node->Name() << " at " << size.x << "x" << size.y;
    }
    EXPECT_EQ(pictures, hub->SideMenus().Count([](const auto& menu) { return menu->menuBtn->IsActiveInScene(); }))
        << size.x << "x" << size.y;
  }
  Screen::SetSize(540, 960);
  engine->StepFor(1);
  Shot("hub-side-tabs-small");
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {false});
  engine->StepFor(1);
  EXPECT_TRUE(hub->diaryMenu->menuBtnText->IsActiveInScene()) << "the full form's words";
  // A tab whose face has no words is its picture, in the middle of its plate, not a small mark over an empty plate.
  for (const Handle<SlidePanelMenu>& tab : hub->SideMenus()) {
    if (!tab->menuBtnIcon || !tab->menuBtnText->GetText().empty()) continue;
    const std::optional<Rect> picture = Widget::BoundsOf(tab->menuBtnIcon->GetNode(), tab->menuBtnImage->GetNode());
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->Center().y, tab->menuBtnImage->LocalRect().Center().y, 2) << tab->GetNode()->Name();
  }
}

// A side menu's badge stands on its tab's corner in either form, its small one too: at each size, the badge of the
// small form and the counted one of the full form each have their middle on the tab's plate.
TEST_F(HubTest, ASideTabsBadgeStandsOnItsTabInEitherForm) {
  const Ref<IPopup> editor = hub.Lock();
  for (const bool simple : {true, false}) {
    hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {simple});
    for (const Handle<SlidePanelMenu>& menu : hub->SideMenus()) (simple ? menu->miniNoti : menu->noti)->SetActive(true);
    for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
      Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      engine->StepFor(1);
      for (const Handle<SlidePanelMenu>& menu : hub->SideMenus()) {
        if (!menu->menuBtn->IsActiveInScene()) continue;
        const std::string where =
            Format("{0} ({1}) at {2}x{3}", menu->GetNode()->Name(), simple ? "small" : "full", size.x, size.y);
        const Rect plate = OwnPlace(*frontEnd, menu->menuBtnImage->GetNode());
        const Rect badge = SeenPlace(*frontEnd, simple ? menu->miniNoti : menu->noti);
        ASSERT_FALSE(badge.IsEmpty()) << where;
        EXPECT_TRUE(plate.Grown(2, 2).Contains(badge.Center())) << where;
      }
    }
    Screen::SetSize(540, 960);
    engine->StepFor(1);
    Shot(simple ? "hub-side-badges-small" : "hub-side-badges");
  }
}

// A veteran's many event buttons stay in one column along the left edge, clear of the table's middle, the right-hand
// buttons and the chat's tab, at each size; no part of a third column shows, and a newcomer's few need no drag.
TEST_F(HubTest, TheEventColumnHoldsAnyNumberOfButtonsAlongTheLeftEdge) {
  driver->Tap("homeBtn");
  engine->StepFor(2);
  const List<Handle<Node>> buttons = EventButtons(*hub);
  ASSERT_GE(buttons.Count(), 10);
  const auto show = [&](int count) { ShowEventButtons(*hub, *engine, buttons, count); };
  const auto seen = [&](const Handle<Node>& node) { return SeenPlace(*frontEnd, node); };
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    show(buttons.Count());
    hub->leftTopBtnGrid->GetNode()->Parent()->Get<ScrollView>()->ResetPosition();  // from its first column
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto named = [&](const std::string& name) {
      const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
      for (const SeenWidget& widget : widgets.Items())
        if (widget.node->Name() == name) return seen(widget.node);
      return Rect{};
    };
    const Rect gear = named("settings"), chat = named("chatBtn");
    ASSERT_FALSE(gear.IsEmpty() || chat.IsEmpty()) << size;
    int hidden = 0;
    for (const Handle<Node>& button : buttons) {
      const Rect disc = OwnPlace(*frontEnd, button);  // a round button is seen whole or not at all
      EXPECT_TRUE(disc.IsEmpty() || std::abs(disc.width - disc.height) < 1) << button->Name() << " cut at " << size;
      const Rect place = seen(button);
      if (place.IsEmpty()) {
        ++hidden;
        continue;
      }
      EXPECT_LE(place.Right(), frontEnd->Size().x * 0.36f) << button->Name() << " at " << size;
      EXPECT_FALSE(place.Overlaps(gear) || place.Overlaps(chat)) << button->Name() << " at " << size;
    }
    if (width == 540 && height == 960) EXPECT_GT(hidden, 0) << "a veteran's buttons take more than the edge";
    if (hidden > 0) {
      const Handle<Node> last = buttons.Last();
      ASSERT_TRUE(seen(last).IsEmpty()) << size;
      for (int drag = 0; drag < 6 && seen(last).IsEmpty(); ++drag) {
        const Rect from = seen(buttons.Where([&](const Handle<Node>& one) { return !seen(one).IsEmpty(); }).Last());
        for (int step = 0; step <= 10; ++step) {
          frontEnd->InjectPointer(from.Center() - Vec2{static_cast<float>(step) * 10, 0}, true);
          engine->Step();
        }
        frontEnd->InjectPointer(from.Center() - Vec2{100, 0}, false);
        engine->StepFor(1);
      }
      EXPECT_FALSE(seen(last).IsEmpty()) << "the last button is dragged in, at " << size;
      EXPECT_LE(seen(last).Right(), frontEnd->Size().x * 0.36f) << size;
    }

    show(2);
    engine->StepFor(1);  // the column, scrolled beyond what is left of it, comes back
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(seen(buttons[i]).IsEmpty()) << buttons[i]->Name() << " at " << size;
  }
}

// The event column's scroll catches nothing of its own: a tap on a map token in the room between and below its buttons
// reaches the token, for the roads' driver and for a real finger alike, while a drag that starts on a button still
// scrolls the column.
TEST_F(HubTest, ATapOnTheEventColumnsEmptyRoomReachesTheMapsTokenBeneath) {
  const Handle<ScrollView> scroll = hub->leftTopBtnGrid->GetNode()->Parent()->Get<ScrollView>();
  ASSERT_TRUE(scroll);
  const Handle<Camera> camera =
      Camera::All().Find([&](const Handle<Camera>& one) { return one->Sees(scroll->GetNode()->Layer()); });
  ASSERT_TRUE(camera);
  const auto seen = [&](const Handle<Node>& node) { return SeenPlace(*frontEnd, node); };
  const auto in_column = [&](Vec2 point) {
    const std::optional<Vec2> local = camera->ScreenToLocal(point, *scroll->GetNode());
    return local && scroll->LocalRect().Contains(*local);
  };
  const List<Handle<Node>> buttons = EventButtons(*hub);
  const auto show = [&](int count) { ShowEventButtons(*hub, *engine, buttons, count); };
  int reached = 0, freeRoom = 0;
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const int count : {3, buttons.Count()}) {
      show(count);
      const List<Rect> shown = buttons.Select(seen).Where([](const Rect& one) { return !one.IsEmpty(); });
      for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
        const Vec2 point = seen(token->GetNode()).Center();
        if (!in_column(point) || shown.Any([&](const Rect& one) { return one.Contains(point); })) continue;
        const std::string where = token->GetNode()->Name() + " with " + std::to_string(count) + " at " + size;
        EXPECT_NO_THROW(driver->Grab(token->GetNode()->Name())) << where;
        EXPECT_TRUE(Input::Pressed() && Input::Pressed()->IsInside(token->GetNode())) << where;
        Input::CancelPress();
        driver->LetGo();
        ++reached;
      }
      const Rect room = seen(scroll->GetNode());
      for (float y = room.Bottom() + 4; y < room.Top(); y += 12) {
        const Vec2 point{room.Center().x, y};
        if (!in_column(point) || shown.Any([&](const Rect& one) { return one.Contains(point); })) continue;
        const Handle<Node> hit = frontEnd->HitTest(point);
        const bool onBanner = hit && hit->IsInside(hub->banner->GetNode());
        if (onBanner) continue;
        EXPECT_FALSE(hit && (hit == scroll->GetNode() || hit->IsInside(scroll->GetNode())))
            << hit->Name() << " catches a press on the room at " << y << " with " << count << " at " << size;
        ++freeRoom;
      }
    }

    // A veteran's column is dragged sideways by a drag that starts on one of its buttons.
    const Rect from = buttons.Select(seen).Where([](const Rect& one) { return !one.IsEmpty(); }).Last();
    const float before = scroll->Scroll().x;
    for (int step = 0; step <= 10; ++step) {
      frontEnd->InjectPointer(from.Center() - Vec2{static_cast<float>(step) * 8, 0}, true);
      engine->Step();
    }
    frontEnd->InjectPointer(from.Center() - Vec2{80, 0}, false);
    engine->StepFor(1);
    if (width == 540 && height == 960) EXPECT_GT(scroll->Scroll().x, before + 20) << size;
    scroll->ResetPosition();
  }
  // Where no token lies beneath, the room still catches nothing: a press there finds none of the column's nodes.
  EXPECT_GT(reached + freeRoom, 0) << "the column's empty room was never pressed";
}

// The left edge's column of events, its banners, the chat's tab with the balloon of its newest line and the bottom bar
// keep their place over the island at any height, as the map's camera keeps the island in the middle, so that no name
// or mark of the map lies under them and each caption is read whole: with a newcomer's buttons and a veteran's and
// every mark lit, at each size, and again after the window changes its height.
TEST_F(HubTest, NoNameOrMarkOfTheMapLiesUnderTheEventColumnTheChatsTabOrTheBottomBar) {
  // A member, so the guild's own token stands with its name: fourteen of the widest letter, cut at the longest the
  // token shows.
  const std::string guild = R"({"objectId": "g1", "Name": "WWWWWWWWWWWWWW", "Mark": 100010001, "Level": 1, "Members": [
      {"objectId": "m1", "Role": "Master", "Owner": {"objectId": "ME", "Nickname": "Rowan#0001"}}]})";
  user->GuildInfo = Util::RecordFrom<GuildInfo>(ParseJson(Text::Replace(guild, "ME", user->objectId)));
  hub->Send(EPopupMsg::NewUserInfoReceived);
  engine->StepFor(5);  // the map's camera glides in on entry and the guild's token flies in: they are read at rest
  const List<Handle<Node>> buttons = EventButtons(*hub);
  const auto show = [&](int count) { ShowEventButtons(*hub, *engine, buttons, count); };
  const auto within = [](const Handle<Node>& node, const Handle<Node>& root) {
    return node == root || node->IsInside(root);
  };
  // A token's name, its time, its notice or its guild's name, also where the words stand in a root of their own (the
  // guild hall's, the guild's).
  const auto token_of = [](const Handle<Node>& words) -> Handle<Node> {
    Handle<Node> owner = words->Parent();
    for (int up = 0; owner && up < 3; ++up, owner = owner->Parent()) {
      if (owner->Get<GameContentToken>() || owner->Get<WorldMapNpcUI>()) return owner;
    }
    return {};
  };
  const auto name_of = [&](const Handle<Node>& node) -> Handle<Node> {
    for (Handle<Node> one = node; one; one = one->Parent()) {
      const bool words =
          one->Name() == "title" || one->Name() == "timer" || one->Name() == "guildName" || one->Name() == "notiLabel";
      if (words && one->Parent() && token_of(one)) return one;
    }
    return {};
  };
  const auto mark_of = [](const Handle<Node>& node) -> Handle<Node> {
    for (Handle<Node> one = node; one; one = one->Parent()) {
      if (IsTokenMark(*one) && one->GetInParents<GameContentToken>()) return one;
    }
    return {};
  };
  show(buttons.Count());
  Shot("hub-event-column-veteran");
  const Handle<Node> banner = hub->banner->GetNode();
  const auto check = [&](const std::string& size, int count) {
    show(count);
    // Each button's caption at the longest that its room takes.
    for (const Handle<Node>& button : buttons) {
      for (const Handle<Label>& caption : button->GetAllInChildren<Label>()) {
        if (caption->GetNode()->Name().ends_with("BtnText")) caption->SetText("Welcome gifts");
      }
    }
    // Every token of the map shows its name and its time, those of events that are not running and the locked ones
    // too; a time may stand inside its name (the corridor's), where the bar at rest would cut it.
    for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>(Search::WithInactive)) {
      // The challenges' two tokens share one place and the map shows one of them at a time.
      if (token.As<RankToken>() && !token->GetNode()->IsActive()) continue;
      token->GetNode()->SetActive(true);
      if (const Handle<Node> title = token->GetNode()->Find("title")) {
        title->SetActive(true);
        // The arena's token is the legend arena's while the player holds a ticket: its longest name.
        if (token.As<ArenaToken>()) title->Get<Label>()->SetText(ClientUtil::GetLocalStr("TITLE_LEGEND_ARENA"));
      }
      if (const Handle<Label> timer = token->GetNode()->FindDeep("timer")
                                          ? token->GetNode()->FindDeep("timer")->Get<Label>()
                                          : Handle<Label>()) {
        timer->SetActive(true);
        timer->SetText("12d 23h");
      }
      if (!IsChapterToken(*token->GetNode())) LightTokenMarks(*token->GetNode());
      if (const Handle<Node> notice = token->GetNode()->FindDeep("notiLabel")) {
        notice->Get<Label>()->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n12d 23h");
      }
    }
    // A guild's line, longer than the balloon holds.
    const Handle<ChatMenu> chat = Scenes::Find<ChatMenu>();
    ASSERT_TRUE(chat);
    chat->OnMessage(nullptr, EPopupMsg::ShowChatBalloon, {"[Guild]Gideon: Checked in for the week, who is free?"});
    Tween::CancelAll(chat->chatBalloon);  // held in full view, where its fade would end
    chat->chatBalloon->SetAlpha(1);
    engine->StepFrames(2);
    Map<Handle<Node>, Rect> names, marks, covers;  // by the name's title, by the mark, by what covers
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      const auto add = [&](Map<Handle<Node>, Rect>& to, const Handle<Node>& key) {
        to.Set(key, to.Contains(key) ? to[key].Union(widget.place) : widget.place);
      };
      if (const Handle<Node> name = name_of(widget.node)) add(names, name);
      if (const Handle<Node> mark = mark_of(widget.node)) add(marks, mark);
      for (const Handle<Node>& button : buttons)
        if (within(widget.node, button)) add(covers, button);
      if (within(widget.node, banner)) add(covers, banner);
      if (widget.node->Name() == "chatBtn") add(covers, widget.node);
      if (within(widget.node, hub->shopUI)) add(covers, hub->shopUI);
      if (within(widget.node, chat->chatBalloon->GetNode())) add(covers, chat->chatBalloon->GetNode());
    }
    ASSERT_GE(names.Count(), 20) << size;
    ASSERT_GE(marks.Count(), 10) << size;
    ASSERT_GE(covers.Count(), std::min(count, 2) + 4)
        << "the buttons that show, the banners, the chat's tab, its balloon and the bottom bar at " << size;
    for (const auto& [cover, over] : covers) {
      for (const auto& [name, place] : names) {
        const Handle<Node> token = token_of(name);
        const Handle<Node> owner = token->Get<WorldMapNpcUI>() ? token->Parent() : token;
        // The fair's stalls stand on the south shore, below the bar at rest, where a drag of the map brings them.
        const bool belowTheFold = token->Get<WorldMapNpcUI>() && over.Contains(Vec2{place.x, place.y}) &&
                                  over.Contains(Vec2{place.Right(), place.Top()});
        if (cover == hub->shopUI && belowTheFold) continue;
        EXPECT_FALSE(over.Overlaps(place)) << cover->Name() << " lies over the name of " << owner->Name() << " with "
                                           << count << " buttons at " << size;
      }
      for (const auto& [mark, place] : marks) {
        EXPECT_FALSE(over.Overlaps(place))
            << cover->Name() << " lies over " << mark->GetInParents<GameContentToken>()->GetNode()->Name() << "'s "
            << mark->Name() << " with " << count << " buttons at " << size;
      }
    }
    // Nor do two tokens meet: no name, time or pill lies over another token's, nor over another token's badge; and a
    // token's time stands clear of its own badges, which would hide its figures.
    const auto owner_of = [&](const Handle<Node>& words) {
      const Handle<Node> token = token_of(words);
      return token->Get<WorldMapNpcUI>() ? token->Parent() : token;
    };
    for (const auto& [name, place] : names) {
      const Handle<Node> owner = owner_of(name);
      for (const auto& [other, at] : names) {
        if (other.Get() <= name.Get() || owner_of(other) == owner) continue;
        EXPECT_FALSE(place.Overlaps(at)) << owner->Name() << "'s " << name->Name() << " meets "
                                         << owner_of(other)->Name() << "'s " << other->Name() << " at " << size;
      }
      for (const auto& [mark, at] : marks) {
        const Handle<Node> markOwner = mark->GetInParents<GameContentToken>()->GetNode();
        if ((markOwner == owner || mark->IsInside(owner)) && name->Name() != "timer") continue;
        EXPECT_FALSE(place.Overlaps(at)) << owner->Name() << "'s " << name->Name() << " meets " << markOwner->Name()
                                         << "'s " << mark->Name() << " at " << size;
      }
    }
  };
  for (const auto& [width, height] :
       {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (int count = 1; count <= buttons.Count(); ++count) check(size, count);
  }
  const Handle<ChatMenu> chat = Scenes::Find<ChatMenu>();
  chat->OnMessage(nullptr, EPopupMsg::ShowChatBalloon, {"[Guild]Gideon: Checked in, who is free?"});
  Tween::CancelAll(chat->chatBalloon);
  chat->chatBalloon->SetAlpha(1);
  Shot("hub-chat-balloon");
}

// The quests' tab stays at the left edge beside the chapter list: pulled out there, its drawer comes in front of the
// list, whose chapters a press no longer reaches, and a screen opened meanwhile comes in front of the drawer. Pushed
// back in, the drawer is under every screen again.
TEST_F(HubTest, ASideMenuPulledOutBesideTheChapterListComesInFrontOfIt) {
  driver->Tap("OutpostList");
  engine->StepFor(3);
  ASSERT_TRUE(WorldMap::Instance->outpostList);
  const auto chapterTakesAPress = [&] {
    const SeenWidget chapter = frontEnd->VisibleWidgets().Find(
        [](const SeenWidget& one) { return one.node && one.node->Name() == "chapter"; });
    if (!chapter.node) return false;
    const Handle<Node> hit = frontEnd->HitTest(chapter.place.Center());
    return hit && hit->IsInside(WorldMap::Instance->outpostList->GetNode());
  };
  ASSERT_TRUE(chapterTakesAPress());
  const Handle<Panel> drawer = hub->diaryMenu->slider->GetInParents<Panel>();
  const std::tuple before{drawer->sortingLayer, drawer->sortingOrder, drawer->depth};

  driver->Tap("diaryBtn");
  engine->StepFor(1);
  Shot("hub-diary-over-chapters");
  EXPECT_FALSE(chapterTakesAPress()) << "the drawer covers the list";
  const Handle<ScenePopupController> later = OpenScreen("Later");
  later->BringToFront();
  const Handle<Panel> front = later->GetPanels()[0];
  EXPECT_GT(std::tuple(SortingLayerRank(front->sortingLayer), front->sortingOrder, front->depth),
            std::tuple(SortingLayerRank(drawer->sortingLayer), drawer->sortingOrder, drawer->depth))
      << "a later screen stands in front of the drawer";
  later->Close();
  engine->StepFrames(3);

  driver->Tap("backBtn");
  engine->StepFor(1);
  EXPECT_TRUE(chapterTakesAPress()) << "the list again";
  EXPECT_EQ(std::tuple(drawer->sortingLayer, drawer->sortingOrder, drawer->depth), before);
}

// Over the map, the event buttons that show lie on no token's picture or name,
// however many a veteran has: the island's west coast comes close to the screen's left edge at 540 wide.
TEST_F(HubTest, TheEventButtonsLieOnNoneOfTheMapsTokens) {
  const List<Handle<Node>> buttons = EventButtons(*hub);
  const List<Handle<Node>> column = buttons;
  const List<Handle<Node>> tokens =
      Scenes::FindAll<GameContentToken>().Select([](const auto& token) { return token->GetNode(); });
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    for (const int count : {2, 4, buttons.Count()}) {
      ShowEventButtons(*hub, *engine, buttons, count);
      const std::string where =
          std::to_string(count) + " buttons at " + std::to_string(width) + "x" + std::to_string(height);
      const auto onTokens = DrawnPieces(*frontEnd, tokens);
      const auto onButtons = DrawnPieces(*frontEnd, column);
      ASSERT_FALSE(onTokens.Empty() || onButtons.Empty()) << where;
      for (const auto& [button, place] : onButtons) {
        for (const auto& [token, piece] : onTokens)
          EXPECT_FALSE(place.Overlaps(piece)) << button << " on " << token << ", " << where;
      }
    }
    if (width == 540 && height == 960) Shot("hub-event-column-veteran");
  }
}

// A hundred heroes' list, over the hub whose side tabs stand beside it with their badges, keeps every row clear of
// those badges at each size.
TEST_F(HubTest, AHundredHeroesListStandsClearOfTheSideTabsBadges) {
  const Ref<IPopup> editor = hub.Lock();
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  List<Ref<GachaCardInfo>> drawn;
  for (int i = 0; i < 100; ++i) {
    const auto one = New<GachaCardInfo>();
    one->ci = CardInfo::CreateMockCardInfo(-1 - i, MasterTable::Instance().MasterCard[i % 10]->ID, 1, 0);
    one->ci->Plus = 1;
    one->user = user;
    drawn.Add(one);
  }
  const Ref<CardGachaShop> gold = MasterTable::Instance().CardGachaShop.Find([](const auto& row) {
    return row && row->ID == 2;  // the gold summon, up to a hundred at once
  });
  Handle<CardGachaGetListView> view;
  ClientUtil::LoadScene<CardGachaGetListView>(
      "GachaGetListView",
      [&](Handle<CardGachaGetListView> list) {
        view = list;
        list->Init(user, gold, GachaType::Multi100);
        list->Apply(drawn, {}, {}, std::nullopt);
      },
      hub);
  for (int frame = 0; frame < 1200 && !(view && view->closeGroup->IsActive()); ++frame) engine->Step();
  ASSERT_TRUE(view && view->closeGroup->IsActive());
  for (const Handle<SlidePanelMenu>& menu : hub->SideMenus()) menu->miniNoti->SetActive(true);
  const auto rows = view->cardList->GetAllItems<UIList_CardSummonResultBar>();
  ASSERT_EQ(rows.Count(), 10);
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFor(1);
    for (const Handle<SlidePanelMenu>& menu : hub->SideMenus()) {
      const Rect badge = SeenPlace(*frontEnd, menu->miniNoti);
      if (badge.IsEmpty()) continue;
      for (const auto& row : rows) {
        EXPECT_FALSE(SeenPlace(*frontEnd, row->GetNode()).Overlaps(badge))
            << menu->GetNode()->Name() << "'s badge on " << row->LBName->GetText() << " at " << size.x << "x" << size.y;
      }
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFor(1);
  Shot("hundred-list-side-badges");
}

// A side tab is touched where its touch area stands: in the small form, which stands the tabs partly past the screen's
// edge, a press anywhere from the edge to 44 units in opens its drawer and one just past that does not; in the full
// form the area stands on the middle of the plate, 44 units wide. At every size, for each tab shown.
TEST_F(HubTest, ASideTabOpensItsDrawerWhereverItsTouchAreaStandsOnScreen) {
  const Ref<IPopup> editor = hub.Lock();
  struct Press {
    bool simple;
    float x;  // in units from the screen's left edge
    bool opens;
  };
  const List<Press> presses{{true, 1, true},   {true, 20, true},  {true, 36, true},   {true, 40, true},
                            {true, 43, true},  {true, 46, false}, {true, 52, false},  {false, 10, true},
                            {false, 31, true}, {false, 52, true}, {false, 55, false}, {false, 60, false}};
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    for (const Press& press : presses.Items()) {
      hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {press.simple});
      engine->StepFor(1);
      for (const Handle<SlidePanelMenu>& menu : hub->SideMenus()) {
        if (!menu->menuBtn->IsActiveInScene()) continue;
        const Rect plate = frontEnd->VisibleWidgets()
                               .Find([&](const SeenWidget& seen) { return seen.node == menu->menuBtnImage->GetNode(); })
                               .place;
        ASSERT_GT(plate.height, 0) << menu->GetNode()->Name();
        const float unit = plate.height / 64;  // the plate is 64 units high
        const std::string where = Format("{0} at {1} in the {2} form at {3}x{4}", menu->GetNode()->Name(), press.x,
                                         press.simple ? "small" : "full", size.x, size.y);
        const Vec2 point{press.x * unit, plate.Center().y};
        if (!press.opens) {
          // What takes a press past the area is the map's, which would open a screen of its own: only looked at.
          const Handle<Node> hit = frontEnd->HitTest(point);
          EXPECT_FALSE(hit && hit->IsInside(menu->menuBtn->GetNode())) << where << " takes " << hit->Path();
          continue;
        }
        frontEnd->InjectPointer(point, true);
        engine->StepFrames(1);
        frontEnd->InjectPointer(point, false);
        engine->StepFor(0.5f);
        EXPECT_TRUE(menu->slider->IsOpen()) << where;
        menu->slider->Close();
        engine->StepFor(0.5f);
      }
    }
  }
  // Nor does the area, grown to the right in the small form, reach over another button of the frame: the event
  // column's banners below the tabs, the frame's own. The map's tokens pass under the whole frame as it scrolls.
  for (const bool simple : {true, false}) {
    hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {simple});
    for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
      Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      engine->StepFor(1);
      const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
      const auto onATab = [&](const Handle<Node>& node) {
        return hub->SideMenus().Any([&](const auto& menu) { return node->IsInside(menu->menuBtn->GetNode()); });
      };
      for (const Handle<SlidePanelMenu>& menu : hub->SideMenus()) {
        const SeenWidget area =
            widgets.Find([&](const SeenWidget& seen) { return seen.node == menu->menuBtnCollider->GetNode(); });
        if (!area.node) continue;
        for (const SeenWidget& other : widgets.Items()) {
          if (!other.node || onATab(other.node) || !other.node->Get<Button>()) continue;
          if (other.node->IsInside(WorldMap::Instance->GetNode())) continue;
          EXPECT_FALSE(area.place.Overlaps(other.place))
              << menu->GetNode()->Name() << "'s touch area over " << other.node->Path() << " in the "
              << (simple ? "small" : "full") << " form at " << size.x << "x" << size.y;
        }
      }
    }
  }
  Screen::SetSize(540, 960);
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {false});
  engine->StepFor(1);
}

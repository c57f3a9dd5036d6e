#include "features/meta/events/dungeon_event_map.h"

#include "features/meta/events/dungeon_event_shop.h"

#include "base/scope_exit.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

// A dungeon that the event lists but the table lacks is passed over, its token hidden, and the map stands with the
// rest, where it ended on an empty row.
TEST_F(ScreenTest, AnEventsMapPassesOverADungeonThatTheTableLacks) {
  const auto& events = MasterTable::Instance().MasterDungeonEvent;
  ASSERT_FALSE(events.Empty());
  const Ref<MasterDungeonEvent> event = events[0];
  const int listed = event->Dungeons.Count();
  ASSERT_GT(listed, 0);
  const List<int> kept = event->Dungeons;
  ScopeExit restore([&] { event->Dungeons = kept; });
  event->Dungeons.Add(MasterTable::Instance().MasterDungeonEventDungeon.Count() + 5);
  const auto map = Open<DungeonEventDungeonMenu>(
      "DungeonEventDungeonList", [&](Handle<DungeonEventDungeonMenu> menu) { menu->Init(event->ID, user, false); });
  ASSERT_TRUE(map);
  EXPECT_EQ(map->dungeonTokens.Count([](const auto& token) { return token->IsActive(); }), listed);
  EXPECT_FALSE(map->dungeonTokens.Last()->IsActive());
  Shot("event-map");
}

// The world map's character names the shop's event by its id alone, through the shop's own Init.
TEST_F(ScreenTest, TheTokenShopOpensOnTheEventThatTheMapNames) {
  const auto& events = MasterTable::Instance().MasterDungeonEvent;
  const Ref<MasterDungeonEvent> event = events.Find([](const auto& each) { return !each->Shop.Empty(); });
  ASSERT_TRUE(event);
  const auto shop = Open<DungeonEventShop>("DungeonEventShop", [&](Handle<DungeonEventShop> opened) {
    opened->NpcFuncPopup::Init(user, {}, {});
    EXPECT_TRUE(opened->GetNode()->CallByName("Init", {event->ID}));
  });
  ASSERT_TRUE(shop);
  ASSERT_TRUE(shop->info);
  EXPECT_EQ(shop->info->ID, event->ID);
}

// Every word of an event's map, the halls' names and the counts on the rewards over them, is printed at 14 or more, and
// none lies on another's, on a hall's disc or on its reward, at each size: the mural, which shows every uncleared
// hall's reward, with a hall cleared, one open and one locked (whose discs shrink), and the fair, whose first open hall
// alone shows its reward, a counted one.
TEST_F(ScreenTest, TheWordsOfAnEventsMapAreReadWholeAndClearOfEachOther) {
  const auto& events = MasterTable::Instance().MasterDungeonEvent;
  const Ref<MasterDungeonEvent> mural = events.Find([](const auto& one) {
    const Value* all = one->DungeonSettingParams.Find("ShowAllFirstClearItem");
    return all && all->IsBool() && all->template As<bool>() && one->Dungeons.Count() >= 3;
  });
  ASSERT_TRUE(mural) << "an event that shows every hall's reward";
  const Ref<MasterDungeonEvent> fair =
      events.Find([&](const auto& one) { return one != mural && one->Dungeons.Count() >= 3; });
  ASSERT_TRUE(fair);
  const Ref<DungeonEventInfo> record = New<DungeonEventInfo>();
  record->ID = mural->ID;
  record->ClearHistory = {mural->Dungeons[0]};
  user->DungeonEvent.Add(record);
  for (const auto& [event, rewards, shot] :
       {std::tuple{mural, 2, "event-map-words"}, std::tuple{fair, 1, "event-map-count"}}) {
    SCOPED_TRACE(event->ID);
    Screen::SetSize(540, 960);
    const auto map = Open<DungeonEventDungeonMenu>(
        "DungeonEventDungeonList", [&](Handle<DungeonEventDungeonMenu> menu) { menu->Init(event->ID, user, false); });
    ASSERT_TRUE(map);
    Shot(shot);
    const float unit = map->GetNode()->WorldScale().x;
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      SCOPED_TRACE(Format("{0}x{1}", width, height));
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      struct Seen {
        Handle<DungeonEventDungeonToken> token;
        std::string what;
        Rect place;
        bool words;
      };
      List<Seen> seen;
      int boxes = 0;
      int counts = 0;
      for (const SeenWidget& widget : frontEnd->VisibleWidgets()) {
        const Handle<DungeonEventDungeonToken> token = widget.node->GetInParents<DungeonEventDungeonToken>();
        if (!token) continue;
        if (const Handle<Label> label = widget.node->Get<Label>(); label && !Text::Trim(widget.text).empty()) {
          const float drawn = label->fontSize * label->GetNode()->WorldScale().y / unit;
          EXPECT_GE(drawn, 14 - 1e-3f) << "\"" << widget.text << "\"";
          EXPECT_FALSE(label->IsTruncated()) << "\"" << widget.text << "\"";
          if (widget.node->IsInside(token->firstClearItem->GetNode())) {
            ++counts;
            continue;  // on its own box
          }
          seen.Add({token, widget.text, widget.place, true});
        } else if (widget.node == token->btn->GetNode() || widget.node == token->firstClearItem->GetNode()) {
          if (widget.node == token->firstClearItem->GetNode()) ++boxes;
          seen.Add({token, widget.node->Name(), widget.place, false});
        }
      }
      EXPECT_EQ(boxes, rewards) << "the uncleared halls' rewards, or the first open one's";
      if (event == fair) EXPECT_GT(counts, 0) << "the first hall's reward is counted";
      for (int i = 0; i < seen.Count(); ++i) {
        for (int j = i + 1; j < seen.Count(); ++j) {
          const Seen& one = seen[i];
          const Seen& other = seen[j];
          if (!one.words && !other.words) continue;
          if (one.token == other.token && !(one.words && other.words)) continue;  // a name beside its own disc
          EXPECT_FALSE(one.place.Overlaps(other.place)) << "\"" << one.what << "\" and \"" << other.what << "\"";
        }
      }
    }
    map->Close();
    Settle();
  }
}

}  // namespace

#include <cstdlib>
#include <optional>

#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/feed/social_action_rows.h"
#include "features/meta/social/feed/stamina_rows.h"
#include "features/meta/social/social_menu.h"
#include "platform/render/screen.h"
#include "platform/widgets/scroll_view.h"
#include "ui/screen_fixture.h"

namespace {

class NewsFeedScreens : public ScreenTest {};

// The feed's first look at the stamina requests may go unanswered; until it is answered the request row asks nothing,
// and once it has been it asks the server.
TEST_F(NewsFeedScreens, TheStaminaRequestAsksOnlyOnceTheFeedHasLookedAtTheRequests) {
  NewsFeedMenu::ForgetAll();
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 0, hub); });
  ASSERT_TRUE(menu);
  driver->Tap("staminaRequests");
  Settle();
  const auto asked = [this] {
    return offline->calls.Count([](const TestPlayerHost::Call& call) { return call.function == "StaminaRequest"; });
  };
  driver->Tap("writer/askStamina");
  Settle();
  EXPECT_EQ(asked(), 0);

  const Handle<NewsFeedMenu> feed = menu->GetPage<NewsFeedMenu>();
  ASSERT_TRUE(feed);
  feed->staminaRequestWriter->Apply(user);
  driver->Tap("writer/askStamina");
  EXPECT_EQ(asked(), 1);
}

// A pull held past its limit loads once; one whose query fails is not asked again until the finger lets go.
TEST_F(NewsFeedScreens, AHeldPullLoadsOnceEvenWhenItsQueryFails) {
  NewsFeedMenu::ForgetAll();
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 0, hub); });
  ASSERT_TRUE(menu);
  Settle();
  const Handle<NewsFeedMenu> feed = menu->GetPage<NewsFeedMenu>();
  ASSERT_TRUE(feed);
  const Handle<ScrollView> view = feed->socialScrollView;
  const auto pull = [&] {
    view->OnDragStart();
    for (int step = 0; step < 200 && std::abs(view->Overscroll().y) < 2 * NewsFeedMenu::kPullToLoad; ++step)
      view->OnDrag({0, 5});
    ASSERT_GT(std::abs(view->Overscroll().y), NewsFeedMenu::kPullToLoad);
  };
  const int before = offline->queries.Count();
  pull();
  engine->StepFor(4.0f);
  EXPECT_EQ(offline->queries.Count(), before + 1);
  EXPECT_TRUE(view->IsDragging());

  view->OnDragEnd();
  Settle();
  pull();
  engine->StepFor(2.0f);
  EXPECT_EQ(offline->queries.Count(), before + 2);
  view->OnDragEnd();
}

// On a screen of any height, the spinner of the news held pulled past an end stands as far from that end as it does on
// a 540 x 960 screen: just past it, and not over the posts on a tall screen. The tip stands by that end too.
TEST_F(NewsFeedScreens, TheSpinnerKeepsItsPlaceAgainstThePulledEndOnEveryScreen) {
  NewsFeedMenu::ForgetAll();
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 0, hub); });
  ASSERT_TRUE(menu);
  Settle();
  const Handle<NewsFeedMenu> feed = menu->GetPage<NewsFeedMenu>();
  ASSERT_TRUE(feed);
  const Handle<ScrollView> view = feed->socialScrollView;
  const Handle<Widget> spinner = feed->loadingIndicator->Get<Widget>();
  const char* shots = std::getenv("VORENDAL_SHOTS");
  for (const float drag : {-5.0f, 5.0f}) {  // past the top, then past the bottom
    std::optional<float> onDesignScreen;
    std::optional<float> tipOnDesignScreen;
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      SCOPED_TRACE(Format("dragged by {0} at {1}x{2}", drag, width, height));
      Screen::SetSize(width, height);
      Screen::SetSafeArea({0, 0, static_cast<float>(width), static_cast<float>(height)});
      engine->StepFrames(3);
      view->OnDragStart();
      for (int step = 0; step < 200 && std::abs(view->Overscroll().y) < 2 * NewsFeedMenu::kPullToLoad; ++step)
        view->OnDrag({0, drag});
      engine->Step();
      ASSERT_TRUE(spinner->IsActive());
      const bool pastTop = view->Overscroll().y > 0;
      const Rect panel = view->LocalRect();
      const Handle<Node> parent = spinner->GetNode()->Parent();
      const float end = parent->ToLocal(view->GetNode()->ToWorld({0, pastTop ? panel.Top() : panel.Bottom(), 0})).y;
      const float middle = parent->ToLocal(spinner->WorldCenter()).y;
      const float pastEnd = pastTop ? end - middle : middle - end;
      if (!onDesignScreen) onDesignScreen = pastEnd;
      EXPECT_NEAR(pastEnd, *onDesignScreen, 0.5f) << "from the pulled end";
      EXPECT_GT(pastEnd, 0) << "within the list";
      ASSERT_TRUE(feed->loadingTip->IsActive());
      const float tip = parent->ToLocal(feed->loadingTip->WorldCenter()).y;
      const float tipPastEnd = pastTop ? end - tip : tip - end;
      if (!tipOnDesignScreen) tipOnDesignScreen = tipPastEnd;
      EXPECT_NEAR(tipPastEnd, *tipOnDesignScreen, 0.5f) << "the tip from the pulled end";
      EXPECT_GT(tipPastEnd, 0) << "the tip within the list";
      EXPECT_LT(tipPastEnd, pastEnd) << "the tip by the pulled end, before the spinner";
      if (shots)
        driver->Shot(Format("{0}/news-{1}-{2}x{3}.png", shots, pastTop ? "past-top" : "past-end", width, height));
      view->OnDragEnd();
      Settle();
    }
  }
  Screen::SetSize(540, 960);
}

// The toggles switch the lists. A pull of the stamina requests runs its refresh to the end, news and requests, and the
// renewed list lets go of the finger, which takes the spinner away.
TEST_F(NewsFeedScreens, APulledStaminaListRefreshesBothListsAndThenLetsGo) {
  NewsFeedMenu::ForgetAll();
  offline->graphAnswer = R"({"data": {"socialPosts": {"edges": []}}})";
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 0, hub); });
  ASSERT_TRUE(menu);
  Settle();
  const Handle<NewsFeedMenu> feed = menu->GetPage<NewsFeedMenu>();
  ASSERT_TRUE(feed);
  EXPECT_FALSE(feed->loadingIndicator->IsActive());
  driver->Tap("staminaRequests");
  Settle();
  EXPECT_TRUE(feed->reqStaminaView->IsActiveInScene());
  EXPECT_FALSE(feed->socialScrollView->IsActiveInScene());

  const Handle<ScrollView> view = feed->reqStaminaView;
  view->OnDragStart();
  for (int step = 0; step < 200 && view->Overscroll().y < 2 * NewsFeedMenu::kPullToLoad; ++step) view->OnDrag({0, -5});
  ASSERT_GT(view->Overscroll().y, NewsFeedMenu::kPullToLoad);
  const int before = offline->queries.Count();
  engine->StepFor(3.0f);
  EXPECT_EQ(offline->queries.Count(), before + 2);  // the news, then the requests
  EXPECT_FALSE(view->IsDragging());
  EXPECT_FALSE(feed->loadingIndicator->IsActive());

  driver->Tap("posts");
  Settle();
  EXPECT_TRUE(feed->socialScrollView->IsActiveInScene());
  EXPECT_FALSE(feed->reqStaminaView->IsActiveInScene());
}

// Four heroes fit the summon row's strip: it holds still and its cards let a drag through to the feed. Five scroll,
// and their cards take the touch.
TEST_F(NewsFeedScreens, ASummonOfFourHeroesHoldsStillAndOneOfFiveScrolls) {
  NewsFeedMenu::ForgetAll();
  const MasterTable& master = MasterTable::Instance();
  ASSERT_FALSE(master.CardGachaShop.Empty());
  List<int> heroes;
  for (int id = 0; id < master.MasterCard.Count() && heroes.Count() < 5; ++id) {
    if (master.MasterCard[id] && master.MasterCard[id]->Tier > 2) heroes.Add(id);
  }
  ASSERT_EQ(heroes.Count(), 5);
  const auto summon = [&](const std::string& id, int count) {
    const auto post = New<SocialPost>();
    post->objectId = id;
    post->Type = "Gacha";
    post->Author->objectId = "someone";
    post->Param = R"({"ShopId": 0, "Cards": [)" +
                  Text::Join(heroes.Take(count).Select([](int hero) { return std::to_string(hero); }), ", ") + "]}";
    const auto entry = New<SocialPostWrapper>();
    entry->node = post;
    return entry;
  };
  NewsFeedMenu::news = List<Ref<SocialPostWrapper>>{summon("four", 4), summon("five", 5)};
  NewsFeedMenu::lastFetch = DateTime::Now();
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 0, hub); });
  ASSERT_TRUE(menu);
  Settle();
  const List<Handle<UIListItemSocialActionGacha>> rows =
      menu->GetPage<NewsFeedMenu>()->socialActionList->GetAllItems<UIListItemSocialActionGacha>();
  ASSERT_EQ(rows.Count(), 2);
  for (const Handle<UIListItemSocialActionGacha>& row : rows) {
    const bool five = row->data->objectId == "five";
    SCOPED_TRACE(row->data->objectId);
    EXPECT_EQ(row->cardListScrollView->IsEnabled(), five);
    const List<Handle<UIListItemBase>> cards = row->cardList->GetAllItems();
    EXPECT_EQ(cards.Count(), five ? 5 : 4);
    for (const Handle<UIListItemBase>& card : cards) EXPECT_EQ(card->GetNode()->Get<Widget>()->touchable, five);
  }
  NewsFeedMenu::ForgetAll();
}

}  // namespace

#include "app/hub/top_bar.h"
#include "app/hub/hub_fixture.h"
#include "data/master/general_reward.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "platform/render/screen.h"
#include "platform/render/text/markup.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"

// Over a page that stands under the bar, the extra row shows every purse the page asks for whole, on the screen,
// clear of the hub's back button at the bar's left end and of each other, with text at the smallest the game allows:
// for the longest lists that screens ask for, with a grown player's amounts, at each size.
TEST_F(HubTest, TheBarsExtraRowShowsEveryPurseWholeBesideThePagesBackButton) {
  for (int* amount : {&user->FireGem, &user->WaterGem, &user->EarthGem, &user->SuperGem, &user->FriendPoint})
    *amount = 123456;
  for (int* amount :
       {&user->TRTicket, &user->TREvolveTicket, &user->TRSkillTicket, &user->LegendTicket, &user->DiaSummonTicket,
        &user->MythSummonTicket, &user->EquipmentTicket, &user->RuneTicket, &user->SkipTicket})
    *amount = 98765;
  user->SoulStone = user->DarkPiece = 9998;  // one short of their caps
  user->GuildPoint = 98765;                  // of 99,999
  hub->Send(EPopupMsg::NewUserInfoReceived);
  const auto page = Scenes::LoadText(
                        "<Scene name='Purses'><UIRoot component='ScenePopupController'>"
                        "<PageUnderBar/></UIRoot></Scene>")
                        ->Find<ScenePopupController>();
  page->Open(hub);
  const Handle<Node> back = hub->backBtn;

  const List<std::pair<std::string, List<std::string>>> asks = {
      {"the chapters", {"SoulStone", "DarkPiece", "SkipTicket"}},
      {"the guild's hall", {"GuildPoint"}},
      {"the mines", {"FireGem", "WaterGem", "EarthGem", "SuperGem"}},
      {"the social menu", {"FriendPoint", "FireGem", "WaterGem", "EarthGem", "SuperGem"}},
      {"the hero book", {"FireGem", "WaterGem", "EarthGem", "SuperGem", "TRTicket", "TREvolveTicket"}},
      {"the summons",
       {"FriendPoint", "LegendTicket", "DiaSummonTicket", "MythSummonTicket", "EquipmentTicket", "RuneTicket"}},
      {"the deck editor",
       {"FireGem", "WaterGem", "EarthGem", "SuperGem", "TRTicket", "TREvolveTicket", "TRSkillTicket"}},
  };
  const Handle<PurseRow> row = hub->topbar->extraGrid.As<PurseRow>();
  ASSERT_TRUE(row);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    for (const auto& [screen, items] : asks) {
      const std::string where = screen + " at " + std::to_string(width) + "x" + std::to_string(height);
      hub->Send(EPopupMsg::TopBarExtra, {true, items});
      engine->StepFor(0.6f);
      const List<SeenWidget> seen = frontEnd->VisibleWidgets();
      const auto seenOf = [&](const Handle<Node>& node) {
        return seen.Find([&](const SeenWidget& one) { return one.node == node; });
      };
      const auto placeOf = [&](const Handle<Node>& node) { return seenOf(node).place; };
      const Rect whole{0, 0, static_cast<float>(width), static_cast<float>(height)};
      const Rect backAt = placeOf(back);
      ASSERT_FALSE(backAt.IsEmpty()) << where;
      List<Rect> counters;
      for (const std::string& item : items) {
        const Handle<Node> counter = row->GetNode()->Find(item);
        const Rect at = placeOf(counter);
        ASSERT_FALSE(at.IsEmpty()) << item << " is not drawn for " << where;
        EXPECT_EQ(at.Intersection(whole), at) << item << " runs off the screen for " << where;
        EXPECT_FALSE(at.Overlaps(backAt)) << item << " lies under the back button for " << where;
        for (const Rect& other : counters) EXPECT_FALSE(at.Overlaps(other)) << item << " on another for " << where;
        counters.Add(at);
        const Handle<Label> amount = counter->GetInChildren<Label>();
        const std::string shown = seenOf(amount->GetNode()).text;
        const bool whole =
            shown == "123456" || shown == "98765" || shown.starts_with("9998 / ") || shown.starts_with("98765 / ");
        EXPECT_TRUE(whole) << item << " reads \"" << shown << "\" for " << where;
        EXPECT_FALSE(amount->IsTruncated()) << item << " is cut for " << where;
      }
      // Two lines only where one does not fit: the shortest lists keep their counters at the full size.
      if (items.Count() <= 3) EXPECT_EQ(row->columns, 0) << where;
    }
  }
  Screen::SetSize(540, 960);
  for (const auto& [screen, items] : asks) {
    if (items.Count() < 6 && screen != "the chapters") continue;
    hub->Send(EPopupMsg::TopBarExtra, {true, items});
    engine->StepFor(0.6f);
    Shot("bar-purses-" + std::to_string(items.Count()));
  }
}

// A page under the bar has no back button of its own: the hub's stands over it at the bar's left end, drawn, free to
// take a press and clear of everything the page draws, and a press on it closes the page, at each size.
TEST_F(HubTest, APageUnderTheBarIsClosedByTheHubsBackButtonAtTheBarsLeftEnd) {
  for (const auto& [button, scene] :
       {std::pair<std::string, std::string>{"summon", "GachaMenu"}, {"shop", "ShopMenu"}}) {
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const std::string where = scene + " at " + std::to_string(width) + "x" + std::to_string(height);
      driver->Tap(button);
      engine->StepFor(1.5f);
      const Handle<ScenePopupController> page = hub->GetTop().As<ScenePopupController>();
      ASSERT_TRUE(page && page->GetName() == scene) << where;
      EXPECT_FALSE(page->GetNode()->FindDeep("back")) << where << ": a back button of its own";
      ASSERT_TRUE(driver->IsFree("backBtn")) << where << ": the hub's back button is covered";
      const List<SeenWidget> drawn = frontEnd->VisibleWidgets();
      const int at = drawn.FindIndex([&](const SeenWidget& seen) { return seen.node == hub->backBtn; });
      ASSERT_GE(at, 0) << where << ": the hub's back button is not drawn";
      const Rect place = drawn[at].place;
      const float unit = Screen::Scale();
      EXPECT_LT(place.Left(), 30 * unit) << where << ": not at the bar's left end";
      EXPECT_GT(place.Bottom(), height - 80 * unit) << where << ": not in the bar";
      for (int i = at + 1; i < drawn.Count(); ++i) {
        const bool painted = drawn[i].node->Get<Label>() || drawn[i].node->Get<BasicSprite>();
        EXPECT_FALSE(painted && drawn[i].node->IsInside(page->GetNode()) && drawn[i].place.Overlaps(place))
            << where << ": the page's " << drawn[i].node->Path() << " over the hub's back button";
      }
      if (width == 540 && height == 960) Shot("page-back-" + button);
      // A pop-up opened over the page, as its rewards, stands over the page and over the button.
      ClientUtil::LoadScene<IRewardPopup>(
          "RewardPopup", [](Handle<IRewardPopup> box) { box->SetData(New<GeneralReward>("Gold", 5000), "", "", {}); },
          page);
      engine->StepFor(0.5f);
      ASSERT_TRUE(hub->IsPopupOpen("RewardPopup")) << where;
      EXPECT_TRUE(driver->IsFree("RewardPopup/button")) << where << ": the pop-up over the page is covered";
      const Handle<Node> hit = frontEnd->HitTest(drawn[at].place.Center());
      EXPECT_FALSE(hit && (hit->IsInside(hub->backBtn) || hub->backBtn->IsInside(hit)))
          << where << ": the hub's back button over the pop-up";
      hub->GetTop()->Close();
      engine->StepFor(0.5f);
      ASSERT_TRUE(driver->IsFree("backBtn")) << where << ": the button not back over the page";
      driver->Tap("backBtn");
      engine->StepFor(1.5f);
      EXPECT_FALSE(hub->GetPopups().Any([&](const Handle<IPopup>& open) { return open->GetName() == scene; }))
          << where << ": still open";
    }
  }
}

// The card-experience tooltip lists every kind of experience item with what the player holds and what that is worth,
// one line each under the title and an empty line, the worth in grey.
TEST_F(HubTest, TheCardExpTooltipListsEachItemHeldWithItsWorth) {
  const auto item = New<InventoryItem>();
  item->ItemType = "CardExp2";
  item->Amount = 3;
  user->Inventory.Add(item);
  hub->topbar->OnPressCardExp();

  const auto name = [](const char* type) { return ClientUtil::GetLocalStr(type); };
  const std::string expected = ClientUtil::GetLocalStr("TOOLTIP_TOTAL_CARDEXP") + "\n\n" + name("CardExp1") +
                               " x 0 [AAAAAA](0)[-]\n" + name("CardExp2") + " x 3 [AAAAAA](600)[-]\n" +
                               name("CardExp3") + " x 0 [AAAAAA](0)[-]\n" + name("CardExp4") + " x 0 [AAAAAA](0)[-]";
  ASSERT_EQ(MasterTable::Const()->CardExpItems.Count(), 4);
  EXPECT_EQ(hub->topbar->cardExpTooltip->desc, expected);
}

// A grown player's amounts stand whole in the bar's own counters, at each size: stamina far above its maximum, as
// the shop's gifts leave it, seven-figure gold and diamonds, each counter clear of the level and of the others.
TEST_F(HubTest, TheBarsCountersShowAGrownPlayersAmountsWhole) {
  user->Nickname = "Tamsin#1208";
  user->Level = 60;
  user->Stamina = 10023;
  user->Gold = 9'003'000;
  user->Cash = 9'000'000;
  hub->Send(EPopupMsg::NewUserInfoReceived);
  const Handle<Node> bar = hub->topbar->GetNode();
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFor(0.3f);
    const std::string where = std::to_string(width) + "x" + std::to_string(height);
    const List<SeenWidget> seen = frontEnd->VisibleWidgets();
    const auto seenOf = [&](const Handle<Node>& node) {
      return seen.Find([&](const SeenWidget& one) { return one.node == node; });
    };
    // The player's name stands over the level, whole and at the floor's size at least.
    const Handle<Label> name = hub->topbar->main->nickname;
    ASSERT_TRUE(name) << "the bar names the player";
    EXPECT_EQ(StripMarkup(seenOf(name->GetNode()).text), "Tamsin#1208") << where;
    EXPECT_FALSE(name->IsTruncated()) << where;
    EXPECT_GE(name->PrintedFontSize(), 14) << where;
    EXPECT_LE(seenOf(name->GetNode()).place.Top(), static_cast<float>(height)) << "on the screen at " << where;
    List<Rect> taken = {seenOf(name->GetNode()).place, seenOf(hub->topbar->main->level->GetNode()).place,
                        seenOf(hub->topbar->main->expGauge->GetNode()).place};
    for (int i = 0; i < 3; ++i) {
      for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(taken[i].Overlaps(taken[j])) << i << " and " << j << " at " << where;
    }
    for (const auto& [pill, shows] :
         List<std::pair<std::string, std::string>>{{"staminaPill", "10023 / " + std::to_string(user->CurMaxStamina())},
                                                   {"goldPill", "9003000"},
                                                   {"cashPill", "9000000"}}) {
      const Handle<Node> counter = bar->FindDeep(pill);
      ASSERT_TRUE(counter) << pill;
      const Rect at = seenOf(counter).place;
      ASSERT_FALSE(at.IsEmpty()) << pill << " is not drawn at " << where;
      for (const Rect& other : taken) EXPECT_FALSE(at.Overlaps(other)) << pill << " on its neighbour at " << where;
      taken.Add(at);
      const Handle<Label> amount = counter->GetInChildren<Label>();
      EXPECT_EQ(seenOf(amount->GetNode()).text, shows) << pill << " at " << where;
      EXPECT_FALSE(amount->IsTruncated()) << pill << " is cut at " << where;
      EXPECT_GE(amount->PrintedFontSize(), 14) << pill << " at " << where;
    }
  }
  Shot("bar-grown-amounts");
}

/*
 * Checks how a reward, given as a kind, a value and an extra number, becomes a tile's picture,
 * caption and tooltip, and how ranking rows name their bands. Most tests send such triples through
 * ItemBox::SetBox or ItemBox::SetRewardTooltip and read the widgets back. Tiles and buttons are
 * often reused from case to case, so that anything left over from one reward shows up in the next.
 * Many numbers in the cases pick records of the shared MasterTable, and some tests add, clear or
 * change records there first, so cases and records have to be kept in step. A tooltip box exists
 * only between OnPress(true) and the release or the hiding of its tile.
 */
#include "core/json_binding.h"
#include "core/services/cdn.h"
#include "data/master/master_records.h"
#include "data/master/reward_text.h"
#include "platform/net/fake_web_server.h"
#include "platform/render/image.h"
#include "platform/render/screen.h"
#include "platform/scene/resources.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/display/rank_reward_row.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

using RewardTest = ScreenTest;

// A tile writes its caption in one of two labels. The item label wins when it is active; otherwise
// the number label is read, whether or not it is active.
std::string Caption(const Handle<ItemBox>& box) {
  return (box->itemLabel->IsActive() ? box->itemLabel : box->gemNum)->ShownText();
}

TEST_F(RewardTest, EachKindShowsAPictureAndItsCaption) {
  const MasterTable& tables = MasterTable::Instance();
  // What the numbers mean depends on the kind. For Gold the value is the amount; for Card it picks
  // the card and the extra is the count, so 0 and 3 give " x3"; for CardPiece the value is the
  // count and the extra picks the card. An extra of -1 stands for none. The gold amount is close
  // to the largest 32-bit integer and must still be written out in full.
  const struct {
    std::string type;
    int value, extra;
    std::string caption;  // a part of it
  } rewards[] = {{"Gold", 2000000000, -1, "2000000000"},
                 {"Cash", 50, -1, "50"},
                 {"Stamina", 5, -1, "5"},
                 {"CardExp2", 3, -1, "3"},
                 {"Card", 0, 3, " x3"},
                 {"Card", 55, 1, ""},
                 {"CardPiece", 12, 30, "x12"},
                 {"HeroPiece", 4, 40, "x4"},
                 {"CardBack", 0, -1, "True Knot"},
                 {"CardSkin", 1, -1, "Winter Cole"},
                 {"RandomCard", 2, 2, "x2"},
                 {"SelectMythCard", 1, -1, "Myth"},
                 {"SelectionGacha", 7, -1, "7"},
                 {"Rune", 1, 1, "Rune"},
                 {"Rune", 2, 5, "5"},
                 {"RandomRuneByRange", 2, -1, "Lv"},
                 {"Equipment", tables.MasterEquipment[0]->ID, -1, "Staff"},
                 {"UISkin", 4, -1, "Lantern"},
                 {"PvPArenaBox", 2, 1, "2"},
                 {"DungeonEventTicket", 9, 2, "9"},
                 {"EventToken", 30, -1, "30"},
                 {"GoldMembership", 30, -1, "+"},
                 {"CustomEvent", 33, 48, "2"},
                 {"TrPiece", 8, 1, "8"},
                 {"FriendPoint", 10, -1, "10"}};
  std::string boxes;
  // One tile for each row of the table, so a new row needs no other change.
  for (size_t i = 0; i < std::size(rewards); ++i) boxes += "<RewardIcon/>";
  const auto grid = Show(R"(<Grid cell="124 140" maxPerLine="4">)" + boxes + "</Grid>");
  for (int i = 0; const auto& reward : rewards) {
    // Tiles come back in the order of the markup, which ties tile i to row i.
    const Handle<ItemBox> box = grid->GetAllInChildren<ItemBox>()[i++];
    box->SetBox(reward.type, reward.value, reward.extra);
    EXPECT_TRUE(Text::Contains(Caption(box), reward.caption)) << reward.type << ": " << Caption(box);
    // The picture is in gemImg when that is active and in tex1 otherwise. No frame has run since
    // SetBox, so the texture and the caption have to be in place when it returns.
    EXPECT_TRUE(box->gemImg->IsActive() ? box->gemImg->GetTexture() : box->tex1->GetTexture()) << reward.type;
  }
  Shot("rewards");
}

// "KIND[:value[:extra]]" for every amount that a player can hold, and for the kinds that need no row of their own.
constexpr std::string_view kTextKinds =
    "Gold Cash HardCash Stamina UserExp FriendPoint GuildPoint LabCoffee FireGem WaterGem EarthGem SuperGem SoulStone "
    "Dust Mileage DarkPiece ArenaContentCoin LabContentCoin PvPContentCoin TrialTowerContentCoin GuildContentCoin "
    "CardExp1 CardExp4 HeroEssence MonsterEssence EliteEssence EventToken ExtraSkillPoint TRTicket TREvolveTicket "
    "TRSkillTicket LegendArenaTicket PvPArenaTicket DiaSummonTicket MythSummonTicket MythGachaCounter EquipmentTicket "
    "RuneTicket "
    "LegendTicket SkipTicket EquipEnchantScroll0 EquipEnchantScroll5 PickupSummonTicket:1:1 DungeonEventTicket:1:2 "
    "TrPiece:8:1 RandomCard:3 SelectMythCard SelectionGacha:7 RandomRune RandomRuneByRange:9 RewardInfoBox:1:0 "
    "CustomEvent:34:36";
// These kinds lean on records: Card:3 is card 3, while CardPiece:5:30 is five pieces of card 30.
// The test below adds records that several of them need, and their numbers must agree with the
// ones here.
constexpr std::string_view kRowKinds =
    "Card:3 CardPiece:5:30 HeroPiece:5:30 Rune:1 UISkin:4 UISkinSet:0 CardBack:0 CardSkin:0 UserTitle:0 RandomBox:1 "
    "RewardSelectBox:2:0 PvPArenaBox:1:2 RuneGacha:0 StaminaMembership:30 GoldMembership:30 DiaMembership:30 "
    "LoginMembership:30 SummonMembership:30";

// Appends a record built from JSON, with an enabled flag and a name that all added records share.
// The fields are the inner members without braces, and there must be at least one, because a comma
// comes before them.
template <class Row>
void AddRow(List<Ref<Row>>& table, const std::string& fields) {
  table.Add(
      Util::DeserializeJson<Row>(R"({"Enabled": true, "Name": "Warden of the Northern Marches", )" + fields + "}"));
}

// A reward's count reads the same on its tile and in the line that names it (a mail, a question, a toast).
TEST_F(RewardTest, ATilesCountAndTheLineThatNamesItWriteOneNumber) {
  const auto box = Show<ItemBox>("<RewardIcon/>");
  // The expected line is put together from the name without a count and the tile's own caption.
  // The test therefore asks only that both agree, and holds for any way of shortening large
  // numbers.
  for (const auto& [type, value] : {std::pair{"Gold", 30000}, {"Cash", 60}, {"Gold", 1234567}}) {
    box->SetBox(type, value, -1);
    const std::string line = ClientUtil::GetRewardName(type, value, true, -1);
    EXPECT_EQ(line, ClientUtil::GetRewardName(type, value, false, -1) + " x" + Caption(box)) << type << " " << value;
  }
}

TEST_F(RewardTest, EveryKindHasAnIconANameAndATooltip) {
  MasterTable& tables = MasterTable::Instance();
  AddRow(tables.UISkinSet, R"("UISkinID": 4)");
  tables.MasterCardSkin.Clear();  // the skin of card 3 is the first
  AddRow(tables.MasterCardSkin, R"("CardID": 3)");
  AddRow(tables.MasterUserTitle, R"("Tier": 2)");
  // BoxID 1 is what RandomBox:1 asks for.
  AddRow(tables.MasterRandomBox,
         R"("BoxID": 1, "Chance": 0.25, "Reward": {"RewardType": "Gold", "RewardValue": 5000})");
  AddRow(tables.MasterRewardSelectBox, R"("Img": "mail_02")");
  // Tier 2 answers PvPArenaBox:1:2, where the value is the count and the extra is the tier.
  AddRow(tables.PvPArenaRewardBox, R"("PvPArenaBoxTier": 2, "RewardType": "Cash", "RewardValue": 9, "Chance": 1)");
  AddRow(tables.GachaTable, R"json("ChanceType": "LEVEL_RANGE", "RuneLevelMin": 1, "RuneLevelMax": 20)json");
  // One record for each of the five memberships in kRowKinds; the pattern turns "Dia" into
  // DiaMembership.
  for (std::string club : {"Stamina", "Gold", "Dia", "Login", "Summon"}) {
    AddRow(tables.MembershipShop, Format(R"("ProductType": "{0}Membership")", club));
  }

  for (const auto& [sheet, kinds] : {std::pair{"amounts", kTextKinds}, {"records", kRowKinds}}) {
    const auto grid = Show(R"(<Grid cell="112 128" maxPerLine="6" scale="0.8"/>)");
    for (const std::string& kind : Text::Split(kinds, ' ')) {
      const List<std::string> words = Text::Split(kind, ':');
      // Words left out take defaults: Gold alone becomes 12500 and -1, RandomCard:3 becomes 3 and
      // -1, and TrPiece:8:1 gives both numbers itself.
      const int value = Text::ParseInt(words.GetOr(1, "12500"));
      const int extra = Text::ParseInt(words.GetOr(2, "-1"));
      const Handle<ItemBox> box = Resources::Spawn("RewardIcon", grid)->Get<ItemBox>();
      box->SetBox(words[0], value, extra);
      EXPECT_TRUE(box->gemImg->IsActive() ? box->gemImg->GetTexture() : box->tex1->GetTexture()) << kind;
      EXPECT_TRUE(box->tooltip->IsEnabled()) << kind;
      const std::string name = ClientUtil::GetRewardName(words[0], value, false, extra);
      // A name equal to the kind's own word usually means that no name was found. It passes only
      // when that word is itself a known text.
      EXPECT_TRUE(name != words[0] || Localization::Exists(name)) << kind;
      // An underscore gives away a text key that was shown untranslated. Joining the three texts
      // lets one check cover the name, the caption and the tooltip.
      EXPECT_THAT(name + Caption(box) + box->tooltip->TOOLTIP_STRING, Not(testing::HasSubstr("_"))) << kind;
      // The sheet is a plain character pointer, so one side has to be a string_view for the
      // letters to be compared and not the addresses.
      if (sheet == std::string_view("amounts")) {
        // Held, a tile says what it holds: its tooltip opens on the reward's name, or on the kind that the name is one
        // of.
        const std::string tip = Text::ToLower(box->tooltip->TOOLTIP_STRING);
        // Without a line break, find returns npos and the whole tooltip counts as the opening.
        const std::string opening = tip.substr(0, tip.find('\n'));
        const std::string called = Text::ToLower(name);
        // Either the first line is part of the name, or the full name stands somewhere in the
        // tooltip. An empty opening is ruled out first, because every string contains it.
        EXPECT_TRUE(!opening.empty() && (Text::Contains(called, opening) || Text::Contains(tip, called)))
            << kind << ": " << box->tooltip->TOOLTIP_STRING;
      }
    }
    Shot(Format("reward-{0}", sheet));
    // Switched off so that the first sheet does not stand in the picture of the second.
    grid->SetActive(false);
  }
}

TEST_F(RewardTest, ASlowOrFailedCardBackNeverPaintsOverTheNextReward) {
  FakeWebServer cdn;
  // Only this one path is served, so the other file name used below fails to load. The picture's
  // odd size of 3 by 4 makes it easy to recognise later.
  cdn.Serve("/back.png", EncodePng(Image(3, 4)));
  ClientUtil::SetCdnUrl(cdn.Url());
  // This is the shared record itself, so changing its Img changes what the next SetBox with
  // CardBack and 0 asks for.
  const Ref<MasterCardBack> back = MasterTable::Instance().MasterCardBack[0];
  const auto box = Show<ItemBox>("<RewardIcon/>");

  back->Img = "CDN-lost.png";
  box->SetBox("CardBack", 0, -1);
  Settle();
  // The failed download is reported once, and the tile is left without a texture.
  EXPECT_EQ(TakeErrors().Count(), 1);
  EXPECT_FALSE(box->tex1->GetTexture());

  back->Img = "CDN-back.png";
  box->SetBox("CardBack", 0, -1);
  // No frame runs between the two calls, so the tile changes its reward while the card back is
  // still on its way. Its late arrival must not paint over the gold.
  box->SetBox("Gold", 5, -1);
  Settle();
  EXPECT_FALSE(box->tex1->GetTexture());
  // The same picture asked for once more does arrive, which shows that it was missing above
  // because the reward had changed and not because it could not be loaded.
  box->SetBox("CardBack", 0, -1);
  Settle();
  EXPECT_EQ(box->tex1->GetTexture()->Size(), (Vec2{3, 4}));
}

// A portrait stands raised in its tile, a hero's also a little to the left, so that its upper part shows.
TEST_F(RewardTest, APortraitStandsRaisedInItsTile) {
  const auto box = Show<ItemBox>("<RewardIcon/>");
  // The case without a sideways shift depends on card 57 having a monster's picture. If the data
  // changes, the test stops here with a clear reason.
  ASSERT_TRUE(MasterTable::Instance().MasterCard[57]->Img.starts_with("Monsters"));
  // The shifts are shares of the picture's own size. A hero's picture of 100 by 200 would stand at
  // -7.5, 40, and a monster's of the same size at 0, 30.
  for (const auto& [type, value, shift] : {std::tuple{"Card", 0, Vec2{-0.075f, 0.2f}},
                                           {"CardSkin", 1, Vec2{-0.075f, 0.2f}},
                                           {"Card", 57, Vec2{0, 0.15f}}}) {
    box->SetBox(type, value, 1);
    const Vec2 size = box->tex1->Size();
    // With no height the expected offset would shrink to nothing, and the comparison would prove
    // little.
    ASSERT_GT(size.y, 0) << type;
    EXPECT_EQ(box->tex1->GetNode()->LocalPosition(), Vec3::From(shift * size)) << type << " " << value;
  }
  box->SetBox("Gold", 10, -1);
  EXPECT_EQ(box->tex1->GetNode()->LocalPosition(), Vec3{}) << "the next reward's picture stands in the middle";
}

TEST_F(RewardTest, AReusedBoxKeepsNothingOfTheLastReward) {
  const auto box = Show<ItemBox>(R"(<RewardIcon goldUseKFormat="true"/>)");
  // Gathers what a reward can change about a tile, from sizes and colour to the tooltip, into one
  // string, so that two states can be compared whole and a failure prints both.
  const auto look = [&] {
    return ToJson(List<Value>{box->gemImg->Width(), box->tex1->Width(), box->tex2->Height(), box->gemNum->color.ToHex(),
                              box->gemImg->IsActiveInScene(), box->cardFrame->IsActive(), Caption(box),
                              box->tooltip->TOOLTIP_STRING, box->tooltip->descTextOverride, box->tooltip->IsEnabled()});
  };
  // Gold is still written out at 9999, and Cash is not shortened even at 50000, although the tile
  // asks for the short form of gold.
  for (const auto& [type, value, caption] : {std::tuple{"Gold", 9999, "9999"}, {"Cash", 50000, "50000"}}) {
    box->SetBox(type, value, -1);
    EXPECT_EQ(Caption(box), caption);
  }
  box->SetBox("Gold", 12999, -1);
  // The thousands are cut off and not rounded, which would give 13K.
  EXPECT_EQ(Caption(box), "12K");
  // The reference: so far the tile has held nothing but gold and cash.
  const std::string fresh = look();
  for (std::string type :
       {"Card", "RandomCard", "SelectMythCard", "CardPiece", "HeroPiece", "Rune", "CardBack", "None"}) {
    // Another kind goes in, then the same gold as before, so any difference from the reference was
    // left by that kind. CardBack is asked for record 0, the others for 1.
    box->SetBox(type, type == "CardBack" ? 0 : 1, 30);
    box->SetBox("Gold", 12999, -1);
    EXPECT_EQ(look(), fresh) << type;
  }
  box->SetBox("GoldMembership", 30, -1);
  EXPECT_EQ(box->tooltip->TOOLTIP_STRING, "300,000 gold at once, and 50,000 more every day.")
      << "the shipped membership's";
}

TEST_F(RewardTest, ATooltipShowsBesideItsWidgetWhileHeldAndStaysOnScreen) {
  // The view's centre at 170, 380 plus half its size reaches 270, 480, the corner of a 540 by 960
  // screen. A tooltip there has no room above or to the right and has to be moved inwards.
  const auto root = Show(R"(<Widget><RewardIcon name="middle"/>
      <ScrollView size="200 200" pos="170 380"><RewardIcon name="corner" scale="0.7"/></ScrollView></Widget>)");
  for (Handle<ItemBox> box : root->GetAllInChildren<ItemBox>()) {
    const bool middle = box->GetNode()->Name() == "middle";
    box->SetBox(middle ? "Gold" : "Card", 54, 1);
    box->tooltip->OnPress(true);
    // A second press without a release must not open a second box, which the count below checks.
    box->tooltip->OnPress(true);
    engine->StepFrames(3);
    const auto shown = root->GetAllInChildren<UserTooltip>();
    ASSERT_EQ(shown.Count(), 1);
    const Rect place = shown[0]->bound->BoundsIn(root);
    if (middle) EXPECT_NEAR(place.Bottom(), 42 + 8, 0.1f);
    // The part on the screen is as wide as the whole box, so nothing is cut off at the sides. The
    // next check does the same for the top.
    EXPECT_NEAR(place.Intersection(Screen::DesignRect()).width, place.width, 0.1f);
    EXPECT_LT(place.Top(), Screen::DesignRect().Top());
    Shot("tooltip-" + box->GetNode()->Name());
    // The two ways for a tooltip to end: the finger lifts, or the tile is hidden while still
    // pressed and no release comes.
    middle ? box->tooltip->OnPress(false) : box->SetActive(false);
    engine->Step();
    // The search includes inactive nodes, so the box has to be gone and not just hidden.
    EXPECT_FALSE(root->GetInChildren<UserTooltip>(Search::WithInactive));
  }
}

TEST_F(RewardTest, ATooltipInAScrollViewFollowsItsWidgetAndIsKeptInTheView) {
  const auto view = Show<ScrollView>(R"(<ScrollView size="300 300" restrictWithinPanel="false">
      <Sprite sprite="Gold" size="60 60" pos="-60 0" component="TooltipBtn" x="right" bountInPanel="true"
              TOOLTIP_STRING="A text long enough to reach past the right edge of the view"/></ScrollView>)");
  const Handle<TooltipBtn> button = view->GetInChildren<TooltipBtn>();
  button->OnPress(true);
  engine->StepFrames(2);
  const Handle<UserTooltip> box = view->GetNode()->Parent()->GetInChildren<UserTooltip>();
  ASSERT_TRUE(box);
  // With bountInPanel the box is held within the view around the button and not merely within the
  // screen.
  EXPECT_EQ(box->bountTargetPanel, view.As<Panel>());
  // The way from the widget to the box, in world space. If it is the same before and after
  // scrolling, the box has moved along.
  const auto gap = [&] { return box->bound->GetNode()->WorldPosition() - button->GetNode()->WorldPosition(); };
  // The shift that would bring the box back into the view, which is zero when it already fits.
  const auto inside = [&] { return view->OffsetToKeepInside(box->bound->BoundsIn(view)); };
  const Vec3 before = gap();
  EXPECT_NEAR(inside().Length(), 0, 0.01f);
  EXPECT_GT(before.x, 0) << "right of the widget";

  // Scrolled while the button is still held, so the same open box has to follow.
  view->SetScroll(view->Scroll() + Vec2{0, 40});
  engine->StepFrames(2);
  EXPECT_NEAR(Distance(gap(), before), 0, 0.01f) << "moved with the widget";
  EXPECT_NEAR(inside().Length(), 0, 0.01f);
  button->OnPress(false);
  engine->Step();
  EXPECT_FALSE(view->GetNode()->Parent()->GetInChildren<UserTooltip>(Search::WithInactive));
}

TEST_F(RewardTest, AMissingRecordLeavesTheTooltipOff) {
  const auto button = Show<TooltipBtn>(R"(<Sprite sprite="Gold" component="TooltipBtn"/>)");
  // The record is missing by its value for Card, Rune and Equipment, and by its extra for the
  // pieces and the select box. A negative number has to be handled like one that is too large.
  for (const auto& [type, value, extra] : {std::tuple{"Card", 99999, -1},
                                           {"CardPiece", 1, 99999},
                                           {"Rune", 99999, 1},
                                           {"Equipment", -7, -1},
                                           {"RewardSelectBox", 1, 99999}}) {
    // A valid reward comes first each time, so that the button is on and has a text which the
    // missing record must then take away.
    ItemBox::SetRewardTooltip(button, "Gold", 5, -1);
    ASSERT_TRUE(button->IsEnabled());
    ItemBox::SetRewardTooltip(button, type, value, extra);
    EXPECT_FALSE(button->IsEnabled()) << type;
    EXPECT_EQ(button->TOOLTIP_STRING, "") << type;
  }
}

// How a reward kind leaves the button's enabled state, and what a press shows; a reused button never explains the
// reward it showed before.
TEST_F(RewardTest, EachRewardKindEnablesItsTooltipItsOwnWay) {
  const auto button = Show<TooltipBtn>(R"(<Sprite sprite="Gold" size="60" component="TooltipBtn"/>)");
  const int hero = MasterTable::Instance().MasterCard.First()->ID;
  // Presses, reads the text and lets go again, so the next case starts without an open box. When
  // the press opens nothing the result is an empty string, which one of the cases expects.
  const auto shows = [&] {
    button->OnPress(true);
    engine->StepFrames(2);
    const Handle<UserTooltip> box = button->GetInChildren<UserTooltip>();
    const std::string text = box ? box->desc->GetText() : "";
    button->OnPress(false);
    engine->Step();
    return text;
  };
  struct Case {
    const char* type;
    int value, extra;
    bool enabledBefore, enabledAfter;
  };
  // Equipment, Gold and a known card back switch the button on; an unknown kind and a missing card
  // back switch it off. HeroPiece, GoldMembership and GachaTicket leave it as it was, which is why
  // HeroPiece appears with both starting states.
  for (const auto& [type, value, extra, before, after] : {
           Case{"Equipment", 1, -1, false, true},
           {"HeroPiece", 4, hero, false, false},
           {"HeroPiece", 4, hero, true, true},
           {"GoldMembership", 30, -1, false, false},
           {"GachaTicket", 69, -1, false, false},
           {"GachaTicket", 12, -1, true, true},
           {"CardBack", 0, -1, false, true},
           {"CardBack", 99999, -1, true, false},
           {"Gold", 5, -1, false, true},
           {"NoSuchKind", 5, -1, true, false},
       }) {
    ItemBox::SetRewardTooltip(button, "HeroPiece", 1, hero);  // a reward in code, then the next kind
    // Set after the first reward, since that call may touch the state as well and the case has to
    // start from its own value.
    button->SetEnabled(before);
    ItemBox::SetRewardTooltip(button, type, value, extra);
    EXPECT_EQ(button->IsEnabled(), after) << type << " " << value;
    if (!after) continue;
    const std::string text = shows();
    // Wrapped in a string because the type is a character pointer, and comparing pointers would
    // not compare the letters.
    if (std::string(type) == "HeroPiece") {
      EXPECT_EQ(text, MasterTable::Instance().MasterCard.First()->GetHeroPieceTooltip(user));
    } else if (std::string(type) == "GachaTicket") {
      EXPECT_EQ(text, "") << "only the ticket of new legends is explained";
    } else {
      // The hero piece was set on this button just before, so its text appearing here would mean
      // that the old explanation had survived.
      EXPECT_NE(text, MasterTable::Instance().MasterCard.First()->GetHeroPieceTooltip(user)) << type;
      EXPECT_FALSE(text.empty()) << type;
    }
  }
}

// Without a width of its own the text grows on one line; with one it wraps there, and a short text keeps its width.
TEST_F(RewardTest, ATooltipWrapsOnlyAtItsOwnWidth) {
  const auto button = Show<TooltipBtn>(R"(<Sprite sprite="Gold" size="60" component="TooltipBtn" y="top"
      isVertical="true" TOOLTIP_STRING="A tooltip of some words that runs on for well over two hundred units"/>)");
  // The width and the text are set before the press that builds the box. The size is copied before
  // the release, because the box is gone after it.
  const auto shown = [&](int width, const std::string& text) {
    button->descWidth = width;
    button->TOOLTIP_STRING = text;
    button->OnPress(true);
    engine->StepFrames(2);
    const Vec2 size = button->GetInChildren<UserTooltip>()->desc->Size();
    button->OnPress(false);
    engine->Step();
    return size;
  };
  // A width of 0 stands for none. The text then runs past 200 on one line, so the limit of 200 in
  // the next call really has to break it.
  const Vec2 free = shown(0, button->TOOLTIP_STRING);
  EXPECT_GT(free.x, 200);
  const Vec2 wrapped = shown(200, button->TOOLTIP_STRING);
  EXPECT_LE(wrapped.x, 200);
  EXPECT_GT(wrapped.y, free.y);
  // The width is an upper limit, not a fixed size.
  EXPECT_LT(shown(200, "Short").x, 200);
}

// The box hangs under its widget: it grows with a widget scaled up, and keeps its size under one scaled down.
TEST_F(RewardTest, ATooltipGrowsWithAWidgetScaledUpButNeverShrinks) {
  const auto widget = Show(R"(<Widget><Sprite sprite="Gold" size="60" component="TooltipBtn" y="top"
      isVertical="true" TOOLTIP_STRING="Gold"/></Widget>)");
  const Handle<TooltipBtn> button = widget->GetInChildren<TooltipBtn>();
  // Returns the height of the box as it appears on the screen. It is measured in the space of the
  // widget's parent, which is not scaled; in the widget's own space the scale would cancel out.
  const auto height = [&](float scale) {
    widget->GetNode()->SetLocalScale({scale, scale, 1});
    button->OnPress(true);
    engine->StepFrames(2);
    const Handle<UserTooltip> box = button->GetInChildren<UserTooltip>();
    const Handle<Node> screen = widget->GetNode()->Parent();
    const Rect bound = box->bound->BoundsIn(screen);
    const Rect shown = Widget::On(*button->GetNode())->BoundsIn(screen);
    // The gap grows with the box: 12 at a scale of 1.5, but still 8 at 0.5.
    EXPECT_NEAR(bound.Bottom(), shown.Top() + 8 * std::max(scale, 1.0f), 0.5f) << "half a margin above, at " << scale;
    button->OnPress(false);
    engine->Step();
    return bound.height;
  };
  const float plain = height(1);
  EXPECT_NEAR(height(1.5f), plain * 1.5f, 0.5f);
  // At half size the box has to undo its parent's scale to stay as high as at scale 1.
  EXPECT_NEAR(height(0.5f), plain, 0.5f);
}

TEST_F(RewardTest, RankBandsNameTheirRangeAndMarkThePlayers) {
  const auto table = New<MasterRank>();
  // Each record gives only the first rank of its band, and the next record closes it: 2 runs to 3,
  // 4 runs to 10, and the last band stays open.
  for (int rank : {1, 2, 4, 11}) {
    table->RewardInfo.Add(New<RankReward>());
    table->RewardInfo.Last()->Rank = rank;
    table->RewardInfo.Last()->Reward = {New<GeneralReward>("Cash", 1000 / rank)};
  }
  const auto list = Show<UIList>(R"(<Column component="UIList"><RankRewardRow/></Column>)");
  list->Apply(table->RewardInfo);
  List<std::string> rows;
  for (auto row : list->GetAllItems<ListItemRankReward>()) {
    // The row gets the whole table because the end of its band comes from its neighbour. The
    // player's rank of 7 falls between 4 and 10, so only the third row carries the colour mark.
    row->UpdateRankInfo(table, 7, ERankViewState::Start);
    rows.Add(row->rank->GetText() + (row->background->IsActive() ? " striped" : ""));
  }
  Shot("rank-rewards");
  // The stripes fall on every other row, beginning with the first.
  EXPECT_EQ(Text::Join(rows, "|"), "Rank 1 striped|Rank 2 ~ 3|[8CD045]Rank 4 ~ 10 striped|Rank 11 ~");
}

}  // namespace

/*
 * Plays the reveal of a summon by touch and measures on the screen whether its cards, marks and
 * counters stand clear of one another. LaidOut waits for the rows to stand, and PlayReveal then
 * touches its way through them to the end. The Expect methods compare screen rectangles of what is
 * shown at the moment of the call, so the rows must be up by then, and the check against the
 * counters needs the line that ShowATickerLine puts up. Touches, by name or by point, turn the
 * not-yet requests they raise into test failures.
 */
#include "app/road/summon_road.h"

#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"

#include "base/json.h"
#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/master_card.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/broadcaster.h"
#include "features/gacha/gacha_screens.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"

// Drops the requests left from before, so that the first touch is not blamed for them.
SummonRoadTest::SummonRoadTest() { TakeNotYetRequests(); }

void SummonRoadTest::Tap(const std::string& target) {
  LiveGameTest::Tap(target);
  for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << target << ": " << feature;
}

Handle<CardGachaGetView> SummonRoadTest::Reveal() { return Scenes::Find<CardGachaGetView>(); }

// Touches a bare point, for cards that are picked by place and not by name. The requests are taken
// only after the release and a short wait, so that what the release sets off is counted too.
void SummonRoadTest::TapAt(Vec2 point) {
  Input::InjectPointer(point, true);
  driver->Wait(0.05f);
  Input::InjectPointer(point, false);
  driver->Wait(0.2f);
  for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "on a card: " << feature;
}

// Right only for nodes that the interface camera draws; the point is the node's origin.
Vec2 SummonRoadTest::OnScreen(const Handle<Node>& node) {
  return Camera::Interface()->WorldToScreen(node->WorldPosition()).XY();
}

List<Handle<UIListItemGachaCard>> SummonRoadTest::LaidOut(int count) {
  // The count must match exactly: a summon that lays out more or fewer rows ends in the wait's
  // failure.
  driver->WaitUntil([&] { return Reveal() && !Reveal()->IsSummoning() && Reveal()->Rows().Count() == count; },
                    "the cards to be laid out");
  driver->Wait(1.5f);
  return Reveal()->Rows();
}

// Each step answers one thing: an open pop-up first, then a card waiting in full, then the first
// row still face down, or else it lets time pass. With nothing to touch, 400 steps of 0.3 seconds
// give up after 120 seconds of waiting. The reveal must already be open.
void SummonRoadTest::PlayReveal(const std::string& which) {
  // Gathers the words of every pop-up in this reveal, and none from the one before.
  rewardWords.Clear();
  for (int step = 0; step < 400 && !Reveal()->IsFinished(); ++step) {
    if (const Handle<RewardPopUp> popup = Scenes::Find<RewardPopUp>()) {
      driver->WaitUntil([&] { return driver->IsVisible("RewardPopup/button"); }, "the pop-up's button");
      Shot(which + "-rewards");
      for (const Handle<Label> label : popup->GetNode()->GetAllInChildren<Label>()) {
        if (label->IsActiveInScene()) rewardWords.Add(label->GetText());
      }
      // Every reward that the summon pays is drawn: a tile without a picture tells the player nothing.
      for (const Handle<RewardPopupItem>& tile : popup->Tiles()) {
        const Handle<ItemBox> box = tile->itemBox;
        const auto drawn = [](const auto& picture) {
          return picture && picture->IsActiveInScene() && picture->GetTexture();
        };
        // A hidden tile passes; a shown one needs any one of the three pictures, active and with a
        // texture.
        EXPECT_TRUE(!tile->IsActiveInScene() || drawn(box->gemImg) || drawn(box->tex1) || drawn(box->shopIconImg))
            << which << ": a reward tile without a picture, " << box->type << " " << box->gemNum->GetText();
      }
      Tap("RewardPopup/button");
    } else if (Reveal()->waiting) {
      TapAt(OnScreen(Reveal()->illustrationCardPos));
      driver->Wait(0.6f);
    } else if (const auto row = Reveal()->Rows().Find([](const auto& one) { return !one->flipped; })) {
      TapAt(OnScreen(row->cardViewer->GetNode()));
      driver->Wait(0.4f);
    } else {
      driver->Wait(0.3f);
    }
  }
  ASSERT_TRUE(Reveal()->IsFinished()) << "the reveal came to its end: " << which;
  driver->Wait(0.6f);
  // Checked after the pause, so that a card menu opened by the last touch has had time to appear.
  ASSERT_FALSE(Scenes::Find<CardMenu>()) << "the last touch asked for no card's details: " << which;
}

void SummonRoadTest::ExpectMarksClearOfTheMasteries(const std::string& where) {
  List<Rect> masteries;
  for (const Handle<UIListItemCardTableMastery>& token : MainCardTable::Instance->mastery->masterys) {
    const Handle<SpriteRenderer> picture = token->background;
    if (!picture->IsActiveInScene() || !picture->sprite) continue;
    const Rect local = picture->LocalRect();
    const Handle<Node> at = picture->GetNode();
    // The table's pictures may belong to another camera than the cards, so both are compared as
    // places on the screen.
    const Camera& camera = *Camera::ForLayer(at->Layer());
    const Vec2 a = camera.WorldToScreen(at->ToWorld(Vec3{local.Left(), local.Bottom(), 0})).XY();
    const Vec2 b = camera.WorldToScreen(at->ToWorld(Vec3{local.Right(), local.Top(), 0})).XY();
    // Either corner may come out with the smaller coordinate: (300, 80) and (220, 140) give the
    // edges 220, 80, 300 and 140.
    masteries.Add(Rect::FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
  }
  ASSERT_FALSE(masteries.Empty()) << where << ": the table's masteries";
  int marks = 0;
  for (const Handle<UIListItemGachaCard>& row : Reveal()->Rows()) {
    if (!row->getHeroPiece->IsActiveInScene()) continue;
    ++marks;
    const Rect mark = SeenPlace(game->GetFrontEnd(), row->getHeroPiece);
    for (const Rect& mastery : masteries) {
      EXPECT_FALSE(mark.Overlaps(mastery))
          << where << ": the mark of " << row->data->ci->GetMasterCard()->GetName() << " on a mastery of the table";
    }
  }
  // With no mark shown the loop above compares nothing, so the summon must bring at least one
  // copy.
  EXPECT_GT(marks, 0) << where << ": no copy's mark to see";
}

void SummonRoadTest::ShowATickerLine() {
  const Handle<GachaBroadcaster> ticker = MainMenu::Instance->gachaBroadcaster;
  ASSERT_TRUE(ticker);
  // Hands the ticker an answer directly, so that a line shows without waiting for anyone's summon.
  ticker->OnFetched(ParseJson(R"({"List": [{"Nickname": "Mirela Voss#5824", "MasterCardID": 3}]})").AsMap());
  driver->WaitUntil([&] { return !SeenPlace(game->GetFrontEnd(), ticker->label->GetNode()).IsEmpty(); },
                    "the ticker's line");
}

void SummonRoadTest::ExpectRowsClearOfOneAnotherAndOfTheCounters(const std::string& where) {
  FrontEnd& frontEnd = game->GetFrontEnd();
  const Rect words = SeenPlace(frontEnd, MainMenu::Instance->gachaBroadcaster->label->GetNode());
  const Rect counters = SeenPlace(frontEnd, Reveal()->gaurenteeRoot->GetNode());
  // An empty place would make the comparisons below meaningless.
  ASSERT_FALSE(words.IsEmpty()) << where << ": the ticker's line";
  ASSERT_FALSE(counters.IsEmpty()) << where << ": the guarantee's counters";
  EXPECT_FALSE(words.Overlaps(counters)) << where << ": the guarantee's counters over the ticker's line";
  struct Part {
    int row;
    std::string what;
    Rect place;
  };
  List<Part> parts;
  const List<Handle<UIListItemGachaCard>> rows = Reveal()->Rows();
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<UIListItemGachaCard>& row = rows[i];
    const auto add = [&](const std::string& what, const Handle<Node>& node) {
      // Rows differ in the marks they show; a missing or hidden one takes no part.
      if (!node || !node->IsActiveInScene()) return;
      const Rect place = SeenPlace(frontEnd, node);
      if (!place.IsEmpty()) parts.Add({i, what, place});
    };
    add("card", row->cardViewer->GetNode());
    add("copy's mark", row->getHeroPiece);
    add("same-card count", row->sameCount->GetNode());
    add("new mark", row->newCardObj);
  }
  for (const Part& part : parts) {
    const std::string name = rows[part.row]->data->ci->GetMasterCard()->GetName();
    EXPECT_FALSE(part.place.Overlaps(counters))
        << where << ": the " << part.what << " of " << name << " under the guarantee's counters";
    for (const Part& other : parts) {
      // Skips parts of the same row, which may lie on each other, and takes each pair of rows
      // once: two rows of two parts make four comparisons.
      if (other.row <= part.row) continue;
      EXPECT_FALSE(part.place.Overlaps(other.place))
          << where << ": the " << part.what << " of " << name << " on the " << other.what << " of "
          << rows[other.row]->data->ci->GetMasterCard()->GetName();
    }
  }
}

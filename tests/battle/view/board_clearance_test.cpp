/*
 * Puts texts, buffs, hit numbers and a raid's records on a live battle view and checks that their
 * rectangles keep clear of each other. Each test sets up what is to be shown, runs the engine so
 * that layout and movement take effect, and then measures everything in the view's own space,
 * where y grows upward. Several tests repeat the checks at three screen sizes, and the pictures
 * taken with Shot record the result. The size belongs to Screen and not to a test, so both
 * fixtures put it back to 540x960 when they go.
 */
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_buff.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/raid_damage_bar.h"
#include "battle/view/widgets/raid_damage_meter.h"
#include "battle/view/widgets/user_buff_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/client/raid_cache.h"
#include "data/player/raid_records.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/counters/num_effect.h"
#include "ui/widgets/equipment/user_equip_viewer.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

// What the player must be able to read on the first battle's board stays clear of what stands around it.
class BoardClearance : public GameViewTest {
 protected:
  BoardClearance() : GameViewTest(0, 5) {}
  // This runs also when an ASSERT has left a test early in another size, so the next test still
  // starts at 540x960.
  ~BoardClearance() override { Screen::SetSize(540, 960); }

  // A thing without bounds gives a default Rect and no failure. A test that relies on the thing
  // being there must check that separately, as the raid test does with the toast's width.
  Rect Bounds(const NodeLike& thing) const {
    const std::optional<Rect> bounds = Widget::BoundsOf(thing, view);
    return bounds ? *bounds : Rect{};
  }
};

// The buffs made here share a name and a lifetime and differ in id, type and value. The id is what
// the failure messages print.
Ref<UserBuff> Buff(int id, BuffType type, double value) {
  const Ref<UserBuff> buff = New<UserBuff>();
  buff->ID = id;
  buff->buffType = type;
  buff->value = value;
  buff->lifeTime = 3;
  buff->name = "Rally";
  return buff;
}

TEST_F(BoardClearance, TheLeadersCrownStaysOnItsCardAndOffTheMultiplier) {
  view->totalMulText->text->SetText("X 1.44");
  for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
    const Handle<CardViewer> card = place->realCard;
    ASSERT_TRUE(card);
    // The crown is switched on for each field card, whichever one leads, so that the check covers
    // all the places and not just the leader's.
    card->leaderMark->SetActive(true);
  }
  // The step lies between the changes and the measuring, so the bounds belong to a frame that
  // knows the new text and the active crowns.
  engine->Step();
  const Rect multiplier = view->totalMulText->text->BoundsIn(view);
  for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
    const Rect crown = place->realCard->leaderMark->Get<Widget>()->BoundsIn(view);
    const Rect card = place->realCard->Get<Widget>()->BoundsIn(view);
    // The intersection equals the crown only when the whole crown lies within the card; a crown
    // sticking out on one side would be cut there and the two would differ.
    EXPECT_EQ(card.Intersection(crown), crown) << "the crown stands inside its card";
    EXPECT_FALSE(crown.Overlaps(multiplier));
  }
  Shot("board-leader-crowns");
}

// The combination's title and its multiplier stand whole in the band between the landscape's edge and the field's
// cards, at each size.
TEST_F(BoardClearance, TheCombinationsTitleAndMultiplierStandClearOfTheField) {
  view->combinationText->SetText("Flush");
  view->totalMulText->text->SetText("X 12.50");
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    // The new size needs frames to reach the layout; bounds read straight after SetSize could
    // still be those of the size before.
    engine->StepFrames(3);
    const Rect title = view->combinationText->BoundsIn(view);
    const Rect multiplier = view->totalMulText->text->BoundsIn(view);
    // The edge is the top of the title's parent widget. As y grows upward, a title whose top is no
    // higher than this edge, give or take half a unit, stands below the landscape.
    const float edge = view->combinationText->GetNode()->Parent()->Get<Widget>()->BoundsIn(view).Top();
    EXPECT_LE(title.Top(), edge + 0.5f) << "below the landscape at " << width << "x" << height;
    EXPECT_FALSE(title.Overlaps(multiplier)) << width << "x" << height;
    for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
      const Rect card = Bounds(place->realCard);
      EXPECT_FALSE(card.Overlaps(multiplier)) << place->GetNode()->Name() << " at " << width << "x" << height;
      EXPECT_FALSE(card.Overlaps(title)) << place->GetNode()->Name() << " at " << width << "x" << height;
    }
  }
  Screen::SetSize(540, 960);
  Shot("board-combination");

  // The field rises as the player readies its attack: the raised cards, their crowns and badges too, stay under the
  // band.
  List<float> restingTops;
  // Read before AttackReady and kept in the order of fieldPlaces, so that each raised card is
  // compared with its own resting height by index.
  for (const Handle<FieldCardPlace>& place : view->fieldPlaces) restingTops.Add(Bounds(place->realCard).Top());
  view->ccc->AttackReady();
  // Half a second of engine time lets the cards travel before they are measured.
  engine->StepFor(0.5f);
  const Rect title = view->combinationText->BoundsIn(view);
  const Rect multiplier = view->totalMulText->text->BoundsIn(view);
  for (int index = 0; index < view->fieldPlaces.Count(); ++index) {
    const Handle<FieldCardPlace>& place = view->fieldPlaces[index];
    const Rect card = Bounds(place->realCard);
    // Without this check the two below could pass on cards that never moved. A card whose top
    // rested at -100 must now have it above -80.
    EXPECT_GT(card.Top(), restingTops[index] + 20) << place->GetNode()->Name() << " has risen";
    EXPECT_FALSE(card.Overlaps(multiplier)) << place->GetNode()->Name() << " raised";
    EXPECT_FALSE(card.Overlaps(title)) << place->GetNode()->Name() << " raised";
  }
  Shot("board-combination-raised");
}

// The titles have one place, beside the multiplier: two of them keep letters near the size of a single one's.
TEST_F(BoardClearance, TwoCombinationsTitlesStandBesideTheMultiplierInLettersNearlyAsLargeAsOnes) {
  view->totalMulText->text->SetText("X 12.50");
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    view->combinationText->SetText("Flush");
    engine->StepFrames(3);
    // The height of a single line is kept before the text is replaced, and read anew at each size,
    // since the letters may be scaled differently there.
    const float oneLine = view->combinationText->PrintedSize().y;
    const Rect alone = view->combinationText->BoundsIn(view);
    view->combinationText->SetText("Rainbow\nPair");
    engine->StepFrames(3);
    const Rect title = view->combinationText->BoundsIn(view);
    const Rect multiplier = view->totalMulText->text->BoundsIn(view);
    const std::string at = std::to_string(width) + "x" + std::to_string(height);
    // Equal right edges show that the second title does not push the block sideways, whatever the
    // widths of the words.
    EXPECT_NEAR(title.Right(), alone.Right(), 0.5f) << "one place, right-aligned, for one title and for two at " << at;
    // Two lines at full size would print about twice as high as one, so 1.6 lets the letters
    // shrink to roughly four fifths. If one line is 40 high, two must be at least 64, or 32 each.
    EXPECT_GE(view->combinationText->PrintedSize().y, 1.6f * oneLine) << "two lines of nearly one's size at " << at;
    EXPECT_LE(title.Right(), multiplier.Left()) << "left of the multiplier at " << at;
    // The block is held at its right edge and so grows leftward; a long title would leave the
    // screen on this side first.
    EXPECT_GE(title.Left(), Screen::DesignRect().Left()) << at;
    for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
      EXPECT_FALSE(Bounds(place->realCard).Overlaps(title)) << place->GetNode()->Name() << " at " << at;
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  Shot("board-two-combinations");
}

// The buffs stand in one row, clear of the board, the rules in force and what a raid or a ban shows under them; a
// pressed buff's description opens over none of them and within the screen, also for the last of seven on a narrow
// screen.
TEST_F(BoardClearance, ThePlayersBuffsStandInARowClearOfTheBoardAndTheRules) {
  // Seven buffs of seven different types, numbered from 1 in the order of the row, so the id in a
  // message tells the place in it.
  view->userInfo->UpdateUserMagicIcon({Buff(1, BuffType::Shield, 62), Buff(2, BuffType::IncreaseAttack, 0.125),
                                       Buff(3, BuffType::RecoverDisturbed, 0.3), Buff(4, BuffType::Silence, 1),
                                       Buff(5, BuffType::Weaken, 0.2), Buff(6, BuffType::ReflectAll, 0.5),
                                       Buff(7, BuffType::IncreaseRecover, 0.25)});
  // Several rules are added so that the background measured below has a number of icons to hold.
  for (const int turns : {10, 2, 5, 9}) {
    view->extraComponentIconController->AddIcon(turns, "SkillMeteor", turns, "20%", false, false);
  }
  // The raid board and the banned list are both switched on by hand, so that the row is checked
  // against the two at once.
  view->DamageMeter->SetActive(true);
  view->BannedCardsList->GetNode()->SetActive(true);
  const List<Handle<UserBuffIcon>> icons = view->userInfo->userBuffTable->GetAllInChildren<UserBuffIcon>();
  // The loops below run over whatever icons there are, so a missing one would go unnoticed without
  // this count.
  ASSERT_EQ(icons.Count(), 7);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFor(1);
    const std::string size = Format("{0}x{1}", width, height);
    // Gathered anew at each size, because the pieces move with the screen. The name beside each
    // rectangle tells in a failure what the buff ran into.
    List<std::pair<std::string, Rect>> others{{"deck", Bounds(view->deckArea)},
                                              {"rules", Bounds(view->extraComponentIconController->background)},
                                              {"raid board", Bounds(view->DamageMeter)},
                                              {"banned list", Bounds(view->BannedCardsList)}};
    for (const Handle<HandCardPlace>& place : view->handPlaces) others.Add({place->GetNode()->Name(), Bounds(place)});
    for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
      others.Add({place->GetNode()->Name(), Bounds(place)});
    }
    const Rect screen = Screen::DesignRect();
    // Touching an edge counts as on screen. With y growing upward, the bottom may not be below the
    // screen's and the top may not be above it.
    const auto onScreen = [&](const Rect& r) {
      return r.Left() >= screen.Left() && r.Right() <= screen.Right() && r.Bottom() >= screen.Bottom() &&
             r.Top() <= screen.Top();
    };
    List<Rect> row;
    for (const Handle<UserBuffIcon>& icon : icons) {
      const Rect shown = icon->Get<Widget>()->BoundsIn(view);
      // The first icon has nothing before it. Each later one must share its neighbour's height
      // within half a unit and start no further left than that neighbour ends, which together make
      // a single row without overlap.
      if (!row.Empty()) {
        EXPECT_NEAR(shown.Center().y, row.Last().Center().y, 0.5f) << "one row at " << size;
        EXPECT_GE(shown.Left(), row.Last().Right()) << "buff " << icon->ID << " beside the one before at " << size;
      }
      row.Add(shown);
      EXPECT_TRUE(onScreen(shown)) << "buff " << icon->ID << " at " << size;
      for (const auto& [name, other] : others) {
        EXPECT_FALSE(shown.Overlaps(other)) << "buff " << icon->ID << " and " << name << " at " << size;
      }
    }
    for (int pressed = 0; pressed < icons.Count(); ++pressed) {
      // The pointer is injected in screen coordinates, while the icon's centre is known in the
      // world, so the camera converts it at the present size.
      const Vec3 at = Camera::Interface()->WorldToScreen(icons[pressed]->Get<Widget>()->WorldCenter());
      Input::InjectPointer({at.x, at.y}, true);
      // The press needs some engine time to be noticed and to open the description.
      engine->StepFor(0.1f);
      ASSERT_TRUE(view->userInfo->userBuffTooltip->IsActiveInScene()) << "buff " << icons[pressed]->ID;
      const Rect tooltip = Bounds(view->userInfo->userBuffTooltip);
      EXPECT_TRUE(onScreen(tooltip)) << "buff " << icons[pressed]->ID << "'s description at " << size;
      // The pressed buff is among the icons checked, so the description may not cover its own icon
      // either.
      for (const Handle<UserBuffIcon>& icon : icons) {
        EXPECT_FALSE(tooltip.Overlaps(icon->Get<Widget>()->BoundsIn(view)))
            << "buff " << icons[pressed]->ID << "'s description over buff " << icon->ID << " at " << size;
      }
      // The index counts from 0 and the picture's name from 1: these are the second and the
      // seventh buff, saved with the endings 2 and 7.
      if ((pressed == 1 || pressed == 6) && width == 540 && height == 960)
        Shot(Format("board-buff-pressed-{0}", pressed + 1));
      // The pointer is let go and time passes before the next icon, so that each press starts from
      // a released pointer.
      Input::InjectPointer({at.x, at.y}, false);
      engine->StepFor(0.1f);
    }
  }
  Screen::SetSize(540, 960);
  Shot("board-buffs");
}

TEST_F(BoardClearance, ANumberStaysOnItsMonsterWhenTheScreenChangesItsHeight) {
  // The shape must change and not only the scale: 1080x2340 is about 2.17 times as high as wide,
  // 540x960 about 1.78 times.
  Screen::SetSize(1080, 2340);
  engine->StepFrames(2);
  const Handle<MonsterViewer> monster = view->monsterMap.Values().First();
  const Handle<NumEffect> number = view->AddNumEffectObj(monster->GetNode(), -87, 0, false, 1);
  ASSERT_TRUE(number);
  // The distance between number and monster is compared, not the number's position, since the
  // monster itself may move when the board is laid out again.
  const Vec3 apart = number->GetNode()->WorldPosition() - monster->GetNode()->WorldPosition();
  Screen::SetSize(540, 960);
  engine->StepFrames(2);
  const Vec3 after = number->GetNode()->WorldPosition() - monster->GetNode()->WorldPosition();
  EXPECT_NEAR(after.x, apart.x, 1e-4f);
  EXPECT_NEAR(after.y, apart.y, 1e-4f) << "the monster moved with the board, and the number with it";
}

// Three hits on one monster in quick succession: each number stands clear of the others while they show, and once
// they have gone the next one comes back to the monster's own place.
TEST_F(BoardClearance, NumbersOfHitsInQuickSuccessionStandClearOfEachOther) {
  const Handle<MonsterViewer> monster = view->monsterMap.Values().First();
  List<Handle<NumEffect>> numbers;
  // The last hit has seven digits, so a wide number is among those that must find room.
  for (const int64_t hit : {-258, -151, -1'234'567}) {
    numbers.Add(view->AddNumEffectObj(monster->GetNode(), hit, 0, false, 1));
    ASSERT_TRUE(numbers.Last());
    // The hits come a tenth of a second apart, so the earlier numbers are still showing when the
    // next is added.
    engine->StepFor(0.1f);
  }
  engine->StepFor(0.3f);  // past their pop
  // Starting j after i takes each pair once: 0 with 1, 0 with 2, 1 with 2.
  for (int i = 0; i < numbers.Count(); ++i) {
    for (int j = i + 1; j < numbers.Count(); ++j) {
      EXPECT_FALSE(Bounds(numbers[i]).Overlaps(Bounds(numbers[j]))) << "number " << i << " covers number " << j;
    }
  }
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(2);
    Shot("battle-numbers-" + std::to_string(width) + "x" + std::to_string(height));
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(2);
  // Read only after the screen is back at 540x960, because the later number is measured at that
  // size too. The first number had no other to avoid, so its height is the one to return to.
  const Vec3 first = numbers[0]->GetNode()->WorldPosition();
  engine->StepFor(2.5f);
  const Handle<NumEffect> later = view->AddNumEffectObj(monster->GetNode(), -42, 0, false, 1);
  ASSERT_TRUE(later);
  EXPECT_NEAR(later->GetNode()->WorldPosition().y, first.y, 1e-3f) << "a number after the others have gone";
}

// A raid's battle: the fighters' board beside the boss, with three fighters on it.
class RaidBoardClearance : public GameViewTest {
 protected:
  RaidBoardClearance()
      : GameViewTest(0, 5, [](const Ref<BattleSnapShot>& dealt) {
          dealt->Mod = "Raid";
          // The same id is the key under which the raid's details are put in the cache below;
          // change both together.
          dealt->ModID = "raid-1";
          const auto detail = New<RaidDetailInfo>();
          // The damages fall from 31170 through 9800 to 120, which is why the test looks for
          // Bramble in the third row.
          for (const auto& [name, damage] : {std::pair{"Wandere Ash#5293", 31'170.0}, std::pair{"Wren#0042", 9'800.0},
                                             std::pair{"Bramble#1129", 120.0}}) {
            const auto record = New<UserRaidRecord>();
            record->Nickname = name;
            record->AccDamage = damage;
            record->GameUserObjectID = name;
            detail->records.Add(record);
          }
          // The cache is a shared instance, so the entry stays there after the test; each new
          // fixture sets its own details under the same key.
          RaidCache::Instance().raidDetailInfos.Set("raid-1", detail);
        }) {}
  ~RaidBoardClearance() override { Screen::SetSize(540, 960); }

  Rect Seen(const NodeLike& thing) const {
    const std::optional<Rect> bounds = Widget::BoundsOf(thing, view);
    return bounds ? *bounds : Rect{};
  }
};

// A skill's name shows as a toast 250 above the screen's middle: the fighters' board stands clear of it, of the
// equipment and the runes, at each size; and each fighter's name takes the room its figure leaves.
TEST_F(RaidBoardClearance, TheFightersBoardStandsClearOfTheSkillsToastTheEquipmentAndTheBoss) {
  ASSERT_TRUE(view->DamageMeter->IsActiveInScene());
  const List<Handle<RaidDamageBar>>& rows = view->DamageMeter->Bars;
  ASSERT_EQ(rows.Count(), 4) << "the three fighters and the player";
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    AppServices::Get().Toast("Ring of the Wandering Fairies", 250, 1.5f);
    engine->StepFor(0.5f);
    const std::string at = Format("{0}x{1}", width, height);
    const Rect board = Seen(view->DamageMeter);
    const Rect toast = Widget::BoundsOf(hub->toast, view).value_or(Rect{});
    // A missing toast would give a default Rect, and the overlap check after it would then prove
    // nothing. The width shows that the toast is really there.
    ASSERT_GT(toast.width, 300) << at;
    EXPECT_FALSE(board.Overlaps(toast)) << "the toast over the board at " << at;
    EXPECT_FALSE(board.Overlaps(Seen(view->equipViewer))) << "the equipment at " << at;
    EXPECT_FALSE(board.Overlaps(Seen(view->runeBoard))) << "the runes at " << at;
    for (const Handle<RaidDamageBar>& row : rows) {
      const Rect name = Seen(row->UserName);
      const Rect figure = Seen(row->TotalDamage);
      // The name must end where the figure begins or before it, and the figure must end within its
      // own row, so neither is pushed out by the other.
      EXPECT_LE(name.Right(), figure.Left()) << row->UserName->GetText() << " at " << at;
      EXPECT_LE(figure.Right(), Seen(row).Right()) << at;
    }
    if (width == 540 && height == 960) Shot("raid-board-toast");
    // With the half second above, 2.5 seconds pass between one toast and the next, more than the
    // 1.5 given to Toast.
    engine->StepFor(2);
  }
  // The text is the rank, a point and the full nickname, so a shortened name would not match. It
  // is read at the loop's last size, 540x1260.
  EXPECT_EQ(rows[2]->UserName->GetText(), "3. Bramble#1129") << "a short figure leaves the whole name";
}

}  // namespace

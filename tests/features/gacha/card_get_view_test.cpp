#include "features/gacha/card_get_view.h"

#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/screen.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

class CardReveal : public ScreenTest {
 protected:
  // A new card of the first master card of that tier.
  static Ref<CardInfo> CardOfTier(int tier) {
    const auto master = MasterTable::Instance().MasterCard.Find([tier](const auto& row) { return row->Tier == tier; });
    return CardInfo::CreateMockCardInfo(900 + tier, master->ID, 1, 1);
  }
  Handle<CardGetView> Reveal(const Ref<CardInfo>& card, int copies = 1) {
    closed = 0;
    return Open<CardGetView>("GetSingleCardPopup",
                             [&](Handle<CardGetView> view) { view->Show(card, [this] { ++closed; }, copies); });
  }
  int Shakes() const {
    return hub->heard.Count([](const std::string& line) { return line.rfind("ShakeCamera", 0) == 0; });
  }

  int closed = 0;
};

TEST_F(CardReveal, TheCardLandsByItsTierAndTheBackKeyTurnsItThenCloses) {
  Physics::SetGravity({0, -2, 0});
  const auto view = Reveal(CardOfTier(1), 2);
  engine->StepFor(1.5f);
  const auto area = view->createdCardArea;
  ASSERT_TRUE(area);
  EXPECT_TRUE(area->dropable->detected);
  EXPECT_TRUE(hub->heard.Contains("HideBackBtnUILayer GetSingleCardPopup"));
  EXPECT_EQ(Shakes(), 1);  // on landing, at 0.03
  EXPECT_FLOAT_EQ(view->shakeInput, 0.03f);
  EXPECT_EQ(Physics::Gravity(), (Vec3{0, -9.81f, 0}));
  EXPECT_FALSE(area->flipped);
  Shot("card-reveal-down");

  driver->Back();
  engine->StepFor(0.2f);
  EXPECT_TRUE(area->flipped);
  EXPECT_FALSE(view->closeGroup->IsActive());
  EXPECT_EQ(view->label->GetText(), "Rare hero!");
  driver->Back();  // too early: the controls are not there yet
  engine->StepFor(1.5f);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(view->closeGroup->IsActive());
  EXPECT_EQ(Shakes(), 2);  // and again half a second after the turn
  Shot("card-reveal-up");

  driver->Back();
  Settle();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(view);
  EXPECT_EQ(Physics::Gravity(), (Vec3{0, -2, 0}));  // as it was before the reveal
  Physics::SetGravity({0, -9.81f, 0});
}

TEST_F(CardReveal, ALowCardFallsTiltedWithoutAShakeAndAHighOneStraightAndHeavy) {
  for (const auto [tier, tilted, gravity, shakes] : {std::tuple{0, true, 1.5f, 0}, {3, false, 3.0f, 1}}) {
    hub->heard.Clear();
    const auto view = Reveal(CardOfTier(tier));
    const auto drop = view->createdCardArea->dropable;
    EXPECT_EQ(drop->GetNode()->LocalRotation() != Quat{}, tilted) << tier;
    EXPECT_FLOAT_EQ(drop->body->gravityScale, gravity) << tier;
    engine->StepFor(2);
    EXPECT_EQ(Shakes(), shakes) << tier;
    // Face down on the ground, the card twinkles until it is touched, whatever its tier.
    const auto area = view->createdCardArea;
    EXPECT_TRUE(area->createdEffect.Any([&](const Handle<Node>& effect) {
      return effect && effect->IsActiveInScene() && effect->IsInside(area->effectRoot);
    })) << tier;
    view->Close();
    Settle();
  }
}

// A chapter's card is revealed over the battle that won it, whose own ground catches the monsters' drops.
TEST_F(CardReveal, OverTheBattleTheCardFallsToItsOwnGroundWhileDropsStillLandOnTheBattles) {
  const Ref<Scene> battle = Scenes::LoadNow("Battle2");
  engine->StepFor(0.2f);
  const Handle<Node> battleGround = battle->Roots()[0]->FindDeep("DropGround");
  ASSERT_TRUE(battleGround);
  const Handle<Node> drop = Resources::Spawn("Battle/DropItem", battleGround->Parent());
  drop->SetWorldPosition(battleGround->WorldPosition() + Vec3{0, 0.1f, 0});
  drop->SetActive(true);

  const auto view = Reveal(CardOfTier(3));
  engine->StepFor(2);
  const auto area = view->createdCardArea;
  EXPECT_TRUE(area->dropable->detected);
  const float cardBottom = area->dropable->GetNode()->WorldPosition().y - 168 / Screen::kDesignUnitsPerWorldUnit;
  EXPECT_LT(cardBottom, area->groundPos->WorldPosition().y + 0.05f) << "it came down to the reveal's ground";
  ASSERT_TRUE(drop);
  EXPECT_GT(drop->WorldPosition().y, battleGround->WorldPosition().y - 0.05f) << "the drop rests on the battle's";
  view->Close();
  Settle();
  Scenes::Unload(battle);
  Settle();
}

// The chapter's card is revealed over the battle's results, which stand on the top layer: the reveal is lifted there,
// and the hero's figure has to come along, or the reveal's backdrop covers it and the card shows no one.
TEST_F(CardReveal, OverAScreenOnTheTopLayerTheHeroStillStandsOnItsCard) {
  const auto results = Open("PopupBox");
  results->ApplySceneSortAndDepth("Top", 0, results->kUnchanged, results->kUnchanged);
  const auto takeru =
      MasterTable::Instance().MasterCard.Find([](const auto& row) { return row->Name == "HERO_TAKERU"; });
  const auto view = Reveal(CardInfo::CreateMockCardInfo(937, takeru->ID, 1, 1));
  engine->StepFor(2);
  driver->Tap("cardButton");
  engine->StepFor(1.5f);
  ASSERT_TRUE(view->closeGroup->IsActive());
  const auto card = view->createdCardArea->resultCard;
  ASSERT_TRUE(card->charAni);

  // What a player sees of the card's middle changes when the figure goes.
  const Vec3 middle = Camera::Interface()->WorldToScreen(card->GetNode()->WorldPosition());
  const auto pictureOfMiddle = [&] {  // drawn at once, with no time gone by
    const Image shot = engine->Use<FrameRenderer>().Screenshot();
    std::vector<uint8_t> box;
    for (int y = -50; y <= 50; ++y) {
      for (int x = -50; x <= 50; ++x) {
        const uint8_t* pixel = shot.At(ToInt32(middle.x) + x, shot.height - ToInt32(middle.y) + y);
        box.insert(box.end(), pixel, pixel + 3);
      }
    }
    return box;
  };
  const auto withFigure = pictureOfMiddle();
  card->charAni->SetActive(false);
  EXPECT_NE(withFigure, pictureOfMiddle()) << "the figure is not seen on the card";
  card->charAni->SetActive(true);
  Shot("card-reveal-over-the-top-layer");
}

TEST_F(CardReveal, ATouchOnTheCardTurnsIt) {
  const auto view = Reveal(CardOfTier(2));
  engine->StepFor(2);
  driver->Tap("cardButton");
  engine->StepFor(0.1f);
  EXPECT_TRUE(view->createdCardArea->flipped);
}

// Beside the card a touch does nothing: the card turns at a touch on itself, and once turned the reveal closes by its
// button or the back key alone. Nor does the touch reach the screen beneath.
TEST_F(CardReveal, ATouchBesideTheCardNeitherTurnsItNorClosesTheReveal) {
  const auto view = Reveal(CardOfTier(2));
  engine->StepFor(2);
  const Vec2 corner{4, 4};
  const auto touch = [&] {
    const Handle<Node> hit = frontEnd->HitTest(corner);
    ASSERT_TRUE(hit && hit->IsInside(view)) << "the corner is the reveal's";
    frontEnd->InjectPointer(corner, true);
    engine->StepFor(0.05f);
    frontEnd->InjectPointer(corner, false);
    engine->StepFor(1.5f);
  };
  touch();
  EXPECT_FALSE(view->createdCardArea->flipped);
  driver->Tap("cardButton");
  engine->StepFor(1.5f);
  ASSERT_TRUE(view->closeGroup->IsActive());
  touch();
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(view);
}

TEST_F(CardReveal, AClickThatIsDownAndUpBetweenTwoFramesTurnsTheCard) {
  const auto view = Reveal(CardOfTier(2));
  engine->StepFor(2);
  const Vec2 card = *frontEnd->PointOf(*view->createdCardArea->resultCard->GetNode());
  frontEnd->InjectPointer(card, true);
  frontEnd->InjectPointer(card, false);
  engine->StepFor(0.1f);
  EXPECT_TRUE(view->createdCardArea->flipped);
}

TEST_F(CardReveal, TheCardLandsOnItsOwnGroundOverAScreenWithGroundOfItsOwn) {
  // As the battle below a result has, for the rewards that its monsters drop: across the screen, above the middle.
  const Handle<Node> otherGround = Node::Create("otherGround", hub->GetNode());
  otherGround->SetLocalPosition({0, 150, 0});
  otherGround->Add<BoxCollider2D>()->size = {900, 20};
  const auto view = Reveal(CardOfTier(2));
  engine->StepFor(2);
  const auto area = view->createdCardArea;
  EXPECT_TRUE(area->dropable->detected);
  const float above = area->dropable->GetNode()->WorldPosition().y - area->groundPos->WorldPosition().y;
  EXPECT_LT(above, area->groundPos->ToWorld({0, 200, 0}).y - area->groundPos->WorldPosition().y)
      << "the card rests on its ground";
}

TEST_F(CardReveal, TheCardsDetailsOpenOnlyAfterTheRevealAndLeaveItsEffectsShown) {
  const auto view = Reveal(CardOfTier(2));
  engine->StepFor(2);
  driver->Tap("cardButton");  // turns it
  engine->StepFor(0.1f);
  const auto effects = view->createdCardArea->effectRoot;
  driver->Tap("cardButton");  // the controls are not there yet
  EXPECT_TRUE(effects->IsActive());
  engine->StepFor(1.5f);
  ASSERT_TRUE(view->closeGroup->IsActive());

  // The card menu opens over the reveal on the revealed card, with the effects hidden until it closes.
  driver->Tap("cardButton");
  Settle();
  const Handle<CardMenu> menu = Scenes::Find<CardMenu>();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(effects->IsActive());
  menu->Close();
  engine->StepFor(1);
  Settle();
  EXPECT_FALSE(Scenes::Find<CardMenu>());
  EXPECT_TRUE(effects->IsActive());
  EXPECT_TRUE(view);
}

TEST_F(CardReveal, TheRewardPopupRevealsItsCardsBeforeItsTiles) {
  const auto card = CardOfTier(2);
  List<Value> rewards{
      Dict{{"NewCard", Dict{{"ID", card->ID}, {"MasterCardID", card->MasterCardID}}}, {"OverlapCnt", 3}},
      Dict{{"Gold", 40}}};
  hub->StartRoutine(ClientUtil::ShowRewardPopup(hub, rewards));
  Settle();
  const auto view = Top<CardGetView>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->createdCardArea->resultCard->ci->MasterCardID, card->MasterCardID);
  engine->StepFor(1.5f);
  view->ReqClose();
  engine->StepFor(1);
  view->ReqClose();
  Settle();
  const auto popup = Top<RewardPopUp>();
  ASSERT_TRUE(popup);
  engine->StepFor(1);
  EXPECT_EQ(popup->Tiles().Count(), 1);
  EXPECT_TRUE(popup->button->IsActive());
}

}  // namespace

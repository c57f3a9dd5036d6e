// The card menu's illustration: the normal view, the full view while the button is held, and the way back.

#include "base/scope_exit.h"
#include "battle/model/card_info.h"
#include "core/util.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/noti_data.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/render/particle_system.h"
#include "platform/scene/resources.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

// An animated illustration: a figure, an aura that only the full view shows, and sparks that a window clips.
constexpr std::string_view kMovingForm = R"(<Template><Node>
    <Sprite name="body" sprite="glow" size="260"/>
    <Sprite name="aura" sprite="glow" size="420" color="gold"/>
    <Widget name="window" size="80" pos="0 120"/>
    <ParticleSystem name="sparks" rate="20" loop="true" pos="0 120"/>
    <Node><With class="ClippingTargetWidget" clippingWidget="#window" clippingTarget="#sparks"/></Node>
  </Node></Template>)";

// The ids are the names by which the tests reach the menu's parts. Two numbers come back in the
// expectations: the panel's sortingOrder of 4 and the full view's 30 are the bases for the order
// of the sparks, and the frame's alpha of 0.55 must outlast a display. The full view's panel is a
// sibling of illustrationRoot, so the picture has to change its parent to appear there.
constexpr std::string_view kMenu = R"(<Panel name="menu" component="CardMenu" anchor="fill" sortingOrder="4">
    <Plate style="backdrop" anchor="fill"/>
    <Widget id="particleClipper" component="ClippingChecker" size="540 700"/>
    <Widget id="illustrationRoot" size="540 700">
      <Sprite id="illustrationAtb" sprite="glow" size="420" alpha="0.55"/>
      <Node id="illustrationImgRoot">
        <Node id="illustrationImageRoot">
          <Picture id="illustrationImage"/> <Picture id="fullIllustrationImage"/>
          <Widget id="illustrationScrollRoot" size="540 360"><Picture id="illustrationScrollImage" anchor="fill"/></Widget>
        </Node>
      </Node>
      <Button id="illustrationFullBtn" style="plain" text="Full" anchor="bottom-right 20 20" size="120 60"
          onPress="OnPressFullIllustration" onRelease="OnReleaseFullIllustration"/>
    </Widget>
    <Panel id="illustrationFullRoot" anchor="fill" sortingOrder="30" active="false">
      <Plate style="backdrop" anchor="fill"/> <Node id="illustrationFullImgRoot"/>
    </Panel>
    <Widget name="row" component="UIListItemCardMenuItem" cardMenu="#menu" anchor="bottom 120" size="128 168">
      <Use template="Cards/MenuCard" id="cardViewer"/> <Node id="newblink" active="false"/>
    </Widget>
  </Panel>)";

// Stands for the menu's delayed display, which a release of the card makes needless.
Routine HideLater(Handle<Node> node) {
  // The wait is shorter than the 1.5 seconds the test steps after the release, so a routine left
  // running would hide the node in time to fail the test.
  co_await Seconds(1);
  node->SetActive(false);
}

// The menu is built from kMenu rather than opened as a screen, so the constructor sets by hand
// what the tests need: the user, a row with the card applied, and that row as the selected one.
// The tests then swap the illustration on the card's master record and ask the menu to show it.
class CardMenuIllustration : public ScreenTest {
 protected:
  CardMenuIllustration() {
    // This source answers for one path and returns nullopt for the rest, so only an illustration
    // naming that template gets the moving form.
    Resources::AddTemplateSource([](std::string_view path) -> std::optional<std::string> {
      if (path == "Illustrations/TestMovingForm") return std::string(kMovingForm);
      return std::nullopt;
    });
    menu = Show<CardMenu>(std::string(kMenu));
    menu->user = user;
    card = user->allCards[0];
    master = card->GetMasterCard();
    // Taken before a test can write to the record, since Still and Moving both replace its
    // illustration.
    saved = master->Illustration;
    row = menu->GetInChildren<UIListItemCardMenuItem>();
    row->Apply(card);
    menu->selectedItem = row;
  }
  // Runs after a failed ASSERT too, so the record gets its illustration back in either case. It
  // writes to whatever master points at by then: a test that points master at another record must
  // renew saved along with it.
  ~CardMenuIllustration() override { master->Illustration = saved; }

  // The normal and the full view get different positions and scales, (10, 20) at 1 against (-30,
  // 40) at 2, so an expectation can tell which set was applied.
  Ref<IllustrationInfo> Still(bool withScroll) {
    const auto info = New<IllustrationInfo>();
    info->Image = "CharImg/" + master->Img;
    if (withScroll) info->Scroll = "card_back";
    info->ImageWidth = info->ImageHeight = 300;
    info->Scale = 1;
    info->FullScale = 2;
    info->PosX = 10;
    info->PosY = 20;
    info->FullPosX = -30;
    info->FullPosY = 40;
    // The assignment both installs the record on the master card and returns it, so a caller can
    // go on changing the installed one, as Moving does.
    return master->Illustration = info;
  }

  // Keeps the positions and scales from Still, but trades the image for a template. The second
  // part name matches nothing in kMovingForm, so the tests also cover a name that can't be found.
  Ref<IllustrationInfo> Moving() {
    const auto info = Still(false);
    info->TemplateName = "Illustrations/TestMovingForm";
    info->Image.clear();
    info->FullModeShowParts = {"aura", "no/such/part"};
    return info;
  }

  Handle<CardMenu> menu;
  Handle<UIListItemCardMenuItem> row;
  Ref<CardInfo> card;
  Ref<MasterCard> master;
  Ref<IllustrationInfo> saved;
};

// Both passes use the same menu, so the second also relies on the first release having put
// everything back.
TEST_F(CardMenuIllustration, StillImageGrowsIntoTheFullViewAndBack) {
  for (const bool withScroll : {false, true}) {
    SCOPED_TRACE(withScroll ? "with a scroll" : "without a scroll");
    Still(withScroll);
    menu->ShowIllustration(card);
    Settle();
    ASSERT_TRUE(menu->illustrationRoot->IsActive());
    EXPECT_TRUE(menu->illustrationFullBtn->IsActive());
    EXPECT_EQ(menu->illustrationImageRoot->LocalPosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(menu->illustrationImage->Size(), (Vec2{300, 300}));
    EXPECT_EQ(menu->fullIllustrationImage->GetAlpha(), 0);
    EXPECT_EQ(menu->illustrationScrollRoot->GetNode()->IsActive(), withScroll);
    if (withScroll) {
      EXPECT_EQ(menu->illustrationScrollRoot->GetAlpha(), 0);
      // The scroll sits inside the image root, which grows to 2 in the full view: 0.5 * 2 = 1, so
      // it ends at its own size. Its offset is the full position (-30, 40) with the signs turned.
      EXPECT_EQ(menu->illustrationScrollRoot->GetNode()->LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));
      EXPECT_EQ(menu->illustrationScrollRoot->GetNode()->LocalPosition(), (Vec3{30, -40, 0}));
    }
    const Color frame = menu->illustrationAtb->color;
    EXPECT_FLOAT_EQ(frame.a, 0.55f) << "the frame keeps its own alpha";

    menu->OnPressFullIllustration();
    EXPECT_TRUE(menu->illustrationFullRoot->IsActive());
    EXPECT_EQ(menu->illustrationImageRoot->Parent(), menu->illustrationFullImgRoot);
    // Stops partway through the fade, where the alphas lie between their end values.
    engine->StepFor(0.05f);
    if (withScroll) {
      // The image gives way to the scroll in a tenth of a second, long before it has grown.
      EXPECT_NEAR(menu->illustrationImage->GetAlpha() + menu->illustrationScrollRoot->GetAlpha(), 1, 1e-4);
      EXPECT_LT(menu->illustrationScrollRoot->GetAlpha(), 1);
      EXPECT_EQ(menu->fullIllustrationImage->GetAlpha(), 0);
    } else {
      EXPECT_GT(menu->fullIllustrationImage->GetAlpha(), 0);
      EXPECT_LT(menu->fullIllustrationImage->GetAlpha(), 1);
    }
    // By now 0.45 seconds have passed since the press, and the move, the growth and the fade must
    // all rest on their exact end values.
    engine->StepFor(0.4f);
    EXPECT_EQ(menu->illustrationImageRoot->LocalPosition(), (Vec3{-30, 40, 0}));
    EXPECT_EQ(menu->illustrationImageRoot->LocalScale(), (Vec3{2, 2, 2}));
    // With a scroll, the scroll is the picture of the full view; without one, it is the full
    // image.
    EXPECT_EQ(withScroll ? menu->illustrationScrollRoot->GetAlpha() : menu->fullIllustrationImage->GetAlpha(), 1);
    if (withScroll) EXPECT_EQ(menu->illustrationImage->GetAlpha(), 0);
    Shot(withScroll ? "card-illustration-scroll" : "card-illustration-full");

    menu->OnReleaseFullIllustration();
    engine->StepFor(0.3f);
    EXPECT_FALSE(menu->illustrationFullRoot->IsActive());
    // The press moved the image root under the full view's node, so the release must hand it back,
    // or it would stay under a panel that is now inactive.
    EXPECT_EQ(menu->illustrationImageRoot->Parent(), menu->illustrationImgRoot);
    EXPECT_EQ(menu->illustrationImageRoot->LocalPosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(menu->illustrationImageRoot->LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(menu->illustrationImage->GetAlpha(), 1);
    EXPECT_EQ(withScroll ? menu->illustrationScrollRoot->GetAlpha() : menu->fullIllustrationImage->GetAlpha(), 0);
  }

  // Held by the player's finger, the button shows the full view, and letting go leaves it.
  driver->Hold("illustrationFullBtn", 0.5f);
  // Gives the way back the same 0.3 seconds as the direct call to the release handler had above.
  engine->StepFor(0.3f);
  EXPECT_FALSE(menu->illustrationFullRoot->IsActive());
  EXPECT_EQ(menu->illustrationImageRoot->Parent(), menu->illustrationImgRoot);
  Shot("card-illustration");
}

TEST_F(CardMenuIllustration, AnimatedFormTakesItsEffectsAlongIntoTheFullView) {
  Moving();
  menu->ShowIllustration(card);
  Settle();
  // The form stands in for the image root, which is switched off meanwhile. The handle is kept to
  // follow this very node through both views and to see it destroyed at the end.
  const Handle<Node> form = menu->illustrationLive2D;
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Parent(), menu->illustrationImgRoot);
  EXPECT_EQ(form->LocalPosition(), (Vec3{10, 20, 0}));
  EXPECT_FALSE(menu->illustrationImageRoot->IsActive());
  // Clipping switches the sparks' node off, so the search has to take in inactive nodes.
  const Handle<ParticleSystem> sparks = form->GetInChildren<ParticleSystem>(Search::WithInactive);
  const Handle<Sprite> aura = form->Find("aura")->Get<Sprite>();
  // One above the order of the menu's panel: 4 + 1 = 5. The full view's panel gives 30 + 1 = 31 in
  // the same way.
  EXPECT_EQ(sparks->sortingOrder, 5) << "just above the menu's own panel";
  EXPECT_EQ(aura->GetAlpha(), 0) << "the aura belongs to the full view";
  EXPECT_TRUE(sparks->GetNode()->IsActive()) << "its window lies inside the clipper";

  menu->OnPressFullIllustration();
  engine->StepFor(0.5f);
  EXPECT_EQ(form->Parent(), menu->illustrationFullImgRoot);
  EXPECT_EQ(form->LocalPosition(), (Vec3{-30, 40, 0}));
  EXPECT_EQ(form->LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(sparks->sortingOrder, 31) << "above the full view's panel";
  // The aura is listed in FullModeShowParts, and the unknown name beside it doesn't keep it from
  // showing.
  EXPECT_EQ(aura->GetAlpha(), 1);
  EXPECT_TRUE(form->IsActiveInScene());
  Shot("card-illustration-moving");

  menu->OnReleaseFullIllustration();
  engine->StepFor(0.3f);
  EXPECT_EQ(form->Parent(), menu->illustrationImgRoot);
  EXPECT_EQ(form->LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(sparks->sortingOrder, 5);
  EXPECT_EQ(aura->GetAlpha(), 0);

  // Scrolled out of the clipper's window, the sparks go out; the next card's illustration replaces the form.
  form->SetLocalPosition({0, 900, 0});
  // The window is 80 high and sits 120 above the form, so at 900 it spans 980 to 1060, far beyond
  // the 350 that the clipper reaches above its middle. The step gives the check time to notice.
  engine->StepFor(0.1f);
  EXPECT_FALSE(sparks->GetNode()->IsActive());
  // The same card is shown again with a new illustration, so the menu must go by the illustration
  // and not skip a card it already shows.
  Still(false);
  menu->ShowIllustration(card);
  Settle();
  EXPECT_FALSE(form) << "destroyed";
  EXPECT_FALSE(menu->illustrationLive2D);
  EXPECT_TRUE(menu->illustrationImageRoot->IsActive());
}

TEST_F(CardMenuIllustration, WhatThePlayerDoesNotOwnHasNoIllustration) {
  Still(false);
  menu->ShowIllustration(card);
  // The stranger has the same master card, and so the same illustration; only its id says that the
  // player doesn't own it.
  const auto stranger = CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, master->ID);
  menu->ShowIllustration(stranger);
  EXPECT_FALSE(menu->illustrationRoot->IsActive());
  EXPECT_FALSE(menu->illustrationImageRoot->IsActive());

  // A card without any picture keeps the full view empty, rather than showing the previous card's.
  master->Illustration = New<IllustrationInfo>();
  menu->ShowIllustration(card);
  // The root stays on for an owned card even without a picture; only the image root is off, and
  // the press below must not switch it on.
  EXPECT_TRUE(menu->illustrationRoot->IsActive());
  menu->OnPressFullIllustration();
  EXPECT_FALSE(menu->illustrationImageRoot->IsActive());
  menu->OnReleaseFullIllustration();

  // Pressing the centred card hides the illustration until it is let go, which also ends a delayed display.
  Still(false);
  menu->ShowIllustration(card);
  menu->OnPressCardViewer();
  EXPECT_FALSE(menu->illustrationRoot->IsActive());
  // The routine goes into the field that holds the menu's own delayed display, where the release
  // must find and stop it.
  menu->firstShowIllustration = menu->StartRoutine(HideLater(menu->illustrationRoot));
  menu->OnReleaseCardViewer();
  EXPECT_TRUE(menu->illustrationRoot->IsActive());
  engine->StepFor(1.5f);
  EXPECT_TRUE(menu->illustrationRoot->IsActive()) << "the delayed display was stopped";
}

TEST_F(CardMenuIllustration, RowsKnowTheirSlotAndWhatIsNew) {
  menu->trSkillSlotStates->Set(ToText(card->ID), 2);
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID), 2);
  // An id without an entry gives 0.
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID + 1000), 0);
  // The row was applied in the constructor, before the slot was set, so it must be applied again
  // to pick the slot up.
  row->Apply(card);
  EXPECT_EQ(row->cardViewer->GetTrSkillIdx(), 2);

  user->NotiData = New<NotiData>();
  row->UpdateNewNoti(user);
  EXPECT_FALSE(row->newblink->IsActive());
  // A deep copy is a different object from the row's card, so the row must recognise the card by
  // its contents.
  user->NotiData->NewCards.Add(Util::DeepCopy(card));
  row->UpdateNewNoti(user);
  EXPECT_TRUE(row->newblink->IsActive());
}

// On the card menu's own screen a finger on the centred card hides the illustration until it is lifted; a finger on
// a card beside it leaves the illustration as it is.
TEST_F(CardMenuIllustration, TheMenusCentredCardHidesTheIllustrationWhileHeld) {
  ASSERT_GE(user->allCards.Count(), 2);
  const Ref<MasterCard> beside = user->allCards[1]->GetMasterCard();
  // The fixture restores only the record in master, so the second card's needs its own guard. The
  // old illustration is captured here, before the next line replaces it, and comes back even if an
  // ASSERT ends the test early.
  const ScopeExit restore([&, besideSaved = beside->Illustration] { beside->Illustration = besideSaved; });
  beside->Illustration = Still(false);
  const auto screen = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> opened) {
    opened->Open(user, List<Ref<CardInfo>>{card, user->allCards[1]}, row->GetNode(), nullptr);
  });
  ASSERT_TRUE(screen);
  engine->StepFor(2);
  ASSERT_TRUE(screen->illustrationRoot->IsActive()) << "shown once the list has opened";
  ASSERT_EQ(screen->selectedItem->GetData(), card);

  driver->Grab("cardMenu/CardMenuCard1");
  engine->StepFor(0.2f);
  EXPECT_TRUE(screen->illustrationRoot->IsActive()) << "not the centred card";
  driver->LetGo();
  engine->StepFor(2);

  ASSERT_TRUE(screen->illustrationRoot->IsActive());
  // The touch on the card beside may have moved the list, so the centred row's name is read from
  // the selected item rather than assumed.
  const std::string centred = "cardMenu/" + screen->selectedItem->GetNode()->Name();
  driver->Grab(centred);
  engine->StepFor(0.2f);
  EXPECT_FALSE(screen->illustrationRoot->IsActive());
  driver->LetGo();
  // No time is stepped after letting go: the illustration must be back at once.
  EXPECT_TRUE(screen->illustrationRoot->IsActive());
}

TEST_F(CardMenuIllustration, TheMythScreenShowsAnAnimatedFormWholeAndLetsTheFullImageFadeOutSlower) {
  // The myth hero takes the test's illustrations for the length of the test.
  master = MasterTable::Instance().MasterCard.Find([](const Ref<MasterCard>& row) { return row && row->Tier == 4; });
  // The search may find no such hero, and the next line reads through master.
  ASSERT_TRUE(master);
  // Must change together with master and before Still overwrites the illustration, because the
  // destructor writes saved back to this record.
  saved = master->Illustration;
  Still(true);
  const Ref<CardInfo> shown = CardInfo::CreateMockCardInfo(-1, master->ID);
  const auto myth = Open<MythCardMenu>(
      "MythCardMenu", [&](Handle<MythCardMenu> screen) { screen->Open({shown}, shown, row->GetNode(), {}, 0.01f); });
  ASSERT_TRUE(myth);
  engine->StepFor(2);
  ASSERT_TRUE(myth->illustrationRoot->IsActive()) << "shown once the list has opened";
  EXPECT_TRUE(myth->illustrationScrollRoot->GetNode()->IsActive());
  EXPECT_EQ(myth->illustrationImageRoot->LocalPosition(), (Vec3{10, 20, 0}));

  // A finger on the centred hero hides the illustration until it is lifted.
  driver->Grab("mythCardMenu/CardMenuCard0");
  engine->StepFor(0.2f);
  EXPECT_FALSE(myth->illustrationRoot->IsActive());
  driver->LetGo();
  EXPECT_TRUE(myth->illustrationRoot->IsActive());

  // With a scroll too, the full image fades in; it takes 0.3 seconds to fade out.
  myth->OnPressFullIllustration();
  engine->StepFor(0.4f);
  EXPECT_EQ(myth->fullIllustrationImage->GetAlpha(), 1);
  EXPECT_EQ(myth->illustrationImageRoot->Parent(), myth->illustrationFullImgRoot);
  myth->OnReleaseFullIllustration();
  // At 0.22 seconds the fade of 0.3 is still under way; the next step brings the total to 0.42,
  // past its end.
  engine->StepFor(0.22f);
  EXPECT_GT(myth->fullIllustrationImage->GetAlpha(), 0);
  engine->StepFor(0.2f);
  EXPECT_EQ(myth->fullIllustrationImage->GetAlpha(), 0);
  EXPECT_EQ(myth->illustrationImageRoot->Parent(), myth->illustrationImgRoot);

  // An animated form keeps every part in both views.
  Moving();
  myth->ShowIllustration(shown);
  Settle();
  const Handle<Node> form = myth->illustrationLive2D;
  ASSERT_TRUE(form);
  // The same record left the aura at alpha 0 in the card menu's normal view; the myth screen
  // doesn't hold back the parts listed for the full view.
  EXPECT_EQ(form->Find("aura")->Get<Sprite>()->GetAlpha(), 1);
  Shot("myth-illustration");

  // A hero the player does not own shows no illustration: the picture and its form go, and the tinted back and the
  // full view's button stay as they stood, for the list's own steps to hide.
  myth->ShowIllustration(CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, master->ID));
  Settle();
  // The moving illustration is still on the master record, so it is the card's id alone that makes
  // the form go.
  EXPECT_FALSE(myth->illustrationLive2D);
  EXPECT_FALSE(myth->illustrationImageRoot->IsActive());
  EXPECT_TRUE(myth->illustrationRoot->IsActive());
  EXPECT_TRUE(myth->illustrationFullBtn->IsActive());
}

}  // namespace

#include "app/tutorial/tutorial_tweens.h"

#include "platform/scene/clip.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class TutorialTweensTest : public ScreenTest {
 protected:
  void Run(Component& owner, Routine routine) { done = owner.StartRoutine(std::move(routine)); }
  RoutineHandle done;
};

// A panel holds its tweens off until asked; a show comes in by its tween, a hide fades it out and switches it off,
// and a hide of a panel that is not shown ends at once.
TEST_F(TutorialTweensTest, APanelComesInAndGoesOutByItsOwnTweens) {
  Scenes::LoadText(R"(<Scene name="Lesson"><UIRoot>
      <Widget name="holder" size="200 100">
        <Widget name="panel" component="TutorialTweenAdvise" twShow="#show" twHide="#hide" size="200 100">
          <With class="AlphaTweener" id="show" from="0" to="1" duration="0.3"/>
          <With class="AlphaTweener" id="hide" from="1" to="0" duration="0.3"/>
        </Widget>
      </Widget></UIRoot></Scene>)");
  engine->Step();
  const Handle<TutorialTweenAdvise> panel = Scenes::Find<TutorialTweenAdvise>();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->twShow->IsEnabled()) << "held ready";
  EXPECT_FALSE(panel->twHide->IsEnabled());
  Component& holder = *Scenes::FindNode("holder")->Get<Widget>();

  Run(holder, panel->Hide());
  engine->StepFor(0.5f);
  EXPECT_FALSE(done.IsRunning());
  EXPECT_FALSE(panel->GetNode()->IsActive()) << "faded out and off";
  Run(holder, panel->Hide());
  EXPECT_FALSE(done.IsRunning()) << "nothing to hide";

  Run(holder, panel->Show());
  EXPECT_TRUE(panel->GetNode()->IsActive());
  EXPECT_TRUE(panel->onShowing());
  engine->StepFor(0.5f);
  EXPECT_FALSE(done.IsRunning()) << "in once its tween has run";
  EXPECT_NEAR(panel->GetNode()->Get<Widget>()->GetAlpha(), 1, 0.01f);
}

// A title is coming in while its growth runs too, and forgets its words when it is switched off; the element markers
// wait at the start of their slides until the bonus is shown.
TEST_F(TutorialTweensTest, ATitleComesInWithItsGrowthAndTheMarkersSlideFromTheirStart) {
  Scenes::LoadText(R"(<Scene name="Lesson"><UIRoot>
      <Widget name="title" component="TutorialTweenTitle" twShow="#show" uiLabel="#words" twShowScale="#grow"
              size="300 80">
        <With class="AlphaTweener" id="show" from="0" to="1" duration="0.2"/>
        <With class="ScaleTweener" id="grow" from="0.5" to="1" duration="0.6"/>
        <Label id="words"/>
      </Widget>
      <Widget name="markers" component="TutorialTweenAttr" twFireMove="#fire" size="300 80">
        <Node name="fireMarker" pos="100 0"><With class="PositionTweener" id="fire" from="-50 0 0" to="0 0 0" duration="0.3"/></Node>
      </Widget></UIRoot></Scene>)");
  engine->Step();
  const Handle<TutorialTweenTitle> title = Scenes::Find<TutorialTweenTitle>();
  title->SetText("CODE_YES");
  EXPECT_EQ(title->uiLabel->GetText(), ClientUtil::GetLocalStr("CODE_YES"));
  EXPECT_FALSE(title->onShowing());
  title->PrepareShow();
  engine->StepFor(0.4f);
  EXPECT_FALSE(title->twShow->IsEnabled());
  EXPECT_TRUE(title->onShowing()) << "still growing";
  engine->StepFor(0.4f);
  EXPECT_FALSE(title->onShowing());
  title->GetNode()->SetActive(false);
  EXPECT_EQ(title->uiLabel->GetText(), "");

  const Handle<TutorialTweenAttr> markers = Scenes::Find<TutorialTweenAttr>();
  const Handle<Node> fire = Scenes::FindNode("fireMarker");
  ASSERT_TRUE(markers->twFireMove);
  EXPECT_FALSE(markers->twFireMove->IsEnabled());
  EXPECT_EQ(fire->LocalPosition().x, -50) << "at the start of its slide";
  engine->StepFor(0.5f);
  EXPECT_EQ(fire->LocalPosition().x, -50);
  markers->ShowBonus();
  engine->StepFor(0.5f);
  EXPECT_EQ(fire->LocalPosition().x, 0);
}

// The speaking label: the line it shows already is not typed again; a further line moves the first up and is queued
// once however often it is asked for.
TEST_F(TutorialTweensTest, AFurtherLineMovesTheFirstUpAndIsQueuedOnce) {
  Scenes::LoadText(R"(<Scene name="Lesson"><UIRoot>
      <Widget component="TutorialTweenLabel" uiLabel="#line" uiLabelMoveUp="#before" uiLabelFadeout="#older"
              typeEff="#line" size="400 300">
        <Label id="line" component="Typewriter" charsPerSecond="400" width="380"/>
        <Label id="before" width="380" active="false"/>
        <Label id="older" width="380" active="false"/>
      </Widget></UIRoot></Scene>)");
  engine->Step();
  const Handle<TutorialTweenLabel> label = Scenes::Find<TutorialTweenLabel>();
  ASSERT_TRUE(label);
  label->SetText("CODE_YES", -40, true);
  EXPECT_EQ(label->uiLabel->GetText(), ClientUtil::GetLocalStr("CODE_YES"));
  EXPECT_EQ(label->LabelPosY(), -40);
  engine->StepFor(0.3f);
  EXPECT_FALSE(label->IsTyping());

  label->SetText("CODE_YES", 0, false);
  EXPECT_FALSE(label->IsTyping()) << "the line it shows is not typed again";
  label->SetText("CODE_NO", 0, true);
  label->SetText("CODE_NO", 0, true);
  EXPECT_TRUE(label->onShowing());
  engine->StepFor(0.5f);
  EXPECT_EQ(label->uiLabel->GetText(), ClientUtil::GetLocalStr("CODE_NO"));
  EXPECT_EQ(label->uiLabelMoveUp->GetText(), ClientUtil::GetLocalStr("CODE_YES"));
  EXPECT_TRUE(label->uiLabelMoveUp->IsActive());
  EXPECT_GT(label->uiLabelMoveUp->GetNode()->LocalPosition().y, label->uiLabel->GetNode()->LocalPosition().y);
  EXPECT_FALSE(label->uiLabelFadeout->IsActive()) << "asked for twice, shown once: nothing fades yet";
  EXPECT_FALSE(label->onShowing());
}

// Lifted objects take the panel's layer and come back to their parents and layers; a copy is gone with the removal,
// and a missing object is only logged. A lifted sprite that plays a clip holds its pose.
TEST_F(TutorialTweensTest, LiftedObjectsComeBackAndCopiesGo) {
  Scenes::LoadText(R"(<Scene name="Lesson"><UIRoot>
      <Widget name="row" size="300 100"><Widget name="button" size="80 40"><Widget name="mark" size="10 10"/></Widget></Widget>
      <SpriteRenderer name="figure" sprite="card_back" component="ClipPlayer"/>
      <Widget id="top" name="top" component="TutorialTweenHighlight" panelRoot="#top" size="540 960"/>
      </UIRoot></Scene>)");
  engine->Step();
  const Handle<TutorialTweenHighlight> highlight = Scenes::Find<TutorialTweenHighlight>();
  const Handle<Node> row = Scenes::FindNode("row");
  const Handle<Node> button = Scenes::FindNode("button");
  const int layer = button->Layer();
  highlight->GetNode()->SetLayerWithChildren(Layers::Find("Effect"));

  const Handle<Node> figure = Scenes::FindNode("figure");
  ASSERT_TRUE(figure->Get<ClipPlayer>()->IsEnabled());
  highlight->AddObject({button, Handle<Node>(), figure});
  EXPECT_EQ(TakeErrors(), List<std::string>{"target object is null"});
  EXPECT_EQ(button->Parent(), highlight->GetNode());
  EXPECT_EQ(button->Layer(), Layers::Find("Effect"));
  EXPECT_EQ(Scenes::FindNode("mark")->Layer(), Layers::Find("Effect"));
  EXPECT_FALSE(figure->Get<ClipPlayer>()->IsEnabled()) << "the lifted figure holds its pose";
  highlight->CopyObject({row});
  const int rows = row->Parent()->Children().Count([](const Handle<Node>& child) { return child->Name() == "row"; });
  EXPECT_EQ(rows, 2) << "the copy stands beside the row";

  highlight->RemoveObject();
  EXPECT_EQ(button->Parent(), row);
  EXPECT_EQ(button->Layer(), layer);
  EXPECT_EQ(Scenes::FindNode("mark")->Layer(), layer);
  EXPECT_EQ(row->Parent()->Children().Count([](const Handle<Node>& child) { return child->Name() == "row"; }), 1);
}

// A lifted object may carry an effect: it hangs below the object, placed from the widget's middle, on the panel's
// layer; it is switched off at the end of its life when it has no particles, and goes with the rollback.
TEST_F(TutorialTweensTest, ALiftsEffectHangsFromTheWidgetsMiddleAndGoesWithTheRollback) {
  Scenes::LoadText(R"(<Scene name="Lesson"><UIRoot>
      <Widget name="row" size="300 100"><Widget name="button" size="80 40" pivot="Left"/></Widget>
      <Node name="TouchGuide"><Node name="spark"/></Node>
      <Widget name="top" size="540 960"/>
      </UIRoot></Scene>)");
  engine->Step();
  const Handle<Node> top = Scenes::FindNode("top");
  top->SetLayerWithChildren(Layers::Find("Effect"));
  const Handle<Node> row = Scenes::FindNode("row");
  const Handle<Node> button = Scenes::FindNode("button");
  const auto lift =
      New<TutorialTweenHighlight::HighlightHelper>(button, top, Scenes::FindNode("TouchGuide"), Vec3{0, 10, 0});
  ASSERT_TRUE(lift->eff);
  EXPECT_EQ(lift->eff->Parent(), button);
  EXPECT_LT(Distance(lift->eff->LocalPosition(), Vec3{-40, 10, 0}), 0.01f) << "the widget's pivot is its left edge";
  EXPECT_EQ(lift->eff->Find("spark")->Layer(), Layers::Find("Effect"));

  Run(*button->Get<Widget>(), lift->SetEffLifeTime(0.5f));
  engine->StepFor(0.3f);
  EXPECT_TRUE(lift->eff->IsActive());
  engine->StepFor(0.3f);
  EXPECT_FALSE(lift->eff->IsActive());

  lift->Rollback();
  engine->Step();
  EXPECT_EQ(button->Parent(), row);
  EXPECT_FALSE(lift->eff) << "the effect goes with the rollback";
}

}  // namespace

/*
 * Checks how scenes, templates, styles and clips written as XML become live nodes and components,
 * and how these go away again. The fixture writes a small set of assets, and most tests load its
 * Shop scene and look at the ScreenProbe on it, whose list of calls records which handlers ran.
 * Loads, unloads and routines finish only as the engine steps, so the tests step it between an
 * action and its check.
 */
#include "platform/scene/resources.h"
#include "platform/scene/scene_check.h"
#include "platform/scene/scene_fixture.h"

namespace {

using testing::HasSubstr;

class LoaderTest : public SceneTest {
 protected:
  LoaderTest() {
    WriteAsset("layers.txt", "Default\nUI\n");
    // The style named like the class reaches a FaceProbe that names no style. The one after the
    // dot is chosen with style="faint"; it takes its caption from its base and replaces the colour
    // by gold at half alpha.
    WriteAsset("theme.xml", R"(<Theme><Color name="gold" value="#ff8000"/><Style name="FaceProbe" caption="plain"/>
        <Style name="loud" caption="LOUD" color="gold"/><Style name="FaceProbe.faint" base="loud" color="gold 0.5"/></Theme>)");
    // An id binds a node to the field of that name in the enclosing component. Children given to
    // the template go into the unnamed slot, while the buttons slot keeps its own "ok" button when
    // nobody fills it.
    WriteAsset("templates/Box.xml", R"(<Template heading="" onOk=""><Node layer="UI">
        <FaceProbe id="title" caption="[{heading}]" if="{heading}"/><Node id="body"><Slot/></Node>
        <Node name="footer"><Slot name="buttons"><FaceProbe name="ok" onClick="{onOk}"/></Slot></Node></Node></Template>)");
    // Two nodes with the id "stars" fill one list in document order. The row is a ScreenProbe
    // itself, so the title inside it binds to the row and leaves the title of the shop alone.
    WriteAsset("scenes/area/Shop.xml", R"xml(<Scene name="Shop">
      <Use template="Box" component="ScreenProbe" heading="Shop" onOk="OnOk; OnSlow" prices="3 5" ease="outback">
        <Record field="tabs" key="gems" page="#page"/>
        <Node name="page">
          <FaceProbe id="stars" style="faint" onClick="OnTab(2)"/>
          <FaceProbe id="stars" name="close" onClick="Close; OnOk"/>
        </Node>
        <Node id="row" component="ScreenProbe" active="false" outside="#close">
          <Record field="tabs" page="#title"/>
          <FaceProbe id="title" caption="Row" onClick="OnOk"/>
        </Node>
        <FaceProbe name="echo" onClick="Fire"/>
      </Use></Scene>)xml");
  }
};

TEST_F(LoaderTest, BindsFieldsStylesAndHandlersByName) {
  const Handle<ScreenProbe> shop = Scenes::LoadNow("Shop")->Find<ScreenProbe>();
  EXPECT_EQ(shop->title->Caption(), "[Shop]");
  EXPECT_EQ(shop->row->title->Caption(), "Row");
  EXPECT_EQ(shop->tabs[0]->page, shop->body->Find("page"));
  EXPECT_EQ(shop->prices, (List<int>{3, 5}));
  EXPECT_EQ(shop->ease, Ease::OutBack);
  ASSERT_EQ(shop->stars.Count(), 2);
  EXPECT_EQ(shop->stars[0]->Caption(), "LOUD");
  EXPECT_EQ(shop->stars[0]->color, Color::Rgb(0xff8000, 0.5f));
  EXPECT_EQ(shop->stars[1]->Caption(), "plain");
  // The layer is set only on the root of the template and comes down to the nodes put into its
  // slot.
  EXPECT_EQ(shop->stars[1]->GetNode()->Layer(), Layers::Find("UI"));

  shop->stars[0]->onClick();
  At("footer/ok")->Get<FaceProbe>()->onClick();
  engine.StepFor(1);
  // OnTab gets the 2 written in the scene. The button runs both of its handlers in order, and
  // "done" comes from the slow one once the engine has stepped.
  EXPECT_EQ(shop->calls, (List<std::string>{"tab 2", "ok", "slow", "done"}));

  // A handler named like a method of the signal's own component goes to the enclosing one instead.
  shop->calls.Clear();
  At("echo")->Get<FaceProbe>()->Fire();
  EXPECT_EQ(shop->calls, (List<std::string>{"fire"}));
}

TEST_F(LoaderTest, ACopyRefersToItsOwnParts) {
  const Handle<ScreenProbe> shop = Scenes::LoadNow("Shop")->Find<ScreenProbe>();
  // References to nodes inside the copied row must move to the copy, while one that leads outside
  // it, such as "#close", must still lead to the original node.
  const Handle<ScreenProbe> copy = Instantiate(shop->row, shop->body);
  EXPECT_FALSE(copy->IsActive());
  EXPECT_TRUE(copy->title->GetNode()->IsInside(copy));
  EXPECT_EQ(copy->title->Caption(), "Row");
  EXPECT_EQ(copy->tabs[0]->page, copy->title->GetNode());
  EXPECT_EQ(shop->row->tabs[0]->page, shop->row->title->GetNode());
  EXPECT_EQ(copy->outside, shop->stars[1]);
  copy->title->onClick();
  EXPECT_EQ(copy->calls.Count(), 1);
  EXPECT_TRUE(shop->row->calls.Empty());
}

TEST_F(LoaderTest, TemplatesRestUntilCopiedAndStayInsideTheAssets) {
  WriteAsset("templates/Fx/Spark.xml", "<Template><HookProbe/></Template>");
  EXPECT_TRUE(Resources::LoadTemplate("Fx/Spark"));
  // Loading a template runs no hooks. Create and enable come only with the spawned copy.
  EXPECT_EQ(HookProbe::TakeJournal(), "");
  Resources::Spawn("Fx/Spark");
  EXPECT_EQ(HookProbe::TakeJournal(), "Spark.create Spark.enable");
  EXPECT_FALSE(Resources::Spawn("Fx/Nothing"));
  // Box exists, so it is the path leading out by ".." that is refused. The absolute path below is
  // refused likewise, although that file exists too.
  EXPECT_FALSE(Resources::LoadTemplate("Fx/../Box"));
  EXPECT_FALSE(Resources::FindFile(assets.Path() + "/theme.xml"));
}

TEST_F(LoaderTest, MistakesNameTheirFileAndLineAndTheRestLoads) {
  WriteAsset("templates/Loop.xml", "<Template><Node><Loop/></Node></Template>");
  const std::pair<std::string, std::string> cases[] = {
      {"<Nonsense/>", "text:2: there is no component class or template 'Nonsense'"},
      {"<Node component='ProbeTab'/>", "text:2: there is no component class 'ProbeTab'"},
      {"<FaceProbe\n colour='gold'/>", "text:3: no component of 'FaceProbe' has a field 'colour'"},
      {"<FaceProbe color='silverish'/>", "text:2: 'silverish' is not a colour"},
      {"<FaceProbe style='odd'/>", "text:2: there is no style 'odd'"},
      {"<Node pos='1 x'/>", "text:2: 'x' is not a number"},
      {"<Box onOk='OnMissing'/>", "text:2: no enclosing component has a method 'OnMissing'"},
      {"<Box><Node slot='side'/></Box>", "text:2: the template 'Box' has no slot 'side'"},
      {"<Node id='title'/>", "text:2: no enclosing component has a free field 'title'"},
      {"<ScreenProbe title='#nobody'/>", "text:2: there is no id or name '#nobody'"},
      {"<Loop/>", "assets/templates/Loop.xml:1: the template 'Loop' uses itself"},
  };
  for (const auto& [xml, error] : cases) {
    const Ref<Scene> scene = Load("<ScreenProbe>\n" + xml + "<Node id='body'/></ScreenProbe>");
    // Taking the errors in each round keeps them out of the next case. Only the beginning is
    // compared, as one mistake may bring further messages after it.
    EXPECT_THAT(TakeErrors(), testing::StartsWith(error));
    EXPECT_TRUE(scene->Find<ScreenProbe>()->body) << xml;
  }
}

TEST_F(LoaderTest, TheContentCheckFindsWhatLoadingLetsPass) {
  WriteAsset("scenes/Bare.xml", "<Scene name='Naked'>\n<ScreenProbe/></Scene>");
  // The unknown handler in Piece, which has a slot, is not reported, while the one in Whole, which
  // has none, is.
  WriteAsset("templates/Piece.xml", "<Template><FaceProbe onClick='OfSomeScreen'><Slot/></FaceProbe></Template>");
  WriteAsset("templates/Whole.xml", "<Template><FaceProbe onClick='OfNobody'/></Template>");
  WriteAsset("clips/set.xml", "<Clips><Clip name='a'>\n<Track property='colour' keys='0: 1'/></Clip></Clips>");
  EXPECT_EQ(CheckSceneFiles(), (List<std::string>{
                                   "assets/clips/set.xml:2: a clip cannot drive 'colour'",
                                   "assets/scenes/Bare.xml:1: the scene must be named 'Bare' like its file",
                                   "assets/scenes/Bare.xml:2: ScreenProbe.title is neither bound nor marked [optional]",
                                   "assets/templates/Whole.xml:1: no enclosing component has a method 'OfNobody'",
                               }));
}

TEST_F(LoaderTest, LoadsFinishLaterInOrderAndUnloadByInstance) {
  WriteAsset("scenes/Broken.xml", "<Scene>\n<Node>\n</Scene>");
  WriteAsset("scenes/Title.xml", "<Scene/>");
  List<Ref<Scene>> done;
  for (const char* name : {"Shop", "Broken", "Shop"}) {
    Scenes::Load(name, LoadSceneMode::Additive, [&](const Ref<Scene>& scene) { done.Add(scene); });
  }
  EXPECT_TRUE(done.Empty());
  engine.Step();
  ASSERT_EQ(done.Count(), 3);
  // A load that fails still calls back, with an empty reference, so the three answers keep the
  // order of the requests.
  EXPECT_FALSE(done[1]);
  EXPECT_THAT(TakeErrors(), HasSubstr("assets/scenes/Broken.xml:3:"));
  // The list still holds the scene, so this pointer empties because unloading lets go of the
  // nodes, not because the last reference to the scene went.
  const Weak<ScreenProbe> unloading = done[0]->Find<ScreenProbe>().Get();
  Scenes::Unload(done[0]);
  bool after = false;
  Scenes::AfterUnload([&] {
    after = true;
    EXPECT_FALSE(unloading.Lock()) << "the scene's nodes have been let go before";
  });
  EXPECT_TRUE(unloading.Lock());
  engine.Step();
  EXPECT_TRUE(after);
  // Both Shop scenes have the same name, and only the instance that was passed in goes.
  EXPECT_EQ(Scenes::Loaded(), List<Ref<Scene>>{done[2]});

  const Handle<Node> survivor = At("page");
  survivor->KeepAcrossScenes();
  Scenes::LoadNow("Title", LoadSceneMode::Single);
  EXPECT_FALSE(Scenes::Find<ScreenProbe>());
  EXPECT_TRUE(survivor);
}

TEST_F(LoaderTest, AScreenClosesInsideItsHandlerAndItsReplyStillArrives) {
  const Handle<ScreenProbe> shop = Scenes::LoadNow("Shop")->Find<ScreenProbe>();
  const Weak<ScreenProbe> memory = shop.Get();
  // This binding keeps the object in memory after its screen has closed, whereas the weak one
  // below does not and then calls nothing.
  std::function<void(int)> reply = shop->Bind(&ScreenProbe::OnReply, std::string("gold"));
  const std::function<void()> weak_reply = shop->BindWeak(&ScreenProbe::OnOk);
  // The handlers are "Close; OnOk": the second must still run after the first has closed the
  // screen.
  shop->stars[1]->onClick();
  engine.StepFrames(3);
  ASSERT_FALSE(shop);
  reply(7);
  weak_reply();
  EXPECT_EQ(memory->calls, (List<std::string>{"ok", "gold 7 closed=True"}));
  // The object outlives its nodes, so using a handle to one of them throws instead of reaching
  // freed memory.
  EXPECT_THROW(memory->title->Caption(), NullError);
  // The reply held the last reference, so dropping it frees the screen.
  reply = nullptr;
  EXPECT_FALSE(memory);
}

TEST_F(LoaderTest, LoadingAndUnloadingLeavesNothingBehind) {
  // Each visit leaves open what could keep a screen alive: a handler on its own child that refers
  // back to it, a running routine, a repeating timer and an endless tween. Closing has to release
  // them all.
  auto visit = [&] {
    const Handle<ScreenProbe> shop = Scenes::LoadNow("Shop")->Find<ScreenProbe>();
    Instantiate(shop->row, shop->body)->SetActive(true);
    shop->title->onClick.Add(shop->Bind(&ScreenProbe::OnOk));
    shop->StartRoutine(shop->OnSlow());
    shop->Every(1, 1, &ScreenProbe::OnOk);
    Tween::Alpha(shop->title, 0, 1).PingPong().OnComplete(shop->Bind(&ScreenProbe::OnOk));
    engine.Step();
    shop->Close();
    engine.StepFrames(3);
  };
  // The first visit may create objects that stay for good, so counting starts after it. One object
  // leaked in each later visit would then show as 200.
  visit();
  const int64_t objects = Object::LiveCount();
  for (int i = 0; i < 200; ++i) visit();
  EXPECT_EQ(Object::LiveCount(), objects);
}

}  // namespace

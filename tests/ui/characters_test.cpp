/*
 * Checks the figures that stand for heroes and monsters: pooling, clips, sorting, looks, and
 * assembly from a tree of parts, along with the animators and illustrations that show them. Tests
 * on CharacterTest take figures from the shared CharacterManager, change them, let engine time
 * pass and read the parts' renderers. The two tests of raised screens collect a DrawQueue and
 * compare positions in it, since what counts there is which drawable comes later. The last two
 * tests need no shared figures and build their own viewer or manager from markup.
 */
#include "data/master/master_records.h"
#include "platform/render/draw_queue.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_parts.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/screen_fixture.h"

namespace {

class CharacterTest : public ScreenTest {
 protected:
  // The pool tests rely on the default name: a figure that was taken back is expected again from
  // the next call for the same name.
  Handle<SpriteAnimation> Make(const std::string& name = "warrior_1") { return manager->CreateCharacter(name); }

  Handle<CharacterManager> manager = CharacterManager::Instance();
};

// Cards and monsters without an image are skipped. The figure is asked for with the suffix _T, yet
// its Img must be the plain image name.
TEST_F(CharacterTest, EveryHeroAndMonsterHasAFigureWithAVoice) {
  const MasterTable& tables = MasterTable::Instance();
  List<std::string> images = tables.MasterCard.Select(&MasterCard::Img);
  images.AddRange(tables.MasterMonster.Select(&MasterMonster::Img));
  for (std::string image : images) {
    if (image.empty()) continue;
    const auto figure = Make(image + "_T");
    ASSERT_TRUE(figure) << image;
    EXPECT_EQ(figure->Img, image);
    EXPECT_FALSE(figure->atkSound.Empty()) << image;
  }
  // An unknown name gives an empty handle and no exception, unlike a sheet that cannot be read,
  // which makes CreateCharacter throw.
  EXPECT_FALSE(Make("nobody"));
}

// The figures go back in the order first, second, reshaded, but the next one out is second: a
// figure whose default shader was changed is destroyed instead of kept, so second is the last one
// in the pool. It must come out without its outline, its frozen look or any trace of its death.
TEST_F(CharacterTest, ThePoolHandsBackCleanFiguresLastInFirstOut) {
  const auto first = Make(), second = Make(), reshaded = Make();
  second->ShowOutline(Color::Rgb(0xff0000));
  second->Freeze(true);
  second->Die(1);
  reshaded->SetDefaultShader("TrialTowerMonsterShader");
  engine->StepFor(0.5f);
  for (const auto& figure : {first, second, reshaded}) manager->TakeBack(figure);
  EXPECT_EQ(Make(), second);
  // Time passes before the checks, so that anything still running from before the figure was taken
  // back would show in them.
  engine->StepFor(1);
  EXPECT_FALSE(reshaded || second->outline[0]->IsActive() || second->parts[0]->Get<FrozenLook>());
  second->SetColor(Color{});
  EXPECT_EQ(second->parts[0]->color, Color{});
  // Low memory empties the pool: first is still in it and is destroyed, while second has been
  // handed out and must live on.
  engine->NotifyLowMemory();
  engine->Step();
  EXPECT_TRUE(second && !first);
}

// The pool takes what it is given: a figure taken back twice comes out twice, so each is taken back once.
TEST_F(CharacterTest, AFigureTakenBackTwiceStandsTwiceInThePool) {
  const auto figure = Make();
  manager->TakeBack(figure);
  manager->TakeBack(figure);
  // Two callers now hold the same figure, so whatever one does to it the other sees. The third
  // call finds no entry left and gets another figure.
  EXPECT_EQ(Make(), figure);
  EXPECT_EQ(Make(), figure);
  EXPECT_NE(Make(), figure);
}

TEST_F(CharacterTest, ClipsReturnToTheIdleOneEvenAfterFallingAsleepTwice) {
  const auto figure = Make();
  figure->PlayIdle("stand");
  // This call must leave no trace: it names run as its third argument, yet after the attack the
  // figure goes back to stand, the idle clip set before.
  figure->PlayAnimation("missing", true, "run");
  figure->PlayAnimation("attack");
  engine->StepFor(1);
  EXPECT_EQ(figure->ani->CurrentClip(), "stand");
  // The second round calls Sleep on a figure that already sleeps, so the opening clip has to start
  // again from a figure that is playing "sleep".
  for (int i = 0; i < 2; ++i) {
    figure->Sleep(true);
    EXPECT_EQ(figure->ani->CurrentClip(), "sleep_start") << "each fall into sleep is played, the second too";
    engine->StepFor(1);
    EXPECT_EQ(figure->ani->CurrentClip(), "sleep");
  }
  // Waking leads back to stand, so neither sleep clip may have replaced the idle one.
  figure->Sleep(false);
  engine->StepFor(5);
  EXPECT_EQ(figure->ani->CurrentClip(), "stand");
}

TEST_F(CharacterTest, AFigureTakesTheMarksOnAClipsFirstAndLastFrames) {
  const auto figure = Make();
  const auto marked = New<Clip>();
  marked->name = "marked";
  marked->length = 0.5f;
  // One mark lies at 0 and the other at the clip's full length of 0.5. The step of one second runs
  // past the end, so both have been passed by the time the idle clip is back.
  marked->AddEvent({0, "FirstFrameEvent", {Value("start")}});
  marked->AddEvent({0.5f, "LastFrameEvent", {}});
  figure->ani->AddClip(marked);
  figure->PlayAnimation("marked", false, "stand");
  engine->StepFor(1);
  EXPECT_EQ(figure->ani->CurrentClip(), "stand");
  EXPECT_TRUE(TakeErrors().Empty()) << "a mark nothing takes is logged as an error";
}

TEST_F(CharacterTest, SortingMovesAFigureAsABlock) {
  const auto figure = Make();
  figure->ShadowOn();
  figure->SetSort(10, "Card");
  // The new base replaces the old one and does not add to it: part 1 stands 2 above its figure, so
  // it comes to 22, not 32. Without a layer the call keeps "Card".
  figure->SetSort(20);
  EXPECT_EQ(figure->parts[1]->sortingOrder, 22);
  EXPECT_EQ(figure->shadow[1]->sortingOrder, 20);
  EXPECT_EQ(figure->shadow[1]->sortingLayer, "Card");
}

// A screen raised over another takes its figures along: each part stays in front of the outline that rings it, which is
// drawn as a part of its panel. What it makes later, such as a monster's bars, comes in raised alike.
TEST_F(CharacterTest, AFigureOnARaisedScreenStaysInFrontOfItsOutline) {
  const Ref<Scene> stage = Scenes::LoadText(R"(<Scene name="Stage"><UIRoot component="ScenePopupController">
      <Panel sortingOrder="-5"><Node name="ground"/></Panel></UIRoot></Scene>)");
  const Handle<ScenePopupController> screen = stage->Find<ScenePopupController>();
  screen->Open(hub);
  const auto figure = Make();
  figure->SetSort(0, "Default");
  figure->ShowOutline(Color::Rgb(0x3fa34d));
  figure->GetNode()->SetParent(screen->GetNode()->Find("Panel/ground"));
  // The panel was written with order -5 and is now to stand at 1000, so everything on the screen
  // is raised by 1000 + 5 = 1005.
  screen->SetSort(1000);
  EXPECT_EQ(screen->SortRaise(), 1005);
  EXPECT_EQ(ScenePopupController::SortRaiseAt(*figure->GetNode()), 1005);

  DrawQueue queue;
  queue.Collect();
  // The place of a drawable in the drawing order, or -1 if it is not drawn. A greater number is
  // drawn later and so lies in front.
  const auto drawnAt = [&](const Handle<SpriteRenderer>& drawable) {
    const auto items = queue.Items();
    const auto at = std::ranges::find_if(items, [&](const auto& item) { return item.drawable == drawable.Get(); });
    return at == items.end() ? -1 : static_cast<int>(at - items.begin());
  };
  ASSERT_FALSE(figure->outline.Empty());
  for (const Handle<SpriteRenderer>& ring : figure->outline) {
    const Handle<SpriteRenderer> part = ring->GetNode()->Parent()->Get<SpriteRenderer>();
    // A ring that is not drawn would count as -1, and the comparison below would then pass without
    // showing anything.
    ASSERT_GE(drawnAt(ring), 0);
    EXPECT_GT(drawnAt(part), drawnAt(ring)) << part->GetNode()->Path();
  }

  const Handle<Panel> bars = Node::Create("bars", figure->GetNode()->Parent())->Add<Panel>();
  bars->sortingOrder = 20;
  // The bars come in at 20 + 1005 = 1025. A second call that added the raise again would give
  // 2030.
  screen->TakeIn(bars->GetNode());
  screen->TakeIn(bars->GetNode());  // once only
  EXPECT_EQ(bars->sortingOrder, 1025);
  // The raise is worked out anew from the written order, 1010 + 5 = 1015, and does not pile up on
  // the last one: the bars go to 20 + 1015 = 1035 and the figure, sorted at 0, to 1015.
  screen->SetSort(1010);
  EXPECT_EQ(bars->sortingOrder, 1035);
  EXPECT_EQ(figure->minSortOrder, 1015);
}

// A pop-up brought in front of a screen on a higher layer goes to that layer with everything it stands on: the figure
// on its backdrop and the pages it copied from its own template once it was open, after a first raise. Left behind,
// either is drawn under the pop-up's own backdrop: an outline with nothing inside, a table with no rows.
TEST_F(CharacterTest, APopUpBroughtToTheFrontTakesItsFiguresAndItsCopiedPagesAlong) {
  const Ref<Scene> below = Scenes::LoadText(R"(<Scene name="Below"><UIRoot component="ScenePopupController">
      <Panel sortingLayer="Top" sortingOrder="3"><Plate name="cover" size="100 100"/></Panel></UIRoot></Scene>)");
  below->Find<ScenePopupController>()->Open(hub);
  const Ref<Scene> stage = Scenes::LoadText(R"(<Scene name="Stage"><UIRoot component="ScenePopupController">
      <Plate name="backdrop" size="400 400"><Node name="ground"/></Plate>
      <Node name="pages"><Panel name="page" clip="true" size="300 300"><Plate name="row" size="200 40"/></Panel></Node>
      </UIRoot></Scene>)");
  const Handle<ScenePopupController> screen = stage->Find<ScenePopupController>();
  screen->Open(hub);
  const auto figure = Make();
  // The figure is sorted at the raise its screen has at this moment, before it is hung under the
  // backdrop, so the later raises start from a matching order.
  figure->SetSort(ScenePopupController::SortRaiseAt(*screen->GetNode()), "Default");
  figure->ShowOutline(Color::Rgb(0x3fa34d));
  figure->GetNode()->SetParent(screen->GetNode()->Find("backdrop/ground"));
  screen->SetSort(10);
  const Handle<Node> page = screen->GetNode()->Find("pages/page");
  // Copied after the raise to 10, and the test does not hand the copy over with TakeIn:
  // BringToFront has to reach it without that.
  const Handle<Node> copy = Instantiate(page, page->Parent());
  page->SetActive(false);
  screen->BringToFront();

  DrawQueue queue;
  queue.Collect();
  // Takes the base class, so that plates and a figure's sprites can be compared in one order; -1
  // again means not drawn.
  const auto drawnAt = [&](const Drawable* drawable) {
    const auto items = queue.Items();
    const auto at = std::ranges::find_if(items, [&](const auto& item) { return item.drawable == drawable; });
    return at == items.end() ? -1 : static_cast<int>(at - items.begin());
  };
  const int backdrop = drawnAt(screen->GetNode()->Find("backdrop")->Get<Plate>().Get());
  ASSERT_GE(backdrop, 0);
  EXPECT_GT(backdrop, drawnAt(below->Find<ScenePopupController>()->GetNode()->Find("Panel/cover")->Get<Plate>().Get()));
  EXPECT_GT(drawnAt(copy->Find("row")->Get<Plate>().Get()), backdrop) << "the copied page's row";
  for (const Handle<SpriteRenderer>& part : figure->parts) {
    // Parts that are hidden or have no sprite are not expected in the queue; they would give -1
    // and fail the check.
    if (part->IsActiveInScene() && part->sprite) EXPECT_GT(drawnAt(part.Get()), backdrop) << part->GetNode()->Path();
  }
}

TEST_F(CharacterTest, AnAnimatorKeepsItsFigureUntilTheNameChanges) {
  const auto animator = Show<SimpleCharAnimator>(R"(<SimpleCharAnimator/>)");
  const auto figure = animator->charAni;
  // Init may be called again at no cost to the figure: while the name is the same, the animator
  // keeps the one it has. After ChangeChar it must hold a figure of the new name.
  animator->Init();
  EXPECT_EQ(animator->charAni, figure);
  animator->ChangeChar("hero_cole", false);
  animator->Init();
  EXPECT_EQ(animator->charAni->Img, "hero_cole");
  EXPECT_FALSE(figure->IsActive()) << "the former figure is put away under the root";
  EXPECT_EQ(figure->GetNode()->Parent(), animator->GetNode());

  // The transcended look's name is kept in the field once the figure is made.
  const auto transcended = Show<SimpleCharAnimator>(R"(<SimpleCharAnimator isTr="true"/>)");
  EXPECT_EQ(transcended->charName, "warrior_1_T");
  ASSERT_TRUE(transcended->charAni);
}

// Twelve figures stand three to a line, heroes at even and monsters at odd places, so six of each
// share their looks' materials. Number 7, for example, stands at x 1 * 180 - 180 = 0 and y 250 - 2
// * 220 = -190. Figures 0, 1 and 9 are left alone to show whether a change spills over.
TEST_F(CharacterTest, LooksOfOneFigureLeaveTheOthersAlone) {
  std::string cells;
  for (int i = 0; i < 12; ++i) {
    cells += Format(R"(<SimpleCharAnimator charName="{0}" simpleShadowScale="120 34" pos="{1} {2}"/>)",
                    i % 2 ? "Monsters_dewdrop" : "hero_cole", i % 3 * 180 - 180, 250 - i / 3 * 220);
  }
  const auto figures =
      Show(R"(<Plate size="540 960" fill="dusk">)" + cells + "</Plate>")->GetAllInChildren<SpriteAnimation>();
  figures[2]->ShowOutline(Color::Rgb(0xf5c04e));
  figures[3]->Freeze(true);
  figures[4]->SetSaturation(0);
  // Freezing and thawing a greyed figure must leave it grey: its saturation is still 0 below.
  figures[4]->Freeze(true);
  figures[4]->Freeze(false);
  figures[5]->Sleep(true);
  figures[6]->SetDirection(true);
  figures[7]->SetDefaultShader("TrialTowerMonsterShader");
  figures[8]->ShadowOn();
  engine->StepFor(1);
  // The attacks start last and run for 0.26 seconds, so that the picture can catch them under way,
  // while the freeze has had over a second to build up.
  figures[10]->PlayAnimation("cardATK_Sword");
  figures[11]->PlayAnimation("attack");
  engine->StepFor(0.26f);
  // The fallback -1 stands for a parameter that the material does not have, which tells it apart
  // from one set to 0.
  const auto parameter = [&](int figure, const char* name) {
    return figures[figure]->parts[0]->material->GetFloat(name, -1);
  };
  // The grey-out lies over the parts' shared materials, on the figure's own block.
  const auto saturation = [&](int figure) {
    const Ref<Material>& block = figures[figure]->parts[0]->propertyBlock;
    return block ? block->GetFloat("_Saturation", -1) : -1;
  };
  EXPECT_GT(parameter(3, "_Frozen"), 0.5f);
  EXPECT_EQ(saturation(4), 0);
  EXPECT_EQ(parameter(4, "_Saturation"), -1) << "the material is left as it is shared";
  // Three readings of -1 make -3. Figure 1 is the same monster as the frozen 3, and figure 0 the
  // same hero as the grey 4, so a change to something they share would show here.
  EXPECT_EQ(parameter(1, "_Frozen") + saturation(0) + parameter(1, "_EffectAmount"), -3);
  Shot("figures");
}

// What the assembly tool does with a part tree: a node for each part, posed, with its main sprite, outline and shadow.
List<Handle<CharAnimationPart>> Assemble(const CharHierarchy& tree, const Handle<Node>& root) {
  // Finds a part's parent by its id. A parent has to come before its children in the tree: a part
  // whose parent is not made yet hangs from the root, as one with parent -1 does.
  Map<int, Handle<Node>> made;
  List<Handle<CharAnimationPart>> parts;
  for (int i = 0; i < tree.GetNodeCount(); ++i) {
    const Ref<CharHierarchyNode> info = tree.GetNode(i);
    const Handle<Node> node = Node::Create(info->name, made.GetOr(info->parentId, root));
    node->SetLocalPosition(info->pos);
    node->SetLocalEuler(info->angle);
    node->SetLocalScale(info->scale);
    made.Set(info->id, node);
    const Handle<CharAnimationPart> part = node->Add<CharAnimationPart>();
    // The pairs point at the part's own fields, so each renderer is stored in the part as it is
    // made, and Init gets a part with all three in place.
    for (auto [name, renderer] :
         {std::pair{"main", &part->main}, {"outline", &part->outline}, {"shadow", &part->shadow}}) {
      *renderer = Node::Create(name, node)->Add<SpriteRenderer>();
      (*renderer)->pixelsPerUnit = 1;
    }
    part->Init(info);
    parts.Add(part);
  }
  return parts;
}

Ref<CharHierarchyNode> PartNode(int id, int parentId, std::string partType, int order, float alpha = 1) {
  const auto node = New<CharHierarchyNode>();
  node->id = id;
  node->parentId = parentId;
  // Copied before the next line moves the string away; in the other order the name would get
  // whatever the move left behind.
  node->name = partType;
  node->partType = std::move(partType);
  node->order = order;
  node->alpha = alpha;
  // Spreads the parts out for the picture: id 0 stands at -60, id 1 at 0 and id 2 at 60, each
  // measured from its parent.
  node->pos = {id * 60.f - 60, 0, 0};
  return node;
}

// The second figure of the test below: a follower inside a view finds the part it was told to follow.
class StandInFigureView : public Component, public CardFigureView {};

TEST_F(CharacterTest, AFigureIsAssembledFromAPartTreeAndAChoice) {
  CharHierarchy tree;
  // The ids are taken to run from 0 in the order of adding, which is why the later parts can name
  // 0 as their parent.
  tree.Add(PartNode(tree.CurNodeID(), -1, "etc.back", 3));
  tree.Add(PartNode(tree.CurNodeID(), 0, "etc.front", 5, 0.5f));  // translucent
  tree.Add(PartNode(tree.CurNodeID(), 0, "etc.front", 4));
  tree.GetNode(2)->hideWhenFirst = true;
  tree.Add(PartNode(tree.CurNodeID(), 0, "hair.top", 6));  // the atlas has no such hair
  const auto stage = Show(R"(<Widget anchor="fill"><Plate style="backdrop" anchor="fill"/></Widget>)");
  const auto view = Node::Create("figure", stage)->Add<StandInFigureView>();
  const List<Handle<CharAnimationPart>> parts = Assemble(tree, view->GetNode());
  for (const auto& part : parts) EXPECT_FALSE(part->IsActive()) << "hidden until it has its sprite";

  CharPartData choice;
  choice.charType = "warrior_1";
  choice.name = "aura";
  choice.color = {1, 0.8f, 0.6f, 1};
  // The sprite's name is put together from the choice and the part: type warrior_1, part etc.back
  // and choice aura give warrior_1.etc.aura.back. The base 100 is added to each part's order, so
  // order 5 becomes 105, while outlines and shadows share 101, behind every main sprite here. The
  // choice's colour keeps its tint, but its alpha is multiplied by the part's own 0.5.
  for (const auto& part : parts) part->Apply(choice, 100);
  EXPECT_EQ(parts[0]->main->sprite, Texture::Load("CharAnimAtlas", "warrior_1.etc.aura.back"));
  EXPECT_EQ(parts.Select([](const Handle<CharAnimationPart>& part) { return part->IsActive(); }),
            (List<bool>{true, true, false, false}))
      << "a part that starts hidden, or has no sprite, stays hidden";
  EXPECT_EQ(parts[1]->main->sortingOrder, 105);
  EXPECT_EQ(parts[1]->outline->sortingOrder, 101);
  EXPECT_EQ(parts[1]->shadow->sortingOrder, 101);
  EXPECT_EQ(parts[3]->main->sortingOrder, 106) << "the order is kept without a sprite too";
  EXPECT_EQ(parts[1]->main->color, (Color{1, 0.8f, 0.6f, 0.5f}));

  for (const auto& part : parts) {
    part->ShowShadow(true);
    part->ShowOutline(true);
    part->SetColor({1, 1, 1, 0.5f});
  }
  EXPECT_TRUE(parts[0]->shadow->IsActive() && parts[0]->outline->IsActive());
  EXPECT_FALSE(parts[1]->shadow->IsActive() || parts[1]->outline->IsActive()) << "translucent";
  // Two ways to a quarter: the shadow of the opaque part comes to half of the 0.5 just set, while
  // the translucent part multiplies that 0.5 by its own 0.5.
  EXPECT_FLOAT_EQ(parts[0]->shadow->color.a, 0.25f);
  EXPECT_FLOAT_EQ(parts[1]->main->color.a, 0.25f);
  parts[3]->SetColor({0, 0, 0, 1});
  EXPECT_EQ(parts[3]->main->color, Color{}) << "a part without a sprite keeps its colour";

  // The first part freezes over 0.3 seconds towards 0.25, so at 0.15 it should be somewhere near
  // 0.125; the bounds leave room for the curve and the length of a frame. A negative time sets the
  // full amount without waiting.
  parts[0]->SetFreeze(true, 0.3f, 0, 0.25f);
  parts[1]->SetFreeze(true, -1, 0, 0.25f);
  engine->StepFor(0.15f);
  const float halfway = parts[0]->main->Get<FrozenLook>()->Amount();
  EXPECT_GT(halfway, 0.05f);
  EXPECT_LT(halfway, 0.2f);
  EXPECT_EQ(parts[1]->main->Get<FrozenLook>()->Amount(), 0.25f) << "at once";
  parts[0]->SetFreeze(false, 0, 0, 0);
  EXPECT_FALSE(parts[0]->main->Get<FrozenLook>()->IsEnabled());

  // An effect in the view that follows the back of the aura.
  const Handle<Node> spark = Node::Create("spark", view);
  spark->SetWorldPosition({0, 300, 0});
  spark->SetActive(false);  // as a scene file does, the fields are set before it wakes
  const auto follower = spark->Add<AnimViewerEffectFollower>();
  follower->partType = "etc.back";
  follower->offset = {0, 40, 0};
  spark->SetActive(true);
  // The part is moved after the follower has woken, so the spark has to keep up with it and cannot
  // merely start in the right place. It does so through a PositionFollow on its own node, which
  // the test itself never adds.
  parts[0]->GetNode()->SetLocalPosition({-90, 20, 0});
  engine->StepFor(1);
  ASSERT_TRUE(spark->Get<PositionFollow>());
  EXPECT_NEAR(Distance(spark->WorldPosition(), parts[0]->GetNode()->WorldPosition() + Vec3{0, 40, 0}), 0, 1);
  Shot("assembled-figure");

  // The groups of the atlas are the names up to their last dot, in the order of the atlas.
  const auto atlas = stage->GetNode()->Add<CharAnimAtlas>();
  atlas->Init();
  EXPECT_EQ(atlas->GetSprites("warrior_1.etc.aura"),
            (List{Texture::Load("CharAnimAtlas", "warrior_1.etc.aura.back"),
                  Texture::Load("CharAnimAtlas", "warrior_1.etc.aura.front")}));
  // A group is matched as a whole name: warrior_1.etc.aura is not counted under "etc", which has
  // one sprite of its own.
  EXPECT_EQ(atlas->GetSprites("etc").Count(), 1);
  EXPECT_TRUE(atlas->GetSprites("nothing").Empty());
}

TEST_F(ScreenTest, AnIllustrationIsAPictureOrATemplateAndAMissingTemplateIsReported) {
  const auto viewer = Show<SimpleIllustViewer>(
      R"(<Widget component="SimpleIllustViewer"><Node id="imgRoot"><Picture id="image"/></Node></Widget>)");
  const auto card = New<MasterCard>();
  card->Illustration = New<IllustrationInfo>();
  IllustrationInfo& art = *card->Illustration;
  art.Image = "CharImg/warrior_1";
  art.Scale = 2;
  art.PosX = 10;
  art.PosY = -20;
  art.ImageWidth = 300;
  art.ImageHeight = 400;
  viewer->Apply(card);
  EXPECT_EQ(viewer->image->Size(), (Vec2{300, 400}));
  EXPECT_EQ(viewer->imgRoot->LocalPosition(), (Vec3{10, -20, 0}));
  EXPECT_EQ(viewer->imgRoot->LocalScale(), (Vec3{2, 2, 2}));

  // The same card is shown again by the same viewer, so anything left behind by the template that
  // failed would be a second child beside the picture.
  art.TemplateName = "Cards/NoSuchIllustration";
  viewer->Apply(card);
  EXPECT_EQ(TakeErrors().Count(), 1);
  EXPECT_EQ(viewer->imgRoot->ChildCount(), 1);  // only the picture

  viewer->Apply(nullptr);
  EXPECT_FALSE(viewer->IsActive());
}

TEST_F(ScreenTest, AnUnreadableCharacterSheetIsReported) {
  const auto manager = Show<CharacterManager>(R"(<CharacterManager sheetAtlas="Nowhere"/>)");
  // The loop below steps no frame, so the load has to reach its failure without the engine. Should
  // the manager ever call itself ready, the assertion ends the test.
  manager->Ready();
  while (!manager->HasFailed()) ASSERT_FALSE(manager->IsReady());
  // The one error counted below covers both the failed load and this refused call.
  EXPECT_THROW(manager->CreateCharacter("warrior_1"), Error);
  EXPECT_EQ(TakeErrors().Count(), 1);
}

}  // namespace

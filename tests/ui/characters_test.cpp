#include "data/master/master_records.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/screen_fixture.h"

namespace {

class CharacterTest : public ScreenTest {
 protected:
  Handle<SpriteAnimation> Make(const std::string& name = "warrior_1") { return manager->CreateCharacter(name); }

  Handle<CharacterManager> manager = CharacterManager::Instance();
};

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
  EXPECT_FALSE(Make("nobody"));
}

TEST_F(CharacterTest, ThePoolHandsBackCleanFiguresLastInFirstOut) {
  const auto first = Make(), second = Make(), reshaded = Make();
  second->ShowOutline(Color::Rgb(0xff0000));
  second->Freeze(true);
  second->Die(1);
  reshaded->SetDefaultShader("TrialTowerMonsterShader");
  engine->StepFor(0.5f);
  for (const auto& figure : {first, second, reshaded}) manager->TakeBack(figure);
  EXPECT_EQ(Make(), second);
  engine->StepFor(1);
  EXPECT_FALSE(reshaded || second->outline[0]->IsActive() || second->parts[0]->Get<FrozenLook>());
  second->SetColor(Color{});
  EXPECT_EQ(second->parts[0]->color, Color{});
  engine->NotifyLowMemory();
  engine->Step();
  EXPECT_TRUE(second && !first);
}

TEST_F(CharacterTest, ClipsReturnToTheIdleOneEvenAfterFallingAsleepTwice) {
  const auto figure = Make();
  figure->PlayIdle("stand");
  figure->PlayAnimation("missing", true, "run");
  figure->PlayAnimation("attack");
  engine->StepFor(1);
  EXPECT_EQ(figure->ani->CurrentClip(), "stand");
  for (int i = 0; i < 2; ++i) {
    figure->Sleep(true);
    engine->StepFor(1);
    EXPECT_EQ(figure->ani->CurrentClip(), "sleep");
  }
  figure->Sleep(false);
  engine->StepFor(5);
  EXPECT_EQ(figure->ani->CurrentClip(), "stand");
}

TEST_F(CharacterTest, SortingMovesAFigureAsABlock) {
  const auto figure = Make();
  figure->ShadowOn();
  figure->SetSort(10, "Card");
  figure->SetSort(20);
  EXPECT_EQ(figure->parts[1]->sortingOrder, 22);
  EXPECT_EQ(figure->shadow[1]->sortingOrder, 20);
  EXPECT_EQ(figure->shadow[1]->sortingLayer, "Card");
}

TEST_F(CharacterTest, AnAnimatorKeepsItsFigureUntilTheNameChanges) {
  const auto animator = Show<SimpleCharAnimator>(R"(<SimpleCharAnimator isTr="true"/>)");
  const auto figure = animator->charAni;
  animator->Init();
  EXPECT_EQ(animator->charAni, figure);
  EXPECT_EQ(animator->charName, "warrior_1");
  animator->ChangeChar("hero_cole", false);
  animator->Init();
  EXPECT_EQ(animator->charAni->Img, "hero_cole");
  EXPECT_FALSE(figure->IsActive());
}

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
  figures[4]->Freeze(true);
  figures[4]->Freeze(false);
  figures[5]->Sleep(true);
  figures[6]->SetDirection(true);
  figures[7]->SetDefaultShader("TrialTowerMonsterShader");
  figures[8]->ShadowOn();
  engine->StepFor(1);
  figures[10]->PlayAnimation("cardATK_Sword");
  figures[11]->PlayAnimation("attack");
  engine->StepFor(0.26f);
  const auto parameter = [&](int figure, const char* name) {
    return figures[figure]->parts[0]->material->GetFloat(name, -1);
  };
  EXPECT_GT(parameter(3, "_Frozen"), 0.5f);
  EXPECT_EQ(parameter(4, "_Saturation"), 0);
  EXPECT_EQ(parameter(1, "_Frozen") + parameter(0, "_Saturation") + parameter(1, "_EffectAmount"), -3);
  Shot("figures");
}

TEST_F(ScreenTest, AnUnreadableCharacterSheetIsReported) {
  const auto manager = Show<CharacterManager>(R"(<CharacterManager sheetAtlas="Nowhere"/>)");
  manager->Ready();
  while (!manager->HasFailed()) ASSERT_FALSE(manager->IsReady());
  EXPECT_THROW(manager->CreateCharacter("warrior_1"), Error);
  EXPECT_EQ(TakeErrors().Count(), 1);
}

}  // namespace

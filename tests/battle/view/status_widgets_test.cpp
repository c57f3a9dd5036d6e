#include "battle/view/board_fixture.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/battle_loading.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/speed_changer.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "battle/view/widgets/user_buff_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "battle/view/widgets/win_lose.h"
#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/master/presentation_records.h"
#include "platform/render/camera.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

class StatusTest : public BoardTest {
 protected:
  StatusTest() {
    status = Place<UserInfoViewer>("Status", 0, 0);
    status->Init(board.As<BattleBoard>());
    status->UpdateInfo(Clone(state->User));
  }

  Handle<UserInfoViewer> status;
};

Ref<UserBuff> Buff(int id, BuffType type, double value, int turns) {
  const Ref<UserBuff> buff = New<UserBuff>();
  buff->ID = id;
  buff->buffType = type;
  buff->value = value;
  buff->lifeTime = turns;
  buff->name = "Rally";
  return buff;
}

}  // namespace

TEST_F(StatusTest, WarnsOnlyOfATurnThatWouldKill) {
  for (const auto monster : board->monsters) monster->Monster()->currentTurnToAtk = 2;
  const Ref<MonsterInfo> attacker = board->monsters[0]->Monster();
  attacker->currentTurnToAtk = 1;
  attacker->attack = 100;
  for (const auto [hp, shield, warns] : {std::tuple{101, 0, false}, {60, 41, false}, {60, 40, true}, {100, 0, true}}) {
    status->UpdateHealthShieldBar(hp, shield, 500, true);
    status->UpdateHPWarning();
    EXPECT_EQ(status->dangerRed->IsActive(), warns) << hp << " + " << shield;
  }
  status->previewingRecover(1);
  EXPECT_FALSE(status->dangerRed->IsActive());
  status->previewingRecover(0);
  EXPECT_TRUE(status->dangerRed->IsActive());
  attacker->debuffs.Add(New<MonsterDebuff>(DebuffType::Sleep, 1, 1, 0));
  status->UpdateHPWarning();
  EXPECT_FALSE(status->dangerRed->IsActive());
}

TEST_F(StatusTest, LargeNumbersEndExactly) {
  status->UpdateHealthShieldBar(5'000'000'001, 0, 9'000'000'000, true);
  status->StartRoutine(status->OnRecover(2));
  const auto score = Place<ScoreUI>("Score", 0, 0);
  score->SetScore(123'456'789'012);
  engine->StepFor(1);
  EXPECT_EQ(status->hpText->GetText(), "5,000,000,003 / 9,000,000,000");
  EXPECT_EQ(score->text->GetText(), "123,456,789,012");
}

// A blow may take the player below nothing, which the engine keeps; the status shows no less than 0.
TEST_F(StatusTest, ABlowPastTheLastHitPointShowsNothingLeft) {
  status->StartRoutine(status->OnDamaged(-58, 1485, 0));
  engine->StepFor(0.5f);
  EXPECT_EQ(status->currentHP, -58);
  EXPECT_EQ(status->hpText->GetText(), "0 / 1,485");
  EXPECT_EQ(status->hpTextForScouter->GetText(), "0 / 1,485");
  EXPECT_EQ(status->hpBar->bar->GetValue(), 0);
  Shot("battle-status-dead");
}

// A shield is shown beside the hit points, never added into a figure that stands over the maximum.
TEST_F(StatusTest, AShieldStandsBesideTheHitPointsUnderTheirMaximum) {
  status->UpdateHealthShieldBar(1561, 97, 1609, true);
  EXPECT_EQ(status->hpText->GetText(), "1,561 [BFE6FF]+ 97[-] / 1,609");
  Shot("battle-status-shield");
  status->UpdateHealthShieldBar(1561, 0, 1609, true);
  EXPECT_EQ(status->hpText->GetText(), "1,561 / 1,609");
}

// The scouter's list of the monsters' skills is always there, seen only through the scouter's camera: it shows, in
// its own colours over the scouter's grey, and takes a drag while the scouter is on, and neither shows nor catches a
// press on the board while it is off.
TEST_F(StatusTest, TheScoutersListIsSeenThroughTheScoutersCameraAloneAndInColour) {
  const Handle<Camera> scouter = Scenes::LoadText(R"(<Scene name="Scouter"><Use template="ScouterCamera"/></Scene>)")
                                     ->Find<Camera>(Search::WithInactive);
  ASSERT_TRUE(scouter);
  const Handle<Camera> screen = Camera::Interface();
  const Handle<MonsterSkillView> skills = status->monsterSkillView;
  const Handle<Node> list = skills->background->GetNode();
  const auto seen = [&]() -> std::optional<Rect> {
    const auto widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items())
      if (widget.node == list) return widget.place;
    return std::nullopt;
  };
  const auto caught = [&](Vec2 point) {
    const Handle<Node> hit = Input::HitTest(point);
    return hit && (hit == skills->GetNode() || hit->IsInside(skills->GetNode()));
  };
  Settle();
  EXPECT_TRUE(skills->IsActiveInScene()) << "the list is always there";
  EXPECT_FALSE(seen()) << "and unseen without the scouter";

  // As the hub answers the scouter's message: the interface camera greys what it draws, the scouter's comes on.
  screen->grayscale = 1;
  scouter->SetActive(true);
  status->StartScouter();
  Settle();
  const std::optional<Rect> place = seen();
  ASSERT_TRUE(place);
  EXPECT_FALSE(skills->info->GetText().empty()) << "the monsters' skills are listed";
  EXPECT_TRUE(Camera::ForLayer(list->Layer()) == scouter) << "drawn by the scouter's camera";
  EXPECT_FALSE(screen->Sees(list->Layer())) << "the grey of the interface camera does not reach it";
  EXPECT_EQ(scouter->grayscale, 0);
  const Vec2 middle{place->x + place->width / 2, place->y + place->height / 2};
  EXPECT_TRUE(caught(middle)) << "a drag on it scrolls the list";
  EXPECT_TRUE(status->hpTextForScouter->IsActive());
  Shot("battle-scouter-status");

  status->EndScouter();
  screen->grayscale = 0;
  scouter->SetActive(false);
  Settle();
  EXPECT_TRUE(skills->IsActiveInScene());
  EXPECT_FALSE(seen());
  EXPECT_FALSE(caught(middle)) << "a press there reaches the board";
  EXPECT_TRUE(status->hpText->IsActive());
}

TEST_F(StatusTest, ManaOfOneMessageArrivesOnce) {
  const Ref<GameMessage> message = New<GameMessage>();
  message->ID = 4;
  message->Set(RuleValue::MonID, 1)->Set("CurrMana", 3)->Set("MaxMana", 10)->Set("TrickCnt", 2);
  for (const auto card : cards) status->StartRoutine(status->AddManaRoutine(card->GetNode(), message));
  engine->StepFor(3);
  EXPECT_EQ(board->heard, List<std::string>{"swaps 2"});
  EXPECT_EQ(status->manaBar->getTargetValue(), 3);
}

// Balls are hidden and shown again, never destroyed; sockets are only ever added.
TEST_F(StatusTest, SwapChancesReuseTheirBallsAndKeepTheirSockets) {
  const auto swaps = Place<SwapChanceView>("SwapChances", 0, 0);
  const auto balls = [&] { return swaps->manaGrid->GetNode()->ChildCount(); };
  const auto sockets = [&] { return swaps->holeGrid->GetNode()->ChildCount(); };
  EXPECT_EQ(swaps->tooltipBtn->TOOLTIP_STRING, "");
  swaps->SetMax(5);
  swaps->SetMax(2);
  swaps->SetMax(0);
  EXPECT_EQ(sockets(), 5);
  EXPECT_EQ(swaps->tooltipBtn->TOOLTIP_STRING, "");  // the tip follows the next count of balls
  swaps->Set(0);
  EXPECT_EQ(swaps->tooltipBtn->TOOLTIP_STRING, "");
  swaps->SetMax(3);
  swaps->Set(3);
  EXPECT_EQ(swaps->tooltipBtn->TOOLTIP_STRING, "TOOLTIP_SUPERSWAP");
  swaps->Set(1);
  EXPECT_EQ(std::tuple(balls(), swaps->ShownCount()), std::tuple(3, 1));
  swaps->AddOne();
  EXPECT_EQ(swaps->LastShownBall(), swaps->manaGrid->GetNode()->Child(1));
  EXPECT_EQ(balls(), 3);
  for (const auto [spent, left] : {std::pair{0, 1}, {2, 0}, {1, 0}}) {
    swaps->UseSwapChance(spent);
    EXPECT_EQ(swaps->ShownCount(), left) << spent;
  }
  swaps->UpdateTooltipBtn();
  EXPECT_EQ(swaps->tooltipBtn->TOOLTIP_STRING, "TOOLTIP_MANA");
}

// One icon per icon and caster, named caster first so that a row sorted by name keeps each caster's icons together.
TEST_F(StatusTest, SkillIconsAreKeptByIconAndCaster) {
  const auto skill = [](const std::string& icon, int caster, const std::string& timing = "") {
    const Ref<Skill> made = New<Skill>();
    made->IconFullName = icon;
    made->CasterCardID = caster;
    made->ActivateTiming = timing;
    return made;
  };
  const auto shown = [&] {
    List<std::string> names;
    for (const Handle<Node> icon : status->userActivatedSkillIcons->GetNode()->Children()) {
      if (icon->IsActive()) names.Add(icon->Name());
    }
    return names;
  };
  status->UpdateSkillIcons(
      {skill("Fire", 3), skill("Fire", 12), skill("NONE", 5), skill("", 6), skill("Bolt", 7, "BeforeBattleStart")});
  EXPECT_EQ(shown(), (List<std::string>{"3Fire3", "12Fire12"}));
  status->UpdateSkillIcons({skill("Fire", 12)});
  EXPECT_EQ(shown(), List<std::string>{"12Fire12"});
  EXPECT_EQ(status->userActivatedSkillIcons->GetNode()->ChildCount(), 2);  // the other is kept for its return
}

TEST_F(StatusTest, WholeBoardWithBuffsRulesAndSwapChances) {
  status->UpdateUserMagicIcon({Buff(1, BuffType::Shield, 150.7, 2), Buff(2, BuffType::IncreaseAttack, 0.125, 99),
                               Buff(3, BuffType::RecoverDisturbed, 0.3, 1), Buff(4, BuffType::Silence, 1, 3),
                               Buff(5, BuffType::Weaken, 0.2, 2)});
  List<std::string> shown;
  for (const auto icon : status->userBuffTable->GetAllInChildren<UserBuffIcon>()) {
    shown.Add(icon->valueLabel->GetText() + "/" + icon->turnLabel->GetText());
  }
  EXPECT_EQ(shown, (List<std::string>{"150/2", "12.5%/", "-30%/1", "/3", "-20%/2"}));
  EXPECT_EQ(status->userBuffTable->GetAllInChildren<UserBuffIcon>()[2]->GetDesc(),
            "Rally: recovery falls by 30%. Turns left: 1");
  EXPECT_EQ(status->userBuffTable->GetAllInChildren<UserBuffIcon>()[3]->GetDesc(),
            "Rally: your heroes' skills are silenced. Turns left: 3");
  // A weakening that takes a fifth of the attack reads as a loss, as its red figure does.
  EXPECT_EQ(status->userBuffTable->GetAllInChildren<UserBuffIcon>()[4]->GetDesc(),
            "Rally: attack falls by 20%. Turns left: 2");
  status->UpdateHealthShieldBar(status->maxHP * 2 / 3, 150, status->maxHP, true);

  const auto swaps = Place<SwapChanceView>("SwapChances", -220, -451);
  swaps->SetMax(5);
  swaps->Set(4);
  swaps->UseSwapChance(0);
  EXPECT_EQ(swaps->ShownCount(), 3);

  const auto rules = Place<ExtraComponentIconController>("Rules", -260, 400);
  for (const int turns : {10, 2, 5, 9}) rules->AddIcon(turns, "SkillMeteor", turns, "20%", false, turns == 2);
  Place<SpeedChanger>("SpeedSwitch", 234, 440);
  Place<TurnLimitUI>("TurnLimit", 200, 370)->SetCnt(7);
  Place<GasDamageUI>("GasDamage", 200, 306)->SetDamage(120);
  const auto score = Place<ScoreUI>("Score", 0, 440);
  score->SetActive(true);
  score->SetScore(12480);
  EXPECT_NEAR(status->hpBar->bar->GetValue(), (status->currentHP + 150.0) / (status->maxHP + 150), 1e-4);
  engine->StepFor(1);
  List<int> visible;
  for (const auto icon : rules->grid->GetAllInChildren<ExtraComponentIcon>()) visible.Add(icon->ID);
  EXPECT_EQ(visible, (List<int>{5, 2, 10}));
  EXPECT_EQ(rules->grid->GetNode()->Child(0), rules->dummyChild);  // the cell telling of more comes first
  EXPECT_EQ(rules->background->Width(), 4 * rules->grid->cellWidth);
  Shot("battle-board");

  // A banned hero's skills come with the banned mark.
  cards[0]->cib()->IsBanned = true;
  const auto held = Place<InBattleLeaderCardViewer>("HeldCardSkills", 0, 0);
  held->Apply(cards[0]->cib(), *master, {}, cards[0]->GetNode(), false, true);
  EXPECT_TRUE(held->bannedCardBox->IsActive());
  held->grid->SetActive(true);  // as the board shows it while a card is pressed
  const Handle<UserBuffIcon> second = status->userBuffTable->GetAllInChildren<UserBuffIcon>()[1];
  const Vec3 pressed = Camera::Interface()->WorldToScreen(second->Get<Widget>()->WorldCenter());
  Input::InjectPointer({pressed.x, pressed.y}, true);
  engine->StepFor(0.2f);
  EXPECT_TRUE(status->userBuffTooltip->IsActive());
  EXPECT_EQ(status->userBuffTooltip->desc->GetText(), "Rally: attack rises by 12.5%. ");
  Shot("battle-held");
  status->UpdateUserMagicIcon({});
  EXPECT_FALSE(status->userBuffTooltip->IsActive());
}

TEST_F(BoardTest, SpeedSwitchIsLockedAtFirstAndThenToggles) {
  const auto speed = Place<SpeedChanger>("SpeedSwitch", 0, 400);
  MasterTable::Const()->BattleSpeedControlChapter = 3;
  speed->OnSpeedChange();
  EXPECT_EQ(hub->toasts, List<std::string>{"Fast battles unlock in chapter 3."});
  MasterTable::Const()->BattleSpeedControlChapter = 1;
  for (const float expected : {1.3f, 1.f}) {
    speed->OnSpeedChange();
    EXPECT_EQ(FrameClock::Scale(), expected);
    EXPECT_EQ(speed->on->IsActive(), expected > 1);
  }
}

TEST_F(BoardTest, BannersAnnounceAndGo) {
  const auto stage = Place<StageIndicator>("StageBanner", 0, -330);
  stage->SetMaster(master);
  stage->SetActive(true);
  EXPECT_EQ(stage->label->GetText(), "Stage 1");
  const auto result = Place<WinLose>("WinLose", 0, 360);
  result->Init(true, 2, {"Win the battle", "Win without continuing", "Win within 12 turns"}, hub);
  engine->StepFor(1.25f);
  Shot("battle-banners");
  for (const Handle<Label>& condition : result->turns) EXPECT_FALSE(condition->IsTruncated()) << condition->GetText();
  engine->StepFor(1);
  EXPECT_FALSE(stage->IsActive());
  EXPECT_EQ(hub->heard.Where([](const std::string& line) { return line.starts_with("ShakeCamera"); }).Count(), 2);
}

// The title names the stage from 1, and the last one as final or boss; the tower's keys name floors.
TEST_F(BoardTest, TheStageTitleNamesTheLastStageByTheDungeonsKind) {
  const auto stage = Place<StageIndicator>("StageBanner", 0, -330);
  stage->SetMaster(master);
  const Ref<DungeonInfo> dungeon = master->battleStatus->DungeonInfo;
  const int last = dungeon->Stages.Count() - 1;
  ASSERT_GE(last, 1);
  const bool boss = dungeon->isBossDungeon;
  struct Case {
    int stage;
    bool boss;
    bool tower;
    std::string title;
  };
  for (const Case& c : List<Case>{{0, false, false, "Stage 1"},
                                  {last, false, false, "Final Stage"},
                                  {last, true, false, "Boss Stage"},
                                  {last - 1, true, true, Format("Floor {0}", last)},
                                  {last, false, true, "Top Floor"},
                                  {last, true, true, "Boss Floor"}}) {
    if (c.tower) stage->SetStageKeys("LABEL_FLOOR", "LABEL_FINAL_FLOOR", "LABEL_BOSS_FLOOR");
    dungeon->isBossDungeon = c.boss;
    stage->stageNum = c.stage;
    stage->SetActive(false);
    stage->SetActive(true);
    EXPECT_EQ(stage->label->GetText(), c.title) << c.stage << (c.boss ? " boss" : "") << (c.tower ? " tower" : "");
  }
  dungeon->isBossDungeon = boss;  // the battle itself is left as it was dealt
}

// A score that comes while the last one is still counting counts on from the last target, not from the number shown.
TEST_F(BoardTest, AScoreCountsOnFromTheLastTarget) {
  const auto score = Place<ScoreUI>("Score", 0, 0);
  const auto shown = [&] { return Text::TryParseInt64(Text::Replace(score->text->GetText(), ",", "")).value_or(-1); };
  score->SetScore(100);
  engine->StepFor(0.05f);
  ASSERT_LT(shown(), 100) << "still counting";
  score->SetScore(200);
  engine->StepFor(0.02f);
  EXPECT_GE(shown(), 100);
  EXPECT_LT(shown(), 200);
  engine->StepFor(1);
  EXPECT_EQ(shown(), 200);
}

TEST_F(ScreenTest, LoadingCoverStaysForItsTipAndYieldsToAFailure) {
  const auto cover = Show<BattleLoading>(R"(<Use template="Battle/Loading"/>)");
  cover->Apply(5000, "TrialTower", 0);  // no tip is meant for that level
  cover->Apply(1, "Outpost", 0);
  cover->SetActive(true);
  EXPECT_TRUE(cover->image->GetTexture());
  Shot("battle-loading");
  cover->Apply({.minShowSec = 3600});
  cover->OnLoadingFinished();
  engine->StepFor(1);
  EXPECT_TRUE(cover->IsActive());
  RadioStation::ServerCommFail();
  EXPECT_FALSE(cover->IsActive());

  cover->Apply({});
  cover->SetActive(true);
  cover->OnLoadingFinished();
  engine->StepFor(1);
  EXPECT_FALSE(cover->IsActive());

  // The tip's time passes with the frames, whatever the server's clock does meanwhile.
  cover->Apply(1, "Outpost", 0);
  cover->Apply({.minShowSec = 2});
  cover->SetActive(true);
  cover->OnLoadingFinished();
  Util::SetServerTime(Util::GetServerTime().AddSeconds(-3600));
  engine->StepFor(1.5f);
  EXPECT_TRUE(cover->IsActive());
  engine->StepFor(1);
  EXPECT_FALSE(cover->IsActive());
  Util::ResetServerClock();
}

// The tip follows the battle's mode first and the player's level second; a mode whose tips fit nothing leaves the last.
TEST_F(ScreenTest, LoadingTipIsChosenByModeAndLevel) {
  auto& tips = MasterTable::Instance().LoadingTip;
  const List<Ref<MasterLoadingTip>> before = tips;
  const auto tip = [](std::string mode, int from, int to, std::string title, List<int> dungeons = {}) {
    const auto row = New<MasterLoadingTip>();
    row->GameMod = std::move(mode);
    row->ShowLevelMin = from;
    row->ShowLevelMax = to;
    row->Title = std::move(title);
    row->ShowDungeons = std::move(dungeons);
    return row;
  };
  tips = {tip("Normal", 1, 10, "TIP_NORMAL"),
          tip("Normal", 40, 50, "TIP_OUTPOST_7", {7}),
          tip("Rank", 60, 70, "TIP_RANK"),
          tip("MastersLab", 1, 5, "TIP_LAB_LOW"),
          tip("MastersLab", 5, 9, "TIP_LAB_HIGH"),
          tip("TrainingDungeon", 1, 10, "TIP_TRAINING_3", {3}),
          tip("TrialTower", 20, 30, "TIP_TOWER_HIGH")};

  const auto cover = Show<BattleLoading>(R"(<Use template="Battle/Loading"/>)");
  cover->text->spacingY = 2.5f;  // as the scene has it
  const float sceneSize = cover->text->fontSize;
  const struct {
    std::string mode;
    int modID;
    std::string title;
  } cases[] = {
      {"Rank", 0, "TIP_RANK"},            // whatever the level
      {"MastersLab", 5, "TIP_LAB_HIGH"},  // the lab level's upper bound is not its own
      {"TrainingDungeon", 3, "TIP_TRAINING_3"},
      {"TrainingDungeon", 4, "TIP_NORMAL"},   // not meant for that dungeon
      {"Outpost", 7, "TIP_OUTPOST_7"},        // a general tip for that outpost, whatever the level
      {"TrialTower", 0, "TIP_NORMAL"},        // not meant for that level
      {"StoryDungeon", 99999, "TIP_NORMAL"},  // no tips and no monsters: the last tip stays
  };
  for (const auto& expected : cases) {
    cover->Apply(5, expected.mode, expected.modID);
    EXPECT_EQ(cover->title->GetText(), ClientUtil::GetLocalStr(expected.title))
        << expected.mode << " " << expected.modID;
  }

  // A tip with a text size of its own, then one without: the scene's size and spacing come back as they were.
  cover->Apply({.desc = "TIP_NORMAL", .descSize = static_cast<int>(sceneSize) * 2});
  EXPECT_EQ(cover->text->spacingY, 5);
  cover->Apply({.desc = "TIP_NORMAL"});
  EXPECT_EQ(cover->text->fontSize, sceneSize);
  EXPECT_EQ(cover->text->spacingY, 2.5f);
  tips = before;
}

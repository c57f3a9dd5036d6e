// The lessons that the game ships: every object a step names by path stands in the screens where that lesson plays,
// every step function a row names exists, and every film it shows plays.

#include "app/tutorial/highlight_card_info.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/outpost_rules.h"
#include "data/master/tutorial_step.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_library.h"
#include "platform/scene/xml.h"
#include "platform/widgets/video_player.h"
#include "ui/screen_fixture.h"

namespace {

// Where each lesson, by the tag of its group, plays. A lesson that names objects and is not here fails the test.
const Map<std::string, List<std::string>> kScreensOfLesson = {
    {"Intro", {"Battle2"}},
    {"FirstOutpost0", {"Battle2"}},
    {"BattleSpeed", {"Battle2"}},
    {"EvolveCard", {"CardMenu"}},
    {"EnchantCardSkill", {"CardMenu"}},
    {"SetLegendCardRep", {"CardMenu"}},
    {"CardAwaken", {"CardBTMenu"}},
    {"SelectionGacha", {"PreLoader"}},
    {"Gacha9", {"PreLoader", "GachaMenu", "GachaDetailMenu"}},
    {"GoFirstTrainingDungeon", {"PreLoader"}},
    {"UseCard", {"PreLoader"}},
    {"UseCard_Home", {"PreLoader"}},
    {"MythCard", {"PreLoader"}},
    {"MythCard_Home", {"PreLoader"}},
    {"BatchExtraction", {"CardBook"}},
    {"EquipEquipment", {"EquipMenu", "EquipmentInfoPopup"}},
    {"EquipRune", {"RuneMenu", "PreLoader"}},  // the hub's back button, kept from leaving
    {"ThreeCardPickerMulligan", {"OutpostResult"}},
    {"FirstOutpostReady1", {"OutpostReady"}},
};

// Names the runner resolves itself, in a battle or a screen's lists.
bool IsOwnName(const std::string& name) {
  static const List<std::string> own = {"SecondMonster", "ThirdMonster", "AllMonsters", "NumEffect(MonsterDamage)",
                                        "LeaderCardInfo", "AttackReadyCard_Attack", "FirstEquippableRune",
                                        "FirstEquippableEquipment", "#FullScreen",
                                        // The card book gives its first row this name before it starts its lesson.
                                        "FirstExtractTargetCard"};
  // The battle numbers the places of the hand as it makes them.
  return own.Contains(name) || (name.starts_with("Monster") && name.size() == 8) ||
         (name.starts_with("FieldCard") && name.ends_with("JobIcon")) || name.starts_with("HandPlace") ||
         name.starts_with("ThreeCardPicker_Card");  // the picker numbers the cards as it deals them
}

// A node's name as the scene builder gives it: its name, else its first id, else its component, else its tag.
std::string NodeName(const XmlElement& element) {
  for (std::string_view source : {"name", "id", "component"}) {
    for (auto each = element.attributes.rbegin(); each != element.attributes.rend(); ++each) {
      if (each->name == source) return source == "name" ? each->value : each->value.substr(0, each->value.find(' '));
    }
  }
  return element.tag;
}

// Some node is named the path's last name and has the earlier names above it, the first perhaps the scene's own.
bool HasPath(const XmlElement& element, const List<std::string>& names, List<std::string>& above,
             const std::string& scene) {
  if (NodeName(element) == names.Last()) {
    int missing = names.Count() - 1;
    for (int i = above.Count() - 1; i >= 0 && missing > 0; --i) {
      if (above[i] == names[missing - 1]) --missing;
    }
    if (missing == 0 || (missing == 1 && names[0] == scene)) return true;
  }
  above.Add(NodeName(element));
  for (const XmlElement& child : element.children) {
    if (HasPath(child, names, above, scene)) return true;
  }
  above.RemoveAt(above.Count() - 1);
  return false;
}

bool StandsIn(const std::string& scene, const std::string& path) {
  const Blueprint* blueprint = SceneLibrary::Get().FindScene(scene);
  if (!blueprint) return false;
  const List<std::string> names = Text::Split(Text::Split(path, '|')[0], '/');
  for (const XmlElement& root : blueprint->roots) {
    List<std::string> above;
    if (HasPath(root, names, above, blueprint->name)) return true;
  }
  return false;
}

// The paths a row names: its lifts and blocks, its guide's, and those its step function takes.
List<std::string> PathsOf(const TutorialStep& step) {
  List<std::string> paths;
  paths.AddRange(step.HighlightObjects);
  paths.AddRange(step.BlockObjects);
  if (step.Guide) {
    if (!step.Guide->Target.empty()) paths.Add(step.Guide->Target);
    if (!step.Guide->DragTo.empty()) paths.Add(step.Guide->DragTo);
  }
  if (step.Func == "WaitButtonClick" || step.Func == "WaitForFindObject" || step.Func == "ToFirstSibling") {
    paths.Add(step.FuncParam);
  }
  if (step.Func == "SetInteractable") paths.Add(Text::Split(step.FuncParam, ',').GetOr(1));
  if (step.Func == "HighlightClone") {
    for (const std::string& each : Text::Split(step.FuncParam, ',')) paths.Add(Text::Trim(each));
  }
  return paths.Where([](const std::string& path) { return !path.empty() && !IsOwnName(Text::Split(path, '|')[0]); });
}

class TutorialContent : public ScreenTest {};

}  // namespace

TEST_F(TutorialContent, EveryObjectALessonNamesStandsInItsScreensAndEveryStepFunctionExists) {
  const List<Ref<TutorialStep>>& steps = MasterTable::Instance().TutorialStep;
  ASSERT_FALSE(steps.Empty());
  Map<int, std::string> tagOfGroup;
  for (const Ref<TutorialStep>& step : steps) {
    if (!step->Tag.empty() && !tagOfGroup.Contains(step->GroupID)) tagOfGroup.Set(step->GroupID, step->Tag);
  }
  int checked = 0;
  for (const Ref<TutorialStep>& step : steps) {
    if (!step->Func.empty()) EXPECT_TRUE(TutorialSystem::FindStepFunction(step->Func)) << step->ID << " " << step->Func;
    const std::string tag = tagOfGroup.GetOr(step->GroupID, "");
    for (const std::string& path : PathsOf(*step)) {
      const List<std::string> screens = kScreensOfLesson.GetOr(tag, {});
      EXPECT_FALSE(screens.Empty()) << "the lesson " << tag << " names " << path << " but has no screens here";
      EXPECT_TRUE(screens.Any([&](const std::string& scene) { return StandsIn(scene, path); }))
          << "row " << step->ID << " of " << tag << ": " << path;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// The check itself: a path through the screen's own name or an ancestor holds, a name that is not there fails.
TEST_F(TutorialContent, APathHoldsThroughItsScreenOrAncestorsAndAMissingNameFails) {
  EXPECT_TRUE(StandsIn("CardBTMenu", "CardBTMenu/breakthrough"));
  EXPECT_TRUE(StandsIn("CardBTMenu", "breakThrough"));
  EXPECT_FALSE(StandsIn("CardBTMenu", "evolve"));
  EXPECT_FALSE(StandsIn("CardMenu", "CardBTMenu/breakthrough"));
}

// Every film a lesson shows is there with all its pictures, and every marking by a film's times reads, each of its
// patterns naming an element or a job of the table's cards.
TEST_F(TutorialContent, EveryFilmALessonShowsPlaysAndItsMarksRead) {
  int films = 0;
  for (const Ref<TutorialStep>& step : MasterTable::Instance().TutorialStep) {
    if (step->Func == "ShowVideo") {
      const Ref<VideoClip> clip = VideoClip::Load(Text::Trim(Text::Split(step->FuncParam, ',')[0]));
      ASSERT_TRUE(clip) << "row " << step->ID;
      for (const VideoClip::Frame& frame : clip->Frames()) EXPECT_TRUE(Texture::Load(frame.sprite)) << frame.sprite;
      ++films;
    }
    if (step->Func == "HighlightCardByVideoTime") {
      const auto marks = Util::DeserializeJson<List<Ref<HighlightCardInfo>>>("[" + step->FuncParam + "]");
      EXPECT_FALSE(marks.Empty()) << "row " << step->ID;
      for (const Ref<HighlightCardInfo>& mark : marks) {
        for (const std::string& pattern : mark->Cards) {
          const bool named = Text::Contains(pattern, "Knight") || Text::Contains(pattern, "Warrior") ||
                             Text::Contains(pattern, "Thief") || Text::Contains(pattern, "Shaman") ||
                             Text::Contains(pattern, "Sorcerer") || Text::Contains(pattern, "Summoner") ||
                             Text::Contains(pattern, "Monk") || Text::Contains(pattern, "Paladin") ||
                             Text::Contains(pattern, "Priest") || Text::Contains(pattern, "Fire") ||
                             Text::Contains(pattern, "Water") || Text::Contains(pattern, "Earth");
          EXPECT_TRUE(named) << "row " << step->ID << ": " << pattern << " names no card of the table";
        }
      }
    }
  }
  EXPECT_GT(films, 0);
}

// The first battle's lesson points its finger, while it waits for a swap, at the swap that the server deals that
// battle a combination for.
TEST_F(TutorialContent, TheFirstBattlesFingerShowsTheSwapThatItsDealServes) {
  const List<Ref<TutorialStep>>& steps = MasterTable::Instance().TutorialStep;
  const Ref<TutorialStep> first =
      steps.Find([](const Ref<TutorialStep>& step) { return step->Tag == "FirstOutpost0"; });
  ASSERT_TRUE(first);
  const List<Ref<TutorialStep>> drags = steps.Where([&](const Ref<TutorialStep>& step) {
    return step->GroupID == first->GroupID && step->Guide && step->Guide->Target.starts_with("HandPlace");
  });
  ASSERT_FALSE(drags.Empty());
  for (const Ref<TutorialStep>& step : drags) {
    EXPECT_EQ(step->Guide->Target, Format("HandPlace{0}", OutpostRules::kLessonSwapHand)) << step->ID;
    EXPECT_EQ(step->Guide->DragTo, Format("field{0}", OutpostRules::kLessonSwapField)) << step->ID;
  }
}

// The first lesson waits for its battle's end only after the taught attack and its praise: whichever hero of the field
// makes that attack, the battle goes on after it, or the lesson would wait for an end that has passed.
TEST_F(TutorialContent, TheFirstLessonsBattleOutlivesItsTaughtAttack) {
  const Ref<MasterTrainingDungeon> dungeon = MasterTable::Instance().MasterTrainingDungeon[0];
  const auto start = New<UserAction>();
  start->Action = "GameStart";
  for (int field = 0; field < 3; ++field) {
    const auto engine = New<GameMaster>(GameMaster::GenerateTrainingDungeonBattleStatus(dungeon));
    engine->InformalBattle = true;
    engine->Action(start);
    if (!dungeon->OverrideStatus.Empty()) engine->ApplyOverrideStatus(dungeon->OverrideStatus);
    const auto attack = New<UserAction>();
    attack->Action = "Attack";
    attack->Param1 = field;
    engine->Action(attack);
    EXPECT_EQ(engine->battleStatus->userActions.Last()->Action, "Attack") << field;
    EXPECT_FALSE(engine->battleStatus->IsOver) << "an attack of field " << field << " ends the first lesson's battle";
  }
}

// A lesson's line at the top of a battle, where the strikes' numbers rise over the monsters, goes at the player's
// first strike at the latest: none stays up through a wait that lasts past strikes.
TEST_F(TutorialContent, ALessonsLineOverTheMonstersGoesAtTheFirstStrike) {
  const List<std::string> pastStrikes{"BattleEnd", "OnStageClear"};
  Ref<TutorialStep> shown;
  int group = -1;
  for (const Ref<TutorialStep>& step : MasterTable::Instance().TutorialStep) {
    if (step->GroupID != group || step->Func == "HideText") shown = nullptr;
    group = step->GroupID;
    if (step->Func == "ShowText") {
      const List<std::string> words = Text::Split(step->FuncParam, ',');
      shown = words.Count() > 1 && std::stoi(words[1]) > 0 ? step : nullptr;
    } else if (shown && step->Func == "WaitMessage" && pastStrikes.Contains(step->FuncParam)) {
      ADD_FAILURE() << "step " << shown->ID << " (" << shown->FuncParam << ") stays up until " << step->FuncParam;
    }
  }
}

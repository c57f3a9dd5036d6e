#include "core/record_copy.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/guild/guild_row.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild/guild_skill_popup.h"
#include "features/guild/guild_skill_rows.h"
#include "features/guild/join_guild_popup.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

using GuildSkillLevels::MarksOf;

TEST(GuildSkillMarks, ASkillIsInUseNewlyPlacedOrBeingTakenOutByBothListsOfSlots) {
  struct Case {
    List<int> saved, edited;
    bool using_, tempUsing, removing;
  };
  for (const Case& c :
       {Case{{5, -1, -1}, {5, -1, -1}, true, false, false}, Case{{5, -1, -1}, {-1, -1, 5}, false, true, false},
        Case{{-1, -1, -1}, {-1, 5, -1}, false, true, false}, Case{{5, -1, -1}, {-1, -1, -1}, false, false, true},
        Case{{-1, -1, -1}, {-1, -1, -1}, false, false, false}}) {
    const GuildSkillLevels::SlotMarks marks = MarksOf(5, c.saved, c.edited);
    EXPECT_EQ(marks.using_, c.using_) << Text::Join(c.edited.Select([](int id) { return ToText(id); }), ",");
    EXPECT_EQ(marks.tempUsing, c.tempUsing);
    EXPECT_EQ(marks.removing, c.removing);
  }
}

class GuildSkillScreens : public GuildScreens {
 protected:
  GuildSkillScreens() {
    user->GuildInfo = GuildOf(user->objectId, "");
    user->GuildInfo->Level = 2;
    user->GuildInfo->SkillLevels = {3, 2, 1};
    user->GuildSkillLevels = {3, 4, 0};
    user->BattleSetting[0]->GuildSkills = {1};  // older decks keep fewer slots
    user->BattleSetting.Add(Util::DeepCopy(user->BattleSetting[0]));
    user->BattleSetting[1]->GuildSkills = {-1, -1, -1};
  }
  Handle<GuildSkillPopup> OpenSkills() {
    return Open<GuildSkillPopup>("GuildSkillPopup", [&](auto opened) { opened->Init(user); });
  }
  static Handle<UIListItemGuildSkillInven> RowOf(const Handle<GuildSkillPopup>& screen, int id) {
    return screen->SkillRows().Find([&](const auto& row) { return row->GetData()->ID == id; });
  }
  static List<int> Shown(const Handle<GuildSkillPopup>& screen) {
    return screen->Slots().Select([](const auto& slot) { return slot->GetData(); });
  }
};

TEST_F(GuildSkillScreens, SlotsShowTheDecksSkillsAndNumbersAndTheLevelThatCounts) {
  const auto screen = OpenSkills();
  ASSERT_EQ(Shown(screen), (List<int>{1, -1, -1}));
  const auto slots = screen->Slots();
  EXPECT_EQ(slots[0]->index->GetText(), "");
  EXPECT_EQ(slots[1]->index->GetText(), "2");
  EXPECT_EQ(slots[2]->index->GetText(), "3");
  // The member has learnt 4, the guild allows 2: the slot counts 2, in red.
  EXPECT_EQ(slots[0]->level->GetText(), ClientUtil::GetLocalStr("CODE_LV", false, 2));
  EXPECT_EQ(slots[0]->level->color, (Color{1, 0, 0, 1}));
  const auto hearth = RowOf(screen, 1);
  EXPECT_EQ(hearth->level->GetText(), ClientUtil::GetLocalStr("CODE_LV", false, "4/2"));
  EXPECT_EQ(hearth->level->color, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(hearth->usingMark->IsActive());
  EXPECT_TRUE(hearth->dragable);
  // Not learnt by the member: it may not be dragged, but the guild has it, so it is tapped for its details.
  const auto rampart = RowOf(screen, 2);
  EXPECT_FALSE(rampart->dragable);
  EXPECT_TRUE(rampart->button->IsInteractable());
  Shot("guild-skills");

  hearth->OnClick();
  ASSERT_TRUE(screen->usingContextPopup->IsOpen());
  EXPECT_FALSE(screen->usingContextPopup->enchantBtn->IsInteractable()) << "above the guild's level";
  EXPECT_TRUE(screen->usingContextPopup->removeBtn->IsActive());
  EXPECT_FALSE(screen->usingContextPopup->useBtn->IsActive());
  // The details fade in at every opening, not only the first.
  const Handle<Widget> panel = screen->usingContextPopup->panel;
  for (int opening = 0; opening < 2; ++opening) {
    if (opening == 1) {
      screen->usingContextPopup->ReqClose();
      EXPECT_FALSE(panel->IsActive());
      hearth->OnClick();
    }
    EXPECT_TRUE(panel->IsActive());
    EXPECT_EQ(panel->GetAlpha(), 0) << "opening " << opening;
    Settle();
    EXPECT_EQ(panel->GetAlpha(), 1) << "opening " << opening;
  }
  Shot("guild-skill-details");
}

TEST_F(GuildSkillScreens, FullSlotsOfferThemselvesAndAMovedSkillLeavesItsOldSlot) {
  user->BattleSetting[0]->GuildSkills = {0, 1, 2};
  user->GuildSkillLevels = {3, 2, 1};
  const auto screen = OpenSkills();
  const auto banner = RowOf(screen, 0);
  // Every slot is taken: each shows its arrow, and the tapped one takes the skill.
  screen->editGuildSkills = {-1, 1, 2};
  screen->OnReset();
  screen->AddSkill({}, RowOf(screen, 0));
  EXPECT_EQ(Shown(screen), (List<int>{0, 1, 2})) << "a free slot is taken first";
  screen->AddSkill({}, RowOf(screen, 0));
  for (const auto& slot : screen->Slots()) EXPECT_TRUE(slot->equipArrow->IsActive());
  screen->Slots()[2]->OnClick();
  EXPECT_EQ(Shown(screen), (List<int>{-1, 1, 0}));
  for (const auto& slot : screen->Slots()) EXPECT_FALSE(slot->equipArrow->IsActive());
  EXPECT_TRUE(screen->Slots()[2]->tempUsingMark->IsActive());
  EXPECT_TRUE(banner->tempUsingMark->IsActive());
  EXPECT_TRUE(RowOf(screen, 2)->removingMark->IsActive());
}

// The finger decides the slot; the icon sits on that slot while the finger is over it, and goes home when let go.
TEST_F(GuildSkillScreens, ALiftedSkillSitsOnTheSlotUnderTheFingerAndIsPutThereWhenLetGo) {
  const auto screen = OpenSkills();
  const auto banner = RowOf(screen, 0);
  ASSERT_TRUE(banner->dragable);
  banner->button->GetNode()->SetName("banner");
  const Handle<UIListItemUsingGuildSkill> third = screen->Slots()[2];
  driver->Grab("banner/upIcon");  // off the icon's middle, which the finger then drags away from the slot's middle
  driver->MoveTo("slot#3", 0.2f);
  EXPECT_EQ(banner->HoverTarget(), third);
  EXPECT_FALSE(third->skillObj->IsActive()) << "the slot makes room";
  const Vec3 icon = banner->dragMove->WorldPosition();
  const Vec3 slot = third->GetNode()->WorldPosition();
  EXPECT_NEAR(icon.x, slot.x, 0.002f);
  EXPECT_NEAR(icon.y, slot.y, 0.002f);
  Shot("guild-skill-lifted");
  driver->LetGo();
  Settle();
  EXPECT_EQ(Shown(screen), (List<int>{1, -1, 0}));
  EXPECT_EQ(banner->dragMove->LocalPosition(), (Vec3{})) << "back in its row";
}

// The press itself lifts a skill that may go into a slot onto the drag panel; let go without a move, it is back in its
// row and the tap opens its details. A skill that may not be dragged stays where it is.
TEST_F(GuildSkillScreens, APressLiftsADraggableSkillAndAReleaseWithoutADropPutsItBack) {
  const auto screen = OpenSkills();
  const auto locked = RowOf(screen, 2);
  ASSERT_FALSE(locked->dragable);
  locked->button->GetNode()->SetName("locked");
  driver->Grab("locked");
  EXPECT_FALSE(screen->dragPanel->IsActive());
  driver->LetGo();
  Settle();
  screen->usingContextPopup->Close();  // the tap opened its details
  Settle();

  const auto banner = RowOf(screen, 0);
  ASSERT_TRUE(banner->dragable);
  banner->button->GetNode()->SetName("banner");
  const Handle<Node> home = banner->dragMove->Parent()->Parent();
  driver->Grab("banner");
  EXPECT_TRUE(screen->dragPanel->IsActive()) << "lifted on the press";
  EXPECT_EQ(banner->dragMove->Parent()->Parent(), screen->dragPanel);
  Shot("guild-skill-pressed");
  driver->LetGo();
  Settle();
  EXPECT_FALSE(screen->dragPanel->IsActive());
  EXPECT_EQ(banner->dragMove->Parent()->Parent(), home) << "back in its row";
  EXPECT_TRUE(screen->usingContextPopup->panel->IsActive()) << "the tap still opens the skill";
}

// A finger that goes sideways scrolls the list and one that goes down leaves it: the skill's tooltip goes until the
// finger is lifted. Only a move up or down lifts the icon.
TEST_F(GuildSkillScreens, ASkillsTooltipGoesWhileTheFingerScrollsOrMovesDownAndComesBackOnRelease) {
  const auto screen = OpenSkills();
  const auto banner = RowOf(screen, 0);
  banner->button->GetNode()->SetName("banner");
  RowOf(screen, 1)->button->GetNode()->SetName("below");
  RowOf(screen, 2)->button->GetNode()->SetName("beside");
  struct Case {
    const char* to;
    bool lifted;
  };
  for (const Case& c : {Case{"beside", false}, Case{"below", true}}) {
    driver->Grab("banner");
    EXPECT_TRUE(banner->tooltip->IsEnabled()) << c.to;
    driver->MoveTo(c.to, 0.2f);
    EXPECT_FALSE(banner->tooltip->IsEnabled()) << c.to;
    EXPECT_EQ(screen->dragPanel->IsActive(), c.lifted) << c.to;
    driver->LetGo();
    Settle();
    EXPECT_TRUE(banner->tooltip->IsEnabled()) << c.to << ": back once the finger is lifted";
  }
}

TEST_F(GuildSkillScreens, EditsAreSavedOnlyWhenTheyDifferAndTheOldDeckIsSavedBeforeASwitch) {
  auto screen = OpenSkills();
  screen->Close();
  Settle();
  EXPECT_TRUE(offline->calls.Empty()) << "nothing changed";

  screen = OpenSkills();
  screen->AddSkill(screen->Slots()[2], RowOf(screen, 0));
  screen->Send(EPopupMsg::BattleSettingSelected, {1});
  const TestPlayerHost::Call save = TakeCall("SaveGuildSkill");
  EXPECT_EQ(save.parameters["BattleSettingIndex"].As<int>(), 0);
  EXPECT_EQ(save.parameters["GuildSkills"].AsList(), (List<Value>{1, -1, 0}));
  EXPECT_EQ(screen->battleSettingIndex, 1);
  EXPECT_EQ(Shown(screen), (List<int>{-1, -1, -1}));
  EXPECT_EQ(screen->curUsingTitle->GetText(), ClientUtil::GetLocalStr("DESC_CUR_GUILD_SKILL", false, 2));
}

TEST_F(GuildSkillScreens, LevelsAreRaisedOnlyWithinTheirLimitsAndPricesAndMaxedSkillsCannotBePicked) {
  const Ref<MasterGuildSkill> banner = MasterTable::Instance().MasterGuildSkill[0];
  const auto screen = OpenSkills();
  const auto row = RowOf(screen, 0);
  // The member is at the guild's level 3: nothing to enchant.
  screen->EnchantSkill(row, screen->usingContextPopup);
  EXPECT_TRUE(offline->calls.Empty());
  user->GuildSkillLevels = {2, 4, 0};
  user->GuildPoint = banner->GetUserPrice(2) - 1;
  screen->EnchantSkill(row, screen->usingContextPopup);
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("SHORTAGE_GUILDPOINT"));
  user->GuildPoint = banner->GetUserPrice(2);
  screen->EnchantSkill(row, screen->usingContextPopup);
  EXPECT_EQ(TakeCall("EnchantGuildSkill").parameters["SkillId"].As<int>(), 0);

  screen->UseSkillPointMode();
  EXPECT_TRUE(screen->skillManagePanel->IsActive());
  user->GuildInfo->Money = banner->GetGuildPrice(3) - 1;
  screen->LearnSkill(row, screen->manageContextPopup);
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("SHORTAGE_GUILDMONEY"));
  user->GuildInfo->Money = 1'000'000;
  user->GuildInfo->SkillLevels[0] = banner->MaxLevel;  // past the price list: never affordable, never sent
  EXPECT_EQ(banner->GetGuildPrice(banner->MaxLevel), 2147483647);
  screen->LearnSkill(row, screen->manageContextPopup);
  EXPECT_TRUE(offline->calls.Empty());
  screen->OnEditingChanged();
  EXPECT_FALSE(row->button->IsInteractable()) << "at its highest level";
  EXPECT_EQ(row->skillName->color, row->MaxLevelColor);
  const auto locked = RowOf(screen, 2);
  user->GuildInfo->Level = 1;
  screen->OnEditingChanged();
  EXPECT_FALSE(locked->button->IsInteractable()) << "the guild is below its level";
  const auto hearth = RowOf(screen, 1);
  hearth->OnClick();
  ASSERT_TRUE(screen->manageContextPopup->IsOpen());
  screen->LearnSkill(hearth, screen->manageContextPopup);
  const TestPlayerHost::Call learn = TakeCall("LearnGuildSkill");
  EXPECT_EQ(learn.parameters["SkillID"].As<int>(), 1);
  user->GuildInfo->SkillLevels[1] = 3;  // as the reply's guild leaves it
  learn.finish(Answered({}));
  Settle();
  EXPECT_EQ(hearth->level->GetText(), ClientUtil::GetLocalStr("CODE_LV", false, 3));
  Shot("guild-skills-manage");
  // The raise flares on the icon; two raises in a row leave one flare, gone 3 s after the last.
  const Handle<GuildSkillContext> context = screen->manageContextPopup;
  const auto flares = [&] { return context->skillIcon->GetNode()->Children().Count(); };
  EXPECT_EQ(flares(), 1);
  engine->StepFor(1);
  context->LevelUp();
  engine->StepFrames(2);
  EXPECT_EQ(flares(), 1);
  Shot("guild-skill-flare");
  engine->StepFor(2.6f);
  EXPECT_EQ(flares(), 1) << "3 s from the last raise";
  engine->StepFor(0.6f);
  EXPECT_EQ(flares(), 0);
  screen->ReqClose();
  EXPECT_FALSE(screen->skillManagePanel->IsActive()) << "back leaves the management mode first";
  EXPECT_FALSE(screen->sceneClosed);
}

// A refused raise of the guild's level reads as its key's text; a refused raise of the member's own level and a refused
// save show the server's message as it comes.
TEST_F(GuildSkillScreens, RefusalsAreToldAsEachCallTellsThem) {
  const auto screen = OpenSkills();
  user->GuildSkillLevels = {2, 4, 0};
  user->GuildPoint = 1'000'000;
  user->GuildInfo->Money = 1'000'000;
  const CloudResult refused{.failed = true, .error = "LABEL_GUILD_LIMIT_LEVEL"};
  struct Case {
    std::string function;
    std::function<void()> press;
    std::string toast;
  };
  for (const Case& c : {
           Case{"LearnGuildSkill", [&] { screen->LearnSkill(RowOf(screen, 0), screen->manageContextPopup); },
                ClientUtil::GetLocalStr("LABEL_GUILD_LIMIT_LEVEL")},
           Case{"EnchantGuildSkill", [&] { screen->EnchantSkill(RowOf(screen, 0), screen->usingContextPopup); },
                "LABEL_GUILD_LIMIT_LEVEL"},
           Case{"SaveGuildSkill",
                [&] {
                  screen->AddSkill(screen->Slots()[2], RowOf(screen, 0));
                  screen->OnSave();
                },
                "LABEL_GUILD_LIMIT_LEVEL"},
       }) {
    c.press();
    TakeCall(c.function).finish(refused);
    Settle();
    EXPECT_EQ(hub->toasts.Last(), c.toast) << c.function;
  }
  EXPECT_EQ(Shown(screen), (List<int>{1, -1, 0})) << "a failed save leaves the edits in place";
}

TEST_F(GuildSkillScreens, AnotherGuildsPopUpShowsItsSkillsByTheLevelTheyNeed) {
  const Ref<GuildInfo> other = GuildOf("someone", "Master", "Ravens");
  other->Level = 1;
  other->SkillLevels = {0, 2};
  const auto popup = Open<JoinGuildPopup>("JoinGuildPopup", [&](auto opened) { opened->Init(user, other); });
  popup->SelectTab_Skill();
  const auto groups = popup->invenList->GetAllItems<UIGuildSkillGroup>();
  ASSERT_EQ(groups.Count(), 2);
  EXPECT_EQ(groups[0]->reqLv->color, Color{});
  EXPECT_EQ(groups[1]->reqLv->color, (Color{1, 0, 0, 1})) << "the guild is below level 2";
  EXPECT_TRUE(groups[0]->background->IsActive());
  EXPECT_FALSE(groups[1]->background->IsActive());
  const auto rows = groups[0]->Rows();
  EXPECT_EQ(rows[0]->level->GetText(), "");
  EXPECT_EQ(rows[1]->level->GetText(), ClientUtil::GetLocalStr("CODE_LV", false, 2));
  EXPECT_FALSE(rows[1]->button->IsInteractable());
  Shot("guild-join-skills");
}

}  // namespace

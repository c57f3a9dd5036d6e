// The transcendence page's re-draw of the candidates against the real server, refused.

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "features/cards/growth/transcendence_menu.h"
#include "ui/screen_fixture.h"

// The player's card waits with candidates that the server does not know of, so that the server refuses to draw
// again. The page changes nothing and says nothing, and no roll starts: an automatic change waits on, its wait box
// closed and its pause button shown, until the player pauses it.
TEST_F(CardMenuTest, ARefusedReDrawChangesNothingAndTheAutomaticChangeWaitsForThePause) {
  Connect();
  ASSERT_FALSE(user->allCards.Empty());
  const Ref<CardInfo> card = user->allCards[0];
  const int skill = AddCardSkill("None");
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrSkillCandidates = {GrantingTrSkill(skill), GrantingTrSkill(skill), GrantingTrSkill(skill)};
  card->AutoTargetTRSkillIDs = {MasterTable::Instance().MasterTR.Last()->ID};
  card->UpdateBasicInfo();
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->ShowTranscendence();
  Settle();
  const Handle<TranscendenceMenu> page = menu->transcendenceMenu;
  ASSERT_TRUE(page->IsOpen());
  const List<Ref<TrSkill>> candidates = card->TrSkillCandidates;

  page->ToggleSkillChangeMode();
  page->StartSkillAutoChange();
  driver->WaitFor("yes");
  hub->toasts.Clear();
  driver->Tap("yes");
  driver->WaitUntil([&] { return !hub->packetWaitBox->GetNode()->IsActiveInScene(); }, "the refusal");
  driver->Wait(2.0f);
  EXPECT_TRUE(hub->toasts.Empty());
  EXPECT_EQ(card->TrSkillCandidates, candidates) << "the page changes nothing";
  EXPECT_TRUE(page->isChangingSkillByAuto) << "no roll ended, so the change waits on";
  ASSERT_TRUE(page->pauseAutoChangeObj->IsActiveInScene());
  EXPECT_FALSE(page->trSkillAutoChangeBtn->IsActiveInScene());
  driver->Tap("autoPause");
  Settle();
  EXPECT_FALSE(page->isChangingSkillByAuto);
  EXPECT_EQ(hub->toasts, List<std::string>{ClientUtil::GetLocalStr("TOAST_STOP_AUTO_CHANGE_BY_USERACTION")});
  EXPECT_TRUE(page->trSkillAutoChangeBtn->IsActiveInScene()) << "the player may start it again";
  EXPECT_FALSE(page->pauseAutoChangeObj->IsActiveInScene());
  EXPECT_TRUE(menu->CanClose());
}

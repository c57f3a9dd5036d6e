// The transcendence page's re-draw of the candidates against the real server: a refused answer reaches the player.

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
// again. The refusal is told in the page's own words, once for each re-draw asked for, and an automatic change stops
// on it with its button back for another try. Before, the refusal passed unsaid and the automatic change waited for
// good for a roll that never came.
TEST_F(CardMenuTest, ARefusedReDrawIsToldAndStopsTheAutomaticChange) {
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
  const std::string refusal = ClientUtil::GetLocalStr("NO_TR_CANDIDATE");

  page->Mullagan();
  driver->WaitUntil([&] { return hub->toasts.Contains(refusal); }, "the refusal of the re-draw");

  hub->toasts.Clear();
  page->ToggleSkillChangeMode();
  page->StartSkillAutoChange();
  driver->WaitFor("yes");
  driver->Tap("yes");
  driver->WaitUntil([&] { return !page->isChangingSkillByAuto; }, "the automatic change to stop");
  EXPECT_EQ(hub->toasts, List<std::string>{refusal});
  EXPECT_TRUE(page->trSkillAutoChangeBtn->IsActiveInScene()) << "the player may start it again";
  EXPECT_FALSE(page->pauseAutoChangeObj->IsActiveInScene());
  EXPECT_FALSE(hub->packetWaitBox->GetNode()->IsActiveInScene());
  EXPECT_TRUE(menu->CanClose());
}

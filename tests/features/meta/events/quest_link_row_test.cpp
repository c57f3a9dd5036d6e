#include "battle/model/card_info.h"
#include "data/master/dungeon_event_popup_info.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/quest_records.h"
#include "features/meta/events/event_quests.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// A row of an event's quests shows one quest, or the chain when its link names several, and hides when it names none;
// its shortcut follows the link's tokens, and one whose link names no way leads nowhere.
TEST_F(ScreenTest, AQuestLinkRowShowsItsQuestOrChainHidesWithoutOneAndItsShortcutFollowsTheLink) {
  const List<Ref<MasterQuest>>& quests = MasterTable::Instance().MasterQuest;
  ASSERT_GE(quests.Count(), 3);
  const auto row = Show<UIListItemQuestLinkInfo>(R"(<Use template="Events/QuestRow"/>)");
  row->_userInfo = user;
  row->listener = hub;
  const auto linkOf = [](int questID, List<int> questIDs, List<std::string> tokens) {
    const auto link = New<QuestLinkInfo>();
    link->QuestID = questID;
    link->QuestIDs = std::move(questIDs);
    link->Link = std::move(tokens);
    return link;
  };
  const List<std::string> way = {"OpenWorldMapNPCToken", "ShowPopup:DungeonEventPopup|0"};

  row->Apply(linkOf(quests[1]->ID, {}, way));
  EXPECT_TRUE(row->IsActive());
  EXPECT_TRUE(row->quest->IsActive());
  EXPECT_FALSE(row->multiQuest->IsActive());
  ASSERT_TRUE(row->quest->shortcut);
  EXPECT_TRUE(row->quest->shortcut->IsActive());
  hub->heard.Clear();
  driver->Tap("questWay");
  ASSERT_FALSE(hub->heard.Empty());
  EXPECT_EQ(hub->heard.Last(), "ActivateWorldMapNPCFunc - ShowPopup:DungeonEventPopup|0");

  row->Apply(linkOf(-1, {quests[1]->ID, quests[2]->ID}, {}));
  EXPECT_FALSE(row->quest->IsActive());
  EXPECT_TRUE(row->multiQuest->IsActive());
  ASSERT_TRUE(row->multiQuest->shortcut);
  EXPECT_TRUE(row->multiQuest->shortcut->IsActiveInScene());
  Shot("quest-chain");
  hub->heard.Clear();
  driver->Tap("chainWay");
  EXPECT_TRUE(hub->heard.Empty()) << "a link that leads nowhere";

  row->Apply(linkOf(-1, {}, way));
  EXPECT_FALSE(row->IsActive()) << "a link that names no quest";
}

// A myth quest names the card the player owns under the id the myth record keeps, the card's own id, which is not
// the id of its kind of card.
TEST_F(ScreenTest, AMythQuestNamesTheOwnedCardThatItsRecordNames) {
  ASSERT_FALSE(user->allCards.Empty());
  const Ref<CardInfo> owned = user->allCards.First();
  const Ref<MasterCard> kind = owned->GetMasterCard();
  ASSERT_TRUE(kind);
  const int keptID = owned->ID;
  owned->ID = owned->MasterCardID + 1000;  // no kind of card has this id
  user->MythQuest = New<DayProgressEventInfo>();
  user->MythQuest->MythCardID = owned->ID;
  const auto row = Show<UIListItemQuestLinkInfo>(R"(<Use template="Events/QuestRow"/>)");
  const Handle<DungeonEventQuest> quest = row->quest;
  quest->questInfo = New<MasterQuest>();
  quest->questInfo->CheckType = "MythCardLevel";
  quest->desc->SetText("Raise [CARD_NAME]");
  quest->UpdateUserInfo(user);
  EXPECT_EQ(quest->desc->GetText(), "Raise " + kind->GetName());
  owned->ID = keptID;
}

}  // namespace

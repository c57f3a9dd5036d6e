#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_quest.h"
#include "data/master/outpost_rules.h"
#include "data/player/battle_setting.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

// The guide quests lead a new player through the first hours, one at a time in their order. The server counts them
// from what it holds of the player, never from a count the game sends, so a reward is paid only for what was done.
namespace {

constexpr const char* kStepLogNote = "TutorialSteps";
constexpr int kMostLoggedSteps = 200;  // the oldest steps give way

bool IsEmptyRune(const std::string& rune) { return rune.empty() || rune == "None"; }

// How far the player has come in a guide quest, by the server's own records. A check it cannot count stays at 0.
int64_t GuideQuestProgress(const UserInfo& user, const MasterQuest& quest) {
  const std::string& check = quest.CheckType;
  if (check == "UserLevel") return user.Level;
  if (check == "CardCount") return user.allCards.Count();
  if (check == "ClearOutpostDungeon") {
    const int dungeon = Text::TryParseInt(quest.Condition).value_or(-1);
    return user.GetModClearRecord(OutpostRules::RecordKey(0), dungeon) != -1 ? 1 : 0;
  }
  if (check == "CardLevel") {
    int highest = 0;
    for (const Ref<CardInfo>& card : user.allCards) highest = std::max(highest, card->Level);
    return highest;
  }
  if (check == "EquipRune") {
    if (user.BattleSetting.Empty()) return 0;
    return user.BattleSetting[0]->RuneSetting.Count([](const std::string& rune) { return !IsEmptyRune(rune); });
  }
  if (check == "Tutorial") return user.EasterEggRewardHistory.Contains(quest.Condition) ? 1 : 0;
  return 0;
}

// The first guide quest, in their order, that the player has not finished.
Ref<MasterGuideQuest> NextGuideQuest(const UserInfo& user) {
  Ref<MasterGuideQuest> next;
  for (const Ref<MasterGuideQuest>& quest : MasterTable::Instance().MasterGuideQuest) {
    if (!quest || !quest->Enabled || Util::BitArrayContains(user.FinishedGuideQuestHistory, quest->ID)) continue;
    if (!next || quest->Order < next->Order) next = quest;
  }
  return next;
}

void PutGuideQuest(UserInfo& user, const Ref<MasterGuideQuest>& quest) {
  const auto current = New<UserGuideQuestInfo>();
  current->MasterQuestID = quest ? quest->ID : -1;
  current->Count = quest ? GuideQuestProgress(user, *quest) : 0;
  user.CurGuideQuest = current;
}

}  // namespace

// Pays the running guide quest once it is done, and puts the next one in its place.
CLOUD_FUNCTION(ClaimGuideQuestReward) {
  const Ref<UserInfo> user = call.user();
  Ref<MasterGuideQuest> quest = user->CurGuideQuest ? user->CurGuideQuest->GetMasterQuest() : nullptr;
  if (!quest || !quest->Enabled || Util::BitArrayContains(user->FinishedGuideQuestHistory, quest->ID)) {
    quest = NextGuideQuest(*user);
  }
  const bool done = quest && GuideQuestProgress(*user, *quest) >= quest->Repeat;
  call.Require(quest != nullptr, "GUIDE_QUESTS_ALL_DONE");
  call.Require(done, "QUEST_NOT_FINISHED");
  AddToBitSet(user->FinishedGuideQuestHistory, quest->ID);
  call.reply.Set("Rewards", Grant(call, quest->Rewards, "GuideQuest"));
  const Ref<MasterGuideQuest> next = NextGuideQuest(*user);
  PutGuideQuest(*user, next);
}

// Notes the tutorial steps a player has reached, for those who tune the tutorials: the latest kMostLoggedSteps of a
// player are kept.
CLOUD_FUNCTION(SaveDynamoLog) {
  const std::string code = call.params.Text("eventCode");
  call.Require(!code.empty(), "ErrUnknownMark");
  Dict& notes = call.notes();
  List<Value> steps;
  if (const Value kept = notes.GetOr(kStepLogNote); kept.IsList()) steps = kept.AsList();
  steps.Add(Dict{{"Code", code}, {"At", call.now}});
  while (steps.Count() > kMostLoggedSteps) steps.RemoveAt(0);
  notes.Set(kStepLogNote, steps);
}

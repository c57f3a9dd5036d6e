/*
 * Works out how far the player has come in the campaign and shows a chapter's token accordingly.
 * The static functions derive a chapter's state and star share from the user's records and the
 * chapter table. UpdateUserData turns that state into visibility for the token, its road and the
 * grey marker.
 */
#include "app/world_map/tokens/outpost_token.h"

#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/outpost_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

// The order of the tests matters: a cleared chapter is Clear even when it is also the last one
// reached. With last at 4 and more chapters to come, 4 is Progress, 5 is Next and 6 is Disabled.
OutpostToken::ClearState OutpostToken::GetClearState(const Ref<UserInfo>& user, const Ref<MasterOutpost>& outpost) {
  if (user->CheckOutpostClear(outpost)) return ClearState::Clear;
  const int last = std::max(user->GetLastOutpostID(0, false), 0);
  if (outpost->ID == last) return ClearState::Progress;
  return outpost->ID > GetNextUnlockID(last) ? ClearState::Disabled : ClearState::Next;
}

int OutpostToken::GetNextUnlockID(int last) {
  const auto& chapters = MasterTable::Instance().MasterOutpost;
  int highest = 0;
  for (const Ref<MasterOutpost>& chapter : chapters) {
    if (chapter->Enabled) highest = std::max(highest, chapter->ChapterNumber);
  }
  // The cap is the ID of the enabled chapter with the highest number. If that ID is 9, a last of 9
  // gives 9 again and not 10.
  const Ref<MasterOutpost> top =
      FindRow(chapters, [highest](const MasterOutpost& chapter) { return chapter.ChapterNumber == highest; });
  return top ? std::min(top->ID, last + 1) : last + 1;
}

float OutpostToken::GetClearRate(const Ref<MasterOutpost>& outpost, const Ref<UserInfo>& user, int hardLevel) {
  constexpr float kStarsADungeon = 3;
  if (outpost->Dungeons.Empty()) return 0;
  const std::string key = OutpostRules::RecordKey(hardLevel);
  // A negative record counts as no stars. Ten dungeons with 12 stars give 12 / 30 = 0.4.
  const int stars =
      outpost->Dungeons.Sum([&](int dungeon) { return std::max(user->GetModStarRecord(key, dungeon), 0); });
  return stars / (kStarsADungeon * outpost->Dungeons.Count());
}

void OutpostToken::UpdateUserData(const Ref<UserInfo>& player) {
  user = player;
  GameContentToken::UpdateUserData(player);
  mo = MasterTable::Instance().MasterOutpost.GetOr(gameMod->ModID);
  const ClearState state = mo ? GetClearState(user, mo) : ClearState::Disabled;
  const bool shown = state == ClearState::Clear || state == ClearState::Progress;
  // Runs after the base update, so this state has the last word on visibility.
  SetActive(shown);
  if (roads) roads->SetActive(shown);
  if (prevTokenBillboard_Gray) prevTokenBillboard_Gray->SetActive(!shown);
  if (questIcon) questIcon->SetActive(false);  // the chapter's row shows it
}

void OutpostToken::OnLocalize() {
  if (title) title->SetText(Format("{0}. {1}", gameMod->ModID + 1, gameMod->GetName()));
}

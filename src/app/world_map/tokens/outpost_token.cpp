#include "app/world_map/tokens/outpost_token.h"

#include "data/master/master_outpost.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

float OutpostToken::GetClearRate(const Ref<MasterOutpost>& outpost, const Ref<UserInfo>& user, int hardLevel) {
  constexpr float kStarsADungeon = 3;
  const std::string mod = hardLevel > 0 ? Format("HardOutpost{0}", hardLevel) : "Outpost";
  const int stars = outpost->Dungeons.Sum([&](int dungeon) { return user->GetModStarRecord(mod, dungeon); });
  return outpost->Dungeons.Empty() ? 0 : stars / (kStarsADungeon * outpost->Dungeons.Count());
}

void OutpostToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  const bool reached = gameMod->Enabled && gameMod->ModID <= user->GetLastOutpostID(0, true);
  SetActive(reached);
  if (roads) roads->SetActive(reached);
  if (grayBillboard) grayBillboard->SetActive(!reached);
  if (questIcon) questIcon->SetActive(false);  // the chapter's row shows it
}

void OutpostToken::OnLocalize() {
  if (title) title->SetText(Format("{0}. {1}", gameMod->ModID + 1, gameMod->GetName()));
}

#include "features/guild/guild_room_view.h"

#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace GuildRoomView {

void ShowConnection(ChatRoomConnection state, const Handle<Button>& connectBtn, const Handle<Node>& disconnected,
                    const Handle<Node>& connecting) {
  connectBtn->SetInteractable(state == ChatRoomConnection::Failed);
  disconnected->SetActive(state == ChatRoomConnection::Failed);
  connecting->SetActive(state == ChatRoomConnection::Connecting);
}

void ShowOnline(const GuildInfo* guild, const Dict& online, const Handle<Label>& count,
                const Handle<TooltipBtn>& tooltip) {
  List<std::string> distinct;
  List<std::string> lines;
  for (const auto& [id, seat] : online) {
    const Ref<GuildUser> member = guild ? guild->GetGuildUser(id) : nullptr;
    if (!member || !member->Owner) continue;
    lines.Add(member->Owner->Nickname);
    if (!distinct.Contains(member->Owner->Nickname)) distinct.Add(member->Owner->Nickname);
  }
  const std::string list = Text::Join(lines, "\n");
  count->SetText(ClientUtil::GetLocalStr("OnlineMemberList", false, distinct.Count(), list));
  if (!tooltip) return;
  tooltip->TOOLTIP_STRING =
      Format("[80FF40]{0}[-]\n{1}", ClientUtil::GetLocalStr("OnlineMemberList", false, distinct.Count()), list);
}

}  // namespace GuildRoomView

/*
 * Stateless helpers that put a guild room's state on widgets handed in by the caller: connection,
 * members online and log lines. The one thing kept between calls is the time of the newest line
 * seen, stored in the preferences.
 */
#include "features/guild/guild_room_view.h"

#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "features/guild/guild_log_row.h"
#include "platform/device/preferences.h"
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
    // A seat whose id is no member's, or whose member has no owner data, is left out of both the
    // list and the count. Without a guild the result is an empty list and 0.
    const Ref<GuildUser> member = guild ? guild->GetGuildUser(id) : nullptr;
    if (!member || !member->Owner) continue;
    lines.Add(member->Owner->Nickname);
    // Members are told apart by nickname: seats of Ann, Ann and Bob give three lines but a count
    // of 2.
    if (!distinct.Contains(member->Owner->Nickname)) distinct.Add(member->Owner->Nickname);
  }
  const std::string list = Text::Join(lines, "\n");
  count->SetText(ClientUtil::GetLocalStr("OnlineMemberList", false, distinct.Count(), list));
  if (!tooltip) return;
  tooltip->TOOLTIP_STRING =
      Format("[80FF40]{0}[-]\n{1}", ClientUtil::GetLocalStr("OnlineMemberList", false, distinct.Count()), list);
}

bool MarkSeen(const List<Ref<ChatInfo>>& lines) {
  if (lines.Empty()) return false;
  // The newest is searched for, so the lines may come in any order.
  int64_t newest = lines[0]->TimeStamp;
  for (const Ref<ChatInfo>& line : lines) newest = std::max(newest, line->TimeStamp);
  Preferences::SetString(kSeenLogKey, ToText(newest));
  return true;
}

void HideLines(const Handle<UIList>& list, const List<Ref<ChatInfo>>& lines) {
  list->RemoveAll([&](const Handle<UIListItemBase>& row) { return lines.Contains(row->Data().As<Ref<ChatInfo>>()); });
  list->RePositionGrid();
}

Routine KeepTimesFresh(Handle<UIList> list) {
  while (true) {
    // The loop has no exit of its own and runs until its routine is stopped.
    co_await RealSeconds(60);
    for (const Handle<UIListItemGuildLog>& row : list->GetAllItems<UIListItemGuildLog>()) row->UpdateTime();
  }
}

}  // namespace GuildRoomView

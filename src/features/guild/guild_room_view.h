#pragma once

#include "platform/scene/node.h"
#include "ui/framework/room_callback.h"

class Button;
class Label;
class TooltipBtn;
class UIList;
struct ChatInfo;
struct GuildInfo;

// What the guild home's column and the chat drawer's guild tab both show of the guild's room.
namespace GuildRoomView {

// The reconnect button and the lost mark only after a failure, the waiting mark while connecting.
void ShowConnection(ChatRoomConnection state, const Handle<Button>& connectBtn, const Handle<Node>& disconnected,
                    const Handle<Node>& connecting);
// The members among the room's seats: a name a line for each seat, counted once a member.
void ShowOnline(const GuildInfo* guild, const Dict& online, const Handle<Label>& count,
                const Handle<TooltipBtn>& tooltip);

// The lines of the guild's log and chat, shown in both. The time of the newest line that the player has seen is kept
// under this key, and the lines after it count as new.
inline constexpr const char* kSeenLogKey = "LastGuildLogTimeStamp";
// Takes the newest of `lines` as seen; false when there are none.
bool MarkSeen(const List<Ref<ChatInfo>>& lines);
// The rows of `lines` are hidden where they stand, and the list closes up.
void HideLines(const Handle<UIList>& list, const List<Ref<ChatInfo>>& lines);
// The lines' times, written again each minute.
Routine KeepTimesFresh(Handle<UIList> list);

}  // namespace GuildRoomView

// The guild battle's screen: the versus at its start, and its log with the chat balloon over a battle.
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/client/rooms/room_client.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_row.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_hud.h"
#include "platform/scene/clip.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/lists/ui_list.h"

namespace {

constexpr float kBalloonFadeSeconds = 0.15f;
constexpr float kBalloonSeconds = 5;

}  // namespace

// --- the versus ---

// The guilds face each other while the room is joined; the map's flight waits until they have.
Routine GuildBattle::ShowLoading() {
  isLoading = true;
  const Ref<GuildInfo> mine = user->GuildInfo;
  const Ref<GuildBattleMatchRecord> match = mine ? mine->GetMatchRecord() : nullptr;
  if (!match) {
    VSEff->SetActive(true);
    co_await RealSeconds(1);
    isLoading = false;
    co_return;
  }
  for (const Ref<GuildBattleGuildInfo>& guild : match->GuildInfos) {
    const bool own = guild->objectId == mine->objectId;
    const int row = own ? 1 : 0;
    if (!loadingGuildViewers.HasIndex(row)) continue;
    Ref<GuildInfo> shown = mine;
    if (!own) {
      shown = match->OpponentGuildInfos.Find(
          [&](const Ref<GuildInfo>& other) { return other->objectId == guild->objectId; });
      // A guild the record names only by its part in the match is shown as the match knows it.
      if (!shown) {
        shown = New<GuildInfo>();
        Util::CopySameNameValues(Util::ObjectToDic(guild), *shown);
      }
    }
    loadingGuildViewers[row]->user = user;
    loadingGuildViewers[row]->Apply(shown);
  }
  loading->SetActive(true);
  loadingAnim->SetActive(true);
  loadingAnim->Play(match->GuildInfos.Count() > 2 ? "Anim_VS_Three" : "Anim_VS");
  co_await Until([anim = loadingAnim] { return !anim || !anim->IsPlaying(); });
  VSEff->SetActive(true);
  co_await RealSeconds(1);
  isLoading = false;
}

// --- the log ---

void GuildBattle::FillChatList() {
  List<Ref<TextLog>> lines = State()->textLogs;
  lines.Reverse();  // the newest first
  chatList->Apply(lines, user, this);
}

void GuildBattle::TextLogsOnOnAdd(const Ref<TextLog>& line) {
  if (!initFinished || !line) return;
  chatList->Insert(Value(line), 0, user);
  // Over a battle with the map's controls out of sight, another's line comes up in the balloon.
  if (shoUIInBattleBtn->IsActive() && line->from != user->objectId) {
    const List<Handle<UIListItemTextLog>> rows = chatList->GetAllItems<UIListItemTextLog>();
    if (!rows.Empty() && rows[0]->label) ShowChatBalloon(rows[0]->label->GetText());
  }
}

std::string GuildBattle::FitBalloonText(const std::string& text, float width,
                                        const std::function<float(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty() && measure(cut + "...") > width) Util::DropLastCharacter(cut);
  return cut + "...";
}

void GuildBattle::ShowChatBalloon(const std::string& text) {
  const Handle<Label> label = chatBalloonText;
  const std::string shown = FitBalloonText(text, kBalloonWidth, [label](const std::string& candidate) {
    label->SetText(candidate);
    return label->PrintedSize().x;
  });
  label->SetText(shown);
  Tween::CancelAll(chatBalloon);
  chatBalloon->SetActive(true);
  chatBalloon->SetAlpha(0);
  Tween::Alpha(chatBalloon, 1, kBalloonFadeSeconds).Eased(Ease::OutSine).Unscaled().OnComplete([balloon = chatBalloon] {
    Tween::Alpha(balloon, 0, kBalloonFadeSeconds)
        .Eased(Ease::OutSine)
        .Delay(kBalloonSeconds)
        .Unscaled()
        .OnComplete([balloon] {
          if (balloon) balloon->SetActive(false);
        });
  });
}

void GuildBattle::OnChat() {
  const std::string text = chatInput->GetText();
  if (Text::Trim(text).empty() || !room) return;
  // As typed, spaces and all. The room adds it to the log, or says why not.
  const Handle<GuildBattle> self = this;
  const int refused = refusalsHeard;
  const int said = ChatLinesOfMine();
  room->Ask("UserChat", text,
            [self, refused, said] { return !self || self->refusalsHeard > refused || self->ChatLinesOfMine() > said; });
  chatInput->SetText("");
}

int GuildBattle::ChatLinesOfMine() const {
  const std::string& me = user->objectId;
  return State()->textLogs.Count(
      [&](const Ref<TextLog>& line) { return line->type == "UserChat" && line->from == me; });
}

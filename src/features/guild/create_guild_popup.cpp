/*
 * Composes an emblem from three layers held in one packed code, and sends its parts with the name
 * to found a guild. Init starts from the first offered part of every layer, OnSelect swaps a
 * single layer in `curMark`, and OnSummit splits the code again for the server. Layers 0, 1 and 2
 * are background, frame and icon throughout, so the order of the lists, of Compose and of Split
 * must agree.
 */
#include "features/guild/create_guild_popup.h"

#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "ui/framework/screen.h"

bool IsSendableGuildName(std::string_view trimmed, std::string_view typed) {
  // Compared as whole code points, not bytes: U+1F600 is above 0xFFFF and refused, while U+2764
  // passes. Letters of the higher planes that are not emoji are refused as well.
  const std::u32string letters = Text::ToCodePoints(trimmed);
  const bool emoji = std::ranges::any_of(letters, [](char32_t letter) { return letter > 0xFFFF; });
  // Looks at the untrimmed text, so a line break at either end also refuses the name.
  return !emoji && typed.find_first_of(CreateGuildPopup::INVALID_CHARS) == std::string_view::npos;
}

void CreateGuildPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  price->SetText(ToText(MasterTable::Const()->CreateGuildGold));
  OnChange();
  const List<Handle<UIList>> lists{bgList, frameList, iconList};
  std::array<int, 3> first{};
  for (int type = 0; type < 3; ++type) {
    const List<Ref<MasterGuildMark>> offered = MarkParts(type, true);
    // A layer with nothing offered goes into the code as 0 and gets no entry in `prevSelected`.
    first[type] = offered.Empty() ? 0 : offered[0]->ID;
    lists[type]->Apply(offered, user, this);
    const List<Handle<UIListItemGuildMarkElt>> rows = lists[type]->GetAllItems<UIListItemGuildMarkElt>();
    if (rows.Empty()) continue;
    rows[0]->SetOriSelected(true);
    prevSelected.Set(type, rows[0]);
  }
  curMark = GuildMarkCode::Compose(first[0], first[1], first[2]);
  mark->Apply(curMark);
}

void CreateGuildPopup::OnChange() { okBtn->SetInteractable(!Text::Trim(nameInput->GetText()).empty()); }

void CreateGuildPopup::OnSelect(const Handle<UIListItemGuildMarkElt>& row) {
  const int type = row->data->Type;
  curMark = GuildMarkCode::WithPart(curMark, type, row->data->ID);
  // The old row is cleared before the new one is marked, so picking the same row twice leaves it
  // selected.
  if (const Handle<UIListItemGuildMarkElt>* before = prevSelected.Find(type); before && *before) {
    (*before)->SetOriSelected(false);
  }
  prevSelected.Set(type, row);
  row->SetOriSelected(true);
  mark->Apply(curMark);
}

void CreateGuildPopup::OnSummit() {
  const std::string name = Text::Trim(nameInput->GetText());
  if (name.empty() || !okBtn->IsInteractable()) return;
  if (!IsSendableGuildName(name, nameInput->GetText())) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_INVALID_NICKNAME")});
  }
  // Stays ahead of WaitBoxOn: returning here after it would leave the wait box up.
  if (!user->OnUsing("Gold", MasterTable::Const()->CreateGuildGold, {.listener = Ref<Object>(this)})) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  const auto [background, frame, icon] = GuildMarkCode::Split(curMark);
  user->CallCloudFunction(
      "CreateGuild",
      {{"GuildName", name}, {"Bg", int64_t{background}}, {"Frame", int64_t{frame}}, {"Icon", int64_t{icon}}},
      Bind([this](const CloudResult& result) {
        if (!result.Succeeded()) {
          SendToFather(EPopupMsg::WaitBoxOff);
          return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        }
        // Stored before the messages below, so that the guild home finds the new guild on the
        // player.
        user->GuildInfo = Util::RecordFrom<GuildInfo>(result.reply["GuildInfo"]);
        SendToFather(EPopupMsg::WaitBoxOff);
        Close();
        SendToFather(EPopupMsg::GoToGuildHome);
        SendToFather(EPopupMsg::ConnectToGuildRoom);
        SendToFather(EPopupMsg::NewUserInfoReceived);
      }));
}

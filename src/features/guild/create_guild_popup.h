#pragma once

#include "features/guild/guild_mark_lists.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class GuildMarkViewer;
class Label;
class TextInput;
class UIList;
struct UserInfo;

// "CreateGuildPopup": founds a guild. The player types its name and composes its emblem of the parts offered to every
// new guild; founding costs gold, which the server charges.
class CreateGuildPopup : public ScenePopupController, public GuildMarkPicker {
 public:
  // Brackets would be read as colour tags, "#" begins a tag, and a name keeps to one line.
  static constexpr std::string_view INVALID_CHARS = "[]#\n";

  Handle<GuildMarkViewer> mark;
  Handle<TextInput> nameInput;
  Handle<Label> price;
  Handle<Button> okBtn;
  Handle<UIList> bgList;
  Handle<UIList> frameList;
  Handle<UIList> iconList;
  Map<int, Handle<UIListItemGuildMarkElt>> prevSelected;  // [no-reflect] by layer
  Ref<UserInfo> user;
  int64_t curMark = 0;

  void Init(const Ref<UserInfo>& player);
  void OnChange();
  void OnSelect(const Handle<UIListItemGuildMarkElt>& row) override;
  void OnSummit();
};

// Whether a guild's name may be sent: no letter beyond the basic plane, and none of `INVALID_CHARS` in what was typed.
bool IsSendableGuildName(std::string_view trimmed, std::string_view typed);

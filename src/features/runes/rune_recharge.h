#pragma once

#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class Button;
class Label;
class RuneImg;
struct RuneInfo;
struct UserInfo;

// A clockwork rune's uses given to it from the uses of the other clockwork runes, three of theirs for one.
class RuneRechargeMaterial : public Component {
 public:
  Handle<RuneImg> runeImg;
  Handle<Button> useBtn;
  Handle<Button> cancelBtn;
  Ref<RuneInfo> shown;  // a copy: its count is what would be left
  int useCount = 0;
  int oriRuneCount = 0;

  void SetRune(const Ref<RuneInfo>& copy);
  void Use();
  void Cancel();
  void UpdateButtons();
  void UpdateRuneName();
  int GetUseCount() const { return useCount; }
  void OnUse();
  void OnCancel();
};

class RuneRechargeMenu : public ScenePopupController {
 public:
  static constexpr int kMaterialKinds[] = {158, 159, 160};

  Handle<RuneImg> resultRune;
  List<Handle<RuneRechargeMaterial>> materialViewers;
  Handle<Button> rechargeBtn;
  Ref<RuneInfo> resultRuneInfo;
  int oriResultRuneCount = 0;
  List<Ref<RuneInfo>> materialInfos;
  Ref<UserInfo> user;
  bool sending = false;

  void Init(const Ref<UserInfo>& player, const Ref<RuneInfo>& target);
  void Use(const Handle<RuneRechargeMaterial>& viewer);
  void Cancel(const Handle<RuneRechargeMaterial>& viewer);
  void UpdateResultRune();
  void Recharge();
};

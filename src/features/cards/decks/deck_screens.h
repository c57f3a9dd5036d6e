#pragma once

#include "ui/framework/scene_popup_controller.h"

class AlphaTweener;
class BattleSettingSelector;
class BattleSettingTextureBakery;
class BattleSettingViewer;
class Button;
class Label;
class TextInput;
struct BattleSeed;
struct BattleSetting;
struct UserInfo;
struct CloudResult;

// The player's decks, one at a time: which one to play with, more slots, a name, copies, swaps, a reset, the deck
// builder and the deck code. The home opens it.
class BattleSettingListPopup : public ScenePopupController {
 public:
  Handle<Button> useBtn;
  Handle<Button> buyBtn;
  Handle<Label> buyPrice;
  Handle<Node> usingObj;
  Handle<BattleSettingSelector> selector;
  Handle<BattleSettingViewer> viewer;
  Handle<Node> contextMenu;
  Handle<Button> copyBtn;
  Handle<Button> imageShareBtn;
  Handle<BattleSettingTextureBakery> captureTool;
  Handle<AlphaTweener> blocker;  // the dimmed background
  int selectedIndex = 0;
  int usingIndex = 0;
  std::string cachedIndexKey = "CACHED_BATTLE_SETTING_INDEX";
  Ref<UserInfo> user;

  // A blocker alpha above 0 is how dark the background turns.
  void Apply(const Ref<UserInfo>& player, float blockerAlpha, const std::string& indexKey);
  static int GetPrice(int curCount);  // of the next slot, in cash

  void OnUse();
  void OnBuy();
  void ToggleContextMenu();
  void ShowLoadBattleSettingList();
  void ShowSwapBattleSettingList();
  void ResetBattleSetting();
  void ShareDeckCode();
  void ShareDeck();  // as a picture
  void CopyDeckCode();
  void OnLoadBattleSetting(const Ref<BattleSetting>& deck, const Handle<ScenePopupController>& picker);
  void OnSwapBattleSetting(const Ref<BattleSetting>& deck, const Handle<ScenePopupController>& picker);

  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void UpdateUI();
  void Reselect(int index);
  void _OnBuy();  // once the player has said yes
  void OnBought(const CloudResult& result);
  void ShowPicker(const std::string& titleKey, bool deckCode,
                  void (BattleSettingListPopup::*chosen)(const Ref<BattleSetting>&,
                                                         const Handle<ScenePopupController>&));
  // Runs a change of presets behind the wait box and says how it went.
  void Change(const std::string& function, const Dict& params, const std::string& doneKey,
              const Handle<ScenePopupController>& picker = {});
  void ToastByTheButtons(const std::string& text);
  void SharePicture();  // once the capture tool has it
};

// Another player's deck, from the seed of a battle against them; the copy button keeps it in the hub for a paste.
class UserBattleSettingPopup : public ScenePopupController {
 public:
  Handle<BattleSettingViewer> bsv;
  Ref<BattleSeed> seed;

  void Apply(const Ref<BattleSeed>& battleSeed);
  void OnCopySetting();
};

// A window that renames a preset.
class DeckNameWindow : public ScenePopupController {
 public:
  static constexpr std::string_view INVALID_CHARS = "[]#\n";

  Handle<TextInput> inputBox;
  Handle<Button> okBtn;
  Ref<UserInfo> user;
  int battleSettingIndex = 0;

  void Apply(const Ref<UserInfo>& player, int index);
  void OnChange();
  void OnSummit();
};

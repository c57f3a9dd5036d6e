#pragma once

#include "ui/framework/boxes/show_box.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class Button;

// "ConfirmDungeonEnter": before a stage is entered or skipped, the warning that a store it fills is full, with ways to
// make room and a way on.
class ConfirmDungeonEnter : public ScenePopupController, public IConfirmDungeonEnter {
 public:
  static constexpr char kSelectLastEnchantedCard[] = "SelectLastEnchantedCard";

  Handle<Node> elixirGroup;  // [optional]
  Handle<Node> runeGroup;
  Handle<Node> soulStoneGroup;
  Handle<Node> darkPieceGroup;
  Handle<Node> selectLastEnchantedCard;
  Handle<Label> selectLastEnchantedCardText;
  Handle<Label> passLB;
  Ref<UserInfo> user;
  Callback onEnter;

  void Init(const std::string& checkType, const Ref<UserInfo>& player, Callback enter,
            const std::string& skipLBKey) override;
  void EnterAnyway();
  void ToggleSelectLastEnchantedCard();
  void OpenCardBook();
  void OpenRuneComposeMenu();
  void OpenRuneSellMenu();
  void OpenRaidMenu();
};

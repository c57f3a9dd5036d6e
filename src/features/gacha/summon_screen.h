#pragma once

#include "ui/framework/scene_popup_controller.h"

class CardGachaGetView;
struct CardGachaShop;
struct UserInfo;
enum class GachaType;

// A screen of summons that the player has earned rather than bought, opened over the hub: the hub's home buttons step
// aside while it is open, its timer runs while it is shown, and a summon plays in the gacha's result view.
class SummonScreen : public ScenePopupController {
 public:
  Ref<UserInfo> user;

  void Open(const PopupListener& listener) override;
  void Close() override;

 protected:
  void OnEnable() override;
  virtual Routine UpdateTimer() = 0;
  // Opens the result view and asks the server for the summon: a refusal closes the view and is told to the player,
  // the drawn heroes are revealed and then `OnSummoned` hears the reply.
  void Summon(const Ref<CardGachaShop>& shop, GachaType type, bool offerAgain, const std::string& function,
              const Dict& params);
  virtual void OnSummoned(const Dict& reply) {}
};

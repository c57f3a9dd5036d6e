#pragma once

#include "app/hub/main_menu.h"

struct CardInfo;
class Tweener;

// One message on its way through the hub. The families of messages stand in files by topic; each answers whether
// this one is its own, and no message belongs to two.
class HubMessages {  // [no-reflect]
 public:
  HubMessages(MainMenu& hub, Ref<IPopup> sender, EPopupMsg msg, const List<Value>& param)
      : hub(hub), user(hub.user), sender(std::move(sender)), msg(msg), param(param) {}

  void Dispatch();

 private:
  bool OnScreens();
  bool OnBattle();
  bool OnDuels();
  bool OnRanks();
  bool OnPlayerState();
  bool OnSeenItem();
  bool OnCamera();
  bool OnFrame();
  bool OnSideMenus();
  bool OnHomeLook();
  bool OnNotice();
  bool OnCompany();
  bool OnRoomReceivers();
  bool OnRooms();
  bool OnStore();

  void OnClosed();
  void UpdateFrame();
  void FollowUp();
  void FollowUpClosed();
  void FollowUpClosedShop();
  void PlayAgain(std::string_view result, const std::string& menu, int tab);
  void LeaveBattleScene();

  void LeaveLobby();
  void SpreadUserInfo();
  void RefreshCard(const Ref<CardInfo>& card);
  void RefreshRepCard();
  void RefreshHomeNoti();
  void ShowLevelUp(int gainedExp);
  void OfferConditionalPackage();
  void ShowSocialButtons(bool show);
  void SlideTheShortcuts();
  void CommandUserStat(const std::string& command);
  void ExplainCard(const Ref<CardInfo>& card);
  void ActivateNPC(const std::string& func);
  void ShowProgressToast();
  void ShowRaidPassToast();
  void CountQuests();

  // To a question, whose first parameter is a CallbackObject<T>.
  template <class T>
  void Answer(T answer) const {
    param[0].As<CallbackObject<T>>()(std::move(answer));
  }
  bool IsFrom(std::string_view screenName) const { return sender->GetName() == screenName; }

  MainMenu& hub;
  const Ref<UserInfo> user;  // none before the login
  const Ref<IPopup> sender;
  const EPopupMsg msg;
  const List<Value>& param;
};

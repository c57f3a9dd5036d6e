#pragma once

#include "ui/framework/popup.h"

class MainMenu;
class TitleScene;
class WorldMap;
struct UserInfo;

// Takes the game from its first frame to the hub. The master data loads alongside the version check, the consent and
// the login; the two meet before the game is entered. It is the listener of the screens that it opens.
class GameStarter : public Component, public IPopupMsgListener {
 public:
  Handle<TitleScene> titleScene;
  Handle<MainMenu> mainMenu;  // [optional] these two are found in the scene
  Handle<WorldMap> worldMap;  // [optional]
  bool needUpdateApp = false;
  bool masterTableLoaded = false;

  // Passes everything on to the hub.
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

  // Puts a picture of the content server where ClientUtil::LoadTexture will find it.
  Routine CacheCDNData(std::string imgName, bool force);
  // Chooses the title screen's art for the next start.
  static void UpdateTitleSceneInfo(const Ref<UserInfo>& user);
  // The folder of text patches for a server, after "Localization".
  static std::string LocalizationSuffix(std::string_view serverURL, std::string_view appVersion);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override { StartRoutine(Start()); }

 private:
  // What FetchUserinfo gives: a player, or the reason why not.
  struct Fetched {
    Ref<UserInfo> user;
    std::string failure;
  };

  void InitPlugins();
  void HideHub();
  void OnMasterDataLoaded();
  void OnMasterDataUpdated();
  void CacheIfOnCDN(const std::string& imgName);
  Routine Start();
  Routine CheckVersion();
  void RetryVersionCheck();
  void OfferUpdate(const std::string& version, bool required);
  void LoadLocalization(const std::string& serverURL);
  void CheckPublisherPolicy(Callback onAgree);
  void ShowLoginMenu(bool lastAutoLogin);

  Routine OnServerLogin();
  Routine FetchUserinfo(Ref<Fetched> result);
  void AdoptUser(const Ref<UserInfo>& user);
  Routine WaitForAdminData();
  Routine OnLoginFailed(std::string failure);
  Routine ShowRetryBox();
  void ShowSimplePremiumEndNoti(bool withLogout);

  Routine OnEnterGame(Ref<UserInfo> user);
  void SetUpHub(const Ref<UserInfo>& user);
  void StartFirstTutorials(const Ref<UserInfo>& user);
  bool ResumeLiveMatch(const Ref<UserInfo>& user);
  Routine AskFirstNickname(Ref<UserInfo> user);
  void WarnOfExpiringLogin(const Ref<UserInfo>& user);
  Routine WaitOtherPopup();

  std::string guestUsername;  // a guest's secret: never log it
};

#pragma once

#include <array>
#include <string_view>

#include "ui/framework/scene_popup_controller.h"

class AccountLinkPage;
class Button;
class Grid;
class InputCouponCode;
class InputEmailAddress;
class Label;
class PushMessageSettings;
class ReqAuthCodePopup;
class SelectLanguage;
class Slider;
class Sprite;
class WaitEmailAuth;
struct UrlInfo;
struct UserInfo;

// "OptionPopup": the settings, which take effect and are stored at once, and the account.
class OptionPanel : public ScenePopupController {
 public:
  Handle<Node> tabRoot;
  Handle<Node> titleRoot;
  List<Handle<Button>> tabBtns;
  List<Handle<Node>> tabActivated;
  List<Handle<Node>> tabPages;
  Handle<Slider> bgm;
  Handle<Slider> sfx;
  Handle<Slider> performance;
  Handle<Slider> colorBlindMode;  // these four are switches: 0 or 1, moved by their Toggle handlers
  Handle<Slider> haptic;
  Handle<Slider> fullScreen;  // hidden whenever the panel opens
  Handle<Slider> showIllust;
  Handle<Sprite> hapticThumb;
  Handle<Grid> linkedGrid;  // an icon for each provider, named after it
  Handle<AccountLinkPage> accountLinkPage;
  Handle<SelectLanguage> selectLanguage;
  Handle<Label> communityBtnLabel;
  Handle<InputEmailAddress> inputEmail;
  Handle<WaitEmailAuth> waitEmailAuth;
  Handle<Node> couponCodeBtn;
  Handle<Node> discordBtn;
  Handle<Node> accountLinkNoti;
  Handle<PushMessageSettings> pushMessageSettings;
  Handle<InputCouponCode> inputCouponCode;
  Handle<Label> currLang;
  Handle<ReqAuthCodePopup> reqAuthCodePop;

  void Init(const Ref<UserInfo>& user);
  void Close() override;
  void OnPopupClose() { Close(); }
  void BlockerClicked() { Close(); }
  void SelectTab(int index);

  void OnChangeBGM();
  void OnChangeSfx();
  void OnPerformance();
  void ToggleColorBlindMode();
  void ToggleHaptic();
  void ToggleShowIllustAmin();
  void ToggleFullScreen();
  bool CheckBlockHaptic();
  void ShowSelectLanguage();
  void CleanupLocalData();

  // Links
  void OpenCommunity();
  Routine OpenCommunityLink(Ref<UrlInfo> link);
  void OpenDiscord();
  void ShowFAQ();
  void Credit();
  void OnGachaRecord();
  void RedirectToCafe() {}  // a button may name it, but there is no café page to send the player to
  void Rating();
  void ShowHelpdesk();
  void MailToHelpdesk();
  void OpenURLWithParam(const Ref<UrlInfo>& link);
  static void OpenSendMailWithParam(const Ref<UserInfo>& user, const std::string& extra);
  static void OpenURL(const std::string& url);
  static std::string MyEscapeURL(std::string_view text);
  // Opens a page that the server names; an empty address opens nothing. True when the page opened.
  static bool OpenPage(const std::string& page);
  static void AppendParam(std::string& query, std::string_view name, std::string_view value);

  // The account
  void UpdateAuthIcons();
  void ShowAccountLinkPage();
  void LinkToThirdPartyAuth(const std::string& provider);
  void LinkToEmailAuth();
  void LinkWithEmail(const std::string& username);
  void OpenReqAuthCodePopup();
  void OpenCouponCodePopup();
  void Logout();
  void DeleteAccount();

 protected:
  void OnFirstFrame() override;
  void OnDisable() override;

 private:
  void OnFrame() override;
  void RefreshLanguageTexts();
  bool RefuseIfLinked(const std::string& provider);
  void LinkProvider(const std::string& provider);
  void RequestLinkMail(const std::string& address);
  void OnLinked();
  Routine ShowDeleteConfirm();
  void CallDeleteAccount();
  Routine LeaveDeletedAccount();

  // The three questions before an account is deleted, in the order they are asked.
  static constexpr std::array<std::string_view, 3> confirmKeys{"DELETE_CONFIRM_FIRST", "DELETE_CONFIRM_SECOND",
                                                               "DELETE_CONFIRM_FINAL"};

  Ref<UserInfo> user;
  bool prevColorBlindMode = false;
  int textRevision = -1;
};

#pragma once

#include "ui/framework/parts/slide_panel.h"
#include "ui/widgets/localized_component.h"

class Button;
class Grid;
class Sprite;
class UserStarCountViewer;

// One figure of the player's profile.
class ProfileInfoViewer : public Component {
 public:
  enum class Type {
    None = -1,
    LatestUserLog,
    LoginInfo,
    TotalAttackCount,
    KillMonster,
    TotalDamage,
    TotalHeal,
    GainMileage,
    CreateDate,
    UserTitle,
    Nickname,
    Level,
    CurrentExp,
    DiaMember,
    GoldMember,
    LoginMember,
    StaminaMember,
    SummonMember,
    ComfortLevel,
  };

  Handle<Label> caption;
  Handle<Label> value;
  Handle<Button> tap;  // [optional] a membership's row opens the offer of memberships
  Type type = Type::None;

  void Apply(const Ref<UserInfo>& player);
  void OnTapped();
  // The furthest that any achievement has counted that event.
  int64_t GetValueFromAchievement(const std::string& condition) const;

 protected:
  void OnEnable() override;

 private:
  std::string Describe() const;
  Routine UpdateByTime();
  Routine FetchLatestUserLog();

  Ref<UserInfo> user;
};

// The drawer with the profile: it makes a row for each figure, and darkens the screen as it comes out.
class ProfileMenu : public SlidePanel {
 public:
  Handle<Sprite> blocker;
  Handle<ProfileInfoViewer> rowTemplate;
  Handle<Grid> grid;
  Handle<Widget> closeBtn;  // made nothing when the drawer is made: the arrow under it closes the drawer
  float prevRatio = -1;     // how far it was out at the last frame: the blocker changes only with it

 protected:
  void OnCreate() override;

 private:
  void OnLateFrame() override;
};

// The player's own profile, which slides out from under the top bar: the template "Hub/Profile".
class UserProfileViewer : public LocalizedComponent, public IPopupMsgListener {
 public:
  Handle<SlidePanel> slidePanel;
  Handle<Widget> button;
  // The player's stock, each count on its own label.
  Handle<Label> fireGem;           // [optional]
  Handle<Label> waterGem;          // [optional]
  Handle<Label> earthGem;          // [optional]
  Handle<Label> superGem;          // [optional]
  Handle<Label> friendPoint;       // [optional] red once the friend points are full
  Handle<Label> mileage;           // [optional]
  Handle<Label> soulStone;         // [optional]
  Handle<Label> darkPiece;         // [optional]
  Handle<Label> diaSummonTicket;   // [optional]
  Handle<Label> mythSummonTicket;  // [optional]
  Handle<Label> legendTicket;      // [optional]
  Handle<Label> trTicket;          // [optional]
  Handle<Label> trEvolveTicket;    // [optional]
  Handle<Label> equipmentTicket;   // [optional]
  Handle<Label> runeTicket;        // [optional]
  Handle<Label> skipTicket;        // [optional]
  Handle<Label> trSkillTicket;     // [optional]
  Handle<Node> userTitleNoti;
  Handle<UserStarCountViewer> starCountViewer;  // [optional]

  void Apply(const Ref<UserInfo>& player);
  void UpdateUI();
  bool ExistPopup() const { return !popups.Empty(); }
  void SetButtonDir(bool up);

  void ShowUserTitleBook();
  void ChangeUserName();
  void ShowDailyRewardPopup();
  void ShowComfortLevelSetting();
  void ShowSuggestMembershipPopup();
  // The membership rows of the profile: each opens the same offer.
  void ShowDiaMemberPopup() { ShowSuggestMembershipPopup(); }
  void ShowGoldMemberPopup() { ShowSuggestMembershipPopup(); }
  void ShowLoginMemberPopup() { ShowSuggestMembershipPopup(); }
  void ShowUserActionLog();

  void OnLocalize() override { UpdateUI(); }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

 protected:
  void OnEnable() override { UpdateUI(); }  // the rows are made when it is first shown

 private:
  Ref<UserInfo> user;
  List<Handle<IPopup>> popups;
  List<Handle<ProfileInfoViewer>> profileList;  // the figure rows under the panel
};

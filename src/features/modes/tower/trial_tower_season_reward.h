#pragma once

#include "ui/framework/scene_popup_controller.h"

class Count;
class Label;
class Sprite;
class UIList;
struct TrialTowerRankRecord;
struct UserInfo;

// "TrialTowerSeasonEndRewardPopup": claims the rank reward of the player's last season and presents its grade, best
// score and rewards. It stays until the presentation has ended or the claim has failed.
class TrialTowerSeasonEndRewardPopup : public ScenePopupController {
 public:
  Handle<Node> prevSeasonTitleRoot;
  Handle<Node> pvpSeasonDebuffLVRoot;
  Handle<Node> prevSeasonScoreRoot;
  Handle<Node> prevSeasonRewardRoot;
  Handle<Node> closeBtn;
  Handle<Node> debuffIconEff;  // [optional]
  Handle<Count> prevSeasonScore;
  Handle<UIList> rewardList;
  Handle<Label> prevSeasonDuration;
  Handle<Label> prevSeasonRewardInfo;
  Handle<Label> prevSeasonDebuffLevel;
  Handle<Sprite> prevSeasonDebuffIcon;
  Ref<TrialTowerRankRecord> oldRecord;
  Ref<UserInfo> user;
  bool canClose = false;

  // `development` skips the claim.
  void Init(const Ref<UserInfo>& player, bool development);
  void ReqNewRecord();
  Routine ShowPrevSeasonResult(Dict reply);

  bool CanClose() override { return canClose; }
  // Its own close stands once the presentation has ended; after a refused claim the hub's back button closes it.
  bool HaveOwnClose() override { return !canClose || (closeBtn && closeBtn->IsActive()); }
  void ReqClose() override {
    if (canClose) Close();
  }

 protected:
  void OnCreate() override;
};

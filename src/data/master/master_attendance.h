#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct IllustrationInfo;
struct ShopUIInfo;

// One day of the daily attendance.
struct MasterAttendance : MasterData {
  int TypeID = 0;  // the calendar it belongs to
  int Week = 0;
  int Day = 0;  // from 1
  Ref<GeneralReward> Reward;
  bool Highlight = false;
  bool HighlightTab = false;  // shown on its week's tab
};

// One day of an attendance event.
struct AttendanceReward : Object {
  std::string Name;
  std::string Desc;
  std::string Img;
  float Scale = 1;
  float ImgPosX = 0;
  float ImgPosY = 0;
  List<Ref<GeneralReward>> Rewards;
  List<std::string> Imgs;  // one of these, at random, replaces Img
  bool Highlight = false;
  int DescSize = 0;  // 0 keeps the default, as for the sizes below
  std::string TextAlign;
  int Height = 0;
  int Width = 0;

  std::string GetName() const;
};

// A login event with a reward for each day.
struct MasterEventAttendance : MasterData {
  std::string ButtonIcon;
  std::string ButtonTitle;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  int WideRewardIndex = 0;  // where the one wide row goes
  List<Ref<AttendanceReward>> Rewards;
  List<Ref<ShopUIInfo>> UIInfos;
  List<Ref<ShopUIInfo>> RewardUIInfos;
  List<Ref<ShopUIInfo>> WideRewardUIInfos;
  Dict FullScreenNotice;
  Ref<IllustrationInfo> Illustration;
};

#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct UserInfo;

// The entrance of a mode, or of one entry of it, on the world map.
struct MasterWorldMapToken : MasterData {
  std::string Mod;
  std::string StartScene;
  std::string EndScene;
  std::string PrevTokenGUID;  // the token it unlocks after
  std::string GUID;
  int ModID = 0;
  std::string AmbienceAudio;
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;
  int OverrideOC = -1;  // a further OpenCondition ID; -1 for none
  Dict UIInfo;          // "PosX" and "PosY" of the marker

  bool IsOpen(const Ref<UserInfo>& user) const;
  bool CheckOutpost(const Ref<UserInfo>& user) const;  // the outpost before it has been passed
};

// Colours (hexadecimal, without "#") and positions of an NPC's labels. The defaults change nothing.
struct NPCFuncUIInfo : Object {
  static constexpr float kNotSet = std::numeric_limits<float>::lowest();

  std::string FuncIconColor;
  std::string FuncIconGraTop;
  std::string FuncIconGraBottom;
  std::string FuncBoxColor;
  std::string TimerColor;
  std::string TimerType;
  float TimerPosY = kNotSet;
  float TitlePosY = 0;
  float TitlePosX = 0;
  int PosX = 0;
  int PosY = 0;
};

// A character on the world map who offers a shop or an event.
struct MasterNpcToken : MasterData {
  std::string GUID;
  int ReqLevel = 0;
  int ChapterNumber = 0;
  List<int> ReqCardIDs;  // owning one is enough
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;
  std::string ShowCondition;
  std::string FuncIcon;
  std::string Func;  // what touching it opens
  std::string Title;
  float UIHeight = 0;
  bool ShowEventUI = false;
  Ref<NPCFuncUIInfo> UIInfo;
  List<std::string> TalkList;

  bool IsOpen(const Ref<UserInfo>& user) const;
  bool IsShowable(const Ref<UserInfo>& user) const;
  bool GetShowEventUI(const Ref<UserInfo>& user) const;  // its event mark is lit
};

// The products of the shop's charging station that events can discount.
const List<std::string>& ChargingStationTypes();

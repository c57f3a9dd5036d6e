#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

// When, and for whom, a piece of content opens. UserInfo::CheckOpen applies it.
struct OpenCondition : MasterData {
  std::string GameMod;    // the content it governs
  std::string Guide;      // shown on reaching ReqLevel
  int ChapterNumber = 0;  // must be cleared
  int ReqLevel = 0;
  List<int> ReqQuests;
  ServerDateTime OpenTime;
  ServerDateTime CloseTime;
  int RepeatPeriodDay = 0;  // -1 for no repeat
};

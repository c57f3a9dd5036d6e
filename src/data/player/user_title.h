#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct MasterUserTitle;

// A title that a player holds, with its expiry if it has one.
struct TemporaryUserTitle : MasterData {
  int MasterTitleID = 0;
  ServerDateTime EndDate;

  Ref<MasterUserTitle> GetMasterUserTitle() const;
  bool IsUsable() const;
};

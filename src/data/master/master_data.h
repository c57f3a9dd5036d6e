#pragma once

#include "base/base.h"

// The stages of a battle in play order, each a list of MasterMonster IDs by position.
using StageList = List<List<int>>;

// What every row of a master table has. Rows are shared and read-only once loaded; field names are the package's keys.
struct MasterData : Object {
  int ID = 0;
  std::string Name;      // text key
  std::string Desc;      // text key
  bool Enabled = false;  // the store keeps disabled rows; readers skip them
  std::string Img;
  std::string MinClientVer;

  virtual int level() const;  // [property]
  virtual std::string GetName() const;
  virtual std::string GetDesc() const;
};

#pragma once

#include "base/base.h"

// A table as its file gives it, and the record that its rows become.
struct CheckedTable {
  std::string name;
  List<Value> rows;
  const TypeInfo* rowType;
};

// One row of a table under examination, and where its faults go.
struct RowCheck {
  const List<CheckedTable>& tables;  // every table that a row may name
  const std::string& table;
  const TypeInfo& rowType;
  const Value& row;
  List<std::string>& faults;

  // The values at a dotted path of field names. Lists on the way are opened, and an absent field gives nothing.
  List<Value> At(std::string_view path) const;
  std::string Text(std::string_view field) const { return row.AsMap().GetOr(field, "").ToString(); }
  void Report(const std::string& fault) const;

  void RequireRow(std::string_view path, std::string_view targetTable, int id) const;
  void RequireText(std::string_view path, const std::string& key) const;
  void RequireSprite(std::string_view path, const std::string& sprite) const;
};

void CheckFields(const RowCheck& check);
void CheckLinks(const RowCheck& check);
void CheckWords(const RowCheck& check);
void CheckResources(const RowCheck& check);

// Checks of a whole table, after its rows.
void CheckChargingStations(const List<CheckedTable>& tables, List<std::string>& faults);

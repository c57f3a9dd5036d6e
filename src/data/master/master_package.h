#pragma once

#include "data/master/master_data.h"
#include "data/master/master_table.h"

// An entry of the version request: a table and the version of it that we hold.
struct DataTime : MasterData {
  std::string updatedAt;
  std::string ClassName;
  std::string Version;  // always empty

  DataTime() = default;
  explicit DataTime(std::string className) : ClassName(std::move(className)) {}
};

// The names of the store's lists of records, in declaration order.
List<std::string> MasterTableNames();

// Tables from the server, read into typed rows but not yet in the store.
//
// A package is a JSON object: "TimeStamp", and for each table T the text of its rows under "T" and its version under
// "T_Ver". It travels as Base64 of gzip. Reading one is slow and touches nothing shared, so it belongs on a worker;
// applying it is quick and belongs on the main thread.
class MasterPackage {
 public:
  // These three throw on anything that is not a whole package or reply, so that it cannot pass for "nothing new".
  static std::string EncodedTextOfReply(std::string_view body);
  static MasterPackage Decode(std::string_view encoded);
  static MasterPackage FromJson(const Value& json);

  // An unknown table is left out. So, without a word in the log, is one whose rows cannot be read.
  void AddTable(const std::string& name, std::string_view rowsJson, const std::optional<std::string>& version);

  // Replaces the tables whose version the store does not hold yet; true when there were any.
  bool ApplyTo(MasterTable& store, bool forceUpdate = false) const;

 private:
  struct Table {
    const FieldInfo* field;
    std::optional<std::string> version;
  };

  Ref<MasterTable> rows_ = New<MasterTable>();
  List<Table> tables_;
  std::optional<std::string> timeStamp_;
};

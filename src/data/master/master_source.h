#pragma once

#include "base/base.h"

struct MasterTable;

// The master data as its authors write it, one <Table>.json a table, and the packer that makes packages of it.
//
// A file is a list of rows, or {"Defaults": {...}, "Rows": [...]} to give every row the fields that it leaves out, or
// a single row. A row is enabled unless it says otherwise, and one without an "ID" follows the row before it. The gaps
// of a table that is indexed by ID are filled with disabled rows.
class MasterSource {
 public:
  struct Table {
    std::string name;
    List<Value> rows;     // as they are sent: complete, and in ID order where the table is indexed
    std::string json;     // the same as text
    std::string version;  // follows from the content, so an edited file reaches every client
  };

  static std::string BuiltInFolder();  // content/master of the checkout
  static bool IsIndexedByID(std::string_view tableName);
  // A file's rows, completed as described above: every row with its ID, its "Enabled" and the defaults it leaves out.
  static List<Value> ReadRows(const std::string& tableName, const Value& file);

  // Throws FormatError, naming the file, for an unknown table, a repeated ID or rows that their record cannot take.
  static MasterSource Load(const std::string& folder = BuiltInFolder());
  void AddTable(const std::string& name, std::string_view fileText);

  const List<Table>& Tables() const { return tables_; }
  std::string TimeStamp() const;  // changes whenever any table does

  // The encoded package of what differs from `heldVersions` (table name to version).
  std::string Pack(const Map<std::string, std::string>& heldVersions = {}) const;
  // The names of the tables that such a package holds, in its order: the same names, the same package.
  List<std::string> Offered(const Map<std::string, std::string>& heldVersions) const;

  // Makes the store hold exactly this data, as a client's does after its download.
  void InstallInto(MasterTable& store) const;

 private:
  List<Table> tables_;
};

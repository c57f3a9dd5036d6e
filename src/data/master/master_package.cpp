#include "data/master/master_package.h"

#include "core/json_binding.h"

namespace {

constexpr std::string_view kVersionSuffix = "_Ver";

bool IsTableField(const FieldInfo& field) {
  return field.type->kind == TypeKind::List && field.type->element->kind == TypeKind::Record;
}

}  // namespace

List<std::string> MasterTableNames() {
  List<std::string> names;
  for (const FieldInfo& field : ClassOf<MasterTable>().Fields()) {
    if (IsTableField(field)) names.Add(std::string(field.name));
  }
  return names;
}

MasterPackage MasterPackage::Decode(std::string_view encoded) {
  return FromJson(ParseJson(Gzip::Decompress(Base64::Decode(encoded))));
}

std::string MasterPackage::EncodedTextOfReply(std::string_view body) { return ParseJson(body)["result"].AsText(); }

MasterPackage MasterPackage::FromJson(const Value& json) {
  MasterPackage package;
  const Dict& members = json.AsMap();
  for (const auto& [key, value] : members.Items()) {
    if (key.ends_with(kVersionSuffix)) continue;
    // A member that is no text holds no table that reads: it is passed over, as one that does not convert.
    if (!value.IsText()) continue;
    if (key == "TimeStamp") {
      package.timeStamp_ = value.AsText();
    } else {
      const Value version = members.GetOr(key + std::string(kVersionSuffix));
      package.AddTable(key, value.AsText(), version.IsText() ? std::optional(version.AsText()) : std::nullopt);
    }
  }
  return package;
}

void MasterPackage::AddTable(const std::string& name, std::string_view rowsJson,
                             const std::optional<std::string>& version) {
  // A newer server may know tables that this client does not.
  const FieldInfo* field = ClassOf<MasterTable>().FindField(name);
  if (!field || !IsTableField(*field)) return;
  // A table that does not convert is passed over, and the store keeps what it holds of it.
  try {
    Util::ReadJson(rowsJson, *field->type, field->In(rows_.Get()));
    tables_.Add({field, version});
  } catch (const std::exception&) {
  }
}

bool MasterPackage::ApplyTo(MasterTable& store, bool forceUpdate) const {
  if (timeStamp_) store.TimeStamp = timeStamp_;
  bool updated = false;
  for (const auto& [field, version] : tables_) {
    const std::string* held = store.version.Find(field->name);
    if (!forceUpdate && held && version == *held) continue;
    field->type->assign(field->In(&store), field->In(rows_.Get()));
    if (version) {
      store.version.Set(field->name, *version);
    } else {
      store.version.Remove(field->name);
    }
    updated = true;
  }
  return updated;
}

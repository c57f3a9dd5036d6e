// Fields that no record has. The game skips them without a word, so a misspelt one would only lose its effect.

#include "core/util.h"
#include "dev/data_check/row_check.h"

namespace {

// Fields that keep their JSON until a battle reads it, and the class that it becomes then.
struct LateField {
  std::string_view table;
  std::string_view field;
  std::string_view className;
};

constexpr LateField kLateFields[] = {
    {"MasterMonster", "Skills", "MonsterSkill"},
    {"MasterMonster", "Pattern", "MonsterPattern"},
    {"MasterHardOutpost", "MonsterBuffSkills", "MonsterSkill"},
    {"MasterRaid", "BossBuffSkills", "MonsterSkill"},
    {"MasterSkill", "PreEffs", "CardSkillEff"},
    {"MasterSkill", "PostEffs", "CardSkillEff"},
};

enum class TypeKey { IsAField, NamesTheClass };

void CheckValue(const RowCheck& check, const Value& value, const TypeInfo& type, const std::string& path, TypeKey key);

void CheckRecord(const RowCheck& check, const Dict& fields, const ClassInfo& declared, const std::string& path,
                 TypeKey key) {
  const bool namesClass = key == TypeKey::NamesTheClass && fields.Contains("Type");
  const ClassInfo* type = namesClass ? FindClass(fields["Type"].ToString()) : &declared;
  if (!type || !type->IsA(declared)) {
    return check.Report(Format("{0}Type: \"{1}\" is no {2}", path, fields["Type"], declared.name));
  }
  for (const auto& [name, value] : fields) {
    if (namesClass && name == "Type") continue;
    if (const FieldInfo* field = type->FindField(name)) {
      CheckValue(check, value, *field->type, path + name + ".", key);
    } else {
      check.Report(Format("{0}{1}: {2} has no such field", path, name, type->name));
    }
  }
}

void CheckValue(const RowCheck& check, const Value& value, const TypeInfo& type, const std::string& path, TypeKey key) {
  if (type.kind == TypeKind::Optional || type.kind == TypeKind::Shared) {
    CheckValue(check, value, *type.element, path, key);
  } else if (type.kind == TypeKind::List && value.IsList()) {
    for (const Value& element : value.AsList()) CheckValue(check, element, *type.element, path, key);
  } else if (type.kind == TypeKind::Map && value.IsMap()) {
    for (const auto& [name, entry] : value.AsMap()) CheckValue(check, entry, *type.element, path + name + ".", key);
  } else if (type.kind == TypeKind::Record && value.IsMap()) {
    CheckRecord(check, value.AsMap(), *type.Class(), path, key);
  }
}

}  // namespace

void CheckFields(const RowCheck& check) {
  CheckValue(check, check.row, check.rowType, "", TypeKey::IsAField);

  for (const LateField& late : kLateFields) {
    if (late.table != check.table) continue;
    const ClassInfo& type = *FindClass(late.className);
    for (const Value& json : check.At(late.field)) {
      const int known = check.faults.Count();
      CheckRecord(check, json.AsMap(), type, Format("{0}.", late.field), TypeKey::NamesTheClass);
      if (check.faults.Count() == known) Util::ToObject(json, type);  // throws for a value of the wrong kind
    }
  }
}

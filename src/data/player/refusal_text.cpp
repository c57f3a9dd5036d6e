#include "data/player/refusal_text.h"

#include "core/local_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

std::string RefusalText(const CloudResult& result) {
  const std::string key = result.ErrNo();
  constexpr std::string_view kShortage = "SHORTAGE_";
  if (!key.starts_with(kShortage)) return ClientUtil::GetLocalStr(key);
  // A shortage text that wants no number is shown as it stands; one that wants the missing amount, which a refusal
  // does not carry, or no text at all, gives way to the common wording.
  const std::string own = ClientUtil::GetLocalStr(key, true);
  if (!own.empty() && own.find('{') == std::string::npos) return own;
  const std::string named = key.substr(kShortage.size());
  // The player's counted belongings: the numbers on the player's record, stamina and the potions held as items.
  List<std::string> held = {"Stamina"};
  for (const FieldInfo& field : ClassOf<UserInfo>().Fields())
    if (field.type->kind == TypeKind::Int32) held.Add(std::string(field.name));
  for (const Ref<CardExpItemInfo>& kind : MasterTable::Const()->CardExpItems) held.Add(kind->Type);
  const std::string item = held.Find([&](const std::string& each) { return Text::ToUpper(each) == named; });
  return ClientUtil::GetLocalStr("SHORTAGE_HELD", false, ClientUtil::GetLocalStr(item.empty() ? named : item));
}

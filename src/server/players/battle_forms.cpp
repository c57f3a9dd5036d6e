#include "server/players/battle_forms.h"

#include "core/backend_protocol.h"
#include "core/read_back.h"

BattleForms::Form BattleForms::Make(const Object& record, uint64_t digest) {
  const Value form = PlayerRecords::ShortForm(record);
  std::string text = BackendProtocol::Write(form);
  // A plain form is turned into what reading it gives without reading it; any other is read from its text.
  Value read = ReadsBackPlainly(form) ? AsReadBack(form) : BackendProtocol::Read(text);
  return {digest, std::move(text), std::move(read)};
}

BattleForms::ListForms BattleForms::Of(const BelongingList& list, const UserInfo& user) {
  std::unordered_map<const Object*, Form>& known = byList_.GetOrAdd(list.field);
  std::unordered_map<const Object*, Form> kept;
  ListForms forms{.text = "["};
  for (const Ref<Object>& record : list.RecordsOf(user)) {
    const uint64_t digest = PlayerRecords::StoredDigestOf(*record);
    auto found = known.extract(record.Get());
    if (found.empty()) found = kept.extract(record.Get());  // a record that the list holds twice
    Form form = !found.empty() && found.mapped().digest == digest ? std::move(found.mapped()) : Make(*record, digest);
    if (forms.read.Count() > 0) forms.text += ',';
    forms.text += form.text;
    forms.read.Add(form.read);
    kept.insert_or_assign(record.Get(), std::move(form));
  }
  forms.text += ']';
  known = std::move(kept);
  return forms;
}

#include "battle/model/cc_clonable.h"

Ref<CCClonable> CCClonable::Clone() const {
  // A field whose record derives from this class is cloned in turn; any other is copied or shared.
  static const ClassInfo& clonableType = ClassOf<CCClonable>();
  const Ref<Object> clone = CloneRecord(*this, clonableType);
  return Ref<CCClonable>(static_cast<CCClonable*>(clone.Get()), clone.Owner());
}

Ref<CCClonable> CCClonable::CloneAfter(const CCClonable* earlier) const {
  static const ClassInfo& clonableType = ClassOf<CCClonable>();
  const Ref<Object> clone = CloneRecordAfter(*this, earlier, clonableType);
  return Ref<CCClonable>(static_cast<CCClonable*>(clone.Get()), clone.Owner());
}

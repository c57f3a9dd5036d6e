#include "battle/model/cc_clonable.h"

Ref<CCClonable> CCClonable::Clone() const {
  // A field whose record derives from this class is cloned in turn; any other is copied or shared.
  static const ClassInfo& clonableType = ClassOf<CCClonable>();
  const Ref<Object> clone = CloneRecord(*this, clonableType);
  return Ref<CCClonable>(static_cast<CCClonable*>(clone.Get()), clone.Owner());
}

#include "battle/model/cc_clonable.h"

Ref<CCClonable> CCClonable::Clone() const {
  const Ref<Object> clone = CloneRecord(*this, ClassOf<CCClonable>());
  return Ref<CCClonable>(static_cast<CCClonable*>(clone.Get()), clone.Owner());
}

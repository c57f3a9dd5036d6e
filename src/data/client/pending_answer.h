#pragma once

#include "data/client/backend_client.h"
#include "platform/scene/routine.h"

// Lets a routine wait for the backend:
//
//   const PendingAnswer boot;
//   backend->CallFunction("GameBoot", device, boot.Receiver());
//   co_await boot.Arrival();
class PendingAnswer {  // [no-reflect]
 public:
  BackendClient::OnAnswer Receiver() const {
    return [slot = slot_](const BackendAnswer& answer) { *slot = answer; };
  }
  RoutineWait Arrival() const {
    return Until([slot = slot_] { return slot->has_value(); });
  }
  const BackendAnswer& Get() const { return slot_->value(); }

 private:
  Ref<std::optional<BackendAnswer>> slot_ = New<std::optional<BackendAnswer>>();
};

/*
 * Keeps a pointer, not ownership, to the host that rules code reaches through Get.
 */
#include "data/master/rules_host.h"

namespace {
RulesHost* installedRulesHost = nullptr;
}

RulesHost& RulesHost::Get() {
  if (!installedRulesHost) throw NullError("no RulesHost is installed");
  return *installedRulesHost;
}

void RulesHost::Install(RulesHost* host) { installedRulesHost = host; }

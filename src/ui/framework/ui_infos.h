#pragma once

#include "platform/scene/node.h"

class LayoutContainer;
struct ShopUIInfo;

namespace ClientUtil {

// Restyles a screen or a row from master data. Each record names one of its public Handle fields; a name that it lacks
// is skipped. `parentTables` are laid out again when anything has moved or changed its size.
void ApplyUIInfos(const Handle<Component>& obj, const List<Ref<ShopUIInfo>>& uiInfos,
                  const List<Handle<LayoutContainer>>& parentTables = {});

}  // namespace ClientUtil

#pragma once

// What nearly every screen's source file needs. Its header includes only scene_popup_controller.h.
#include "core/client_util.h"
#include "core/services/game_settings.h"
#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "core/services/textures.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/popup_controller.h"

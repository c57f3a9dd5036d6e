#pragma once

#include "platform/scene/node.h"

class DungeonDetailInfo;
class DungeonPreviewPanel;
struct MasterDungeonEvent;
struct MasterDungeonEventDungeon;
struct UserInfo;

// The preview of an event that has one dungeon: the event's name, the dungeon's picture and its monsters, told to the
// panel's details for the player. Gives the details, or none when the panel has none.
Handle<DungeonDetailInfo> PreviewEventDungeon(DungeonPreviewPanel& panel, const MasterDungeonEvent& event,
                                              const MasterDungeonEventDungeon& dungeon, const Ref<UserInfo>& user);

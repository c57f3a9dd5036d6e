#pragma once

#include "base/base.h"

struct UserAction;

// The file from which an interrupted battle is resumed: its actions as one MS-NRBF object graph. The file can be
// edited, so the reader knows this one layout and makes nothing else.
namespace ActionLogFile {

std::string Encode(const List<Ref<UserAction>>& actions);
List<Ref<UserAction>> Decode(std::string_view bytes);  // throws FormatError

}  // namespace ActionLogFile

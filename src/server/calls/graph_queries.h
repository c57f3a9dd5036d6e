#pragma once

#include "base/base.h"

class GameService;

// The social graph's queries of the news feed and of the player's own records. It is no query engine: it knows the
// few query texts that the game sends, filled in as the game fills them, and refuses every other. Whatever a query
// names, it answers only what the player may read: posts of their friends, their own and global ones, their own
// stamina request, their own records.
Dict AnswerGraphQuery(GameService& service, const std::string& playerId, const std::string& query);

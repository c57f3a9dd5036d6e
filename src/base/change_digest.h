#pragma once

#include <cstdint>
#include <span>

struct FieldInfo;
struct Object;

// As DigestOf, over the same values, but mixed a word at a time: several times quicker, and good only for telling
// whether a record has changed in this process. It is not the state digest that replays compare, and it may differ
// between builds.
uint64_t ChangeDigestOf(const Object& record);
// The same over some fields of the record's own class alone, such as those that are stored of it.
uint64_t ChangeDigestOf(const Object& record, std::span<const FieldInfo* const> fields);

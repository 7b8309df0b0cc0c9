// Generated from good.tsv by cmake/TextIds.cmake; do not edit.
#pragma once

namespace tavix::text_ids {

inline constexpr int kOne = 1;
inline constexpr int kFive = 5;
inline constexpr int kTwoThousandForty = 2040;

}  // namespace tavix::text_ids

namespace tavix::generated {

struct TextName {
  const char* name;
  int id;
};

// Every name above with its id, in the order of the table.
inline constexpr TextName kTextNames[] = {
    {"kOne", 1},
    {"kFive", 5},
    {"kTwoThousandForty", 2040},
};

}  // namespace tavix::generated

// Internal to module inifile: the module's error text and the text helpers its two source files share.
#pragma once

#include <string>
#include <string_view>

#include "util/text_trim.h"

namespace velkor::inifile_text {

// The module's one error text (geterrormessage returns it).
std::string& errormessage();

// The logical of inifile_readlogical: by the first character of the upper-cased text, 0, F, N false and
// 1, T, Y true; else the whole text ON true and OFF false; anything else `def`.
bool logical_by_first_character(std::string_view text, bool def);

using velkor::trim;
using velkor::trim_left;
using velkor::trim_right;

inline bool has(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

}  // namespace velkor::inifile_text

#pragma once
// The command line of quibgame-level, callable without a process (tests use it directly).
#include <ostream>
#include <string>
#include <vector>

namespace quib::leveltool {

// Exit codes: 0 success, 1 errors in the content or the files, 2 wrong usage.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quib::leveltool

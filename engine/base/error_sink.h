#pragma once
// How engine code reports a fault as a line of "error.log". The log itself lives above the
// engine (data/error_log.h) and fills the sink when its folder is set; until then, and in
// programs without it, the lines are dropped.
#include <string_view>

namespace kl {

using ErrorSink = void (*)(std::string_view cp1251_line);

// Replaces the sink; none drops every line.
void SetErrorSink(ErrorSink sink);
void ReportError(std::string_view cp1251_line);

}  // namespace kl

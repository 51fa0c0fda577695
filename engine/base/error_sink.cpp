#include "engine/base/error_sink.h"

namespace kl {

namespace {

ErrorSink CurrentSink = nullptr;

}  // namespace

void SetErrorSink(ErrorSink sink) { CurrentSink = sink; }

void ReportError(std::string_view cp1251_line) {
    if (CurrentSink) CurrentSink(cp1251_line);
}

}  // namespace kl

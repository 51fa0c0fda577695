/*
 * Holds one sink for the whole program, null at first, and passes it each reported line that is
 * not null.
 */
#include "engine/base/error_sink.h"

namespace kl {

namespace {

ErrorLineSink& Sink() {
    static ErrorLineSink sink = nullptr;
    return sink;
}

}  // namespace

void SetErrorLineSink(ErrorLineSink sink) { Sink() = sink; }

ErrorLineSink GetErrorLineSink() { return Sink(); }

void ReportErrorLine(const char* line) {
    if (line && Sink()) Sink()(line);
}

}  // namespace kl

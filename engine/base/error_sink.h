#pragma once
// Where engine code reports bad data it skipped, one line each (a picture that does not decode,
// say). The layer that owns "error.log" sets the sink at start-up; without one the lines are
// dropped, so the engine and its tests run without that layer.
namespace kl {

using ErrorLineSink = void (*)(const char* line);

// Null clears the sink.
void SetErrorLineSink(ErrorLineSink sink);
ErrorLineSink GetErrorLineSink();
// Hands the line to the sink; nothing without one or for a null line.
void ReportErrorLine(const char* line);

}  // namespace kl

// The step scripts' reader on any bytes: it never reads past them; a refused script leaves no
// steps and a reason; every step it keeps has its arguments in range and reads back the same
// from the line it is written as.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    if (!ReadInputScript(text, steps, error)) {
        if (!steps.empty() || error.empty()) __builtin_trap();
        return 0;
    }
    if (steps.size() > kScriptMaxSteps) __builtin_trap();
    std::string written;
    for (const SCRIPT_STEP& step : steps) {
        if (step.text.size() > kScriptMaxText || step.number < 0 || step.number > kScriptMaxTicks) __builtin_trap();
        if (step.x < -kScriptMaxCoordinate || step.x > kScriptMaxCoordinate) __builtin_trap();
        if (step.verb == ScriptVerb::kShot && !IsPlainOutputName(step.text)) __builtin_trap();
        written += FormatScriptStep(step) + "\n";
    }
    std::vector<SCRIPT_STEP> again;
    if (!ReadInputScript(written, again, error) || again.size() != steps.size()) __builtin_trap();
    for (size_t i = 0; i < steps.size(); ++i) {
        again[i].line = steps[i].line;
        if (!(again[i] == steps[i])) __builtin_trap();
    }
    return 0;
}

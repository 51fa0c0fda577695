#include "frontend/text_operations.h"

#include <string>

CMagicString FormatNumberPair(int first, int second, char separator) {
    const std::string text = std::to_string(first) + separator + std::to_string(second);
    return CMagicString(text.c_str());
}

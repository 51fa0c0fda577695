/*
 * Sorts the arguments in one pass from left to right into the two options that take a file, the
 * registration switches, switches to ignore and the campaign file to open.
 */
#include "editor/command_line.h"

#include "engine/platform/os_path.h"

EDITOR_COMMAND_LINE ParseEditorCommandLine(const std::vector<std::string>& arguments) {
    EDITOR_COMMAND_LINE line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The value is consumed with its option, so it is not mistaken for the campaign file; a
        // repeated option keeps its last value.
        if (argument == "--screenshot" || argument == "--save-as") {
            if (i + 1 >= arguments.size()) {
                line.valid = false;
                break;
            }
            (argument == "--save-as" ? line.saveAs : line.screenshot) = arguments[++i];
            continue;
        }
        // A path such as "/home/a.klc" gets in here too, matches neither name and falls through to
        // become the file.
        if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/')) {
            const std::string name = argument.substr(1);
            if (kl::SameNameIgnoringCase(name, "RegServer") || kl::SameNameIgnoringCase(name, "UnregServer")) {
                line.registration = true;
                continue;
            }
            // Other switches are the window toolkit's; "/" also starts every absolute path.
            if (argument[0] == '-') continue;
        }
        if (line.file.empty()) line.file = argument;
    }
    return line;
}

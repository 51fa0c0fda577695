#pragma once
// The editor's command line: a campaign file to open, the registration switches that end the
// program at once, and the tests' screenshot and save.
#include <string>
#include <vector>

struct EDITOR_COMMAND_LINE {
    // "RegServer" or "UnregServer" after "-" or "/", in any case: nothing to register here, so
    // the program ends at once with success, before any window.
    bool registration = false;
    std::string file;        // the first argument that is neither a switch nor starts with "-"
    std::string screenshot;  // --screenshot FILE: the shown window into FILE, then the end
    std::string saveAs;      // --save-as FILE: the opened file saved to FILE, then the end
    bool valid = true;       // false for --screenshot or --save-as without its file
};

// The arguments after the program's name.
EDITOR_COMMAND_LINE ParseEditorCommandLine(const std::vector<std::string>& arguments);

#pragma once
// CEditKLApp: the editor program's start and end around its one document and main frame.
#include <memory>
#include <string>

#include "editor/command_line.h"
#include "editor/editor_engine.h"

class CEditKLEditorDoc;
class CMainFrame;

class CEditKLApp {
public:
    // The QApplication must exist already. options: the program folder and clock (tests give a
    // copy of the program folder).
    explicit CEditKLApp(EDITOR_ENGINE_OPTIONS options = {});
    CEditKLApp(const CEditKLApp&) = delete;
    CEditKLApp& operator=(const CEditKLApp&) = delete;
    // ExitInstance: the frame and the engine go, the document, then the language and the mode.
    ~CEditKLApp();

    // The editor's mode, the document and the frame with the engine, then the file of the
    // command line opened (a file that cannot be read is reported and an empty document made)
    // or a new document, the first run completed, and the window shown maximised and active.
    // False when the frame cannot be made.
    bool InitInstance(const EDITOR_COMMAND_LINE& line);

    CMainFrame* GetFrame() const { return frame_.get(); }
    // The command line's file was opened.
    bool Opened() const { return opened_; }
    CEditKLEditorDoc* GetDocument() const { return document_.get(); }

private:
    EDITOR_ENGINE_OPTIONS options_;
    std::unique_ptr<CEditKLEditorDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    bool opened_ = false;
};

// The program: a registration switch ends it at once with 0; otherwise the window runs until
// it is closed (0). With --screenshot FILE the shown window is written to FILE and the program
// ends: 0 when the picture was written, else 1. With --save-as FILE the command line's campaign
// file is saved to FILE through the document and the program ends: 0 when it was opened and
// saved, else 1 (no message boxes). An unusable command line ends it with 2.
int RunEditKL(int argc, char** argv);
// The shown frame's picture as a PNG file; false when it could not be written.
bool WriteWindowPicture(CMainFrame& frame, const std::string& path);

#pragma once
// "error.log": the loaders' complaints about bad data, one CP1251 line each (CR LF). The
// first message of a run replaces the log of the previous run, later ones are appended, and
// every message is on disk when the call returns. Nothing is written while "Отключить
// game.log" is on. A run without messages leaves the old log alone.
#include "engine/text/string.h"

// The folder the log goes to: the data folder (a CP1251 text as the platform gives it, with
// or without its closing separator), resolved like every name through the platform. Until it
// is set the log goes to the current folder. The next message after a change starts a new log
// there. From then on the lines the engine reports (kl::ReportErrorLine) come here too.
void SetErrorLogFolder(const char* folder);

// Writes the message and CR LF. A log that cannot be written drops the message silently; a
// write failing part way leaves the log as it was.
void WriteErrorLog(const String& message);

// The editor program.
#include "editor/qt/edit_kl_app.h"

int main(int argc, char** argv) { return RunEditKL(argc, argv); }

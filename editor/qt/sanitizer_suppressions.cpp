// Leaks the leak checker reports in libraries below Qt, not in our code: fontconfig's caches and
// the plugins Qt loads and never unloads. Built in, so that every program on the editor's
// windows ends with status 0 under the sanitizers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:QLibraryPrivate::load_sys\n"
           "leak:QFactoryLoader\n";
}

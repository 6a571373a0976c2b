// Opened by the victim, so that the list of loaded modules changes before the crash.

extern "C" [[gnu::visibility("default")]] int LoadedModuleAnswer() { return 42; }

// Compiles the framework with plug-in hosting on; the modules' sources come
// from the linked module targets.

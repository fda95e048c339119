// ThreadSanitizer suppressions for warblex_control_qt_tests only (the sanitizer asks the program
// for them at start): a modal file dialog, a property frame and painting into images start Qt's
// own pooled threads (the file system model's gatherer, icon loading, the raster engine's
// helpers), which hand their data over through Qt's synchronisation, invisible to the sanitizer
// in the uninstrumented Qt libraries. Nothing of ours runs on those threads.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:libQt6Widgets.so.6\n";
}

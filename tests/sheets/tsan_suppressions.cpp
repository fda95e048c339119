// The thread sanitizer's suppressions for this test program (the sanitizer asks for them; other
// builds never call this).
//
// Qt's raster engine fills large shapes, and its image code converts large pictures, on threads
// of Qt's own pool. Qt is not built with the sanitizer, so it sees those threads' memory but not
// their synchronisation, and reports races inside Qt. The pages and sheets run on the GUI
// thread only; nothing of this program shares data with Qt's threads.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Gui.so\n"
           "race:libQt6Core.so\n";
}

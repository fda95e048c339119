// Entry of the control module library. The subsystems it holds are linked in whole; this
// file gives the library its version, which programs can read to check what they loaded.
extern "C" __attribute__((visibility("default"))) const char* WarblexControlModuleVersion() {
    return "Warblex 4.11";
}

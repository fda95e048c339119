/*
 * Puts the module's strings, bitmaps, icon, version data and type library behind one table, looked
 * up by the numbers in resource_id. The image bytes are defined elsewhere as arrays, and the
 * tables here pair each array and its size with an id. A lookup goes through WarblexResources,
 * which builds the table on first use; ResourceString adds a fallback for ids that have no string.
 */
#include "control/resources.h"

#include "control/type_library.h"

namespace warblex::control {
namespace embedded {
// The arrays are declared without a bound, so sizeof cannot give their length; each needs its size
// variable.
extern const unsigned char kBitmap1[];
extern const unsigned long kBitmap1_size;
extern const unsigned char kBitmap2[];
extern const unsigned long kBitmap2_size;
extern const unsigned char kBitmap207[];
extern const unsigned long kBitmap207_size;
extern const unsigned char kIcon1[];
extern const unsigned long kIcon1_size;
}  // namespace embedded

namespace {

// Ids need to differ only within one kind: 1 is a string here, a bitmap in kBitmaps and an icon in
// kIcons.
constexpr platform::StringResource kStrings[] = {
    {resource_id::kBirdUserTypeName, "wbBird Control"},
    {resource_id::kBirdPageName, "wbBird Property Page"},
    {resource_id::kEngineUserTypeName, "wbBirdEngine Control"},
    {resource_id::kEnginePageName, "wbBirdEngine Property Page"},
    {resource_id::kBirdPageCaption, "General"},
    {resource_id::kEnginePageCaption, "General"},
};

const platform::BinaryResource kBitmaps[] = {
    {resource_id::kBirdBitmap, {embedded::kBitmap1, embedded::kBitmap1_size}},
    {resource_id::kEngineToolboxBitmap, {embedded::kBitmap2, embedded::kBitmap2_size}},
    {resource_id::kEngineBitmap, {embedded::kBitmap207, embedded::kBitmap207_size}},
};

const platform::BinaryResource kIcons[] = {
    {resource_id::kAboutIcon, {embedded::kIcon1, embedded::kIcon1_size}},
};

constexpr platform::VersionEntry kVersionEntries[] = {
    {"CompanyName", ""},
    {"FileDescription", "Warblex ActiveX Control Module"},
    {"FileVersion", "4, 0, 2, 0"},
    {"InternalName", "Warblex"},
    {"LegalCopyright", ""},
    {"OriginalFilename", "Warblex.OCX"},
    {"ProductName", "Warblex ActiveX Control Module"},
    {"ProductVersion", "4, 0, 2, 0"},
    {"OLESelfRegister", ""},
};

// These numbers repeat the "4, 0, 2, 0" texts in kVersionEntries, so change both together.
constexpr platform::VersionInfo kVersion = {
    {4, 0, 2, 0}, {4, 0, 2, 0}, 0x0409, 1200, kVersionEntries,
};

}  // namespace

const platform::ModuleResources& WarblexResources() {
    static const platform::ModuleResources resources = {
        &WarblexTypeLibrary(), &kVersion, kStrings, kBitmaps, kIcons,
    };
    return resources;
}

const char* ResourceString(uint32_t id) {
    const char* text = WarblexResources().String(id);
    // Turns null into "", so the caller can use the result without a check.
    return text != nullptr ? text : "";
}

}  // namespace warblex::control

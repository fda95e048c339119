/*
 * Runs the registration entry point of a module and turns the result into messages and an exit
 * code. Run parses the arguments, loads the module, looks up the entry point and calls it; each
 * step that fails writes to `err` and ends the run.
 */
#include "regsvr/regsvr.h"

#include <ostream>

#include "platform/class_factory.h"
#include "platform/com_registration.h"
#include "platform/com_result.h"
#include "platform/dynamic_library.h"
#include "platform/registry.h"

namespace warblex::regsvr {

namespace {

// "[-u] MODULE"; false for anything else.
bool ParseArguments(const std::vector<std::string>& arguments, bool& unregister,
                    std::string& module) {
    // Index where the module name must stand: 0, or 1 after "-u".
    size_t next = 0;
    unregister = !arguments.empty() && arguments[0] == "-u";
    if (unregister)
        ++next;
    // The count is tested first, so the element is there when it is read: "-u" alone gives 1 != 2
    // and stops. A name starting with '-' is refused, which also catches unknown options.
    if (arguments.size() != next + 1 || arguments[next].empty() || arguments[next][0] == '-')
        return false;
    module = arguments[next];
    return true;
}

}  // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    bool unregister = false;
    std::string module;
    if (!ParseArguments(arguments, unregister, module)) {
        err << "usage: warblex-regsvr [-u] MODULE\n";
        return 2;
    }
    const char* entry = unregister ? platform::kDllUnregisterServer : platform::kDllRegisterServer;
    std::string loadError;
    const platform::DynamicLibrary* library = platform::LoadServerModule(module, &loadError);
    if (library == nullptr) {
        err << "warblex-regsvr: cannot load " << module << ": " << loadError << "\n";
        return 1;
    }
    // The symbol carries no type, so the cast relies on the module exporting this name with the
    // expected signature.
    auto function =
        reinterpret_cast<platform::DllRegisterServerFunction>(library->FindSymbol(entry));
    if (function == nullptr) {
        err << "warblex-regsvr: " << module << " has no " << entry
            << ": it is not a self-registering module\n";
        return 1;
    }
    const platform::HResult result = function();
    const std::string registry = platform::DefaultRegistryPath();
    if (platform::Succeeded(result)) {
        out << entry << " in " << module << " succeeded (registry " << registry << ").\n";
        return 0;
    }
    err << "warblex-regsvr: " << entry << " in " << module
        << " failed: " << platform::ResultText(result) << "\n";
    // The registry is examined only after a failure, to add a likely cause; the exit code stays 1
    // whatever it finds.
    std::string problem;
    if (!platform::RegistryFile(registry).CheckUpdatable(&problem))
        err << "warblex-regsvr: " << problem << "\n";
    return 1;
}

}  // namespace warblex::regsvr

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// The system registry of classes, kept by this project in one file of its own.
//
// A registry is a tree of keys; each key has named subkeys and named values (the value named ""
// is the key's default value), a value being a text or a 32-bit number. Names compare without
// regard to ASCII case and keep the case they were given. A key path names a key below another
// with its names joined by "\": "CLSID\{6B0C...}\InprocServer32".
class RegistryKey {
  public:
    using Value = std::variant<std::string, uint32_t>;

    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Subkeys = std::map<std::string, RegistryKey, NameLess>;
    using Values = std::map<std::string, Value, NameLess>;

    // The key at `path` below this one, or null. An empty path is this key.
    const RegistryKey* Find(std::string_view path) const;
    RegistryKey* Find(std::string_view path);
    // The key at `path`, made with its missing parents. A path with an empty name (a leading,
    // trailing or doubled "\") names no key: null.
    RegistryKey* Create(std::string_view path);
    // Removes the key at `path` with everything below it; false when there is none.
    bool Delete(std::string_view path);

    void SetString(std::string_view name, std::string text);
    void SetNumber(std::string_view name, uint32_t number);
    std::optional<std::string> GetString(std::string_view name) const;
    std::optional<uint32_t> GetNumber(std::string_view name) const;
    // The text of a value of the key at `path`, or nothing.
    std::optional<std::string> GetStringAt(std::string_view path, std::string_view name) const;

    const Subkeys& subkeys() const { return subkeys_; }
    const Values& values() const { return values_; }
    bool IsEmpty() const { return subkeys_.empty() && values_.empty(); }

    bool operator==(const RegistryKey& other) const;

  private:
    Subkeys subkeys_;
    Values values_;
};

// The file form of a registry: a header line, one "key" line per key that has values or no
// subkeys (its path as quoted names) followed by its "value" lines, and an "end" line. Texts are
// quoted with \\, \", \n, \r, \t and \xHH escapes.
//
//     warblex registry 1
//     key "CLSID" "{6B0C...}"
//     value "" string "wbBird Control"
//     value "Flags" number 131473
//     end
std::string FormatRegistry(const RegistryKey& root);
// Reads that form into `root` (emptied first). False with the line and what is wrong in *error
// for anything else, a missing "end" line included (a file cut short).
bool ParseRegistry(std::string_view text, RegistryKey& root, std::string* error);

// The registry file: reads it, and updates it so that no reader and no crash ever sees a part
// of an update.
//
// Every update runs under an exclusive lock of the file "<path>.lock" (flock, released by the
// system when a process dies), so updates of several processes are serialised and none is lost;
// it reads the file afresh, applies the edit, writes the result beside the file ("<path>.new"),
// flushes it to disk, renames it over the file and flushes the folder. A reader takes no lock:
// it sees the old file or the new one. A file that cannot be read or does not parse is never
// overwritten: the update fails with the reason.
class RegistryFile {
  public:
    explicit RegistryFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The registry in the file; a missing file is an empty registry. False with the reason.
    bool Read(RegistryKey& root, std::string* error) const;

    // Applies `edit` to the current registry and writes the result when it differs. `edit`
    // answers false (with its reason in *error) to leave the file as it is and fail the update.
    using Edit = std::function<bool(RegistryKey& root, std::string* error)>;
    bool Update(const Edit& edit, std::string* error);

    // Whether an update could succeed now: the folder exists (or can be made) and is writable,
    // the lock file can be opened, and the file reads. False with the reason.
    bool CheckUpdatable(std::string* error) const;

  private:
    std::string path_;
};

// The registry file of this user: $WARBLEX_REGISTRY when set and not empty, else
// $XDG_CONFIG_HOME/warblex/registry, else $HOME/.config/warblex/registry.
std::string DefaultRegistryPath();

// A test seam: when set, called after each piece of the new file is written (with the bytes
// written so far), before it is flushed and renamed into place, so that a test process can stop
// or kill itself in the middle of an update.
using RegistryWriteHook = void (*)(size_t bytesWritten);
void SetRegistryWriteHookForTesting(RegistryWriteHook hook);

}  // namespace platform

/*
 * Keeps a tree of keys and values with case-insensitive names in memory and stores it as
 * line-based text in a file. An update takes the lock, reads and parses the file, lets the caller
 * edit a copy of the tree, and formats and writes that copy only when it differs from what was
 * read. The formatter and the parser must change together, since the parser refuses line words,
 * value kinds and escapes that it does not know. Failed system calls are reported with the errno
 * text, and the write hook is the one global variable.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace platform {
namespace {

// Written as the first line and compared exactly on reading, so a change here makes existing files
// fail to parse.
constexpr std::string_view kHeader = "warblex registry 1";
// Bounds one write, so that the hook runs between pieces: a text of 1200 bytes reports 512, 1024
// and 1200 when no write falls short.
constexpr size_t kWritePiece = 512;

// Stored with release and loaded with acquire, so a writing thread that sees the hook also sees
// what was set up before it was stored.
std::atomic<RegistryWriteHook> writeHook{nullptr};

char Fold(char c) {
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char for bytes above 0x7F.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The names of a key path; false when one of them is empty.
bool SplitPath(std::string_view path, std::vector<std::string_view>& names) {
    // The names are views into `path` and must not outlive its characters. An empty path succeeds
    // with no names, which is how it comes to mean the key itself.
    names.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('\\', start);
        // For the last name `end` is npos and the huge count is cut to the end of the path. After
        // a trailing "\" `start` equals the size, so the name is empty and the path is refused.
        const std::string_view name = path.substr(start, end - start);
        if (name.empty())
            return false;
        names.push_back(name);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// Reads errno, so it has to run before another call can change it.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// --- The text form ---

std::string Quote(std::string_view text) {
    // Line ends have to be escaped, because the parser cuts the text at every line end before it
    // looks at quotes.
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                // Bytes from 0x80 up are copied as they are. Without the cast a signed char would
                // make them negative and send them down the escape branch.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    // Room for four characters and the terminator: the byte 1 becomes \x01.
                    char escape[5];
                    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

// Walks the tree depth first, with `path` holding the quoted names down to `key`, each after a
// space.
void FormatKey(const RegistryKey& key, std::string& path, std::string& out) {
    // A key with subkeys but no values gets no line, because the lines of its descendants name it
    // and Create makes it again on reading. A leaf without values needs its line, or it would be
    // lost.
    if (!path.empty() && (!key.values().empty() || key.subkeys().empty())) {
        out += "key" + path + "\n";
        for (const auto& [name, value] : key.values()) {
            out += "value " + Quote(name);
            if (const auto* text = std::get_if<std::string>(&value))
                out += " string " + Quote(*text) + "\n";
            else
                out += " number " + std::to_string(std::get<uint32_t>(value)) + "\n";
        }
    }
    for (const auto& [name, subkey] : key.subkeys()) {
        const size_t length = path.size();
        path += " " + Quote(name);
        FormatKey(subkey, path, out);
        // Cuts the subkey's name off again, so that the next sibling starts from the path of their
        // parent.
        path.resize(length);
    }
}

// Reads the words of one line: bare words and quoted texts.
class LineReader {
  public:
    explicit LineReader(std::string_view line) : line_(line) {}

    bool AtEnd() {
        SkipSpaces();
        return at_ == line_.size();
    }
    // Only a space ends a word, so a quote inside it is taken as part of it. At the end of the
    // line the word is empty and the answer is false.
    bool Word(std::string& word) {
        SkipSpaces();
        const size_t start = at_;
        while (at_ < line_.size() && line_[at_] != ' ')
            ++at_;
        word.assign(line_.substr(start, at_ - start));
        return !word.empty();
    }
    // False with the problem for a malformed quoted text.
    bool Quoted(std::string& text, std::string& problem) {
        SkipSpaces();
        text.clear();
        if (at_ >= line_.size() || line_[at_] != '"') {
            problem = "a quoted text was expected";
            return false;
        }
        for (++at_; at_ < line_.size(); ++at_) {
            const char c = line_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash as the last character of the line leaves the loop and is reported as a
            // text that is not closed.
            if (++at_ >= line_.size())
                break;
            switch (line_[at_]) {
                case '\\':
                    text += '\\';
                    break;
                case '"':
                    text += '"';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'x': {
                    // Both digits have to lie within the line: with the x at index 5, the line
                    // needs at least 8 characters.
                    if (at_ + 2 >= line_.size() ||
                        !std::isxdigit(static_cast<unsigned char>(line_[at_ + 1])) ||
                        !std::isxdigit(static_cast<unsigned char>(line_[at_ + 2]))) {
                        problem = "a \\x escape needs two hex digits";
                        return false;
                    }
                    text += static_cast<char>(
                        std::stoi(std::string(line_.substr(at_ + 1, 2)), nullptr, 16));
                    // Stops on the second digit; the loop's own step moves past it.
                    at_ += 2;
                    break;
                }
                default:
                    problem = "unknown escape in a quoted text";
                    return false;
            }
        }
        problem = "a quoted text is not closed";
        return false;
    }

  private:
    void SkipSpaces() {
        while (at_ < line_.size() && line_[at_] == ' ')
            ++at_;
    }
    std::string_view line_;
    size_t at_ = 0;
};

// At most 9999999999 reaches stoull, which therefore cannot overflow. 4294967296 passes the length
// test and fails the range test. Signs and spaces are refused here, though stoull would take them.
// `number` is left alone on failure.
bool ParseNumber(const std::string& word, uint32_t& number) {
    if (word.empty() || word.size() > 10 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long long value = std::stoull(word);
    if (value > UINT32_MAX)
        return false;
    number = static_cast<uint32_t>(value);
    return true;
}

// --- The file ---

class LockFile {
  public:
    // Waits without a time limit until the lock is free. The lock sits on a file of its own
    // because an update renames a new file over the registry, and a lock on the old file would not
    // hold back a process that opens the new one.
    bool Take(const std::string& path, std::string* error) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            *error = SystemError("cannot open the registry lock file", path);
            return false;
        }
        // A signal can interrupt the wait, which then starts again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                *error = SystemError("cannot lock the registry lock file", path);
                return false;
            }
        }
        return true;
    }
    ~LockFile() {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }

  private:
    int fd_ = -1;
};

bool WriteAll(int fd, const std::string& text, const std::string& path, std::string* error) {
    size_t done = 0;
    while (done < text.size()) {
        const size_t piece = std::min(kWritePiece, text.size() - done);
        const ssize_t written = ::write(fd, text.data() + done, piece);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = SystemError("cannot write", path);
            return false;
        }
        // A write may take fewer bytes than asked, so the next piece starts after what was really
        // written.
        done += static_cast<size_t>(written);
        if (RegistryWriteHook hook = writeHook.load(std::memory_order_acquire))
            hook(done);
    }
    return true;
}

// "/a/b" gives "/a", "/registry" gives "/" and a bare "registry" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes `text` beside `path`, flushes it and renames it over `path`, then flushes the folder
// so that the rename itself survives a crash.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
    // The same folder keeps the rename within one file system, where it replaces the target in one
    // step. The fixed name relies on the caller holding the lock; a leftover of a killed process
    // is emptied by O_TRUNC.
    const std::string beside = path + ".new";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = SystemError("cannot create", beside);
        return false;
    }
    bool ok = WriteAll(fd, text, beside, error);
    // The data has to reach the disk before the rename, or a crash could leave the registry's name
    // on a file with missing content.
    if (ok && ::fsync(fd) != 0) {
        *error = SystemError("cannot flush", beside);
        ok = false;
    }
    // Closes whether or not the earlier steps worked, but keeps the first error when one of them
    // failed.
    if (::close(fd) != 0 && ok) {
        *error = SystemError("cannot close", beside);
        ok = false;
    }
    if (ok && ::rename(beside.c_str(), path.c_str()) != 0) {
        *error = SystemError("cannot rename the new registry onto", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(beside.c_str());
        return false;
    }
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace

// --- RegistryKey ---

bool RegistryKey::NameLess::operator()(const std::string& a, const std::string& b) const {
    // Names that differ only in case are equivalent in this order, so they share one map entry.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

const RegistryKey* RegistryKey::Find(std::string_view path) const {
    std::vector<std::string_view> names;
    if (!SplitPath(path, names))
        return nullptr;
    const RegistryKey* key = this;
    for (const std::string_view name : names) {
        auto found = key->subkeys_.find(std::string(name));
        if (found == key->subkeys_.end())
            return nullptr;
        key = &found->second;
    }
    return key;
}

RegistryKey* RegistryKey::Find(std::string_view path) {
    // Runs the const search and drops the const again, which is allowed because this object is not
    // const here.
    return const_cast<RegistryKey*>(std::as_const(*this).Find(path));
}

// The pointer stays valid while other keys are added, because map nodes do not move; deleting the
// key or one of its parents ends it.
RegistryKey* RegistryKey::Create(std::string_view path) {
    std::vector<std::string_view> names;
    if (!SplitPath(path, names))
        return nullptr;
    // The path is fully split by now, so a refused path leaves the tree as it was. Below,
    // operator[] adds an empty key for a missing name and keeps an existing one with its first
    // spelling.
    RegistryKey* key = this;
    for (const std::string_view name : names)
        key = &key->subkeys_[std::string(name)];
    return key;
}

bool RegistryKey::Delete(std::string_view path) {
    std::vector<std::string_view> names;
    // The empty path is this key, which cannot remove itself from its parent.
    if (!SplitPath(path, names) || names.empty())
        return false;
    // For "CLSID\Foo" this is 9 - 3 = 6, and one less drops the separator and leaves "CLSID". A
    // single name gives 0 and the empty path, so the parent is this key.
    const size_t parentEnd = path.size() - names.back().size();
    RegistryKey* parent = Find(path.substr(0, parentEnd == 0 ? 0 : parentEnd - 1));
    return parent != nullptr && parent->subkeys_.erase(std::string(names.back())) > 0;
}

void RegistryKey::SetString(std::string_view name, std::string text) {
    // Replaces a value of either kind. Setting "flags" where "Flags" exists changes the value and
    // keeps the name "Flags".
    values_[std::string(name)] = std::move(text);
}

void RegistryKey::SetNumber(std::string_view name, uint32_t number) {
    values_[std::string(name)] = number;
}

std::optional<std::string> RegistryKey::GetString(std::string_view name) const {
    auto found = values_.find(std::string(name));
    // A number under this name counts as nothing; it is not converted.
    if (found == values_.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

std::optional<uint32_t> RegistryKey::GetNumber(std::string_view name) const {
    auto found = values_.find(std::string(name));
    if (found == values_.end() || !std::holds_alternative<uint32_t>(found->second))
        return std::nullopt;
    return std::get<uint32_t>(found->second);
}

std::optional<std::string> RegistryKey::GetStringAt(std::string_view path,
                                                    std::string_view name) const {
    const RegistryKey* key = Find(path);
    return key != nullptr ? key->GetString(name) : std::nullopt;
}

// Map entries compare as pairs, so names use the plain string comparison and subkeys come back to
// this operator.
bool RegistryKey::operator==(const RegistryKey& other) const {
    // Names compare exactly here: a change of case is a change of the file.
    return std::equal(subkeys_.begin(), subkeys_.end(), other.subkeys_.begin(),
                      other.subkeys_.end()) &&
           std::equal(values_.begin(), values_.end(), other.values_.begin(), other.values_.end());
}

// --- Text form ---

std::string FormatRegistry(const RegistryKey& root) {
    std::string out = std::string(kHeader) + "\n";
    std::string path;
    FormatKey(root, path, out);
    return out + "end\n";
}

bool ParseRegistry(std::string_view text, RegistryKey& root, std::string* error) {
    root = RegistryKey();
    // Points into the tree at the key of the last "key" line; later insertions do not move it.
    RegistryKey* current = nullptr;
    size_t lineNumber = 0;
    bool ended = false;
    // Empties the root, so that the caller is not left with the part read before the error.
    auto fail = [&](const std::string& problem) {
        *error = "line " + std::to_string(lineNumber) + ": " + problem;
        root = RegistryKey();
        return false;
    };
    size_t start = 0;
    while (start < text.size()) {
        ++lineNumber;
        // A file cut inside a line is caught here; one cut between two lines is caught after the
        // loop by its missing "end".
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return fail("the last line has no line end (the file is cut short)");
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (ended)
            return fail("text after the end line");
        if (lineNumber == 1) {
            if (line != kHeader)
                return fail("not a registry file (the first line is not \"" + std::string(kHeader) +
                            "\")");
            continue;
        }
        LineReader reader(line);
        std::string word;
        std::string problem;
        if (!reader.Word(word))
            return fail("empty line");
        if (word == "end") {
            if (!reader.AtEnd())
                return fail("text after \"end\"");
            ended = true;
        } else if (word == "key") {
            std::string path;
            while (!reader.AtEnd()) {
                std::string name;
                if (!reader.Quoted(name, problem))
                    return fail(problem);
                // Find and Create split at "\", so a name that holds one would be taken as several
                // names.
                if (name.empty() || name.find('\\') != std::string::npos)
                    return fail("a key name is empty or holds \"\\\"");
                path += (path.empty() ? "" : "\\") + name;
            }
            if (path.empty())
                return fail("a key line names no key");
            // A key that exists without values passes, as it may have been made as the parent of a
            // longer path listed earlier.
            if (root.Find(path) != nullptr && !root.Find(path)->values().empty())
                return fail("the key " + path + " is listed twice");
            current = root.Create(path);
        } else if (word == "value") {
            if (current == nullptr)
                return fail("a value before any key");
            std::string name;
            std::string kind;
            if (!reader.Quoted(name, problem))
                return fail(problem);
            // The count ignores case, so "Flags" and "flags" in one key clash.
            if (current->values().count(name) != 0)
                return fail("the value \"" + name + "\" is listed twice");
            if (!reader.Word(kind))
                return fail("a value needs a kind (string or number)");
            if (kind == "string") {
                std::string value;
                if (!reader.Quoted(value, problem))
                    return fail(problem);
                current->SetString(name, std::move(value));
            } else if (kind == "number") {
                std::string digits;
                uint32_t number = 0;
                if (!reader.Word(digits) || !ParseNumber(digits, number))
                    return fail("a number value needs a decimal number of 32 bits");
                current->SetNumber(name, number);
            } else {
                return fail("unknown value kind \"" + kind + "\"");
            }
            if (!reader.AtEnd())
                return fail("text after the value");
        } else {
            return fail("unknown line \"" + word + "\"");
        }
    }
    // Only an empty text gets here with no line counted. RegistryFile::Read takes a missing file
    // as an empty registry, but an existing file of no bytes is an error.
    if (lineNumber == 0)
        return fail("the file is empty");
    if (!ended)
        return fail("no end line (the file is cut short)");
    return true;
}

// --- RegistryFile ---

bool RegistryFile::Read(RegistryKey& root, std::string* error) const {
    root = RegistryKey();
    // A reader can do without the lock: its descriptor stays on the old file even when an update
    // renames a new one over the path meanwhile.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        *error = SystemError("cannot open the registry", path_);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = SystemError("cannot read the registry", path_);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    std::string problem;
    if (!ParseRegistry(text, root, &problem)) {
        *error = "the registry " + path_ + " is damaged, " + problem;
        return false;
    }
    return true;
}

bool RegistryFile::Update(const Edit& edit, std::string* error) {
    // The steps below and the edit write to *error unchecked, so a null from the caller is
    // replaced by a local string.
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    const std::string folder = FolderOf(path_);
    if (!CreateDirectories(folder)) {
        *error = SystemError("cannot make the registry folder", folder);
        return false;
    }
    // Held from before the read until the function returns, so that no other update comes between
    // the read and the rename. The edit runs under it too: calling Update for the same path from
    // inside the edit would wait for this lock forever.
    LockFile lock;
    if (!lock.Take(path_ + ".lock", error))
        return false;
    RegistryKey before;
    if (!Read(before, error))
        return false;
    // The edit gets a copy, which leaves the tree as read for the comparison below.
    RegistryKey after = before;
    if (!edit(after, error))
        return false;
    if (after == before)
        return true;
    return ReplaceFile(path_, FormatRegistry(after), error);
}

bool RegistryFile::CheckUpdatable(std::string* error) const {
    const std::string folder = FolderOf(path_);
    if (!DirectoryExists(folder)) {
        // The update would make it: ask about the nearest folder that exists.
        std::string parent = folder;
        struct stat status {};
        // Climbs until something exists: for "/a/b/c" with only "/a" present it tries "/a/b/c" and
        // "/a/b" and stops at "/a". A plain file on the way stops it too and fails the next test.
        while (::stat(parent.c_str(), &status) != 0 && parent != "/" && parent != ".")
            parent = FolderOf(parent);
        if (!S_ISDIR(status.st_mode)) {
            *error = "cannot make the registry folder " + folder + ": " + parent +
                     " is not a folder";
            return false;
        }
        if (::access(parent.c_str(), W_OK) != 0) {
            *error = SystemError("cannot make the registry folder in", parent);
            return false;
        }
        return true;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        *error = SystemError("cannot write in the registry folder", folder);
        return false;
    }
    const std::string lockPath = path_ + ".lock";
    // Creates the lock file if need be but does not lock it, so the check does not wait for a
    // running update.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = SystemError("cannot open the registry lock file", lockPath);
        return false;
    }
    ::close(fd);
    RegistryKey root;
    return Read(root, error);
}

std::string DefaultRegistryPath() {
    const char* chosen = std::getenv("WARBLEX_REGISTRY");
    if (chosen != nullptr && *chosen != '\0')
        return chosen;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0')
        return std::string(config) + "/warblex/registry";
    const char* home = std::getenv("HOME");
    // Without HOME the path starts at the root folder, as "/.config/warblex/registry".
    return std::string(home != nullptr ? home : "") + "/.config/warblex/registry";
}

void SetRegistryWriteHookForTesting(RegistryWriteHook hook) {
    // A null pointer turns the hook off again.
    writeHook.store(hook, std::memory_order_release);
}

}  // namespace platform

// The task store parser. This is the only translation unit that includes toml++ (it is slow to
// compile). toml++ is used without exceptions: its errors come back as values.
#include "store.h"

#include "platform/toml.h"

#include <vector>

namespace daqmxsim {
namespace {

// The first error met ends the parse; every check returns false once it is set.
class Parser {
  public:
    // The text behind baseDir is held as a view and not copied, so it must outlive the parser.
    // ParseTaskStore meets this by keeping the parser local to the call that received the text.
    explicit Parser(std::string_view baseDir) : baseDir_(baseDir) {}

    bool Fail(const toml::node* at, std::string message) {
        if (!failed_) {
            failed_ = true;
            error_.line = at ? static_cast<int>(at->source().begin.line) : 0;
            error_.message = std::move(message);
        }
        return false;
    }
    // Serves errors about a key instead of a value: a key has its own position in the text, and
    // the value it names may begin on another line.
    bool Fail(int line, std::string message) {
        if (!failed_) {
            failed_ = true;
            error_.line = line;
            error_.message = std::move(message);
        }
        return false;
    }
    const StoreError& Error() const { return error_; }

    // toml++ keeps a table sorted by key, so devices are read before tasks whatever their order in
    // the text, and the error reported is the first in that order, not necessarily the one on the
    // lowest line. On failure the store may already hold the entries read so far; ParseTaskStore
    // then drops it. An empty root passes and gives an empty store.
    bool Root(const toml::table& root, Store& store) {
        for (auto&& [key, node] : root) {
            if (key.str() == "device") {
                if (!ArrayOfTables(node, "device",
                                   [&](const toml::table& t) { return Device(t, store); })) {
                    return false;
                }
            } else if (key.str() == "task") {
                if (!ArrayOfTables(node, "task",
                                   [&](const toml::table& t) { return Task(t, store); })) {
                    return false;
                }
            } else {
                return UnknownKey(key, "the store");
            }
        }
        return true;
    }

  private:
    static int LineOf(const toml::key& key) { return static_cast<int>(key.source().begin.line); }

    bool UnknownKey(const toml::key& key, std::string_view where) {
        return Fail(LineOf(key),
                    "unknown key \"" + std::string(key.str()) + "\" in " + std::string(where));
    }

    // Hands the elements to the callback in array order and stops at the first false. The callback
    // must have called Fail before it returns false, because nothing is reported here on its
    // behalf. An empty array passes without a call.
    template <typename F>
    bool ArrayOfTables(const toml::node& node, std::string_view name, F&& each) {
        const toml::array* array = node.as_array();
        if (!array) {
            return Fail(&node, "\"" + std::string(name) + "\" must be an array of tables ([[" +
                                   std::string(name) + "]])");
        }
        for (const toml::node& element : *array) {
            // Inline tables pass too: device = [{ name = "a" }] is read like a [[device]] block. A
            // TOML array may mix types, so the elements are tested one by one.
            const toml::table* table = element.as_table();
            if (!table) {
                return Fail(&element, "each \"" + std::string(name) + "\" must be a table");
            }
            if (!each(*table)) {
                return false;
            }
        }
        return true;
    }

    // An empty string is accepted here; callers that need text test for it themselves. On failure
    // out keeps its old value, as in the other value readers, so a default is not disturbed.
    bool String(const toml::node& node, std::string_view key, std::string& out) {
        const auto* value = node.as_string();
        if (!value) {
            return Fail(&node, "\"" + std::string(key) + "\" must be a string");
        }
        out = value->get();
        return true;
    }
    bool Bool(const toml::node& node, std::string_view key, bool& out) {
        const auto* value = node.as_boolean();
        if (!value) {
            return Fail(&node, "\"" + std::string(key) + "\" must be true or false");
        }
        out = value->get();
        return true;
    }
    // Both bounds are included. A value written as 2.0 is a float in TOML and is refused, not
    // converted.
    bool Integer(const toml::node& node, std::string_view key, int64_t min, int64_t max,
                 int64_t& out) {
        const auto* value = node.as_integer();
        // The null test must come first, since a node of another type has no value to compare.
        if (!value || value->get() < min || value->get() > max) {
            return Fail(&node, "\"" + std::string(key) + "\" must be an integer from " +
                                   std::to_string(min) + " to " + std::to_string(max));
        }
        out = value->get();
        return true;
    }
    // A number (integer or floating point) with min < value (or <= when minIncluded) <= max.
    bool Number(const toml::node& node, std::string_view key, double min, bool minIncluded,
                double max, double& out) {
        // TOML tells 44100 from 44100.0, and a store may use either form for a rate, so an integer
        // is widened to double before the range test.
        double value = 0.0;
        if (const auto* i = node.as_integer()) {
            value = static_cast<double>(i->get());
        } else if (const auto* f = node.as_floating_point()) {
            value = f->get();
        } else {
            return Fail(&node, "\"" + std::string(key) + "\" must be a number");
        }
        const bool aboveMin = minIncluded ? value >= min : value > min;
        // The test is written as "not inside the range" because comparisons with nan are false:
        // asking for value < min or value > max would let nan through. Infinity fails the upper
        // bound. With min 0 excluded, 0 fails and 0.001 passes.
        if (!(aboveMin && value <= max)) {  // also rejects nan
            return Fail(&node, "\"" + std::string(key) + "\" is out of range");
        }
        out = value;
        return true;
    }

    // With the base folder "/data/sim", "a.wav" becomes "/data/sim/a.wav", while "/tmp/a.wav"
    // stays as it is. The parts are just joined: "../a.wav" keeps its dots, and nothing checks
    // that the file exists.
    std::string ResolvePath(const std::string& path) const {
        if (path.empty() || path.front() == '/' || baseDir_.empty()) {
            return path;
        }
        std::string joined(baseDir_);
        // baseDir_ is known to be non-empty here, which back() requires.
        if (joined.back() != '/') {
            joined += '/';
        }
        return joined + path;
    }

    // Works on a local device and appends it after the last check, so a refused table adds nothing
    // to the store. An absent "simulated" leaves the default false.
    bool Device(const toml::table& table, Store& store) {
        DeviceConfig device;
        bool named = false;
        for (auto&& [key, node] : table) {
            if (key.str() == "name") {
                if (!String(node, "name", device.name)) {
                    return false;
                }
                named = true;
            } else if (key.str() == "simulated") {
                if (!Bool(node, "simulated", device.simulated)) {
                    return false;
                }
            } else {
                return UnknownKey(key, "a device");
            }
        }
        // Tested after the loop, because a missing key shows only once the whole table has been
        // walked.
        if (!named || device.name.empty()) {
            return Fail(&table, "a device needs a non-empty \"name\"");
        }
        if (device.name.find(',') != std::string::npos) {
            return Fail(&table, "a device name must not hold a comma");
        }
        // Compares with the devices accepted so far, so of two equal names the later one gets the
        // error. The match is exact, case included, and tasks are not looked at: a device and a
        // task may share a name.
        for (const DeviceConfig& other : store.devices) {
            if (other.name == device.name) {
                return Fail(&table, "device \"" + device.name + "\" is listed twice");
            }
        }
        store.devices.push_back(std::move(device));
        return true;
    }

    // Writes straight into the task's fault settings. Keys that are absent keep their defaults,
    // which stand for no fault, so an empty table is valid.
    bool Faults(const toml::node& node, FaultConfig& faults) {
        const toml::table* table = node.as_table();
        if (!table) {
            return Fail(&node, "\"faults\" must be a table");
        }
        for (auto&& [key, value] : *table) {
            const std::string_view k = key.str();
            // Each branch leaves its outcome here, and the one test below the chain ends the walk;
            // the reader that failed has already recorded the message.
            bool ok = true;
            if (k == "load_fails") {
                ok = Bool(value, k, faults.loadFails);
            } else if (k == "start_fails") {
                ok = Bool(value, k, faults.startFails);
            } else if (k == "write_fails") {
                ok = Bool(value, k, faults.writeFails);
            } else if (k == "read_fails_every") {
                // Zero is allowed because it is the value that turns the fault off; a negative
                // count is refused.
                ok = Integer(value, k, 0, INT64_MAX, faults.readFailsEvery);
            } else if (k == "read_hangs_after") {
                ok = Integer(value, k, 0, INT64_MAX, faults.readHangsAfter);
            } else {
                return UnknownKey(key, "\"faults\"");
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // "kind" and "path" can only be judged together, so the loop just collects them and the rules
    // follow once both are known. A table without "kind" leaves it empty and ends in the last
    // error.
    bool Sink(const toml::node& node, SinkConfig& sink) {
        const toml::table* table = node.as_table();
        if (!table) {
            return Fail(&node, "\"sink\" must be a table");
        }
        std::string kind;
        // Kept apart from the path's text so that a sink of kind "none" with path = "" is refused
        // as well; an emptiness test would miss it.
        bool hasPath = false;
        for (auto&& [key, value] : *table) {
            if (key.str() == "kind") {
                if (!String(value, "kind", kind)) {
                    return false;
                }
            } else if (key.str() == "path") {
                if (!String(value, "path", sink.path)) {
                    return false;
                }
                hasPath = true;
            } else {
                return UnknownKey(key, "\"sink\"");
            }
        }
        if (kind == "none") {
            if (hasPath) {
                return Fail(table, "a sink of kind \"none\" has no \"path\"");
            }
            sink.kind = SinkKind::None;
        } else if (kind == "wav") {
            if (sink.path.empty()) {
                return Fail(table, "a sink of kind \"wav\" needs a non-empty \"path\"");
            }
            sink.kind = SinkKind::Wav;
            // The path is resolved after the emptiness test: ResolvePath returns an empty path
            // unchanged, but the check reads more plainly on the text as written.
            sink.path = ResolvePath(sink.path);
        } else {
            return Fail(table, "\"sink\" needs \"kind\" = \"wav\" or \"none\"");
        }
        return true;
    }

    // Looks up "kind" before walking the table, since the kind decides which other keys are
    // allowed and which default amplitude applies. In sorted order "amplitude" would otherwise
    // come before it. A missing kind stays empty and is refused by the last branch.
    bool Source(const toml::table& table, std::vector<SourceConfig>& sources) {
        SourceConfig source;
        std::string kind;
        if (const toml::node* k = table.get("kind")) {
            if (!String(*k, "kind", kind)) {
                return false;
            }
        }
        // The keys each kind takes, besides "kind".
        std::vector<std::string_view> allowed;
        if (kind == "silence") {
            source.kind = SourceKind::Silence;
        } else if (kind == "tone") {
            source.kind = SourceKind::Tone;
            allowed = {"frequency", "amplitude"};
        } else if (kind == "noise") {
            source.kind = SourceKind::Noise;
            allowed = {"amplitude", "seed"};
        } else if (kind == "song") {
            source.kind = SourceKind::Song;
            // A song is louder by default than the 10000 of SourceConfig. This is set before the
            // keys are read, so that an "amplitude" in the table still replaces it.
            source.amplitude = 20000.0;
            allowed = {"seed", "songs_per_minute", "amplitude"};
        } else if (kind == "wav") {
            source.kind = SourceKind::Wav;
            allowed = {"path", "file_channel", "loop"};
        } else {
            return Fail(&table,
                        "a source needs \"kind\" = \"silence\", \"tone\", \"noise\", \"song\" "
                        "or \"wav\"");
        }
        for (auto&& [key, value] : table) {
            const std::string_view k = key.str();
            if (k == "kind") {
                continue;
            }
            bool known = false;
            // A key that belongs to another kind counts as unknown: "loop" in a tone is an error,
            // not silently ignored. The chain further down therefore sees just the keys in this
            // list and needs no final else.
            for (std::string_view a : allowed) {
                known = known || a == k;
            }
            if (!known) {
                return UnknownKey(key, "a source of kind \"" + kind + "\"");
            }
            bool ok = true;
            // Integer fills an int64_t, while the seed is unsigned and the file channel is an int,
            // so both go through this variable. The ranges passed to Integer make the casts exact.
            // After a failure it is still 0, and the source is dropped by the return below.
            int64_t integer = 0;
            if (k == "frequency") {
                ok = Number(value, k, 0.0, false, 1e6, source.frequency);
            } else if (k == "amplitude") {
                ok = Number(value, k, 0.0, true, 32768.0, source.amplitude);
            } else if (k == "seed") {
                // TOML integers are signed 64-bit, so the upper half of the seed's unsigned range
                // cannot be written in a store.
                ok = Integer(value, k, 0, INT64_MAX, integer);
                source.seed = static_cast<uint64_t>(integer);
            } else if (k == "songs_per_minute") {
                ok = Number(value, k, 0.0, false, 60.0, source.songsPerMinute);
            } else if (k == "path") {
                ok = String(value, k, source.path);
            } else if (k == "file_channel") {
                ok = Integer(value, k, 0, 65535, integer);
                source.fileChannel = static_cast<int>(integer);
            } else if (k == "loop") {
                ok = Bool(value, k, source.loop);
            }
            if (!ok) {
                return false;
            }
        }
        // Done after the loop so that a missing path and an empty one get the same error. The
        // other kinds have no "path" among their keys.
        if (source.kind == SourceKind::Wav) {
            if (source.path.empty()) {
                return Fail(&table, "a source of kind \"wav\" needs a non-empty \"path\"");
            }
            source.path = ResolvePath(source.path);
        }
        sources.push_back(std::move(source));
        return true;
    }

    // [first, end]: sample indices, first <= end.
    bool FastSpan(const toml::node& node, TaskConfig& task) {
        const toml::array* pair = node.as_array();
        const char* problem = "\"fast_span\" must be [first, end], two sample indices";
        // The size test guards the two get calls below, which need both elements to be there.
        if (!pair || pair->size() != 2) {
            return Fail(&node, problem);
        }
        const auto* first = pair->get(0)->as_integer();
        const auto* end = pair->get(1)->as_integer();
        // Since first <= end, the lower bound on first and the upper bound on end hold for both. A
        // quarter of the int64_t range leaves room for sums: an index at this limit plus an offset
        // at its own equal limit is still about half of INT64_MAX. Equal indices, such as [5, 5],
        // pass and give an empty span.
        if (!first || !end || first->get() > end->get() || first->get() < -(INT64_MAX / 4) ||
            end->get() > INT64_MAX / 4) {
            return Fail(&node, problem);
        }
        task.fastFirst = first->get();
        task.fastEnd = end->get();
        return true;
    }

    // Reads the keys first and judges them together afterwards, because the rules on direction,
    // clock, sink and sources each involve several keys, and the sorted walk meets "clock" before
    // "direction" and "fast_span" before "sink". The task joins the store as the last step.
    bool Task(const toml::table& table, Store& store) {
        TaskConfig task;
        bool named = false;
        bool hasSink = false;
        bool hasSources = false;
        std::string direction;
        // These point into the parsed document, so that a rule checked after the loop can still
        // report the line of the offending key instead of that of the task.
        const toml::node* sourcesNode = nullptr;
        const toml::node* fastSpanNode = nullptr;
        for (auto&& [key, node] : table) {
            const std::string_view k = key.str();
            bool ok = true;
            if (k == "name") {
                ok = String(node, k, task.name);
                named = true;
            } else if (k == "direction") {
                ok = String(node, k, direction);
                // Checking the text here, where an empty string is refused too, is what lets an
                // empty direction after the loop mean that the key is absent.
                if (ok && direction != "input" && direction != "output") {
                    return Fail(&node, "\"direction\" must be \"input\" or \"output\"");
                }
            } else if (k == "clock") {
                std::string clock;
                ok = String(node, k, clock);
                // The tests on ok keep a value that is not a string out of the last branch; it
                // falls through to the common exit with the message String recorded.
                if (ok && clock == "realtime") {
                    task.clock = Clock::Realtime;
                } else if (ok && clock == "fast") {
                    task.clock = Clock::Fast;
                } else if (ok) {
                    return Fail(&node, "\"clock\" must be \"realtime\" or \"fast\"");
                }
            } else if (k == "rate") {
                ok = Number(node, k, 0.0, false, 10e6, task.rate);
            } else if (k == "speed") {
                ok = Number(node, k, 1.0, true, 10000.0, task.speed);
            } else if (k == "offset") {
                // Negative offsets are allowed. The limit is the same quarter range as in
                // FastSpan.
                ok = Integer(node, k, -(INT64_MAX / 4), INT64_MAX / 4, task.offset);
            } else if (k == "fast_span") {
                ok = FastSpan(node, task);
                fastSpanNode = &node;
            } else if (k == "channels") {
                const toml::array* array = node.as_array();
                if (!array) {
                    return Fail(&node, "\"channels\" must be an array of strings");
                }
                for (const toml::node& element : *array) {
                    std::string channel;
                    // The key passed here only names the array in the message; the line reported
                    // is that of the element.
                    if (!String(element, "channels", channel)) {
                        return false;
                    }
                    if (channel.empty() || channel.find(',') != std::string::npos) {
                        return Fail(&element, "a channel name must be non-empty, without comma");
                    }
                    task.channels.push_back(std::move(channel));
                }
            } else if (k == "faults") {
                ok = Faults(node, task.faults);
            } else if (k == "sink") {
                ok = Sink(node, task.sink);
                hasSink = true;
            } else if (k == "source") {
                hasSources = true;
                sourcesNode = &node;
                ok = ArrayOfTables(node, "task.source",
                                   [&](const toml::table& t) { return Source(t, task.sources); });
            } else {
                return UnknownKey(key, "a task");
            }
            if (!ok) {
                return false;
            }
        }
        if (!named || task.name.empty()) {
            return Fail(&table, "a task needs a non-empty \"name\"");
        }
        if (task.name.find(',') != std::string::npos) {
            return Fail(&table, "a task name must not hold a comma");
        }
        // Without a "direction", a sink makes the task an output and anything else an input. A
        // task with both a sink and sources thus becomes an output and is refused below for its
        // sources.
        if (direction.empty()) {
            direction = hasSink ? "output" : "input";
        }
        task.direction = direction == "output" ? Direction::Output : Direction::Input;
        if (task.direction == Direction::Input && hasSink) {
            return Fail(&table, "an input task has no \"sink\"");
        }
        // Looks at whether the key was present, not at the number of sources, so an empty source
        // array on an output task is refused too.
        if (task.direction == Direction::Output && hasSources) {
            return Fail(sourcesNode, "an output task has no sources");
        }
        // The default span is empty, just like a written [0, 0], so the node pointer is what tells
        // that the key was there.
        if (fastSpanNode != nullptr &&
            (task.clock != Clock::Realtime || task.direction != Direction::Input)) {
            return Fail(fastSpanNode, "\"fast_span\" is for input tasks on the realtime clock");
        }
        // Sources beyond the channels would belong to nothing. When this holds there is at least
        // one source, so sourcesNode is set.
        if (task.sources.size() > task.channels.size()) {
            return Fail(sourcesNode, "more sources than channels");
        }
        // Keeps the rule that source i belongs to channel i: with three channels and one source,
        // channels 1 and 2 get a default SourceConfig. An output task keeps its list empty.
        if (task.direction == Direction::Input) {
            task.sources.resize(task.channels.size());  // missing ones are silence
        }
        for (const TaskConfig& other : store.tasks) {
            if (other.name == task.name) {
                return Fail(&table, "task \"" + task.name + "\" is listed twice");
            }
        }
        store.tasks.push_back(std::move(task));
        return true;
    }

    // The folder that relative paths are joined to; empty leaves them unchanged.
    std::string_view baseDir_;
    bool failed_ = false;
    StoreError error_;
};

}  // namespace

// Gives either a store or an error. Three stages can fail, each with its own error form: the text
// preparation, the TOML grammar and the rules of the Parser. All are brought into a StoreError.
StoreParseResult ParseTaskStore(std::string_view text, std::string_view baseDir) {
    StoreParseResult result;
    // toml++ returns its errors as values here, but the standard library can still throw, for
    // example when memory runs out, and the caller is promised that nothing escapes.
    try {
        std::string prepared;
        platform::TomlTextError textError;
        // Oversized and deeply nested stores are refused before the library sees them.
        if (!platform::PrepareTomlText(text, prepared, textError,
                                       platform::kHandEditedTomlLimits)) {
            result.error = StoreError{textError.line, textError.message};
            return result;
        }
        toml::parse_result parsed = toml::parse(prepared);
        if (!parsed) {
            const toml::parse_error& error = parsed.error();
            result.error.line = static_cast<int>(error.source().begin.line);
            result.error.message = std::string(error.description());
            return result;
        }
        Parser parser(baseDir);
        // Filled apart from the result and moved in on success, so a half-read store is not handed
        // out.
        Store store;
        if (!parser.Root(parsed.table(), store)) {
            result.error = parser.Error();
            return result;
        }
        result.store = std::move(store);
    } catch (const std::exception& e) {
        // Restores the rule that a result with an error has no store, wherever the exception came
        // from.
        result.store.reset();
        result.error = StoreError{0, std::string("cannot parse: ") + e.what()};
    } catch (...) {
        result.store.reset();
        result.error = StoreError{0, "cannot parse"};
    }
    return result;
}

}  // namespace daqmxsim

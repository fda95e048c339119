/*
 * Joins the host's table of C functions to a ModuleBase object. FillModuleTable stores the module
 * in the table's context, and each operation except Prepare gets it back through Guarded, which
 * forwards the call and keeps exceptions from crossing into the host. BeginOpenStream must run
 * before a stream installs its operations in a record, since it clears them.
 */
#include "modules/common/module_base.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace module_common {
namespace {

ModuleBase* ModuleOf(IoModuleTable* table) {
    // The context must hold a ModuleBase pointer, as FillModuleTable stores it; a pointer to a
    // derived type put there could differ in address and make this cast wrong.
    return table == nullptr ? nullptr : static_cast<ModuleBase*>(table->context);
}

// Runs one operation on the table's module, turning exceptions into result codes.
template <typename Operation>
IoResult Guarded(IoModuleTable* table, Operation operation) {
    try {
        ModuleBase* module = ModuleOf(table);
        if (module == nullptr)
            return IoFailed;
        return operation(*module);
    } catch (const std::bad_alloc&) {
        return IoOutOfMemory;
    } catch (...) {
        return IoFailed;
    }
}

IoResult IO_CALL InitOp(IoModuleTable* table) {
    return Guarded(table, [](ModuleBase& module) { return module.Init(); });
}

void IO_CALL TermOp(IoModuleTable* table) {
    Guarded(table, [](ModuleBase& module) {
        module.Term();
        return IoOk;
    });
}

IoResult IO_CALL PrepareOp(IoModuleTable*) {
    return IoOk;
}

IoResult CountOf(IoModuleTable* table, int direction, int32_t* count) {
    if (count == nullptr)
        return IoInvalidArgument;
    // On failure *count keeps its old value, since the assignment comes after the call that may
    // throw.
    return Guarded(table, [direction, count](ModuleBase& module) {
        *count = module.DeviceCount(direction);
        return IoOk;
    });
}

IoResult IO_CALL GetInputCountOp(IoModuleTable* table, int32_t* count) {
    return CountOf(table, IoDirectionInput, count);
}

IoResult IO_CALL GetOutputCountOp(IoModuleTable* table, int32_t* count) {
    return CountOf(table, IoDirectionOutput, count);
}

IoResult IO_CALL GetInputDeviceOp(IoModuleTable* table, int32_t index, IoDeviceInfo* out) {
    return Guarded(table, [index, out](ModuleBase& module) {
        return module.CopyDevice(IoDirectionInput, index, out);
    });
}

IoResult IO_CALL GetOutputDeviceOp(IoModuleTable* table, int32_t index, IoDeviceInfo* out) {
    return Guarded(table, [index, out](ModuleBase& module) {
        return module.CopyDevice(IoDirectionOutput, index, out);
    });
}

IoResult IO_CALL OpenStreamOp(IoModuleTable* table, IoStreamRecord* stream, int32_t groupKey) {
    return Guarded(table, [stream, groupKey](ModuleBase& module) {
        return module.OpenStream(stream, groupKey);
    });
}

void IO_CALL CloseStreamOp(IoModuleTable* table, IoStreamRecord* stream) {
    Guarded(table, [stream](ModuleBase& module) {
        module.CloseStream(stream);
        return IoOk;
    });
}

IoResult IO_CALL StartStreamOp(IoModuleTable* table, IoStreamRecord* stream) {
    return Guarded(table, [stream](ModuleBase& module) { return module.StartStream(stream); });
}

IoResult IO_CALL StopStreamOp(IoModuleTable* table, IoStreamRecord* stream) {
    return Guarded(table, [stream](ModuleBase& module) { return module.StopStream(stream); });
}

}  // namespace

IoResult FillModuleTable(IoModuleTable* table, const ModuleIdentity& identity,
                         ModuleBase& (*instance)()) {
    if (table == nullptr)
        return IoFailed;
    // The caller fills these two fields beforehand; on a mismatch nothing in the table is written.
    if (table->headerReserved != 0 || table->interfaceVersion != IoInterfaceVersion)
        return IoVersionMismatch;
    try {
        // Comes first because creating the module may throw; the operations are then not
        // installed.
        table->context = &instance();
    } catch (const std::bad_alloc&) {
        return IoOutOfMemory;
    } catch (...) {
        return IoFailed;
    }
    table->versionMinor = identity.versionMinor;
    table->versionMajor = identity.versionMajor;
    // Copies exactly IoModuleIdLength characters, without a terminator.
    std::memcpy(table->moduleId, identity.moduleId, IoModuleIdLength);
    CopyText(table->moduleName, sizeof table->moduleName, identity.moduleName);
    table->reservedA = 1;
    table->reservedB = 0;
    table->Init = InitOp;
    table->Term = TermOp;
    table->Prepare = PrepareOp;
    table->GetInputCount = GetInputCountOp;
    table->GetOutputCount = GetOutputCountOp;
    table->GetInputDevice = GetInputDeviceOp;
    table->GetOutputDevice = GetOutputDeviceOp;
    table->OpenStream = OpenStreamOp;
    table->CloseStream = CloseStreamOp;
    table->StartStream = StartStreamOp;
    table->StopStream = StopStreamOp;
    return IoOk;
}

IoResult WriteStatusText(ModuleBase& (*instance)(), char* out, int32_t size) {
    if (out == nullptr || size <= 0)
        return IoInvalidArgument;
    try {
        CopyText(out, static_cast<size_t>(size), instance().StatusText());
        return IoOk;
    } catch (...) {
        // Makes out an empty string before the failure is returned, as the text may never have
        // been copied.
        out[0] = '\0';
        return IoFailed;
    }
}

IoResult BeginOpenStream(IoStreamRecord* record, int32_t groupKey) {
    if (record == nullptr)
        return IoInvalidArgument;
    // A set handle means the record already belongs to an open stream, whose operations must not
    // be cleared. A caller's record has to start with it null.
    if (record->moduleHandle != nullptr)
        return IoFailed;
    // Operations a stream kind does not install stay null, and none left from earlier use can pass
    // the pointer tests that identify a stream's kind.
    record->ReservedOp1 = nullptr;
    record->GetFilePath = nullptr;
    record->SetFilePath = nullptr;
    record->SetSettings = nullptr;
    record->GetSettings = nullptr;
    record->ReservedOp2 = nullptr;
    record->Trigger = nullptr;
    record->Cancel = nullptr;
    record->groupKey = groupKey;
    return IoOk;
}

void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    // The last byte stays zero, so text is cut to size - 1: ten characters in a field of 8 leave
    // seven. size must be at least 1, or size - 1 wraps round.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace module_common

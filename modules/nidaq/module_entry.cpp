// The module's one export, GetTheDriver, and the table operations it installs. Each operation
// forwards to the module's state; no exception leaves the library.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "iomodule/io_module_interface.h"
#include "modules/nidaq/module_identity.h"
#include "modules/nidaq/nidaq_module.h"

namespace nidaq {
namespace {

// Runs one operation, turning exceptions into result codes.
template <typename Operation>
IoResult Guarded(Operation operation) {
    try {
        return operation(NidaqModule::Instance());
    } catch (const std::bad_alloc&) {
        return IoOutOfMemory;
    } catch (...) {
        return IoFailed;
    }
}

IoResult IO_CALL InitOp(IoModuleTable*) {
    return Guarded([](NidaqModule& module) { return module.Init(); });
}

void IO_CALL TermOp(IoModuleTable*) {
    Guarded([](NidaqModule& module) {
        module.Term();
        return IoOk;
    });
}

IoResult IO_CALL PrepareOp(IoModuleTable*) {
    return IoOk;
}

IoResult CountOf(int direction, int32_t* count) {
    if (count == nullptr)
        return IoInvalidArgument;
    return Guarded([direction, count](NidaqModule& module) {
        *count = module.DeviceCount(direction);
        return IoOk;
    });
}

IoResult IO_CALL GetInputCountOp(IoModuleTable*, int32_t* count) {
    return CountOf(IoDirectionInput, count);
}

IoResult IO_CALL GetOutputCountOp(IoModuleTable*, int32_t* count) {
    return CountOf(IoDirectionOutput, count);
}

IoResult IO_CALL GetInputDeviceOp(IoModuleTable*, int32_t index, IoDeviceInfo* out) {
    return Guarded([index, out](NidaqModule& module) {
        return module.CopyDevice(IoDirectionInput, index, out);
    });
}

IoResult IO_CALL GetOutputDeviceOp(IoModuleTable*, int32_t index, IoDeviceInfo* out) {
    return Guarded([index, out](NidaqModule& module) {
        return module.CopyDevice(IoDirectionOutput, index, out);
    });
}

IoResult IO_CALL OpenStreamOp(IoModuleTable*, IoStreamRecord* stream, int32_t groupKey) {
    return Guarded(
        [stream, groupKey](NidaqModule& module) { return module.OpenStream(stream, groupKey); });
}

void IO_CALL CloseStreamOp(IoModuleTable*, IoStreamRecord* stream) {
    Guarded([stream](NidaqModule& module) {
        module.CloseStream(stream);
        return IoOk;
    });
}

IoResult IO_CALL StartStreamOp(IoModuleTable*, IoStreamRecord* stream) {
    return Guarded([stream](NidaqModule& module) { return module.StartStream(stream); });
}

IoResult IO_CALL StopStreamOp(IoModuleTable*, IoStreamRecord* stream) {
    return Guarded([stream](NidaqModule& module) { return module.StopStream(stream); });
}

IoResult FillTable(IoModuleTable* table) {
    if (table == nullptr)
        return IoFailed;
    if (table->headerReserved != 0 || table->interfaceVersion != IoInterfaceVersion) {
        return IoVersionMismatch;
    }
    return Guarded([table](NidaqModule& module) {
        table->context = &module;
        table->versionMinor = kVersionMinor;
        table->versionMajor = kVersionMajor;
        std::memcpy(table->moduleId, kModuleId, IoModuleIdLength);
        std::memset(table->moduleName, 0, sizeof table->moduleName);
        std::memcpy(table->moduleName, kModuleName, sizeof kModuleName);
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
    });
}

static_assert(sizeof kModuleId - 1 == IoModuleIdLength);
static_assert(sizeof kModuleName <= IoModuleNameSize);

}  // namespace
}  // namespace nidaq

IO_MODULE_EXPORT IoResult IO_CALL GetTheDriver(IoModuleTable* table) {
    return nidaq::FillTable(table);
}

IO_MODULE_EXPORT IoResult IO_CALL GetTheStatusText(IoModuleTable*, char* out, int32_t size) {
    if (out == nullptr || size <= 0)
        return IoInvalidArgument;
    try {
        const std::string text = nidaq::NidaqModule::Instance().StatusText();
        const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
        std::memcpy(out, text.data(), length);
        out[length] = '\0';
        return IoOk;
    } catch (...) {
        return IoFailed;
    }
}

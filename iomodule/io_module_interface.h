/*
 * The binary contract between the control module (the host) and its IO modules.
 *
 * An IO module is a shared library named "<name>.iom" in the folder IO_Modules beside the
 * control module's own library. It exports exactly one function, GetTheDriver, through which
 * the host obtains a table of operations for listing devices and for running input and output
 * streams. This header is the whole contract: it compiles as C and as C++, and a module can be
 * written from it alone.
 *
 * Binary rules
 *   - Little-endian; every function uses the cdecl calling convention (IO_CALL).
 *   - With 4-byte pointers every record has exactly the offsets and sizes pinned at the end of
 *     this header; fields are naturally aligned and there is no padding beyond the reserved
 *     fields listed.
 *   - With 8-byte pointers the field order is the same and only pointer and function fields are
 *     widened to 8 bytes. Where a widened field would need alignment that the 32-bit layout does
 *     not give, an explicit pad field (padNN, zero) is inserted; the offsets of both layouts are
 *     pinned by static assertions below.
 *
 * Ownership
 *   - The host allocates and owns every record it passes: the table, device descriptors, stream
 *     records and settings records. It zero-fills each record before use.
 *   - A module owns its sample buffers (valid only during a callback) and its own threads.
 *
 * Errors are values: every operation that reports a status returns an IoResult. Nothing else
 * signals failure across this boundary; in particular no C++ exception may leave a module.
 *
 * Threads
 *   - The host calls GetTheDriver, the eleven table operations and the per-stream operations
 *     from its control thread, one call at a time per module, never concurrently.
 *   - sampleCallback runs on a thread the module owns (one capture thread per shared capture).
 *   - eventCallback runs on the module's playback thread or, when a Trigger finds no playback
 *     running, on the thread that called Trigger, before Trigger returns; for an input stream
 *     it runs on the capture thread.
 *
 * Calling order on one module
 *   GetTheDriver -> Init -> Prepare -> GetInputCount, GetInputDevice for each index from 0 ->
 *   GetOutputCount, GetOutputDevice for each index from 0 -> Prepare (the module has joined the
 *   catalogue) -> any number of stream cycles -> Term.
 *   One stream cycle: OpenStream -> (SetSettings, SetFilePath) -> set callbacks and userData ->
 *   StartStream -> (SetSettings, Trigger, Cancel any number of times) -> StopStream ->
 *   CloseStream.
 */
#ifndef WARBLEX_IOMODULE_IO_MODULE_INTERFACE_H
#define WARBLEX_IOMODULE_IO_MODULE_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

/* Calling convention of every function of the contract. */
#if defined(_WIN32)
#define IO_CALL __cdecl
#elif defined(__i386__)
#define IO_CALL __attribute__((cdecl))
#else
#define IO_CALL
#endif

/* Marks a module's GetTheDriver definition as the library's export. */
#if defined(__cplusplus)
#define IO_EXTERN_C extern "C"
#else
#define IO_EXTERN_C
#endif
#if defined(_WIN32)
#define IO_EXPORT_ATTRIBUTE __declspec(dllexport)
#else
#define IO_EXPORT_ATTRIBUTE __attribute__((visibility("default")))
#endif
#define IO_MODULE_EXPORT IO_EXTERN_C IO_EXPORT_ATTRIBUTE

/* True when pointers and functions are 8 bytes wide (the widened layout). */
#if UINTPTR_MAX > 0xFFFFFFFFu
#define IO_WIDE_POINTERS 1
#else
#define IO_WIDE_POINTERS 0
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Result codes. 0 is success; the error sits in the high 16 bits.
 */
typedef int32_t IoResult;

enum {
    IoOk = 0,                    /* success */
    IoFailed = 0x10000,          /* wrong state, not found, already open, thread failed, ... */
    IoOutOfMemory = 0x20000,     /* an allocation failed */
    IoInvalidArgument = 0x40000, /* a required pointer is null, or the stream is not open */
    IoIndexOutOfRange = 0x50000, /* device index outside the list */
    IoVersionMismatch = 0x60000, /* the table header does not carry the expected version */
    IoNotSupported = 0x70000,    /* the operation is not provided (also the host's answer for
                                    a null slot) */
    IoTooLong = 0x80000          /* a text argument exceeds its limit */
};

/* Event code passed to a stream's eventCallback: the sound started by the last Trigger has
 * finished, or was cancelled. */
enum { IoEventPlaybackDone = 0x10001 };

/* Event codes passed to an input stream's eventCallback, on the capture thread, when audio of
 * the device did not reach the stream: IoEventInputReadFailed for each read of the device that
 * failed (its block is not delivered), IoEventInputOverrun for each read that found the device
 * had overrun its buffer (samples were lost). Every stream of a shared capture gets each event.
 * A module that cannot tell reports neither; a host may ignore both. Reads that fail because the
 * stream is being stopped are not reported. */
enum { IoEventInputReadFailed = 0x10002, IoEventInputOverrun = 0x10003 };

/* Event code passed to an input stream's eventCallback, on the capture thread, when the device
 * went away (unplugged, its server ended): the stream has delivered its last block (the one
 * begun, as far as it went) and delivers nothing more until it is stopped and started again.
 * Sent once, after the last sampleCallback; every stream of a shared capture gets it. */
enum { IoEventInputLost = 0x10004 };

/* The interface version the host writes into the table header. */
enum { IoInterfaceVersion = 1 };

/* Field sizes. */
enum {
    IoModuleIdLength = 36,     /* GUID text, upper-case hex with hyphens, no braces, no NUL */
    IoModuleNameSize = 64,     /* NUL-terminated, zero-padded */
    IoDeviceIdSize = 16,       /* opaque bytes, compared byte for byte */
    IoMaxFormats = 20,         /* formats per device */
    IoMaxChannels = 64,        /* channels per format */
    IoChannelNameSize = 64,    /* NUL-terminated channel display name */
    IoDeviceNameSize = 64,     /* NUL-terminated, at most 63 characters */
    IoFileExtensionSize = 32,  /* NUL-terminated extension without dot */
    IoFormatNameSize = 68,     /* NUL-terminated format display name */
    IoMaxFilePathLength = 512, /* longest sound file path SetFilePath accepts (characters) */
    IoFilePathBufferSize = 513 /* size of the buffer GetFilePath writes into */
};

/* Stream directions (IoStreamRecord.direction). */
enum { IoDirectionInput = 0, IoDirectionOutput = 1 };

/* Format kinds (IoFormatInfo.kind) and the layout of an input stream's buffers:
 *   0 unknown       the one selected channel
 *   1 pcm           interleaved frames of two channels, channel 0 first, whatever channel the
 *                   selection names (several listeners share the stream, one side each)
 *   2 pcm           the one selected channel
 *   3 proprietary   the one selected channel
 *   4 file          no buffers: a device that plays a sound file on demand
 * The host shows any other value as an invalid format. */
enum {
    IoKindUnknown = 0,
    IoKindInterleavedPcm = 1,
    IoKindPcm = 2,
    IoKindProprietary = 3,
    IoKindFile = 4
};

/* IoFormatInfo.flags bit: offer the format for input even when its maximum rate is not 44100.
 * The host reads no other bit. */
enum { IoFormatFlagAnyRate = 0x10 };

/* IoStreamSettings.validMask bits. */
enum {
    IoSettingPan = 0x01,
    IoSettingVolume = 0x02,
    IoSettingChannel = 0x04,
    IoSettingSampleRate = 0x08,
    IoSettingGain = 0x10
};

/* Pan values (IoStreamSettings.pan). */
enum { IoPanLeft = 0, IoPanRight = 1, IoPanCentre = 2 };

typedef struct IoModuleTable IoModuleTable;
typedef struct IoDeviceInfo IoDeviceInfo;
typedef struct IoStreamRecord IoStreamRecord;
typedef struct IoStreamSettings IoStreamSettings;

/* ---------------------------------------------------------------------------------------------
 * Table operations. Each takes the table as its first argument (a module may ignore it; its own
 * state is in table->context). Called by the host from its control thread, one call at a time.
 */

/* Slot 0, Init. Called once, right after a successful GetTheDriver; the module discovers its
 * devices here. Non-zero: the host unloads the module at once WITHOUT calling Term. */
typedef IoResult(IO_CALL* IoInitFn)(IoModuleTable* table);

/* Slot 1, Term. Called once before the library is freed, only when Init succeeded, after every
 * stream of the module has been closed. The module stops its threads and frees its state. */
typedef void(IO_CALL* IoTermFn)(IoModuleTable* table);

/* Slot 2, Prepare. Called at the start of the device enumeration, where non-zero means "no
 * devices" and the host skips the enumeration; and once more after the module has joined the
 * catalogue, where the host ignores the result. */
typedef IoResult(IO_CALL* IoPrepareFn)(IoModuleTable* table);

/* Slots 3 and 4, GetInputCount and GetOutputCount. Write the number of devices to *count.
 * The host reads *count only when the result is IoOk (otherwise it takes 0). The module answers
 * IoInvalidArgument for a null count. The count must not change while the module stays loaded:
 * the host addresses devices by list position. */
typedef IoResult(IO_CALL* IoGetCountFn)(IoModuleTable* table, int32_t* count);

/* Slots 5 and 6, GetInputDevice and GetOutputDevice. Copy the whole descriptor of device `index`
 * (0-based) into *out, which the host has zero-filled. The module answers IoInvalidArgument for a
 * null out and IoIndexOutOfRange for an index outside 0..count-1. The host skips (leaves out of
 * its list) a device whose call fails, so list positions may differ from module indexes. */
typedef IoResult(IO_CALL* IoGetDeviceFn)(IoModuleTable* table, int32_t index, IoDeviceInfo* out);

/* Slot 7, OpenStream. The host passes a zero-filled record in which it has set direction,
 * deviceId and format; the record stays at this address until CloseStream. The module, in this
 * order (the host reads moduleHandle and the slots afterwards):
 *   1. IoInvalidArgument when stream is null; IoFailed when moduleHandle is already set.
 *   2. Sets all eight module slots of the record (ReservedOp1, GetFilePath, SetFilePath,
 *      SetSettings, GetSettings, ReservedOp2, Trigger, Cancel) to null, then stores groupKey.
 *   3. Finds the device whose deviceId equals the record's in the list of its direction; none:
 *      IoFailed.
 *   4. Checks that the device can be used now and can serve the record's format; else IoFailed.
 *   5. Creates its stream object, installs the slots the stream supports, sets moduleHandle;
 *      IoOutOfMemory when the object cannot be created.
 * Shared capture: input streams of one device opened with the same groupKey may form one shared
 * capture, in which the device is read once and each stream receives its own channel(s);
 * starting any stream starts the capture and stopping any stream stops it. A module may refuse
 * a stream of a shared capture that selects a channel already open (IoFailed). The host passes
 * the same key (1971) for every stream it opens. */
typedef IoResult(IO_CALL* IoOpenStreamFn)(IoModuleTable* table, IoStreamRecord* stream,
                                          int32_t groupKey);

/* Slot 8, CloseStream. Releases what OpenStream created and clears moduleHandle. The host has
 * stopped the stream before and deletes the record right after. */
typedef void(IO_CALL* IoCloseStreamFn)(IoModuleTable* table, IoStreamRecord* stream);

/* Slot 9, StartStream. IoInvalidArgument when the record is null or not open. Input: samples
 * begin to flow to sampleCallback (the module reads userData and the callbacks now). Output:
 * the player becomes ready for Trigger. */
typedef IoResult(IO_CALL* IoStartStreamFn)(IoModuleTable* table, IoStreamRecord* stream);

/* Slot 10, StopStream. IoInvalidArgument when the record is null or not open. Input: once it
 * returns, no callback of this stream (or of its shared capture) runs any more. Output: the
 * player ends. */
typedef IoResult(IO_CALL* IoStopStreamFn)(IoModuleTable* table, IoStreamRecord* stream);

/* ---------------------------------------------------------------------------------------------
 * Per-stream operations, installed by OpenStream in the record. A slot the stream does not
 * support stays null; the host then answers IoNotSupported itself without a call. Called by the
 * host from its control thread; the module identifies the stream by the record's address.
 */

/* ReservedOp1, ReservedOp2 and Cancel take only the record. Cancel (output) ends a sound that
 * is playing; the IoEventPlaybackDone event still follows. The reserved operations have no
 * defined behaviour; a module answers IoNotSupported. */
typedef IoResult(IO_CALL* IoStreamOpFn)(IoStreamRecord* stream);

/* GetFilePath (output): copies the current sound file path, NUL-terminated, into out, which
 * holds IoFilePathBufferSize (513) bytes. */
typedef IoResult(IO_CALL* IoGetFilePathFn)(IoStreamRecord* stream, char* out);

/* SetFilePath (output): sets the sound file to play. IoTooLong when the path is longer than
 * IoMaxFilePathLength (512) characters; IoInvalidArgument for a null path. */
typedef IoResult(IO_CALL* IoSetFilePathFn)(IoStreamRecord* stream, const char* path);

/* SetSettings (both directions): applies the fields marked in validMask that the stream
 * understands, ignores the rest, returns IoOk. Input understands gain; output stores volume
 * (and may use pan). May run on an input stream while its capture thread delivers: the module
 * updates the running capture's gain under its own lock, and the capture thread reads the gain
 * once per block, so a block uses either the old or the new value. */
typedef IoResult(IO_CALL* IoSetSettingsFn)(IoStreamRecord* stream,
                                           const IoStreamSettings* settings);

/* GetSettings (both): fills the fields the stream reports and sets validMask accordingly. */
typedef IoResult(IO_CALL* IoGetSettingsFn)(IoStreamRecord* stream, IoStreamSettings* out);

/* Trigger (output): plays the sound once from its beginning. With noWait 0 the call returns
 * only when the sound has finished; otherwise it returns at once. When the sound ends,
 * eventCallback is called with userData and IoEventPlaybackDone. On an open stream that was
 * never started, the module calls eventCallback at once and returns IoOk. */
typedef IoResult(IO_CALL* IoTriggerFn)(IoStreamRecord* stream, int32_t noWait);

/* ---------------------------------------------------------------------------------------------
 * Host callbacks, stored by the host in the record after OpenStream and before StartStream.
 * A null callback means that nobody listens.
 */

/* One call per open input stream per block read, on a module thread, carrying that stream's
 * samples only, laid out by the format's kind. samples are signed 16-bit little-endian values;
 * byteCount is twice their number. The buffer belongs to the module and is valid only during
 * the call. The host must not block for long and must not call StopStream or CloseStream from
 * here: the next block is read only after all streams of the capture have been served. */
typedef void(IO_CALL* IoSampleCallbackFn)(void* userData, const int16_t* samples,
                                          int32_t byteCount);

/* IoEventPlaybackDone after each triggered sound (output); IoEventInputReadFailed and
 * IoEventInputOverrun (input). The host ignores other codes; like sampleCallback it must not
 * block for long. */
typedef void(IO_CALL* IoEventCallbackFn)(void* userData, int32_t eventCode);

/* ---------------------------------------------------------------------------------------------
 * Records.
 */

/* The table of one loaded module: 168 bytes (216 with wide pointers). The host allocates and
 * zero-fills it and writes the header; GetTheDriver fills the rest. */
struct IoModuleTable {
    int16_t headerReserved;            /* host: must be 0 */
    int16_t interfaceVersion;          /* host: must be IoInterfaceVersion (1) */
    uint16_t versionMinor;             /* module: its version, minor part */
    uint16_t versionMajor;             /* module: its version, major part */
    char moduleId[IoModuleIdLength];   /* module: GUID text, no terminator; unique per kind */
    char moduleName[IoModuleNameSize]; /* module: display name, NUL-terminated, zero-padded */
    uint8_t reserved108[4];            /* nobody: stays 0 */
    int32_t reservedA;                 /* module: 1 by convention; the host does not read it */
    int32_t reservedB;                 /* module: 0 by convention; the host does not read it */
    void* context;                     /* module: its own state; the host never reads it */
    IoInitFn Init;                     /* operation 0 */
    IoTermFn Term;                     /* operation 1 */
    IoPrepareFn Prepare;               /* operation 2 */
    IoGetCountFn GetInputCount;        /* operation 3 */
    IoGetCountFn GetOutputCount;       /* operation 4 */
    IoGetDeviceFn GetInputDevice;      /* operation 5 */
    IoGetDeviceFn GetOutputDevice;     /* operation 6 */
    IoOpenStreamFn OpenStream;         /* operation 7 */
    IoCloseStreamFn CloseStream;       /* operation 8 */
    IoStartStreamFn StartStream;       /* operation 9 */
    IoStopStreamFn StopStream;         /* operation 10 */
};

/* One format of a device: 4304 bytes. */
typedef struct IoFormatInfo {
    int32_t flags;                           /* capability bits, see IoFormatFlagAnyRate */
    int32_t reserved4;                       /* 0 */
    int32_t kind;                            /* IoKind... */
    char fileExtension[IoFileExtensionSize]; /* kind 4: extension of playable files, no dot */
    uint16_t channelCount;                   /* number of channels, at most IoMaxChannels */
    /* One NUL-terminated display name per channel; the first channelCount are valid. */
    char channelNames[IoMaxChannels][IoChannelNameSize];
    uint16_t bitsPerSample;  /* 16 for every format the host can use */
    uint16_t bytesPerSample; /* bytes of one sample of one channel (2) */
    uint8_t reserved4146[2];
    uint32_t maxSampleRate; /* highest supported rate in Hz */
    uint32_t minSampleRate; /* lowest supported rate in Hz */
    uint8_t reserved4156[80];
    char name[IoFormatNameSize]; /* display name, NUL-terminated */
} IoFormatInfo;

/* One input or output device as the module describes it: 86168 bytes. */
struct IoDeviceInfo {
    uint8_t deviceId[IoDeviceIdSize];   /* names the device across runs */
    IoFormatInfo formats[IoMaxFormats]; /* first formatCount valid */
    int32_t formatCount;                /* 0 to IoMaxFormats */
    char name[IoDeviceNameSize];        /* display name, NUL-terminated */
    uint8_t reserved86164[4];
};

/* The format and channels chosen on a device: 160 bytes. Empty: all zero, formatIndex -1. */
typedef struct IoFormatSelection {
    int16_t formatIndex;               /* index in the device's formats; -1 when none */
    uint8_t reserved2[6];              /* 0 */
    int32_t flags;                     /* copy of the format's flags */
    int32_t reserved12;                /* copy of the format's reserved4 */
    int32_t kind;                      /* copy of the format's kind */
    uint16_t channelCount;             /* number of selected channels */
    int16_t channelMap[IoMaxChannels]; /* device channel of each selected channel; unused -1 */
    uint16_t bitsPerSample;            /* copy of the format's bitsPerSample */
    uint16_t bytesPerSample;           /* copy of the format's bytesPerSample */
    uint8_t reserved154[2];            /* 0 */
    uint32_t sampleRate;               /* chosen rate in Hz */
} IoFormatSelection;

/* Stream parameters for SetSettings and GetSettings: 24 bytes. Only the fields whose bit is set
 * in validMask carry a value. The host zero-fills the record and sets pan to IoPanCentre before
 * it fills the fields it means. */
struct IoStreamSettings {
    int32_t pan;        /* IoSettingPan: 0 left, 1 right, 2 centre */
    int32_t sampleRate; /* IoSettingSampleRate: Hz */
    int32_t volume;     /* IoSettingVolume: 1/100 dB, -10000 (silence) to 0 */
    int16_t channel;    /* IoSettingChannel: channel the values apply to; -1 all */
    uint8_t reserved14[2];
    float gain;         /* IoSettingGain: input gain factor, 1.0 unchanged */
    uint16_t validMask; /* which fields are set */
    uint8_t reserved22[2];
};

/* One open stream: 256 bytes (312 with wide pointers). The host allocates and zero-fills it and
 * keeps it at one address from OpenStream to CloseStream; the module identifies the stream by
 * that address. */
struct IoStreamRecord {
    int32_t direction;                /* host: IoDirectionInput or IoDirectionOutput */
    uint8_t deviceId[IoDeviceIdSize]; /* host: the device to open */
    uint8_t reserved20[4];
    IoFormatSelection format; /* host: the chosen format and channels */
    void* moduleHandle;       /* module: its stream object; non-null exactly while
                                 the stream is open */
    uint8_t reserved188[4];
#if IO_WIDE_POINTERS
    uint8_t pad196[4]; /* wide layout only: aligns userData */
#endif
    void* userData; /* host: first argument of both callbacks */
    uint8_t reserved196[4];
    int32_t groupKey;            /* module: the key given to OpenStream */
    IoStreamOpFn ReservedOp1;    /* module */
    IoGetFilePathFn GetFilePath; /* module (output) */
    IoSetFilePathFn SetFilePath; /* module (output) */
    uint8_t reserved216[8];
    IoSetSettingsFn SetSettings;       /* module */
    IoGetSettingsFn GetSettings;       /* module */
    IoStreamOpFn ReservedOp2;          /* module */
    IoTriggerFn Trigger;               /* module (output) */
    IoStreamOpFn Cancel;               /* module (output) */
    IoSampleCallbackFn sampleCallback; /* host */
    IoEventCallbackFn eventCallback;   /* host */
    uint8_t reserved252[4];
#if IO_WIDE_POINTERS
    uint8_t pad308[4]; /* wide layout only: pads the record to 8 bytes */
#endif
};

/* ---------------------------------------------------------------------------------------------
 * The export. The host calls it once per load, right after loading the library, with a table
 * it has zero-filled and whose header it has set (headerReserved 0, interfaceVersion 1).
 * The module:
 *   1. returns IoFailed when table is null;
 *   2. returns IoVersionMismatch when headerReserved is not 0 or interfaceVersion is not 1, and
 *      writes nothing into the table;
 *   3. otherwise stores its state pointer in context, writes versionMinor, versionMajor,
 *      moduleId, moduleName (zero-filling the field before copying), reservedA and reservedB,
 *      fills all eleven operation slots and returns IoOk.
 * The host treats any non-zero result, and any null slot among the eleven, as a library that is
 * no usable module.
 *
 * A module defines it as:  IO_MODULE_EXPORT IoResult IO_CALL GetTheDriver(IoModuleTable* t)
 * The host looks it up by IO_GET_THE_DRIVER_NAME and calls it through IoGetTheDriverFn.
 */
#define IO_GET_THE_DRIVER_NAME "GetTheDriver"
typedef IoResult(IO_CALL* IoGetTheDriverFn)(IoModuleTable* table);
IO_EXPORT_ATTRIBUTE IoResult IO_CALL GetTheDriver(IoModuleTable* table);

/* An optional second export: a short text for users about the module as it is now, such as
 * where it found the runtime it drives, or why it lists no devices ("the ALSA configuration
 * does not parse: ..."). The host calls it on its control thread, only after a successful
 * Init and before Term, and shows the text beside the module's devices (warblex devices).
 * The module writes at most size bytes into out, NUL-terminated (cut when longer), and returns
 * IoOk; an empty text means it has nothing to say. A module without this export says nothing.
 *
 * A module defines it as:
 *   IO_MODULE_EXPORT IoResult IO_CALL GetTheStatusText(IoModuleTable* t, char* out, int32_t n)
 */
#define IO_GET_THE_STATUS_TEXT_NAME "GetTheStatusText"
typedef IoResult(IO_CALL* IoGetTheStatusTextFn)(IoModuleTable* table, char* out, int32_t size);
enum { IoStatusTextSize = 512 }; /* the buffer the host passes */
IO_EXPORT_ATTRIBUTE IoResult IO_CALL GetTheStatusText(IoModuleTable* table, char* out,
                                                      int32_t size);

#if defined(__cplusplus)
} /* extern "C" */
#endif

/* ---------------------------------------------------------------------------------------------
 * Layout pins.
 */
#if defined(__cplusplus)
#define IO_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define IO_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

#define IO_PIN_OFFSET(record, field, offset32, offset64)                                      \
    IO_STATIC_ASSERT(offsetof(record, field) == (IO_WIDE_POINTERS ? (offset64) : (offset32)), \
                     #record "." #field " offset")
#define IO_PIN_SIZE(record, size32, size64) \
    IO_STATIC_ASSERT(sizeof(record) == (IO_WIDE_POINTERS ? (size64) : (size32)), #record " size")

IO_STATIC_ASSERT(sizeof(void*) == (IO_WIDE_POINTERS ? 8 : 4), "pointer width");
IO_STATIC_ASSERT(sizeof(IoInitFn) == sizeof(void*), "function pointer width");
IO_STATIC_ASSERT(sizeof(float) == 4, "float32");

IO_PIN_OFFSET(IoModuleTable, headerReserved, 0, 0);
IO_PIN_OFFSET(IoModuleTable, interfaceVersion, 2, 2);
IO_PIN_OFFSET(IoModuleTable, versionMinor, 4, 4);
IO_PIN_OFFSET(IoModuleTable, versionMajor, 6, 6);
IO_PIN_OFFSET(IoModuleTable, moduleId, 8, 8);
IO_PIN_OFFSET(IoModuleTable, moduleName, 44, 44);
IO_PIN_OFFSET(IoModuleTable, reserved108, 108, 108);
IO_PIN_OFFSET(IoModuleTable, reservedA, 112, 112);
IO_PIN_OFFSET(IoModuleTable, reservedB, 116, 116);
IO_PIN_OFFSET(IoModuleTable, context, 120, 120);
IO_PIN_OFFSET(IoModuleTable, Init, 124, 128);
IO_PIN_OFFSET(IoModuleTable, Term, 128, 136);
IO_PIN_OFFSET(IoModuleTable, Prepare, 132, 144);
IO_PIN_OFFSET(IoModuleTable, GetInputCount, 136, 152);
IO_PIN_OFFSET(IoModuleTable, GetOutputCount, 140, 160);
IO_PIN_OFFSET(IoModuleTable, GetInputDevice, 144, 168);
IO_PIN_OFFSET(IoModuleTable, GetOutputDevice, 148, 176);
IO_PIN_OFFSET(IoModuleTable, OpenStream, 152, 184);
IO_PIN_OFFSET(IoModuleTable, CloseStream, 156, 192);
IO_PIN_OFFSET(IoModuleTable, StartStream, 160, 200);
IO_PIN_OFFSET(IoModuleTable, StopStream, 164, 208);
IO_PIN_SIZE(IoModuleTable, 168, 216);

IO_PIN_OFFSET(IoFormatInfo, flags, 0, 0);
IO_PIN_OFFSET(IoFormatInfo, reserved4, 4, 4);
IO_PIN_OFFSET(IoFormatInfo, kind, 8, 8);
IO_PIN_OFFSET(IoFormatInfo, fileExtension, 12, 12);
IO_PIN_OFFSET(IoFormatInfo, channelCount, 44, 44);
IO_PIN_OFFSET(IoFormatInfo, channelNames, 46, 46);
IO_PIN_OFFSET(IoFormatInfo, bitsPerSample, 4142, 4142);
IO_PIN_OFFSET(IoFormatInfo, bytesPerSample, 4144, 4144);
IO_PIN_OFFSET(IoFormatInfo, reserved4146, 4146, 4146);
IO_PIN_OFFSET(IoFormatInfo, maxSampleRate, 4148, 4148);
IO_PIN_OFFSET(IoFormatInfo, minSampleRate, 4152, 4152);
IO_PIN_OFFSET(IoFormatInfo, reserved4156, 4156, 4156);
IO_PIN_OFFSET(IoFormatInfo, name, 4236, 4236);
IO_PIN_SIZE(IoFormatInfo, 4304, 4304);

IO_PIN_OFFSET(IoDeviceInfo, deviceId, 0, 0);
IO_PIN_OFFSET(IoDeviceInfo, formats, 16, 16);
IO_PIN_OFFSET(IoDeviceInfo, formatCount, 86096, 86096);
IO_PIN_OFFSET(IoDeviceInfo, name, 86100, 86100);
IO_PIN_OFFSET(IoDeviceInfo, reserved86164, 86164, 86164);
IO_PIN_SIZE(IoDeviceInfo, 86168, 86168);

IO_PIN_OFFSET(IoFormatSelection, formatIndex, 0, 0);
IO_PIN_OFFSET(IoFormatSelection, reserved2, 2, 2);
IO_PIN_OFFSET(IoFormatSelection, flags, 8, 8);
IO_PIN_OFFSET(IoFormatSelection, reserved12, 12, 12);
IO_PIN_OFFSET(IoFormatSelection, kind, 16, 16);
IO_PIN_OFFSET(IoFormatSelection, channelCount, 20, 20);
IO_PIN_OFFSET(IoFormatSelection, channelMap, 22, 22);
IO_PIN_OFFSET(IoFormatSelection, bitsPerSample, 150, 150);
IO_PIN_OFFSET(IoFormatSelection, bytesPerSample, 152, 152);
IO_PIN_OFFSET(IoFormatSelection, reserved154, 154, 154);
IO_PIN_OFFSET(IoFormatSelection, sampleRate, 156, 156);
IO_PIN_SIZE(IoFormatSelection, 160, 160);

IO_PIN_OFFSET(IoStreamSettings, pan, 0, 0);
IO_PIN_OFFSET(IoStreamSettings, sampleRate, 4, 4);
IO_PIN_OFFSET(IoStreamSettings, volume, 8, 8);
IO_PIN_OFFSET(IoStreamSettings, channel, 12, 12);
IO_PIN_OFFSET(IoStreamSettings, reserved14, 14, 14);
IO_PIN_OFFSET(IoStreamSettings, gain, 16, 16);
IO_PIN_OFFSET(IoStreamSettings, validMask, 20, 20);
IO_PIN_OFFSET(IoStreamSettings, reserved22, 22, 22);
IO_PIN_SIZE(IoStreamSettings, 24, 24);

IO_PIN_OFFSET(IoStreamRecord, direction, 0, 0);
IO_PIN_OFFSET(IoStreamRecord, deviceId, 4, 4);
IO_PIN_OFFSET(IoStreamRecord, reserved20, 20, 20);
IO_PIN_OFFSET(IoStreamRecord, format, 24, 24);
IO_PIN_OFFSET(IoStreamRecord, moduleHandle, 184, 184);
IO_PIN_OFFSET(IoStreamRecord, reserved188, 188, 192);
IO_PIN_OFFSET(IoStreamRecord, userData, 192, 200);
IO_PIN_OFFSET(IoStreamRecord, reserved196, 196, 208);
IO_PIN_OFFSET(IoStreamRecord, groupKey, 200, 212);
IO_PIN_OFFSET(IoStreamRecord, ReservedOp1, 204, 216);
IO_PIN_OFFSET(IoStreamRecord, GetFilePath, 208, 224);
IO_PIN_OFFSET(IoStreamRecord, SetFilePath, 212, 232);
IO_PIN_OFFSET(IoStreamRecord, reserved216, 216, 240);
IO_PIN_OFFSET(IoStreamRecord, SetSettings, 224, 248);
IO_PIN_OFFSET(IoStreamRecord, GetSettings, 228, 256);
IO_PIN_OFFSET(IoStreamRecord, ReservedOp2, 232, 264);
IO_PIN_OFFSET(IoStreamRecord, Trigger, 236, 272);
IO_PIN_OFFSET(IoStreamRecord, Cancel, 240, 280);
IO_PIN_OFFSET(IoStreamRecord, sampleCallback, 244, 288);
IO_PIN_OFFSET(IoStreamRecord, eventCallback, 248, 296);
IO_PIN_OFFSET(IoStreamRecord, reserved252, 252, 304);
IO_PIN_SIZE(IoStreamRecord, 256, 312);

#endif /* WARBLEX_IOMODULE_IO_MODULE_INTERFACE_H */

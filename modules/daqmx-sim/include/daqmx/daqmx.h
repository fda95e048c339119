/*
 * The NI-DAQmx C calls that Warblex uses, as offered by the stand-in runtime library
 * libnicaiu.so (modules/daqmx-sim). The names and signatures are those of the NI-DAQmx C API,
 * so code written against this header runs unchanged against the stand-in.
 *
 * General rules for every call:
 *  - The result is a status: 0 or above is success, below 0 an error (DAQmxError* below).
 *    No call throws, aborts or keeps error state of its own; DAQmxGetErrorString gives a text.
 *  - Every call may be made from any thread. Calls on different tasks never wait for each
 *    other (except for the brief internal lock around the task table).
 *  - Text results are UTF-8, comma-separated lists ("Dev1, Dev2"), always zero-terminated.
 *    With bufferSize 0 (data may then be NULL) a text call returns the size the buffer needs,
 *    terminator included, as a positive status. A list that does not fit returns
 *    DAQmxErrorBufferTooSmall and leaves the buffer an empty string.
 *  - A handle is valid from a successful DAQmxLoadTask until DAQmxClearTask. A cleared or
 *    unknown handle gives DAQmxErrorInvalidTask; it is never dereferenced.
 *
 * The order of use for one task: load, set read-all-available, (get channels | start, read or
 * write in a loop, stop), clear.
 */
#ifndef WARBLEX_DAQMX_DAQMX_H
#define WARBLEX_DAQMX_DAQMX_H

#ifdef __cplusplus
extern "C" {
#endif

typedef signed char int8;
typedef unsigned char uInt8;
typedef signed short int16;
typedef unsigned short uInt16;
typedef signed int int32;
typedef unsigned int uInt32;
typedef float float32;
typedef double float64;
typedef signed long long int64;
typedef unsigned long long uInt64;
typedef uInt32 bool32;
typedef void* TaskHandle;

/* Values of the fillMode / dataLayout arguments. */
#define DAQmx_Val_GroupByChannel 0    /* all samples of channel 0, then of channel 1, ... */
#define DAQmx_Val_GroupByScanNumber 1 /* interleaved: one sample of each channel, then the next */

/* Timeout value that waits without a limit. */
#define DAQmx_Val_WaitInfinitely (-1.0)

/* Status codes. Success is 0; every error has its own negative number and its own text. */
#define DAQmxSuccess 0
#define DAQmxErrorNoSuchTask (-201001)      /* no saved task of that name */
#define DAQmxErrorInvalidTask (-201002)     /* the handle is not (or no longer) a loaded task */
#define DAQmxErrorBufferTooSmall (-201003)  /* a text or sample buffer is too small */
#define DAQmxErrorTaskNotStarted (-201004)  /* read or write on a task that is not running */
#define DAQmxErrorReadFailed (-201005)      /* the read failed (injected fault, bad source) */
#define DAQmxErrorWriteFailed (-201006)     /* the write failed (injected fault, sink error) */
#define DAQmxErrorNoSuchDevice (-201007)    /* no device of that name */
#define DAQmxErrorLoadFailed (-201008)      /* the saved task exists but cannot be loaded */
#define DAQmxErrorStartFailed (-201009)     /* the task cannot be started */
#define DAQmxErrorInvalidArgument (-201010) /* a null pointer, a bad count or layout */
#define DAQmxErrorTaskCleared (-201011)     /* the task was cleared while the call waited */
#define DAQmxErrorWrongDirection (-201012)  /* read on an output task, write on an input task */
#define DAQmxErrorTimeout (-201013)         /* the samples did not come within the timeout */
#define DAQmxErrorInternal (-201014)        /* an unexpected failure inside the runtime */
/* The read asked for samples the device had already overwritten: its buffer overran. */
#define DAQmxErrorSamplesNoLongerAvailable (-200279)

/* Devices and saved tasks of the system. */
int32 DAQmxGetSysDevNames(char* data, uInt32 bufferSize);
int32 DAQmxGetDevIsSimulated(const char device[], bool32* data);
int32 DAQmxGetSysTasks(char* data, uInt32 bufferSize);

/* Loads a saved task by name; *taskHandle is set (non-null) on success, NULL on error. */
int32 DAQmxLoadTask(const char taskName[], TaskHandle* taskHandle);
/* Accepted and remembered; reads still return exactly the samples asked for. */
int32 DAQmxSetReadReadAllAvailSamp(TaskHandle taskHandle, bool32 data);
/* The task's channel names, in task order. */
int32 DAQmxGetTaskChannels(TaskHandle taskHandle, char data[], uInt32 bufferSize);

int32 DAQmxStartTask(TaskHandle taskHandle);
/* Stops a running task; stopping a task that is not running succeeds. */
int32 DAQmxStopTask(TaskHandle taskHandle);
/* Releases the task and forgets the handle. A read blocked on the task in another thread
 * wakes and returns DAQmxErrorTaskCleared. */
int32 DAQmxClearTask(TaskHandle taskHandle);

/* Reads numSampsPerChan (> 0) samples of every channel of a started input task into
 * readArray (arraySizeInSamps must hold channels x numSampsPerChan), laid out as fillMode
 * says. Returns once all of them are there (paced by the task's clock); timeout in seconds,
 * DAQmx_Val_WaitInfinitely for no limit. *sampsPerChanRead (may be NULL) gets the count read
 * per channel, 0 on error. reserved must be NULL or is ignored. */
int32 DAQmxReadAnalogF64(TaskHandle taskHandle, int32 numSampsPerChan, float64 timeout,
                         bool32 fillMode, float64 readArray[], uInt32 arraySizeInSamps,
                         int32* sampsPerChanRead, bool32* reserved);

/* Writes numSampsPerChan samples of every channel of an output task, laid out as dataLayout
 * says. A task that is not running is started first when autoStart is non-zero, otherwise the
 * call fails with DAQmxErrorTaskNotStarted. *sampsPerChanWritten (may be NULL) gets the count
 * accepted per channel. */
int32 DAQmxWriteAnalogF64(TaskHandle taskHandle, int32 numSampsPerChan, bool32 autoStart,
                          float64 timeout, bool32 dataLayout, const float64 writeArray[],
                          int32* sampsPerChanWritten, bool32* reserved);

/* The text of a status code (an unknown code has a text too); always zero-terminated when
 * bufferSize > 0. With bufferSize 0 returns the size needed. */
int32 DAQmxGetErrorString(int32 errorCode, char errorString[], uInt32 bufferSize);

#ifdef __cplusplus
}
#endif

#endif /* WARBLEX_DAQMX_DAQMX_H */

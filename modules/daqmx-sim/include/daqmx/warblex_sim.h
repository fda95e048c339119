/*
 * Queries of the stand-in runtime libnicaiu.so that the NI-DAQmx C API does not have. They
 * exist so that tests can account for what the runtime handed out; code that must also run
 * against the real runtime does not call them.
 */
#ifndef WARBLEX_DAQMX_WARBLEX_SIM_H
#define WARBLEX_DAQMX_WARBLEX_SIM_H

#include "daqmx/daqmx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Samples per channel returned by successful reads of every task loaded under the saved task
 * name taskName (matched exactly, as the store spells it) since the library was loaded,
 * across loads, starts and clears. 0 for a name never loaded; -1 when taskName is NULL.
 * Thread-safe; the count of a read is added before the read returns. */
int64 WarblexSimSamplesRead(const char taskName[]);

/* Reads of every task loaded under taskName that failed by the read_fails_every fault, counted
 * as WarblexSimSamplesRead counts samples. */
int64 WarblexSimReadsFailed(const char taskName[]);

#ifdef __cplusplus
}
#endif

#endif /* WARBLEX_DAQMX_WARBLEX_SIM_H */

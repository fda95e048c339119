/*
 * Finds the text for a result code by a linear search of a constant table; the texts are string
 * literals, so the returned pointer stays valid for the whole program and must not be freed.
 */
#include "iomodule/io_result_text.h"

namespace {

struct ResultText {
    IoResult result;
    const char* text;
};

constexpr ResultText kResultTexts[] = {
    {IoOk, "success"},
    {IoFailed, "the operation failed"},
    {IoOutOfMemory, "out of memory"},
    {IoInvalidArgument, "invalid argument or stream not open"},
    {IoIndexOutOfRange, "device index out of range"},
    {IoVersionMismatch, "interface version mismatch"},
    {IoNotSupported, "operation not supported"},
    {IoTooLong, "text argument too long"},
};

}  // namespace

const char* IoResultText(IoResult result) {
    for (const ResultText& entry : kResultTexts) {
        if (entry.result == result)
            return entry.text;
    }
    return "unknown result";
}

/*
 * Reads texts and channels out of a copied format descriptor, bounding each text by its field size
 * and each channel by the usable count.
 */
#include "iomodule/io_format_ref.h"

#include <cstring>

#include "iomodule/format_matching.h"

namespace {

// A text field of a descriptor, which need not hold a NUL.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

}  // namespace

IoFormatRef::IoFormatRef() {
    // Zeroing gives an unset reference no channels and an empty name, so IsValidChannel refuses
    // every index.
    std::memset(&format, 0, sizeof format);
}

const char* IoFormatRef::KindText() const {
    return FormatKindText(format.kind);
}

std::string IoFormatRef::Name() const {
    return FieldText(format.name, sizeof format.name);
}

bool IoFormatRef::IsValidChannel(int32_t index) const {
    return index >= 0 && index < UsableChannelCount(format);
}

bool IoFormatRef::ChannelName(int32_t index, std::string& name) const {
    // Checked before the index reaches channelNames, since the descriptor may claim more channels
    // than the host addresses.
    if (!IsValidChannel(index))
        return false;
    name = FieldText(format.channelNames[index], sizeof format.channelNames[index]);
    return true;
}

void IoFormatRef::FillSelection(IoFormatSelection& selection) const {
    selection = BuildFormatSelection(format, formatIndex);
}

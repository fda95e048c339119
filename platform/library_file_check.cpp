/*
 * Checks that a file is an ELF file of type ET_DYN, of this build's word size, whose loadable and
 * dynamic segments lie wholly inside it. It reads the header, then walks the program headers and
 * compares their ranges with the file size, so a file cut short within those ranges is turned down
 * without being loaded.
 */
#include "platform/library_file_check.h"

#include <elf.h>

#include <cstdint>
#include <cstring>

#include "platform/read_only_file.h"

namespace platform {

namespace {

#if UINTPTR_MAX > 0xFFFFFFFFu
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

}  // namespace

bool IsCompleteSharedLibraryFile(const std::string& path) {
    ReadOnlyFile file;
    if (!file.Open(path))
        return false;
    const int64_t size = file.Size();
    ElfHeader header{};
    if (size < static_cast<int64_t>(sizeof header) ||
        file.ReadAt(0, &header, sizeof header) != static_cast<int64_t>(sizeof header)) {
        return false;
    }
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != kElfClass || header.e_type != ET_DYN ||
        header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0) {
        return false;
    }
    const uint64_t tableEnd =
        static_cast<uint64_t>(header.e_phoff) + uint64_t{header.e_phnum} * sizeof(ProgramHeader);
    // With the table at offset 64 and 10 entries of 56 bytes, tableEnd is 624, so a 600-byte file
    // fails here.
    if (tableEnd > static_cast<uint64_t>(size))
        return false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        const int64_t at = static_cast<int64_t>(header.e_phoff + i * sizeof segment);
        if (file.ReadAt(at, &segment, sizeof segment) != static_cast<int64_t>(sizeof segment)) {
            return false;
        }
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        const uint64_t end = static_cast<uint64_t>(segment.p_offset) + segment.p_filesz;
        // The first test catches a sum that wrapped round to a small value, which would pass the
        // second.
        if (end < segment.p_offset || end > static_cast<uint64_t>(size))
            return false;
    }
    return true;
}

}  // namespace platform

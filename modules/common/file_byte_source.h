#pragma once

#include <string>

#include "modules/common/byte_source.h"
#include "platform/read_only_file.h"

namespace module_common {

// The bytes of a file, opened for reading only.
class FileByteSource : public ByteSource {
  public:
    // False when the path is no readable regular file.
    bool Open(const std::string& path) { return file_.Open(path); }

    int64_t Size() const override { return file_.Size(); }
    int64_t ReadAt(int64_t offset, void* data, size_t size) const override {
        return file_.ReadAt(offset, data, size);
    }

  private:
    platform::ReadOnlyFile file_;
};

}  // namespace module_common

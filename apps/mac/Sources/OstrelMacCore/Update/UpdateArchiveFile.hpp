// A downloaded update archive: where it lies in the install's work folder, and the digests made
// as its bytes arrived, so that nothing reads it into memory again to check it.
#pragma once

#include "Update/UpdateBlake2b.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel {

struct UpdateArchiveFile {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::string sha256;           // lower-case hexadecimal
    UpdateBlake2b::Digest blake2b {};
};

} // namespace ostrel

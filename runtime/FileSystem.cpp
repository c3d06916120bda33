#include "runtime/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace reelwise {

// The calls themselves are the platform's: FileSystemPosix.cpp or
// FileSystemWindows.cpp, whichever the build takes.
FileSystem& FileSystem::Native()
{
    static FileSystem native;
    return native;
}

bool FileSystem::MakeFolders(const std::string& folder)
{
    // Paths are UTF-8 on every platform.
    const std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && std::filesystem::is_directory(path, error);
}

}  // namespace reelwise

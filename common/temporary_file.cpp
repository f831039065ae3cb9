/*
 * Makes a temporary file that is removed once it is closed, and reads a stream back from its
 * start, on Windows through a delete-on-close open and elsewhere by unlinking the name that
 * mkstemp made.
 */
#include "common/temporary_file.hpp"

#ifdef _WIN32
#include <windows.h>

#include <iterator>
#else
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkstemp is POSIX's, not C++'s
#include <unistd.h>

#include <filesystem>
#endif

#include <string>

std::FILE* temporary_file() {
#ifdef _WIN32
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH];  // as GetTempFileNameW asks
    if (GetTempPathW(static_cast<DWORD>(std::size(folder)), folder) == 0 ||
        GetTempFileNameW(folder, L"nsu", 0, name) == 0)
        return nullptr;
    // 'D': the system removes the file when its last handle is closed.
    std::FILE* file = _wfopen(name, L"w+bD");
    // A file that was made but could not be opened is deleted, so none is left behind.
    if (file == nullptr) DeleteFileW(name);
    return file;
#else
    std::error_code error;
    std::string name = (std::filesystem::temp_directory_path(error) / "nsuica-XXXXXX").string();
    const int descriptor = error ? -1 : mkstemp(name.data());
    if (descriptor == -1) return nullptr;
    // The open descriptor keeps the unlinked file alive until it is closed.
    unlink(name.c_str());
    std::FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) close(descriptor);
    return file;
#endif
}

std::string contents(std::FILE* file) {
    std::string text;
    // Rewinding first reads everything written, wherever the position stood.
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    return text;
}

// windows.h before the other Windows headers, which need its types.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/wide_text.h"

namespace kestrome {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

std::optional<FileId> IdOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info))
        return FileId{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    // A handle without FILE_READ_ATTRIBUTES, as standard output redirected by a parent may be,
    // still has its file ID; Wine gives its standard handles made from Unix descriptors no
    // volume (0, which FileId takes as unknown).
    FILE_ID_INFO id;
    if (!::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) return std::nullopt;
    std::uint64_t index = 0, high = 0;
    std::memcpy(&index, id.FileId.Identifier, sizeof index);
    std::memcpy(&high, id.FileId.Identifier + sizeof index, sizeof high);
    if (index == 0 || high != 0) return std::nullopt;  // none, or a 128-bit ID (ReFS)
    // The 32-bit serial, as GetFileInformationByHandle gives it for the same volume.
    return FileId{id.VolumeSerialNumber & 0xffffffffu, index};
}

FileKind KindOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return FileKind::Missing;
    if (::GetFileType(handle) != FILE_TYPE_DISK) return FileKind::Other;
    // FileStandardInfo needs no access right, unlike GetFileInformationByHandle.
    FILE_STANDARD_INFO info;
    if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info))
        return FileKind::Other;
    return info.Directory ? FileKind::Directory : FileKind::Regular;
}

// A handle for asking about a file or directory, open to every other use.
HANDLE QueryHandle(const std::string& name) {
    return ::CreateFileW(WideFromUtf8(name).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::optional<FileId> FileIdOf(const std::string& name) {
    const HANDLE handle = QueryHandle(name);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileId> id = IdOfHandle(handle);
    ::CloseHandle(handle);
    return id;
}

std::optional<FileId> FileIdOf(int fd) { return IdOfHandle(HandleOf(fd)); }

FileKind KindOf(const std::string& name) {
    const HANDLE handle = QueryHandle(name);
    const FileKind kind = KindOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    return kind;
}

FileKind KindOf(int fd) { return KindOfHandle(HandleOf(fd)); }

std::optional<std::uint64_t> RegularFileSize(int fd) {
    const HANDLE handle = HandleOf(fd);
    LARGE_INTEGER size;
    if (KindOfHandle(handle) != FileKind::Regular || !GetFileSizeEx(handle, &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

int OpenForReading(const std::string& name) {
    return ::_wopen(WideFromUtf8(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int OpenForWriting(const std::string& name) {
    return ::_wopen(WideFromUtf8(name).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

std::FILE* OpenStream(const std::string& name, const char* mode) {
    return ::_wfopen(WideFromUtf8(name).c_str(), WideFromUtf8(mode).c_str());
}

// The C run-time's text: the calls here that open files (_wopen, _wfopen) set errno.
std::string ErrorText(int error) { return std::strerror(error); }

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(WideFromUtf8(directory + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8FromWide(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

void PrepareStandardStreams() {
    for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    if (::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR ||
        ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR)
        ::SetConsoleOutputCP(CP_UTF8);
}

void RaiseOpenFileLimit() {
    if (::_setmaxstdio(8192) < 0) ::_setmaxstdio(2048);  // the older run-time's limit
}

std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

}  // namespace kestrome

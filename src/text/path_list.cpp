#include "text/path_list.h"

#include <vector>

namespace kestrome {

namespace {

std::wstring_view Trimmed(std::wstring_view entry) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!entry.empty() && blank(entry.front())) entry.remove_prefix(1);
    while (!entry.empty() && blank(entry.back())) entry.remove_suffix(1);
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
        entry = entry.substr(1, entry.size() - 2);
    while (entry.size() > 1 && (entry.back() == L'\\' || entry.back() == L'/'))
        entry.remove_suffix(1);
    return entry;
}

// Windows compares names without regard to case; folding the Latin letters is enough for the
// folders an installer writes, and never makes two different names equal.
wchar_t Folded(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

std::vector<std::wstring_view> Entries(std::wstring_view list) {
    std::vector<std::wstring_view> entries;
    for (;;) {
        const std::size_t end = list.find(L';');
        entries.push_back(list.substr(0, end));
        if (end == std::wstring_view::npos) return entries;
        list.remove_prefix(end + 1);
    }
}

}  // namespace

bool PathEntryNames(std::wstring_view entry, std::wstring_view folder) {
    entry = Trimmed(entry);
    folder = Trimmed(folder);
    if (entry.size() != folder.size() || entry.empty()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const bool separator =
            (entry[i] == L'\\' || entry[i] == L'/') && (folder[i] == L'\\' || folder[i] == L'/');
        if (!separator && Folded(entry[i]) != Folded(folder[i])) return false;
    }
    return true;
}

std::optional<std::wstring> PathListWith(std::wstring_view list, std::wstring_view folder) {
    for (const std::wstring_view entry : Entries(list))
        if (PathEntryNames(entry, folder)) return std::nullopt;
    // Always a separator of its own, even after a trailing one: taking the entry off again then
    // gives back the list exactly as it was.
    std::wstring with(list);
    if (!with.empty()) with += L';';
    with += folder;
    return with;
}

std::optional<std::wstring> PathListWithout(std::wstring_view list, std::wstring_view folder) {
    std::wstring without;
    bool dropped = false;
    bool first = true;
    for (const std::wstring_view entry : Entries(list)) {
        if (PathEntryNames(entry, folder)) {
            dropped = true;
            continue;
        }
        if (!first) without += L';';
        without += entry;
        first = false;
    }
    if (!dropped) return std::nullopt;
    return without;
}

}  // namespace kestrome

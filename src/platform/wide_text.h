#pragma once
// UTF-8 inside, UTF-16 at the Windows interface.
#include <string>
#include <string_view>

namespace kestrome {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace kestrome

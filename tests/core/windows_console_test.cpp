// kestrome-convert.exe on a Windows console, as cmd runs it: the console's code page is the
// user's again when it ends, and its messages reach the console as whole lines, so a Chinese
// file name in one shows as written. Windows only (under Wine in the Windows build's tests).
#ifdef _WIN32
// clang-format off
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>

namespace {

// The text on the console's screen, one cell a character.
std::wstring ScreenText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(console, &info)) return L"";
    std::wstring text(std::size_t(info.dwSize.X) * std::size_t(info.dwCursorPosition.Y + 1), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, text.data(), DWORD(text.size()), COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

std::string Utf8(const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string bytes(std::size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr,
                          nullptr);
    return bytes;
}

class WindowsConsoleTest : public ::testing::TestWithParam<UINT> {
  protected:
    void SetUp() override {
        // A console of the test's own: the tests run under pipes, without one.
        ::FreeConsole();
        ASSERT_TRUE(::AllocConsole());
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        console_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                 nullptr);
        ASSERT_NE(console_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (console_ != INVALID_HANDLE_VALUE) ::CloseHandle(console_);
        ::FreeConsole();
    }

    // Runs kestrome-convert.exe with `arguments`, its output and errors on the console.
    void Run(const std::wstring& arguments) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = startup.hStdError = console_;
        std::wstring line = L"\"" KESTROME_WINDOWS_CONVERT L"\" " + arguments;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     nullptr, &startup, &process));
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }

    HANDLE console_ = INVALID_HANDLE_VALUE;
};

TEST_P(WindowsConsoleTest, CodePageComesBackAndMessagesShowWhole) {
    const UINT page = GetParam();
    ASSERT_TRUE(::SetConsoleOutputCP(page));
    Run(L"twd97 grs67 \"C:\\沒有這個資料夾\\測站點位.txt\"");
    EXPECT_EQ(::GetConsoleOutputCP(), page);
    const std::wstring screen = ScreenText(console_);
    EXPECT_NE(screen.find(L"測站點位.txt"), std::wstring::npos) << Utf8(screen);
    EXPECT_EQ(screen.find(L'\xfffd'), std::wstring::npos) << Utf8(screen);
}

// The console's code page as a user's may be: Traditional Chinese (Big5), US English; and UTF-8,
// which stays.
INSTANTIATE_TEST_SUITE_P(CodePages, WindowsConsoleTest, ::testing::Values(950u, 437u, 65001u));

}  // namespace
#endif

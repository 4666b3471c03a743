// Tells every top-level window that a system setting has changed, as the
// Control Panel does after it wrote the user's regional settings:
//   settingchange [area]    (default "intl")
// Waits up to 5 s for each window's answer; exits with 0 when the message
// went out, 1 when it did not.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  const wchar_t* area = argc > 1 ? argv[1] : L"intl";
  DWORD_PTR answer = 0;
  const LRESULT sent =
      SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area),
                          SMTO_ABORTIFHUNG, 5000, &answer);
  if (sent == 0) {
    std::fprintf(stderr, "settingchange: the broadcast failed (error %lu)\n", GetLastError());
    return 1;
  }
  return 0;
}

// Reports what Windows holds of a shown top-level window of this session,
// found by its exact title (case and all), one name=value a line: its
// styles, rectangles and DPI.
//   windowprobe <title>
// Exits with 0 when the window was found, 1 when it was not.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

struct Search {
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t title[256];
  if (GetWindowTextW(window, title, 256) <= 0) return TRUE;
  if (std::wcscmp(title, search->title) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

void Line(const char* name, long value) { std::printf("%s=%ld\n", name, value); }

void Rect(const char* name, const RECT& r) {
  std::printf("%s=%ld,%ld,%ld,%ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

long Dpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto get = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return get != nullptr ? static_cast<long>(get(window)) : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: windowprobe <title>\n");
    return 2;
  }
  Search search{argv[1], nullptr};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  HWND window = search.found;
  if (window == nullptr) {
    std::fprintf(stderr, "windowprobe: no shown window titled so\n");
    return 1;
  }
  // Windows 10's calls, looked up: the helper starts on any version.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using ContextOfWindowFn = HANDLE(WINAPI*)(HWND);
  using AwarenessFn = int(WINAPI*)(HANDLE);
  using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE);
  const auto context_of = reinterpret_cast<ContextOfWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  const auto awareness_of = reinterpret_cast<AwarenessFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  const auto set_thread_context = reinterpret_cast<SetThreadContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
  // 0 unaware (Windows stretches it), 1 aware of the system's resolution,
  // 2 of each monitor's.
  long awareness = -1;
  if (context_of != nullptr && awareness_of != nullptr) {
    HANDLE context = context_of(window);
    awareness = awareness_of(context);
    // Every figure below as the window itself sees it.
    if (set_thread_context != nullptr) set_thread_context(context);
  }
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  std::printf("style=0x%08lx\nexstyle=0x%08lx\n", static_cast<unsigned long>(style),
              static_cast<unsigned long>(ex_style));
  Line("caption", (style & WS_CAPTION) == WS_CAPTION);
  Line("sysmenu", (style & WS_SYSMENU) != 0);
  Line("minimizebox", (style & WS_MINIMIZEBOX) != 0);
  Line("maximizebox", (style & WS_MAXIMIZEBOX) != 0);
  Line("thickframe", (style & WS_THICKFRAME) != 0);
  Line("toolwindow", (ex_style & WS_EX_TOOLWINDOW) != 0);
  Line("appwindow", (ex_style & WS_EX_APPWINDOW) != 0);
  Line("dlgmodalframe", (ex_style & WS_EX_DLGMODALFRAME) != 0);
  // The close box comes with the system menu unless the class forbids it
  // (another process's menu cannot be read).
  const auto class_style = static_cast<long>(GetClassLongPtrW(window, GCL_STYLE));
  Line("closebox", (style & WS_SYSMENU) != 0 && (class_style & CS_NOCLOSE) == 0);
  Line("owned", GetWindow(window, GW_OWNER) != nullptr);
  RECT outer;
  GetWindowRect(window, &outer);
  Rect("window", outer);
  RECT client;
  GetClientRect(window, &client);
  std::printf("client=%ld,%ld\n", client.right - client.left, client.bottom - client.top);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("clientorigin=%ld,%ld\n", origin.x, origin.y);
  Line("dpi", Dpi(window));
  HDC screen = GetDC(nullptr);
  Line("systemdpi", GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  Line("awareness", awareness);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    Rect("monitor", monitor.rcMonitor);
    Rect("workarea", monitor.rcWork);
  }
  std::printf("desktop=%d,%d,%d,%d\n", GetSystemMetrics(SM_XVIRTUALSCREEN),
              GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
              GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return 0;
}

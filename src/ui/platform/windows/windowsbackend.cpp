// Windows: the regional settings as the user keeps them, read afresh when
// Windows tells the windows of a change, the thin border of a window that
// cannot be resized, and the frame a window is placed by.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>
#include <string>

#include "ui/platform/backend.h"

namespace korvane {
namespace {

// HKCU\Control Panel\International holds the user's regional settings with
// their own overrides (sDecimal, sThousand), as the Region settings write
// them. Read there first: GetLocaleInfoEx answers the same on Windows, but
// under wine a running process keeps the separators it read first, while
// the registry already holds the new ones.
std::optional<std::u16string> RegistryText(const wchar_t* value) {
  wchar_t buffer[16];
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", value, RRF_RT_REG_SZ,
                   nullptr, buffer, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

std::optional<std::u16string> LocaleText(LCTYPE type) {
  wchar_t buffer[16];
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 16);
  if (length <= 0) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

std::optional<std::u16string> Separator(const wchar_t* registry_value, LCTYPE type) {
  if (auto text = RegistryText(registry_value)) return text;
  return LocaleText(type);
}

// Windows sends every top-level window WM_SETTINGCHANGE with "intl" when
// the user changes the regional settings. Qt 6.4's windows platform turns
// it into no locale change, so the application is told here, as the other
// platforms tell it: with QEvent::LocaleChange.
class TSettingChangeWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "windows_generic_MSG" && type != "windows_dispatcher_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SETTINGCHANGE || msg->lParam == 0) return false;
    const auto* area = reinterpret_cast<const wchar_t*>(msg->lParam);
    if (std::wstring_view(area) != L"intl") return false;
    // Each top-level window hears the broadcast; one reload is enough.
    if (!posted_) {
      posted_ = true;
      QCoreApplication::postEvent(QCoreApplication::instance(), new TLocaleChangeEvent(*this));
    }
    return false;
  }

 private:
  class TLocaleChangeEvent : public QEvent {
   public:
    explicit TLocaleChangeEvent(TSettingChangeWatch& watch)
        : QEvent(QEvent::LocaleChange), watch_(watch) {}
    ~TLocaleChangeEvent() override { watch_.posted_ = false; }

   private:
    TSettingChangeWatch& watch_;
  };

  bool posted_ = false;
};

// The frame Windows gives a window, in device pixels: its outer rectangle
// (GetWindowRect) less its client area. Known as soon as the window exists,
// shown or not, for the style it was made with; Qt's own report of it
// before the window is shown may be none.
bool FrameOf(const QWidget& window, QMargins& extents) {
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr || handle->handle() == nullptr) return false;
  const auto hwnd = reinterpret_cast<HWND>(handle->winId());
  RECT outer;
  RECT client;
  POINT origin{0, 0};
  if (IsIconic(hwnd) || !GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client) ||
      !ClientToScreen(hwnd, &origin)) {
    return false;
  }
  extents =
      QMargins(static_cast<int>(origin.x - outer.left), static_cast<int>(origin.y - outer.top),
               static_cast<int>(outer.right - (origin.x + client.right)),
               static_cast<int>(outer.bottom - (origin.y + client.bottom)));
  return extents.left() >= 0 && extents.top() >= 0 && extents.right() >= 0 && extents.bottom() >= 0;
}

class TWindowsBackend : public TPlatformBackend {
 public:
  void Install() override { QCoreApplication::instance()->installNativeEventFilter(&watch_); }

  void SetTitleButtons(QWidget& window, TitleButtons /*buttons*/) override {
    // The windows list their buttons in their flags already; a fixed size
    // gets the thin border of a window that cannot be resized.
    window.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
  }

  // Nothing to ask: the frame is there once the window is made.
  bool SendFrameRequest(QWidget& window) override { return window.windowHandle() != nullptr; }
  bool AwaitFrameExtents(QWidget& window, QMargins& extents, int /*timeout_ms*/) override {
    return FrameOf(window, extents);
  }
  bool ReadFrameExtents(const QWidget& window, QMargins& extents) override {
    return FrameOf(window, extents);
  }

  void ActivateOnShow(QWidget& window) override {
    // The show event comes before the window is on screen; activating it
    // then would be undone by the showing itself, so it waits for the
    // event loop (and is dropped with the window, its context).
    QMetaObject::invokeMethod(
        &window,
        [&window]() noexcept {
          if (window.isVisible()) window.activateWindow();
        },
        Qt::QueuedConnection);
  }

  // Scan codes of set 1, as Windows reports them for A to Z.
  quint32 LetterScanCode(int index) override {
    static constexpr quint32 kCodes[26] = {0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};
    return index >= 0 && index < 26 ? kCodes[index] : 0;
  }

  bool IsKeypadSeparator(quint32 native_virtual_key) override {
    return native_virtual_key == VK_DECIMAL || native_virtual_key == VK_SEPARATOR;
  }

  RegionalTexts RegionalSeparators() override {
    RegionalTexts texts;
    texts.decimal = Separator(L"sDecimal", LOCALE_SDECIMAL);
    texts.thousands = Separator(L"sThousand", LOCALE_STHOUSAND);
    return texts;
  }

 private:
  TSettingChangeWatch watch_;
};

}  // namespace

std::unique_ptr<TPlatformBackend> MakeWindowsBackend() {
  return std::make_unique<TWindowsBackend>();
}

}  // namespace korvane

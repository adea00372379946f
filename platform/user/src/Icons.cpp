// Icons: the program's own icons by number (image files compiled into the
// program) and the system's stock icons. An icon loaded by number is shared,
// as LoadIcon's icons are: DestroyIcon leaves it alone.
#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <map>
#include <vector>

#include "UserInternal.h"
#include "gdi/ImageDC.h"

namespace {

// Turns icon numbers into HICON handles. RegisterProgramIcon stores a copy of the encoded image
// bytes under a number; LoadIconW decodes them, or takes a stock picture from the Qt style, at the
// first request and caches the handle so that later requests get the same one. DestroyIcon looks
// through that cache to tell shared icons from those it must free. One mutex guards both maps.
std::mutex g_iconMu;
std::map<UINT, std::vector<unsigned char>> g_iconData;
std::map<UINT, HICON> g_loaded;  // shared icons by number (stock ones too)

// Keeps stock icons apart from program icons in g_loaded: stock 32513 is cached under 0x10000 +
// 32513 = 98049, beyond the 16-bit numbers IS_INTRESOURCE lets through.
constexpr UINT kStockBase = 0x10000;

QImage StockImage(UINT id) {
  QStyle::StandardPixmap which = QStyle::SP_TitleBarMenuButton;
  switch (id) {
    case 32513: which = QStyle::SP_MessageBoxCritical; break;   // hand
    case 32514: which = QStyle::SP_MessageBoxQuestion; break;
    case 32515: which = QStyle::SP_MessageBoxWarning; break;    // exclamation
    case 32516: which = QStyle::SP_MessageBoxInformation; break;  // asterisk
    default: break;
  }
  // With no application object there is no style to ask, so the caller gets a transparent 32x32
  // image, which still counts as a picture.
  if (QApplication::instance() && QApplication::style()) {
    QImage image = QApplication::style()->standardIcon(which).pixmap(32, 32).toImage();
    if (!image.isNull()) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  QImage blank(32, 32, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  return blank;
}

}  // namespace

namespace platform {

void RegisterProgramIcon(UINT id, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(g_iconMu);
  auto bytes = static_cast<const unsigned char*>(data);
  g_iconData[id].assign(bytes, bytes + size);
}

}  // namespace platform

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  const bool stock = !instance && id >= 32512 && id <= 32518;
  const UINT key = stock ? kStockBase + id : id;
  // Held until the new handle is cached, so two threads asking for one number cannot make two
  // icons of it.
  std::lock_guard<std::mutex> lock(g_iconMu);
  if (auto it = g_loaded.find(key); it != g_loaded.end()) return it->second;
  QImage image;
  if (stock) {
    image = StockImage(id);
  } else if (auto it = g_iconData.find(id); it != g_iconData.end()) {
    image = QImage::fromData(it->second.data(), static_cast<int>(it->second.size()));
  }
  if (image.isNull()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HICON icon = platform::gdi::MakeIcon(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  g_loaded[key] = icon;
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_iconMu);
    // The map is keyed by number, so finding a handle takes a walk over its values.
    for (auto& [key, shared] : g_loaded)
      if (shared == icon) return TRUE;
  }
  if (!platform::gdi::IconImage(icon)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::gdi::DestroyIconImage(icon);
  return TRUE;
}

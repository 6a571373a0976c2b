#include "modules/desktop/screens.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>

#include "modules/desktop/application.h"
#include "modules/desktop/conversions.h"

namespace dqv {
namespace {

template <class Reply>
auto Owned(Reply* reply) {
  return std::unique_ptr<Reply, void (*)(void*)>(reply, std::free);
}

/// The rectangles in a property of the root window, in the server's pixels.
std::vector<QRect> ReadAreas(xcb_connection_t* server, std::string_view name) {
  constexpr std::uint32_t kMostNumbers = 256;
  const auto atom = Owned(
      xcb_intern_atom_reply(server, xcb_intern_atom(server, 1, static_cast<WORD>(name.size()), name.data()), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(server)).data->root;
  const auto property = Owned(xcb_get_property_reply(
      server, xcb_get_property(server, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, kMostNumbers), nullptr));
  if (!property || property->format != 32) return {};

  std::vector<QRect> areas;
  const auto* numbers = static_cast<const std::int32_t*>(xcb_get_property_value(property.get()));
  for (std::uint32_t left = property->value_len; left >= 4; left -= 4, numbers += 4) {
    areas.emplace_back(numbers[0], numbers[1], numbers[2], numbers[3]);
  }
  return areas;
}

/// With several monitors Qt ignores the panels, so the window manager is asked directly. Some publish an area for each
/// monitor; the others only one for the whole desktop.
std::vector<QRect> PublishedWorkAreas() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || QGuiApplication::screens().size() < 2) return {};
  std::vector<QRect> areas = ReadAreas(x11->connection(), "_GTK_WORKAREAS_D0");
  return areas.empty() ? ReadAreas(x11->connection(), "_NET_WORKAREA") : areas;
}

QRect WorkAreaOf(const QScreen& screen, const std::vector<QRect>& published) {
  // Qt scales each monitor about its own corner.
  const QPoint corner = screen.geometry().topLeft();
  const qreal scale = screen.devicePixelRatio();
  for (const QRect& area : published) {
    const QRect inside = screen.geometry() & QRect(corner + (area.topLeft() - corner) / scale, area.size() / scale);
    if (!inside.isEmpty()) return inside;
  }
  return screen.availableGeometry();
}

}  // namespace

std::vector<MonitorInfo> ListMonitors() {
  std::vector<MonitorInfo> monitors;
  if (!Application::HasScreens()) return monitors;
  const std::vector<QRect> workAreas = PublishedWorkAreas();
  for (const QScreen* screen : QGuiApplication::screens()) {
    monitors.push_back({.name = FromQt(screen->name()),
                        .rect = FromQt(screen->geometry()),
                        .workArea = FromQt(WorkAreaOf(*screen, workAreas)),
                        .depth = screen->depth(),
                        .isPrimary = screen == QGuiApplication::primaryScreen()});
  }
  return monitors;
}

}  // namespace dqv

/*
 * Finds, measures, captures and closes windows on one X display through an xcb connection, and
 * clicks and types by running xdotool as a separate process on the same display. FindWindow takes
 * a single look at the root's children and the two waits repeat it; the window found goes on to
 * the calls that measure, click, capture or close. A failed connection stays null, so Connected()
 * has to hold before a call that asks the server.
 */
#include "tests/programs/XDisplayDriver.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/programs/BuiltPrograms.h"

namespace programs {
namespace {

constexpr int XdotoolMs = 10000;

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
  // xcb allocates replies with malloc and leaves freeing them to the caller. A failed request
  // gives null, which is held without a call to free, so callers test the result like any pointer.
  return {reply, &std::free};
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto reply = Owned(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string TextProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) {
  const auto reply = Owned(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
  if (!reply) return {};
  // The limit of 1024 counts 32-bit units, so up to 4096 bytes arrive. An absent property, or one
  // of another type, has length 0 and gives an empty string. The bytes need not end in a zero,
  // hence the explicit length.
  const char* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

XDisplayDriver::XDisplayDriver(const QString& display) : display_(display) {
  // xcb_connect returns an object even when it fails, so the error has to be asked for and the
  // failed object still released.
  xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XDisplayDriver::~XDisplayDriver() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

std::optional<XDisplayDriver::Window> XDisplayDriver::FindWindow(const std::string& title) {
  // Without a window manager the programs' top-level windows are the root's children.
  const auto tree =
      Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return std::nullopt;
  const xcb_atom_t netName = Atom(connection_, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(connection_, "UTF8_STRING");
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    // A window can be destroyed after the tree was read; its attributes then have no reply and it
    // is passed over.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (TextProperty(connection_, children[i], netName, utf8) == title ||
        TextProperty(connection_, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title)
      return children[i];
  }
  return std::nullopt;
}

std::optional<XDisplayDriver::Window> XDisplayDriver::WaitForWindow(const std::string& title,
                                                                    int ms) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // Looking before checking the time finds a window that is already shown even with `ms` at 0.
    if (const auto window = FindWindow(title)) return window;
    if (waited.elapsed() > ms) return std::nullopt;
    QThread::msleep(PollMs);
  }
}

bool XDisplayDriver::WaitUntilGone(const std::string& title, int ms) {
  QElapsedTimer waited;
  waited.start();
  // A window that is unmapped but not destroyed counts as gone too, since FindWindow skips it.
  while (FindWindow(title)) {
    if (waited.elapsed() > ms) return false;
    QThread::msleep(PollMs);
  }
  return true;
}

int XDisplayDriver::Height(Window window) {
  const auto geometry =
      Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  return geometry ? geometry->height : 0;
}

bool XDisplayDriver::RunXdotool(const QStringList& arguments) {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display_);
  xdotool.setProcessEnvironment(environment);
  xdotool.start("xdotool", arguments);
  // waitForFinished is false both when xdotool cannot start and when the time runs out; QProcess's
  // destructor then kills a run still going.
  return xdotool.waitForFinished(XdotoolMs) && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

bool XDisplayDriver::Click(Window window, int x, int y) {
  // --sync holds the click back until the pointer has moved, so a second click in a row needs a
  // different point.
  return RunXdotool({"mousemove", "--sync", "--window", QString::number(window), QString::number(x),
                     QString::number(y), "click", "1"});
}

bool XDisplayDriver::Type(const std::string& text) {
  return RunXdotool({"type", "--delay", "20", QString::fromStdString(text)});
}

bool XDisplayDriver::Key(const std::string& keys) {
  return RunXdotool({"key", QString::fromStdString(keys)});
}

std::optional<Picture> XDisplayDriver::Capture(Window window) {
  const auto geometry =
      Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  if (!geometry) return std::nullopt;
  const auto image = Owned(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                    geometry->height, ~std::uint32_t{0}),
      nullptr));
  // 24-bit colour comes as four bytes a pixel, blue, green, red and one unused byte in the
  // server's least significant first order, the other way round in its most significant first.
  constexpr int BytesPerPixel = 4;
  Picture picture{geometry->width, geometry->height, {}};
  const auto count = static_cast<std::size_t>(picture.width) * picture.height;
  // The loop below relies on four bytes a pixel: a 10 by 10 window has to give exactly 400 bytes.
  if (!image || (image->depth != 24 && image->depth != 32) ||
      xcb_get_image_data_length(image.get()) != static_cast<int>(count * BytesPerPixel))
    return std::nullopt;
  const std::uint8_t* data = xcb_get_image_data(image.get());
  const bool leastFirst = xcb_get_setup(connection_)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  picture.pixels.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + i * BytesPerPixel;
    // Orange, 0xFF8000, arrives least significant first as 00 80 FF and an unused byte, so red is
    // p[2]; in the other order the unused byte comes first and red is p[1].
    const std::uint32_t red = leastFirst ? p[2] : p[1], green = leastFirst ? p[1] : p[2],
                        blue = leastFirst ? p[0] : p[3];
    picture.pixels.push_back(red << 16 | green << 8 | blue);
  }
  return picture;
}

void XDisplayDriver::RequestClose(Window window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(connection_, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(connection_, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window,
  // here the program under test.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // xcb buffers requests, and nothing here waits for a reply that would push this one out.
  xcb_flush(connection_);
}

}  // namespace programs

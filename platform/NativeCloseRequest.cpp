#include "platform/NativeCloseRequest.h"

#include <QtGui/qtguiglobal.h>

#include <QByteArray>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace platform {

#ifdef _WIN32

bool IsNativeCloseRequest(const QByteArray& eventType, void* message) {
  if (eventType != "windows_generic_MSG") return false;
  return static_cast<const MSG*>(message)->message == WM_CLOSE;
}

#elif QT_CONFIG(xcb)

namespace {

// The two atoms of a close request: a WM_PROTOCOLS client message whose first word is
// WM_DELETE_WINDOW.
struct CloseRequestAtoms {
  xcb_atom_t protocols = XCB_ATOM_NONE;
  xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Asked of the server once, at the first client message: the toolkit has made both atoms then.
const CloseRequestAtoms& AtomsOfTheDisplay() {
  static const CloseRequestAtoms atoms = [] {
    CloseRequestAtoms found;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return found;
    found.protocols = ExistingAtom(x11->connection(), "WM_PROTOCOLS");
    found.deleteWindow = ExistingAtom(x11->connection(), "WM_DELETE_WINDOW");
    return found;
  }();
  return atoms;
}

}  // namespace

bool IsNativeCloseRequest(const QByteArray& eventType, void* message) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event sent by another client, as a window manager sends this one.
  if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  const CloseRequestAtoms& atoms = AtomsOfTheDisplay();
  return client->format == 32 && atoms.protocols != XCB_ATOM_NONE &&
         client->type == atoms.protocols && client->data.data32[0] == atoms.deleteWindow;
}

#else

bool IsNativeCloseRequest(const QByteArray&, void*) { return false; }

#endif

}  // namespace platform

// Telling the window system's close request for a window apart among its native messages.
#pragma once

class QByteArray;

namespace platform {

// True when `message`, a native event of the kind `eventType` names as Qt hands it to a window,
// asks that window to close: WM_DELETE_WINDOW on X11, WM_CLOSE on Windows. False on platforms
// without native close requests.
bool IsNativeCloseRequest(const QByteArray& eventType, void* message);

}  // namespace platform

/* Finding a program's top-level window on an X display as a window manager or a user does: by
   its title, once it is mapped. Shared by the window closer and the tests that drive the real
   program. */
#pragma once

#include <X11/Xlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interns the window-manager atoms, as a window manager does before any program starts: on a
   bare X server they do not exist yet, and toolkits that only look them up would otherwise
   announce no close protocol at all. */
void internWindowManagerAtoms (Display* display);

/* The window's title (_NET_WM_NAME or WM_NAME), to be freed with free(); NULL without one. */
char* windowTitle (Display* display, Window window);

/* Whether the window is mapped and all its ancestors are. */
int isViewable (Display* display, Window window);

/* A viewable window under the root whose title contains text, searched two levels deep in case
   a window manager reparents; 0 when there is none. */
Window findWindowTitled (Display* display, const char* text);

#ifdef __cplusplus
}
#endif

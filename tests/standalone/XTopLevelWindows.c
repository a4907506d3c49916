/*
 * Finds a program's top-level window by its title. findWindowTitled walks down from the root,
 * reading each window's title through windowTitle, which tries _NET_WM_NAME before WM_NAME. It
 * keeps the first window whose title contains the text and that isViewable reports as viewable.
 * Titles come back as heap strings that the caller frees.
 */
#define _GNU_SOURCE
#include "XTopLevelWindows.h"

#include <stdlib.h>
#include <string.h>

void internWindowManagerAtoms (Display* display)
{
    const char* names[] = { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE" };

    for (size_t i = 0; i < sizeof (names) / sizeof (names[0]); ++i)
        XInternAtom (display, names[i], False);

    XSync (display, False);
}

static char* textProperty (Display* display, Window window, const char* name)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = NULL;
    char* text = NULL;

    /* Asks for at most 1024 32-bit units and takes only 8-bit data as text, so a longer title is
       cut short. */
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1024, False,
                            AnyPropertyType, &type, &format, &count, &remaining, &data) == Success
        && data != NULL && format == 8 && count > 0)
    {
        /* The copy is bounded by count, since it does not rely on the property data being
           terminated. */
        text = strndup ((const char*) data, count);
    }

    if (data != NULL)
        XFree (data);

    return text;
}

/* Toolkits put the title in _NET_WM_NAME, in WM_NAME or in both, as STRING or UTF8_STRING. */
char* windowTitle (Display* display, Window window)
{
    char* title = textProperty (display, window, "_NET_WM_NAME");
    return title != NULL ? title : textProperty (display, window, "WM_NAME");
}

int isViewable (Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
}

/* Searches the root's children and, in case a window manager reparents them, their children. */
static Window findWindow (Display* display, Window parent, const char* text, int depth)
{
    Window root, parentOfParent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;

    if (! XQueryTree (display, parent, &root, &parentOfParent, &children, &count))
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        char* title = windowTitle (display, children[i]);

        /* Viewability is checked last, so its round trip is made only for windows whose title
           matches. */
        if (title != NULL && strstr (title, text) != NULL && isViewable (display, children[i]))
            found = children[i];

        free (title);

        /* Depth starts at 0 and recursion happens at depths 0 and 1, so the search reaches the
           root's great-grandchildren and stops at the first match. */
        if (found == 0 && depth < 2)
            found = findWindow (display, children[i], text, depth + 1);
    }

    if (children != NULL)
        XFree (children);

    return found;
}

Window findWindowTitled (Display* display, const char* text)
{
    return findWindow (display, DefaultRootWindow (display), text, 0);
}

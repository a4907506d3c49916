/* Starts a program on the current X display, waits for its mapped top-level window whose title
   contains a given text, prints it and asks it to close the way a window manager's close
   button does (WM_DELETE_WINDOW); then waits for the program to quit.

   usage: close_window <title text> <timeout seconds> <program> [arguments...]

   With an empty title text it only runs the program with the window-manager atoms in place
   (for programs that open and close their windows themselves) and returns its exit status.

   Like a window manager it interns the window-manager atoms before the program starts.

   With MORVANE_SCREENSHOT=<file> set, the window is photographed (ImageMagick's import) before
   it is closed.

   Exits with the program's own exit status once it quit after the request; 1 when no window
   appeared in time, the program ended before that, or it did not quit; 128 + n when it was
   killed by signal n; 2 on bad usage. */

#define _GNU_SOURCE
#include "XTopLevelWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static int ignoreErrors (Display* display, XErrorEvent* event)
{
    /* Windows may vanish between listing and inspecting them. */
    (void) display;
    (void) event;
    return 0;
}

static int supportsDelete (Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = NULL;
    int count = 0, supported = 0;

    if (XGetWMProtocols (display, window, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            supported |= (protocols[i] == deleteWindow);

        XFree (protocols);
    }

    return supported;
}

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/* Returns 1 once the child has ended, storing its wait status. */
static int hasEnded (pid_t child, int* status)
{
    return waitpid (child, status, WNOHANG) == child;
}

static int exitCodeOf (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    fprintf (stderr, "close_window: the program was killed by signal %d\n", WTERMSIG (status));
    return 128 + WTERMSIG (status);
}

static void takeScreenshot (Window window, const char* file)
{
    char id[32];
    snprintf (id, sizeof (id), "0x%lx", (unsigned long) window);

    /* Give the program a moment to paint its first frame. */
    usleep (1500 * 1000);

    pid_t importer = fork();

    if (importer == 0)
    {
        execlp ("import", "import", "-window", id, file, (char*) NULL);
        _exit (127);
    }

    int status = 0;

    if (importer > 0)
        waitpid (importer, &status, 0);

    if (importer < 0 || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        fprintf (stderr, "close_window: the screenshot failed\n");
    else
        printf ("screenshot %s\n", file);
}

static void stopChild (pid_t child)
{
    int status;
    kill (child, SIGKILL);
    waitpid (child, &status, 0);
}

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf (stderr, "usage: close_window <title text> <timeout seconds> <program> [arguments...]\n");
        return 2;
    }

    const char* text = argv[1];
    const double timeout = atof (argv[2]);
    XSetErrorHandler (ignoreErrors);

    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "close_window: cannot open the X display\n");
        return 1;
    }

    internWindowManagerAtoms (display);

    fflush (stdout);
    pid_t child = fork();

    if (child < 0)
    {
        perror ("close_window: fork");
        return 1;
    }

    if (child == 0)
    {
        execvp (argv[3], argv + 3);
        perror ("close_window: cannot start the program");
        _exit (127);
    }

    int status = 0;
    Window window = 0;
    double deadline = now() + timeout;

    if (*text == 0)
    {
        while (now() < deadline)
        {
            if (hasEnded (child, &status))
            {
                XCloseDisplay (display);
                return exitCodeOf (status);
            }

            usleep (50 * 1000);
        }

        fprintf (stderr, "close_window: the program did not end in time\n");
        stopChild (child);
        return 1;
    }

    while (window == 0 && now() < deadline)
    {
        if (hasEnded (child, &status))
        {
            fprintf (stderr, "close_window: the program ended before its window appeared\n");
            exitCodeOf (status);
            return 1;
        }

        window = findWindowTitled (display, text);

        if (window == 0)
            usleep (100 * 1000);
    }

    if (window == 0)
    {
        fprintf (stderr, "close_window: no window titled \"%s\" appeared\n", text);
        stopChild (child);
        return 1;
    }

    XWindowAttributes attributes;
    XGetWindowAttributes (display, window, &attributes);
    char* title = windowTitle (display, window);
    printf ("window 0x%lx \"%s\" %dx%d\n", (unsigned long) window, title != NULL ? title : "",
            attributes.width, attributes.height);
    free (title);
    fflush (stdout);

    const char* screenshot = getenv ("MORVANE_SCREENSHOT");

    if (screenshot != NULL && *screenshot != 0)
        takeScreenshot (window, screenshot);

    Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    if (! supportsDelete (display, window, deleteWindow))
    {
        fprintf (stderr, "close_window: the window does not accept WM_DELETE_WINDOW\n");
        stopChild (child);
        return 1;
    }

    XEvent event;
    memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    printf ("sent WM_DELETE_WINDOW\n");
    fflush (stdout);

    deadline = now() + timeout;
    double nextNudge = now() + 2.0;
    Atom nudge = XInternAtom (display, "_MORVANE_CLOSE_NUDGE", False);

    while (now() < deadline)
    {
        if (hasEnded (child, &status))
        {
            XCloseDisplay (display);
            return exitCodeOf (status);
        }

        /* Xlib may read the request into its queue while the toolkit is busy with another call,
           and the toolkit's loop only looks again when its connection has more to read; on a
           bare X server nothing else ever arrives. A property change on the window is that
           something, as any pointer motion would be on a desktop. */
        if (now() > nextNudge)
        {
            unsigned char one = 1;
            XChangeProperty (display, window, nudge, XA_INTEGER, 8, PropModeReplace, &one, 1);
            XSync (display, False);
            nextNudge = now() + 2.0;
        }

        usleep (50 * 1000);
    }

    fprintf (stderr, "close_window: the program did not quit after its window was closed\n");
    stopChild (child);
    XCloseDisplay (display);
    return 1;
}

/* A stand-in for the JACK client library, for the tests that build the standalone program's shell
   or run the program: it answers every client that asks to open as a machine without a running
   JACK server does.

   The real library starts a thread of its own for each client it opens and gives it about a
   second to run; on a loaded machine the thread may not, and the library then crashes or hangs
   the program. No test talks to a JACK server, yet the toolkit looks for one each time it lists
   the audio devices (some ninety times a run). */

#include <stddef.h>

enum { failure = 0x01, serverFailed = 0x10 };

void* jack_client_open (const char* name, int options, int* status, ...)
{
    (void) name;
    (void) options;

    if (status != NULL)
        *status = failure | serverFailed;

    return NULL;
}

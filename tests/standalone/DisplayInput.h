#pragma once

namespace testing_support
{
/** Hands on, now, the display's events that the toolkit has read but not handled yet.

    The toolkit handles the display's events when its connection to the display has something
    to read. Events that the display library read while the toolkit asked or told the display
    something (whether its window has the focus, say, or a picture to show) wait in that
    library's queue, unhandled, until something more comes in; a desktop sends more all the
    time, a test's display may send nothing. Does nothing without an X display. */
void handleWaitingDisplayInput();
} // namespace testing_support

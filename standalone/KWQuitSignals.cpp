#include "KWQuitSignals.h"

#if JUCE_LINUX || JUCE_BSD

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int quitSignals[] { SIGTERM, SIGHUP, SIGINT };

struct sigaction previousActions[std::size (quitSignals)];

// The handler runs on whatever thread the kernel picks, the audio thread included, and may
// still be writing as the handlers are put back: the pipe lives as long as the process, so that
// its descriptor never names another file.
int signalPipe[2] { -1, -1 };

/** Opens the pipe the first time; whether it is open. */
bool signalPipeIsOpen()
{
    static const bool opened = ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
    return opened;
}

/** Empties the pipe; whether it held anything. */
bool drainSignalPipe()
{
    unsigned char bytes[64];
    bool anyRead = false;

    while (::read (signalPipe[0], bytes, sizeof (bytes)) > 0)
        anyRead = true;

    return anyRead;
}

extern "C" void writeSignalToPipe (int signalNumber)
{
    const auto savedErrno = errno;
    const auto byte = (unsigned char) signalNumber;
    // A full pipe already holds a request that the message thread has yet to read.
    [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);

    errno = savedErrno;
}
} // namespace

KWQuitSignals::KWQuitSignals (std::function<void()> callback)
    : onQuitRequest (std::move (callback))
{
    if (! signalPipeIsOpen())
        return;

    // Signals that came before, to an earlier instance of the program's application, are theirs.
    drainSignalPipe();

    juce::LinuxEventLoop::registerFdCallback (signalPipe[0], [this] (int) { readPipe(); });

    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset (&action.sa_mask);
    // Device and file calls on other threads carry on after the handler, not fail with EINTR.
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
}

KWQuitSignals::~KWQuitSignals()
{
    if (! signalPipeIsOpen())
        return;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &previousActions[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
}

void KWQuitSignals::readPipe()
{
    if (drainSignalPipe() && onQuitRequest != nullptr)
        onQuitRequest();
}

#else

KWQuitSignals::KWQuitSignals (std::function<void()> callback) : onQuitRequest (std::move (callback)) {}
KWQuitSignals::~KWQuitSignals() = default;
void KWQuitSignals::readPipe() {}

#endif

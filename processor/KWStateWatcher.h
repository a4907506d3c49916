#pragma once

#include "KWIdentifiers.h"
#include "KWSequencer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class KWProcessor;

/** Watches the processor's state for the host: keeps a copy of the whole state that any thread
    can read without waiting for the model thread, and tells the host when the user changed
    something the host cannot see as a parameter.

    The copy (the published state) is taken on the model thread: after every host save and
    restore, and on a timer (every tickMs) whenever the state tree or the model changed since
    the last copy. A host thread that cannot reach the model thread in time (see
    KWMessageThreadGuard) answers its save from it (writeLatest), with every parameter at its
    current value; a restore it cannot apply at once is published as it comes (publishRestore),
    so that a save right after it returns it, and applied by the model thread later.

    What the host is told: the pattern, the sequences' settings, the MIDI outputs, the MIDI-learn
    map, the input-mono flag, the editor's size (looked at on every tick, so a change made on any
    thread, saved or not, is seen; a look reads a few hundred values and compares them) and every
    other change of the state tree (presets, quick slots) call updateHostDisplay with a
    non-parameter state change, once until the host next saves or restores a state that holds
    them. Changes made inside a QuietScope or a ParameterScope are not the user's: a restore, the
    editor being built, a host parameter reaching the model, a save's own writes. Parameter values
    travel as parameters and are never reported here.

    Each change of the user's that a look finds counts one generation. Every published state
    carries the generation it holds, and the host is told again of changes that the state it took
    last does not hold: a save answered from a copy taken just before an edit does not settle
    that edit.

    Threads: construction, destruction, the scopes, publish and the timer on the model thread;
    writeLatest, publishRestore, takePendingRestore, isRestorePending, getGeneration and
    hostTookState on any thread but the audio thread (they hold a spin lock for a pointer copy,
    never while the state is copied). writeLatest also waits for the processor's
    parameterRestoreLock, so that it never returns the parameters of one restore with the rest
    of another; the wait is short, as that lock is held only while a restore sets its parameters
    and publishes its tree, and its holder never waits for another thread. */
class KWStateWatcher : private juce::ValueTree::Listener,
                       private juce::Timer
{
public:
    /** How often the timer looks for changes. */
    static constexpr int tickMs = 250;

    /** Starts watching the processor's state tree and model, which must be fully built, and
        takes the model as it stands as seen. Publishes nothing: the processor publishes once
        it has set itself up (publishCurrent). */
    explicit KWStateWatcher (KWProcessor&);
    ~KWStateWatcher() override;

    /** While one exists, changes to the state tree are not the user's. With takeAsSeen, the
        model as it stands when the outermost scope ends counts as already seen (a restore, an
        editor being built), and the state is published at the next tick; without it (a save
        writing the model into the tree) only the tree's changes are passed over. Changes the
        user made before the scope are looked at first and reach the host at the next tick. It
        copies nothing and calls no host, so it may open inside the toolkit's parameter
        callbacks. Model thread. */
    class QuietScope
    {
    public:
        QuietScope (KWStateWatcher&, bool takeAsSeen);
        ~QuietScope();

    private:
        KWStateWatcher& watcher;
        JUCE_DECLARE_NON_COPYABLE (QuietScope)
    };

    /** While one exists, a host parameter is reaching the model: what that saves into the state
        tree is not the user's, and when it saved anything, the model as it stands at the end
        counts as seen. Changes the user made before are looked at first, so that the
        parameter's own changes do not hide them. It may open inside the toolkit's parameter
        callbacks. Model thread. */
    class ParameterScope
    {
    public:
        explicit ParameterScope (KWStateWatcher&);
        ~ParameterScope();

    private:
        KWStateWatcher& watcher;
        const std::uint32_t treeChangesBefore;
        JUCE_DECLARE_NON_COPYABLE (ParameterScope)
    };

    /** Publishes state, a copy of the whole state tree that nothing else will change, with the
        model saved into it and holding the changes seen so far. Ignored while a restore waits.
        Model thread. */
    void publish (juce::ValueTree state);

    /** Publishes the state tree and the model as they stand. Model thread. */
    void publishCurrent();

    /** Publishes a restored tree that the model has not taken yet and keeps it for
        takePendingRestore; replaces any restore still waiting. */
    void publishRestore (juce::ValueTree restored);

    /** The restore still waiting, taken away (invalid when none). It stays the published state
        until the model thread publishes the state it restored. */
    juce::ValueTree takePendingRestore();

    bool isRestorePending() const;

    /** Writes the published state as the host chunk, every parameter at its current value.
        Never waits for the model thread; waits for a restore that is setting its parameters
        (parameterRestoreLock) to finish doing so. Returns the generation the chunk holds. */
    std::uint64_t writeLatest (juce::MemoryBlock& destination) const;

    /** The changes of the user's seen so far. */
    std::uint64_t getGeneration() const noexcept { return generation.load(); }

    /** The host has just saved or restored a state that holds the changes up to generation:
        the next change is news to it again, and so are those it still lacks. */
    void hostTookState (std::uint64_t generation) noexcept;

    /** Looks for changes now instead of at the next tick. Model thread. */
    void checkForChanges();

private:
    struct Published
    {
        juce::ValueTree state;
        std::uint64_t generation = 0;
    };

    /** The model as a state saves it, one word per value: the levels, locks and densities of
        both sequences, the first sequence's length, range and pass settings, the input-mono
        flag, the MIDI outputs, the MIDI-learn map and the editor's stored size. As long as
        the values read: a look reuses its storage and never writes past it. */
    using Fingerprint = std::vector<std::uint32_t>;

    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    /** A change of the state tree at tree (or of its child). */
    void noteTreeChange (const juce::ValueTree& tree, const juce::ValueTree& child);

    /** Counts a generation when the user changed anything since the last look. */
    void lookForUserChanges();

    /** Reads the model into the fingerprint; returns true when that changed it. */
    bool modelChangedSinceLastLook();

    /** The model as seen now; waiting tree changes are forgotten. */
    void takeAsSeen();

    void setPublished (std::shared_ptr<const Published>, bool replacesPendingRestore);

    KWProcessor& processor;

    /** The model as last seen, and the look in progress. */
    Fingerprint seenModel, lookingAt;

    /** Scopes open on the model thread, and whether one of them takes the model as seen. */
    int quietDepth = 0;
    bool takeAsSeenWhenQuiet = false;

    bool userChangedTree = false;
    bool treeChanged = false;

    /** Changes of the state tree (not of parameter values) so far, quiet or not. */
    std::uint32_t numTreeChanges = 0;

    /** The user's changes seen so far, what the last published state holds of them, what the
        host's last saved or restored state holds, and whether the host was told since. */
    std::atomic<std::uint64_t> generation { 0 };
    std::uint64_t publishedGeneration = 0;
    std::atomic<std::uint64_t> hostGeneration { 0 };
    std::atomic<bool> hostTold { false };

    mutable juce::SpinLock publishedLock;
    std::shared_ptr<const Published> published; // guarded by publishedLock
    juce::ValueTree pendingRestore;             // guarded by publishedLock

    JUCE_DECLARE_NON_COPYABLE (KWStateWatcher)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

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
    map, the input-mono flag (compared, as the state would save them, on every tick, so a change
    made on any thread, saved or not, is seen) and every other change of the state tree (presets,
    quick slots, the editor's size) call updateHostDisplay with a non-parameter state change, at
    most once per tick, and only once until the host next saves or restores. Changes made inside
    a QuietScope are not the user's: a restore, the editor being built, a host parameter
    reaching the model, a save's own writes. Parameter values travel as parameters and are never
    reported here.

    Threads: construction, destruction, QuietScope, publish and the timer on the model thread;
    writeLatest, publishRestore, takePendingRestore and isRestorePending on any thread but the
    audio thread (they hold a spin lock for a pointer copy, never while the state is copied). */
class KWStateWatcher : private juce::ValueTree::Listener,
                       private juce::Timer
{
public:
    /** How often the timer looks for changes. */
    static constexpr int tickMs = 250;

    /** Starts watching the processor's state tree and model, which must be fully built, and
        publishes the state as it stands. */
    explicit KWStateWatcher (KWProcessor&);
    ~KWStateWatcher() override;

    /** While one exists, changes to the state tree are not the user's. With takeAsSeen, the
        model as it stands when the outermost scope ends counts as already seen (a restore, an
        editor being built, a parameter reaching the model), and the state is published at the
        next tick; without it (a save writing the model into the tree) only the tree's changes
        are passed over. Changes the user made before the scope are looked at first and reach
        the host at the next tick. It copies nothing and calls no host, so it may open inside
        the toolkit's parameter callbacks. Model thread. */
    class QuietScope
    {
    public:
        QuietScope (KWStateWatcher&, bool takeAsSeen);
        ~QuietScope();

    private:
        KWStateWatcher& watcher;
        JUCE_DECLARE_NON_COPYABLE (QuietScope)
    };

    /** While one exists, a host parameter is reaching the model: what that saves into the
        state tree is not the user's, and when it saved anything, the model as it stands at the
        end counts as seen. Lighter than a QuietScope (it looks at the model only when the
        parameter changed it), since automation brings parameters in streams; it may open
        inside the toolkit's parameter callbacks. Model thread. */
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
        model saved into it. Ignored while a restore waits. Model thread. */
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

    /** Writes the published state as the host chunk; parameters at their current values unless
        the published state is a restore not yet applied. Never waits for the model thread. */
    void writeLatest (juce::MemoryBlock& destination) const;

    /** The host has just saved or restored the state: the next change is news to it again. */
    void hostTookState() noexcept { hostKnowsOfChanges = false; }

    /** Looks for changes now instead of at the next tick. Model thread. */
    void checkForChanges();

private:
    struct Published
    {
        juce::ValueTree state;
        bool isPendingRestore = false;
    };

    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    /** A change of the state tree at tree (or of its child). */
    void noteTreeChange (const juce::ValueTree& tree, const juce::ValueTree& child);

    /** Notes whether the user changed anything since the last look, for the next tick. */
    void lookForUserChanges();

    /** Writes the model into the model copy; returns true when that changed it. */
    bool modelChangedSinceLastLook();

    /** The model as seen now; waiting tree changes are forgotten. */
    void takeAsSeen();

    void setPublished (std::shared_ptr<const Published>, bool replacesPendingRestore);

    KWProcessor& processor;

    /** The model as last seen, in the form the state saves it, one child per part: the mix
        settings, each sequence, the MIDI outputs, the MIDI-learn map and the editor's size. */
    juce::ValueTree seenModel;
    static constexpr int numModelParts = 6;
    bool seenModelChanged = false;

    /** Scopes open on the model thread, and whether one of them takes the model as seen. */
    int quietDepth = 0;
    bool takeAsSeenWhenQuiet = false;

    bool userChangedTree = false;
    bool userChangePending = false;
    bool treeChanged = false;

    /** Changes of the state tree (not of parameter values) so far, quiet or not. */
    std::uint32_t numTreeChanges = 0;
    std::atomic<bool> hostKnowsOfChanges { false };

    mutable juce::SpinLock publishedLock;
    std::shared_ptr<const Published> published; // guarded by publishedLock
    juce::ValueTree pendingRestore;             // guarded by publishedLock

    JUCE_DECLARE_NON_COPYABLE (KWStateWatcher)
};

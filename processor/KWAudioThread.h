#pragma once

/** Tells model code whether it runs inside the audio callback.

    The audio callback marks its thread for the length of the block; code it reaches (MIDI-learn
    actions, the range-end actions of the sequencers) asks isCurrent() and hands whatever may not
    run there (the state tree, the undo history) to the message thread instead. */
struct KWAudioThread
{
    /** True while the calling thread is inside the audio callback. */
    static bool isCurrent() noexcept { return insideCallback(); }

    /** Marks the calling thread as the audio thread while it lives; nests. */
    class Scope
    {
    public:
        Scope() noexcept : previous (insideCallback()) { insideCallback() = true; }
        ~Scope() { insideCallback() = previous; }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        bool previous;
    };

private:
    static bool& insideCallback() noexcept
    {
        thread_local bool inside = false;
        return inside;
    }
};

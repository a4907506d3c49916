#include "KWPresetsFile.h"

namespace
{
    /** How long a write waits for another process that holds the file. A process that dies
        releases its lock, so this only matters for one that hangs; then the write goes ahead
        rather than losing the user's preset. */
    constexpr int interProcessLockTimeoutMs = 3000;

    /** Serialises every access to presets files within this process. The inter-process lock
        alone cannot: on some systems it is held per process (two plug-in instances in one
        host would both get it), on others it is re-entrant for the same thread. */
    juce::CriticalSection& processWideLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    /** Holds both locks for the file while one instance reads, merges and writes it. */
    class ScopedFileLock
    {
    public:
        explicit ScopedFileLock (const KWPresetsFile& store)
            : processLock (processWideLock()),
              interProcessLock (store.getLockName())
        {
            acquired = interProcessLock.enter (interProcessLockTimeoutMs);
        }

        ~ScopedFileLock()
        {
            if (acquired)
                interProcessLock.exit();
        }

    private:
        const juce::ScopedLock processLock;
        juce::InterProcessLock interProcessLock;
        bool acquired = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
    };

    /** The parser accepts some truncated documents (a closing tag cut short, for one), which
        would silently drop the presets after the cut. Only a document that ends with its root
        element's end is taken as complete. */
    bool endsWithRootElement (const juce::String& text, const juce::XmlElement& root)
    {
        const auto trimmed = text.trimEnd();

        if (trimmed.endsWith ("</" + root.getTagName() + ">"))
            return true;

        return root.getNumChildElements() == 0 && trimmed.endsWith ("/>");
    }

    /** The rank of the child at index among the children of the same name before it. */
    int rankAmongNamesakes (const juce::ValueTree& parent, int index)
    {
        const auto name = parent.getChild (index).getType();
        int rank = 0;

        for (int i = 0; i < index; ++i)
            if (parent.getChild (i).getType() == name)
                ++rank;

        return rank;
    }

    /** The child named name with the given rank among its namesakes; invalid when none. */
    juce::ValueTree findNamesake (const juce::ValueTree& parent, const juce::Identifier& name, int rank)
    {
        if (! parent.isValid())
            return {};

        for (const auto& child : parent)
            if (child.getType() == name && rank-- == 0)
                return child;

        return {};
    }

    /** The counterpart in other of parent's child at index. */
    juce::ValueTree counterpart (const juce::ValueTree& parent, int index, const juce::ValueTree& other)
    {
        return findNamesake (other, parent.getChild (index).getType(), rankAmongNamesakes (parent, index));
    }

    /** Sets in target the properties that changed from before to after, and removes those
        that after no longer has. With no before, every property of after counts as changed. */
    void applyPropertyChanges (const juce::ValueTree& before, const juce::ValueTree& after, juce::ValueTree& target)
    {
        for (int i = 0; i < after.getNumProperties(); ++i)
        {
            const auto name = after.getPropertyName (i);
            const auto* previous = before.isValid() ? before.getPropertyPointer (name) : nullptr;

            if (previous == nullptr || ! previous->equalsWithSameType (after[name]))
                target.setProperty (name, after[name], nullptr);
        }

        if (before.isValid())
            for (int i = 0; i < before.getNumProperties(); ++i)
                if (! after.hasProperty (before.getPropertyName (i)))
                    target.removeProperty (before.getPropertyName (i), nullptr);
    }

    bool sameChildren (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getNumChildren() != b.getNumChildren())
            return false;

        for (int i = 0; i < a.getNumChildren(); ++i)
            if (! a.getChild (i).isEquivalentTo (b.getChild (i)))
                return false;

        return true;
    }

    /** Applies to the file's current content what changed from before (the content this
        instance last saw) to after (its copy now). */
    void mergeChanges (const juce::ValueTree& before, const juce::ValueTree& after, juce::ValueTree& file)
    {
        applyPropertyChanges (before, after, file);

        // Find every counterpart first: removing children renumbers the namesakes.
        juce::Array<juce::ValueTree> removed;

        for (int i = 0; i < before.getNumChildren(); ++i)
            if (! counterpart (before, i, after).isValid())
                if (auto inFile = counterpart (before, i, file); inFile.isValid())
                    removed.add (inFile);

        struct Update { juce::ValueTree was, now, inFile; };
        std::vector<Update> updates;

        for (int i = 0; i < after.getNumChildren(); ++i)
        {
            const auto was = before.isValid() ? counterpart (after, i, before) : juce::ValueTree();
            updates.push_back ({ was, after.getChild (i), counterpart (after, i, file) });
        }

        for (auto& child : removed)
            file.removeChild (child, nullptr);

        for (auto& u : updates)
        {
            const bool changedHere = ! u.was.isValid() || ! u.was.isEquivalentTo (u.now);

            if (! u.inFile.isValid())
            {
                // Removed by another instance: stays removed unless this instance changed it.
                if (changedHere)
                    file.appendChild (u.now.createCopy(), nullptr);

                continue;
            }

            applyPropertyChanges (u.was, u.now, u.inFile);

            if ((! u.was.isValid() || ! sameChildren (u.was, u.now)) && ! sameChildren (u.now, u.inFile))
            {
                u.inFile.removeAllChildren (nullptr);

                for (const auto& grandChild : u.now)
                    u.inFile.appendChild (grandChild.createCopy(), nullptr);
            }
        }
    }
}

namespace
{
    juce::CriticalSection defaultFolderLock;
    juce::File defaultFolderOverride;
}

juce::File KWPresetsFile::getDefaultFolder()
{
    const juce::ScopedLock sl (defaultFolderLock);
    return defaultFolderOverride != juce::File() ? defaultFolderOverride : appDataFolder();
}

KWPresetsFile::ScopedDefaultFolder::ScopedDefaultFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (defaultFolderLock);
    previous = defaultFolderOverride;
    defaultFolderOverride = folder;
}

KWPresetsFile::ScopedDefaultFolder::~ScopedDefaultFolder()
{
    const juce::ScopedLock sl (defaultFolderLock);
    defaultFolderOverride = previous;
}

KWPresetsFile::KWPresetsFile (const juce::File& folderToUse)
    : folder (folderToUse)
{
}

juce::File KWPresetsFile::getFile() const
{
    return folder.getChildFile (fileName);
}

juce::ValueTree KWPresetsFile::read (Status* status) const
{
    auto setStatus = [status] (Status s)
    {
        if (status != nullptr)
            *status = s;
    };

    const auto file = getFile();

    if (! file.existsAsFile())
    {
        setStatus (Status::missing);
        return {};
    }

    const auto text = file.loadFileAsString();
    juce::XmlDocument document (text);

    if (auto xml = document.getDocumentElement(); xml != nullptr && endsWithRootElement (text, *xml))
    {
        if (auto tree = juce::ValueTree::fromXml (*xml); tree.isValid())
        {
            setStatus (Status::readable);
            return tree;
        }
    }

    setStatus (Status::unreadable);
    return {};
}

KWPresetsFile::Status KWPresetsFile::load (juce::ValueTree& presets)
{
    auto status = Status::missing;
    juce::ValueTree content;

    {
        const ScopedFileLock lock (*this);
        content = read (&status);
    }

    if (status == Status::readable)
    {
        presets.copyPropertiesAndChildrenFrom (content, nullptr);
        lastFileContent = content;
    }
    else
    {
        // Whatever the copy holds now is not in the file: it all counts as new on the next save.
        lastFileContent = {};
    }

    return status;
}

bool KWPresetsFile::save (juce::ValueTree& presets, const std::function<void (juce::ValueTree&)>& fileChange)
{
    const auto file = getFile();
    const ScopedFileLock lock (*this);

    auto status = Status::missing;
    auto content = read (&status);

    if (status == Status::readable)
    {
        mergeChanges (lastFileContent, presets, content);
    }
    else
    {
        if (status == Status::unreadable && file.getSize() > 0)
        {
            const auto keep = folder.getChildFile (unreadableFileName).getNonexistentSibling (false);

            if (! file.moveFileTo (keep))
                return false;
        }

        content = presets.createCopy();
    }

    if (fileChange)
        fileChange (content);

    presets.copyPropertiesAndChildrenFrom (content, nullptr);

    const auto xml = presets.createXml();

    if (xml == nullptr || ! folder.createDirectory())
        return false;

    // XmlElement::writeTo writes a temporary file beside the target, flushes it to disk and
    // renames it over the target, so a write that dies half-way leaves the old file intact.
    if (! xml->writeTo (file, juce::XmlElement::TextFormat()))
        return false;

    lastFileContent = presets.createCopy();
    return true;
}

juce::ValueTree KWPresetsFile::findPresetToLoad (const juce::ValueTree& presets, int index) const
{
    juce::ValueTree content;

    {
        const ScopedFileLock lock (*this);
        content = read();
    }

    if (! juce::isPositiveAndBelow (index, presets.getNumChildren()))
        return content.getChild (index);

    if (auto inFile = counterpart (presets, index, content); inFile.isValid())
        return inFile;

    return presets.getChild (index).createCopy();
}

juce::String KWPresetsFile::getLockName() const
{
    // One lock per user of the machine (each has their own presets file, and a lock file made
    // by one user may not be writable by another). Its file is left in place: removing it while
    // another process holds the lock would let a third one lock a new file beside it.
    return "Kestrelwave_Morvane_Presets_"
           + juce::String::toHexString (juce::SystemStats::getLogonName().hashCode64());
}

bool KWPresetsFile::isValidPresetName (const juce::String& name)
{
    return name.isNotEmpty() && juce::XmlElement::isValidXmlName (name);
}

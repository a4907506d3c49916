#include "KWPresetsFile.h"

#include <cstring>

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

    /** Skips past the terminator at or after p; false when it never comes. */
    bool skipPast (juce::String::CharPointerType& p, const char* terminator)
    {
        const auto end = p.indexOf (juce::CharPointer_ASCII (terminator));

        if (end < 0)
            return false;

        p += end + (int) std::strlen (terminator);
        return true;
    }

    /** Skips white space, comments and processing instructions; false on an unterminated one. */
    bool skipMisc (juce::String::CharPointerType& p)
    {
        for (;;)
        {
            p = p.findEndOfWhitespace();

            if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
            {
                if (! skipPast (p, "-->"))
                    return false;
            }
            else if (p.compareUpTo (juce::CharPointer_ASCII ("<?"), 2) == 0)
            {
                if (! skipPast (p, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** Whether text is one whole document: every tag closed with its '>', the root element's
        end present, and nothing after it but white space, comments and processing instructions.
        The parser takes some truncated documents (a closing tag cut short, for one) and stops
        reading at the root's end, so completeness is judged here from the structure, never from
        the last bytes: a trailing comment or "</PresetsParent >" is a whole document. Called on
        text the parser has read, so names and attributes are already known to be well formed. */
    bool isCompleteDocument (const juce::String& text)
    {
        auto p = text.getCharPointer();

        if (! skipMisc (p))
            return false;

        if (p.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            if (! skipPast (p, ">") || ! skipMisc (p))
                return false;
        }

        int depth = 0;

        for (;;)
        {
            if (*p == 0)
                return false;

            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
            {
                if (! skipPast (p, "-->"))
                    return false;
            }
            else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
            {
                if (! skipPast (p, "]]>"))
                    return false;
            }
            else if (p[1] == '?')
            {
                if (! skipPast (p, "?>"))
                    return false;
            }
            else if (p[1] == '/')
            {
                if (! skipPast (p, ">"))
                    return false;

                if (--depth <= 0)
                    break;
            }
            else
            {
                // A start tag; its attribute values may hold '>' and '/'.
                ++p;
                bool selfClosing = false;

                for (;;)
                {
                    const auto c = *p;

                    if (c == 0)
                        return false;

                    ++p;

                    if (c == '"' || c == '\'')
                    {
                        const auto close = p.indexOf (c);

                        if (close < 0)
                            return false;

                        p += close + 1;
                    }
                    else if (c == '>')
                    {
                        break;
                    }
                    else
                    {
                        selfClosing = c == '/' && *p == '>';
                    }
                }

                if (! selfClosing)
                    ++depth;
                else if (depth == 0)
                    break;
            }
        }

        return skipMisc (p) && *p == 0;
    }

    /** The identity of a file's lineage: written into a presets file when a save creates it
        afresh (none there, or the old one unreadable) and kept by every merge after that. A
        copy that last saw another identity is not looking at a later version of its file but
        at a new one, made by an instance that found the old one damaged or gone. */
    const juce::Identifier fileIdKey ("presetsFileId");

    juce::String getFileId (const juce::ValueTree& content)
    {
        return content.isValid() ? content[fileIdKey].toString() : juce::String();
    }

    bool isUpperHexDigit (juce::juce_wchar c) noexcept
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    }

    /** The ASCII characters of an XML name. */
    bool isNameCharacter (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == ':' || c == '.' || c == '-';
    }

    bool holdsCharactersBeyondAscii (juce::String::CharPointerType p, juce::String::CharPointerType end) noexcept
    {
        for (; p != end; ++p)
            if (*p >= 0x80)
                return true;

        return false;
    }

    /** Every preset of a file under the name a save of that preset uses now (the text's names
        beyond ASCII are renamed before it is parsed, see withStoredElementNames). */
    void useStoredElementNames (juce::ValueTree& content)
    {
        for (int i = 0; i < content.getNumChildren(); ++i)
        {
            const auto child = content.getChild (i);
            const auto stored = KWPresetsFile::getStoredElementName (child.getType().toString());

            if (stored == child.getType())
                continue;

            juce::ValueTree renamed (stored);
            renamed.copyPropertiesAndChildrenFrom (child, nullptr);
            content.removeChild (i, nullptr);
            content.addChild (renamed, i, nullptr);
        }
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

    bool readTheSame (const juce::ValueTree& a, const juce::ValueTree& b);

    /** Whether a and b hold the same, whatever a and b themselves are called: the same
        properties with the same text (in any order), and children that readTheSame (in the same
        order). A value read from a file is text where the copy may hold the number it was
        saved from. */
    bool holdTheSame (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
            return false;

        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);
            const auto* other = b.getPropertyPointer (name);

            if (other == nullptr || other->toString() != a[name].toString())
                return false;
        }

        for (int i = 0; i < a.getNumChildren(); ++i)
            if (! readTheSame (a.getChild (i), b.getChild (i)))
                return false;

        return true;
    }

    /** Whether a and b would be written as the same XML: holdTheSame, with the same element
        names too. */
    bool readTheSame (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        return a.getType() == b.getType() && holdTheSame (a, b);
    }

    /** Applies to the file's current content what changed from before (the content this
        instance last saw) to after (its copy now). When the file was replaced since (fileReplaced),
        a preset missing from it was lost with the old file, not removed by another instance: it
        is put back. */
    void mergeChanges (const juce::ValueTree& before, const juce::ValueTree& after, juce::ValueTree& file,
                       bool fileReplaced)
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
                if (changedHere || fileReplaced)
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

    const auto text = withStoredElementNames (file.loadFileAsString());
    juce::XmlDocument document (text);

    if (auto xml = document.getDocumentElement(); xml != nullptr && isCompleteDocument (text))
    {
        if (auto tree = juce::ValueTree::fromXml (*xml); tree.isValid())
        {
            useStoredElementNames (tree);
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
        // A file that holds what the copy holds leaves it untouched: taking it anyway removes
        // every preset and adds it back, which whatever listens to the state tree takes for a
        // change (the host's "modified" flag among them), each time the presets overlay opens.
        // The root's own name does not count, as it is not taken: a hand-made or older file may
        // give it another.
        if (! holdTheSame (presets, content))
            presets.copyPropertiesAndChildrenFrom (content, nullptr);

        // In the copy's own types: the next save tells what changed by value and type, and a
        // number the copy kept where the file has its text would count as changed there and
        // overwrite what another instance saved meanwhile.
        lastFileContent = presets.createCopy();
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
        const bool replaced = lastFileContent.isValid() && getFileId (lastFileContent) != getFileId (content);
        mergeChanges (lastFileContent, presets, content, replaced);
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
        content.setProperty (fileIdKey, juce::Uuid().toString(), nullptr);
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

juce::Identifier KWPresetsFile::getElementName (const juce::String& presetName)
{
    juce::String stored;
    stored.preallocateBytes (presetName.getNumBytesAsUTF8());

    for (auto p = presetName.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c >= 0x80)
            stored << "_x" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4) << "_";
        else if (c == '_' && p[0] == 'x' && isUpperHexDigit (p[1]))
            stored << "_x005F_"; // would otherwise read back as the start of an escape
        else
            stored << juce::String::charToString (c);
    }

    return stored.isNotEmpty() ? juce::Identifier (stored) : juce::Identifier();
}

juce::String KWPresetsFile::decodeElementName (const juce::String& elementName)
{
    juce::String name;
    auto p = elementName.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p == '_' && p[1] == 'x')
        {
            auto q = p + 2;
            juce::uint32 value = 0;
            int digits = 0;

            for (; isUpperHexDigit (*q) && digits < 6; ++q, ++digits)
                value = value * 16 + (juce::uint32) juce::CharacterFunctions::getHexDigitValue (*q);

            // Only what getElementName writes: four digits or more, for an underscore or a
            // character beyond ASCII. Anything else is taken as it stands.
            const bool escapes = value == '_' || (value >= 0x80 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff));

            if (digits >= 4 && *q == '_' && escapes)
            {
                name << juce::String::charToString ((juce::juce_wchar) value);
                p = q + 1;
                continue;
            }
        }

        name << juce::String::charToString (p.getAndAdvance());
    }

    return name;
}

juce::Identifier KWPresetsFile::getStoredElementName (const juce::String& elementName)
{
    if (holdsCharactersBeyondAscii (elementName.getCharPointer(), elementName.getCharPointer().findTerminatingNull()))
        return getElementName (elementName);

    return getElementName (decodeElementName (elementName));
}

juce::String KWPresetsFile::withStoredElementNames (const juce::String& xmlText)
{
    // Names are looked for only right after a tag's '<' or "</", never inside values,
    // comments, CDATA sections or instructions.
    auto p = xmlText.getCharPointer();
    auto copiedUpTo = p;
    juce::MemoryOutputStream renamed;

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        const char* terminator = nullptr;

        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
            terminator = "-->";
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
            terminator = "]]>";
        else if (p[1] == '?')
            terminator = "?>";
        else if (p[1] == '!')
            terminator = ">";

        if (terminator != nullptr)
        {
            if (! skipPast (p, terminator))
                break;

            continue;
        }

        ++p;

        if (*p == '/')
            ++p;

        const auto nameStart = p;

        while (isNameCharacter (*p) || *p >= 0x80)
            ++p;

        if (holdsCharactersBeyondAscii (nameStart, p))
        {
            renamed.write (copiedUpTo.getAddress(), (size_t) (nameStart.getAddress() - copiedUpTo.getAddress()));
            renamed << getStoredElementName (juce::String (nameStart, p)).toString();
            copiedUpTo = p;
        }

        // The rest of the tag; its attribute values may hold '>'.
        while (! p.isEmpty() && *p != '>')
        {
            const auto c = p.getAndAdvance();

            if (c == '"' || c == '\'')
            {
                const auto close = p.indexOf (c);

                if (close < 0)
                {
                    p = p.findTerminatingNull();
                    break;
                }

                p += close + 1;
            }
        }
    }

    if (copiedUpTo == xmlText.getCharPointer())
        return xmlText;

    const auto end = copiedUpTo.findTerminatingNull();
    renamed.write (copiedUpTo.getAddress(), (size_t) (end.getAddress() - copiedUpTo.getAddress()));
    return renamed.toUTF8();
}

juce::String KWPresetsFile::getPresetName (const juce::ValueTree& preset)
{
    if (const auto shown = preset["newName"].toString(); shown.isNotEmpty())
        return shown;

    return decodeElementName (preset.getType().toString());
}

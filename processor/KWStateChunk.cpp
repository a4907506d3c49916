#include "KWStateChunk.h"

#include "KWPresetsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace
{
/*  Walks XML text the way the toolkit's reader would and says whether handing it over is
    safe. The reader recurses once per nested element, follows a document type declaration
    into entity definitions and files, reads past the end of its text on a cut-off character
    reference, appends the pieces of an attribute value one reallocation at a time, and loops
    forever on a processing instruction followed by text inside an element. So anything this
    check does not fully understand is refused; what it accepts has the element structure it
    counted, since it only ever treats as markup what the reader does. */
class XmlShapeCheck
{
public:
    explicit XmlShapeCheck (juce::String::CharPointerType text) noexcept : p (text) {}

    bool isSafe()
    {
        if (! skipProlog())
            return false;

        int depth = 0;

        for (;;)
        {
            // p is at the '<' of a start tag
            bool selfClosing = false;

            if (! readStartTag (selfClosing))
                return false;

            if (selfClosing)
            {
                if (depth == 0)
                    return true; // a root without children: the reader stops here
            }
            else if (++depth > KWStateChunk::maxNestingDepth)
            {
                return false;
            }

            if (! readContentUpToChildElement (depth))
                return false;

            if (depth == 0)
                return true;
        }
    }

private:
    /*  The reader appends each piece of an attribute value (the text between references,
        and each reference) by reallocating and rescanning what it has so far. The budget
        bounds that quadratic work (a value of about ten thousand references) while leaving
        room for any value this system writes. */
    static constexpr juce::int64 attributeAppendBudget = (juce::int64) 1 << 27;

    static bool isNameChar (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == ':' || c == '.' || c == '-';
    }

    static bool isSpace (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    bool startsWith (const char* literal) const noexcept
    {
        auto q = p;

        for (; *literal != 0; ++literal, ++q)
            if (*q != (juce::juce_wchar) (unsigned char) *literal)
                return false;

        return true;
    }

    /** Skips a construct that starts here and ends with the terminator; false when the
        terminator never comes (the reader then runs out of text and fails). */
    bool skipPast (int startLength, const char* terminator) noexcept
    {
        p += startLength;
        const auto end = p.indexOf (juce::CharPointer_ASCII (terminator));

        if (end < 0)
            return false;

        p += end + (int) std::strlen (terminator);
        return true;
    }

    void skipSpaces() noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    bool skipProlog() noexcept
    {
        for (;;)
        {
            skipSpaces();

            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                // a document type declaration or anything else is refused here
                return *p == '<' && isNameChar (p[1]);
            }
        }
    }

    bool readName() noexcept
    {
        if (! isNameChar (*p))
            return false;

        while (isNameChar (*p))
            ++p;

        return true;
    }

    /** The five predefined references and numeric ones naming a Unicode scalar value. */
    bool readReference() noexcept
    {
        ++p; // '&'

        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            auto q = p;
            auto* n = name;

            for (; *n != 0; ++n, ++q)
                if (juce::CharacterFunctions::toLowerCase (*q) != (juce::juce_wchar) *n)
                    break;

            if (*n == 0)
            {
                p = q;
                return true;
            }
        }

        if (*p != '#')
            return false;

        ++p;
        juce::int64 value = 0;
        int digits = 0;

        if (*p == 'x' || *p == 'X')
        {
            ++p;

            for (; *p != ';'; ++p)
            {
                const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);

                if (digit < 0 || ++digits > 8)
                    return false;

                value = value * 16 + digit;
            }
        }
        else
        {
            for (; *p != ';'; ++p)
            {
                if (*p < '0' || *p > '9' || ++digits > 12)
                    return false;

                value = value * 10 + (*p - '0');
            }
        }

        ++p; // ';'

        return digits > 0 && value > 0 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
    }

    bool readStartTag (bool& selfClosing) noexcept
    {
        ++p; // '<'

        if (! readName())
            return false;

        for (;;)
        {
            skipSpaces();

            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                selfClosing = true;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                selfClosing = false;
                return true;
            }

            if (! readName())
                return false;

            skipSpaces();

            if (*p != '=')
                return false;

            ++p;
            skipSpaces();

            const auto quote = *p;

            if (quote != '"' && quote != '\'')
                return false;

            ++p;
            juce::int64 charactersSoFar = 0;

            while (*p != quote)
            {
                if (*p == 0)
                    return false;

                if (*p == '&')
                {
                    appendWork += charactersSoFar;

                    if (appendWork > attributeAppendBudget || ! readReference())
                        return false;
                }
                else
                {
                    ++p;
                }

                ++charactersSoFar;
            }

            ++p;
        }
    }

    /** Reads content until the next child's start tag (left at its '<') or until depth
        returns to 0. A closing tag ends the innermost open element, whatever its name, as
        it does in the reader; one without '>' ends them all. */
    bool readContentUpToChildElement (int& depth) noexcept
    {
        while (depth > 0)
        {
            const auto c = *p;

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! readReference())
                    return false;

                continue;
            }

            if (c != '<')
            {
                ++p;
                continue;
            }

            const auto next = p[1];

            if (next == '/')
            {
                const auto end = p.indexOf ((juce::juce_wchar) '>');

                if (end < 0)
                {
                    depth = 0;
                    return true;
                }

                p += end + 1;
                --depth;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast (9, "]]>"))
                    return false;
            }
            else
            {
                // A processing instruction followed by text sends the reader into an
                // endless loop, so "<?" here is refused like any other odd markup.
                return isNameChar (next);
            }
        }

        return true;
    }

    juce::String::CharPointerType p;
    juce::int64 appendWork = 0;
};

/*  The chunk's text as a string, read like the toolkit's reader reads it (up to a zero byte,
    if there is one) except that each malformed UTF-8 sequence becomes U+FFFD. The toolkit's
    string and XML code step over a lead byte without checking what follows, which on raw
    damaged bytes walks past the end of the text. */
juce::String decodeText (const char* text, size_t numBytes)
{
    juce::MemoryOutputStream clean (numBytes + 16);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    size_t i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        int extra = 0;
        juce::uint32 value = 0, minimum = 0;

        if (lead < 0x80)                   { clean.writeByte ((char) lead); ++i; continue; }
        if (lead >= 0xc2 && lead <= 0xdf)  { extra = 1; value = lead & 0x1fu; minimum = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; value = lead & 0x0fu; minimum = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; value = lead & 0x07u; minimum = 0x10000; }

        bool valid = extra > 0 && i + (size_t) extra < numBytes;

        for (int k = 1; valid && k <= extra; ++k)
        {
            const auto next = bytes[i + (size_t) k];
            valid = (next & 0xc0) == 0x80;
            value = (value << 6) | (next & 0x3fu);
        }

        valid = valid && value >= minimum && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);

        if (valid)
        {
            clean.write (bytes + i, (size_t) extra + 1);
            i += (size_t) extra + 1;
        }
        else
        {
            clean.write ("\xef\xbf\xbd", 3);
            ++i;
        }
    }

    return juce::String::fromUTF8 (static_cast<const char*> (clean.getData()), (int) clean.getDataSize());
}
} // namespace

void KWStateChunk::write (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (xml, destination);
}

std::unique_ptr<juce::XmlElement> KWStateChunk::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != mark)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    const auto numTextBytes = (size_t) juce::jmin (sizeInBytes - 8, (int) length);

    // Earlier builds wrote the names of user presets beyond ASCII as they are, in the copy of
    // the presets a project carries; the toolkit's reader takes them in some locales only.
    const auto xmlText = KWPresetsFile::withStoredElementNames (decodeText (bytes + 8, numTextBytes));

    if (! isSafeToParse (xmlText))
        return {};

    return juce::parseXML (xmlText);
}

bool KWStateChunk::isSafeToParse (const juce::String& xmlText)
{
    return XmlShapeCheck (xmlText.getCharPointer()).isSafe();
}

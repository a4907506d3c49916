#include "KWStateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace
{
/*  Walks XML text the way the toolkit's reader would and says whether handing it over is
    safe. The reader recurses once per nested element, follows a document type declaration
    into entity definitions and files, reads past the end of its text on a cut-off character
    reference, and appends the pieces of an attribute value one reallocation at a time. So
    anything this check does not fully understand is refused; what it accepts has the
    element structure it counted, since it only ever treats as markup what the reader does. */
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
    static constexpr int maxReferencesPerAttribute = 256;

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
            int references = 0;

            while (*p != quote)
            {
                if (*p == 0)
                    return false;

                if (*p == '&')
                {
                    if (++references > maxReferencesPerAttribute || ! readReference())
                        return false;
                }
                else
                {
                    ++p;
                }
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
            else if (next == '?')
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return isNameChar (next);
            }
        }

        return true;
    }

    juce::String::CharPointerType p;
};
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

    // The UTF-8 decoder looks one byte beyond a cut-off multi-byte sequence; a copy with a
    // zero after the text keeps it inside memory we own.
    juce::HeapBlock<char> text (numTextBytes + 1);
    std::memcpy (text.get(), bytes + 8, numTextBytes);
    text[numTextBytes] = 0;

    const auto xmlText = juce::String::fromUTF8 (text.get(), (int) numTextBytes);

    if (! isSafeToParse (xmlText))
        return {};

    return juce::parseXML (xmlText);
}

bool KWStateChunk::isSafeToParse (const juce::String& xmlText)
{
    return XmlShapeCheck (xmlText.getCharPointer()).isSafe();
}

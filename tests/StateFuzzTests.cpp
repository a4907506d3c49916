/*
 * Runs a fixed, repeatable batch of damaged chunks through exerciseStateChunk on a single
 * KWProcessor. loadSeeds reads the corpus folder. The test then feeds in each seed whole, then cut
 * to every length from 0 to 64 and to every 97th length after that, and then two hundred outputs
 * of a ChunkMutator seeded from a counter. Each mutator draws from its own juce::Random, so every
 * run produces the same inputs.
 */
#include "fuzz/StateFuzzing.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/*  A short, deterministic stand-in for the libFuzzer run of tools/fuzz-state.sh, so that every
    test run throws damaged chunks at the state restore: the committed seeds, each cut at many
    lengths and mutated two hundred times (bit flips, markup tokens, deleted and repeated
    ranges, odd length fields). Any crash, hang or sanitizer report shows up here. */

std::vector<juce::MemoryBlock> loadSeeds()
{
    std::vector<juce::MemoryBlock> seeds;
    const juce::File folder (MORVANE_FUZZ_CORPUS_DIR);

    // Only the folder's top level is searched, and any file that fails to load is skipped.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock block;
        if (file.loadFileAsData (block))
            seeds.push_back (std::move (block));
    }

    return seeds;
}

// Fragments that mutation case 3 inserts. The last entry has strlen zero, so the jmax in that case
// still copies one byte, its terminating zero.
const char* const tokens[] = { "<", ">", "/>", "</", "<a>", "<PARAM id=\"dryWetAtt\" value=\"", "\"", "'",
                               "=", "&", "&amp;", "&#x", "&#", ";", "<!--", "-->", "<![CDATA[", "]]>",
                               "<?", "?>", "<!DOCTYPE", "\xc3", "\xff", "base64:", "nan", "\0" };

// Applies one to four random edits to a copy of a chunk. The generator is seeded once per
// instance, so a given seed always yields the same sequence of outputs.
class ChunkMutator
{
public:
    explicit ChunkMutator (juce::int64 seed) : random (seed) {}

    juce::MemoryBlock mutate (const juce::MemoryBlock& original)
    {
        juce::MemoryBlock data (original);
        // nextInt(4) gives 0 to 3, so each output gets one to four rounds of editing.
        const auto rounds = 1 + random.nextInt (4);

        for (int i = 0; i < rounds; ++i)
            mutateOnce (data);

        return data;
    }

private:
    // Returns an insertion point from 0 up to the size inclusive, so an insert may land after the
    // last byte.
    int position (const juce::MemoryBlock& data) { return random.nextInt ((int) data.getSize() + 1); }

    void mutateOnce (juce::MemoryBlock& data)
    {
        auto* bytes = static_cast<juce::uint8*> (data.getData());
        const auto size = (int) data.getSize();

        // Seven kinds of edit: cases 0 to 5 explicitly, and 6 through the default branch.
        switch (random.nextInt (7))
        {
            case 0:
                // Flips a single bit of one random byte.
                if (size > 0)
                    bytes[random.nextInt (size)] ^= (juce::uint8) (1 << random.nextInt (8));
                break;

            // Overwrites one byte with a value that matters to markup or to UTF-8 decoding.
            case 1:
                if (size > 0)
                {
                    const juce::uint8 interesting[] = { 0, 0xff, 0x80, '<', '>', '&', '"', '/', ' ' };
                    bytes[random.nextInt (size)] = interesting[random.nextInt ((int) std::size (interesting))];
                }
                break;

            case 2:
                if (size > 0)
                {
                    const auto start = random.nextInt (size);
                    // Removes a run of 1 to 16 bytes starting at a random position.
                    data.removeSection ((size_t) start, (size_t) (1 + random.nextInt (16)));
                }
                break;

            case 3:
            {
                const auto* token = tokens[random.nextInt ((int) std::size (tokens))];
                data.insert (token, juce::jmax ((size_t) 1, std::strlen (token)), (size_t) position (data));
                break;
            }

            case 4:
                if (size > 0)
                {
                    const auto start = random.nextInt (size);
                    // jmin keeps the copied run inside the block: at most 64 bytes, and never past
                    // the end.
                    const auto length = juce::jmin (size - start, 1 + random.nextInt (64));
                    const juce::MemoryBlock slice (bytes + start, (size_t) length);
                    data.insert (slice.getData(), slice.getSize(), (size_t) position (data));
                }
                break;

            case 5:
                // Truncates the chunk to a random length, possibly zero or its current size.
                data.setSize ((size_t) position (data));
                break;

            default:
                // Overwrites the length field with an extreme, near-correct or random value, but
                // only when all 8 header bytes exist. For a 100-byte chunk the near-correct
                // choices are 92 and 91.
                if (size >= 8)
                {
                    const juce::uint32 lengths[] = { 0, 1, (juce::uint32) size - 8, (juce::uint32) size - 9,
                                                     0x7fffffff, 0x80000000, 0xffffffff,
                                                     (juce::uint32) random.nextInt() };
                    const auto length = lengths[random.nextInt ((int) std::size (lengths))];
                    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
                    std::memcpy (bytes + 4, &littleEndian, 4);
                }
                break;
        }
    }

    juce::Random random;
};

TEST (StateFuzz, SeedsCutAndMutatedNeverBreakTheRestore)
{
    const auto seeds = loadSeeds();
    // At least five seeds are required, so an empty or misplaced corpus fails instead of passing
    // with no inputs.
    ASSERT_GE (seeds.size(), 5u) << MORVANE_FUZZ_CORPUS_DIR;

    KWProcessor processor;
    auto exercise = [&processor] (const juce::MemoryBlock& chunk)
    {
        return exerciseStateChunk (processor, static_cast<const std::uint8_t*> (chunk.getData()), chunk.getSize());
    };

    // Each seed gets its own mutator seed, counting up from a fixed start, which keeps every run
    // identical.
    juce::int64 seedNumber = 0x5eed;

    for (const auto& seed : seeds)
    {
        // Every call to exerciseStateChunk must return true, for the seed itself, each cut and
        // each mutation.
        EXPECT_TRUE (exercise (seed));

        // The step is 1 while the length is below 64 and 97 after that, giving lengths 0 to 64 and
        // then 161, 258 and so on. The full length is never reached here, because the whole seed
        // was exercised above.
        for (size_t length = 0; length < seed.getSize(); length += (length < 64 ? 1 : 97))
            EXPECT_TRUE (exercise (juce::MemoryBlock (seed.getData(), length))) << "cut at " << length;

        ChunkMutator mutator (seedNumber++);

        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE (exercise (mutator.mutate (seed))) << "mutation " << i;
    }
}
} // namespace

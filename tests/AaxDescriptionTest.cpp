// The AAX build's stem formats, channel sets and plug-in IDs.

#include <AaxDescription.h>

#include <gtest/gtest.h>

#include <set>

using namespace prismora::aax;
using Set = juce::AudioChannelSet;

namespace
{
    // Splits an ID into its four bytes, most significant first, so an ID compares against a
    // four-letter string such as "jcbb".
    std::string fourChars (std::int32_t id)
    {
        const auto v = (std::uint32_t) id;
        return { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v };
    }
}

// For each stem: the set has as many channels as the stem names, no two stems share a set, and the
// set maps back to the same stem.
TEST (AaxStemFormats, EachBecomesADistinctSetOfItsChannelCount)
{
    std::vector<Set> seen;

    for (auto format : stems::all)
    {
        const auto set = channelSetForStem (format);
        EXPECT_EQ ((std::uint32_t) set.size(), stems::channelCount (format)) << std::hex << format;
        EXPECT_EQ (std::find (seen.begin(), seen.end(), set), seen.end()) << std::hex << format;
        EXPECT_EQ (stemForChannelSet (set), format) << std::hex << format;
        seen.push_back (set);
    }

    // Only the first two are the sets the processor accepts.
    EXPECT_EQ (channelSetForStem (stems::mono), Set::mono());
    EXPECT_EQ (channelSetForStem (stems::stereo), Set::stereo());
    EXPECT_EQ (std::count (seen.begin(), seen.end(), Set::mono()), 1);
    EXPECT_EQ (std::count (seen.begin(), seen.end(), Set::stereo()), 1);

    // Stems the table lacks give a disabled set. A set the table lacks, such as five discrete
    // channels, gives any32, not none.
    EXPECT_TRUE (channelSetForStem (stems::none).isDisabled());
    EXPECT_TRUE (channelSetForStem (0x12345678u).isDisabled());
    EXPECT_EQ (stemForChannelSet (Set::disabled()), stems::none);
    EXPECT_EQ (stemForChannelSet (Set::discreteChannels (5)), stems::any32);
}

TEST (AaxPluginIds, FollowTheChannelSetTable)
{
    struct Case { Set in, out; const char* native; const char* suite; };

    // Second letter is c for native and y for the suite ID. Third and fourth letters follow the
    // input and output set: a for disabled, b for mono, c for stereo.
    const Case cases[] {
        { Set::mono(),     Set::mono(),     "jcbb", "jybb" },
        { Set::stereo(),   Set::stereo(),   "jccc", "jycc" },
        { Set::mono(),     Set::stereo(),   "jcbc", "jybc" },
        { Set::disabled(), Set::stereo(),   "jcac", "jyac" },
        { Set::create5point1(), Set::create5point1(), "jchh", "jyhh" },
        // Last entry of the table (34): still inside the alphabet.
        { channelSetForStem (0x00220040u), channelSetForStem (0x00220040u), "jcII", "jyII" },
        // Not in the table: that letter keeps its base.
        { Set::discreteChannels (5), Set::stereo(), "jcac", "jyac" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (fourChars (pluginIdForMainBusConfig (c.in, c.out, false)), c.native);
        EXPECT_EQ (fourChars (pluginIdForMainBusConfig (c.in, c.out, true)), c.suite);
    }
}

TEST (AaxPluginIds, AreUniqueOverEveryPairOfTheTable)
{
    std::set<std::int32_t> ids;
    std::vector<Set> sets { Set::disabled() };

    for (auto format : stems::all)
        sets.push_back (channelSetForStem (format));

    for (const auto& in : sets)
        for (const auto& out : sets)
            for (bool suite : { false, true })
                ids.insert (pluginIdForMainBusConfig (in, out, suite));

    // Distinct IDs equal pairs × 2, so no two pairs or flavours collide.
    EXPECT_EQ (ids.size(), sets.size() * sets.size() * 2);
}

TEST (AaxStemFormats, AuxiliaryFormatsGoByChannelCount)
{
    EXPECT_EQ (stemForChannelCount (0), stems::none);
    EXPECT_EQ (stemForChannelCount (1), stems::mono);
    EXPECT_EQ (stemForChannelCount (2), stems::stereo);
    // Known counts give their table stem, whose low half is the count (4, 0x10, 0x40). 11 is not
    // in the table and gives any32.
    EXPECT_EQ (stemForChannelCount (4), 0x00040004u);
    EXPECT_EQ (stemForChannelCount (16), 0x00130010u);
    EXPECT_EQ (stemForChannelCount (64), 0x00220040u);
    EXPECT_EQ (stemForChannelCount (11), stems::any32);
}

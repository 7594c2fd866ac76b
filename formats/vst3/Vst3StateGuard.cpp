/*
 * Decides which bytes of a saved state the framework's VST3 layer may read. `readingOf` caps the
 * size. When `vst2Forms` is set, it picks a form by the state's first four bytes; otherwise the
 * whole state is one chunk. Each form hands its inner bytes to the next form inward and shifts the
 * offsets so they count from the start of the whole state. Every chunk's private-data trailer is
 * then walked with a bounded cursor, and any failure empties the chunk list and leaves `sound`
 * false. No state is shared between calls.
 */
#include "Vst3StateGuard.h"
#include "Utf8Sequence.h"

#include <cstdint>
#include <cstring>

namespace prismora::vst3guard
{
    namespace
    {
        // Most significant byte first, the order of the bank record's fields; the caller keeps
        // four bytes in range.
        std::uint32_t bigEndian32 (const unsigned char* p)
        {
            return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | (std::uint32_t) p[3];
        }

        // Least significant byte first, the order of the preset file and the private-data trailer.
        std::uint32_t littleEndian32 (const unsigned char* p)
        {
            return (std::uint32_t) p[3] << 24 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[1] << 8 | (std::uint32_t) p[0];
        }

        // The low half is at p and the high half at p + 4.
        std::uint64_t littleEndian64 (const unsigned char* p)
        {
            return (std::uint64_t) littleEndian32 (p + 4) << 32 | littleEndian32 (p);
        }

        // Only the tag's first four characters are compared, not its terminator.
        bool startsWith (const unsigned char* data, std::size_t size, const char (&tag)[5])
        {
            return size >= 4 && std::memcmp (data, tag, 4) == 0;
        }

        constexpr std::size_t bankHeaderSize = 160;           // the bank record up to its chunk
        // The chunk size is the last four bytes of the 160-byte header, and the chunk starts right
        // after them.
        constexpr std::size_t bankChunkSizeOffset = 156;
        constexpr std::size_t wrapperFixedHeader = 8;         // 'VstW' and the header length
        constexpr std::size_t wrapperMinimumHeader = 8;       // version and bypass
        constexpr std::size_t presetHeaderSize = 48;          // 'VST3', version, class id, list offset
        constexpr std::size_t presetEntrySize = 20;           // id, offset, size
        constexpr std::uint64_t largestChunk = 0x7FFFFFFF;    // the framework passes sizes on as int

        // The framework steps over a multi-byte character by its first byte
        // alone, so text that is not well-formed UTF-8 can carry it past the
        // terminating zero. True for well-formed text without a zero byte.
        bool isWellFormedText (const unsigned char* p, std::size_t size)
        {
            // Each step advances by one whole sequence; a zero byte counts as length 0, so it
            // fails like a malformed sequence. An empty range is true.
            for (std::size_t i = 0; i < size;)
            {
                const auto n = p[i] == 0 ? 0 : utf8::wellFormedSequenceLength (p + i, size - i);

                if (n == 0)
                    return false;

                i += n;
            }

            return true;
        }

        // The framework's private data: a value tree as its writer lays it out.
        // Every read stays inside the data; every element consumes at least one
        // byte, so the walk ends within the data's size.
        class TreeWalk
        {
        public:
            // d must point at n readable bytes; `left` is what is not yet consumed.
            TreeWalk (const unsigned char* d, std::size_t n) : data (d), left (n) {}

            // Name, property count, name/value pairs, child count, then each child at depth + 1.
            // The first failure returns false with the cursor left mid-way, so an instance serves
            // one walk only.
            bool tree (int depth)
            {
                int properties = 0, children = 0;

                if (depth > maximumDepth || ! name() || ! count (properties))
                    return false;

                for (int i = 0; i < properties; ++i)
                    if (! name() || ! value (depth + 1))
                        return false;

                if (! count (children))
                    return false;

                for (int i = 0; i < children; ++i)
                    if (! tree (depth + 1))
                        return false;

                return true;
            }

        private:
            // Deep enough for anything the framework writes (one level today).
            static constexpr int maximumDepth = 16;

            // At the end it fails without moving.
            bool byte (unsigned char& b)
            {
                if (left == 0)
                    return false;

                b = *data++;
                --left;
                return true;
            }

            // Advances only when n fits, so `data` never passes the end.
            bool skip (std::size_t n)
            {
                if (n > left)
                    return false;

                data += n;
                left -= n;
                return true;
            }

            // The framework's compressed int: a byte with the length (at most
            // 4) and the sign, then the magnitude, least significant byte first.
            bool compressedInt (int& result)
            {
                unsigned char head = 0;

                if (! byte (head))
                    return false;

                // The low seven bits give the length and the top bit the sign: head 0x82 then 0x10
                // 0x01 gives length 2, magnitude 0x0110 = 272, result -272. A length of 0 reads as
                // zero.
                const auto length = (std::size_t) (head & 0x7F);

                if (length > 4 || length > left)
                    return false;

                std::uint32_t magnitude = 0;

                for (std::size_t i = 0; i < length; ++i)
                    magnitude |= (std::uint32_t) data[i] << (8 * i);

                // Cannot fail here: the length was checked against `left` above.
                skip (length);

                // Keeps both the cast to int and the negation in range.
                if (magnitude > 0x7FFFFFFF)
                    return false;

                result = (head & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
                return true;
            }

            bool count (int& result)
            {
                return compressedInt (result) && result >= 0;
            }

            // A zero-terminated, non-empty name of well-formed text inside the
            // data, one of few.
            bool name()
            {
                // The search is bounded by `left`, so a name with no zero inside the data fails.
                const auto* end = static_cast<const unsigned char*> (std::memchr (data, 0, left));

                // `names` counts over the whole walk, so the limit covers the tree and all its
                // properties together, not each element.
                if (end == nullptr || end == data || ++names > maxPrivateDataNames)
                    return false;

                const auto length = (std::size_t) (end - data);
                // The skip takes the zero byte as well.
                return isWellFormedText (data, length) && skip (length + 1);
            }

            // As the framework writes a string: well-formed text, then its zero.
            bool text (std::size_t size)
            {
                // `size` includes the zero, so 1 is an empty string.
                return size > 0 && size <= left && data[size - 1] == 0
                    && isWellFormedText (data, size - 1) && skip (size);
            }

            bool value (int depth)
            {
                enum Marker { intValue = 1, boolTrue, boolFalse, doubleValue, stringValue, int64Value, arrayValue, binaryValue };

                int size = 0;
                unsigned char marker = 0;

                // The size covers the marker byte and the body; 0 means a void value with no
                // marker at all.
                if (depth > maximumDepth || ! compressedInt (size) || size < 0)
                    return false;

                if (size == 0)
                    return true;   // void

                if (! byte (marker))
                    return false;

                // The body excludes the marker byte already consumed.
                const auto body = (std::size_t) size - 1;

                switch (marker)
                {
                    case intValue:                 return body == 4 && skip (4);
                    case int64Value:
                    case doubleValue:              return body == 8 && skip (8);
                    // Bools carry everything in the marker and may have no body.
                    case boolTrue: case boolFalse: return body == 0;

                    case arrayValue:
                    {
                        // Taken after the marker, so the bytes measured are the element count's
                        // and all the element values'.
                        const auto leftBefore = left;
                        int elements = 0;

                        // Each element consumes at least its size byte, so a huge count fails once
                        // the data runs out.
                        if (body > left || ! count (elements))
                            return false;

                        for (int i = 0; i < elements; ++i)
                            if (! value (depth + 1))
                                return false;

                        // The framework's reader goes by the elements; they
                        // must fill exactly what the size says.
                        return leftBefore - left == body;
                    }

                    case stringValue:              return text (body);
                    case binaryValue:
                    // Binary and unknown markers are stepped over by their size alone.
                    default:                       return skip (body);
                }
            }

            const unsigned char* data;
            std::size_t left;
            // Counted across every call of `name` on this instance.
            int names = 0;
        };
    }

    bool valueTreeIsSound (const unsigned char* data, std::size_t size)
    {
        // A non-null but empty range fails, because `name` finds no zero in zero bytes.
        return data != nullptr && TreeWalk (data, size).tree (0);
    }

    bool privateDataIsSound (const unsigned char* chunk, std::size_t size)
    {
        // Eight zero bytes, the tree, its size (64 bits), the marker.
        constexpr auto trailer = 8 + 8 + privateDataMarkerSize;

        // A chunk too short to hold the marker, or not ending with it, is all processor data and
        // passes. One that ends with the marker but is shorter than the trailer is refused.
        if (size < 8 + privateDataMarkerSize
            || std::memcmp (chunk + size - privateDataMarkerSize, privateDataMarker, privateDataMarkerSize) != 0)
            return true;   // no private data: the whole chunk is the processor's

        if (size < trailer)
            return false;

        // The tree's size is the eight bytes just before the marker, little-endian.
        const auto treeSize = littleEndian64 (chunk + size - privateDataMarkerSize - 8);

        // Compared in 64 bits against what is left after the trailer. For a 100-byte chunk with
        // the 15-character marker, the trailer is 31 and the tree can be at most 69 bytes, ending
        // 23 bytes before the chunk's end.
        if (treeSize > size - trailer)
            return false;

        // A zero-sized tree is accepted without a walk.
        return treeSize == 0
            || valueTreeIsSound (chunk + size - privateDataMarkerSize - 8 - treeSize, (std::size_t) treeSize);
    }

    bool bankRecordChunk (const unsigned char* data, std::size_t size, Slice& chunk)
    {
        // 'CcnK' at 0 and 'FBCh' at 8; on failure `chunk` is left as it was.
        if (size < bankHeaderSize || ! startsWith (data, size, "CcnK") || std::memcmp (data + 8, "FBCh", 4) != 0)
            return false;

        const std::uint64_t chunkSize = bigEndian32 (data + bankChunkSizeOffset);

        // The chunk must be non-empty, fit after the header and stay within int; the 64-bit type
        // keeps these comparisons from wrapping.
        if (chunkSize == 0 || chunkSize > size - bankHeaderSize || chunkSize > largestChunk)
            return false;

        chunk = { bankHeaderSize, (std::size_t) chunkSize };
        return true;
    }

    bool wrapperBlockChunk (const unsigned char* data, std::size_t size, Slice& chunk)
    {
        if (size < wrapperFixedHeader || ! startsWith (data, size, "VstW"))
            return false;

        // The big-endian header length counts the bytes after the fixed eight, at least eight of
        // them.
        const std::uint64_t headerSize = bigEndian32 (data + 4);

        // This keeps `bankStart` at most `size`; an empty remainder is then refused by the bank
        // check.
        if (headerSize < wrapperMinimumHeader || headerSize > size - wrapperFixedHeader)
            return false;

        const auto bankStart = wrapperFixedHeader + (std::size_t) headerSize;

        if (! bankRecordChunk (data + bankStart, size - bankStart, chunk))
            return false;

        // With a header length of 8 the bank starts at 16 and the chunk at 16 + 160 = 176.
        chunk.offset += bankStart;
        return true;
    }

    bool presetFileChunks (const unsigned char* data, std::size_t size, std::vector<Slice>& chunks)
    {
        if (size < presetHeaderSize || ! startsWith (data, size, "VST3"))
            return false;

        // The chunk list's offset sits at byte 40, little-endian.
        const std::uint64_t listOffset = littleEndian32 (data + 40);

        // Bounding the offset by size - 8 keeps the 'List' tag and the entry count inside the
        // data.
        if (listOffset < presetHeaderSize || listOffset > size - 8 || std::memcmp (data + listOffset, "List", 4) != 0)
            return false;

        const std::uint64_t entries = littleEndian32 (data + listOffset + 4);

        // Dividing avoids overflow: with size 100 and the list at 48, at most (100 - 48 - 8) / 20
        // = 2 entries fit.
        if (entries > (size - listOffset - 8) / presetEntrySize)
            return false;

        std::vector<Slice> found;

        for (std::uint64_t i = 0; i < entries; ++i)
        {
            // Each entry is a four-byte id, a 64-bit offset and a 64-bit size, all little-endian.
            const auto* entry = data + listOffset + 8 + i * presetEntrySize;

            // Only the component's own data is read; other entries are the host's.
            if (std::memcmp (entry, "Comp", 4) != 0)
                continue;

            const auto offset = littleEndian64 (entry + 4);
            const auto length = littleEndian64 (entry + 12);
            Slice chunk;

            // The entry's range must lie inside the file and hold a wrapper block; one bad
            // component entry refuses the whole file.
            if (offset > size || length > size - offset
                || ! wrapperBlockChunk (data + offset, (std::size_t) length, chunk))
                return false;

            chunk.offset += (std::size_t) offset;
            found.push_back (chunk);
        }

        // A file with no component entry is refused; `chunks` is replaced only on success.
        if (found.empty())
            return false;

        chunks = std::move (found);
        return true;
    }

    Reading readingOf (const void* state, std::size_t size, bool vst2Forms)
    {
        Reading reading;
        const auto* data = static_cast<const unsigned char*> (state);

        // Null, empty and oversized states are refused before any byte is read.
        if (data == nullptr || size == 0 || size > maxStateBytes)
            return reading;

        // A matching tag commits to that form: if the form fails, the state is refused rather than
        // taken whole.
        if (vst2Forms && startsWith (data, size, "VstW"))
        {
            Slice chunk;

            if (! wrapperBlockChunk (data, size, chunk))
                return reading;

            reading.chunks.push_back (chunk);
        }
        else if (vst2Forms && startsWith (data, size, "CcnK"))
        {
            Slice chunk;

            if (! bankRecordChunk (data, size, chunk))
                return reading;

            reading.chunks.push_back (chunk);
        }
        else if (vst2Forms && startsWith (data, size, "VST3"))
        {
            if (! presetFileChunks (data, size, reading.chunks))
                return reading;
        }
        else
        {
            // Anything else, including every state when `vst2Forms` is false, is one chunk
            // spanning the whole state.
            reading.chunks.push_back ({ 0, size });
        }

        // One unsound chunk clears them all, so a refused state offers no bytes.
        for (const auto& chunk : reading.chunks)
        {
            if (! privateDataIsSound (data + chunk.offset, chunk.size))
            {
                reading.chunks.clear();
                return reading;
            }
        }

        reading.sound = true;
        return reading;
    }
}

/*
 * Opens a block with a zero length and fills in the real one at the end, so finish() must come
 * after the last value or child is appended.
 */
#include "packer/VersionBlockWriter.h"

#include "packer/VersionInfoBuffer.h"

VersionBlockWriter::VersionBlockWriter(CVersionInfoBuffer& buffer, uint16_t valueLength,
                                       uint16_t type, const std::u16string& key)
    : buffer_(buffer)
{
    buffer_.PadToDword();
    // Taken after the padding, so the alignment bytes count in the parent's length and not in this
    // block's.
    start_ = buffer_.length();
    buffer_.AppendZeroWord();
    buffer_.AppendWord(valueLength);
    buffer_.AppendWord(type);
    buffer_.AppendWideString(key);
}

bool VersionBlockWriter::finish()
{
    uint32_t length = buffer_.length() - start_;
    if (length > UINT16_MAX)
        return false;
    buffer_.SetWordAt(start_, uint16_t(length));
    return true;
}

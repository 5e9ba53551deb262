#include "packer/VersionInfoString.h"

#include "packer/VersionBlock.h"
#include "packer/VersionBlockWriter.h"
#include "packer/VersionInfoBuffer.h"

bool CVersionInfoString::FromBlock(const uint8_t* data, const VersionBlock& block)
{
    key_ = block.key;
    value_.clear();
    if (block.valueLength != 0)
        value_ = readWideText(data, alignDword(block.afterKey), block.end);
    return true;
}

bool CVersionInfoString::Write(CVersionInfoBuffer& buffer) const
{
    // The value length counts UTF-16 units with the terminator; an empty
    // value is written as no value at all.
    size_t units = value_.empty() ? 0 : value_.size() + 1;
    if (units > UINT16_MAX)
        return false;
    VersionBlockWriter block(buffer, uint16_t(units), 1, key_);
    buffer.PadToDword();
    if (!value_.empty())
        buffer.AppendWideString(value_);
    return block.finish();
}

/*
 * Turns the bytes of a version resource into editable fields and string tables, and those back
 * into bytes. FromBytes checks the root block, takes the fixed information and passes each
 * StringFileInfo child on; Write nests block writers over one buffer to rebuild the structure.
 * Version numbers and version texts are independent data, so changing one leaves the other as it
 * was. Children of other kinds are not kept, and the translation list is derived from the table
 * keys.
 */
#include "packer/VersionInfo.h"

#include "packer/VersionBlock.h"
#include "packer/VersionBlockWriter.h"
#include "packer/VersionInfoBuffer.h"

#include <cstdio>

namespace {

void readFixedInfo(const uint8_t* p, VersionFixedInfo& f)
{
    // The order is the layout in the resource: 13 fields of 4 bytes, 52 in all. writeFixedInfo
    // repeats it, and the two lists must change together.
    uint32_t* fields[] = {&f.signature, &f.structVersion, &f.fileVersionMS, &f.fileVersionLS,
                          &f.productVersionMS, &f.productVersionLS, &f.flagsMask, &f.flags,
                          &f.os, &f.type, &f.subtype, &f.dateMS, &f.dateLS};
    for (size_t i = 0; i < 13; ++i)
        *fields[i] = readDword(p, i * 4);
}

void writeFixedInfo(CVersionInfoBuffer& buffer, const VersionFixedInfo& f)
{
    const uint32_t fields[] = {f.signature, f.structVersion, f.fileVersionMS, f.fileVersionLS,
                               f.productVersionMS, f.productVersionLS, f.flagsMask, f.flags,
                               f.os, f.type, f.subtype, f.dateMS, f.dateLS};
    for (uint32_t field : fields)
        buffer.AppendDword(field);
}

} // namespace

// Clears what was parsed but leaves path, resource name and language, which FromBytes does not
// supply.
void CVersionInfo::reset()
{
    stringFileInfo_.Clear();
    fixed_ = VersionFixedInfo();
    stringFileInfoFirst_ = true;
    loaded_ = false;
}

void CVersionInfo::setName(uint16_t id)
{
    nameKind_ = NameKind::Id;
    nameId_ = id;
    nameText_.clear();
}

void CVersionInfo::setName(const std::u16string& text)
{
    nameKind_ = NameKind::Text;
    nameId_ = 0;
    nameText_ = text;
}

bool CVersionInfo::FromBytes(const uint8_t* data, size_t size)
{
    reset();
    VersionBlock root;
    if (!data || !readVersionBlock(data, size, 0, root))
        return false;
    // Only a real VS_FIXEDFILEINFO is taken: its size and signature must match.
    size_t fixedAt = alignDword(root.afterKey);
    // The order of the tests matters: the remaining room is computed only when fixedAt is not past
    // the end, and the signature is read only when 52 bytes are there.
    if (root.valueLength != VersionFixedInfo::kSize || fixedAt > root.end ||
        root.end - fixedAt < VersionFixedInfo::kSize ||
        readDword(data, fixedAt) != VersionFixedInfo::kSignature)
        return false;
    readFixedInfo(data + fixedAt, fixed_);

    bool first = true;
    bool ok = forEachChild(data, fixedAt + root.valueLength, root.end, [&](const VersionBlock& child) {
        bool isStrings = child.key == u"StringFileInfo";
        // The first child alone decides the order that Write will use; a resource without children
        // keeps the default, strings first.
        if (first)
            stringFileInfoFirst_ = isStrings;
        first = false;
        // Anything else is the translation list, rebuilt on writing.
        return !isStrings || stringFileInfo_.FromBlock(data, child);
    });
    // Tables may have been added before the failing child, so everything parsed is dropped.
    if (!ok) {
        reset();
        return false;
    }
    loaded_ = true;
    return true;
}

bool CVersionInfo::WriteVarFileInfo(CVersionInfoBuffer& buffer) const
{
    const auto& tables = stringFileInfo_.tables();
    if (tables.empty())
        return true;
    // The value length is a 16-bit byte count with 4 bytes for each table, so at most 16383 tables
    // fit.
    if (tables.size() * 4 > UINT16_MAX)
        return false;
    VersionBlockWriter varFileInfo(buffer, 0, 1, u"VarFileInfo");
    buffer.PadToDword();
    VersionBlockWriter var(buffer, uint16_t(tables.size() * 4), 0, u"Translation");
    buffer.PadToDword();
    for (const auto& table : tables)
        buffer.AppendDword(table->translation());
    // Both lengths run to the current end of the buffer, so the outer block covers the inner one.
    return var.finish() && varFileInfo.finish();
}

bool CVersionInfo::Write(CVersionInfoBuffer& buffer) const
{
    VersionBlockWriter root(buffer, VersionFixedInfo::kSize, 0, u"VS_VERSION_INFO");
    buffer.PadToDword();
    writeFixedInfo(buffer, fixed_);
    // When a part fails, the buffer keeps the bytes written so far, and they must not be used as a
    // resource.
    bool ok = stringFileInfoFirst_
                  ? stringFileInfo_.Write(buffer) && WriteVarFileInfo(buffer)
                  : WriteVarFileInfo(buffer) && stringFileInfo_.Write(buffer);
    return ok && root.finish();
}

std::u16string CVersionInfo::FormatVersion(uint32_t mostSignificant, uint32_t leastSignificant)
{
    char text[64];
    // 0x00010002 and 0x00030004 give "1, 2, 3, 4". A part is at most 65535, so the longest text
    // has 26 characters.
    std::snprintf(text, sizeof text, "%d%s%d%s%d%s%d", int(mostSignificant >> 16), ", ",
                  int(mostSignificant & 0xFFFF), ", ", int(leastSignificant >> 16), ", ",
                  int(leastSignificant & 0xFFFF));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

void CVersionInfo::setStringValue(const std::u16string& key, const std::u16string& value)
{
    // GetValue adds the key where it is absent, so afterwards every table has the text; without
    // tables nothing changes.
    for (const auto& table : stringFileInfo_.tables())
        table->GetValue(key) = value;
}

void CVersionInfo::SetFileVersion(uint32_t mostSignificant, uint32_t leastSignificant)
{
    setStringValue(u"FileVersion", FormatVersion(mostSignificant, leastSignificant));
}

void CVersionInfo::SetProductVersion(uint32_t mostSignificant, uint32_t leastSignificant)
{
    setStringValue(u"ProductVersion", FormatVersion(mostSignificant, leastSignificant));
}

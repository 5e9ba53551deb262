// Editor of the version resource of an executable: reads the first version
// resource, keeps its fixed information and string tables, lets the caller
// change versions and texts, and writes the whole resource back with the
// translation list rebuilt from the tables.
//
// Parsing and writing are plain byte work (VersionInfo.cpp, no windows.h);
// loading and saving through the resource functions are in
// VersionInfoResource.cpp.
#pragma once

#include "packer/StringFileInfo.h"

#include <cstdint>
#include <string>

class CVersionInfoBuffer;

// VS_FIXEDFILEINFO, field by field.
struct VersionFixedInfo {
    static constexpr uint32_t kSignature = 0xFEEF04BD;
    static constexpr uint32_t kSize = 52;

    uint32_t signature = 0;
    uint32_t structVersion = 0;
    uint32_t fileVersionMS = 0;
    uint32_t fileVersionLS = 0;
    uint32_t productVersionMS = 0;
    uint32_t productVersionLS = 0;
    uint32_t flagsMask = 0;
    uint32_t flags = 0;
    uint32_t os = 0;
    uint32_t type = 0;
    uint32_t subtype = 0;
    uint32_t dateMS = 0;
    uint32_t dateLS = 0;
};

class CVersionInfo {
public:
    static constexpr uint16_t kNoLanguage = 0xFFFF;

    CVersionInfo() = default;
    // Loads the file at once; a file without a usable version resource
    // leaves the editor empty (see loaded()).
    explicit CVersionInfo(const std::wstring& path);
    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    bool Load(const std::wstring& path);
    // The raw bytes of the file's first version resource; records its name
    // and language.
    bool ReadResource(const std::wstring& path, CVersionInfoBuffer& buffer);
    bool Save();
    bool SaveTo(const std::wstring& path);

    // Parses a whole resource. On a malformed block the editor is left empty
    // and the result is false.
    bool FromBytes(const uint8_t* data, size_t size);
    // False when a block would not fit its 16-bit length.
    bool Write(CVersionInfoBuffer& buffer) const;
    bool WriteVarFileInfo(CVersionInfoBuffer& buffer) const;

    // The texts "FileVersion" / "ProductVersion" of every table as
    // "a, b, c, d"; the fixed information is left to the caller.
    void SetFileVersion(uint32_t mostSignificant, uint32_t leastSignificant);
    void SetProductVersion(uint32_t mostSignificant, uint32_t leastSignificant);

    static std::u16string FormatVersion(uint32_t mostSignificant, uint32_t leastSignificant);

    bool loaded() const { return loaded_; }
    VersionFixedInfo& fixedInfo() { return fixed_; }
    const VersionFixedInfo& fixedInfo() const { return fixed_; }
    CStringFileInfo& stringFileInfo() { return stringFileInfo_; }
    const CStringFileInfo& stringFileInfo() const { return stringFileInfo_; }
    bool stringFileInfoFirst() const { return stringFileInfoFirst_; }
    uint16_t language() const { return language_; }
    bool hasName() const { return nameKind_ != NameKind::None; }
    bool nameIsId() const { return nameKind_ == NameKind::Id; }
    uint16_t nameId() const { return nameId_; }
    const std::u16string& nameText() const { return nameText_; }

    // Used by the resource enumeration.
    void setName(uint16_t id);
    void setName(const std::u16string& text);
    void setLanguage(uint16_t language) { language_ = language; }

private:
    enum class NameKind { None, Id, Text };

    void reset();
    void setStringValue(const std::u16string& key, const std::u16string& value);

    CStringFileInfo stringFileInfo_;
    VersionFixedInfo fixed_;
    std::wstring path_;
    std::u16string nameText_;
    uint16_t nameId_ = 0;
    NameKind nameKind_ = NameKind::None;
    uint16_t language_ = kNoLanguage;
    bool stringFileInfoFirst_ = true;
    bool loaded_ = false;
};

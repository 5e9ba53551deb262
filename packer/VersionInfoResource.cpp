// Loading and saving a version resource through the Windows resource
// functions.
#include "packer/VersionInfo.h"

#include "handles/ModuleHandle.h"
#include "packer/ResourceUpdate.h"
#include "packer/VersionInfoBuffer.h"
#include "platform/DllSearch.h"
#include "platform/TextConversion.h"

#include <windows.h>

namespace {

// Travels through the enumeration's LONG_PTR parameter: the callbacks store what they see in
// editor, and found tells whether one was called at all.
struct FirstFound {
    CVersionInfo* editor;
    bool found = false;
};

BOOL CALLBACK EnumFirstNameProc(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    auto* first = reinterpret_cast<FirstFound*>(param);
    // An integer id travels in the pointer itself, so it must not be read as text; for a real text
    // setName makes its own copy.
    if (IS_INTRESOURCE(name))
        first->editor->setName(uint16_t(reinterpret_cast<ULONG_PTR>(name)));
    else
        first->editor->setName(std::u16string(reinterpret_cast<const char16_t*>(name)));
    first->found = true;
    // FALSE stops the enumeration at the first name. ReadResource therefore goes by found and not
    // by the result of the enumeration call.
    return FALSE;
}

BOOL CALLBACK EnumFirstLanguageProc(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    auto* first = reinterpret_cast<FirstFound*>(param);
    first->editor->setLanguage(language);
    first->found = true;
    return FALSE;
}

// The result may point into storage, so the caller must keep that string alive and unchanged while
// the name is in use. With no recorded name, id 1 is used.
LPCWSTR resourceName(const CVersionInfo& info, std::wstring& storage)
{
    if (!info.hasName())
        return MAKEINTRESOURCEW(1);
    if (info.nameIsId())
        return MAKEINTRESOURCEW(info.nameId());
    storage.assign(info.nameText().begin(), info.nameText().end());
    return storage.c_str();
}

} // namespace

CVersionInfo::CVersionInfo(const std::wstring& path)
{
    Load(path);
}

bool CVersionInfo::ReadResource(const std::wstring& path, CVersionInfoBuffer& buffer)
{
    ModuleHandle module(loadFileAsData(path.c_str()));
    if (!module)
        return false;
    FirstFound name{this};
    EnumResourceNamesW(module.get(), MAKEINTRESOURCEW(16), EnumFirstNameProc,
                       reinterpret_cast<LONG_PTR>(&name));
    if (!name.found)
        return false;
    std::wstring nameStorage;
    LPCWSTR resName = resourceName(*this, nameStorage);
    FirstFound language{this};
    EnumResourceLanguagesW(module.get(), MAKEINTRESOURCEW(16), resName, EnumFirstLanguageProc,
                           reinterpret_cast<LONG_PTR>(&language));
    if (!language.found)
        return false;
    HRSRC found = FindResourceExW(module.get(), MAKEINTRESOURCEW(16), resName, language_);
    DWORD size = found ? SizeofResource(module.get(), found) : 0;
    HGLOBAL loaded = size ? LoadResource(module.get(), found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    buffer.Assign(static_cast<const uint8_t*>(bytes), size);
    return true;
}

bool CVersionInfo::Load(const std::wstring& path)
{
    nameKind_ = NameKind::None;
    nameText_.clear();
    nameId_ = 0;
    language_ = kNoLanguage;
    reset();
    path_ = path;
    CVersionInfoBuffer buffer;
    if (!ReadResource(path, buffer))
        return false;
    return FromBytes(buffer.data(), buffer.length());
}

bool CVersionInfo::Save()
{
    return SaveTo(std::wstring());
}

bool CVersionInfo::SaveTo(const std::wstring& path)
{
    const std::wstring& target = path.empty() ? path_ : path;
    CVersionInfoBuffer buffer;
    if (target.empty() || !Write(buffer))
        return false;
    std::wstring nameStorage;
    LPCWSTR name = resourceName(*this, nameStorage);
    WORD language = language_ == kNoLanguage ? 0 : language_;

    ResourceUpdate update(BeginUpdateResourceW(target.c_str(), FALSE));
    if (!update.get())
        return false;
    if (!UpdateResourceW(update.get(), MAKEINTRESOURCEW(16), name, language,
                         const_cast<uint8_t*>(buffer.data()), buffer.length()))
        return false; // the update is discarded: the file keeps its resources
    return update.commit();
}

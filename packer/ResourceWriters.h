// Writers of the packed installer's resources into an open resource update;
// each input file is stored whole, language 0, so that the installer's
// lookups find it before the template's own copy.
#pragma once

#include "packer/IconFile.h"

#include <cstdint>
#include <string>
#include <vector>

using HANDLE = void*;

constexpr unsigned kIconGroupId = 32512;

// RT_INSTALLDATA/name from the bytes; false when the update is not open or
// refuses them. The writers show nothing: the packer's one box names the
// file that failed.
bool WriteBytesResource(HANDLE update, const std::string& name, const uint8_t* data, uint32_t size);
// RT_INSTALLDATA/name from the whole file; an empty file gives false.
bool WriteFileResource(HANDLE update, const std::string& name, const std::wstring& path);
// Every image of the icon file as RT_ICON 1 ... n; the images read are
// handed back for the icon group.
bool WriteIconResources(const std::wstring& path, HANDLE update,
                        std::vector<IconImage>* images = nullptr);
// The raw group 32512 of a module file, empty when it has none.
std::vector<uint8_t> readIconGroup(const std::wstring& modulePath);
bool WriteIconGroup(HANDLE update, const std::vector<uint8_t>& group);

// A whole file into memory; false on any short read or when it is larger
// than `limit`.
bool readWholeFile(HANDLE file, uint64_t limit, std::vector<uint8_t>& bytes);
// The file's size, or -1 when it cannot be opened.
int64_t fileSize(const std::wstring& path);

#include "packer/Packer.h"

#include "configvalues/ConfigErrorText.h"
#include "configvalues/ConfigReader.h"
#include "configvalues/ConfigValues.h"
#include "configvalues/GbkText.h"
#include "configvalues/PackedResources.h"
#include "handles/KernelHandle.h"
#include "packer/IconFile.h"
#include "packer/PackerArgs.h"
#include "packer/PackerLimits.h"
#include "packer/PackerMessages.h"
#include "packer/ResourceNames.h"
#include "packer/ResourceUpdate.h"
#include "packer/ResourceWriters.h"
#include "platform/FullPath.h"
#include "platform/LeadByte.h"
#include "platform/TextConversion.h"

#include <json/reader.h>
#include <json/value.h>

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const wchar_t kTemplatePath[] = L"data/Ondrel.exe";
const wchar_t kConfigPath[] = L"data/config.json";
const char kErrorCaption[] = "错误";
const char kWriteFailed[] = "写入目标文件时出错，请确认文件未被打开。";

struct Picture {
    std::string name; // upper-cased
    std::wstring path;
};

// A path the configuration names: code page 936 text, whatever the system's
// code page is.
std::wstring configPath(const Json::Value& value)
{
    return gbkToWide(configText(value).c_str());
}

bool fileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    KernelHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() && GetFileInformationByHandle(file.get(), &info);
}

// The same file by name, letter case aside, or by identity (another spelling,
// a link).
bool sameFile(const std::wstring& a, const std::wstring& b)
{
    std::wstring fa = fullPath(a.c_str()), fb = fullPath(b.c_str());
    if (!fa.empty() && CompareStringOrdinal(fa.c_str(), int(fa.size()), fb.c_str(),
                                            int(fb.size()), TRUE) == CSTR_EQUAL)
        return true;
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return fileIdentity(a, ia) && fileIdentity(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// One run of the packer. Each step returns false after it has reported its
// failure and cleaned up.
class PackRun {
public:
    int run(const std::vector<std::wstring>& arguments);

private:
    bool prepareOutput();
    bool readConfiguration();
    bool applyConfiguration();
    bool checkInstallerReads();
    bool checkTotalSize();
    bool writeResources();
    bool finishOutput();

    // Shows the failure, removes what this run created and gives false.
    bool FailAndCleanUp(const std::wstring& text, const char* caption = kErrorCaption,
                        MessageIcon icon = MessageIcon::Error);
    bool FailAndCleanUp(const char* text, const char* caption = kErrorCaption,
                        MessageIcon icon = MessageIcon::Error)
    {
        return FailAndCleanUp(shownText(text), caption, icon);
    }
    // The step's text and the file it could not read.
    bool FailOnFile(const char* text, const std::wstring& file)
    {
        return FailAndCleanUp(shownText(text) + shownText("文件：") + file);
    }

    PackerArgs args_;
    std::wstring finalPath_;
    std::wstring outputPath_; // the installer being built, beside its final name
    bool createdOutputDir_ = false;
    KernelHandle configFile_;
    ResourceUpdate update_;
    std::vector<uint8_t> configBytes_;
    Json::Value config_;
    std::vector<Picture> pictures_;
    std::vector<std::wstring> carousel_;
};

bool PackRun::FailAndCleanUp(const std::wstring& text, const char* caption, MessageIcon icon)
{
    showPackerMessage(text, caption, icon);
    update_.discard(); // let go of the file before deleting it
    if (!outputPath_.empty())
        DeleteFileW(outputPath_.c_str());
    if (createdOutputDir_)
        RemoveDirectoryW(args_.outputDir.c_str()); // only when it is still empty
    return false;
}

int PackRun::run(const std::vector<std::wstring>& arguments)
{
    try {
        SetWorkingDirToExeFolder();
        args_ = parsePackerArgs(arguments);
        bool ok = prepareOutput() && readConfiguration() && applyConfiguration() &&
                  checkInstallerReads() && checkTotalSize() && writeResources() && finishOutput();
        return ok ? 0 : -1;
    } catch (const std::exception&) {
        FailAndCleanUp("打包程序失败,请重试");
        return -1;
    }
}

bool PackRun::prepareOutput()
{
    // Refused before any file is touched: a name that leaves the output
    // folder, or an output that would overwrite one of the inputs.
    if (!isPlainFileName(args_.outputName)) {
        showPackerMessage(shownText("输出文件名不合法：") + args_.outputName, kErrorCaption);
        return false;
    }
    finalPath_ = args_.outputDir + L"\\" + args_.outputName;
    if (sameFile(finalPath_, args_.setupPath) || sameFile(finalPath_, kTemplatePath) ||
        sameFile(finalPath_, kConfigPath)) {
        showPackerMessage(shownText("输出文件不能覆盖安装程序、模板或config.json，请换一个输出目录。"),
                          kErrorCaption);
        return false;
    }

    DWORD dirAttributes = GetFileAttributesW(args_.outputDir.c_str());
    if (dirAttributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(args_.outputDir.c_str(), nullptr)) {
            showPackerMessage(shownText("输出目录不合法"), kErrorCaption);
            return false;
        }
        createdOutputDir_ = true;
    } else if (!(dirAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        showPackerMessage(shownText("输出目录不合法"), kErrorCaption);
        return false;
    }

    // Built under a name of its own and renamed when complete, so that a
    // failure leaves neither a half-built installer nor a lost earlier one.
    outputPath_ = finalPath_ + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    if (!CopyFileW(kTemplatePath, outputPath_.c_str(), FALSE)) {
        DWORD error = GetLastError();
        return FailAndCleanUp(shownText("复制文件失败") + std::to_wstring(error));
    }
    SetFileAttributesW(outputPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
    return true;
}

bool PackRun::readConfiguration()
{
    // Kept open without sharing until it is stored, so that what is stored
    // is what was checked.
    configFile_ = KernelHandle(
        CreateFileW(kConfigPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!configFile_.valid())
        return FailAndCleanUp("打开config.json失败。");
    if (!readWholeFile(configFile_.get(), kMaxPackedBytes, configBytes_))
        return FailAndCleanUp("读取config.json失败。");

    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // GBK, as the installer reads it: a 0x5C trail byte is no escape.
    const std::string doc =
        escapeGbkTrailBytes(reinterpret_cast<const char*>(configBytes_.data()), configBytes_.size());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(doc.data(), doc.data() + doc.size(), &config_, &errors);
    } catch (const std::exception&) {
        parsed = false; // nesting beyond the reader's depth limit
    }
    return parsed || FailAndCleanUp("转换config.json时发生错误。");
}

bool PackRun::applyConfiguration()
{
    const Json::Value& config = config_; // read only: no member is added by a lookup
    try {
        if (!config.isObject())
            throw std::runtime_error("root");
        if (config.isMember("version")) {
            const Json::Value& version = config["version"];
            if (!version.isArray())
                throw std::runtime_error("version");
            uint16_t parts[4];
            for (Json::ArrayIndex i = 0; i < 4; ++i)
                parts[i] = uint16_t(configInt(version[i]));
            // A resource update of its own, ended before the main one begins.
            if (!UpdateFileVersion(outputPath_, parts[0], parts[1], parts[2], parts[3]))
                return FailAndCleanUp("更新版本信息失败。");
        }
        const Json::Value& pics = config["pics"];
        if (pics.isArray()) {
            for (const Json::Value& pic : pics) {
                if (!pic.isObject())
                    throw std::runtime_error("pic");
                Picture p{configText(pic["name"]), configPath(pic["path"])};
                // The name is the configuration's GBK text, as the path is.
                ToUpperAscii(p.name, isGbkLeadByte);
                pictures_.push_back(std::move(p));
            }
        }
        const Json::Value& carouselPics = config["carouselPics"];
        if (carouselPics.isArray())
            for (const Json::Value& path : carouselPics)
                carousel_.push_back(configPath(path));
    } catch (const std::exception&) {
        return FailAndCleanUp((std::string("读取") + "config.json" + "时发生错误。").c_str());
    }
    return true;
}

bool PackRun::checkInstallerReads()
{
    // Read as the installer will read these very bytes: a configuration it
    // refuses would end every run of the packed installer with its box.
    IMConfig installerView;
    const ConfigError error =
        readConfig(reinterpret_cast<const char*>(configBytes_.data()), configBytes_.size(), installerView);
    return error == ConfigError::None || FailAndCleanUp(configErrorMessage(error).c_str());
}

bool PackRun::checkTotalSize()
{
    // The resource update holds everything in memory with 32-bit sizes:
    // refuse what it cannot hold before it starts. A file that cannot be
    // read counts 0 here and fails at its own step.
    uint64_t total = configBytes_.size();
    auto addSize = [&total](const std::wstring& path) {
        int64_t size = fileSize(path);
        total += size > 0 ? uint64_t(size) : 0;
    };
    addSize(outputPath_);
    addSize(args_.setupPath);
    for (const Picture& p : pictures_)
        addSize(p.path);
    for (const std::wstring& path : carousel_)
        addSize(path);
    if (total <= kMaxPackedBytes)
        return true;
    return FailAndCleanUp(("文件过大，无法打包：安装程序、图片与模板共" + std::to_string(total) +
                           "字节，超过上限" + std::to_string(kMaxPackedBytes) + "字节。").c_str());
}

bool PackRun::writeResources()
{
    std::vector<uint8_t> templateGroup = readIconGroup(outputPath_);
    update_ = ResourceUpdate(BeginUpdateResourceW(outputPath_.c_str(), FALSE));
    HANDLE update = update_.get();
    if (!update)
        return FailAndCleanUp(shownText("打开文件") + outputPath_ + shownText("失败！代码：") +
                              std::to_wstring(GetLastError()), "出错");

    for (const Picture& p : pictures_) {
        if (IsIconName(p.name)) {
            std::vector<IconImage> images;
            if (!WriteIconResources(p.path, update, &images))
                return FailOnFile("更新图标失败。", p.path);
            // The template's group names its own images; a different icon
            // needs a group of its own. An icon file without images leaves
            // the template's icon in place.
            std::vector<uint8_t> group = buildIconGroup(images);
            if (!images.empty() && group != templateGroup && !WriteIconGroup(update, group))
                return FailAndCleanUp("更新图标失败。");
        } else if (p.name.empty() || !WriteFileResource(update, p.name, p.path)) {
            return FailOnFile("更新图片资源失败。", p.path);
        }
    }
    for (size_t i = 0; i < carousel_.size(); ++i)
        if (!WriteFileResource(update, carouselResourceName(i), carousel_[i]))
            return FailOnFile("更新轮播图资源片失败。", carousel_[i]);

    configFile_.reset();
    if (!WriteBytesResource(update, kConfigResource, configBytes_.data(),
                            uint32_t(configBytes_.size())))
        return FailAndCleanUp("更新资源CONFIG.JSON失败。");
    if (!WriteFileResource(update, kSetupResource, args_.setupPath))
        return FailOnFile("更新资源SETUP.EXE失败。", args_.setupPath);

    return update_.commit() || FailAndCleanUp(kWriteFailed, "出错", MessageIcon::None);
}

bool PackRun::finishOutput()
{
    if (fileSize(outputPath_) <= fileSize(args_.setupPath))
        return FailAndCleanUp("打包程序失败,请重试");
    if (!MoveFileExW(outputPath_.c_str(), finalPath_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FailAndCleanUp(kWriteFailed, "出错", MessageIcon::None);
    outputPath_.clear();
    return true;
}

} // namespace

bool SetWorkingDirToExeFolder()
{
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
    if (n == 0 || n >= path.size())
        return false;
    path.resize(n);
    size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return false;
    path.resize(cut);
    return SetCurrentDirectoryW(path.c_str()) != FALSE;
}

int PackerMain()
{
    // Wide, as the system holds them: the runtime's narrow arguments have
    // lost what the system's code page lacks.
    std::vector<std::wstring> arguments;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments.emplace_back(argv[i]);
        LocalFree(argv);
    }
    return PackRun().run(arguments);
}

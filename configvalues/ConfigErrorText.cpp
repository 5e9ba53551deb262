#include "configvalues/ConfigErrorText.h"

const char* configErrorPart(ConfigError error)
{
    switch (error) {
    case ConfigError::None: return "";
    case ConfigError::TempFolder: return "临时目录";
    case ConfigError::Resource: return "配置文件config.json";
    case ConfigError::Conversion: return "配置文件";
    case ConfigError::InstallFolder: return "installFolder";
    case ConfigError::NeededSpace: return "neededSpace";
    case ConfigError::Options: return "options";
    case ConfigError::OptionName: return "IMOptions.name";
    case ConfigError::OptionDesc: return "IMOptions.desc";
    case ConfigError::OptionChecked: return "IMOptions.checked";
    case ConfigError::OptionType: return "IMOptions.type";
    // The misspelling is the text that users and publishers already know.
    case ConfigError::CarouselPics: return "carcouselPics";
    case ConfigError::UserLicenseUrl: return "userLicense.url";
    case ConfigError::UserLicenseDesc: return "userLicense.desc";
    case ConfigError::ProgramFiles: return "系统Program Files目录";
    }
    return "";
}

std::string configErrorMessage(ConfigError error)
{
    return std::string("读取") + configErrorPart(error) + "出错。";
}

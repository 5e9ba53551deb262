#include "configvalues/ConfigErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigErrorText, EveryPartInTheOneMessage)
{
    const struct {
        ConfigError error;
        const char* message;
    } cases[] = {
        {ConfigError::TempFolder, "读取临时目录出错。"},
        {ConfigError::Resource, "读取配置文件config.json出错。"},
        {ConfigError::Conversion, "读取配置文件出错。"},
        {ConfigError::InstallFolder, "读取installFolder出错。"},
        {ConfigError::NeededSpace, "读取neededSpace出错。"},
        {ConfigError::Options, "读取options出错。"},
        {ConfigError::OptionName, "读取IMOptions.name出错。"},
        {ConfigError::OptionDesc, "读取IMOptions.desc出错。"},
        {ConfigError::OptionChecked, "读取IMOptions.checked出错。"},
        {ConfigError::OptionType, "读取IMOptions.type出错。"},
        {ConfigError::CarouselPics, "读取carcouselPics出错。"},
        {ConfigError::UserLicenseUrl, "读取userLicense.url出错。"},
        {ConfigError::UserLicenseDesc, "读取userLicense.desc出错。"},
        {ConfigError::ProgramFiles, "读取系统Program Files目录出错。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(configErrorMessage(c.error), c.message) << static_cast<int>(c.error);
}

} // namespace

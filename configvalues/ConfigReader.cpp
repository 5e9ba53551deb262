#include "configvalues/ConfigReader.h"

#include "configvalues/ConfigValues.h"
#include "configvalues/GbkText.h"

#include <json/json.h>

#include <cstdint>
#include <memory>

namespace {

// The member of an object, or null when absent. Anything that is not an
// object has no members, so a broken element fails on its first required
// member instead of inside the library.
const Json::Value* member(const Json::Value& v, const char* key)
{
    if (!v.isObject())
        return nullptr;
    return v.find(key, key + std::char_traits<char>::length(key));
}

bool isListOrNull(const Json::Value* v)
{
    return v->isNull() || v->isArray();
}

ConfigError readMembers(const Json::Value& root, IMConfig& c)
{
    if (const Json::Value* v = member(root, "installName"))
        c.installName = configText(*v);
    if (const Json::Value* v = member(root, "welcomeText"))
        c.welcomeText = configText(*v);
    if (const Json::Value* v = member(root, "installFolder")) {
        c.installFolder = configText(*v);
        // Read as code page 936 into the folder's name: what it cannot hold
        // (a file saved as GB18030) would become "?" in every path.
        if (!isGbkText(c.installFolder))
            return ConfigError::InstallFolder;
    }
    if (const Json::Value* v = member(root, "silentInstall"))
        c.silentInstall = configBool(*v);
    if (const Json::Value* v = member(root, "runAfterInstall"))
        c.runAfterInstall = configBool(*v);
    if (const Json::Value* v = member(root, "promoteChannel"))
        c.promoteChannel = configText(*v);
    if (const Json::Value* v = member(root, "installerInRes"))
        c.installerInRes = configBool(*v);

    const Json::Value* needed = member(root, "neededSpace");
    if (!needed)
        return ConfigError::NeededSpace;
    c.neededSpace = configDouble(*needed);

    const Json::Value* options = member(root, "options");
    if (!options || !isListOrNull(options))
        return ConfigError::Options;
    for (Json::ArrayIndex i = 0; i < options->size(); ++i) {
        const Json::Value& e = (*options)[i];
        IMOptions o;
        const Json::Value* m = member(e, "name");
        if (!m)
            return ConfigError::OptionName;
        o.name = configText(*m);
        if (!(m = member(e, "desc")))
            return ConfigError::OptionDesc;
        o.desc = configText(*m);
        if (!(m = member(e, "checked")))
            return ConfigError::OptionChecked;
        o.checked = configBool(*m);
        if (!(m = member(e, "type")))
            return ConfigError::OptionType;
        o.type = configText(*m);
        c.options.push_back(o);
    }

    const Json::Value* pics = member(root, "pics");
    if (pics && isListOrNull(pics)) {
        for (Json::ArrayIndex i = 0; i < pics->size(); ++i) {
            const Json::Value& e = (*pics)[i];
            PicPosition p;
            if (const Json::Value* m = member(e, "y"))
                p.y = configInt(*m);
            if (const Json::Value* m = member(e, "x"))
                p.x = configInt(*m);
            const Json::Value* m = member(e, "name");
            c.pics[m ? configText(*m) : std::string()] = p;
        }
    }

    const Json::Value* carousel = member(root, "carouselPics");
    if (carousel && !isListOrNull(carousel))
        return ConfigError::CarouselPics;
    c.carouselCount = carousel ? static_cast<int32_t>(carousel->size()) : 0;

    if (const Json::Value* v = member(root, "carouselTime"))
        c.carouselTime = configInt(*v);

    if (const Json::Value* licence = member(root, "userLicense")) {
        const Json::Value* m = member(*licence, "url");
        if (!m)
            return ConfigError::UserLicenseUrl;
        c.userLicenseUrl = configText(*m);
        if (!(m = member(*licence, "desc")))
            return ConfigError::UserLicenseDesc;
        c.userLicenseDesc = configText(*m);
    }
    return ConfigError::None;
}

} // namespace

ConfigError readConfig(const char* data, std::size_t size, IMConfig& config)
{
    if (!data || size == 0)
        return ConfigError::None;
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        builder["allowComments"] = true;
        // A trailing comma ends the document like any other syntax error.
        builder["allowTrailingCommas"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // The resource has no terminating zero, and JsonCpp looks one byte
        // past a final '\r' when it formats an error: parse a terminated copy
        // (its GBK trail backslashes escaped) and ask for no error text.
        const std::string doc = escapeGbkTrailBytes(data, size);
        Json::Value root;
        reader->parse(doc.data(), doc.data() + doc.size(), &root, nullptr); // partial members stand
        return readMembers(root, config);
    } catch (const std::exception&) {
        return ConfigError::Conversion;
    }
}

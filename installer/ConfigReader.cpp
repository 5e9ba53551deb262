#include "installer/ConfigReader.h"

#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// A present value whose kind its field cannot take.
struct ConversionError : std::runtime_error {
    ConversionError() : std::runtime_error("conversion") {}
};

// The member of an object, or null when absent. Anything that is not an
// object has no members, so a broken element fails on its first required
// member instead of inside the library.
const Json::Value* member(const Json::Value& v, const char* key)
{
    if (!v.isObject())
        return nullptr;
    // The result points into the parsed tree and is valid only while the root lives.
    return v.find(key, key + std::char_traits<char>::length(key));
}

// JsonCpp turns numbers into text and refuses some conversions that the
// configuration accepts, so every kind is checked here.
std::string toText(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return {};
    case Json::booleanValue:
        return v.asBool() ? "true" : "false";
    case Json::stringValue:
        return v.asString();
    default:
        throw ConversionError();
    }
}

bool toBool(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return false;
    case Json::booleanValue:
        return v.asBool();
    case Json::intValue:
        return v.asInt64() != 0;
    case Json::uintValue:
        return v.asUInt64() != 0;
    case Json::realValue:
        return v.asDouble() != 0.0;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        return v.getString(&begin, &end) && end != begin;
    }
    default: // array or object
        return v.size() > 0;
    }
}

int32_t toInt(const Json::Value& v)
{
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue: {
        int64_t n = v.asInt64();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            throw ConversionError();
        return static_cast<int32_t>(n);
    }
    case Json::uintValue:
        if (v.asUInt64() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw ConversionError();
        return static_cast<int32_t>(v.asUInt64());
    case Json::realValue: {
        double t = std::trunc(v.asDouble());
        if (!(t >= kLow && t <= kHigh)) // also refuses NaN and infinities
            throw ConversionError();
        return static_cast<int32_t>(t);
    }
    default:
        throw ConversionError();
    }
}

double toDouble(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0.0;
    case Json::booleanValue:
        return v.asBool() ? 1.0 : 0.0;
    case Json::intValue:
        return static_cast<double>(v.asInt64());
    case Json::uintValue:
        return static_cast<double>(v.asUInt64());
    case Json::realValue:
        return v.asDouble();
    default:
        throw ConversionError();
    }
}

bool isListOrNull(const Json::Value* v)
{
    // Null passes as an empty list, since its size is 0. The pointer itself must not be null.
    return v->isNull() || v->isArray();
}

ConfigError readMembers(const Json::Value& root, IMConfig& c)
{
    if (const Json::Value* v = member(root, "installName"))
        c.installName = toText(*v);
    if (const Json::Value* v = member(root, "welcomeText"))
        c.welcomeText = toText(*v);
    if (const Json::Value* v = member(root, "installFolder"))
        c.installFolder = toText(*v);
    if (const Json::Value* v = member(root, "silentInstall"))
        c.silentInstall = toBool(*v);
    if (const Json::Value* v = member(root, "runAfterInstall"))
        c.runAfterInstall = toBool(*v);
    if (const Json::Value* v = member(root, "promoteChannel"))
        c.promoteChannel = toText(*v);
    if (const Json::Value* v = member(root, "installerInRes"))
        c.installerInRes = toBool(*v);

    const Json::Value* needed = member(root, "neededSpace");
    if (!needed)
        return ConfigError::NeededSpace;
    c.neededSpace = toDouble(*needed);

    const Json::Value* options = member(root, "options");
    if (!options || !isListOrNull(options))
        return ConfigError::Options;
    for (Json::ArrayIndex i = 0; i < options->size(); ++i) {
        const Json::Value& e = (*options)[i];
        IMOptions o;
        const Json::Value* m = member(e, "name");
        if (!m)
            return ConfigError::OptionName;
        o.name = toText(*m);
        if (!(m = member(e, "desc")))
            return ConfigError::OptionDesc;
        o.desc = toText(*m);
        if (!(m = member(e, "checked")))
            return ConfigError::OptionChecked;
        o.checked = toBool(*m);
        if (!(m = member(e, "type")))
            return ConfigError::OptionType;
        o.type = toText(*m);
        c.options.push_back(o);
    }

    const Json::Value* pics = member(root, "pics");
    if (pics && isListOrNull(pics)) {
        for (Json::ArrayIndex i = 0; i < pics->size(); ++i) {
            const Json::Value& e = (*pics)[i];
            PicPosition p;
            if (const Json::Value* m = member(e, "y"))
                p.y = toInt(*m);
            if (const Json::Value* m = member(e, "x"))
                p.x = toInt(*m);
            const Json::Value* m = member(e, "name");
            c.pics[m ? toText(*m) : std::string()] = p;
        }
    }

    const Json::Value* carousel = member(root, "carouselPics");
    if (carousel && !isListOrNull(carousel))
        return ConfigError::CarouselPics;
    c.carouselCount = carousel ? static_cast<int32_t>(carousel->size()) : 0;

    if (const Json::Value* v = member(root, "carouselTime"))
        c.carouselTime = toInt(*v);

    if (const Json::Value* licence = member(root, "userLicense")) {
        const Json::Value* m = member(*licence, "url");
        if (!m)
            return ConfigError::UserLicenseUrl;
        c.userLicenseUrl = toText(*m);
        if (!(m = member(*licence, "desc")))
            return ConfigError::UserLicenseDesc;
        c.userLicenseDesc = toText(*m);
    }
    return ConfigError::None;
}

} // namespace

ConfigError readConfig(const char* data, std::size_t size, IMConfig& config)
{
    // Empty input counts as success and leaves the config untouched.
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
        // and ask for no error text.
        const std::string doc(data, size);
        Json::Value root;
        // The parse result is not examined, so a document cut off before neededSpace is normally
        // reported as that missing member, not as a syntax error.
        reader->parse(doc.data(), doc.data() + doc.size(), &root, nullptr); // partial members stand
        return readMembers(root, config);
    } catch (const std::exception&) {
        // Also takes exceptions from the parser itself, such as the one for nesting that is too
        // deep.
        return ConfigError::Conversion;
    }
}

// Shared pieces of the script-host tests: the developer log as a list of
// lines, a recorder of "EVENT_NOTIFY", and running a chunk in a state.
#pragma once

#include "scripting/NotifyPayload.h"
#include "toolkit/DevLog.h"
#include "toolkit/Event.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

// Collects log lines for as long as it lives. The sink holds this object's address, so it must not
// be copied or moved. The destructor clears the sink without restoring an earlier one, so two
// captures must not overlap.
class LogCapture {
public:
    LogCapture()
    {
        setDevLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogCapture() { setDevLogSink(nullptr); }

    const std::vector<std::string>& lines() const { return lines_; }
    bool has(const std::string& line) const
    {
        for (const auto& l : lines_)
            if (l == line)
                return true;
        return false;
    }
    bool mentions(const std::string& text) const
    {
        for (const auto& l : lines_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

struct NotifyRecorder : EventListener {
    struct Call {
        std::string source, resultName, url, md5, size, newestVersion;
        intptr_t b;
    };
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override
    {
        if (std::strcmp(event, "EVENT_NOTIFY") != 0)
            return;
        const auto* p = reinterpret_cast<const NotifyPayload*>(a);
        // Copies the texts, so that a test can compare them after the call that delivered the
        // payload has returned.
        calls.push_back({source, p->resultName, p->url, p->md5, p->size, p->newestVersion, b});
    }
    void onUnsubscribed() override { unsubscribed = true; }

    std::vector<Call> calls;
    bool unsubscribed = false;
};

// Runs a chunk protected: "" on success, otherwise the error text.
inline std::string runLua(lua_State* L, const std::string& code)
{
    // The = makes Lua use the name as it stands, so messages start with test:1: and tests can
    // match them whole.
    int status = luaL_loadbuffer(L, code.data(), code.size(), "=test");
    if (status == LUA_OK)
        status = lua_pcall(L, 0, 0, 0);
    if (status == LUA_OK)
        return {};
    // Null when the error value is neither a string nor a number. The text is copied before the
    // pop, after which Lua may free it.
    const char* message = lua_tostring(L, -1);
    std::string text = message ? message : "(not a string)";
    lua_pop(L, 1);
    // An empty message must not look like success.
    return text.empty() ? "(empty error)" : text;
}

// The answer of the update query, delivered with "EVENT_NOTIFY" on the source
// "LuaScript": the event's first integer is the address of this record, the
// second is 20. The texts belong to the Lua state and are valid only during
// the synchronous dispatch; a listener copies what it keeps.
#pragma once

struct NotifyPayload {
    const char* resultName;    // "installer"
    const char* url;           // "" when the query found no package
    const char* md5;
    const char* size;          // bytes, decimal text
    const char* newestVersion;
};

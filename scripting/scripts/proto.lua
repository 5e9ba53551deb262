-- The update query's messages: c2s from the installer to the update server,
-- s2c from the server (which sends responses only, so it names no protocol).
local sprotoparser = require "sprotoparser"

local proto = {}

proto.c2s = sprotoparser.parse [[
.package {
    type 0 : integer        # protocol tag, requests only
    session 1 : integer
}

get_update_info 1 {
    request {
        phone_plat 0 : integer       # 0 iOS, 1 Android; the installer sends 2
        client_version 1 : string
        res_version 2 : string
        login_channel 3 : string
    }
    response {
        error_code 0 : integer
        attach_msg 1 : string        # JSON: package_infos, newest_version, ...
        update_bonus 2 : string
        update_text 3 : string
    }
}

heartbeat 2 {}

unit_test 3 {
    request {}
    response {
        error_code 0 : integer
    }
}
]]

proto.s2c = sprotoparser.parse [[
.package {
    type 0 : integer
    session 1 : integer
}
]]

return proto

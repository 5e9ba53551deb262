-- The update query's two schema texts, as the query's proto module holds
-- them: messages to the server (c2s) and from it (s2c).
local schema = {}

schema.c2s = [[
.package {
    type 0 : integer
    session 1 : integer
}

get_update_info 1 {
    request {
        phone_plat 0 : integer       # 0 iOS, 1 Android
        client_version 1 : string
        res_version 2 : string
        login_channel 3 : string
    }
    response {
        error_code 0 : integer
        attach_msg 1 : string        # JSON text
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

schema.s2c = [[
.package {
    type 0 : integer
    session 1 : integer
}
]]

return schema

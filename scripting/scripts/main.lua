-- The update query: asks the update server which setup package the installer
-- should download and reports the answer once with app.notify. It runs as a
-- coroutine in slices; each sleep arms the script host's resume timer and
-- yields.
--
-- The server's address is a setting: the installer may set the globals
-- update_server_host (text) and update_server_port (integer) before it runs
-- this script; unset or unusable values leave the defaults below.
local DEFAULT_HOST = "update.example.com"
local DEFAULT_PORT = 8901

local HEARTBEAT_SLEEPS = 500 -- a heartbeat after 501 sleeps, about 50 s
-- A server that never answers (or a lost connection, which the socket does
-- not report) must not leave the installer waiting forever.
local TIMEOUT_SLEEPS = 600

auto = true
print("auto = ", auto)

local function serverAddress()
    local host, port = update_server_host, update_server_port
    if type(host) ~= "string" or host == "" then
        host = DEFAULT_HOST
    end
    if math.type(port) ~= "integer" or port < 1 or port > 65535 then
        port = DEFAULT_PORT
    end
    return host, port
end

-- {key:value,...} with nested tables written the same way.
local function argsText(v)
    if type(v) ~= "table" then
        return tostring(v)
    end
    local parts = {}
    for k, x in pairs(v) do
        parts[#parts + 1] = tostring(k) .. ":" .. argsText(x) .. ","
    end
    return "{" .. table.concat(parts) .. "}"
end

local function isText(v)
    return type(v) == "string" or type(v) == "number"
end

-- url, md5, size text and newest version of the package that an attach_msg
-- names, or nil when it names none. Anything of the wrong shape counts as no
-- package; text that is no JSON raises.
local function packageOf(json, attachMsg)
    local msg = json.decode(attachMsg)
    if type(msg) ~= "table" then
        return nil
    end
    local info = msg.package_infos
    if type(info) ~= "table" then
        return nil
    end
    if info[1] ~= nil then
        info = info[1] -- resource packs: the first one
    end
    if type(info) ~= "table" or info.url == nil then
        return nil
    end
    if not (isText(info.url) and isText(info.md5) and isText(msg.newest_version)) then
        return nil
    end
    return info.url, info.md5, tostring(info.size), msg.newest_version
end

function main()
    print("Hello world!")
    local app = require "app"
    local notified = false

    local function report(url, md5, size, version)
        app.notify("installer", url, md5, size, version)
        notified = true
    end

    local function query()
        local clientsocket = require "clientsocket"
        local proto = require "proto"
        local sproto = require "sproto"
        local json = require "json"
        local futil = require "futil"

        local host = sproto.new(proto.s2c):host "package"
        local request = host:attach(sproto.new(proto.c2s))

        function mysleep()
            clientsocket.usleep(100000)
            coroutine.yield()
        end

        local serverHost, serverPort = serverAddress()
        print("connecting...", serverHost, serverPort)
        local fd = clientsocket.connect(serverHost, serverPort)
        if fd == 0 then
            print("connect failed!")
            report("", "", "", "")
            return
        end
        print("connected")

        local session = 0
        local req_names = {}
        local send_queue = {}
        local res_cb = {}
        local shouldEnd = false

        local function send_request(name, args, s)
            if not s then
                session = session + 1
                s = session
            end
            if req_names[s] then
                local queue = send_queue[s] or {}
                send_queue[s] = queue
                queue[#queue + 1] = {name, args}
                return
            end
            if name ~= "heartbeat" then
                print("send_request", name, argsText(args))
            end
            print("_session = ", s)
            local message = request(name, args, s)
            clientsocket.send(fd, string.pack(">s2", message))
            req_names[s] = name
        end

        res_cb.get_update_info = function(args)
            print(futil.toStr(args))
            shouldEnd = true
            if args and args.attach_msg ~= nil then
                local url, md5, size, version = packageOf(json, args.attach_msg)
                if url ~= nil then
                    report(url, md5, size, version)
                    return
                end
            end
            report("", "", "", "")
        end

        local function handle(kind, s, args)
            if kind ~= "RESPONSE" then
                return -- requests never get here: s2c has no protocols
            end
            local reqName = req_names[s]
            req_names[s] = nil
            if reqName ~= "heartbeat" then
                print("RESPONSE ", reqName, s)
            end
            local cb = reqName and res_cb[reqName]
            if cb then
                cb(args)
            elseif args ~= nil then
                print(futil.toStr(args))
            end
            local queue = send_queue[s]
            if queue then
                local first = table.remove(queue, 1)
                if #queue == 0 then
                    send_queue[s] = nil
                end
                send_request(first[1], first[2], s)
            end
        end

        send_request "heartbeat"
        print("heartbeat sent")
        send_request("get_update_info", {
            phone_plat = 2,
            client_version = "1.0.0.1",
            res_version = "1.0.0.1",
            login_channel = "test",
        })
        print("get_update_info sent")

        local last_req_t = 0
        local waited = 0
        while true do
            while true do
                local packet = clientsocket.recv(fd)
                if packet == nil then
                    break
                end
                if packet == "" then
                    error("Server closed")
                end
                handle(host:dispatch(packet))
            end
            if last_req_t > HEARTBEAT_SLEEPS then
                last_req_t = 0
                send_request "heartbeat"
            end
            mysleep()
            last_req_t = last_req_t + 1
            waited = waited + 1
            if shouldEnd then
                break
            end
            if waited >= TIMEOUT_SLEEPS then
                print("no answer from the update server")
                report("", "", "", "")
                break
            end
        end
    end

    -- Whatever ends the query early (a peer that sends garbage, closes the
    -- connection with an empty frame, or answers with text that is no JSON)
    -- is reported as the answer without a package, so the installer does
    -- not wait for an answer that cannot come.
    local ok, err = xpcall(query, debug.traceback)
    if not ok then
        print("update query failed: " .. tostring(err))
        if not notified then
            report("", "", "", "")
        end
    end
end

function __msg_handler__(msg)
    print(msg)
    print(debug.traceback())
end

local co = coroutine.create(main)

function main_coroutine()
    coroutine.resume(co)
end

xpcall(main_coroutine, __msg_handler__)

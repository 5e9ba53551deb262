// The script module "clientsocket": a handle-based TCP client over
// tavi::SocketNode. connect(host, port) blocks until the connection is made
// or has failed and returns a handle (0 on failure); recv(handle) returns the
// oldest received payload or nothing; send(handle, data) queues the bytes
// unframed; close(handle) ends the connection (0 is ignored); usleep(us) arms
// the script host's resume timer. A handle that connect did not return, or
// one already closed, raises an argument error.
#pragma once

struct lua_State;

extern "C" int luaopen_clientsocket(lua_State* L);

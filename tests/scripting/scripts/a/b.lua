-- Names the resource that require found and the chunk name it got.
return { resource = "a/b.lua", chunk = debug.getinfo(1, "S").source }

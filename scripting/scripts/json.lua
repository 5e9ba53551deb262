-- JSON for the scripts: the built-in lua-cjson (integral numbers decode as
-- integers).
return require "cjson"

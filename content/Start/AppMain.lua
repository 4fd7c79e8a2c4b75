-- The demo's start script: the framework calls AppMain.Entrance once the
-- script state and the configuration are ready.
AppMain = {}

function AppMain.Entrance()
    local cjson = require("cjson")
    print("AppMain.Entrance: " .. cjson.encode({ started = true }))
end

-- The demo's start script as the resources 1.181.2 bring it (the hot update
-- installs it over the packaged one): the framework calls AppMain.Entrance once the
-- script state is open. It shows the root's delayed calls at work and ends
-- the run itself.
AppMain = {}

local cjson = require("cjson")

function AppMain.Entrance()
    local gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance
    print("AppMain.Entrance: " .. cjson.encode({ started = true, resources = "1.181.2" }))

    -- A pooled instance of a packaged template: the pool loads the key through
    -- the resource manager and hands the instance over on a later frame.
    local pm = gc.mPoolManager
    pm:AddMixPool("Art.Fx.Spark")
    pm:Pop("Art.Fx.Spark", gc.trans, function(mono)
        print("AppMain: pooled " .. cjson.encode({ key = mono:GetRegId() }))
    end)

    local beats = 0
    -- A repeating call every 30 frames.
    gc:AddDelayMainFrameEvent("demo.beat", 30, true, function()
        beats = beats + 1
        print("AppMain: beat " .. beats)
    end)
    -- A one-shot call after 100 frames ends the demo.
    gc:AddDelayMainFrameEvent("demo.quit", 100, false, function()
        gc:RemoveMainEvent("demo.beat")
        print("AppMain: " .. cjson.encode({ beats = beats, quitting = true }))
        gc:QuitGame()
    end)
end

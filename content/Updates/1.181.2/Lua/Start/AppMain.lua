-- The demo's start script as the resources 1.181.2 bring it (the hot update
-- installs it over the packaged one): the framework calls AppMain.Entrance once the
-- script state is open. It opens the hall, goes into a book and back (each view hook
-- is logged), shows the root's delayed calls at work, then plays a story chapter
-- (Chapter/ChapterMain) and ends the run itself. On the start-up road it first
-- finishes the start screen over the hall.
AppMain = {}

local cjson = require("cjson")
require("Chapter.ChapterMain")

-- The demo's two views: a module per view, named after it, whose hooks the
-- view framework calls with (the view, the name of the view left last).
local function ViewModule(name)
    local module = {}
    for _, hook in ipairs({ "OnAwake", "OnStart", "OnRefresh", "OnReset", "OnFinish", "OnHide", "OnShowback" }) do
        module[hook] = function(view, last)
            print("view: " .. name .. "." .. hook .. " (" .. tostring(last) .. ")")
        end
    end
    return module
end
HallView = ViewModule("HallView")
BookView = ViewModule("BookView")

-- The hall, entered from the first state of its node, and the book, two-way
-- from it. Calls shown() once the hall is up for the reader.
local function OpenHall(gc, shown)
    local views = gc.mViewManager
    if not views then
        shown()
        return nil
    end
    local fsm = gc.mFSMManager.fSM
    -- On the start-up road the hall's node follows the start-up node; without
    -- it the machine is empty and the hall's node is its entry.
    local road = fsm:GetNodeState("AppEntrance") ~= nil
    local node = road and "Hall" or "Entry"
    views:AddViewTransition("HallView", "Art.Views.HallView", "", node, false)
    views:AddViewTransition("BookView", "Art.Views.BookView", "HallView", node, true)
    if road then
        -- The start screen stands over the hall until the scripts finish it:
        -- raised to its total once the hall is up, its bar completes, its end
        -- part plays and it hides itself; the hall shows from then on.
        local logged = HallView.OnFinish
        HallView.OnFinish = function(view, last)
            logged(view, last)
            HallView.OnFinish = logged
            local screen = views.mLoadingView
            screen:UpdateSlider(1)
            gc:AddDelayMainFrameEvent("demo.startScreen", 1, true, function()
                if not screen.gameObject.activeSelf then
                    gc:RemoveMainEvent("demo.startScreen")
                    print("AppMain: start screen finished")
                    shown()
                end
            end)
        end
    else
        shown()
    end
    views:TransView("HallView")
    return views
end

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

    local views
    views = OpenHall(gc, function()
        -- Into the book 40 frames after the hall shows, back to the hall after 70.
        gc:AddDelayMainFrameEvent("demo.book", 40, false, function()
            if views then views:TransView("BookView") end
        end)
        gc:AddDelayMainFrameEvent("demo.back", 70, false, function()
            if views then views:BackView() end
        end)

        local beats = 0
        -- A repeating call every 30 frames.
        gc:AddDelayMainFrameEvent("demo.beat", 30, true, function()
            beats = beats + 1
            print("AppMain: beat " .. beats)
        end)
        -- A one-shot call after 100 frames goes into the story's chapter; 90
        -- frames after its characters stand (or at once when it cannot open) the
        -- demo ends.
        gc:AddDelayMainFrameEvent("demo.chapter", 100, false, function()
            gc:RemoveMainEvent("demo.beat")
            print("AppMain: " .. cjson.encode({ beats = beats, chapter = true }))
            Chapter.Open(gc, views, function(ok)
                gc:AddDelayMainFrameEvent("demo.quit", ok and 90 or 1, false, function()
                    print("AppMain: " .. cjson.encode({ quitting = true }))
                    gc:QuitGame()
                end)
            end)
        end)
    end)
end

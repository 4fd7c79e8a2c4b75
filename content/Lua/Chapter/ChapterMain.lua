-- The demo's story chapter. Chapter.Open switches to the "Chapter" scene
-- (its world camera), shows the chapter view (the shore, the lighthouse and
-- the story line) and stands two characters of the demo's body model before
-- the camera: Mara in the dress of the part atlas's text form, waving (the
-- animation's binary record), and Tomas in the cloak and hat of the binary
-- atlas record, coloured green, breathing (the animation's JSON piece). All
-- of it comes through the web content cache from the package's
-- "resources/data/" tree, as the content tool built it.
local cjson = require("cjson")

Chapter = {}

ChapterView = {}
for _, hook in ipairs({ "OnAwake", "OnStart", "OnRefresh", "OnReset", "OnFinish", "OnHide", "OnShowback" }) do
    ChapterView[hook] = function(view, last)
        print("view: ChapterView." .. hook .. " (" .. tostring(last) .. ")")
    end
end

local MODEL = "resources/data/body_models/demo/hero_01/turn-front_left/"
local PIECES = "resources/data/animations/demo/hero_01/turn-front_left/"

-- A file of the package as the cache takes it: the key (a relative name, so
-- the cache reads the local file and downloads nothing) and the local path.
local function Packaged(name)
    return name, TesselFrameWork.UtilTool.AppStreamingAssetsPath .. name
end

-- Calls done(results) once every job has reported; a job gets its own
-- reporter, which takes one value (nil: missing).
local function Gather(jobs, done)
    local results, left, failed = {}, 0, {}
    for _ in pairs(jobs) do left = left + 1 end
    for name, job in pairs(jobs) do
        job(function(value)
            results[name] = value
            if value == nil then failed[#failed + 1] = name end
            left = left - 1
            if left == 0 then
                table.sort(failed)
                done(results, failed)
            end
        end)
    end
end

local function Stand(mono, x)
    mono.transform.localPosition = { x = x, y = -3.9, z = 0 }
end

-- The chapter's content through the web cache: pages, the text atlas, the
-- binary atlas record, the JSON piece and the binary animation record.
local function LoadParts(cache, done)
    local function Texture(name)
        return function(report)
            local key, path = Packaged(MODEL .. name)
            cache:Load(key, "", "", path, false, report)
        end
    end
    Gather({
        storyPage = Texture("story_a_0.png"),
        cloakPage = Texture("cloak_x_0.png"),
        storyAtlas = function(report)
            local key, path = Packaged(MODEL .. "story_a_0.atlas.txt")
            cache:LoadTextAsset(key, "", "", path, report)
        end,
        cloakRecord = function(report)
            local key, path = Packaged(MODEL .. "cloak_x_0.atlas.bytes")
            cache:LoadBytes(key, "", "", path, report)
        end,
        idlePiece = function(report)
            local key, path = Packaged(PIECES .. "idle/idle.json")
            cache:LoadText(key, "", "", path, function(text)
                -- The piece is the animation's member text of the export.
                local ok, map = pcall(cjson.decode, "{" .. (text or "") .. "}")
                report(ok and text ~= "" and map or nil)
            end)
        end,
        waveRecord = function(report)
            local key, path = Packaged(PIECES .. "wave/wave.bytes")
            cache:LoadBytes(key, "", "", path, report)
        end,
    }, done)
end

-- Dresses, colours and animates the two characters, then reports.
local function Perform(mara, tomas, parts, report)
    local model = MODEL .. "story_a_0.png"
    mara.isRefreshing = true
    mara:AddTexture(model)
    mara:AddAtlas("story_a_0", parts.storyAtlas, { parts.storyPage }, 1.0)
    mara:RefreshSkin({ "story_a_0" })

    tomas.isRefreshing = true
    tomas:AddTexture(model)
    tomas:AddTexture(MODEL .. "cloak_x_0.png")
    tomas:AddAtlas("story_a_0", parts.storyAtlas, { parts.storyPage }, 1.0)
    tomas:AddAtlas("cloak_x_0", parts.cloakRecord, { parts.cloakPage })
    tomas:RefreshSkin({ "story_a_0", "cloak_x_0" })
    -- The cloak's grey levels between a deep green and a meadow green.
    tomas:SetAtlasColor("cloak_x_0", { r = 0.36, g = 0.74, b = 0.44, a = 1 }, { r = 0.07, g = 0.2, b = 0.12, a = 1 })

    Stand(mara, -1.7)
    Stand(tomas, 1.7)

    -- The animations of the id are shared: added on one, played on both.
    Gather({
        idle = function(done)
            mara:AddAnimationJson("idle", parts.idlePiece, function() done(mara:GetAnimation("idle")) end)
        end,
        wave = function(done)
            mara:AddAnimation("wave", parts.waveRecord, function() done(mara:GetAnimation("wave")) end, 1)
        end,
    }, function(names, missing)
        if #missing > 0 then
            report(false, "animations missing: " .. table.concat(missing, ", "))
            return
        end
        local tool = TesselFrameWork.SpineTool
        tool.PlayAnimation(mara.Skeleton, mara.AnimationState, 0, names.wave, nil, true)
        tool.PlayAnimation(tomas.Skeleton, tomas.AnimationState, 0, names.idle, nil, true)
        report(true, { dressed = { mara = mara.isCombine, tomas = tomas.isCombine },
                       playing = { mara = names.wave, tomas = names.idle } })
    end)
end

-- Switches to the chapter and calls ready(ok, what) once both characters are
-- dressed and playing (ok true), or when something they need is missing.
function Chapter.Open(gc, views, ready)
    local report = function(ok, what)
        print("chapter: " .. (ok and "ready " or "not ready: ") .. (ok and cjson.encode(what) or what))
        Chapter.ready = ok
        Chapter.error = not ok and what or nil
        ready(ok, what)
    end
    gc.mMapManager:LoadMap("Art.Scenes.Chapter", false, nil, function()
        if views then
            local node = gc.mFSMManager.fSM:GetNodeState("AppEntrance") and "Hall" or "Entry"
            views:AddViewTransition("ChapterView", "Art.Views.ChapterView", "HallView", node, false)
            views:TransView("ChapterView")
        end
        -- The scene is in: the view canvases take touches again.
        gc.mMapManager:EndLoading()
        local body, bodyPath = Packaged(MODEL .. "hero_01.json")
        local mgr = gc.mSpineManager
        mgr:AddMixPool(body, "", bodyPath)
        Gather({
            mara = function(done)
                mgr:Pop(body, { "story_a_0" }, false, 1024, 0, false, 1, 1, nil, done)
            end,
            tomas = function(done)
                mgr:Pop(body, { "story_a_0", "cloak_x_0" }, false, 1024, 0, false, 2, 2, nil, done)
            end,
            parts = function(done)
                LoadParts(gc.mResManager.textrueMgr, function(parts, missing)
                    done(#missing == 0 and parts or nil)
                    if #missing > 0 then print("chapter: missing " .. table.concat(missing, ", ")) end
                end)
            end,
        }, function(got, missing)
            if #missing > 0 or not got.mara:IsValid() or not got.tomas:IsValid() then
                report(false, "not built: " .. (#missing > 0 and table.concat(missing, ", ") or "characters"))
                return
            end
            Perform(got.mara, got.tomas, got.parts, report)
        end)
    end)
end

return Chapter

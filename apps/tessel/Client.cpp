#include "Client.h"

#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "characters/components/CharactersRoot.h"
#include "characters/runtime/scene/SkeletonComponents.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/GameCenter.h"
#include "core/root/RequiredServices.h"
#include "core/root/RootSteps.h"
#include "core/screen/ScreenAdaptation.h"
#include "core/script/LuaChunkKey.h"
#include "core/script/LuaChunkSource.h"
#include "core/script/LuaManager.h"
#include "core/script/ViewManagerFace.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/AtomicFile.h"
#include "native/NativeRoot.h"
#include "native/SdkSingleton.h"
#include "net/root/NetRoot.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/FolderLock.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/math/Random.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "resources/bundles/ArchiveLuaSource.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/SharedLoadingState.h"
#include "resources/root/ResourcesRoot.h"
#include "scripting/bindings/Wraps.h"
#include "views/ViewManager.h"
#include "views/ViewScene.h"
#include "views/root/ViewsRoot.h"
#include "webcache/WebCacheRoot.h"
#include "widgets/audio/AudioManager.h"
#include "widgets/camera/CameraComponents.h"
#include "widgets/effects/EffectComponents.h"
#include "widgets/lists/ListComponents.h"

namespace TesselClient {

namespace {

// Every engine message, from any thread, appended to a file while it is open.
// The handler owns the stream, so a message logged on another thread while the
// client closes the file still finds it.
class LogFile {
  public:
    bool Open(const std::string& path) {
        auto sink = std::make_shared<Sink>();
        sink->out.open(path, std::ios::app);
        if (!sink->out)
            return false;
        id_ = Engine::Logger::Instance().Subscribe(
            [sink](const std::string& message, const std::string& trace, Engine::LogType type) {
                std::lock_guard lock(sink->mutex);
                sink->out << '[' << Engine::LogTypeName(type) << "] " << message;
                if (!trace.empty())
                    sink->out << '\n' << trace;
                sink->out << '\n';
                sink->out.flush();
            });
        return true;
    }
    ~LogFile() {
        if (id_)
            Engine::Logger::Instance().Unsubscribe(id_);
    }

  private:
    struct Sink {
        std::mutex mutex;
        std::ofstream out;
    };
    int id_ = 0;
};

// The root's line as it starts the scripts (AppMain.Entrance follows at once).
constexpr const char* kScriptsStartLine = "start-up: starting the scripts";
// The height of the chapter's world view in scene units (the characters are about 3.7 high).
constexpr float kChapterWorldHeight = 12.8f;
// The seed of a stepped run's engine random numbers.
constexpr int32_t kSteppedSeed = 0x7e55e1;
// The root's wake-up step that gives it the client's script host.
constexpr const char* kScriptHostStep = "Client.ScriptHost";

bool& StartupRoad() {
    static bool on = false;
    return on;
}

// The root object of the start scene, kept by the root itself across loads,
// with the view manager and its canvases beside it. On the start-up road the
// root initialises the view manager before the resource start; without it
// the client does (LoadStartScene).
void BuildStartScene() {
    Engine::GameObject* root = Engine::GameObject::Create(kRootName);
    auto* center = root->AddComponent<TesselFrameWork::GameCenter>();
    center->startupRoad = StartupRoad();
    TesselFrameWork::BuildViewScene(root);
}

// The view canvases above the story's world, for as long as the chapter
// scene stands: the upper and highest canvases (windows, prompt boxes, tips,
// the busy circle, the loading screens) draw with this object's camera, a
// copy of the view camera placed after the world camera; when the scene
// goes they return to the view camera.
class OverWorldCanvases : public Engine::Component {
  public:
    void Lift(Engine::Camera* viewCamera, std::initializer_list<Engine::Canvas*> canvases) {
        viewCamera_ = Engine::Ref<Engine::Camera>(viewCamera);
        for (Engine::Canvas* canvas : canvases)
            if (canvas && canvas->worldCamera() == viewCamera) {
                canvas->SetWorldCamera(gameObject()->GetComponent<Engine::Camera>());
                lifted_.emplace_back(canvas);
            }
    }
    void OnDestroy() override {
        for (const Engine::Ref<Engine::Canvas>& canvas : lifted_)
            if (canvas)
                canvas->SetWorldCamera(viewCamera_.Get());
        lifted_.clear();
    }

  private:
    Engine::Ref<Engine::Camera> viewCamera_;
    std::vector<Engine::Ref<Engine::Canvas>> lifted_;
};

// The chapter scene: the world camera the story's characters stand before.
// It draws after the view camera, over the chapter view's scenery (the view
// canvas), clears only depth and draws every layer but the UI's (the view
// camera's); its view is kChapterWorldHeight units high. The view canvases
// above the view canvas draw after it (OverWorldCanvases).
void BuildChapterScene() {
    Engine::GameObject* object = Engine::GameObject::Create("ChapterCamera");
    object->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = object->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kChapterWorldHeight / 2);
    camera->SetClearFlags(Engine::CameraClearFlags::Depth);
    camera->SetDepth(1);
    camera->SetCullingMask(~(1 << Engine::LayerMask::NameToLayer("UI")));

    TesselFrameWork::GameCenter* center = TesselFrameWork::GameCenter::Existing();
    auto* views = center ? dynamic_cast<TesselFrameWork::ViewManager*>(center->mViewManager) : nullptr;
    Engine::Camera* viewCamera = views ? views->viewCamera.Get() : nullptr;
    if (!viewCamera)
        return;
    Engine::GameObject* over = Engine::GameObject::Create("ChapterOverlayCamera");
    over->transform()->SetPosition(viewCamera->transform()->Position());
    over->transform()->SetRotation(viewCamera->transform()->Rotation());
    auto* overCamera = over->AddComponent<Engine::Camera>();
    overCamera->SetOrthographic(viewCamera->orthographic());
    overCamera->SetOrthographicSize(viewCamera->orthographicSize());
    overCamera->SetClearFlags(Engine::CameraClearFlags::Depth);
    overCamera->SetDepth(2);
    overCamera->SetCullingMask(0);  // its canvases only
    over->AddComponent<OverWorldCanvases>()->Lift(
        viewCamera, {views->viewCanvasUpper.Get(), views->viewCanvasHighest.Get()});
}

// A stepped run's frame gate: the next frame starts once what the last one
// handed to other threads has come back. First the HTTP replies (each queued
// for the frame's pump), then the worker's actions (their results queued on
// the main-thread queue). Each wait wakes at a delivery, never at a clock;
// the worker sends no request, so one more look at the replies ends it.
void AwaitDeliveries() {
    Engine::Http::Client& http = Engine::Http::Client::Shared();
    TesselFrameWork::LoomWorker& worker = TesselFrameWork::LoomSingleton::Worker();
    do {
        http.WaitForOutcomes();
        worker.WaitIdle();
    } while (http.AwaitingOutcome() > 0);
}

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

}  // namespace

void SetStartupRoad(bool on) {
    StartupRoad() = on;
}

void InstallSubsystems(const std::string& leaveOut) {
    // In layer order; the sound manager after the native bridge's start.
    const std::pair<const char*, void (*)()> installs[] = {
        {"Screen", TesselFrameWork::RegisterScreenComponents},
        {"Resources", TesselFrameWork::InstallResourcesIntoRoot},
        {"WebCache", TesselFrameWork::InstallWebCacheIntoRoot},
        {"Native", TesselFrameWork::InstallNativeIntoRoot},
        {"Net", TesselFrameWork::InstallNetIntoRoot},
        {"Views", TesselFrameWork::InstallViewsIntoRoot},
        {"ViewComponents", TesselFrameWork::RegisterViewComponents},
        {"Audio", TesselFrameWork::InstallAudioIntoRoot},
        {"Effects", TesselFrameWork::RegisterEffectComponents},
        {"Camera", TesselFrameWork::RegisterCameraComponents},
        {"Lists", TesselFrameWork::Vexa::RegisterListComponents},
        {"Characters", TesselFrameWork::InstallCharactersIntoRoot},
        {"SkeletonComponents", Spine::Scene::RegisterSkeletonComponents},
    };
    for (const auto& [name, install] : installs)
        if (leaveOut != name)
            install();
}

void LoadStartScene() {
    InstallSubsystems();
    Engine::SceneManager::Register(kStartScene, BuildStartScene);
    // The scene switcher asks for scenes by their short name; a restart loads "Entrance".
    Engine::SceneManager::Register(TesselFrameWork::SceneNames::kEntrance, BuildStartScene);
    Engine::SceneManager::Register(TesselFrameWork::SceneNames::kChapter, BuildChapterScene);
    Engine::SceneManager::LoadSceneNow(kStartScene);
    if (!StartupRoad())
        if (TesselFrameWork::GameCenter* center = TesselFrameWork::GameCenter::Existing();
            center && center->mViewManager)
            center->mViewManager->Init();
}

void InstallScriptHost(const std::filesystem::path& dataDir, const std::filesystem::path& packageDir,
                       std::function<void(const std::string&)> onOpenFailed) {
    TesselFrameWork::RootSteps::Install(
        TesselFrameWork::RootStage::WakeUp, kScriptHostStep,
        [dataDir, packageDir, onOpenFailed](TesselFrameWork::GameCenter& center) {
            TesselFrameWork::LuaManager* made =
                TesselFrameWork::SingletonMono<TesselFrameWork::LuaManager>::Instance();
            if (!made || !center.mResManager)
                return;
            made->onOpenFailed = onOpenFailed;
            made->SetChunkSource(std::make_shared<TesselFrameWork::ArchiveLuaSource>(center.mResManager));
            made->SetAppAssetPath(dataDir);
            made->SetStreamingAssetsPath(packageDir);
        });
}

void RemoveScriptHost() {
    TesselFrameWork::RootSteps::Remove(kScriptHostStep);
}

void PrintHelp() {
    std::puts(
        "usage: tessel [options]\n"
        "  --data DIR      persistent data directory (default ./tessel-data)\n"
        "  --package DIR   packaged content directory (default: the bundled demo content)\n"
        "  --frames N      stop after N frames\n"
        "  --seconds S     stop after S seconds of game time\n"
        "  --step S        fixed frame step in seconds (default: real time at the target frame rate)\n"
        "  --log FILE      also write the engine log to FILE\n"
        "  --keys FILE     read the app's keys from FILE (default: config/keys.json of the package)\n"
        "  --platform P    desktop (default) or android: the simulated Android layer answers the\n"
        "                  native bridge (default: TESSEL_PLATFORM, else desktop)\n"
        "  --native FILE   the simulated Android layer's answer table (JSON)\n"
        "  --server URL    run the start-up road against this game server (server race,\n"
        "                  system configuration, version check) before the start script;\n"
        "                  \"local\" starts the local game server on 127.0.0.1 for the run\n"
        "  --screenshot FILE  write the screen as a PNG after frame N (see --at-frame)\n"
        "  --at-frame N    the frame --screenshot takes (default: the last of --frames, or the one\n"
        "                  the app quits on before it; without --frames, 1)\n"
        "  --help          show this text\n"
        "Without --frames or --seconds the client runs until the scripts quit.");
}

ParseResult ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return ParseResult::Help;
        const bool takesValue = arg == "--data" || arg == "--package" || arg == "--frames" ||
                                arg == "--seconds" || arg == "--step" || arg == "--log" || arg == "--keys" ||
                                arg == "--platform" || arg == "--native" || arg == "--screenshot" ||
                                arg == "--at-frame" || arg == "--server";
        if (!takesValue) {
            std::fprintf(stderr, "tessel: unknown option %s (try --help)\n", argv[i]);
            return ParseResult::Error;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tessel: %s needs a value\n", argv[i]);
            return ParseResult::Error;
        }
        const char* value = argv[++i];
        if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--package") {
            options.packageDir = value;
        } else if (arg == "--log") {
            options.logFile = value;
        } else if (arg == "--keys") {
            options.keysFile = value;
        } else if (arg == "--platform") {
            if (std::string_view(value) != "desktop" && std::string_view(value) != "android") {
                std::fprintf(stderr, "tessel: --platform: desktop or android, not %s\n", value);
                return ParseResult::Error;
            }
            options.platform = value;
        } else if (arg == "--server") {
            options.server = value;
        } else if (arg == "--native") {
            options.nativeFile = value;
        } else if (arg == "--screenshot") {
            options.screenshot = value;
        } else {
            double number = 0;
            const bool parsed = ParseNumber(value, number) && number >= 0;
            const bool whole = parsed && number == std::floor(number);
            const bool ok = parsed && (arg != "--frames" || (whole && number <= 1e15)) &&
                            (arg != "--at-frame" || (whole && number >= 1 && number <= 1e9));
            if (!ok) {
                std::fprintf(stderr, "tessel: %s: not a valid %s: %s\n", argv[i - 1],
                             arg == "--frames" || arg == "--at-frame" ? "frame count" : "number of seconds",
                             value);
                return ParseResult::Error;
            }
            if (arg == "--frames") {
                options.frames = static_cast<long>(number);
            } else if (arg == "--at-frame") {
                options.screenshotFrame = static_cast<long>(number);
            } else if (arg == "--seconds") {
                options.seconds = number;
            } else {
                options.step = number;
            }
        }
    }
    return ParseResult::Run;
}

int Run(const Options& options) {
    Engine::Application::SetDataPath(options.dataDir);
    Engine::Application::SetPackagePath(options.packageDir);
    // Screen and device facts (TESSEL_DEVICE); the running platform and the
    // simulated native layer's answer table; the native bridge answers the
    // core's device questions.
    Engine::DeviceFacts::LoadFromEnvironment();
    std::string platform = options.platform;
    if (platform.empty()) {
        const char* env = std::getenv("TESSEL_PLATFORM");
        platform = env ? env : "desktop";
    }
    if (platform != "desktop" && platform != "android") {
        std::fprintf(stderr, "tessel: TESSEL_PLATFORM: desktop or android, not %s\n", platform.c_str());
        return 1;
    }
    Engine::Application::SetPlatform(platform == "android" ? Engine::RuntimePlatform::Android
                                                           : Engine::RuntimePlatform::Linux);
    auto& layer = Engine::SimulatedAndroid::Instance();
    if (!options.nativeFile.empty()) {
        std::string error;
        if (!layer.LoadTableFile(options.nativeFile, &error)) {
            std::fprintf(stderr, "tessel: native table %s: %s\n", options.nativeFile.string().c_str(),
                         error.c_str());
            return 1;
        }
    }
    TesselFrameWork::SdkSingleton::InstallAsDeviceBridge();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "tessel: cannot create the data directory %s: %s\n",
                     options.dataDir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // One client per data directory: two would interleave their downloads
    // and installs in the same staging tree.
    Engine::FolderLock dataLock;
    if (std::string why; !dataLock.TryLock(options.dataDir, &why)) {
        std::fprintf(stderr, "tessel: the data directory %s cannot be used: %s\n",
                     options.dataDir.string().c_str(), why.c_str());
        return kDataInUseExitCode;
    }
    // The start-up road's progress, readable on standard output (the root
    // switches the engine's own console output off); its last step is where
    // the road stands.
    std::string roadAt;
    bool scriptsStarted = false;
    const int progress = Engine::Logger::Instance().Subscribe(
        [&roadAt, &scriptsStarted](const std::string& message, const std::string&, Engine::LogType type) {
            if (message.rfind("start-up:", 0) == 0) {
                roadAt = message;
                scriptsStarted = scriptsStarted || message == kScriptsStartLine;
            }
            if (message.rfind("start-up:", 0) == 0 || message.rfind("hot update:", 0) == 0 ||
                message.rfind("language pack:", 0) == 0) {
                std::printf("%s%s\n", type == Engine::LogType::Log ? "" : "warning: ", message.c_str());
                std::fflush(stdout);
            }
        });
    struct Unsubscribe {
        int id;
        ~Unsubscribe() { Engine::Logger::Instance().Unsubscribe(id); }
    } unsubscribeProgress{progress};
    LogFile logFile;
    if (!options.logFile.empty() && !logFile.Open(options.logFile)) {
        std::fprintf(stderr, "tessel: cannot open the log file %s\n", options.logFile.c_str());
        return 1;
    }

    if (!options.keysFile.empty()) {
        if (!std::filesystem::is_regular_file(options.keysFile, ec)) {
            std::fprintf(stderr, "tessel: key file not found: %s\n", options.keysFile.string().c_str());
            return 1;
        }
        TesselFrameWork::KeyStore::Instance().SetOverrideFile(options.keysFile);
    }

    Engine::Logger::Instance().Info("tessel " + Engine::Application::Version() + ": package " +
                                    options.packageDir.string() + ", data " + options.dataDir.string());
    Engine::Logger::Instance().Info(
        platform == "android"
            ? "platform: Android (the simulated Android layer answers the native bridge" +
                  (options.nativeFile.empty() ? std::string(")")
                                              : ", table " + options.nativeFile.string() + ")")
            : std::string("platform: desktop (native calls give their fallbacks)"));
    // Analytics events and crash reports of the simulated layer, per run.
    std::filesystem::remove(options.dataDir / "native-run.log", ec);
    layer.SetRunLogFile(options.dataDir / "native-run.log");

    const auto manifest = options.packageDir / "Android" / "output.txt";
    if (!std::filesystem::is_regular_file(manifest)) {
        std::fprintf(
            stderr,
            "tessel: %s is not a packaged directory (no Android/output.txt; pack it with tessel-pack)\n",
            options.packageDir.string().c_str());
        return 1;
    }

    std::unique_ptr<Engine::FrameClock> clock;
    if (options.step > 0) {
        clock = std::make_unique<Engine::SteppedClock>(options.step);
    } else {
        clock = std::make_unique<Engine::RealTimeClock>();
    }
    Engine::Player player(std::move(clock));
    if (options.step > 0) {
        // The engine's random numbers from one seed, so that a stepped run
        // replays the same (the start screen's first target, for one).
        Engine::Random::InitState(kSteppedSeed);
        // A stepped frame takes its fixed game time however long the network
        // and the worker take: the next frame waits for what they deliver, so
        // the same run shows the same frame on any machine. Game time stands
        // still meanwhile, so the download watchdog cannot see a stalled
        // transfer: the network thread ends one after the watchdog's limit.
        player.SetFrameGate(AwaitDeliveries);
        Engine::Http::Client::Shared().SetStallLimit(TesselFrameWork::DownLoaderMgr::TIME_OUT);
    }
    const bool road = !options.server.empty();
    if (road) {
        TesselFrameWork::AppConfig::Endpoints endpoints = TesselFrameWork::AppConfig::endpoints();
        endpoints.defaultGameServer = options.server;
        endpoints.publicServer = options.server;
        endpoints.raceServers = {options.server};
        TesselFrameWork::AppConfig::SetEndpoints(endpoints);
    }
    SetStartupRoad(road);

    // The root made the script host at wake-up; it reads its chunks from the
    // archives through the archive manager and runs the start script over the
    // first frames. A start script that is missing or fails ends the run.
    TesselFrameWork::InstallScriptBindings();
    TesselFrameWork::AppConfig::SetScriptsFromArchives(true);
    std::string startFailure;
    // Every root that wakes (a restart makes a new one) gets a host that reads
    // its chunks through that root's archive manager.
    InstallSubsystems();
    // Every service the lower layers reach above themselves is installed.
    if (const std::string missing = TesselFrameWork::RequiredServices::Check(); !missing.empty()) {
        std::fprintf(stderr, "tessel: %s\n", missing.c_str());
        return 1;
    }
    InstallScriptHost(options.dataDir, options.packageDir, [&startFailure](const std::string& message) {
        if (startFailure.empty())
            startFailure = message;
        Engine::Application::Quit();
    });
    LoadStartScene();
    TesselFrameWork::GameCenter* gameCenter = TesselFrameWork::GameCenter::Existing();
    std::shared_ptr<TesselFrameWork::ResManager> resources = gameCenter ? gameCenter->mResManager : nullptr;
    if (!resources) {
        std::fprintf(stderr, "tessel: the root object has no resource manager\n");
        return 1;
    }
    TesselFrameWork::LuaManager* root =
        TesselFrameWork::SingletonMono<TesselFrameWork::LuaManager>::Instance();
    if (!root) {
        std::fprintf(stderr, "tessel: no script host\n");
        return 1;
    }
    const Engine::Ref<TesselFrameWork::LuaManager> host(root);
    // Without the start-up road: the manifest arrives on the frame after this
    // one; the opening reaches the entry, the first chunk it reads, three
    // frames later. On the road the root starts the resources itself.
    std::string missing;
    if (!road) {
        resources->Init([&] {
            const std::string key = TesselFrameWork::LuaChunkKey("Start/AppMain");
            if (!resources->ReadLua(key)) {
                missing = "start script not found: " + key;
                Engine::Application::Quit();
            }
        });
    }
    try {
        // On the start-up road the root opens the state and starts the script
        // once the configuration has arrived.
        if (!road)
            host->OpenLuaVM(true, true);
    } catch (const std::exception& error) {
        if (startFailure.empty())
            startFailure = error.what();
    }
    bool shot = false;
    std::string shotError;
    const auto writeShot = [&](const Engine::RenderTexture& screen, long frame) {
        const auto png = Engine::EncodePng(screen.Pixels(), screen.width(), screen.height());
        shot = TesselFrameWork::AtomicFile::Write(
            options.screenshot, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), true,
            &shotError);
        if (shot)
            Engine::Logger::Instance().Info("screenshot of frame " + std::to_string(frame) + ": " +
                                            options.screenshot.string());
    };
    if (!options.screenshot.empty()) {
        const long frame = options.screenshotFrame >= 0 ? options.screenshotFrame
                                                        : (options.frames > 0 ? options.frames : 1);
        // Without --at-frame the picture is of the run's last frame: when the
        // app quits sooner, the screen it showed last (so it is drawn each frame).
        if (options.screenshotFrame < 0)
            Engine::Graphics::SetScreenAlwaysDrawn(true);
        Engine::Graphics::CaptureScreenAtFrame(static_cast<int>(frame),
                                               [&, frame](const Engine::RenderTexture& screen) {
                                                   if (!shot)
                                                       writeShot(screen, frame);
                                               });
    }

    long ran = 0;
    if (startFailure.empty())
        ran = player.Run(options.frames, options.seconds);
    if (!options.screenshot.empty() && !shot && shotError.empty() && options.screenshotFrame < 0 && ran > 0)
        writeShot(Engine::Graphics::ScreenBuffer(), ran);
    RemoveScriptHost();
    if (TesselFrameWork::LuaManager* running =
            TesselFrameWork::SingletonMono<TesselFrameWork::LuaManager>::Existing()) {
        running->onOpenFailed = nullptr;
        running->Dispose();
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "tessel: %s\n", missing.c_str());
        return 1;
    }
    if (!startFailure.empty()) {
        std::fprintf(stderr, "tessel: start script failed: %s\n", startFailure.c_str());
        return 1;
    }
    if (road && !scriptsStarted && startFailure.empty() && missing.empty()) {
        // A hang must not read as success: only a run of a given number of
        // frames (a picture of the loading screen) may end on the road.
        std::fprintf(stderr, "tessel: the start-up road did not reach AppMain.Entrance; it stood at: %s\n",
                     roadAt.empty() ? "(no step yet)" : roadAt.c_str());
        if (options.frames < 0 || ran < options.frames)
            return 1;
    }
    if (!options.screenshot.empty() && !shot) {
        std::fprintf(stderr, "tessel: no screenshot written to %s: %s\n", options.screenshot.string().c_str(),
                     shotError.empty() ? "the run ended before that frame" : shotError.c_str());
        return 1;
    }
    return 0;
}

int RunOnScriptThread(const Options& options) {
    struct Call {
        const Options* options;
        int code = 1;
        static void* Run(void* self) {
            auto* call = static_cast<Call*>(self);
            call->code = TesselClient::Run(*call->options);
            return nullptr;
        }
    } call{&options};
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0)
        return Run(options);
    const bool made = pthread_attr_setstacksize(&attr, kScriptStackMegabytes << 20) == 0 &&
                      pthread_create(&thread, &attr, &Call::Run, &call) == 0;
    pthread_attr_destroy(&attr);
    if (!made) {
        std::fprintf(stderr, "tessel: cannot make the script thread; running on the main thread\n");
        return Run(options);
    }
    pthread_join(thread, nullptr);
    return call.code;
}

}  // namespace TesselClient

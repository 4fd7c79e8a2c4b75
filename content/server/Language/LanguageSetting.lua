-- The demo's language pack: the texts of each language by key. The framework
-- runs this file once the pack is unpacked, then calls
-- LanguageSetting.InitLanguageType; texts are read through LanguageSetting.Get.
LanguageSetting = LanguageSetting or {}

local texts = {
    ["en-US"] = {
        hello = "Welcome back, reader!",
        lag_update = "Update",
        lag_update_content = "New story resources are ready.",
        lag_network_failed = "Network failed",
    },
    ["pt-PT"] = {
        hello = "Bem-vindo de volta, leitor!",
        lag_update = "Atualizar",
        lag_update_content = "Novos recursos da história estão prontos.",
        lag_network_failed = "Falha na rede",
    },
}

function LanguageSetting.InitLanguageType(self)
    local util = TesselFrameWork and TesselFrameWork.UtilTool
    self.key = util and util.GetLanguageKey() or "en-US"
    self.current = texts[self.key] or texts["en-US"]
    print("LanguageSetting: texts of " .. self.key .. ": " .. self.current.hello)
end

function LanguageSetting.Get(self, key)
    local current = self.current or texts["en-US"]
    return current[key] or key
end

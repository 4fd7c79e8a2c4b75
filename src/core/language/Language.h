// The built-in storage texts (full, or not writable), shown before any language pack is there
// (the start's storage check and the low-disk warning use the English pair).
#pragma once

class Language {
  public:
    class English {
      public:
        static constexpr const char* lad_storage_space =
            "Your storage space is full. Please clear some space before trying again.";
        static constexpr const char* lad_storage_unwritable =
            "The app cannot write to its storage. Please check the storage before trying again.";
        static constexpr const char* lag_ok = "Okay";
    };
    class Chinese {
      public:
        static constexpr const char* lad_storage_space = "您的存储空间已满，请在再试之前腾出一些空间。";
        static constexpr const char* lad_storage_unwritable =
            "应用无法写入存储空间，请在再试之前检查存储空间。";
        static constexpr const char* lag_ok = "OK";
    };
};

// The built-in storage-full texts, shown before any language pack is there
// (the start's storage check and the low-disk warning use the English pair).
#pragma once

class Language {
  public:
    class English {
      public:
        static constexpr const char* lad_storage_space =
            "Your storage space is full. Please clear some space before trying again.";
        static constexpr const char* lag_ok = "Okay";
    };
    class Chinese {
      public:
        static constexpr const char* lad_storage_space = "您的存储空间已满，请在再试之前腾出一些空间。";
        static constexpr const char* lag_ok = "OK";
    };
};

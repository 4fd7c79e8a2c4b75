# Outside libraries, found once and exposed as imported targets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)

find_library(LUA_CJSON_LIB NAMES liblua5.1-cjson.a lua5.1-cjson REQUIRED)
add_library(Tessel::cjson STATIC IMPORTED GLOBAL)
set_target_properties(Tessel::cjson PROPERTIES IMPORTED_LOCATION ${LUA_CJSON_LIB})

find_package(Threads REQUIRED)
if(TESSEL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TESSEL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Digests and ciphers (libssl-dev), compression (zlib1g-dev); RapidJSON is header-only in /usr/include.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)

# XML for the scripts' file helpers (libpugixml-dev).
find_package(pugixml REQUIRED)

# HTTP: the engine layer's client (libcurl4-openssl-dev) and the local game
# server (libcpp-httplib-dev, built with its own OpenSSL and zlib switches).
find_package(CURL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Pictures: PNG (libpng-dev) and JPEG (libjpeg62-turbo-dev) for the engine layer's
# textures, the simulated native layer's gallery and camera files and the local picture loader.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# Zip containers (libzip-dev): the engine layer's asset archives and the zip tool's packs.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

# Sound files: MPEG audio frames (libmpg123-dev) and Ogg Vorbis (libvorbis-dev)
# for the lengths of the engine layer's audio clips.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
# Fonts: TrueType faces read and drawn with FreeType (libfreetype-dev) for the
# engine layer's text; DejaVu Sans and WenQuanYi Micro Hei are the fonts it uses.
find_package(Freetype REQUIRED)
# Regular expressions with Unicode properties (libpcre2-dev): the feedback form's e-mail pattern.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

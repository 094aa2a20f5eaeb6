# Every library the tree links, found once. Each is a Debian package that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Network Test)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample libavfilter)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-shm xcb-composite xcb-damage xcb-xfixes xcb-randr xcb-shape xcb-xtest xcb-keysyms xcb-image
  xcb-xinput)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-simple)
pkg_check_modules(V4L2 REQUIRED IMPORTED_TARGET libv4l2)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
# Noise suppression prefers rnnoise where the system has it; speexdsp stands in otherwise.
pkg_check_modules(RNNOISE IMPORTED_TARGET rnnoise)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# On a Wayland session the screen comes from the desktop portal (GIO's D-Bus) through PipeWire.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
# The studio window's handle for the desktop's dialogs (xdg-foreign), exported through Qt's own
# Wayland connection; the protocol's client code is generated from wayland-protocols.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo pangocairo)
# The self-update reads and unpacks its tar.gz archives itself, header by header.
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
# libyuv ships no pkg-config file on Debian 12.
find_library(YUV_LIBRARY yuv REQUIRED)
# Still images for the camera backgrounds.
pkg_check_modules(IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4 libheif libexif)
# OpenCV's DNN module runs the person segmentation; Debian 12's libopencv-dnn-dev has no
# pkg-config file of its own, and only the core and dnn libraries are needed.
find_library(OPENCV_DNN_LIBRARY opencv_dnn REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_path(OPENCV_INCLUDE_DIR opencv2/dnn.hpp PATH_SUFFIXES opencv4 REQUIRED)

if(OSTREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(OSTREL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

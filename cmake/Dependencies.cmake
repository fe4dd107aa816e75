# Every outside library of the project, found once here.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Concurrent DBus Svg Test)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)

pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)

find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY hpdf REQUIRED)
add_library(leaftarn_hpdf INTERFACE)
target_include_directories(leaftarn_hpdf INTERFACE ${HPDF_INCLUDE_DIR})
target_link_libraries(leaftarn_hpdf INTERFACE ${HPDF_LIBRARY})

find_path(OPENCV_INCLUDE_DIR opencv2/imgproc.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
add_library(leaftarn_opencv INTERFACE)
target_include_directories(leaftarn_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(leaftarn_opencv INTERFACE ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})

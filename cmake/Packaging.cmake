# The Debian package: `cpack -G DEB` (or `cmake --build build --target package`)
# packs what the install rules install, under /usr. Its dependencies are those
# of the program's shared libraries (dpkg-shlibdeps), plus the font that has
# the Chinese characters of the interface.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "The Kestrune developers")
set(CPACK_PACKAGE_CONTACT "The Kestrune developers <kestrune@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Internet radio player for Chinese-speaking listeners")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrune plays Chinese and foreign internet radio stations from a catalogue of\n"
    "some 3,700 stations, browsed by category and searched by text, with favourites,\n"
    "recording to MP3, timed plans and global hotkeys. Its interface is in\n"
    "Simplified Chinese.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)

# Ogg Vorbis: the stream reader decodes with vorbisfile; the fixture builders encode
# with vorbisenc. Both come with libvorbis-dev (and libogg-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(OVT_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(OVT_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)

# The steps of the Windows build, sourced by scripts/windows.
#
# Every library is built from the Debian source package of the version the host
# has, so the Windows client links the same Qt and libsodium as the Linux one. Each library is installed into a folder of the cache named after
# its source version and a hash of its build flags: a second run finds it there
# and builds only the client.

WIN_TRIPLET=x86_64-w64-mingw32
WIN_SYSROOT=/usr/$WIN_TRIPLET

win_log() { echo "windows: $*" >&2; }

# Debian's packages the cross-build needs.
win_install_tools() {
    local packages=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        mingw-w64-tools libz-mingw-w64-dev
        nsis ninja-build cmake dpkg-dev autoconf automake libtool pkg-config librsvg2-bin icoutils git
        qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    )
    win_install_packages "${packages[@]}"
}

# Installs those of Debian's packages $@ that are missing (as root, or through sudo).
win_install_packages() {
    local missing=() package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
        [ "$status" = installed ] || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        win_log "installing ${missing[*]}"
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
    fi
}

win_prepare_cache() {
    WIN_CACHE=$1
    mkdir -p "$WIN_CACHE/src" "$WIN_CACHE/apt/lists/partial" "$WIN_CACHE/apt/archives/partial"
    win_write_toolchain
    win_write_apt_sources
}

# A CMake toolchain for the posix-threads flavour of MinGW-w64 (std::thread and
# std::mutex need it).
win_write_toolchain() {
    WIN_TOOLCHAIN=$WIN_CACHE/toolchain.cmake
    cat >"$WIN_TOOLCHAIN.new" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $WIN_TRIPLET-gcc-posix)
set(CMAKE_CXX_COMPILER $WIN_TRIPLET-g++-posix)
set(CMAKE_RC_COMPILER $WIN_TRIPLET-windres)
set(CMAKE_AR $(command -v $WIN_TRIPLET-gcc-ar-posix || echo /usr/bin/$WIN_TRIPLET-gcc-ar-posix))
set(CMAKE_RANLIB $(command -v $WIN_TRIPLET-gcc-ranlib-posix || echo /usr/bin/$WIN_TRIPLET-gcc-ranlib-posix))
set(CMAKE_FIND_ROOT_PATH $WIN_SYSROOT $WIN_CACHE/prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
    if ! cmp -s "$WIN_TOOLCHAIN.new" "$WIN_TOOLCHAIN" 2>/dev/null; then
        mv "$WIN_TOOLCHAIN.new" "$WIN_TOOLCHAIN"
    else
        rm -f "$WIN_TOOLCHAIN.new"
    fi
}

# apt-get source needs deb-src entries. They are derived from the machine's own
# deb entries into a private apt state inside the cache, so the machine's apt
# configuration is left as it is.
win_write_apt_sources() {
    local out=$WIN_CACHE/apt/sources.list file
    : >"$out.new"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$out.new"
    fi
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$out.new"
    done
    WIN_APT_PARTS=$WIN_CACHE/apt/sources.list.d
    mkdir -p "$WIN_APT_PARTS"
    rm -f "$WIN_APT_PARTS"/*.sources
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$file" >"$WIN_APT_PARTS/$(basename "$file")"
    done
    mv "$out.new" "$out"
    WIN_APT_OPTS=(
        -o Dir::Etc::SourceList="$out"
        -o Dir::Etc::SourceParts="$WIN_APT_PARTS"
        -o Dir::State::Lists="$WIN_CACHE/apt/lists"
        -o Dir::Cache::Archives="$WIN_CACHE/apt/archives"
        -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache=""
        -o APT::Sandbox::User=root
    )
}

win_apt_updated=
# Unpacks the Debian source package $1 at the version $2 into the cache's src/
# folder and prints its folder.
win_source() {
    local name=$1 version=$2 folder
    folder=$(ls -d "$WIN_CACHE/src/$name-${version%%-*}"* 2>/dev/null | head -n1 || true)
    # An upstream version may hold an epoch ("1:1.0") that the folder's name drops.
    if [ -z "$folder" ]; then
        local upstream=${version#*:}
        upstream=${upstream%-*}
        folder=$(ls -d "$WIN_CACHE/src/$name-$upstream" 2>/dev/null | head -n1 || true)
    fi
    if [ -z "$folder" ] || [ ! -d "$folder" ]; then
        if [ -z "$win_apt_updated" ]; then
            win_log "reading the source package lists"
            apt-get "${WIN_APT_OPTS[@]}" update >&2
            win_apt_updated=1
        fi
        win_log "fetching the source package $name $version"
        (cd "$WIN_CACHE/src" && apt-get "${WIN_APT_OPTS[@]}" source "$name=$version" >&2)
        local upstream=${version#*:}
        upstream=${upstream%-*}
        folder=$WIN_CACHE/src/$name-$upstream
    fi
    [ -d "$folder" ] || { win_log "source of $name not found in $WIN_CACHE/src"; return 1; }
    echo "$folder"
}

# The source version that built a host package.
win_source_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}

# A cache folder for a library: its name, its source version and a hash of the
# flags it is built with.
win_stamp_folder() {
    local name=$1 version=$2 flags=$3
    local hash
    hash=$(printf '%s\n' "$flags" | sha256sum | cut -c1-12)
    echo "$WIN_CACHE/$name-${version//[:~+]/_}-$hash"
}

# The libraries are linked from one prefix that holds all of them, copied from their
# folders of the cache. The prefix is left as it is when it holds those folders
# already (its .folders lists them), so that a second run, or the run of another
# checkout at the same time, does not take the DLLs away from programs that use them.
# A folder is known by its name and the time it was built.
win_link_into_prefix() {
    local folder=$1 entry
    entry="$folder $(stat -c %Y "$folder/.built")"
    WIN_PREFIX_FOLDERS+=("$entry")
    mkdir -p "$WIN_CACHE/prefix"
    if ! grep -qxF "$entry" "$WIN_CACHE/prefix/.folders" 2>/dev/null; then
        # Only what is newer: a file the prefix holds as it is stays in place.
        cp -au "$folder/." "$WIN_CACHE/prefix/"
        echo "$entry" >>"$WIN_CACHE/prefix/.folders"
    fi
}

win_reset_prefix() {
    WIN_PREFIX_FOLDERS=()
}

# A prefix that also holds a folder not linked this time (a library of another
# version) is filled anew from the folders of this run alone.
win_check_prefix() {
    local entry
    if [ "$(sort "$WIN_CACHE/prefix/.folders" 2>/dev/null)" != "$(printf '%s\n' "${WIN_PREFIX_FOLDERS[@]}" | sort)" ]; then
        rm -rf "$WIN_CACHE/prefix"
        mkdir -p "$WIN_CACHE/prefix"
        for entry in "${WIN_PREFIX_FOLDERS[@]}"; do
            cp -a "${entry% *}/." "$WIN_CACHE/prefix/"
            echo "$entry" >>"$WIN_CACHE/prefix/.folders"
        done
    fi
}

WIN_QT_FLAGS=(
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengles2=OFF
    -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_sql=ON -DFEATURE_sql_odbc=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_psql=OFF
    -DFEATURE_sql_mysql=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_db2=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_sqlite=OFF
    -DFEATURE_system_textmarkdownreader=OFF
    -DFEATURE_pkg_config=OFF
)

win_build_qt() {
    local version folder source
    version=$(win_source_version qt6-base-dev)
    folder=$(win_stamp_folder qt6-base "$version" "${WIN_QT_FLAGS[*]}")
    WIN_QT=$folder
    if [ ! -f "$folder/.built" ]; then
        source=$(win_source qt6-base "$version")
        win_log "cross-building Qt $version (about ten minutes the first time)"
        rm -rf "$folder" "$WIN_CACHE/build-qt"
        cmake -S "$source" -B "$WIN_CACHE/build-qt" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$folder" \
            -DQT_HOST_PATH=/usr \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            "${WIN_QT_FLAGS[@]}" >&2
        cmake --build "$WIN_CACHE/build-qt" --parallel "$jobs" >&2
        cmake --install "$WIN_CACHE/build-qt" >&2
        rm -rf "$WIN_CACHE/build-qt"
        touch "$folder/.built"
    fi
    win_link_into_prefix "$folder"
}

win_build_sodium() {
    local version folder source flags="--disable-shared --enable-static --enable-minimal=no"
    version=$(win_source_version libsodium-dev)
    folder=$(win_stamp_folder libsodium "$version" "$flags")
    if [ ! -f "$folder/.built" ]; then
        source=$(win_source libsodium "$version")
        win_log "cross-building libsodium $version"
        rm -rf "$folder" "$WIN_CACHE/build-sodium"
        cp -a "$source" "$WIN_CACHE/build-sodium"
        (
            cd "$WIN_CACHE/build-sodium"
            autoreconf -fi >&2
            ./configure --host=$WIN_TRIPLET --prefix="$folder" $flags \
                CC=$WIN_TRIPLET-gcc-posix >&2
            make -j"$jobs" >&2
            make install >&2
        )
        rm -rf "$WIN_CACHE/build-sodium"
        touch "$folder/.built"
    fi
    win_link_into_prefix "$folder"
}

# The program's icon for Windows, drawn from the desktop entry's SVG.
win_make_icon() {
    local build=$1 size
    mkdir -p "$build/icon"
    for size in 16 24 32 48 64 256; do
        rsvg-convert -w $size -h $size packaging/ru.piecework.Piecework.svg -o "$build/icon/icon-$size.png"
    done
    icotool -c -o "$build/piecework.ico" "$build"/icon/icon-*.png
}

win_build_client() {
    local top=$1 build=$2
    win_check_prefix
    win_log "building the client for Windows in $build"
    mkdir -p "$build"
    win_make_icon "$build"
    PKG_CONFIG_LIBDIR="$WIN_CACHE/prefix/lib/pkgconfig:$WIN_SYSROOT/lib/pkgconfig" PKG_CONFIG_PATH= \
    cmake -S "$top" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$WIN_CACHE/prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DPIECEWORK_WINDOWS_ICON="$build/piecework.ico" >&2
    cmake --build "$build" --parallel "$jobs" --target piecework >&2
}

# The folders a Windows program's DLLs are taken from: the cross-built libraries
# and MinGW's own runtime. A DLL found in none of them is the system's.
win_dll_folders() {
    echo "$WIN_CACHE/prefix/bin"
    dirname "$($WIN_TRIPLET-g++-posix -print-libgcc-file-name)"
    echo "$WIN_SYSROOT/lib"
    echo "$WIN_SYSROOT/bin"
}

# Copies into $2 every DLL that the programs and libraries $1... import, and
# the DLLs those import, found by walking their import tables (Debian has no
# windeployqt).
win_copy_imports() {
    local stage=$1
    shift
    local queue=("$@") seen=" " file dll folder
    while [ "${#queue[@]}" -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r dll; do
            case "$seen" in *" ${dll,,} "*) continue ;; esac
            seen="$seen${dll,,} "
            for folder in $(win_dll_folders); do
                if [ -f "$folder/$dll" ]; then
                    cp "$folder/$dll" "$stage/"
                    queue+=("$stage/$dll")
                    break
                fi
            done
        done < <($WIN_TRIPLET-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
    done
}

# The installed program's folder: the program, its DLLs, the Qt plugins it loads
# (the windows platform, its style, the ODBC driver plugin; printing is built into
# Qt6PrintSupport.dll),
# qt.conf and Qt's Russian texts.
win_stage() {
    local build=$1 stage=$1/stage plugin
    rm -rf "$stage"
    mkdir -p "$stage/plugins" "$stage/translations"
    cp "$build/piecework.exe" "$stage/"
    local plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll
                   sqldrivers/qsqlodbc.dll)
    local copied=("$stage/piecework.exe")
    for plugin in "${plugins[@]}"; do
        if [ ! -f "$WIN_QT/plugins/$plugin" ]; then
            win_log "the Qt plugin $plugin was not built"
            return 1
        fi
        mkdir -p "$stage/plugins/$(dirname "$plugin")"
        cp "$WIN_QT/plugins/$plugin" "$stage/plugins/$plugin"
        copied+=("$stage/plugins/$plugin")
    done
    win_copy_imports "$stage" "${copied[@]}"
    cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
    printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' >"$stage/qt.conf"
    $WIN_TRIPLET-strip "$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll
}

win_make_installer() {
    local top=$1 build=$2 version
    version=$(sed -n 's/^project(Piecework VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
    win_stage "$build"
    WIN_INSTALLER=$build/Piecework-$version-x64-setup.exe
    makensis -V2 -DVERSION="$version" -DSTAGE="$build/stage" -DOUTFILE="$WIN_INSTALLER" \
        "$top/packaging/windows/piecework.nsi" >&2
    echo "$WIN_INSTALLER"
}

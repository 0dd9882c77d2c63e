# Sourced: wine_environment WINDOWS_BUILD finds the DLLs the Windows build's programs
# load (Qt's, and MinGW's runtime unless linked in) and exports WINEPATH for them, as
# Windows paths on Wine's Z: drive (the Unix root). Qt finds its plugins beside the
# Qt6Core.dll it loaded (../plugins), so no plugin path is needed.

windows_path() { local unix=$1; printf 'Z:%s' "${unix//\//\\}"; }

# The Qt tree the Windows build was configured with.
windows_qt_prefix() {
  local cache=$1/CMakeCache.txt dir
  [ -f "$cache" ] || return 1
  dir=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$cache")
  [ -n "$dir" ] && [ -d "$dir" ] || return 1
  (cd "$dir/../../.." && pwd)
}

wine_environment() {
  local build=$1 qt folders=() folder
  qt=$(windows_qt_prefix "$build") || { echo "no Qt6_DIR in $build/CMakeCache.txt" >&2; return 1; }
  [ -f "$qt/bin/Qt6Core.dll" ] || { echo "no Qt6Core.dll in $qt/bin" >&2; return 1; }
  folders+=("$qt/bin")
  for folder in /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib; do
    [ -d "$folder" ] && folders+=("$folder")
  done
  WINEPATH=
  for folder in "${folders[@]}"; do WINEPATH+="${WINEPATH:+;}$(windows_path "$folder")"; done
  export WINEPATH
  export FV_WINDOWS_QT=$qt
}
